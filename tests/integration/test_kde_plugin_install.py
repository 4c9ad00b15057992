"""The KDE thumbnail plugin as `cmake --install` lays it out, staged with
DESTDIR and installed under another --prefix: it lands in Qt's plugin
folder under the prefix, and, loaded from there, runs the zel-thumbnailer
installed beside it (the plugin tests, run on the installed copy)."""

import os
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ["ZEL_BUILD_DIR"]
TESTS = os.path.join(BUILD, "bin", "kde_thumbnail_tests")
PLUGIN = os.path.join("qt5", "plugins", "kf5", "thumbcreator", "zelthumbnail.so")


class KdePluginInstallTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(TESTS):
            self.skipTest("this build has no KDE thumbnail plugin")
        self.dir = tempfile.mkdtemp(prefix="zel-kde-install-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def installed_plugins(self, root):
        found = []
        for folder, _dirs, files in os.walk(root):
            if "zelthumbnail.so" in files:
                found.append(os.path.join(folder, "zelthumbnail.so"))
        return found

    def test_installs_into_qts_plugin_folder_and_runs_the_installed_thumbnailer(self):
        stage = os.path.join(self.dir, "stage")
        elsewhere = os.path.join(self.dir, "elsewhere")
        for name, prefix, env, root in (("staged", "/usr/local", {"DESTDIR": stage}, stage + "/usr/local"),
                                        ("prefix", elsewhere, {}, elsewhere)):
            with self.subTest(name):
                subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True,
                               env=dict(os.environ, **env), timeout=120)
                plugins = self.installed_plugins(root)
                self.assertEqual(len(plugins), 1, plugins)
                self.assertTrue(plugins[0].endswith(PLUGIN), plugins[0])
                self.assertTrue(plugins[0].startswith(os.path.join(root, "lib")), plugins[0])
                plugindir = plugins[0][: -len("/kf5/thumbcreator/zelthumbnail.so")]
                # Qt's platform plugin keeps memory to its end: no leak
                # search in sanitized builds.
                env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_PLUGIN_PATH=plugindir,
                           ZEL_KDE_PLUGINDIR_UNDER_TEST=plugindir, ASAN_OPTIONS="detect_leaks=0")
                r = subprocess.run([TESTS, "--gtest_filter=ZelThumbnailPlugin.*"], capture_output=True, text=True,
                                   timeout=300, env=env)
                self.assertEqual(r.returncode, 0, r.stdout[-3000:] + r.stderr[-2000:])
                self.assertIn("[  PASSED  ] 3 tests", r.stdout)
                # Without the installed thumbnailer there is no picture: the
                # build's own is not what answered.
                installed = os.path.join(root, "bin", "zel-thumbnailer")
                os.rename(installed, installed + ".away")
                r = subprocess.run([TESTS, "--gtest_filter=ZelThumbnailPlugin.GivesThePictures*"],
                                   capture_output=True, text=True, timeout=300, env=env)
                self.assertNotEqual(r.returncode, 0, r.stdout[-3000:])


if __name__ == "__main__":
    unittest.main(verbosity=2)
