#!/usr/bin/env bash
# make_demo_installer.sh DEMO_DIR INSTALLER PUBLIC_KEY_FILE
# The installer the demo runs: a copy of the installer (one file, its download
# engine inside) with the distributor's TarvoInstallerConfig.ini beside it,
# which pins the demo's signing key. The connectivity probe stays off, as it is
# without an ini.
set -euo pipefail
demo=$1 installer=$2 public_key=$3

mkdir -p "$demo"
# The module an earlier build placed beside it is not needed any more.
rm -f "$demo/vantyx-download-engine.so"
cp "$installer" "$demo/vantyx-installer.tmp"
mv "$demo/vantyx-installer.tmp" "$demo/vantyx-installer"
{
    echo "[Install]"
    echo "IsCheckNet=false"
    echo "PackagePublicKey=$(sed -n 2p "$public_key")"
} > "$demo/TarvoInstallerConfig.ini"
