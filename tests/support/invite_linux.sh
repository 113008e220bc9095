#!/usr/bin/env bash
# Runs a command of this machine in a Linux guest under QEMU: Debian's own
# kernel (linux-image-amd64's, fetched with apt-get download, never installed
# here), the host's root mounted read-only through 9p as the guest's root, so
# that the guest runs the host's own build and libraries, on file systems and
# disks that the host's kernel may lack (FAT, exFAT, a USB stick).
#   invite_linux.sh --cache DIR [OPTION...] -- COMMAND [ARGUMENT...]
#     --cache DIR      where the kernel and the initramfs are kept, made on first
#                      use (under the build folder: a second run fetches nothing)
#     --cle IMAGE      a raw disk image attached as a USB stick (usb-storage on
#                      xHCI, QEMU device id "cle", cache=none), /dev/sda in the
#                      guest, which waits for it before the command starts
#     --coupure TEXT S the power cut: QEMU killed with SIGKILL S seconds after
#                      the guest printed the line TEXT
#     --retrait TEXT   the stick pulled out (device_del cle on QEMU's monitor)
#                      as soon as the guest prints the line TEXT
#     --limite S       the whole run stopped after S seconds (default 900)
#     --preparer       only fetch the kernel and make the initramfs
# The command runs as root, in the host's root (read-only), in the current
# folder, with the guest's own /proc, /sys, /dev, and a /tmp where the host's
# files show under a layer held in memory (an overlay on tmpfs); HOME and
# XDG_RUNTIME_DIR are empty folders of that /tmp; of the environment, only the
# sanitizers' options are passed on. What it prints goes to the
# guest's serial console, printed here once the guest has ended, with the time
# each stage took.
# Exits with the command's code; 0 when the power was cut as asked; 1 when the
# guest ended otherwise or overran its time; 77 (skipped) when no guest can be
# had: no QEMU, busybox or cpio, no kernel package to fetch, a guest that does
# not reach its command. INVITE_ACCEL=kvm asks for KVM instead of TCG.
set -u
LC_ALL=C
export LC_ALL

saute() { echo "sauté : $*"; exit 77; }
echec() { echo "ÉCHEC : $*"; exit 1; }
horloge() { echo "$EPOCHREALTIME"; }
duree() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f s", b - a }'; }

cache="" cle="" marque_coupure="" delai_coupure="" marque_retrait="" limite=900 preparer=0
while [ $# -gt 0 ]; do
    case $1 in
    --cache) cache=$2 && shift 2 ;;
    --cle) cle=$2 && shift 2 ;;
    --coupure) marque_coupure=$2 delai_coupure=$3 && shift 3 ;;
    --retrait) marque_retrait=$2 && shift 2 ;;
    --limite) limite=$2 && shift 2 ;;
    --preparer) preparer=1 && shift ;;
    --) shift && break ;;
    *) echo "usage : invite_linux.sh --cache DOSSIER [--cle IMAGE] [--coupure TEXTE S]" \
        "[--retrait TEXTE] [--limite S] [--preparer] -- COMMANDE [ARGUMENT...]" >&2
        exit 2 ;;
    esac
done
[ -n "$cache" ] && { [ $preparer = 1 ] || [ $# -gt 0 ]; } || { echo "usage : voir l'en-tête" >&2; exit 2; }
if [ -n "$cle" ]; then
    [ -f "$cle" ] || echec "pas d'image de clé : $cle"
    cle=$(realpath "$cle")
fi

for outil in qemu-system-x86_64 busybox cpio gzip apt-get apt-cache dpkg-deb flock; do
    command -v "$outil" >/dev/null || saute "$outil manque"
done
busybox=$(command -v busybox)
ldd "$busybox" 2>&1 | grep -qE 'not a dynamic executable|statically linked' ||
    saute "$busybox n'est pas lié statiquement (paquet busybox-static)"

# The modules the guest loads, their dependencies before them: the host's root
# through 9p, the /tmp overlay, the USB stick, FAT and exFAT.
MODULES=(virtio_pci 9pnet_virtio 9p overlay xhci-pci usb-storage sd_mod fat vfat exfat nls_cp437
    nls_iso8859-1 nls_ascii nls_utf8)

# The guest's /init, run by busybox's shell.
INIT='#!/bin/busybox sh
/bin/busybox mkdir -p /proc /sys /dev /bin /sbin /hote /rw
/bin/busybox --install -s /bin
export PATH=/bin
mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
mount -t proc proc /proc
mount -t sysfs sysfs /sys
arret() { echo "invite-linux: fin $1"; sync; poweroff -f; sleep 10; }
while read -r m; do insmod "/modules/$m" || echo "invite-linux: insmod $m a échoué"; done </modules/ordre
attente=""
for mot in $(cat /proc/cmdline); do
    case $mot in invite.attente=*) attente=${mot#*=} ;; esac
done
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=524288 racine /hote ||
    { echo "invite-linux: pas de racine 9p"; arret 125; }
# A layer in memory over the host'"'"'s /tmp, where the command writes.
mount -t tmpfs -o mode=0755 tmpfs /rw && mkdir -p /rw/haut /rw/travail
mount -t overlay overlay -o lowerdir=/hote/tmp,upperdir=/rw/haut,workdir=/rw/travail /hote/tmp ||
    mount -t tmpfs -o mode=1777 tmpfs /hote/tmp
chmod 1777 /hote/tmp
mount -t proc proc /hote/proc
mount -t sysfs sysfs /hote/sys
mount -t devtmpfs devtmpfs /hote/dev
mkdir -p /hote/dev/shm && mount -t tmpfs tmpfs /hote/dev/shm
maison=/tmp/invite-linux-maison
rm -rf "/hote$maison" && mkdir -p "/hote$maison/execution" && chmod 0700 "/hote$maison/execution"
# The command, which this run added to the initramfs.
cp /commande "/hote$maison/commande"
if [ -n "$attente" ]; then
    n=0
    while [ ! -b "/dev/$attente" ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
    [ -b "/dev/$attente" ] || { echo "invite-linux: pas de disque $attente"; arret 125; }
fi
echo "invite-linux: prêt"
chroot /hote /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=$maison \
    XDG_RUNTIME_DIR=$maison/execution LANG=C.UTF-8 TERM=dumb /bin/bash "$maison/commande"
arret $?
'

# --- The kernel and the initramfs, kept in the cache -----------------------
mkdir -p "$cache" || echec "impossible de créer $cache"
cache=$(realpath "$cache")
t0=$(horloge)
exec 9>"$cache/verrou" && flock 9
paquet=$(apt-cache depends linux-image-amd64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9]/ { print $2; exit }')
if [ -z "$paquet" ]; then
    # No package list: the kernel fetched before, if any.
    paquet=$(cd "$cache" && ls -d linux-image-*/ 2>/dev/null | tail -n 1)
    paquet=${paquet%/}
    [ -n "$paquet" ] || saute "apt-cache ne connaît pas linux-image-amd64 (apt-get update ?)"
fi
noyau="$cache/$paquet"
empreinte=$( { printf '%s\n' "${MODULES[@]}"; printf '%s' "$INIT"; } | md5sum | cut -d' ' -f1)
if [ ! -f "$noyau/pret" ] || [ "$(cat "$noyau/pret")" != "$empreinte" ]; then
    mkdir -p "$noyau" && rm -rf "$noyau/extrait" "$noyau/initrd" "$noyau/pret"
    # The unpacked package (400 MB) goes whatever happens.
    trap 'rm -rf "$noyau/extrait" "$noyau/initrd"' EXIT
    if ! ls "$noyau"/*.deb >/dev/null 2>&1; then
        (cd "$noyau" && apt-get download "$paquet") >"$noyau/telechargement.log" 2>&1 ||
            { rm -f "$noyau"/*.deb; saute "apt-get download $paquet a échoué : $(tail -n 1 "$noyau/telechargement.log")"; }
    fi
    dpkg-deb -x "$noyau"/*.deb "$noyau/extrait" || echec "dpkg-deb -x a échoué"
    # The modules lie under lib/modules (Debian 12) or, with /usr merged,
    # under usr/lib/modules (Debian 13).
    base=""
    for dossier in "$noyau/extrait" "$noyau/extrait/usr"; do
        [ -d "$dossier/lib/modules" ] && base=$dossier && break
    done
    [ -n "$base" ] || echec "pas de dossier lib/modules dans $paquet"
    version=$(ls "$base/lib/modules")
    racine_modules="$base/lib/modules/$version"
    for image in "$noyau/extrait/boot/vmlinuz-$version" "$racine_modules/vmlinuz" ""; do
        [ -f "$image" ] && break
    done
    [ -n "$image" ] && cp "$image" "$noyau/vmlinuz" || echec "pas de vmlinuz-$version"
    # The package has no modules.dep (its installation makes it): busybox's
    # depmod reads compressed modules too, and names them as they are.
    [ -f "$racine_modules/modules.dep" ] || busybox depmod -b "$base" "$version" ||
        echec "depmod a échoué"
    # Every module after the modules it needs (modules.dep names them all).
    declare -A vus=()
    ordre=()
    ajoute() {
        local chemin=$1 dependance
        [ -n "${vus[$chemin]:-}" ] && return
        vus[$chemin]=1
        for dependance in $(awk -v m="$chemin:" '$1 == m { $1 = ""; print; exit }' \
            "$racine_modules/modules.dep"); do
            ajoute "$dependance"
        done
        ordre+=("$chemin")
    }
    for module in "${MODULES[@]}"; do
        # Its path, compressed or not (.ko, .ko.xz, .ko.gz, .ko.zst).
        chemin=$(awk -v m="/$module.ko" '{ c = substr($1, 1, length($1) - 1); n = c; sub(/\.(xz|gz|zst)$/, "", n) }
            length(n) >= length(m) && substr(n, length(n) - length(m) + 1) == m { print c; exit }' \
            "$racine_modules/modules.dep")
        if [ -z "$chemin" ]; then
            grep -q "/$module.ko\$" "$racine_modules/modules.builtin" ||
                echec "module $module introuvable dans $paquet"
            continue
        fi
        ajoute "$chemin"
    done
    mkdir -p "$noyau/initrd/bin" "$noyau/initrd/modules"
    cp "$busybox" "$noyau/initrd/bin/busybox"
    printf '%s' "$INIT" >"$noyau/initrd/init" && chmod 755 "$noyau/initrd/init"
    # The modules go in uncompressed: busybox's insmod may not read an xz or
    # zstd one (Debian 13's are xz), and the kernel then takes them from the
    # file as they are. Without xz-utils, busybox's own unxz.
    unxz=(xz -dc --)
    command -v xz >/dev/null || ! "$busybox" --list | grep -qx unxz || unxz=("$busybox" unxz -c)
    for chemin in "${ordre[@]}"; do
        nom=$(basename "$chemin")
        case $nom in
        *.ko.xz) lecture=("${unxz[@]}") ;;
        *.ko.gz) lecture=(gzip -dc --) ;;
        *.ko.zst) lecture=(zstd -qdc --) ;;
        *) lecture=(cat --) ;;
        esac
        command -v "${lecture[0]}" >/dev/null || saute "${lecture[0]} manque (modules compressés de $paquet)"
        "${lecture[@]}" "$racine_modules/$chemin" >"$noyau/initrd/modules/${nom%.ko*}.ko" ||
            echec "le module $nom n'a pu être décompressé"
        echo "${nom%.ko*}.ko" >>"$noyau/initrd/modules/ordre"
    done
    (cd "$noyau/initrd" && find . | cpio -o -H newc --quiet | gzip -1 >"$noyau/initrd.gz") ||
        echec "l'initramfs n'a pu être fait"
    rm -rf "$noyau/extrait" "$noyau/initrd"
    # Only the kernel in use is kept.
    for autre in "$cache"/linux-image-*; do
        [ "$autre" = "$noyau" ] || rm -rf "$autre"
    done
    echo "$empreinte" >"$noyau/pret"
fi
exec 9>&-
t1=$(horloge)
echo "invite-linux : noyau $paquet prêt en $(duree "$t0" "$t1")"
[ $preparer = 1 ] && exit 0

# --- The guest ---------------------------------------------------------------
essai=$(mktemp -d "$cache/essai.XXXXXX") || echec "mktemp a échoué"
qemu="" lecteur=""
trap '[ -n "$qemu" ] && kill -9 "$qemu" 2>/dev/null && wait "$qemu" 2>/dev/null
    [ -n "$lecteur" ] && kill "$lecteur" 2>/dev/null
    rm -rf "$essai"' EXIT
mkdir "$essai/ajout"
{
    printf 'cd %q || exit 125\n' "$PWD"
    # A sanitizer build's options (the suppressions of .ci/lsan.supp) hold there too.
    for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -n "${!variable+x}" ] && printf 'export %s=%q\n' "$variable" "${!variable}"
    done
    printf 'exec'
    printf ' %q' "$@"
    printf '\n'
} >"$essai/ajout/commande"
# The command goes in a second archive after the kept one, which the kernel
# unpacks over it: no path of the host on the kernel's command line.
{ cat "$noyau/initrd.gz" && (cd "$essai/ajout" && echo commande | cpio -o -H newc --quiet | gzip -1); } \
    >"$essai/initrd.gz" || echec "l'initramfs de la commande n'a pu être fait"
mkfifo "$essai/moniteur.in" "$essai/moniteur.out"
# QEMU's options take a comma doubled.
q() { printf '%s' "${1//,/,,}"; }

accel=${INVITE_ACCEL:-tcg}
options=(-accel "$accel" -cpu max -smp 4 -m 2G -nodefaults -no-user-config -display none -no-reboot
    -kernel "$noyau/vmlinuz" -initrd "$essai/initrd.gz"
    -chardev "file,id=console,path=$(q "$essai/console")" -serial chardev:console
    -chardev "pipe,id=moniteur,path=$(q "$essai/moniteur")" -mon chardev=moniteur,mode=readline
    -virtfs local,path=/,mount_tag=racine,security_model=none,readonly=on,multidevs=remap)
ligne="console=ttyS0 quiet panic=-1 usb-storage.delay_use=0"
if [ -n "$cle" ]; then
    # cache=none: the image holds what the guest's kernel wrote, nothing
    # that waited in the host's page cache. A file system without O_DIRECT
    # (tmpfs) gets the host's cache, which a kill of QEMU keeps all the same.
    cache_cle=none
    dd if="$cle" of=/dev/null bs=4096 count=1 iflag=direct status=none 2>/dev/null ||
        cache_cle=writeback
    options+=(-device qemu-xhci,id=xhci
        -drive "if=none,id=disque,file=$(q "$cle"),format=raw,cache=$cache_cle"
        -device usb-storage,bus=xhci.0,drive=disque,id=cle)
    ligne+=" invite.attente=sda"
fi
options+=(-append "$ligne")

t2=$(horloge)
qemu-system-x86_64 "${options[@]}" >"$essai/qemu.log" 2>&1 &
qemu=$!
cat "$essai/moniteur.out" >/dev/null 2>&1 &
lecteur=$!
# Lines of the console so far, without the CR of the serial line.
console() { tr -d '\r' 2>/dev/null <"$essai/console"; }
a_ecrit() { console | grep -qxF -- "$1"; }
t_pret="" t_coupure="" retire=0 coupe=0
while kill -0 "$qemu" 2>/dev/null; do
    maintenant=$(horloge)
    if awk -v a="$t2" -v b="$maintenant" -v l="$limite" 'BEGIN { exit !(b - a > l) }'; then
        kill -9 "$qemu"
        console
        echec "l'invité n'a pas fini en $limite s"
    fi
    if [ -z "$t_pret" ] && a_ecrit "invite-linux: prêt"; then
        t_pret=$maintenant
        echo "invite-linux : démarrage en $(duree "$t2" "$t_pret")"
    fi
    if [ $retire = 0 ] && [ -n "$marque_retrait" ] && a_ecrit "$marque_retrait"; then
        retire=1
        timeout 5 sh -c 'echo "device_del cle" >"$1"' sh "$essai/moniteur.in"
    fi
    if [ -n "$marque_coupure" ] && a_ecrit "$marque_coupure"; then
        t_coupure=$maintenant
        sleep "$delai_coupure"
        kill -9 "$qemu"
        coupe=1
        break
    fi
    sleep 0.05
done
wait "$qemu" 2>/dev/null
t3=$(horloge)
console
if [ -z "$t_pret" ]; then
    cat "$essai/qemu.log"
    saute "l'invité n'a pas atteint sa commande"
fi
if [ $coupe = 1 ]; then
    echo "invite-linux : commande jusqu'à « $marque_coupure » en $(duree "$t_pret" "$t_coupure")," \
        "courant coupé $delai_coupure s après"
    exit 0
fi
echo "invite-linux : commande en $(duree "$t_pret" "$t3")"
code=$(console | sed -n 's/^invite-linux: fin \([0-9]*\)$/\1/p' | tail -n 1)
[ -n "$code" ] || { cat "$essai/qemu.log"; echec "l'invité s'est arrêté avant la fin de sa commande"; }
[ -z "$marque_coupure" ] || echec "l'invité a fini (code $code) sans écrire « $marque_coupure »"
exit "$code"
