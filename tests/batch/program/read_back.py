"""The check the read_answers.py scripts share: the batch run on each table
of a list of cases, its status, what standard error names, its answers byte
for byte, and the answers as the program that wrote the table reads them
back, every t50 the batch's T50 for its row."""
import pathlib
import subprocess
import tempfile

from table_case import pairs_t50


def batch_t50s(command, cases):
    """The batch's T50 for each (kappa, tempt) of the cases' rows that have a kappa."""
    rows = list(dict.fromkeys(r for c in cases for r in c.rows if r[1] is not None))
    return dict(zip([(k, t) for _, k, t, *_ in rows], [float(v) for v in pairs_t50(command, rows)]))


def check_answers(command, cases, folder, readers, want):
    """The failures, as texts. command runs the batch; the cases' tables are
    in folder; readers[case.writer](case, answers, work) gives the t50s as
    that program reads them (None where missing; a text says why not), where
    this test has the program; want(case) the t50s it must give."""
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        for n, case in enumerate(cases):
            what = f"{case.name} {' '.join(case.options)}".strip()
            answers = work / f"answers{n}_{case.name}"
            with open(answers, "wb") as out:
                done = subprocess.run(command + case.options + ["--csv", str(folder / case.name)],
                                      stdout=out, stderr=subprocess.PIPE)
            error = done.stderr.decode(errors="replace")
            if done.returncode != case.status:
                failures.append(f"{what}: status {done.returncode}, not {case.status}\n  | " +
                                error.strip().replace("\n", "\n  | "))
            if case.error and case.error not in error:
                failures.append(f"{what}: standard error lacks '{case.error}'\n  | " + error.strip())
            if case.status == 2:
                if answers.stat().st_size:
                    failures.append(f"{what}: answers written, though refused")
                continue
            if answers.read_bytes() != (folder / case.expected).read_bytes():
                failures.append(f"{what}: not the answers of {case.expected}")
            if case.writer not in readers:
                continue
            try:
                got = readers[case.writer](case, answers, work)
            except (subprocess.CalledProcessError, ValueError, KeyError, IndexError) as e:
                got = [f"{case.writer} cannot read the answers: {e}"]
            if any(isinstance(g, str) for g in got):
                failures.extend(f"{what}: {g}" for g in got if isinstance(g, str))
            elif got != want(case):
                failures.append(f"{what}: {case.writer} reads the t50s as {got}, not {want(case)}")
    return failures


def verdict(failures, success):
    """Each failure, or the success line; the exit status."""
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print(success)
    return 1 if failures else 0
