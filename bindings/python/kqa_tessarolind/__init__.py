"""LinExpT50 for numpy and pandas: the half-time T50 of the LinExp model as a
numpy ufunc, linexp_t50(kappa, tempt), from the Excel add-in's own model.
See help(linexp_t50)."""

from importlib import metadata

from kqa_tessarolind._linexp import _missed_pin, linexp_t50

__all__ = ["linexp_t50"]

_missed = _missed_pin()
if _missed is not None:
    raise ImportError(
        "kqa_tessarolind: this build's linexp_t50%r differs from the native build's bits: "
        "its compiler changed the arithmetic despite the package's own flags (fast math, "
        "FMA contraction); build it with gcc, as scripts/package does" % (_missed,))

try:
    __version__ = metadata.version("kqa_tessarolind")
except metadata.PackageNotFoundError:  # run from the source folder, not installed
    __version__ = None
