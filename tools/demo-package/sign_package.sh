#!/usr/bin/env bash
# sign_package.sh KEY_DIR PACKAGE
# Signs the demo setup package the way a package's maker does, with minisign:
# the key pair is made once, without a password, in KEY_DIR inside the build
# folder (a private key never belongs in the sources), and the signature goes
# beside the package as PACKAGE.minisig.
set -euo pipefail
keys=$1 package=$2

mkdir -p "$keys"
if [ ! -s "$keys/demo.key" ] || [ ! -s "$keys/demo.pub" ]; then
    minisign -G -f -W -p "$keys/demo.pub" -s "$keys/demo.key" >/dev/null
fi
minisign -S -s "$keys/demo.key" -m "$package" -x "$package.minisig.tmp" \
    -t "Vantyx demo setup package" >/dev/null
mv "$package.minisig.tmp" "$package.minisig"
