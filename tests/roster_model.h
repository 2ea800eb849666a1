#ifndef KORVANE_TESTS_ROSTER_MODEL_H
#define KORVANE_TESTS_ROSTER_MODEL_H

// What one run does to the roster files, as the README's table says, for
// tests to hold the program to.

#include <map>
#include <string>

using roster_files = std::map<std::string, std::string>;  // name to contents

inline const char* const service_codes[3] = {"USA", "BRT", "GER"};  // by service byte
inline const char* const saved_names[3] = {"roster.usa", "roster.brt", "roster.ger"};
inline const char* const backup_names[3] = {"usa.bak", "brt.bak", "ger.bak"};

// The roster files after a run for service y when the byte records x. A
// roster goes only where a newer one of its service replaces it.
inline roster_files model_run(const roster_files& f, int x, int y) {
  auto take = [&](const std::string& n) {
    auto it = f.find(n);
    return it == f.end() ? std::string() : it->second;
  };
  roster_files out = f;
  std::string d = take("roster.dat"), s = take(saved_names[x]), t = take(saved_names[y]);
  auto set = [&](const std::string& n, const std::string& v) {
    out.erase(n);
    if (!v.empty()) out[n] = v;
  };
  if (!d.empty()) {
    if (!s.empty()) set(backup_names[x], s);
    set(saved_names[x], y == x ? "" : d);
  }
  if (d.empty() || y != x) {
    set(saved_names[y], "");
    set("roster.dat", t);
  }
  return out;
}

#endif
