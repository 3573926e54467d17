#!/usr/bin/env python3
"""The reference `quillet --convert page.html` is compared with: Python's html.parser reading a
table's markup as it streams in, a row's cells at a time, and writing the rows again in the
layout of reference_convert.py, as the converter writes again the markup it has read (line
breaks in a cell as <br />, a blank in empty cells)."""
import html
import sys
from html.parser import HTMLParser

CHUNK = 64 * 1024


class TableReader(HTMLParser):
    def __init__(self, out) -> None:
        super().__init__(convert_charrefs=True)
        self.out = out
        self.row = None
        self.cell = None

    def handle_starttag(self, tag, attrs) -> None:
        if tag == "tr":
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = []
        elif tag == "br" and self.cell is not None:
            self.cell.append("\n")

    def handle_startendtag(self, tag, attrs) -> None:
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag) -> None:
        if tag in ("td", "th") and self.cell is not None:
            self.row.append("".join(self.cell))
            self.cell = None
        elif tag == "tr" and self.row is not None:
            cells = "".join(
                "<td>"
                + (html.escape(text, quote=False).replace("\n", "<br />") if text.strip() else " ")
                + "</td>"
                for text in self.row
            )
            self.out.write("   <tr>" + cells + "</tr>\n")
            self.row = None

    def handle_data(self, data) -> None:
        if self.cell is not None:
            self.cell.append(data)


def main() -> None:
    source = open(sys.argv[1], encoding="utf-8") if len(sys.argv) > 1 else sys.stdin
    out = sys.stdout
    out.write("<body>\n <table>\n  <tbody>\n")
    reader = TableReader(out)
    while chunk := source.read(CHUNK):
        reader.feed(chunk)
    reader.close()
    out.write("  </tbody>\n </table>\n</body>\n")


if __name__ == "__main__":
    main()
