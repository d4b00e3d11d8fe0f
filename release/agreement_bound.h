// How close a live result must come to the module's for the check workbook
// to pass it, as a part of the module's result, in the formulas' spelling.
// An exp a few units in the last place off, as another processor's or
// another C library's may be, moves T50 by some 1E-15 of it (the model tests
// hold it to this bound), while a step of the search taken otherwise moves it
// by up to the search's tolerance 0.0001. A stored 0 needs exactly 0.
#pragma once

inline constexpr const char* kAgreementBound = "1E-14";
