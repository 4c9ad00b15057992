"""The SDK as a developer meets it: the libraries, headers, CMake package
and pkg-config files installed into a staging prefix, and a program of its
own (examples/sdk) built against them with CMake and with a plain compiler
line. Its listing is compared with what zel info reads, and its picture is
read back by zel image info."""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ["ZEL_SOURCE_DIR"]
BUILD = os.environ["ZEL_BUILD_DIR"]
ZEL = os.path.join(os.environ["ZEL_BIN"], "zel")
PACKAGE = os.path.join(SOURCE, "examples", "example.zel")
EXAMPLE = os.path.join(SOURCE, "examples", "sdk")
LIBRARIES = ["zelcore", "zeltoolkit", "tessa"]
CXX = shutil.which("c++") or "g++"


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kw)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(ZEL VERSION ([0-9.]+)", f.read()).group(1)


def sanitizer_flags(library):
    """A sanitized build's libraries need programs built the same way."""
    needed = run(["readelf", "-d", library]).stdout
    return ["-fsanitize=address,undefined"] if "libasan" in needed else []


def expected_listing(package):
    """The example's lines, made from zel info's JSON."""
    info = json.loads(run([ZEL, "info", "--json", package]).stdout)
    lines = []
    for s in info["sections"]:
        lines.append("\t".join(["section", s["type"], s["name"], s["title"], "global" if s["global"] else "-"]))
        for r in s["resources"]:
            lines.append("\t".join(["resource", r["role"], r["mime"], r["href"]]))
    return lines


class SdkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zel-sdk-")
        cls.stage = os.path.join(cls.dir, "stage")
        done = run(["cmake", "--install", BUILD, "--prefix", cls.stage])
        assert done.returncode == 0, done.stderr
        cls.include = os.path.join(cls.stage, "include")
        cls.libdir = next(os.path.dirname(p) for p in cls._walk(cls.stage) if p.endswith("libzelcore.so"))
        cls.sanitize = sanitizer_flags(os.path.join(cls.libdir, "libzelcore.so"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @staticmethod
    def _walk(top):
        for root, _dirs, files in os.walk(top):
            for name in files:
                yield os.path.join(root, name)

    def check_example(self, program):
        picture = os.path.join(self.dir, os.path.basename(program) + ".png")
        done = run([program, PACKAGE, picture])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.splitlines(), expected_listing(PACKAGE))
        info = run([ZEL, "image", "info", "--json", picture])
        self.assertEqual(info.returncode, 0, info.stderr)
        described = json.dumps(json.loads(info.stdout))
        self.assertIn("PNG", described)
        self.assertIn("64", described)
        self.assertIn("48", described)

    def test_example_builds_with_the_cmake_package_alone(self):
        build = os.path.join(self.dir, "example-cmake")
        done = run(["cmake", "-S", EXAMPLE, "-B", build, "-DCMAKE_PREFIX_PATH=" + self.stage,
                    "-DCMAKE_CXX_FLAGS=" + " ".join(self.sanitize)])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        done = run(["cmake", "--build", build])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.check_example(os.path.join(build, "zel-sdk-example"))

    def test_example_builds_from_pkg_config(self):
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.libdir, "pkgconfig"))
        flags = run(["pkg-config", "--cflags", "--libs", "zeltoolkit", "tessa"], env=env)
        self.assertEqual(flags.returncode, 0, flags.stderr)
        self.assertIn("-lzeltoolkit", flags.stdout)
        self.assertIn("-lzelcore", flags.stdout)  # through Requires
        version = run(["pkg-config", "--modversion", "zelcore"], env=env).stdout.strip()
        self.assertEqual(version, project_version())
        # What each library links, for a static link or a pkg-config walk.
        for module, private in [("zelcore", {"zlib", "uuid"}), ("zeltoolkit", {"expat"}),
                                ("tessa", {"libpng", "libjpeg", "libgif", "zlib"})]:
            with self.subTest(module=module):
                named = run(["pkg-config", "--print-requires-private", module], env=env).stdout.split()
                self.assertLessEqual(private, set(named))
        program = os.path.join(self.dir, "example-pc")
        done = run([CXX, "-std=c++17", *self.sanitize, os.path.join(EXAMPLE, "zel_sdk_example.cpp"), "-o", program,
                    *flags.stdout.split(), "-Wl,-rpath," + self.libdir])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.check_example(program)

    def test_version_file_accepts_the_same_major_version_only(self):
        for wanted, found in [("0.1", True), ("0.0.5", True), (project_version(), True), ("1.0", False)]:
            with self.subTest(wanted=wanted):
                src = os.path.join(self.dir, "find-" + wanted)
                os.makedirs(src, exist_ok=True)
                with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
                    f.write("cmake_minimum_required(VERSION 3.16)\nproject(f LANGUAGES CXX)\n"
                            f"find_package(ZEL {wanted} CONFIG REQUIRED)\n"
                            "foreach(t ZEL::Core ZEL::Toolkit ZEL::Tessa)\n"
                            "  if(NOT TARGET ${t})\n    message(FATAL_ERROR \"no ${t}\")\n  endif()\nendforeach()\n")
                done = run(["cmake", "-S", src, "-B", os.path.join(src, "b"), "-DCMAKE_PREFIX_PATH=" + self.stage])
                self.assertEqual(done.returncode == 0, found, done.stdout + done.stderr)

    def test_every_installed_header_compiles_alone(self):
        headers = sorted(os.path.relpath(p, self.include) for p in self._walk(self.include) if p.endswith(".h"))
        for prefix in ("zelcore/", "zel/package/", "tessa/"):
            self.assertTrue(any(h.startswith(prefix) for h in headers), prefix)
        # Internal headers stay out.
        for internal in ("zelcore/zip/ArchiveReader.h", "tessa/codecs/jfif/jfif_decoder.h",
                         "zel/package/reader/ZELXMLDocumentParser.h", "zelplatform/files.h"):
            self.assertNotIn(internal, headers)

        def compile_alone(header):
            source = os.path.join(self.dir, "alone-" + header.replace("/", "_") + ".cpp")
            with open(source, "w") as f:
                f.write(f'#include "{header}"\n#include "{header}"\n')
            done = run([CXX, "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-I", self.include, source])
            return header, done.returncode, done.stderr

        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for header, code, err in pool.map(compile_alone, headers):
                with self.subTest(header=header):
                    self.assertEqual(code, 0, err)

    def test_each_library_has_its_soname_and_exports_only_its_public_names(self):
        text = ""
        for path in self._walk(self.include):
            with open(path) as f:
                text += re.sub(r"//[^\n]*", "", re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S))
        public_words = set(re.findall(r"[A-Za-z_]\w*", text))
        version = project_version()
        major = version.split(".")[0]
        wanted = {
            "zelcore": ["ZELCore::ZELString::toUTF8", "typeinfo for ZELCore::ZELException",
                        "ZELCore::ZELZipFileDescriptor::", "zelplatform::createUuid"],
            "zeltoolkit": ["ZELToolkit::ZELPackageReader::getManifest", "ZELToolkit::ZELPackageWriter::",
                           "typeinfo for ZELToolkit::ZELSection"],
            "tessa": ["Tessa::TESSASession::initialize", "Tessa::PngFormatCodec::", "Tessa::CodecList::",
                      "typeinfo for Tessa::TESSAException"],
        }
        for lib in LIBRARIES:
            with self.subTest(library=lib):
                path = os.path.join(self.libdir, f"lib{lib}.so.{version}")
                self.assertTrue(os.path.isfile(path))
                dynamic = run(["readelf", "-d", path]).stdout
                self.assertIn(f"Library soname: [lib{lib}.so.{major}]", dynamic)
                symbols = [line.split(" ", 2)[2] for line in
                           run(["nm", "-D", "--defined-only", "-C", path]).stdout.splitlines()
                           if line.count(" ") >= 2]
                for name in wanted[lib]:
                    self.assertTrue(any(name in s for s in symbols), name)
                strays = {s for s in symbols if (n := self.owner(s)) and n not in public_words}
                self.assertEqual(strays, set())

    @staticmethod
    def owner(symbol):
        """The first name below our namespaces that a symbol belongs to
        (class or function); None for the standard library's."""
        s = re.sub(r"^(typeinfo name for|typeinfo for|vtable for|VTT for|construction vtable for|"
                   r"(non-)?virtual thunk to|guard variable for) ", "", symbol)
        s = s.split("(")[0].replace("[abi:cxx11]", "").rstrip("*& ").removesuffix(" const")
        while True:
            shorter = re.sub(r"<[^<>]*>", "", s)
            if shorter == s:
                break
            s = shorter
        if s.startswith(("std::", "__gnu_cxx", "__cxx", "operator", "_")) or " std::" in s:
            return None
        names = [p for p in s.split("::") if p and p not in ("ZELCore", "ZELToolkit", "Tessa", "zelplatform", "zip")]
        return names[0].split(" ")[-1].rstrip("*&") if names else None


if __name__ == "__main__":
    unittest.main()
