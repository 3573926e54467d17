# Shared by run.sh and test.sh: package check and the normal build.
# Sourced, not run.

QUILLET_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxml2-dev libgumbo-dev
                libzip-dev libgtest-dev libgmock-dev libbenchmark-dev qt6-translations-l10n)
# What only the tests need: libxlsxwriter makes the spreadsheet books they read.
TEST_PACKAGES=(libxlsxwriter-dev)
# The installed tree's checks: desktop entry, AppStream metadata, man page, icon sizes.
INSTALL_CHECK_PACKAGES=(desktop-file-utils appstream man-db file)
# The validity of the pages the program saves: the W3C DTDs with xmllint, and the Nu HTML
# checker (vnu-jar from npm) on Java; the Japanese font the window tests measure text with.
VALIDATOR_PACKAGES=(default-jre-headless w3c-sgml-lib libxml2-utils fonts-noto-cjk)
# The readers the other output formats are read back with: pandoc (Markdown and CSV), Python
# (csv, json), pdflatex with booktabs, and multirow and makecell from texlive-latex-extra
# (about 20 MB to fetch, under a minute to install).
EXPORT_READER_PACKAGES=(pandoc python3 texlive-latex-base texlive-latex-recommended
                        texlive-latex-extra)
# The test command installs them with the validators.
VALIDATOR_PACKAGES+=("${EXPORT_READER_PACKAGES[@]}")
# The Nu HTML checker, pinned; its install scripts are not run (they would download Java).
VNU_JAR_VERSION=26.10.12
VNU_JAR=$QUILLET_ROOT/.cache/npm/node_modules/vnu-jar/build/dist/vnu.jar

# axe-core and the jsdom it runs in, pinned, for the accessibility check's cross-check; apart
# from the Nu checker so that neither install prunes the other.
AXE_CORE_VERSION=4.10.3
JSDOM_VERSION=25.0.1
DOM_MODULES=$QUILLET_ROOT/.cache/npm-dom/node_modules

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

# Installs the Nu HTML checker's jar under .cache/ when it is not there yet.
ensure_vnu_jar() {
    if [ -f "$VNU_JAR" ] && grep -q "\"version\": \"$VNU_JAR_VERSION\"" \
        "$QUILLET_ROOT/.cache/npm/node_modules/vnu-jar/package.json" 2>/dev/null; then
        return 0
    fi
    command -v npm >/dev/null || ensure_packages npm
    echo "Installing the Nu HTML checker (vnu-jar $VNU_JAR_VERSION)"
    npm install --ignore-scripts --no-audit --no-fund --no-save \
        --prefix "$QUILLET_ROOT/.cache/npm" "vnu-jar@$VNU_JAR_VERSION"
    [ -f "$VNU_JAR" ] || { echo "vnu-jar did not install $VNU_JAR" >&2; return 1; }
}

# Installs axe-core and jsdom under .cache/ when they are not there yet (their install scripts
# are not run).
ensure_dom_checkers() {
    if grep -q "\"version\": \"$AXE_CORE_VERSION\"" "$DOM_MODULES/axe-core/package.json" 2>/dev/null &&
        grep -q "\"version\": \"$JSDOM_VERSION\"" "$DOM_MODULES/jsdom/package.json" 2>/dev/null; then
        return 0
    fi
    command -v npm >/dev/null || ensure_packages npm
    echo "Installing axe-core $AXE_CORE_VERSION and jsdom $JSDOM_VERSION"
    npm install --ignore-scripts --no-audit --no-fund --no-save \
        --prefix "$QUILLET_ROOT/.cache/npm-dom" "axe-core@$AXE_CORE_VERSION" "jsdom@$JSDOM_VERSION"
    [ -f "$DOM_MODULES/axe-core/axe.min.js" ] || { echo "axe-core did not install" >&2; return 1; }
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
