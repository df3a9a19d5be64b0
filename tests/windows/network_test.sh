#!/usr/bin/env bash
# The Windows downloaders on the network, under Wine, through
# vantyx-download.exe against the test download service and the test proxy on
# loopback: HTTPS with a CA file for all three (the right authority accepted,
# another one refused), a refused connection reported in words, and the
# WinHTTP client reaching a host only a proxy can reach through the proxy the
# user's settings name (in the registry, or Wine's stand-in for the system's
# default: the environment).
# Arguments: vantyx-download.exe, a package, the download service, the test
# proxy, the Wine runner.
set -euo pipefail
download="$1" package="$2" service="$3" proxy_tool="$4" wine="$5"

# Only the proxies a case names.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

work="$(mktemp -d)"
prefix="$work/prefix"
cleanup() {
    # The helpers write their ids here: they start in subshells.
    if [ -f "$work/pids" ]; then
        while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/pids"
    fi
    if [ -d "$prefix" ]; then
        WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Starts a helper that writes its port to the file given after --port-file;
# prints the port.
start() {
    local port_file="$work/port.$RANDOM"
    "$@" --port-file "$port_file" >>"$work/helpers.log" 2>&1 &
    echo $! >>"$work/pids"
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
    [ -s "$port_file" ] || fail "$1 $2 did not start: $(cat "$work/helpers.log")"
    head -n1 "$port_file"
}

# A port that refuses connections: bound, never listening.
refusing_port() {
    exec python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
with open(sys.argv[-1] + ".tmp", "w") as f:
    f.write("%d\n" % s.getsockname()[1])
import os; os.replace(sys.argv[-1] + ".tmp", sys.argv[-1])
time.sleep(3600)' "$@"
}

# A certificate for "localhost" (libcurl's Schannel matches names only, not
# addresses), and a second authority that signed nothing here.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost,IP:127.0.0.1 \
    -keyout "$work/key.pem" -out "$work/localhost.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Another authority" \
    -keyout "$work/other-key.pem" -out "$work/other.pem" 2>/dev/null

# Redirects stay on the host asked for: behind the proxy, that is the host
# only the proxy reaches. (Wine's WinHTTP also sends a request in origin form,
# bypassing the proxy in effect, when the target's host name equals the
# proxy's, whatever the ports.)
plain_port="$(start python3 "$service" --package "$package" --host-redirects)"
tls_port="$(start python3 "$service" --package "$package" --host-redirects \
    --tls-cert "$work/localhost.pem" --tls-key "$work/key.pem")"
refused="$(start refusing_port)"

# run NAME TYPE URL [OPTIONS...]: one download into $work/NAME.exe; its events
# in $work/NAME.events, its reason in $work/NAME.reason.
run() {
    local name="$1" type="$2" url="$3"
    shift 3
    "$wine" "$download" --type "$type" "$@" "$url" "$work/$name.exe" \
        >"$work/$name.events" 2>"$work/$name.reason" || true
    tr -d '\r' <"$work/$name.events" | tail -n1 | cut -d' ' -f1 >"$work/$name.last"
}

# Each case: a name, its options, its address, the final event, and for a
# failure the reason (an extended regular expression of the whole line).
cases=(
    "right-authority|--cacert Z:$work/localhost.pem|https://localhost:$tls_port/software/195|1003|"
    "another-authority|--cacert Z:$work/other.pem|https://localhost:$tls_port/software/195|1004|the certificate of localhost:$tls_port is not trusted"
    "refused|-|http://127.0.0.1:$refused/software/195|1004|connection refused by 127\.0\.0\.1:$refused"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name options url last reason <<<"$entry"
    [ "$options" = - ] && options=""
    for type in 1 2 3; do
        # shellcheck disable=SC2086 # the options are words
        run "$name$type" "$type" "$url" $options
        [ "$(cat "$work/$name$type.last")" = "$last" ] ||
            fail "$name, type $type: $(cat "$work/$name$type.events" "$work/$name$type.reason")"
        if [ "$last" = 1003 ]; then
            cmp -s "$work/$name$type.exe" "$package" || fail "$name, type $type stored other bytes"
        else
            tr -d '\r' <"$work/$name$type.reason" | grep -Eqx "vantyx-download: $reason" ||
                fail "$name, type $type gave the reason: $(cat "$work/$name$type.reason")"
            [ ! -e "$work/$name$type.exe" ] || fail "$name, type $type left a file behind"
        fi
    done
done

# The WinHTTP client and the proxy. The host "localhost" on the refusing port
# can be reached only through the proxy, which routes it to the service; a
# direct send is refused, and the client falls back to the proxy the settings
# name.
hidden="localhost:$refused"
proxy_port="$(start python3 "$proxy_tool" --route "$hidden=$plain_port" --log-file "$work/proxy.log")"

# The user's settings: the connection settings of Internet Options, in the
# registry of a Wine prefix of its own (the other tests share the build's).
# Layout: version, counter, flags (1 direct, 2 proxy), then the proxy, the
# bypass list and the script address, each a length and its bytes.
settings="$(python3 -c '
import struct, sys
proxy = sys.argv[1].encode()
blob = struct.pack("<III", 0x46, 0, 3) + struct.pack("<I", len(proxy)) + proxy
blob += struct.pack("<I", 0) + struct.pack("<I", 0) + bytes(32)
print(blob.hex())' "127.0.0.1:$proxy_port")"
VANTYX_WINEPREFIX="$prefix" "$wine" reg add \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections' \
    /v DefaultConnectionSettings /t REG_BINARY /d "$settings" /f >/dev/null 2>&1 ||
    fail "cannot write the proxy settings"

proxy_cases=(
    "registry|VANTYX_WINEPREFIX=$prefix"
    "environment|http_proxy=http://127.0.0.1:$proxy_port"
)
for entry in "${proxy_cases[@]}"; do
    IFS='|' read -r name setting <<<"$entry"
    : >"$work/proxy.log"
    env "$setting" "$wine" "$download" --type 2 "http://$hidden/software/195" \
        "$work/proxy-$name.exe" >"$work/proxy-$name.events" 2>&1 || true
    tr -d '\r' <"$work/proxy-$name.events" | tail -n1 | grep -q '^1003 0 WinHttp' ||
        fail "through the proxy ($name): $(cat "$work/proxy-$name.events")"
    cmp -s "$work/proxy-$name.exe" "$package" || fail "through the proxy ($name): other bytes"
    [ "$(head -n1 "$work/proxy.log")" = "GET http://$hidden/software/195" ] ||
        fail "the proxy ($name) was not asked: $(cat "$work/proxy.log")"
    grep -q "^GET http://$hidden/$(md5sum <"$package" | cut -d' ' -f1)/" "$work/proxy.log" ||
        fail "the redirect ($name) did not go through the proxy: $(cat "$work/proxy.log")"
done
echo "the Windows downloaders on the network passed"
