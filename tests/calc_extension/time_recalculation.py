"""Times Calc's hard recalculation (Ctrl+Shift+F9) of 100,000 LINEXPT50
cells against 100,000 cells of a built-in function of the same shape (two
cells in, one number out: POWER), in one LibreOffice, and prints the ratio;
and the same rows in one array formula, and in one SUMPRODUCT entered as an
array formula. A benchmark, run by hand; other load on the machine moves its
figures.
    time_recalculation.py OXT [CELLS]
"""

import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calc_office  # noqa: E402

CELLS = 100_000
RUNS = 3
SEED = 29
FUNCTIONS = ("LINEXPT50", "POWER")
# How the rows are computed: a cell each, filled down; one array formula over
# them; one SUMPRODUCT over them, as an array formula.
FORMS = {
    "cells": "={f}(A{r};B{r})",
    "one array formula": "={f}(A1:A{n};B1:B{n})",
    "SUMPRODUCT as an array formula": "=SUMPRODUCT({f}(A1:A{n};B1:B{n}))",
}


def timed_recalculation(office, form, function, cells):
    """The median of RUNS hard recalculations of CELLS rows of FUNCTION in
    FORM, in s."""
    from com.sun.star.sheet.FillDirection import TO_BOTTOM
    rng = random.Random(SEED)
    document = office.new_sheet()
    try:
        sheet = document.Sheets.getByIndex(0)
        pairs = tuple((rng.uniform(0.5, 2), rng.uniform(0.5, 2)) for _ in range(cells))
        sheet.getCellRangeByPosition(0, 0, 1, cells - 1).setDataArray(pairs)
        formula = FORMS[form].format(f=function, r=1, n=cells)
        if form == "cells":
            # Filled down from the first cell, as a user fills a column: a
            # formula a cell set through the API takes minutes for 100,000.
            sheet.getCellByPosition(2, 0).setFormula(formula)
            sheet.getCellRangeByPosition(2, 0, 2, cells - 1).fillAuto(TO_BOTTOM, 1)
            last = sheet.getCellByPosition(2, cells - 1)
        elif form == "one array formula":
            sheet.getCellRangeByPosition(2, 0, 2, cells - 1).setArrayFormula(formula)
            last = sheet.getCellByPosition(2, cells - 1)
        else:
            sheet.getCellRangeByPosition(3, 0, 3, 0).setArrayFormula(formula)
            last = sheet.getCellByPosition(3, 0)
        seconds = []
        for _ in range(RUNS):
            start = time.perf_counter()
            document.calculateAll()
            seconds.append(time.perf_counter() - start)
        if last.getError():
            raise RuntimeError(f"{formula} gives an error")
        return statistics.median(seconds)
    finally:
        document.close(True)


def inside(work, oxt, cells):
    calc_office.set_up_profile(work, "profile")
    calc_office.unopkg(work, "profile", "add", "--suppress-license", oxt)
    office = calc_office.Office(work, "profile")
    try:
        times = {(form, f): timed_recalculation(office, form, f, cells) for form in FORMS for f in FUNCTIONS}
    finally:
        office.close()
    for form in FORMS:
        for f in FUNCTIONS:
            seconds = times[form, f]
            print(f"{cells} rows of {f}, {form}: {seconds:.3f} s a hard recalculation "
                  f"({seconds / cells * 1e6:.2f} µs a row, median of {RUNS})")
        print(f"  LINEXPT50 / POWER: {times[form, 'LINEXPT50'] / times[form, 'POWER']:.1f}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], os.path.join(sys.argv[2], sys.argv[3]), int(sys.argv[4])))
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        sys.exit(2)
    cells = int(sys.argv[2]) if len(sys.argv) == 3 else CELLS
    sys.exit(calc_office.run_as_plain_user(os.path.abspath(__file__), ["ext.oxt", str(cells)],
                                           {"ext.oxt": sys.argv[1]}))
