#!/usr/bin/env python3
"""The answers to Calc's own tables, read back by Calc in the table's locale:
every t50 a number (not a text, not a thousandfold misreading), equal to the
answer's digits as far as Calc keeps them (15), and the bad rows' t50 empty.
calc_reads_answers.py SOFFICE FIXTURES PROGRAM [RUNNER...]"""
import pathlib
import re
import subprocess
import sys
import tempfile

CASES = [  # fixture, locale, separator code, decimal separator
    ("lab_de_tab.txt", "de-DE", 9, ","),
    ("lab_de_semicolon.csv", "de-DE", 59, ","),
    ("lab_en_comma.csv", "en-US", 44, "."),
]
LANGUAGE = {"de-DE": 1031, "en-US": 1033}


def profile(work, locale):
    user = work / ("profile-" + locale) / "user"
    user.mkdir(parents=True, exist_ok=True)
    (user / "registrymodifications.xcu").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<oor:items xmlns:oor="http://openoffice.org/2001/registry">'
        '<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse">'
        "<value>" + locale + "</value></prop></item></oor:items>\n")
    return user.parent


def last_column(fods):
    """The last cell of each row as Calc holds it: ("float", value), ("string", text) or None."""
    text = fods.read_text(encoding="utf-8")
    out = []
    for row in re.findall(r"<table:table-row[^>]*>(.*?)</table:table-row>", text, re.S):
        cells = re.findall(r"<table:table-cell([^>]*?)(/>|>(.*?)</table:table-cell>)", row, re.S)
        attrs, _, body = cells[-1]
        kind = re.search(r'office:value-type="(\w+)"', attrs)
        if not kind:
            out.append(None)
        elif kind.group(1) == "float":
            out.append(("float", float(re.search(r'office:value="([^"]+)"', attrs).group(1))))
        else:
            out.append((kind.group(1), re.sub(r"<[^>]+>", "", body or "").strip()))
    return out


def main(soffice, fixtures, program, runner):
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        for name, locale, separator, decimal in CASES:
            answers = work / ("answers_" + name)
            with open(answers, "wb") as out:
                status = subprocess.run(runner + [program, "--csv", str(pathlib.Path(fixtures) / name)],
                                        stdout=out, stderr=subprocess.DEVNULL).returncode
            if status != 1:
                print(f"FAIL: {name}: status {status}, not 1")
                failures += 1
                continue
            options = f"{separator},34,76,1,,{LANGUAGE[locale]}"
            subprocess.run([soffice, "-env:UserInstallation=" + profile(work, locale).as_uri(), "--headless",
                            "--infilter=Text - txt - csv (StarCalc):" + options, "--convert-to", "fods",
                            "--outdir", str(work), str(answers)], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            read = last_column(work / (answers.stem + ".fods"))
            want = {1: 24.773175159298862, 2: 2.86549165919134, 3: 10.0, 9: 970.0366667935648}
            for row, value in want.items():
                got = read[row] if row < len(read) else None
                if not (got and got[0] == "float" and abs(got[1] - value) <= 1e-14 * value):
                    print(f"FAIL: {name}: row {row + 1}'s t50 as Calc reads it: {got}, not {value}")
                    failures += 1
            for row in range(4, 9):  # the bad rows and the empty one
                if row < len(read) and read[row] is not None:
                    print(f"FAIL: {name}: row {row + 1}'s t50 is not empty in Calc: {read[row]}")
                    failures += 1
            if read[0] != ("string", "t50"):
                print(f"FAIL: {name}: the header's t50 as Calc reads it: {read[0]}")
                failures += 1
            first = "24" + decimal + "773175159298862"
            if first not in answers.read_text(encoding="utf-8"):
                print(f"FAIL: {name}: the answers do not write {first}")
                failures += 1
    if failures == 0:
        print("Calc reads every t50 back as the number written")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
