"""Packages and pictures that must not hurt a thumbnail reader."""

import os
import struct
import zipfile
import zlib

from thumbnail_packages import HEADER, manifest, write_package


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def huge_png(width=60000, height=60000):
    """A PNG whose header declares width x height RGB pixels; only one row follows."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    row = b"\0" + b"\x80" * (3 * width)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(row))
            + png_chunk(b"IEND", b""))


def write_bomb(path, megabytes=200):
    """A package whose thumbnail entry inflates from about 200 KB to `megabytes` MB of zeros."""
    import io
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.xml", manifest([("a", ["a\\t.png"])]))
        with z.open("a\\t.png", "w", force_zip64=True) as entry:
            block = b"\0" * (1 << 20)
            for _ in range(megabytes):
                entry.write(block)
    with open(path, "wb") as f:
        f.write(HEADER + data.getvalue())


def write_hostile_set(directory, good_png):
    """Writes the set and answers {name: path}. `good_png` is a decodable thumbnail."""
    paths = {}

    def add(name, content):
        paths[name] = os.path.join(directory, name)
        with open(paths[name], "wb") as f:
            f.write(content)

    good = os.path.join(directory, "good.zel")
    write_package(good, [("a", ["a\\t.png"])], {"a\\t.png": good_png})
    with open(good, "rb") as f:
        whole = f.read()
    add("empty.zel", b"")
    add("header-only.zel", HEADER)
    add("truncated.zel", whole[: len(whole) // 2])
    damaged = bytearray(whole)
    for i in range(len(HEADER) + 40, len(damaged), 97):
        damaged[i] ^= 0x5A
    add("damaged.zel", bytes(damaged))
    add("not-a-package.zel", b"just some text, not a package at all\n" * 20)
    paths["huge-picture.zel"] = os.path.join(directory, "huge-picture.zel")
    write_package(paths["huge-picture.zel"], [("a", ["a\\t.png"])], {"a\\t.png": huge_png()})
    paths["bomb.zel"] = os.path.join(directory, "bomb.zel")
    write_bomb(paths["bomb.zel"])
    return paths
