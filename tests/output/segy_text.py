# Prints the textual header of a SEG-Y file as segyio reads it (EBCDIC decoded), one line of
# 80 characters per header line, and the data sample format code of its binary header.
#   python3 segy_text.py FILE
import sys

import segyio

with segyio.open(sys.argv[1], ignore_geometry=True) as f:
    text = f.text[0]
    if isinstance(text, (bytes, bytearray)):
        text = text.decode("ascii", errors="replace")
    for i in range(40):
        print(text[80 * i:80 * (i + 1)].rstrip())
    print("format", int(f.bin[segyio.BinField.Format]))
