// Console on a terminal, by way of its control sequences. The terminal keeps
// its own line-buffered, echoing mode: typing, echo and line editing are the
// terminal's, and a read returns one byte of its line.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/ecma48.h"

namespace {

// Every piece goes out at once, so each text lands where gotoxy put the cursor.
void write_all(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write to: the run goes on without a screen
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

void clrscr() {
  write_all(erase_display_and_home, sizeof erase_display_and_home - 1);
}

void gotoxy(int column, int row) {
  if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
  char sequence[16];
  int length = cursor_position(sequence, sizeof sequence, column, row);
  write_all(sequence, static_cast<size_t>(length));
}

void clreol() {
  write_all(erase_to_end_of_line, sizeof erase_to_end_of_line - 1);
}

void put_text(const char* text) {
  write_all(text, std::strlen(text));
}

int read_char() {
  unsigned char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}
