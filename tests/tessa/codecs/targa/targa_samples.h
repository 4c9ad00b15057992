#pragma once
// The script that makes Targa files with independent encoders (Pillow,
// ImageMagick, netpbm) at test time, with the pixels each should decode
// to.

namespace TargaTest {

// Run as: python3 - DIR. Writes DIR/NAME.tga and DIR/NAME.rgba (upright
// RGBA of the picture, preceded by a line "WIDTH HEIGHT") and lists the
// names in DIR/samples.txt. Encoders that are missing are left out.
inline constexpr const char* kSampleScript = R"PY(
import os, random, shutil, subprocess, sys
from PIL import Image

out = sys.argv[1]
names = []
random.seed(7)

def picture(w, h, mode):
    im = Image.new("RGBA", (w, h))
    im.putdata([(random.randrange(256), random.randrange(256), random.randrange(256),
                 random.randrange(256)) for _ in range(w * h)])
    if mode == "P":
        return im.convert("RGB").quantize(colors=20)
    return im.convert(mode)

def expect(name, im):
    rgba = im.convert("RGBA")
    with open(os.path.join(out, name + ".rgba"), "wb") as f:
        f.write(b"%d %d\n" % rgba.size + rgba.tobytes())
    names.append(name)

# Pillow: each mode, raw and run-length, both row orders.
for mode in ("L", "P", "RGB", "RGBA"):
    for rle in (False, True):
        for orientation in (-1, 1):
            name = "pil_%s_%s_%s" % (mode, "rle" if rle else "raw", "up" if orientation > 0 else "down")
            im = picture(13, 7, mode)
            if rle:  # runs as well as raw packets
                im.paste(im.crop((0, 0, 1, 1)).resize((9, 3)), (2, 2))
            path = os.path.join(out, name + ".tga")
            im.save(path, compression="tga_rle" if rle else None, orientation=orientation)
            expect(name, Image.open(path))

# ImageMagick: run-length, a 1x1 and the 4x2 run-length file without a
# footer. ImageMagick stores rows top first under a bottom-up descriptor,
# so the expected picture is what Pillow reads, which follows the
# descriptor.
im6 = "/usr/bin/convert-im6.q16"
if os.path.exists(im6):
    src = os.path.join(out, "src.png")
    for name, size, args in (("im_rle", (9, 6), ["-compress", "RLE"]), ("im_1x1", (1, 1), []),
                             ("im_4x2", (4, 2), ["-compress", "RLE"])):
        im = picture(*size, "RGB")
        if name == "im_4x2":
            im = Image.new("RGB", size, (255, 0, 0))
        im.save(src)
        tga = os.path.join(out, name + ".tga")
        subprocess.run([im6, src] + args + [tga], check=True)
        expect(name, Image.open(tga))

# netpbm's pamtotga in its variants.
if shutil.which("pamtotga"):
    for name, mode, args in (("pbm_cmap", "P", ["-cmap"]), ("pbm_mono", "L", ["-mono"]),
                             ("pbm_rgb", "RGB", ["-rgb"]), ("pbm_norle", "RGB", ["-rgb", "-norle"])):
        im = picture(11, 5, mode).convert("L" if mode == "L" else "RGB")
        src = os.path.join(out, name + (".pgm" if mode == "L" else ".ppm"))
        im.save(src)
        with open(os.path.join(out, name + ".tga"), "wb") as f:
            subprocess.run(["pamtotga"] + args + [src], stdout=f, stderr=subprocess.DEVNULL, check=True)
        expect(name, im)

with open(os.path.join(out, "samples.txt"), "w") as f:
    f.write("\n".join(names) + "\n")
)PY";

// Run as: python3 - DIR NAME...: decodes DIR/NAME.tga with Pillow and
// with ImageMagick (turned upright by the orientation it reports) into
// DIR/NAME.pil.rgba and DIR/NAME.im.rgba.
inline constexpr const char* kReadBackScript = R"PY(
import os, subprocess, sys
from PIL import Image
out = sys.argv[1]
for name in sys.argv[2:]:
    path = os.path.join(out, name + ".tga")
    with open(os.path.join(out, name + ".pil.rgba"), "wb") as f:
        f.write(Image.open(path).convert("RGBA").tobytes())
    subprocess.run(["/usr/bin/convert-im6.q16", path, "-auto-orient", "-depth", "8",
                    "rgba:" + os.path.join(out, name + ".im.rgba")], check=True)
)PY";

}  // namespace TargaTest
