// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_APP_CHOOSE_SIDE_H
#define KORVANE_APP_CHOOSE_SIDE_H

#include "app/side.h"

// Draws the selection screen and reads keys until "1", "2" or "3" arrives;
// returns `to` with fly_for set to "GER", "BRT" or "USA". When input ends
// first, says so on row 22 and returns an empty code (see is_service).
side choose_side(side to);

#endif
