#!/usr/bin/env python3
"""Generates the character tables of the foundations library.

    cd tools/gen && npm ci && ./gen_tables.py

Inputs (pinned; the build never runs this script, it uses the committed output):
  * Unicode 4.0.0 categories and simple case mappings from the npm package
    @unicode/unicode-4.0.0 (version and integrity in package-lock.json), read
    through export_unicode.mjs;
  * the double-byte code pages 932, 936, 949 and 950 from glibc iconv
    (CP932, CP936, CP949, CP950), Private Use Area results left out;
  * the 8-bit code pages from Python's codecs.

Outputs:
  foundations/unicode/data/VXUnicode*.bin   run-length blobs, embedded at build time
  foundations/unicode/code_page_tables.cpp  8-bit decode tables and encodable-byte masks
  tests/foundations/unicode/data/code_pages_reference.txt
                                            the codecs' raw mappings, for the tests

It prints the checksums of the tables as the loaders build them; the tests pin
those values.
"""

import ctypes
import ctypes.util
import json
import pathlib
import platform
import struct
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
DATA = ROOT / "foundations" / "unicode" / "data"
CODE_PAGES_CPP = ROOT / "foundations" / "unicode" / "code_page_tables.cpp"
REFERENCE = ROOT / "tests" / "foundations" / "unicode" / "data" / "code_pages_reference.txt"

MAX_RUN = 32767


def fnv1a64(data: bytes) -> int:
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def u16le(values) -> bytes:
    return struct.pack("<%dH" % len(values), *values)


# --- Unicode 4.0.0 -----------------------------------------------------------

def props_blob(cats) -> bytes:
    """Runs of one repeated category (count > 0) and of literal bytes (count < 0)."""
    out = bytearray()
    literal = []

    def flush():
        while literal:
            part = literal[:MAX_RUN]
            del literal[:MAX_RUN]
            out.extend(struct.pack("<h", -len(part)))
            out.extend(part)

    i = 0
    n = len(cats)
    while i < n:
        j = i
        while j < n and cats[j] == cats[i] and j - i < MAX_RUN:
            j += 1
        if j - i >= 4:
            flush()
            out.extend(struct.pack("<hB", j - i, cats[i]))
        else:
            literal.extend(cats[i:j])
        i = j
    flush()
    return bytes(out)


def case_blob(mapping) -> bytes:
    """Runs of identity (count < 0) and of explicit mappings (count > 0)."""
    table = [mapping.get(c, c) for c in range(0x10000)]
    out = bytearray()
    i = 0
    while i < 0x10000:
        j = i
        if table[i] == i:
            while j < 0x10000 and table[j] == j and j - i < MAX_RUN:
                j += 1
            out.extend(struct.pack("<h", -(j - i)))
        else:
            # A mapped run; short identity gaps stay inside it.
            while j < 0x10000 and j - i < MAX_RUN:
                if table[j] == j:
                    k = j
                    while k < 0x10000 and table[k] == k and k - j < 3:
                        k += 1
                    if k - j >= 3 or k == 0x10000:
                        break
                    j = k
                else:
                    j += 1
            out.extend(struct.pack("<h", j - i))
            out.extend(u16le(table[i:j]))
        i = j
    return bytes(out)


def unicode_tables():
    raw = subprocess.run(["node", str(HERE / "export_unicode.mjs")], check=True,
                         capture_output=True, cwd=HERE).stdout
    data = json.loads(raw)
    cats = data["categories"]
    upper = {int(k): v for k, v in data["upper"].items()}
    lower = {int(k): v for k, v in data["lower"].items()}
    assert len(cats) == 0x10000 and all(0 <= c <= 29 for c in cats)
    blobs = {
        "VXUnicodeProps": props_blob(cats),
        "VXUnicodeUpper": case_blob(upper),
        "VXUnicodeLower": case_blob(lower),
    }
    loaded = {
        "UnicodeCategories": bytes(cats),
        "UnicodeUpperTable": u16le([upper.get(c, c) for c in range(0x10000)]),
        "UnicodeLowerTable": u16le([lower.get(c, c) for c in range(0x10000)]),
    }
    return data["version"], blobs, loaded


# --- Double-byte code pages through glibc iconv ------------------------------

class Iconv:
    def __init__(self, charset: str):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv.restype = ctypes.c_size_t
        libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                               ctypes.POINTER(ctypes.c_size_t),
                               ctypes.POINTER(ctypes.c_char_p),
                               ctypes.POINTER(ctypes.c_size_t)]
        libc.iconv_close.argtypes = [ctypes.c_void_p]
        self.libc = libc
        self.charset = charset.encode()

    def decode(self, data: bytes):
        """The one BMP code unit that all of data decodes to, or None."""
        cd = self.libc.iconv_open(b"UTF-16LE", self.charset)
        if cd == ctypes.c_void_p(-1).value:
            raise RuntimeError("iconv has no " + self.charset.decode())
        try:
            inbuf = ctypes.create_string_buffer(data, len(data))
            outbuf = ctypes.create_string_buffer(16)
            ip = ctypes.c_char_p(ctypes.addressof(inbuf))
            op = ctypes.c_char_p(ctypes.addressof(outbuf))
            il = ctypes.c_size_t(len(data))
            ol = ctypes.c_size_t(16)
            r = self.libc.iconv(cd, ctypes.byref(ip), ctypes.byref(il),
                                ctypes.byref(op), ctypes.byref(ol))
            if r == ctypes.c_size_t(-1).value or il.value:
                return None
            out = outbuf.raw[:16 - ol.value]
            if len(out) != 2:
                return None
            return struct.unpack("<H", out)[0]
        finally:
            self.libc.iconv_close(cd)


def is_private_use(c: int) -> bool:
    return 0xE000 <= c <= 0xF8FF


DBCS = [
    # name, iconv charset, Windows lead-byte ranges, single-byte table?
    ("932", "CP932", list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)), True),
    ("936", "CP936", list(range(0x81, 0xFF)), False),
    ("949", "CP949", list(range(0x81, 0xFF)), False),
    ("950", "CP950", list(range(0x81, 0xFF)), False),
]


def dbcs_source(charset, leads, has_single):
    conv = Iconv(charset)
    single = [0] * 256
    if has_single:
        for b in range(256):
            c = conv.decode(bytes([b]))
            if c is not None and not is_private_use(c):
                single[b] = c
        # Code page 932: ASCII and the half-width katakana are the only singles.
        expect = [b if b < 0x80 else 0 for b in range(256)]
        for b in range(0xA1, 0xE0):
            expect[b] = 0xFF61 + b - 0xA1
        assert single == expect, "unexpected CP932 single bytes"
    rows = {}
    for lead in leads:
        row = {}
        for trail in range(0x40, 0x100):
            c = conv.decode(bytes([lead, trail]))
            if c is None or is_private_use(c):
                continue
            # A row entry equal to its trail byte means "not a character".
            assert c != trail and c != 0, (charset, lead, trail, c)
            row[trail] = c
        rows[lead] = row
    return single, rows


def dbcs_blob(single, rows, has_single) -> bytes:
    out = bytearray()
    if has_single:
        out.extend(u16le(single))
    lead_table = [255] * 256
    for index, lead in enumerate(sorted(rows)):
        lead_table[lead] = index
    out.extend(bytes(lead_table))
    for lead in sorted(rows):
        row = rows[lead]
        if row:
            first, last = min(row), max(row)
        else:
            first = last = 0x40  # a lead byte without characters
        out.extend(bytes([first, last]))
        out.extend(u16le([row.get(t, 0) for t in range(first, last + 1)]))
    return bytes(out)


def dbcs_loaded(single, rows, has_single):
    """The tables as the loader builds them; the tests pin their checksums."""
    to_dbcs = [0xFFFF] * 0x10000
    if has_single:
        table = list(range(256))
        for b in range(1, 256):
            if single[b]:
                table[b] = single[b]
                if to_dbcs[single[b]] == 0xFFFF:
                    to_dbcs[single[b]] = b
        to_dbcs[0] = 0
    else:
        table = list(range(256))
        for c in range(0x80):
            to_dbcs[c] = c
    to_dbcs[0x20AC] = 0x80
    lead_table = [255] * 256
    out_rows = []
    for index, lead in enumerate(sorted(rows)):
        lead_table[lead] = index
        row = [t for t in range(0x40, 0x100)]
        for t, c in rows[lead].items():
            row[t - 0x40] = c
        for t in range(0x40, 0x100):
            c = rows[lead].get(t)
            if c is not None and to_dbcs[c] == 0xFFFF:
                to_dbcs[c] = lead * 256 + t
        out_rows.extend(row)
    return {
        "single": u16le(table),
        "lead": bytes(lead_table),
        "rows": u16le(out_rows),
        "to_dbcs": u16le(to_dbcs),
    }


# --- 8-bit code pages through Python's codecs --------------------------------

# (format value, enumerator suffix, Python codec)
CODE_PAGES = [
    (8, "Win1250", "cp1250"), (9, "Win1251", "cp1251"), (10, "Win1252", "cp1252"),
    (11, "Win1253", "cp1253"), (12, "Win1254", "cp1254"), (13, "Win1255", "cp1255"),
    (14, "Win1256", "cp1256"), (15, "Win1257", "cp1257"), (16, "Win1258", "cp1258"),
    (17, "Win874", "cp874"),
    (19, "ISO8859_2", "iso8859_2"), (20, "ISO8859_3", "iso8859_3"),
    (21, "ISO8859_4", "iso8859_4"), (22, "ISO8859_5", "iso8859_5"),
    (23, "ISO8859_6", "iso8859_6"), (24, "ISO8859_7", "iso8859_7"),
    (25, "ISO8859_8", "iso8859_8"), (26, "ISO8859_9", "iso8859_9"),
    (27, "ISO8859_10", "iso8859_10"), (28, "ISO8859_11", "iso8859_11"),
    (29, "ISO8859_13", "iso8859_13"), (30, "ISO8859_14", "iso8859_14"),
    (31, "ISO8859_15", "iso8859_15"), (32, "ISO8859_16", "iso8859_16"),
    (33, "DOS437", "cp437"), (34, "DOS737", "cp737"), (35, "DOS775", "cp775"),
    (36, "DOS850", "cp850"), (37, "DOS852", "cp852"), (38, "DOS855", "cp855"),
    (39, "DOS857", "cp857"), (40, "DOS860", "cp860"), (41, "DOS861", "cp861"),
    (42, "DOS862", "cp862"), (43, "DOS863", "cp863"), (44, "DOS864", "cp864"),
    (45, "DOS865", "cp865"), (46, "DOS866", "cp866"), (47, "DOS869", "cp869"),
    (48, "KOI8R", "koi8_r"), (49, "KOI8U", "koi8_u"),
    (50, "EBCDIC037", "cp037"), (51, "EBCDIC424", "cp424"), (52, "EBCDIC500", "cp500"),
    (53, "EBCDIC875", "cp875"), (55, "EBCDIC1026", "cp1026"),
]

# Unassigned bytes that still encode back from the code point of their value.
ENCODE_EXTRAS = {
    23: [0xA1, 0xA2, 0xA3, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB],  # 8859-6
    25: [0xA1],                                                        # 8859-8
    47: [0x80, 0x81, 0x82, 0x83, 0x84, 0x85],                          # DOS 869
}
KOI8 = (48, 49)


def codec_mapping(codec):
    """The codec's own mapping: byte -> code unit, or None when unassigned."""
    out = []
    for b in range(256):
        try:
            s = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            out.append(None)
            continue
        assert len(s) == 1 and ord(s) <= 0xFFFF
        out.append(ord(s))
    return out


def code_page_tables():
    tables = []
    reference_lines = [
        "# Byte mappings of the 8-bit code pages as Python's codecs give them:",
        "# per format one line: value name, then 256 entries (hex code unit, - when",
        "# the codec assigns nothing to the byte). Written by tools/gen/gen_tables.py.",
        "# python " + platform.python_version(),
    ]
    for value, name, codec in CODE_PAGES:
        raw = codec_mapping(codec)
        reference_lines.append("%d %s %s" % (value, name, " ".join(
            "-" if c is None else "%04X" % c for c in raw)))
        decode = [b if c is None else c for b, c in enumerate(raw)]
        encodable = [c is not None for c in raw]
        if value in KOI8:
            assert raw[0x95] == 0x2219
            decode[0x95] = 0x2022
        for b in ENCODE_EXTRAS.get(value, []):
            assert raw[b] is None
            encodable[b] = True
        seen = {}
        for b in range(256):
            if encodable[b]:
                c = decode[b]
                if c in seen:
                    assert value == 53 and c == 0x1A, (name, b, seen[c])
                else:
                    seen[c] = b
        tables.append((value, name, decode, encodable))
    return tables, "\n".join(reference_lines) + "\n"


def write_code_page_cpp(tables):
    lines = [
        "// Generated by tools/gen/gen_tables.py from Python's codecs; do not edit.",
        "// Decode tables of the 8-bit code pages (an unassigned byte decodes to the",
        "// code point of its own value) and the bytes each encoder maps back.",
        "#include \"foundations/unicode/code_page_tables.h\"",
        "",
        "namespace scandroft::detail {",
        "",
        "const TCodePageSource kCodePageSources[kCodePageSourceCount] = {",
    ]
    for value, name, decode, encodable in tables:
        mask = [0] * 8
        for b in range(256):
            if encodable[b]:
                mask[b // 32] |= 1 << (b % 32)
        lines.append("    {%d,  // df%s" % (value, name))
        lines.append("     {")
        for i in range(0, 256, 8):
            lines.append("         " + " ".join("0x%04X," % c for c in decode[i:i + 8]))
        lines.append("     },")
        lines.append("     {" + ", ".join("0x%08Xu" % m for m in mask) + "}},")
    lines += ["};", "", "}  // namespace scandroft::detail", ""]
    CODE_PAGES_CPP.write_text("\n".join(lines))


def main():
    DATA.mkdir(parents=True, exist_ok=True)
    REFERENCE.parent.mkdir(parents=True, exist_ok=True)
    checksums = []

    version, blobs, loaded = unicode_tables()
    print("@unicode/unicode-4.0.0", version, file=sys.stderr)
    for name, blob in blobs.items():
        (DATA / (name + ".bin")).write_bytes(blob)
    for name, table in loaded.items():
        checksums.append((name, fnv1a64(table)))

    for cp, charset, leads, has_single in DBCS:
        single, rows = dbcs_source(charset, leads, has_single)
        (DATA / ("VXUnicodeWin%s.bin" % cp)).write_bytes(dbcs_blob(single, rows, has_single))
        tables = dbcs_loaded(single, rows, has_single)
        for part in ("single", "lead", "rows", "to_dbcs"):
            checksums.append(("Win%s %s" % (cp, part), fnv1a64(tables[part])))

    tables, reference = code_page_tables()
    write_code_page_cpp(tables)
    REFERENCE.write_text(reference)
    for value, name, decode, _ in tables:
        checksums.append(("df" + name, fnv1a64(u16le(decode))))

    for name, value in checksums:
        print("%-20s 0x%016X" % (name, value))


if __name__ == "__main__":
    main()
