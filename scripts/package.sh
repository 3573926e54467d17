#!/usr/bin/env bash
# Builds the Debian package quillet_<version>_amd64.deb into build/ (installing what it needs)
# from the normal build, and lists what it holds.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# dpkg-shlibdeps (dpkg-dev) computes the dependencies from the linked libraries; CPack finds
# the programs to give it with `file`.
ensure_packages "${BUILD_PACKAGES[@]}" dpkg-dev file
build=$QUILLET_ROOT/build
configure_and_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$build" && cpack -G DEB --config CPackConfig.cmake) > "$build/cpack.log" 2>&1 ||
    { cat "$build/cpack.log"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$build/quillet_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { cat "$build/cpack.log"; echo "no $deb" >&2; exit 1; }
dpkg-deb -f "$deb"
dpkg-deb -c "$deb" | tee "$build/package-contents.txt"
# The package holds the installed tree under /usr and depends on the libraries it links.
for path in usr/bin/quillet usr/share/man/man1/quillet.1 usr/share/man/ja/man1/quillet.1 \
    usr/share/doc/quillet/manual/index.html 'usr/share/applications/.*\.desktop' \
    'usr/share/metainfo/.*\.metainfo\.xml' 'usr/share/icons/hicolor/scalable/apps/.*\.svg'; do
    grep -q " \./$path\$" "$build/package-contents.txt" ||
        { echo "the package lacks $path" >&2; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' ||
    { echo "the package's dependencies were not computed" >&2; exit 1; }
echo "built $deb"
