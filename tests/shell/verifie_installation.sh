#!/usr/bin/env bash
# The install for a user's desktop as ./build.sh install makes it
# (desktop/bureau.sh), into homes of the test's own, beside a system text
# editor that claims text, CSV and XML files with the highest preference, as
# KDE's editors do; then its undoing, which must leave each home as it was.
# On an X display with no session bus, as over ssh -X: none may be started.
#   neuve        the entry, the file types as GIO reads them, the icons (the
#                state files' too) and the window's; a clean rebuild, then a
#                second install, and more that wait for the lock (their
#                error output a file, closed, full), taken back with no
#                note, as an earlier version's
#   habitee      the user's mimeapps.list and another program's entry; a
#                default the user sets between two installs stays
#   sans-caches  another program's entry and icon, no database; a list naming
#                a file outside ~/.local, then an unreadable mimeapps.list,
#                stop the undoing before it removes anything
#   liee         the applications folder and mimeapps.list links, the list
#                private
#   ancienne     another program's entry, file type and icon, and their
#                databases; an install with its note in the previous form, in
#                the build folder, undone from another one, taken over after
#                a clean rebuild, then (the state type given to another
#                program, which that note alone tells) by an install from the
#                same one; a link of the user's with the program's name
#   arretee      no ~/.local, a CR LF mimeapps.list giving the state type to
#                another program: a copy that fails, each run stopped at each
#                of its changes, each followed by the next run
#   demenagee    the install undone after the home moved; an install with HOME
#                naming the home through a link, undone with HOME naming it
# Everywhere the program first for its state files in GIO and in KDE, while
# text and CSV files keep their default. Exit 77 (skipped) without a tool.
#   verifie_installation.sh SOURCE_DIR BUILD_DIR
set -u
for outil in desktop-file-validate update-desktop-database update-mime-database \
    gtk-update-icon-cache gio readelf xdg-mime Xvfb xdotool xprop; do
    command -v "$outil" >/dev/null || { echo "sauté : $outil manque"; exit 77; }
done
# KDE 6 (Debian 13) has no command that tells its choice.
command -v ktraderclient5 >/dev/null || echo "KDE non vérifié : ktraderclient5 manque"
echec() { echo "ÉCHEC : $*"; exit 1; }
tmp=$(mktemp -d) && trap '{ kill -9 $(jobs -p) && wait; } 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp/maison d'essai é" XDG_DATA_DIRS="$tmp/systeme:/usr/share"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$tmp/cache" GIO_USE_VFS=local LC_ALL=C.UTF-8
unset XDG_CONFIG_HOME XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/affichage" 2>/dev/null &
for _ in $(seq 300); do [ -s "$tmp/affichage" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$tmp/affichage")" && export DISPLAY
mkdir -p "$tmp/systeme/applications"
cat >"$tmp/systeme/applications/editeur.desktop" <<'FIN'
[Desktop Entry]
Type=Application
Name=Éditeur
Exec=true %F
MimeType=text/plain;text/csv;application/xml;
InitialPreference=9
FIN
update-desktop-database "$tmp/systeme/applications"

# The test's own readers find no bus either.
premier_gio() { DBUS_SESSION_BUS_ADDRESS=disabled: gio mime "$1" | sed -n '1s/^Default application for .*: //p'; }
premier_kde() {
    DBUS_SESSION_BUS_ADDRESS=disabled: XDG_CURRENT_DESKTOP=KDE ktraderclient5 --mimetype "$1" 2>/dev/null |
        sed -n "s/^DesktopEntryName : '\(.*\)'$/\1/p" | head -n 1
}
bureau() { # installe|desinstalle, as ./build.sh runs it, with nothing to say
    avis=$(bash "$arbre/desktop/bureau.sh" "$1" "$construction" 2>&1 >/dev/null) && [ -z "$avis" ] ||
        echec "$maison : $1 : $avis"
}
empreinte() { (cd "$HOME" && find . -printf '%M %p\n' | sort && find . -type f -exec md5sum {} + | sort); }
compare() { # what: the home as it was before the first install
    apres=$(empreinte)
    [ "$apres" = "$avant" ] || echec "$1 : la maison a changé : $(diff <(echo "$avant") <(echo "$apres"))"
}
reconstruit() { # a clean rebuild: the build folder loses what the installs wrote there
    comm -13 <(echo "$haut") <(ls -A "$construction") | while IFS= read -r nom; do
        rm -rf "${construction:?}/$nom"
    done
}
# A run in a process group of its own, the commands that change the home
# counted: at the ARRET-th, the run is stopped there, with all its processes;
# with ECHEC=1, the install in place (cmake with no DESTDIR) is made, then said
# failed, as on a full disk.
lance() { # installe|desinstalle, ARRET=N or ECHEC=1
    echo 0 >"$tmp/compte"
    env "${@:2}" COMPTE="$tmp/compte" PATH="$tmp/outils:$PATH" TMPDIR="$tmp/temporaires" \
        setsid -w bash "$arbre/desktop/bureau.sh" "$1" "$construction" >/dev/null
} 2>/dev/null
mkdir "$tmp/outils" "$tmp/temporaires"
cat >"$tmp/outils/outil" <<'FIN'
#!/bin/bash
PATH=${PATH#*:}
read -r n <"$COMPTE" && echo $((++n)) >"$COMPTE"
[ "$n" != "${ARRET-}" ] || kill -9 0
[ "${0##*/}${ECHEC-}${DESTDIR-}" != cmake1 ] || { cmake "$@"; echo "No space left on device" >&2; exit 1; }
exec "${0##*/}" "$@"
FIN
chmod +x "$tmp/outils/outil"
for outil in cmake mkdir mv cp rm rmdir chmod touch xdg-mime update-desktop-database update-mime-database \
    gtk-update-icon-cache; do
    ln -s outil "$tmp/outils/$outil"
done

# The entry, the file types, the icons and the installed program's window.
verifie_installation() { # build-dir
    local prefixe=$HOME/.local
    readelf -d "$prefixe/bin/valdorin" | grep -F "$1" && echec "le programme installé cherche ses bibliothèques dans $1"
    local entree="$prefixe/share/applications/invalid.valdorin.Valdorin.desktop" avis
    avis=$(desktop-file-validate "$entree") && [ -z "$avis" ] || echec "desktop-file-validate : $avis"
    grep -Fxq "Exec=\"$prefixe/bin/valdorin\" %U" "$entree" || echec "Exec : $(grep ^Exec= "$entree")"
    local nom type contenu vu
    while read -r nom type contenu; do
        printf '%s\n' "$contenu" >"$tmp/$nom"
        vu=$(gio info -a standard::content-type "$tmp/$nom" | sed -n 's/^ *standard::content-type: //p')
        [ "$vu" = "$type" ] || echec "$nom : $vu au lieu de $type"
    done <<'FIN'
etat.valdorin application/x-valdorin-state <?xml version="1.0" encoding="UTF-8"?><valdorin><unique_ch_prix>1,50</unique_ch_prix></valdorin>
donnees.txt text/plain 12345 1,50 42
donnees.csv text/csv 12345;1,50;42
donnees.prn text/plain 12345 1,50 42
FIN
    local icones="$prefixe/share/icons/hicolor" taille icone largeur
    [ -f "$icones/scalable/apps/invalid.valdorin.Valdorin.svg" ] || echec "pas d'icône vectorielle"
    icone=$(gio info -a standard::icon "$tmp/etat.valdorin" | sed -n 's/^ *standard::icon: \([^,]*\).*/\1/p')
    [ -f "$icones/48x48/apps/$icone.png" ] || echec "un fichier d'état a l'icône ${icone:-aucune}, hors du thème installé"
    for taille in 16 22 24 32 48 64 128 256; do
        icone="$icones/${taille}x$taille/apps/invalid.valdorin.Valdorin.png"
        largeur=$(od -An -tu4 --endian=big -j16 -N4 "$icone" 2>/dev/null | tr -d ' ')
        [ "$largeur" = "$taille" ] || echec "$icone : largeur ${largeur:-absente}"
    done
    # The window, the program's files outside the home.
    mkdir -m 700 "$tmp/execution"
    XDG_CONFIG_HOME="$tmp/programme" XDG_DATA_HOME="$tmp/programme" XDG_RUNTIME_DIR="$tmp/execution" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/aucun-bus" QT_QPA_PLATFORM=xcb \
        "$prefixe/bin/valdorin" >/dev/null 2>&1 &
    local programme=$! fenetre
    fenetre=$(timeout 60 xdotool search --sync --all --onlyvisible --pid $programme --name '^Valdorin$' | head -n 1)
    icone=$(xprop -len 1000000 -id "${fenetre:-0}" _NET_WM_ICON 2>&1)
    { kill -9 $programme && wait $programme; } 2>/dev/null
    for taille in 16 256; do
        grep -Fq "Icon ($taille x $taille)" <<<"$icone" || echec "_NET_WM_ICON ($taille px) : ${icone:0:200}"
    done
}

arbre=$1 construction=$2
notes="$XDG_DATA_HOME/invalid.valdorin.Valdorin-installation"
sans_droits=()
[ "$(id -u)" -ne 0 ] || sans_droits=(setpriv "--bounding-set=-dac_override,-dac_read_search")
autre() { # folder: another program's entry there
    mkdir -p "$1"
    sed 's/^MimeType=.*/MimeType=text\/x-autre;/' "$tmp/systeme/applications/editeur.desktop" >"$1/autre.desktop"
}
for maison in neuve habitee sans-caches liee ancienne arretee demenagee; do
    rm -rf "$HOME" "$XDG_CACHE_HOME"
    mkdir -p "$HOME/.config" "$XDG_CACHE_HOME"
    liste="$HOME/.config/mimeapps.list"
    case $maison in
    neuve) rmdir "$HOME/.config" ;;
    habitee)
        printf '[Default Applications]\ntext/html=navigateur.desktop\n\n[Added Associations]\ntext/plain=editeur.desktop;\n' \
            >"$liste"
        autre "$XDG_DATA_HOME/applications"
        update-desktop-database "$XDG_DATA_HOME/applications"
        ;;
    sans-caches)
        autre "$XDG_DATA_HOME/applications"
        mkdir -p "$XDG_DATA_HOME/icons/hicolor/48x48/apps"
        cp "$arbre/resources/icones/valdorin-48.png" "$XDG_DATA_HOME/icons/hicolor/48x48/apps/autre.png"
        echo "# le fichier de l'utilisateur" >"$HOME/.profile"
        ;;
    liee)
        autre "$HOME/reglages/applications"
        update-desktop-database "$HOME/reglages/applications"
        mkdir -p "$XDG_DATA_HOME"
        ln -s ../../reglages/applications "$XDG_DATA_HOME/applications"
        ln -s ../reglages/mimeapps.list "$liste"
        printf '[Default Applications]\ntext/html=navigateur.desktop\n' >"$liste"
        chmod 600 "$liste"
        ;;
    ancienne)
        autre "$XDG_DATA_HOME/applications"
        mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/icons/hicolor/48x48/apps"
        printf '<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">%s</mime-info>\n' \
            '<mime-type type="application/x-autre"><glob pattern="*.autre"/></mime-type>' >"$XDG_DATA_HOME/mime/packages/autre.xml"
        cp "$arbre/resources/icones/valdorin-48.png" "$XDG_DATA_HOME/icons/hicolor/48x48/apps/autre.png"
        update-desktop-database "$XDG_DATA_HOME/applications"
        update-mime-database "$XDG_DATA_HOME/mime"
        gtk-update-icon-cache -q -f -t "$XDG_DATA_HOME/icons/hicolor"
        printf '[Added Associations]\ntext/plain=editeur.desktop;\n' >"$liste"
        ;;
    arretee)
        printf '[Default Applications]\r\napplication/x-valdorin-state=autre.desktop\r\n\r\n' >"$liste"
        printf '[Added Associations]\r\ntext/plain=editeur.desktop;\r\n' >>"$liste"
        ;;
    esac
    [ ! -f "$liste" ] || cp "$liste" "$tmp/mimeapps-avant"
    avant=$(empreinte)
    haut=$(ls -A "$construction")
    texte=$(premier_gio text/plain)
    csv=$(premier_gio text/csv)
    bureau installe
    vu=$(premier_gio application/x-valdorin-state)
    [ "$vu" = invalid.valdorin.Valdorin.desktop ] || echec "$maison : GIO ouvre un état avec ${vu:-rien}"
    if command -v ktraderclient5 >/dev/null; then
        vu=$(premier_kde application/x-valdorin-state)
        [ "$vu" = invalid.valdorin.Valdorin ] || echec "$maison : KDE ouvre un état avec ${vu:-rien}"
    fi
    [ "$(premier_gio text/plain)" = "$texte" ] || echec "$maison : text/plain s'ouvre avec $(premier_gio text/plain)"
    [ "$(premier_gio text/csv)" = "$csv" ] || echec "$maison : text/csv s'ouvre avec $(premier_gio text/csv)"
    case $maison in
    neuve)
        verifie_installation "$construction"
        reconstruit
        bureau installe
        # A run that finds another one holding the lock says so, and waits for
        # it (in flock, a process of its own); so does one whose error output
        # is closed or full, which cannot say so.
        for erreurs in "$tmp/attente" fermee /dev/full; do
            exec 8>>"$HOME/.invalid.valdorin.Valdorin-verrou" && flock 8
            if [ "$erreurs" = fermee ]; then
                bash "$arbre/desktop/bureau.sh" installe "$construction" >/dev/null 2>&- 8>&- &
            else
                bash "$arbre/desktop/bureau.sh" installe "$construction" >/dev/null 2>"$erreurs" 8>&- &
            fi
            for _ in $(seq 100); do
                { pgrep -P $! -x flock || ! kill -0 $!; } >/dev/null 2>&1 && break
                sleep 0.1
            done
            pgrep -P $! -x flock >/dev/null || echec "$maison : une installation n'a pas attendu celle en cours ($erreurs)"
            exec 8>&-
            wait $! || echec "$maison : l'installation qui attendait a échoué ($erreurs)"
        done
        [ "$(cat "$tmp/attente")" = "Une autre installation ou désinstallation est en cours : celle-ci attend qu'elle se termine." ] ||
            echec "$maison : en attente : $(cat "$tmp/attente")"
        rm -r "$notes"
        ;;
    habitee)
        # A default of the user's own, set between two installs, and as it
        # would have been without the program.
        DBUS_SESSION_BUS_ADDRESS=disabled: xdg-mime default autre.desktop text/x-autre
        mkdir "$tmp/attendu"
        cp "$tmp/mimeapps-avant" "$tmp/attendu/mimeapps.list"
        DBUS_SESSION_BUS_ADDRESS=disabled: XDG_CONFIG_HOME="$tmp/attendu" xdg-mime default autre.desktop text/x-autre
        bureau installe
        ;;
    sans-caches)
        echo "$HOME/.local/../.profile" >>"$notes/fichiers"
        bash "$arbre/desktop/bureau.sh" desinstalle "$construction" >/dev/null 2>&1 &&
            echec "$maison : un fichier hors de ~/.local a été accepté"
        [ -f "$HOME/.profile" ] || echec "$maison : ~/.profile a été supprimé"
        sed -i '$d' "$notes/fichiers"
        mode=$(stat -c %a "$liste")
        chmod 000 "$liste"
        avis=$("${sans_droits[@]}" bash "$arbre/desktop/bureau.sh" desinstalle "$construction" 2>&1 >/dev/null) &&
            echec "$maison : désinstallé avec mimeapps.list illisible"
        grep -Fq "mimeapps.list n'a pu être lu" <<<"$avis" || echec "$maison : mimeapps.list illisible : $avis"
        [ -f "$HOME/.local/bin/valdorin" ] || echec "$maison : la désinstallation arrêtée a supprimé le programme"
        chmod "$mode" "$liste"
        ;;
    liee)
        grep -q '^application/x-valdorin-state=invalid.valdorin.Valdorin.desktop;' \
            "$XDG_DATA_HOME/applications/mimeinfo.cache" || echec "$maison : mimeinfo.cache sans le programme"
        ;;
    ancienne)
        for suite in autre reconstruit meme; do
            mkdir "$construction/bureau-installe"
            cp "$notes/dossiers" "$tmp/mimeapps-avant" "$construction/bureau-installe"
            echo "$HOME/.local" >"$construction/bureau-installe/prefixe"
            rm -r "$notes"
            case $suite in
            autre) construction="$tmp/autre" bureau desinstalle ;;
            meme) bureau installe && bureau desinstalle ;;
            reconstruit) reconstruit && bureau installe && bureau desinstalle ;;
            esac
            compare "$maison ($suite)"
            if [ $suite = reconstruit ]; then
                # The user's own link to a build: no install, whatever the run says.
                mkdir "$HOME/.local/bin" && ln -s "$construction/shell/valdorin" "$HOME/.local/bin/valdorin"
                bash "$arbre/desktop/bureau.sh" desinstalle "$construction" >/dev/null 2>&1
                rm -f "$HOME/.local/bin/valdorin"
                rmdir "$HOME/.local/bin" || echec "$maison : le ~/.local/bin de l'utilisateur a été supprimé"
                compare "$maison (lien de l'utilisateur)"
                # The earlier version's note alone tells this default.
                printf '[Default Applications]\napplication/x-valdorin-state=autre.desktop\n' >>"$liste"
                cp "$liste" "$tmp/mimeapps-avant"
                avant=$(empreinte)
            fi
            reconstruit
            bureau installe
        done
        ;;
    arretee)
        bureau desinstalle
        lance installe ECHEC=1 && echec "$maison : une copie en échec a été dite réussie"
        bureau desinstalle
        compare "$maison : après une copie en échec"
        # A stopped install followed by an uninstall, or by an install and an
        # uninstall; a stopped uninstall followed by an uninstall.
        for essai in installe installe-installe desinstalle; do
            for ((n = 1; ; n++)); do
                [ $essai != desinstalle ] || bureau installe
                lance "${essai%-*}" ARRET=$n
                read -r vus <"$tmp/compte"
                [ $essai != installe-installe ] || bureau installe
                lance desinstalle
                compare "$maison : $essai arrêté à sa modification $n"
                [ -z "$(ls -A "$tmp/temporaires")" ] || echec "$maison : $essai arrêté à $n : $(ls -A "$tmp/temporaires")"
                [ "$vus" -ge $n ] || break
            done
        done
        bureau installe
        ;;
    demenagee)
        mv "$HOME" "$tmp/ailleurs"
        HOME="$tmp/ailleurs" XDG_DATA_HOME="$tmp/ailleurs/.local/share" bureau desinstalle
        ln -s ailleurs "$HOME"
        compare "$maison : après le déménagement"
        bureau installe
        HOME="$tmp/ailleurs" XDG_DATA_HOME="$tmp/ailleurs/.local/share" bureau desinstalle
        compare "$maison : installée par un lien"
        rm "$HOME" && mv "$tmp/ailleurs" "$HOME"
        bureau installe
        ;;
    esac
    bureau desinstalle
    if [ $maison = habitee ]; then
        cmp "$tmp/attendu/mimeapps.list" "$liste" || echec "$maison : mimeapps.list : $(cat "$liste")"
        cat "$tmp/mimeapps-avant" >"$liste"
    fi
    compare "$maison"
done
for bus in $(pgrep -x dbus-daemon) $(pgrep -x dbus-launch); do
    grep -qzxF "HOME=$HOME" "/proc/$bus/environ" 2>/dev/null &&
        echec "un bus de session est resté : $(ps -o args= -p "$bus")"
done
echo "installation conforme"
