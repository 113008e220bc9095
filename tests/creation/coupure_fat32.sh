#!/usr/bin/env bash
# A power cut on a FAT32 USB stick, a few seconds after a batch run and a
# single save said their files were made. In a Linux guest
# (tests/support/invite_linux.sh), the stick mounted with the kernel's default
# vfat options: a run of 500 records, the first 250 over the files of an
# earlier run of the same records (the same names, another caption) and its
# report, then a single save over an earlier one; the guest prints a mark and
# the host kills it 2 s later. On the stick's image, read here with mtools,
# every file the run and the save said made must be whole and new (the
# captions tell), the report must hold its lines. Exit 77 (skipped) without
# QEMU, mtools or the guest's kernel.
#   coupure_fat32.sh BUILD_DIR SERIE_DONNEES FORMULAIRE_UNIQUE [CUTS]
set -u
LC_ALL=C.UTF-8
PATH=$PATH:/usr/sbin:/sbin
export LC_ALL PATH
N=500
MARQUE="coupure : maintenant"
COUPURE=2 # seconds from the mark to the cut

# --- In the guest: the runs on the stick, then the mark --------------------
if [ "${1:-}" = --invite ]; then
    serie=$2 formulaire=$3
    cle=/tmp/cle
    mkdir -p "$cle" && mount -t vfat /dev/sda "$cle" || exit 1
    mkdir -p "$cle/serie" /tmp/donnees
    donnees() { # caption, records
        for ((i = 1; i <= $2; i++)); do
            printf 'L\t12345\t42\t0\t%s\t150\tCB\tE\t4\tA\t=\tcode%d\r\n' "$1" "$i"
        done >/tmp/donnees/liste.txt
    }
    donnees Avant $((N / 2))
    "$serie" /tmp/donnees/liste.txt "$cle/serie" popup_log=2 cb_log=true
    echo "série d'avant : code $?"
    "$formulaire" "$cle/unique.eps" unique_ch_code_produit=1 unique_ch_prix=1,50
    echo "formulaire d'avant : code $?"
    sync
    donnees Prix $N
    debut=$EPOCHREALTIME
    "$serie" /tmp/donnees/liste.txt "$cle/serie" popup_log=2 cb_log=true
    echo "série : code $?"
    "$formulaire" "$cle/unique.eps" unique_ch_code_produit=1 unique_ch_prix=2,50
    echo "formulaire : code $?"
    echo "durée : $(awk -v a="$debut" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s"
    echo "$MARQUE"
    sleep 600
    exit 0
fi

# --- On the host ---------------------------------------------------------------
[ $# -ge 3 ] || { echo "usage : coupure_fat32.sh DOSSIER_CONSTRUCTION SERIE_DONNEES FORMULAIRE_UNIQUE [COUPURES]" >&2; exit 2; }
construction=$1 serie=$2 formulaire=$3 fois=${4:-1}
for outil in mkfs.vfat mcopy mdir fsck.fat; do
    command -v "$outil" >/dev/null || { echo "sauté : $outil manque"; exit 77; }
done
invite=$(dirname "$(realpath "$0")")/../support/invite_linux.sh
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
export MTOOLS_SKIP_CHECK=1

fautes=0
for ((essai = 1; essai <= fois; essai++)); do
    rm -rf "$tmp/cle.img" "$tmp/lu"
    truncate -s 512M "$tmp/cle.img" && mkfs.vfat -F 32 -s 8 -n CLE "$tmp/cle.img" >/dev/null ||
        { echo "ÉCHEC : mkfs.vfat"; exit 1; }
    # Kept under tests/: Installation.bureau's clean rebuild removes what
    # appears at the build folder's top while it runs.
    bash "$invite" --cache "$construction/tests/invite-linux" --cle "$tmp/cle.img" --coupure "$MARQUE" $COUPURE \
        -- /bin/bash "$(realpath "$0")" --invite "$serie" "$formulaire" >"$tmp/sortie" 2>&1
    code=$?
    tr -d '\r' <"$tmp/sortie" >"$tmp/console"
    [ $code = 77 ] && { cat "$tmp/console"; exit 77; }
    [ $code = 0 ] || { cat "$tmp/console"; echo "ÉCHEC : l'invité n'est pas allé jusqu'à la coupure"; exit 1; }
    bilan="fichiers eps ou pdf ont été générés\\ndans le répertoire spécifié\\n\\nAucune erreur n'a été détectée."
    for attendu in "série d'avant : code 0" "formulaire d'avant : code 0" "série : code 0" \
        "formulaire : code 0" "$((N / 2)) $bilan" "$N $bilan"; do
        grep -qxF "$attendu" "$tmp/console" ||
            { cat "$tmp/console"; echo "ÉCHEC : l'invité n'a pas écrit « $attendu »"; exit 1; }
    done

    # What the stick holds after the cut.
    vides=0 illisibles=0 coupes=0 anciens=0 absents=0
    unset exemples && declare -A exemples=() # the first file of each fault
    # entier NAME NEW_TEXT: the file NAME of the stick is there, may be read
    # (a replaced file's clusters freed while its entry still names them may
    # not), is not empty, is an EPS from its header to its end, and the new one.
    entier() {
        local f="$tmp/lu/$1" etat
        if ! mcopy -n -i "$tmp/cle.img" "::/$1" "$f" 2>"$tmp/mcopy"; then
            if grep -q 'not found' "$tmp/mcopy"; then
                absents=$((absents + 1)) etat=absent
            else
                illisibles=$((illisibles + 1)) etat=illisible
            fi
        elif [ ! -s "$f" ]; then
            vides=$((vides + 1)) etat=vide
        elif ! { head -c 4 "$f" | grep -q '^%!PS' || [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = c5d0d3c6 ]; } ||
            [ "$(tail -c 6 "$f")" != $'%%EOF\r' ]; then
            coupes=$((coupes + 1)) etat=incomplet
        elif ! grep -aqF "$2" "$f"; then
            anciens=$((anciens + 1)) etat=ancien
        else
            return 0
        fi
        [ -n "${exemples[$etat]:-}" ] || exemples[$etat]="$1 $etat ($(mdir -i "$tmp/cle.img" "::/$1" \
            2>/dev/null | awk -v n="${1##*/}" '$NF == n { print $3 " octets dans son entrée" }'))"
        return 1
    }
    mkdir -p "$tmp/lu/serie"
    for ((i = 1; i <= N; i++)); do
        entier "serie/code$i.eps" "/EntetePrix (Prix) def"
    done
    entier unique.eps "/PrixEuro (2,50) def"
    for ((i = 1; i <= N; i++)); do echo "Ligne $i, fichier code$i.eps OK"; done >"$tmp/rapport"
    if ! mcopy -n -i "$tmp/cle.img" ::/serie/liste.log "$tmp/lu/serie/" 2>/dev/null; then
        rapport=illisible
    elif cmp -s "$tmp/rapport" "$tmp/lu/serie/liste.log"; then
        rapport=juste
    else
        rapport="faux ($(stat -c %s "$tmp/lu/serie/liste.log") octets)"
    fi
    duree=$(sed -n 's/^durée : //p' "$tmp/console")
    if [ $((vides + illisibles + coupes + anciens + absents)) = 0 ] && [ "$rapport" = juste ]; then
        echo "coupure $essai : les $N fichiers de la série, son rapport et le fichier du formulaire" \
            "sont entiers (série et formulaire en $duree)"
        continue
    fi
    fautes=$((fautes + 1))
    echo "coupure $essai (série et formulaire en $duree) : sur $((N + 1)) fichiers dits faits," \
        "$vides vides, $illisibles illisibles, $coupes incomplets, $anciens anciens, $absents absents;" \
        "rapport $rapport"
    printf '  par exemple : %s\n' "${exemples[@]}"
    grep -v -e '^invite-linux: fin' -e 'fichiers eps ou pdf' "$tmp/console" | sed 's/^/  invité : /' | tail -n 15
    fsck.fat -n "$tmp/cle.img" 2>&1 | grep -v -e '^fsck.fat ' -e 'boot sector and its backup' \
        -e 'mostly harmless' -e '^  65:' -e 'Not automatically fixing' | head -n 6 | sed 's/^/  fsck.fat : /'
done
[ $fautes = 0 ] || { echo "ÉCHEC : des fichiers dits faits manquent après $fautes coupure(s) sur $fois"; exit 1; }
