#!/usr/bin/env bash
# The Windows installer's whole chain under Wine: the unattended install of
# the Windows demo package from the test download service on loopback, the
# install record in the registry, and a second run that first removes the
# installed version through its own uninstaller. Everything it makes (the
# folder, the registry key) is removed at the end.
# Arguments: the installer, the demo package, the download service, the Wine runner.
set -euo pipefail
installer="$1" package="$2" service="$3" wine="$4"

work="$(mktemp -d)"
key='HKCU\Software\TarvoSoft\VantyxAudioEditor'
folder='C:\VantyxChainTest\Vantyx Audio'
unix_folder=""
cleanup() {
    [ -n "${service_pid:-}" ] && kill "$service_pid" 2>/dev/null || true
    "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
    [ -n "$unix_folder" ] && rm -rf "$(dirname "$unix_folder")"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

python3 "$service" --package "$package" --port-file "$work/port" >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the download service did not start"
url="http://127.0.0.1:$(head -n1 "$work/port")/software/195"

install() {
    "$wine" "$installer" -silent=true "-downloadurl=$url" "-installdir=$folder" >"$work/out" 2>&1
}

# The first install.
install || fail "the install ended with $?: $(cat "$work/out")"
grep -q 'installed into C:\\VantyxChainTest\\Vantyx Audio' "$work/out" || fail "no success line: $(cat "$work/out")"
"$wine" reg query "$key" /v InstallPath | tr -d '\r' >"$work/record"
grep -q 'InstallPath *REG_SZ *C:\\VantyxChainTest\\Vantyx Audio$' "$work/record" ||
    fail "no InstallPath in the registry: $(cat "$work/record")"
unix_folder="$("$wine" winepath -u "$folder" | tr -d '\r')"
for file in zoviruzarivodo.exe uninst.exe samples/vantyx-demo.wav; do
    [ -f "$unix_folder/$file" ] || fail "$file was not installed"
done
cmp -s "$unix_folder/zoviruzarivodo.exe" "$package" || fail "the product is not the package's"
[ ! -e "$unix_folder/__Package_VantyxAudioEditor.exe" ] || fail "the package file was left behind"

# The second install removes the first through its uninstaller, then installs again.
: >"$unix_folder/samples/vantyx-demo.wav"
install || fail "the second install ended with $?: $(cat "$work/out")"
[ "$(stat -c %s "$unix_folder/samples/vantyx-demo.wav")" -gt 0 ] ||
    fail "the second install did not replace the old version"
echo "the Windows installer chain passed"
