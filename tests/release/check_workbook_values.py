"""The check workbook in the release zip holds what the module computes, bit
for bit, in the cells and in the chart's caches, and shows it as a user
needs it: the verdict first, 15 digits, landscape pages, read-only
recommended. Reads the sheets' XML and runs the module again under Wine.
    check_workbook_values.py ZIP CASES CURVE_INPUTS HOST_DIR
CASES is the cases file, CURVE_INPUTS the program that prints the curve's
points, HOST_DIR the build with bin/kqa_batch.exe; WINEPREFIX set."""

import csv
import io
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

from xlsx_grid import cell_position, defined_names, drawing_parts, number_formats, read_sheets

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def bits(x: float) -> str:
    return struct.pack("<d", x).hex()


def same_bits(text: str, expected: float) -> bool:
    return bits(float(text)) == bits(expected)


def module_results(host_dir, rows):
    """The module's t50 for (kappa, tempt) rows, by the batch program under Wine."""
    with tempfile.TemporaryDirectory() as tmp:
        rows_file = f"{tmp}/rows.csv"
        with open(rows_file, "w") as f:
            f.write("kappa,tempt\n")
            f.writelines(f"{k!r},{t!r}\n" for k, t in rows)
        out = subprocess.run(["wine", f"{host_dir}/bin/kqa_batch.exe", "--csv", rows_file],
                             capture_output=True, text=True, check=True).stdout
    table = list(csv.reader(io.StringIO(out)))
    assert table[0] == ["kappa", "tempt", "t50"], table[0]
    assert len(table) == len(rows) + 1, (len(table), len(rows))
    return [float(r[2]) for r in table[1:]]


def expect_number(cells, ref, expected, what):
    cell = cells.get(ref)
    if cell is None or cell.kind != "n" or cell.formula is not None:
        fail(f"{ref}: {what} should be a plain number, is {cell}")
    elif not same_bits(cell.value, expected):
        fail(f"{ref}: {what} is {cell.value}, not {expected!r} (bits {bits(expected)})")


def expect_formula(cells, ref, formula, cached, what):
    cell = cells.get(ref)
    if cell is None or cell.formula != formula:
        fail(f"{ref}: {what} should be ={formula}, is {cell}")
    elif isinstance(cached, str):
        if cell.kind != "str" or cell.value != cached:
            fail(f"{ref}: {what} caches {cell.value!r}, not {cached!r}")
    elif cell.kind != "n" or not same_bits(cell.value, cached):
        fail(f"{ref}: {what} caches {cell.value}, not {cached!r} (bits {bits(cached)})")


def expect_text(cells, ref, text):
    cell = cells.get(ref)
    if cell is None or cell.kind != "s" or cell.value != text:
        fail(f"{ref}: should be the text {text!r}, is {cell}")


MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
CHART = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
DRAWING = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"

# Where the Check sheet's parts stand (rows from 1).
VERDICT, BITS, WARNING, HEADER, FIRST_CASE = "A1", "A2", "A3", 5, 6
# A column's width in pixels at 100 %, in the default font (7 px a character).
SCREEN_WIDTH = 1280


def column_pixels(sheet, first, last):
    """The width of columns first..last (from 1) in pixels."""
    widths = {}
    for col in sheet.xml.iter(MAIN + "col"):
        for c in range(int(col.get("min")), int(col.get("max")) + 1):
            widths[c] = float(col.get("width"))
    return sum(int(widths.get(c, 8.43) * 7 + 5) for c in range(first, last + 1))


def merged(sheet):
    return {m.get("ref") for m in sheet.xml.iter(MAIN + "mergeCell")}


def shown_digits(value: float, code: str) -> int:
    """The significant digits a fixed format 0.000... shows of value."""
    decimals = len(code) - 2 if code.startswith("0.") else 0
    text = f"{abs(value):.{decimals}f}".replace(".", "").lstrip("0")
    return len(text)


def check_sheet(sheet, formats, cases, results):
    cells = sheet.cells
    headers = ["kappa", "tempt", "LinExpT50 (live)", "module's result", "agrees to 1E-14?",
               "same bits?", "what the row shows"]
    for column, header in enumerate(headers):
        expect_text(cells, f"{'ABCDEFG'[column]}{HEADER}", header)
    last = FIRST_CASE + len(cases) - 1
    for i, ((kappa, tempt, shows), t50) in enumerate(zip(cases, results)):
        r = FIRST_CASE + i
        expect_number(cells, f"A{r}", kappa, "kappa")
        expect_number(cells, f"B{r}", tempt, "tempt")
        expect_formula(cells, f"C{r}", f"_xll.LinExpT50(A{r},B{r})", t50, "the live value")
        expect_number(cells, f"D{r}", t50, "the module's result")
        # C-D as the difference of what is left of each after taking D-D/2^20:
        # exact, and never a difference of nearly equal numbers, which
        # Excel and LibreOffice round to 0.
        near = f"(D{r}-D{r}/1048576)"
        difference = f"((C{r}-{near})-(D{r}-{near}))"
        expect_formula(cells, f"E{r}",
                       f"IF(AND(ISNUMBER(C{r}),ISNUMBER(D{r})),IF(ABS({difference})<=1E-14*ABS(D{r}),1,0),0)", 1.0,
                       "the agreement to 1E-14")
        expect_formula(cells, f"F{r}", f"IF(E{r}=1,IF({difference}=0,1,0),0)", 1.0,
                       "the agreement to the last bit")
        for ref in (f"E{r}", f"F{r}"):
            if ref in cells and formats[cells[ref].style] != '"yes";"yes";"no"':
                fail(f"{ref}: the format {formats[cells[ref].style]!r} does not say yes or no")
        expect_text(cells, f"G{r}", shows)
        # 15 significant digits, Excel's most, in a fixed format: results that
        # differ in the 15th digit look different.
        for ref in (f"C{r}", f"D{r}"):
            if ref not in cells:
                continue
            code = formats[cells[ref].style]
            if t50 == 0:
                good = code == "General"
            else:
                good = re.fullmatch(r"0(\.0+)?", code) and shown_digits(t50, code) == 15
            if not good:
                fail(f"{ref}: the format {code!r} does not show {t50!r} to 15 digits")

    # The verdict and the count of same bits first, across the table, above
    # the frozen pane. (What they say for other numbers: check_verdict_libreoffice.py.)
    n = len(cases)
    agreeing, same = f"SUM(E{FIRST_CASE}:E{last})", f"SUM(F{FIRST_CASE}:F{last})"
    # Saved, they claim nothing: Protected View and LibreOffice's default show
    # them before anything is calculated. Only a calculation may say "agree".
    verdict = cells.get(VERDICT)
    if verdict is None or verdict.kind != "str" or not verdict.value.startswith("Not checked yet") or \
            "Ctrl+Alt+F9" not in verdict.value or "Ctrl+Shift+F9" not in verdict.value:
        fail(f"{VERDICT}: the saved verdict should say that the check has not run and how to run it "
             f"(Excel: Ctrl+Alt+F9, Calc: Ctrl+Shift+F9), is {verdict}")
    elif not verdict.formula.startswith(f'IF({agreeing}={n},"All rows agree: ') or \
            f'"FAILED: "&({n}-{agreeing})&" of {n} rows give another result' not in verdict.formula:
        fail(f"{VERDICT}: the verdict does not judge by column E: {verdict.formula}")
    bits = cells.get(BITS)
    if bits is None or bits.kind != "str" or not bits.value.startswith("No row compared yet"):
        fail(f"{BITS}: the saved count of same bits should say that no row was compared, is {bits}")
    elif not bits.formula.startswith(f'{same}&" of {n} rows agree to the last bit"&IF(AND({agreeing}={n},{same}<{n}),') or \
            "another processor's exp or another build of the module" not in bits.formula:
        fail(f"{BITS}: the count of same bits does not count column F or name the cause: {bits.formula}")
    for ref, cell in cells.items():
        if cell.kind == "str" and re.search(r"\bagree\b", cell.value or ""):
            fail(f"{ref}: the saved text {cell.value!r} claims agreement before any calculation")
    warning = cells.get(WARNING)
    if warning is None or "rounds the stored results" not in warning.value:
        fail(f"{WARNING}: no warning against saving from another program: {warning}")
    for row in (1, 2, 3):
        if f"A{row}:G{row}" not in merged(sheet):
            fail(f"row {row}: not merged across the table A:G")
    width = column_pixels(sheet, 1, 7)
    if width > SCREEN_WIDTH - 100:  # less the row numbers and the scroll bar
        fail(f"the verdict's block is {width} px wide, more than a {SCREEN_WIDTH} px screen shows")
    if sheet.frozen_rows != HEADER:
        fail(f"Check: {sheet.frozen_rows} rows frozen, not the verdict and the header ({HEADER})")
    for ref in cells:
        column, row = ref[0], int(ref[1:])
        if column in "BCDEFG" and row > last and cells[ref].kind != "blank":
            fail(f"{ref}: a cell beside the notes")


def page_setup(package, sheets):
    """Landscape; the Check table one page wide; the chart on a page of its own."""
    names = defined_names(package)
    for index, sheet in enumerate(sheets):
        setup = sheet.xml.find(MAIN + "pageSetup")
        fit = sheet.xml.find(f"{MAIN}sheetPr/{MAIN}pageSetUpPr")
        if setup is None or setup.get("orientation") != "landscape":
            fail(f"{sheet.name}: not landscape")
        if fit is None or fit.get("fitToPage") != "1":
            fail(f"{sheet.name}: not fitted to pages")
        if setup is not None and setup.get("fitToWidth", "1") != "1":
            fail(f"{sheet.name}: not one page wide")
        tall = setup.get("fitToHeight", "1") if setup is not None else None
        if tall != ("0" if sheet.name == "Check" else "1"):
            fail(f"{sheet.name}: fitted to {tall} pages tall")
        area = names.get(("_xlnm.Print_Area", index))
        if not area:
            fail(f"{sheet.name}: no print area")
            continue
        match = re.fullmatch(rf"{sheet.name}!\$([A-Z])\$(\d+):\$([A-Z])\$(\d+)", area)
        if not match:
            fail(f"{sheet.name}: print area {area}")
            continue
        first, last = cell_position(match[1] + match[2]), cell_position(match[3] + match[4])
        if sheet.name == "Check":
            if (first, last[1]) != ((0, 0), 6) or last[0] < max(cell_position(r)[0] for r in sheet.cells):
                fail(f"Check: print area {area}, not the whole sheet A:G")
            if names.get(("_xlnm.Print_Titles", index)) != f"Check!${HEADER}:${HEADER}":
                fail("Check: the header row does not repeat on every page")
        else:
            for drawing, _ in drawing_parts(package, sheet):
                for anchor in drawing.iter(DRAWING + "twoCellAnchor"):
                    top = (int(anchor.find(f"{DRAWING}from/{DRAWING}row").text),
                           int(anchor.find(f"{DRAWING}from/{DRAWING}col").text))
                    to = anchor.find(DRAWING + "to")
                    bottom = (int(to.find(DRAWING + "row").text), int(to.find(DRAWING + "col").text)
                              - (to.find(DRAWING + "colOff").text == "0"))
                    if not (first[0] <= top[0] and first[1] <= top[1] and
                            bottom[0] <= last[0] and bottom[1] <= last[1]):
                        fail(f"Curve: the chart ({top} to {bottom}) leaves the print area {area}")
            if first[1] <= 1:
                fail(f"Curve: the print area {area} takes in the columns of points")


def chart_series(chart):
    """[(name, x range, y range, x cache, y cache)] with the caches as texts."""
    found = []
    for ser in chart.iter(CHART + "ser"):
        name = ser.find(f"{CHART}tx/{CHART}v")
        ranges, caches = [], []
        for axis in ("xVal", "yVal"):
            ref = ser.find(f"{CHART}{axis}/{CHART}numRef")
            ranges.append(ref.find(CHART + "f").text)
            cache = ref.find(CHART + "numCache")
            points = {int(p.get("idx")): p.find(CHART + "v").text for p in cache.iter(CHART + "pt")}
            count = int(cache.find(CHART + "ptCount").get("val"))
            caches.append([points.get(i) for i in range(count)])
        found.append((name.text if name is not None else None, *ranges, *caches))
    return found


def axes(chart):
    """{position: the axis element} for the plot's two value axes."""
    return {a.find(CHART + "axPos").get("val"): a for a in chart.iter(CHART + "valAx")}


def curve_sheet(package, sheet, kappas, results):
    cells = sheet.cells
    expect_text(cells, "A1", "kappa")
    expect_text(cells, "B1", "T50/tempt")
    expect_number(cells, "E1", 1.0, "tempt")
    for i, (kappa, t50) in enumerate(zip(kappas, results)):
        r = i + 2
        expect_number(cells, f"A{r}", kappa, "kappa")
        expect_formula(cells, f"B{r}", f"_xll.LinExpT50(A{r},$E$1)/$E$1", t50, "T50/tempt")
    charts = drawing_parts(package, sheet)
    if len(charts) != 1 or charts[0][1].find(f"{CHART}chart/{CHART}plotArea/{CHART}scatterChart") is None:
        fail("Curve: one scatter chart expected")
        return
    chart = charts[0][1]

    # The series: the parts of the curve in order, together every point once,
    # each caching its cells' values bit for bit.
    parts = [("a half-time inside the interval", lambda y: y not in (0.0, 10.0)),
             ("exactly 10·tempt, the end of the interval", lambda y: y == 10.0),
             ("exactly 0, its other end", lambda y: y == 0.0)]
    series = chart_series(chart)
    if [s[0] for s in series] != [name for name, _ in parts]:
        fail(f"Curve: the series {[s[0] for s in series]}, not {[name for name, _ in parts]}")
        return
    row = 2
    for (name, part), (_, xs, ys, x_cache, y_cache) in zip(parts, series):
        first, end = row, row + len(x_cache) - 1
        if (xs, ys) != (f"Curve!$A${first}:$A${end}", f"Curve!$B${first}:$B${end}"):
            fail(f"{name}: ranges {xs}, {ys}, not rows {first} to {end}")
        if len(x_cache) != len(y_cache) or not x_cache:
            fail(f"{name}: {len(x_cache)} x and {len(y_cache)} y values cached")
        for r, x, y in zip(range(first, end + 1), x_cache, y_cache):
            a, b = cells.get(f"A{r}"), cells.get(f"B{r}")
            if a is None or b is None or x is None or y is None or \
                    bits(float(x)) != bits(float(a.value)) or bits(float(y)) != bits(float(b.value)):
                fail(f"{name}: row {r} caches ({x}, {y}), the cells hold "
                     f"({a and a.value}, {b and b.value})")
                break
            if not part(float(y)):
                fail(f"{name}: row {r} holds {y}, which belongs to another part")
                break
        row = end + 1
    if row != len(kappas) + 2:
        fail(f"Curve: the series end at row {row - 1}, the points at row {len(kappas) + 1}")

    # The value axis at the lowest kappa, the kappa axis at the bottom.
    plot = axes(chart)
    kappa_axis, value_axis = plot.get("b"), plot.get("l")
    if kappa_axis is None or value_axis is None:
        fail(f"Curve: axes at {sorted(plot)}, not bottom and left")
        return
    kappa_min = kappa_axis.find(f"{CHART}scaling/{CHART}min")
    if kappa_min is None or float(kappa_min.get("val")) != min(kappas):
        fail(f"Curve: the kappa axis does not start at the lowest kappa {min(kappas)}")
    for axis, what in ((value_axis, "the value axis"), (kappa_axis, "the kappa axis")):
        crosses = axis.find(CHART + "crosses")
        if crosses is None or crosses.get("val") != "min":
            fail(f"Curve: {what} does not cross the other at its minimum: "
                 f"{crosses.get('val') if crosses is not None else None}")


def main(zip_path, cases_path, curve_inputs, host_dir):
    with open(cases_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    cases = []
    for line in lines[1:]:
        kappa, tempt, shows = line.split(",", 2)
        cases.append((float(kappa), float(tempt), shows))
    points = subprocess.run([curve_inputs], capture_output=True, text=True,
                            check=True).stdout.splitlines()[1:]
    curve = [tuple(float(x) for x in p.split(",")) for p in points]

    check_results = module_results(host_dir, [(k, t) for k, t, _ in cases])
    curve_results = module_results(host_dir, curve)

    with zipfile.ZipFile(zip_path) as release:
        workbook = io.BytesIO(release.read("KQATessarolind-check.xlsx"))
    with zipfile.ZipFile(workbook) as package:
        sheets = read_sheets(package)
        if [s.name for s in sheets] != ["Check", "Curve"]:
            fail(f"sheets {[s.name for s in sheets]}, not Check and Curve")
            return
        if sheets[1].frozen_rows != 1:
            fail("Curve: the header row is not frozen")
        check_sheet(sheets[0], number_formats(package), cases, check_results)
        curve_sheet(package, sheets[1], [k for k, _ in curve], curve_results)
        page_setup(package, sheets)
        sharing = ET.fromstring(package.read("xl/workbook.xml")).find(MAIN + "fileSharing")
        if sharing is None or sharing.get("readOnlyRecommended") != "1":
            fail("the workbook is not marked read-only recommended")
    print(f"checked {len(cases)} cases and {len(curve)} curve points against the module")


if __name__ == "__main__":
    main(*sys.argv[1:])
    sys.exit(1 if failures else 0)
