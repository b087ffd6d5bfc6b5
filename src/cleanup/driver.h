// The clean-up program's run:
//
//   cleanup_start_up     screen, clock, command line, the log opens, the run
//                        lock and what killed runs left, room for its size,
//                        not empty, the temporary log, banner
//   trim_import_pass     the start of the new log, or the log left as it is
//                        (only today's data, a rollover required)
//   trim_export_pass     the rest of the new log, which replaces the old one
//   report_size_change   bytes and lines before and after
//
// Exit codes: 0 whenever the run ends normally, whatever the outcome; 1
// after the usage screen or an orderly termination; 255 after a user break;
// other values are unexpected failures (failure.h).
#pragma once

#include <string>
#include <string_view>

struct CleanupContext;
struct Console;

// The whole run; ends the process (returns normally for exit code 0).
void run_cleanup(CleanupContext& context);

// Ends the run through the usage screen or an orderly termination when a
// check fails.
void cleanup_start_up(CleanupContext& context);

// Clears the screen and draws the usage screen with the banner below it; a
// `log_path` that is not empty is shown as a file not found or invalid.
void draw_cleanup_usage(Console& console, std::string_view log_path);

// The usage screen, a record, exit code 1.
[[noreturn]] void show_cleanup_usage(CleanupContext& context);

// The size in bytes of the file at log_path as decimal text, every digit.
std::string log_file_size(const CleanupContext& context);
