# Reads a SEG-Y file with segyio and prints its measurement system (binary header bytes
# 3255-3256), then one line per trace: the offset field (bytes 37-40) as it stands and the
# source, group and CMP coordinates (bytes 73-88, 181-188) with the coordinate scalar (bytes
# 71-72) applied as the standard says (negative: divide, positive: multiply).
#   python3 segy_units.py FILE big|little
import sys

import segyio

path, endian = sys.argv[1], sys.argv[2]
F = segyio.TraceField
with segyio.open(path, ignore_geometry=True, endian=endian) as f:
    print("units", int(f.bin[segyio.BinField.MeasurementSystem]))
    for h in f.header:
        scalar = int(h[F.SourceGroupScalar])
        factor = 1.0 if scalar == 0 else (1.0 / -scalar if scalar < 0 else float(scalar))
        values = [h[F.SourceX], h[F.SourceY], h[F.GroupX], h[F.GroupY], h[F.CDP_X], h[F.CDP_Y]]
        print("trace", int(h[F.offset]), " ".join("%.6f" % (v * factor) for v in values))
