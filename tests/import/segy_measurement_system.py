# Writes a small SEG-Y file with segyio: 8 traces of 16 IEEE float samples, 1 ms apart, whose
# binary header names its measurement system (bytes 3255-3256: 1 metres, 2 feet, 0 none) and
# whose traces give their coordinate units (bytes 89-90: 1 length, 3 degrees) and receiver and
# source positions x = X0 + DX * (trace - 1), y = Y, in ten-thousandths (coordinate scalar
# -10000). Sample k of trace t is (t + k) / 100.
#   python3 segy_measurement_system.py OUT MEASUREMENT COORDINATE_UNITS X0 DX Y
import sys

import numpy
import segyio

out, measurement, units = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
x0, dx, y = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
spec = segyio.spec()
spec.format = 5
spec.samples = list(range(16))
spec.tracecount = 8
spec.ilines = None
spec.xlines = None
spec.sorting = None
with segyio.create(out, spec) as f:
    f.bin.update({segyio.BinField.Interval: 1000, segyio.BinField.Samples: 16, segyio.BinField.Format: 5,
                  segyio.BinField.MeasurementSystem: measurement})
    for i in range(8):
        x = round((x0 + dx * i) * 10000)
        f.header[i] = {
            segyio.TraceField.TRACE_SEQUENCE_LINE: i + 1,
            segyio.TraceField.SourceGroupScalar: -10000,
            segyio.TraceField.CoordinateUnits: units,
            segyio.TraceField.GroupX: x,
            segyio.TraceField.GroupY: round(y * 10000),
            segyio.TraceField.SourceX: x,
            segyio.TraceField.SourceY: round(y * 10000),
            segyio.TraceField.TRACE_SAMPLE_COUNT: 16,
            segyio.TraceField.TRACE_SAMPLE_INTERVAL: 1000,
        }
        f.trace[i] = ((i + 1 + numpy.arange(16)) / 100.0).astype(numpy.float32)
print("written")
