# A small reader of the public SEG-2 layout: the file descriptor block with its trace pointers
# and strings, then each trace descriptor block with its strings and data block. Prints the
# counts, pointers and strings, and writes the samples of all traces as float32 to a raw file.
#   python3 seg2_read.py FILE RAWOUT
import struct
import sys


def strings(data, start, end):
    found = []
    pos = start
    while pos + 2 <= end:
        (length,) = struct.unpack_from("<H", data, pos)
        if length == 0:
            break
        text = data[pos + 2:pos + length].split(b"\0", 1)[0]
        found.append(text.decode("latin-1"))
        pos += length
    return found


path, rawout = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
block_id, revision, pointer_bytes, count = struct.unpack_from("<HHHH", data, 0)
assert block_id == 0x3A55, "not a SEG-2 file"
pointers = list(struct.unpack_from("<%dI" % count, data, 32))
print("revision", revision)
print("traces", count)
print("pointerbytes", pointer_bytes)
print("pointers", " ".join(str(p) for p in pointers))
print("length", len(data))
for s in strings(data, 32 + pointer_bytes, pointers[0] if pointers else len(data)):
    print("file", s)
with open(rawout, "wb") as out:
    for i, p in enumerate(pointers):
        tid, size, data_bytes, samples, code = struct.unpack_from("<HHIIB", data, p)
        assert tid == 0x4422, "trace %d: no trace descriptor" % (i + 1)
        print("trace", i + 1, "size", size, "bytes", data_bytes, "samples", samples, "code", code)
        for s in strings(data, p + 32, p + size):
            print("string", i + 1, s)
        first = p + size
        if code == 4:
            values = struct.unpack_from("<%df" % samples, data, first)
        elif code == 1:
            values = struct.unpack_from("<%dh" % samples, data, first)
        else:
            raise SystemExit("unknown data format code %d" % code)
        out.write(struct.pack("<%df" % samples, *[float(v) for v in values]))
