#!/usr/bin/env bash
# The install for the current user's desktop, under ~/.local, and its undoing:
#   desktop/bureau.sh installe BUILD_DIR      the build's install, the desktop's
#       databases made again, and the program made the user's default
#       application for its state files (the freedesktop mimeapps.list)
#   desktop/bureau.sh desinstalle BUILD_DIR   takes back what the installs did
# ./build.sh install and uninstall call it, and so does the install test, in
# a home of its own. What the undoing needs is noted in the home, so that it
# outlives the build folder and any other clone: every file an install put
# there, and what the first install found (the folders it was to make, the
# databases that were missing, the headings and the state type's default in
# mimeapps.list). Later installs keep that first note.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 installe|desinstalle BUILD_DIR" >&2
    exit 2
fi
construction=$2
[ "${construction:0:1}" = / ] || construction=$PWD/$construction
prefixe=$HOME/.local
donnees=$prefixe/share
id=invalid.valdorin.Valdorin
entree=$id.desktop
type_etat=application/x-valdorin-state
mimeapps=${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list
liste=$construction/install_manifest.txt
notes=$donnees/$id-installation

# With a display and no session bus, libdbus starts a bus through X11
# (dbus-launch) and leaves it running; xdg-mime 1.2 asks the bus which desktop
# runs. Where there is no bus, the tools find none rather than start one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS=disabled:
fi

outil() { # tool, arguments...: runs it, or says that it is missing
    if command -v "$1" >/dev/null; then
        "$@"
    else
        echo "$1 manque : sa base n'est pas mise à jour." >&2
    fi
}

# Whether folder $1 (or the folder a link $1 names) holds a file, or a link,
# that find's tests $2... select.
contient() { [ -d "$1" ] && [ -n "$(find -H "$1" ! -type d "${@:2}" -print -quit)" ]; }

# The databases through which desktops find the entries, file types and
# icons: the folder each is made in, and the file that tells it is there.
bases=(applications mime icones)
declare -A dossier_base=([applications]=$donnees/applications [mime]=$donnees/mime
    [icones]=$donnees/icons/hicolor)
declare -A cache_base=([applications]=mimeinfo.cache [mime]=mime.cache [icones]=icon-theme.cache)
base_presente() { [ -e "${dossier_base[$1]}/${cache_base[$1]}" ]; }
sources_base() { # base, find tests...: whether its sources hold a file they select
    case $1 in
    applications) contient "${dossier_base[$1]}" -name '*.desktop' "${@:2}" ;;
    mime) contient "${dossier_base[$1]}/packages" -name '*.xml' "${@:2}" ;;
    icones) contient "${dossier_base[$1]}" ! -name "${cache_base[$1]}" ! -name index.theme "${@:2}" ;;
    esac
}
fait_base() {
    local dossier=${dossier_base[$1]}
    [ -d "$dossier" ] || return 0
    case $1 in
    applications) outil update-desktop-database "$dossier" ;;
    mime) outil update-mime-database "$dossier" ;;
    icones) outil gtk-update-icon-cache -q -f -t "$dossier" ;;
    esac
}
enleve_base() {
    local dossier=${dossier_base[$1]}
    if [ "$1" != mime ]; then
        rm -f "$dossier/${cache_base[$1]}"
    elif [ -d "$dossier" ]; then
        # All of it but the packages is made by update-mime-database.
        find -H "$dossier" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf {} +
    fi
}

# What the undoing needs of mimeapps.list $1: its section headings, and the
# state type's default where it names another program.
note_mimeapps() {
    awk -v cle="$type_etat=" -v entree="$entree" '
        index($0, "[") == 1 { section = $0; print; next }
        section == "[Default Applications]" && index($0, cle) == 1 &&
            index(";" substr($0, length(cle) + 1) ";", ";" entree ";") == 0
    ' "$1"
}

# mimeapps.list $1 without what the installs wrote, given what the first one
# found (its note $2, /dev/null where there was no file): the program's entry
# out of the state type's lines in the two sections xdg-mime writes (a line
# left empty goes, the default it replaced comes back), then a heading the
# install added once nothing is under it, with the empty line xdg-mime put
# before it. Every other line stays as it is.
sans_le_programme() {
    awk -v cle="$type_etat=" -v entree="$entree" -v note="$2" '
        BEGIN {
            while ((getline ligne <note) > 0)
                if (index(ligne, "[") == 1) avant[ligne] = 1
                else defaut = ligne
        }
        { l[++n] = $0 }
        END {
            for (i = 1; i <= n; i++) {
                if (index(l[i], "[") == 1) { section = l[i]; continue }
                if ((section != "[Default Applications]" && section != "[Added Associations]") ||
                    index(l[i], cle) != 1)
                    continue
                k = split(substr(l[i], length(cle) + 1), apps, ";")
                reste = ""; trouve = 0
                for (j = 1; j <= k; j++)
                    if (apps[j] == entree) trouve = 1
                    else if (apps[j] != "") reste = reste apps[j] ";"
                if (!trouve) continue
                if (reste != "") l[i] = cle reste
                else if (section == "[Default Applications]" && defaut != "") l[i] = defaut
                else ote[i] = 1
            }
            for (i = 1; i <= n; i++) {
                if ((l[i] != "[Default Applications]" && l[i] != "[Added Associations]") || (l[i] in avant))
                    continue
                vide = 1
                for (j = i + 1; j <= n && index(l[j], "[") != 1; j++)
                    if (!ote[j] && l[j] != "") vide = 0
                if (!vide) continue
                ote[i] = 1
                if (i > 1 && l[i - 1] == "" && !ote[i - 1]) ote[i - 1] = 1
            }
            for (i = 1; i <= n; i++) if (!ote[i]) print l[i]
        }
    ' "$1"
}

# An earlier version noted the first install in the build folder, beside
# cmake's list: that note is taken over. It did not note the databases: each
# is taken as missing, its sources as come since, so that it stays while it
# has any.
reprend_anciennes_notes() {
    local anciennes=$construction/bureau-installe
    if [ -f "$notes/fichiers" ] || [ ! -f "$liste" ] ||
        [ "$(cat "$anciennes/prefixe" 2>/dev/null)" != "$prefixe" ]; then
        return 0
    fi
    mkdir -p "$notes"
    cp "$anciennes/dossiers" "$notes/dossiers"
    printf '%s\n' "${bases[@]}" >"$notes/bases-absentes"
    touch -d @0 "$notes/bases-absentes"
    [ ! -f "$anciennes/mimeapps-avant" ] || note_mimeapps "$anciennes/mimeapps-avant" >"$notes/mimeapps"
    sort -u "$liste" >"$notes/fichiers"
    rm -rf "$anciennes"
}

installe() {
    if [ -n "${XDG_DATA_HOME:-}" ] && [ "$XDG_DATA_HOME" != "$donnees" ]; then
        echo "Attention : XDG_DATA_HOME n'est pas $donnees : le bureau n'y cherchera pas le programme." >&2
    fi
    reprend_anciennes_notes
    # The first install notes what it finds, before it changes anything; the
    # list of files, written last, tells that the note is whole.
    if [ ! -f "$notes/fichiers" ]; then
        local essai dossiers b
        essai=$(mktemp -d)
        # The folders it is to make, read from a trial install aside.
        DESTDIR=$essai cmake --install "$construction" --prefix "$prefixe" >/dev/null
        dossiers=$( (cd "$essai$prefixe" && find . -type d) | while IFS= read -r dossier; do
            dossier=$prefixe${dossier#.}
            [ -d "$dossier" ] || printf '%s\n' "$dossier"
        done)
        rm -rf "$essai"
        [ -d "${mimeapps%/*}" ] || dossiers+=$'\n'${mimeapps%/*}
        rm -rf "$notes"
        mkdir -p "$notes"
        printf '%s\n' "$dossiers" | sed '/^$/d' >"$notes/dossiers"
        for b in "${bases[@]}"; do
            base_presente "$b" || printf '%s\n' "$b"
        done >"$notes/bases-absentes"
        [ ! -f "$mimeapps" ] || note_mimeapps "$mimeapps" >"$notes/mimeapps"
        : >"$notes/fichiers"
    fi
    cmake --install "$construction" --prefix "$prefixe"
    sort -u "$notes/fichiers" "$liste" -o "$notes/fichiers"
    for b in "${bases[@]}"; do
        fait_base "$b"
    done
    if command -v xdg-mime >/dev/null; then
        # xdg-mime 1.2 makes no folder. It writes the file anew, with the
        # umask's mode: it writes it private here, then the file gets back the
        # mode it had.
        mkdir -p "${mimeapps%/*}"
        local mode
        if [ -e "$mimeapps" ]; then
            mode=$(stat -L -c %a "$mimeapps")
        else
            mode=$(printf '%o' $((0666 & ~$(umask))))
        fi
        (umask 077 && xdg-mime default "$entree" "$type_etat")
        chmod "$mode" "$mimeapps"
    else
        echo "xdg-mime manque : le programme n'est pas l'application par défaut des fichiers d'état." >&2
    fi
}

desinstalle() {
    reprend_anciennes_notes
    if [ ! -f "$notes/fichiers" ]; then
        echo "Rien à désinstaller : aucune installation n'est notée dans $notes." >&2
        exit 1
    fi
    # Whatever could stop the undoing is met before anything is removed, so
    # that a run stopped later is finished by the next one.
    # Each file judged with its .. resolved, but not its links: a folder of
    # the user's under the prefix may be a link, and the install wrote
    # through it all the same.
    local fichiers=() f racine
    mapfile -t fichiers < <(sed '/^$/d' "$notes/fichiers" | xargs -r -d '\n' realpath -ms --)
    racine=$(realpath -ms -- "$prefixe")
    for f in "${fichiers[@]}"; do
        case $f in
        "$racine/"*) ;;
        *)
            echo "$notes/fichiers nomme un fichier hors de $prefixe : rien n'est désinstallé ($f)." >&2
            exit 1
            ;;
        esac
    done
    local cible="" nouveau=""
    if [ -f "$mimeapps" ]; then
        cible=$(readlink -f -- "$mimeapps")
        local note=$notes/mimeapps
        [ -f "$note" ] || note=/dev/null
        if ! nouveau=$(mktemp "$cible.XXXXXX" 2>/dev/null) ||
            ! sans_le_programme "$cible" "$note" >"$nouveau" 2>/dev/null; then
            [ -z "$nouveau" ] || rm -f "$nouveau"
            echo "$mimeapps n'a pu être lu ou récrit : rien n'est désinstallé." >&2
            exit 1
        fi
    fi
    for f in "${fichiers[@]}"; do
        if [ -e "$f" ] || [ -L "$f" ]; then
            rm -f -- "$f"
            echo "Supprimé : $f"
        fi
    done
    if [ -n "$nouveau" ]; then
        if cmp -s "$nouveau" "$cible"; then
            rm -f "$nouveau"
        elif [ ! -f "$notes/mimeapps" ] && ! grep -q '[^[:space:]]' "$nouveau"; then
            # Made by the install, and nothing of anyone else's in it.
            rm -f "$nouveau" "$cible"
        else
            chmod --reference="$cible" "$nouveau"
            mv -f "$nouveau" "$cible"
        fi
    fi
    # A database missing before the install goes, unless another program's
    # source came since; one that was there is made again without the program.
    local b
    for b in "${bases[@]}"; do
        if grep -qxF "$b" "$notes/bases-absentes" && ! sources_base "$b" -cnewer "$notes/bases-absentes"; then
            enleve_base "$b"
        else
            fait_base "$b"
        fi
    done
    # The folders it made, the deepest first, where nothing else came since.
    local dossiers=()
    mapfile -t dossiers < <(LC_ALL=C sort -r "$notes/dossiers")
    rm -rf "$notes"
    for f in "${dossiers[@]}"; do
        rmdir -- "$f" 2>/dev/null || true
    done
}

case $1 in
installe) installe ;;
desinstalle) desinstalle ;;
*)
    echo "usage: $0 installe|desinstalle BUILD_DIR" >&2
    exit 2
    ;;
esac
