"""run_batch and tree_rows give the program's CSV tables: the same columns,
the same rows in the same order, every value bit for bit (float.hex), and
the run's record as the table's description (.json) has it."""
import json
import shutil
import subprocess

import numpy as np
import pandas as pd
import pytest

import biomasse
from conftest import number_of, read_csv_exactly, run_cli, same_number


@pytest.fixture(scope="module")
def generated(tmp_path_factory, plotgen):
    """40 generated plots."""
    data = tmp_path_factory.mktemp("generated") / "Daten"
    data.mkdir()
    subprocess.run([plotgen, str(data), "40", "7"], check=True)
    return data


@pytest.fixture(scope="module")
def odd(tmp_path_factory, cli, plotgen):
    """Plots among files that are no tree lists: a file without tree lines,
    an empty one, a desktop.ini, an old result table, a plot with lines the
    program does not count and a name with an umlaut."""
    data = tmp_path_factory.mktemp("odd") / "Daten"
    data.mkdir()
    subprocess.run([plotgen, str(data), "5", "3"], check=True)
    run_cli(cli, "-o", data.parent / "alt.txt", data)  # a legacy table of the five plots
    shutil.copy(data.parent / "alt.txt", data / "Zdatei_alt.txt")
    (data / "README.txt").write_text("Probeflächen des Reviers Nord, Aufnahme 2026\r\n", encoding="utf-8")
    (data / "leer.txt").write_bytes(b"")
    (data / "desktop.ini").write_text("[.ShellClassInfo]\r\nIconResource=C:\\x.ico,0\r\n", encoding="ascii")
    lines = (data / "Plot_00002.txt").read_bytes().decode("ascii").split("\r\n")
    lines[3] = lines[3][:16] + "0" + lines[3][17:]  # species code 0: not counted
    lines.insert(5, lines[-3])  # a line of a later period between early ones: passed over
    (data / "Fläche_Süd.txt").write_bytes("\r\n".join(lines).encode("ascii"))
    return data


def program_table(cli, data, tmp_path, *options):
    """The CLI's CSV table of data with these options: header, rows, description."""
    out = tmp_path / "tabelle.csv"
    run_cli(cli, "-o", out, *options, data)
    header, rows = read_csv_exactly(out)
    description = json.loads((tmp_path / "tabelle.csv.json").read_text(encoding="utf-8"))
    return header, rows, description


def assert_frame_is_csv(frame, header, rows, fields):
    """Every cell of frame equals the CSV's, in its declared type."""
    assert list(frame.columns) == header
    assert len(frame) == len(rows)
    types = {field["name"]: field["type"] for field in fields}
    for c, name in enumerate(header):
        column = frame[name]
        texts = [row[c] for row in rows]
        if types[name] == "number":
            assert column.dtype == np.float64, name
            got = column.tolist()
            # An empty field (a line that does not count) is NaN.
            wrong = [i for i, text in enumerate(texts) if not same_number(got[i], number_of(text or "NaN"))]
            assert not wrong, (name, [(i, texts[i], float.hex(got[i])) for i in wrong[:3]])
        elif types[name] == "integer":
            assert column.dtype == np.int64, name
            assert column.tolist() == [int(text) for text in texts], name
        elif types[name] == "boolean":
            assert column.dtype == bool, name
            assert column.tolist() == [text == "TRUE" for text in texts], name
        else:
            got = ["" if pd.isna(value) else value for value in column.tolist()]
            assert got == texts, (name, [(a, b) for a, b in zip(got, texts) if a != b][:3])


CASES = [
    # (data, run_batch's arguments, the CLI's options)
    ("examples", dict(), ["--format", "csv"]),
    ("examples", dict(format="long"), ["--format", "long"]),
    ("examples", dict(precision="double"), ["--format", "csv", "--precision", "double"]),
    ("examples", dict(format="long", precision="double", areas=0.25), ["--format", "long", "--precision", "double", "--flaeche", "0.25"]),
    ("generated", dict(jobs=3), ["--format", "csv", "-j", "3"]),
    ("generated", dict(format="long", precision="double"), ["--format", "long", "--precision", "double"]),
    ("generated", dict(areas=0.1), ["--format", "csv", "--flaeche", "0.1"]),
    ("generated", dict(max_files=7), ["--format", "csv", "-n", "7"]),
    ("odd", dict(), ["--format", "csv"]),
    ("odd", dict(format="long"), ["--format", "long"]),
    ("odd", dict(precision="double", max_files=3), ["--format", "csv", "--precision", "double", "-n", "3"]),
]


@pytest.mark.parametrize("which, arguments, options", CASES)
def test_run_batch_is_the_csv_table(request, tmp_path, cli, which, arguments, options):
    data = request.getfixturevalue(which)
    header, rows, description = program_table(cli, data, tmp_path, *options)
    frame = biomasse.run_batch(data, **arguments)
    assert_frame_is_csv(frame, header, rows, description["schema"]["fields"])
    # The run's record: the description's facts, but the date.
    record = {key: value for key, value in frame.attrs.items() if key in description["biomasse"]}
    expected = {key: value for key, value in description["biomasse"].items() if key in frame.attrs}
    record.pop("started"), expected.pop("started")
    assert record == expected
    assert set(description["biomasse"]) - set(frame.attrs) == {"csvDialect"}
    # The schema as the description's: names, types, units, descriptions.
    strip = lambda field: {key: field.get(key, "") for key in ("name", "type", "unit", "description")}
    assert [strip(f) for f in frame.attrs["schema"]] == [strip(f) for f in description["schema"]["fields"]]
    # Categories in code order, as the description lists them.
    for field in description["schema"]["fields"]:
        if "categories" in field:
            dtype = frame[field["name"]].dtype
            assert isinstance(dtype, pd.CategoricalDtype) and dtype.ordered, field["name"]
            assert list(dtype.categories) == field["categories"], field["name"]


@pytest.mark.parametrize("which", ["examples", "generated", "odd"])
@pytest.mark.parametrize("precision", ["legacy", "double"])
def test_tree_rows_are_the_per_tree_file(request, tmp_path, cli, which, precision):
    data = request.getfixturevalue(which)
    trees = tmp_path / "baeume.csv"
    run_cli(cli, "--format", "csv", "-o", tmp_path / "t.csv", "--trees", trees, "--precision", precision, data)
    header, rows = read_csv_exactly(trees)
    frame = biomasse.tree_rows(data, precision=precision)
    fields = [{"name": f["name"], "type": f["type"]} for f in frame.attrs["schema"]]
    assert_frame_is_csv(frame, header, rows, fields)
    assert frame["Gruppe"].dtype.ordered
    assert list(frame["Gruppe"].dtype.categories) == list(biomasse.species_groups()["name"])


def test_the_odd_files_record(odd):
    frame = biomasse.run_batch(odd)
    attrs = frame.attrs
    assert attrs["withoutTreeLines"] == ["README.txt", "desktop.ini", "leer.txt"] or \
        sorted(attrs["withoutTreeLines"]) == sorted(str(odd / n) for n in ["README.txt", "desktop.ini", "leer.txt"])
    assert [s["path"].endswith("Zdatei_alt.txt") for s in attrs["skipped"]] == [True]
    kinds = {(d["file"], d["kind"]) for d in attrs["diagnostics"]}
    assert ("Fläche_Süd.txt", "Baumartencode außerhalb 1 bis 9") in kinds, kinds
    assert len(frame) == 11 * 6 and frame["Datei"].nunique() == 6
    assert "Fläche_Süd.txt" in set(frame["Datei"])


def test_read_result_table_is_the_conversion(tmp_path, cli, odd):
    table = odd / "Zdatei_alt.txt"
    converted = tmp_path / "alt.csv"
    run_cli(cli, "--convert-table", table, "-o", converted)
    header, rows = read_csv_exactly(converted)
    frame = biomasse.read_result_table(table)
    fields = [{"name": n, "type": "integer" if n in ("Lauf", "Zeile", "Periode") else
               "string" if n == "Plot_Name" else "number"} for n in header]
    assert_frame_is_csv(frame, header, rows, fields)
    assert frame.attrs["runs"] == 1 and frame["Lauf"].tolist() == [1] * len(frame)
