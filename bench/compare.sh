#!/usr/bin/env bash
# Times `quillet --convert` on the largest table Quillet holds (300 × 3,333 cells) against a
# Python standard-library reference and, when installed, pandoc; prints wall time and peak
# memory of each and the ratios. Run after scripts/run.sh or scripts/test.sh has built Quillet.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quillet=${QUILLET:-$root/build/bin/quillet}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config  # first-run preferences, never the user's own

python3 "$root/bench/generate_table.py" 300 3333 > "$work/table.csv"
echo "table: $(wc -c < "$work/table.csv") bytes, 300 rows x 3333 columns"

# measure NAME COMMAND...: best wall time of three runs and the peak memory of the last.
measure() {
    local name=$1
    shift
    local best="" peak=""
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/$name.out"
        read -r wall kb < "$work/time"
        if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then
            best=$wall
        fi
        peak=$kb
    done
    printf '%-10s %8.2f s %10d KiB\n' "$name" "$best" "$peak"
    echo "$name $best $peak" >> "$work/results"
}

measure quillet "$quillet" --convert "$work/table.csv"
measure python python3 "$root/bench/reference_convert.py" "$work/table.csv"
if command -v pandoc > /dev/null; then
    measure pandoc pandoc -f csv -t html "$work/table.csv"
else
    echo "pandoc     not installed, skipped"
fi

awk '$1 == "quillet" { qt = $2; qm = $3 }
     $1 != "quillet" { name[$1] = 1; t[$1] = $2; m[$1] = $3 }
     END { for (n in name) printf "%s / quillet: %.1f x the time, %.2f x the memory\n",
                                   n, t[n] / (qt > 0 ? qt : 0.01), m[n] / qm }' "$work/results"
