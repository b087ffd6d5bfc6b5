// Reading the mail log in ranges, one thread each, for the scans that count
// a whole log in one read (both programs): where the ranges begin, where
// the last whole line ends, the threads that read them with a counter
// each, the reading of one range's lines, and the merge of the conference
// tallies they give, in log order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/break_flag.h"
#include "platform/invariant.h"
#include "platform/text_file.h"

// A worker reads its range in blocks of this size: a few blocks per thread
// keep the memory flat however large the log.
constexpr size_t kRangeReadSize = 64 << 10;

// Each thread costs about 400 KiB (its blocks, its tables, its results):
// this many keep a run of a gigabyte log under 16 MiB, and read it from the
// page cache in about the time of one `wc -l` on a 15-core host.
constexpr int kMostScanThreads = 10;

// A log shorter than this is read as one range: threads would cost more
// than they save.
constexpr int64_t kSmallestRangedLog = 4 << 20;

// The end of the last whole line of `fd` before `size`: the offset after the
// last LF below it, or `begin` when there is none at or after `begin`. -1
// when the file cannot be read, or is shorter than `size`.
int64_t last_line_end(int fd, int64_t begin, int64_t size);

// Offsets at which the ranges of [begin, end) begin, each the start of a
// dated line, in order, the first being `begin`: at most `ranges` of them,
// fewer where no dated line begins between two split points.
std::vector<int64_t> range_starts(int fd, int64_t begin, int64_t end, int ranges);

// Ranges per thread: threads that take the next range when they are done
// with one finish together, however the host shares its cores.
constexpr int kRangesPerThread = 4;

// Calls `read_range(worker, i, begin, end)` for each range i of `starts`
// (the last one ending at `end`) on `workers` threads (worker 0 ..
// workers - 1), each taking the next range not yet taken; returns when all
// are done. With one worker, or one range, it all runs on the calling
// thread. The threads see no signal: a break is the main thread's, and the
// readers look at its flag.
void read_ranges(const std::vector<int64_t>& starts, int64_t end, int workers,
                 const std::function<void(int, size_t, int64_t, int64_t)>& read_range);

// Counts the ranges that begin at `starts` (of [starts[0], end)) on up to
// `threads` threads: at most kRangesPerThread ranges a thread are made by
// the caller's `starts`; `count(worker, from, to)` counts one range with the
// worker's own tables and gives back its Part, and `merge(part)` takes the
// parts in log order, each as soon as those before it have been merged,
// so only the few that finished out of order wait. Once `merge` returns
// false, no further range is read or merged.
template <typename Part>
void count_ranges_in_order(const std::vector<int64_t>& starts, int64_t end, int workers,
                           const std::function<Part(int, int64_t, int64_t)>& count,
                           const std::function<bool(Part&)>& merge) {
  std::vector<Part> parts(starts.size());
  std::vector<bool> done(starts.size(), false);
  std::mutex merging;
  size_t merged = 0;
  bool settled = false;
  read_ranges(starts, end, workers, [&](int worker, size_t i, int64_t from, int64_t to) {
    {
      const std::lock_guard lock(merging);
      if (settled)
        return;
    }
    Part part = count(worker, from, to);
    const std::lock_guard lock(merging);
    parts[i] = std::move(part);
    done[i] = true;
    for (; !settled && merged < parts.size() && done[merged]; ++merged) {
      settled = !merge(parts[merged]);
      parts[merged] = Part{};
    }
  });
  // Every part was merged, in log order, unless a merge settled it early.
  check_invariant(settled || merged == parts.size());
}

// The ranges a scan on `threads` threads cuts a stretch into, and the
// workers that read them once they are cut (no more than the ranges).
int scan_ranges_for(int threads);
int scan_workers(int threads, size_t ranges);

// Counts [begin, end) of `fd` (begin the start of a dated line, end just
// after a line end) in the ranges a scan on `threads` threads cuts it into,
// each worker with a Counter of its own, made once (on the heap: a counter
// may hold a whole table of names) and used again for each range the
// worker takes: `count(counter, from, to)` counts one range into the
// counter (which it starts afresh) and gives back its Part, and
// `merge(part)` takes the parts as count_ranges_in_order gives them.
template <typename Counter, typename Part>
void count_in_ranges(int fd, int64_t begin, int64_t end, int threads,
                     const std::function<Part(Counter&, int64_t, int64_t)>& count,
                     const std::function<bool(Part&)>& merge) {
  const std::vector<int64_t> starts = range_starts(fd, begin, end, scan_ranges_for(threads));
  const int workers = scan_workers(threads, starts.size());
  std::vector<std::unique_ptr<Counter>> counters;
  for (int i = 0; i < workers; ++i)
    counters.push_back(std::make_unique<Counter>());
  count_ranges_in_order<Part>(
      starts, end, workers,
      [&](int worker, int64_t from, int64_t to) {
        return count(*counters[static_cast<size_t>(worker)], from, to);
      },
      merge);
}

// A range's reader looks at the user break once in this many lines: often
// enough that a break ends a scan at once, seldom enough to cost nothing.
constexpr int64_t kBreakCheckLines = 4096;

// Reads the lines of [begin, end) of `fd` (begin the start of a line), each
// cut to the line buffer, and hands them in order to `count_line(line,
// offset)`, the offset being where the line begins, until it returns false
// or the range ends. False when the range's data ended before `end` (a
// Ctrl-Z, a failed read, a log cut shorter meanwhile) or a user break is
// pending: what was counted then falls short of the range, and it is the
// sequential reading's to report. A pending break is seen within
// kBreakCheckLines lines, the line it is seen at not handed on.
template <typename CountLine>
bool read_range_lines(int fd, int64_t begin, int64_t end, CountLine&& count_line) {
  LineReader reader;
  start_range_reader(reader, fd, begin, kRangeReadSize);
  limit_line_length(reader, kLineBufferSize);
  std::string_view line;
  for (int64_t seen = 1;; ++seen) {
    const int64_t offset = next_offset(reader);
    if (offset >= end)
      return true;
    if (!read_line(reader, line) || !range_reader_result(reader).ok())
      return false;
    if (seen % kBreakCheckLines == 0 && user_break_pending())
      return false;
    if (!count_line(line, offset))
      return true;
  }
}

// The most threads of a scan that reads the log line by line instead of at
// once (the passes' own reading, what a read at once must equal).
constexpr int kReadLineByLine = -1;

// The threads a scan of a log of `bytes` uses: one for a small log, else
// the cores the process may use, up to kMostScanThreads, and at most `most`
// when it is not 0.
int scan_threads(int64_t bytes, int most = 0);

// One conference of one direction: its name as the table stores it and its
// counts over the lines read.
struct ConferenceTally {
  std::string name;
  int64_t month_count = 0;
  int64_t today_count = 0;
};

// Adds the tallies of `later` to `into`, the names new to `into` after its
// own in their order. False, with `into` partly merged, when the names of
// both together are more than the table holds.
bool add_tallies(std::vector<ConferenceTally>& into, const std::vector<ConferenceTally>& later);
