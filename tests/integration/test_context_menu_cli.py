"""zel menu --json on real files: what the context menu offers for each
kind of selection, with file types as xdg-mime reports them and print
commands as CUPS's conversion files list them."""

import glob
import json
import os
import shutil
import subprocess
import tempfile
import unittest

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))

MAIL = [(0, 12), (1, None)]
PUBLISH = [(0, None), (1, 50), (2, 51), (3, None)]


def cups_prints(mime_type):
    """Whether a CUPS conversion starts from this type, read independently."""
    major = mime_type.split("/")[0] + "/*"
    for path in glob.glob("/usr/share/cups/mime/*.convs") + glob.glob("/etc/cups/*.convs"):
        with open(path, errors="replace") as f:
            for line in f:
                words = line.split()
                if words and not words[0].startswith("#") and words[0] in (mime_type, major):
                    return True
    return False


class ContextMenuCliTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-menu-")
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        os.mkdir(os.path.join(self.dir, "folder"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        p = os.path.join(self.dir, name)
        if name != "folder" and not os.path.exists(p):
            # Text for text types; bytes elsewhere, so that a type found
            # by content agrees with the one found by extension.
            with open(p, "wb") as f:
                f.write(b"hello\n" if name.endswith(".txt") else bytes(range(256)))
        return p

    def menu(self, *names):
        r = subprocess.run([ZEL, "menu", "--json", *[self.path(n) for n in names]], capture_output=True,
                           text=True, env=self.env, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    @staticmethod
    def entries(doc):
        return [(i["position"], None if i.get("separator") else i["offset"]) for i in doc["items"]]

    def test_selections_offer_what_their_class_allows(self):
        cases = [
            (("a.zel", "b.zel"), MAIL),
            (("a.zel", "b.zel", "folder"), []),
            (("d.krd",), PUBLISH),
            (("UPPER.ZEL",), MAIL),
            (("a.zel", "folder"), []),
            (("folder", "d.krd"), PUBLISH),
        ]
        for names, expected in cases:
            with self.subTest(names=names):
                doc = self.menu(*names)
                self.assertEqual(doc["result"], 100)
                self.assertEqual(self.entries(doc), expected)

    def test_texts_help_and_pictures(self):
        doc = self.menu("a.zel", "b.zel")
        self.assertEqual(doc["items"][0]["text"], "Send ZEL Packages by Mail")
        self.assertEqual(doc["items"][0]["help"], "Sends the selected ZEL packages as mail attachments.")
        doc = self.menu("d.krd")
        self.assertEqual(doc["items"][1]["picture"], {"width": 16, "height": 16})
        self.assertEqual(doc["items"][2]["help"], "Publishes the selected document as a ZEL package and mails it.")

    def test_file_types_follow_the_desktop(self):
        printable_seen = other_seen = False
        for name in ("t.txt", "p.png", "s.mp3", "z.zip", "x.unknownext"):
            p = self.path(name)
            mime = subprocess.run(["xdg-mime", "query", "filetype", p], capture_output=True, text=True,
                                  env=self.env).stdout.strip()
            printable = bool(mime) and cups_prints(mime)
            printable_seen |= printable
            other_seen |= not printable
            with self.subTest(name=name, mime=mime):
                doc = self.menu(name)
                self.assertEqual(doc["files"][0]["class"], 2 if printable else 1)
                self.assertEqual(self.entries(doc), PUBLISH if printable else [])
        self.assertTrue(other_seen)
        if printable_seen:
            # Two printable files: publishing needs exactly one.
            self.assertEqual(self.entries(self.menu("t.txt", "p.png")), [])

    def test_a_selection_without_files_is_a_usage_error(self):
        r = subprocess.run([ZEL, "menu"], capture_output=True, text=True, env=self.env)
        self.assertEqual(r.returncode, 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
