"""What the package's tests share: the program (BIOMASSE_CLI), the tree-list
generator (BIOMASSE_PLOTGEN) and the examples (BIOMASSE_EXAMPLES), as
script/test-python-package passes them, and an exact reader of the
program's CSV files (Python's float() is correctly rounded, so every value
comes back as the double the program wrote)."""
import csv
import math
import os
import shutil
import subprocess

import pytest

import biomasse


def _required(name):
    value = os.environ.get(name)
    if not value:
        pytest.exit("%s is not set: run the tests with script/test-python-package" % name, returncode=2)
    return value


@pytest.fixture(scope="session", autouse=True)
def installed_package():
    """The tests are of the installed wheel, not of the sources."""
    source = os.environ.get("BIOMASSE_SOURCE")
    if source and os.path.realpath(biomasse.__file__).startswith(os.path.realpath(source) + os.sep):
        pytest.exit("biomasse is imported from the sources (%s), not the wheel" % biomasse.__file__, returncode=2)


@pytest.fixture(scope="session")
def cli():
    return _required("BIOMASSE_CLI")


@pytest.fixture(scope="session")
def plotgen():
    return _required("BIOMASSE_PLOTGEN")


@pytest.fixture(scope="session")
def examples(tmp_path_factory):
    """A copy of the examples, without a table a run left there."""
    copy = tmp_path_factory.mktemp("examples") / "Data"
    shutil.copytree(_required("BIOMASSE_EXAMPLES"), copy)
    (copy / "Zdatei_schreiben.txt").unlink(missing_ok=True)
    return copy


def run_cli(cli, *arguments, check=True):
    """The program; a run without display (--convert-table takes none)."""
    arguments = [str(a) for a in arguments]
    if "--convert-table" not in arguments:
        arguments = ["--display", "none"] + arguments
    result = subprocess.run([cli, *arguments], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError("biomasse %s: status %d\n%s" % (arguments, result.returncode, result.stderr))
    return result


def read_csv_exactly(path):
    """The header and the rows of a CSV file of the program, as texts."""
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def number_of(text):
    """A value field as the program writes it: all digits, Inf, -Inf, NaN; empty is None."""
    return None if text == "" else float(text)


def same_number(a, b):
    """Bit for bit, but a NaN equals any NaN: the CSV writes no sign of it."""
    if a is None or b is None:
        return a is b
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return float.hex(a) == float.hex(b)


def pytest_configure(config):
    # The runs' warnings are the program's; the tests that are about them catch them.
    config.addinivalue_line("filterwarnings", "ignore::biomasse.BiomasseWarning")
