// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The benchmark's yardstick: a C++ program that starts and ends.
int main() {
  return 0;
}
