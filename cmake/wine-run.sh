#!/bin/sh
# Runs a Windows program of the cross build under 64-bit Wine: the emulator
# CTest and test discovery use. The build's own Wine prefix (made on first
# use) keeps the user's prefix out of it; Wine's own diagnostics are off.
#
# The program's output goes through files, not straight to the caller: the
# first Wine program of a prefix session starts the wineserver and Wine's
# system processes, which inherit its standard output and outlive it while
# later programs keep them busy. Had they inherited CTest's pipe, CTest
# would wait for them to close it long after the test ended.
set -eu
build="$(cd "$(dirname "$0")/.." && pwd)/build-win64"
export WINEPREFIX="${VANTYX_WINEPREFIX:-$build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
output="$(mktemp)"
errors="$(mktemp)"
trap 'rm -f "$output" "$errors" "$errors.lost"' EXIT
# Now and then, under load, Wine loses a program while starting it: it ends
# with a failure before it has run a line of its own. Every program of ours
# says something when it fails, so a failure without a word is such a lost
# start, and the program is started again (at most twice more).
for attempt in 1 2 3; do
    status=0
    /usr/lib/wine/wine64 "$@" >"$output" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ -s "$errors" ]; then break; fi
    echo "wine-run: $1 ended with $status before it said a word (attempt $attempt)" >>"$errors.lost"
done
cat "$output"
cat "$errors" >&2
if [ -s "$errors.lost" ]; then cat "$errors.lost" >&2; fi
exit "$status"
