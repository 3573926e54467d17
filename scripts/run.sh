#!/usr/bin/env bash
# Builds Quillet (installing what it needs) and starts it; arguments go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" qt6-qpa-plugins fontconfig
# Japanese captions need a Japanese font; any installed one will do.
if [ -z "$(fc-list :lang=ja family 2>/dev/null | head -n 1)" ]; then
    ensure_packages fonts-noto-cjk
fi
configure_and_build "$QUILLET_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$QUILLET_ROOT/build/bin/quillet" "$@"
