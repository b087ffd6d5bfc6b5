// The host's local date and time, read through the C library so that
// faketime can set "today" in tests.
#pragma once

struct LocalTime {
  int year = 0;     // four digits
  int month = 0;    // 1..12
  int day = 0;      // 1..31
  int weekday = 0;  // 0 = Sunday .. 6
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
};

LocalTime read_local_time();

// Waits `milliseconds`. A break ends the wait and the run (check_user_break:
// 255); another signal, or a break while checking is off, does not shorten
// it.
void pause_for_ms(int milliseconds);
