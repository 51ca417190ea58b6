#!/usr/bin/env python3
"""The Windows build under Wine (scripts/windows-test.sh): the zip's programs
run from a folder whose name holds spaces and letters beyond ASCII, write the
native build's bytes and end on Ctrl+C as on Linux; the window opens with the
demo in it, takes keys, its F12 picture is the capture's record of that
number, its recording replays natively to the same pictures and Escape ends
it with status 0; the installer installs and uninstalls silently."""
import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from desktop_test import read_indexed_png  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

ARGS = None
FOLDER_NAME = "Fire démo 日本 ünïcode"
FRAME = 64000 + 768


DISPLAY = None  # one X server for every Wine program of the run: Wine's desktop keeps the first one's


def wine_env(**extra):
    # The window keeps its settings in the prefix's %APPDATA%, not the user's own folders.
    return dict(os.environ, WINEPREFIX=ARGS.wine_prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                DISPLAY=DISPLAY, **extra)


def kept_settings():
    """The window's settings files in the prefix's %APPDATA% (each user's), as (path, text) pairs."""
    found = []
    for path in glob.glob(os.path.join(ARGS.wine_prefix, "drive_c", "users", "*", "AppData", "Roaming", "firedemo",
                                       "settings")):
        with open(path) as f:
            found.append((path, f.read()))
    return found


def wine(*args, cwd=None, timeout=120, **extra):
    return subprocess.run(["wine", *args], cwd=cwd, env=wine_env(**extra), capture_output=True, timeout=timeout)


def native_capture(*args):
    return subprocess.run([ARGS.capture, "--data", ARGS.data, *args], check=True, capture_output=True,
                          timeout=120).stdout


def png_picture(path):
    """What an indexed PNG shows: its palette and pixels."""
    _, _, palette, pixels = read_indexed_png(path)
    return palette, pixels


class Unpacked(unittest.TestCase):
    """The zip unpacked into a folder with an awkward name, for each class."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="firedemo-windows-")
        cls.root = os.path.join(cls.tmp, FOLDER_NAME)
        with zipfile.ZipFile(ARGS.zip) as z:
            z.extractall(cls.root)
        (cls.folder,) = [os.path.join(cls.root, name) for name in os.listdir(cls.root)]
        for name in os.listdir(cls.folder):
            if name.endswith(".exe"):
                os.chmod(os.path.join(cls.folder, name), 0o755)
        cls.capture = os.path.join(cls.folder, "firedemo-capture.exe")

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="outputs ÿ ", dir=self.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)


class ZipCaptureTest(Unpacked):
    def test_every_output_is_the_native_builds_from_a_folder_of_any_name(self):
        keys = "kkkkkiiizzzjjjaaa\\e"
        run = ["--frames", "120", "--keys", keys]
        # An earlier run's file is replaced whole.
        with open(os.path.join(self.work, "run.raw"), "wb") as f:
            f.write(b"an earlier run")
        # No --data and another current folder: the data files come from
        # beside the .exe.
        result = wine(self.capture, *run, "--png", "frames é", "--gif", "run ü.gif", "--raw", "run.raw", "--rgb",
                      "run.rgb", cwd=self.work)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        expected = native_capture(*run, "--raw", "-")
        with open(os.path.join(self.work, "run.raw"), "rb") as f:
            self.assertEqual(f.read(), expected)
        native = tempfile.mkdtemp(dir=self.tmp)
        subprocess.run([ARGS.capture, "--data", ARGS.data, *run, "--png", "frames", "--gif", "run.gif", "--rgb",
                        "run.rgb"], cwd=native, check=True, capture_output=True, timeout=120)
        for windows_name, native_name in (("run ü.gif", "run.gif"), ("run.rgb", "run.rgb")):
            with open(os.path.join(self.work, windows_name), "rb") as a, open(os.path.join(native, native_name),
                                                                               "rb") as b:
                self.assertEqual(a.read(), b.read(), windows_name)
        frames = sorted(os.listdir(os.path.join(self.work, "frames é")))
        self.assertEqual(frames, sorted(os.listdir(os.path.join(native, "frames"))))
        for name in frames[::10] + frames[-1:]:
            self.assertEqual(png_picture(os.path.join(self.work, "frames é", name)),
                             png_picture(os.path.join(native, "frames", name)), name)
        self.assertEqual([n for n in os.listdir(self.work) if n.endswith(".partial")], [])

    def test_standard_output_carries_the_frames_in_binary(self):
        result = wine(self.capture, "--frames", "30", "--raw", "-", cwd=self.work)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, native_capture("--frames", "30", "--raw", "-"))

    def test_ctrl_c_finishes_the_outputs_with_status_130_and_a_second_ends_at_once(self):
        # The second case's run is blocked writing to a pipe never read,
        # where the first Ctrl+C cannot end it.
        for presses, blocked in ((1, False), (2, True)):
            with self.subTest(presses=presses):
                gif = os.path.join(self.work, f"interrupted {presses}.gif")
                raw = ["--raw", "-"] if blocked else []
                # Wine turns SIGINT into the console's Ctrl+C.
                run = subprocess.Popen(["wine", self.capture, "--frames", "1000000", "--gif", gif, *raw],
                                       cwd=self.work, env=wine_env(), stdout=subprocess.PIPE if blocked else
                                       subprocess.DEVNULL, stderr=subprocess.PIPE)
                self.addCleanup(lambda: run.poll() is None and run.kill())
                deadline = time.time() + 60
                while not os.path.exists(gif + ".partial") and time.time() < deadline:
                    time.sleep(0.1)
                time.sleep(1)
                for _ in range(presses):
                    run.send_signal(signal.SIGINT)
                    time.sleep(0.2)
                self.assertEqual(run.wait(timeout=60), 130, run.stderr.read().decode(errors="replace"))
                run.stderr.close()
                if run.stdout:
                    run.stdout.close()
                self.assertEqual(os.path.exists(gif), not blocked)
                self.assertEqual(os.path.exists(gif + ".partial"), blocked)
                if not blocked:
                    with open(gif, "rb") as f:
                        self.assertEqual(f.read()[-1:], b";")  # the GIF's trailer

    def test_mistakes_get_a_message_and_status_2(self):
        result = wine(self.capture, "--frames", "many", cwd=self.work)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"Try 'firedemo-capture --help'", result.stderr)


class ZipWindowTest(Unpacked):
    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=wine_env(), check=True, capture_output=True, text=True,
                              timeout=30).stdout.strip()

    def start_window(self, *args):
        """firedemo.exe running, and its window."""
        demo = subprocess.Popen(["wine", os.path.join(self.folder, "firedemo.exe"), *args], cwd=self.work,
                                env=wine_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: demo.poll() is None and demo.kill())
        window, deadline = "", time.time() + 60
        while not window and time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^firedemo"], env=wine_env(),
                                   capture_output=True, text=True)
            window = found.stdout.split()[0] if found.stdout.split() else ""
            time.sleep(0.2)
        self.assertTrue(window, "no window")
        return demo, window

    def test_the_window_shows_the_demo_takes_keys_and_its_picture_and_recording_are_the_captures(self):
        for path, _ in kept_settings():
            os.remove(path)
        recording = os.path.join(self.work, "session ü.fdr")
        demo, window = self.start_window("--window", "640x480", "--record", recording)
        time.sleep(1.5)
        # Kept for a person to look at.
        subprocess.run(["import", "-display", DISPLAY, "-window", "root", ARGS.screenshot], check=True,
                       timeout=30)
        for key in "kkkkkkiiizz":
            self.xdotool("key", "--window", window, key)
            time.sleep(0.05)
        time.sleep(0.3)
        self.xdotool("key", "--window", window, "F12")
        time.sleep(1)
        self.xdotool("key", "--window", window, "Escape")
        out, err = demo.communicate(timeout=60)
        self.assertEqual(demo.returncode, 0, err.decode(errors="replace"))
        shots = [n for n in os.listdir(self.work) if n.startswith("firedemo-") and n.endswith(".png")]
        self.assertEqual(len(shots), 2, out)  # the picture and its 4:3 view
        (shot,) = [n for n in shots if not n.endswith("-4x3.png")]
        number = int(shot[len("firedemo-"):-len(".png")])
        # The recording, replayed natively, gives the picture F12 saved at its number.
        native = tempfile.mkdtemp(dir=self.tmp)
        native_capture("--replay", recording, "--frames", str(number), "--png", native)
        last = os.path.join(native, f"frame-{number:05d}.png")
        picture = png_picture(os.path.join(self.work, shot))
        self.assertEqual(picture, png_picture(last))
        # The keys moved the ball: a run without them shows another picture.
        plain = tempfile.mkdtemp(dir=self.tmp)
        native_capture("--frames", str(number), "--png", plain)
        self.assertNotEqual(picture, png_picture(os.path.join(plain, f"frame-{number:05d}.png")))
        # The whole replay natively and under Wine: the same pictures.
        windows_replay = wine(os.path.join(self.folder, "firedemo-capture.exe"), "--replay", recording, "--raw", "-",
                              cwd=self.work)
        self.assertEqual(windows_replay.returncode, 0)
        self.assertEqual(windows_replay.stdout, native_capture("--replay", recording, "--raw", "-"))
        # The size chosen is kept in %APPDATA%, and the next run opens with it, in the same place.
        ((path, first),) = kept_settings()
        self.assertIn("window 640x480\n", first)
        demo, window = self.start_window()
        time.sleep(1)
        self.xdotool("key", "--window", window, "Escape")
        self.assertEqual(demo.wait(timeout=60), 0)
        self.assertEqual(kept_settings(), [(path, first)])


class InstallerTest(unittest.TestCase):
    def test_installs_and_uninstalls_silently(self):
        installed = os.path.join(ARGS.wine_prefix, "drive_c", "Program Files", "firedemo")
        menu = os.path.join(ARGS.wine_prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                            "Programs", "firedemo.lnk")
        self.assertEqual(wine(ARGS.setup, "/S").returncode, 0)
        self.assertTrue({"firedemo.exe", "firedemo-capture.exe", "ball.mdl", "uninstall.exe"} <=
                        set(os.listdir(installed)))
        self.assertTrue(os.path.exists(menu))
        opens = wine("reg", "query", r"HKLM\Software\Classes\firedemo.recording\shell\open\command").stdout
        self.assertIn(b'firedemo.exe" --replay "%1"', opens)
        # The installed capture finds its data beside it.
        result = wine(r"C:\Program Files\firedemo\firedemo-capture.exe", "--frames", "20", "--raw", "-", cwd=self.tmp)
        self.assertEqual(result.stdout, native_capture("--frames", "20", "--raw", "-"))
        # The uninstaller runs from a copy of itself: wait for every program of the prefix.
        self.assertEqual(wine(r"C:\Program Files\firedemo\uninstall.exe", "/S").returncode, 0)
        subprocess.run(["wineserver", "-w"], env=wine_env(), check=True, timeout=120)
        self.assertFalse(os.path.exists(installed))
        self.assertFalse(os.path.exists(menu))
        self.assertNotEqual(wine("reg", "query", r"HKLM\Software\Classes\.fdr").returncode, 0)

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="firedemo-installer-")
        self.addCleanup(shutil.rmtree, self.tmp, True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--zip", "--setup", "--wine-prefix", "--capture", "--data", "--screenshot"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    xvfb, DISPLAY = start_xvfb()
    # A Wine server left from the build has no display: end it first.
    subprocess.run(["wineserver", "-k"], env=wine_env(), capture_output=True)
    try:
        unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_env(), capture_output=True)
        xvfb.terminate()
        xvfb.wait()
