#!/usr/bin/env python3
"""firedemo as a desktop program, under Xvfb with xdotool: its command line,
screenshots, window sizes and shapes, Alt+Enter, no display, and data files
that are not files."""
import ctypes
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

import window_test
from window_test import Demo, dac_rgb, overlay_pixels, screenshot, xdotool
from xvfb import XvfbTestCase

ARGS = None
DATA_FILES = ("ball.mdl", "chrome.uta", "mural.uta", "text.uta")


def pointer_visible(display):
    """Whether the pointer's image on the display has any pixel that shows (XFixes)."""
    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
    x11, xfixes = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    try:
        image = xfixes.XFixesGetCursorImage(connection).contents
        shows = any(image.pixels[i] >> 24 for i in range(image.width * image.height))
        x11.XFree(ctypes.addressof(image))
        return shows
    finally:
        x11.XCloseDisplay(connection)


def read_indexed_png(path):
    """(width, height, palette bytes, pixel bytes) of an 8-bit indexed PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 3), (depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, pixels, prior = zlib.decompress(idat), bytearray(), bytearray(width)
    for y in range(height):
        kind, row = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a, b, c = row[x - 1] if x else 0, prior[x], prior[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels += row
        prior = row
    return width, height, palette, bytes(pixels)


def captured_record(picture):
    """Video memory and DAC of the capture tool's record number `picture`."""
    raw = subprocess.run([ARGS.capture, "--data", ARGS.data, "--frames", str(max(picture, 1)), "--raw", "-"],
                         check=True, capture_output=True, timeout=60).stdout
    record = raw[picture * window_test.RECORD:(picture + 1) * window_test.RECORD]
    return record[:window_test.FRAME], record[window_test.FRAME:]


def shows_overlay(shot, box, vram, dac):
    """How many of the pictures' pixels the window shows wrongly, sampling
    source pixel centres in the given box (x, y, width, height)."""
    width, _, rgb = shot
    bx, by, bw, bh = box
    wrong = 0
    for x, y, v in overlay_pixels(vram):
        i = ((by + (2 * y + 1) * bh // 400) * width + bx + (2 * x + 1) * bw // 640) * 3
        wrong += tuple(rgb[i:i + 3]) != dac_rgb(dac, v)
    return wrong


def black_outside(shot, box):
    """Whether every sampled pixel outside the box is black."""
    width, height, rgb = shot
    bx, by, bw, bh = box
    for y in range(0, height, 5):
        for x in range(0, width, 5):
            if not (bx <= x < bx + bw and by <= y < by + bh) and rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] != b"\0\0\0":
                return False
    return True


def run_firedemo(args, env=None, cwd=None, timeout=5):
    started = time.monotonic()
    r = subprocess.run([ARGS.firedemo, *args], env=env, cwd=cwd or ARGS.data, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=timeout)
    return r, time.monotonic() - started


class DesktopTest(XvfbTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.env = dict(os.environ, DISPLAY=cls.display)
        cls.env.pop("SDL_VIDEODRIVER", None)

    def start(self, *args, cwd=None, extra_env=None):
        demo = Demo(self.display, list(args), cwd, extra_env)
        self.addCleanup(demo.close)
        return demo

    def temp_folder(self):
        folder = tempfile.mkdtemp(prefix="firedemo-test-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def test_f12_writes_the_capture_tools_picture_of_that_number_and_its_4x3_view(self):
        shots = os.path.join(self.temp_folder(), "new", "shots")  # both made at the first F12
        demo = self.start("--screenshots", shots)
        time.sleep(0.8)
        xdotool("key", "F12")
        time.sleep(0.4)
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)
        out = demo.proc.stdout.read().decode()
        names = sorted(os.listdir(shots))
        self.assertEqual(len(names), 2, names)
        self.assertRegex(names[0], r"^firedemo-\d{6}-4x3\.png$")
        picture = int(names[1][len("firedemo-"):-len(".png")])
        self.assertGreater(picture, 10)
        self.assertIn(os.path.join(shots, names[1]), out)

        vram, dac = captured_record(picture)
        width, height, palette, pixels = read_indexed_png(os.path.join(shots, names[1]))
        self.assertEqual((width, height), (320, 200))
        self.assertEqual(pixels, vram, f"picture {picture} differs from the capture tool's record")
        self.assertEqual(palette, bytes(v for i in range(256) for v in dac_rgb(dac, i)))

        width, height, palette4x3, view = read_indexed_png(os.path.join(shots, names[0]))
        self.assertEqual((width, height), (1600, 1200))
        self.assertEqual(palette4x3, palette)
        for y in range(0, 1200, 7):
            for x in range(0, 1600, 11):
                self.assertEqual(view[y * 1600 + x], vram[(y // 6) * 320 + x // 5], (x, y))

    def test_f12_never_replaces_a_screenshot_says_so_in_the_title_and_at_picture_0_matches_record_0(self):
        shots = self.temp_folder()
        # Paused, three screenshots of one picture: three pairs, none replaced.
        demo = self.start("--screenshots", shots)
        time.sleep(0.5)
        xdotool("key", "p")
        time.sleep(0.3)
        for _ in range(3):
            xdotool("key", "F12")
            time.sleep(0.2)
        self.assertIn("screenshot saved", xdotool("getwindowname", demo.window))
        time.sleep(1.3)
        self.assertNotIn("screenshot saved", xdotool("getwindowname", demo.window))
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)
        names = sorted(os.listdir(shots))
        self.assertEqual(len(names), 6, names)
        base = names[0][:len("firedemo-000000")]
        self.assertEqual(names, sorted(base + s for s in (".png", "-4x3.png", "-2.png", "-2-4x3.png", "-3.png",
                                                          "-3-4x3.png")))
        pixels = {read_indexed_png(os.path.join(shots, base + s))[2:] for s in (".png", "-2.png", "-3.png")}
        self.assertEqual(len(pixels), 1)

        # F12 while the data files load, before the first refresh: picture 0 as the capture tool records it.
        shutil.rmtree(shots)
        demo = self.start("--screenshots", shots, extra_env=dict(window_test.SLOW_FILE, FIREDEMO_SLOW_SECONDS="1"))
        xdotool("key", "F12")
        time.sleep(2.5)
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)
        self.assertIn("firedemo-000000.png", os.listdir(shots))
        vram, dac = captured_record(0)
        _, _, palette, pixels = read_indexed_png(os.path.join(shots, "firedemo-000000.png"))
        self.assertEqual(pixels, vram)
        self.assertEqual(palette, bytes(v for i in range(256) for v in dac_rgb(dac, i)))

    def test_a_recording_naming_a_data_file_in_use_is_refused(self):
        link = os.path.join(self.temp_folder(), "session.fdr")
        os.symlink(os.path.abspath(os.path.join(ARGS.data, "ball.mdl")), link)
        with open(os.path.join(ARGS.data, "ball.mdl"), "rb") as f:
            model = f.read()
        for record in ("ball.mdl", "./ball.mdl", os.path.join(ARGS.data, "ball.mdl"), link):
            with self.subTest(record=record):
                r, _ = run_firedemo(["--record", record], env=self.env)
                self.assertEqual(r.returncode, 2)
                self.assertRegex(r.stderr, r"\Afiredemo: --record [^\n]*: that is the data file ball.mdl the run reads")
                with open(os.path.join(ARGS.data, "ball.mdl"), "rb") as f:
                    self.assertEqual(f.read(), model)
                self.assertFalse(os.path.exists(os.path.join(ARGS.data, "ball.mdl.partial")))

    def test_a_screenshot_folder_that_cannot_be_written_is_told_at_start(self):
        folder = self.temp_folder()
        afile = os.path.join(folder, "file")
        open(afile, "w").close()
        for shots in (afile, os.path.join(afile, "shots"), "/proc/firedemo-shots"):
            with self.subTest(shots=shots):
                r, _ = run_firedemo(["--screenshots", shots], env=self.env)
                self.assertEqual(r.returncode, 2)
                self.assertRegex(r.stderr, r"\Afiredemo: --screenshots [^\n]*: cannot write screenshots there \(")

    def test_closed_standard_streams_take_no_messages_into_the_display_connection(self):
        # With standard output and error closed, the display's connection
        # would take their numbers, and the printed screenshot paths would
        # go into it.
        shots = self.temp_folder()
        proc = subprocess.Popen([ARGS.firedemo, "--screenshots", shots], cwd=ARGS.data, env=self.env,
                                stdin=subprocess.DEVNULL, preexec_fn=lambda: (os.close(1), os.close(2)))
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        os.environ["DISPLAY"] = self.display
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(proc.pid), "--name", "^firedemo").split()[0]
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "F12")
        time.sleep(0.4)
        xdotool("key", "Escape")
        self.assertEqual(proc.wait(timeout=10), 0)
        self.assertEqual(len(os.listdir(shots)), 2)

    def test_window_sizes_shapes_and_bars(self):
        vram, dac = captured_record(10)
        cases = [
            # options, window size, box (x, y, width, height)
            ([], (1280, 960), (0, 0, 1280, 960)),
            (["--window", "800x500"], (800, 500), (67, 0, 666, 499)),
            (["--scale", "2"], (640, 480), (0, 0, 640, 480)),
            (["--scale=1", "--aspect", "square"], (320, 200), (0, 0, 320, 200)),
            (["--aspect", "square"], (1280, 800), (0, 0, 1280, 800)),
            (["--aspect", "square", "--window", "1280x960"], (1280, 960), (0, 80, 1280, 800)),
            # Whole factors: 3 x 4 at 4:3 (960x800), 3 x 3 square (960x600).
            (["--integer", "--window", "1000x820"], (1000, 820), (20, 10, 960, 800)),
            (["--integer", "--aspect", "square", "--window", "1000x820"], (1000, 820), (20, 110, 960, 600)),
            (["--integer", "--scale", "5"], (1600, 1200), (0, 0, 1600, 1200)),
            (["--fullscreen", "--aspect", "square"], (1920, 1200), (0, 0, 1920, 1200)),
        ]
        for args, size, box in cases:
            with self.subTest(args=args):
                demo = Demo(self.display, args)
                try:
                    time.sleep(0.6)
                    shot = screenshot(demo.window)
                    self.assertEqual(shot[:2], size)
                    self.assertEqual(shows_overlay(shot, box, vram, dac), 0)
                    self.assertTrue(black_outside(shot, box))
                finally:
                    demo.close()

    def test_a_window_larger_than_the_screen_is_made_to_fit_it_saying_so(self):
        # The screen is 1920x1200.
        cases = [
            (["--scale", "6"], (1600, 1200), "a 1920x1440 window is larger than the screen's usable 1920x1200: "
                                             "the window is 1600x1200"),
            (["--scale", "25", "--aspect", "square"], (1920, 1200), "a 8000x5000 window is larger"),
            (["--window", "3840x1000"], (1920, 500), "a 3840x1000 window is larger"),
            (["--window", "1920x1200"], (1920, 1200), None),
        ]
        for args, size, says in cases:
            with self.subTest(args=args):
                demo = Demo(self.display, args)
                try:
                    time.sleep(0.4)
                    self.assertIn("%dx%d" % size, xdotool("getwindowgeometry", demo.window))
                    xdotool("key", "Escape")
                    self.assertEqual(demo.wait(), 0)
                    err = demo.proc.stderr.read().decode()
                    if says is None:
                        self.assertNotIn("larger than the screen", err)
                    else:
                        self.assertIn("firedemo: " + says, err)
                finally:
                    demo.close()

    def test_alt_with_a_key_reaches_the_demo_as_the_bios_gives_it_and_super_never(self):
        recording = os.path.join(self.temp_folder(), "keys.fdr")
        demo = self.start("--record", recording)
        time.sleep(0.3)
        xdotool("key", "--delay", "60", "alt+j", "super+z", "alt+1", "alt+shift+m", "super+Left", "j", "alt+Escape")
        self.assertEqual(demo.wait(), 0)
        with open(recording) as f:
            codes = [int(line.split()[1]) for line in f if re.match(r"\d+ \d+$", line)]
        # Alt+J is 0 then 0x24, Alt+1 0 then 0x78, Alt+M 0 then 0x32; Alt+Escape is Escape.
        self.assertEqual(codes, [0, 0x24, 0, 0x78, 0, 0x32, ord("j"), 27])

    def test_the_pointer_hides_when_still_over_the_picture_also_in_full_screen(self):
        demo = self.start("--window", "960x720")
        for full in (False, True):
            with self.subTest(full_screen=full):
                if full:
                    xdotool("key", "alt+Return")
                    time.sleep(0.5)
                geometry = xdotool("getwindowgeometry", demo.window)
                x, y = map(int, re.search(r"Position: (\d+),(\d+)", geometry).groups())
                xdotool("mousemove", str(x + 400), str(y + 300))
                time.sleep(0.3)
                self.assertTrue(pointer_visible(self.display))
                xdotool("mousemove", str(x + 420), str(y + 310))
                time.sleep(0.3)
                self.assertTrue(pointer_visible(self.display))  # moving, it stays
                time.sleep(1.2)
                self.assertFalse(pointer_visible(self.display))
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)

    def test_the_window_keeps_a_minimum_size(self):
        demo = self.start()
        xdotool("windowsize", "--sync", demo.window, "100", "80")
        time.sleep(0.4)
        geometry = xdotool("getwindowgeometry", demo.window)
        self.assertIn("320x200", geometry)

    def test_settings_are_kept_between_runs_the_command_line_overrides_and_no_config_ignores_them(self):
        settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "firedemo", "settings")

        def run(*args, resize=None, keys=()):
            demo = self.start(*args)
            time.sleep(0.3)
            geometry = xdotool("getwindowgeometry", demo.window)
            if resize:
                xdotool("windowsize", "--sync", demo.window, *resize)
                time.sleep(0.4)
            for key in (*keys, "Escape"):
                xdotool("key", key)
            self.assertEqual(demo.wait(), 0)
            return geometry, demo.proc.stderr.read().decode()

        def kept():
            with open(settings) as f:
                return f.read()

        run(resize=("800", "600"), keys=("l",))  # l: the crt look
        self.assertIn("window 800x600\n", kept())
        self.assertIn("look crt\n", kept())
        geometry, _ = run()
        self.assertIn("Geometry: 800x600", geometry)
        geometry, _ = run("--window", "640x480", "--look", "crisp")
        self.assertIn("Geometry: 640x480", geometry)
        self.assertIn("window 640x480\n", kept())
        self.assertIn("look crisp\n", kept())
        before = kept()
        geometry, _ = run("--no-config", resize=("700", "500"))
        self.assertIn("Geometry: 1280x960", geometry)
        self.assertEqual(kept(), before)
        with open(settings, "w") as f:
            f.write("window 640x480\nsync sometimes\n")
        geometry, errors = run()
        self.assertIn("Geometry: 1280x960", geometry)
        self.assertIn(f"firedemo: {settings}: line 2: sync 'sometimes' is none of auto, exact, every, blend; "
                      "the settings in it are not used", errors)
        # A place kept from a larger screen: the window is moved in to lie wholly on this one (1920x1200).
        with open(settings, "w") as f:
            f.write("window 1280x960\nplace 1500,1100\n")
        geometry, _ = run()
        self.assertIn("Position: 640,240", geometry)

    def test_windowed_wins_over_a_kept_full_screen_and_the_window_is_kept(self):
        settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "firedemo", "settings")
        os.makedirs(os.path.dirname(settings))
        for args, size, kept in (([], "1920x1200", "fullscreen yes"), (["--windowed"], "1280x960", "fullscreen no"),
                                 ([], "1280x960", "fullscreen no")):
            with self.subTest(args=args):
                if not args and kept == "fullscreen yes":
                    with open(settings, "w") as f:
                        f.write("window 1280x960\nfullscreen yes\n")
                demo = self.start(*args)
                time.sleep(0.4)
                self.assertIn("Geometry: " + size, xdotool("getwindowgeometry", demo.window))
                xdotool("key", "Escape")
                self.assertEqual(demo.wait(), 0)
                with open(settings) as f:
                    self.assertIn(kept + "\n", f.read())

    def test_alt_enter_twice_comes_back_to_the_same_size_and_picture_and_host_keys_stay_out(self):
        vram, dac = captured_record(10)
        folder = self.temp_folder()
        recording = os.path.join(folder, "session.txt")
        demo = self.start("--window", "960x720", "--record", recording, "--screenshots", folder)
        time.sleep(0.5)
        # Xvfb runs no window manager: the window covers the screen itself.
        xdotool("key", "alt+Return")
        time.sleep(0.6)
        self.assertIn("Geometry: 1920x1200", xdotool("getwindowgeometry", demo.window))
        shot = screenshot(demo.window)
        self.assertEqual(shows_overlay(shot, (160, 0, 1600, 1200), vram, dac), 0)
        self.assertTrue(black_outside(shot, (160, 0, 1600, 1200)))
        xdotool("key", "alt+Return")
        time.sleep(0.6)
        self.assertIn("960x720", xdotool("getwindowgeometry", demo.window))
        shot = screenshot(demo.window)
        self.assertEqual(shot[:2], (960, 720))
        self.assertEqual(shows_overlay(shot, (0, 0, 960, 720), vram, dac), 0)
        # The demo reads only "k" and Escape: the window's keys never reach it.
        xdotool("key", "--delay", "60", "F12", "Print", "k", "Escape")
        self.assertEqual(demo.wait(), 0)
        with open(recording) as f:
            codes = [int(line.split()[1]) for line in f if re.fullmatch(r"\d+ \d+\n", line)]
        self.assertEqual(codes, [ord("k"), 27])
        self.assertGreaterEqual(len(os.listdir(folder)), 3)  # the recording and at least one screenshot pair

    def test_without_a_display_it_says_so_and_ends_at_once(self):
        # No XDG_RUNTIME_DIR either, as under a bare root login or CI: libwayland then has words of its own.
        no_display = {
            k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")
        }
        folder = self.temp_folder()
        recording = os.path.join(folder, "session.fdr")
        earlier = "firedemo-recording 1\n5 106\n"
        for env in (no_display, dict(no_display, DISPLAY=":999"), dict(no_display, SDL_VIDEODRIVER="x11")):
            with self.subTest(env={k: env.get(k) for k in ("DISPLAY", "SDL_VIDEODRIVER")}):
                with open(recording, "w") as f:
                    f.write(earlier)
                r, seconds = run_firedemo(["--record", recording], env=env)
                self.assertNotEqual(r.returncode, 0)
                self.assertRegex(r.stderr, r"\Afiredemo: no display to open a window on [^\n]*\n\Z")
                if env.get("DISPLAY"):
                    self.assertIn("(the display DISPLAY=%s did not answer)" % env["DISPLAY"], r.stderr)
                else:
                    self.assertIn("(is DISPLAY set?)", r.stderr)
                self.assertLess(seconds, 1.0)
                # A session that never began replaces no earlier recording.
                with open(recording) as f:
                    self.assertEqual(f.read(), earlier)
                self.assertEqual(os.listdir(folder), ["session.fdr"])

    def test_help_version_and_bad_options_open_no_window(self):
        r, seconds = run_firedemo(["--help"], env=self.env)
        self.assertEqual(r.returncode, 0)
        for text in ("usage: firedemo", "--window WxH", "--aspect 4:3|square", "F12", "Alt+Enter", "-4x3.png"):
            self.assertIn(text, r.stdout)
        r, seconds = run_firedemo(["--version"], env=self.env)
        self.assertEqual(r.returncode, 0)
        self.assertRegex(r.stdout, r"^firedemo \d+\.\d+\.\d+\nLicense GPL-3.0-or-later")
        for args, named in ((["--windw", "640x480"], "--windw"), (["--scale", "0"], "--scale"),
                            (["--aspect", "wide"], "--aspect"), (["--frames", "3"], "--frames")):
            r, seconds = run_firedemo(args, env=self.env)
            self.assertEqual(r.returncode, 2, args)
            self.assertEqual(r.stdout, "")
            lines = r.stderr.splitlines()
            self.assertEqual(len(lines), 2, r.stderr)
            self.assertIn(named, lines[0])
            self.assertEqual(lines[1], "Try 'firedemo --help'.")
            self.assertLess(seconds, 1.0)

    def test_data_files_that_are_not_files_are_refused_at_once(self):
        for kind in ("fifo", "device", "folder"):
            for given in (True, False):
                with self.subTest(kind=kind, given=given):
                    folder = self.temp_folder()
                    for name in DATA_FILES:
                        if name != "chrome.uta":
                            shutil.copy(os.path.join(ARGS.data, name), folder)
                    target = os.path.join(folder, "chrome.uta")
                    if kind == "fifo":
                        os.mkfifo(target)
                    elif kind == "device":
                        os.symlink("/dev/zero", target)
                    else:
                        os.mkdir(target)
                    r, seconds = run_firedemo(["--data", folder] if given else [], env=self.env, cwd=folder)
                    self.assertEqual(r.returncode, 2)
                    self.assertIn("chrome.uta is a", r.stderr)
                    self.assertLess(seconds, 1.0)

    def test_from_another_folder_it_finds_its_data_and_a_missing_file_names_the_folder(self):
        vram, dac = captured_record(10)
        demo = self.start(cwd=self.temp_folder())
        time.sleep(0.6)
        self.assertEqual(shows_overlay(screenshot(demo.window), (0, 0, 1280, 960), vram, dac), 0)
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)

        folder = self.temp_folder()
        shutil.copy(os.path.join(ARGS.data, "mural.uta"), folder)
        demo = self.start("--data", folder)
        time.sleep(0.3)
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)
        self.assertEqual(demo.proc.stdout.read().decode(), "Could not open model ball.mdl.\n")
        self.assertIn(f"missing from the data folder {folder}: ball.mdl, chrome.uta, text.uta",
                      demo.proc.stderr.read().decode())


class OpenboxTestCase(XvfbTestCase):
    """Under openbox, a window manager that decorates and maximizes windows."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Its own configuration: Ctrl+Alt+M maximizes and restores the focused window.
        cls.config = tempfile.NamedTemporaryFile("w", suffix=".xml")
        cls.config.write('<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard>'
                         '<keybind key="C-A-m"><action name="ToggleMaximize"/></keybind></keyboard></openbox_config>\n')
        cls.config.flush()
        cls.openbox = subprocess.Popen(["openbox", "--sm-disable", "--config-file", cls.config.name],
                                       env=dict(os.environ, DISPLAY=cls.display), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    @classmethod
    def tearDownClass(cls):
        cls.openbox.terminate()
        cls.openbox.wait()
        cls.config.close()
        super().tearDownClass()

    def frame(self, window):
        """The window's frame on the screen: (left, top, right, bottom) edges."""
        env = dict(os.environ, DISPLAY=self.display)
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, env=env, timeout=10).stdout
        x, y, w, h = (int(re.search(pattern + r":\s+(-?\d+)", info).group(1)) for pattern in
                      ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True, text=True,
                                 env=env, timeout=10).stdout
        left, right, top, bottom = (int(n) for n in re.findall(r"\d+", extents.split("=")[1]))
        return x - left, y - top, x + w + right, y + h + bottom


class WindowManagerTest(OpenboxTestCase):
    def maximized(self, window):
        state = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], capture_output=True, text=True,
                               env=dict(os.environ, DISPLAY=self.display), timeout=10).stdout
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state

    def test_a_kept_place_stays_put_run_after_run_under_a_window_manager(self):
        settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "firedemo", "settings")
        places = []
        for run in range(4):
            demo = Demo(self.display, ["--window", "640x480"])
            self.addCleanup(demo.close)
            time.sleep(0.5)
            if run == 0:
                xdotool("windowmove", "--sync", demo.window, "300", "200")
                time.sleep(0.4)
            xdotool("windowfocus", "--sync", demo.window)
            if run == 1:  # a run that ends in full screen keeps the place it had before
                xdotool("key", "alt+Return")
                time.sleep(0.6)
            xdotool("key", "Escape")
            self.assertEqual(demo.wait(), 0)
            with open(settings) as f:
                places.append(re.search(r"^place (.*)$", f.read(), re.M).group(1))
        self.assertEqual(places, [places[0]] * 4)

    def test_full_screen_and_back_keeps_a_maximized_window_maximized(self):
        demo = Demo(self.display, ["--window", "960x720"])
        self.addCleanup(demo.close)
        time.sleep(0.5)
        xdotool("key", "ctrl+alt+m")
        time.sleep(0.8)
        self.assertTrue(self.maximized(demo.window))
        for _ in range(2):
            xdotool("windowfocus", "--sync", demo.window)
            xdotool("key", "alt+Return")
            time.sleep(0.8)
        self.assertTrue(self.maximized(demo.window))
        self.assertIn("Geometry: 1920x", xdotool("getwindowgeometry", demo.window))
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)

    def test_a_maximized_window_opens_maximized_and_comes_back_to_its_size(self):
        settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "firedemo", "settings")
        for args, maximized in ((["--window", "960x720"], False), ([], True), (["--scale", "2"], False)):
            with self.subTest(args=args):
                demo = Demo(self.display, args)
                self.addCleanup(demo.close)
                time.sleep(0.6)
                self.assertEqual(self.maximized(demo.window), maximized)  # a size asked for is not maximized
                xdotool("windowfocus", "--sync", demo.window)
                xdotool("key", "ctrl+alt+m")
                time.sleep(0.8)
                self.assertNotEqual(self.maximized(demo.window), maximized)
                if maximized:
                    self.assertIn("Geometry: 960x720", xdotool("getwindowgeometry", demo.window))
                xdotool("key", "Escape")
                self.assertEqual(demo.wait(), 0)
                with open(settings) as f:
                    kept = f.read()
                self.assertIn("maximized %s\n" % ("no" if maximized else "yes"), kept)
                self.assertIn("window %s\n" % ("640x480" if args == ["--scale", "2"] else "960x720"), kept)


class SmallScreenTest(OpenboxTestCase):
    """A 1280x800 screen under a window manager."""
    screen = "1280x800"

    def test_a_window_fitted_to_the_screen_keeps_its_frame_on_it(self):
        # A size asked for shrinks in its own shape to leave room for the frame, whose
        # height depends on the title's font (openbox draws it from the fonts at hand).
        def within_frame(left, top, right, bottom, width, height):
            fit = min((1280 - (right - left - width)) / 1280, (800 - (bottom - top - height)) / 800)
            return int(1280 * fit), int(800 * fit)

        for args, size in ((["--scale", "4"], (960, 720)), (["--scale", "4", "--aspect", "square"], (960, 600)),
                           (["--window", "1280x800"], within_frame)):
            with self.subTest(args=args):
                demo = Demo(self.display, [*args, "--no-config"])
                try:
                    time.sleep(0.5)
                    left, top, right, bottom = self.frame(demo.window)
                    geometry = xdotool("getwindowgeometry", demo.window)
                    if callable(size):
                        shown = re.search(r"Geometry: (\d+)x(\d+)", geometry)
                        size = size(left, top, right, bottom, int(shown.group(1)), int(shown.group(2)))
                        self.assertLess(size, (1280, 800))
                    self.assertIn("Geometry: %dx%d" % size, geometry)
                    self.assertGreaterEqual(min(left, top), 0)
                    self.assertLessEqual((right, bottom), (1280, 800))
                    xdotool("key", "Escape")
                    self.assertEqual(demo.wait(), 0)
                    self.assertIn("the window is %dx%d" % size, demo.proc.stderr.read().decode())
                finally:
                    demo.close()

if __name__ == "__main__":
    ARGS, argv = window_test.parse_args("--slow-open")
    window_test.SLOW_FILE.update({"LD_PRELOAD": ARGS.slow_open, "FIREDEMO_SLOW_FILE": "ball.mdl",
                                  "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                                         "verify_asan_link_order=0"]))})
    unittest.main(argv=argv, verbosity=2)
