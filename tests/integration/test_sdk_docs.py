"""What the installed tools say of themselves: --version, the manual
pages (rendered by man, and naming every subcommand and option that the
tools' --help texts give) and the bash completion of zel."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ["ZEL_SOURCE_DIR"]
BUILD = os.environ["ZEL_BUILD_DIR"]
BIN = os.environ["ZEL_BIN"]
ZEL = os.path.join(BIN, "zel")
THUMBNAILER = os.path.join(BIN, "zel-thumbnailer")
COMPLETION = os.path.join(SOURCE, "tools", "completion", "zel.bash")


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(ZEL VERSION ([0-9.]+)", f.read()).group(1)


def help_of(tool, words):
    done = run([tool, *words, "--help"])
    assert done.returncode == 0, (words, done.stderr)
    return done.stdout


def listed(text):
    """Words under a "subcommands:" or "actions:" heading."""
    names, on = [], False
    for line in text.splitlines():
        if re.match(r"^(subcommands|actions|commands):\s*$", line):
            on = True
        elif not line.strip():
            on = False
        elif on and (m := re.match(r"^  ([a-z][a-z0-9-]*)\s{2,}", line)):
            names.append(m.group(1))
    return names


def options_in(text):
    """Every option a help text names, on its option lines and in its usage."""
    found = set()
    for line in text.splitlines():
        if line.startswith("usage:") or re.match(r"^\s+-", line):
            found |= set(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)", line.split("   ")[0]
                                    if not line.startswith("usage:") else line))
    return found


def every_help(tool, words=()):
    text = help_of(tool, list(words))
    yield list(words), text
    for child in listed(text):
        yield from every_help(tool, (*words, child))


class ToolDocsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-docs-")
        cls.stage = os.path.join(cls.dir, "stage")
        done = run(["cmake", "--install", BUILD, "--prefix", cls.stage])
        assert done.returncode == 0, done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def render(self, page):
        path = os.path.join(self.stage, "share", "man", "man1", page + ".1.gz")
        self.assertTrue(os.path.isfile(path), path)
        done = run(["man", "-E", "ascii", "-l", path], env=dict(os.environ, MANWIDTH="200", MAN_KEEP_FORMATTING=""))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("warning", done.stderr)
        # Undo man's hyphenation at line ends, so that words are whole.
        return re.sub(r"-\n\s+", "", done.stdout)

    def test_tools_print_the_project_version(self):
        for tool in (ZEL, THUMBNAILER):
            with self.subTest(tool=os.path.basename(tool)):
                done = run([tool, "--version"])
                self.assertEqual((done.returncode, done.stdout), (0, project_version() + "\n"))

    def test_zel_page_names_every_subcommand_and_option(self):
        page = self.render("zel")
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "EXIT STATUS", "EXAMPLES"):
            self.assertRegex(page, rf"(?m)^{section}$")
        helps = list(every_help(ZEL))
        self.assertGreater(len(helps), 3)
        for words, text in helps:
            with self.subTest(command=" ".join(["zel", *words])):
                if words:
                    self.assertIn(" ".join(["zel", *words]), page)
                for option in options_in(text):
                    self.assertRegex(page, rf"(?<![\w-]){re.escape(option)}(?![\w-])")

    def test_thumbnailer_page_names_its_options(self):
        page = self.render("zel-thumbnailer")
        for option in options_in(help_of(THUMBNAILER, [])) | {"--version", "-s"}:
            with self.subTest(option=option):
                self.assertRegex(page, rf"(?<![\w-]){re.escape(option)}(?![\w-])")

    def complete(self, *words, cwd=None):
        """COMPREPLY for the command line `words`, the last being completed."""
        script = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _zel; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        env = dict(os.environ, PATH=BIN + os.pathsep + os.environ.get("PATH", ""))
        done = run(["bash", "-c", script, "bash", COMPLETION, *words], env=env, cwd=cwd)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        return [line for line in done.stdout.splitlines() if line]

    def test_completion_of_subcommands_and_options(self):
        cases = [
            (("zel", "th"), ["thumbnail"]),
            (("zel", "--ver"), ["--version"]),
            (("zel", "thumbnail", "--fu"), ["--full-decode"]),
            (("zel", "image", "c"), ["convert"]),
            (("zel", "image", "info", "--fr"), ["--frame"]),
        ]
        for words, wanted in cases:
            with self.subTest(words=words):
                self.assertEqual(self.complete(*words), wanted)
        self.assertLessEqual({"info", "convert"}, set(self.complete("zel", "image", "")))

    def test_completion_of_packages_and_entries(self):
        work = os.path.join(self.dir, "files")
        os.makedirs(os.path.join(work, "sub"), exist_ok=True)
        for name in ("a.zel", "b.ZEL", "notes.txt"):
            shutil.copy(os.path.join(SOURCE, "examples", "example.zel"), os.path.join(work, name))
        # PACKAGE arguments offer packages and folders; OUTPUT any file.
        self.assertEqual(set(self.complete("zel", "info", "", cwd=work)), {"a.zel", "b.ZEL", "sub"})
        self.assertEqual(set(self.complete("zel", "merge", "-o", "x.zel", "", cwd=work)), {"a.zel", "b.ZEL", "sub"})
        self.assertIn("notes.txt", self.complete("zel", "thumbnail", "a.zel", "", cwd=work))
        # The value of an option that takes one is a file, not a package.
        self.assertIn("notes.txt", self.complete("zel", "extract", "a.zel", "manifest.xml", "-o", "", cwd=work))
        entries = self.complete("zel", "extract", "a.zel", "", cwd=work)
        self.assertIn("manifest.xml", entries)
        self.assertTrue(any("thumb.png" in e for e in entries), entries)
        self.assertEqual(self.complete("zel", "extract", "a.zel", "man", cwd=work), ["manifest.xml"])


if __name__ == "__main__":
    unittest.main()
