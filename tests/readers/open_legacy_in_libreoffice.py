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
import re
import sys

from german_calc import open_as_german_user

soffice, mode, table, work = sys.argv[1:5]
# The CSV filter's options: separator (9 tab, 59 ";"), text delimiter (34 "),
# character set (1 Windows-1252, 76 UTF-8), first line, column formats,
# language (1033 English (USA); empty: the locale's).
DOCUMENTED = {"legacy": "CSV:9,34,1,1,,1033", "trees": "CSV:59,34,76,1"}
import_filter = sys.argv[5] if len(sys.argv) > 5 else DOCUMENTED[mode]
problems = []

cells = open_as_german_user(soffice, table, work, import_filter)
if cells is None:
    sys.exit(1)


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
