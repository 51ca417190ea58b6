#!/usr/bin/env python3
"""The delay from a key to the first refresh of the window that shows what it did, under Xvfb.

Keys are sent with xdotool at random moments; the window's recording (--record) says which key
check read each, so which picture it first changed, and its refresh log (FIREDEMO_REFRESH_LOG) when
that picture was put in the window. Nothing in the window is added for this. The key's time is
taken just before xdotool starts, so each figure includes xdotool's own start (its median is
printed). Prints a Markdown table for bench/RESULTS.md.

Usage: bench/key_delay.py BUILD [--keys N]
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from xvfb import start_xvfb  # noqa: E402

PICTURE_MS = 1000 * 800 * 449 / 25175000
RUNS = [("any rate (none reported)", []), ("60 Hz, exact", ["--refresh", "60", "--sync", "exact"]),
        ("60 Hz, every", ["--refresh", "60", "--sync", "every"]),
        ("144 Hz, exact", ["--refresh", "144", "--sync", "exact"]),
        ("144 Hz, every", ["--refresh", "144", "--sync", "every"])]


def measure(build, display, args, keys):
    folder = tempfile.TemporaryDirectory()
    log, recording = os.path.join(folder.name, "refreshes"), os.path.join(folder.name, "run.fdr")
    env = dict(os.environ, DISPLAY=display, FIREDEMO_REFRESH_LOG=log, XDG_CONFIG_HOME=folder.name)
    demo = subprocess.Popen([os.path.join(build, "firedemo"), "--data", build, "--window", "640x480", "--record",
                             recording, *args], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    xdo = lambda *a: subprocess.run(["xdotool", *a], env=env, check=True, capture_output=True, timeout=30)
    xdo("search", "--sync", "--onlyvisible", "--name", "^firedemo")
    time.sleep(1.5)
    sent, spawn = [], []
    for i in range(keys):
        time.sleep(random.uniform(0.15, 0.3))
        before = time.monotonic_ns()
        xdo("key", "k" if i % 2 == 0 else "j")
        spawn.append((time.monotonic_ns() - before) / 1e6)
        sent.append(before)
    time.sleep(0.3)
    xdo("key", "Escape")
    demo.wait(timeout=30)
    with open(recording) as f:
        checks = [int(line.split()[0]) for line in f if line[:1].isdigit() and line.split()[1] != "27"]
    with open(log) as f:
        shown = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    folder.cleanup()
    if len(checks) != keys:
        raise RuntimeError(f"{len(checks)} keys read of {keys} sent")
    delays = []
    for at, check in zip(sent, checks):
        first = next(t for _, t, picture in shown if picture >= check + 1)  # read after picture N: N + 1 changes
        delays.append((first - at) / 1e6)
    return delays, spawn


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--keys", type=int, default=40)
    args = parser.parse_args()
    random.seed(2027)
    xvfb, display = start_xvfb()
    try:
        print("| window | key to the refresh showing it, mean | median | worst | xdotool's own start, median |")
        print("|---|---|---|---|---|")
        for name, run_args in RUNS:
            delays, spawn = measure(args.build, display, run_args, args.keys)
            print(f"| {name} | {statistics.fmean(delays):.1f} ms | {statistics.median(delays):.1f} ms | "
                  f"{max(delays):.1f} ms | {statistics.median(spawn):.1f} ms |", flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
