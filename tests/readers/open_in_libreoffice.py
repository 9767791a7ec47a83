"""Opens a CSV file of biomasse's semicolon dialect in LibreOffice Calc as a
German user would (locale de_DE.UTF-8, the text import with ";" as its
separator and UTF-8), saves it as xlsx, and checks every cell of the saved
sheet against the CSV: each number column's cell is a number equal to the
CSV's value within the digits the sheet keeps (15 significant digits), each
text cell is the CSV's text, and the value that is no number ("#ZAHL!") is
no number in the sheet either. Which columns hold numbers the description
FILE.csv.json beside the table says.
Prints "ok" or the problems, one a line; exit status 1 on a problem.
Usage: python3 open_in_libreoffice.py SOFFICE FILE.csv WORK_DIR
"""
import csv
import json
import math
import sys

from german_calc import open_as_german_user

soffice, table, work = sys.argv[1], sys.argv[2], sys.argv[3]
problems = []


def problem(text):
    problems.append(text)


found = open_as_german_user(soffice, table, work, "CSV:59,34,76,1")
if found is None:
    sys.exit(1)
# The sheet's cells: [row][column] = (kind, value), kind "n" (number), "s"
# (text) or another cell type.
cells = []
for (r, c), cell in sorted(found.items()):
    while len(cells) <= r:
        cells.append({})
    cells[r][c] = cell

with open(table, encoding="utf-8-sig", newline="") as handle:
    records = list(csv.reader(handle, delimiter=";"))

if len(cells) != len(records):
    problem("the sheet has %d rows, the CSV %d" % (len(cells), len(records)))
header = records[0]
if [cells[0].get(i, ("", ""))[1] for i in range(len(header))] != header:
    problem("the header row is not the CSV's names (a byte-order mark read as text?)")

with open(table + ".json", encoding="utf-8") as handle:
    fields = json.load(handle)["schema"]["fields"]
numeric = [field["type"] in ("number", "integer") for field in fields]
if [field["name"] for field in fields] != header:
    problem("the description's fields are not the table's columns")

numbers = texts = 0
for r, record in enumerate(records[1:], start=1):
    if r >= len(cells):
        break
    for c, field in enumerate(record):
        kind, value = cells[r].get(c, ("", ""))
        where = "row %d, %s" % (r + 1, header[c])
        if numeric[c] and field != "#ZAHL!":
            try:
                expected = float(field.replace(",", "."))
            except ValueError:
                problem("%s: %r is no number" % (where, field))
                continue
            if kind != "n":
                problem("%s: %r arrived as text, not as a number" % (where, field))
                continue
            got = float(value)
            if not math.isclose(got, expected, rel_tol=5e-15, abs_tol=0.0) and not (got == expected == 0):
                problem("%s: %r arrived as %r" % (where, field, value))
            numbers += 1
        elif field == "#ZAHL!":
            if kind == "n":
                problem("%s: #ZAHL! arrived as the number %r" % (where, value))
        else:
            if kind != "s" or value != field:
                problem("%s: the text %r arrived as %r (%s)" % (where, field, value, kind))
            texts += 1
    if len(problems) > 20:
        break

if numbers == 0:
    problem("no number in the CSV")
if problems:
    print("\n".join(problems[:20]))
    sys.exit(1)
print("ok %d numbers %d texts" % (numbers, texts))
