// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "app/own_window.h"

#include "platform/console.h"

void keep_own_window_open() {
  if (!window_is_own()) return;
  // Only a key pressed once the prompt is there answers it: not the rest of
  // the choice's line, nor an Enter pressed while the files were changed.
  drop_typed_input();
  gotoxy(1, 25);
  put_text("Press Enter to close this window.");
  for (int c = read_char(); c >= 0 && c != '\n';) c = read_char();
}
