// The line splitter: LineReader over a 32 MiB file of log lines in the page
// cache, whole lines (a copy's reader) and lines cut to the line buffer (a
// parser's reader).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "micro/sample_log.h"
#include "platform/text_file.h"

namespace {

// A temporary file of CR LF lines, removed at exit.
struct SampleFile {
  std::string path;
  int64_t bytes = 0;
  SampleFile() {
    char name[] = "/tmp/bench-line-reader-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
      std::abort();
    path = name;
    std::vector<std::string> lines = sample_lines(1 << 16, sample_names(1500));
    std::string block;
    for (const std::string& line : lines)
      block += line + "\r\n";
    while (bytes < (32 << 20)) {
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
        std::abort();
      bytes += static_cast<int64_t>(block.size());
    }
    close(fd);
  }
  ~SampleFile() { std::remove(path.c_str()); }
};

const SampleFile& sample_file() {
  static SampleFile file;
  return file;
}

void read_all(benchmark::State& state, bool parser_reader) {
  const SampleFile& file = sample_file();
  for (auto _ : state) {
    LineReader reader;
    if (!open_reader(reader, file.path).ok())
      state.SkipWithError("cannot open the sample file");
    if (parser_reader)
      limit_line_length(reader, kLineBufferSize);
    std::string_view line;
    int64_t lines = 0;
    while (read_line(reader, line))
      ++lines;
    benchmark::DoNotOptimize(lines);
    (void)close_reader(reader);  // only read: a failed close changes no figure
  }
  state.SetBytesProcessed(state.iterations() * file.bytes);
}

void BM_ReadWholeLines(benchmark::State& state) {
  read_all(state, false);
}
BENCHMARK(BM_ReadWholeLines)->Unit(benchmark::kMillisecond);

void BM_ReadLineBuffers(benchmark::State& state) {
  read_all(state, true);
}
BENCHMARK(BM_ReadLineBuffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
