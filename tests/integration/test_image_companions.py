"""World files travel between zel and GDAL, and a placement that cannot be
written leaves nothing behind.

gdal_translate writes a georeferenced TIFF (-a_ullr) and BMP and PNG copies
with GDAL's own world files (NAME.wld); `zel image info` must read those with
the origin and pixel size gdalinfo reports. `zel image convert` carries the
placement of the TIFF to BMP, PCX and PNG outputs, and gdalinfo must read
ours back the same (GDAL has no PCX driver: the PCX's world file is carried
on by a second convert to PNG). --no-companions writes none. A companion
that cannot be written (a read-only folder, a directory in its place) fails
the convert and leaves neither the picture nor any companion.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
W, H = 64, 48
# Upper-left corner and ground size of a pixel, as GDAL takes them.
LEFT, TOP, PIXEL = 500000.0, 4100000.0, 10.0
WORLD_EXTENSIONS = {"bmp": "bpw", "pcx": "pxw", "png": "pgw", "jpg": "jgw", "tif": "tfw"}


def run(*cmd, **kw):
    return subprocess.run(list(cmd), check=True, capture_output=True, text=True, timeout=120, **kw)


def zel(*args, **kw):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=120, **kw)


def gdal_placement(path):
    """(origin x, origin y, pixel x, pixel y) of the upper-left corner, as gdalinfo reports it."""
    info = run("gdalinfo", path).stdout
    origin = re.search(r"Origin = \(([-0-9.e]+),([-0-9.e]+)\)", info)
    pixel = re.search(r"Pixel Size = \(([-0-9.e]+),([-0-9.e]+)\)", info)
    if not origin or not pixel:
        raise AssertionError("gdalinfo found no placement for %s:\n%s" % (path, info))
    return tuple(float(v) for v in origin.groups() + pixel.groups())


def zel_placement(path):
    """(origin x, origin y, pixel x, pixel y) of the lower-left corner from zel image info."""
    text = zel("image", "info", path).stdout
    m = re.search(r"origin ([-0-9.e]+), ([-0-9.e]+); pixel ([-0-9.e]+) x ([-0-9.e]+)", text)
    if not m:
        raise AssertionError("zel image info shows no placement for %s:\n%s" % (path, text))
    return tuple(float(v) for v in m.groups())


class ImageCompanions(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-companions-")
        self.png = self.path("src.png")
        Image.new("RGB", (W, H), (200, 30, 90)).save(self.png)
        self.geo = self.path("geo.tif")
        run("gdal_translate", "-q", "-ot", "Byte", "-a_srs", "EPSG:32633", "-a_ullr", str(LEFT), str(TOP),
            str(LEFT + W * PIXEL), str(TOP - H * PIXEL), self.png, self.geo)
        # A palette copy for PCX output, placed the same way.
        self.palette = self.path("palette.png")
        Image.new("RGB", (W, H), (200, 30, 90)).quantize(colors=16).save(self.palette)
        self.geo_palette = self.path("geo-palette.tif")
        run("gdal_translate", "-q", "-a_srs", "EPSG:32633", "-a_ullr", str(LEFT), str(TOP),
            str(LEFT + W * PIXEL), str(TOP - H * PIXEL), self.palette, self.geo_palette)

        # A PNG with a world file beside it: TIFF outputs keep GeoTIFF keys
        # inside, but a world file's placement goes to a world file.
        self.placed = self.path("placed.png")
        run(ZEL, "image", "convert", self.geo, self.placed)

    def source_for(self, fmt):
        return {"pcx": self.geo_palette, "tif": self.placed}.get(fmt, self.geo)

    def tearDown(self):
        for root, dirs, _ in os.walk(self.dir):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o700)
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def assert_same_placement(self, gdal_upper_left, zel_lower_left):
        x, y, px, py = gdal_upper_left
        zx, zy, zux, zuy = zel_lower_left
        self.assertAlmostEqual(zx, x, places=6)
        self.assertAlmostEqual(zy, y + py * H, places=6)  # py is negative: down from the top
        self.assertAlmostEqual(zux, abs(px), places=9)
        self.assertAlmostEqual(zuy, abs(py), places=9)

    def test_gdal_world_files_are_read_with_gdals_placement(self):
        for fmt, driver in (("bmp", "BMP"), ("png", "PNG")):
            with self.subTest(fmt):
                folder = self.path(fmt)
                os.mkdir(folder)
                image = os.path.join(folder, "g." + fmt)
                run("gdal_translate", "-q", "-of", driver, "-co", "WORLDFILE=YES", self.geo, image)
                self.assertTrue(os.path.exists(os.path.join(folder, "g.wld")))
                self.assert_same_placement(gdal_placement(image), zel_placement(image))

    def test_our_world_files_are_read_back_by_gdal(self):
        want = gdal_placement(self.geo)
        self.assertEqual(want, (LEFT, TOP, PIXEL, -PIXEL))
        for fmt in ("bmp", "png", "pcx"):
            with self.subTest(fmt):
                out = self.path("out." + fmt)
                source = self.geo_palette if fmt == "pcx" else self.geo
                result = zel("image", "convert", source, out)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(os.path.exists(self.path("out." + WORLD_EXTENSIONS[fmt])))
                self.assert_same_placement(want, zel_placement(out))
                readable = out
                if fmt == "pcx":
                    # The PCX's own companion reaches a further output.
                    readable = self.path("from-pcx.png")
                    result = zel("image", "convert", out, readable)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertTrue(os.path.exists(self.path("from-pcx.pgw")))
                self.assertEqual(gdal_placement(readable), want)

    def test_a_scaled_output_keeps_its_ground(self):
        out = self.path("half.png")
        self.assertEqual(zel("image", "convert", "--scale", "0.5", self.geo, out).returncode, 0)
        x, y, px, py = gdal_placement(out)
        self.assertEqual((x, y), (LEFT, TOP))
        self.assertAlmostEqual(px, 2 * PIXEL)
        self.assertAlmostEqual(py, -2 * PIXEL)

    def test_no_companions_writes_none(self):
        for fmt in ("bmp", "png", "jpg"):
            with self.subTest(fmt):
                out = self.path("bare-%s.%s" % (fmt, fmt))
                self.assertEqual(zel("image", "convert", "--no-companions", self.geo, out).returncode, 0)
                self.assertEqual([n for n in os.listdir(self.dir) if n.startswith("bare-" + fmt)], ["bare-%s.%s" % (fmt, fmt)])

    def assert_nothing_left(self, folder, before):
        self.assertEqual(sorted(os.listdir(folder)), before)

    def test_a_companion_that_cannot_be_written_leaves_nothing(self):
        for fmt in ("bmp", "pcx", "png", "jpg", "tif"):
            with self.subTest(fmt, obstacle="directory"):
                folder = self.path("blocked-" + fmt)
                os.mkdir(folder)
                # A directory, with something in it, where the world file goes.
                obstacle = os.path.join(folder, "out." + WORLD_EXTENSIONS[fmt])
                os.mkdir(obstacle)
                open(os.path.join(obstacle, "keep"), "w").close()
                before = sorted(os.listdir(folder))
                source = self.source_for(fmt)
                result = zel("image", "convert", source, os.path.join(folder, "out." + fmt))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("out." + WORLD_EXTENSIONS[fmt], result.stderr)
                self.assert_nothing_left(folder, before)
            with self.subTest(fmt, obstacle="read-only folder"):
                folder = self.path("read-only-" + fmt)
                os.mkdir(folder)
                os.chmod(folder, 0o555)
                source = self.source_for(fmt)
                command = [ZEL, "image", "convert", source, os.path.join(folder, "out." + fmt)]
                if os.geteuid() == 0:
                    # Root writes anywhere: run as nobody, who reads the inputs.
                    os.chmod(self.dir, 0o755)
                    for name in os.listdir(self.dir):
                        if os.path.isfile(self.path(name)):
                            os.chmod(self.path(name), 0o644)
                    command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
                result = subprocess.run(command, capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    unittest.main()
