#!/usr/bin/env python3
"""The window's CPU in the crisp and the crt look, on the GPU path and the
software path, paired: every case measured in turn, round after round, under
Xvfb with MIT-SHM, Xvfb pinned to a core of its own. Prints a Markdown table
of the medians.

    python3 bench/looks.py --build build [--old-build OLD] [--cores 2,3] [--gl-cores 4-7]

The software path (--gpu no) runs pinned to one core. The GPU path (--gpu
yes) under Xvfb is Mesa's llvmpipe, which rasterises on threads of its own:
it runs on --gl-cores, and the main thread's CPU (the program's own work,
with Mesa's upload and swap calls) is given apart from the whole process's.
--old-build adds the software path's crisp 1280x960 of another build, for a
change to the scaler.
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
    parser.add_argument("--old-build")
    parser.add_argument("--cores", default="2,3", help="the software window's core, then Xvfb's")
    parser.add_argument("--gl-cores", default="4-7", help="the GPU path's cores (llvmpipe's threads too)")
    args = parser.parse_args()
    window_core, xvfb_core = args.cores.split(",")
    # Xvfb (started by measure.window) is pinned as it starts.
    real_start = measure.start_xvfb

    def pinned_xvfb(*extra):
        xvfb, display = real_start(*extra)
        subprocess.run(["taskset", "-pc", xvfb_core, str(xvfb.pid)], check=True, capture_output=True)
        return xvfb, display

    measure.start_xvfb = pinned_xvfb
    wrappers = []

    def wrapper(build, cores):
        build = os.path.abspath(build)
        path = os.path.join(build, "firedemo-pinned-%s" % cores)
        with open(path, "w") as f:
            f.write("#!/bin/sh\nexec taskset -c %s %s \"$@\"\n" % (cores, os.path.join(build, "firedemo")))
        os.chmod(path, 0o755)
        wrappers.append(path)
        return build, os.path.basename(path)

    cases = []  # (name, build, program, size, options)
    gl = wrapper(args.build, args.gl_cores)
    software = wrapper(args.build, window_core)
    for size in SIZES:
        for look in ("crisp", "crt"):
            cases.append((("gpu", size, look), *gl, size, ["--gpu", "yes", "--look", look]))
            cases.append((("software", size, look), *software, size, ["--gpu", "no", "--look", look]))
    if args.old_build:
        cases.append((("old software", SIZES[0], "crisp"), *wrapper(args.old_build, window_core), SIZES[0],
                      ["--look", "crisp"]))
    with open("/proc/loadavg") as f:
        load_before = f.read().split()[0]
    results = {}
    try:
        for _ in range(RUNS):
            for name, build, program, size, options in cases:
                figures = measure.window(build, True, size, ["--no-config", *options], program=program)
                results.setdefault(name, []).append(figures)
    finally:
        for path in wrappers:
            os.unlink(path)
    with open("/proc/loadavg") as f:
        load_after = f.read().split()[0]

    def median(name, key):
        return statistics.median(f[key] for f in results[name])

    print("| path | window | crisp | crt | crt - crisp | main thread: crisp | crt | crt - crisp | pictures shown a second |")
    print("|---|---|---|---|---|---|---|---|---|")
    for path in ("gpu", "software"):
        for size in SIZES:
            crisp, crt = (path, size, "crisp"), (path, size, "crt")
            shown = "%.0f, %.0f" % tuple(1000 / median(n, "mean_ms") for n in (crisp, crt))
            print("| %s | %s | %.1f%% | %.1f%% | %+.1f points | %.1f%% | %.1f%% | %+.1f points | %s |" % (
                path, size, median(crisp, "cpu"), median(crt, "cpu"), median(crt, "cpu") - median(crisp, "cpu"),
                median(crisp, "main_cpu"), median(crt, "main_cpu"), median(crt, "main_cpu") - median(crisp, "main_cpu"),
                shown))
    if args.old_build:
        old, new = ("old software", SIZES[0], "crisp"), ("software", SIZES[0], "crisp")
        print("\nSoftware path, crisp, %s: old build %.2f%%, new %.2f%% (whole process)" % (
            SIZES[0], median(old, "cpu"), median(new, "cpu")))
    print("\n(CPU of one core, median of %d rounds of %g s each, cases in turn; load average %s before, %s after)" % (
        RUNS, measure.WINDOW_S, load_before, load_after))


if __name__ == "__main__":
    main()
