// The ufunc linexp_t50: one loop, double x double -> double, over
// BindingT50. numpy runs it without the GIL, casts what it can cast safely to
// double, and asks the type resolver below about the rest, which names the
// argument it cannot take.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include "bindings/shared/binding_t50.h"

// The model and its guard, compiled here with this file's flags.
#include "guards/arithmetic_guard_x86_64.cpp"
#include "model/linexp.cpp"

namespace {

const char* const kArgumentNames[] = {"kappa", "tempt"};

// Whether the last loop ran holding the GIL, for the tests to ask.
int last_loop_held_gil;

void LinExpT50Loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
  __atomic_store_n(&last_loop_held_gil, PyGILState_Check(), __ATOMIC_RELAXED);
  const npy_intp n = dimensions[0];
  const char* kappa = args[0];
  const char* tempt = args[1];
  char* t50 = args[2];
  for (npy_intp i = 0; i < n; ++i) {
    *reinterpret_cast<double*>(t50) =
        BindingT50(*reinterpret_cast<const double*>(kappa), *reinterpret_cast<const double*>(tempt));
    kappa += steps[0];
    tempt += steps[1];
    t50 += steps[2];
  }
}

PyUFuncGenericFunction loops[] = {LinExpT50Loop};
char loop_types[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
void* loop_data[] = {nullptr};

PyUFunc_TypeResolutionFunc* numpy_type_resolver;

// What a dtype numpy cannot cast safely to float64 is, in Python's words.
const char* KindName(const PyArray_Descr* given) {
  switch (given->kind) {
    case 'U': return "str";
    case 'S': return "bytes";
    case 'O': return "object (convert an object array with .astype(float))";
    case 'c': return "complex";
    case 'M': return "datetime64";
    case 'm': return "timedelta64";
    case 'f': return "long double (convert it with .astype(float))";
    default: return "that dtype";
  }
}

// Called by numpy only where the inputs are not both float64. Each input must
// cast safely to float64: bools, integers, float16 and float32 do; str, bytes,
// objects, complex numbers, long doubles, dates do not.
int ResolveTypes(PyUFuncObject* ufunc, NPY_CASTING casting, PyArrayObject** operands,
                 PyObject* type_tup, PyArray_Descr** out_dtypes) {
  PyArray_Descr* as_double = PyArray_DescrFromType(NPY_DOUBLE);
  for (int i = 0; i < 2; ++i) {
    const PyArray_Descr* given = PyArray_DESCR(operands[i]);
    if (!PyArray_CanCastTypeTo(const_cast<PyArray_Descr*>(given), as_double, NPY_SAFE_CASTING)) {
      Py_DECREF(as_double);
      PyErr_Format(PyExc_TypeError, "linexp_t50: %s must be real numbers (float, int or bool), not %s",
                   kArgumentNames[i], KindName(given));
      return -1;
    }
  }
  Py_DECREF(as_double);
  return numpy_type_resolver(ufunc, casting, operands, type_tup, out_dtypes);
}

// The docstring; its figures are the model's (DocFigures).
const char kDocFormat[] =
    "T50, the half-time of the LinExp model F(t) = (1 + kappa*t/tempt) * exp(-t/tempt):\n"
    "the time t at which F has come down to one half: the search of the Excel\n"
    "add-in's LinExpT50, with the bits of its native build (Linux x86-64).\n"
    "\n"
    "kappa: the weight of the linear term, dimensionless, any sign; 0 gives a plain\n"
    "    exponential, T50 = tempt*ln 2.\n"
    "tempt: the time scale of the decay. T50 comes in the same unit; a negative\n"
    "    tempt gives the mirrored, negative result.\n"
    "\n"
    "Brent's bracketed root search between 0 and %g*tempt, to an absolute tolerance\n"
    "of %g in the unit of tempt (at most %d steps). Where no half-time lies in\n"
    "[0, %g*tempt] the result is an end of that interval: exactly %g*tempt for kappa\n"
    "above about %.2f, exactly 0 above about %.2f; 0 for tempt = 0, and an\n"
    "end for |tempt| <= %.5f. A result below 0.1 in magnitude has few good\n"
    "digits: give tempt in a smaller unit.\n"
    "\n"
    "A numpy ufunc: the arguments broadcast; out= and where= as for any ufunc\n"
    "(where where= is False, out keeps what it held). Bools, integers and float32\n"
    "are cast to float64; a str, bytes, an object array or a complex number is a\n"
    "TypeError that names the argument. A pandas Series gives a Series with its\n"
    "index, a scalar a numpy float64 (a subclass of float). NaN in either argument\n"
    "gives NaN. kappa +inf or -inf gives NaN (the model has no half-time to\n"
    "search); tempt +inf or -inf gives +inf or -inf (%g*tempt is infinite), and\n"
    "|tempt| near 1e308 does too.\n"
    "\n"
    ">>> float(linexp_t50(2, 10))\n"
    "24.773175159298862\n";

char doc[sizeof kDocFormat + 64];

void DocFigures() {
  PyOS_snprintf(doc, sizeof doc, kDocFormat, kT50FarEndScale, kT50Tolerance, kT50Limit + 1,
                kT50FarEndScale, kT50FarEndScale, kNoHalfTimeAbove, kNearEndBetterAbove,
                kT50Tolerance / kT50FarEndScale, kT50FarEndScale);
}

PyObject* MissedPin() {
  const int missed = FirstMissedPin();
  if (missed < 0) Py_RETURN_NONE;
  return Py_BuildValue("(dd)", kPinnedT50[missed].kappa, kPinnedT50[missed].tempt);
}

PyObject* LastLoopHeldGil() { return PyBool_FromLong(__atomic_load_n(&last_loop_held_gil, __ATOMIC_RELAXED)); }

PyMethodDef methods[] = {
    {"_last_loop_held_gil", reinterpret_cast<PyCFunction>(LastLoopHeldGil), METH_NOARGS,
     "Whether the ufunc's last loop ran holding the GIL."},
    {"_missed_pin", reinterpret_cast<PyCFunction>(MissedPin), METH_NOARGS,
     "The first pinned (kappa, tempt) whose bits this build misses, or None."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef module = {PyModuleDef_HEAD_INIT, "_linexp", nullptr, -1, methods,
                      nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__linexp(void) {
  import_array();
  import_umath();
  PyObject* m = PyModule_Create(&module);
  if (!m) return nullptr;
  DocFigures();
  PyObject* ufunc = PyUFunc_FromFuncAndData(loops, loop_data, loop_types, 1, 2, 1, PyUFunc_None,
                                            "linexp_t50", doc, 0);
  if (!ufunc) {
    Py_DECREF(m);
    return nullptr;
  }
  PyUFuncObject* u = reinterpret_cast<PyUFuncObject*>(ufunc);
  numpy_type_resolver = u->type_resolver;
  u->type_resolver = ResolveTypes;
  if (PyModule_AddObject(m, "linexp_t50", ufunc) < 0) {
    Py_DECREF(ufunc);
    Py_DECREF(m);
    return nullptr;
  }
  return m;
}
