#!/usr/bin/python3
"""Runs the batch on each table of tool_cases.py: its status, what standard
error names, its answers byte for byte, and the answers as SQLite's shell,
csvkit, Octave and numpy read them back (DuckDB, SheetJS and papaparse, from
npm, read them in make_fixtures.py): every t50 a number equal to the batch's
T50 for the row, and the row without an answer missing (NaN for Octave and
numpy, NULL for SQLite and csvkit). Without --missing, Octave reads that
row's empty t50 as 0 and numpy's loadtxt fails on it, as the manual says.
read_answers.py PROGRAM [RUNNER...]"""
import csv
import json
import math
import pathlib
import subprocess
import sys

import numpy

HERE = pathlib.Path(__file__).resolve().parent
sys.path.append(str(HERE.parent))  # the tables' shared code
from read_back import batch_t50s, check_answers, verdict  # noqa: E402
from tool_cases import CASES  # noqa: E402


def missing(v):
    return None if v is None or (isinstance(v, float) and math.isnan(v)) else float(v)


def read_by_sqlite(case, answers, work):
    mode = {",": ".mode csv", "|": ".mode list", "\t": ".mode tabs"}[case.separator]
    with open(answers, newline="") as f:
        columns = len(next(csv.reader(f, delimiter=case.separator)))
    table = "CREATE TABLE t(" + ", ".join(f"c{i} REAL" for i in range(columns)) + ");"
    skip = " --skip 1" if "H" in case.lines else ""
    query = f"SELECT typeof(c{columns - 1}), c{columns - 1} FROM t;"
    out = subprocess.run(["sqlite3", ":memory:", table, mode, f".import{skip} {answers} t", ".mode json", query],
                         capture_output=True, text=True, check=True).stdout
    values = []
    for r in json.loads(out or "[]"):
        kind, value = list(r.values())
        if kind not in ("real", "integer", "text") or (kind == "text" and value not in ("", case.missing)):
            return [f"SQLite reads a t50 as {kind}: {value!r}"]
        values.append(None if kind == "text" else float(value))
    return values


def read_by_csvkit(case, answers, work):
    out = subprocess.run(["csvjson", "-d", case.separator, answers], capture_output=True, text=True,
                         check=True).stdout
    values = []
    for r in json.loads(out):
        v = list(r.values())[-1]
        if v is not None and not isinstance(v, (int, float)):
            return [f"csvkit reads a t50 as {v!r}"]
        values.append(missing(v))
    return values


def read_by_octave(case, answers, work):
    separator = "\\t" if case.separator == "\t" else case.separator
    script = f"A = dlmread('{answers}', \"{separator}\"); printf('%.17g\\n', A(:, end));"
    out = subprocess.run(["octave-cli", "--no-gui", "--eval", script], capture_output=True, text=True,
                         check=True).stdout
    return [missing(float(v)) for v in out.split()]


def read_by_numpy(case, answers, work):
    named = numpy.genfromtxt(answers, delimiter=case.separator, names=True)
    try:
        loaded = numpy.loadtxt(answers, delimiter=case.separator)
    except ValueError:  # an empty field
        if case.missing:
            raise
        return [missing(float(v)) for v in named["t50"]]
    if not case.missing:
        return ["numpy's loadtxt reads an empty t50"]
    if list(named.dtype.names) != ["kappa", "tempt", "t50"]:
        return [f"numpy's genfromtxt names the columns {named.dtype.names}"]
    if not numpy.array_equal(named["t50"], loaded[:, -1], equal_nan=True):
        return ["numpy's genfromtxt and loadtxt differ"]
    return [missing(float(v)) for v in loaded[:, -1]]


READERS = {"sqlite3": read_by_sqlite, "csvkit": read_by_csvkit, "Octave": read_by_octave, "numpy": read_by_numpy}


def main(program, runner):
    command = runner + [program]
    t50 = batch_t50s(command, CASES)

    def want(case):
        unanswered = 0.0 if case.writer == "Octave" and not case.missing else None
        data = case.lines.replace("H", "")
        return [t50[(k, t)] if role == "D" else unanswered for (_, k, t, _), role in zip(case.rows, data)]

    failures = check_answers(command, CASES, HERE, READERS, want)
    return verdict(failures, "every table answered as expected, and read back as the batch's T50s")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
