// The help that Calc's function wizard shows for LINEXPT50. The Excel add-in
// keeps its registration's texts; Calc's say more: what each argument is, the
// unit of the result, and what a range as an argument gives.
#pragma once

inline constexpr char kWizardFunctionHelp[] =
    "Returns the half-time T50 of the LinExp model F(t) = (1+kappa*t/tempt)*exp(-t/tempt): the "
    "time t at which F has come down to 0.5, searched between 0 and 10*tempt to within 0.0001. "
    "The result is in tempt's unit. With ranges, in SUMPRODUCT or an array formula, it gives a "
    "result for each pair of cells; in a plain cell give single cells.";
inline constexpr const char* kWizardArgumentHelp[] = {
    "The weight of the linear term of F, a number without unit; or a range.",
    "The time scale of the exponential, in the unit the result takes (seconds, days, ...); or a "
    "range of kappa's shape.",
};
