#!/usr/bin/env python3
"""Writes the seed inputs of one fuzz target (scripts/fuzz.sh TARGET) from tests/fixtures/,
in the input layout of fuzz/FuzzTargets.h: files after the part separator, an import input
after its option byte."""
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SAMPLES = ROOT / "tests" / "fixtures" / "samples"
EXAMPLES = ROOT / "examples"
SEP = b"QDXPART|"
LIMIT = 60000  # below the fuzzer's largest input


def head(path, n=LIMIT):
    return path.read_bytes()[:n]


def layer_show(records, new=True, increment=1.0, offset=0.0):
    size, point = (2808, 28) if new else (168, 16)
    header = bytearray(155)
    struct.pack_into("<H", header, 4, 1 if new else 0)
    struct.pack_into("<ff", header, 10, increment, offset)
    header[50] = 5
    header[51:56] = b"METER"
    body = bytearray()
    for x, points in records:
        r = bytearray(size)
        struct.pack_into("<f", r, 0, x)
        for layer, depth in points:
            struct.pack_into("<ff", r, 8 + point * (layer - 1), 0.0, depth)
        body += r
    return bytes(header + body)


def pick_file(count):
    header = bytearray(145)
    header[0] = 7
    header[1:8] = b"layer A"
    struct.pack_into("<i", header, 105, count)
    records = b""
    for n in range(1, count + 1):
        r = bytearray(84)
        struct.pack_into("<d", r, 48, n * 0.5)
        struct.pack_into("<d", r, 56, n * 2.0)
        struct.pack_into("<ii", r, 72, n, 1)
        records += bytes(r)
    return bytes(header) + records


def seeds(target):
    dzt = SAMPLES / "dzt" / "FILE____032.DZT"
    if target == "radan":
        tmf = struct.pack("<ddddd", 0, 0, 4930.5, 800.25, 123045.5) * 2
        return {"dzt": b"\0" + head(dzt), "dzt-tmf": b"\0" + head(dzt, 30000) + SEP + tmf}
    if target == "pulseekko":
        hd = (SAMPLES / "dt1" / "XLINE00.HD").read_bytes()
        return {"dt1": b"\0" + hd + SEP + head(SAMPLES / "dt1" / "XLINE00.DT1", 40000),
                "dt1-no-header": b"\0" + SEP + head(SAMPLES / "dt1" / "XLINE00.DT1", 8000)}
    if target == "segy":
        return {"small": b"\0" + head(SAMPLES / "segy" / "small.sgy"),
                "small-lsb": b"\0" + head(SAMPLES / "segy" / "small-lsb.sgy"),
                "long": b"\0" + head(SAMPLES / "segy" / "long.sgy", 20000),
                "no-file-header": b"\x02" + head(SAMPLES / "segy" / "small.sgy")[3600:]}
    if target == "free":
        out = {}
        for i in range(5):
            prefix = bytes([0, i]) + struct.pack("<HHH", 16, 64, 256 + 32)
            out["layout%d" % i] = prefix + head(SAMPLES / "segy" / "small.sgy", 8000)
        return out
    if target == "headers":
        return {"pulseekko-hd": b"\0" + (SAMPLES / "dt1" / "XLINE00.HD").read_bytes(),
                "mala-rad": b"\x01" + (SAMPLES / "rd3" / "ten_col.rad").read_bytes(),
                "segy": b"\x04" + head(SAMPLES / "segy" / "small.sgy", 4000),
                "radan": b"\x05" + head(dzt, 4096)}
    if target == "datafile":
        return {"example": head(EXAMPLES / "LINE1.00R") + SEP + head(EXAMPLES / "LINE1.00T", 40000)}
    if target == "picks":
        return {"binary": b"\0" + pick_file(3), "ascii": b"\x03" + b"1.0 2.0 1\r\n2.0 4.0 1\r\n"}
    if target == "layershow":
        model = layer_show([(float(i), [(1, 2.0 + i % 3), (3, 8.0)]) for i in range(12)])
        old = layer_show([(float(i), [(2, 4.0)]) for i in range(6)], new=False)
        return {"model": model + SEP + bytes(5000), "old": old}
    if target == "seg2":
        seg2 = SAMPLES / "seg2"
        return {"geophone": b"\0" + head(seg2 / "20180307_031245000.0.seg2"),
                "three-component": b"\0" + head(seg2 / "20130107_103041000.CET.3c.cont.0.seg2"),
                "stringlengths": b"\x04" + head(seg2 / "20180307_031245000.0.seg2")}
    if target == "text":
        matrix = b"1 2 3\r\n4;5;6\r\n\r\n7 8\r\n"
        koehler = b"".join(b"k%d: %d\r\n" % (k, v) for k, v in
                           enumerate([0] * 9 + [0, 10, 1, 2, 0, 5, 1, 0, 0, 0, 0, 0, 1, 3, 3], 1)) + matrix
        geotom = b"h\r\n" * 6 + b"a b c 2 d e 2\r\nh\r\n0 5 1\r\n1 5 2\r\n0 6 3\r\n1 6 4\r\n"
        wavefield = b"2 3 0\r\n0 0 0 0 0 0 0.1\r\n2 0 0 1\r\n" + b"    1.0000    2.0000    3.0000\r\n" * 4
        network = bytearray(b" " * 2048)
        network[1344:1345], network[1408:1409], network[1600:1601] = b"1", b"3", b"3"
        network += b"#A" + struct.pack(">H", 18) + struct.pack(">9h", *range(9))
        nicolet = bytearray(b" " * 1084)
        nicolet[8:12], nicolet[844:845], nicolet[1036:1040] = b"1084", b"4", b"1e-7"
        return {"nicolet": bytes([0, 0, 0, 0, 0]) + bytes(nicolet) + b"\0\1" * 8,
                "matrix": bytes([0, 1, 0, 1, 1]) + b"title\r\nhead\r\n" + matrix,
                "one-column": bytes([0, 2, 3, 0, 0]) + b"1\r\n\r\n2.5\r\n3\r\n4\r\n5\r\n",
                "alps": bytes([0, 3, 0, 0, 0]) + b"A\r\nR1\r\nN2\r\n1\r\n2\r\nE\r\n",
                "koehler": bytes([0, 4, 0, 0, 0]) + koehler,
                "wavefield": bytes([0, 5, 0, 0, 0]) + wavefield,
                "three-columns": bytes([0, 6, 0, 0, 0]) + b"x t a\r\n1 0 5\r\n1 1 6\r\n2 0 7\r\n2 1 8\r\n",
                "geotom": bytes([0, 7, 0, 0, 0]) + geotom,
                "network": bytes([0, 8, 0, 0, 0]) + bytes(network)}
    if target == "binary":
        # No recordings of these formats are at hand: records of small 16-bit values, in which
        # every count and size field reads as a small number, for each of the seven formats
        # (the second byte chooses it); YOKOGAWA gets a header text beside its waveform.
        records = b"\x10\x00\x02\x00" * 1024
        hdr = b"".join(b"%-18s%-15s\r\n" % (k, v) for k, v in [
            (b"FormatVersion", b"1.11"), (b"Model", b"DL750"), (b"Endian", b"Ltl"), (b"DataFormat", b"TRACE"),
            (b"GroupNumber", b"1"), (b"TraceTotalNumber", b"4"), (b"DataOffset", b"0"), (b"BlockNumber", b"1"),
            (b"TraceNumber", b"4"), (b"BlockSize", b"64"), (b"VResolution", b"1.0"), (b"VOffset", b"0"),
            (b"VDataType", b"IS2"), (b"HResolution", b"1.0E-9"), (b"HOffset", b"0")])
        seeds = {"format-%d" % k: bytes([1, k]) + records for k in range(7) if k != 1}
        seeds["yokogawa"] = bytes([1, 1]) + hdr + SEP + records[:512]
        return seeds
    raise SystemExit("no seeds for " + target)


def main():
    target, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds(target).items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
