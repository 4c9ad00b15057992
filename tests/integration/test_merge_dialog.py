"""zel merge --gui: the Merge command as the context menu runs it, with a
stand-in zenity on PATH that records the save dialog it is asked for and
answers a path (or cancels), and a stand-in xdg-open that records the file
it is asked to open."""

import json
import os
import shutil
import stat
import subprocess
import tempfile
import unittest
import zipfile

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))
EXAMPLE = os.path.join(os.environ.get("ZEL_SOURCE_DIR", "."), "examples", "example.zel")

ZENITY = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["ZEL_TEST_DIALOGS"], "a") as f:
    f.write(json.dumps(sys.argv[1:]) + "\\n")
answer = os.environ.get("ZEL_TEST_ANSWER", "")
if "--file-selection" in sys.argv and answer:
    print(answer)
    sys.exit(0)
sys.exit(1 if "--file-selection" in sys.argv else 0)
"""
XDG_OPEN = """#!/bin/sh
printf '%s' "$1" > "$ZEL_TEST_OPENED"
"""


class MergeDialogTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-merge-gui-")
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        for name, text in (("zenity", ZENITY), ("xdg-open", XDG_OPEN)):
            with open(os.path.join(bin_dir, name), "w") as f:
                f.write(text)
            os.chmod(os.path.join(bin_dir, name), stat.S_IRWXU)
        self.work = os.path.join(self.dir, "my folder")
        os.mkdir(self.work)
        for name in ("a.zel", "-b.zel"):
            shutil.copy(EXAMPLE, os.path.join(self.work, name))
        self.dialogs = os.path.join(self.dir, "dialogs.jsonl")
        self.opened = os.path.join(self.dir, "opened.txt")
        self.env = {k: v for k, v in os.environ.items() if k not in ("XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION")}
        self.env.update(PATH=bin_dir + ":/usr/bin:/bin", ZEL_TEST_DIALOGS=self.dialogs, ZEL_TEST_OPENED=self.opened)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def merge(self, answer):
        env = dict(self.env, ZEL_TEST_ANSWER=answer)
        return subprocess.run([ZEL, "merge", "--gui", "--", "a.zel", "-b.zel"], cwd=self.work, capture_output=True,
                              text=True, env=env, timeout=60)

    def dialog_calls(self):
        with open(self.dialogs) as f:
            return [json.loads(line) for line in f]

    def test_proposes_merge_zel_beside_the_first_package_and_opens_the_result(self):
        output = os.path.join(self.work, "out.zel")
        r = self.merge(output)
        self.assertEqual(r.returncode, 0, r.stderr)
        [save] = self.dialog_calls()
        self.assertIn("--save", save)
        self.assertIn("--filename=" + os.path.join(self.work, "merge.zel"), save)
        self.assertIn("--title=Merge ZEL Packages", save)
        with zipfile.ZipFile(output) as z:
            self.assertIn("manifest.xml", z.namelist())
        with open(self.opened) as f:
            self.assertEqual(f.read(), output)

    def test_a_cancelled_dialog_writes_nothing(self):
        r = self.merge("")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(self.work)), ["-b.zel", "a.zel"])

    def test_merging_into_an_input_is_a_dialog_message(self):
        r = self.merge(os.path.join(self.work, "a.zel"))
        self.assertEqual(r.returncode, 1)
        calls = self.dialog_calls()
        self.assertEqual(len(calls), 2)
        self.assertIn("--warning", calls[1])
        self.assertTrue(any(a.startswith("--text=A package cannot be merged into itself") for a in calls[1]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
