#!/usr/bin/env python3
"""Writes a Windows resource script (.rc) from one of our resource files.

  resource_rc.py shell SOURCE.txt OUT.rc   texts and pictures (resources/README.md)
  resource_rc.py codecs SOURCE.txt OUT.rc  the codecs' "<id> <text>" lines

Pictures become 24-bit BMP files beside OUT.rc. Texts are written as wide
strings with every character outside printable ASCII escaped, so the
script does not depend on the resource compiler's code page.
"""
import os
import struct
import sys


def fail(message):
    sys.stderr.write("resource_rc: %s\n" % message)
    sys.exit(1)


def rc_string(text):
    out = []
    for unit in struct.unpack("<%dH" % (len(text.encode("utf-16-le")) // 2), text.encode("utf-16-le")):
        c = chr(unit)
        if c == '"':
            out.append('""')
        elif c == "\\":
            out.append("\\\\")
        elif 0x20 <= unit < 0x7F and not (out and out[-1].startswith("\\x") and c in "0123456789abcdefABCDEF"):
            out.append(c)
        else:
            out.append("\\x%04x" % unit)
    return 'L"' + "".join(out) + '"'


def parse_shell(text):
    strings, bitmaps = {}, {}
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word == "string":
            number, _, quoted = rest.strip().partition(" ")
            quoted = quoted.strip()
            if not (quoted.startswith('"') and quoted.endswith('"')):
                fail("line %d: a text is quoted" % i)
            body, value, j = quoted[1:-1], [], 0
            while j < len(body):
                if body[j] == "\\":
                    j += 1
                    value.append({'"': '"', "\\": "\\", "n": "\n", "t": "\t"}[body[j]])
                else:
                    value.append(body[j])
                j += 1
            strings[int(number)] = "".join(value)
        elif word == "bitmap":
            number, width, height = (int(v) for v in rest.split())
            keys, rows = {}, []
            while True:
                if i >= len(lines):
                    fail("bitmap %d without 'end'" % number)
                body = lines[i].strip()
                i += 1
                if body == "end":
                    break
                kind, _, value = body.partition(" ")
                if kind == "colour":
                    key, rgb = value.split()
                    keys[key] = int(rgb, 16)
                elif kind == "row":
                    rows.append([keys[k] for k in value.strip()])
            if len(rows) != height or any(len(r) != width for r in rows):
                fail("bitmap %d is not %dx%d" % (number, width, height))
            bitmaps[number] = (width, height, rows)
        else:
            fail("line %d: unknown entry '%s'" % (i, word))
    return strings, bitmaps


def parse_codecs(text):
    strings = {}
    for line in text.split("\n"):
        line = line.rstrip("\r")
        if not line or line.startswith("#"):
            continue
        number, _, value = line.partition(" ")
        if number.lstrip("-").isdigit() and 0 <= int(number) <= 65535:
            strings[int(number)] = value
    return strings


def write_bmp(path, width, height, rows):
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):  # bottom row first
        line = bytearray()
        for rgb in row:
            line += bytes((rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)))
        out.write(header + pixels)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("shell", "codecs"):
        sys.stderr.write(__doc__)
        sys.exit(2)
    kind, source, target = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    strings, bitmaps = (parse_shell(text) if kind == "shell" else (parse_codecs(text), {}))
    folder = os.path.dirname(os.path.abspath(target))
    base = os.path.splitext(os.path.basename(target))[0]
    out = ["// Made by tools/windows/resource_rc.py from %s; do not edit." % os.path.basename(source), ""]
    if strings:
        out.append("STRINGTABLE")
        out.append("BEGIN")
        for number in sorted(strings):
            out.append("  %d, %s" % (number, rc_string(strings[number])))
        out.append("END")
        out.append("")
    for number in sorted(bitmaps):
        name = "%s_%d.bmp" % (base, number)
        write_bmp(os.path.join(folder, name), *bitmaps[number])
        out.append('%d BITMAP "%s"' % (number, name))
    with open(target, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
