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
import os
import warnings

import numpy as np

from . import _core
from ._frames import frame_of

__version__ = _core.version
__all__ = [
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


def _warn(texts):
    for text in texts:
        warnings.warn(text, BiomasseWarning, stacklevel=3)


def _path(path):
    """A path as the file system's bytes (str, bytes or os.PathLike)."""
    return os.fsencode(os.fspath(path))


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
    arrays = np.broadcast_arrays(*(np.asarray(values, dtype=np.float64) for values in (species, d, h)))
    shape = arrays[0].shape
    flat = [np.ascontiguousarray(values).reshape(-1) for values in arrays]
    ag, bg, warning = _raise_failure(_core.tree_biomass(flat[0], flat[1], flat[2], precision))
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
    result = _raise_failure(_core.read_result_table(_path(path)))
    frame = frame_of(result["frame"])
    lines, reasons = result["not_taken"]
    texts = result["warnings"]
    _warn(texts[:20])
    if len(texts) > 20:
        _warn([_core.more_lines_not_taken(len(texts) - 20)])
    frame.attrs["not_taken"] = [{"line": line, "reason": reason} for line, reason in zip(lines, reasons)]
    frame.attrs["runs"] = result["runs"]
    return frame
