"""The example of docs/python.md runs as printed, on the examples with an
area table (matplotlib, which the package does not need, stubbed where it is
not installed)."""
import os
import re
import sys
import types

import biomasse


def test_the_documented_example_runs(tmp_path, examples, monkeypatch, capsys):
    text = open(os.path.join(os.environ["BIOMASSE_SOURCE"], "docs", "python.md"), encoding="utf-8").read()
    section = text.split("## An example", 1)[1]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    (tmp_path / "Data").symlink_to(examples)
    (tmp_path / "flaechen.csv").write_text(
        "Datei;Fläche\n" + "".join("%s;0,25\n" % p.name for p in sorted(examples.iterdir())), encoding="utf-8")
    monkeypatch.chdir(tmp_path)
    try:
        import matplotlib  # noqa: F401
        monkeypatch.setenv("MPLBACKEND", "Agg")
    except ImportError:
        pyplot = types.ModuleType("matplotlib.pyplot")
        pyplot.savefig = lambda name: open(name, "wb").close()
        package = types.ModuleType("matplotlib")
        package.pyplot = pyplot
        monkeypatch.setitem(sys.modules, "matplotlib", package)
        monkeypatch.setitem(sys.modules, "matplotlib.pyplot", pyplot)
        import pandas as pd
        monkeypatch.setattr(pd.DataFrame, "plot", property(lambda self: types.SimpleNamespace(area=lambda **kw: None)))
    namespace = {}
    exec(compile(code, "docs/python.md", "exec"), namespace)
    means = namespace["means"]
    assert list(means.columns) == list(biomasse.species_groups()["name"])  # in code order
    assert list(means.index) == list(range(1, 12))
    assert (tmp_path / "gruppen.png").exists()
    assert capsys.readouterr().out.startswith("%d Dateien, 0 übersprungen" % len(list(examples.iterdir())))
