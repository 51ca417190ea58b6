#!/usr/bin/env python3
"""Measures firedemo against its speed goals and writes a Markdown report.

Figures: the routines of a frame and the window's scaler (firedemo-bench,
Google Benchmark, median time of one call), frames per second of the
capture tool writing nothing, the WebAssembly capture under Node against
the native one in the same run, and the window program under Xvfb
(software rendering): in a 1280 x 960 window CPU over 10 s, peak RSS, the
first pictures shown and the pacing of the refreshes, read from the log
that FIREDEMO_REFRESH_LOG asks the window for; CPU in smaller windows too.
The window is measured with and without the MIT-SHM extension. Video:
the capture tool's --video for each kind, on two cores, against real time.
"""
import argparse
import json
import os
import platform
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from xvfb import start_xvfb  # noqa: E402

REFRESH_HZ = 25175000 / (800 * 449)
WARM_UP_S = 2.0
WINDOW_S = 10.0
WINDOW_RUNS = 3  # with MIT-SHM; the goals take the median of each figure
WINDOW_SIZE = "1280x960"
SMALLER_WINDOWS = ["960x720", "640x480"]  # one run each, with MIT-SHM
CAPTURE_FRAMES = 20000
CAPTURE_RUNS = 3
VIDEO_FRAMES = 1400  # 20 s of the demo
VIDEO_RUNS = 3
VIDEO_CORES = 2
VIDEO_KINDS = [  # what, options, goal (times real time) or None
    ("shared preset: H.264 in MP4, 1600 x 1200 at 60/s", ["--video", "v.mp4"], 3),
    ("lossless: H.264 RGB in MP4, 320 x 200 at 70.086/s", ["--lossless", "--video", "l.mp4"], 10),
    ("lossless: FFV1 in MKV", ["--lossless", "--video", "l.mkv"], None),
    ("VP9 in WebM, 1600 x 1200 at 60/s", ["--video", "v.webm"], None),
    ("lossless: VP9 in WebM", ["--lossless", "--video", "l.webm"], None),
]

ROUTINES = [  # benchmark, what it measures
    ("BM_UpdateFireA", "`UpdateFire` (0, 4, 0, 100, 1)"),
    ("BM_UpdateFireB", "`UpdateFire` (1, 4, 74, 155, -1)"),
    ("BM_DrawImageScaledA", "`DrawImageScaled` (0, 10, 20, 2, 0)"),
    ("BM_DrawImageScaledB", "`DrawImageScaled` (1, 10, 20, 2, 1)"),
    ("BM_MirrorScreen", "`MirrorScreen` (10, 20, 159, 199, 310)"),
    ("BM_PrepareAndDrawObject", "`PrepareObject` and `DrawObject` (with the turns)"),
    ("BM_PrepareObject", "`PrepareObject` alone (with the turns)"),
    ("BM_DrawImageMaskedMural", "`DrawImageMasked` (2, 20, 4, 140)"),
    ("BM_DrawImageMaskedText", "`DrawImageMasked` (3, 131, 56, 251)"),
    ("BM_DrawSceneFrame", "`DrawSceneFrame`"),
    ("BM_DemoFrame", "one frame of the demo: `ClearScreen`, `DrawSceneFrame`, the copy of `PresentFrame`"),
    ("BM_WindowScalerDraw1280x960", "the window's conversion of a whole frame through the DAC to 1280 x 960 pixels"),
    ("BM_WindowScalerChanges1280x960", "the same refresh by refresh: two frames in turn, only what differs stored"),
]


ROOT = "."

# bench/pair.py's section of the report: kept when the report is written again.
PAIRED_HEADING = "## Old against new, side by side"


def paired_section(text):
    """Where the paired section of a report lies (to the next section or the
    end), as (start, end), or None."""
    at = text.find("\n" + PAIRED_HEADING + "\n")
    if at < 0:
        return None
    end = text.find("\n## ", at + 1)
    return at + 1, len(text) if end < 0 else end + 1


def shown(path):
    """A path as the report gives it: relative to the repository."""
    return os.path.relpath(path, ROOT)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw)


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    load = os.getloadavg()
    return {"cores": os.cpu_count(), "model": model, "kernel": platform.release(),
            "load": "%.2f %.2f %.2f" % load}


def routines(build, repetitions):
    cmd = [os.path.join(build, "firedemo-bench"), "--benchmark_repetitions=%d" % repetitions,
           "--benchmark_report_aggregates_only=true", "--benchmark_format=json"]
    out = json.loads(run(cmd).stdout)
    medians = {}
    for b in out["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["median_us"]
    return medians, " ".join([shown(cmd[0])] + cmd[1:])


def timed(cmd, cwd):
    start = time.monotonic()
    run(cmd, cwd=cwd)
    return time.monotonic() - start


def headless(build, web_build):
    """Frames a second of the native capture, and of the Node one taken in
    turn with it (median of the runs each), or None without a web build."""
    native = [os.path.join(build, "firedemo-capture"), "--frames", str(CAPTURE_FRAMES)]
    web = None
    if web_build:
        web = ["node", os.path.join(web_build, "firedemo-capture-node.js"), "--data", build,
               "--frames", str(CAPTURE_FRAMES)]
    native_s, web_s = [], []
    for _ in range(CAPTURE_RUNS):
        native_s.append(timed(native, build))
        if web:
            web_s.append(timed(web, build))
    result = {"fps": CAPTURE_FRAMES / statistics.median(native_s),
              "command": "%s --frames %d (in the build folder, median of %d runs)" % (
                  shown(native[0]), CAPTURE_FRAMES, CAPTURE_RUNS)}
    if web:
        result["web_fps"] = CAPTURE_FRAMES / statistics.median(web_s)
        result["web_command"] = "node %s --data %s --frames %d (taken in turn with the native runs)" % (
            shown(web[1]), shown(build), CAPTURE_FRAMES)
    return result


def video(build):
    """Times real time of firedemo-capture --video for each kind, pinned to
    two of the cores this process may use, the median of the runs; None
    when the capture tool was built without its video writer."""
    capture = os.path.join(build, "firedemo-capture")
    if "--video" not in run([capture, "--help"]).stdout:
        return None
    cores = sorted(os.sched_getaffinity(0))[:VIDEO_CORES]
    pin = ["taskset", "-c", ",".join(map(str, cores))]
    demo_s = (VIDEO_FRAMES + 1) / REFRESH_HZ
    results = []
    with tempfile.TemporaryDirectory() as out:
        for what, options, goal in VIDEO_KINDS:
            options = options[:-1] + [os.path.join(out, options[-1])]
            cmd = pin + [capture, "--frames", str(VIDEO_FRAMES)] + options
            seconds = statistics.median(timed(cmd, build) for _ in range(VIDEO_RUNS))
            size = os.path.getsize(options[-1])
            results.append({"what": what, "goal": goal, "factor": demo_s / seconds, "seconds": seconds,
                            "mbit": size * 8 / demo_s / 1e6,
                            "command": " ".join(["taskset -c CORES", shown(capture), "--frames", str(VIDEO_FRAMES)] +
                                                options[:-1] + [os.path.basename(options[-1])])})
    return {"results": results, "cores": len(cores), "demo_s": demo_s}


def page_video(root, web_build, build):
    """The page's Save video in headless Chromium, as its test runs it: the
    line it prints (frames, the demo's time, the time taken); None without
    the page's build or its test's packages."""
    page = os.path.join(web_build, "page")
    if not os.path.isdir(page) or not os.path.isdir(os.path.join(root, "web", "node_modules", "playwright-core")):
        return None
    env = dict(os.environ, FIREDEMO_WEB_BUILD=web_build, FIREDEMO_NATIVE_BUILD=build)
    r = subprocess.run(["node", "--test", "--test-reporter=tap", "tests/video.test.mjs"], cwd=os.path.join(root, "web"),
                       env=env, capture_output=True, text=True)
    for line in r.stdout.splitlines():
        m = re.search(r"\.(mp4|webm): (\d+) frames \(([\d.]+) s of the demo\) in ([\d.]+) s, ([\d.]+) times real time", line)
        if m:
            return {"container": m.group(1), "frames": int(m.group(2)), "demo_s": float(m.group(3)),
                    "seconds": float(m.group(4)), "factor": float(m.group(5))}
    return None


def cpu_ns(pid, main_only=False):
    """CPU time of every thread of the process so far (or of its main thread
    alone), in nanoseconds."""
    total = 0
    for task in [str(pid)] if main_only else os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total


def window(build, shm, size=WINDOW_SIZE, args=(), program="firedemo"):
    xvfb, display = start_xvfb() if shm else start_xvfb("-extension", "MIT-SHM")
    log = tempfile.NamedTemporaryFile(prefix="firedemo-refreshes-", delete=False)
    log.close()
    try:
        env = dict(os.environ, DISPLAY=display, FIREDEMO_REFRESH_LOG=log.name)
        started = time.monotonic_ns()
        demo = subprocess.Popen([os.path.join(build, program), "--window", size, *args], cwd=build, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(WARM_UP_S)
        geometry = run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^firedemo",
                        "getwindowgeometry"], env=env, timeout=30).stdout
        size = geometry.split("Geometry:")[1].split()[0]
        cpu_from, main_from, from_ns = cpu_ns(demo.pid), cpu_ns(demo.pid, True), time.monotonic_ns()
        time.sleep(WINDOW_S)
        cpu_to, main_to, to_ns = cpu_ns(demo.pid), cpu_ns(demo.pid, True), time.monotonic_ns()
        demo.send_signal(signal.SIGTERM)  # Escape for the demo: it ends as usual, with 128 + SIGTERM
        _, status, usage = os.wait4(demo.pid, 0)
        demo.returncode = os.waitstatus_to_exitcode(status)
        errors = demo.stderr.read().decode()
        demo.stderr.close()
    finally:
        xvfb.terminate()
        xvfb.wait()
    with open(log.name) as f:
        presented = [tuple(int(v) for v in line.split()[:2]) for line in f if line.strip()]
    os.unlink(log.name)
    if demo.returncode != 128 + signal.SIGTERM or not presented:
        raise RuntimeError("firedemo ended with %d and showed %d refreshes: %s" % (demo.returncode, len(presented), errors))
    measured = [(n, t) for n, t in presented if from_ns <= t <= to_ns]
    intervals = [(b[1] - a[1]) / 1e6 for a, b in zip(measured, measured[1:])]
    missed = sum(b[0] - a[0] - 1 for a, b in zip(measured, measured[1:]))
    # Refresh 0 is the mode's black screen and 1 the cleared picture; the
    # scene's pictures begin at 2.
    first_scene = next((n, t) for n, t in presented if n >= 2)
    return {
        "size": size,
        "cpu": 100.0 * (cpu_to - cpu_from) / (to_ns - from_ns),
        "main_cpu": 100.0 * (main_to - main_from) / (to_ns - from_ns),  # the main thread's alone
        "rss_mb": usage.ru_maxrss / 1024.0,
        "first_ms": (presented[0][1] - started) / 1e6,
        "first_scene_ms": (first_scene[1] - started) / 1e6,
        "first_scene_refresh": first_scene[0],
        "mean_ms": statistics.fmean(intervals),
        "stdev_ms": statistics.pstdev(intervals),
        "max_ms": max(intervals),
        "shown": len(measured),
        "missed": missed,
    }


def verdict(ok):
    return "met" if ok else "**not met**"


def report(args, info, medians, bench_cmd, capture, windows, videos, page):
    period_ms = 1000.0 / REFRESH_HZ
    lines = ["# Benchmark results", "",
             "Written by `bench/run.sh` (bench/measure.py); every figure below comes from the run",
             "that wrote this file. Times are medians; the machine is shared, so figures vary",
             "from run to run by a good part.", "",
             "Machine: %d cores, %s, Linux %s; load average %s at the start, %s at the end." % (
                 info["cores"], info["model"], info["kernel"], info["load"], "%.2f %.2f %.2f" % os.getloadavg()), "",
             "## Goals", "",
             "| figure | goal | measured | |", "|---|---|---|---|"]
    frame = medians["BM_DemoFrame"]
    engine = medians["BM_PrepareAndDrawObject"]
    lines.append("| one frame of the demo, median | 40 us or less | %.1f us | %s |" % (frame, verdict(frame <= 40)))
    lines.append("| `PrepareObject` + `DrawObject`, median | 25 us or less | %.1f us | %s |" % (
        engine, verdict(engine <= 25)))
    fps = capture["fps"]
    lines.append("| headless capture, no output | 20,000 frames/s or more | %.0f frames/s | %s |" % (
        fps, verdict(fps >= 20000)))
    if "web_fps" in capture:
        ratio = fps / capture["web_fps"]
        lines.append("| WebAssembly capture under Node against native, same run | 1.5 times slower or better | "
                     "%.2f times slower (%.0f frames/s) | %s |" % (ratio, capture["web_fps"], verdict(ratio <= 1.5)))
    else:
        lines.append("| WebAssembly capture under Node against native, same run | 1.5 times slower or better | "
                     "not measured (no Emscripten) | |")
    w = {key: statistics.median(run[key] for run in windows["shm"]) for key in windows["shm"][0] if key != "size"}
    w["size"] = windows["shm"][0]["size"]
    lines.append("| window %s under Xvfb (MIT-SHM), CPU of the process, median of %d runs | 3%% of one core or less | "
                 "%.1f%% | %s |" % (w["size"], WINDOW_RUNS, w["cpu"], verdict(w["cpu"] <= 3)))
    smaller = windows["smaller"]
    lower = all(run["cpu"] < w["cpu"] for run in smaller) and all(
        b["cpu"] < a["cpu"] for a, b in zip(smaller, smaller[1:]))
    lines.append("| smaller windows | lower CPU at smaller sizes | %s | %s |" % (
        ", ".join("%s %.1f%%" % (run["size"], run["cpu"]) for run in smaller), verdict(lower)))
    first = min(run["first_scene_refresh"] for run in windows["shm"])
    last = max(run["first_scene_refresh"] for run in windows["shm"])
    lines.append("| first scene picture in the window | refresh 2 | refresh %s | %s |" % (
        first if first == last else "%d to %d" % (first, last), verdict(last == 2)))
    mean_error = abs(w["mean_ms"] - period_ms) / period_ms * 100
    lines.append("| refresh pacing, mean interval | within 0.1%% of %.4f ms (70.086 Hz) | %.4f ms (%.3f%% off) | %s |" % (
        period_ms, w["mean_ms"], mean_error, verdict(mean_error <= 0.1)))
    lines.append("| refresh pacing, standard deviation | 0.5 ms or less | %.3f ms | %s |" % (
        w["stdev_ms"], verdict(w["stdev_ms"] <= 0.5)))
    lines.append("| refreshes missed in the 10 s | none | %d | %s |" % (w["missed"], verdict(w["missed"] == 0)))
    for v in (videos or {"results": []})["results"]:
        if v["goal"]:
            lines.append("| video, %s, on %d cores | %d times real time or faster | %.1f times | %s |" % (
                v["what"], videos["cores"], v["goal"], v["factor"], verdict(v["factor"] >= v["goal"])))
    if page:
        lines.append("| the page's Save video in headless Chromium | real time or faster | %.1f times (%s) | %s |" % (
            page["factor"], page["container"], verdict(page["factor"] >= 1)))
    lines += ["", "## Routines", "",
              "Median time of one call on the scene as the demo sets it up (data files from the build",
              "folder), after 300 frames; the model turns by 5 degrees about each axis per call, as in",
              "the demo, so its figure covers all its poses. Each call is timed on its own with",
              "std::chrono::steady_clock; the figure is the median over %d repetitions of each run's" % args.repetitions,
              "median.", "",
              "| routine | median |", "|---|---|"]
    for name, what in ROUTINES:
        if name in medians:
            lines.append("| %s | %.2f us |" % (what, medians[name]))
    lines += ["", "Command: `%s`" % bench_cmd, "",
              "## Headless", "",
              "Native: %.0f frames a second (%.1f us a frame, start-up and the data files included)." % (
                  fps, 1e6 / fps), "",
              "Command: `%s`" % capture["command"], ""]
    if "web_fps" in capture:
        lines += ["WebAssembly under Node (%s): %.0f frames a second (%.1f us a frame)." % (
                      subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip(),
                      capture["web_fps"], 1e6 / capture["web_fps"]), "",
                  "Command: `%s`" % capture["web_command"], ""]
    if videos:
        lines += ["## Video", "",
                  "firedemo-capture --frames %d (%.2f s of the demo) writing one video, pinned to %d cores" % (
                      VIDEO_FRAMES, videos["demo_s"], videos["cores"]),
                  "(taskset), median of %d runs each, in the build folder; real time is the demo's own" % VIDEO_RUNS,
                  "time, so 3 times real time is its 20 s made in under 7.", "",
                  "| kind | seconds | times real time | bit rate | command |", "|---|---|---|---|---|"]
        for v in videos["results"]:
            lines.append("| %s | %.2f | %.1f | %.1f Mbit/s | `%s` |" % (
                v["what"], v["seconds"], v["factor"], v["mbit"], v["command"]))
        lines.append("")
    if page:
        lines += ["The page's Save video (web/tests/video.test.mjs in headless Chromium, its cores unpinned): "
                  "%d frames of %s, %.1f s of the demo, made in %.1f s." % (
                      page["frames"], page["container"].upper(), page["demo_s"], page["seconds"]), ""]
    lines += ["## Window under Xvfb", "",
              "firedemo in its window on an Xvfb screen of 1920 x 1200 x 24 (software only),",
              "%.0f s after a %.0f s warm-up, ended with SIGTERM, a fresh Xvfb and firedemo for each run. CPU" % (
                  WINDOW_S, WARM_UP_S),
              "is the time on a CPU of all the process's threads over that time (/proc/PID/task/*/schedstat); peak RSS is ru_maxrss;",
              "refresh times come from FIREDEMO_REFRESH_LOG, stamped once the window has the refresh",
              "(after SDL's update of the window surface returned, which waits for the X server).", "",
              "| | %s | %s | without MIT-SHM |" % (
                  " | ".join("MIT-SHM, run %d" % (i + 1) for i in range(WINDOW_RUNS)),
                  " | ".join("MIT-SHM" for _ in smaller)),
              "|---|" + "---|" * (WINDOW_RUNS + len(smaller) + 1)]
    rows = [("window size", "size", "%s"), ("CPU of one core", "cpu", "%.1f%%"), ("peak RSS", "rss_mb", "%.1f MB"),
            ("first frame shown (the cleared one)", "first_ms", "%.1f ms"),
            ("first scene picture shown: refresh", "first_scene_refresh", "%d"),
            ("first scene picture shown: time", "first_scene_ms", "%.1f ms"),
            ("refreshes shown in the 10 s", "shown", "%d"), ("refreshes missed", "missed", "%d"),
            ("mean interval", "mean_ms", "%.4f ms"), ("standard deviation", "stdev_ms", "%.3f ms"),
            ("longest interval", "max_ms", "%.3f ms")]
    runs = windows["shm"] + smaller + windows["plain"]
    for label, key, fmt in rows:
        lines.append("| %s | %s |" % (label, " | ".join(fmt % run[key] for run in runs)))
    lines += ["", "Command: `%s` (Xvfb, then `firedemo --window SIZE` in the build folder with" % args.command,
              "FIREDEMO_REFRESH_LOG set; without MIT-SHM: `Xvfb -extension MIT-SHM`)", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--web-build", help="a WebAssembly build folder with firedemo-capture-node.js")
    parser.add_argument("--command", default="bench/run.sh")
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    global ROOT
    ROOT = os.path.abspath(args.root)
    build = os.path.abspath(args.build)
    info = machine()
    medians, bench_cmd = routines(build, args.repetitions)
    capture = headless(build, args.web_build and os.path.abspath(args.web_build))
    windows = {"shm": [window(build, True) for _ in range(WINDOW_RUNS)],
               "smaller": [window(build, True, size) for size in SMALLER_WINDOWS],
               "plain": [window(build, False)]}
    videos = video(build)
    page = args.web_build and page_video(ROOT, os.path.abspath(args.web_build), build)
    text = report(args, info, medians, bench_cmd, capture, windows, videos, page)
    # What the report holds after its own sections (pair.py's, and any
    # written by hand after it) is kept.
    try:
        with open(args.out) as f:
            before = f.read()
    except FileNotFoundError:
        before = ""
    paired = paired_section(before)
    if paired:
        text = text.rstrip("\n") + "\n\n" + before[paired[0]:]
    with open(args.out, "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    sys.exit(main())
