#!/usr/bin/env python3
"""The window's CPU in the crisp and the crt look, paired: each size's two looks
measured in turn, three times, under Xvfb with MIT-SHM, the window pinned to
one core and Xvfb to another. Prints a Markdown table of the medians.

    python3 bench/looks.py --build build [--cores 2,3]
"""
import argparse
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

SIZES = ["1280x960", "1920x1080"]
RUNS = 3


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cores", default="2,3", help="the window's core, then Xvfb's")
    args = parser.parse_args()
    window_core, xvfb_core = args.cores.split(",")
    # The window runs under taskset; Xvfb (started by measure.window) is pinned as it starts.
    real_start = measure.start_xvfb

    def pinned_xvfb(*extra):
        xvfb, display = real_start(*extra)
        subprocess.run(["taskset", "-pc", xvfb_core, str(xvfb.pid)], check=True, capture_output=True)
        return xvfb, display

    measure.start_xvfb = pinned_xvfb
    build = os.path.abspath(args.build)
    wrapper = os.path.join(build, "firedemo-pinned")
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\nexec taskset -c %s %s \"$@\"\n" % (window_core, os.path.join(build, "firedemo")))
    os.chmod(wrapper, 0o755)
    results = {}
    try:
        for _ in range(RUNS):
            for size in SIZES:
                for look in ("crisp", "crt"):
                    figures = measure.window(build, True, size, ["--look", look], program="firedemo-pinned")
                    results.setdefault((size, look), []).append(figures["cpu"])
    finally:
        os.unlink(wrapper)
    with open("/proc/loadavg") as f:
        load = f.read().split()[0]
    print("| window | crisp | crt | crt - crisp |")
    print("|---|---|---|---|")
    for size in SIZES:
        crisp = statistics.median(results[(size, "crisp")])
        crt = statistics.median(results[(size, "crt")])
        print("| %s | %.1f%% | %.1f%% | %+.1f points |" % (size, crisp, crt, crt - crisp))
    print("\n(CPU of one core, median of %d runs of %g s each; load average %s at the end)" % (RUNS, measure.WINDOW_S, load))


if __name__ == "__main__":
    main()
