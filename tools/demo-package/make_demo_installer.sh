#!/usr/bin/env bash
# make_demo_installer.sh DEMO_DIR INSTALLER PUBLIC_KEY_FILE [DOWNLOAD_ENGINE]
# The installer the demo runs: a copy of the installer (and of the download
# engine module it loads from its own folder) with the distributor's
# TarvoInstallerConfig.ini beside it, which pins the demo's signing key. The
# connectivity probe stays off, as it is without an ini.
set -euo pipefail
demo=$1 installer=$2 public_key=$3 engine=${4:-}

mkdir -p "$demo"
if [ -n "$engine" ]; then
    cp "$engine" "$demo/$(basename "$engine").tmp"
    mv "$demo/$(basename "$engine").tmp" "$demo/$(basename "$engine")"
fi
cp "$installer" "$demo/vantyx-installer.tmp"
mv "$demo/vantyx-installer.tmp" "$demo/vantyx-installer"
{
    echo "[Install]"
    echo "IsCheckNet=false"
    echo "PackagePublicKey=$(sed -n 2p "$public_key")"
} > "$demo/TarvoInstallerConfig.ini"
