#!/usr/bin/env python3
"""Writes a seeded tree of text files for comparing searches with grep and rg.

    bench/make_tree.py ROOT [--files N] [--seed S]

About N files (default 20,000) in folders of at most 100, sizes log-normal
around 4 KiB with a few of 1 to 4 MB, words from a fixed vocabulary in lines
of varied length. 2% are UTF-16LE with a byte-order mark (searchable text to
rg and to the engine, which both decode the mark) and 2% binary (NULs in
the first bytes, so every tool sees it as binary at once). The same seed
gives the same bytes on every machine.
"""
import argparse
import os
import random

WORDS = (
    "alpha bravo charlie delta echo foxtrot golf hotel india juliet lima mike "
    "november oscar papa quebec romeo tango uniform victor whiskey xray yankee "
    "zulu return struct func value error buffer stream reader writer offset "
    "length count index table entry match search replace target backup folder "
    "number string integer pointer handle thread mutex signal timer window "
    "render layout border margin padding colour column header footer "
    "needle haystack marker"
).split()
# Case variants, so that a case-insensitive search finds more than a
# case-sensitive one.
FORMS = [str.lower, str.capitalize, str.upper]


def line(rng):
    count = rng.randint(1, 14)
    words = []
    for _ in range(count):
        w = rng.choice(WORDS)
        words.append(rng.choices(FORMS, weights=(90, 8, 2))[0](w))
    text = " ".join(words)
    r = rng.random()
    if r < 0.03:
        text += " id_%d = %d;" % (rng.randint(0, 9999), rng.randint(0, 99999))
    elif r < 0.04:
        text = "\t" + text + " foo_" + rng.choice(WORDS) + "_bar"
    return text


def text_body(rng, pool, size):
    lines = []
    total = 0
    while total < size:
        t = pool[rng.randrange(len(pool))]
        lines.append(t)
        total += len(t) + 1
    return ("\n".join(lines) + "\n").encode("ascii")


def file_size(rng):
    if rng.random() < 0.001:
        return rng.randint(1_000_000, 4_000_000)
    return max(16, min(int(rng.lognormvariate(8.3, 1.0)), 400_000))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    # Files are drawn from a pool of lines: much quicker than words one by
    # one, and still every file differs.
    pool = [line(rng) for _ in range(50000)]
    made = 0
    folder_index = 0
    while made < args.files:
        folder = os.path.join(args.root, "d%03d" % (folder_index // 20), "s%02d" % (folder_index % 20))
        os.makedirs(folder, exist_ok=True)
        for i in range(min(100, args.files - made)):
            kind = rng.random()
            body = text_body(rng, pool, file_size(rng))
            if kind < 0.02:
                name, data = "wide%03d.txt" % i, b"\xff\xfe" + body.decode("ascii").encode("utf-16-le")
            elif kind < 0.04:
                raw = bytearray(rng.randbytes(min(len(body), 4096)))
                # NULs at an even and an odd offset: binary to the engine too,
                # which reads NULs on one side only as possible UTF-16.
                raw[3] = raw[4] = 0
                name, data = "blob%03d.bin" % i, bytes(raw) + body
            else:
                name, data = "file%03d.txt" % i, body
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            made += 1
        folder_index += 1


if __name__ == "__main__":
    main()
