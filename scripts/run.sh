#!/usr/bin/env bash
# Builds Quillet (installing what it needs) and starts it; arguments go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" fonts-noto-cjk qt6-qpa-plugins
configure_and_build "$QUILLET_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$QUILLET_ROOT/build/bin/quillet" "$@"
