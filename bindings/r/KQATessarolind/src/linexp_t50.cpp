// linexp_t50's loop over R's recycled doubles, and the pins' check at load.
#include "bindings/shared/binding_t50.h"

// The model and its guard, compiled here with this file's flags (Makevars).
#include "guards/arithmetic_guard_x86_64.cpp"
#include "model/linexp.cpp"

#define R_NO_REMAP
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

namespace {

// kappa and tempt are double vectors; length is that of kappa + tempt.
SEXP LinExpT50Vector(SEXP kappa, SEXP tempt, SEXP length) {
  const R_xlen_t n = static_cast<R_xlen_t>(Rf_asReal(length));
  const R_xlen_t nk = XLENGTH(kappa), nt = XLENGTH(tempt);
  SEXP t50 = PROTECT(Rf_allocVector(REALSXP, n));
  const double* k = REAL(kappa);
  const double* t = REAL(tempt);
  double* out = REAL(t50);
  R_xlen_t ik = 0, it = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    out[i] = ISNAN(k[ik]) || ISNAN(t[it]) ? NA_REAL : BindingT50(k[ik], t[it]);
    if (++ik == nk) ik = 0;
    if (++it == nt) it = 0;
  }
  UNPROTECT(1);
  return t50;
}

SEXP MissedPin() {
  const int missed = FirstMissedPin();
  if (missed < 0) return R_NilValue;
  SEXP pair = PROTECT(Rf_allocVector(REALSXP, 2));
  REAL(pair)[0] = kPinnedT50[missed].kappa;
  REAL(pair)[1] = kPinnedT50[missed].tempt;
  UNPROTECT(1);
  return pair;
}

const R_CallMethodDef kCalls[] = {
    {"linexp_t50", reinterpret_cast<DL_FUNC>(LinExpT50Vector), 3},
    {"missed_pin", reinterpret_cast<DL_FUNC>(MissedPin), 0},
    {nullptr, nullptr, 0}};

}  // namespace

extern "C" void R_init_KQATessarolind(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, kCalls, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}
