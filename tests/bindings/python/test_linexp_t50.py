"""The ufunc as a user of numpy and pandas meets it, against the native batch's
bits: test_linexp_t50.py NATIVE.f64 (kappa, tempt, t50 triples)."""

import math
import sys
import unittest

import numpy as np
import pandas as pd

import kqa_tessarolind
from kqa_tessarolind import linexp_t50

NATIVE = np.fromfile(sys.argv.pop(1), dtype="<f8").reshape(-1, 3)


def bits(x):
    return np.asarray(x, dtype=np.float64).view(np.uint64)


class NativeBits(unittest.TestCase):
    def assert_native(self, got, where):
        missed = np.flatnonzero(bits(got) != bits(NATIVE[:, 2]))
        self.assertEqual(missed.size, 0, "%s: %d pairs differ, first kappa %r tempt %r: %r, native %r" % (
            (where, missed.size) + tuple(NATIVE[missed[0]]) if missed.size else (where, 0, 0, 0, 0, 0)))

    def test_arrays_and_scalars_give_the_native_bits(self):
        kappa, tempt = NATIVE[:, 0], NATIVE[:, 1]
        self.assert_native(linexp_t50(kappa, tempt), "arrays")
        self.assert_native(linexp_t50(NATIVE[:, 0:1].T[0], NATIVE[:, 1]), "strided")
        self.assert_native([linexp_t50(float(k), float(t)) for k, t in NATIVE[:, :2]], "scalars")
        self.assertGreater(len(NATIVE), 3000)

    def test_independent_pins(self):
        # Bits of the search's second implementation (tests/support/brent_steps.c).
        for kappa, tempt, pinned in [(2, 10, 0x4038C5EECEA744A9), (0, 1, 0x3FE62E4254ED1694),
                                     (1, -1e300, 0xFE440C9561736593)]:
            self.assertEqual(int(bits(linexp_t50(kappa, tempt))), pinned, (kappa, tempt))
        self.assertEqual(linexp_t50(1500, 1), 10.0)
        self.assertEqual(linexp_t50(5000, 1), 0.0)
        self.assertEqual("%.9g" % linexp_t50(-1000, 1), "0.000507269171")
        self.assertIsNone(kqa_tessarolind._linexp._missed_pin())


class AUfunc(unittest.TestCase):
    def test_is_a_ufunc_of_two_inputs(self):
        self.assertIsInstance(linexp_t50, np.ufunc)
        self.assertEqual((linexp_t50.nin, linexp_t50.nout, linexp_t50.types), (2, 1, ["dd->d"]))

    def test_broadcasts(self):
        kappa = np.array([[0.0], [2.0], [1500.0]])
        tempt = np.array([1.0, -10.0])
        got = linexp_t50(kappa, tempt)
        self.assertEqual(got.shape, (3, 2))
        for i in range(3):
            for j in range(2):
                self.assertEqual(bits(got[i, j]), bits(linexp_t50(kappa[i, 0], tempt[j])))
        self.assertEqual(linexp_t50(np.zeros((0, 2)), 1.0).shape, (0, 2))
        with self.assertRaises(ValueError):
            linexp_t50(np.zeros(3), np.zeros(2))
        self.assertEqual(linexp_t50.outer([0.0, 2.0], [1.0, 10.0]).shape, (2, 2))

    def test_out_and_where(self):
        out = np.full(4, -7.0)
        returned = linexp_t50([2, 0, 1500, 1], 10, out=out, where=[True, False, True, False])
        self.assertIs(returned, out)
        self.assertEqual(out.tolist(), [linexp_t50(2, 10), -7.0, 100.0, -7.0])
        out32 = np.zeros(1, dtype=np.float32)
        linexp_t50(2.0, 10.0, out=out32)
        self.assertEqual(out32[0], np.float32(linexp_t50(2, 10)))
        with self.assertRaises(TypeError):  # a double does not go into ints unasked
            linexp_t50(2.0, 10.0, out=np.zeros(1, dtype=np.int64))

    def test_integers_bools_and_float32_are_cast_to_double(self):
        expected = linexp_t50(2.0, 10.0)
        for kappa, tempt in [(2, 10), (np.int8(2), np.uint64(10)), (np.array([2], dtype=np.int32), 10.0),
                             (np.float32(2), np.float16(10)), (True, 10)]:
            self.assertEqual(bits(linexp_t50(kappa, tempt)).ravel()[0],
                             bits(linexp_t50(float(np.asarray(kappa).ravel()[0]), float(tempt))), (kappa, tempt))
        self.assertEqual(linexp_t50(np.float32(0.1), 1.0), linexp_t50(float(np.float32(0.1)), 1.0))
        self.assertEqual(linexp_t50(2, 10), expected)

    def test_a_scalar_gives_a_float(self):
        got = linexp_t50(2, 10)
        self.assertIsInstance(got, float)
        self.assertEqual(float(got), 24.773175159298862)
        self.assertEqual(repr(float(got)), "24.773175159298862")

    def test_nan_and_infinities(self):
        nan, inf = math.nan, math.inf
        got = linexp_t50([nan, 1, nan, inf, -inf, 1, 1, inf], [1, nan, nan, 1, 1, inf, -inf, inf])
        self.assertTrue(np.isnan(got[:5]).all(), got)
        self.assertEqual(got[5:7].tolist(), [inf, -inf])
        self.assertTrue(np.isnan(got[7]))
        self.assertEqual(linexp_t50(1, 1e308), inf)

    def test_bad_types_name_the_argument(self):
        bad = [("a str", "2"), ("bytes", b"2"), ("an object array", np.array([2.0], dtype=object)),
               ("a complex", 2 + 0j), ("a complex array", np.array([2 + 1j])),
               ("a long double", np.longdouble(2)), ("a date", np.datetime64("2026-01-01")),
               ("a str array", np.array(["2"]))]
        for what, value in bad:
            for name, args in (("kappa", (value, 10.0)), ("tempt", (2.0, value))):
                with self.subTest(what=what, argument=name):
                    with self.assertRaises(TypeError) as caught:
                        linexp_t50(*args)
                    self.assertIn("linexp_t50: %s must be real numbers" % name, str(caught.exception))
        with self.assertRaisesRegex(TypeError, "kappa .* not object"):  # pandas keeps text as objects
            linexp_t50(pd.Series(["2", "3"]), 1.0)

    def test_the_loop_runs_without_the_gil(self):
        linexp_t50(np.linspace(-1000, 1000, 10000), 1.0)
        self.assertFalse(kqa_tessarolind._linexp._last_loop_held_gil())

    def test_the_docstring_states_function_units_interval_tolerance(self):
        doc = linexp_t50.__doc__
        for said in ["(1 + kappa*t/tempt) * exp(-t/tempt)", "same unit", "between 0 and 10*tempt",
                     "tolerance\nof 0.0001", "NaN in either argument\ngives NaN", "kappa +inf or -inf",
                     "tempt +inf or -inf"]:
            self.assertIn(said, doc)

    def test_loading_leaves_the_process_arithmetic_alone(self):
        # No flush-to-zero: a subnormal stays one.
        self.assertEqual((np.array([1e-310]) * 0.5)[0], 5e-311)


class Pandas(unittest.TestCase):
    def test_a_series_keeps_its_index(self):
        s = pd.Series([0.0, 2.0, 1500.0], index=["x", "y", "z"], name="kappa")
        got = linexp_t50(s, 10)
        self.assertIsInstance(got, pd.Series)
        self.assertEqual(list(got.index), ["x", "y", "z"])
        self.assertEqual(got["z"], 100.0)
        frame = pd.DataFrame({"kappa": [2, 0], "tempt": [10.0, 1.0]}, index=[7, 3])
        t50 = linexp_t50(frame["kappa"], frame["tempt"])
        self.assertEqual(list(t50.index), [7, 3])
        self.assertEqual(t50.tolist(), [linexp_t50(2, 10), linexp_t50(0, 1)])

    def test_series_align_by_index_as_arithmetic_does(self):
        a = pd.Series([2.0, 0.0], index=["p", "q"])
        b = pd.Series([1.0, 10.0], index=["q", "p"])
        got = linexp_t50(a, b)
        self.assertEqual(got["p"], linexp_t50(2, 10))
        self.assertEqual(got["q"], linexp_t50(0, 1))

    def test_missing_values_stay_missing(self):
        floats = linexp_t50(pd.Series([2.0, None, np.nan]), 10)
        self.assertEqual(floats.isna().tolist(), [False, True, True])
        nullable = linexp_t50(pd.Series([2.0, None, 1500.0], dtype="Float64", index=list("abc")), 10)
        self.assertEqual(str(nullable.dtype), "Float64")
        self.assertIs(nullable["b"], pd.NA)
        self.assertEqual((nullable["a"], nullable["c"]), (linexp_t50(2, 10), 100.0))


if __name__ == "__main__":
    unittest.main(verbosity=1)
