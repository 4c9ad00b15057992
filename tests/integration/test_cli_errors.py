"""zel reports failures in words and with a failing exit status: a lost
standard output, images too large to handle, bad options."""

import io
import os
import struct
import subprocess
import tempfile
import unittest
import zlib

from PIL import Image

import test_merge_packages as packages

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))


def zel(*args, stdout=subprocess.PIPE):
    return subprocess.run([ZEL, *args], stdout=stdout, stderr=subprocess.PIPE, timeout=60)


class CliErrors(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.png = self.path("in.png")
        Image.new("RGB", (4, 3), (10, 20, 30)).save(self.png)

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_lost_standard_output_fails_every_command(self):
        first, second = self.path("a.zel"), self.path("b.zel")
        packages.first_input(first)
        packages.second_input(second)
        cases = [
            ["--help"],
            ["info", first],
            ["extract", first, "manifest.xml"],
            ["merge", "--json", "--quiet", "-o", self.path("m.zel"), first, second],
            ["image", "--help"],
            ["image", "info", self.png],
            ["image", "convert", "--help"],
        ]
        for args in cases:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                result = zel(*args, stdout=full)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.decode().count("zel: standard output: write failed"), 1,
                                 result.stderr)

    def test_package_failures_name_the_file_and_say_why(self):
        good = self.path("a.zel")
        packages.first_input(good)
        junk = self.path("junk.zel")
        with open(junk, "wb") as f:
            f.write(b"no archive here" * 10)
        missing = self.path("missing.zel")
        nowhere = os.path.join(self.dir, "no", "out.zel")
        cases = [
            (["info", missing], "zel: %s: " % missing, "No such file or directory"),
            (["info", self.dir], "zel: %s: " % self.dir, "is a directory"),
            (["list", junk], "zel: %s: " % junk, "Bad zip file: "),
            (["extract", good, "none.txt"], "zel: %s: " % good, "no entry 'none.txt' in " + good),
            (["merge", "--quiet", "-o", nowhere, good], "zel: %s: " % nowhere, "No such file or directory"),
            (["test", missing], "zel: %s: " % missing, "No such file or directory"),
        ]
        for args, start, reason in cases:
            with self.subTest(args=args):
                result = zel(*args)
                self.assertEqual(result.returncode, 1, result.stderr)
                text = result.stderr.decode()
                self.assertTrue(text.startswith(start), text)
                self.assertIn(reason, text)
                self.assertEqual(text.count("\n"), 1, text)
                for internal in ("Internal zip library", "Requested archive", "unzLocal"):
                    self.assertNotIn(internal, text)

    def test_thumbnailer_misuse_prints_one_usage_line(self):
        thumbnailer = os.path.join(os.path.dirname(ZEL), "zel-thumbnailer")
        for args in ([], ["-s"], ["-s", "64", "only-input"], ["--bogus"]):
            with self.subTest(args=args):
                result = subprocess.run([thumbnailer, *args], capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 2)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertTrue(lines[1].startswith("usage: zel-thumbnailer "), lines)

    def test_oversized_images_are_refused_in_words(self):
        def png_chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        big_png = (b"\x89PNG\r\n\x1a\n"
                   + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 60000, 60000, 8, 2, 0, 0, 0))
                   + png_chunk(b"IDAT", zlib.compress(b"\0" * 1000)) + png_chunk(b"IEND", b""))
        big_bmp = (b"BM" + struct.pack("<IHHI", 54, 0, 0, 54)
                   + struct.pack("<iiiHHIIiiII", 40, 60000, 60000, 1, 24, 0, 0, 2835, 2835, 0, 0))
        jpeg = io.BytesIO()
        Image.new("RGB", (16, 16), (200, 10, 10)).save(jpeg, "JPEG")
        big_jpeg = bytearray(jpeg.getvalue())
        struct.pack_into(">HH", big_jpeg, big_jpeg.find(b"\xff\xc0") + 5, 65500, 65500)
        cases = [("big.png", big_png, []), ("big.bmp", big_bmp, []), ("big.jpg", bytes(big_jpeg), []),
                 ("in.png", None, ["--scale", "1e9"])]
        for name, content, options in cases:
            for output in ("o.png", "o.tif"):
                with self.subTest(input=name, output=output, options=options):
                    if content is not None:
                        with open(self.path(name), "wb") as f:
                            f.write(content)
                    result = zel("image", "convert", self.path(name), self.path(output), *options)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr.decode(),
                                     "zel: %s: the image is too large to process\n" % self.path(name))

    def test_info_and_convert_read_lzw_tiffs_alike(self):
        tif = self.path("lzw.tif")
        Image.new("RGB", (5, 4), (1, 2, 3)).save(tif, compression="tiff_lzw")
        for mode, status in ((None, 0), ("0", 1), ("1", 0), ("2", 0)):
            options = [] if mode is None else ["--tiff-lzw", mode]
            with self.subTest(mode=mode):
                info = zel("image", "info", *options, tif)
                convert = zel("image", "convert", *options, tif, self.path("o.png"))
                self.assertEqual((info.returncode, convert.returncode), (status, status), info.stderr)
                if status == 0:
                    self.assertIn(b"size:         5 x 4", info.stdout)

    def test_jpeg_quality_defaults_to_the_documented_100(self):
        source = self.path("noise.png")
        Image.frombytes("RGB", (32, 32), bytes((i * 7919) % 251 for i in range(32 * 32 * 3))).save(source)
        outputs = {}
        for name, options in (("default", []), ("100", ["--quality", "100"]), ("75", ["--quality", "75"])):
            target = self.path(name + ".jpg")
            self.assertEqual(zel("image", "convert", source, target, *options).returncode, 0)
            with open(target, "rb") as f:
                outputs[name] = f.read()
        self.assertEqual(outputs["default"], outputs["100"])
        self.assertNotEqual(outputs["default"], outputs["75"])
        self.assertIn(b"default 100", zel("image", "convert", "--help").stdout)

    def test_info_lists_only_filled_correlations(self):
        gif = self.path("in.gif")
        Image.new("P", (6, 5), 3).save(gif)
        self.assertNotIn(b" file:", zel("image", "info", gif).stdout)
        with open(self.path("in.gfw"), "w") as f:
            f.write("2\n0\n0\n-2\n100\n200\n")
        lines = [l for l in zel("image", "info", gif).stdout.decode().splitlines() if " file:" in l]
        self.assertEqual(lines, ["  World file: origin 99, 191; pixel 2 x 2; rotation 0"])

    def test_damaged_gif_converts_to_every_palette_format(self):
        gif = self.path("c32.gif")
        image = Image.new("P", (40, 40))
        image.putpalette([(i * 8) % 256 for i in range(96)])
        image.putdata([(x * y) % 32 for y in range(40) for x in range(40)])
        image.save(gif)
        with open(gif, "rb") as f:
            damaged = f.read()[:521]
        with open(gif, "wb") as f:
            f.write(damaged)
        for extension in ("png", "bmp", "tga", "tif", "pcx"):
            with self.subTest(extension=extension):
                output = self.path("o." + extension)
                result = zel("image", "convert", "--allow-damaged", gif, output)
                self.assertEqual(result.returncode, 0, result.stderr)
                with Image.open(output) as written:
                    written.load()
                    self.assertEqual(written.size, (40, 40))
                    self.assertEqual(written.getpixel((0, 0)), 0)
                    self.assertEqual(written.getpixel((39, 39)), 255)  # where the data ran out

    def test_unreadable_input_reads_the_same_for_every_output(self):
        text = self.path("notes.txt")
        with open(text, "w") as f:
            f.write("not an image\n")
        for output in ("o.png", "o.tif"):
            with self.subTest(output=output):
                result = zel("image", "convert", text, self.path(output))
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(), "zel: %s: not an image in any format this build reads "
                                 "(or it cannot be opened)\n" % text)


if __name__ == "__main__":
    unittest.main()
