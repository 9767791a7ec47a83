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
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

soffice, table, work = sys.argv[1], sys.argv[2], sys.argv[3]
problems = []


def problem(text):
    problems.append(text)


# A profile of its own, so that no earlier setting (or another run at the
# same time) changes how the file is read.
profile = "file://" + os.path.join(os.path.abspath(work), "profile")
environment = dict(os.environ, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8", HOME=os.path.abspath(work))
converted = subprocess.run(
    [soffice, "--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to", "xlsx",
     "--infilter=CSV:59,34,76,1", "--outdir", work, table],
    env=environment, capture_output=True, text=True, timeout=300)
sheet_path = os.path.join(work, os.path.splitext(os.path.basename(table))[0] + ".xlsx")
if not os.path.isfile(sheet_path):
    print("LibreOffice wrote no xlsx: %s %s" % (converted.stdout, converted.stderr))
    sys.exit(1)

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
with zipfile.ZipFile(sheet_path) as sheet_file:
    strings = []
    if "xl/sharedStrings.xml" in sheet_file.namelist():
        for item in ElementTree.fromstring(sheet_file.read("xl/sharedStrings.xml")).findall("m:si", NS):
            strings.append("".join(text.text or "" for text in item.iter("{%s}t" % NS["m"])))
    sheet = ElementTree.fromstring(sheet_file.read("xl/worksheets/sheet1.xml"))


def column_index(reference):
    letters = re.match(r"[A-Z]+", reference).group(0)
    index = 0
    for letter in letters:
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


# The sheet's cells: [row][column] = (kind, value), kind "n" (number), "s"
# (text) or another cell type.
cells = []
for row in sheet.find("m:sheetData", NS).findall("m:row", NS):
    values = {}
    for cell in row.findall("m:c", NS):
        kind = cell.get("t", "n")
        value = cell.find("m:v", NS)
        text = value.text if value is not None else ""
        if kind == "s":
            text = strings[int(text)]
        values[column_index(cell.get("r"))] = (kind, text)
    cells.append(values)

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
