// The help that Calc's function wizard shows for LINEXPT50. The Excel add-in
// keeps its registration's texts; Calc's say more: what each argument is, the
// unit of the result, and what Calc makes of ranges.
#pragma once

inline constexpr char kWizardFunctionHelp[] =
    "Returns the half-time T50 of the LinExp model F(t) = (1+kappa*t/tempt)*exp(-t/tempt): the "
    "time t at which F has come down to 0.5, searched between 0 and 10*tempt to within 0.0001. "
    "The result is in tempt's unit. Give single cells. Given ranges, it takes the cells of its "
    "own row, as POWER does (#VALUE! in a row outside them), and each row in an array formula. "
    "In SUMPRODUCT or SUM over ranges, enter the formula as an array formula (Ctrl+Shift+Enter): "
    "else Calc takes only the row of the cell.";
inline constexpr const char* kWizardArgumentHelp[] = {
    "The weight of the linear term of F, a number without unit.",
    "The time scale of the exponential, in the unit the result takes (seconds, days, ...).",
};
