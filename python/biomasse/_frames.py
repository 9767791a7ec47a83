"""The DataFrame of the columns biomasse._core hands over (frame_columns.h):
the float64 block taken as it is, the other columns inserted at their places.
"""
import numpy as np
import pandas as pd


def frame_of(columns, ordered_categories=True):
    floats = columns["floats"]
    # The block is (columns, rows) in C order: its transpose is the frame's
    # own layout, so pandas keeps it without a copy.
    frame = pd.DataFrame(floats.T, columns=columns["float_names"], copy=False)
    others = {}
    for name, values in columns["integers"].items():
        others[name] = values
    for name, values in columns["texts"].items():
        others[name] = values
    for name, (codes, categories) in columns["categories"].items():
        dtype = pd.CategoricalDtype(categories, ordered=ordered_categories)
        others[name] = pd.Categorical.from_codes(codes, dtype=dtype)
    for position, name in enumerate(columns["order"]):
        if name in others:
            frame.insert(position, name, others[name])
    if list(frame.columns) != list(columns["order"]):  # pragma: no cover - a fault of _core
        raise AssertionError("columns out of order: %r" % list(frame.columns))
    frame.index = pd.RangeIndex(columns["rows"])
    return frame


def as_float_array(values, name):
    """values as a float64 array, for tree_biomass."""
    return np.asarray(values, dtype=np.float64)
