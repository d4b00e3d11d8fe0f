"""LibreOffice Calc reads the check workbook in the release zip as it was
written: its texts, its plain numbers and its formulas.
    check_libreoffice.py SOFFICE ZIP WORK_DIR
LibreOffice does not know LinExpT50. It keeps a formula's add-in prefix
"_xll." and writes the unknown name in small letters. By default it keeps the
cached values of an .xlsx and calculates nothing on load: they must read as
written (to LibreOffice's 15 digits). Made to recalculate, it turns every
LinExpT50 cell and every cell that depends on one into #NAME?. So this reads
the workbook both ways; texts, plain numbers and every formula's text must
read as written in both (a number in a formula may be spelled another way).
The cached values' bits are held against the module by
check_workbook_values.py; check_verdict_libreoffice.py recalculates the
verdict with numbers of its choosing."""

import csv
import decimal
import os
import pathlib
import re
import shutil
import subprocess
import sys
import zipfile

from xlsx_grid import cell_position, read_sheets

# LibreOffice's settings: recalculate an .xlsx on load never (its default) or always.
RECALC_MODES = {"never": 1, "always": 0}
PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>{mode}</value></prop></item>
</oor:items>
"""
# CSV: comma, double quote, UTF-8, from line 1; values unformatted or formulas; all sheets.
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,{formulas},false,-1"

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def convert(soffice, workbook, work, mode, formulas):
    """LibreOffice's CSV of every sheet: {sheet name: rows}."""
    out = os.path.join(work, f"{mode}-{'formulas' if formulas else 'values'}")
    profile = os.path.join(work, f"profile-{mode}")
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    with open(os.path.join(user, "registrymodifications.xcu"), "w") as f:
        f.write(PROFILE.format(mode=RECALC_MODES[mode]))
    subprocess.run([soffice, "-env:UserInstallation=" + pathlib.Path(profile).as_uri(), "--headless",
                    "--convert-to", CSV_FILTER.format(formulas=str(formulas).lower()),
                    "--outdir", out, workbook],
                   check=True, capture_output=True, timeout=300)
    stem = os.path.splitext(os.path.basename(workbook))[0]
    tables = {}
    for name in os.listdir(out):
        sheet = name[len(stem) + 1:-len(".csv")]
        with open(os.path.join(out, name), encoding="utf-8", newline="") as f:
            tables[sheet] = list(csv.reader(f))
    return tables


def at(table, row, column):
    if row < len(table) and column < len(table[row]):
        return table[row][column]
    return ""


def fifteen_digits(text: str):
    """A number as LibreOffice may write it, rounded to 15 significant digits:
    from its exact value, or (as LibreOffice does) half up from its shortest
    decimal form, which can differ in the last digit."""
    x = float(text)
    shortest = decimal.Decimal(repr(x))
    if shortest == 0:
        return {0.0}
    exponent = shortest.adjusted() - 14
    half_up = shortest.quantize(decimal.Decimal(1).scaleb(exponent), decimal.ROUND_HALF_UP)
    return {float(f"{x:.15g}"), float(half_up)}


def shows_number(shown: str, written: str) -> bool:
    try:
        return float(shown) in fifteen_digits(written)
    except ValueError:
        return False


# A number in a formula, not the row of a cell reference.
NUMBER_IN_FORMULA = re.compile(r"(?<![A-Za-z0-9.$])[0-9]+(\.[0-9]+)?(E[-+]?[0-9]+)?")


def spelled_alike(formula: str) -> str:
    """The formula with every number spelled one way: LibreOffice writes 1E-14
    as 0.00000000000001, the same number."""
    return NUMBER_IN_FORMULA.sub(lambda m: repr(float(m.group(0))), formula)


def compare(sheet, values, formulas, mode):
    for ref, cell in sheet.cells.items():
        row, column = cell_position(ref)
        shown, formula = at(values, row, column), at(formulas, row, column)
        where = f"{mode}: {sheet.name}!{ref}"
        if cell.formula is not None:
            # The add-in prefix stays; the unknown function's name comes back
            # in small letters.
            expected = "=" + cell.formula.replace("_xll.LinExpT50(", "_xll.linexpt50(")
            if spelled_alike(formula) != spelled_alike(expected):
                fail(f"{where}: formula {formula!r}, written {expected!r}")
            if mode == "never" and cell.kind == "n" and not shows_number(shown, cell.value):
                fail(f"{where}: the cached value {cell.value} reads {shown!r}")
            if mode == "never" and cell.kind == "str" and shown != cell.value:
                fail(f"{where}: the cached text {cell.value!r} reads {shown!r}")
            if mode == "always" and "_xll.LinExpT50(" in cell.formula and shown != "#NAME?":
                fail(f"{where}: recalculated without the add-in, reads {shown!r}")
        elif cell.kind == "s":
            if shown != cell.value or formula != cell.value:
                fail(f"{where}: text {shown!r}, written {cell.value!r}")
        elif cell.kind == "n":
            if not shows_number(shown, cell.value) or not shows_number(formula, shown):
                fail(f"{where}: number {shown!r}, written {cell.value}")
        elif cell.kind == "blank" and (shown or formula):
            fail(f"{where}: {shown!r} where a blank was written")
    written = {cell_position(ref) for ref in sheet.cells}
    for row, line in enumerate(values):
        for column, text in enumerate(line):
            if text and (row, column) not in written:
                fail(f"{mode}: {sheet.name} row {row + 1} column {column + 1}: {text!r}"
                     " where nothing was written")


def main(soffice, zip_path, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    workbook = os.path.join(work, "KQATessarolind-check.xlsx")
    with zipfile.ZipFile(zip_path) as release, open(workbook, "wb") as f:
        f.write(release.read("KQATessarolind-check.xlsx"))
    with zipfile.ZipFile(workbook) as package:
        sheets = read_sheets(package)
    for mode in RECALC_MODES:
        values = convert(soffice, workbook, work, mode, False)
        formulas = convert(soffice, workbook, work, mode, True)
        if sorted(values) != sorted(s.name for s in sheets):
            fail(f"{mode}: LibreOffice read the sheets {sorted(values)}")
            continue
        for sheet in sheets:
            compare(sheet, values[sheet.name], formulas[sheet.name], mode)
        check = values["Check"]
        print(f"recalculation {mode}: Check!C6 (LinExpT50) reads {at(check, 5, 2)!r},"
              f" the verdict {at(check, 0, 0)!r}, the bits {at(check, 1, 0)!r}")
    cells = sum(len(s.cells) for s in sheets)
    print(f"LibreOffice read {cells} cells as written, in both recalculation modes")


if __name__ == "__main__":
    main(*sys.argv[1:])
    sys.exit(1 if failures else 0)
