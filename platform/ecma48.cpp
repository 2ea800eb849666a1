#include "platform/ecma48.h"

#include <cstdio>

int cursor_position(char* out, int size, int column, int row) {
  return std::snprintf(out, static_cast<size_t>(size), "\x1b[%d;%dH", row, column);
}
