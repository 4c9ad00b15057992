#pragma once
// The script that makes GIF files with independent encoders (Pillow,
// ImageMagick, gifsicle, giflib's gifbuild) at test time, and what the
// first image of each holds as giflib's gifbuild -d dumps it.

namespace GifTest {

// Run as: python3 - DIR. Writes DIR/NAME.gif and DIR/NAME.expect: a line
// "WIDTH HEIGHT ENTRIES", then the palette in use (ENTRIES triples) and
// the indices, top row first. Names are listed in DIR/samples.txt.
inline constexpr const char* kSampleScript = R"PY(
import os, random, shutil, subprocess, sys
from PIL import Image

out = sys.argv[1]
chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
names = []
random.seed(11)

def picture(w, h, colours):
    im = Image.new("P", (w, h))
    im.putpalette([random.randrange(256) for _ in range(3 * colours)])
    im.putdata([random.randrange(colours) for _ in range(w * h)])
    return im

def first_image(dump):
    lines = dump.splitlines()
    screen, local, rows, size = [], None, [], None
    i = 0
    def read_map(i, into):
        while not lines[i].startswith("end"):
            parts = lines[i].split()
            if parts and parts[0] == "rgb":
                into.append((int(parts[1]), int(parts[2]), int(parts[3])))
            i += 1
        return i
    while i < len(lines):
        line = lines[i]
        if line == "screen map":
            i = read_map(i + 1, screen)
        elif line == "image map":
            local = []
            i = read_map(i + 1, local)
        elif line.startswith("image bits"):
            w, h = int(line.split()[2]), int(line.split()[4])
            rows = lines[i + 1:i + 1 + h]
            size = (w, h)
            break
        i += 1
    table = local if local is not None else screen
    if not table:
        table = [(v, v, v) for v in range(256)]
    return size, table, bytes(chars.index(c) for row in rows for c in row)

def record(name):
    dump = subprocess.run(["gifbuild", "-d", "-t", chars, os.path.join(out, name + ".gif")],
                          capture_output=True, text=True, check=True).stdout
    (w, h), table, indices = first_image(dump)
    with open(os.path.join(out, name + ".expect"), "wb") as f:
        f.write(b"%d %d %d\n" % (w, h, len(table)) + bytes(c for t in table for c in t) + indices)
    names.append(name)

def path(name):
    return os.path.join(out, name + ".gif")

# Pillow: interlaced by default from 16 rows on, and not below.
for name, size in (("pil_small", (9, 5)), ("pil_tall", (13, 37))):
    picture(*size, 20).save(path(name))
    record(name)

im6 = "/usr/bin/convert-im6.q16"
if os.path.exists(im6):
    subprocess.run([im6, "-size", "23x19", "plasma:", "-colors", "30", "-interlace", "GIF", path("im_interlaced")],
                   check=True)
    record("im_interlaced")
    frames = []
    for k, size in enumerate(((11, 7), (5, 4))):
        picture(*size, 8).save(os.path.join(out, "frame%d.png" % k))
        frames.append(os.path.join(out, "frame%d.png" % k))
    subprocess.run([im6, "-delay", "10"] + frames + [path("im_animated")], check=True)
    record("im_animated")

if shutil.which("gifsicle"):
    picture(17, 12, 40).save(path("plain"), interlace=False)
    subprocess.run(["gifsicle", "-i", path("plain"), "-o", path("gifsicle_i")], check=True)
    record("gifsicle_i")

def build(name, text, drop_screen_map=False):
    with open(os.path.join(out, name + ".txt"), "w") as f:
        f.write(text)
    data = subprocess.run(["gifbuild", os.path.join(out, name + ".txt")], capture_output=True,
                          check=True).stdout
    if drop_screen_map:  # gifbuild needs a map for its pixel keys; take it out again
        table = 3 << ((data[10] & 7) + 1)
        data = data[:10] + bytes([data[10] & 0x7F]) + data[11:13] + data[13 + table:]
    with open(path(name), "wb") as f:
        f.write(data)
    record(name)

def gif_text(screen_map, image_map, width, height, screen=(6, 5), interlaced=False):
    rows = ["".join(chars[(x + 2 * y) % 4] for x in range(width)) for y in range(height)]
    def table(entries):
        return "".join("\trgb %03d %03d %03d is %d\n" % (e + (i,)) for i, e in enumerate(entries)) + "end\n"
    return ("screen width %d\nscreen height %d\nscreen colors 4\nscreen background 0\npixel aspect byte 0\n\n"
            % screen + ("screen map\n" + table(screen_map) if screen_map else "")
            + "\nimage # 1\nimage left 1\nimage top 1\n" + ("image interlaced\n" if interlaced else "")
            + ("image map\n" + table(image_map) if image_map else "")
            + "image bits %d by %d\n" % (width, height) + "\n".join(rows) + "\n")

if shutil.which("gifbuild"):
    colours = [(10, 20, 30), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
    others = [(1, 2, 3), (4, 5, 6), (7, 8, 9), (250, 251, 252)]
    build("gifbuild_local", gif_text(colours, others, 4, 3, interlaced=True))
    build("gifbuild_notable", gif_text(colours, None, 5, 4), drop_screen_map=True)
    build("gifbuild_small", gif_text(colours, None, 2, 2, screen=(30, 20)))

with open(os.path.join(out, "samples.txt"), "w") as f:
    f.write("\n".join(names) + "\n")
)PY";

}  // namespace GifTest
