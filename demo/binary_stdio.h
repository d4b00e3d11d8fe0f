// Standard input and output without line-end translation, so that CSV comes
// out byte for byte the same on every platform.
#pragma once

void UseBinaryStdio();
