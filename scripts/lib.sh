# Shared by the scripts in this folder; sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages of a list (scripts/packages.txt unless another
# is given) that are missing.
install_packages() {
    local list="${1:-$ROOT/scripts/packages.txt}" wanted missing=()
    mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$list")
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "== installing ${#missing[@]} Debian packages: ${missing[*]}"
        echo "== apt-get update"
        as_root apt-get update -q
        # apt's own progress, one line per package, so that a long first run is not silent.
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${missing[@]}"
        echo "== installed"
    else
        echo "== all ${#wanted[@]} Debian packages are installed"
    fi
}

# Configures and builds one preset (default, asan, tsan, bench).
build_preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}
