"""The Calc extension in LibreOffice itself: installed with unopkg into a
throw-away profile, used in headless Calc through the UNO bridge, removed.

    check_calc_extension.py results OXT BITS CASES.csv
        =LINEXPT50(A;B) for the check workbook's cases, pairs on and past both
        thresholds and a few thousand random pairs, both signs of tempt: every
        value, after a hard recalculation too, and in one array formula over
        all rows, bit for bit the native build's LinExpT50 (BITS:
        linexp_t50_bits); what Calc makes of an infinite result and of
        arguments that are no numbers; ranges in every form of the guide's
        table (a plain cell in and below them, filled down, whole columns,
        array formulas, SUMPRODUCT and others around it), over numbers and
        over texts, errors and empty cells, cell by cell against POWER in
        the same sheet: each cell its own row's result, or an error.
    check_calc_extension.py texts OXT TEXTS.json
        the function wizard's texts, read back from Calc's function
        descriptions: the registration's names, the extension's own help
        (TEXTS.json, from registration_texts); the version and description
        that unopkg list shows, as the .oxt holds them; a sheet saved in
        Excel 97's format names the call by the compatibility name, "_xll."
        and the registration's function text, and read back it computes again.
    check_calc_extension.py removed OXT BITS
        the same version added again fails without --force and goes with
        it; a newer version replaces it; after unopkg remove, LINEXPT50 is
        #NAME? and gone from the wizard.
    check_calc_extension.py files OXT BITS
        =LINEXPT50(2;10) saved by Calc with the extension as .ods, .xlsx and
        .xls: the name each file stores, what each shows read back with the
        extension and without it, as opened and recalculated; an .xlsx with
        the call as each LibreOffice and Excel spell it, read back; an .xls
        saved by a Calc without the extension, read back with it.
    check_calc_extension.py library OXT GUIDE.md
        the component's library carries no run path, and needs no newer
        glibc than GUIDE.md states ("glibc 2.NN").
    check_calc_extension.py first_install OXT BITS
        a profile that LibreOffice has never started in, by the guide's steps
        (the command that sets it up, unopkg add): LINEXPT50 computes at the
        first start and after; added before any start, it is dropped.
    check_calc_extension.py workbook OXT ZIP CASES.csv
        the release's check workbook in Calc: as opened, its verdict says
        that the check has not run; with the extension, after a hard
        recalculation (Ctrl+Shift+F9), its stored _xll.LinExpT50 calls give
        what =LINEXPT50 gives, bit for bit, and the verdict says that every
        row agrees; without the extension it says that there are no
        numbers.
"""

import json
import math
import os
import pathlib
import random
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calc_office  # noqa: E402

EXTENSION_ID = "org.kqa.tessarolind.calc"
FUNCTION = "LINEXPT50"
# Calc's error codes, as a cell's getError() gives them.
ERR_NUM, ERR_VALUE, ERR_DIV0, ERR_MISSING_ARGUMENT, ERR_NAME = 503, 519, 532, 502, 525
# css.sheet.FormulaResult: a formula cell's result a number, an error.
FORMULA_VALUE, FORMULA_ERROR = 1, 4
# Calc's category of add-in functions.
ADDIN_CATEGORY = 11
# The thresholds of kappa where the result leaves the half-time (model/linexp.h).
NO_HALF_TIME_ABOVE = 1101.2232897403358
NEAR_END_BETTER_ABOVE = 2202.5465794806717
RANDOM_PAIRS = 3000
SEED = 25

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def check_case_pairs(cases_csv):
    with open(cases_csv, encoding="utf-8") as f:
        lines = f.read().splitlines()[1:]
    return [(float(k), float(t)) for k, t, _ in (line.split(",", 2) for line in lines)]


def threshold_pairs():
    pairs = []
    for threshold in (NO_HALF_TIME_ABOVE, NEAR_END_BETTER_ABOVE):
        below = above = threshold
        kappas = [threshold]
        for _ in range(3):
            below, above = math.nextafter(below, 0), math.nextafter(above, math.inf)
            kappas += [below, above]
        kappas += [threshold - 0.01, threshold + 0.01]
        pairs += [(k, t) for k in kappas for t in (1.0, -1.0, 7.5, -0.003)]
    # tempt 0, within the tolerance, huge, and beyond: 10*tempt overflows to
    # an infinite result.
    pairs += [(k, t) for k in (0.0, 1.0, -1.0, 1500.0, 5000.0)
              for t in (0.0, -0.0, 1e-5, -1e-5, 1e-6, 1e300, -1e300, 1e308, -1e308)]
    # No one types these, but a macro can write them into a cell, and Calc
    # hands them on.
    odd = (math.nan, math.inf, -math.inf)
    pairs += [(k, t) for k in odd for t in (1.0, -1.0)] + [(k, t) for k in (0.0, 1.0) for t in odd]
    return pairs


def random_pairs():
    rng = random.Random(SEED)
    pairs = []
    for i in range(RANDOM_PAIRS):
        kind = i % 3
        if kind == 0:
            kappa = rng.uniform(-10, 10)
        elif kind == 1:
            kappa = rng.uniform(-3000, 3000)  # past both thresholds
        else:
            kappa = rng.choice((-1, 1)) * 10 ** rng.uniform(-6, 4)
        tempt = rng.choice((-1, 1)) * 10 ** rng.uniform(-6, 6)
        pairs.append((kappa, tempt))
    return pairs


def native_results(bits_program, pairs):
    text = "".join(f"{bits(k):016x} {bits(t):016x}\n" for k, t in pairs)
    done = subprocess.run([bits_program], input=text, capture_output=True, text=True, check=True,
                          timeout=60)
    results = [from_bits(int(line, 16)) for line in done.stdout.split()]
    if len(results) != len(pairs):
        raise RuntimeError(f"{bits_program} gave {len(results)} results for {len(pairs)} pairs")
    return results


def install(work, oxt, profile="profile"):
    """The guide's steps on a profile that LibreOffice has never started in:
    the command that sets it up, then the extension added as a user adds it."""
    calc_office.set_up_profile(work, profile)
    calc_office.unopkg(work, profile, "add", "--suppress-license", oxt)
    listed = calc_office.unopkg(work, profile, "list")
    if EXTENSION_ID not in listed:
        fail(f"unopkg list does not show {EXTENSION_ID} after unopkg add:\n{listed}")
    return listed


def fill(sheet, pairs, formulas):
    """Pairs into A and B, FORMULAS (one a row) into C."""
    last = len(pairs) - 1
    sheet.getCellRangeByPosition(0, 0, 1, last).setDataArray(tuple(pairs))
    sheet.getCellRangeByPosition(2, 0, 2, last).setFormulaArray(tuple((f,) for f in formulas))


def check_results_column(sheet, pairs, expected, when, array=False):
    """Column C against the native results: the same bits for a finite one,
    #NUM! for an infinite one or a NaN (Calc turns a result that is no
    finite number into that error). In an array formula, a NaN or an
    infinity in a cell is #NUM! before the call: Calc's arrays hold no such
    numbers."""
    values = sheet.getCellRangeByPosition(2, 0, 2, len(pairs) - 1).getDataArray()
    wrong = 0
    for row, ((kappa, tempt), want, (got,)) in enumerate(zip(pairs, expected, values)):
        cell = sheet.getCellByPosition(2, row)
        error = cell.getError()
        if array and not (math.isfinite(kappa) and math.isfinite(tempt)):
            ok = error == ERR_NUM
        elif math.isfinite(want):
            ok = error == 0 and isinstance(got, float) and bits(got) == bits(want)
        else:
            ok = error == ERR_NUM
        if not ok:
            wrong += 1
            if wrong <= 10:
                fail(f"{when}: LINEXPT50({kappa!r}; {tempt!r}) in row {row + 1} is {got!r} "
                     f"(error {error}); the native LinExpT50 gives {want!r}")
    if wrong > 10:
        fail(f"{when}: {wrong} rows wrong in all")
    return len(pairs) - wrong


def inside_results(work, oxt, pairs_file, expected_file):
    with open(pairs_file) as f:
        pairs = [tuple(from_bits(int(h, 16)) for h in line.split()) for line in f]
    with open(expected_file) as f:
        expected = [from_bits(int(line, 16)) for line in f]
    # The forms' pairs come last.
    forms = len(form_pairs())
    pairs, forms_expected = pairs[:-forms], expected[-forms:]
    expected = expected[:-forms]
    install(work, oxt)
    office = calc_office.Office(work, "profile")
    try:
        document = office.new_sheet()
        sheet = document.Sheets.getByIndex(0)
        fill(sheet, pairs, [f"={FUNCTION}(A{r};B{r})" for r in range(1, len(pairs) + 1)])
        right = check_results_column(sheet, pairs, expected, "as entered")
        document.calculateAll()  # a hard recalculation, as Ctrl+Shift+F9
        right_again = check_results_column(sheet, pairs, expected, "after a hard recalculation")
        print(f"{right} of {len(pairs)} results the native bits as entered, {right_again} after a "
              f"hard recalculation ({sum(not math.isfinite(x) for x in expected)} not finite: #NUM!)")
        # The same rows in one array formula: each cell its row's result.
        sheet.getCellRangeByPosition(2, 0, 2, len(pairs) - 1).setArrayFormula(
            f"={FUNCTION}(A1:A{len(pairs)};B1:B{len(pairs)})")
        right_array = check_results_column(sheet, pairs, expected, "in one array formula", array=True)
        print(f"{right_array} of {len(pairs)} results the native bits in one array formula")
        check_arguments(document.Sheets.getByIndex(0))
        document.close(True)
        check_forms(office, forms_expected)
    finally:
        office.close()


def check_arguments(sheet):
    """What Calc does with arguments that are no numbers, before it calls the
    add-in: a text is #VALUE!, an error passes through, an empty cell is 0, a
    missing argument Err:502; TRUE is 1."""
    cases = [
        ('=LINEXPT50("a";1)', ERR_VALUE, None),
        ("=LINEXPT50(1/0;1)", ERR_DIV0, None),
        ("=LINEXPT50(;1)", ERR_MISSING_ARGUMENT, None),
        ("=LINEXPT50(2;ZZ1000)", 0, "=LINEXPT50(2;0)"),
        ("=LINEXPT50(TRUE();10)", 0, "=LINEXPT50(1;10)"),
        ("=linexpt50(2;10)", 0, "=LINEXPT50(2;10)"),
    ]
    column = 5
    for row, (formula, error, same_as) in enumerate(cases):
        sheet.getCellByPosition(column, row).setFormula(formula)
        if same_as:
            sheet.getCellByPosition(column + 1, row).setFormula(same_as)
    for row, (formula, error, same_as) in enumerate(cases):
        cell = sheet.getCellByPosition(column, row)
        if cell.getError() != error:
            fail(f"{formula} gives error {cell.getError()} ({cell.getString()}), not {error}")
        elif same_as:
            other = sheet.getCellByPosition(column + 1, row)
            if other.getError() != 0 or bits(cell.getValue()) != bits(other.getValue()):
                fail(f"{formula} is {cell.getValue()!r}, {same_as} {other.getValue()!r}")


# The sheets of the forms' check: kappa and tempt in A and B, rows 1 to 9,
# as a cell holds them (a number, ("text", TEXT), ("formula", FORMULA) or
# None for an empty cell) and as POWER reads them (a number, or the error
# code). Plain numbers in one, in the other what a range picks up: numbers
# as text, a text that is no number, errors, empty cells, TRUE. (Pairs on
# which POWER itself fails, as a negative number to a fraction, are left
# out: POWER stands for how Calc reads the cells.)
ERR_NA = 32767
VALUE, DIV0, NA = ("error", ERR_VALUE), ("error", ERR_DIV0), ("error", ERR_NA)
FORM_SHEETS = {
    "numbers": [((2.0, 2.0), (10.0, 10.0)), ((0.5, 0.5), (3.0, 3.0)), ((-1.5, -1.5), (2.0, 2.0)),
                ((1500.0, 1500.0), (7.5, 7.5)), ((5.0, 5.0), (-2.0, -2.0)), ((0.0, 0.0), (1.0, 1.0)),
                ((1.0, 1.0), (1e300, 1e300)), ((3.0, 3.0), (0.001, 0.001)), ((1200.0, 1200.0), (1.0, 1.0))],
    "odd": [((("text", "2"), 2.0), (10.0, 10.0)), ((0.5, 0.5), (("text", "3"), 3.0)),
            ((("text", "abc"), VALUE), (1.0, 1.0)), ((("formula", "=1/0"), DIV0), (1.0, 1.0)),
            ((None, 0.0), (10.0, 10.0)), ((2.0, 2.0), (None, 0.0)), ((2.0, 2.0), (("formula", "=NA()"), NA)),
            ((("formula", "=TRUE()"), 1.0), (10.0, 10.0)), ((("text", "1e1"), 10.0), (3.0, 3.0))],
}
# The rows the forms are placed in: the data's, and three empty ones below.
FORM_ROWS = 12
EMPTY_ROW = ((None, 0.0), (None, 0.0))
# Beside the data: P holds 101 + the row's index and Q 1, so that POWER over
# them names the row a form picks; T holds =LINEXPT50(Ar;Br) of each row.
ROW_ID, ONE, OWN = 15, 16, 19
FIRST_FORM_COLUMN = 21


def form_rows(rows):
    return rows + [EMPTY_ROW] * (FORM_ROWS - len(rows))


def form_pairs():
    """The pairs, as POWER reads them, of rows whose both cells are numbers."""
    return [(k[1], t[1]) for rows in FORM_SHEETS.values() for k, t in form_rows(rows)
            if isinstance(k[1], float) and isinstance(t[1], float)]


# The forms: (name, formula around the call, the call's ranges for a column
# letter, "one" for a form that takes one row's result, "sum" for one that
# takes all, array: None for plain cells or the rows of one array formula,
# the rows a plain form is placed in, the form around POWER's call that names
# the row Calc picks (when it is not the same)).
ALL_ROWS = tuple(range(FORM_ROWS))
FORMS = [
    ("a plain cell given ranges", "={}", "{c}1:{c}9", "one", None, (1, 4, 11), None),
    ("$-ranges filled down", "={}", "${c}$1:${c}$9", "one", None, ALL_ROWS, None),
    ("whole columns filled down", "={}", "{c}:{c}", "one", None, ALL_ROWS, None),
    ("an array formula", "={}", "{c}1:{c}9", "one", ALL_ROWS, (), None),
    ("an array formula of ranges of two shapes", "={}", ("{c}1:{c}2", "{c}1:{c}3"), "one", (0, 1, 2, 3), (),
     None),
    ("SUMPRODUCT as an array formula", "=SUMPRODUCT({})", "{c}1:{c}9", "sum", (1,), (), None),
    ("SUMPRODUCT as an array formula below the data", "=SUMPRODUCT({})", "{c}1:{c}9", "sum", (11,), (), None),
    ("SUM as an array formula", "=SUM({})", "${c}$1:${c}$9", "sum", (2,), (), None),
    ("MAX as an array formula", "=MAX({})", "{c}1:{c}9", "sum", (3,), (), None),
    ("INDEX as an array formula", "=INDEX({};2;1)", "{c}1:{c}9", "sum", (4,), (), None),
    ("SUM in a plain cell", "=SUM({})", "{c}1:{c}9", "one", None, (1, 11), None),
    # The limit: Calc reads an add-in's numbers in a plain cell by implicit
    # intersection even inside SUMPRODUCT, as for its own add-ins (QUOTIENT).
    ("SUMPRODUCT in a plain cell", "=SUMPRODUCT({})", "{c}1:{c}9", "one", None, (1, 11), "={}"),
]


def form_call(function, spans, kappa, tempt):
    return f"{function}({spans[0].format(c=kappa)};{spans[1].format(c=tempt)})"


def put_cell(cell, content):
    if content is None:
        return
    if isinstance(content, float):
        cell.setValue(content)
    elif content[0] == "text":
        cell.setString(content[1])
    else:
        cell.setFormula(content[1])


def cell_result(cell):
    """A cell's number, or ("error", code)."""
    error = cell.getError()
    return ("error", error) if error else cell.getValue()


def same_result(got, want):
    if isinstance(got, float) and isinstance(want, float):
        return bits(got) == bits(want)
    return got == want


def show(result):
    return f"error {result[1]}" if isinstance(result, tuple) else repr(result)


def check_forms(office, native):
    """Every form of the table, cell by cell against POWER in the same sheet:
    where POWER's twin over P and Q names a row, LINEXPT50 gives that row's
    own result (T, itself checked against the native bits of the pair as
    POWER reads it), where it gives an error, the same error; a form over all
    rows gives what the same form gives over T. POWER over A and B is an
    error exactly where LINEXPT50 is."""
    native = iter(native)
    for sheet_name, rows in FORM_SHEETS.items():
        rows = form_rows(rows)
        document = office.new_sheet()
        sheet = document.Sheets.getByIndex(0)
        for r, ((kappa, _), (tempt, _)) in enumerate(rows):
            put_cell(sheet.getCellByPosition(0, r), kappa)
            put_cell(sheet.getCellByPosition(1, r), tempt)
        for r in range(FORM_ROWS):
            sheet.getCellByPosition(ROW_ID, r).setValue(101 + r)
            sheet.getCellByPosition(ONE, r).setValue(1)
            sheet.getCellByPosition(OWN, r).setFormula(f"={FUNCTION}(A{r + 1};B{r + 1})")
            sheet.getCellByPosition(OWN + 1, r).setFormula(f"=POWER(A{r + 1};1)")
            sheet.getCellByPosition(OWN + 1, r + FORM_ROWS).setFormula(f"=POWER(B{r + 1};1)")
        placed = []
        for i, (name, outer, span, kind, array, plain_rows, id_outer) in enumerate(FORMS):
            column = FIRST_FORM_COLUMN + 4 * i
            spans = span if isinstance(span, tuple) else (span, span)
            formulas = (outer.format(form_call(FUNCTION, spans, "A", "B")),
                        (id_outer or outer).format(form_call("POWER", spans, "P", "Q")),
                        (id_outer or outer).format(form_call("POWER", spans, "A", "B")),
                        outer.format(spans[0].format(c="T")))
            for offset, formula in enumerate(formulas):
                if array:
                    sheet.getCellRangeByPosition(column + offset, array[0], column + offset,
                                                 array[-1]).setArrayFormula(formula)
                else:
                    for r in plain_rows:
                        sheet.getCellByPosition(column + offset, r).setFormula(formula)
            for r in array or plain_rows:
                placed.append((name, formulas[0], kind, column, r))
        document.calculateAll()

        # Each row's own result, and POWER's reading of its cells.
        own = []
        for r in range(FORM_ROWS):
            (kappa, kappa_read), (tempt, tempt_read) = rows[r]
            got = cell_result(sheet.getCellByPosition(OWN, r))
            read = (cell_result(sheet.getCellByPosition(OWN + 1, r)),
                    cell_result(sheet.getCellByPosition(OWN + 1, r + FORM_ROWS)))
            if not same_result(read[0], kappa_read) or not same_result(read[1], tempt_read):
                fail(f"{sheet_name}, row {r + 1}: POWER reads {kappa!r}; {tempt!r} as {read}, this test "
                     f"expects {kappa_read!r}; {tempt_read!r}")
            if isinstance(kappa_read, tuple) or isinstance(tempt_read, tuple):
                want = kappa_read if isinstance(kappa_read, tuple) else tempt_read
            else:
                want = next(native)
                want = want if math.isfinite(want) else ("error", ERR_NUM)
            if not same_result(got, want):
                fail(f"{sheet_name}, row {r + 1}: ={FUNCTION}(A{r + 1};B{r + 1}) with {kappa!r}; {tempt!r} "
                     f"gives {show(got)}, not {show(want)} (POWER reads them as {read})")
            own.append(got)

        right = 0
        for name, formula, kind, column, r in placed:
            got, named, power, over_own = (cell_result(sheet.getCellByPosition(column + k, r))
                                           for k in range(4))
            where = f"{sheet_name}: {name}, {formula} in row {r + 1}"
            if kind == "one" and not isinstance(named, tuple):
                want, whose = own[int(named) - 101], f" (the result of row {int(named) - 100})"
            elif kind == "sum" and not isinstance(power, tuple):
                want, whose = over_own, " (the same form over the filled-down column)"
            else:
                # An error; Calc's own code for it can differ (#N/A past a
                # short range for POWER, #VALUE! for an add-in).
                want, whose = None, ""
            if isinstance(power, tuple) != isinstance(got, tuple):
                fail(f"{where} gives {show(got)}, POWER there {show(power)}")
            elif want is None and not isinstance(got, tuple):
                fail(f"{where} gives {show(got)}, where POWER names no row")
            elif want is not None and not same_result(got, want):
                fail(f"{where} gives {show(got)}, not {show(want)}{whose}")
            else:
                right += 1
        print(f"forms, {sheet_name}: {right} of {len(placed)} placings as POWER reads the cells "
              f"({len(FORMS)} forms)")
        document.close(True)


def inside_texts(work, oxt, texts_file):
    with open(texts_file, encoding="utf-8") as f:
        texts = json.load(f)
    listed = install(work, oxt)
    # What the Extension Manager shows, as unopkg list reads it from the .oxt.
    with zipfile.ZipFile(oxt) as z:
        version = re.search(rb'<version value="([^"]+)"', z.read("description.xml")).group(1).decode()
        description = z.read("description-en.txt").decode("utf-8").strip()
    for field, want in (("Version", version), ("Description", description)):
        shown = listed_field(listed, field)
        if shown != want:
            fail(f"unopkg list shows the {field.lower()} {shown!r}, not {want!r}")
    print(f"the Extension Manager's entry: version {version}, description {description[:60]!r}...")
    office = calc_office.Office(work, "profile")
    try:
        entries = function_entries(office, FUNCTION)
        if len(entries) != 1:
            fail(f"Calc's function descriptions hold {len(entries)} entries named {FUNCTION}")
            return
        entry = entries[0]
        if entry["Description"] != texts["help"]:
            fail(f"the wizard's description is {entry['Description']!r}, the extension's {texts['help']!r}")
        if entry["Category"] != ADDIN_CATEGORY:
            fail(f"the wizard lists {FUNCTION} in category {entry['Category']}, not Add-In ({ADDIN_CATEGORY})")
        shown = [(a.Name, a.Description, a.IsOptional) for a in entry["Arguments"]]
        registered = [(n, h, False) for n, h in zip(texts["arguments"], texts["argument_help"])]
        if shown != registered:
            fail(f"the wizard's arguments are {shown}, those of the registration and the extension's help {registered}")
        print(f"wizard: {entry['Name']} in Add-In: {entry['Description']!r}, arguments {shown}")
        check_excel97_name(work, office, texts["name"])
    finally:
        office.close()


def check_excel97_name(work, office, name):
    # The compatibility name, as an .xlsx of Excel spells the call.
    name = f"_xll.{name}"
    path = os.path.join(work, "saved.xls")
    document = office.new_sheet()
    cell = document.Sheets.getByIndex(0).getCellByPosition(0, 0)
    cell.setFormula(f"={FUNCTION}(2;10)")
    computed = cell.getValue()
    document.storeToURL(pathlib.Path(path).as_uri(),
                        office.properties(FilterName="MS Excel 97"))
    document.close(True)
    with open(path, "rb") as f:
        if name.encode("ascii") not in f.read():
            fail(f"the sheet saved as Excel 97 does not name the call {name}")
    document = office.open(path)
    document.calculateAll()
    cell = document.Sheets.getByIndex(0).getCellByPosition(0, 0)
    if cell.getError() != 0 or bits(cell.getValue()) != bits(computed):
        fail(f"read back from Excel 97's format, {cell.getFormula()} shows {cell.getString()} "
             f"(error {cell.getError()}), not {computed!r}")
    else:
        print(f"Excel 97's format: the call saved as {name}, read back as {cell.getFormula()}")
    document.close(True)


def function_entries(office, name):
    descriptions = office.create("com.sun.star.sheet.FunctionDescriptions")
    entries = []
    for i in range(descriptions.getCount()):
        entry = {p.Name: p.Value for p in descriptions.getByIndex(i)}
        if entry["Name"].upper() == name:
            entries.append(entry)
    return entries


def formula_result(office, formula):
    document = office.new_sheet()
    try:
        cell = document.Sheets.getByIndex(0).getCellByPosition(0, 0)
        cell.setFormula(formula)
        document.calculateAll()
        return cell.getValue(), cell.getError(), cell.getString()
    finally:
        document.close(True)


def listed_field(listed, field):
    """A field of the extension's entry in what unopkg list says, or None."""
    match = re.search(rf"^Identifier: {re.escape(EXTENSION_ID)}\n(?:  .*\n)*?  {field}: (.*)$",
                      listed, re.MULTILINE)
    return match.group(1) if match else None


def registered(listed):
    return listed_field(listed, "is registered") == "yes"


def inside_first_install(work, oxt, expected):
    """A never-started profile gets a working function by the guide's steps;
    without its first step, LibreOffice's first start drops the registration
    that unopkg list showed as done (the fault the step avoids)."""
    listed = install(work, oxt, "guided")
    for when in ("at the first start", "at the second start"):
        office = calc_office.Office(work, "guided")
        try:
            value, error, shown = formula_result(office, f"={FUNCTION}(2;10)")
            if error != 0 or bits(value) != bits(expected):
                fail(f"by the guide's steps, {when}: ={FUNCTION}(2;10) shows {shown!r} (error {error})")
        finally:
            office.close()
    listed = calc_office.unopkg(work, "guided", "list")
    if not registered(listed):
        fail(f"by the guide's steps, unopkg list says:\n{listed}")
    print(f"by the guide's steps: ={FUNCTION}(2;10) is {value!r} at the first and second start")

    calc_office.unopkg(work, "unguided", "add", "--suppress-license", oxt)
    before = registered(calc_office.unopkg(work, "unguided", "list"))
    office = calc_office.Office(work, "unguided")
    try:
        _, error, shown = formula_result(office, f"={FUNCTION}(2;10)")
    finally:
        office.close()
    after = registered(calc_office.unopkg(work, "unguided", "list"))
    if (before, after, error) != (True, False, ERR_NAME):
        fail(f"added before the first start: unopkg list said registered {before}, after the start "
             f"{after}; the function shows {shown!r}. LibreOffice keeps the registration now: "
             f"docs/libreoffice.md and this test say it drops it")
    else:
        print(f"added before the first start: registered yes, then no; the function shows {shown}")
    # The guide's mend: remove it and add it again.
    calc_office.unopkg(work, "unguided", "remove", EXTENSION_ID)
    calc_office.unopkg(work, "unguided", "add", "--suppress-license", oxt)
    office = calc_office.Office(work, "unguided")
    try:
        value, error, shown = formula_result(office, f"={FUNCTION}(2;10)")
        if error != 0 or bits(value) != bits(expected):
            fail(f"removed and added again: ={FUNCTION}(2;10) shows {shown!r} (error {error})")
        else:
            print(f"removed and added again: ={FUNCTION}(2;10) is {value!r}")
    finally:
        office.close()


def inside_removed(work, oxt, expected):
    install(work, oxt)
    # Adding the same version again needs --force, as the guide says.
    again = subprocess.run([calc_office.UNOPKG, "add", "--suppress-license", oxt,
                            "-env:UserInstallation=" + calc_office.profile_url(work, "profile")],
                           capture_output=True, text=True, timeout=calc_office.START_SECONDS)
    if again.returncode == 0:
        fail("unopkg add of the same version again succeeded without --force; the guide says it fails")
    calc_office.unopkg(work, "profile", "add", "--force", "--suppress-license", oxt)
    print(f"added again: without --force status {again.returncode}, with --force done")
    # A newer version replaces it without --force.
    newer = os.path.join(work, "newer.oxt")
    with zipfile.ZipFile(oxt) as source, zipfile.ZipFile(newer, "w") as target:
        for entry in source.infolist():
            data = source.read(entry)
            if entry.filename == "description.xml":
                data = re.sub(rb'(<version value="[^"]*)"', rb'\1.1"', data)
            target.writestr(entry, data)
    calc_office.unopkg(work, "profile", "add", "--suppress-license", newer)
    listed = calc_office.unopkg(work, "profile", "list")
    version = listed_field(listed, "Version")
    if not version or not version.endswith(".1") or not registered(listed):
        fail(f"a newer version added over the old one: unopkg list says\n{listed}")
    else:
        print(f"a newer version replaced it: {version}")
    office = calc_office.Office(work, "profile")
    try:
        value, error, _ = formula_result(office, f"={FUNCTION}(2;10)")
        if error != 0 or bits(value) != bits(expected):
            fail(f"installed: ={FUNCTION}(2;10) is {value!r} (error {error}), not {expected!r}")
    finally:
        office.close()
    said = calc_office.unopkg(work, "profile", "remove", EXTENSION_ID)
    listed = calc_office.unopkg(work, "profile", "list")
    if EXTENSION_ID in listed:
        fail(f"unopkg remove left {EXTENSION_ID} in the list:\n{said}\n{listed}")
    office = calc_office.Office(work, "profile")
    try:
        value, error, shown = formula_result(office, f"={FUNCTION}(2;10)")
        if error != ERR_NAME:
            fail(f"removed: ={FUNCTION}(2;10) shows {shown!r} (error {error}), not #NAME?")
        if function_entries(office, FUNCTION):
            fail(f"removed: the function wizard still lists {FUNCTION}")
        print(f"removed: ={FUNCTION}(2;10) shows {shown}")
    finally:
        office.close()


# The check workbook's layout: the verdict in A1 and A2, the cases from row 6,
# kappa, tempt, the live call and the stored result in columns A to D.
VERDICT_CELLS = ((0, 0), (0, 1))
FIRST_CASE_ROW = 5


def saved_verdict_says_not_run(sheet):
    """A1 and A2 as opened, before any calculation (Calc's default for an
    .xlsx): no claim of agreement, and each program's key."""
    first = sheet.getCellByPosition(0, 0).getString()
    second = sheet.getCellByPosition(0, 1).getString()
    if not first.startswith("Not checked yet") or "Ctrl+Alt+F9" not in first or \
            "Ctrl+Shift+F9" not in first or "agree" in first + second:
        fail(f"as opened: A1 reads {first!r} and A2 {second!r}; they should say that the check has "
             f"not run, and how to run it in Excel and in Calc")
    else:
        print(f"as opened: A1: {first}\n  A2: {second}")


def hard_recalculation(document):
    """What Ctrl+Shift+F9 does: calculateAll is the same hard recalculation.
    (Its command .uno:CalculateHard through a hidden frame ends a headless
    LibreOffice 7.4.)"""
    document.calculateAll()


def inside_workbook(work, oxt, workbook, cases):
    install(work, oxt)
    office = calc_office.Office(work, "profile")
    try:
        document = office.open(workbook)
        sheet = document.Sheets.getByName("Check")
        saved_verdict_says_not_run(sheet)
        rows = range(FIRST_CASE_ROW, FIRST_CASE_ROW + cases)
        pairs = [(sheet.getCellByPosition(0, r).getValue(), sheet.getCellByPosition(1, r).getValue())
                 for r in rows]
        stored = [sheet.getCellByPosition(3, r).getValue() for r in rows]
        hard_recalculation(document)
        calls = [sheet.getCellByPosition(2, r) for r in rows]
        live = [c.getValue() if c.getError() == 0 else c.getString() for c in calls]
        call_formula = calls[0].getFormula()
        verdict = [sheet.getCellByPosition(0, r).getString() for r in (0, 1)]
        # The chart's sheet computes its points with the same calls.
        curve = document.Sheets.getByName("Curve")
        numbers = curve.queryFormulaCells(FORMULA_VALUE).getCells().createEnumeration()
        computed = 0
        while numbers.hasMoreElements():
            numbers.nextElement()
            computed += 1
        errors = curve.queryFormulaCells(FORMULA_ERROR).getRangeAddressesAsString()
        if errors or computed == 0:
            fail(f"sheet Curve after a hard recalculation: {computed} formulas computed, errors in {errors!r}")
        else:
            print(f"sheet Curve after a hard recalculation: {computed} formulas computed, none an error")
        document.close(True)

        # The extension's results for the same rows, in a sheet of their own.
        document = office.new_sheet()
        own = document.Sheets.getByIndex(0)
        fill(own, pairs, [f"={FUNCTION}(A{r};B{r})" for r in range(1, cases + 1)])
        values = [v for (v,) in own.getCellRangeByPosition(2, 0, 2, cases - 1).getDataArray()]
        document.close(True)
    finally:
        office.close()
    same = 0
    for (kappa, tempt), call, value, module in zip(pairs, live, values, stored):
        close = value == module if module == 0 else abs(value - module) <= 1e-14 * abs(module)
        if not isinstance(value, float) or not close:
            fail(f"LINEXPT50({kappa!r}; {tempt!r}) is {value!r} here, the Windows module's {module!r}")
        if not isinstance(call, float) or bits(call) != bits(value):
            fail(f"the stored call for ({kappa!r}; {tempt!r}) gives {call!r}, LINEXPT50 {value!r}")
        same += isinstance(value, float) and bits(value) == bits(module)
    print(f"the stored calls, as {call_formula}, give what LINEXPT50 gives; it agrees with "
          f"the module's stored results for all {cases} rows to a relative 1e-14, {same} to the last bit")
    first, second = verdict
    if not first.startswith("All rows agree: LinExpT50 computes here what the module computed"):
        fail(f"after a hard recalculation with the extension: A1 reads {first!r}")
    if not second.startswith(f"{same} of {cases} rows agree to the last bit"):
        fail(f"after a hard recalculation with the extension: A2 reads {second!r}, not {same} of "
             f"{cases} rows the same bits")
    print(f"after Ctrl+Shift+F9 with the extension:\n  A1: {first}\n  A2: {second}")

    # Without it, the verdict says what is missing, with Calc's key.
    calc_office.set_up_profile(work, "bare")
    office = calc_office.Office(work, "bare")
    try:
        document = office.open(workbook)
        hard_recalculation(document)
        first = document.Sheets.getByName("Check").getCellByPosition(0, 0).getString()
        if not first.startswith("LinExpT50 gives no numbers here") or "Ctrl+Shift+F9" not in first:
            fail(f"after a hard recalculation without the extension: A1 reads {first!r}")
        print(f"without the extension: A1: {first}")
        document.close(True)
    finally:
        office.close()


# What a file stores for the call, read from its bytes: (format, filter,
# file in the zip or None for a binary file, a pattern of what it holds).
# An .xlsx holds Excel's form of an add-in's call, _xll.: LibreOffice 7.4
# writes the name in capitals, later ones as the compatibility name gives it.
FILE_FORMATS = (
    ("ods", "calc8", "content.xml", rb'table:formula="of:=_XLL\.LINEXPT50\(2;10\)"'),
    ("xlsx", "Calc Office Open XML", "xl/worksheets/sheet1.xml",
     rb">(?:_XLL\.LINEXPT50|_xll\.LinExpT50)\(2,10\)</f>"),
    ("xls", "MS Excel 97", None, rb"_xll\.LinExpT50"),
)
# The spellings of the call in an .xlsx: as LibreOffice 7.4 and Excel write
# it, each binds; as LibreOffice 25.2 wrote it with the extension's version
# 1.0.0.1, without the _xll., it binds nowhere.
XLSX_SPELLINGS = (("_XLL.LINEXPT50", True), ("_xll.LinExpT50", True), ("LinExpT50", False))
WITHOUT_EXTENSION = {"ods": "#NAME?", "xlsx": "#NAME?", "xls": "#ADDIN?"}


def saved_call(office, work, name, filter_name):
    path = os.path.join(work, name)
    document = office.new_sheet()
    document.Sheets.getByIndex(0).getCellByPosition(0, 0).setFormula(f"={FUNCTION}(2;10)")
    document.calculateAll()
    document.storeToURL(pathlib.Path(path).as_uri(), office.properties(FilterName=filter_name))
    document.close(True)
    return path


def read_back(office, path):
    """A1 as opened and after a hard recalculation: (formula, shown, value) each."""
    document = office.open(path)
    try:
        cell = document.Sheets.getByIndex(0).getCellByPosition(0, 0)
        opened = (cell.getFormula(), cell.getString(), cell.getValue())
        document.calculateAll()
        return opened, (cell.getFormula(), cell.getString(), cell.getValue())
    finally:
        document.close(True)


def respelled(xlsx, spelling):
    """A copy of XLSX whose call is spelled SPELLING, its stored result
    replaced, so that only a recalculation shows the result."""
    path = xlsx.replace(".xlsx", f"-{spelling}.xlsx")
    with zipfile.ZipFile(xlsx) as source, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for entry in source.infolist():
            data = source.read(entry)
            if entry.filename == "xl/worksheets/sheet1.xml":
                data, calls = re.subn(rb">[^<>]*\(2,10\)</f><v>[^<]*</v>",
                                      b">" + spelling.encode() + b"(2,10)</f><v>1</v>", data)
                if calls != 1:
                    raise RuntimeError(f"{xlsx} holds {calls} calls of (2,10)")
            target.writestr(entry, data)
    return path


def inside_files(work, oxt, expected):
    install(work, oxt)
    office = calc_office.Office(work, "profile")
    saved = {}
    try:
        for extension, filter_name, entry, stored in FILE_FORMATS:
            path = saved_call(office, work, f"saved.{extension}", filter_name)
            if entry:
                with zipfile.ZipFile(path) as z:
                    data = z.read(entry)
            else:
                with open(path, "rb") as f:
                    data = f.read()
            found = re.search(stored, data)
            if not found:
                fail(f"the .{extension} file does not hold {stored!r}, but "
                     f"{re.findall(rb'[_A-Za-z.]*(?i:linexpt50)[^<]{0,12}', data)}")
            saved[extension] = path
            _, (formula, shown, value) = read_back(office, path)
            if bits(value) != bits(expected) or shown.startswith(("#", "Err")):
                fail(f".{extension} read back with the extension: {formula} shows {shown!r}")
            print(f".{extension}: stores {found.group().decode() if found else '?'}; with the extension "
                  f"reads {formula}, shows {shown}")
        for spelling, binds in XLSX_SPELLINGS:
            path = respelled(saved["xlsx"], spelling)
            _, (formula, shown, value) = read_back(office, path)
            if binds != (bits(value) == bits(expected) and not shown.startswith(("#", "Err"))):
                fail(f"an .xlsx holding {spelling}(2,10), read back with the extension: {formula} shows "
                     f"{shown!r}; docs/libreoffice.md says it {'binds' if binds else 'does not bind'}")
            print(f".xlsx holding {spelling}(2,10): reads {formula}, shows {shown}")
    finally:
        office.close()
    calc_office.set_up_profile(work, "bare")
    office = calc_office.Office(work, "bare")
    try:
        for extension, path in saved.items():
            (_, opened, _), (formula, shown, _) = read_back(office, path)
            if shown != WITHOUT_EXTENSION[extension]:
                fail(f".{extension} without the extension, recalculated: {formula} shows {shown!r}, "
                     f"not {WITHOUT_EXTENSION[extension]}")
            print(f".{extension} without the extension: shows {opened} as opened, {shown} "
                  f"recalculated ({formula})")
        # An .xls saved by a Calc without the extension loses the call for good.
        resaved = os.path.join(work, "resaved.xls")
        document = office.open(saved["xls"])
        document.storeToURL(pathlib.Path(resaved).as_uri(), office.properties(FilterName="MS Excel 97"))
        document.close(True)
    finally:
        office.close()
    office = calc_office.Office(work, "profile")
    try:
        _, (formula, shown, _) = read_back(office, resaved)
        if shown != "#MACRO?":
            fail(f"an .xls saved without the extension, read back with it: {formula} shows {shown!r}, "
                 f"not #MACRO? as docs/libreoffice.md says")
        print(f"an .xls saved without the extension, read back with it: {formula} shows {shown}")
    finally:
        office.close()


def check_library(oxt, guide):
    with tempfile.TemporaryDirectory() as scratch:
        with zipfile.ZipFile(oxt) as z:
            library = z.extract("KQATessarolind.uno.so", scratch)
        dynamic = subprocess.run(["readelf", "-d", library], capture_output=True, text=True,
                                 check=True).stdout
        symbols = subprocess.run(["objdump", "-T", library], capture_output=True, text=True,
                                 check=True).stdout
    paths = [line.strip() for line in dynamic.splitlines() if "(RPATH)" in line or "(RUNPATH)" in line]
    if paths:
        fail(f"the component's library carries a run path: {paths}")
    needed = max((tuple(map(int, v.split("."))) for v in re.findall(r"GLIBC_(\d+\.\d+)\b", symbols)),
                 default=None)
    with open(guide, encoding="utf-8") as f:
        stated = re.findall(r"glibc (\d+)\.(\d+)", f.read())
    if not needed or {tuple(map(int, v)) for v in stated} != {needed}:
        fail(f"the library needs glibc {needed}, {guide} states {stated}")
    else:
        print(f"no run path; glibc {needed[0]}.{needed[1]} needed, as {os.path.basename(guide)} states")
    print(f"{len(failures)} failures" if failures else "all checks passed")
    return 1 if failures else 0


def outside(mode, arguments):
    here = os.path.abspath(__file__)
    if mode == "results":
        oxt, bits_program, cases_csv = arguments
        pairs = check_case_pairs(cases_csv) + threshold_pairs() + random_pairs() + form_pairs()
        expected = native_results(bits_program, pairs)
        with tempfile.TemporaryDirectory() as scratch:
            inputs = {"ext.oxt": oxt}
            for name, lines in (("pairs.txt", [f"{bits(k):016x} {bits(t):016x}" for k, t in pairs]),
                                ("expected.txt", [f"{bits(x):016x}" for x in expected])):
                inputs[name] = os.path.join(scratch, name)
                with open(inputs[name], "w") as f:
                    f.write("\n".join(lines) + "\n")
            return calc_office.run_as_plain_user(here, ["results", "ext.oxt", "pairs.txt", "expected.txt"],
                                                 inputs)
    if mode == "texts":
        oxt, texts = arguments
        return calc_office.run_as_plain_user(here, ["texts", "ext.oxt", "texts.json"],
                                             {"ext.oxt": oxt, "texts.json": texts})
    if mode == "files":
        oxt, bits_program = arguments
        expected = native_results(bits_program, [(2.0, 10.0)])[0]
        return calc_office.run_as_plain_user(here, ["files", "ext.oxt", repr(expected)], {"ext.oxt": oxt})
    if mode == "library":
        return check_library(*arguments)
    if mode == "first_install":
        oxt, bits_program = arguments
        expected = native_results(bits_program, [(2.0, 10.0)])[0]
        return calc_office.run_as_plain_user(here, ["first_install", "ext.oxt", repr(expected)],
                                             {"ext.oxt": oxt})
    if mode == "removed":
        oxt, bits_program = arguments
        expected = native_results(bits_program, [(2.0, 10.0)])[0]
        return calc_office.run_as_plain_user(here, ["removed", "ext.oxt", repr(expected)], {"ext.oxt": oxt})
    if mode == "workbook":
        oxt, zip_path, cases_csv = arguments
        with tempfile.TemporaryDirectory() as scratch:
            with zipfile.ZipFile(zip_path) as z:
                workbook = z.extract("KQATessarolind-check.xlsx", scratch)
            cases = len(check_case_pairs(cases_csv))
            return calc_office.run_as_plain_user(here, ["workbook", "ext.oxt", "check.xlsx", str(cases)],
                                                 {"ext.oxt": oxt, "check.xlsx": workbook})
    print(__doc__)
    return 2


def inside(work, mode, arguments):
    paths = lambda names: [os.path.join(work, n) for n in names]  # noqa: E731
    try:
        if mode == "results":
            inside_results(work, *paths(arguments))
        elif mode == "texts":
            inside_texts(work, *paths(arguments))
        elif mode == "removed":
            inside_removed(work, paths(arguments[:1])[0], float(arguments[1]))
        elif mode == "files":
            inside_files(work, paths(arguments[:1])[0], float(arguments[1]))
        elif mode == "first_install":
            inside_first_install(work, paths(arguments[:1])[0], float(arguments[1]))
        elif mode == "workbook":
            inside_workbook(work, *paths(arguments[:2]), int(arguments[2]))
    except Exception as e:  # LibreOffice's own exceptions among them
        fail(f"{type(e).__name__}: {e}")
    print(f"{len(failures)} failures" if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3], sys.argv[4:]))
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(outside(sys.argv[1], sys.argv[2:]))
