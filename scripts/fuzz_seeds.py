#!/usr/bin/env python3
"""Writes the seed inputs of one fuzz target (scripts/fuzz.sh TARGET) from tests/fixtures/,
in the input layout of fuzz/FuzzTargets.h: files after the part separator, an import input
after its option byte."""
import pathlib
import re
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SAMPLES = ROOT / "tests" / "fixtures" / "samples"
EXAMPLES = ROOT / "examples"
SEP = b"QDXPART|"
LIMIT = 60000  # below the fuzzer's largest input


def head(path, n=LIMIT):
    return path.read_bytes()[:n]


def crlf(lines):
    return b"".join(l.encode() + b"\r\n" for l in lines)


def le(fmt, *values):
    return struct.pack("<" + fmt, *values)


def rad_text(samples, frequency, increment):
    lines = ["SAMPLES:%d" % samples, "FREQUENCY:%f" % frequency] + ["LINE %d:0" % n for n in range(3, 11)]
    lines += ["DISTANCE INTERVAL:%f" % increment] + ["LINE %d:0" % n for n in range(12, 27)]
    return crlf(lines)


def words(traces, samples, header=0, trace_header=0):
    out = bytearray(header)
    for t in range(1, traces + 1):
        out += bytes(trace_header) + b"".join(le("h", t * 10 + k) for k in range(1, samples + 1))
    return bytes(out)


def bgr_widths(member):
    """The field widths of a BGR trace header, as the reader's table holds them."""
    text = (ROOT / "src" / "import" / "headers" / "BgrTraceHeaders.cpp").read_text()
    body = re.search(member + r"Widths\[\] = \{([^}]*)\}", text).group(1)
    return [int(w) for w in body.replace("\n", " ").split(",")]


def bgr_recording(member, fields, traces, samples):
    header = b"".join(fields.get(n, "").ljust(w)[:w].encode() + b"|"
                      for n, w in enumerate(bgr_widths(member), 1))
    return b"".join(header + b"".join(le("h", t * 10 + k) for k in range(1, samples + 1))
                    for t in range(1, traces + 1))


def ids_recording(traces):
    """An IDS recording by the layout: tagged blocks 64 bytes apart, antenna tables, the data
    header and records of 32-bit samples."""
    b = bytearray(512)

    def text(at, value, width, pad=b" "):
        b[at:at + width] = value.encode()[:width].ljust(width, pad)

    def tag(at, name):
        b[at:at + 4] = bytes(ord(c) - 48 if c.isdigit() else ord(c) for c in name)
    struct.pack_into("<h", b, 4, 64)
    tag(64, "FI00"); text(68, "0", 16, b"\0"); text(84, "C000", 4)
    tag(128, "FX00"); text(132, "12.5", 16)
    tag(192, "FQ00"); tag(196, "FM00"); tag(200, "AC10")
    struct.pack_into("<4i", b, 204, 1, 2, 1, 3)
    tag(220, "AM00"); b[224] = ord("l"); text(225, "3.0", 16); text(241, "7.0", 16)
    at = (192 + 65 + 3) // 4 * 4
    tag(at, "ATR0"); at += 4
    for k in (0.1, -0.1):
        text(at, str(k), 16); text(at + 16, "1.0", 16); text(at + 32, "0.0", 16); text(at + 48, "1", 5)
        at += 53
        at = (at + 3) // 4 * 4
    tag(at, "AA00"); at += 4
    b[at:at + 4] = b"H\x15\x04\x00"; at += 4
    struct.pack_into("<11i", b, at, 0, traces, 3, 0, 0, 0, 0, 0, 0, 0, 0); at += 44
    text(at, "IDS\tRIS 2 1E-7 x y z 0.05 0.01 end", 160, b"\0"); at += 160
    del b[at:]
    for t in range(traces):
        b += le("i", 0x52 + 0x303000 + 0x100 * t) + le("3i", t, -2 * t, 3)
    return bytes(b)


def bitmap(width, height):
    """An 8-bit grey BMP of a gradient."""
    row = (width + 3) // 4 * 4
    pixels = b"".join(bytes((x * 16 + y * 8) % 256 for x in range(width)).ljust(row, b"\0") for y in range(height))
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    offset = 14 + 40 + len(palette)
    return (b"BM" + le("IHHI", offset + len(pixels), 0, 0, offset) +
            le("iiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0) + palette + pixels)


def png(width, height):
    """An 8-bit grey PNG of a gradient."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes((x * 20 + y * 5) % 256 for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def radar_volume(samples=4, channels=2, scans=3):
    text = b'<Header DeltaZ="1.17e-10"/>\n'
    out = struct.pack(">17i", 3, 68 + len(text), samples, channels, scans, 32, *([0] * 9), 7, 7) + text
    for c in range(1, channels + 1):
        for s in range(1, scans + 1):
            out += b"".join(le("f", 1000 * c + 10 * s + i) for i in range(samples))
    return out


def seeds_of(entries):
    """Seeds of a target that dispatches by its second byte: (name, format index, parts)."""
    return {name: bytes([0, index]) + SEP.join(parts) for name, index, parts in entries}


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
    if target == "mala":
        rd3 = SAMPLES / "rd3"
        rd7 = b"".join(le("i", v) for v in (100000, -7, 3, 40, 50, -60))
        mkn = crlf(["TYPE %d:  kind %d" % (k, k) for k in range(1, 10)] + ["skipped", "skipped", "3 2", "5 12"])
        rhd = crlf(["GRID:1", "A:2", "B:1.5", "C:2.5", "TRACE DISTANCE:0.05", "LINE DISTANCE:0.5", "TRACES X:5",
                    "TRACES Y:1"])
        return seeds_of([
            ("rd3", 0, [(rd3 / "ten_col.rd3").read_bytes(), (rd3 / "ten_col.rad").read_bytes(), b"2\r\n",
                        b"trace numbers\r\n4\r\n", mkn, (rd3 / "ten_col.cor").read_bytes()]),
            ("rd7", 1, [rad_text(3, 1000.0, 0.5), rd7]),
            ("rd6", 2, [words(5, 3), rad_text(3, 1000.0, 0.0), rhd]),
            ("ramac", 3, [words(6, 4), rad_text(4, 1000.0, 0.5)])])
    if target == "bgr":
        emr = {22: "3", 23: "500", 36: "2", 37: "6"}
        new = {22: "2", 23: "500", 42: "4"}
        return seeds_of([
            ("emr", 0, [bgr_recording("Emr", emr, 3, 6)]),
            ("emrnew", 1, [bgr_recording("EmrNew", {**new, 7: "1"}, 6, 4)]),
            ("heli", 2, [bgr_recording("Heli", new, 3, 4)]),
            ("dmtkr", 3, [bgr_recording("Dmtkr", {**new, 37: "1 2 3"}, 3, 4)]),
            ("bhru", 4, [bgr_recording("Bhru", {22: "0.003", 23: "500", 36: "4"}, 3, 4)])])
    if target == "driver":
        csp = bytearray(512)
        struct.pack_into("<fHh", csp, 14, 0.0002, 0, 0)
        struct.pack_into("<Hh", csp, 26, 3, -50)
        bison_lines = ["FORMAT F" if n == 8 else "2" if n == 15 else "4" if n == 17 else "0.5" if n == 18 else
                       "0" if n == 19 else "line" for n in range(1, 26)]
        bison = crlf(bison_lines + ["trace text"] * 16) + b"xx"
        bison += b"".join(le("4h", 1, 1, 1, t) + b"\x0f\xf0" for t in (1, 2, 3))
        abem = crlf(["ABEM"] + ["10" if n == 5 else "33" if n == 6 else "3" if n == 10 else "0" for n in range(1, 15)])
        abem = abem.ljust(2048, b"\0") + b"".join(b"".join(le("h", t * 100 - k) for k in range(50)) + b"\x55" * 48
                                                  for t in (1, 2))
        utsi = b"".join(bytes([len(x)]) + x for x in (b"a", b"b", b"c", b"line", b"of", b"text")) + bytes([0, 4, 0, 0, 0])
        utsi += b"".join(bytes([len(x)]) + x for x in [b"3" if k == 18 else b"16" if k == 20 else b"" for k in range(7, 21)])
        utsi_data = le("3h", 999, -2, 3) + b"D" + le("3h", 888, 5, -6) + b"X" + le("3h", 777, 8, 9) + b"\0"
        radsys = bytearray(256)
        struct.pack_into("<H", radsys, 160, 3)
        struct.pack_into("<ff", radsys, 198, 0.0, 0.3)
        struct.pack_into("<H", radsys, 209, 1)
        osu = ("f;" * 12 + "x,y,2.56,0.000000001;").encode().ljust(1024, b"\0")
        osu += b"".join(bytes(24) + b"".join(le("H", 0x3300 + 128 + k % 3 + t) for k in range(100)) for t in (0, 1))
        return seeds_of([
            ("csp", 0, [bytes(csp) + b"".join(le("i", v) for v in (100000, -2, 3, 4, 5, -6))]),
            ("bison", 1, [bison]),
            ("trs2000", 2, [b"", le("6h", 1, -2, 3, 4, 5, -6), b"\\3\\0.5\\0\r\n1:1#2\\a\\1.0\\2.0\r\n"]),
            ("abem", 3, [abem]),
            ("nwf", 4, [le("4i", 2, 3, 500, 0) + le("6h", -1, 2, -3, 4, -5, 6)]),
            ("utsi", 5, [utsi, utsi_data]),
            ("radsys", 6, [bytes(radsys) + le("6h", -32768, 0, 7, 8, 9, 32767)]),
            ("osu", 7, [osu])])
    if target == "radar":
        g32 = bytearray(512)
        struct.pack_into("<i", g32, 4, 2)
        struct.pack_into("<iiIIIq", g32, 24, 2, 3, 0, 30, 0, 0)
        struct.pack_into("<II", g32, 36, 30, 0)
        struct.pack_into("<I", g32, 44, 50)
        struct.pack_into("<Q", g32, 80, 131152338152500000)
        g32 = bytes(g32).ljust(1536, b"\x11") + le("3f", 999, 999, 999)
        for t in (1, 2):
            g32 += le("Q6i", 131152338152500000 + t, t, 0, 0, 0, -5, 0) + le("iff", -6, 777, 888) + le("3f", t, -t, 0.5)
        gsf = bytearray(b"\x5a" * 1451)
        struct.pack_into("<Hhff", gsf, 29, 4, 40, 20.0, 5.0)
        gsf = bytes(gsf) + b"".join(b"\x7f" * 40 + le("4h", t, -t, 2 * t, 0) for t in (1, 2, 3))
        viy = bytearray(b"\x33" * (52 + 2 * 4))
        struct.pack_into("<i", viy, 8, len(viy) + 6)
        viy[14] = 4
        for k, ch in enumerate("abcd"):
            struct.pack_into("<H", viy, 15 + 2 * k, ord(ch))
        struct.pack_into("<d", viy, 28, 50.0)
        struct.pack_into("<i", viy, 36, 3)
        struct.pack_into("<d", viy, 45, 25.0)
        struct.pack_into("<i", viy, 56, 20)
        viy = bytes(viy) + b"\x44" * 6 + b"".join(le("3i", t, -t, 2 * t) for t in (1, 2, 3))
        return seeds_of([
            ("geoscan32", 0, [g32]),
            ("ids", 1, [ids_recording(3), b"1\r\n"]),
            ("gsf", 2, [gsf]),
            ("viy", 3, [viy]),
            ("prism", 4, [head(SAMPLES / "segy" / "small.sgy")]),
            ("bmp", 5, [bitmap(12, 10)]),
            ("png", 6, [png(9, 7)]),
            ("volume", 7, [radar_volume()])])
    if target == "positions":
        def lines(*rows):
            return crlf(rows)
        gga = "$GPGGA,120001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"
        out = {
            "shot-geometry": (0, 1, 0, lines(*["%d 0.0 0.0 0.0 %.1f 0.0 0.0" % (t, 0.5 * t) for t in range(1, 13)])),
            "shot-by-distance": (1, 0, 0, lines("0.0 0.0 0.0 0.0 1.0 0.0 0.0", "5.0 0.0 0.0 0.0 6.0 0.0 0.0")),
            "gps-marked-ids": (2, 1, 0, lines(*["%d %s" % (t, gga) for t in (3, 6, 9, 12)])),
            "gps-marked-pulseekko": (2, 1, 1, (ROOT / "tests" / "fixtures" / "samples" / "rd3" / "ten_col.cor").read_bytes()),
            "gps-lines-cor": (3, 0, 0, (SAMPLES / "rd3" / "ten_col.cor").read_bytes()),
            "gps-lines-csv": (3, 1, 2, lines(*["%d,4807.0%02d,1131.0%02d,545.4" % (t, t, t) for t in range(1, 13)])),
            "gps-times-nmea": (4, 1, 0, lines(*[gga.replace("120001", "1200%02d" % s) for s in range(0, 14)])),
            "gps-times-ascii": (4, 0, 1, lines(*["12:00:%02d 48.1 11.5 545" % s for s in range(0, 14)])),
            "topography": (5, 3, 0, lines("0.0 100.0", "2.0 101.5", "5.5 99.0")),
            "borehole-range": (6, 0, 0, lines("depth 0", *["%d %.1f" % (t, t * 0.5) for t in range(1, 13)])),
            "borehole-deviations": (7, 0, 0, lines("0 0 0 0", "10 0.1 0.2 9.9", "20 0.3 0.1 19.8")),
            "column-times": (8, 0x05, 4, lines("trace time", *["%d 1200%02d.5" % (t, t) for t in range(1, 13)])),
            "borehole-points": (9, 0, 0, lines("0 0 0 0", "5 0 0 5")),
        }
        gps = ROOT / "tests" / "fixtures" / "samples" / "gps" / "test_pe.GPS"
        if gps.exists():
            out["gps-marked-pulseekko"] = (2, 1, 1, head(gps, 4000))
        return {name: bytes([r, bits, v]) + text for name, (r, bits, v, text) in out.items()}
    if target == "models":
        hyperbolas = bytearray(5640)
        struct.pack_into("<i", hyperbolas, 0, 2)
        for k in range(2):
            struct.pack_into("<iiffff", hyperbolas, 40 + 56 * k + 4, 1, 10, 0, 0, 0, 0)
            struct.pack_into("<fff", hyperbolas, 40 + 56 * k + 28, 0.1, 2.0 + k, 30.0)
        flow = bytearray(2440)
        flow[0] = 2
        flow[1:9] = b"bandpass"
        out = {
            "model": (0, bytes(4096)),
            "fd": (1, crlf(["%d  value %d" % (n % 5, n) for n in range(49)])),
            "tomography": (2, bytes(range(256)) * 4),
            "flow": (3, bytes(flow)),
            "volume": (4, crlf(["3", "CUBE3D.DAT", "0 0 0 1 1 1 0", "60 40 200", "0.05 0.1 0.2"])),
            "hyperbolas": (5, bytes(hyperbolas)),
            "cores": (6, crlf(["CORE 1 2.5 0.0 0.0", "0.0 0.5 sand", "0.5 1.2 clay", "", "CORE 2 5.0 0 0", "0 2 gravel"])),
            "velocity-1d": (7, crlf(["model 1", "m/ns", "2", "0.5 0.10", "2.0 0.08"])),
            "velocity-2d": (8, crlf(["INPUT.TXT", "INPUT.TXT"])),
            "palette": (9, crlf(["grey", "2", "0 0 0", "255 255 255"])),
            "rays": (10, crlf(["12.5 1 0 0 0 5 0 3", "", "13.0 2 0 0 1 5 0 4"])),
            "borehole-line": (11, crlf(["".ljust(48) + "%12.3f%12.3f%10.3f" % (t, 0.0, -t) for t in range(4)])),
            "ksz": (12, crlf(["%4d" % c + " " * 20 + "%8.2f" % (c * 1.5) + " " * 24 + "%10.3f" % (-c) for c in (1, 1, 2)])),
            "angles": (13, crlf(["1 30", "2 45", "3 60"])),
        }
        return {name: bytes([r]) + data for name, (r, data) in out.items()}
    if target == "stepfiles":
        # The first byte: the label of the edit list (0..11) or the topography (12, 13 negated);
        # the second: increments and starts given (15).
        out = {
            "manual-gain": (0, crlf(["0 1.0", "10 2.0", "20 0.5"])),
            "static-correction": (1, crlf(["0.0 1.5", "2.5 -0.5", "5.0 0.0"])),
            "muting": (2, crlf(["1.0 5.0", "3.0\t7.5"])),
            "markers": (4, crlf(["3 1.0", "9 2.0", "15"])),
            "remove": (5, crlf(["3 5", "10 12", "11 2"])),
            "extract": (6, crlf(["1 4", "20 40"])),
            "interpolate": (7, crlf(["5 6", "30 31"])),
            "swap": (9, crlf(["10 20", "30 40"])),
            "topography": (12, crlf(["0 0 100", "10 0 101.5", "0 10 99", "10 10 100.5"])),
        }
        return {name: bytes([r, 15]) + text for name, (r, text) in out.items()}
    if target == "lists":
        # The first byte: geometry file, geometry file list, multicomponent file, list file.
        geometry = crlf(["LINE1.DAT X Y 0.0 10.0 5.0 5.0 OUT1 first line",
                         "LINE2.DAT Y X 0. 12.5 2.0 2.0"])
        return {"geometry": b"\0" + geometry, "filelist": b"\1" + geometry,
                "components": b"\2" + crlf(["LINE1.DAT 10.0 0.0 3 -90 0 90", "", "LINE2.DAT 0 5 3 0 90 -90"]),
                "list": b"\3" + crlf(["LINE1.DAT", " LINE2.DAT\t"])}
    if target == "tape":
        # The settings byte, the directory (file 1), two RADAN recordings (one of two channels).
        def recording(name, traces, channels=1):
            header = bytearray(1024)
            struct.pack_into("<HH", header, 2, 1024, 16)
            struct.pack_into("<H", header, 6, 16)
            struct.pack_into("<f", header, 14, 10.0)
            struct.pack_into("<f", header, 26, 8.0)
            header[32:36] = bytes([0x5C, 0x64, 0x21, 0x2E])
            struct.pack_into("<H", header, 52, channels)
            header[114:114 + len(name)] = name.encode()
            scans = b"".join(le("H", 32768 + 1000 * c + 10 * t + k)
                             for t in range(traces) for c in range(channels) for k in range(16))
            return bytes(header) + scans
        directory = bytearray(1024)
        for k in range(2):
            entry = bytearray(1024)
            entry[0] = 2 + k
            entry[1:7] = ("LINE0%d" % (2 + k)).encode()
            entry[11:15] = bytes([0x5C, 0x64, 0x21, 0x2E])
            entry[35] = 10 + k
            directory += entry
        return {"one-channel": b"\2" + bytes(directory) + SEP + recording("LINE02", 12) + SEP + recording("LINE03", 3, 2),
                "two-channels": b"\7" + bytes(directory) + SEP + recording("PAIR", 6, 2)}
    if target == "sidefiles":
        # The first byte: the reader (0..10); the second: its small number.
        page = bytearray(59404)  # one print-header page of two boxes
        struct.pack_into("<i", page, 0, 2)
        struct.pack_into("<ff", page, 4, 1.0, 2.0)
        for box in range(2):
            line = 1324 + 1936 * box + 4
            page[line] = 5
            page[line + 1:line + 6] = b"title"
        curve = crlf(["x value", "0 0", "50 5.5", "100 10", "150 -20"])
        out = {
            "settings": (0, 0, crlf(["[old files]", "file 1=/data/LINE1.DAT", "[main window]", "width=800",
                                     "height=-3", "[display]", "palette=2"])),
            "free-ascii-layout": (1, 0, crlf(["2"] + [str(k % 17) for k in range(16)])),
            "header-ascii-layout": (2, 0, b" ".join(str(k).encode() for k in range(40))),
            "print-header": (3, 100, bytes(page)),
            "preview-header": (4, 2 + 8, bytes(page)),
            "file-list": (5, 0, crlf(["LINE1.DAT", "  LINE2.DAT\t", "", "LINE3.DAT"])),
            "point-pairs": (6, 0, crlf(["0 0 10 20 first", "1 0 12 20", "1 1 12 22", "0 1 10 22", "5 5 5 5"])),
            "column": (7, 3, crlf(["2 4 rest of line", "9 55", "0 55", "text line", "4 7", "4 8"])),
            "adaptation": (8, 0, crlf(["report", "skipped", "p x count", "0.5 3", "1.5 -2", "2.5 x"])),
            "baseline": (9, 0, crlf(["line %d" % n for n in range(1, 8)] + ["lines: 2", "LINE1", "offset: 1.5",
                                     "angle: 90", "", "LINE2", "offset: 3.0", "angle: 180", ""])),
            "curve": (10, 0, curve),
            "curve-columns": (10, 1 + 2 + 8 + 16 + 64, crlf(["7 1 2 3", "8;2;3;4", "9 3 4"])),
        }
        return {name: bytes([r, v]) + text for name, (r, v, text) in out.items()}
    raise SystemExit("no seeds for " + target)


def main():
    target, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds(target).items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
