"""Reads a CSV file of biomasse as a user would, with pandas' read_csv
defaults but float_precision="round_trip" (as docs/r-and-pandas.md says:
pandas' default parser is not correctly rounded), and writes what pandas made of it to standard output,
tab-separated:
  names  <the column names>
  types  <the dtype of each column>
  rows   <the number of rows>
then one line per row, floats as repr() writes them (shortest round trip,
"inf", "nan").
With "semikolon" after FILE it reads the spreadsheet dialect as the
documentation says: sep=";", decimal=",", "#ZAHL!" as NaN.
Usage: python3 read_with_pandas.py FILE [semikolon]
"""
import sys

import pandas

if sys.argv[2:] == ["semikolon"]:
    table = pandas.read_csv(sys.argv[1], sep=";", decimal=",", na_values=["#ZAHL!"], float_precision="round_trip")
else:
    table = pandas.read_csv(sys.argv[1], float_precision="round_trip")
out = sys.stdout
out.write("\t".join(["names"] + [str(name) for name in table.columns]) + "\n")
out.write("\t".join(["types"] + [str(dtype) for dtype in table.dtypes]) + "\n")
out.write("rows\t%d\n" % len(table))
for row in table.itertuples(index=False):
    out.write("\t".join(repr(value) if isinstance(value, float) else str(value) for value in row) + "\n")
