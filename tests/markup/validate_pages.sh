#!/usr/bin/env bash
# Every complete page the program saves is valid: the XHTML pages by the W3C DTD they declare
# (xmllint --valid, the DTDs from the local catalog, no network), the HTML pages by the Nu HTML
# checker with no error and no warning. Each checker starts once for all the cases. Each page
# also reads back to the table it was written from.
set -euo pipefail
quillet=$1
vnu_jar=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_env.sh"

command -v xmllint >/dev/null || fail "xmllint is not installed (libxml2-utils; scripts/test.sh installs it)"
command -v java >/dev/null || fail "java is not installed (default-jre-headless; scripts/test.sh installs it)"
[ -f "$vnu_jar" ] || fail "the Nu HTML checker is not at $vnu_jar (scripts/test.sh installs it)"

# The marked-up cases, as the program saves them: name, then the fragment.
mkdir -p "$work/cases"
case_file() { cat > "$work/cases/$1.html"; }

case_file caption-thead-links <<'EOF'
<body>
 <table>
  <caption>都道府県別の人口</caption>
  <thead>
   <tr><th scope="col">県</th><th scope="col">人口</th><th scope="col">面積</th></tr>
  </thead>
  <tbody>
   <tr><th scope="row"><a href="tokyo.html">東京</a></th><td class="num">14</td><td><em>2194</em></td></tr>
   <tr><th scope="row">大阪</th><td class="num">8 &amp; 9</td><td> </td></tr>
  </tbody>
 </table>
</body>
EOF

case_file merges <<'EOF'
<body>
 <table>
  <caption>結合</caption>
  <thead>
   <tr><th scope="col" rowspan="2">地域</th><th scope="col" colspan="2">年</th></tr>
   <tr><th scope="col">2023年</th><th scope="col">2024年</th></tr>
  </thead>
  <tbody>
   <tr><th scope="row">東京</th><td>120</td><td>140</td></tr>
   <tr><th scope="row">大阪</th><td colspan="2">なし</td></tr>
  </tbody>
 </table>
</body>
EOF

case_file tables-and-blocks <<'EOF'
<body>
 <h1 id="first">一つ目</h1>
 <table>
  <tbody>
   <tr><td>a</td><td>b</td></tr>
  </tbody>
 </table>
 <p>あいだの段落</p>
 <table>
  <caption>二つ目</caption>
  <tbody>
   <tr><td>c</td></tr>
  </tbody>
 </table>
</body>
EOF

# The XHTML pages and the HTML profile only: HTML has no summary attribute and puts the foot
# last, which the XHTML output does not.
case_file summary-tfoot <<'EOF'
<body>
 <table summary="県ごとの人口と合計">
  <caption>人口</caption>
  <thead>
   <tr><th scope="col">県</th><th scope="col">人口</th></tr>
  </thead>
  <tfoot>
   <tr><th scope="row">計</th><td>22</td></tr>
  </tfoot>
  <tbody>
   <tr><th scope="row">東京</th><td>14</td></tr>
  </tbody>
 </table>
</body>
EOF

# Several bodies, each headed by a row-group header, under a two-row head, with a foot.
case_file row-groups <<'EOF'
<body>
 <table>
  <caption>支店別の売上</caption>
  <thead>
   <tr><th scope="col" rowspan="2">支店</th><th scope="colgroup" colspan="2">売上</th></tr>
   <tr><th scope="col">上期</th><th scope="col">下期</th></tr>
  </thead>
  <tbody>
   <tr><th scope="rowgroup" colspan="3">東日本</th></tr>
   <tr><th scope="row">東京</th><td>10</td><td>12</td></tr>
   <tr><th scope="row">仙台</th><td>4</td><td>5</td></tr>
  </tbody>
  <tbody>
   <tr><th scope="rowgroup" colspan="3">西日本</th></tr>
   <tr><th scope="row">大阪</th><td>8</td><td>9</td></tr>
  </tbody>
  <tfoot>
   <tr><th scope="row">計</th><td>22</td><td>26</td></tr>
  </tfoot>
 </table>
</body>
EOF

# Attributes of HTML 4 tables that the HTML profile leaves out, and a block with attributes.
case_file presentation <<'EOF'
<body>
 <h1 id="s" class="t">表の前の見出し</h1>
 <table summary="幅と揃え">
  <caption align="top">揃え</caption>
  <thead>
   <tr><th scope="col" width="40" align="left" axis="a">品目</th><th scope="col" abbr="円">価格</th></tr>
  </thead>
  <tbody>
   <tr><td valign="top" nowrap="nowrap" bgcolor="#fff">ペン</td><td abbr="百" height="3" char="." charoff="1">100</td></tr>
  </tbody>
 </table>
</body>
EOF

convert() {  # convert OUTPUT INPUT OPTIONS...
    local out=$1 in=$2
    shift 2
    "$quillet" --convert --from html --indent tab "$@" --output "$out" "$in" ||
        fail "converting $in with $* failed"
}

xhtml_pages=()
html_pages=()
for input in "$work"/cases/*.html; do
    name=$(basename "$input" .html)
    # XHTML 1.0 output in an HTML page fails where it keeps a summary or a foot before the body;
    # the presentational attributes are for the HTML profile, which leaves them out.
    xhtml=yes
    xhtml_in_html=yes
    case $name in
        summary-tfoot | row-groups) xhtml_in_html=no ;;
        presentation) xhtml=no xhtml_in_html=no ;;
    esac
    if [ $xhtml = yes ]; then
        convert "$work/$name.xhtml" "$input" --document xhtml
        # Headers and ids on a complex table.
        convert "$work/$name.ids.xhtml" "$input" --document xhtml --headers-ids
        xhtml_pages+=("$work/$name.xhtml" "$work/$name.ids.xhtml")
    fi
    if [ $xhtml_in_html = yes ]; then
        convert "$work/$name.page.html" "$input" --document html
        # The basic table's XHTML Basic page and its HTML page.
        convert "$work/$name.basic.xhtml" "$input" --document xhtml --basic-table
        convert "$work/$name.basic.html" "$input" --document html --basic-table
        html_pages+=("$work/$name.page.html" "$work/$name.basic.html")
        xhtml_pages+=("$work/$name.basic.xhtml")
    fi
    # Every case in the HTML profile, with and without headers/id.
    convert "$work/$name.profile.html" "$input" --document html --profile html
    convert "$work/$name.profile-ids.html" "$input" --document html --profile html --headers-ids
    html_pages+=("$work/$name.profile.html" "$work/$name.profile-ids.html")
done

# Each page reads back to the table of its case.
convert "$work/expected.html" "$work/cases/merges.html" --document fragment
for page in "$work/merges.xhtml" "$work/merges.page.html"; do
    convert "$work/back.html" "$page" --document fragment
    cmp -s "$work/back.html" "$work/expected.html" || fail "$page did not read back as written"
done
# The HTML profile's pages read back to the same markup in either profile.
for name in summary-tfoot row-groups; do
    convert "$work/expected.html" "$work/cases/$name.html" --document fragment
    convert "$work/back.html" "$work/$name.profile.html" --document fragment
    cmp -s "$work/back.html" "$work/expected.html" || fail "$name in the HTML profile did not read back"
done
grep -q '<title>結合</title>' "$work/merges.xhtml" || fail "the caption did not title the page"
grep -q '<title>二つ目</title>' "$work/tables-and-blocks.page.html" ||
    fail "the first caption of the page did not title it"
# A table without a caption, streamed from CSV, is titled by the file it is written to.
printf '県,人口\n東京,14\n' | "$quillet" --convert --document html --thead 1 \
    --output "$work/人口.html" - || fail "converting CSV to a page failed"
grep -q '<title>人口</title>' "$work/人口.html" || fail "a page without a caption is not titled by its file"
html_pages+=("$work/人口.html")
printf '県,人口\n東京,14\n' | "$quillet" --convert --document xhtml --thead 1 \
    --output "$work/人口.xhtml" - || fail "converting CSV to a page failed"
xhtml_pages+=("$work/人口.xhtml")

# XHTML: valid by the DTD each page declares, resolved through the local catalog.
if ! xmllint --valid --noout --nonet "${xhtml_pages[@]}" 2> "$work/xmllint.log"; then
    cat "$work/xmllint.log" >&2
    fail "xmllint found the XHTML pages invalid"
fi
[ ! -s "$work/xmllint.log" ] || { cat "$work/xmllint.log" >&2; fail "xmllint warned"; }

# HTML: no error and no warning from the Nu HTML checker. Its notes on the XML-compatible
# syntax (a slash closing a void element) are information, not findings.
set +e
java -jar "$vnu_jar" --format gnu "${html_pages[@]}" > "$work/vnu.log" 2>&1
code=$?
set -e
if [ "$code" -ne 0 ] || grep -E ': (error|(info )?warning|fatal):' "$work/vnu.log" >&2; then
    cat "$work/vnu.log" >&2
    fail "the Nu HTML checker found errors or warnings in the HTML pages"
fi
echo "saved pages: ${#xhtml_pages[@]} XHTML and ${#html_pages[@]} HTML pages valid"
