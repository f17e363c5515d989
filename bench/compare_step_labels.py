#!/usr/bin/env python3
"""Runs every step label of the step reference with two builds of RunFlow on one profile and
says, label by label, whether the outputs are the same.

    python3 bench/compare_step_labels.py OLD/RunFlow NEW/RunFlow examples/LINE1.00T [--work DIR]
        [--only LABEL]... [--timeout SECONDS]

Each build runs every label of its own reference (RunFlow --list) once, with the values the
reference suggests (the "default" of each parameter; 0 for those it does not list), in a
project folder of its own that holds a copy of the profile. Steps that read a file get one:
"manual gain (y)" the gain list "0 0 / 24.8 0 / 25 20 / 51 20", the trace-range edit steps the
ranges "100 150", "insert profile", "mix profile" and "replace" the profile itself as their
second profile (and "replace" the ranges too); others run without their file and are refused by
both builds alike. The outputs are compared byte for byte (the data file, and the header file
without its own name); where the data differ the samples are read and the largest
difference and the share of samples changed are given.

A line per label: "same", "changed" (data differ), "header" (only the header differs),
"refused" (both refused: the messages are shown when they differ), "old refused" or
"new refused"; the summary counts them. The exit status is 0.
"""

import argparse
import filecmp
import os
import re
import shutil
import struct
import subprocess
import sys

STEP_NUMBERS = ["type", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "x1", "x2", "x3", "x4", "f1", "f2", "f3", "f4"]

GAIN_LIST = "0 0\n24.8 0\n25 20\n51 20\n"
RANGES = "100 150\n"
RANGE_STEPS = {"extract", "remove", "reverse polarity", "set to zero", "swap 2 timeblocks", "interpolate"}
SECOND_PROFILE_STEPS = {"insert profile", "mix profile", "replace"}


def reference(runflow):
    """label -> (group, {parameter: default text}) from RunFlow --list."""
    text = subprocess.run([runflow, "--list"], capture_output=True, text=True, check=True).stdout
    steps = {}
    label = None
    for line in text.splitlines():
        head = re.match(r"^(\S.*?)  group (\d+)", line)
        if head:
            label = head.group(1)
            steps[label] = (int(head.group(2)), {})
            continue
        param = re.match(r"^    (\S+)  .*\(default: ([^;)]*)[;)]", line)
        if param and label is not None:
            steps[label][1][param.group(1)] = param.group(2)
    return steps


def number(text):
    try:
        return float(text)
    except ValueError:
        return 0.0


def step_line(label, group, defaults):
    values = []
    for name in STEP_NUMBERS:
        v = number(defaults.get(name, "0"))
        if name in ("p4", "p5", "p6", "p7"):
            values.append("%.9g" % v)
        else:
            values.append(str(int(round(v))))
    return "%s %d %s" % (label, group, " ".join(values))


def step_files(label, project, data):
    if label == "manual gain (y)":
        path = os.path.join(project, "gain.txt")
        open(path, "w").write(GAIN_LIST)
        return [path]
    if label in RANGE_STEPS:
        path = os.path.join(project, "ranges.txt")
        open(path, "w").write(RANGES)
        return [path]
    if label in SECOND_PROFILE_STEPS:
        files = [data]
        if label == "replace":
            path = os.path.join(project, "ranges.txt")
            open(path, "w").write(RANGES)
            files.append(path)
        return files
    return []


def run(runflow, line, project, data_name, label, timeout):
    """(output data file or None, message text)."""
    procdata = os.path.join(project, "PROCDATA")
    shutil.rmtree(procdata, ignore_errors=True)
    os.makedirs(procdata)
    for name in os.listdir(project):
        path = os.path.join(project, name)
        if os.path.isfile(path) and name.upper().startswith("DUMMY"):
            os.remove(path)
    data = os.path.join(project, "ROHDATA", data_name)
    args = [runflow, "--threads", "1", "--step", line, data]
    for f in step_files(label, project, data):
        args += ["--file", f]
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    out = done.stdout.strip().splitlines()
    message = " | ".join(l.strip() for l in done.stderr.splitlines() if l.strip()).replace(project, "<project>")
    if done.returncode != 0 or not out or not os.path.exists(out[0]):
        return None, message or "exit %d" % done.returncode
    return out[0], message


def header_path(data):
    return data[:-3] + "PAR" if data.upper().endswith(".DAT") else data[:-1] + "R"


def header_bytes(path):
    """The header file without its own name (the first string of 21 bytes), which names the
    project folder of the run."""
    b = bytearray(open(path, "rb").read())
    b[0:21] = bytes(21)
    return bytes(b)


def samples(data):
    h = open(header_path(data), "rb").read()
    ns, fmt, ntr = struct.unpack_from("<i", h, 420)[0], struct.unpack_from("<i", h, 452)[0], struct.unpack_from("<i", h, 484)[0]
    raw = open(data, "rb").read()
    width = 4 if fmt in (1, 3) else 2
    if ntr <= 0:
        return fmt, []
    record = len(raw) // ntr
    head = record - width * (ns + 1)
    code = "<%d%s" % (ns, "f" if width == 4 else "h")
    values = []
    for i in range(ntr):
        values.extend(struct.unpack_from(code, raw, i * record + head + width))
    return fmt, values


def difference(old, new):
    fo, a = samples(old)
    fn, b = samples(new)
    text = "format %d -> %d" % (fo, fn) if fo != fn else "format %d" % fo
    if len(a) != len(b):
        return "%s, %d -> %d samples" % (text, len(a), len(b))
    changed = sum(1 for x, y in zip(a, b) if x != y)
    largest = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    return "%s, %.2f %% of the samples changed, largest difference %.6g" % (text, 100.0 * changed / max(len(a), 1), largest)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("data")
    parser.add_argument("--work", default="compare-step-labels")
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=600.0)
    a = parser.parse_args()

    data_name = os.path.basename(a.data)
    projects = {}
    for which in ("old", "new"):
        project = os.path.abspath(os.path.join(a.work, which))
        shutil.rmtree(project, ignore_errors=True)
        os.makedirs(os.path.join(project, "ROHDATA"))
        for f in (a.data, header_path(a.data)):
            shutil.copy(f, os.path.join(project, "ROHDATA", os.path.basename(f)))
        projects[which] = project

    old_ref, new_ref = reference(a.old), reference(a.new)
    labels = sorted(set(old_ref) | set(new_ref), key=str.lower)
    if a.only:
        labels = [l for l in labels if l in a.only]
    counts = {}
    for label in labels:
        lines = {}
        results = {}
        for which, ref, runflow in (("old", old_ref, a.old), ("new", new_ref, a.new)):
            if label not in ref:
                results[which] = (None, "not in the reference")
                continue
            group, defaults = ref[label]
            lines[which] = step_line(label, group, defaults)
            results[which] = run(runflow, lines[which], projects[which], data_name, label, a.timeout)
            if results[which][0]:
                keep = os.path.join(projects[which], "kept")
                os.makedirs(keep, exist_ok=True)
                shutil.copy(results[which][0], os.path.join(keep, "OUT.DAT"))
                shutil.copy(header_path(results[which][0]), os.path.join(keep, "OUT.PAR"))
                results[which] = (os.path.join(keep, "OUT.DAT"), results[which][1])
        (old_out, old_msg), (new_out, new_msg) = results["old"], results["new"]
        if old_out and new_out:
            if not filecmp.cmp(old_out, new_out, shallow=False):
                verdict, note = "changed", difference(old_out, new_out)
            elif header_bytes(header_path(old_out)) != header_bytes(header_path(new_out)):
                verdict, note = "header", ""
            else:
                verdict, note = "same", ""
        elif not old_out and not new_out:
            verdict, note = "refused", "" if old_msg == new_msg else "old: %s / new: %s" % (old_msg, new_msg)
        elif old_out:
            verdict, note = "new refused", new_msg
        else:
            verdict, note = "old refused", old_msg
        if lines.get("old") != lines.get("new"):
            note = (note + "; " if note else "") + "step lines: old '%s', new '%s'" % (lines.get("old"), lines.get("new"))
        counts[verdict] = counts.get(verdict, 0) + 1
        print("%-22s %-12s %s" % (label, verdict, note))
        sys.stdout.flush()
    print()
    print(", ".join("%d %s" % (n, v) for v, n in sorted(counts.items())), "of", len(labels), "labels")
    return 0


if __name__ == "__main__":
    sys.exit(main())
