"""zel mail through Debian's xdg-email, with an xdg-email-hook.sh first on
PATH that records the mailto URI it is given; the URI is read back with
Python's urllib.parse."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest
import urllib.parse

ZEL = os.path.abspath(os.path.join(os.environ.get("ZEL_BIN", "build/bin"), "zel"))
NOTE = "The attached ZEL packages were sent from the file manager."

HOOK = """#!/bin/sh
printf '%s' "$1" > "$ZEL_TEST_MAILTO"
"""


class MailCliTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-mail-")
        self.hooks = os.path.join(self.dir, "hooks")
        os.mkdir(self.hooks)
        hook = os.path.join(self.hooks, "xdg-email-hook.sh")
        with open(hook, "w") as f:
            f.write(HOOK)
        os.chmod(hook, stat.S_IRWXU)
        self.record = os.path.join(self.dir, "mailto.txt")
        self.cache = os.path.join(self.dir, "cache")
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP")}
        base.update(XDG_CACHE_HOME=self.cache, XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                    ZEL_TEST_MAILTO=self.record, BROWSER="zel-test-no-browser")
        self.env = dict(base, PATH=self.hooks + ":/usr/bin:/bin")
        self.no_client_env = dict(base, PATH="/usr/bin:/bin")
        self.work = os.path.join(self.dir, "work")
        os.mkdir(self.work)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def package(self, name):
        with open(os.path.join(self.work, name), "wb") as f:
            f.write(b"(ZEL V06.11)" + name.encode())
        return name

    def mail(self, *args, env=None):
        return subprocess.run([ZEL, "mail", *args], cwd=self.work, capture_output=True, text=True,
                              env=env or self.env, timeout=60)

    def recorded(self):
        with open(self.record) as f:
            uri = urllib.parse.urlsplit(f.read())
        self.assertEqual(uri.scheme, "mailto")
        return uri.path, urllib.parse.parse_qs(uri.query)

    def test_hands_subject_note_and_absolute_paths_without_recipient(self):
        r = self.mail(self.package("a.zel"), self.package("b.zel"))
        self.assertEqual(r.returncode, 0, r.stderr)
        to, query = self.recorded()
        self.assertEqual(to, "")
        self.assertNotIn("to", query)
        self.assertEqual(query["subject"], ["a.zel"])
        self.assertEqual(query["body"], [NOTE])
        self.assertEqual(query["attach"], [os.path.join(self.work, "a.zel"), os.path.join(self.work, "b.zel")])
        self.assertEqual(sorted(os.listdir(self.work)), ["a.zel", "b.zel"], "nothing is deleted")

    def test_a_name_with_a_comma_goes_only_as_its_plain_copy(self):
        r = self.mail(self.package("a,b.zel"))
        self.assertEqual(r.returncode, 0, r.stderr)
        _, query = self.recorded()
        [attached] = query["attach"]
        self.assertNotIn(",", attached)
        self.assertTrue(attached.startswith(os.path.join(self.cache, "zel", "mail") + "/"), attached)
        with open(attached, "rb") as f:
            self.assertEqual(f.read(), b"(ZEL V06.11)a,b.zel")
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(attached)).st_mode), 0o700)
        self.assertEqual(query["subject"], ["a,b.zel"])  # a text, not a path
        self.assertTrue(os.path.exists(os.path.join(self.work, "a,b.zel")))

    def test_an_empty_list_says_so_and_calls_nothing(self):
        r = self.mail()
        self.assertEqual(r.returncode, 1)
        self.assertIn("There is nothing to mail.", r.stderr)
        self.assertFalse(os.path.exists(self.record))

    def test_no_mail_client_is_a_failure_and_deletes_nothing(self):
        r = self.mail(self.package("a.zel"), env=self.no_client_env)
        self.assertEqual(r.returncode, 1)
        self.assertIn("zel: a.zel: no mail client", r.stderr)
        self.assertEqual(os.listdir(self.work), ["a.zel"])

    def test_gui_messages_are_dialogs(self):
        # A stand-in zenity records the dialog it is asked for.
        calls = os.path.join(self.dir, "zenity.txt")
        with open(os.path.join(self.hooks, "zenity"), "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ZEL_TEST_ZENITY\"\n")
        os.chmod(os.path.join(self.hooks, "zenity"), stat.S_IRWXU)
        env = {k: v for k, v in self.env.items() if k not in ("KDE_FULL_SESSION",)}
        env["ZEL_TEST_ZENITY"] = calls
        r = self.mail("--gui", env=env)
        self.assertEqual(r.returncode, 1)
        with open(calls) as f:
            self.assertEqual(f.read().split("\n")[:3], ["--warning", "--no-markup", "--text=There is nothing to mail."])

    def test_usage_errors(self):
        for args in (["notes.txt"], ["--bogus", "a.zel"]):
            with self.subTest(args=args):
                self.assertEqual(self.mail(*args).returncode, 2)
        self.assertFalse(os.path.exists(self.record))
        r = self.mail("missing.zel")
        self.assertEqual(r.returncode, 1)
        self.assertIn("zel: missing.zel:", r.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
