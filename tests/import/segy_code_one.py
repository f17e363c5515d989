# Writes a SEG-Y file of data sample format code 1 whose samples are stored as IBM floats or
# as IEEE singles, in either byte order, and the values it holds as little-endian float32.
# The encodings are made here from their definitions, not by the program under test.
#   python3 segy_code_one.py OUT big|little ibm|ieee VALUESOUT
import math
import struct
import sys


def ibm_bytes(v):
    """IBM System/360 single: sign, excess-64 hex exponent, 24-bit fraction in [1/16, 1)."""
    if v == 0.0:
        return b"\0\0\0\0"
    sign = 0x80 if v < 0 else 0
    m, e = math.frexp(abs(v))  # abs(v) = m * 2**e, m in [0.5, 1)
    # Bring the binary exponent to a multiple of 4: abs(v) = f * 16**h.
    while e % 4 != 0:
        m /= 2.0
        e += 1
    h = e // 4
    fraction = int(round(m * (1 << 24)))
    assert 0 < fraction < (1 << 24) and fraction >= (1 << 20)
    return bytes([sign | (h + 64)]) + fraction.to_bytes(3, "big")


# The encoder against a known word: 0xC2763000 is -118.1875.
assert ibm_bytes(-118.1875) == bytes.fromhex("C2763000")
assert ibm_bytes(0.15625) == bytes.fromhex("40280000")

out, order, coding, values_out = sys.argv[1:5]
big = order == "big"
traces, samples = 12, 400
# Decaying wavelets in 1/64 steps: exact in both codings.
values = [[round(3000 * (1 + t) * math.sin(0.21 * k + t) * math.exp(-0.008 * k)) / 64.0 for k in range(samples)]
          for t in range(traces)]

def i16(v):
    return struct.pack(">h" if big else "<h", v)

def i32(v):
    return struct.pack(">i" if big else "<i", v)

binary = bytearray(400)
binary[16:18] = i16(1000)      # interval (us)
binary[20:22] = i16(samples)
binary[24:26] = i16(1)         # data sample format code 1
with open(out, "wb") as f:
    f.write(b"\x40" * 3200)
    f.write(binary)
    for t, trace in enumerate(values):
        header = bytearray(240)
        header[0:4] = i32(t + 1)
        header[114:116] = i16(samples)
        header[116:118] = i16(1000)
        f.write(header)
        for v in trace:
            if coding == "ibm":
                word = ibm_bytes(v)
                f.write(word if big else word[::-1])
            else:
                f.write(struct.pack(">f" if big else "<f", v))
with open(values_out, "wb") as f:
    for trace in values:
        f.write(struct.pack("<%df" % len(trace), *trace))
print("written")
