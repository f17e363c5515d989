# Writes a SEG-Y shot with segyio whose traces carry the positions given line by line in a text
# file: "GX GY SX SY" as stored (integers, before the coordinate scalar), one line a trace. Each
# trace holds 16 IEEE float samples 13 microseconds apart (sample k of trace t is (t + k) / 100);
# the binary header names the measurement system (1 metres, 2 feet), the trace headers the
# coordinate units (bytes 89-90: 1 length, 2 seconds of arc, 3 degrees) and the scalar.
#   python3 segy_trace_positions.py OUT MEASUREMENT COORDINATE_UNITS SCALAR POSITIONS
import sys

import numpy
import segyio


def write_segy(out, measurement, units, scalar, positions, interval):
    """The file OUT of one trace per (gx, gy, sx, sy) of positions, `interval` microseconds apart."""
    spec = segyio.spec()
    spec.format = 5
    spec.samples = list(range(16))
    spec.tracecount = len(positions)
    spec.ilines = None
    spec.xlines = None
    spec.sorting = None
    with segyio.create(out, spec) as f:
        f.bin.update({segyio.BinField.Interval: interval, segyio.BinField.Samples: 16, segyio.BinField.Format: 5,
                      segyio.BinField.MeasurementSystem: measurement})
        for i, (gx, gy, sx, sy) in enumerate(positions):
            f.header[i] = {
                segyio.TraceField.TRACE_SEQUENCE_LINE: i + 1,
                segyio.TraceField.SourceGroupScalar: scalar,
                segyio.TraceField.CoordinateUnits: units,
                segyio.TraceField.GroupX: gx,
                segyio.TraceField.GroupY: gy,
                segyio.TraceField.SourceX: sx,
                segyio.TraceField.SourceY: sy,
                segyio.TraceField.TRACE_SAMPLE_COUNT: 16,
                segyio.TraceField.TRACE_SAMPLE_INTERVAL: interval,
            }
            f.trace[i] = ((i + 1 + numpy.arange(16)) / 100.0).astype(numpy.float32)


if __name__ == "__main__":
    with open(sys.argv[5]) as listed:
        given = [[int(v) for v in line.split()] for line in listed if line.strip()]
    write_segy(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), given, 13)
    print("written")
