# Writes a small SEG-Y file with segyio whose traces carry UTM positions in centimetres
# (coordinate scalar -100): 10 traces of 50 16-bit integer samples, 4 ms apart; receivers at easting
# 523456.75 m + 2.5 m per trace, northing 6074232.90 m; the source 10 m west of each receiver
# at the same northing. The eastings are exact in single floats, the northing is not
# (6074232.9 lies between the floats 6074232.5 and 6074233.0).
#   python3 segy_utm_positions.py OUT
import sys

import numpy
import segyio

out = sys.argv[1]
spec = segyio.spec()
spec.format = 3
spec.samples = list(range(50))
spec.tracecount = 10
spec.ilines = None
spec.xlines = None
spec.sorting = None
with segyio.create(out, spec) as f:
    f.bin.update({segyio.BinField.Interval: 4000, segyio.BinField.Samples: 50, segyio.BinField.Format: 3})
    for i in range(10):
        f.header[i] = {
            segyio.TraceField.TRACE_SEQUENCE_LINE: i + 1,
            segyio.TraceField.SourceGroupScalar: -100,
            segyio.TraceField.GroupX: 52345675 + 250 * i,
            segyio.TraceField.GroupY: 607423290,
            segyio.TraceField.SourceX: 52344675 + 250 * i,
            segyio.TraceField.SourceY: 607423290,
            segyio.TraceField.TRACE_SAMPLE_COUNT: 50,
            segyio.TraceField.TRACE_SAMPLE_INTERVAL: 4000,
        }
        f.trace[i] = (1000 * numpy.sin(numpy.arange(50) * 0.3 + i)).astype(numpy.int16)
print("written")
