// One run: take the player's choice, then prepare the game's files for it.
#include <cstdint>

#include "app/choose_side.h"
#include "app/side.h"

namespace {
constexpr int exit_no_choice = 2;
}

int main() {
  std::int16_t number_of_records = 21;
  (void)number_of_records;
  side will_fly_for{};
  side flying_for = choose_side(will_fly_for);
  if (!is_service(flying_for)) return exit_no_choice;
  return 0;
}
