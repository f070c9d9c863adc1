#!/bin/sh
# Runs a Windows program headless under wine, with a prefix kept in the build
# tree of the calling ctest or cmake run (the current directory's build root);
# outside a build tree, wine's own default prefix.
if [ -z "$WINEPREFIX" ]; then
    dir=$(pwd)
    while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ "$dir" != "/" ] && WINEPREFIX="$dir/wineprefix" && export WINEPREFIX
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
