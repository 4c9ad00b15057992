"""zel component register/unregister through the module's own entry
points, checked in the registry store by a short parser of the registry
editor's export syntax written here; creating the component by its class
identifier; concurrent writers; a damaged store left alone."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("ZEL_BIN", "build/bin")
ZEL = os.path.abspath(os.path.join(BIN, "zel"))
MODULE = os.path.abspath(os.path.join(BIN, "..", "lib", "ZELShellExtension.so"))

CLASS = "{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}"
TYPELIB = "{C2946E1D-7A35-4B08-8F6C-D15E0A93B2E7}"
IFACE = "{E8F3A5D2-6C41-49B7-A0D8-3B5E92C71F64}"
HANDLER = "*\\shellex\\ContextMenuHandlers\\Kestrane.ZEL.ContextMenu"
THUMB = ".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}"
KEPT = {"*", "*\\shellex", "*\\shellex\\ContextMenuHandlers", "CLSID", ".zel", ".zel\\shellex", "TypeLib",
        "Interface"}


def parse_store(text):
    """{ 'ROOT\\key': {name: value} } from the export syntax; '@' is the default value."""
    lines = text.split("\n")
    assert lines[0] == "Windows Registry Editor Version 5.00", lines[0]
    keys, current = {}, None
    for line in lines[1:]:
        if not line:
            continue
        if line.startswith("["):
            assert line.endswith("]"), line
            current = keys.setdefault(line[1:-1], {})
            continue
        m = re.fullmatch(r'(@|"((?:[^"\\]|\\.)*)")=(.*)', line)
        assert m and current is not None, line
        name = "@" if m.group(1) == "@" else re.sub(r"\\(.)", r"\1", m.group(2))
        raw = m.group(3)
        if raw.startswith('"'):
            assert raw.endswith('"') and len(raw) >= 2, raw
            value = re.sub(r"\\(.)", r"\1", raw[1:-1])
        elif raw.startswith("dword:"):
            value = int(raw[6:], 16)
        elif raw.startswith("hex(1):"):
            value = bytes(int(b, 16) for b in raw[7:].split(",")).decode("utf-16-le").rstrip("\0")
        else:
            raise AssertionError(line)
        current[name] = value
    return keys


def classes(keys):
    prefix = "HKEY_CLASSES_ROOT\\"
    return {k[len(prefix):]: v for k, v in keys.items() if k.startswith(prefix)}


class ComponentRegistrationTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zel-register-")
        self.config = os.path.join(self.dir, "config")
        self.store = os.path.join(self.config, "zel", "registry.reg")
        self.env = dict(os.environ, XDG_CONFIG_HOME=self.config, TMPDIR=self.dir)
        # The module where its path has spaces and both kinds of quote.
        folder = os.path.join(self.dir, 'my "zel" \'module\' dir')
        os.mkdir(folder)
        self.module = os.path.join(folder, "ZELShellExtension.so")
        shutil.copy(MODULE, self.module)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def zel(self, *args):
        return subprocess.run([ZEL, *args], capture_output=True, text=True, env=self.env, timeout=60)

    def read_store(self):
        with open(self.store, encoding="utf-8") as f:
            return f.read()

    def test_register_writes_exactly_the_keys_and_unregister_removes_them(self):
        r = self.zel("component", "register", self.module)
        self.assertEqual(r.returncode, 0, r.stderr)
        keys = classes(parse_store(self.read_store()))
        clsid = "CLSID\\" + CLASS
        tl = "TypeLib\\" + TYPELIB + "\\1.0"
        expected = {
            "ZELShellExtension.ZELShellExt.1": {"@": "ZELShellExt Class"},
            "ZELShellExtension.ZELShellExt.1\\CLSID": {"@": CLASS},
            "ZELShellExtension.ZELShellExt": {"@": "ZELShellExt Class"},
            "ZELShellExtension.ZELShellExt\\CLSID": {"@": CLASS},
            "ZELShellExtension.ZELShellExt\\CurVer": {"@": "ZELShellExtension.ZELShellExt.1"},
            "CLSID": {},
            clsid: {"@": "ZELShellExt Class"},
            clsid + "\\ProgID": {"@": "ZELShellExtension.ZELShellExt.1"},
            clsid + "\\VersionIndependentProgID": {"@": "ZELShellExtension.ZELShellExt"},
            clsid + "\\Programmable": {},
            clsid + "\\InprocServer32": {"@": self.module, "ThreadingModel": "Apartment"},
            clsid + "\\TypeLib": {"@": TYPELIB},
            "*": {}, "*\\shellex": {}, "*\\shellex\\ContextMenuHandlers": {},
            HANDLER: {"@": CLASS},
            ".zel": {}, ".zel\\shellex": {},
            THUMB: {"@": CLASS},
            "TypeLib": {},
            "TypeLib\\" + TYPELIB: {},
            tl: {"@": "ZELShellExtension 1.0 Type Library"},
            tl + "\\FLAGS": {"@": "0"},
            tl + "\\0": {},
            tl + "\\0\\win64": {"@": self.module},
            tl + "\\HELPDIR": {"@": os.path.dirname(self.module)},
            "Interface": {},
            "Interface\\" + IFACE: {"@": "IZELShellExt"},
            "Interface\\" + IFACE + "\\ProxyStubClsid32": {"@": "{00020424-0000-0000-C000-000000000046}"},
            "Interface\\" + IFACE + "\\TypeLib": {"@": TYPELIB, "Version": "1.0"},
        }
        self.assertEqual(keys, expected)

        # A host that knows only the class identifier finds the module.
        r = self.zel("component", "create")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("created " + CLASS, r.stdout)
        self.assertIn("IContextMenu yes", r.stdout)
        self.assertIn("IExtractImage yes", r.stdout)

        r = self.zel("component", "unregister", self.module)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(set(classes(parse_store(self.read_store()))), KEPT)
        r = self.zel("component", "create")
        self.assertEqual(r.returncode, 1)

    def test_twenty_concurrent_writers_leave_every_value(self):
        writers = [subprocess.Popen([ZEL, "registry", "set", "HKEY_CURRENT_USER\\Software\\ZELTest", "writer%d" % i,
                                     "value %d" % i], env=self.env) for i in range(20)]
        self.assertEqual([w.wait(timeout=60) for w in writers], [0] * 20)
        values = parse_store(self.read_store())["HKEY_CURRENT_USER\\Software\\ZELTest"]
        self.assertEqual(values, {"writer%d" % i: "value %d" % i for i in range(20)})
        self.assertFalse([n for n in os.listdir(os.path.dirname(self.store)) if n not in ("registry.reg",
                                                                                            "registry.reg.lock")])

    def test_a_damaged_store_is_reported_and_left_alone(self):
        os.makedirs(os.path.dirname(self.store))
        damaged = "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\x]\n\"v\"=\"unterminated\n"
        with open(self.store, "w") as f:
            f.write(damaged)
        r = self.zel("component", "register", self.module)
        self.assertEqual(r.returncode, 1)
        self.assertIn("DllRegisterServer failed", r.stderr)
        r = self.zel("registry", "export")
        self.assertEqual(r.returncode, 1)
        self.assertIn("line 4", r.stderr)
        self.assertEqual(self.read_store(), damaged)

    def test_export_of_one_key(self):
        self.assertEqual(self.zel("component", "register", self.module).returncode, 0)
        r = self.zel("registry", "export", "HKEY_CLASSES_ROOT\\" + THUMB)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(parse_store(r.stdout), {"HKEY_CLASSES_ROOT\\" + THUMB: {"@": CLASS}})
        self.assertEqual(self.zel("registry", "export", "HKCR\\NoSuchKey").returncode, 1)
        self.assertEqual(self.zel("registry", "export", "HKEY_NOWHERE").returncode, 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
