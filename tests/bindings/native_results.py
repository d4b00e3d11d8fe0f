"""The native batch's T50 over the table of pairs and over random pairs, as
little-endian float64 triples kappa, tempt, t50 that numpy and R read
exactly: native_results.py KQA_BATCH PAIRS.CSV OUT.f64"""

import random
import struct
import subprocess
import sys

batch, table, out = sys.argv[1:]
with open(table, encoding="ascii") as f:
    rows = [line.strip() for line in f][1:]
# Random pairs written shortest, as repr writes them: the batch and Python
# read them to the same doubles.
rng = random.Random(39)
for _ in range(3000):
    rows.append("%r,%r" % (rng.uniform(-1000, 2500), rng.choice((1, -1)) * 10 ** rng.uniform(-6, 6)))
text = "kappa,tempt\n" + "\n".join(rows) + "\n"
done = subprocess.run([batch, "--dialect", "comma", "--csv", "-"], input=text.encode(),
                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
if done.returncode != 0:
    sys.exit("native_results.py: %s failed (%d): %s" % (batch, done.returncode, done.stderr.decode()))
answers = done.stdout.decode().splitlines()[1:]
if len(answers) != len(rows):
    sys.exit("native_results.py: %d rows in, %d out" % (len(rows), len(answers)))
with open(out, "wb") as f:
    for row, answer in zip(rows, answers):
        kappa, tempt, t50 = answer.split(",")
        if "%s,%s" % (kappa, tempt) != row:
            sys.exit("native_results.py: the batch echoed %r for %r" % (answer, row))
        f.write(struct.pack("<3d", float(kappa), float(tempt), float(t50)))
