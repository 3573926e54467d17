#!/usr/bin/env bash
# Reads the #include lines of the module folders and fails on an arrow the layout does not
# allow: each folder may include its own headers and those of the folders listed for it, and
# nothing under table/, markup/, access/, sheets/ or xml/ includes Qt. markup/write and
# markup/read meet only in markup/'s core; access/ sits above the markup core and the document's
# commands; sheets/ reads books into the table's content and knows nothing of markup.
set -euo pipefail
root=${1:?usage: check_arrows.sh SOURCE_ROOT}
cd "$root"

# folder: the folders its files may include from (besides itself and the standard library)
declare -A allowed=(
    [table]="platform"
    [markup]="table xml platform"
    [markup/write]="markup table xml platform"
    [markup/read]="markup table xml platform"
    [markup/export]="markup table xml platform"
    [access]="markup table xml platform"
    [sheets]="table platform"
    [cli]="sheets access markup markup/read markup/write markup/export table xml settings platform"
    [xml]="platform"
    [grid]="table platform"
    [platform]=""
)

# Which folder holds each of our headers (names are unique across the tree).
declare -A home=()
while IFS= read -r header; do
    home[$(basename "$header")]=$(dirname "$header")
done < <(find table markup access sheets xml platform settings grid ui cli -name '*.h')

failures=0
for folder in "${!allowed[@]}"; do
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        while IFS= read -r name; do
            target=${home[$name]:-}
            [ -n "$target" ] || continue   # a header of a library outside the tree
            [ "$target" = "$folder" ] && continue
            case " ${allowed[$folder]} " in
                *" $target "*) ;;
                *) echo "$file includes $name from $target/"; failures=$((failures + 1)) ;;
            esac
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
                 xargs -rn1 basename)
    done
done
for folder in table markup access sheets xml; do
    if grep -rEn '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$folder"; then
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || { echo "$failures include(s) against the layout's arrows"; exit 1; }
echo "the layout's arrows hold"
