#!/usr/bin/env python3
"""The reference `quillet --convert book.xlsx` is compared with: openpyxl in read-only mode,
values only, every row of the active sheet read and each value turned into text."""
import sys

import openpyxl


def main() -> None:
    book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
    cells = 0
    for row in book.active.iter_rows(values_only=True):
        for value in row:
            if value is not None:
                str(value)
                cells += 1
    book.close()
    print(cells)


if __name__ == "__main__":
    main()
