"""The check workbook in the release zip holds what the module computes, bit
for bit: reads the sheets' XML and runs the module again under Wine.
    check_workbook_values.py ZIP CASES CURVE_INPUTS HOST_DIR
CASES is the cases file, CURVE_INPUTS the program that prints the curve's
points, HOST_DIR the build with bin/kqa_host.exe; WINEPREFIX set."""

import csv
import io
import struct
import subprocess
import sys
import tempfile
import zipfile

from xlsx_grid import drawing_parts, read_sheets

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def bits(x: float) -> str:
    return struct.pack("<d", x).hex()


def same_bits(text: str, expected: float) -> bool:
    return bits(float(text)) == bits(expected)


def module_results(host_dir, rows):
    """The module's t50 for (kappa, tempt) rows, by the host program under Wine."""
    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
        f.write("kappa,tempt\n")
        f.writelines(f"{k!r},{t!r}\n" for k, t in rows)
    out = subprocess.run(["wine", f"{host_dir}/bin/kqa_host.exe", "--csv", f.name],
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


def check_sheet(cells, cases, results):
    headers = ["kappa", "tempt", "LinExpT50 (live)", "module's result", "equal?",
               "what the row shows"]
    for column, header in enumerate(headers):
        expect_text(cells, "ABCDEF"[column] + "1", header)
    for i, ((kappa, tempt, shows), t50) in enumerate(zip(cases, results)):
        r = i + 2
        expect_number(cells, f"A{r}", kappa, "kappa")
        expect_number(cells, f"B{r}", tempt, "tempt")
        expect_formula(cells, f"C{r}", f"LinExpT50(A{r},B{r})", t50, "the live value")
        expect_number(cells, f"D{r}", t50, "the module's result")
        expect_formula(cells, f"E{r}", f"IF(ISNUMBER(C{r}),IF((C{r}-D{r})=0,1,0),0)", 1.0,
                       "the agreement")
        expect_text(cells, f"F{r}", shows)
    last = len(cases) + 1
    for ref in cells:
        if ref[0] in "ABCDEF" and int(ref[1:]) > last:
            fail(f"{ref}: a cell below the cases")
    expect_formula(cells, "H2", f"SUM(E2:E{last})", float(len(cases)), "the summary")
    status = cells.get("H3")
    if status is None or not status.value.startswith("All rows agree"):
        fail(f"H3: the status should cache the all-agree text, is {status}")


def curve_sheet(package, sheet, kappas, results):
    cells = sheet.cells
    expect_text(cells, "A1", "kappa")
    expect_text(cells, "B1", "T50/tempt")
    expect_number(cells, "E1", 1.0, "tempt")
    for i, (kappa, t50) in enumerate(zip(kappas, results)):
        r = i + 2
        expect_number(cells, f"A{r}", kappa, "kappa")
        expect_formula(cells, f"B{r}", f"LinExpT50(A{r},$E$1)/$E$1", t50, "T50/tempt")
    charts = drawing_parts(package, sheet)
    last = len(kappas) + 1
    if len(charts) != 1 or "<c:scatterChart>" not in charts[0] or \
            f"Curve!$A$2:$A${last}" not in charts[0] or f"Curve!$B$2:$B${last}" not in charts[0]:
        fail(f"Curve: one scatter chart of A2:A{last} against B2:B{last} expected")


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
        for s in sheets:
            if s.frozen_rows != 1:
                fail(f"{s.name}: the header row is not frozen")
        check_sheet(sheets[0].cells, cases, check_results)
        curve_sheet(package, sheets[1], [k for k, _ in curve], curve_results)
    print(f"checked {len(cases)} cases and {len(curve)} curve points against the module")


if __name__ == "__main__":
    main(*sys.argv[1:])
    sys.exit(1 if failures else 0)
