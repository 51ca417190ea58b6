"""Starts an Xvfb server of its own on a free display, for the window tests and
the window benchmarks."""
import os
import shutil
import subprocess
import tempfile
import unittest


def start_xvfb(*extra_args, screen="1920x1200"):
    """The Xvfb process and its display name (":N"), its screen WIDTHxHEIGHT; extra_args go to Xvfb."""
    read_end, write_end = os.pipe()
    # -noreset: by default the server resets when its last client leaves and drops the connections
    # made meanwhile, so a test that closes one window and opens the next would race it.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen + "x24", "-noreset",
                             "-nolisten", "tcp", *extra_args], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


class XvfbTestCase(unittest.TestCase):
    """Tests sharing one Xvfb server per class, on cls.display, of cls.screen's size."""
    screen = "1920x1200"

    @classmethod
    def setUpClass(cls):
        cls.xvfb, cls.display = start_xvfb(screen=cls.screen)
        # The window keeps its settings between runs: each test starts with none kept, in a folder of
        # the class's own (set before the classes copy the environment).
        cls.config_home = tempfile.TemporaryDirectory()
        cls.old_config_home = os.environ.get("XDG_CONFIG_HOME")
        os.environ["XDG_CONFIG_HOME"] = cls.config_home.name

    def setUp(self):
        super().setUp()
        shutil.rmtree(os.path.join(self.config_home.name, "firedemo"), ignore_errors=True)

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait()
        if cls.old_config_home is None:
            os.environ.pop("XDG_CONFIG_HOME", None)
        else:
            os.environ["XDG_CONFIG_HOME"] = cls.old_config_home
        cls.config_home.cleanup()
