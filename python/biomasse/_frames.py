"""The DataFrame of the columns biomasse._core hands over (frame_columns.h),
without copying them: the float64 block becomes the frame's block of float
columns as it is, every other column a block of its own. pandas' own
DataFrame(), insert() and assignment copy each column they are given (and a
dict's float columns into a new block), which would hold the table twice at
the peak; the frame is therefore assembled from blocks, through the block
API that pandas keeps for libraries (pandas.core.internals.api.make_block,
as pyarrow uses it), with the plain way as the fallback where it is missing.
"""
import numpy as np
import pandas as pd


def _columns(columns):
    """Every column but the float block as a 1-D array or Categorical, by name."""
    others = {}
    for name, values in columns["integers"].items():
        others[name] = values.astype(np.int64, copy=False)
    for name, values in columns["booleans"].items():
        others[name] = values.astype(bool)
    for name, values in columns["texts"].items():
        others[name] = values
    for name, (codes, categories, ordered) in columns["categories"].items():
        others[name] = pd.Categorical.from_codes(codes, dtype=pd.CategoricalDtype(categories, ordered=ordered))
    return others


def _from_blocks(columns, others):
    from pandas.core.internals import BlockManager
    from pandas.core.internals.api import make_block

    order = list(columns["order"])
    position = {name: i for i, name in enumerate(order)}
    rows = columns["rows"]
    blocks = [make_block(columns["floats"], placement=[position[n] for n in columns["float_names"]], ndim=2)]
    for name, values in others.items():
        if isinstance(values, pd.Categorical):
            blocks.append(make_block(values, placement=[position[name]], ndim=2))
        else:
            blocks.append(make_block(values.reshape(1, rows), placement=[position[name]], ndim=2))
    manager = BlockManager(blocks, [pd.Index(order), pd.RangeIndex(rows)])
    return pd.DataFrame(manager)


def _by_insertion(columns, others):
    # The block is (columns, rows) in C order: its transpose is the frame's
    # own layout, which pandas keeps without a copy.
    frame = pd.DataFrame(columns["floats"].T, columns=columns["float_names"], copy=False)
    for position, name in enumerate(columns["order"]):
        if name in others:
            frame.insert(position, name, others[name])
    return frame


def frame_of(columns):
    others = _columns(columns)
    try:
        frame = _from_blocks(columns, others)
    except (ImportError, AttributeError, TypeError):
        frame = _by_insertion(columns, others)
    if list(frame.columns) != list(columns["order"]) or len(frame) != columns["rows"]:
        raise AssertionError("biomasse._core: columns out of order: %r" % list(frame.columns))
    return frame
