"""Writes a deterministic corpus for the ZIP benchmark: about TOTAL bytes in
a few thousand files shaped like package resources (descriptors and text
that compress well, raster data that compresses a little, and already
compressed images), plus a list of their names.

usage: make_corpus.py DIR [TOTAL_MB]"""

import os
import random
import sys


def main():
    root = sys.argv[1]
    total = int(sys.argv[2] if len(sys.argv) > 2 else 200) * 1_000_000
    rng = random.Random(20261222)
    words = [rng.randbytes(rng.randint(2, 10)).hex().encode() for _ in range(2000)]
    names = []
    written = 0
    index = 0
    while written < total:
        kind = rng.random()
        if kind < 0.55:  # XML-ish descriptors and text
            size = int(rng.lognormvariate(9.0, 1.0))
            data = bytearray(b"<descriptor>")
            while len(data) < size:
                data += b"<item v='" + rng.choice(words) + b"'/>\n"
            data = bytes(data[:size])
            name = f"Section_{index // 40:03d}/descriptor_{index}.xml"
        elif kind < 0.85:  # raster rows: runs with noise
            size = int(rng.lognormvariate(11.0, 0.8))
            row = bytes(rng.choice((0, 0, 255, rng.randrange(256))) for _ in range(512))
            data = bytearray()
            while len(data) < size:
                data += row
                row = bytes((b + rng.choice((0, 0, 0, 1))) & 0xFF for b in row) if rng.random() < 0.3 else row
            data = bytes(data[:size])
            name = f"Section_{index // 40:03d}/page_{index}.raw"
        else:  # already compressed images
            size = int(rng.lognormvariate(11.5, 0.7))
            data = rng.randbytes(size)
            name = f"Section_{index // 40:03d}/image_{index}.jpg"
        path = os.path.join(root, "files", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        names.append(name)
        written += len(data)
        index += 1
    with open(os.path.join(root, "names.txt"), "w") as f:
        f.write("\n".join(names) + "\n")
    print(f"{len(names)} files, {written / 1e6:.0f} MB")


if __name__ == "__main__":
    main()
