#!/bin/bash
# Runs a Windows program headless under wine, with a prefix kept in the build
# tree of the calling ctest or cmake run (the current directory's build root);
# outside a build tree, wine's own default prefix.
#
# With many wine processes starting at once (ctest -j), wine now and then
# fails to launch a program at all ("Application could not be started");
# the program never ran, so such a start is tried again, a few times.
if [ -z "$WINEPREFIX" ]; then
    dir=$(pwd)
    while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ "$dir" != "/" ] && WINEPREFIX="$dir/wineprefix" && export WINEPREFIX
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3; do
    wine "$@" 2> >(tee "$errors" >&2)
    status=$?
    wait  # for tee to finish writing
    grep -q "Application could not be started" "$errors" || exit "$status"
    echo "wine-run.sh: wine could not start $1 (attempt $attempt); trying again" >&2
    sleep 1
done
exit "$status"
