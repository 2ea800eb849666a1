#include "app/own_window.h"

#include "platform/console.h"

void keep_own_window_open() {
  if (!window_is_own()) return;
  gotoxy(1, 25);
  put_text("Press Enter to close this window.");
  // What was typed with the choice is not the player's answer to this.
  drop_typed_input();
  for (int c = read_char(); c >= 0 && c != '\n';) c = read_char();
}
