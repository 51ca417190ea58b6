#!/usr/bin/env python3
"""A session recorded in the real window under Xvfb, with keys sent by xdotool
at uneven intervals, a pause, single steps and slow motion, then replayed:
the capture tool's records of the pictures the window showed (its F12
screenshots, and the window itself while paused) are those pictures, a
second replay gives the same bytes, and the window replays it to the same
recording."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import window_test
from desktop_test import read_indexed_png
from window_test import Demo, dac_rgb, screenshot, shown_colour, xdotool
from xvfb import XvfbTestCase

ARGS = None


def key_lines(path):
    with open(path) as f:
        return [tuple(map(int, line.split())) for line in f if line[:1].isdigit()]


def title(demo):
    return xdotool("getwindowname", demo.window)


def paused_picture(demo):
    """The number in the title once the window says it is paused."""
    for _ in range(100):
        match = re.search(r"paused at picture (\d+)", title(demo))
        if match:
            return int(match.group(1))
        time.sleep(0.02)
    raise AssertionError("not paused: " + title(demo))


class RecordingTest(XvfbTestCase):
    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp(prefix="firedemo-recording-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def replay(self, recording, name):
        raw = os.path.join(self.dir, name)
        subprocess.run([ARGS.capture, "--data", ARGS.data, "--replay", recording, "--raw", raw], check=True,
                       timeout=120)
        with open(raw, "rb") as f:
            return f.read()

    def assert_window_showed(self, shot, record, picture):
        vram, dac = record[:window_test.FRAME], record[window_test.FRAME:]
        wrong = [(x, y) for y in range(0, 200) for x in range(0, 320, 3)
                 if shown_colour(shot, x, y) != dac_rgb(dac, vram[y * 320 + x])]
        self.assertEqual(wrong[:5], [], f"the paused window does not show picture {picture}")

    def test_a_window_session_with_pause_and_steps_replays_to_the_pictures_it_showed(self):
        recording = os.path.join(self.dir, "session.fdr")
        shots = os.path.join(self.dir, "shots")
        os.mkdir(shots)
        demo = Demo(self.display, ["--record", recording, "--screenshots", shots])
        self.addCleanup(demo.close)
        window_shots = {}

        def press(*keys, wait=0.0):
            xdotool("key", *keys)
            time.sleep(wait)

        time.sleep(0.5)
        press("j", wait=0.13)
        press("j", "j", "k", wait=0.41)
        press("F12", "i", wait=0.07)
        press("m", "z", wait=0.23)
        press("p")
        first = paused_picture(demo)
        time.sleep(0.3)
        self.assertEqual(paused_picture(demo), first, "time went on while paused")
        window_shots[first] = screenshot(demo.window)
        press("F12", "a", "a", wait=0.2)  # keys pressed while paused wait
        press("period")
        time.sleep(0.3)
        stepped = paused_picture(demo)
        self.assertEqual(stepped, first + 1)
        press("period", "period", "period", wait=0.4)
        self.assertEqual(paused_picture(demo), stepped + 3)
        window_shots[stepped + 3] = screenshot(demo.window)
        press("F12", "p", wait=0.17)
        press("minus", "minus", wait=0.05)
        self.assertIn("1/4 speed", title(demo))
        press("k", "Left", wait=0.36)
        press("plus", "plus", "j", wait=0.29)
        press("F12", wait=0.11)
        press("Escape")
        self.assertEqual(demo.wait(), 0, demo.proc.stderr.read())
        self.assertFalse(os.path.exists(recording + ".partial"))

        keys = key_lines(recording)
        with open(recording) as f:
            text = f.read()
        self.assertTrue(text.startswith("firedemo-recording 1\nprogram firedemo "), text[:80])
        self.assertEqual(keys[-1][1], 27)
        self.assertTrue(text.endswith(f"# ended at picture {keys[-1][0]}: Escape read\n"), text[-80:])
        self.assertEqual([code for _, code in keys],
                         [ord(c) for c in "jjjkimzaa"] + [ord("k"), 0, 75, ord("j"), 27])
        # The keys pressed while paused are read after the pause, one per pass.
        self.assertGreater(keys[7][0], first)

        raw = self.replay(recording, "first.raw")
        self.assertEqual(len(raw), (keys[-1][0] + 1) * window_test.RECORD)
        self.assertTrue(raw == self.replay(recording, "second.raw"), "two replays differ")

        def record(n):
            return raw[n * window_test.RECORD:(n + 1) * window_test.RECORD]

        numbers = sorted(int(name[len("firedemo-"):-len(".png")]) for name in os.listdir(shots)
                         if re.fullmatch(r"firedemo-\d{6}\.png", name))
        self.assertEqual(len(numbers), 4, os.listdir(shots))
        self.assertIn(first, numbers)
        self.assertIn(stepped + 3, numbers)
        for n in numbers:
            width, height, palette, pixels = read_indexed_png(os.path.join(shots, f"firedemo-{n:06d}.png"))
            self.assertEqual(pixels, record(n)[:window_test.FRAME], f"screenshot {n} is not record {n}")
            dac = record(n)[window_test.FRAME:]
            self.assertEqual(palette, bytes(v for i in range(256) for v in dac_rgb(dac, i)))
        for n, shot in window_shots.items():
            self.assert_window_showed(shot, record(n), n)

        # The window replays it to the same keys at the same pictures.
        again = os.path.join(self.dir, "again.fdr")
        demo = Demo(self.display, ["--replay", recording, "--record", again])
        self.addCleanup(demo.close)
        self.assertIn("replaying", title(demo))
        press("j", "k")  # not the demo's while the replay has keys to give
        self.assertEqual(demo.wait(timeout=30), 0)
        self.assertEqual(key_lines(again), keys)

    def test_a_recording_is_whole_however_the_run_ends_even_while_paused(self):
        for how, status, ending in (("close", 0, "the window was closed"),
                                    (signal.SIGTERM, 143, "signal 15 (Terminated)")):
            with self.subTest(how=how):
                recording = os.path.join(self.dir, f"{status}.fdr")
                demo = Demo(self.display, ["--record", recording])
                self.addCleanup(demo.close)
                time.sleep(0.4)
                xdotool("key", "j", "k", "p")
                paused_picture(demo)
                if how == "close":
                    subprocess.run([ARGS.close_window, demo.window], check=True, env=demo.env, timeout=10)
                else:
                    demo.proc.send_signal(how)
                self.assertEqual(demo.wait(), status, demo.proc.stderr.read())
                self.assertFalse(os.path.exists(recording + ".partial"))
                keys = key_lines(recording)
                self.assertEqual([code for _, code in keys], [106, 107, 27])
                with open(recording) as f:
                    self.assertTrue(f.read().endswith(f"# ended at picture {keys[-1][0]}: {ending}\n"))


if __name__ == "__main__":
    ARGS, argv = window_test.parse_args()
    unittest.main(argv=argv, verbosity=2)
