"""The tables DuckDB, SQLite's shell, csvkit, SheetJS, Octave, numpy,
csv-stringify and papaparse write, one a layout, and what the batch must
answer to each; make_fixtures.py has the programs write them, and reads the
answers back with each of them; read_answers.py checks the batch's answers and
reads them back with the Debian ones (sqlite3, csvkit, Octave, numpy).

Each table holds ROWS (ID, kappa, tempt, notes) in order, as the program
meant them, or ROWS_WITH_NAN (Octave and numpy write a NaN as such). Its
lines, in order: H a header (answered "t50"), D the next row (its T50), X the
next row, whose kappa the batch cannot read (the --missing text)."""
import functools

import table_case

ROWS = [("S-001", 2, 10, "first run, fitted"), ("S-002", 0.5, 2.5, "the slow one"), ("S-003", -1, 1, ""),
        ("S-004", 1500, 1, "no half-time")]
ROWS_WITH_NAN = ROWS + [("S-005", None, 3, "")]

# The shared record, its rows these unless a case says otherwise.
Case = functools.partial(table_case.Case, rows=ROWS)

NO_HEADER = "the file has no header (its first row holds numbers)"

CASES = [
    # SQLite's shell: .mode csv with and without headers (an INTEGER PRIMARY KEY first), its default
    # .mode list (pipes), .mode tabs.
    Case("sqlite_csv_headers.csv", "sqlite3", "HDDDD"),
    Case("sqlite_csv.csv", "sqlite3", status=2, error=NO_HEADER),
    Case("sqlite_csv.csv", "sqlite3", "DDDD", options=["--kappa", "3", "--tempt", "4"]),
    Case("sqlite_list_headers.txt", "sqlite3", "HDDDD", separator="|"),
    Case("sqlite_list_headers.txt", "sqlite3", status=2, options=["--dialect", "comma"],
         error="the first row is one field, with '|' in it: 'n|ID|kappa|tempt|notes'; if '|' separates the fields, "
               "say so with --dialect pipe"),
    Case("sqlite_list.txt", "sqlite3", status=2, error="--kappa N --tempt M"),
    Case("sqlite_list.txt", "sqlite3", "DDDD", options=["--kappa", "3", "--tempt", "4"], separator="|"),
    Case("sqlite_tabs_headers.txt", "sqlite3", "HDDDD", separator="\t"),
    # DuckDB: COPY ... TO with its header, and HEADER false (an ID first).
    Case("duckdb.csv", "DuckDB", "HDDDD"),
    Case("duckdb_no_header.csv", "DuckDB", status=2, error="(here perhaps --kappa 2 --tempt 3)"),
    Case("duckdb_no_header.csv", "DuckDB", "DDDD", options=["--kappa", "2", "--tempt", "3"]),
    # csvkit: in2csv of SheetJS's workbook, csvformat to pipes.
    Case("in2csv.csv", "csvkit", "HDDDD"),
    Case("csvformat_pipe.txt", "csvkit", "HDDDD", separator="|", read={"delimiter": "|"}),
    # SheetJS: sheet_to_csv.
    Case("sheetjs.csv", "SheetJS", "HDDDD"),
    # Octave: csvwrite of [(1:n)' M] (a row number first), dlmwrite of M with a NaN row.
    Case("octave_csvwrite.csv", "Octave", status=2, error=NO_HEADER),
    Case("octave_csvwrite.csv", "Octave", "DDDD", options=["--kappa", "2", "--tempt", "3"]),
    Case("octave_dlmwrite.txt", "Octave", "DDDDX", status=1, separator="\t", rows=ROWS_WITH_NAN,
         error="column 1 (kappa): a text 'NaN'"),
    Case("octave_dlmwrite.txt", "Octave", "DDDDX", status=1, options=["--missing", "NaN"], separator="\t",
         rows=ROWS_WITH_NAN),
    # numpy: savetxt's header "# kappa,tempt", a nan row.
    Case("numpy_savetxt.csv", "numpy", "HDDDDX", status=1, rows=ROWS_WITH_NAN, error="a text 'nan'"),
    Case("numpy_savetxt.csv", "numpy", "HDDDDX", status=1, options=["--missing", "NaN"], rows=ROWS_WITH_NAN),
    # csv-stringify: no header by default (an ID first).
    Case("csv_stringify.csv", "csv-stringify", status=2, error=NO_HEADER),
    Case("csv_stringify.csv", "csv-stringify", "DDDD", options=["--kappa", "2", "--tempt", "3"]),
    # papaparse: escapeFormulae marks '-1 as text.
    Case("papaparse_escape_formulae.csv", "papaparse", "HDDXD", status=1, options=["--missing", "NA"],
         error="row 4, column 2 (kappa): a number kept as text (leading ') ''-1'"),
    # iconv: the table in Windows-1252, its header 'Kappa (µ)'.
    Case("iconv_windows1252.csv", "iconv", status=2, options=["--kappa", "Kappa (\u00b5)"],
         error="iconv -f WINDOWS-1252 -t UTF-8"),
]
