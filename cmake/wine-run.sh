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
trap 'rm -f "$output" "$errors"' EXIT
status=0
/usr/lib/wine/wine64 "$@" >"$output" 2>"$errors" || status=$?
cat "$output"
cat "$errors" >&2
exit "$status"
