#!/usr/bin/env python3
"""Runs every processing step with each of its numbers set far out of range, one at a time.

    python3 scripts/sweep_step_values.py [--build DIR] [--values 1e9,1e30,... | --second-values]
                                         [--profile radar|seismic] [--defaults-only] [--limit 60]
                                         [--jobs 2] [--labels "label1|label2"] [--max-output-mb 512]
                                         [--shard I/N]

For every label that `RunFlow --list --markdown` names, and every number of its parameter table
(type, p1..p7, x1..x4), the step runs once per value with that number at the value and the others
at the reference's values to start from, through `RunFlow --step` on a copy of a small project:
the example profile (--profile seismic: the same samples as a shot of 250 µs samples, whose
frequencies are in kHz), or for a 3D label a small example volume. A step that reads a file gets
one of its kind: an edit list of three lines, a copy of its input as its second profile, or
cut points. --defaults-only runs every label once, at the reference's values.

Every run must end within the limit (seconds) and leave its project folder below the output
limit: refused (a message) or done with a bounded output. A run that is still working at the
limit, whose folder grows past the output limit, that dies of a signal or, built with the
sanitizers (scripts/test.sh --sanitize), reports one ("SANITIZER") is a fault: the script lists
every run with its outcome, time and bytes written, and exits with 1 when one was found. Each run
may take at most 8 GB of address space, so that a value sizing a buffer cannot take the
machine's memory; a step that then fails to allocate must say so and end.

Every label runs: one without numbers once, at the reference's values. The labels that a run
from the command line refuses by design (REFUSED_BY_DESIGN: "shaping", whose wavelets are designed
only in a window, and "sharpen edges xy", which has no operator) must be refused, by their text or
by a value refused first; an output of theirs is a fault ("NOT REFUSED"), and the summary names
them with their runs refused as designed.

A run that is done is judged by its output too: an output whose samples are all 0 ("ZEROS") or
that holds a sample that is no finite number ("NOT FINITE") is a fault, unless the values ask for
it (the cases of ASKED_FOR_ZEROS below, each with its reason) or the step says so (SAID_ZEROS).
A time far beyond the trace or a frequency far above the Nyquist frequency is also run at its
clipped neighbour (4.29e8, the last time the sample counter holds at 0.2 ns, or -4.29e8): when
both are done, an output equal to the input where the neighbour's is not
("UNCHANGED") and an output other than the neighbour's ("NOT AS <neighbour>") are faults. The
values by default are 1e9, 1e30, -1e30, nan, inf, 0, -1 and the edges where a time of the
example's 0.2 ns samples passes the sample counter (4.3e8, -4.3e8) or a whole number its 32 bits
(2147483648); --second-values takes the small, the largest and the 32-bit edges instead.

Every label also runs once at the reference's values. Any run whose output holds every trace of
the input as it was (same_traces: the header places the traces alike, the samples have their values
and the trace headers their bytes, the trace and ensemble numbers aside), the reference's run too,
must say so ("traces copied unchanged" and the texts of SAID_UNCHANGED); otherwise it is a fault
("UNCHANGED UNSAID"). The summary counts
the labels whose reference run changes the profile, names those whose reference run leaves it as it
was, and counts the unchanged outputs judged and said.

--unchanged runs every label at the reference's values under each type it reads and each group,
and the rows of UNCHANGED_CASES (values that leave the profile as it was, alone and as flows):
each run must be refused, say that it copied its traces unchanged, or change them, and a row must
give its outcome and text.

--shard I/N runs the I-th of N shares of the sweep (I from 0), so that several runs of the script
side by side share its cases: of the sweep by values every N-th label (a label's runs are judged
together), of --unchanged every N-th run.
"""

import argparse
import concurrent.futures
import hashlib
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
SECOND_VALUES = "1e-30,-1e-30,3.4e38,-3.4e38,-inf,0.5,2147483647,-2147483648,1e5"
# A time beyond the trace and the neighbour whose clipped result it must give.
CLIPPED_NEIGHBOUR = {"4.3e8": "4.29e8", "1e9": "4.29e8", "1e30": "4.29e8", "3.4e38": "4.29e8",
                     "-4.3e8": "-4.29e8", "-1e30": "-4.29e8", "-3.4e38": "-4.29e8"}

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


# The messages that say a step's output is 0 throughout: such an output is no fault.
SAID_ZEROS = ("every sample of the output is 0", "- nothing passes", "traces set to zero")

# The messages that say a step's output is its input: such an output is no fault.
SAID_UNCHANGED = ("copied unchanged", "- nothing is removed", "passes unfiltered", "passes unwhitened",
                  "holds its input trace's samples and positions")

# Labels that a run from the command line refuses by design, with the text that says so and the
# reason: each run of them must be refused (by that text, or by a value it refuses first); an
# output, a crash or a hang is a fault.
REFUSED_BY_DESIGN = {
    "shaping": ("no wavelets for shaping designed - processing step shaping not possible",
                "its wavelets are designed only in a window"),
    "sharpen edges xy": ("processing step sharpen edges xy is not available",
                         "no operator is defined for it"),
}


# The rows of the unchanged-output runs (--unchanged), besides every label at every type and group
# it reads: values that leave a profile as it was. Each row is (profile, steps, files, outcome,
# text): steps one step line (the step runs alone) or a list of them (the steps run as a flow);
# files {step number: the text of the file that step reads} (none: the file the step's reference
# names, as the other runs get it); outcome "said" (the output is the input and the run says so),
# "refused" or "changed" (the output is not the input); text, when given, a text the run's
# messages must hold; and, when a sixth item is given, what the row makes of the profile first
# (prepare_input): {"name": the input's file name, "first trace": the number of its first trace,
# the others counting up from it, "float": its samples as 32-bit floats, "siblings": names of
# copies of it beside it, "2d": a 3D label runs on the profile, not on the volume, "fields": its
# traces carry field trace numbers, acquisition times and markers of their own (SET_FIELDS), which
# the run may set by the way as it says}. A new case is
# one more row.
UNCHANGED_CASES = [
    # A gain of 1 at every sample: a factor of 1, the decay's reference values.
    ("radar", "multiplication 0 0 0 0 0 1 0 0 50", {}, "said", "multiplication: every output trace equals its input "
     "trace - traces copied unchanged (group 0, p2 = 0, p3 = 0, p4 = 1, p6 = 0, p7 = 50, x4 = 0)"),
    ("radar", "x-distance decay(db) 0 0 0 1 1 1 1 0 0", {}, "said", None),
    ("radar", "x-distance decay(db) 10 0 0 1 1 1 1 0 0", {}, "said", None),
    # Noise whose spectrum falls to nothing above a cut-off below the first frequency.
    ("radar", "add random noise 0 2 0 0 0 5 1e-30 0 0", {}, "said", None),
    ("radar", "add random noise 0 3 0 0 0 5 1e-30 0 0", {}, "said", None),
    ("radar", "add random noise 0 0 0 0 0 5 1e-30 0 0", {}, "said", "leaves no noise at the transform's first frequency"),
    # The phase alignments run by the file-step runner, every phase at its place.
    ("radar", "corr.max.phase/wrap 10 1 0 0 0 0 0 0 0", {}, "said", None),
    ("radar", "correct max. phase 10 1 0 0 0 0 0 0 0", {}, "said", None),
    ("radar", "correct max. phase 0 1 0 0 0 0 0 0 0", {}, "said", "the phase of every trace lies at the reference time"),
    # A second profile of type 1 that is none.
    ("radar", "normalize profiles 0 1 0 0 0 0 0 50 1000", {}, "said", None),
    # A shift under half a sample of 250 µs, a zone narrower than one sample.
    ("seismic", "move starttime 0 1 0 0 0 100 0 0 0", {}, "said", None),
    ("seismic", "muting 10 0 0 0 0 2 10 0 0", {1: "1 12800\n48 25600\n"}, "said", None),
    # No designed wavelet: a run from the command line has none.
    ("radar", "background removal 0 4 0 0 0 0 10000 0 10", {}, "refused",
     "no wavelets for shaping designed - processing step background removal not possible"),
    ("radar", "deconvolution/shap. 0 3 0 0 1 0 50 5 0.4", {}, "refused",
     "no wavelets for shaping designed - processing step deconvolution/shap. not possible"),
    # As flows: one step, and each step of two.
    ("radar", ["multiplication 0 0 0 0 0 1 0 0 50"], {}, "said", "multiplication (step 1): every output trace equals"),
    ("radar", ["multiplication 0 0 0 0 0 1 0 0 50", "multiplication 0 0 0 0 0 2 0 0 50"], {}, "changed",
     "multiplication (step 1): every output trace equals"),
    ("radar", ["multiplication 0 0 0 0 0 2 0 0 50", "x-distance decay(db) 0 0 0 1 1 1 1 0 0"], {}, "changed",
     "x-distance decay(db) (step 2): every output trace equals"),
    ("seismic", ["muting 10 0 0 0 0 2 10 0 0"], {1: "1 12800\n48 25600\n"}, "said", None),
    ("radar", ["background removal 0 4 0 0 0 0 10000 0 10"], {}, "refused", "no wavelets for shaping designed"),
    # Merging in time by name (type 0) with nothing beside the input to join: alone, with a list
    # (which type 0 does not read), as a flow, on the shot, on names outside the pattern.
    ("radar", "merge in timedir. 10 0 0 0 0 0 0 0 0", {}, "refused",
     "merge in timedir.: no further file LINE0..LINE9 beside LINE1.00T - "),
    ("radar", "merge in timedir. 10 0 0 0 0 0 0 0 0", {1: "ROHDATA/LINE1.00T\n"}, "refused",
     "type 0 finds its files by name and does not read the list "),
    ("radar", ["merge in timedir. 10 0 0 0 0 0 0 0 0"], {}, "refused", "no further file LINE0..LINE9 beside LINE1.00T"),
    ("seismic", "merge in timedir. 10 0 0 0 0 0 0 0 0", {}, "refused", "no further file SHOT0..SHOT9 beside SHOT1.00T"),
    ("radar", "merge in timedir. 10 0 0 0 0 0 0 0 0", {}, "refused", "no further file PROF0..PROF9 beside PROFA.00T",
     {"name": "PROFA.00T"}),
    ("radar", "merge in timedir. 10 0 0 0 0 0 0 0 0", {}, "refused",
     "no further file LINE___0..LINE___9 beside LINE____.00T", {"name": "LINE____.00T"}),
    # With a line beside it the files joined are named.
    ("radar", "merge in timedir. 10 0 0 0 0 0 0 0 0", {}, "changed",
     "merge in timedir.: joined in time the files LINE1.00T, LINE2.00T", {"siblings": ["LINE2.00T"]}),
    # Steps that hand back every sample and position but number the traces or ensembles anew.
    ("seismic", "expand 3D-file 0 0 0 0 0 1 2 0 0 0 0 0 0", {}, "said",
     "expand 3D-file: every output trace holds its input trace's samples and positions - only the ensemble "
     "numbers were set to 1", {"2d": True}),
    ("radar", "correct for 2 layers 10 0 0 0 0 0 0.1 0.1 0", {}, "said",
     "every output trace holds its input trace's samples and positions - only the trace numbers were renumbered "
     "1-400", {"first trace": 101}),
    ("radar", "remove idle traces 10 0 0 0 0 0 0 0 0", {}, "said", "only the trace numbers were renumbered 1-400",
     {"first trace": 101}),
    ("radar", "remove zero traces 10 0 0 0 0 0 0 0 0", {}, "said", "only the trace numbers were renumbered 1-400",
     {"first trace": 101}),
    ("radar", "replace 10 0 0 0 0 0 0 0 0", {}, "said", "only the trace numbers were renumbered 1-400",
     {"first trace": 101}),
    # Noise beyond the float range on float samples: every sample no number, written as 0.
    ("radar", "add random noise 0 0 0 0 0 3.4e38 0.4 0 0", {}, "changed",
     "add random noise: every sample of the output is 0 - 102400 samples were no number", {"float": True}),
    # An expansion with nothing to expand gives every trace the last trace's header, its positions
    # and numbers aside: it names the fields it set.
    ("seismic", "expand 3D-file 0 0 0 0 0 1 2 0 0 0 0 0 0", {}, "said",
     "expand 3D-file: every output trace holds its input trace's samples and positions - only the ensemble "
     "numbers were set to 1 and the field trace numbers, acquisition times and markers were set to those of the "
     "last trace", {"2d": True, "fields": True}),
    # A header that records no gain: there is none to remove, alone and in either group; a gain
    # removed leaves no table, so a second removal in a flow finds none to divide by again (the
    # gain of at most 20 dB and its removal give every 16-bit sample back as it was).
    ("radar", "remove header gain 0 0 0 0 0 0 0 0 0", {}, "said", "holds no gain points: traces copied unchanged"),
    ("radar", "remove header gain 10 0 0 0 0 0 0 0 0", {}, "said", "holds no gain points: traces copied unchanged"),
    ("radar", ["manual gain (y) 10 0 0 0 0 0 0 0 0", "remove header gain 0 0 0 0 0 0 0 0 0",
               "remove header gain 0 0 0 0 0 0 0 0 0"], {1: "0 0\n51 20\n"}, "said",
     "remove header gain (step 3): the header of "),
    ("radar", ["manual gain (y) 10 0 0 0 0 0 0 0 0", "remove header gain 10 0 0 0 0 0 0 0 0",
               "remove header gain 10 0 0 0 0 0 0 0 0"], {1: "0 0\n51 20\n"}, "said",
     " after step 2 of the flow holds no gain points: traces copied unchanged"),
    # The integral by the angular frequency of the example's 16-bit samples lies within +-30: its
    # 16-bit output holds it rounded to integers, which the record writer's count says with the
    # results' range.
    ("radar", "integration 0 0 0 0 0 1 1 0 0", {}, "changed",
     "integration: the results lie from -29.03 to 29.69 and were rounded to integers in the 16 bit output (5.096 % of "
     "those not 0 written as 0, rms error 4.253 % of their rms) - a 32 bit float input keeps them"),
    # A step refused in a flow names its place and the flow's input, never the flow's work file
    # (which no flow message may name: "WORK FILE NAMED").
    ("radar", ["subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "suppress multiples 10 0 0 0 0 10 1e9 2 11"], {}, "refused",
     "suppress multiples (step 2): p5 (start of the window before the event) = 1000000000 puts the subtraction "
     "window of order 1"),
    ("radar", ["subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "AGC-Gain 0 0 0 0 0 0 1 100 0"], {}, "refused",
     "AGC-Gain (step 2): p4 (window length) = 0 is not valid (valid: above 0) - the step was not run - in the flow "
     "over "),
    ("radar", ["subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "sharpen edges xy 10 0 0 0 0 0 0 0 0"], {}, "refused",
     "sharpen edges xy (step 2): processing step sharpen edges xy is not available - "),
    ("radar", ["subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "resort-group 10 0 0 0 0 1e9 0 0 0"], {}, "refused",
     "resort-group (step 2): p5 (traces per group"),
]

# The fields of the new trace headers (offset, layout) that "fields" of a row of UNCHANGED_CASES
# sets trace by trace (field trace numbers 11.., acquisition times 100.5.. s, a marker at the
# third trace), and that its run may set by the way, as it says.
SET_FIELDS = {"field trace numbers": (122, "<i"), "acquisition times": (114, "<d"), "markers": (28, "<h")}

# The generic words of a step whose every output trace is its input trace (its numbers aside).
SAID_EQUAL_TRACES = ("every output trace equals its input trace", "holds its input trace's samples and positions")


def asked_for(table, label, name, value):
    for (l, n, values), reason in table.items():
        if l == label and (n is None or n == name) and (values is None or value in values):
            return reason
    return None


def asked_for_zeros(label, name, value):
    return asked_for(ASKED_FOR_ZEROS, label, name, value)


def output_samples(data_file):
    """(problem, digest) of the output data file beside its header: problem "ZEROS", "NOT FINITE"
    or None, digest that of its samples (None when the file cannot be read)."""
    try:
        h = open(header_of(data_file), "rb").read()
        ns, fmt, ntr = (struct.unpack_from("<i", h, 420)[0], struct.unpack_from("<i", h, 452)[0],
                        struct.unpack_from("<i", h, 484)[0])
        raw = open(data_file, "rb").read()
    except (OSError, struct.error):
        return None, None
    if ntr <= 0 or ns <= 0 or not raw:
        return None, None
    width = 4 if fmt in (1, 3) else 2
    record = len(raw) // ntr
    head = record - width * (ns + 1)
    if head < 0:
        return None, None
    code = "<%d%s" % (ns, "f" if width == 4 else "h")
    nonzero = False
    digest = hashlib.sha1(struct.pack("<ii", ns, ntr))
    finite = True
    for i in range(ntr):
        start = i * record + head + width
        values = struct.unpack_from(code, raw, start)
        digest.update(raw[start:start + width * ns])
        if width == 4 and not all(math.isfinite(v) for v in values):
            finite = False
        nonzero = nonzero or any(v != 0 for v in values)
    problem = "NOT FINITE" if not finite else None if nonzero else "ZEROS"
    return problem, digest.hexdigest()


def unescape(text):
    """The text of a markdown cell or title without its backslash escapes."""
    return re.sub(r"\\(.)", r"\1", text)


def parse_reference(markdown):
    """{label: {"group": int, "defaults": {name: text}, "file": text or None}} from the step list."""
    steps = {}
    current = None
    for line in markdown.splitlines():
        if line.startswith("## "):
            current = {"group": 0, "defaults": {}, "units": {}, "file": None}
            steps[unescape(line[3:].strip())] = current
        elif current is None:
            continue
        elif line.startswith("Group "):
            current["group"] = int(re.match(r"Group (-?\d+)", line).group(1))
        elif line.startswith("| ") and not line.startswith("| parameter") and not line.startswith("|---"):
            cells = [unescape(c.strip()) for c in line.strip().strip("|").split(" | ")]
            if len(cells) < 4:
                continue
            if cells[0] == "file":
                current["file"] = cells[1]
            elif cells[0] in NUMBERS:
                current["defaults"][cells[0]] = cells[3]
                current["units"][cells[0]] = cells[2]
                if cells[0] == "type":
                    current["type row"] = (cells[1], cells[2], cells[4] if len(cells) > 4 else "")
    return steps


def number_text(text):
    try:
        float(text)
        return text
    except ValueError:
        return "0"


def unit_scales(radar, other, velocity_unit):
    """{unit: factor} that carries the reference's values, which are a radar profile's, to
    another profile of the same samples (the axes of profile_axes): times and frequencies by
    the ratio of the sample intervals, distances by that of the trace intervals, velocities by
    both and by velocity_unit (the other profile's velocity unit in the radar's)."""
    time = other[3] / radar[3]
    distance = other[2] / radar[2]
    # The velocity unit of a profile in µs is m/s (one in ns m/ns).
    factor = {"time unit": time, "frequency unit": 1.0 / time, "per time unit": 1.0 / time,
              "distance unit": distance, "velocity unit": distance / time * velocity_unit,
              "metres (feet) per time unit": distance / time}
    return factor


def scaled_defaults(steps, factor, traces):
    """The reference's values scaled by the factors of unit_scales; counts of traces above the
    profile's traces made half of them (a 3D label's volume stays as it is)."""
    for label, step in steps.items():
        if "3D" in label:
            continue
        for name, text in step["defaults"].items():
            unit = step["units"].get(name, "")
            try:
                value = float(text)
            except ValueError:
                continue
            if unit in factor and value != 0:
                step["defaults"][name] = "%.6g" % (value * factor[unit])
            elif unit == "traces" and value > traces:
                step["defaults"][name] = str(traces // 2)


def step_line(label, step, name, value):
    values = {n: number_text(step["defaults"].get(n, "0")) for n in NUMBERS}
    if name in values:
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


def profile_axes(data_file):
    """(samples, traces, trace increment, time increment, start time) of a profile's header."""
    h = open(header_of(data_file), "rb").read()
    return (struct.unpack_from("<i", h, 420)[0], struct.unpack_from("<i", h, 484)[0],
            struct.unpack_from("<d", h, 492)[0], struct.unpack_from("<d", h, 500)[0],
            struct.unpack_from("<d", h, 516)[0])


def short_string(text, size):
    return bytes([len(text)]) + text.encode("latin-1").ljust(size, b"\0")


def write_pick_file(project, data_file, time_unit):
    """<project>/LINEDATA/<NAME>.PCK: a pick on every trace of the profile at a fifth of its
    time range, as the pick window saves them (a header of 145 bytes, records of 84)."""
    samples, traces, dx, dt, start = profile_axes(data_file)
    name = os.path.splitext(os.path.basename(data_file))[0].upper()
    time = start + 0.2 * (samples - 1) * dt
    head = (short_string("sweep", 40) + short_string("METER", 20) + short_string(time_unit, 20) +
            short_string(os.path.basename(data_file).upper(), 20) + b"\0" +
            struct.pack("<5i2f", traces, 0, 0, 0, 0, 0.0, 0.0) + bytes(12))
    assert len(head) == 145
    records = b"".join(struct.pack("<8d2f3i", 0, 0, 0, 0, 0, 0, (t - 1) * dx, time, 0.0, 0.0, t, 0, 0)
                       for t in range(1, traces + 1))
    os.makedirs(os.path.join(project, "LINEDATA"), exist_ok=True)
    with open(os.path.join(project, "LINEDATA", name + ".PCK"), "wb") as f:
        f.write(head + records)


def make_step_files(work, data_file, scales):
    """The step files of the sweep's runs, as the flow runner's tests make them: an edit list of
    three lines, cut points, two 1D velocity models and their model list, a topography, an fk
    filter polygon (wavenumber and frequency corners in the profile's units, a quarter of the
    Nyquist wavenumber and half the Nyquist frequency) and a Walsh filter polygon."""
    files = {}

    def write(key, name, text):
        files[key] = os.path.join(work, name)
        with open(files[key], "w") as f:
            f.write(text)

    write("list", "EDIT.TXT", "5 10\n20 10\n40 10\n")
    write("cuts", "CUTS.TXT", "10\n30\n")
    # Depths and velocities of the radar example (m/ns), scaled as the reference's values are.
    depth, velocity = scales.get("distance unit", 1.0), scales.get("velocity unit", 1.0)
    write("model", "A.VEL", "model A\nMETER\n0 0\n0 %g\n%g %g\n\n" % (0.1 * velocity, 20 * depth, 0.1 * velocity))
    write("model B", "B.VEL", "model B\nMETER\n%g 0\n0 %g\n%g %g\n\n" % (20 * depth, 0.08 * velocity, 20 * depth,
                                                                       0.12 * velocity))
    write("models", "MODELS.TXT", "2\n%s\n%s\n" % (files["model"], files["model B"]))
    write("topography", "TOPO.TXT", "0 0 1\n100 0 2\n0 100 3\n100 100 4\n")
    _, _, dx, dt, _ = profile_axes(data_file)
    k, f = 0.25 / dx, 250.0 / dt
    # The Walsh filter's polygon: columns 1 to 32 of the coefficient image at every time.
    write("walsh polygon", "WALSH.TXT", "1 -10\n1 1000000\n32 1000000\n32 -10\n")
    write("polygon", "POLYGON.TXT", "%g 0\n%g 0\n%g %g\n%g %g\n" % (-k, k, k, f, -k, f))
    return files


# The file of a step that its reference names in its text rather than as a "file" row.
LABEL_FILES = {
    "Kirchhoff 2D-veloc": "models", "diffraction 2D-veloc": "models", "FD-migration": "models",
    "3D-Kirchh. 2D-vel.": "models", "VSP corridor stack": "model", "topography migration": "topography",
    "correct 3Dtopography": "topography", "fk filter-lineparts": "polygon", "fk filter-sequence": "polygon",
}
# The step that must run just before the label in one flow, and the file the label reads there.
PRECEDING_STEP = {"fk filter": ("fk spectrum", "polygon"), "2D-Walsh filter": ("2D-Walsh spectrum", "walsh polygon")}


def step_files(label, step, project, data_file, bases):
    """The --file arguments of a run of the step: the file its reference names, of its kind."""
    file_text = step["file"] or ""
    if "second profile" in file_text:
        second = os.path.join(project, "SECOND" + os.path.splitext(data_file)[1])
        shutil.copyfile(data_file, second)
        shutil.copyfile(header_of(data_file), header_of(second))
        return ["--file", second, "--file", bases["list"]]
    if "cut points" in file_text:
        return ["--file", bases["cuts"]]
    if "edit list" in file_text:
        return ["--file", bases["list"]]
    if label in LABEL_FILES:
        return ["--file", bases[LABEL_FILES[label]]]
    return []


def run_command(args, label, step, name, value, project, data_file, bases, steps):
    """The command of one run: the step alone, or in a flow after the step it needs before it."""
    if label not in PRECEDING_STEP:
        return ([args.runflow, "--threads", "2", "--step", step_line(label, step, name, value), data_file] +
                step_files(label, step, project, data_file, bases))
    before, file_key = PRECEDING_STEP[label]
    flow = os.path.join(project, "SWEEP.PFL")
    lines = "%s\n%s\n" % (step_line(before, steps[before], "-", "-"), step_line(label, step, name, value))
    # A value that a flow file cannot hold is refused as the flow is written.
    written = subprocess.run([args.runflow, "--write", flow], input=lines.encode(), capture_output=True)
    if written.returncode != 0:
        return ["sh", "-c", 'printf "%s" "$1" >&2; exit 1', "sh", written.stderr.decode("utf-8", "replace")]
    return [args.runflow, "--threads", "2", flow, data_file, "--file", "2", bases[file_key]]


# The first line of a sanitizer's report: UndefinedBehaviorSanitizer ends the program with exit
# code 1 after it, which alone would read as a refusal.
SANITIZER_REPORT = re.compile(r"^(\S+:\d+:\d+: runtime error: .*|==\d+==ERROR: \w+Sanitizer.*)$", re.M)


def limit_memory(limit=8 << 30):
    # A sanitized program reserves its shadow memory as address space: it runs without the cap.
    if limit:
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    os.setsid()


def sanitized(program):
    """True when the program is built with AddressSanitizer."""
    try:
        return b"__asan_init" in open(program, "rb").read()
    except OSError:
        return False


def run_one(args, work, bases, steps, job):
    index, label, step, name, value = job
    three_d = "3D" in label
    base, data = bases["3d" if three_d else "2d"]
    project = os.path.join(work, "run%05d" % index)
    shutil.copytree(base, project)
    data_file = os.path.join(project, os.path.relpath(data, base))
    before = folder_bytes(project)
    command = run_command(args, label, step, name, value, project, data_file, bases, steps)
    started = time.monotonic()
    outcome = None
    peak = before
    digest = None
    same = False
    with open(os.path.join(project, "stderr.txt"), "wb") as err, \
            open(os.path.join(project, "stdout.txt"), "wb") as out:
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=out, stderr=err,
                                   preexec_fn=lambda: limit_memory(0 if args.sanitized else 8 << 30), cwd=project)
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
    report = SANITIZER_REPORT.search(message)
    if report:
        message = report.group(1)
    if outcome is None:
        if report:
            outcome = "SANITIZER"
        elif process.returncode < 0:
            outcome = "CRASH (signal %d)" % -process.returncode
        elif process.returncode == 0:
            outcome = "done"
            with open(os.path.join(project, "stdout.txt"), "rb") as out:
                lines = out.read().decode("utf-8", "replace").strip().splitlines()
            problem, digest = output_samples(lines[0]) if lines and os.path.isfile(lines[0]) else (None, None)
            same = digest is not None and same_traces(data_file, lines[0])
            if problem:
                reason = asked_for_zeros(label, name, value) if problem == "ZEROS" else None
                if problem == "ZEROS" and not reason and any(text in message for text in SAID_ZEROS):
                    reason = "said"
                outcome = "done (zeros: %s)" % reason if reason else problem
        else:
            outcome = "refused"
    if label in REFUSED_BY_DESIGN:
        if outcome == "refused" and REFUSED_BY_DESIGN[label][0] in message:
            outcome = "refused (by design)"
        elif outcome.startswith("done") or outcome in ("ZEROS", "NOT FINITE"):
            outcome = "NOT REFUSED"
    shutil.rmtree(project, ignore_errors=True)
    first = message.splitlines()[0] if message else ""
    return (label, name, value, outcome, elapsed, max(peak - before, 0), first, digest, message, same)


def make_bases(args, work, three_d=True):
    base2d = os.path.join(work, "base2d")
    os.makedirs(os.path.join(base2d, "ROHDATA"))
    os.makedirs(os.path.join(base2d, "PROCDATA"))
    if args.profile == "seismic":
        profile = os.path.join(base2d, "ROHDATA", "SHOT1.00T")
        subprocess.run([args.example, "--seismic", profile], check=True, stdout=subprocess.DEVNULL)
    else:
        profile = os.path.join(base2d, "ROHDATA", "LINE1.00T")
        for name in ("LINE1.00T", "LINE1.00R"):
            shutil.copyfile(os.path.join(ROOT, "examples", name), os.path.join(base2d, "ROHDATA", name))
    base3d = os.path.join(work, "base3d")
    os.makedirs(os.path.join(base3d, "PROCDATA"))
    volume = ""
    if three_d:
        subprocess.run([args.volume, base3d, "20", "10", "100"], check=True, stdout=subprocess.DEVNULL)
        volume = [f for f in os.listdir(os.path.join(base3d, "ROHDATA")) if f.upper().endswith(".DAT")][0]
    write_pick_file(base2d, profile, "\xb5s" if args.profile == "seismic" else "ns")
    bases = {"2d": (base2d, profile), "3d": (base3d, os.path.join(base3d, "ROHDATA", volume) if volume else "")}
    bases["scales"] = {}
    if args.profile == "seismic":
        bases["scales"] = unit_scales(profile_axes(os.path.join(ROOT, "examples", "LINE1.00T")), profile_axes(profile), 1e6)
    bases.update(make_step_files(work, profile, bases["scales"]))
    bases["input digest"] = {kind: output_samples(bases[kind][1])[1] for kind in ("2d", "3d") if bases[kind][1]}
    return bases


def types_read(step):
    """The type codes a step reads, from its reference's type row: every value its "valid" range
    names (at most 12), or else every small number its meaning names, with one more for its "other
    values"; the reference's type alone when the type is no code, [None] when it reads none."""
    if "type row" not in step:
        return [None]
    meaning, unit, valid = step["type row"]
    default = int(float(number_text(step["defaults"].get("type", "0"))))
    if unit != "code":
        return [default]
    bounds = re.match(r"(-?\d+) to (-?\d+)$", valid.strip())
    if bounds and int(bounds.group(2)) - int(bounds.group(1)) < 12:
        return list(range(int(bounds.group(1)), int(bounds.group(2)) + 1))
    named = {int(n) for n in re.findall(r"(?<![\w.-])(-?\d+)(?![\w.]|-bit)", meaning) if -2 <= int(n) <= 12}
    named.add(default)
    if "other values" in meaning:
        named.add(max(named) + 1)
    return sorted(named)


def header_axes(header_bytes):
    """What places a profile's traces in its header: samples, traces, the distance, time and
    amplitude texts, trace and time increments, start time, start and end coordinates."""
    def text(offset):
        return header_bytes[offset + 1:offset + 1 + min(header_bytes[offset], 20)]
    return (struct.unpack_from("<i", header_bytes, 420), struct.unpack_from("<i", header_bytes, 484), text(252),
            text(273), text(357), header_bytes[492:508], header_bytes[516:524], header_bytes[548:596])


def same_traces(input_file, output_file, aside=()):
    """True when the output holds every trace of the input as it was: the header places them alike,
    the samples have equal values and the trace headers (where both are of one kind) equal bytes but
    for the trace and ensemble numbers, which a step sets by the way, and the fields of aside
    ((offset, size) in the new headers)."""
    try:
        hi, ho = open(header_of(input_file), "rb").read(), open(header_of(output_file), "rb").read()
        if header_axes(hi) != header_axes(ho):
            return False
        ns, ntr = struct.unpack_from("<i", hi, 420)[0], struct.unpack_from("<i", hi, 484)[0]
        layouts = []
        for h, f in ((hi, input_file), (ho, output_file)):
            fmt = struct.unpack_from("<i", h, 452)[0]
            width, head = (4 if fmt in (1, 3) else 2), (154 if fmt in (2, 3) else 60)
            layouts.append((open(f, "rb").read(), width, head, head + width * (ns + 1)))
    except (OSError, struct.error):
        return False
    (a, wa, ha, ra), (b, wb, hb, rb) = layouts
    if len(a) < ntr * ra or len(b) < ntr * rb:
        return False
    for t in range(ntr):
        ta, tb = a[t * ra:(t + 1) * ra], b[t * rb:(t + 1) * rb]
        if ha == hb and numbers_aside(ta[:ha], aside) != numbers_aside(tb[:hb], aside):
            return False
        va = struct.unpack_from("<%d%s" % (ns, "f" if wa == 4 else "h"), ta, ha + wa)
        vb = struct.unpack_from("<%d%s" % (ns, "f" if wb == 4 else "h"), tb, hb + wb)
        if va != vb:
            return False
    return True


def numbers_aside(header, aside=()):
    """A trace header's bytes without its trace number (at 0) and ensemble number (at 12 in the new
    headers of 154 bytes, 4 bytes each; at 6 in the old ones, 2 bytes each), and in the new headers
    with the fields of aside ((offset, size)) as 0."""
    width, ensemble = (4, 12) if len(header) == 154 else (2, 6)
    if len(header) == 154:
        header = bytearray(header)
        for offset, size in aside:
            header[offset:offset + size] = bytes(size)
        header = bytes(header)
    return header[width:ensemble] + header[ensemble + width:]


def unchanged_jobs(labels, steps, profile):
    """The runs of --unchanged: every label at the reference's values under each type it reads
    and each group, and the rows of UNCHANGED_CASES of the profile."""
    jobs = []
    for label in labels:
        for group in (steps[label]["group"], 10 - steps[label]["group"]):
            for code in types_read(steps[label]):
                step = dict(steps[label], group=group)
                step["defaults"] = dict(step["defaults"])
                if code is not None:
                    step["defaults"]["type"] = str(code)
                jobs.append((len(jobs), label, step, group, code, None))
    for row in UNCHANGED_CASES:
        lines = row[1] if isinstance(row[1], list) else [row[1]]
        label = parse_label(lines[-1])
        if row[0] == profile and (label in labels or len(labels) == len(steps)):
            jobs.append((len(jobs), label, None, None, None, row))
    return jobs


def parse_label(line):
    """The label of a step line: the text before its last 9 numbers, or 13 where it gives x1..x4."""
    words = line.split(" ")
    numbers = 0
    while numbers < len(words) and re.fullmatch(r"[-+0-9.eE]+|nan|inf", words[-1 - numbers]):
        numbers += 1
    return " ".join(words[:-(13 if numbers >= 13 else 9)])


def prepare_input(data_file, setup):
    """The profile a row of UNCHANGED_CASES runs on, made of data_file (a profile of 16-bit samples)
    as its setup says (UNCHANGED_CASES); the name of its data file."""
    header = header_of(data_file)
    if "name" in setup:
        named = os.path.join(os.path.dirname(data_file), setup["name"])
        os.rename(data_file, named)
        os.rename(header, header_of(named))
        data_file, header = named, header_of(named)
    h = bytearray(open(header, "rb").read())
    ns, ntr, fmt = (struct.unpack_from("<i", h, at)[0] for at in (420, 484, 452))
    head, width = (154 if fmt in (2, 3) else 60), (4 if fmt in (1, 3) else 2)
    data = bytearray(open(data_file, "rb").read())
    size = head + width * (ns + 1)
    records = [data[t * size:(t + 1) * size] for t in range(ntr)]
    if "first trace" in setup:
        for t, r in enumerate(records):
            struct.pack_into("<i" if head == 154 else "<H", r, 0, setup["first trace"] + t)
    if setup.get("fields") and head == 154:
        for t, r in enumerate(records):
            for (offset, layout), value in zip(SET_FIELDS.values(), (11 + t, 100.5 + t, 1 if t == 2 else 0)):
                struct.pack_into(layout, r, offset, value)
    if setup.get("float") and fmt == 2:
        records = [r[:head] + struct.pack("<%df" % (ns + 1), *struct.unpack_from("<%dh" % (ns + 1), r, head))
                   for r in records]
        struct.pack_into("<i", h, 452, 3)
        open(header, "wb").write(h)
    open(data_file, "wb").write(b"".join(records))
    for name in setup.get("siblings", []):
        sibling = os.path.join(os.path.dirname(data_file), name)
        shutil.copyfile(data_file, sibling)
        shutil.copyfile(header, header_of(sibling))
    return data_file


def case_command(args, row, project, data_file, bases, steps):
    """The command of a row of UNCHANGED_CASES: its step alone or its steps as a flow, each with
    the file its row gives it or its reference names."""
    lines = row[1] if isinstance(row[1], list) else [row[1]]
    files = []
    for n, line in enumerate(lines, 1):
        label = parse_label(line)
        if n in row[2]:
            name = os.path.join(project, "ROW%d.TXT" % n)
            with open(name, "w") as f:
                f.write(row[2][n])
            files.append(["--file", name])
        else:
            files.append(step_files(label, steps[label], project, data_file, bases))
    if not isinstance(row[1], list):
        return [args.runflow, "--threads", "2", "--step", lines[0], data_file] + files[0]
    flow = os.path.join(project, "ROW.PFL")
    subprocess.run([args.runflow, "--write", flow], input="\n".join(lines).encode(), check=True)
    command = [args.runflow, "--threads", "2", flow, data_file]
    for n, given in enumerate(files, 1):
        for k in range(1, len(given), 2):
            command += ["--file", str(n), given[k]]
    return command


def run_unchanged(args, work, bases, steps, job):
    """One run of --unchanged and its outcome: "changed", "said" or "refused" (with its text), or
    a fault: "UNCHANGED UNSAID" (the output is the input, unsaid), "SAID BUT CHANGED" (a step alone
    says its traces equal its input's and they do not), "WORK FILE NAMED" (a message of a flow names
    one of its work files), "NOT <outcome>" (a row's outcome or text not met), or a crash, hang or
    disk fill as the other runs judge them."""
    index, label, step, group, code, row = job
    setup = row[5] if row is not None and len(row) > 5 else {}
    base, data = bases["3d" if "3D" in label and not setup.get("2d") else "2d"]
    project = os.path.join(work, "case%05d" % index)
    shutil.copytree(base, project)
    data_file = os.path.join(project, os.path.relpath(data, base))
    if setup:
        data_file = prepare_input(data_file, setup)
    if row is None:
        command = run_command(args, label, step, "-", "-", project, data_file, bases, steps)
    else:
        command = case_command(args, row, project, data_file, bases, steps)
    with open(os.path.join(project, "stderr.txt"), "wb") as err, \
            open(os.path.join(project, "stdout.txt"), "wb") as out:
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=out, stderr=err, cwd=project,
                                   preexec_fn=lambda: limit_memory(0 if args.sanitized else 8 << 30))
        try:
            process.communicate(b"SWEEP\n" * 8, timeout=args.limit)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    message = open(os.path.join(project, "stderr.txt"), "rb").read().decode("utf-8", "replace").strip()
    lines = open(os.path.join(project, "stdout.txt"), "rb").read().decode("utf-8", "replace").split()
    flow = row is not None and isinstance(row[1], list) or label in PRECEDING_STEP
    if process.returncode is None or process.returncode < 0:
        outcome = "HANGS" if process.returncode is None or process.returncode == -signal.SIGKILL else \
            "CRASH (signal %d)" % -process.returncode
    elif process.returncode != 0 or not lines:
        outcome = "refused"
    elif same_traces(data_file, lines[0], [(offset, struct.calcsize(layout)) for offset, layout in
                                           SET_FIELDS.values()] if setup.get("fields") else ()):
        outcome = "said" if any(text in message for text in SAID_UNCHANGED) else "UNCHANGED UNSAID"
    else:
        outcome = "SAID BUT CHANGED" if any(t in message for t in SAID_EQUAL_TRACES) and not flow else "changed"
    # A flow's work files are its own: no message names one.
    if flow and "DUMMYDAT" in message and not outcome.isupper():
        outcome = "WORK FILE NAMED"
    if row is not None and not outcome.isupper() and (outcome != row[3] or (row[4] and row[4] not in message)):
        outcome = "NOT %s%s (%s)" % (row[3].upper(), " \"%s\"" % row[4] if row[4] else "", outcome)
    shutil.rmtree(project, ignore_errors=True)
    what = (" ".join(row[1]) if isinstance(row[1], list) else row[1]) if row else \
        "%s group %d%s" % (label, group, "" if code is None else " type %d" % code)
    return what, outcome, message


def own_temporary_folder(work):
    """The runs keep their temporary files in the sweep's own folder: a run that starts settles the
    ended runs it finds in the temporary folder, and must not meet those of another sweep or test
    program running at the same time (its report of them would join the run's output)."""
    folder = os.path.join(work, "tmp")
    os.mkdir(folder, 0o700)
    os.environ["TMPDIR"] = folder


def unchanged_main(args, steps, labels):
    """--unchanged: every run must refuse, say that it copied its traces unchanged, or change them."""
    jobs = unchanged_jobs(labels, steps, args.profile)[args.shard[0]::args.shard[1]]
    work = tempfile.mkdtemp(prefix="quodax-unchanged-")
    own_temporary_folder(work)
    faults = 0
    counts = {}
    try:
        bases = make_bases(args, work, any("3D" in l for l in labels))
        if args.profile == "seismic":
            scaled_defaults(steps, bases["scales"], profile_axes(bases["2d"][1])[1])
        print("%d runs (%d labels at every type and group they read, %d rows of values) on the %s profile" %
              (len(jobs), len(labels), sum(1 for j in jobs if j[5]), args.profile), flush=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for what, outcome, message in pool.map(lambda job: run_unchanged(args, work, bases, steps, job), jobs):
                bad = outcome not in ("changed", "said", "refused")
                faults += bad
                counts[outcome if not bad else "faults"] = counts.get(outcome if not bad else "faults", 0) + 1
                first = message.splitlines()[-1] if message else ""
                print("%-9s %s: %s" % (outcome + (" !!" if bad else ""), what, first[:200]), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d runs: %d changed the profile, %d left it as it was and said so, %d were refused, %d faults" %
          (len(jobs), counts.get("changed", 0), counts.get("said", 0), counts.get("refused", 0), faults))
    return 1 if faults else 0


def judge_neighbours(results, steps):
    """The runs of a time beyond the trace whose output is not that of its clipped neighbour, with
    the fault each shows: {(label, name, value): outcome}."""
    done = {(r[0], r[1], r[2]): r for r in results if r[3].startswith("done") and r[7]}
    faults = {}
    for (label, name, value), r in done.items():
        neighbour = CLIPPED_NEIGHBOUR.get(value)
        if not neighbour or not is_time(steps[label], name) or (label, name, neighbour) not in done:
            continue
        other = done[(label, name, neighbour)][7]
        if r[7] == other:
            continue
        unchanged = r[7] == r[10] and other != r[10]
        faults[(label, name, value)] = "UNCHANGED" if unchanged else "NOT AS " + neighbour
    return faults


def judge_unchanged(results):
    """The unchanged outputs: ({(label, name, value): outcome} of the faults, {label: True when its
    reference run changes the profile}, counts {"judged", "said"})."""
    done = [r for r in results if r[3].startswith("done") and r[7]]
    changes = {r[0]: not r[9] for r in done if r[1] == "-"}
    faults = {}
    counts = {"judged": 0, "said": 0}
    for r in done:
        label, name, value, message, same = r[0], r[1], r[2], r[8], r[9]
        if not same:
            continue
        counts["judged"] += 1
        if any(text in message for text in SAID_UNCHANGED):
            counts["said"] += 1
        else:
            faults[(label, name, value)] = "UNCHANGED UNSAID"
    return faults, changes, counts


def is_time(step, name):
    """True for a time or a frequency: far beyond the trace or above the Nyquist frequency, each
    value gives the result of its clipped neighbour."""
    return step["units"].get(name, "") in ("time unit", "frequency unit")


def shard_of(text):
    """The share of --shard I/N: (I, N), 0 <= I < N."""
    try:
        index, count = (int(part) for part in text.split("/"))
    except ValueError:
        raise argparse.ArgumentTypeError("not I/N: " + text)
    if not 0 <= index < count:
        raise argparse.ArgumentTypeError("the share I of I/N is 0 .. N-1: " + text)
    return index, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--values", default=DEFAULT_VALUES)
    parser.add_argument("--second-values", action="store_true", help="the values " + SECOND_VALUES)
    parser.add_argument("--defaults-only", action="store_true", help="every label once, at the reference's values")
    parser.add_argument("--profile", choices=("radar", "seismic"), default="radar")
    parser.add_argument("--limit", type=float, help="seconds a run may take (60; 180 built with the sanitizers, "
                        "whose unoptimised runs take up to 25 times as long)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--labels", default="", help="labels separated by | (default: every label)")
    parser.add_argument("--max-output-mb", type=int, default=512)
    parser.add_argument("--unchanged", action="store_true", help="every label at every type and group it reads, "
                        "and the rows of UNCHANGED_CASES: each run refuses, says it copied its traces unchanged, or "
                        "changes them")
    parser.add_argument("--shard", default="0/1", type=shard_of, metavar="I/N",
                        help="run the I-th of N shares of the cases (I from 0)")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.runflow = os.path.join(args.build, "RunFlow")
    args.volume = os.path.join(args.build, "MakeExampleVolume")
    args.example = os.path.join(args.build, "MakeExampleProfile")
    args.sanitized = sanitized(args.runflow)
    if args.limit is None:
        args.limit = 180.0 if args.sanitized else 60.0
    if args.sanitized:
        # As the sanitized test stage runs them: the first report ends the run; Qt's plug-ins
        # keep some memory until the process ends, which is no fault of a step.
        os.environ["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1:" + os.environ.get("ASAN_OPTIONS", "")
        os.environ["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:" + os.environ.get("UBSAN_OPTIONS", "")
    markdown = subprocess.run([args.runflow, "--list", "--markdown"], check=True, capture_output=True,
                              text=True).stdout
    steps = parse_reference(markdown)
    labels = [l for l in args.labels.split("|") if l] or sorted(steps)
    unknown = [l for l in labels if l not in steps]
    if unknown:
        sys.exit("unknown labels: " + ", ".join(unknown))
    if args.unchanged:
        return unchanged_main(args, steps, labels)
    labels = labels[args.shard[0]::args.shard[1]]
    values = [v for v in (SECOND_VALUES if args.second_values else args.values).split(",") if v]
    jobs = []
    for label in labels:
        # Every label runs once at the reference's values; a label without numbers only then.
        jobs.append((len(jobs), label, steps[label], "-", "-"))
        if args.defaults_only or not any(name in steps[label]["defaults"] for name in NUMBERS):
            continue
        for name in NUMBERS:
            if name in steps[label]["defaults"]:
                asked = list(values)
                if is_time(steps[label], name):
                    asked += [n for n in sorted(set(CLIPPED_NEIGHBOUR[v] for v in values if v in CLIPPED_NEIGHBOUR))
                              if n not in asked]
                for value in asked:
                    jobs.append((len(jobs), label, steps[label], name, value))
    work = tempfile.mkdtemp(prefix="quodax-sweep-")
    own_temporary_folder(work)
    faults = 0
    results = []
    try:
        bases = make_bases(args, work, any("3D" in l for l in labels))
        if args.profile == "seismic":
            scaled_defaults(steps, bases["scales"], profile_axes(bases["2d"][1])[1])
        print("%d runs of %d labels on the %s profile, values %s, %g s each at most, %d at a time" %
              (len(jobs), len(labels), args.profile, "of the reference" if args.defaults_only else ", ".join(values),
               args.limit, args.jobs), flush=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for result in pool.map(lambda job: run_one(args, work, bases, steps, job), jobs):
                label, name, value, outcome, seconds, written, message, digest, _, _ = result
                results.append(result + (bases["input digest"].get("3d" if "3D" in label else "2d"),))
                bad = not (outcome.startswith("done") or outcome.startswith("refused"))
                faults += bad
                print("%-8s %6.1f s %9d KB  %s %s=%s: %s" % (outcome if not bad else outcome + " !!", seconds,
                                                             written >> 10, label, name, value, message[:160]),
                      flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for (label, name, value), outcome in sorted(judge_neighbours(results, steps).items()):
        faults += 1
        print("%s !!  %s %s=%s (its clipped neighbour %s=%s processes otherwise)" %
              (outcome, label, name, value, name, CLIPPED_NEIGHBOUR[value]))
    unchanged, changes, counts = judge_unchanged(results)
    for (label, name, value), outcome in sorted(unchanged.items()):
        faults += 1
        print("%s !!  %s %s=%s (the output holds every input trace as it was, and the run does not say so)" %
              (outcome, label, name, value))
    kept = sorted(l for l, changed in changes.items() if not changed)
    print("unchanged outputs: %d labels change the profile at the reference's values, %d leave it as it was%s; "
          "%d runs gave the input unchanged: %d said so, %d unsaid" %
          (sum(1 for c in changes.values() if c), len(kept), (" (" + "; ".join(kept) + ")") if kept else "",
           counts["judged"], counts["said"], len(unchanged)))
    ran = sorted(set(r[0] for r in results))
    by_design = [l for l in ran if l in REFUSED_BY_DESIGN]
    if by_design:
        print("refused by design: " + "; ".join(
            "%s (%d of %d runs refused as designed: %s)" %
            (l, sum(1 for r in results if r[0] == l and r[3] == "refused (by design)"),
             sum(1 for r in results if r[0] == l), REFUSED_BY_DESIGN[l][1]) for l in by_design))
    missing = [l for l in labels if l not in ran]
    if missing:
        faults += len(missing)
        print("NOT RUN !!  " + ", ".join(missing))
    print("%d runs of %d labels (of %d asked), %d faults" % (len(jobs), len(ran), len(labels), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
