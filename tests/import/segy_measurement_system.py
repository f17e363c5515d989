# Writes a small SEG-Y file with segyio: 8 traces of 16 IEEE float samples, 1 ms apart, whose
# binary header names its measurement system (bytes 3255-3256: 1 metres, 2 feet, 0 none) and
# whose traces give their coordinate units (bytes 89-90: 1 length, 3 degrees) and receiver and
# source positions x = X0 + DX * (trace - 1), y = Y, in ten-thousandths (coordinate scalar
# -10000). Sample k of trace t is (t + k) / 100.
#   python3 segy_measurement_system.py OUT MEASUREMENT COORDINATE_UNITS X0 DX Y
import os
import sys

sys.dont_write_bytecode = True  # nothing left beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from segy_trace_positions import write_segy  # noqa: E402

out, measurement, units = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
x0, dx, y = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
positions = []
for i in range(8):
    x = round((x0 + dx * i) * 10000)
    positions.append((x, round(y * 10000), x, round(y * 10000)))
write_segy(out, measurement, units, -10000, positions, 1000)
print("written")
