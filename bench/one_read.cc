// bench_one_read LOG RUN_DATE: whether the status program's daily run on
// LOG, dated RUN_DATE (MM-DD-YY), counts the log in one read for both
// passes or falls back to reading it line by line once per pass, decided by
// the code the run uses (common/range_scan.h), on the cores this process may
// use; prints, for example:
//   one-read fallbacks 0 lines 24117248 threads 1
// "fallbacks" is 1 when the run reads the log line by line (a month turn,
// a full table, a Ctrl-Z and the like), else 0; "lines" are the lines the
// one read counted, the first dated line and those after it (0 on a
// fallback); "threads" those it was read on.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/log_ranges.h"
#include "common/mail_log.h"
#include "common/range_scan.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/text_file.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[2]).size() != 8) {
    std::fprintf(stderr, "Usage: bench_one_read LOG RUN_DATE (MM-DD-YY)\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string run_date = argv[2];
  OneRead read;
  int threads = 0;
  const int code = run_to_end([&] {
    LineReader log;
    if (int error = open_reader(log, path).failure.code)
      end_process(error);
    std::string_view line;
    int32_t lines_before = 0;
    if (!find_starting_date(log, line, lines_before))
      return;  // the run terminates before it counts: no read at all
    const std::string start_date(line_date(line));
    const int fd = reader_descriptor(log);
    const int64_t begin = line_offset(log);
    const Result<int64_t> size = descriptor_size(fd);
    threads = scan_threads(size.ok() ? size.value - begin : 0);
    read = read_log_at_once(fd, begin, {log_text_column(line), run_date, start_date}, 0);
    (void)close_reader(log);  // only read: a failed close changes no figure
  });
  if (code != 0) {
    std::fprintf(stderr, "bench_one_read: cannot read %s (DOS error %d)\n", path.c_str(), code);
    return 1;
  }
  const bool taken = read.counts.exact;
  std::printf("one-read fallbacks %d lines %lld threads %d\n", taken ? 0 : 1,
              taken ? static_cast<long long>(read.counts.lines) : 0LL, threads);
  return 0;
}
