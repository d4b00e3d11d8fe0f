#!/usr/bin/env python3
"""The progress line of a long CSV run: shown when standard error is a
terminal (a pseudo-terminal here), never when it is a file or a pipe.
progress_line.py PROGRAM [RUNNER...]

Each run lasts some seconds because its standard output is read slowly, as
a slow disk or a slow reader would take it; so a line that should not be
there had every chance to show."""
import fcntl
import os
import pty
import re
import subprocess
import struct
import sys
import tempfile
import termios
import threading
import time

program, runner = sys.argv[1], sys.argv[2:]
under_wine = bool(runner)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(input_path, stderr_kind, columns=0):
    """Runs the program on input_path with standard error a pty, a file or a
    pipe, or ("terminal") standard output and error on one pty; returns
    (status, stderr bytes, [(seconds, chunk)], stdout bytes)."""
    chunks, lock = [], threading.Lock()
    start = time.monotonic()
    out_target = subprocess.PIPE
    if stderr_kind in ("pty", "terminal"):
        master, slave = pty.openpty()
        if columns:
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        err_target = slave
        if stderr_kind == "terminal":
            out_target = slave
    elif stderr_kind == "file":
        err_file = tempfile.TemporaryFile()
        err_target = err_file
    else:
        err_target = subprocess.PIPE
    p = subprocess.Popen(runner + [program, "--threads", "1", "--csv", input_path],
                         stdin=subprocess.DEVNULL, stdout=out_target, stderr=err_target)

    def read_errors(fd):
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # the pty's other end is closed
                break
            if not chunk:
                break
            with lock:
                chunks.append((time.monotonic() - start, chunk))
            if stderr_kind == "terminal":  # the results too: slowly, about 4 MB/s
                time.sleep(0.016 * len(chunk) / 65536)

    reader = None
    if stderr_kind in ("pty", "terminal"):
        os.close(slave)
        reader = threading.Thread(target=read_errors, args=(master,))
    elif stderr_kind == "pipe":
        reader = threading.Thread(target=read_errors, args=(p.stderr.fileno(),))
    if reader:
        reader.start()
    out = bytearray()
    while stderr_kind != "terminal":  # about 4 MB/s
        piece = p.stdout.read1(65536)
        if not piece:
            break
        out += piece
        time.sleep(0.016)
    status = p.wait()
    if reader:
        reader.join()
    if stderr_kind in ("pty", "terminal"):
        os.close(master)
    if stderr_kind == "file":
        err_file.seek(0)
        chunks.append((0, err_file.read()))
    err = b"".join(c for _, c in chunks)
    return status, err, chunks, bytes(out)


with tempfile.TemporaryDirectory() as work:
    rows = 400000
    path = os.path.join(work, "rows.csv")
    with open(path, "w") as f:
        for i in range(rows):
            f.write("x,1\n" if i == rows // 2 else "%d,%d\n" % (i % 2000, 1 + i % 7))
    bad_line = rows // 2 + 1

    status, err, chunks, out = run(path, "pty")
    seconds = chunks[-1][0] if chunks else 0
    check(status == 1, "on a terminal: exit %d, not 1" % status)
    check(seconds > 1.5, "the run was too short to show the line (%.1f s)" % seconds)
    check(b"% read, " in err and b" rows/s" in err and b" left" in err,
          "on a terminal: no progress line: %r" % err[:300])
    check(b"rows/s" not in out, "the progress line went to standard output")
    # Wine's console draws only what changed on its screen, with cursor
    # moves between: there the line's frames are not in the bytes.
    if not under_wine:
        text = err.replace(b"\r\n", b"\n")
        draws = re.findall(rb"\r(\d+)% read, ([\d,]+) rows, [\d,]+ rows/s(, [^\r\n]* left)?", text)
        first = next(t for t, c in chunks if b"rows/s" in c)
        check(first >= 0.9, "shown after %.2f s, before about a second" % first)
        check(len(draws) <= 10 * seconds + 2, "%d draws in %.1f s: more than ten a second" % (len(draws), seconds))
        shares = [int(d[0]) for d in draws]
        check(shares == sorted(shares) and all(0 <= s <= 100 for s in shares), "the share read: %r" % shares)
        # Cleared at the end (blanks as wide as the widest line), the summary
        # on a clean line; the bad row's message on a line of its own.
        widest = max(len(m) for m in re.findall(rb"\r([^\r\n]*rows/s[^\r\n]*)", text))
        end = re.search(rb"\r( +)\rcomputed %d rows, 1 bad\n$" % (rows - 1), text)
        check(end is not None and len(end.group(1)) >= widest, "not cleared at the end: %r" % text[-200:])
        check(re.search(rb"(^|\n|\r +\r)row %d, column 1 \(kappa\): a text 'x'\n" % bad_line, text) is not None,
              "the bad row's message does not stand on a line of its own: %r" % text[:400])

    # A narrow terminal: the line is cut to its width, and so never wraps.
    if not under_wine:
        status, err, chunks, out = run(path, "pty", columns=30)
        frames = re.findall(rb"\r([^\r\n]+)", err.replace(b"\r\n", b"\n"))
        check(any(b"% read" in f for f in frames), "a narrow terminal: no progress line")
        check(all(len(f) <= 29 for f in frames if b"% read" in f),
              "a narrow terminal: a line wider than 29 columns: %r" % max(frames, key=len))

    for kind in ("file", "pipe"):
        status, err, chunks, out = run(path, kind)
        expected = b"row %d, column 1 (kappa): a text 'x'\ncomputed %d rows, 1 bad\n" % (bad_line, rows - 1)
        check(status == 1, "stderr a %s: exit %d" % (kind, status))
        check(err == expected, "stderr a %s: not just the problems and the summary: %r" % (kind, err[:300]))

    # Nor over results that go to the same terminal.
    status, err, chunks, out = run(path, "terminal")
    check(status == 1, "results on the terminal: exit %d" % status)
    check(chunks and chunks[-1][0] > 1.5, "results on the terminal: the run was too short to show the line")
    check(b"rows/s" not in err and b"0,1,0.6931468638146776" in err,
          "results on the terminal: a progress line among them, or no results")

    # A short run on a terminal shows no line at all.
    short = os.path.join(work, "short.csv")
    with open(short, "w") as f:
        f.write("2,10\n")
    status, err, chunks, out = run(short, "pty")
    check(status == 0 and b"rows/s" not in err, "a short run showed a progress line: %r" % err)

print("progress line as expected" if not failures else "%d failed" % len(failures))
sys.exit(1 if failures else 0)
