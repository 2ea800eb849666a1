// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_APP_SIDE_H
#define KORVANE_APP_SIDE_H

#include <cstdint>
#include <cstring>

// The service a run flies for: "GER", "BRT" or "USA" and its NUL.
// An empty code means the selection screen got no choice before input ended.
struct side {
  char fly_for[4];
};

// The three services and every fact of each that the run uses: the steps
// find the row of the run's side here and compare no service code of their
// own. The rows stand in the order of the menu; a change to a service's
// files is a change to its row.
struct service_facts {
  char key;            // its key on the menu
  const char* menu;    // its line on the menu, written from column 20 with its newline
  char fly_for[4];     // its code
  char alliance[3];    // the alliance its aircraft fly for: "AX" or "AL"
  std::uint8_t byte;   // its number in "service0.dat"
  const char* saved;   // its roster while another service's is active
  const char* backup;  // the older saved roster that a newer one replaced
  const char* parked;  // a newer saved roster on its way to replace the backup
  bool metric_gauges;  // whether it flies with the metric gauge set
};

// The numbers in "service0.dat" run the other way from the menu.
inline constexpr service_facts services[] = {
    {'1', "1)  Fly for the Luftwaffe\n", "GER", "AX", 2, "roster.ger", "ger.bak", "ger.new", true},
    {'2', "2)  Fly for the Royal Air Force\n", "BRT", "AL", 1, "roster.brt", "brt.bak", "brt.new",
     false},
    {'3', "3)  Fly for the United States Army Air Force\n", "USA", "AL", 0, "roster.usa", "usa.bak",
     "usa.new", false},
};

// The row of the side's service, or nullptr when it holds no service's code.
inline const service_facts* service_of(const side& s) {
  for (const service_facts& f : services)
    if (std::strcmp(s.fly_for, f.fly_for) == 0) return &f;
  return nullptr;
}

// The row whose number in "service0.dat" is `byte`, or nullptr.
inline const service_facts* service_numbered(unsigned byte) {
  for (const service_facts& f : services)
    if (f.byte == byte) return &f;
  return nullptr;
}

// True when the record holds one of the services' codes.
inline bool is_service(const side& s) {
  return service_of(s) != nullptr;
}

#endif
