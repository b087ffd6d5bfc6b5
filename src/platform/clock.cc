/*
 * Takes one reading of the system clock and splits it into local calendar fields, undoing the C
 * library's year and month offsets.
 */
#include "platform/clock.h"

#include <ctime>

LocalTime read_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  LocalTime local;
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.weekday = parts.tm_wday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  local.second = parts.tm_sec;
  return local;
}
