#!/usr/bin/env bash
# The install for the current user's desktop, under ~/.local, and its undoing:
#   desktop/bureau.sh installe BUILD_DIR      the build's install, the desktop's
#       databases made again, and the program made the user's default
#       application for its state files (the freedesktop mimeapps.list)
#   desktop/bureau.sh desinstalle BUILD_DIR   takes back what the installs did
# ./build.sh install and uninstall call it, and so does the install test, in
# a home of its own. What the undoing needs is noted in the home, so that it
# outlives the build folder and any other clone: every file and folder an
# install put there, noted before it is put there, and what the first install
# found (the databases that were missing, the headings and the state type's
# default in mimeapps.list). One run at a time; a run stopped anywhere is
# finished or taken back by the next one.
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
notes=$donnees/$id-installation
# The file that mimeapps.list is, or names, and the folder beside it where
# its new content is written before it takes its place.
cible=$(realpath -m -- "$mimeapps")
travail_liste=${cible%/*}/.$id-mimeapps
verrou=$HOME/.$id-verrou

# With a display and no session bus, libdbus starts a bus through X11
# (dbus-launch) and leaves it running; xdg-mime 1.2 asks the bus which desktop
# runs. Where there is no bus, the tools find none rather than start one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS=disabled:
fi

# Says $1 on the error output, where the run goes on: a notice that cannot be
# written (the output closed, full, or a pipe with no reader left) never
# stops the run.
dit() { (trap '' PIPE && echo "$1" >&2) || true; }

outil() { # tool, arguments...: runs it, or says that it is missing
    if command -v "$1" >/dev/null; then
        "$@" 9>&-
    else
        dit "$1 manque : sa base n'est pas mise à jour."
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

# The program's files under the prefix. Their names are its own: wherever
# they are found, an install put them there.
fichiers_du_programme() {
    local f
    for f in "$prefixe/bin/valdorin" "$donnees/applications/$entree" "$donnees/mime/packages/$id.xml"; do
        if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\n' "$f"; fi
    done
    [ ! -d "$donnees/icons/hicolor" ] ||
        find -H "$donnees/icons/hicolor" -mindepth 3 -maxdepth 3 -path '*/apps/*' -name "$id.*" ! -type d
}

# The note's list $1, its paths read in the home as HOME names it now. They
# were written as HOME named the home then, which may have moved since or
# been named through a link: the home under which the note names the
# program's own files is read as HOME, and so is whatever lies under it.
lit_note() {
    local ligne m maisons=() n=${id//./\\.}
    mapfile -t maisons < <(sed -n -E "s#^(/.*)/\.local/(bin/valdorin|share/(applications/$n\.desktop|\
mime/packages/$n\.xml|icons/hicolor/[^/]+/apps/$n\.[^/]+))\$#\1#p" "$notes/fichiers" | sort -ru)
    while IFS= read -r ligne || [ -n "$ligne" ]; do
        for m in "${maisons[@]}"; do
            if [ "${ligne#"$m/"}" != "$ligne" ]; then
                ligne=$HOME/${ligne#"$m/"}
                break
            fi
        done
        printf '%s\n' "$ligne"
    done <"$1"
}

# mimeapps.list is read with its lines' CR LF ends, which GIO accepts: each
# line is judged without its CR, and a line written again keeps it.

# What the undoing needs of mimeapps.list $1: its section headings, and the
# state type's default where it names another program.
note_mimeapps() {
    awk -v cle="$type_etat=" -v entree="$entree" '
        { t = $0; sub(/\r$/, "", t) }
        index(t, "[") == 1 { section = t; print; next }
        section == "[Default Applications]" && index(t, cle) == 1 &&
            index(";" substr(t, length(cle) + 1) ";", ";" entree ";") == 0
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
            while ((getline ligne <note) > 0) {
                t = ligne
                sub(/\r$/, "", t)
                if (index(t, "[") == 1) avant[t] = 1
                else defaut = ligne
            }
        }
        { l[++n] = $0; s[n] = $0; cr[n] = sub(/\r$/, "", s[n]) ? "\r" : "" }
        END {
            for (i = 1; i <= n; i++) {
                if (index(s[i], "[") == 1) { section = s[i]; continue }
                if ((section != "[Default Applications]" && section != "[Added Associations]") ||
                    index(s[i], cle) != 1)
                    continue
                k = split(substr(s[i], length(cle) + 1), apps, ";")
                reste = ""; trouve = 0
                for (j = 1; j <= k; j++)
                    if (apps[j] == entree) trouve = 1
                    else if (apps[j] != "") reste = reste apps[j] ";"
                if (!trouve) continue
                if (reste != "") l[i] = cle reste cr[i]
                else if (section == "[Default Applications]" && defaut != "") l[i] = defaut
                else ote[i] = 1
            }
            for (i = 1; i <= n; i++) {
                if ((s[i] != "[Default Applications]" && s[i] != "[Added Associations]") || (s[i] in avant))
                    continue
                vide = 1
                for (j = i + 1; j <= n && index(s[j], "[") != 1; j++)
                    if (!ote[j] && s[j] != "") vide = 0
                if (!vide) continue
                ote[i] = 1
                if (i > 1 && s[i - 1] == "" && !ote[i - 1]) ote[i - 1] = 1
            }
            for (i = 1; i <= n; i++) if (!ote[i]) print l[i]
        }
    ' "$1"
}

# One run at a time, in the home: two runs at once would each write
# mimeapps.list over the other's. The lock file is removed by the run that
# holds it, at its end; one that waited for a file since removed takes the
# new one. A run that waits says so, once.
verrouille() {
    local attend=""
    while :; do
        exec 9>>"$verrou"
        if ! flock -n 9; then
            [ -n "$attend" ] ||
                dit "Une autre installation ou désinstallation est en cours : celle-ci attend qu'elle se termine."
            attend=1
            flock 9
        fi
        [ "$(stat -c %d:%i -- "$verrou" 2>/dev/null)" != "$(stat -L -c %d:%i /dev/fd/9)" ] || return 0
    done
}

# A run writes aside, beside what it is to replace or make: a stopped run
# leaves these for the next one to remove, a run that ends removes them.
nettoie() {
    rm -rf -- "$HOME/.$id-travail" "$prefixe/.$id-travail" "$donnees/.$id-travail" "$travail_liste"
}

# A note is written aside, in $nouvelle, and comes into place whole, in one
# rename with the folders it lies in, which were missing: $travail is beside
# the highest of them, $haut. Once in place, the lists of files and folders
# alone are written again, each in one rename.
a_cote() {
    haut=$notes
    while [ ! -d "${haut%/*}" ]; do haut=${haut%/*}; done
    travail=${haut%/*}/.$id-travail
    nouvelle=$travail/${notes#"${haut%/*}/"}
}
pose_note() {
    if [ -f "$notes/fichiers" ]; then
        mv -f -- "$nouvelle/dossiers" "$notes/dossiers"
        mv -f -- "$nouvelle/fichiers" "$notes/fichiers"
    else
        mv -T -- "$travail/${haut##*/}" "$haut"
    fi
}

# The program's files found where the home has no note are an earlier
# version's install: it is noted as such, from the note that version kept in
# the build folder where there is one (the folders it made, mimeapps.list as
# it found it), or else as having made the folders that lead to those files
# and to mimeapps.list (only those left empty go). A link with the program's
# name is none of them: no install writes one, the user made it. Neither
# version noted the databases: one that another program's source feeds,
# whatever its date, was there before and is made again without the
# program; one that nothing else feeds is taken as missing. A note in the
# build folder goes once read, or where nothing of its install is left.
reprend_installs() {
    local anciennes=$construction/bureau-installe trouves f b
    [ "$(cat "$anciennes/prefixe" 2>/dev/null)" = "$prefixe" ] || anciennes=""
    trouves=$(fichiers_du_programme | while IFS= read -r f; do [ -L "$f" ] || printf '%s\n' "$f"; done)
    if [ ! -f "$notes/fichiers" ] && [ -n "$trouves" ]; then
        mkdir -p "$nouvelle"
        printf '%s\n' "$trouves" >"$nouvelle/fichiers"
        for b in "${bases[@]}"; do
            sources_base "$b" ! -name "$id.*" || printf '%s\n' "$b"
        done >"$nouvelle/bases-absentes"
        if [ -n "$anciennes" ]; then
            cp -- "$anciennes/dossiers" "$nouvelle/dossiers"
            [ ! -f "$anciennes/mimeapps-avant" ] || note_mimeapps "$anciennes/mimeapps-avant" >"$nouvelle/mimeapps"
        else
            while IFS= read -r f; do
                while f=${f%/*} && [ "${f#"$HOME/"}" != "$f" ]; do printf '%s\n' "$f"; done
            done <<<"$trouves"$'\n'"$mimeapps" | sort -u >"$nouvelle/dossiers"
        fi
        pose_note
        rm -rf -- "$travail"
    fi
    [ -z "$anciennes" ] || rm -rf -- "$anciennes"
}

installe() {
    if [ -n "${XDG_DATA_HOME:-}" ] && [ "$XDG_DATA_HOME" != "$donnees" ]; then
        dit "Attention : XDG_DATA_HOME n'est pas $donnees : le bureau n'y cherchera pas le programme."
    fi
    reprend_installs
    a_cote
    # What it is to put in place, read from a trial install aside, is noted
    # before the first file is copied; the first install notes what it finds
    # before it changes anything.
    mkdir -p "$nouvelle"
    local essai=$travail/essai$prefixe f b
    DESTDIR=$travail/essai cmake --install "$construction" --prefix "$prefixe" >/dev/null
    {
        [ ! -f "$notes/dossiers" ] || lit_note "$notes/dossiers"
        (cd "$essai" && find . -type d) | while IFS= read -r f; do
            f=$prefixe${f#.}
            [ -d "$f" ] || printf '%s\n' "$f"
        done
        [ -d "${mimeapps%/*}" ] || printf '%s\n' "${mimeapps%/*}"
    } | sort -u >"$nouvelle/dossiers"
    {
        [ ! -f "$notes/fichiers" ] || lit_note "$notes/fichiers"
        fichiers_du_programme
        (cd "$essai" && find . ! -type d) | while IFS= read -r f; do printf '%s\n' "$prefixe${f#.}"; done
    } | sed '/^$/d' | sort -u >"$nouvelle/fichiers"
    if [ ! -f "$notes/fichiers" ]; then
        for b in "${bases[@]}"; do
            base_presente "$b" || printf '%s\n' "$b"
        done >"$nouvelle/bases-absentes"
        [ ! -f "$mimeapps" ] || note_mimeapps "$mimeapps" >"$nouvelle/mimeapps"
    fi
    pose_note
    rm -rf -- "$travail"
    cmake --install "$construction" --prefix "$prefixe"
    for b in "${bases[@]}"; do
        fait_base "$b"
    done
    if command -v xdg-mime >/dev/null; then
        # xdg-mime writes the list anew, with the umask's mode, and leaves
        # its temporary file where it is stopped: it works on a copy, in a
        # private folder beside the list, which then takes the list's place
        # with the list's mode.
        local mode
        if [ -e "$cible" ]; then
            mode=$(stat -c %a -- "$cible")
        else
            mode=$(printf '%o' $((0666 & ~$(umask))))
        fi
        mkdir -p -- "${cible%/*}"
        mkdir -m 700 -- "$travail_liste"
        [ ! -e "$cible" ] || cp -- "$cible" "$travail_liste/mimeapps.list"
        XDG_CONFIG_HOME=$travail_liste xdg-mime default "$entree" "$type_etat" 9>&-
        chmod -- "$mode" "$travail_liste/mimeapps.list"
        mv -f -- "$travail_liste/mimeapps.list" "$cible"
        rm -rf -- "$travail_liste"
    else
        dit "xdg-mime manque : le programme n'est pas l'application par défaut des fichiers d'état."
    fi
}

desinstalle() {
    reprend_installs
    if [ ! -f "$notes/fichiers" ]; then
        echo "Rien à désinstaller : aucune installation n'est notée dans $notes, ni aucun fichier du programme sous $prefixe." >&2
        exit 1
    fi
    # Whatever could stop the undoing is met before anything is removed, so
    # that a run stopped later is finished by the next one.
    # Each file judged with its .. resolved, but not its links: a folder of
    # the user's under the prefix may be a link, and the install wrote
    # through it all the same.
    local fichiers=() f racine dossiers
    mapfile -t fichiers < <({ lit_note "$notes/fichiers" && fichiers_du_programme; } | sed '/^$/d' |
        xargs -r -d '\n' realpath -ms -- | sort -u)
    dossiers=$(lit_note "$notes/dossiers")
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
    local nouveau=""
    if [ -f "$mimeapps" ]; then
        local note=$notes/mimeapps
        [ -f "$note" ] || note=/dev/null
        nouveau=$travail_liste/mimeapps.list
        if ! mkdir -m 700 -- "$travail_liste" 2>/dev/null || ! sans_le_programme "$cible" "$note" >"$nouveau" 2>/dev/null; then
            echo "$mimeapps n'a pu être lu ou récrit : rien n'est désinstallé." >&2
            exit 1
        fi
    fi
    local presents=()
    for f in "${fichiers[@]}"; do
        if [ -e "$f" ] || [ -L "$f" ]; then presents+=("$f"); fi
    done
    if [ ${#presents[@]} -gt 0 ]; then
        rm -f -- "${presents[@]}"
        printf 'Supprimé : %s\n' "${presents[@]}"
    fi
    if [ -n "$nouveau" ] && ! cmp -s "$nouveau" "$cible"; then
        if [ ! -f "$notes/mimeapps" ] && ! grep -q '[^[:space:]]' "$nouveau"; then
            # Made by the install, and nothing of anyone else's in it.
            rm -f -- "$cible"
        else
            chmod --reference="$cible" -- "$nouveau"
            mv -f -- "$nouveau" "$cible"
        fi
    fi
    rm -rf -- "$travail_liste"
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
    LC_ALL=C sort -r <<<"$dossiers" | xargs -r -d '\n' rmdir -- 2>/dev/null || true
    # The note goes last, in one rename with the folders it lies in that the
    # install made and that hold nothing else.
    haut=$notes
    while grep -qxF -- "${haut%/*}" <<<"$dossiers" && [ "$(ls -A -- "${haut%/*}")" = "${haut##*/}" ]; do
        haut=${haut%/*}
    done
    mv -T -- "$haut" "${haut%/*}/.$id-travail"
    rm -rf -- "${haut%/*}/.$id-travail"
}

case $1 in
installe | desinstalle) ;;
*)
    echo "usage: $0 installe|desinstalle BUILD_DIR" >&2
    exit 2
    ;;
esac
verrouille
trap 'nettoie; rm -f -- "$verrou"' EXIT
nettoie
# An earlier version wrote its note in place, its list of files last: one
# that a stop left without it was written before anything was installed.
if [ -d "$notes" ] && [ ! -f "$notes/fichiers" ]; then rm -rf -- "$notes"; fi
a_cote
"$1"
