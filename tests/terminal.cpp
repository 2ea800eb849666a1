// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "player_texts.h"
#include "program.h"

terminal_session::terminal_session(const std::vector<std::string>& command,
                                   const std::string& dir) {
  struct winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    exec_in(dir, command);
  }
  screen_vt_ = vterm_new(25, 80);
  vterm_set_utf8(screen_vt_, 1);
  vterm_screen_reset(vterm_obtain_screen(screen_vt_), 1);

  counting_vt_ = vterm_new(25, 80);
  vterm_set_utf8(counting_vt_, 1);
  // libvterm keeps the pointer to this table, so it must outlive the constructor. Sessions can
  // share it, as each passes itself as the user pointer.
  static VTermStateCallbacks callbacks = {};
  callbacks.putglyph = &terminal_session::count_glyph;
  // libvterm calls these without checking when the terminal scrolls, as it
  // does when Wine writes its own lines first; the counts need nothing of them.
  callbacks.moverect = [](VTermRect, VTermRect, void*) { return 1; };
  callbacks.erase = [](VTermRect, int, void*) { return 1; };
  VTermState* state = vterm_obtain_state(counting_vt_);
  vterm_state_set_callbacks(state, &callbacks, this);
  vterm_state_reset(state, 1);
}

terminal_session::~terminal_session() {
  // wait_exit sets child_ to -1 once the process is reaped, so a pid that may since belong to
  // another process is not killed here.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(screen_vt_);
  vterm_free(counting_vt_);
}

// Counts writes rather than changes: the same character drawn twice in one cell counts 2, though
// the screen looks the same.
int terminal_session::count_glyph(VTermGlyphInfo*, VTermPos pos, void* user) {
  auto* self = static_cast<terminal_session*>(user);
  if (pos.row >= 0 && pos.row < 25 && pos.col >= 0 && pos.col < 80)
    ++self->glyphs_[pos.row][pos.col];
  return 1;
}

void terminal_session::type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    throw std::runtime_error("typing failed");
}

void terminal_session::type_past_signals(const std::string& keys) {
  termios modes;
  if (tcgetattr(master_, &modes) == 0) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    tcsetattr(master_, TCSANOW, &modes);
  }
  type(keys);
}

void terminal_session::interrupt() {
  type("\x03");
}

void terminal_session::hang_up() {
  close(master_);
  master_ = -1;
  // Keeps pump off the closed descriptor and lets wait_exit go straight to reaping the child.
  eof_ = true;
}

// Does one read at most. False means either that nothing came in time or that the output ended;
// eof_ tells the two apart.
bool terminal_session::pump(int timeout_ms) {
  if (eof_) return false;
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {  // EIO once the program has gone and closed its side
    eof_ = true;
    return false;
  }
  vterm_input_write(screen_vt_, buffer, static_cast<size_t>(n));
  vterm_input_write(counting_vt_, buffer, static_cast<size_t>(n));
  return true;
}

bool terminal_session::child_ended() {
  if (child_ < 0) return true;
  int status = 0;
  if (waitpid(child_, &status, WNOHANG) != child_) return false;
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  child_ = -1;
  // What it wrote before it ended.
  while (pump(50)) {
  }
  return true;
}

// The program's end, not the terminal's: a process it started (Wine's
// server) can keep the terminal open after it.
bool terminal_session::ends_within(int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!eof_ && !child_ended() && std::chrono::steady_clock::now() < deadline) pump(20);
  return eof_ || child_ < 0;
}

bool terminal_session::wait_for(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done()) {
    // After the end of output no more can be drawn, so the answer is given at once instead of at
    // the deadline.
    if (std::chrono::steady_clock::now() > deadline || eof_) return done();
    pump(50);
  }
  return true;
}

int terminal_session::wait_exit() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The output can end before the process is reaped; give it the same time.
  while (!child_ended()) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    if (eof_ || !pump(50)) usleep(10000);
  }
  return exit_status_;
}

std::string terminal_session::row(int r) const {
  VTermScreen* screen = vterm_obtain_screen(screen_vt_);
  std::string text;
  for (int c = 0; c < 80; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{r - 1, c}, &cell);
    uint32_t ch = cell.chars[0];
    // An empty cell becomes a space and a character outside ASCII one '?', so the row is 80 bytes
    // long and byte n stands for column n + 1.
    text += ch == 0 ? ' ' : (ch < 128 ? static_cast<char>(ch) : '?');
  }
  return text;
}

int terminal_session::cursor_column() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(screen_vt_), &pos);
  return pos.col + 1;
}

int terminal_session::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(screen_vt_), &pos);
  return pos.row + 1;
}

int terminal_session::writes_at(int column, int r) const {
  return glyphs_[r - 1][column - 1];
}

// Known by the cursor alone, on the answer's row, so that a menu whose
// text has changed still comes up, and fails where its text is compared.
bool terminal_session::waiting_for_key() const {
  return cursor_column() == answer_column && cursor_row() == answer_row;
}

bool terminal_session::line_editing_off() const {
  struct termios modes;
  return tcgetattr(master_, &modes) == 0 && !(modes.c_lflag & ICANON);
}

bool terminal_session::shows(const std::string& text) const {
  for (int r = 1; r <= 25; ++r)
    if (row(r).find(text) != std::string::npos) return true;
  return false;
}
