#!/usr/bin/env python3
"""Writes foundations/editdata/byte_ranks.cpp: how common each byte value is
in everyday files, as a rank 0 (rarest) .. 255 (most common).

The byte searches pick the rarest bytes of a needle to look for first. The
counts come from four kinds of files on a Debian system, each kind weighted
alike so that no single one decides: C headers, Python sources, prose
(licence texts, package copyright files) and executables.

    python3 tools/gen/gen_byte_ranks.py > foundations/editdata/byte_ranks.cpp
"""
import glob
import os
import sys

KINDS = {
    "C headers": ["/usr/include/**/*.h"],
    "Python sources": ["/usr/lib/python3*/**/*.py"],
    "prose": ["/usr/share/common-licenses/*", "/usr/share/doc/*/copyright"],
    "executables": ["/usr/bin/*"],
}
LIMIT = 64 << 20  # bytes read per kind


def counts(patterns):
    c = [0] * 256
    total = 0
    for pattern in patterns:
        for name in sorted(glob.glob(pattern, recursive=True)):
            if total >= LIMIT or not os.path.isfile(name) or os.path.islink(name):
                continue
            with open(name, "rb") as f:
                data = f.read(LIMIT - total)
            total += len(data)
            for b in range(256):
                c[b] += data.count(bytes([b]))
    return [x / max(total, 1) for x in c], total


def main():
    share = [0.0] * 256
    sources = []
    for kind, patterns in KINDS.items():
        c, total = counts(patterns)
        sources.append(f"{kind} {total} bytes")
        for b in range(256):
            share[b] += c[b]
    order = sorted(range(256), key=lambda b: (share[b], b))
    rank = [0] * 256
    for r, b in enumerate(order):
        rank[b] = r
    out = sys.stdout
    out.write("// Written by tools/gen/gen_byte_ranks.py (" + "; ".join(sources) + ").\n")
    out.write('#include "foundations/editdata/byte_filter.h"\n\n')
    out.write("namespace scandroft {\n\n")
    out.write("const std::uint8_t ByteRanks[256] = {\n")
    for row in range(0, 256, 16):
        out.write("    " + ", ".join(f"{rank[b]:3d}" for b in range(row, row + 16)) + ",\n")
    out.write("};\n\n}  // namespace scandroft\n")


main()
