"""A table some program wrote, as the writers' and the data tools' cases hold
it, what the batch must answer to it, and the batch's T50s for its rows.
Each list of cases says what its rows hold and the roles of its lines."""
import subprocess


class Case:
    def __init__(self, name, writer, lines="", status=0, options=(), separator=",", decimal=".", rows=(),
                 error="", read=None):
        self.name = name          # the fixture; its answers (status 0 or 1) beside it, as .expected
        self.writer = writer      # who wrote it, and reads the answers back
        self.lines = lines        # the roles of its lines
        self.status = status      # the batch's exit status
        self.options = list(options)
        self.separator = separator
        self.decimal = decimal
        self.rows = rows          # (ID, kappa, tempt, ...), as the program meant them
        self.error = error        # a text standard error must hold
        self.read = read or {}    # how the writer reads the answers back

    @property
    def expected(self):
        return self.name.rsplit(".", 1)[0] + (".missing" if "--missing" in self.options else "") + ".expected"

    @property
    def missing(self):
        """The field --missing gives a row without an answer."""
        return self.options[self.options.index("--missing") + 1] if "--missing" in self.options else ""


def t50_field(text, case):
    """The batch's T50 text (the pairs mode's) as a field of the case's file."""
    if case.decimal == ",":
        text = text.replace(".", ",")
    return '"' + text + '"' if case.separator in text else text


def pairs_t50(command, rows):
    """T50 as the program's pairs mode writes it, for each row (ID, kappa,
    tempt, ...) that has a kappa."""
    args = [str(x) for _, k, t, *_ in rows if k is not None for x in (k, t)]
    lines = subprocess.run(command + args, capture_output=True, text=True, check=True).stdout.splitlines()
    start = next(n for n, l in enumerate(lines) if l.split()[:3] == ["kappa", "tempt", "T50"]) + 1
    return [l.split()[2] for l in lines[start:start + len(args) // 2]]
