#!/usr/bin/python3
"""Has SQLite's shell, DuckDB, csvkit, SheetJS, Octave, numpy, csv-stringify,
papaparse and iconv write the tables of cases.py, writes the batch's answers
to them beside them, built from the rows as each program meant them (the
T50s from the program's pairs mode), and reads those answers back with the
npm programs (DuckDB, SheetJS, papaparse), which the tests do not install:
make_fixtures.py NATIVE_PROGRAM NODE_MODULES [OUTPUT_DIR]. NODE_MODULES holds
@duckdb/node-api, xlsx, csv-stringify and papaparse (npm install them into a
folder outside the project)."""
import json
import os
import pathlib
import subprocess
import sys

import numpy

HERE = pathlib.Path(__file__).resolve().parent
sys.path.append(str(HERE.parent))  # the tables' shared code
from table_case import pairs_t50, t50_field  # noqa: E402
from tool_cases import CASES, ROWS, ROWS_WITH_NAN  # noqa: E402


SQLITE = "CREATE TABLE lab(n INTEGER PRIMARY KEY, ID TEXT, kappa REAL, tempt REAL, notes TEXT);\n" + "".join(
    f"INSERT INTO lab(ID, kappa, tempt, notes) VALUES ('{i}', {k}, {t}, '{n}');\n" for i, k, t, n in ROWS)

OCTAVE = """M = [2 10; 0.5 2.5; -1 1; 1500 1];
csvwrite('octave_csvwrite.csv', [(1:4)' M]);
dlmwrite('octave_dlmwrite.txt', [M; NaN 3], '\\t');
"""

NODE = r"""
const fs = require('fs');
const { DuckDBInstance } = require('@duckdb/node-api');
const XLSX = require('xlsx');
const { stringify } = require('csv-stringify/sync');
const Papa = require('papaparse');
const rows = JSON.parse(process.argv[1]);
const header = ['ID', 'kappa', 'tempt', 'notes'];
(async () => {
  const db = await (await DuckDBInstance.create(':memory:')).connect();
  const values = rows.map(([i, k, t, n]) => `('${i}', ${k}::DOUBLE, ${t}::DOUBLE, '${n}')`).join(', ');
  await db.run(`CREATE TABLE lab AS SELECT * FROM (VALUES ${values}) v(ID, kappa, tempt, notes)`);
  await db.run("COPY lab TO 'duckdb.csv'");
  await db.run("COPY lab TO 'duckdb_no_header.csv' (HEADER false)");
  const sheet = XLSX.utils.aoa_to_sheet([header, ...rows]);
  fs.writeFileSync('sheetjs.csv', XLSX.utils.sheet_to_csv(sheet) + '\n');
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, 'lab');
  XLSX.writeFile(book, process.argv[2]);
  fs.writeFileSync('csv_stringify.csv', stringify(rows));
  // As papaparse writes a table it read as text: escapeFormulae marks the '-1'.
  const texts = rows.map((r) => Object.fromEntries(header.map((h, c) => [h, String(r[c])])));
  fs.writeFileSync('papaparse_escape_formulae.csv', Papa.unparse(texts, { escapeFormulae: true }) + '\n');
})();
"""

# Reads answers back: argv[2] a JSON list of [file, separator, has header]; prints
# for each, per program, the t50 column as numbers (null where missing) or an error.
NODE_READ = r"""
const fs = require('fs');
const { DuckDBInstance } = require('@duckdb/node-api');
const XLSX = require('xlsx');
const Papa = require('papaparse');
(async () => {
  const db = await (await DuckDBInstance.create(':memory:')).connect();
  const out = [];
  for (const [file, sep, header] of JSON.parse(process.argv[1])) {
    let duck;
    try {
      const rel = await db.runAndReadAll(`SELECT * FROM read_csv('${file}', delim = '${sep === '\t' ? '\\t' : sep}',
        header = ${header}, nullstr = ['', 'NA', 'NaN'], sample_size = -1, quote = '"', escape = '"')`);
      const cols = rel.columnNames(), types = rel.columnTypes();
      const last = cols.length - 1;
      duck = String(types[last]) === 'DOUBLE' ? rel.getRows().map((r) => r[last]) : 'DuckDB reads t50 as ' + types[last];
    } catch (e) { duck = 'DuckDB: ' + e.message; }
    const book = XLSX.read(fs.readFileSync(file, 'utf8'), { type: 'string', FS: sep, raw: false });
    const aoa = XLSX.utils.sheet_to_json(book.Sheets[book.SheetNames[0]], { header: 1, blankrows: true, defval: null });
    const sheet = aoa.slice(header ? 1 : 0).map((r) => { const v = r[r.length - 1]; return v === 'NA' || v === 'NaN' ? null : v; });
    const parsed = Papa.parse(fs.readFileSync(file, 'utf8'), { delimiter: sep, dynamicTyping: true, skipEmptyLines: true });
    const papa = parsed.data.slice(header ? 1 : 0).map((r) => { const v = r[r.length - 1]; return v === '' || v === 'NA' || v === 'NaN' ? null : v; });
    out.push({ file, DuckDB: duck, SheetJS: sheet, papaparse: papa });
  }
  console.log(JSON.stringify(out));
})();
"""


def write_all(out, node_modules):
    environment = {**os.environ, "NODE_PATH": str(node_modules)}
    with open(out / "lab.sql", "w") as f:
        f.write(SQLITE)
    db = out / "lab.db"
    db.unlink(missing_ok=True)
    subprocess.run(["sqlite3", db, ".read lab.sql"], cwd=out, check=True)
    for name, mode in [("sqlite_csv_headers.csv", ["-csv", "-header"]), ("sqlite_csv.csv", ["-csv"]),
                       ("sqlite_list_headers.txt", ["-header"]), ("sqlite_list.txt", []),
                       ("sqlite_tabs_headers.txt", ["-tabs", "-header"])]:
        with open(out / name, "wb") as f:
            subprocess.run(["sqlite3"] + mode + [db, "SELECT * FROM lab"], stdout=f, check=True)
    db.unlink()
    (out / "lab.sql").unlink()
    book = out / "lab.xlsx"
    subprocess.run(["node", "-e", NODE, json.dumps([list(r) for r in ROWS]), book], cwd=out, env=environment,
                   check=True)
    with open(out / "in2csv.csv", "wb") as f:
        subprocess.run(["in2csv", book], stdout=f, check=True)
    book.unlink()
    with open(out / "csvformat_pipe.txt", "wb") as f:
        subprocess.run(["csvformat", "-D", "|", out / "in2csv.csv"], stdout=f, check=True)
    subprocess.run(["octave-cli", "--no-gui", "--eval", OCTAVE], cwd=out, check=True, stdout=subprocess.DEVNULL)
    numpy.savetxt(out / "numpy_savetxt.csv", [[k if k is not None else numpy.nan, t] for _, k, t, _ in ROWS_WITH_NAN],
                  delimiter=",", header="kappa,tempt")
    utf8 = "ID,Kappa (\u00b5),tempt\n" + "".join(f"{i},{k},{t}\n" for i, k, t, _ in ROWS)
    (out / "iconv_windows1252.csv").write_bytes(
        subprocess.run(["iconv", "-f", "UTF-8", "-t", "WINDOWS-1252"], input=utf8.encode(), capture_output=True,
                       check=True).stdout)


def expected(case, fixture, t50s):
    """Each line echoed, with its t50 field after the separator."""
    lines = fixture.read_bytes().split(b"\n")
    assert lines[-1] == b"" and len(lines) - 1 == len(case.lines), f"{case.name}: lines not as {case.lines}"
    values, out = iter(t50s), []
    for line, role in zip(lines, case.lines):
        line = line.rstrip(b"\r")
        field = "t50" if role == "H" else t50_field(next(values), case) if role == "D" else case.missing
        out.append(line + case.separator.encode() + field.encode())
    return b"".join(l + b"\n" for l in out)


def read_back(out, node_modules, want):
    """The answers as DuckDB, SheetJS and papaparse read them: failures, as texts."""
    answered = [c for c in CASES if c.status != 2]
    files = [[str(out / c.expected), c.separator, "H" in c.lines] for c in answered]
    read = json.loads(subprocess.run(["node", "-e", NODE_READ, json.dumps(files)], env={
        **os.environ, "NODE_PATH": str(node_modules)}, capture_output=True, text=True, check=True).stdout)
    failures = []
    for case, got in zip(answered, read):
        expected_values = [want[(k, t)] if k is not None and role == "D" else None
                           for (_, k, t, _), role in zip(case.rows, case.lines.replace("H", ""))]
        for program in ("DuckDB", "SheetJS", "papaparse"):
            if got[program] != expected_values:
                failures.append(f"{case.expected}: {program} reads {got[program]}, not {expected_values}")
    return failures


def main(program, node_modules, out):
    out.mkdir(parents=True, exist_ok=True)
    write_all(out, node_modules)
    pairs = [r for r in ROWS_WITH_NAN if r[1] is not None]
    t50 = dict(zip([(k, t) for _, k, t, _ in pairs], pairs_t50([program], pairs)))
    for case in CASES:
        if case.status != 2:
            rows = [r for r, role in zip(case.rows, case.lines.replace("H", "")) if role == "D"]
            (out / case.expected).write_bytes(expected(case, out / case.name, [t50[(k, t)] for _, k, t, _ in rows]))
    failures = read_back(out, node_modules, {k: float(v) for k, v in t50.items()})
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else HERE))
