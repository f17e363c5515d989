# Reads a column export as a UTF-8 text (strict: a byte that is no UTF-8 fails) with numpy:
# prints the title line, then the rows and columns of the numbers below it and the first row.
#   python3 utf8_columns.py FILE
import sys

import numpy

with open(sys.argv[1], encoding="utf-8", errors="strict") as f:
    print(f.readline().rstrip("\r\n"))
    values = numpy.loadtxt(f, ndmin=2)
print(values.shape[0], values.shape[1])
print(" ".join("%g" % v for v in values[0]))
