#!/usr/bin/env bash
# Slow disks, for measuring how a batch run's window fares on them (run as
# root). Each model is mounted on a folder, with its working parts in a
# folder beside it (POINT.disque-lent), and torn down whole:
#
#   fuse-s     a FUSE mirror of a folder held in memory (disque_lent -s):
#              each sync waits DELAY ms (default 30), and the server serves
#              one call at a time, so that every other call, a write, a
#              rename, a lookup, waits behind a sync in flight
#   fuse-mt    the same mirror served by several threads: syncs wait side
#              by side (default 30 ms) and other calls pass them
#   exfat      exFAT through exfat-fuse, on a loop device whose backing file
#              lies on a fuse-mt mirror: each flush of the device (each sync
#              of exfat-fuse) waits DELAY ms (default 30)
#   ext4-lent  ext4 on a loop device whose backing file lies on a fuse-mt
#              mirror: each flush of the device, so each journal commit a
#              sync asks for, waits DELAY ms (default 2000)
#
# The bytes all end in a tmpfs of the model's own: the only wait is the
# delay. Commands:
#
#   disques_lents.sh monte MODEL POINT [--delai MS] [--delai-flush MS]
#                    [--fond-seul] [--disque-lent PROGRAM]
#       mounts MODEL on POINT (made when missing). --delai-flush: each close
#       of a file of the mirror waits too. --fond-seul: the mirror under an
#       image serves one call at a time, so that the device's writes wait
#       behind its flushes.
#   disques_lents.sh demonte POINT
#       tears down what monte made, whatever the model.
#   disques_lents.sh sonde [PROBE...] [--commit C]... [--modeles LIST]
#                    [--fois N] [--actions LIST] [--enregistrements N] [--a MS]
#                    [--delai MS] [--garde-sorties DIR]
#       runs the probe (reactivite_serie) N times (default 5) per action
#       (arret,quitte) on each model (default fuse-s,fuse-mt,exfat,ext4-lent,
#       each with its default delay unless --delai), each run in a folder of
#       its own, removed after, and prints min/median/max of its figures,
#       with, for a quit, the time until the process has ended (sortie_ms,
#       from the quit). PROBE is a reactivite_serie program; --commit C adds
#       the one of commit C built by construit_commit.sh --banc-actuel; with
#       neither, the working tree's, built in $VALDORIN_BENCH_BUILDS/arbre
#       (default /work/bench-builds/arbre). Several probes (before and after
#       a change) take turns run by run on the same disk, each with figures
#       of its own.
#
# disque_lent comes from the build folder of the probe when it is there, else
# it is compiled from bench/disque_lent.c into $VALDORIN_BENCH_BUILDS.
set -euo pipefail

ici=$(cd "$(dirname "$0")" && pwd)
depot=$(cd "$ici/.." && pwd)
builds=${VALDORIN_BENCH_BUILDS:-/work/bench-builds}
export PATH=$PATH:/usr/sbin:/sbin

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    exit 2
}

racine_requise() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "$0: mounting needs root" >&2
        exit 1
    fi
}

# The FUSE mirror's program: given, beside the probe, or compiled here.
disque_lent=${VALDORIN_DISQUE_LENT:-}
trouve_disque_lent() {
    if [ -n "$disque_lent" ]; then
        return
    fi
    local source=$ici/disque_lent.c
    disque_lent=$builds/disque_lent
    if [ ! -x "$disque_lent" ] || [ "$source" -nt "$disque_lent" ]; then
        mkdir -p "$builds"
        local fuse=fuse3 defs=()
        if ! pkg-config --exists fuse3; then
            fuse=fuse
            defs=(-DDISQUE_LENT_FUSE2)
            pkg-config --exists fuse || {
                echo "$0: neither libfuse3-dev nor libfuse-dev is installed" >&2
                exit 1
            }
        fi
        # shellcheck disable=SC2046
        cc -std=c11 -O2 -Wall -Wextra "${defs[@]}" "$source" \
            $(pkg-config --cflags --libs "$fuse") -o "$disque_lent"
    fi
}

# Waits until $1 is a mount point, at most 10 s.
attend_montage() {
    for _ in $(seq 100); do
        mountpoint -q "$1" && return 0
        sleep 0.1
    done
    echo "$0: $1 was not mounted" >&2
    return 1
}

# Starts a mirror of $1 on $2 with a delay of $3 ms per sync, flushes $4 ms,
# single-threaded when $5 is 1; its log goes to $6.
lance_miroir() {
    local source=$1 point=$2 delai=$3 flush=$4 seul=$5 journal=$6
    local options=(-f -o "delai_sync=$delai,delai_flush=$flush,fsname=disque_lent")
    [ "$seul" = 1 ] && options+=(-s)
    setsid "$disque_lent" "$source" "$point" "${options[@]}" >>"$journal" 2>&1 </dev/null &
    attend_montage "$point"
}

monte() {
    racine_requise
    [ $# -ge 2 ] || usage
    local modele=$1 point=$2
    shift 2
    local delai='' flush=0 fond_seul=0
    while [ $# -gt 0 ]; do
        case "$1" in
        --delai) delai=$2; shift 2 ;;
        --delai-flush) flush=$2; shift 2 ;;
        --fond-seul) fond_seul=1; shift ;;
        --disque-lent) disque_lent=$2; shift 2 ;;
        *) usage ;;
        esac
    done
    case "$modele" in
    fuse-s | fuse-mt | exfat) : "${delai:=30}" ;;
    ext4-lent) : "${delai:=2000}" ;;
    *) echo "$0: unknown model $modele (fuse-s, fuse-mt, exfat, ext4-lent)" >&2; exit 2 ;;
    esac
    trouve_disque_lent
    point=${point%/}
    mkdir -p "$point"
    point=$(cd "$point" && pwd)
    local etat=$point.disque-lent
    if [ -e "$etat" ]; then
        echo "$0: $etat exists: tear down first ($0 demonte $point)" >&2
        exit 1
    fi
    mkdir -p "$etat/fond"
    echo "$modele $delai" >"$etat/modele"
    mount -t tmpfs -o size=3g tmpfs "$etat/fond"
    case "$modele" in
    fuse-s | fuse-mt)
        lance_miroir "$etat/fond" "$point" "$delai" "$flush" \
            "$([ "$modele" = fuse-s ] && echo 1 || echo 0)" "$etat/disque_lent.log"
        ;;
    exfat | ext4-lent)
        local image=$etat/fond/disque.img
        truncate -s 2G "$image"
        if [ "$modele" = exfat ]; then
            mkfs.exfat "$image" >/dev/null
        else
            mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$image"
        fi
        mkdir -p "$etat/miroir"
        lance_miroir "$etat/fond" "$etat/miroir" "$delai" "$flush" "$fond_seul" \
            "$etat/disque_lent.log"
        local peripherique
        peripherique=$(losetup --find --show "$etat/miroir/disque.img")
        echo "$peripherique" >"$etat/peripherique"
        if [ "$modele" = exfat ]; then
            mount.exfat-fuse "$peripherique" "$point" >"$etat/exfat.log" 2>&1
        else
            mount "$peripherique" "$point"
        fi
        ;;
    esac
    echo "$modele on $point: $(findmnt -no SOURCE,FSTYPE "$point" | tr -s ' '), ${delai} ms per sync"
}

demonte() {
    racine_requise
    [ $# -eq 1 ] || usage
    local point=${1%/}
    point=$(cd "$point" 2>/dev/null && pwd || echo "$point")
    local etat=$point.disque-lent
    if mountpoint -q "$point"; then
        umount "$point" 2>/dev/null || umount --lazy "$point"
    fi
    if [ -f "$etat/peripherique" ]; then
        losetup --detach "$(cat "$etat/peripherique")" 2>/dev/null || true
    fi
    if mountpoint -q "$etat/miroir" 2>/dev/null; then
        umount "$etat/miroir" 2>/dev/null || umount --lazy "$etat/miroir"
    fi
    if mountpoint -q "$etat/fond" 2>/dev/null; then
        # The mirror's server may still hold the folder for a moment.
        for _ in $(seq 50); do
            umount "$etat/fond" 2>/dev/null && break
            sleep 0.1
        done
        mountpoint -q "$etat/fond" && umount --lazy "$etat/fond"
    fi
    # What the mirror counted (libfuse 3.14 adds a harmless line about its
    # threads).
    if [ -f "$etat/disque_lent.log" ]; then
        grep -v 'Ignoring invalid max threads' "$etat/disque_lent.log" | sed 's/^/  /' || true
    fi
    rm -rf "$etat"
    rmdir "$point" 2>/dev/null || true
}

# --- The probe on every model -----------------------------------------------------

sonde() {
    racine_requise
    local programmes=() etiquettes=() commits=()
    local modeles=fuse-s,fuse-mt,exfat,ext4-lent fois=5 actions=arret,quitte
    local enregistrements=1000 a=500 delai='' sorties=''
    while [ $# -gt 0 ]; do
        case "$1" in
        --commit) commits+=("$2"); shift 2 ;;
        --modeles) modeles=$2; shift 2 ;;
        --fois) fois=$2; shift 2 ;;
        --actions) actions=$2; shift 2 ;;
        --enregistrements) enregistrements=$2; shift 2 ;;
        --a) a=$2; shift 2 ;;
        --delai) delai=$2; shift 2 ;;
        --garde-sorties) sorties=$2; shift 2 ;;
        -*) usage ;;
        *)
            programmes+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")")
            etiquettes+=("probe${#programmes[@]}")
            shift
            ;;
        esac
    done
    local c build
    for c in "${commits[@]}"; do
        build=$("$ici/construit_commit.sh" --banc-actuel "$c" reactivite_serie disque_lent)
        programmes+=("$build/bench/reactivite_serie")
        etiquettes+=("$(git -C "$depot" rev-parse --short "$c")")
    done
    if [ ${#programmes[@]} -eq 0 ]; then
        build=$builds/arbre
        [ -f "$build/CMakeCache.txt" ] || cmake -S "$depot" -B "$build" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDORIN_TESTS=ON >&2
        cmake --build "$build" --target reactivite_serie disque_lent >&2
        programmes+=("$build/bench/reactivite_serie")
        etiquettes+=("tree")
    fi
    local k
    for k in "${!programmes[@]}"; do
        [ -x "${programmes[$k]}" ] || { echo "$0: no program ${programmes[$k]}" >&2; exit 1; }
    done
    [ -z "$disque_lent" ] && [ -x "$(dirname "${programmes[0]}")/disque_lent" ] &&
        disque_lent=$(dirname "${programmes[0]}")/disque_lent
    trouve_disque_lent
    [ -n "$sorties" ] && mkdir -p "$sorties"

    # Global: the trap that tears down runs after this function.
    travail=$(mktemp -d /tmp/valdorin-disques-lents.XXXXXX)
    point=$travail/point
    pid=
    # shellcheck disable=SC2317
    fin_sonde() {
        trap - EXIT INT TERM
        if [ -n "$pid" ]; then
            kill -TERM "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
        demonte "$point" >/dev/null 2>&1 || true
        rm -rf "$travail"
    }
    trap fin_sonde EXIT
    trap 'echo "interrupted" >&2; exit 130' INT TERM

    for k in "${!programmes[@]}"; do
        echo "${etiquettes[$k]}: ${programmes[$k]}"
    done
    local tour=""
    [ ${#programmes[@]} -gt 1 ] && tour=", the probes taking turns run by run"
    echo "$enregistrements records, action at $a ms, $fois runs each$tour"
    local resume=$travail/resume.txt
    : >"$resume"
    local modele action i
    IFS=, read -r -a liste_modeles <<<"$modeles"
    IFS=, read -r -a liste_actions <<<"$actions"
    for modele in "${liste_modeles[@]}"; do
        monte "$modele" "$point" ${delai:+--delai "$delai"}
        for action in "${liste_actions[@]}"; do
            for k in "${!programmes[@]}"; do
                : >"$travail/lignes-$modele-$action-$k.txt"
            done
            for ((i = 1; i <= fois; i++)); do
                for k in "${!programmes[@]}"; do
                    local nom=${etiquettes[$k]}
                    QT_QPA_PLATFORM=offscreen "${programmes[$k]}" "$point" \
                        --enregistrements "$enregistrements" --a "$a" --action "$action" \
                        >"$travail/sortie" 2>"$travail/erreurs" &
                    pid=$!
                    local statut=0
                    wait "$pid" || statut=$?
                    local fin=$EPOCHREALTIME
                    pid=
                    local ligne
                    ligne=$(tail -n 1 "$travail/sortie")
                    local quitte
                    quitte=$(sed -n 's/.*horloge_quitte=\([0-9.]*\).*/\1/p' <<<"$ligne")
                    [ -n "$quitte" ] && ligne+=" sortie_ms=$(python3 -c \
                        "print('%.1f' % ((float('$fin') - float('$quitte')) * 1000))")"
                    [ "$statut" -ne 0 ] && ligne+=" statut=$statut"
                    echo "   $modele $action $nom $i: ${ligne% dossier=*}"
                    echo "$ligne" >>"$travail/lignes-$modele-$action-$k.txt"
                    if [ -n "$sorties" ]; then
                        cp "$travail/erreurs" "$sorties/$modele-$action-$nom-$i.err"
                        echo "$ligne" >>"$sorties/$modele-$action-$nom.txt"
                    fi
                    local dossier
                    dossier=$(sed -n 's/.* dossier=//p' <<<"$ligne")
                    case "$dossier" in
                    "$point"/reactivite-*) rm -rf "$dossier" ;;
                    esac
                done
            done
            for k in "${!programmes[@]}"; do
                python3 - "$modele" "$action" "${etiquettes[$k]}" \
                    "$travail/lignes-$modele-$action-$k.txt" <<'EOF' | tee -a "$resume"
import statistics, sys
modele, action, nom, chemin = sys.argv[1:5]
valeurs = {}
for ligne in open(chemin):
    for champ in ligne.split():
        cle, _, v = champ.partition("=")
        try:
            valeurs.setdefault(cle, []).append(float(v))
        except ValueError:
            pass
cles = ["sourd_max_ms", "ecarts_200ms", "retard_action_ms"]
cles += ["arret_ms", "sourd_apres_ms", "fichiers", "temporaires"] if action == "arret" \
    else ["arrete_ms", "sortie_ms"]
cles += ["duree_ms", "fini_avant_action", "statut"]
morceaux = []
for c in cles:
    v = valeurs.get(c)
    if v:
        morceaux.append("%s %g/%g/%g" % (c, min(v), statistics.median(v), max(v)))
print("%-9s %-6s %-8s (min/median/max of %d)  %s" % (modele, action, nom,
      len(valeurs.get("syncfs_ms", [])), "  ".join(morceaux)))
EOF
            done
        done
        demonte "$point"
    done
    echo
    echo "== summary"
    cat "$resume"
}

case "${1:-}" in
monte) shift; monte "$@" ;;
demonte) shift; demonte "$@" ;;
sonde) shift; sonde "$@" ;;
*) usage ;;
esac
