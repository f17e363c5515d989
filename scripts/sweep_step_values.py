#!/usr/bin/env python3
"""Runs every processing step with each of its numbers set far out of range, one at a time.

    python3 scripts/sweep_step_values.py [--build DIR] [--values 1e9,1e30,...] [--limit 60]
                                         [--jobs 2] [--labels "label1|label2"] [--max-output-mb 512]

For every label that `RunFlow --list --markdown` names, and every number of its parameter table
(type, p1..p7, x1..x4), the step runs once per value with that number at the value and the others
at the reference's values to start from, through `RunFlow --step` on a copy of a small project:
the example profile, or for a 3D label a small example volume. A step that reads a file gets an
edit list of three lines (a step that reads a second profile gets a copy of its input).

Every run must end within the limit (seconds) and leave its project folder below the output
limit: refused (a message) or done with a bounded output. A run that is still working at the
limit, whose folder grows past the output limit, or that dies of a signal is a fault: the
script lists every run with its outcome, time and bytes written, and exits with 1 when one was
found. Each run may take at most 8 GB of address space, so that a value sizing a buffer cannot
take the machine's memory; a step that then fails to allocate must say so and end.

A run that is done is judged by its output too: an output whose samples are all 0 ("ZEROS") or
that holds a sample that is no finite number ("NOT FINITE") is a fault, unless the values ask for
it: the cases of ASKED_FOR_ZEROS below, each with its reason. The values by default are 1e9, 1e30,
-1e30, nan, inf, 0, -1 and the edges where a time of the example's 0.2 ns samples passes the
sample counter (4.3e8, -4.3e8) or a whole number its 32 bits (2147483648).
"""

import argparse
import concurrent.futures
import math
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NUMBERS = ["type", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "x1", "x2", "x3", "x4"]
DEFAULT_VALUES = "1e9,1e30,-1e30,nan,inf,0,-1,4.3e8,-4.3e8,2147483648"

# Outputs of zeros that the values ask for: (label, number, values or None for any) -> reason.
ASKED_FOR_ZEROS = {
    ("multiplication", "p4", ("0",)): "a factor of 0",
    ("x-distance decay(db)", "p4", ("0",)): "a factor of 0",
    ("scaled windowgain(x)", "p6", ("0",)): "a target level of 0",
    ("autocorrelation", "p6", ("0",)): "a scale of 0",
    ("spectral whitening", "p6", ("0",)): "a scale of 0",
    ("gain function", "p7", ("0",)): "a largest factor of 0",
    ("div. compensation", "p4", ("0",)): "a factor of 0",
    ("manual gain (y)", None, None): "the gain list of the sweep mutes the profile",
}


def asked_for_zeros(label, name, value):
    for (l, n, values), reason in ASKED_FOR_ZEROS.items():
        if l == label and (n is None or n == name) and (values is None or value in values):
            return reason
    return None


def output_problem(data_file):
    """"ZEROS", "NOT FINITE" or None for the output data file beside its header."""
    try:
        h = open(header_of(data_file), "rb").read()
        ns, fmt, ntr = (struct.unpack_from("<i", h, 420)[0], struct.unpack_from("<i", h, 452)[0],
                        struct.unpack_from("<i", h, 484)[0])
        raw = open(data_file, "rb").read()
    except (OSError, struct.error):
        return None
    if ntr <= 0 or ns <= 0 or not raw:
        return None
    width = 4 if fmt in (1, 3) else 2
    record = len(raw) // ntr
    head = record - width * (ns + 1)
    if head < 0:
        return None
    code = "<%d%s" % (ns, "f" if width == 4 else "h")
    nonzero = False
    for i in range(ntr):
        values = struct.unpack_from(code, raw, i * record + head + width)
        if width == 4 and not all(math.isfinite(v) for v in values):
            return "NOT FINITE"
        nonzero = nonzero or any(v != 0 for v in values)
    return None if nonzero else "ZEROS"


def parse_reference(markdown):
    """{label: {"group": int, "defaults": {name: text}, "file": text or None}} from the step list."""
    steps = {}
    current = None
    for line in markdown.splitlines():
        if line.startswith("## "):
            current = {"group": 0, "defaults": {}, "file": None}
            steps[line[3:].strip()] = current
        elif current is None:
            continue
        elif line.startswith("Group "):
            current["group"] = int(re.match(r"Group (-?\d+)", line).group(1))
        elif line.startswith("| ") and not line.startswith("| parameter") and not line.startswith("|---"):
            cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
            if len(cells) < 4:
                continue
            if cells[0] == "file":
                current["file"] = cells[1]
            elif cells[0] in NUMBERS:
                current["defaults"][cells[0]] = cells[3]
    return steps


def number_text(text):
    try:
        float(text)
        return text
    except ValueError:
        return "0"


def step_line(label, step, name, value):
    values = {n: number_text(step["defaults"].get(n, "0")) for n in NUMBERS}
    values[name] = value
    return " ".join([label, str(step["group"])] + [values[n] for n in NUMBERS])


def folder_bytes(folder):
    total = 0
    for base, _, files in os.walk(folder):
        for f in files:
            try:
                total += os.lstat(os.path.join(base, f)).st_blocks * 512
            except OSError:
                pass
    return total


def header_of(data_file):
    """The header beside a data file: NAME.nnT with NAME.nnR, NAME.DAT with NAME.PAR."""
    stem, ext = os.path.splitext(data_file)
    return stem + (".PAR" if ext.upper() == ".DAT" else ext[:-1] + "R")


def limit_memory():
    limit = 8 << 30
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    os.setsid()


def run_one(args, work, bases, job):
    index, label, step, name, value = job
    three_d = "3D" in label
    base, data = bases["3d" if three_d else "2d"]
    project = os.path.join(work, "run%05d" % index)
    shutil.copytree(base, project)
    data_file = os.path.join(project, os.path.relpath(data, base))
    before = folder_bytes(project)
    command = [args.runflow, "--threads", "2", "--step", step_line(label, step, name, value), data_file]
    file_text = step["file"] or ""
    if "second profile" in file_text:
        second = os.path.join(project, "SECOND.DAT")
        shutil.copyfile(data_file, second)
        shutil.copyfile(header_of(data_file), header_of(second))
        command += ["--file", second, "--file", bases["list"]]
    elif "edit list" in file_text:
        command += ["--file", bases["list"]]
    started = time.monotonic()
    outcome = None
    peak = before
    with open(os.path.join(project, "stderr.txt"), "wb") as err, \
            open(os.path.join(project, "stdout.txt"), "wb") as out:
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=out, stderr=err,
                                   preexec_fn=limit_memory, cwd=project)
        try:
            process.stdin.write(b"SWEEP\n" * 8)
            process.stdin.close()
        except OSError:
            pass
        while True:
            try:
                process.wait(timeout=0.25)
                break
            except subprocess.TimeoutExpired:
                pass
            peak = max(peak, folder_bytes(project))
            elapsed = time.monotonic() - started
            if peak - before > args.max_output_mb << 20:
                outcome = "FILLS DISK"
            elif elapsed > args.limit:
                outcome = "HANGS"
            if outcome:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                break
    elapsed = time.monotonic() - started
    peak = max(peak, folder_bytes(project))
    with open(os.path.join(project, "stderr.txt"), "rb") as err:
        message = err.read().decode("utf-8", "replace").strip()
    if outcome is None:
        if process.returncode < 0:
            outcome = "CRASH (signal %d)" % -process.returncode
        elif process.returncode == 0:
            outcome = "done"
            with open(os.path.join(project, "stdout.txt"), "rb") as out:
                lines = out.read().decode("utf-8", "replace").strip().splitlines()
            problem = output_problem(lines[0]) if lines and os.path.isfile(lines[0]) else None
            if problem:
                reason = asked_for_zeros(label, name, value) if problem == "ZEROS" else None
                outcome = "done (zeros: %s)" % reason if reason else problem
        else:
            outcome = "refused"
    shutil.rmtree(project, ignore_errors=True)
    first = message.splitlines()[0] if message else ""
    return (label, name, value, outcome, elapsed, max(peak - before, 0), first)


def make_bases(args, work, three_d=True):
    base2d = os.path.join(work, "base2d")
    os.makedirs(os.path.join(base2d, "ROHDATA"))
    os.makedirs(os.path.join(base2d, "PROCDATA"))
    for name in ("LINE1.00T", "LINE1.00R"):
        shutil.copyfile(os.path.join(ROOT, "examples", name), os.path.join(base2d, "ROHDATA", name))
    base3d = os.path.join(work, "base3d")
    os.makedirs(os.path.join(base3d, "PROCDATA"))
    volume = ""
    if three_d:
        subprocess.run([args.volume, base3d, "20", "10", "100"], check=True, stdout=subprocess.DEVNULL)
        volume = [f for f in os.listdir(os.path.join(base3d, "ROHDATA")) if f.upper().endswith(".DAT")][0]
    edit_list = os.path.join(work, "EDIT.TXT")
    with open(edit_list, "w") as f:
        f.write("5 10\n20 10\n40 10\n")
    return {"2d": (base2d, os.path.join(base2d, "ROHDATA", "LINE1.00T")),
            "3d": (base3d, os.path.join(base3d, "ROHDATA", volume)), "list": edit_list}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--values", default=DEFAULT_VALUES)
    parser.add_argument("--limit", type=float, default=60.0, help="seconds a run may take")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--labels", default="", help="labels separated by | (default: every label)")
    parser.add_argument("--max-output-mb", type=int, default=512)
    args = parser.parse_args()
    args.runflow = os.path.join(args.build, "RunFlow")
    args.volume = os.path.join(args.build, "MakeExampleVolume")
    markdown = subprocess.run([args.runflow, "--list", "--markdown"], check=True, capture_output=True,
                              text=True).stdout
    steps = parse_reference(markdown)
    labels = [l for l in args.labels.split("|") if l] or sorted(steps)
    unknown = [l for l in labels if l not in steps]
    if unknown:
        sys.exit("unknown labels: " + ", ".join(unknown))
    values = [v for v in args.values.split(",") if v]
    jobs = []
    for label in labels:
        for name in NUMBERS:
            if name in steps[label]["defaults"]:
                for value in values:
                    jobs.append((len(jobs), label, steps[label], name, value))
    work = tempfile.mkdtemp(prefix="quodax-sweep-")
    faults = 0
    try:
        bases = make_bases(args, work, any("3D" in l for l in labels))
        print("%d runs of %d labels, values %s, %g s each at most, %d at a time" %
              (len(jobs), len(labels), ", ".join(values), args.limit, args.jobs), flush=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for label, name, value, outcome, seconds, written, message in pool.map(
                    lambda job: run_one(args, work, bases, job), jobs):
                bad = not (outcome.startswith("done") or outcome == "refused")
                faults += bad
                print("%-8s %6.1f s %9d KB  %s %s=%s: %s" % (outcome if not bad else outcome + " !!", seconds,
                                                             written >> 10, label, name, value, message[:160]),
                      flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d runs, %d faults" % (len(jobs), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
