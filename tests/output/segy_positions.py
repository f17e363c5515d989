# Reads a SEG-Y file with segyio and prints, one line per trace, the coordinate scalar
# (bytes 71-72), the source and group coordinates (bytes 73-88) with the scalar applied as the
# standard says (negative: divide, positive: multiply), and the offset field (bytes 37-40) as
# it stands; then the binary header's interval and the first trace header's interval.
#   python3 segy_positions.py FILE big|little
import sys

import segyio

path, endian = sys.argv[1], sys.argv[2]
F = segyio.TraceField
with segyio.open(path, ignore_geometry=True, endian=endian) as f:
    print("interval", int(f.bin[segyio.BinField.Interval]))
    print("trace_interval", int(f.header[0][F.TRACE_SAMPLE_INTERVAL]) if f.tracecount else 0)
    for h in f.header:
        scalar = int(h[F.SourceGroupScalar])
        factor = 1.0 if scalar == 0 else (1.0 / -scalar if scalar < 0 else float(scalar))
        values = [h[F.SourceX] * factor, h[F.SourceY] * factor, h[F.GroupX] * factor, h[F.GroupY] * factor]
        print("trace", scalar, " ".join("%.6f" % v for v in values), int(h[F.offset]))
