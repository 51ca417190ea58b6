"""Starts an Xvfb server of its own on a free display, for the window tests and
the window benchmarks."""
import os
import subprocess
import unittest


def start_xvfb(*extra_args):
    """The Xvfb process and its display name (":N"); extra_args go to Xvfb."""
    read_end, write_end = os.pipe()
    # -noreset: by default the server resets when its last client leaves and drops the connections
    # made meanwhile, so a test that closes one window and opens the next would race it.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1200x24", "-noreset",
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
    """Tests sharing one Xvfb server per class, on cls.display."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb, cls.display = start_xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait()
