#!/usr/bin/env python3
"""What `cmake --install` and `cpack -G DEB` give a user: the programs, their
data, the menu entry, the icon and the manual pages, in a temporary prefix
and in the package; the installed programs run from an empty folder."""
import argparse
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import window_test  # noqa: E402
from window_test import Demo, xdotool  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

ARGS = None
DATA = ("ball.mdl", "chrome.uta", "mural.uta", "text.uta")
ICON_SIZES = (16, 32, 48, 64, 128, 256)
FILES = [
    "bin/firedemo", "bin/firedemo-capture",
    *("share/firedemo/" + name for name in DATA),
    "share/applications/firedemo.desktop", "share/applications/firedemo-replay.desktop",
    "share/mime/packages/firedemo-recording.xml",
    *(f"share/icons/hicolor/{n}x{n}/apps/firedemo.png" for n in ICON_SIZES),
    "share/man/man6/firedemo.6.gz", "share/man/man1/firedemo-capture.1.gz",
    "share/doc/firedemo/copyright", "share/doc/firedemo/changelog.gz",
]
PAGES = [("share/man/man6/firedemo.6.gz", "6", "firedemo"),
         ("share/man/man1/firedemo-capture.1.gz", "1", "firedemo-capture")]
CONVERT_PAGE = ("share/man/man1/firedemo-convert.1.gz", "1", "firedemo-convert")


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, timeout=120, **kwargs)


def raw_frames(capture, cwd, *args):
    return run(capture, "--frames", "20", "--raw", "-", *args, cwd=cwd).stdout


def help_options(program):
    """The options a program's --help lists."""
    text = run(program, "--help", text=True).stdout
    return sorted(set(re.findall(r"^  (--[a-z-]+)", text, re.M)))


class PackagingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="firedemo-install-")
        # The installed window keeps its settings here, not in the user's own folder.
        os.environ["XDG_CONFIG_HOME"] = os.path.join(cls.work, "config")
        cls.prefix = os.path.join(cls.work, "prefix")
        run("cmake", "--install", ARGS.build, "--prefix", cls.prefix)
        cls.empty = os.path.join(cls.work, "empty")
        os.mkdir(cls.empty)
        cls.reference = raw_frames(os.path.join(ARGS.build, "firedemo-capture"), ARGS.build)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, True)

    def test_install_puts_every_file_in_place(self):
        for path in FILES:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)
        for name in DATA:
            with open(os.path.join(self.prefix, "share/firedemo", name), "rb") as a, \
                    open(os.path.join(ARGS.build, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        for entry in ("firedemo.desktop", "firedemo-replay.desktop"):
            run("desktop-file-validate", os.path.join(self.prefix, "share/applications", entry))
        for n in ICON_SIZES:
            with open(os.path.join(self.prefix, f"share/icons/hicolor/{n}x{n}/apps/firedemo.png"), "rb") as f:
                self.assertEqual(f.read(24)[16:24], struct.pack(">II", n, n))  # IHDR: n x n

    def test_the_desktop_opens_recordings_in_the_replay(self):
        mime = os.path.join(self.work, "mime")
        shutil.copytree(os.path.join(self.prefix, "share/mime"), mime)
        run("update-mime-database", mime)
        with open(os.path.join(mime, "globs2")) as f:
            self.assertIn("application/x-firedemo-recording:*.fdr", f.read())
        with open(os.path.join(self.prefix, "share/applications/firedemo-replay.desktop")) as f:
            entry = f.read()
        self.assertIn("\nMimeType=application/x-firedemo-recording;\n", entry)
        self.assertIn("\nExec=firedemo --replay %f\n", entry)
        self.assertIn("\nNoDisplay=true\n", entry)  # the menu shows firedemo once

    def test_installing_builds_only_what_it_installs(self):
        fresh = os.path.join(self.work, "fresh-build")
        run("cmake", "-S", ARGS.source, "-B", fresh)
        planned = run("cmake", "--build", fresh, "--target", "preinstall", "--", "-n", text=True).stdout
        self.assertNotIn("tests/", planned)
        self.assertNotIn("bench/", planned)

    def test_manual_pages_render_cleanly_and_list_every_option(self):
        for page, section, program in PAGES:
            path = os.path.join(self.prefix, page)
            with open(path, "rb") as f:
                compressed = f.read()
            # gzip -n: no file name (FLG.FNAME) and no time (MTIME), so builds give the same bytes
            self.assertEqual((compressed[3] & 0x08, compressed[4:8]), (0, bytes(4)), page)
            r = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=gzip.decompress(compressed),
                               capture_output=True, timeout=30)
            self.assertEqual((r.returncode, r.stderr), (0, b""), page)
            # found by name and section from the installed manual folder, as `man firedemo` finds it
            text = run("man", "-M", os.path.join(self.prefix, "share/man"), section, program,
                       env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"), text=True).stdout
            self.assertIn("NAME", text)
            self.assertNotIn("@", text, "a placeholder left unfilled")
            for option in help_options(os.path.join(self.prefix, "bin", program)):
                self.assertRegex(text, r"(?m)^ {7}" + re.escape(option) + r"\b", f"{page} lacks {option}")
            version = run(os.path.join(self.prefix, "bin", program), "--version", text=True).stdout.split()[1]
            self.assertIn(f"firedemo {version}", text)

    def test_installed_programs_find_their_data_from_an_empty_folder(self):
        capture = os.path.join(self.prefix, "bin/firedemo-capture")
        self.assertEqual(raw_frames(capture, self.empty), self.reference)
        xvfb, display = start_xvfb()
        try:
            window_test.ARGS = argparse.Namespace(firedemo=os.path.join(self.prefix, "bin/firedemo"),
                                                  data=self.empty)
            demo = Demo(display)
            try:
                time.sleep(0.8)
                shot = window_test.screenshot(demo.window)
                vram, dac = self.reference[-64768:-768], self.reference[-768:]
                wrong = sum(window_test.shown_colour(shot, x, y) != window_test.dac_rgb(dac, v)
                            for x, y, v in window_test.overlay_pixels(vram))
                self.assertEqual(wrong, 0, "the installed window does not show the demo's pictures")
                self.assertIn("_NET_WM_ICON", run("xprop", "-id", demo.window, env=demo.env, text=True).stdout)
                xdotool("key", "Escape")
                status = demo.wait()
                stderr = demo.proc.stderr.read()
                self.assertEqual(status, 0, stderr)
                self.assertNotIn(b"firedemo:", stderr)  # no data file missing
            finally:
                demo.close()
        finally:
            xvfb.terminate()
            xvfb.wait()

    def test_the_debian_package_holds_the_installed_files_and_declares_its_libraries(self):
        out = os.path.join(self.work, "deb")
        run("cpack", "-G", "DEB", "-B", out, cwd=ARGS.build)
        debs = [name for name in os.listdir(out) if re.fullmatch(r"firedemo_\d+\.\d+\.\d+_[a-z0-9]+\.deb", name)]
        self.assertEqual(len(debs), 1, os.listdir(out))
        deb = os.path.join(out, debs[0])
        listed = run("dpkg-deb", "--contents", deb, text=True).stdout
        for path in FILES:
            self.assertIn("./usr/" + path, listed)
        self.assertNotRegex(listed, r"/man/man\d/[^\n]*\.\d\n", "a manual page left uncompressed")
        self.assertNotRegex(listed, r"test|bench|assets|\.a\n", "only what running needs")
        depends = run("dpkg-deb", "--field", deb, "Depends", text=True).stdout
        for library in ("libsdl2", "libpng16", "libc6"):
            self.assertIn(library, depends)
        root = os.path.join(self.work, "unpacked")
        run("dpkg-deb", "--extract", deb, root)
        with open(os.path.join(root, "usr/share/doc/firedemo/copyright")) as f:
            copyright = f.read()
        self.assertRegex(copyright, r"^Format: https://www\.debian\.org/doc/packaging-manuals/"
                                    r"copyright-format/1\.0/\nUpstream-Name: firedemo\n")
        # GPL-3.0-or-later, its text from the system's copy
        self.assertRegex(copyright, r"\nFiles: \*\n[^\n]*\nLicense: GPL-3\+\n")
        self.assertIn('"/usr/share/common-licenses/GPL-3"', copyright)
        self.assertTrue(os.path.isfile("/usr/share/common-licenses/GPL-3"))
        version = run("dpkg-deb", "--field", deb, "Version", text=True).stdout.strip()
        with gzip.open(os.path.join(root, "usr/share/doc/firedemo/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(f"firedemo ({version}) "), "the changelog lacks this version")
        self.assertEqual(raw_frames(os.path.join(root, "usr/bin/firedemo-capture"), self.empty), self.reference)
        lint = subprocess.run(["lintian", deb],
                              capture_output=True, text=True, timeout=300)
        self.assertEqual(re.findall(r"(?m)^[EW]: .*", lint.stdout), [], lint.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    # The converter is built where its libraries are (FIREDEMO_CONVERT).
    if os.path.exists(os.path.join(ARGS.build, "firedemo-convert")):
        FILES += ["bin/firedemo-convert", CONVERT_PAGE[0]]
        PAGES.append(CONVERT_PAGE)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
