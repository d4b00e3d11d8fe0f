// The table mode, without arguments: T50 for representative cases, the ends
// of the search interval among them.
#pragma once

void RunTable();
