#!/usr/bin/env bash
# Builds the programs of one commit for the benchmarks, from `git archive`,
# never touching the working tree, and prints the build folder.
#
#   bench/construit_commit.sh [--banc-actuel] COMMIT [TARGET...]
#
# The build (RelWithDebInfo, Ninja) lives in a cache folder of its own,
# $VALDORIN_BENCH_CACHE (default /work/bench-builds/cache), one per commit, and
# is reused by the next call for the same commit: only what is missing is
# built. TARGET defaults to bench_moteur.
#
# --banc-actuel: the working tree's bench/ folder replaces the commit's, so
# that a commit older than a measuring program (reactivite_serie, say) gets
# it, and both sides of a comparison run the same measuring code. Such a
# build has a cache folder of its own, named after what bench/ holds.
#
# Everything but the last line (the build folder) goes to stderr.
set -euo pipefail

ici=$(cd "$(dirname "$0")" && pwd)
depot=$(cd "$ici/.." && pwd)
cache=${VALDORIN_BENCH_CACHE:-/work/bench-builds/cache}

banc_actuel=0
if [ "${1:-}" = "--banc-actuel" ]; then
    banc_actuel=1
    shift
fi
if [ $# -lt 1 ]; then
    echo "usage: $0 [--banc-actuel] COMMIT [TARGET...]" >&2
    exit 2
fi
commit=$(git -C "$depot" rev-parse --verify "$1^{commit}")
shift
cibles=("$@")
[ ${#cibles[@]} -eq 0 ] && cibles=(bench_moteur)

cle=$commit
if [ $banc_actuel -eq 1 ]; then
    # What the working tree's bench/ builds from, file names and contents
    # (its scripts are not built).
    empreinte=$(cd "$depot" && find bench -type f \( -name CMakeLists.txt -o -name '*.c' -o \
        -name '*.cpp' -o -name '*.h' \) -print0 | LC_ALL=C sort -z | xargs -0 sha1sum | sha1sum |
        cut -c1-12)
    cle=$commit-banc-$empreinte
fi
dossier=$cache/$cle
mkdir -p "$cache"

# One build of a folder at a time, whoever asks.
exec 9>"$dossier.verrou"
flock 9

if [ ! -f "$dossier/src/.extrait" ]; then
    rm -rf "$dossier"
    mkdir -p "$dossier/src"
    git -C "$depot" archive "$commit" | tar -x -C "$dossier/src"
    if [ $banc_actuel -eq 1 ]; then
        rm -rf "$dossier/src/bench"
        cp -a "$depot/bench" "$dossier/src/bench"
    fi
    touch "$dossier/src/.extrait"
fi
if [ ! -f "$dossier/build/CMakeCache.txt" ]; then
    echo "configuring $cle" >&2
    cmake -S "$dossier/src" -B "$dossier/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVALDORIN_TESTS=ON >&2
fi
echo "building ${cibles[*]} of $cle" >&2
cmake --build "$dossier/build" --target "${cibles[@]}" >&2
echo "$dossier/build"
