#!/usr/bin/env python3
"""Writes into DIR the awkward texts the converter's fast paths are checked on against another
build: quotes open, doubled and closed at line ends, line breaks inside quotes, CR LF and lone
CR, empty and blank lines, ragged rows, cells longer than one read of the input, ill-formed
UTF-8, Shift_JIS, UTF-16, a byte-order mark, a zero byte, control characters, the characters
XML does not allow, what straddles the end of a read of the input or of a block of a line, and
a few MB of random pieces of all of them."""
import random
import sys
from pathlib import Path

PIECES = [
    "a", "Pen", ",", ",", ",,", "\t", " ", "  ", '"', '""', '"x,y"', '"a""b"', "\r\n", "\n",
    "\r", "\n\n", "東京", "大阪府", "&<>", "&amp;", "]]>", "\x0b", "\x01", "\x7f", "\ufeff",
    "\ufffe", "\uffff", "ｶﾀｶﾅ", "ＡＢＣ", "𝄞", "\u0085", "é", "z" * 40,
]


def write(directory: Path, name: str, data) -> None:
    (directory / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def main() -> None:
    directory = Path(sys.argv[1])
    directory.mkdir(parents=True, exist_ok=True)
    write(directory, "quotes.csv",
          'a,"b,c",d\n"open at end\nnext,line\n"say ""hi""",x\n"a"b,"c"\n,"",\n"""\n"x" ,y\n')
    write(directory, "embedded_newlines.csv",
          '名前,住所\n伊藤,"東京都\n中央区"\n"say ""hi""",x\n"a\r\nb",c\r\n"never closed\nz,z\n')
    write(directory, "crlf.csv", "a,b\r\nc,d\r\n\r\ne,f\r\n")
    write(directory, "cr_only.csv", "a,b\rc,d\r\re\r")
    write(directory, "empty_lines.csv", "\n\n  \n\t\na,b\n\n\x0b\nc\n  ,  \n,\n")
    write(directory, "ragged.csv", "a\nb,c,d,e,f,g\n\nh,i\n" + ",".join("x" * 300) + "\nj\n")
    write(directory, "trailing.csv", "a,b,\n,\n,,\n a , b \n\"a\" , \"b\"\t\n")
    write(directory, "long_cells.csv",
          "x" * 700_000 + ",b\n" + "東" * 200_000 + ',"' + "y," * 150_000 + '"\n&' * 3 + "<>" * 90_000 + "\n")
    write(directory, "invalid_utf8.csv", b"a,\xe3\x81,b\n\xff\xfe,c\n\xed\xa0\x80,d\n")
    write(directory, "shift_jis.csv", "名前,住所\n伊藤,東京都中央区\n表,\"ソ,能\"\n".encode("cp932"))
    write(directory, "bad_shift_jis.csv", b"a,\x81\n\x85\x40,b\n")
    write(directory, "utf16.csv", "名,b\n\"c\",d\n".encode("utf-16"))
    write(directory, "bom.csv", "\ufeffa,b\n東,京\n")
    write(directory, "zero_byte.csv", b"a,b\nc,d\x00e,f\ng,h\n")
    write(directory, "controls.csv", "a\x0bb,\x01\ufffe\uffff,\t表\n\x1f,\x7f\u0085\n")
    write(directory, "tabs.tsv", "\ta\tb\n\t\t\nc\t\"d\te\"\t\n x \t y \n")
    write(directory, "spaces.txt", "a  b   c\n  d e \n\"f g\" h\n\"open i\n")
    write(directory, "empty.csv", "")
    write(directory, "blank.csv", "  \n\n\t\n")
    # What straddles the end of a read of the input (256 KiB): a character, CR LF, a quoted
    # field, a line left open, an ill-formed sequence; and a zero byte on either side of it.
    read = 256 * 1024
    for name, piece, cut in [("boundary_char.csv", "東京,大阪\n".encode(), 1),
                             ("boundary_crlf.csv", b"a,b\r\n", 4),
                             ("boundary_quote.csv", '"x,東",y\n'.encode(), 3),
                             ("boundary_invalid.csv", b"a,\xe3\x81,b\n", 3),
                             ("boundary_zero.csv", b"a,\x00b\n", 2),
                             ("boundary_zero_after.csv", b"a,\x00b\n", 3)]:
        data = bytearray()
        for k in range(1, 4):
            line = ("名前," * 7 + "x\n").encode()
            while len(data) + len(line) < k * read - cut:
                data += line
            data += b"z" * (k * read - cut - len(data)) + piece
        write(directory, name, bytes(data) + b"tail,row")
    # Quoted fields and separators on every side of the ends of the 64-byte blocks a line is
    # looked at in, lines past the sixteen blocks kept in hand, and a quote in the middle of a
    # field in a long line.
    lines = []
    for offset in range(56, 140):
        lines.append("y" * offset + ',"q,r",s,"",t')
        lines.append('"' + "東" * (offset // 3) + '",' + "u" * offset + '"')
    lines.append(",".join(['"a,b"'] * 300))
    lines.append(",".join(['"a,b"'] * 300) + 'x"y,z')
    write(directory, "blocks.csv", "\n".join(lines) + "\n")
    write(directory, "open_at_end.csv", 'a,b\nc,"d,e')
    # Records longer than the converter holds (1 MiB), which it reads in pieces: a quoted cell
    # with separators, doubled quotes, line breaks and a run of blanks longer than it keeps in
    # memory, blanks after it that are trimmed, characters across the ends of reads, a quote
    # left open over short lines, a line of two million fields among short rows, and
    # Shift_JIS.
    mib = 1 << 20
    cell = ('東京,a&b "" c\t\r\n𝄞' * (mib // 20)) + " " * (mib + 3) + "é"
    write(directory, "long_records.csv",
          'head,"' + cell + '",tail' + " " * (mib + 9) + "\r\n"
          + "x" * (2 * mib) + "\n"
          + '"' + "y" * (mib + 1) + "\nshort,row\n\n" + '"' + "z" * 100 + "\n"
          + '"open' + "q" * (mib + 5))
    write(directory, "long_wide.csv", "a\n" + "," * (2 * mib) + "\n" + "b,c\n\"" + "d" * mib)
    write(directory, "long_sjis.csv", ("名前," + "東京都中央区" * (mib // 8) + "\nb,c\n").encode("cp932"))
    rng = random.Random(7)
    lines = []
    size = 0
    while size < 3_000_000:
        line = "".join(rng.choice(PIECES) for _ in range(rng.randint(0, 40)))
        lines.append(line)
        size += len(line.encode("utf-8")) + 1
    write(directory, "random.csv", "\n".join(lines))
    write(directory, "random_crlf.csv", "\r\n".join(lines).replace("\n\r\n", "\r\n"))
    write(directory, "random_sjis.csv", "\n".join(lines).encode("cp932", errors="replace"))
    # Valid UTF-8 to the last line: the encoding is decided only at the end of the first pass.
    write(directory, "random_late_invalid.csv", ("\n".join(lines) + "\n").encode("utf-8") + b"\xe3\x81,x\n")


if __name__ == "__main__":
    main()
