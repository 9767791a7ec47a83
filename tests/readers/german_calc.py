"""Opens a text table in LibreOffice Calc as a German user does (locale
de_DE.UTF-8, a profile of its own so that no earlier setting or other run
changes how it is read), with the given CSV import filter, saves it as xlsx
and gives the saved sheet's cells.

open_as_german_user(soffice, table, work, import_filter) returns a dict
(row, column) -> (kind, text), 0-based, kind "n" (number), "s" or "str"
(text), "b" (truth value, text "1" or "0"), or another cell type; or None,
after printing why, when LibreOffice wrote no sheet.
"""
import os
import re
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree
import zipfile

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def _column_index(reference):
    index = 0
    for letter in re.match(r"[A-Z]+", reference).group(0):
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


def _row_index(reference):
    return int(re.search(r"[0-9]+", reference).group(0)) - 1


def open_as_german_user(soffice, table, work, import_filter):
    profile = "file://" + os.path.join(os.path.abspath(work), "profile")
    environment = dict(os.environ, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8", HOME=os.path.abspath(work))
    # A copy with the extension .csv: LibreOffice takes a .txt for a text document.
    source = os.path.join(work, "eingabe.csv")
    shutil.copyfile(table, source)
    converted = subprocess.run(
        [soffice, "--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to", "xlsx",
         "--infilter=" + import_filter, "--outdir", work, source],
        env=environment, capture_output=True, text=True, timeout=300)
    sheet_path = os.path.join(work, "eingabe.xlsx")
    if not os.path.isfile(sheet_path):
        print("LibreOffice wrote no xlsx: %s %s" % (converted.stdout, converted.stderr))
        return None
    with zipfile.ZipFile(sheet_path) as sheet_file:
        strings = []
        if "xl/sharedStrings.xml" in sheet_file.namelist():
            for item in ElementTree.fromstring(sheet_file.read("xl/sharedStrings.xml")).findall("m:si", NS):
                strings.append("".join(text.text or "" for text in item.iter("{%s}t" % NS["m"])))
        sheet = ElementTree.fromstring(sheet_file.read("xl/worksheets/sheet1.xml"))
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
            cells[(_row_index(cell.get("r")), _column_index(cell.get("r")))] = (kind, text)
    return cells
