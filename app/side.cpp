/*
 * Finds a service's row by a side's code or by its number; a code or number without a row gives
 * nullptr.
 */
#include "app/side.h"

#include <cstring>

const service_facts* service_of(const side& s) {
  for (const service_facts& f : services)
    if (std::strcmp(s.fly_for, f.fly_for) == 0) return &f;
  return nullptr;
}

const service_facts* service_numbered(unsigned byte) {
  for (const service_facts& f : services)
    if (f.byte == byte) return &f;
  return nullptr;
}

bool is_service(const side& s) {
  return service_of(s) != nullptr;
}
