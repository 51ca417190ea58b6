#!/usr/bin/env python3
"""firedemo natively on Wayland: sway on its headless backend, keys typed with wtype, the screen
taken with grim. The window must open on Wayland itself (no X server is there), report the
output's refresh in its title, show the demo, take keys, write F12's screenshot, go full screen
and back on Alt+Enter, and end with status 0 on Escape. Skips (status 77) where sway, wtype or
grim is missing or sway cannot start."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

from sway import Sway, missing_tools
from window_test import ppm_pixels

ARGS = None
HZ = 144  # not SDL's default of 60, so the title shows the rate came from the output


class WaylandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sway = Sway(HZ)

    @classmethod
    def tearDownClass(cls):
        cls.sway.close()

    def window(self, pid):
        """The sway node of the window of process pid, or None."""
        nodes = [json.loads(self.sway.tree())]
        while nodes:
            node = nodes.pop()
            if node.get("pid") == pid:
                return node
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def wait_for(self, what, check, seconds=10):
        deadline = time.monotonic() + seconds
        while True:
            value = check()
            if value or time.monotonic() > deadline:
                self.assertTrue(value, what)
                return value
            time.sleep(0.1)

    def colours_on_screen(self):
        width, height, rgb = ppm_pixels(self.sway.run("grim", "-t", "ppm", "-").stdout)
        self.assertEqual((width, height), (1280, 1024))
        return len({rgb[i:i + 3] for i in range(0, len(rgb), 3 * 7)})

    def test_the_window_runs_natively_with_keys_screenshots_and_full_screen(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        env = dict(self.sway.env, SDL_VIDEODRIVER="wayland", XDG_CONFIG_HOME=folder.name)
        recording = os.path.join(folder.name, "run.fdr")
        demo = subprocess.Popen([ARGS.firedemo, "--data", ARGS.data, "--screenshots", folder.name, "--record",
                                 recording], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(demo.kill)
        # One virtual keyboard for the whole run: each wtype's own comes and goes with it, and SDL
        # 2.26 has been seen to crash when the seat's last keyboard went away.
        keyboard = subprocess.Popen(["wtype", "-s", "3600000", "-k", "F24"], env=self.sway.env)
        self.addCleanup(keyboard.wait)
        self.addCleanup(keyboard.kill)

        node = self.wait_for("the window opens", lambda: demo.poll() is None and self.window(demo.pid))
        self.assertEqual(node["shell"], "xdg_shell")
        self.assertEqual(node["name"], f"firedemo (every at {HZ} Hz: 103% speed)")
        self.wait_for("the demo is shown", lambda: self.colours_on_screen() > 64)

        self.sway.type_keys("kkkkk")
        self.sway.type_keys("-k", "F12")
        shot = self.wait_for("F12 writes a screenshot",
                             lambda: [n for n in os.listdir(folder.name) if n.endswith("-4x3.png")])[0]
        with open(os.path.join(folder.name, shot.replace("-4x3", "")), "rb") as f:
            self.assertEqual(f.read(24)[16:], (320).to_bytes(4, "big") + (200).to_bytes(4, "big"))

        windowed = node["rect"]
        self.sway.type_keys("-M", "alt", "-k", "Return", "-m", "alt")
        self.wait_for("Alt+Enter goes full screen", lambda: self.window(demo.pid)["fullscreen_mode"] == 1)
        self.assertGreater(self.colours_on_screen(), 64)
        self.sway.type_keys("-M", "alt", "-k", "Return", "-m", "alt")
        self.wait_for("Alt+Enter comes back", lambda: self.window(demo.pid)["fullscreen_mode"] == 0)
        self.assertEqual(self.window(demo.pid)["rect"], windowed)

        self.sway.type_keys("-k", "Escape")
        out, err = demo.communicate(timeout=10)
        self.assertEqual(demo.returncode, 0, err.decode())
        self.assertIn(b"firedemo: screenshot ", out)
        with open(recording) as f:
            keys = [line.split()[1] for line in f if line[:1].isdigit()]
        self.assertEqual(keys, ["107"] * 5 + ["27"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--firedemo", required=True)
    parser.add_argument("--data", required=True)
    ARGS, rest = parser.parse_known_args()
    missing = missing_tools()
    if missing:
        print(f"WaylandTest skipped: {', '.join(missing)} not installed (scripts/setup.sh installs them)")
        sys.exit(77)
    try:
        Sway(HZ).close()
    except RuntimeError as error:
        print(f"WaylandTest skipped: {error}")
        sys.exit(77)
    result = unittest.main(argv=[sys.argv[0], *rest], verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
