"""The cells of an .xlsx as its XML holds them, read with nothing but the
standard library: what was written, to hold a spreadsheet program's reading
against."""

import posixpath
import re
import xml.etree.ElementTree as ET
import zipfile
from typing import Dict, NamedTuple, Optional

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PACKAGE_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"


class Cell(NamedTuple):
    kind: str            # "n" number, "s" text, "str" text result of a formula,
                         # "blank" formatted only (the rest of a merged range)
    value: str           # the number's text as stored, or the text
    formula: Optional[str]
    style: int = 0       # its index in the styles' cellXfs


class Sheet(NamedTuple):
    name: str
    part: str            # its path in the package
    cells: Dict[str, Cell]
    frozen_rows: int     # rows above a frozen pane, 0 for none
    xml: ET.Element      # the whole sheet, for its page setup and the like


def cell_position(ref: str):
    """'H2' -> (row 1, column 7), both from 0."""
    match = re.fullmatch(r"([A-Z]+)([0-9]+)", ref)
    if not match:
        raise ValueError(f"not a cell reference: {ref}")
    column = 0
    for letter in match.group(1):
        column = column * 26 + ord(letter) - ord("A") + 1
    return int(match.group(2)) - 1, column - 1


def _relationships(package: zipfile.ZipFile, part: str) -> Dict[str, str]:
    folder, name = posixpath.split(part)
    rels = posixpath.join(folder, "_rels", name + ".rels")
    if rels not in package.namelist():
        return {}
    root = ET.fromstring(package.read(rels))
    return {r.get("Id"): posixpath.normpath(posixpath.join(folder, r.get("Target")))
            for r in root.iter(PACKAGE_REL + "Relationship")}


def _shared_strings(package: zipfile.ZipFile):
    if "xl/sharedStrings.xml" not in package.namelist():
        return []
    root = ET.fromstring(package.read("xl/sharedStrings.xml"))
    return ["".join(t.text or "" for t in si.iter(MAIN + "t")) for si in root.iter(MAIN + "si")]


def read_sheets(package: zipfile.ZipFile):
    """The sheets in workbook order."""
    strings = _shared_strings(package)
    targets = _relationships(package, "xl/workbook.xml")
    workbook = ET.fromstring(package.read("xl/workbook.xml"))
    sheets = []
    for entry in workbook.iter(MAIN + "sheet"):
        part = targets[entry.get(REL + "id")]
        root = ET.fromstring(package.read(part))
        cells = {}
        for c in root.iter(MAIN + "c"):
            kind = c.get("t", "n")
            v = c.find(MAIN + "v")
            f = c.find(MAIN + "f")
            value = v.text if v is not None and v.text is not None else ""
            if v is None and f is None:
                kind = "blank"
            if kind == "s":
                value = strings[int(value)]
            cells[c.get("r")] = Cell(kind, value, f.text if f is not None else None,
                                     int(c.get("s", "0")))
        pane = root.find(f"{MAIN}sheetViews/{MAIN}sheetView/{MAIN}pane")
        frozen = 0
        if pane is not None and pane.get("state") == "frozen":
            frozen = int(float(pane.get("ySplit", "0")))
        sheets.append(Sheet(entry.get("name"), part, cells, frozen, root))
    return sheets


def drawing_parts(package: zipfile.ZipFile, sheet: Sheet):
    """The charts that a sheet's drawing shows: (the drawing's XML, the
    chart's XML) for each."""
    charts = []
    for target in _relationships(package, sheet.part).values():
        if "/drawings/" in target:
            drawing = ET.fromstring(package.read(target))
            for chart in _relationships(package, target).values():
                if "/charts/" in chart:
                    charts.append((drawing, ET.fromstring(package.read(chart))))
    return charts


# The number formats that every spreadsheet program knows by their number.
BUILTIN_FORMATS = {0: "General", 1: "0", 2: "0.00", 11: "0.00E+00"}


def number_formats(package: zipfile.ZipFile):
    """The number format of each cell style (cellXfs), by index."""
    root = ET.fromstring(package.read("xl/styles.xml"))
    codes = dict(BUILTIN_FORMATS)
    for f in root.iter(MAIN + "numFmt"):
        codes[int(f.get("numFmtId"))] = f.get("formatCode")
    xfs = root.find(MAIN + "cellXfs")
    return [codes.get(int(xf.get("numFmtId", "0")), "?") for xf in xfs.iter(MAIN + "xf")]


def defined_names(package: zipfile.ZipFile):
    """{(name, sheet index or None): text} from the workbook."""
    workbook = ET.fromstring(package.read("xl/workbook.xml"))
    names = {}
    for d in workbook.iter(MAIN + "definedName"):
        sheet = d.get("localSheetId")
        names[(d.get("name"), int(sheet) if sheet is not None else None)] = d.text
    return names
