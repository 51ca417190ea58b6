"""Starts sway, a wlroots Wayland compositor, on its headless backend with a virtual seat, for the
window's Wayland test: wtype types into it (the virtual-keyboard protocol) and grim takes its
screenshots (wlr-screencopy)."""
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

# The test's own output: a known size and refresh, so the window's reported rate can be checked.
CONFIG = """output HEADLESS-1 resolution 1280x1024@{hz}Hz position 0,0
default_border none
"""


class Sway:
    """A sway of its own in a runtime folder of its own; env has what a client needs."""

    def __init__(self, hz=60):
        self.folder = tempfile.TemporaryDirectory()
        runtime = os.path.join(self.folder.name, "runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(self.folder.name, "config")
        with open(config, "w") as f:
            f.write(CONFIG.format(hz=hz))
        os.chmod(self.folder.name, 0o755)
        os.chmod(config, 0o644)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman", HOME=self.folder.name)
        for name in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "SWAYSOCK"):
            env.pop(name, None)
        command = ["sway", "--config", config]
        if os.geteuid() == 0:
            # sway refuses to run as root; as nobody it serves root's clients all the same.
            os.chown(runtime, 65534, 65534)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--pdeathsig=TERM", *command]
        self.log = open(os.path.join(self.folder.name, "sway.log"), "w+")
        # Ended with the test, even when the test is killed (a timeout).
        ends_with_us = lambda: ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, preexec_fn=ends_with_us)
        socket_path = os.path.join(runtime, "wayland-1")
        deadline = time.monotonic() + 10
        while not os.path.exists(socket_path):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.log.seek(0)
                message = self.log.read().strip().splitlines()
                self.close()
                raise RuntimeError("sway did not start: " + (message[-1] if message else "no message"))
            time.sleep(0.05)
        self.env = {name: value for name, value in env.items() if not name.startswith("WLR_")}
        self.env["WAYLAND_DISPLAY"] = "wayland-1"
        ipc = [name for name in os.listdir(runtime) if name.startswith("sway-ipc.")]
        if ipc:
            self.env["SWAYSOCK"] = os.path.join(runtime, ipc[0])

    def run(self, *command, timeout=30):
        return subprocess.run(command, env=self.env, check=True, capture_output=True, timeout=timeout)

    def type_keys(self, *args):
        """wtype's arguments: text to type, -k KEY, -M MOD / -m MOD."""
        self.run("wtype", *args)

    def screenshot(self, path):
        self.run("grim", path)

    def tree(self):
        return self.run("swaymsg", "-r", "-t", "get_tree").stdout

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        self.folder.cleanup()


def missing_tools():
    return [tool for tool in ("sway", "wtype", "grim", "swaymsg") if shutil.which(tool) is None]
