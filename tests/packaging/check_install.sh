#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree the way the desktop reads it:
# every file in its place, the desktop entry and AppStream metadata valid, the man page
# rendering without warnings, and `quillet --version` answering without a display.
# Usage: check_install.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 app_id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || {
    cat "$work/install.log"
    fail "cmake --install failed"
}

expected=(
    bin/quillet
    bin/quillet-gui
    share/applications/$app_id.desktop
    share/metainfo/$app_id.metainfo.xml
    share/icons/hicolor/scalable/apps/$app_id.svg
    share/man/man1/quillet.1
    share/man/ja/man1/quillet.1
    share/doc/quillet/manual/index.html
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/quillet" ] || fail "bin/quillet is not executable"
# Nothing else: no build folders, test programs or a manual under bin/.
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) > "$work/installed"
printf '%s\n' "${expected[@]}" | sort > "$work/expected"
diff -u "$work/expected" "$work/installed" || fail "the installed tree differs"
for size in 16 22 24 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png" |
        grep -q "PNG image data, $size x $size," || fail "the ${size}px icon is not $size × $size"
done

desktop=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$desktop" > "$work/desktop.log" 2>&1 || true
[ ! -s "$work/desktop.log" ] || { cat "$work/desktop.log"; fail "desktop-file-validate"; }
grep -qx 'Exec=quillet %f' "$desktop" || fail "Exec line"
grep -qx "Icon=$app_id" "$desktop" || fail "Icon line"
grep -qx 'StartupWMClass=quillet' "$desktop" || fail "StartupWMClass line"

appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" > "$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "appstreamcli validate"; }

# Every option the program's own usage names is described in both pages: options added to the
# converter once went unmentioned there.
options=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quillet" --help |
    grep -oE -- '(^|[ [])--[a-z][a-z-]*' | sed 's/^[ []*//' | sort -u)
[ -n "$options" ] || fail "--help names no option"
# Japanese breaks only at the marked places, so the width is fixed at a terminal's usual 80.
for page in man/man1 man/ja/man1; do
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/$page/quillet.1" \
        > "$work/man.txt" 2> "$work/man.log" || fail "man failed on $page"
    [ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "$page/quillet.1 renders with warnings"; }
    for option in $options; do
        grep -qE -- "$option([^a-z-]|\$)" "$work/man.txt" ||
            fail "$page/quillet.1 does not describe $option"
    done
done

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quillet" --version)
[ "$out" = "quillet $version" ] || fail "--version printed '$out'"
echo "install tree: ok"
