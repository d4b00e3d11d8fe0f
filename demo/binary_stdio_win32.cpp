/*
 * Binary mode also keeps a Ctrl-Z byte from ending standard input.
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "demo/binary_stdio.h"

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}
