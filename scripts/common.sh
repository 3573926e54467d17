# Shared by run.sh and test.sh: package check and the normal build.
# Sourced, not run.

QUILLET_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxml2-dev libgumbo-dev
                libgtest-dev libgmock-dev libbenchmark-dev qt6-translations-l10n)
# The installed tree's checks: desktop entry, AppStream metadata, man page, icon sizes.
INSTALL_CHECK_PACKAGES=(desktop-file-utils appstream man-db file)

# Installs the Debian packages that are missing; does nothing when all are there.
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# configure_and_build DIR [cmake options...]: configures once, then rebuilds what changed.
configure_and_build() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$QUILLET_ROOT" -B "$dir" -G Ninja "$@"
    fi
    cmake --build "$dir"
}
