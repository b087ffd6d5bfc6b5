// bench_read_lines FILE [RUNS]: reads FILE line by line through the
// programs' line reader, RUNS times (default 3), and prints the line count and
// the best time in seconds:
//   lines 24117248 bytes 1049318540 seconds 0.412
// "bytes" sums the line lengths without line ends, so the reader's work
// cannot be optimised away.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/text_file.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: bench_read_lines FILE [RUNS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int runs = argc == 3 ? std::atoi(argv[2]) : 3;
  if (runs < 1) {
    std::fprintf(stderr, "bench_read_lines: RUNS must be at least 1\n");
    return 2;
  }

  long long lines = 0;
  long long bytes = 0;
  double best = 0;
  int code = run_to_end([&] {
    for (int run = 0; run < runs; ++run) {
      auto start = std::chrono::steady_clock::now();
      LineReader reader;
      if (int error = open_reader(reader, path).failure.code)
        end_process(error);
      lines = 0;
      bytes = 0;
      std::string_view line;
      while (read_line(reader, line)) {
        ++lines;
        bytes += static_cast<long long>(line.size());
      }
      (void)close_reader(reader);  // only read: a failed close changes no figure
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (run == 0 || took.count() < best)
        best = took.count();
    }
  });
  if (code != 0) {
    std::fprintf(stderr, "bench_read_lines: cannot read %s (DOS error %d)\n", path.c_str(), code);
    return 1;
  }
  std::printf("lines %lld bytes %lld seconds %.3f\n", lines, bytes, best);
  return 0;
}
