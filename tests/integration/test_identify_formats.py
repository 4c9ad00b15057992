"""zel image info on the formats this build identifies without decoding:
it names the format and 0 frames. A JPEG whose first segment is 4527
bytes long is not taken for FLIC."""

import os
import shutil
import subprocess
import tempfile
import unittest

ZEL = os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel")
IM = "/usr/bin/convert-im6.q16"


def zel(*args):
    return subprocess.run([ZEL, *args], capture_output=True, text=True, timeout=60)


def raster_edit(kind):
    trailer = bytearray(344)
    trailer[8:16] = bytes([0x1A, 0x1A, 0x55, 0x64, 0x73, 0x82, 0x43, 0x4A])
    trailer[26] = kind
    return bytes(100) + bytes(trailer)


class IdentifyFormatsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-identify-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_formats_identified_without_frames(self):
        files = {
            "FLI": self.write("a.fli", (300).to_bytes(4, "little") + b"\x11\xaf" + bytes(294)),
            "IG4": self.write("a.ig4", raster_edit(5)),
            "RLC": self.write("a.rlc", raster_edit(2)),
        }
        if os.path.exists(IM):
            files["PICT"] = os.path.join(self.dir, "a.pict")
            files["CALS"] = os.path.join(self.dir, "a.cals")
            subprocess.run([IM, "-size", "6x4", "xc:red", files["PICT"]], check=True)
            subprocess.run([IM, "-size", "6x4", "xc:white", "-monochrome", files["CALS"]], check=True)
        for fmt, path in files.items():
            with self.subTest(fmt=fmt):
                r = zel("image", "info", path)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn("format:       " + fmt, r.stdout)
                self.assertIn("frames:       0", r.stdout)

    def test_jpeg_with_a_4527_byte_segment_is_not_flic(self):
        path = self.write("a.jpg", b"\xff\xd8\xff\xe0" + (4527).to_bytes(2, "big") + bytes(5000))
        r = zel("image", "info", path)
        self.assertNotIn("FLI", r.stdout)


if __name__ == "__main__":
    unittest.main()
