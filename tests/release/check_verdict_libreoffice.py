"""The check workbook's verdict as LibreOffice Calc computes it: the real
workbook from the release zip, its live column (C) and stored column (D)
replaced through the UNO bridge by numbers and cells of our choosing, then
recalculated hard, and A1, A2 and each row's columns E and F read back.
    check_verdict_libreoffice.py SOFFICE ZIP WORK_DIR
LibreOffice takes two numbers within 2^-48 of each other for equal when it
compares them, and returns 0 for their difference, so a verdict written as
C-D=0 passes a change in the last bit there. This feeds the verdict changes
of one unit in the last place and of a few, relative changes of 1E-9 and
around the bound 1E-14, and cells of the wrong kind; each row's expected
answer is computed here in Python, whose doubles round nothing away."""

import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time
import zipfile

import uno
from com.sun.star.connection import NoConnectException

from check_libreoffice import PROFILE, RECALC_MODES

FIRST_CASE, CASES = 6, 21      # the table's first row (from 1) and its rows
BOUND = 1e-14                  # the agreement the first line asks for
CLEAR_CONTENTS = 1 | 2 | 4 | 16  # value, date, text, formula: the cell empties

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def start_calc(soffice, work):
    """LibreOffice headless in a profile of its own: its process and desktop."""
    profile = os.path.join(work, "profile")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write(PROFILE.format(mode=RECALC_MODES["never"]))
    pipe = f"kqa_verdict_{os.getpid()}"
    process = subprocess.Popen(
        [soffice, "-env:UserInstallation=" + pathlib.Path(profile).as_uri(), "--headless",
         "--invisible", "--norestore", "--nologo", "--nodefault",
         f"--accept=pipe,name={pipe};urp;StarOffice.ComponentContext"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 120
    while True:
        try:
            context = resolver.resolve(
                f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
            break
        except NoConnectException:
            if process.poll() is not None or time.monotonic() > deadline:
                stop_calc(process, None)
                raise RuntimeError("LibreOffice did not start (or did not accept the pipe)")
            time.sleep(0.5)
    desktop = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.frame.Desktop", context)
    return process, desktop


def stop_calc(process, desktop):
    if desktop is not None:
        try:
            desktop.terminate()
        except Exception:  # the bridge goes down as LibreOffice ends
            pass
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)  # the group this script started
        process.wait()


def expected_row(live, stored):
    """(agrees to the bound, same bits) for a live cell and a stored number."""
    if not isinstance(live, float) or not isinstance(stored, float):
        return 0, 0
    agrees = abs(live - stored) <= BOUND * abs(stored)  # exact: no rounding of near numbers
    return int(agrees), int(agrees and live == stored)


class Verdict:
    def __init__(self, document):
        self.document = document
        self.sheet = document.Sheets.getByName("Check")
        self.name_call = self.cell("C", 0).getFormula()  # the stored _xll. call
        self.stored = [self.cell("D", i).getValue() for i in range(CASES)]
        self.held = {}  # what this put into each cell, so that a run changes only what differs
        self.flags = self.sheet.getCellRangeByName(f"E{FIRST_CASE}:F{FIRST_CASE + CASES - 1}")

    def cell(self, column, i):
        return self.sheet.getCellRangeByName(f"{column}{FIRST_CASE + i}")

    def put(self, column, i, value):
        key = (column, i)
        if key in self.held and self.held[key] == value and \
                (not isinstance(value, float) or math.copysign(1, value) == math.copysign(1, self.held[key])):
            return
        self.held[key] = value
        cell = self.cell(column, i)
        if isinstance(value, float):
            cell.setValue(value)
        elif value is None:
            cell.clearContents(CLEAR_CONTENTS)
        elif value.startswith("="):
            cell.setFormula(value)
        else:
            cell.setString(value)  # a text, even one that reads as a number

    def run(self, what, live, stored=None):
        """Puts live into C and stored (default: as made) into D, recalculates,
        and holds A1, A2 and every row's E and F against the expected answers.
        Returns A1 and A2."""
        stored = stored or self.stored
        for i in range(CASES):
            self.put("C", i, live[i])
            self.put("D", i, stored[i])
        self.document.calculateAll()
        rows = [expected_row(live[i], stored[i]) for i in range(CASES)]
        for i, (want, shown) in enumerate(zip(rows, self.flags.getDataArray())):
            # An error would read as a text.
            if tuple(shown) != tuple(float(x) for x in want):
                fail(f"{what}: E{FIRST_CASE + i}:F{FIRST_CASE + i} read {shown}, not {want}"
                     f" for live {live[i]!r} against {stored[i]!r}")
        agreeing, same = sum(r[0] for r in rows), sum(r[1] for r in rows)
        numbers = sum(isinstance(x, float) for x in live)
        first = self.sheet.getCellRangeByName("A1").getString()
        second = self.sheet.getCellRangeByName("A2").getString()
        if agreeing == CASES:
            good = first.startswith("All rows agree:")
        elif numbers == 0:
            good = first.startswith("LinExpT50 gives no numbers here")
        else:
            good = first.startswith(f"FAILED: {CASES - agreeing} of {CASES} rows give another")
        if not good:
            fail(f"{what}: A1 reads {first!r} ({agreeing} rows agree, {numbers} numbers)")
        harmless = agreeing == CASES and same < CASES
        if not second.startswith(f"{same} of {CASES} rows agree to the last bit") or \
                ("harmless" in second) != harmless or \
                (harmless and "another processor's exp or another build" not in second):
            fail(f"{what}: A2 reads {second!r} ({same} rows the same to the bit,"
                 f" {agreeing} within the bound)")
        return first, second


def ulps(x, n):
    """x moved n units in the last place (n of either sign)."""
    for _ in range(abs(n)):
        x = math.nextafter(x, math.copysign(math.inf, n))
    return x


def replace(values, i, value):
    changed = list(values)
    changed[i] = value
    return changed


def editable_copy(workbook, copy):
    """The workbook without its read-only recommendation, which LibreOffice
    follows: read-only, it keeps cells from being emptied. (Edit Document,
    which lifts it, makes LibreOffice 7.4 abort on a later change.)"""
    with zipfile.ZipFile(workbook) as source, zipfile.ZipFile(copy, "w") as target:
        for entry in source.infolist():
            data = source.read(entry)
            if entry.filename == "xl/workbook.xml":
                lifted = re.sub(rb'<fileSharing readOnlyRecommended="1"/>', b"", data)
                if lifted == data:
                    fail("the workbook does not recommend read-only")
                data = lifted
            target.writestr(entry, data)


def load(desktop, path):
    hidden = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    hidden.Name, hidden.Value = "Hidden", True
    return desktop.loadComponentFromURL(pathlib.Path(path).as_uri(), "_blank", 0, (hidden,))


def main(soffice, zip_path, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    workbook = os.path.join(work, "KQATessarolind-check.xlsx")
    editable = os.path.join(work, "editable.xlsx")
    with zipfile.ZipFile(zip_path) as release, open(workbook, "wb") as f:
        f.write(release.read("KQATessarolind-check.xlsx"))
    editable_copy(workbook, editable)
    process, desktop = start_calc(soffice, work)
    try:
        document = load(desktop, workbook)
        if not document.isReadonly():
            fail("LibreOffice opened the workbook for editing, not read-only as it recommends")
        document.close(True)
        document = load(desktop, editable)
        if document.isReadonly():
            raise RuntimeError("LibreOffice opened the workbook read-only without the recommendation")
        check(Verdict(document))
        document.close(True)
    finally:
        stop_calc(process, desktop)


def check(v):
    stored = v.stored
    if len(set(stored)) < 10 or any(not math.isfinite(x) for x in stored):
        fail(f"the stored results read {stored}")
        return
    zeros = [i for i, x in enumerate(stored) if x == 0]
    if not zeros:
        fail("no stored 0 in the table, so exactly 0 goes untested")
    scenarios = 0

    def run(what, live, changed_stored=None):
        nonlocal scenarios
        scenarios += 1
        return v.run(what, live, changed_stored)

    run("the module's own results", list(stored))
    # One unit in the last place, up and down, in each row, of the live value
    # and of the stored one; at a stored 0 that is the smallest number, no 0.
    for i in range(CASES):
        for n in (1, -1):
            run(f"row {FIRST_CASE + i} live {n:+d} ulp", replace(stored, i, ulps(stored[i], n)))
            run(f"row {FIRST_CASE + i} stored {n:+d} ulp", list(stored),
                replace(stored, i, ulps(stored[i], n)))
    # Every nonzero row a few units off at once, as another exp moves them.
    for n in (1, 2, 4, -4):
        run(f"every row {n:+d} ulps", [ulps(x, n if i % 2 else -n) for i, x in enumerate(stored)])
    for relative, what in ((7.3e-16, "the native build's largest difference"),
                           (0.5e-14, "half the bound"), (2e-14, "twice the bound"),
                           (1e-9, "a relative 1E-9")):
        run(f"every row off by {relative:g} ({what})", [x * (1 + relative) for x in stored])
        for i in range(CASES):
            run(f"row {FIRST_CASE + i} off by {relative:g}",
                replace(stored, i, stored[i] * (1 + relative) if stored[i] else 1e-300))
    # Wrong results: another half-time (the search's tolerance away), the
    # mirrored one, 0, and cells of the wrong kind in one row or in all.
    wrong = {"a half-time 0.0001 away": lambda x: x + 1e-4, "the negative": lambda x: -x or 1.0,
             "0": lambda x: 0.0 if x else 1e-4,
             "the number as text": lambda x: repr(x), "#DIV/0!": lambda x: "=1/0",
             "#NAME? (the stored call)": lambda x: v.name_call, "an empty cell": lambda x: None,
             "a number the formula returns as text": lambda x: f'="{x!r}"'}
    for what, make in wrong.items():
        for i in range(CASES):
            run(f"row {FIRST_CASE + i}: {what}", replace(stored, i, make(stored[i])))
    for what in ("the number as text", "#NAME? (the stored call)", "an empty cell"):
        run(f"every row: {what}", [wrong[what](x) for x in stored])
    # A stored result that is no number (an empty cell would count as 0).
    for what in ("the number as text", "#DIV/0!", "an empty cell"):
        for i in range(CASES):
            run(f"row {FIRST_CASE + i}: stored {what}", list(stored),
                replace(stored, i, wrong[what](stored[i])))

    # What a user sees: the module's results live, one stored result a unit
    # in the last place off (row 9: kappa 2, tempt 10).
    row = 9 - FIRST_CASE
    first, second = run("the figure", list(stored), replace(stored, row, ulps(stored[row], 1)))
    print(f"D9 stored one ulp up ({stored[row]!r} -> {ulps(stored[row], 1)!r}), C the module's:")
    print(f"  A1: {first}")
    print(f"  A2: {second}")
    # Why the formulas take the long way: the plain difference is fooled here.
    probe = v.sheet.getCellRangeByName("Z1")
    probe.setFormula("=IF((C9-D9)=0;1;0)")  # the API's separator
    v.document.calculateAll()
    print(f"  (C9-D9)=0 in LibreOffice for the same cells: {probe.getValue() == 1}")
    probe.clearContents(CLEAR_CONTENTS)
    print(f"checked the verdict in {scenarios} recalculations of {CASES} rows")


if __name__ == "__main__":
    main(*sys.argv[1:])
    sys.exit(1 if failures else 0)
