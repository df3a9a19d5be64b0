#!/bin/sh
# Runs a Windows program of the cross build under 64-bit Wine: the emulator
# CTest and test discovery use. The build's own Wine prefix (made on first
# use) keeps the user's prefix out of it; Wine's own diagnostics are off.
set -eu
build="$(cd "$(dirname "$0")/.." && pwd)/build-win64"
export WINEPREFIX="${VANTYX_WINEPREFIX:-$build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
exec /usr/lib/wine/wine64 "$@"
