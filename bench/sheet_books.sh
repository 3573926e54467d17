#!/usr/bin/env bash
# Times `quillet --convert` of a 100,000 × 20 spreadsheet book (shared strings, dates, numbers in
# three formats, a merge every thousand rows; made by make_sheet_book) as .xlsx and .ods, beside
# openpyxl reading the .xlsx in read-only mode, values only (reference_sheet.py, on the
# system's python3-openpyxl): median of RUNS runs (default 3) with the fastest and slowest, and
# peak memory. The table's own size is the peak of converting the same table back from its own
# markup, which loads it whole as the book's conversion does. Run after the build.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs=${RUNS:-3}
rows=${ROWS:-100000}
maker=${MAKE_SHEET_BOOK:-$root/build/bin/make_sheet_book}
python=${PYTHON:-/usr/bin/python3}

"$maker" "$work" "$rows"
echo "book.xlsx: $(wc -c < "$work/book.xlsx") bytes, book.ods: $(wc -c < "$work/book.ods") bytes," \
     "$rows rows x 20 columns, $runs runs each"
"$quillet" --convert "$work/book.xlsx" > "$work/book.html" 2> /dev/null

# measure NAME COMMAND...: median, fastest and slowest wall time and the largest peak memory.
measure() {
    local name=$1
    shift
    : > "$work/times"
    local peak=0
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" || {
            cat "$work/stderr" >&2
            return 1
        }
        read -r wall kb < "$work/time"
        echo "$wall" >> "$work/times"
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    sort -n "$work/times" -o "$work/times"
    local median
    median=$(sed -n "$(( (runs + 1) / 2 ))p" "$work/times")
    printf '%-16s median %6.2f s  (%5.2f … %5.2f)  peak %8d KiB\n' \
        "$name" "$median" "$(head -n 1 "$work/times")" "$(tail -n 1 "$work/times")" "$peak"
    echo "$name $median $peak" >> "$work/results"
}

: > "$work/results"
measure quillet-xlsx "$quillet" --convert "$work/book.xlsx"
measure quillet-ods "$quillet" --convert "$work/book.ods"
measure table-itself "$quillet" --convert "$work/book.html"
if "$python" -c "import openpyxl" 2> /dev/null; then
    measure openpyxl-xlsx "$python" "$root/bench/reference_sheet.py" "$work/book.xlsx"
    awk '{ t[$1] = $2; m[$1] = $3 }
         END {
             printf "openpyxl / quillet (xlsx): %.1f x\n", t["openpyxl-xlsx"] / t["quillet-xlsx"]
             printf "peak above the table itself: xlsx %d MiB, ods %d MiB\n",
                 (m["quillet-xlsx"] - m["table-itself"]) / 1024, (m["quillet-ods"] - m["table-itself"]) / 1024
         }' "$work/results"
else
    echo "openpyxl is not installed (python3-openpyxl): no reference"
fi
