#!/usr/bin/env python3
"""Writes the benchmark table: ROWS x COLS CSV cells with quoted fields and Japanese text,
about 8 MB for the default 300 x 3,333 (the largest table Quillet holds). With a third
argument "ascii" the words are ASCII ones of much the same shapes (quoted, with a separator
inside, short and long), for the throughput of text with no multi-byte character."""
import sys

WORDS = ["東京", "大阪府", "Quillet", '"名古屋,中区"', "42", '"a b c"', "札幌市北区", "x"]
ASCII_WORDS = ["Tokyo", "Osaka-fu", "Quillet", '"Nagoya,Naka"', "42", '"a b c"', "Sapporo", "x"]


def main() -> None:
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    cols = int(sys.argv[2]) if len(sys.argv) > 2 else 3333
    words = ASCII_WORDS if len(sys.argv) > 3 and sys.argv[3] == "ascii" else WORDS
    seed = 12345
    out = sys.stdout
    for _ in range(rows):
        cells = []
        for _ in range(cols):
            seed = (seed * 1103515245 + 12345) % 2**32
            cells.append(words[(seed >> 16) % 8])
        out.write(",".join(cells) + "\n")


if __name__ == "__main__":
    main()
