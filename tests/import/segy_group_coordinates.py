# Writes a small SEG-Y file with segyio whose traces carry receiver (group) coordinates:
# 10 traces of 50 IEEE float samples, 4 ms apart; GroupX = 1000 m + 2.5 m per trace at
# GroupY = 200 m, stored in centimetres (coordinate scalar -100); the source at GroupX - 10 m.
#   python3 segy_group_coordinates.py OUT
import sys

import numpy
import segyio

out = sys.argv[1]
spec = segyio.spec()
spec.format = 5
spec.samples = list(range(50))
spec.tracecount = 10
spec.ilines = None
spec.xlines = None
spec.sorting = None
with segyio.create(out, spec) as f:
    f.bin.update({segyio.BinField.Interval: 4000, segyio.BinField.Samples: 50, segyio.BinField.Format: 5})
    for i in range(10):
        f.header[i] = {
            segyio.TraceField.TRACE_SEQUENCE_LINE: i + 1,
            segyio.TraceField.SourceGroupScalar: -100,
            segyio.TraceField.GroupX: 100000 + 250 * i,
            segyio.TraceField.GroupY: 20000,
            segyio.TraceField.SourceX: 99000 + 250 * i,
            segyio.TraceField.SourceY: 20000,
            segyio.TraceField.TRACE_SAMPLE_COUNT: 50,
            segyio.TraceField.TRACE_SAMPLE_INTERVAL: 4000,
        }
        f.trace[i] = numpy.sin(numpy.arange(50, dtype=numpy.float32) * 0.3 + i).astype(numpy.float32)
print("written")
