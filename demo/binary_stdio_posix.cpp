#include "demo/binary_stdio.h"

void UseBinaryStdio() {}  // no translation to undo
