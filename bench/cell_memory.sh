#!/usr/bin/env bash
# Peak memory of `quillet --convert` on texts whose one cell is longer than anything the
# converter should hold: a 200 MB one-cell file and a 64 MiB quoted cell (separators, quotes,
# Japanese text and entities inside), the latter read the classic and the standard way. Peak
# resident memory in MiB, median (smallest - largest) of RUNS runs (3 unless set), beside
# QUILLET_BASE (another build's quillet) when given, taken in turns; the outputs of both are
# compared byte for byte. Run after the build.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs=${RUNS:-3}

python3 - "$work" <<'EOF'
import sys
from pathlib import Path
work = Path(sys.argv[1])
with open(work / "one-cell.csv", "wb") as out:
    block = b"x" * (1 << 20)
    for _ in range(200_000_000 // len(block)):
        out.write(block)
    out.write(b"x" * (200_000_000 % len(block)) + b"\n")
piece = '東京,a&b "" c\t'.encode()
cell = piece * ((64 << 20) // len(piece))
(work / "quoted-cell.csv").write_bytes(b'head,"' + cell + b'",tail\nnext,row\n')
EOF

# peak BUILD ARGS...: the peak resident memory of one run in KiB, output to $work/out.
peak() {
    local build=$1
    shift
    /usr/bin/time -f "%M" -o "$work/time" "$build" --convert "$@" > "$work/out" 2> /dev/null
    cat "$work/time"
}

# summary FILE: median (smallest - largest) of the KiB figures in FILE, in MiB.
summary() {
    sort -n "$1" | awk '{ m[NR] = $1 }
        END { printf "%7.1f MiB  (%.1f - %.1f)", m[int((NR + 1) / 2)] / 1024, m[1] / 1024, m[NR] / 1024 }'
}

echo "peak resident memory of --convert, median (smallest - largest) of $runs runs"
cases=(
    "one-cell 200 MB|one-cell.csv"
    "quoted 64 MiB classic|--csv-quotes classic quoted-cell.csv"
    "quoted 64 MiB standard|--csv-quotes standard quoted-cell.csv"
    "quoted 64 MiB --thead 1|--thead 1 quoted-cell.csv"
)
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    # shellcheck disable=SC2206
    args=(${entry#*|})
    args[-1]=$work/${args[-1]}
    : > "$work/peaks.quillet"
    : > "$work/peaks.base"
    for _ in $(seq "$runs"); do
        peak "$quillet" "${args[@]}" >> "$work/peaks.quillet"
        if [ -n "$base" ]; then
            mv "$work/out" "$work/out.quillet"
            peak "$base" "${args[@]}" >> "$work/peaks.base"
        fi
    done
    printf '%-26s quillet %s\n' "$name" "$(summary "$work/peaks.quillet")"
    if [ -n "$base" ]; then
        printf '%-26s base    %s\n' "" "$(summary "$work/peaks.base")"
        cmp -s "$work/out.quillet" "$work/out" || echo "DIFFER: $name"
    fi
done
