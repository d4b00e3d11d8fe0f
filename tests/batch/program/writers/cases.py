"""The tables R, pandas, Gnumeric and Miller write, one a layout, and what
the batch must answer to each; make_fixtures.py writes them with the programs
themselves, read_answers.py checks the batch's answers as they read them back.

Each table holds ROWS (ID, kappa, tempt) in this order, as the program meant
them. Its lines, in order: H a header (answered "t50"), L a leading row that
is not data (an empty t50), D the next row of ROWS (its T50), X the next row
of ROWS in a block without kappa (an empty t50), B a blank line (echoed)."""
import functools

import table_case

ROWS = [("S-001", 2, 10), ("S-002", 0.5, 2.5), ("S-003", -1, 1), ("S-004", 1500, 1)]
# Miller's records: a block with the columns in another order, and one without kappa.
MILLER_ROWS = ROWS[:3] + [("S-005", None, 3)] + ROWS[3:]

# The shared record, its rows these unless a case says otherwise.
Case = functools.partial(table_case.Case, rows=ROWS)

CASES = [
    # R: row names, a header one field shorter than its rows.
    Case("r_table_rownames_tab.txt", "R", "HDDDD", separator="\t",
         read={"call": 'read.table(FILE, header = TRUE, sep = "\\t")'}),
    Case("r_table_rownames_comma.csv", "R", "HDDDD",
         read={"call": 'read.table(FILE, header = TRUE, sep = ",")'}),
    # R: row names under an empty first header cell, names that are not kappa and tempt.
    Case("r_csv_rownames_k_tau.csv", "R", status=2, error="--kappa"),
    Case("r_csv_rownames_k_tau.csv", "R", "HDDDD", options=["--kappa", "k", "--tempt", "tau"],
         read={"call": "read.csv(FILE, row.names = 1)"}),
    Case("r_csv_utf16le.csv", "R", status=2, error="UTF-16"),
    Case("r_csv.csv", "R", "HDDDD", read={"call": "read.csv(FILE)"}),
    Case("r_csv2.csv", "R", "HDDDD", separator=";", decimal=",", read={"call": "read.csv2(FILE)"}),
    # pandas: the index, two header rows, semicolons with decimal points, decimal commas.
    Case("pandas_index.csv", "pandas", "HDDDD", read={"index_col": 0}),
    Case("pandas_multiindex.csv", "pandas", "LHDDDD", read={"index_col": 0, "header": [0, 1]}),
    Case("pandas_semicolon_point.csv", "pandas", "HDDDD", separator=";", read={"sep": ";"}),
    Case("pandas_decimal_comma.csv", "pandas", "HDDDD", decimal=",", read={"decimal": ","}),
    Case("pandas.csv", "pandas", "HDDDD"),
    # Gnumeric: English, German (quoted decimal commas), the minus sign U+2212.
    Case("gnumeric_en.csv", "Gnumeric", "HDDDD"),
    Case("gnumeric_de.csv", "Gnumeric", "HDDDD", decimal=",", read={"locale": "de_DE"}),
    Case("gnumeric_preserve_minus.csv", "Gnumeric", "HDDDD"),
    # Miller: new header blocks after blank lines, one without kappa; semicolons.
    # Miller reads its header blocks back in its format csvlite.
    Case("miller_blocks.csv", "Miller", "HDDBHDBHXBHD", status=1, rows=MILLER_ROWS, read={"format": "--icsvlite"}),
    Case("miller_semicolon.csv", "Miller", "HDDDD", separator=";", read={"ifs": "semicolon"}),
    Case("miller.csv", "Miller", "HDDDD"),
]
