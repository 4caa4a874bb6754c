#!/usr/bin/env python3
"""Writes a seeded tree of many small text files, for the per-file cost of a
walk (listing, opening, a node per file) rather than the per-byte cost.

    bench/small_files_tree.py ROOT --files N [--seed S]

N files of 100 to 900 bytes in folders of 100, folders 20 to a parent. One
file in 50 holds "needle_text"; one in 7 a quoted string. The same seed gives
the same bytes on every machine; a ROOT that already holds a tree of N files
written with that seed (a stamp file says so) is kept as it is.
"""
import argparse
import os
import random

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet lima "
         "mike november oscar papa quebec romeo tango uniform victor whiskey "
         "return struct func value error buffer stream reader writer offset").split()


def content(rng):
    size = rng.randint(100, 900)
    words = []
    length = 0
    while length < size:
        w = rng.choice(WORDS)
        words.append(w)
        length += len(w) + 1
    r = rng.random()
    if r < 0.02:
        words.insert(rng.randrange(len(words)), "needle_text")
    elif r < 0.16:
        words.insert(rng.randrange(len(words)), '"%s %s"' % (rng.choice(WORDS), rng.choice(WORDS)))
    lines, line = [], []
    for w in words:
        line.append(w)
        if rng.random() < 0.12:
            lines.append(" ".join(line))
            line = []
    lines.append(" ".join(line))
    return ("\n".join(lines) + "\n").encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    stamp = os.path.join(args.root, ".stamp")
    wanted = "%d %d\n" % (args.files, args.seed)
    if os.path.exists(stamp) and open(stamp).read() == wanted:
        return
    rng = random.Random(args.seed)
    for i in range(args.files):
        folder = os.path.join(args.root, "d%03d" % (i // 2000), "e%02d" % (i // 100 % 20))
        if i % 100 == 0:
            os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "f%05d.txt" % i), "wb") as f:
            f.write(content(rng))
    with open(stamp, "w") as f:
        f.write(wanted)


if __name__ == "__main__":
    main()
