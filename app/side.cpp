#include "app/side.h"

#include <cstring>

bool is_service(const side& s) {
  return std::strcmp(s.fly_for, "GER") == 0 || std::strcmp(s.fly_for, "BRT") == 0 ||
         std::strcmp(s.fly_for, "USA") == 0;
}
