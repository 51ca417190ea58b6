#!/usr/bin/env python3
"""The window's CPU at rest on the software path, old build against new,
paired: each build in turn, round after round, a fresh Xvfb (MIT-SHM) for
each run, the window pinned to one core and Xvfb to another. Prints a
Markdown table of the medians: the CPU of the whole process and of its main
thread, the wake-ups a second of each thread (voluntary context switches,
/proc/PID/task/*/status) and Xvfb's CPU.

    python3 bench/window_idle.py --old OLD/build --new build [--cores 2,3] [--rounds 5] [--size 1280x960]
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

WARM_UP_S = 2.5
RUN_S = 10.0


def threads(pid):
    """Per thread: its CPU time in ns and its voluntary context switches so far."""
    found = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                cpu = int(f.read().split()[0])
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                switches = int(f.read().split("\nvoluntary_ctxt_switches:")[1].split()[0])
        except FileNotFoundError:
            continue
        found[task] = (cpu, switches)
    return found


def run(build, size, window_core, xvfb_core):
    xvfb, display = measure.start_xvfb()
    try:
        subprocess.run(["taskset", "-pc", xvfb_core, str(xvfb.pid)], check=True, capture_output=True)
        demo = subprocess.Popen(["taskset", "-c", window_core, os.path.join(build, "firedemo"), "--no-config",
                                 "--gpu", "no", "--look", "crisp", "--window", size],
                                cwd=build, env=dict(os.environ, DISPLAY=display), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(WARM_UP_S)
        with open("/proc/%d/schedstat" % xvfb.pid) as f:
            xvfb_from = int(f.read().split()[0])
        before, from_ns = threads(demo.pid), time.monotonic_ns()
        time.sleep(RUN_S)
        after, to_ns = threads(demo.pid), time.monotonic_ns()
        with open("/proc/%d/schedstat" % xvfb.pid) as f:
            xvfb_to = int(f.read().split()[0])
        demo.send_signal(signal.SIGTERM)
        code = demo.wait(timeout=10)
        errors = demo.stderr.read().decode()
        demo.stderr.close()
    finally:
        xvfb.terminate()
        xvfb.wait()
    if code != 128 + signal.SIGTERM:
        raise RuntimeError("firedemo in %s ended with %d: %s" % (build, code, errors))
    seconds = (to_ns - from_ns) / 1e9
    main = str(demo.pid)
    others = [t for t in after if t in before and t != main]
    per_second = lambda t, i: (after[t][i] - before[t][i]) / seconds  # noqa: E731
    return {
        "cpu": 100 * sum(per_second(t, 0) for t in after if t in before) / 1e9,
        "main_cpu": 100 * per_second(main, 0) / 1e9,
        "main_wakeups": per_second(main, 1),
        "other_wakeups": sum(per_second(t, 1) for t in others),
        "threads": len(after),
        "xvfb_cpu": 100 * (xvfb_to - xvfb_from) / seconds / 1e9,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--old", required=True, help="the old build folder")
    parser.add_argument("--new", required=True, help="the new build folder")
    parser.add_argument("--cores", default="2,3", help="the window's core, then Xvfb's")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--size", default="1280x960")
    args = parser.parse_args()
    window_core, xvfb_core = args.cores.split(",")
    builds = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    with open("/proc/loadavg") as f:
        load_before = " ".join(f.read().split()[:3])
    results = {name: [] for name in builds}
    for _ in range(args.rounds):
        for name, build in builds.items():
            results[name].append(run(build, args.size, window_core, xvfb_core))
    with open("/proc/loadavg") as f:
        load_after = " ".join(f.read().split()[:3])
    rows = [("CPU of the process", "cpu", "%.2f%%"), ("of which the main thread", "main_cpu", "%.2f%%"),
            ("main thread's wake-ups a second", "main_wakeups", "%.1f"),
            ("the other threads' wake-ups a second", "other_wakeups", "%.1f"),
            ("Xvfb's CPU", "xvfb_cpu", "%.2f%%")]
    print("| %s, software path, crisp | old | new | each round, old / new |" % args.size)
    print("|---|---|---|---|")
    for label, key, form in rows:
        medians = [statistics.median(r[key] for r in results[n]) for n in builds]
        rounds = ", ".join("%s / %s" % (form % o[key], form % n[key]) for o, n in zip(results["old"], results["new"]))
        print("| %s | %s | %s | %s |" % (label, form % medians[0], form % medians[1], rounds))
    print("\n(median of %d rounds of %g s after %g s, old and new in turn; window on core %s, Xvfb on core %s; "
          "load average %s before, %s after)" % (args.rounds, RUN_S, WARM_UP_S, window_core, xvfb_core, load_before,
                                                 load_after))


if __name__ == "__main__":
    main()
