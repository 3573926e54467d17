#!/usr/bin/env bash
# The other output formats at the converter's speed: a 100,000 x 20 CSV (Japanese-heavy cells,
# about 18 MB, first row as the head) converted to the markup (--convert as it is), to Markdown
# and to CSV, RUNS runs each taken in turns; the median wall and CPU seconds of each with the
# spread (fastest - slowest), and each format's median against the markup's.
# Run after the build; hold the build lock around it on a shared machine.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs=${RUNS:-3}

python3 "$root/bench/generate_table.py" 100000 20 > "$work/table.csv"

formats=(html markdown csv)
for format in "${formats[@]}"; do
    : > "$work/times.$format"
done
for _ in $(seq "$runs"); do
    for format in "${formats[@]}"; do
        seconds "$quillet" --convert --thead 1 --to "$format" "$work/table.csv" >> "$work/times.$format"
    done
done

# median FILE COLUMN
median() { cut -d' ' -f"$2" "$1" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
spread() { cut -d' ' -f"$2" "$1" | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f - %.3f", t[1], t[NR] }'; }

printf '%s MB, median of %s runs (fastest - slowest)\n' \
    "$(( $(wc -c < "$work/table.csv") / 1000000 ))" "$runs"
html_wall=$(median "$work/times.html" 1)
html_cpu=$(median "$work/times.html" 2)
for format in "${formats[@]}"; do
    wall=$(median "$work/times.$format" 1)
    cpu=$(median "$work/times.$format" 2)
    printf '%-9s wall %.3f s (%s)  cpu %.3f s (%s)  x%.2f of html (cpu x%.2f)\n' "$format" \
        "$wall" "$(spread "$work/times.$format" 1)" "$cpu" "$(spread "$work/times.$format" 2)" \
        "$(echo "$wall / $html_wall" | bc -l)" "$(echo "$cpu / $html_cpu" | bc -l)"
done
