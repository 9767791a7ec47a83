"""tree_biomass against the program's per-tree file, and its conditions."""
import random
import warnings

import numpy as np
import pytest

import biomasse
from conftest import number_of, read_csv_exactly, run_cli, same_number

TREES = 100_000


def number_field(rng, low, high):
    """A field of five characters as tree lists have them, in many forms."""
    value = rng.uniform(low, high)
    form = rng.randrange(6)
    if form == 0:
        return "%5.1f" % value  # the usual form, the reader's fast path
    if form == 1:
        return ("%.3g" % value).rjust(5)[:5]
    if form == 2:
        return ("%.4f" % value)[:5].rjust(5)
    if form == 3:
        return ("%de%d" % (rng.randrange(1, 99), rng.randrange(-1, 2))).rjust(5)
    if form == 4:
        return "%5d" % int(value)
    return ("%.2f" % value)[:5].rjust(5)


def tree_line(rng, period, number):
    species = rng.randrange(1, 10)
    d = number_field(rng, 0.1, 140.0)
    h = number_field(rng, 0.5, 55.0)
    fill = " " * 25  # crown base, age, basal area
    return "%6d%10d%1d  %s  %s%s%5d %5d%13s" % (period, number, species, d, h, fill, 0, 0, "")


@pytest.fixture(scope="module")
def random_trees(tmp_path_factory, cli):
    """A tree list of 100,000 random trees and the program's per-tree file of it,
    in both precisions: {precision: (species, d, h, ag, bg)}."""
    rng = random.Random(20270101)
    data = tmp_path_factory.mktemp("random_trees") / "Daten"
    data.mkdir()
    lines = ["   Per    BaumNr A   BHD  Hoehe"]
    for i in range(TREES):  # the periods ascending, as the program takes them
        lines.append(tree_line(rng, 1 + i * 11 // TREES, i + 1))
    (data / "Zufall.txt").write_text("\r\n".join(lines) + "\r\n", encoding="ascii")
    result = {}
    for precision in ("legacy", "double"):
        trees = data.parent / ("baeume_%s.csv" % precision)
        table = data.parent / ("tabelle_%s.csv" % precision)
        run_cli(cli, "--precision", precision, "--format", "csv", "-o", table, "--trees", trees, data)
        header, rows = read_csv_exactly(trees)
        column = {name: i for i, name in enumerate(header)}
        counted = [row for row in rows if row[column["zaehlt"]] == "TRUE"]
        assert len(counted) > 0.99 * TREES, len(counted)
        pick = lambda name: [number_of(row[column[name]]) for row in counted]
        result[precision] = tuple(pick(name) for name in ("Baumart", "Durchmesser_cm", "Hoehe_m", "Ag_kg", "Bg_kg"))
    return result


@pytest.mark.parametrize("precision", ["legacy", "double"])
def test_tree_biomass_is_the_programs_per_tree_value(random_trees, precision):
    species, d, h, ag_cli, bg_cli = random_trees[precision]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        ag, bg = biomasse.tree_biomass(np.array(species), d, h, precision=precision)
    # Some fields read as 0: the program's infinities, and the one warning of them.
    non_finite = np.count_nonzero(~(np.isfinite(ag) & np.isfinite(bg)))
    assert 0 < non_finite < 1000
    assert [str(w.message).split(" ")[:2] for w in caught] == [[str(non_finite), "Bäume"]]
    assert ag.dtype == np.float64 and ag.shape == (len(species),)
    differ = [i for i in range(len(species)) if not (same_number(ag[i], ag_cli[i]) and same_number(bg[i], bg_cli[i]))]
    assert not differ, [(species[i], d[i], h[i], ag[i].hex(), ag_cli[i].hex()) for i in differ[:5]]


def test_the_precisions_differ(random_trees):
    legacy = random_trees["legacy"]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", biomasse.BiomasseWarning)
        ag_double, _ = biomasse.tree_biomass(legacy[0], legacy[1], legacy[2], precision="double")
    assert np.count_nonzero(ag_double != np.array(legacy[3])) > len(legacy[0]) // 2


def test_shapes_broadcast_and_array_likes():
    ag, bg = biomasse.tree_biomass(1, [[30.0], [40.0]], [25.0, 30.0, 35.0])
    assert ag.shape == bg.shape == (2, 3)
    one_ag, one_bg = biomasse.tree_biomass([1], [40.0], [30.0])
    assert float.hex(float(ag[1, 1])) == float.hex(float(one_ag[0]))
    empty_ag, empty_bg = biomasse.tree_biomass([], [], [])
    assert empty_ag.shape == (0,) and empty_bg.shape == (0,)
    # pandas Series and a list of ints are array-likes too.
    import pandas as pd
    series_ag, _ = biomasse.tree_biomass(pd.Series([1, 5]), pd.Series([30.5, 42.0]), (28.0, 31.5))
    assert series_ag.shape == (2,)


# The conditions: (species, d, h, NaN in ag, warning's words or None).
CONDITIONS = [
    ([1, 5, 9], [30.0, 40.0, 20.0], [25.0, 30.0, 20.0], [False, False, False], None),
    ([0, 10, 2.5, -1], 30.0, 25.0, [True] * 4, ["4 Bäume ohne gültige Baumartengruppe", "Index 0"]),
    ([1, np.nan, 3], [30.0, 30.0, np.nan], 25.0, [False, True, True],
     ["2 Bäume mit fehlender Art, fehlendem Durchmesser oder fehlender Höhe", "Index 1"]),
    ([4, 11], [np.nan, 30.0], 25.0, [True, True], ["1 Baum ohne gültige", "1 Baum mit fehlender", "Index 0"]),
    ([5, 1], [-1.0, -5.0], [25.0, 25.0], None, ["2 Bäume ohne endliche Biomasse", "Index 0", "wie das Programm"]),
    ([5, 1], [30.0, 30.0], [25.0, 0.0], None, ["1 Baum ohne endliche Biomasse", "Index 1"]),
]


@pytest.mark.parametrize("species, d, h, nan, words", CONDITIONS)
def test_conditions(species, d, h, nan, words):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        ag, bg = biomasse.tree_biomass(species, d, h)
    if nan is not None:
        assert list(np.isnan(ag)) == nan and list(np.isnan(bg)) == nan
    if words is None:
        assert not caught
        return
    assert len(caught) == 1, [str(w.message) for w in caught]
    assert caught[0].category is biomasse.BiomasseWarning
    assert issubclass(biomasse.BiomasseWarning, UserWarning)
    for word in words:
        assert word in str(caught[0].message), str(caught[0].message)
    assert caught[0].filename == __file__  # the warning points at the caller's line


def test_bad_arguments():
    with pytest.raises(biomasse.BiomasseUsageError, match="precision erwartet"):
        biomasse.tree_biomass([1], [30.0], [25.0], precision="single")
    with pytest.raises(ValueError):  # a BiomasseUsageError is a ValueError too
        biomasse.tree_biomass([1, 2], [30.0, 31.0, 32.0], [25.0])


def test_many_trees_one_warning_naming_the_first():
    """The trees are computed in pieces on several threads: the values are
    those of one tree at a time, and the one warning counts all of them and
    names the first."""
    n = 100_000
    species = np.tile(np.arange(1, 10), n // 9 + 1)[:n].astype(float)
    d = np.linspace(5.0, 95.0, n)
    h = np.linspace(4.0, 44.0, n)
    species[[70_000, 40_000, 99_999]] = 0
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        ag, bg = biomasse.tree_biomass(species, d, h)
    assert [str(w.message) for w in caught] == [
        "3 Bäume ohne gültige Baumartengruppe (1 bis 9): Ag und Bg sind NaN (der erste: Index 40000)."]
    for i in (0, 16383, 16384, 50_000, 99_998):
        one_ag, one_bg = biomasse.tree_biomass(species[i], d[i], h[i])
        assert float.hex(float(one_ag)) == float.hex(ag[i]) and float.hex(float(one_bg)) == float.hex(bg[i])
