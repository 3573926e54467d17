#!/usr/bin/env bash
# The real program entry: `quillet --convert` needs no display, takes what the program stored
# for every option not given, never writes the store, and exits 0, 1 or 2.
set -euo pipefail
quillet=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_env.sh"

printf 'a,,b\n' > "$work/in.csv"

# Nothing stored: first-run preferences (one blank per level, a blank in empty cells).
"$quillet" --convert "$work/in.csv" > "$work/first.html"
printf '<body>\n <table>\n  <tbody>\n   <tr><td>a</td><td> </td><td>b</td></tr>\n  </tbody>\n </table>\n</body>\n' > "$work/expected"
cmp -s "$work/first.html" "$work/expected" || fail "first-run output differs"
[ ! -e "$XDG_CONFIG_HOME/Marlo" ] || fail "the converter created the store"

# Stored preferences apply; an option given on the command line wins.
mkdir -p "$XDG_CONFIG_HOME/Marlo"
printf '[XmlFormat]\nIndentChar=9\nIndentWidth=2\nEmptyCells=-\n' > "$XDG_CONFIG_HOME/Marlo/Quillet.conf"
cp "$XDG_CONFIG_HOME/Marlo/Quillet.conf" "$work/stored"
"$quillet" --convert --indent-width 1 - < "$work/in.csv" > "$work/stored.html"
printf '<body>\n\t<table>\n\t\t<tbody>\n\t\t\t<tr><td>a</td><td>-</td><td>b</td></tr>\n\t\t</tbody>\n\t</table>\n</body>\n' > "$work/expected"
cmp -s "$work/stored.html" "$work/expected" || fail "stored preferences were not used"
cmp -s "$XDG_CONFIG_HOME/Marlo/Quillet.conf" "$work/stored" || fail "the converter wrote the store"

# New data into a marked-up table: the markup stays, the texts change, a hidden text is told.
printf '<body>\n <table>\n  <tbody>\n   <tr><td colspan="2" class="k">a</td></tr>\n   <tr><td><em>b</em></td><td>c</td></tr>\n  </tbody>\n </table>\n</body>\n' > "$work/march.xhtml"
printf 'A,hidden\nB,C\nD,E\n' > "$work/april.csv"
"$quillet" --convert --layout "$work/march.xhtml" --output "$work/april.xhtml" "$work/april.csv" 2> "$work/err"
grep -q '<tr><td colspan="2" class="k">A</td></tr>' "$work/april.xhtml" || fail "--layout lost the span"
grep -q '<tr><td><em>B</em></td><td>C</td></tr>' "$work/april.xhtml" || fail "--layout lost the em"
grep -q '<tr><td>D</td><td>E</td></tr>' "$work/april.xhtml" || fail "--layout left out a new row"
grep -q '1 行、2 列: 「hidden」' "$work/err" || fail "--layout hid a text without a word"

# Exit codes and nothing written on failure.
set +e
"$quillet" --convert --frobnicate > /dev/null 2> "$work/err"; code=$?
set -e
[ "$code" -eq 2 ] || fail "usage error gave $code"
set +e
"$quillet" --convert --output "$work/out.html" "$work/missing.csv" 2> "$work/err"; code=$?
set -e
[ "$code" -eq 1 ] || fail "missing input gave $code"
[ ! -e "$work/out.html" ] || fail "output written on failure"
grep -q 'は開けません' "$work/err" || fail "no message for the missing input"
"$quillet" --help | grep -q -- '--convert' || fail "--help documents no converter"
# The converter's process never loads the window toolkit.
if ldd "$quillet" | grep -qi 'libQt'; then fail "quillet links Qt"; fi
# A reader that stops early ends the run without a message.
set +e
yes 'a,b,c' | head -n 200000 | "$quillet" --convert 2> "$work/err" | head -n 1 > /dev/null
set -e
[ ! -s "$work/err" ] || fail "a broken pipe gave a message: $(cat "$work/err")"
"$quillet" --version | grep -q '^quillet ' || fail "--version printed no version"
# Settings that are no settings file: a FIFO never hangs the converter, a huge file is not
# read, a folder is not an error; each gives the first-run preferences and one message.
conf=$XDG_CONFIG_HOME/Marlo/Quillet.conf
for kind in fifo huge folder; do
    rm -rf "$conf"
    case $kind in
        fifo) mkfifo "$conf" ;;
        huge) truncate -s 2G "$conf" ;;
        folder) mkdir "$conf" ;;
    esac
    timeout 20 "$quillet" --convert "$work/in.csv" > "$work/$kind.html" 2> "$work/err" ||
        fail "settings as a $kind: the converter failed or hung"
    printf '<body>\n <table>\n  <tbody>\n   <tr><td>a</td><td> </td><td>b</td></tr>\n  </tbody>\n </table>\n</body>\n' > "$work/expected"
    cmp -s "$work/$kind.html" "$work/expected" || fail "settings as a $kind: not the first-run output"
    [ "$(grep -c '設定ファイル' "$work/err")" -eq 1 ] || fail "settings as a $kind: $(cat "$work/err")"
done
rm -rf "$conf"

# Markup comes from regular files only, and nothing is read without end: a device is refused at
# once, an endless text source read whole (the data of a layout) at its bound, and a text that
# streams ends at its first zero byte; a file nested past the limit names the file.
set +e
timeout 20 "$quillet" --convert --from html /dev/zero > /dev/null 2> "$work/err"; code=$?
set -e
[ "$code" -eq 1 ] || fail "markup from /dev/zero gave $code"
grep -q '/dev/zero' "$work/err" || fail "no message names /dev/zero: $(cat "$work/err")"
printf '<table><tr><td>a</td></tr></table>' > "$work/layout.html"
set +e
timeout 60 "$quillet" --convert --layout "$work/layout.html" /dev/zero > /dev/null 2> "$work/err"
code=$?
set -e
[ "$code" -eq 1 ] || fail "text from /dev/zero gave $code"
grep -q '256 MiB' "$work/err" || fail "no bound for /dev/zero: $(cat "$work/err")"
set +e
timeout 20 "$quillet" --check /dev/zero > "$work/out" 2> "$work/err"; code=$?
set -e
[ "$code" -eq 1 ] || fail "the check of /dev/zero gave $code"
grep -q '^/dev/zero:1:0: .*\[no-header\]$' "$work/out" ||
    fail "/dev/zero is not checked as an empty table: $(cat "$work/out" "$work/err")"
head -c 1000000 /dev/zero | tr '\0' 'x' | sed 's/x/<div>/g' > "$work/deep.html"
set +e
timeout 20 "$quillet" --convert "$work/deep.html" > /dev/null 2> "$work/err"; code=$?
set -e
[ "$code" -eq 1 ] || fail "deep markup gave $code"
grep -q "deep.html: マークアップの入れ子" "$work/err" || fail "deep markup: $(cat "$work/err")"

echo "converter end to end: ok"
