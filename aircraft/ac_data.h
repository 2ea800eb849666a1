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

// The 21 aircraft whose load files a run rewrites; the count goes beside it.
extern const ac_data ac_records[21];

#endif
