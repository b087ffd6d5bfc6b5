// Prints the run's date, weekday and time as the programs read them at
// start-up: "MM-DD-YY Weekday HH:MMx". Tests run it with libfaketime.
#include <cstdio>

#include "common/dates.h"

int main() {
  RunClock clock = read_clock();
  std::printf("%s %s %s\n", clock.run_date.c_str(), clock.run_weekday.c_str(),
              clock.run_time.c_str());
  return 0;
}
