"""The ufunc on a dask cluster of two worker processes, as the manual shows it:
a dataframe's map_partitions, and a dask array. The same bits as the native
batch: test_dask.py NATIVE.f64 (kappa, tempt, t50 triples)."""

import os
import sys

import dask.array as da
import dask.dataframe as dd
import numpy as np
import pandas as pd
from dask.distributed import Client, LocalCluster

from kqa_tessarolind import linexp_t50


def with_t50(part):
    return part.assign(t50=linexp_t50(part["kappa"], part["tempt"]), pid=os.getpid())


def main():
    native = np.fromfile(sys.argv[1], dtype="<f8").reshape(-1, 3)
    frame = pd.DataFrame({"kappa": native[:, 0], "tempt": native[:, 1]})
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        workers = set(client.run(os.getpid).values())
        if len(workers) != 2 or os.getpid() in workers:
            sys.exit("test_dask.py: not two worker processes apart from this one: %s" % workers)
        parts = dd.from_pandas(frame, npartitions=8)
        meta = frame.iloc[:0].assign(t50=0.0, pid=0)
        done = parts.map_partitions(with_t50, meta=meta).compute()
        array = da.from_array(native[:, :2], chunks=(500, 2))
        in_array = da.map_blocks(linexp_t50, array[:, 0], array[:, 1], dtype=float).compute()
    failures = []
    if not set(done["pid"]) <= workers:
        failures.append("partitions computed outside the workers: %s" % (set(done["pid"]) - workers))
    for what, t50 in (("map_partitions", done["t50"].to_numpy()), ("dask array", in_array)):
        missed = np.flatnonzero(t50.view(np.uint64) != native[:, 2].view(np.uint64))
        if missed.size:
            failures.append("%s: %d pairs differ from the native bits, first %r: %r" % (
                what, missed.size, tuple(native[missed[0]]), t50[missed[0]]))
    if not done.index.equals(frame.index):
        failures.append("map_partitions lost the frame's index")
    if failures:
        sys.exit("\n".join(failures))
    print("%d pairs on the workers %s: the native bits" % (len(frame), sorted(set(done["pid"]))))


if __name__ == "__main__":
    main()
