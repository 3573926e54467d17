#!/usr/bin/env bash
# Builds Quillet and runs every test: the normal build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each
# fuzz target when clang is there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" qt6-qpa-plugins "${INSTALL_CHECK_PACKAGES[@]}" \
    "${VALIDATOR_PACKAGES[@]}"
ensure_vnu_jar
ensure_dom_checkers
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== normal build"
configure_and_build "$QUILLET_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$QUILLET_ROOT/build" --output-on-failure -j "$jobs"

echo "== sanitizer build"
configure_and_build "$QUILLET_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions=$QUILLET_ROOT/tests/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$QUILLET_ROOT/build-asan" --output-on-failure -j "$jobs"

if command -v clang++ >/dev/null && [ -n "$(find /usr/lib/llvm-*/lib/clang -name 'libclang_rt.fuzzer*' 2>/dev/null | head -n 1)" ]; then
    echo "== fuzzing (${QUILLET_FUZZ_SECONDS:-20} s per target)"
    configure_and_build "$QUILLET_ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DQUILLET_FUZZ=ON -DQUILLET_WITH_QT=OFF
    for target in "$QUILLET_ROOT"/build-fuzz/bin/fuzz_*; do
        [ -x "$target" ] || continue
        corpus=$(mktemp -d)
        echo "-- $(basename "$target")"
        log="$corpus.log"
        # A target's seeds (fuzz/seeds/NAME) start it where the hostile inputs are.
        seeds=$QUILLET_ROOT/fuzz/seeds/$(basename "$target" | sed 's/^fuzz_//')
        [ -d "$seeds" ] || seeds=
        if ! "$target" -max_total_time="${QUILLET_FUZZ_SECONDS:-20}" -max_len=4096 \
            "$corpus" ${seeds:+"$seeds"} >"$log" 2>&1; then
            cat "$log"
            exit 1
        fi
        tail -n 1 "$log"
        rm -rf "$corpus" "$log"
    done
else
    echo "== fuzzing skipped: clang with libFuzzer is not installed"
fi
echo "all tests passed"
