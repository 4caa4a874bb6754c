#!/usr/bin/env python3
"""Generates the decoding fixtures of the binary data tests.

    tools/gen/gen_decoding_fixtures.py

For every data format a reference text is encoded by an encoder that is not
ours: Python's codecs for the Unicode formats and the 8-bit code pages, glibc
iconv (the iconv program) for the double-byte code pages 932, 936, 949 and
950. Each fixture is a pair of files in tests/foundations/binary/fixtures/:

  <short name>.bin     the encoded bytes
  <short name>.u16     the reference text in UTF-16LE
  <short name>-bom.bin the bytes after the format's byte order mark
                       (Unicode formats only)

The texts are chosen deterministically (a fixed seed); the build never runs
this script, it uses the committed output.
"""

import codecs
import pathlib
import random
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = ROOT / "tests" / "foundations" / "binary" / "fixtures"

# value, short name, Python codec
CODE_PAGES = [
    (8, "win1250", "cp1250"), (9, "win1251", "cp1251"), (10, "win1252", "cp1252"),
    (11, "win1253", "cp1253"), (12, "win1254", "cp1254"), (13, "win1255", "cp1255"),
    (14, "win1256", "cp1256"), (15, "win1257", "cp1257"), (16, "win1258", "cp1258"),
    (17, "win874", "cp874"), (18, "8859-1", "latin_1"), (19, "8859-2", "iso8859_2"),
    (20, "8859-3", "iso8859_3"), (21, "8859-4", "iso8859_4"), (22, "8859-5", "iso8859_5"),
    (23, "8859-6", "iso8859_6"), (24, "8859-7", "iso8859_7"), (25, "8859-8", "iso8859_8"),
    (26, "8859-9", "iso8859_9"), (27, "8859-10", "iso8859_10"), (28, "8859-11", "iso8859_11"),
    (29, "8859-13", "iso8859_13"), (30, "8859-14", "iso8859_14"), (31, "8859-15", "iso8859_15"),
    (32, "8859-16", "iso8859_16"), (33, "dos437", "cp437"), (34, "dos737", "cp737"),
    (35, "dos775", "cp775"), (36, "dos850", "cp850"), (37, "dos852", "cp852"),
    (38, "dos855", "cp855"), (39, "dos857", "cp857"), (40, "dos860", "cp860"),
    (41, "dos861", "cp861"), (42, "dos862", "cp862"), (43, "dos863", "cp863"),
    (44, "dos864", "cp864"), (45, "dos865", "cp865"), (46, "dos866", "cp866"),
    (47, "dos869", "cp869"), (48, "koi8r", "koi8_r"), (49, "koi8u", "koi8_u"),
    (50, "ebcdic037", "cp037"), (51, "ebcdic424", "cp424"), (52, "ebcdic500", "cp500"),
    (53, "ebcdic875", "cp875"), (55, "ebcdic1026", "cp1026"),
]

# Unicode formats: short name, codec, byte order mark
UNICODE = [
    ("utf8", "utf-8", codecs.BOM_UTF8),
    ("utf16le", "utf-16-le", codecs.BOM_UTF16_LE),
    ("utf16be", "utf-16-be", codecs.BOM_UTF16_BE),
    ("utf32le", "utf-32-le", codecs.BOM_UTF32_LE),
    ("utf32be", "utf-32-be", codecs.BOM_UTF32_BE),
]

# Double-byte formats: short name, iconv charset, Python codec used only to
# propose candidate characters
DBCS = [
    ("win932", "CP932", "cp932"),
    ("win936", "CP936", "gbk"),
    ("win949", "CP949", "cp949"),
    ("win950", "CP950", "cp950"),
]


def write(name: str, data: bytes, text: str) -> None:
    (OUT / (name + ".bin")).write_bytes(data)
    (OUT / (name + ".u16")).write_bytes(text.encode("utf-16-le", "surrogatepass"))


def is_control(c: str) -> bool:
    o = ord(c)
    return o < 0x20 or 0x7F <= o <= 0x9F


def code_page_text(codec: str, rng: random.Random) -> str:
    # Every printable character the code page assigns to a byte, in a random
    # order, with ASCII words and line breaks between.
    chars = []
    for b in range(256):
        try:
            c = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            continue
        if is_control(c) or c == "\u2219":  # KOI8 0x95 is U+2022 for us
            continue
        chars.append(c)
    rng.shuffle(chars)
    words = ["Hello", "world", "0123456789", "{[(<&>)]}"]
    out = []
    for i, c in enumerate(chars):
        out.append(c)
        if i % 17 == 16:
            out.append(" " + words[i % len(words)] + " ")
    return "".join(out)


def unicode_text(rng: random.Random) -> str:
    ranges = [(0x20, 0x7E), (0xA0, 0x24F), (0x370, 0x3FF), (0x400, 0x4FF), (0x3040, 0x30FF),
              (0x4E00, 0x9FA5), (0xAC00, 0xD7A3), (0xE000, 0xF8FF), (0xFF01, 0xFFFD),
              (0x10000, 0x1007F), (0x1F300, 0x1F64F), (0x20000, 0x2A6D6), (0x10FF00, 0x10FFFD)]
    out = ["Start \u00e9\u20ac\U0001F600 "]
    for _ in range(300):
        lo, hi = rng.choice(ranges)
        out.append(chr(rng.randint(lo, hi)))
        if rng.random() < 0.1:
            out.append(rng.choice([" ", "\r\n", "\n", "\t"]))
    return "".join(out)


def iconv(data: bytes, src: str, dst: str, omit: bool = False) -> bytes:
    args = ["iconv", "-f", src, "-t", dst] + (["-c"] if omit else [])
    return subprocess.run(args, input=data, capture_output=True, check=not omit).stdout


def dbcs_text(charset: str, codec: str, rng: random.Random) -> str:
    # Candidate characters from random pairs (and the single bytes), kept
    # only when iconv encodes each on its own and decodes it back unchanged,
    # outside the Private Use Area.
    candidates = set()
    for _ in range(4000):
        pair = bytes([rng.randint(0x81, 0xFE), rng.randint(0x40, 0xFE)])
        try:
            c = pair.decode(codec)
        except UnicodeDecodeError:
            continue
        if len(c) == 1 and not (0xE000 <= ord(c) <= 0xF8FF):
            candidates.add(c)
    for b in range(0xA1, 0xE0):
        try:
            candidates.add(bytes([b]).decode(codec))
        except UnicodeDecodeError:
            pass
    candidates = sorted(c for c in candidates if not is_control(c))
    encoded = iconv("\n".join(candidates).encode("utf-8"), "UTF-8", charset, omit=True)
    pieces = [p for p in encoded.split(b"\n") if p]
    backs = iconv(b"\n".join(pieces), charset, "UTF-8").decode("utf-8").split("\n")
    assert len(backs) == len(pieces)
    kept = [c for c in backs if len(c) == 1 and not (0xE000 <= ord(c) <= 0xF8FF)]
    rng.shuffle(kept)
    kept = kept[:400]
    out = []
    for i, c in enumerate(kept):
        out.append(c)
        if i % 13 == 12:
            out.append(" ASCII 123 ")
    return "".join(out)


def main() -> None:
    OUT.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20261214)

    write("bytes", bytes(range(256)), bytes(range(256)).decode("latin-1"))

    for _, name, codec in CODE_PAGES:
        text = code_page_text(codec, rng)
        write(name, text.encode(codec), text)

    text = unicode_text(rng)
    for name, codec, bom in UNICODE:
        data = text.encode(codec)
        write(name, data, text)
        (OUT / (name + "-bom.bin")).write_bytes(bom + data)

    for name, charset, codec in DBCS:
        text = dbcs_text(charset, codec, rng)
        data = iconv(text.encode("utf-8"), "UTF-8", charset)
        back = iconv(data, charset, "UTF-8").decode("utf-8")
        assert back == text, name
        write(name, data, text)

    print("fixtures written to", OUT.relative_to(ROOT))


if __name__ == "__main__":
    main()
