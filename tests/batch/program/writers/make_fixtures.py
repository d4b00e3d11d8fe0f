#!/usr/bin/python3
"""Has R, pandas, Gnumeric's ssconvert and Miller write the tables of cases.py,
and writes the batch's answers to them beside them, built from the rows as
each program meant them, not from the batch's reading of the file:
make_fixtures.py NATIVE_PROGRAM [OUTPUT_DIR]. The T50s come from the
program's pairs mode. German Gnumeric needs a de_DE locale: it is made in a
directory of its own (the package locales has its sources)."""
import gzip
import os
import pathlib
import subprocess
import sys
import tempfile

import pandas

HERE = pathlib.Path(__file__).resolve().parent
sys.path.append(str(HERE.parent))  # the tables' shared code
from cases import CASES, ROWS, MILLER_ROWS  # noqa: E402
from table_case import pairs_t50, t50_field  # noqa: E402

R_SCRIPT = """
d <- data.frame(ID = c("S-001", "S-002", "S-003", "S-004"), kappa = c(2, 0.5, -1, 1500), tempt = c(10, 2.5, 1, 1))
write.table(d[c("kappa", "tempt")], "r_table_rownames_tab.txt", sep = "\\t")
write.table(d, "r_table_rownames_comma.csv", sep = ",")
write.csv(data.frame(k = d$kappa, tau = d$tempt), "r_csv_rownames_k_tau.csv")
write.csv(d, "r_csv_utf16le.csv", row.names = FALSE, fileEncoding = "UTF-16LE")
write.csv(d, "r_csv.csv", row.names = FALSE)
write.csv2(d, "r_csv2.csv", row.names = FALSE)
"""


def write_pandas(out):
    d = pandas.DataFrame({"ID": [r[0] for r in ROWS], "kappa": [r[1] for r in ROWS], "tempt": [r[2] for r in ROWS]})
    d[["kappa", "tempt"]].to_csv(out / "pandas_index.csv")
    fit = d[["kappa", "tempt"]].copy()
    fit.columns = pandas.MultiIndex.from_tuples([("fit", "kappa"), ("fit", "tempt")])
    fit.to_csv(out / "pandas_multiindex.csv")
    d.to_csv(out / "pandas_semicolon_point.csv", sep=";", index=False)
    d.to_csv(out / "pandas_decimal_comma.csv", decimal=",", index=False)
    d.to_csv(out / "pandas.csv", index=False)


def write_gnumeric(out, work):
    sheet = work / "sheet.csv"
    sheet.write_text("ID,kappa,tempt\n" + "".join(f"{i},{k},{t}\n" for i, k, t in ROWS))
    book = work / "sheet.gnumeric"
    c = {"LC_ALL": "C.UTF-8"}
    run(["ssconvert", sheet, book], c)
    run(["ssconvert", book, out / "gnumeric_en.csv"], c)
    # The format "preserve" writes cells as shown, with the minus sign U+2212;
    # S-002's kappa in a scientific format shows it in an exponent too.
    scientific = work / "scientific.gnumeric"
    scientific.write_bytes(gzip.compress(gzip.decompress(book.read_bytes()).replace(
        b'<gnm:Cell Row="2" Col="1" ValueType="40">', b'<gnm:Cell Row="2" Col="1" ValueType="40" ValueFormat="0.000E+00">')))
    run(["ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve", scientific,
         out / "gnumeric_preserve_minus.csv"], c)
    run(["ssconvert", book, out / "gnumeric_de.csv"], german_locale(work))


def write_miller(out, work):
    records = work / "records.json"
    with open(records, "w") as f:
        for i, k, t in MILLER_ROWS:
            if i == "S-003":
                f.write(f'{{"ID": "{i}", "tempt": {t}, "kappa": {k}}}\n')   # another order
            elif k is None:
                f.write(f'{{"ID": "{i}", "tempt": {t}, "dose": 7}}\n')      # no kappa
            else:
                f.write(f'{{"ID": "{i}", "kappa": {k}, "tempt": {t}}}\n')
    # CSV-lite: a new header block where the keys change, as 6.6's CSV writer
    # made it too; 6.13's (Debian 13) refuses the change.
    with open(out / "miller_blocks.csv", "wb") as f:
        subprocess.run(["mlr", "--ijson", "--ocsvlite", "cat", records], stdout=f, check=True)
    plain = work / "plain.json"
    plain.write_text("".join(f'{{"ID": "{i}", "kappa": {k}, "tempt": {t}}}\n' for i, k, t in ROWS))
    with open(out / "miller_semicolon.csv", "wb") as f:
        subprocess.run(["mlr", "--ijson", "--ocsv", "--ofs", "semicolon", "cat", plain], stdout=f, check=True)
    with open(out / "miller.csv", "wb") as f:
        subprocess.run(["mlr", "--ijson", "--ocsv", "cat", plain], stdout=f, check=True)


def german_locale(work):
    """The environment of a program run in de_DE, from a locale made in work."""
    locales = work / "locales"
    if not (locales / "de_DE.UTF-8").exists():
        locales.mkdir(exist_ok=True)
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", locales / "de_DE.UTF-8"], check=True)
    return {"LOCPATH": str(locales), "LC_ALL": "de_DE.UTF-8"}


def run(command, environment):
    subprocess.run(command, env={**os.environ, **environment}, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def expected(case, fixture, t50s):
    """Each line echoed, with its t50 field after the separator."""
    lines = fixture.read_bytes().split(b"\n")
    assert lines[-1] == b"" and len(lines) - 1 == len(case.lines), f"{case.name}: lines not as {case.lines}"
    out, rows = [], iter(case.rows)
    values = iter(t50s)
    for line, role in zip(lines, case.lines):
        field = {"H": "t50", "L": "", "B": None}.get(role)
        if role in "DX":
            _, kappa, _ = next(rows)
            field = t50_field(next(values), case) if role == "D" and kappa is not None else ""
        out.append(line if field is None else line + case.separator.encode() + field.encode())
    return b"".join(l + b"\n" for l in out)


def main(program, out):
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        subprocess.run(["Rscript", "-e", R_SCRIPT], cwd=out, check=True)
        write_pandas(out)
        write_gnumeric(out, work)
        write_miller(out, work)
    for case in CASES:
        if case.status != 2:
            (out / case.expected).write_bytes(expected(case, out / case.name, pairs_t50([program], case.rows)))


if __name__ == "__main__":
    main(sys.argv[1], pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else HERE)
