// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_AIRCRAFT_AC_DATA_H
#define KORVANE_AIRCRAFT_AC_DATA_H

#include <cstdint>

// One aircraft: its load file (acfname and ".GL"), its alliance ("AX" or
// "AL"), how many ammunition slots its load file has, and three gun groups.
struct ac_data {
  char acfname[9];
  char acmanufacturer[20];
  char acname[25];
  std::int16_t acdnum;
  char accountry[4];
  char acside[3];
  std::int16_t total_num_of_guns;
  std::int16_t type1;
  std::int16_t num_t1;
  std::int16_t ammo_t1;
  std::int16_t type2;
  std::int16_t num_t2;
  std::int16_t ammo_t2;
  std::int16_t type3;
  std::int16_t num_t3;
  std::int16_t ammo_t3;
};

// The aircraft whose load files a run rewrites, one row each; a run takes
// their count from the table (std::size). An aircraft more is one row more.
// The values stand as the players know them, and are kept so on purpose:
// "Focke-Wolf" beside "Focke-Wulf", B25_D filed as British and carrying no
// ammunition in its first two slots, JU_88's type 0 guns.
// clang-format off
inline constexpr ac_data ac_records[] = {
  {"ME_109G", "Messerschmitt",  "Bf-109G-6 Gustav",      1, "GER", "AX", 2, 2, 2,  300, 5, 1, 200, 0, 0,   0},
  {"ME_109K", "Messerschmitt",  "Bf-109K-4 Gustav",      2, "GER", "AX", 2, 3, 2,  220, 6, 1,  65, 0, 0,   0},
  {"FW_190A", "Focke-Wulf",     "Fw-190A-8",             3, "GER", "AX", 2, 2, 2,  400, 5, 4, 188, 0, 0,   0},
  {"FW_190F", "Focke-Wolf",     "Fw-190F-8",             4, "GER", "AX", 2, 2, 2,  400, 5, 2, 250, 0, 0,   0},
  {"FW_190D", "Focke-Wolf",     "Fw-190D-9",             5, "GER", "AX", 2, 2, 2,  475, 5, 2, 250, 0, 0,   0},
  {"JU_88",   "Junkers",        "Ju-88C-6",              6, "GER", "AX", 3, 0, 3,  900, 5, 3, 120, 0, 1, 900},
  {"ME_262",  "Messerschmitt",  "262 Schwalbe",          7, "GER", "AX", 2, 6, 2,  100, 6, 2,  80, 0, 0,   0},
  {"ARADO",   "Arado",          "234C Blitz",            8, "GER", "AX", 2, 6, 2,  220, 6, 2, 220, 0, 0,   0},
  {"TYPHOON", "Hawker",         "Typhoon Mk. 1B",        9, "BRT", "AL", 2, 5, 2,  140, 5, 2, 140, 0, 0,   0},
  {"TEMPEST", "Hawker",         "Tempest Mk. V",        10, "BRT", "AL", 2, 5, 2,  140, 5, 2, 140, 0, 0,   0},
  {"SPIT_IX", "Supermarine",    "Spitfire Mk. IX",      11, "BRT", "AL", 2, 1, 4,  350, 5, 2, 120, 0, 0,   0},
  {"SPIT_14", "Supermarine",    "Spitfire Mk. XIV",     12, "BRT", "AL", 2, 4, 2,  250, 5, 2, 120, 0, 0,   0},
  {"MOS_18",  "DeHaviland",     "Mosquito Mk. XVIII",   13, "BRT", "AL", 2, 1, 4, 1000, 8, 1,  22, 0, 0,   0},
  {"MOS_VI",  "DeHaviland",     "Mosquito Mk. VI",      14, "BRT", "AL", 2, 1, 4, 1000, 5, 4, 200, 0, 0,   0},
  {"P51",     "North American", "P-51D Mustang",        15, "USA", "AL", 2, 4, 2,  400, 4, 4, 270, 0, 0,   0},
  {"P38_J",   "Lockheed",       "P-38J Lightning",      16, "USA", "AL", 2, 4, 4,  500, 5, 1, 150, 0, 0,   0},
  {"P47",     "Republic",       "P-47D Thunderbolt",    17, "USA", "AL", 2, 4, 4,  425, 4, 4, 425, 0, 0,   0},
  {"B26",     "Martin",         "B-26 Marauder",        18, "USA", "AL", 6, 4, 2,  500, 4, 2, 500, 4, 2, 500},
  {"B25_D",   "North American", "B-25 Mitchell",        19, "BRT", "AL", 6, 4, 2,    0, 4, 2,   0, 4, 2, 500},
  {"B17_G",   "Boeing",         "B-17G Flying Fortress",20, "USA", "AL", 6, 4, 1,  500, 4, 1, 500, 4, 1, 500},
  {"B24_J",   "Consolidated",   "B-24 Liberator",       21, "USA", "AL", 6, 4, 1,  500, 4, 1, 500, 4, 1, 500},
};
// clang-format on

#endif
