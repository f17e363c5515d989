#!/usr/bin/env python3
"""Sets two builds of the same benches beside each other: medians of pairs in fresh processes.

    python3 bench/compare_builds.py OLD_BUILD NEW_BUILD BENCH [BENCH...] [--pairs 7] [--filter REGEX]

For each pair the bench program of the old build (OLD_BUILD/bench/bench_BENCH) runs once, then
that of the new build, each in a process of its own, in turns (old first in odd pairs, new first
in even ones, so that neither always runs on a warmer machine). Every benchmark both builds ran
gets, per pair, the ratio of the new build's time to the old's (wall clock and CPU); the median
of the pairs' ratios is printed with the medians of the two builds' times, and the load average
of the machine before and after. --ratio A:B (any number of them; names without their "/..." suffixes) prints the
median over the new build's runs of benchmark A's time over benchmark B's of the same run.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


def run(program, extra):
    """{benchmark name: (real seconds, CPU seconds)} of one run of the program."""
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        out = subprocess.run([program, "--benchmark_out=" + report.name, "--benchmark_out_format=json"] + extra,
                             capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit("%s failed: %s" % (program, out.stderr[-2000:]))
        results = json.load(open(report.name))
    times = {}
    for b in results["benchmarks"]:
        if b.get("error_occurred"):
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        times[b["name"]] = (b["real_time"] * scale, b["cpu_time"] * scale)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("benches", nargs="+")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--filter", default="")
    parser.add_argument("--ratio", action="append", default=[], help="A:B, benchmarks of one run of the new build")
    args = parser.parse_args()
    extra = ["--benchmark_filter=" + args.filter] if args.filter else []
    print("load average before: %s" % " ".join("%.2f" % v for v in os.getloadavg()))
    for bench in args.benches:
        old = os.path.join(args.old, "bench", "bench_" + bench)
        new = os.path.join(args.new, "bench", "bench_" + bench)
        runs = {"old": [], "new": []}
        for pair in range(args.pairs):
            order = ("old", "new") if pair % 2 == 0 else ("new", "old")
            for which in order:
                runs[which].append(run(old if which == "old" else new, extra))
        names = [n for n in runs["new"][0] if all(n in r for r in runs["old"] + runs["new"])]
        print("\n%s, %d pairs (new / old: median of the pairs' ratios; times: medians)" % (bench, args.pairs))
        for name in names:
            ratio = [n[name][0] / o[name][0] for o, n in zip(runs["old"], runs["new"]) if o[name][0] > 0]
            cpu = [n[name][1] / o[name][1] for o, n in zip(runs["old"], runs["new"]) if o[name][1] > 0]
            print("  %-40s old %10.4f s  new %10.4f s  new/old %.3f (CPU %.3f)" %
                  (name, statistics.median(r[name][0] for r in runs["old"]),
                   statistics.median(r[name][0] for r in runs["new"]), statistics.median(ratio),
                   statistics.median(cpu) if cpu else float("nan")))
        only_new = sorted(set(runs["new"][0]) - set(names))
        for name in only_new:
            print("  %-40s new %10.6f s (the new build's only)" %
                  (name, statistics.median(r[name][0] for r in runs["new"] if name in r)))
        for pair in args.ratio:
            a, b = pair.split(":")
            full = {n.split("/")[0]: n for n in names + only_new}
            a, b = full.get(a, a), full.get(b, b)
            within = [r[a][0] / r[b][0] for r in runs["new"] if a in r and b in r and r[b][0] > 0]
            if within:
                print("  %s / %s in the new build's runs: median %.4f (%s)" %
                      (a, b, statistics.median(within), ", ".join("%.4f" % w for w in within)))
    print("\nload average after: %s" % " ".join("%.2f" % v for v in os.getloadavg()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
