#include "cleanup/run_records.h"

#include "common/dates.h"
#include "platform/clock.h"

void read_run_clock(CleanupRecords& records) {
  const LocalTime now = read_local_time();
  records.run_date = clock_texts(now).run_date;
  records.run_time_hms = time_text_hms(now);
}
