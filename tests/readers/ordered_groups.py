"""Makes the group column of a long table an ordered Categorical from its
description, with the lines docs/r-and-pandas.md shows, and writes the
categories, one a line, then the groups in the order sort_values gives.
Usage: python3 ordered_groups.py FILE
"""
import json
import sys

import pandas as pd

lang = pd.read_csv(sys.argv[1], float_precision="round_trip")
felder = {f["name"]: f for f in json.load(open(sys.argv[1] + ".json", encoding="utf-8"))["schema"]["fields"]}
lang["Gruppe"] = pd.Categorical(lang["Gruppe"], categories=felder["Gruppe"]["categories"], ordered=True)
print("\n".join(lang["Gruppe"].cat.categories))
print("--")
print("\n".join(lang.sort_values("Gruppe", kind="stable")["Gruppe"].astype(str).unique()))
