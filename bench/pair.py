#!/usr/bin/env python3
"""Two builds of firedemo measured side by side in one run, pinned to one core.

For a change that must keep the speed it had: the old and the new program
are run in turn, round after round, on the same core, so that the load of a
shared machine falls on both alike. Figures: the routines (firedemo-bench,
median time of one call), the routines with vector kernels under Node
(firedemo-kernels-timer of the web builds), and frames a second of the
native capture and of the Node one. Each figure is the median over the
rounds; the difference is new against old. Writes a Markdown section.

Usage: bench/pair.py --old BUILD --new BUILD [--old-web BUILD --new-web BUILD]
                     [--core N] [--rounds N] [--what TEXT] [--results FILE]
--results puts the section into a report (bench/RESULTS.md), in place of
the one there or at its end; bench/run.sh keeps it, and what follows it,
when it writes the report.
Builds are Release folders configured with -DFIREDEMO_BENCH=ON (web builds
too: they then build firedemo-kernels-timer and firedemo-capture-node).
"""
import argparse
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

CAPTURE_FRAMES = 20000


def pinned(core, cmd, cwd):
    return measure.run(["taskset", "-c", str(core)] + cmd, cwd=cwd).stdout


def bench(core, build):
    """Median time of one call of each routine, in microseconds."""
    out = pinned(core, [os.path.join(build, "firedemo-bench"), "--benchmark_repetitions=5",
                        "--benchmark_report_aggregates_only=true", "--benchmark_format=json"], build)
    return {b["run_name"]: b["median_us"] for b in json.loads(out)["benchmarks"]
            if b.get("aggregate_name") == "median"}


def kernels(core, web_build, data):
    """firedemo-kernels-timer's medians under Node, in microseconds."""
    out = pinned(core, ["node", os.path.join(web_build, "firedemo-kernels-timer.js"), data], web_build)
    return {name: float(us) for name, us in (line.split("\t") for line in out.splitlines())}


def capture_fps(core, cmd, cwd):
    return CAPTURE_FRAMES / measure.timed(["taskset", "-c", str(core)] + cmd, cwd)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--old", required=True)
    parser.add_argument("--new", required=True)
    parser.add_argument("--old-web")
    parser.add_argument("--new-web")
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--what", default="", help="what old and new are, for the section's first line")
    parser.add_argument("--results")
    args = parser.parse_args()
    builds = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    webs = {"old": args.old_web and os.path.abspath(args.old_web),
            "new": args.new_web and os.path.abspath(args.new_web)}
    with_web = bool(webs["old"] and webs["new"])
    load_start = os.getloadavg()
    figures = {side: {} for side in builds}

    def add(side, key, value):
        figures[side].setdefault(key, []).append(value)

    for _ in range(args.rounds):
        for side in ("old", "new"):
            build, web = builds[side], webs[side]
            for name, us in bench(args.core, build).items():
                add(side, ("native", name), us)
            add(side, ("capture", "native"), capture_fps(
                args.core, [os.path.join(build, "firedemo-capture"), "--frames", str(CAPTURE_FRAMES)], build))
            if with_web:
                for name, us in kernels(args.core, web, build).items():
                    add(side, ("node", name), us)
                add(side, ("capture", "node"), capture_fps(
                    args.core, ["node", os.path.join(web, "firedemo-capture-node.js"), "--data", build,
                                "--frames", str(CAPTURE_FRAMES)], build))
    load_end = os.getloadavg()

    def row(label, key, unit):
        old = statistics.median(figures["old"][key])
        new = statistics.median(figures["new"][key])
        return "| %s | %.2f%s | %.2f%s | %+.1f%% |" % (label, old, unit, new, unit, (new / old - 1) * 100)

    lines = [measure.PAIRED_HEADING, "", args.what, "",
             "Machine: %(cores)d cores, %(model)s. " % measure.machine()
             + "Load average %.2f %.2f %.2f at the start, %.2f %.2f %.2f at the end. " % (load_start + load_end)
             + "Every program pinned to core %d (taskset), old and new in turn, %d rounds; " % (args.core, args.rounds)
             + "each figure the median over the rounds.", "",
             "| native routine (firedemo-bench), one call | old | new | new against old |", "|---|---|---|---|"]
    for name, label in measure.ROUTINES:
        if ("native", name) in figures["old"] and ("native", name) in figures["new"]:
            lines.append(row(label, ("native", name), " us"))
    if with_web:
        lines += ["", "| WebAssembly under Node (firedemo-kernels-timer), one call | old | new | new against old |",
                  "|---|---|---|---|"]
        for key in figures["old"]:
            if key[0] == "node":
                lines.append(row("`%s`" % key[1], key, " us"))
    lines += ["", "| headless capture, %d frames, no output | old | new | new against old |" % CAPTURE_FRAMES,
              "|---|---|---|---|", row("native, frames a second", ("capture", "native"), "")]
    if with_web:
        lines.append(row("WebAssembly under Node, frames a second", ("capture", "node"), ""))
    lines += ["", "Command: `bench/pair.py --old %s --new %s%s --core %d --rounds %d`" % (
        os.path.relpath(builds["old"]), os.path.relpath(builds["new"]),
        " --old-web %s --new-web %s" % (os.path.relpath(webs["old"]), os.path.relpath(webs["new"])) if with_web else "",
        args.core, args.rounds)]
    text = "\n".join(lines) + "\n"
    if args.results:
        report = ""
        if os.path.exists(args.results):
            with open(args.results) as f:
                report = f.read()
        where = measure.paired_section(report)
        if where:  # in place of the section there, the sections after it kept
            after = report[where[1]:]
            report = report[:where[0]] + text + ("\n" + after if after else "")
        else:
            report = report.rstrip("\n") + "\n\n" + text if report else text
        with open(args.results, "w") as f:
            f.write(report)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
