"""The file-manager actions for Publish and Publish and mail, from a staging
install: their names are strings 104 and 105 of the resource library, they
are offered for one file of our drawing and design-document types (which
shared-mime-info recognises once installed) and the printable types, and,
run as KDE and Nautilus run them, they hand zel every name unchanged."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("ZEL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("ZEL_BUILD_DIR", os.path.join(SOURCE, "build"))
NAMES = ["plain.krd", "with space.txt", "quote's \"double\".spa", "-leading-dash.txt", "new\nline.krd"]


def resource_string(number):
    with open(os.path.join(SOURCE, "resources", "ZELShellExtensionRes.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'^string %d "(.*)"$' % number, line.strip())
            if m:
                return m.group(1)
    raise KeyError(number)


def desktop_groups(path):
    groups, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                current = groups.setdefault(line.strip("[]"), {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key] = value
    return groups


class PublishActions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-actions-")
        cls.prefix = os.path.join(cls.dir, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True)
        cls.share = os.path.join(cls.prefix, "share")
        # A zel that records the arguments it gets, one file per run.
        cls.fake = os.path.join(cls.dir, "bin")
        os.makedirs(cls.fake)
        cls.record = os.path.join(cls.dir, "argv")
        with open(os.path.join(cls.fake, "zel"), "w") as f:
            f.write("#!/usr/bin/python3\nimport json, os, sys\n"
                    "open(os.environ['ZEL_ARGV_LOG'], 'w').write(json.dumps(sys.argv[1:]))\n")
        os.chmod(os.path.join(cls.fake, "zel"), 0o755)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, True)

    def env(self):
        env = dict(os.environ)
        env["PATH"] = self.fake + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        env["ZEL_ARGV_LOG"] = self.record
        return env

    def recorded(self):
        import json
        with open(self.record) as f:
            return json.load(f)

    def files(self):
        folder = os.path.join(self.dir, "docs")
        os.makedirs(folder, exist_ok=True)
        paths = [os.path.join(folder, n) for n in NAMES]
        for p in paths:
            with open(p, "w") as f:
                f.write("x")
        return paths

    def test_service_menu_is_named_by_the_resources_and_passes_names_unchanged(self):
        menu = desktop_groups(os.path.join(self.share, "kio", "servicemenus", "zel-publish.desktop"))
        entry = menu["Desktop Entry"]
        self.assertEqual(entry["X-KDE-MaxNumberOfUrls"], "1")
        types = entry["MimeType"].split(";")
        for t in ["application/x-kestrane-drawing", "application/x-kestrane-design", "text/plain"]:
            self.assertIn(t, types)
        actions = [menu["Desktop Action " + a] for a in entry["Actions"].strip(";").split(";")]
        self.assertEqual([a["Name"] for a in actions], [resource_string(104), resource_string(105)])
        expected = [["publish", "--gui", "--"], ["publish", "--gui", "--mail", "--"]]
        for action, prefix in zip(actions, expected):
            for path in self.files():
                # KDE puts each path in place of %F as one argument.
                argv = [path if word == "%F" else word for word in shlex.split(action["Exec"])]
                subprocess.run(argv, env=self.env(), check=True)
                self.assertEqual(self.recorded(), prefix + [path])

    def test_nautilus_scripts_are_linked_under_the_resources_names_and_pass_names_unchanged(self):
        data_home = os.path.join(self.dir, "data-home")
        env = dict(os.environ, XDG_DATA_HOME=data_home)
        zel = os.path.join(self.prefix, "bin", "zel")
        subprocess.run([zel, "desktop", "install"], env=env, check=True, capture_output=True)
        links = os.path.join(data_home, "nautilus", "scripts")
        for number in (104, 105):
            self.assertTrue(os.path.islink(os.path.join(links, resource_string(number))), number)
        # Run from a tree whose bin/zel records its arguments.
        tree = os.path.join(self.dir, "tree")
        os.makedirs(os.path.join(tree, "share", "zel"), exist_ok=True)
        os.makedirs(os.path.join(tree, "bin"), exist_ok=True)
        shutil.copy(os.path.join(self.fake, "zel"), os.path.join(tree, "bin", "zel"))
        shutil.copytree(os.path.join(self.share, "zel", "nautilus"), os.path.join(tree, "share", "zel", "nautilus"),
                        dirs_exist_ok=True)
        for script, mail in [("publish", []), ("publish-and-mail", ["--mail"])]:
            for path in self.files():
                subprocess.run([os.path.join(tree, "share", "zel", "nautilus", script), path], env=self.env(),
                               cwd=self.dir, check=True)
                self.assertEqual(self.recorded(), ["publish", "--gui"] + mail + ["--", path])
        subprocess.run([zel, "desktop", "remove"], env=env, check=True, capture_output=True)
        for number in (104, 105):
            self.assertFalse(os.path.lexists(os.path.join(links, resource_string(number))), number)

    def test_our_document_types_are_recognised_once_installed(self):
        mime = os.path.join(self.share, "mime")
        subprocess.run(["update-mime-database", mime], check=True, capture_output=True)
        env = dict(os.environ, XDG_DATA_DIRS=self.share + os.pathsep + "/usr/share")
        for name, expected in [("plan.krd", "application/x-kestrane-drawing"),
                               ("plan.KRX", "application/x-kestrane-drawing"),
                               ("part.spa", "application/x-kestrane-design"),
                               ("part.spr", "application/x-kestrane-design")]:
            path = os.path.join(self.dir, name)
            with open(path, "w") as f:
                f.write("x")
            answer = subprocess.run(["xdg-mime", "query", "filetype", path], env=env, capture_output=True,
                                    text=True)
            self.assertEqual(answer.stdout.strip(), expected, name)


if __name__ == "__main__":
    unittest.main()
