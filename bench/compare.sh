#!/usr/bin/env bash
# Times `quillet --convert` on a 300 × 3,333 table against a Python standard-library reference
# and, when installed, pandoc: wall time (min, median, max of RUNS runs) and peak memory of
# each, and the ratios. Then converts a 1,000,000-row × 10-column CSV (about 60 MB) and a
# ten-row file and compares their peak memory: the converter streams, so the two should be
# within a few MiB; the long file also gives the converter's throughput in MB/s, beside that of
# QUILLET_BASE (an earlier build's quillet, when given). Last, --check and --headers-ids beside
# --convert on a 100,000 × 20 CSV table, and --layout and --check of its markup beside
# converting that markup. Then
# markup in: Quillet's own markup of the 300 × 3,333 and the 100,000 × 20 table read back and
# written again, beside QUILLET_BASE and a streaming Python html.parser reader; `--markup-in`
# runs that part alone. Then cell_memory.sh: the peak memory of a 200 MB one-cell file and a
# 64 MiB quoted cell, beside QUILLET_BASE. At the end convert_throughput.sh: the converter's MB/s on Japanese and
# ASCII CSV, median and spread, beside QUILLET_BASE, and the outputs of both compared on
# awkward texts. Run after scripts/run.sh or scripts/test.sh has built Quillet.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"

only_markup_in=false
[ "${1:-}" = --markup-in ] && only_markup_in=true

python3 "$root/bench/generate_table.py" 300 3333 > "$work/table.csv"
echo "table: $(wc -c < "$work/table.csv") bytes, 300 rows x 3333 columns, $runs runs each"

# measure NAME COMMAND...: min, median and max wall time of $runs runs and the largest peak
# resident memory among them.
measure() {
    local name=$1
    shift
    : > "$work/times"
    local peak=0
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/$name.out"
        read -r wall kb < "$work/time"
        echo "$wall" >> "$work/times"
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    sort -n "$work/times" -o "$work/times"
    local min median max
    min=$(head -n 1 "$work/times")
    max=$(tail -n 1 "$work/times")
    median=$(sed -n "$(( (runs + 1) / 2 ))p" "$work/times")
    printf '%-10s min %6.2f s  median %6.2f s  max %6.2f s  peak %8d KiB\n' \
        "$name" "$min" "$median" "$max" "$peak"
    echo "$name $median $peak" >> "$work/results"
}

# markup_in: reading markup back, the converter's markup-in path.
markup_in() {
    echo
    echo "markup in: own markup read back and written again (median run; python: html.parser)"
    [ -f "$work/wide.csv" ] || python3 "$root/bench/generate_table.py" 100000 20 > "$work/wide.csv"
    "$quillet" --convert "$work/table.csv" > "$work/table.html"
    "$quillet" --convert "$work/wide.csv" > "$work/wide.html"
    echo "table.html: $(wc -c < "$work/table.html") bytes; wide.html: $(wc -c < "$work/wide.html") bytes"
    : > "$work/results"
    local page
    for page in table wide; do
        measure "in-$page" "$quillet" --convert "$work/$page.html"
        if [ -n "$base" ]; then
            measure "in-$page-base" "$base" --convert "$work/$page.html"
            cmp -s "$work/in-$page.out" "$work/in-$page-base.out" ||
                echo "note: quillet and QUILLET_BASE outputs differ on $page.html"
        fi
        measure "in-$page-py" python3 "$root/bench/reference_read.py" "$work/$page.html"
        cmp -s <(tr -d ' \n' < "$work/in-$page.out") <(tr -d ' \n' < "$work/in-$page-py.out") ||
            echo "note: quillet and python outputs differ on $page.html"
    done
    awk '{ t[$1] = $2; m[$1] = $3 }
         END { for (p in t) if (p ~ /^in-(table|wide)$/) {
                   printf "%s: python / quillet %.1f x the time, %.2f x the memory", p,
                          t[p "-py"] / (t[p] > 0 ? t[p] : 0.01), m[p "-py"] / m[p]
                   if ((p "-base") in t)
                       printf "; base / quillet %.1f x the time, %.2f x the memory",
                              t[p "-base"] / (t[p] > 0 ? t[p] : 0.01), m[p "-base"] / m[p]
                   printf "\n" } }' "$work/results"
}

if $only_markup_in; then
    markup_in
    exit 0
fi

measure quillet "$quillet" --convert "$work/table.csv"
measure python python3 "$root/bench/reference_convert.py" "$work/table.csv"
if command -v pandoc > /dev/null; then
    measure pandoc pandoc -f csv -t html "$work/table.csv"
else
    echo "pandoc     not installed, skipped"
fi
cmp -s "$work/quillet.out" "$work/python.out" || echo "note: quillet and python outputs differ"

awk '$1 == "quillet" { qt = $2; qm = $3 }
     $1 != "quillet" { name[$1] = 1; t[$1] = $2; m[$1] = $3 }
     END { for (n in name) printf "%s / quillet (medians): %.1f x the time, %.2f x the memory\n",
                                   n, t[n] / (qt > 0 ? qt : 0.01), m[n] / qm }' "$work/results"

echo
echo "streaming: peak memory does not grow with the table"
python3 "$root/bench/generate_table.py" 1000000 10 > "$work/long.csv"
python3 "$root/bench/generate_table.py" 10 10 > "$work/short.csv"
echo "long: $(wc -c < "$work/long.csv") bytes, 1000000 rows x 10 columns"
: > "$work/results"
measure long "$quillet" --convert "$work/long.csv"
measure short "$quillet" --convert "$work/short.csv"
measure long-stdin sh -c "cat '$work/long.csv' | '$quillet' --convert"
awk '$1 == "long" { l = $3 } $1 == "short" { s = $3 }
     END { printf "long - short peak: %d KiB\n", l - s }' "$work/results"

echo
echo "throughput: MB of comma-separated input a second (median run, one core)"
bytes=$(wc -c < "$work/long.csv")
if [ -n "$base" ]; then
    measure long-base "$base" --convert "$work/long.csv"
    cmp -s "$work/long.out" "$work/long-base.out" || echo "note: quillet and QUILLET_BASE outputs differ"
fi
measure python-long python3 "$root/bench/reference_convert.py" "$work/long.csv"
awk -v bytes="$bytes" '$1 ~ /^long$|^long-base$|^python-long$/ {
         printf "%-12s %7.1f MB/s\n", $1, bytes / 1e6 / ($2 > 0 ? $2 : 0.01) }' "$work/results"

echo
echo "check, headers/id and layout beside --convert on 100,000 x 20 cells"
python3 "$root/bench/generate_table.py" 100000 20 > "$work/wide.csv"
"$quillet" --convert "$work/wide.csv" > "$work/wide.html"
# ratios NAME...: each one's median time and peak memory against the first's.
ratios() {
    awk -v names="$*" 'BEGIN { n = split(names, want, " ") }
         { t[$1] = $2; m[$1] = $3 }
         END { for (i = 2; i <= n; ++i)
                   printf "%s / %s (medians): %.1f x the time, %.1f x the memory\n", want[i],
                          want[1], t[want[i]] / (t[want[1]] > 0 ? t[want[1]] : 0.01),
                          m[want[i]] / m[want[1]] }' "$work/results"
}
: > "$work/results"
# A CSV text is checked and given headers/id as it streams: without a head, with one row of
# headers, and with two (a complex table, whose body cells get headers).
measure convert "$quillet" --convert "$work/wide.csv"
measure check sh -c "'$quillet' --check '$work/wide.csv' > /dev/null || true"
measure check-thead-2 sh -c "'$quillet' --check --thead 2 '$work/wide.csv' > /dev/null || true"
measure convert-check-thead-1 sh -c \
    "'$quillet' --convert --check --thead 1 '$work/wide.csv' 2> /dev/null"
measure headers-ids "$quillet" --convert --headers-ids "$work/wide.csv"
measure headers-ids-thead-2 "$quillet" --convert --headers-ids --thead 2 "$work/wide.csv"
ratios convert check check-thead-2 convert-check-thead-1 headers-ids headers-ids-thead-2
# Markup is read whole: the layout and the check of markup beside converting the same markup.
measure from-html "$quillet" --convert "$work/wide.html"
measure layout "$quillet" --convert --layout "$work/wide.html" "$work/wide.csv"
measure check-html sh -c "'$quillet' --check '$work/wide.html' > /dev/null || true"
ratios from-html layout check-html
markup_in

echo
QUILLET=$quillet "$root/bench/cell_memory.sh"
echo
QUILLET=$quillet "$root/bench/convert_throughput.sh"
