#!/usr/bin/env python3
"""firedemo in a real window under Xvfb, driven with xdotool like a person.

The window must show the same pictures as the capture tool's frames, at 4:3
with black bars, take movement keys, and end with status 0 on Escape, on a
click of the close button, and on SIGINT, SIGTERM or SIGHUP with 128 + the
signal; held up (a slow data file, a stalled display) it must still end
within a second of a signal, and a click is answered once it goes on.
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from xvfb import XvfbTestCase, start_xvfb

# The programs get the signals as a shell in the foreground gives them, even
# when these tests run under nohup or as a background job (which ignore some).
for _number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    if signal.getsignal(_number) == signal.SIG_IGN:
        signal.signal(_number, signal.SIG_DFL)

ARGS = None
FRAME = 64000
RECORD = FRAME + 768
TEXT_COLOURS = range(252, 255)  # the caption's colours, never used by the fire
MURAL_COLOURS = range(156, 219)  # the part of the mural's range the fire never reaches


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=30).stdout.strip()


def ppm_pixels(data):
    """(width, height, rgb bytes) of a binary PPM."""
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6" and fields[3] == b"255", fields[:4]
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def screenshot(window):
    """The window's pixels as (width, height, rgb bytes)."""
    return ppm_pixels(subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], check=True,
                                     capture_output=True, timeout=30).stdout)


def dac_rgb(dac, index):
    return tuple((dac[index * 3 + c] * 255 + 31) // 63 for c in range(3))


def captured_frame(frames):
    """Video memory and DAC of the last refresh of a headless run."""
    raw = subprocess.run([ARGS.capture, "--data", ARGS.data, "--frames", str(frames), "--raw", "-"],
                         check=True, capture_output=True, timeout=60).stdout
    assert len(raw) == (frames + 1) * RECORD, len(raw)
    last = raw[-RECORD:]
    return last[:FRAME], last[FRAME:]


def box_of(width, height):
    box_w = min(width, height * 4 // 3)
    box_h = min(height, box_w * 3 // 4)
    return (width - box_w) // 2, (height - box_h) // 2, box_w, box_h


def shown_colour(shot, x, y):
    """The colour the window shows for source pixel (x, y): sampled at the
    pixel's centre, which lies on a row and column of that pixel alone."""
    width, height, rgb = shot
    bx, by, bw, bh = box_of(width, height)
    px = bx + (2 * x + 1) * bw // 640
    py = by + (2 * y + 1) * bh // 400
    i = (py * width + px) * 3
    return tuple(rgb[i:i + 3])


def overlay_pixels(vram):
    """Pixels every frame shows alike: rows 0 to 19 (above the fire, with the
    mural) and the pictures' pixels in colours the fire never takes."""
    for y in range(200):
        for x in range(320):
            v = vram[y * 320 + x]
            if (y < 20 and y > 0) or v in TEXT_COLOURS or v in MURAL_COLOURS:
                yield x, y, v

# Opening ball.mdl takes 30 s, as on a slow mount. A sanitizer build's
# runtime would refuse to come after the preloaded library.
SLOW_FILE = {}


class Demo:
    """firedemo running in the Xvfb display, with its window found."""

    def __init__(self, display, args=(), cwd=None, extra_env=None):
        env = dict(os.environ, DISPLAY=display, **(extra_env or {}))
        self.env = env
        self.proc = subprocess.Popen([ARGS.firedemo, *args], cwd=cwd or ARGS.data, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.environ["DISPLAY"] = display
        self.window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.proc.pid),
                             "--name", "^firedemo").split()[0]
        xdotool("windowfocus", "--sync", self.window)

    def wait(self, timeout=10):
        try:
            return self.proc.wait(timeout=timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()


def hung_display(test):
    """A TCP display that takes connections and never answers them."""
    listener = socket.socket()
    test.addCleanup(listener.close)
    for number in range(50, 100):
        try:
            listener.bind(("127.0.0.1", 6000 + number))
            break
        except OSError:
            continue
    listener.listen(4)
    return f"127.0.0.1:{number}"


class WindowTest(XvfbTestCase):
    def start(self, *args, extra_env=None):
        demo = Demo(self.display, list(args), extra_env=extra_env)
        self.addCleanup(demo.close)
        return demo

    def assert_shows_overlay(self, shot, vram, dac):
        wrong = [(x, y) for x, y, v in overlay_pixels(vram) if shown_colour(shot, x, y) != dac_rgb(dac, v)]
        total = sum(1 for _ in overlay_pixels(vram))
        self.assertGreater(total, 1000)
        self.assertEqual(wrong[:10], [], f"{len(wrong)} of {total} overlay pixels differ")

    def test_shows_the_capture_frames_pictures_takes_keys_and_ends_on_escape(self):
        vram, dac = captured_frame(10)
        demo = self.start()
        geometry = xdotool("getwindowgeometry", demo.window)
        self.assertIn("1280x960", geometry)
        time.sleep(1.0)
        shot = screenshot(demo.window)
        self.assertEqual(shot[:2], (1280, 960))
        self.assert_shows_overlay(shot, vram, dac)

        # Sixteen "i" take the ball up into the black band above the fire.
        black_before = [(x, y) for y in range(1, 20) for x in range(320)
                        if shown_colour(shot, x, y) == (0, 0, 0)]
        xdotool("key", "--delay", "40", *["i"] * 16)
        time.sleep(0.8)
        shot = screenshot(demo.window)
        lit = [p for p in black_before if shown_colour(shot, *p) != (0, 0, 0)]
        self.assertGreater(len(lit), 50, "the ball did not come up")

        # A wider window keeps the picture at 4:3 between black bars.
        xdotool("windowsize", "--sync", demo.window, "1600", "960")
        time.sleep(0.5)
        shot = screenshot(demo.window)
        width, height, rgb = shot
        self.assertEqual((width, height), (1600, 960))
        for y in range(0, height, 7):
            for x in list(range(0, 160, 9)) + list(range(1440, 1600, 9)):
                i = (y * width + x) * 3
                self.assertEqual(tuple(rgb[i:i + 3]), (0, 0, 0), (x, y))
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)

    def test_the_crt_look_and_l_switching_looks(self):
        vram, dac = captured_frame(10)
        demo = self.start("--look", "crt")
        time.sleep(1.0)

        def assert_crt(shot):
            # 800 lines in 960, 4 to a demo row: black above and beside the box.
            width, height, rgb = shot
            row = lambda y, x0=106, x1=1173: sum(rgb[(y * width + x0) * 3:(y * width + x1) * 3])
            self.assertEqual(row(0, 0, width) + row(79, 0, width) + row(880, 0, width), 0)
            self.assertEqual(sum(rgb[(y * width + 100) * 3] for y in range(80, 880)), 0)
            # The title's rows (6 to 19) as two lines each, each line ending in a darker gap.
            for r in range(6, 20):
                lines = [row(80 + 4 * r + i) for i in range(4)]
                self.assertGreater(lines[0], 0, r)
                self.assertLess(lines[1], 0.8 * lines[0], (r, lines))
                self.assertLess(lines[3], 0.8 * lines[2], (r, lines))

        assert_crt(screenshot(demo.window))
        xdotool("type", "l")
        time.sleep(0.5)
        self.assert_shows_overlay(screenshot(demo.window), vram, dac)
        xdotool("type", "L")
        time.sleep(0.5)
        assert_crt(screenshot(demo.window))
        xdotool("key", "Escape")
        self.assertEqual(demo.wait(), 0)

    def test_presents_on_the_displays_refreshes_by_the_cadence(self):
        # Each mode at 60 and 144 Hz, on the software scaler and (SDL_RENDER_DRIVER
        # set, which the window takes as --gpu yes: Mesa's software OpenGL here, in a small window it keeps up with;
        # its vsync holds it to 60 Hz) on the GPU path: the title says the mode and rate, the window shows the
        # picture, and pictures go out on the display's refreshes. The refresh log
        # has a line per refresh drawn: on the GPU path every refresh, on the
        # software path those that changed the picture.
        vram, dac = captured_frame(10)
        gpu = {"SDL_RENDER_DRIVER": "opengl"}
        cases = [(60, "exact", "exact at 60 Hz", {}), (60, "every", "every at 60 Hz: 86% speed", {}),
                 (60, "auto", "every at 60 Hz: 86% speed", {}), (144, "auto", "every at 144 Hz: 103% speed", {}),
                 (144, "exact", "exact at 144 Hz", {}), (60, "blend", "exact at 60 Hz", {}),
                 (60, "blend", "blend at 60 Hz", gpu), (60, "every", "every at 60 Hz: 86% speed", gpu),
                 (60, "exact", "exact at 60 Hz", gpu)]
        for hz, mode, title, env in cases:
            with self.subTest(hz=hz, mode=mode, env=env):
                log = os.path.join(self.recording_folder(), "refreshes")
                size = ["--window", "640x480"] if env else []
                demo = self.start("--refresh", str(hz), "--sync", mode, *size,
                                  extra_env={"FIREDEMO_REFRESH_LOG": log, **env})
                time.sleep(0.7)
                self.assertEqual(xdotool("getwindowname", demo.window), f"firedemo ({title})")
                if not env:
                    self.assert_shows_overlay(screenshot(demo.window), vram, dac)
                time.sleep(0.8)
                xdotool("key", "Escape")
                self.assertEqual(demo.wait(), 0)
                with open(log) as f:
                    times = [int(line.split()[1]) for line in f]
                speed = hz / (round(hz / 70.0863) * 70.0863) if "every" in title else 1
                rate = (len(times) - 1) / ((times[-1] - times[0]) / 1e9)
                expected = hz if env else min(hz, 70.0863 * speed)
                self.assertAlmostEqual(rate / expected, 1, delta=0.2, msg=f"{rate:.1f} pictures a second")

    def test_the_gpu_path_draws_the_software_forms_pixels(self):
        # Forced onto Mesa's OpenGL, paused: the window's pixels against the software form of the picture F12
        # saved, crisp exactly, crt within its tolerance; blend, paused with nothing to mix, as crisp. Where the
        # desktop OpenGL is older than 2 (Mesa told to say 1.4) the window takes OpenGL ES 2 (no message).
        blend = ["--sync", "blend", "--refresh", "60"]
        for look, more, env in (("crisp", [], {}), ("crt", [], {}), ("crisp", blend, {}),
                                ("crt", [], {"MESA_GL_VERSION_OVERRIDE": "1.4"})):
            with self.subTest(look=look, more=more, env=env):
                shots = self.recording_folder()
                demo = self.start("--gpu", "yes", "--look", look, "--screenshots", shots, *more, extra_env=env)
                time.sleep(1.0)
                xdotool("key", "p")
                time.sleep(0.3)
                xdotool("key", "F12")
                time.sleep(0.5)
                if more:
                    self.assertIn("blend at 60 Hz", xdotool("getwindowname", demo.window))
                shot = os.path.join(shots, "window.ppm")
                subprocess.run(["import", "-window", demo.window, "-depth", "8", "ppm:" + shot], check=True, timeout=30)
                xdotool("key", "Escape")
                self.assertEqual(demo.wait(), 0)
                self.assertEqual(demo.proc.stderr.read(), b"")
                picture = [name for name in os.listdir(shots) if re.fullmatch(r"firedemo-\d+\.png", name)]
                compared = subprocess.run([ARGS.looks_gl, "--compare", look, shot, os.path.join(shots, picture[0])],
                                          capture_output=True, text=True, timeout=60)
                self.assertEqual(compared.returncode, 0, compared.stdout + compared.stderr)

    def test_without_opengl_the_window_draws_in_software_and_says_so_when_asked(self):
        xvfb, display = start_xvfb("-extension", "GLX")
        self.addCleanup(lambda: (xvfb.terminate(), xvfb.wait()))
        vram, dac = captured_frame(10)
        for gpu, said in (("yes", b"firedemo: --gpu yes: the window takes no OpenGL; drawing in software\n"),
                          ("auto", b"")):
            with self.subTest(gpu=gpu):
                demo = Demo(display, ["--gpu", gpu])
                self.addCleanup(demo.close)
                time.sleep(1.0)
                self.assert_shows_overlay(screenshot(demo.window), vram, dac)
                xdotool("key", "Escape")
                self.assertEqual(demo.wait(), 0)
                self.assertEqual(demo.proc.stderr.read(), said)
        os.environ["DISPLAY"] = self.display

    def test_closing_the_window_ends_with_status_0(self):
        demo = self.start()
        time.sleep(0.3)
        subprocess.run([ARGS.close_window, demo.window], check=True, env=demo.env, timeout=10)
        self.assertEqual(demo.wait(), 0)
        self.assertNotIn(b"did not answer", demo.proc.stderr.read())

    def test_signals_end_with_128_plus_the_signal(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            demo = self.start()
            time.sleep(0.3)
            demo.proc.send_signal(sig)
            self.assertEqual(demo.wait(), 128 + sig, sig)
            self.assertNotIn(b"did not answer", demo.proc.stderr.read())

    def test_held_up_it_still_ends_within_a_second_of_a_click_or_signal(self):
        # Loading: opening ball.mdl is slow (SLOW_FILE). Display: the X
        # server stops, so the next picture put in the window waits.
        cases = [("loading", signal.SIGINT, 130), ("loading", signal.SIGTERM, 143), ("loading", signal.SIGHUP, 129),
                 ("display", signal.SIGINT, 130)]
        for held, how, status in cases:
            with self.subTest(held=held, how=str(how)):
                demo = self.start(extra_env=SLOW_FILE if held == "loading" else None)
                time.sleep(0.5)
                if held == "display":
                    self.xvfb.send_signal(signal.SIGSTOP)
                    time.sleep(0.3)
                try:
                    began = time.monotonic()
                    demo.proc.send_signal(how)
                    code = demo.wait(timeout=10)
                    took = time.monotonic() - began
                finally:
                    if held == "display":
                        self.xvfb.send_signal(signal.SIGCONT)
                self.assertEqual(code, status)
                self.assertLess(took, 1.0, f"ended {took:.2f} s after")
                self.assertIn(b"firedemo: did not answer within a second", demo.proc.stderr.read())

    def test_held_up_a_click_is_answered_when_it_goes_on(self):
        # The window's events are taken on its own thread only, so a close
        # clicked while a data file takes 2 s to open ends the run as usual
        # once the file is read.
        demo = self.start(extra_env={**SLOW_FILE, "FIREDEMO_SLOW_SECONDS": "2"})
        time.sleep(0.5)
        began = time.monotonic()
        subprocess.run([ARGS.close_window, demo.window], check=True, env=demo.env, timeout=10)
        self.assertEqual(demo.wait(timeout=10), 0)
        self.assertGreater(time.monotonic() - began, 1.0)
        self.assertNotIn(b"did not answer", demo.proc.stderr.read())

    def recording_folder(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        return folder

    def assert_whole_recording(self, path):
        with open(path) as f:
            last = f.read().splitlines()[-1]
        self.assertRegex(last, r"^# ended at picture \d+: ")
        replay = subprocess.run([ARGS.capture, "--data", ARGS.data, "--replay", path, "--raw", os.devnull],
                                capture_output=True, timeout=60)
        self.assertEqual(replay.returncode, 0, replay.stderr)

    def test_a_recording_is_whole_however_the_run_ends(self):
        for how, status in (("close", 0), (signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(how=str(how)):
                folder = self.recording_folder()
                path = os.path.join(folder, "run.rec")
                demo = self.start("--record", path)
                xdotool("key", "--delay", "40", "k", "k", "i")
                time.sleep(0.3)
                if how == "close":
                    subprocess.run([ARGS.close_window, demo.window], check=True, env=demo.env, timeout=10)
                else:
                    demo.proc.send_signal(how)
                self.assertEqual(demo.wait(), status)
                self.assertEqual(os.listdir(folder), ["run.rec"])
                self.assert_whole_recording(path)

    def test_a_signal_while_the_display_does_not_answer_the_connection(self):
        folder = self.recording_folder()
        path = os.path.join(folder, "run.rec")
        proc = subprocess.Popen([ARGS.firedemo, "--record", path], cwd=ARGS.data, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                env=dict(os.environ, DISPLAY=hung_display(self)))
        self.addCleanup(proc.stderr.close)
        time.sleep(0.5)
        began = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=10), 143)
        self.assertLess(time.monotonic() - began, 1.0)
        self.assertIn(b"firedemo: did not answer within a second", proc.stderr.read())
        self.assertEqual(os.listdir(folder), ["run.rec.partial"])

    def test_a_recording_cut_short_is_left_partial(self):
        # Held up loading a data file, a second signal ends the run at once.
        # (The recording's header reads the data files first, at full speed.)
        folder = self.recording_folder()
        path = os.path.join(folder, "run.rec")
        demo = self.start("--record", path, extra_env=dict(SLOW_FILE, FIREDEMO_SLOW_OPENING="2"))
        time.sleep(0.5)
        began = time.monotonic()
        demo.proc.send_signal(signal.SIGINT)
        time.sleep(0.1)
        demo.proc.send_signal(signal.SIGINT)
        self.assertEqual(demo.wait(), 130)
        self.assertLess(time.monotonic() - began, 0.6)
        self.assertIn(b"firedemo: ended at once by a second signal", demo.proc.stderr.read())
        self.assertEqual(os.listdir(folder), ["run.rec.partial"])

    def test_a_recording_on_a_full_disk_fails_and_is_left_partial(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small tmpfs needs root")
        folder = self.recording_folder()
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4k", "tmpfs", folder], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", folder])
        with open(os.path.join(folder, "filler"), "wb") as f:
            f.write(b"x" * 4096)
        path = os.path.join(folder, "run.rec")
        demo = self.start("--record", path)
        xdotool("key", "k")
        time.sleep(0.3)
        # Said at once, on standard error and in the title.
        self.assertIn("recording failed", xdotool("getwindowname", demo.window))
        os.set_blocking(demo.proc.stderr.fileno(), False)
        self.assertIn(f"firedemo: --record: {path}: No space left on device".encode(), demo.proc.stderr.read() or b"")
        demo.proc.send_signal(signal.SIGINT)
        self.assertEqual(demo.wait(), 1)
        self.assertIn(f"No space left on device; what was written is kept as {path}.partial".encode(),
                      demo.proc.stderr.read())
        self.assertEqual(sorted(os.listdir(folder)), ["filler", "run.rec.partial"])


def parse_args(*more_programs):
    """The programs' paths from the command line, kept as this module's ARGS
    too, and the arguments left for unittest."""
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--firedemo", "--capture", "--close-window", "--data", *more_programs):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    return ARGS, [sys.argv[0], *rest]


if __name__ == "__main__":
    ARGS, argv = parse_args("--slow-open", "--looks-gl")
    SLOW_FILE.update({"LD_PRELOAD": ARGS.slow_open, "FIREDEMO_SLOW_FILE": "ball.mdl", "FIREDEMO_SLOW_SECONDS": "30",
                      "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                             "verify_asan_link_order=0"]))})
    unittest.main(argv=argv, verbosity=2)
