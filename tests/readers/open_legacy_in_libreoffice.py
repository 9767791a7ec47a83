"""Opens biomasse's outputs in LibreOffice Calc as a German user does
(locale de_DE.UTF-8) with the import settings the documentation gives, saves
them as xlsx and checks the saved sheet cell by cell.

  legacy TABLE    the legacy table (Zdatei_schreiben.txt): separator tab,
                  character set Windows-1252, language English (USA). Every
                  field of the text that is a finite number must be a number
                  cell equal to the text's value (within the 15 significant
                  digits a sheet keeps); every other field a text cell with the
                  field's text.
  trees FILE      a per-tree file of the semicolon dialect: separator ";",
                  UTF-8, the language of the locale (German). Every zaehlt cell
                  must be a truth value, true where the file says WAHR.

FILTER, when given, replaces the import settings (to see what other settings
do). Prints "ok ..." or the problems, one a line; exit status 1 on a problem.
Usage: python3 open_legacy_in_libreoffice.py SOFFICE MODE FILE WORK_DIR [FILTER]
"""
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

soffice, mode, table, work = sys.argv[1:5]
# The CSV filter's options: separator (9 tab, 59 ";"), text delimiter (34 "),
# character set (1 Windows-1252, 76 UTF-8), first line, column formats,
# language (1033 English (USA); empty: the locale's).
DOCUMENTED = {"legacy": "CSV:9,34,1,1,,1033", "trees": "CSV:59,34,76,1"}
import_filter = sys.argv[5] if len(sys.argv) > 5 else DOCUMENTED[mode]
problems = []

profile = "file://" + os.path.join(os.path.abspath(work), "profile")
environment = dict(os.environ, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8", HOME=os.path.abspath(work))
# A copy with the extension .csv: LibreOffice takes a .txt for a text document.
source = os.path.join(work, "eingabe.csv")
with open(table, "rb") as original, open(source, "wb") as copy:
    copy.write(original.read())
converted = subprocess.run(
    [soffice, "--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to", "xlsx",
     "--infilter=" + import_filter, "--outdir", work, source],
    env=environment, capture_output=True, text=True, timeout=300)
sheet_path = os.path.join(work, "eingabe.xlsx")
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
    index = 0
    for letter in re.match(r"[A-Z]+", reference).group(0):
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


def row_index(reference):
    return int(re.search(r"[0-9]+", reference).group(0)) - 1


# The sheet's cells: (row, column) -> (kind, value); kind "n" number, "s" or
# "str" text, "b" truth value.
cells = {}
for row in sheet.find("m:sheetData", NS).findall("m:row", NS):
    for cell in row.findall("m:c", NS):
        kind = cell.get("t", "n")
        value = cell.find("m:v", NS)
        text = value.text if value is not None else ""
        if kind == "s":
            text = strings[int(text)]
        if kind == "inlineStr":
            kind, text = "s", "".join(t.text or "" for t in cell.iter("{%s}t" % NS["m"]))
        cells[(row_index(cell.get("r")), column_index(cell.get("r")))] = (kind, text)


def finite_number(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) and re.fullmatch(r"[-+0-9.eE]+", text) else None


numbers = texts = 0
if mode == "legacy":
    with open(table, encoding="cp1252", newline="") as handle:
        lines = handle.read().split("\r\n")
    for r, line in enumerate(lines[:-1] if lines[-1] == "" else lines):
        for c, field in enumerate(line.split("\t")):
            kind, shown = cells.get((r, c), ("", ""))
            value = finite_number(field)
            where = "row %d, column %d (%r)" % (r + 1, c + 1, field)
            if value is not None:
                numbers += 1
                if kind != "n":
                    problems.append("%s: a %s cell %r, no number" % (where, kind or "missing", shown))
                elif not math.isclose(float(shown), value, rel_tol=1e-15, abs_tol=0.0):
                    problems.append("%s: the number %s" % (where, shown))
            elif field != "":
                texts += 1
                if kind not in ("s", "str") or shown != field:
                    problems.append("%s: a %s cell %r" % (where, kind or "missing", shown))
else:
    with open(table, encoding="utf-8-sig", newline="") as handle:
        lines = [line.split(";") for line in handle.read().split("\r\n") if line]
    column = lines[0].index("zaehlt")
    for r, fields in enumerate(lines[1:], start=1):
        kind, shown = cells.get((r, column), ("", ""))
        numbers += 1
        if kind != "b" or shown != ("1" if fields[column] == "WAHR" else "0"):
            problems.append("row %d: zaehlt %r arrives as a %s cell %r" % (r + 1, fields[column], kind, shown))

if problems:
    print("\n".join(problems[:40] + (["... %d problems in all" % len(problems)] if len(problems) > 40 else [])))
    sys.exit(1)
print("ok %d values, %d texts" % (numbers, texts))
