"""Small builder of uncompressed TIFF files with known stored samples, for
the TIFF integration tests (libtiff's tools then recompress or tile them)."""

import struct


def pack_row(samples, bits):
    """Packs a row of sample values, most significant bit first."""
    if bits == 8:
        return bytes(samples)
    if bits == 16:
        return struct.pack("<%dH" % len(samples), *samples)
    if bits == 32:
        return struct.pack("<%df" % len(samples), *samples)
    out, acc, n = bytearray(), 0, 0
    for v in samples:
        acc = (acc << bits) | v
        n += bits
        while n >= 8:
            n -= 8
            out.append((acc >> n) & 0xFF)
    if n:
        out.append((acc << (8 - n)) & 0xFF)
    return bytes(out)


def write_tiff(path, width, height, rows, bits, spp=1, photometric=1, extra=None,
               colormap=None, sample_format=1, extra_tags=()):
    """rows: per row a flat list of samples (spp per pixel)."""
    data = b"".join(pack_row(r, bits) for r in rows)
    tags = [
        (256, 4, [width]), (257, 4, [height]), (258, 3, [bits] * spp), (259, 3, [1]),
        (262, 3, [photometric]), (273, 4, [0]), (277, 3, [spp]), (278, 4, [height]),
        (279, 4, [len(data)]), (284, 3, [1]),
    ]
    if colormap:
        tags.append((320, 3, colormap))
    if extra is not None:
        tags.append((338, 3, extra))
    if sample_format != 1:
        tags.append((339, 3, [sample_format] * spp))
    tags.extend(extra_tags)
    tags.sort()
    header = 8
    ifd_size = 2 + 12 * len(tags) + 4
    blob_at = header + ifd_size
    blobs = bytearray()
    entries = []
    sizes = {3: 2, 4: 4, 2: 1}
    for tag, typ, values in tags:
        fmt = {3: "H", 4: "I", 2: "B"}[typ]
        raw = struct.pack("<%d%s" % (len(values), fmt), *values)
        entries.append([tag, typ, len(values), raw])
    data_at = blob_at + sum(len(e[3]) + (len(e[3]) & 1) for e in entries if len(e[3]) > 4)
    out = bytearray(b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
    for tag, typ, count, raw in entries:
        if tag == 273:
            raw = struct.pack("<I", data_at)
        if len(raw) <= 4:
            out += struct.pack("<HHI", tag, typ, count) + raw.ljust(4, b"\0")
        else:
            out += struct.pack("<HHII", tag, typ, count, blob_at + len(blobs))
            blobs += raw + (b"\0" if len(raw) & 1 else b"")
    out += struct.pack("<I", 0) + blobs + data
    with open(path, "wb") as f:
        f.write(out)
    del sizes
