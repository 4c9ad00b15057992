"""The file-manager actions as installed by cmake --install into a staging
prefix: the application entry passes desktop-file-validate, and the KDE
service menu, the application entry and the Nautilus scripts, run as
their file managers run them, hand zel the selected names unchanged."""

import configparser
import json
import os
import shlex
import shutil
import stat
import subprocess
import tempfile
import unittest
import urllib.parse

BUILD = os.environ.get("ZEL_BUILD_DIR", "build")
PREFIX = "/usr/local"
NAMES = ["with space.zel", "q\"uote's.zel", "-dash.zel", "new\nline.zel"]

# A stand-in for zel that records the arguments it is given.
RECORDER = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["ZEL_TEST_ARGS"], "w") as f:
    json.dump(sys.argv[1:], f)
"""
HOOK = """#!/bin/sh
printf '%s' "$1" > "$ZEL_TEST_MAILTO"
"""


def executable(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, stat.S_IRWXU)


def desktop_entry(path, group):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return parser[group]


def expand_exec(line, paths):
    """A desktop entry's Exec with %F as one argument per file, no shell."""
    out = []
    for word in shlex.split(line):
        out.extend(paths if word == "%F" else [word])
    return out


class DesktopActionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-desktop-")
        cls.stage = os.path.join(cls.dir, "stage")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", PREFIX], check=True, capture_output=True,
                       env=dict(os.environ, DESTDIR=cls.stage), timeout=120)
        cls.root = cls.stage + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="work-", dir=self.dir)
        for n in NAMES:
            with open(os.path.join(self.work, n), "wb") as f:
                f.write(b"(ZEL V06.11)")
        self.args = os.path.join(self.work, "..", os.path.basename(self.work) + ".args")
        self.recorder_bin = os.path.join(self.work + ".bin")
        executable(os.path.join(self.recorder_bin, "zel"), RECORDER)
        self.env = dict(os.environ, ZEL_TEST_ARGS=self.args, PATH=self.recorder_bin + ":/usr/bin:/bin")

    def recorded(self):
        with open(self.args) as f:
            return json.load(f)

    def test_application_entry_is_valid(self):
        entry = os.path.join(self.root, "share", "applications", "zel-mail.desktop")
        r = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(desktop_entry(entry, "Desktop Entry")["MimeType"], "application/x-zel;")

    def test_service_menu_and_application_entry_pass_names_unchanged(self):
        paths = [os.path.join(self.work, n) for n in NAMES]
        menu = os.path.join(self.root, "share", "kio", "servicemenus", "zel.desktop")
        app = os.path.join(self.root, "share", "applications", "zel-mail.desktop")
        cases = [
            (desktop_entry(menu, "Desktop Action mailPackages")["Exec"], "mail"),
            (desktop_entry(menu, "Desktop Action mergePackages")["Exec"], "merge"),
            (desktop_entry(app, "Desktop Entry")["Exec"], "mail"),
        ]
        self.assertEqual(desktop_entry(menu, "Desktop Entry")["MimeType"], "application/x-zel;")
        for line, command in cases:
            with self.subTest(line=line):
                subprocess.run(expand_exec(line, paths), check=True, env=self.env, timeout=30)
                self.assertEqual(self.recorded(), [command, "--gui", "--", *paths])

    def test_nautilus_scripts_pass_names_unchanged(self):
        # The scripts find zel beside their own tree; a copy of the tree
        # with the recorder as its zel shows what they hand on.
        fake = os.path.join(self.work + ".tree")
        for script, command in (("mail-packages", "mail"), ("merge-packages", "merge")):
            target = os.path.join(fake, "share", "zel", "nautilus", script)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(os.path.join(self.root, "share", "zel", "nautilus", script), target)
            executable(os.path.join(fake, "bin", "zel"), RECORDER)
            with self.subTest(script=script):
                subprocess.run([target, *NAMES], cwd=self.work, check=True, env=self.env, timeout=30)
                self.assertEqual(self.recorded(), [command, "--gui", "--", *NAMES])

    def test_zel_desktop_links_and_unlinks_only_its_scripts(self):
        zel = os.path.join(self.root, "bin", "zel")
        data = os.path.join(self.work + ".data")
        env = dict(os.environ, XDG_DATA_HOME=data)
        scripts = os.path.join(data, "nautilus", "scripts")
        r = subprocess.run([zel, "desktop", "install"], capture_output=True, text=True, env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(scripts)), ["Merge ZEL Packages", "Publish as ZEL Package",
                                                       "Publish as ZEL Package and Mail", "Send ZEL Packages by Mail"])
        target = os.readlink(os.path.join(scripts, "Send ZEL Packages by Mail"))
        self.assertEqual(os.path.realpath(target),
                         os.path.realpath(os.path.join(self.root, "share", "zel", "nautilus", "mail-packages")))
        # Installing again is harmless; a user's own file is left alone.
        self.assertEqual(subprocess.run([zel, "desktop", "install"], env=env).returncode, 0)
        os.unlink(os.path.join(scripts, "Merge ZEL Packages"))
        with open(os.path.join(scripts, "Merge ZEL Packages"), "w") as f:
            f.write("mine")
        self.assertEqual(subprocess.run([zel, "desktop", "install"], capture_output=True, env=env).returncode, 1)
        self.assertEqual(subprocess.run([zel, "desktop", "remove"], env=env).returncode, 0)
        self.assertEqual(os.listdir(scripts), ["Merge ZEL Packages"])

    def test_installed_action_mails_through_xdg_email(self):
        hooks = os.path.join(self.work + ".hooks")
        executable(os.path.join(hooks, "xdg-email-hook.sh"), HOOK)
        record = os.path.join(self.work + ".mailto")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(PATH=os.path.join(self.root, "bin") + ":" + hooks + ":/usr/bin:/bin", ZEL_TEST_MAILTO=record,
                   XDG_CACHE_HOME=os.path.join(self.work + ".cache"))
        paths = [os.path.join(self.work, n) for n in ("with space.zel", "-dash.zel")]
        menu = os.path.join(self.root, "share", "kio", "servicemenus", "zel.desktop")
        line = desktop_entry(menu, "Desktop Action mailPackages")["Exec"]
        r = subprocess.run(expand_exec(line, paths), capture_output=True, text=True, env=env, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(record) as f:
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(f.read()).query)
        self.assertEqual(query["attach"], paths)


if __name__ == "__main__":
    unittest.main(verbosity=2)
