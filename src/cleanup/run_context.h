// The single-instance records of one clean-up run. One CleanupContext lives
// for the whole run; the driver, the passes and the records take it by
// reference, the size report only what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/conference_index.h"
#include "common/console.h"
#include "common/error_log.h"
#include "platform/replace_file.h"
#include "platform/run_lock.h"
#include "platform/text_file.h"

// The conferences of the old days: a name and one count per slot, the
// count of the current pass.
struct CleanupTable {
  ConferenceNames name;                                    // [1..1501]; empty = free
  std::array<int32_t, kConferenceSlots + 1> pass_count{};  // [0..1501]; 0 belongs to none
  int highest_slot = 0;
  ConferenceIndex index;
};

// What a pass keeps between lines, and what the Export pass takes over
// from the Import pass.
struct TrimState {
  int32_t lines_read = 0;
  std::string first_date;  // the date of the old log's first dated line
  std::string first_time;  // its time field
  int text_column = 0;
  std::string first_month;       // columns 1-2 of the pass's first dated line
  std::string current_date;      // of the most recent date change
  std::string last_old_date;     // the latest date before today met so far
  bool found_today = false;      // a line dated today was read in this pass
  bool first_line_kept = false;  // the first dated line stays in the new log
};

struct CleanupContext {
  std::vector<std::string> args;  // command-line arguments after the program name
  Console console;
  std::string run_date;      // MM-DD-YY, read once at start-up
  std::string run_time_hms;  // HH:MM:SS
  std::string log_path;      // the first argument, upper-cased, at most 79
  std::string log_dir;       // its drive and directory with the last "\", or empty
  LineReader log;            // the mail log, read by both passes
  RunLock lock;              // of the log's directory, held to the end of the run
  // The new log, written by the passes as LOG.$$$ beside the log, whose
  // place it takes in one rename when it is complete.
  FileReplacement new_log;
  int64_t new_log_lines = 0;  // the lines written into it
  // The old log after the rename, kept open to carry over what the tosser
  // still writes to it until the run ends.
  ReplacedFile replaced_log;
  std::string start_size_text;  // the log's size before, decimal; empty: no report
  std::string end_size_text;    // its size after
  int64_t start_lines = 0;      // the old log's lines
  int64_t end_lines = 0;        // the new log's lines
  bool only_today = false;
  bool rollover_required = false;
  int progress_row = 1;       // the row of the Working line
  std::string error_message;  // at most 79 characters
  // The error files that could not be written, named on standard error as
  // the run ends.
  std::vector<UnwrittenFile> unwritten_error_files;
  CleanupTable table;
  TrimState pass;
};
