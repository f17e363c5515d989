# Reads a SEG-Y file with segyio and prints what the export tests compare:
# format, sample count, trace count, interval, header fields of one trace, and writes the
# samples of all traces as little-endian float32 to a raw file.
#   python3 segy_read.py FILE big|little TRACE RAWOUT
import struct
import sys

import segyio

path, endian, trace, rawout = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
with segyio.open(path, ignore_geometry=True, endian=endian) as f:
    print("format", int(f.bin[segyio.BinField.Format]))
    print("samples", int(f.bin[segyio.BinField.Samples]))
    print("interval", int(f.bin[segyio.BinField.Interval]))
    print("traces", f.tracecount)
    h = f.header[trace - 1]
    for name in ("TRACE_SEQUENCE_LINE", "GroupX", "SourceGroupScalar", "CDP_TRACE", "TRACE_SAMPLE_COUNT",
                 "TRACE_SAMPLE_INTERVAL"):
        print(name, int(h[getattr(segyio.TraceField, name)]))
    with open(rawout, "wb") as out:
        for t in f.trace:
            out.write(struct.pack("<%df" % len(t), *[float(v) for v in t]))
