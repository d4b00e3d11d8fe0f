#!/usr/bin/python3
"""Runs the batch on each table of cases.py: its status, its answers byte for
byte, and the answers as the program that wrote the table reads them back,
every t50 a number equal to the batch's T50 for the row (an empty one where
the row's block has no kappa). read_answers.py PROGRAM [RUNNER...]"""
import gzip
import json
import math
import os
import pathlib
import re
import subprocess
import sys

import pandas

HERE = pathlib.Path(__file__).resolve().parent
sys.path.append(str(HERE.parent))  # the tables' shared code
from cases import CASES  # noqa: E402
from make_fixtures import german_locale  # noqa: E402
from read_back import batch_t50s, check_answers, verdict  # noqa: E402


def read_by_r(case, answers, work):
    call = case.read["call"].replace("FILE", json.dumps(str(answers)))
    script = f"t <- {call}; t <- t[[ncol(t)]]; cat(is.numeric(t), sprintf('%.17g', t), sep = '\\n')"
    lines = subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True).stdout.split()
    if lines[0] != "TRUE":
        return ["R reads the t50 column as text"]
    return [None if v == "NA" else float(v) for v in lines[1:]]


def read_by_pandas(case, answers, work):
    # pandas' default parser may miss a number by a unit in the last place.
    column = pandas.read_csv(answers, float_precision="round_trip", **case.read).iloc[:, -1]
    if column.dtype.kind not in "fi":
        return [f"pandas reads the t50 column as {column.dtype}"]
    return [None if math.isnan(v) else float(v) for v in column]


def read_by_miller(case, answers, work):
    separator = ["--ifs", case.read["ifs"]] if "ifs" in case.read else []
    records = json.loads(subprocess.run(["mlr", case.read.get("format", "--icsv")] + separator + ["--ojson", "put", "$kind = typeof($t50)",
                                         answers], capture_output=True, text=True, check=True).stdout)
    values = []
    for r in records:
        if r["kind"] == "empty":
            values.append(None)
        elif r["kind"] in ("int", "float"):
            values.append(float(r["t50"]))
        else:
            return [f"Miller reads a t50 as {r['kind']}: {r.get('t50')!r}"]
    return values


def read_by_gnumeric(case, answers, work):
    environment = german_locale(work) if case.read.get("locale") == "de_DE" else {"LC_ALL": "C.UTF-8"}
    book = work / (answers.name + ".gnumeric")
    subprocess.run(["ssconvert", answers, book], env={**os.environ, **environment}, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xml = gzip.decompress(book.read_bytes()).decode()
    cells = re.findall(r'<gnm:Cell Row="(\d+)" Col="(\d+)" ValueType="(\d+)"[^>]*>([^<]*)', xml)
    last = max(int(c) for _, c, _, _ in cells)
    t50s = {int(row): (kind, text) for row, col, kind, text in cells if int(col) == last}
    values = []
    for row in range(1, max(int(r) for r, _, _, _ in cells) + 1):  # an empty cell is not in the book
        kind, text = t50s.get(row, ("40", None))
        if kind != "40":  # a number
            return [f"Gnumeric reads row {row + 1}'s t50 as value type {kind}: {text!r}"]
        values.append(None if text is None else float(text))
    return values


READERS = {"R": read_by_r, "pandas": read_by_pandas, "Miller": read_by_miller, "Gnumeric": read_by_gnumeric}


def main(program, runner):
    command = runner + [program]
    t50 = batch_t50s(command, CASES)

    def want(case):
        return [t50[(k, t)] if k is not None else None for _, k, t in case.rows]

    failures = check_answers(command, CASES, HERE, READERS, want)
    return verdict(failures, "every program reads every t50 back as the batch's T50")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
