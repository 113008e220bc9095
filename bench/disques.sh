#!/usr/bin/env bash
# BM_serie (bench_moteur) on real file systems, two builds side by side:
# ext4, XFS and Btrfs each on a 2 GiB loop image of its own (mkfs, mount),
# and tmpfs. The two programs take turns on the same file system, round by
# round (old, new, old, new…), so that a drift of the machine falls on both;
# each round gives a ratio new/old, and the file system's figures are the
# median of each side's ms per pass and the median of the ratios, with their
# range. Runs as root; everything it mounts and makes is removed when it
# ends, a Ctrl-C too.
#
#   sudo bench/disques.sh [options] OLD_COMMIT
#
# OLD_COMMIT is built from `git archive` into the cache folder of
# construit_commit.sh (reused when already built). The new side is, by
# default, the working tree as it is now, built in a folder of its own
# ($VALDORIN_BENCH_BUILDS/arbre, default /work/bench-builds/arbre).
#
# Options:
#   --nouveau COMMIT     the new side is COMMIT, built from `git archive` as
#                        the old one
#   --build-nouveau DIR  the new side is the bench_moteur of the build folder
#                        DIR, used as it is
#   --build-ancien DIR   likewise for the old side (a variant of a commit);
#                        OLD_COMMIT is then only its name in the figures
#   --fs LIST            file systems, comma-separated, among ext4, xfs,
#                        btrfs, tmpfs (default: all four)
#   --tours N            rounds per file system (default 5)
#   --ecrivain[=MB]      a steady writer on the same file system during each
#                        measurement: dd of MB MiB (default 256) with
#                        conv=fsync, again and again, started before and
#                        stopped after each run of a program
#   --images DIR         where the loop images go (default a new folder under
#                        /var/tmp): a real disk, not tmpfs
#   --direct-io          the loop devices reach their image with direct I/O,
#                        not through the page cache of the disk under them
#   --garde-sorties DIR  keeps each run's JSON and stderr in DIR
#
# A pass is 10,000 records through the real batch page (bench_serie.cpp);
# each program run makes 3 passes and reports their mean.
set -euo pipefail

ici=$(cd "$(dirname "$0")" && pwd)
depot=$(cd "$ici/.." && pwd)
builds=${VALDORIN_BENCH_BUILDS:-/work/bench-builds}

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    exit 2
}

nouveau_commit=
build_nouveau=
build_ancien=
systemes=ext4,xfs,btrfs,tmpfs
tours=5
ecrivain_mo=0
direct_io=off
images=
sorties=
ancien=
while [ $# -gt 0 ]; do
    case "$1" in
    --nouveau) nouveau_commit=$2; shift 2 ;;
    --build-nouveau) build_nouveau=$2; shift 2 ;;
    --build-ancien) build_ancien=$2; shift 2 ;;
    --fs) systemes=$2; shift 2 ;;
    --tours) tours=$2; shift 2 ;;
    --ecrivain) ecrivain_mo=256; shift ;;
    --ecrivain=*) ecrivain_mo=${1#--ecrivain=}; shift ;;
    --images) images=$2; shift 2 ;;
    --direct-io) direct_io=on; shift ;;
    --garde-sorties) sorties=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) [ -n "$ancien" ] && usage; ancien=$1; shift ;;
    esac
done
[ -n "$ancien" ] || usage
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: mounting loop images needs root" >&2
    exit 1
fi
for p in mkfs.ext4 mkfs.xfs mkfs.btrfs losetup python3; do
    command -v "$p" >/dev/null || [ -x "/usr/sbin/$p" ] || [ -x "/sbin/$p" ] || {
        echo "$0: $p is missing (e2fsprogs, xfsprogs, btrfs-progs, util-linux, python3)" >&2
        exit 1
    }
done
export PATH=$PATH:/usr/sbin:/sbin

# --- The two programs ---------------------------------------------------------

if [ -n "$build_ancien" ]; then
    ancien_build=$(cd "$build_ancien" && pwd)
    ancien_nom="$ancien (build $ancien_build)"
else
    ancien_build=$("$ici/construit_commit.sh" "$ancien" bench_moteur)
    ancien_nom=$(git -C "$depot" rev-parse --short "$ancien")
fi
if [ -n "$build_nouveau" ]; then
    nouveau_build=$(cd "$build_nouveau" && pwd)
    nouveau_nom="build $nouveau_build"
elif [ -n "$nouveau_commit" ]; then
    nouveau_build=$("$ici/construit_commit.sh" "$nouveau_commit" bench_moteur)
    nouveau_nom=$(git -C "$depot" rev-parse --short "$nouveau_commit")
else
    nouveau_build=$builds/arbre
    if [ ! -f "$nouveau_build/CMakeCache.txt" ]; then
        cmake -S "$depot" -B "$nouveau_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DVALDORIN_TESTS=ON >&2
    fi
    cmake --build "$nouveau_build" --target bench_moteur >&2
    nouveau_nom="working tree ($(git -C "$depot" rev-parse --short HEAD)+)"
fi
programmes=("$ancien_build/bench/bench_moteur" "$nouveau_build/bench/bench_moteur")
noms=("old $ancien_nom" "new $nouveau_nom")
for p in "${programmes[@]}"; do
    [ -x "$p" ] || { echo "$0: no program $p" >&2; exit 1; }
done

# --- What is mounted, and its removal --------------------------------------------

if [ -z "$images" ]; then
    images=$(mktemp -d /var/tmp/valdorin-disques.XXXXXX)
    images_a_nous=1
else
    mkdir -p "$images"
    images_a_nous=0
fi
[ -n "$sorties" ] && mkdir -p "$sorties"
travail=$(mktemp -d /tmp/valdorin-disques-travail.XXXXXX)
point=
peripherique=
ecrivain_pid=
programme_pid=

arrete_ecrivain() {
    if [ -n "$ecrivain_pid" ]; then
        kill -TERM -- "-$ecrivain_pid" 2>/dev/null || true
        wait "$ecrivain_pid" 2>/dev/null || true
        ecrivain_pid=
    fi
    [ -n "$point" ] && rm -f "$point/remplissage"
    return 0
}

demonte() {
    arrete_ecrivain
    if [ -n "$point" ] && mountpoint -q "$point"; then
        umount "$point" 2>/dev/null || umount --lazy "$point"
    fi
    if [ -n "$peripherique" ]; then
        losetup --detach "$peripherique" 2>/dev/null || true
        peripherique=
    fi
    [ -n "$point" ] && rmdir "$point" 2>/dev/null
    point=
    rm -f "$images"/disque-*.img
    return 0
}

nettoie() {
    trap - EXIT INT TERM
    if [ -n "$programme_pid" ]; then
        kill -TERM "$programme_pid" 2>/dev/null || true
        wait "$programme_pid" 2>/dev/null || true
    fi
    demonte
    [ "$images_a_nous" = 1 ] && rm -rf "$images"
    rm -rf "$travail"
}
trap nettoie EXIT
trap 'echo "interrupted" >&2; exit 130' INT TERM

# Mounts a new file system of kind $1 on $point.
monte() {
    local genre=$1
    point=$(mktemp -d "$travail/point-$genre.XXXXXX")
    if [ "$genre" = tmpfs ]; then
        mount -t tmpfs -o size=2g tmpfs "$point"
        return
    fi
    local image=$images/disque-$genre.img
    rm -f "$image"
    truncate -s 2G "$image"
    case "$genre" in
    # Inode tables and journal written now, not by a kernel thread during
    # the measurements.
    ext4) mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$image" ;;
    xfs) mkfs.xfs -q -f "$image" ;;
    btrfs) mkfs.btrfs -q -f "$image" >/dev/null ;;
    *) echo "unknown file system $genre" >&2; exit 2 ;;
    esac
    peripherique=$(losetup --find --show --direct-io="$direct_io" "$image")
    mount "$peripherique" "$point"
}

# The steady writer: a loop of dd with a sync at the end of each file, in a
# process group of its own so that it stops whole.
lance_ecrivain() {
    [ "$ecrivain_mo" -gt 0 ] || return 0
    # shellcheck disable=SC2016
    setsid bash -c 'while :; do dd if=/dev/zero of="$1/remplissage" bs=1M count="$2" \
        conv=fsync status=none || sleep 0.1; done' ecrivain "$point" "$ecrivain_mo" &
    ecrivain_pid=$!
    # Its first megabytes are under way before the measure begins.
    sleep 1
}

# One program run: writes its mean ms per pass and its longest step, or
# "erreur" and why, into $travail/resultat. It runs in this shell, not in a
# subshell, so that an interrupt stops the program and the writer at once.
mesure() {
    local programme=$1 etiquette=$2
    local json=$travail/sortie.json erreurs=$travail/sortie.err
    lance_ecrivain
    set +e
    VALDORIN_BENCH_DOSSIER=$point QT_QPA_PLATFORM=offscreen "$programme" \
        --benchmark_filter='^BM_serie' --benchmark_format=json >"$json" 2>"$erreurs" &
    programme_pid=$!
    wait "$programme_pid"
    local statut=$?
    programme_pid=
    set -e
    arrete_ecrivain
    if [ -n "$sorties" ]; then
        cp "$json" "$sorties/$etiquette.json"
        cp "$erreurs" "$sorties/$etiquette.err"
    fi
    python3 - "$json" "$statut" >"$travail/resultat" <<'EOF'
import json, sys
chemin, statut = sys.argv[1], int(sys.argv[2])
try:
    with open(chemin) as f:
        donnees = json.load(f)
    serie = [b for b in donnees["benchmarks"] if b["name"].startswith("BM_serie")
             and b.get("run_type", "iteration") == "iteration"]
    b = serie[0]
    if statut != 0 or b.get("error_occurred"):
        raise ValueError(b.get("error_message", "status %d" % statut))
    unite = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    print("%.1f %.1f" % (b["real_time"] * unite, b.get("pas_max_ms", float("nan"))))
except Exception as e:
    print("erreur", str(e).replace("\n", " ")[:200])
EOF
}

# --- The rounds -----------------------------------------------------------------

echo "old: ${programmes[0]}"
echo "new: ${programmes[1]}"
echo "rounds: $tours   loop direct I/O: $direct_io   steady writer: $([ "$ecrivain_mo" -gt 0 ] && echo "dd ${ecrivain_mo} MiB conv=fsync, looping" || echo none)"
resume=$travail/resume.txt
: >"$resume"
IFS=, read -r -a liste <<<"$systemes"
for fs in "${liste[@]}"; do
    monte "$fs"
    echo "== $fs ($(findmnt -no SOURCE,FSTYPE,OPTIONS "$point" | cut -c1-100))"
    valeurs=$travail/valeurs-$fs.txt
    : >"$valeurs"
    for ((t = 1; t <= tours; t++)); do
        ligne=("$t")
        for i in 0 1; do
            mesure "${programmes[$i]}" "$fs-$t-$i"
            r=$(cat "$travail/resultat")
            if [ "${r%% *}" = erreur ]; then
                echo "   round $t ${noms[$i]}: $r" >&2
                ligne+=(nan nan)
            else
                read -r ms pas <<<"$r"
                ligne+=("$ms" "$pas")
            fi
        done
        echo "${ligne[*]}" >>"$valeurs"
        printf '   round %d: old %s ms/pass (longest step %s ms)   new %s ms/pass (longest step %s ms)\n' \
            "${ligne[@]}"
    done
    python3 - "$fs" "$valeurs" "${noms[0]}" "${noms[1]}" <<'EOF' | tee -a "$resume"
import math, statistics, sys
fs, chemin, nom_a, nom_b = sys.argv[1:5]
a, b, r = [], [], []
for ligne in open(chemin):
    _, ma, _, mb, _ = ligne.split()
    ma, mb = float(ma), float(mb)
    if not math.isnan(ma): a.append(ma)
    if not math.isnan(mb): b.append(mb)
    if not (math.isnan(ma) or math.isnan(mb)): r.append(mb / ma)
med = lambda v: "%.1f" % statistics.median(v) if v else "-"
ratio = ("%.2f (%.2f-%.2f)" % (statistics.median(r), min(r), max(r))) if r else "-"
print("%-6s  %s: %9s ms/pass   %s: %9s ms/pass   new/old %s   [%d rounds]"
      % (fs, nom_a, med(a), nom_b, med(b), ratio, len(r)))
EOF
    demonte
done
echo
echo "== summary (median ms per pass; ratio new/old: median (min-max) of the rounds)"
cat "$resume"
