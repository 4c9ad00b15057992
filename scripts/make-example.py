#!/usr/bin/env python3
"""Writes examples/example.zel: a small ZEL package with a manifest and one
sheet section that has a descriptor and a PNG thumbnail.

usage: scripts/make-example.py [OUTPUT]
"""

import io
import os
import struct
import sys
import zipfile
import zlib

SECTION = "com.kestrane.zel.eFolio_Sheet1"
EFOLIO_INTERFACE = "4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860"


def png(width, height, pixel):
    """An RGB PNG of one colour per pixel, from pixel(x, y) -> (r, g, b)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def thumbnail():
    # A blue sheet with a white border and a red diagonal.
    def pixel(x, y):
        if x in (0, 31) or y in (0, 23):
            return (255, 255, 255)
        if abs(x * 24 - y * 32) < 24:
            return (200, 30, 30)
        return (40, 90, 170)
    return png(32, 24, pixel)


MANIFEST = (
    '<zel:Manifest xmlns:zel="ZEL-Manifest:6.0" version="6.0" '
    'objectId="Ex4mpleExampleExample0A">'
    '<zel:Interfaces><zel:Interface objectId="%s" name="eFolio" '
    'href="https://viewer.kestrane.example/zel"/></zel:Interfaces>'
    '<zel:Properties><zel:Property name="SourceProductName" value="make-example.py"/>'
    '</zel:Properties>'
    '<zel:Sections><zel:Section type="com.kestrane.zel.eFolio" name="%s" title="Sheet 1">'
    '<zel:Source/><zel:Toc>'
    '<zel:Resource role="descriptor" mime="text/xml" href="%s\\descriptor.xml"/>'
    '<zel:Resource role="thumbnail" mime="image/png" href="%s\\thumb.png"/>'
    '</zel:Toc></zel:Section></zel:Sections></zel:Manifest>'
) % (EFOLIO_INTERFACE, SECTION, SECTION, SECTION)

DESCRIPTOR = (
    '<eFolio:Page xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" objectId="Sheet1Object" '
    'name="Sheet 1" plotOrder="1">'
    '<eFolio:Paper units="mm" width="297" height="210" color="255 255 255"/>'
    '<eFolio:Resources><eFolio:Resource role="thumbnail" mime="image/png" '
    'href="%s\\thumb.png" title="Thumbnail"/></eFolio:Resources></eFolio:Page>'
) % SECTION


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "examples", "example.zel")
    data = io.BytesIO()
    data.write(b"(ZEL V06.00)")
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("manifest.xml", MANIFEST)
        archive.writestr(SECTION + "\\descriptor.xml", DESCRIPTOR)
        archive.writestr(SECTION + "\\thumb.png", thumbnail())
    with open(out, "wb") as f:
        f.write(data.getvalue())


if __name__ == "__main__":
    main()
