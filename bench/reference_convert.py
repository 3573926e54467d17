#!/usr/bin/env python3
"""The reference the converter is compared with: Python's csv module and html.escape writing
the same layout as `quillet --convert` (body, table, tbody, one tr per line, one blank
indent per level, a blank in empty cells)."""
import csv
import html
import sys


def main() -> None:
    source = open(sys.argv[1], encoding="utf-8", newline="") if len(sys.argv) > 1 else sys.stdin
    out = sys.stdout
    out.write("<body>\n <table>\n  <tbody>\n")
    for row in csv.reader(source):
        if not row:
            continue
        cells = "".join(
            "<td>" + (html.escape(cell, quote=False) if cell else " ") + "</td>" for cell in row
        )
        out.write("   <tr>" + cells + "</tr>\n")
    out.write("  </tbody>\n </table>\n</body>\n")


if __name__ == "__main__":
    main()
