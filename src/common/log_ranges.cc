/*
 * Cuts a stretch of the log into ranges that start at dated lines, hands them to worker threads
 * and merges the tallies counted in them. The ranges follow each other without a gap, each ending
 * where the next begins, so every line falls in exactly one. Workers share only an atomic index of
 * the next range. Thread and range counts are worked out separately, from the log's size and the
 * cores.
 */
#include "common/log_ranges.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "common/conference_index.h"
#include "common/mail_log.h"
#include "platform/cores.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/user_break.h"

namespace {

// The blocks that look for the end of the last line and for where a range
// may begin.
constexpr size_t kSplitReadSize = 64 << 10;

}  // namespace

// Searches backwards a block at a time, so only the tail is read when the last LF is near `size`.
// With `begin` 0 and `size` 100000, the first block covers 34464 to 100000.
int64_t last_line_end(int fd, int64_t begin, int64_t size) {
  std::vector<char> block(kSplitReadSize);
  int64_t to = size;
  while (to > begin) {
    const int64_t from = std::max(begin, to - static_cast<int64_t>(block.size()));
    const size_t wanted = static_cast<size_t>(to - from);
    size_t got = 0;
    while (got < wanted) {
      // A read may give fewer bytes than asked, so it is repeated until the block is full; the
      // backward search needs it without holes.
      const Result<int64_t> read =
          read_at(fd, block.data() + got, wanted - got, from + static_cast<int64_t>(got));
      if (!read.ok() || read.value == 0)
        return -1;  // a failed read, or a file shorter than it was
      got += static_cast<size_t>(read.value);
    }
    for (size_t i = got; i > 0; --i) {
      if (block[i - 1] == '\n')
        return from + static_cast<int64_t>(i);
    }
    to = from;
  }
  return begin;
}

std::vector<int64_t> range_starts(int fd, int64_t begin, int64_t end, int ranges) {
  std::vector<int64_t> starts{begin};
  const int64_t length = end - begin;
  for (int k = 1; k < ranges; ++k) {
    const int64_t target = begin + length * k / ranges;
    const int64_t next_target = begin + length * (k + 1) / ranges;
    // In a short stretch split points can coincide: 3 bytes in 8 ranges puts the first target at
    // `begin`. Skipping these also keeps `target - 1` from falling before `begin`.
    if (target <= starts.back())
      continue;
    // The rest of the line that holds the byte before the target, then the
    // first dated line that begins before the next split point.
    LineReader reader;
    // Starting one byte early keeps a line that begins exactly at the target: the first read then
    // consumes just the LF before it.
    start_range_reader(reader, fd, target - 1, kSplitReadSize);
    limit_line_length(reader, kLineBufferSize);
    std::string_view line;
    if (!read_line(reader, line))
      break;
    // Stopping at the next split point leaves later lines to the next round, so two rounds don't
    // settle on the same line.
    while (next_offset(reader) < std::min(end, next_target)) {
      const int64_t at = next_offset(reader);
      if (!read_line(reader, line) || !range_reader_result(reader).ok())
        break;
      if (is_dated_line(line)) {
        if (at > starts.back())
          starts.push_back(at);
        break;
      }
    }
  }
  // The ranges follow each other in the log, each at least one line long.
  for (size_t i = 1; i < starts.size(); ++i)
    check_invariant(starts[i - 1] < starts[i] && starts[i] < end);
  return starts;
}

void read_ranges(const std::vector<int64_t>& starts, int64_t end, int workers,
                 const std::function<void(int, size_t, int64_t, int64_t)>& read_range) {
  auto range_end = [&](size_t i) { return i + 1 < starts.size() ? starts[i + 1] : end; };
  std::atomic<size_t> next{0};
  auto work = [&](int worker) {
    for (size_t i = next++; i < starts.size(); i = next++) {
      check_invariant(starts[i] <= range_end(i));
      read_range(worker, i, starts[i], range_end(i));
    }
  };
  const int threads = std::min<int>(std::max(workers, 1), static_cast<int>(starts.size()));
  if (threads == 1) {
    work(0);
    return;
  }
  // Declared after the state the workers refer to, so its destructor joins them before that state
  // goes away.
  std::vector<std::jthread> pool;
  // A new thread inherits the signal mask of the thread that creates it, so blocking around the
  // creation is enough.
  with_signals_blocked([&] {
    for (int worker = 0; worker < threads; ++worker)
      pool.emplace_back(work, worker);
  });
}

int scan_ranges_for(int threads) {
  return threads <= 1 ? 1 : threads * kRangesPerThread;
}

int scan_workers(int threads, size_t ranges) {
  return std::min({std::max(threads, 1), kMostScanThreads, static_cast<int>(ranges)});
}

int scan_threads(int64_t bytes, int most) {
  if (bytes < kSmallestRangedLog)
    return 1;
  const int cores = std::min(available_cores(), kMostScanThreads);
  return most > 0 ? std::min(most, cores) : cores;
}

bool add_tallies(std::vector<ConferenceTally>& into, const std::vector<ConferenceTally>& later) {
  auto names = std::make_unique<ConferenceNames>();
  auto index = std::make_unique<ConferenceIndex>();
  int highest = 0;
  for (const ConferenceTally& tally : into) {
    if (find_or_add_name(*index, *names, highest, tally.name) == 0)
      return false;
  }
  for (const ConferenceTally& tally : later) {
    const int slot = find_or_add_name(*index, *names, highest, tally.name);
    if (slot == 0)
      return false;  // more names than the table holds
    // Slots count from 1 in the order names were added, matching `into` as long as its names are
    // distinct. With 3 names there, a new one gets slot 4, index 3, and is appended.
    const size_t at = static_cast<size_t>(slot) - 1;
    if (at == into.size())
      into.push_back({tally.name, 0, 0});
    into[at].month_count += tally.month_count;
    into[at].today_count += tally.today_count;
  }
  return true;
}
