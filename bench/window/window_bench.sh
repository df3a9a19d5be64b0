#!/usr/bin/env bash
# Window benchmark: the installer's window against a bare GTK 3 window, on a
# private Xvfb: time from the start to the first complete frame, and the
# processor time used on the welcome page and on the installing page.
#
#   bench/window/window_bench.sh [RUNS] [CPU_RUNS]
#
# Environment: BUILD_DIR (default build-bench; configured and built with the
# bench preset when the programs are missing there), CPU_SECONDS (default 10).
# Prints the medians and the ratios against the goals (first frame <= 1.2 x
# the bare window's; welcome page idle <= 0.2 % of a core; installing page
# <= 1.5 %).
set -euo pipefail

runs=${1:-7}
cpu_runs=${2:-3}
cpu_seconds=${CPU_SECONDS:-10}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${BUILD_DIR:-$source_dir/build-bench}
case "$build_dir" in /*) ;; *) build_dir=$source_dir/$build_dir ;; esac
installer=$build_dir/src/vantyx-installer
bare=$build_dir/bench/window/window-bench-bare
driver=$build_dir/bench/window/window-bench

if [ ! -x "$installer" ] || [ ! -x "$bare" ] || [ ! -x "$driver" ]; then
    (cd "$source_dir" && cmake --preset bench >/dev/null &&
        cmake --build --preset bench --target vantyx-installer window-bench window-bench-bare)
fi
picture=$build_dir/res/skin/res/mainWnd/bg1.png

work=$(mktemp -d "${TMPDIR:-/tmp}/window-bench.XXXXXX")
xvfb_pid=
service_pid=
cleanup() {
    [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ -f "$work/package.pid" ]; then kill -9 -- "-$(cat "$work/package.pid")" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server of the size the tests use.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

# The programs run in a home of their own: no installation record, no lock
# shared with anyone else's installer, no desktop handlers, no accessibility bus.
for folder in home config data cache runtime tmp; do mkdir -p "$work/$folder"; done
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
export XDG_DATA_DIRS=$work/data NO_AT_BRIDGE=1 TARVO_CONNECTIVITY=full
unset TARVO_DEBUG_OUTPUT

# A setup package that stays in its install phase: it reports 30 %, notes
# where it runs and waits (the driver ends it).
package=$work/package/setup.exe
mkdir -p "$work/package"
{
    printf '#!/bin/sh\necho $$ > %s\necho Progress=0.3\nsleep 120\nexit 0\n' "$work/package.pid"
    head -c $((1100 * 1024)) /dev/zero | tr '\0' '#'
} >"$package"
chmod +x "$package"
python3 "$source_dir/tools/download-service/download_service.py" --package "$package" \
    --port-file "$work/port" >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "the download service did not start" >&2; exit 1; }
url=http://127.0.0.1:$(cat "$work/port")/software/195

"$driver" --bare "$bare" --picture "$picture" --installer "$installer" --url "$url" \
    --package-pid "$work/package.pid" --runs "$runs" --cpu-runs "$cpu_runs" \
    --cpu-seconds "$cpu_seconds" --x-server-pid "$xvfb_pid"
