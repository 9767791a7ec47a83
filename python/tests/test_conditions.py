"""The arguments, errors and warnings of the module as one table of cases,
the forms of the areas against the CLI's --flaechen, Ctrl+C and running out
of memory."""
import os
import signal
import subprocess
import sys
import textwrap
import time
import warnings

import numpy as np
import pandas as pd
import pytest

import biomasse
from conftest import read_csv_exactly, run_cli, same_number

E = biomasse

# (call, arguments, the error's class, words its message holds)
CASES = [
    ("run_batch", dict(format="breit"), E.BiomasseUsageError, ["format erwartet wide oder long", "„breit“"]),
    ("run_batch", dict(format=1), E.BiomasseUsageError, ["format erwartet einen Text (str), nicht 1"]),
    ("run_batch", dict(precision="single"), E.BiomasseUsageError, ["precision erwartet legacy oder double"]),
    ("run_batch", dict(jobs=0), E.BiomasseUsageError, ["jobs erwartet eine ganze Zahl von 1 bis 1024", "„0“"]),
    ("run_batch", dict(jobs=1025), E.BiomasseUsageError, ["jobs erwartet eine ganze Zahl von 1 bis 1024"]),
    ("run_batch", dict(jobs=2.5), E.BiomasseUsageError, ["„2.5“"]),
    ("run_batch", dict(jobs="4"), E.BiomasseUsageError, ["jobs erwartet None (einen Thread je Prozessorkern)"]),
    ("run_batch", dict(jobs=True), E.BiomasseUsageError, ["jobs erwartet None", "True"]),
    ("run_batch", dict(max_files=float("inf")), E.BiomasseUsageError, ["max_files erwartet eine ganze Zahl von 0 bis 9007199254740992", "„Inf“"]),
    ("run_batch", dict(max_files=float("nan")), E.BiomasseUsageError, ["max_files", "„NaN“"]),
    ("run_batch", dict(max_files=-1), E.BiomasseUsageError, ["max_files", "„-1“"]),
    ("run_batch", dict(max_files=2**63), E.BiomasseUsageError, ["max_files", "„9223372036854775808“"]),
    ("run_batch", dict(max_files=2**53 + 1), E.BiomasseUsageError, ["max_files", "„9007199254740993“"]),
    ("run_batch", dict(max_files=10**400), E.BiomasseUsageError, ["max_files"]),
    ("run_batch", dict(max_files=None), E.BiomasseUsageError, ["max_files erwartet eine Zahl, nicht None"]),
    ("run_batch", dict(areas=0), E.BiomasseUsageError, ["areas erwartet eine Fläche in Hektar", "„0“"]),
    ("run_batch", dict(areas=20000), E.BiomasseUsageError, ["areas erwartet eine Fläche in Hektar", "„20000“"]),
    ("run_batch", dict(areas=float("inf")), E.BiomasseUsageError, ["areas erwartet eine Fläche"]),
    ("run_batch", dict(areas=True), E.BiomasseUsageError, ["areas erwartet None, eine Fläche"]),
    ("run_batch", dict(areas=10**20), E.BiomasseUsageError, ["areas erwartet eine Fläche in Hektar", "„1e+20“"]),
    ("run_batch", dict(areas=[0.25]), E.BiomasseUsageError, ["areas erwartet None, eine Fläche"]),
    ("run_batch", dict(areas={}), E.BiomasseUsageError, ["areas"]),
    ("run_batch", dict(areas={"Plot_00001": "0,25"}), E.BiomasseUsageError, ["areas['Plot_00001'] erwartet eine Zahl"]),
    ("run_batch", dict(areas={"Plot_00001": -1.0}), E.BiomasseUsageError, ["Plot_00001"]),
    ("run_batch", dict(areas={1: 0.25}), E.BiomasseUsageError, ["areas erwartet einen Text (str), nicht 1"]),
    ("run_batch", dict(areas={"Plot_00001": 0.25}), E.BiomasseInputError, ["„areas“ hat keine Fläche für 5 Dateien"]),
    ("run_batch", dict(areas=pd.DataFrame({"a": ["x"], "b": [1.0], "c": [2.0]})), E.BiomasseUsageError,
     ["areas erwartet als DataFrame genau zwei Spalten", "3 Spalten (a, b, c)"]),
    ("run_batch", dict(areas="/nicht/da.csv"), E.BiomasseInputError, ["/nicht/da.csv"]),
    ("run_batch", dict(path="/nicht/da"), E.BiomasseInputError, ["Das Datenverzeichnis „/nicht/da“ kann nicht gelesen werden"]),
    ("run_batch", dict(path=3), E.BiomasseUsageError, ["path erwartet einen Pfad (str, bytes oder os.PathLike), nicht 3"]),
    ("tree_rows", dict(precision=None), E.BiomasseUsageError, ["precision erwartet einen Text (str), nicht None"]),
    ("tree_rows", dict(path="/nicht/da"), E.BiomasseInputError, ["/nicht/da"]),
    ("read_result_table", dict(path="/nicht/da.txt"), E.BiomasseInputError, ["Die Ergebnistabelle „/nicht/da.txt“ kann nicht gelesen werden"]),
    ("read_result_table", dict(path="EXAMPLE"), E.BiomasseInputError, ["ist keine Ergebnistabelle"]),
    ("tree_biomass", dict(species=[1], d=[30.0], h=[25.0], precision="exakt"), E.BiomasseUsageError, ["precision erwartet legacy oder double"]),
    ("tree_biomass", dict(species=["Fichte"], d=[30.0], h=[25.0]), E.BiomasseUsageError, ["species erwartet Zahlen", "['Fichte']"]),
    ("tree_biomass", dict(species=[1, 2], d=[30.0, 31.0, 32.0], h=25.0), E.BiomasseUsageError, ["ihre Formen sind (2,), (3,) und ()"]),
]


@pytest.mark.parametrize("call, arguments, error, words", CASES, ids=[
    "%s-%s" % (c[0], "-".join("%s=%r" % kv for kv in c[1].items()))[:60] for c in CASES])
def test_errors(examples, call, arguments, error, words):
    arguments = dict(arguments)
    if call in ("run_batch", "tree_rows"):
        arguments.setdefault("path", examples)
    if arguments.get("path") == "EXAMPLE":
        arguments["path"] = examples / "Plot_00001.txt"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with pytest.raises(error) as raised:
            getattr(biomasse, call)(**arguments)
    text = str(raised.value)
    assert isinstance(raised.value, biomasse.BiomasseError)
    assert not text.startswith(("Fehler", "Warnung")), text
    for word in words:
        assert word in text, text


def test_the_error_classes():
    assert issubclass(E.BiomasseUsageError, ValueError)
    for cls in (E.BiomasseUsageError, E.BiomasseInputError, E.BiomasseOutputError, E.BiomasseExhaustedError):
        assert issubclass(cls, E.BiomasseError)
    assert not issubclass(E.BiomasseWarning, E.BiomasseError) and issubclass(E.BiomasseWarning, UserWarning)


def test_warnings_are_the_runs(examples, tmp_path):
    data = tmp_path / "Daten"
    data.mkdir()
    for name in ("Plot_00001.txt", "Plot_00002.txt"):
        (data / name).write_bytes((examples / name).read_bytes())
    (data / "README.txt").write_text("Notizen\n", encoding="utf-8")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        frame = biomasse.run_batch(data, max_files=1)
    texts = [str(w.message) for w in caught]
    assert all(w.category is E.BiomasseWarning and w.filename == __file__ for w in caught)
    assert any("nur die ersten 1" in t for t in texts), texts
    assert frame.attrs["filesLeftOut"] == 2 and len(frame) == 11
    assert frame.attrs["warnings"] == texts


def test_an_empty_run_is_an_empty_frame(tmp_path):
    (tmp_path / "leer").mkdir()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        frame = biomasse.run_batch(tmp_path / "leer", format="long")
    assert len(frame) == 0 and list(frame.columns)[:3] == ["Datei", "Plot_Name", "Periode"]
    assert frame["Gruppe"].dtype.ordered and frame["Wert_t"].dtype == np.float64
    assert [w.category for w in caught] == [E.BiomasseWarning]


def test_the_forms_of_areas_are_the_area_table(tmp_path, cli, examples):
    names = sorted(p.name for p in examples.iterdir())
    areas = {name: 0.05 * (i + 1) for i, name in enumerate(names)}
    table = tmp_path / "flaechen.csv"
    table.write_text("Datei;Fläche\n" + "".join("%s;%s\n" % (n, repr(a).replace(".", ",")) for n, a in areas.items()),
                     encoding="utf-8")
    out = tmp_path / "t.csv"
    run_cli(cli, "--format", "csv", "--flaechen", table, "-o", out, examples)
    header, rows = read_csv_exactly(out)
    plain = {n.rsplit(".", 1)[0]: a for n, a in areas.items()}  # by the name without extension
    forms = [areas, plain, pd.Series(areas), pd.DataFrame({"Name": list(plain), "ha": list(plain.values())}),
             str(table), table]
    for form in forms:
        frame = biomasse.run_batch(examples, areas=form)
        assert list(frame.columns) == header
        got = frame.to_numpy(dtype=object)
        for r, row in enumerate(rows):
            for c in range(3, len(header)):
                assert same_number(got[r][c], float(row[c])), (type(form), r, header[c])
        assert frame.attrs["perHectare"] and frame.attrs["areas"] == areas


INTERRUPTED = textwrap.dedent("""
    import signal, sys, time, biomasse
    # As at a terminal: a test run started in a shell's background (CI
    # under nohup, say) hands SIGINT down ignored, and Python then leaves it so.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    print("los", flush=True)
    started = time.monotonic()
    try:
        biomasse.run_batch(sys.argv[1], jobs=1)
    except KeyboardInterrupt:
        print("KeyboardInterrupt %.3f" % (time.monotonic() - float(sys.stdin.readline())), flush=True)
    # The interpreter goes on, and the next run is whole.
    print(len(biomasse.run_batch(sys.argv[2])), flush=True)
""")


def test_ctrl_c_raises_keyboard_interrupt(tmp_path, plotgen, examples):
    data = tmp_path / "viele"
    data.mkdir()
    subprocess.run([plotgen, str(data), "1500", "1", "2000", "3000"], check=True)
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, str(data), str(examples)], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "los\n"
    time.sleep(0.5)  # into the run
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    child.stdin.write("%r\n" % sent)
    child.stdin.flush()
    out, err = child.communicate(timeout=60)
    assert child.returncode == 0, err
    lines = out.split("\n")
    assert lines[0].startswith("KeyboardInterrupt "), (out, err)
    assert float(lines[0].split()[1]) < 0.2, lines[0]
    assert lines[1] == "66", out


OUT_OF_MEMORY = textwrap.dedent("""
    import resource, sys, biomasse
    biomasse.run_batch(sys.argv[1], max_files=1, format="long", jobs=2)  # everything loaded once
    pages = int(open("/proc/self/statm").read().split()[0])
    limit = pages * resource.getpagesize() + int(sys.argv[2])
    resource.setrlimit(resource.RLIMIT_AS, (limit, resource.RLIM_INFINITY))
    try:
        biomasse.run_batch(sys.argv[1], format="long", jobs=2)
        print("kein Fehler")
    except MemoryError as error:
        print("MemoryError", error)
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    print(len(biomasse.run_batch(sys.argv[1])))
""")


@pytest.fixture(scope="module")
def plots_2000(tmp_path_factory, plotgen):
    data = tmp_path_factory.mktemp("gross") / "Daten"
    data.mkdir()
    subprocess.run([plotgen, str(data), "2000", "1"], check=True)
    return data


@pytest.mark.parametrize("megabytes", [2, 10, 25])
def test_out_of_memory_is_memory_error(plots_2000, megabytes):
    """The long table of 2,000 plots needs about 100 MB; the process may take
    a few MB more than it has (the run's threads' stacks among them): memory
    runs out in the run, or in making the frame."""
    data = plots_2000
    result = subprocess.run([sys.executable, "-c", OUT_OF_MEMORY, str(data), str(megabytes * 1024 * 1024)],
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.split("\n")
    assert lines[0].startswith("MemoryError Nicht genug Arbeitsspeicher"), result.stdout + result.stderr
    assert lines[1] == str(2000 * 11), result.stdout


MANY_CALLS = textwrap.dedent("""
    import sys, numpy as np, biomasse
    def rss_kib():
        return int(open("/proc/self/status").read().split("VmRSS:")[1].split()[0])
    species = np.tile(np.arange(1, 10), 20000)
    d = np.linspace(7, 60, species.size)
    h = np.linspace(5, 40, species.size)
    def calls(n):
        for _ in range(n):
            biomasse.run_batch(sys.argv[1], jobs=8)
            biomasse.tree_biomass(species, d, h)
    calls(20)
    before = rss_kib()
    calls(40)
    print(rss_kib() - before)
""")


def test_call_after_call_keeps_the_memory_it_had(tmp_path, plotgen):
    """Each call runs on threads of its own; what they keep for the equations
    goes to the next call's threads, so a session that calls again and again
    stops growing (it grew by about 5 MB per pair of calls here: 211 MB over
    the 40, against 4 to 9 MB now)."""
    data = tmp_path / "Daten"
    data.mkdir()
    subprocess.run([plotgen, str(data), "100", "1"], check=True)
    result = subprocess.run([sys.executable, "-c", MANY_CALLS, str(data)], capture_output=True, text=True,
                            timeout=300)
    assert result.returncode == 0, result.stderr
    grown_kib = int(result.stdout.strip())
    assert grown_kib < 40 * 1024, "%d KiB more after 40 more calls" % grown_kib
