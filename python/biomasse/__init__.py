"""Biomasse in Python: the batch run of the program in this process, its
tables as pandas DataFrames with the program's numbers bit for bit.

    import biomasse
    wide = biomasse.run_batch("Data")                 # the CSV table's rows
    tidy = biomasse.run_batch("Data", format="long")
    trees = biomasse.tree_rows("Data")                # the per-tree file's rows
    ag, bg = biomasse.tree_biomass([1, 5], [30.5, 42.0], [28.0, 31.5])
    old = biomasse.read_result_table("Data/Zdatei_schreiben.txt")

Warnings are BiomasseWarning, errors BiomasseError (BiomasseUsageError,
BiomasseInputError, BiomasseOutputError, BiomasseExhaustedError), their
texts German as the program's. Ctrl+C during a run raises KeyboardInterrupt.
See docs/python.md.
"""
import math
import numbers
import os
import warnings

import numpy as np

from . import _core
from ._frames import frame_of

__version__ = _core.version
__all__ = [
    "run_batch",
    "tree_rows",
    "BiomasseError",
    "BiomasseExhaustedError",
    "BiomasseInputError",
    "BiomasseOutputError",
    "BiomasseUsageError",
    "BiomasseWarning",
    "read_result_table",
    "species_groups",
    "tree_biomass",
]


class BiomasseWarning(UserWarning):
    """A warning of the program: a line passed over, a file skipped, ..."""


class BiomasseError(Exception):
    """A run or call that failed; the text is the program's German message."""

    kind = None


class BiomasseUsageError(BiomasseError, ValueError):
    """An argument the program does not take (the command line's exit status 2)."""

    kind = "usage"


class BiomasseInputError(BiomasseError):
    """An input that cannot be read: the data directory, an area table, a result table."""

    kind = "input"


class BiomasseOutputError(BiomasseError):
    """An output that cannot be written."""

    kind = "output"


class BiomasseExhaustedError(BiomasseError):
    """The process or the system ran out of file descriptors or memory during the run."""

    kind = "exhausted"


_ERRORS = {cls.kind: cls for cls in (BiomasseUsageError, BiomasseInputError, BiomasseOutputError,
                                     BiomasseExhaustedError)}


def _raise_failure(result):
    """Raises the error of a failure that _core returned, if it is one."""
    if isinstance(result, dict) and "kind" in result and "message" in result:
        if result["kind"] == "memory":
            raise MemoryError(result["message"])
        raise _ERRORS[result["kind"]](result["message"])
    return result


def _warn(texts, stacklevel):
    """Each text as a BiomasseWarning of the user's call (stacklevel: of _warn's caller)."""
    for text in texts:
        warnings.warn(text, BiomasseWarning, stacklevel=stacklevel + 1)


def _bad(name, what, value):
    return BiomasseUsageError(_core.bad_argument(name, _core.accepted(what), repr(value)))


def _path(name, path):
    """A path as the file system's bytes (str, bytes or os.PathLike)."""
    try:
        return os.fsencode(os.fspath(path))
    except TypeError:
        raise _bad(name, "path", path) from None


def _text(name, value):
    if not isinstance(value, str):
        raise _bad(name, "text", value)
    return value


def _number(name, value, what="number", whole=False):
    """A number as a float. For a whole-number argument (whole: jobs,
    max_files) an int beyond 2^53, which a float cannot hold exactly, is
    refused here with the checks' own message."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise _bad(name, what, value)
    if whole and isinstance(value, numbers.Integral) and abs(int(value)) > 2**53:
        raise BiomasseUsageError(_core.whole_number_refused(name, str(int(value))))
    try:
        return float(value)
    except OverflowError:
        return math.inf


def _areas(areas):
    """areas as _core.run_batch takes them."""
    import pandas as pd

    if areas is None:
        return ("none",)
    if isinstance(areas, (str, bytes, os.PathLike)):
        return ("table", _path("areas", areas))
    if isinstance(areas, numbers.Real) and not isinstance(areas, (bool, np.bool_)):
        return ("one", _number("areas", areas))
    if isinstance(areas, pd.DataFrame):
        if areas.shape[1] != 2:
            columns = [str(name) for name in areas.columns]
            raise BiomasseUsageError(_core.bad_argument("areas", _core.accepted("areas_frame"),
                                                        _core.frame_columns(columns)))
        pairs = zip(areas.iloc[:, 0], areas.iloc[:, 1])
    elif isinstance(areas, pd.Series):
        pairs = areas.items()
    elif isinstance(areas, dict):
        pairs = areas.items()
    else:
        raise _bad("areas", "areas", areas)
    by_name = []
    for name, area in pairs:
        by_name.append((_text("areas", name), _number("areas[%r]" % (name,), area)))
    return ("by_name", by_name)


def _in_memory(make):
    """make(), and a MemoryError of it (numpy's, C++'s std::bad_alloc) with
    the program's German text; the memory is given back when it is raised."""
    try:
        return make()
    except MemoryError:
        pass
    raise MemoryError(_core.out_of_memory())


def _run(path, format, areas, precision, jobs, max_files):
    arguments = (_path("path", path), format, areas, _text("precision", precision),
                 None if jobs is None else _number("jobs", jobs, "jobs", whole=True),
                 _number("max_files", max_files, whole=True))
    result = _in_memory(lambda: _core.run_batch(*arguments))
    _warn(result.get("warnings", []), 3)
    _raise_failure(result)
    frame = _in_memory(lambda: frame_of(result.pop("frame")))
    frame.attrs.update(result["record"])
    frame.attrs["warnings"] = list(result["warnings"])
    return frame


def run_batch(path="Data", format="wide", areas=None, precision="legacy", jobs=None, max_files=2500):
    """The batch run over a directory of tree lists, in this process: the
    rows of biomasse --format csv (format="wide") or --format long
    (format="long") as a DataFrame, values bit for bit the program's.

    wide: Datei, Plot_Name, Periode (int64), [Flaeche_ha], then the 90 values
    (float64; tonnes, or tonnes per hectare with areas: columns ..._t_ha).
    long: Datei, Plot_Name, Periode, [Flaeche_ha], Gruppe, Baeume, Teil
    (ordered Categoricals in code order), Spalte, Wert_t (or Wert_t_ha).
    A file without tree lines has no rows; result tables among the inputs
    and files beyond max_files are no rows either, as in the CSV.

    areas: None; one area in ha for every plot (as --flaeche); a dict
    {name: ha} or a Series, or a DataFrame of two columns (name, ha), the
    name as in an area table (file name, name without extension, or plot
    name); or the path of an area table (as --flaechen). Every file of the
    run needs its area.
    precision: "legacy" or "double". jobs: threads (None: one per core).
    max_files: at most this many tree lists (a whole number 0 to 2^53).

    df.attrs holds the run's record, as the CSV table's description
    (.json) has it: version, started, dataDirectory, precision, format,
    perHectare, filesProcessed, filesSkipped, rows, maxFiles, filesLeftOut,
    withoutTreeLines, skipped, periodGaps (files with a gap between
    periods, whose rows there are zeros); and diagnostics (file, kind, firstLine,
    count), areas (file: ha), schema (the columns) and warnings.
    The run's warnings are BiomasseWarnings; a failure raises a
    BiomasseError; Ctrl+C stops the run before its next file and raises
    KeyboardInterrupt.
    """
    return _run(path, _text("format", format), _areas(areas), precision, jobs, max_files)


def tree_rows(path="Data", precision="legacy", jobs=None, max_files=2500):
    """The per-tree rows of a run (biomasse --trees) as a DataFrame: Datei,
    Zeile, Periode, Baumart, Gruppe (ordered Categorical; NaN for a code
    outside 1 to 9), Durchmesser_cm, Hoehe_m, Fst, Toth, zaehlt (bool),
    Grund (empty when the line counts), Ag_kg, Bg_kg (NaN when it does
    not). Arguments, record and conditions as run_batch."""
    return _run(path, "trees", ("none",), precision, jobs, max_files)


def tree_biomass(species, d, h, precision="legacy"):
    """Above- and below-ground biomass (kg) of single trees, by the program's equations.

    species: species group codes 1 to 9; d: diameters (cm); h: heights (m);
    array-likes of one shape, or broadcast to one (a scalar for all). Each
    diameter and height is rounded to single precision first, as the program
    reads its fields, so that a tree's values are those of its line in the
    per-tree file (tree_rows, --trees). precision: "legacy" (the earlier
    program's arithmetic) or "double".

    Returns (ag, bg), float64 arrays of the broadcast shape. A tree whose
    species is no whole number 1 to 9, or whose species, d or h is NaN, gets
    NaN for both; a diameter or height of 0 or less gives what the equations
    give there (inf, -inf or NaN), as in the program. One BiomasseWarning
    tells how many of each there are.
    """
    given = []
    for name, values in (("species", species), ("d", d), ("h", h)):
        try:
            given.append(np.asarray(values, dtype=np.float64))
        except (TypeError, ValueError):
            raise _bad(name, "numbers", values) from None
    try:
        arrays = np.broadcast_arrays(*given)
    except ValueError:
        raise BiomasseUsageError(_core.shapes_differ(*(str(a.shape) for a in given))) from None
    shape = arrays[0].shape
    flat = [np.ascontiguousarray(values).reshape(-1) for values in arrays]
    ag, bg, warning = _raise_failure(_core.tree_biomass(flat[0], flat[1], flat[2], _text("precision", precision)))
    if warning:
        warnings.warn(warning, BiomasseWarning, stacklevel=2)
    return ag.reshape(shape), bg.reshape(shape)


def species_groups():
    """The nine species groups: code (1 to 9), name ("Fichte", ...) and
    abbreviation ("Fi", ...), as the tables name them."""
    return frame_of(_core.species_groups())


def read_result_table(path):
    """A result table (Zdatei_schreiben.txt, this program's or the earlier
    one's) as a DataFrame, as biomasse --convert-table writes it: Lauf (the
    run: 1 for the rows after the first header line, ...), Zeile (the line),
    Plot_Name, Periode, the 90 values and Laufzeit_s. Every line not taken is
    a BiomasseWarning (the first 20) and a row of df.attrs["not_taken"];
    df.attrs["runs"] is the number of runs."""
    path = _path("path", path)
    result = _raise_failure(_in_memory(lambda: _core.read_result_table(path)))
    frame = _in_memory(lambda: frame_of(result.pop("frame")))
    lines, reasons = result["not_taken"]
    texts = result["warnings"]
    _warn(texts[:20], 2)
    if len(texts) > 20:
        _warn([_core.more_lines_not_taken(len(texts) - 20)], 2)
    frame.attrs["not_taken"] = [{"line": line, "reason": reason} for line, reason in zip(lines, reasons)]
    frame.attrs["runs"] = result["runs"]
    return frame
