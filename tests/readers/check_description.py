"""Checks a FILE.json that biomasse writes beside a CSV table against the
Frictionless Data specifications it claims (a tabular data resource with a
Table Schema), with the standard library only, and that it describes the
table: the path names the table beside it, the fields are its header's
columns in order, each field has a type the values meet, read in the dialect
the description states (its delimiter, a number column's decimalChar, a
category column's values among its categories).
Prints "ok" or the problems, one a line; exit status 1 on a problem.
Usage: python3 check_description.py FILE.json
"""
import csv
import json
import math
import os
import re
import sys

problems = []


def problem(text):
    problems.append(text)


path = sys.argv[1]
with open(path, encoding="utf-8") as handle:
    description = json.load(handle)

NAME = re.compile(r"^[a-z0-9._-]+$")
TYPES = {"string", "number", "integer", "boolean", "date", "time", "datetime", "year", "yearmonth",
         "duration", "geopoint", "geojson", "object", "array", "any"}

if description.get("profile") != "tabular-data-resource":
    problem("profile is not tabular-data-resource")
if not NAME.match(description.get("name", "")):
    problem("name is not lower case letters, digits, '.', '-', '_'")
table_path = description.get("path")
if not isinstance(table_path, str) or os.path.isabs(table_path) or ".." in table_path.split("/"):
    problem("path must be a relative path inside the description's directory")
if description.get("encoding") != "utf-8" or description.get("format") != "csv":
    problem("format and encoding must be csv and utf-8")
dialect = description.get("dialect", {})
delimiter = dialect.get("delimiter")
if delimiter not in (",", ";") or dialect.get("header") is not True:
    problem("dialect: comma or semicolon separated with a header expected")
    delimiter = ","

schema = description.get("schema", {})
fields = schema.get("fields", [])
if not fields:
    problem("schema has no fields")
names = [field.get("name") for field in fields]
if len(set(names)) != len(names):
    problem("field names repeat")
for field in fields:
    if field.get("type") not in TYPES:
        problem("field %s: unknown type %r" % (field.get("name"), field.get("type")))
    if not isinstance(field.get("description"), str) or not field["description"]:
        problem("field %s has no description" % field.get("name"))
for key in schema.get("primaryKey", []):
    if key not in names:
        problem("primary key %s is no field" % key)
if not isinstance(schema.get("missingValues", []), list):
    problem("missingValues must be a list")

run = description.get("biomasse", {})
if not re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$", run.get("started", "")):
    problem("started is no ISO 8601 local time with its UTC offset")
for key in ("version", "dataDirectory", "precision", "format"):
    if not isinstance(run.get(key), str) or not run[key]:
        problem("run fact %s missing" % key)
for key in ("filesProcessed", "filesSkipped", "rows"):
    if not isinstance(run.get(key), int):
        problem("run fact %s is no integer" % key)

table_file = os.path.join(os.path.dirname(path), table_path or "")
if not os.path.isfile(table_file):
    problem("no table at %s" % table_file)
else:
    with open(table_file, encoding="utf-8-sig", newline="") as handle:
        reader = csv.reader(handle, delimiter=delimiter)
        header = next(reader)
        if header != names:
            problem("the header is not the schema's fields in order")
        types = [field.get("type") for field in fields]
        true_values = [field.get("trueValues", ["true", "True", "TRUE", "1"]) for field in fields]
        false_values = [field.get("falseValues", ["false", "False", "FALSE", "0"]) for field in fields]
        missing = schema.get("missingValues", [""])
        decimal = [field.get("decimalChar", ".") for field in fields]
        categories = [field.get("categories") for field in fields]
        for field in fields:
            if field.get("categories") is not None and field.get("constraints", {}).get("enum") != field["categories"]:
                problem("field %s: the categories are not its enum constraint" % field.get("name"))
        rows = 0
        for row in reader:
            rows += 1
            if len(row) != len(names):
                problem("row %d has %d fields" % (rows, len(row)))
                break
            for value, kind, name, yes, no, mark, allowed in zip(row, types, names, true_values, false_values,
                                                                 decimal, categories):
                if value in missing:
                    continue
                if allowed is not None and value not in allowed:
                    problem("row %d, %s: %r is none of its categories" % (rows, name, value))
                    break
                try:
                    if kind == "integer":
                        int(value)
                    elif kind == "number":
                        # Table Schema numbers: the special values NaN, INF, -INF in any case.
                        if value.upper() not in ("NAN", "INF", "-INF"):
                            if "." in value and mark != ".":
                                raise ValueError(value)
                            math.isfinite(float(value.replace(mark, ".")))
                    elif kind == "boolean" and value not in yes + no:
                        raise ValueError(value)
                except ValueError:
                    problem("row %d, %s: %r is no %s" % (rows, name, value, kind))
                    break
        if rows != run.get("rows"):
            problem("the table has %d rows, the description says %r" % (rows, run.get("rows")))

if problems:
    print("\n".join(problems))
    sys.exit(1)
print("ok")
