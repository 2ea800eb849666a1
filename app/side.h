#ifndef KORVANE_APP_SIDE_H
#define KORVANE_APP_SIDE_H

// The service a run flies for: "GER", "BRT" or "USA" and its NUL.
// An empty code means the selection screen got no choice before input ended.
struct side {
  char fly_for[4];
};

// True when the record holds one of the three service codes.
bool is_service(const side& s);

#endif
