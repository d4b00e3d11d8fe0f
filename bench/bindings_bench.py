"""The ufunc over a file of pairs: bindings_bench.py PAIRS.f64 PASSES prints
the median ns per pair of linexp_t50 over all of them (into a ready array)."""

import sys
import time

import numpy as np

from kqa_tessarolind import linexp_t50

pairs = np.fromfile(sys.argv[1], dtype="<f8").reshape(-1, 2)
kappa, tempt = np.ascontiguousarray(pairs[:, 0]), np.ascontiguousarray(pairs[:, 1])
out = np.empty(len(pairs))
ns = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter_ns()
    linexp_t50(kappa, tempt, out=out)
    ns.append((time.perf_counter_ns() - start) / len(pairs))
print("%.2f" % sorted(ns)[len(ns) // 2])
