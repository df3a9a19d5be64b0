#!/usr/bin/env bash
# The three downloaders of the Windows build under Wine, through
# vantyx-download.exe against the test download service on loopback: each
# stores the package byte for byte (type 2 on WinHTTP), and a package whose
# digest differs from its address's digest folder is refused and removed.
# Arguments: vantyx-download.exe, a package, the download service, the Wine runner.
set -euo pipefail
download="$1" package="$2" service="$3" wine="$4"

work="$(mktemp -d)"
cleanup() {
    # The services write their ids here: serve runs in a subshell.
    if [ -f "$work/pids" ]; then
        while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/pids"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Starts a service with the given options; prints its short address.
serve() {
    local port_file="$work/port.$RANDOM"
    python3 "$service" --package "$package" --port-file "$port_file" "$@" >>"$work/service.log" 2>&1 &
    echo $! >>"$work/pids"
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
    [ -s "$port_file" ] || fail "the download service did not start"
    echo "http://127.0.0.1:$(head -n1 "$port_file")/software/195"
}

url="$(serve)"
for type in 1 2 3; do
    out="$work/package$type.exe"
    "$wine" "$download" --type "$type" "$url" "$out" \
        >"$work/events$type" 2>&1 || true
    tail -n1 "$work/events$type" | tr -d '\r' | grep -q '^1003 ' || fail "type $type: $(cat "$work/events$type")"
    cmp -s "$out" "$package" || fail "type $type stored other bytes"
done
grep -q '1003 0 WinHttp' "$work/events2" || fail "type 2 did not run on WinHTTP: $(cat "$work/events2")"

bad="$(serve --folder 0123456789abcdef0123456789abcdef)"
for type in 1 2 3; do
    out="$work/refused$type.exe"
    "$wine" "$download" --type "$type" "$bad" "$out" >"$work/refused$type" 2>"$work/reason$type" || true
    tail -n1 "$work/refused$type" | tr -d '\r' | grep -q '^1004 ' || fail "type $type took a package of another digest"
    grep -q 'digest mismatch: expected 0123456789abcdef0123456789abcdef' "$work/reason$type" ||
        fail "type $type gave the reason: $(cat "$work/reason$type")"
    [ -z "$(ls "$work" | grep "^refused$type.exe")" ] || fail "type $type left the refused package behind"
done
echo "the Windows downloaders passed"
