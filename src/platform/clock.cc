/*
 * Fills LocalTime from the C library's broken-down time, and sleeps in a way that survives
 * signals.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <ctime>

#include "platform/user_break.h"

LocalTime read_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  LocalTime local;
  // tm_year counts from 1900 and tm_mon from 0.
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.weekday = parts.tm_wday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  local.second = parts.tm_sec;
  return local;
}

void pause_for_ms(int milliseconds) {
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep stores the time remaining in `left`, so each retry waits only for the rest.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR)
    check_user_break();
}
