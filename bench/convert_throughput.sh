#!/usr/bin/env bash
# The streaming converter's throughput in MB of input a second, by wall time and by CPU time
# (user and system: the figure for one core, whatever else the machine runs), beside
# QUILLET_BASE (another build's quillet, e.g. one of main) in the same run: a 1,000,000 x 10
# CSV of Japanese-heavy cells (about 91 MB) and one of ASCII cells (about 72 MB), RUNS runs each,
# taken in turns so that both builds see the same machine; the median and the spread (min to
# max) of each. Then the outputs of the two builds are compared byte for byte: on both files,
# and on the awkward texts of awkward_inputs.py under every delimiter, quote reading and a set
# of output options (exit code, standard output and standard error all alike).
# Run after the build; hold the build lock around it on a shared machine.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"

python3 "$root/bench/generate_table.py" 1000000 10 > "$work/japanese.csv"
python3 "$root/bench/generate_table.py" 1000000 10 ascii > "$work/ascii.csv"

# summary BYTES FILE-OF-SECONDS COLUMN: MB/s of the median run, and of the slowest and fastest,
# by the wall time (column 1) or the CPU time (column 2).
summary() {
    cut -d' ' -f"$3" "$2" | sort -n | awk -v bytes="$1" '{ t[NR] = $1 }
        END { m = t[int((NR + 1) / 2)]
              printf "%7.1f MB/s  (%.1f - %.1f)  median %.3f s\n",
                     bytes / 1e6 / m, bytes / 1e6 / t[NR], bytes / 1e6 / t[1], m }'
}

echo "throughput: MB of input a second of wall time and of CPU time (user and system),"
echo "median (slowest - fastest) of $runs runs"
for table in japanese ascii; do
    file=$work/$table.csv
    bytes=$(wc -c < "$file")
    : > "$work/times.quillet"
    : > "$work/times.base"
    for _ in $(seq "$runs"); do
        seconds "$quillet" --convert "$file" >> "$work/times.quillet"
        if [ -n "$base" ]; then
            seconds "$base" --convert "$file" >> "$work/times.base"
        fi
    done
    printf '%-9s %6.1f MB  wall  quillet %s\n' "$table" "$(echo "$bytes / 1000000" | bc -l)" \
        "$(summary "$bytes" "$work/times.quillet" 1)"
    if [ -n "$base" ]; then
        printf '%-9s %9s  wall  base    %s\n' "" "" "$(summary "$bytes" "$work/times.base" 1)"
    fi
    printf '%-9s %9s  cpu   quillet %s\n' "" "" "$(summary "$bytes" "$work/times.quillet" 2)"
    if [ -n "$base" ]; then
        printf '%-9s %9s  cpu   base    %s\n' "" "" "$(summary "$bytes" "$work/times.base" 2)"
        "$quillet" --convert "$file" > "$work/out.quillet"
        "$base" --convert "$file" > "$work/out.base"
        cmp -s "$work/out.quillet" "$work/out.base" || echo "DIFFER: $table.csv"
    fi
done
[ -n "$base" ] || exit 0

echo
echo "the same bytes as QUILLET_BASE on awkward texts"
python3 "$root/bench/awkward_inputs.py" "$work/awkward"
options=(
    ""
    "--thead 2 --indent tab"
    "--indent-width 0 --no-empty-cells"
    "--empty-cells x --basic-table"
    "--profile html --document html --thead 1"
    "--document xhtml --indent-width 3 --empty-cells &<"
)
# run BUILD FILE ARGS...: "code", standard output and standard error in $work/run.BUILD.*
run() {
    local build=$1 file=$2
    shift 2
    local code=0
    "$build" --convert "$@" "$file" > "$work/run.out" 2> "$work/run.err" || code=$?
    echo "$code" > "$work/run.code"
}
compared=0
differ=0
for file in "$work"/awkward/*; do
    for delimiter in comma tab space; do
        for quotes in classic standard; do
            for extra in "${options[@]}"; do
                # shellcheck disable=SC2206
                args=(--delimiter "$delimiter" --csv-quotes "$quotes" $extra)
                run "$quillet" "$file" "${args[@]}"
                mv "$work/run.out" "$work/a.out"; mv "$work/run.err" "$work/a.err"
                mv "$work/run.code" "$work/a.code"
                run "$base" "$file" "${args[@]}"
                compared=$((compared + 1))
                if ! cmp -s "$work/a.out" "$work/run.out" || ! cmp -s "$work/a.err" "$work/run.err" ||
                    ! cmp -s "$work/a.code" "$work/run.code"; then
                    differ=$((differ + 1))
                    echo "DIFFER: $(basename "$file") ${args[*]}"
                fi
            done
        done
    done
done
# Standard input is read once and kept for the second pass.
for file in "$work"/awkward/*; do
    a=$("$quillet" --convert < "$file" 2>&1 | md5sum || true)
    b=$("$base" --convert < "$file" 2>&1 | md5sum || true)
    compared=$((compared + 1))
    [ "$a" = "$b" ] || { differ=$((differ + 1)); echo "DIFFER (stdin): $(basename "$file")"; }
done
echo "$compared runs compared, $differ differ"
[ "$differ" -eq 0 ]
