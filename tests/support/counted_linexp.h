// The LinExp residual with its evaluations counted, for FindRoot.
#pragma once

#include "model/linexp.h"

struct CountedLinExp {
  LinExpParams params;
  int evaluations;
};

// context points to a CountedLinExp.
inline double CountedLinExpResidual(double t, void* context) {
  CountedLinExp* c = static_cast<CountedLinExp*>(context);
  ++c->evaluations;
  return LinExpResidual(t, &c->params);
}
