// Why a run ended, for the operator or the cron mail: the records keep the
// texts boards have always had ("Unable to open PCB\BLT1", "Error: 5"),
// which say what failed but not why. Every run that ends with a code other
// than 0 therefore writes, below its restored screen, one line on standard
// error for each failure, naming the program, the file or the
// configuration line, and the reason:
//
//   vantole: cannot create PCB/BLT1: No such file or directory
//   vantole: VANTOLE.CFG line 8: display format "HTML" is not one of ...
//   pellidor: HALDO.LOG is empty
//
// An orderly end gives its reason as it decides to end (end_reasons in the
// programs' records). An unexpected end, which only has its DOS code, is
// told by the failed call that caused it (platform/failed_call.h), or by
// what its code means when no call failed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error_log.h"
#include "platform/failed_call.h"

// What ended the run with `exit_code`, as the exit handler found it.
struct RunEnd {
  int exit_code = 0;
  FailedCall cause;  // the last failed call at that moment
};

// The end with `exit_code`, caused by the call that failed last.
RunEnd run_end_now(int exit_code);

// What an end with `exit_code` means when no failed call tells more: "a
// value was out of its range (error 201)", "stopped by a user break".
std::string exit_code_meaning(int exit_code);

// The failed call's line, with a path in `own_dir` (a host directory that
// the program found itself, ending in "\"; empty for none) shown as the
// host path it is rather than in the DOS form it was put together in.
std::string failed_call_reason(const FailedCall& call, std::string_view own_dir = {});

// The reasons of a run's end, without the program's name: none for 0; the
// `given` ones of an orderly end, or `message` (its record's) when none was
// given and it is not empty; and for an unexpected end also its cause,
// unless that is an error file of `unwritten`, whose own line says why.
std::vector<std::string> end_reason_lines(const RunEnd& end, const std::vector<std::string>& given,
                                          std::string_view message,
                                          const std::vector<UnwrittenFile>& unwritten,
                                          std::string_view own_dir = {});

// Writes each of `reasons` on standard error: "<program>: <reason>".
void report_end_reasons(std::string_view program, const std::vector<std::string>& reasons);
