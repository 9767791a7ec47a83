"""The DataFrame of the columns biomasse._core hands over (frame_columns.h):
the float64 block taken as it is, the other columns inserted at their places.
"""
import numpy as np
import pandas as pd


def frame_of(columns):
    # The block is (columns, rows) in C order: its transpose is the frame's
    # own layout, so pandas keeps it without a copy.
    frame = pd.DataFrame(columns["floats"].T, columns=columns["float_names"], copy=False)
    others = {}
    for name, values in columns["integers"].items():
        others[name] = values.astype(np.int64, copy=False)
    for name, values in columns["booleans"].items():
        others[name] = values.astype(bool)
    for name, values in columns["texts"].items():
        others[name] = values
    for name, (codes, categories, ordered) in columns["categories"].items():
        others[name] = pd.Categorical.from_codes(codes, dtype=pd.CategoricalDtype(categories, ordered=ordered))
    for position, name in enumerate(columns["order"]):
        if name in others:
            frame.insert(position, name, others.pop(name))
    if list(frame.columns) != list(columns["order"]) or others:
        raise AssertionError("biomasse._core: columns out of order: %r" % list(frame.columns))
    return frame
