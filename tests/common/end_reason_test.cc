#include "common/end_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace {

FailedCall read_failure(int code, const std::string& path, int host_errno) {
  FailedCall call;
  call.code = code;
  call.kind = CallKind::kRead;
  call.path = path;
  call.host_errno = host_errno;
  return call;
}

// Which lines an end gets: the reasons its orderly end gave, or its
// record's message; for an unexpected end the failed call that caused it
// when it did (its code), otherwise what the code means; nothing for an
// error file whose own line says why, and nothing for a clean run.
TEST(EndReasonLines, EachEndGetsTheLinesOfItsFailures) {
  const FailedCall is_a_directory = read_failure(kAccessDenied, "HALDO.LOG", EISDIR);
  const FailedCall error_file = read_failure(kAccessDenied, "BIN\\VANTOLE.ERR", EISDIR);
  const std::vector<UnwrittenFile> unwritten = {{"BIN\\VANTOLE.ERR", "BIN/VANTOLE.ERR", EISDIR}};
  const std::vector<std::string> lock_reason = {"HALDO.LOG is in use by another run"};
  const struct {
    const char* what;
    RunEnd end;
    std::vector<std::string> given;
    std::string message;
    std::vector<UnwrittenFile> unwritten;
    std::vector<std::string> lines;
  } cases[] = {
      {"a clean run after a failure it got over", {kExitSuccess, is_a_directory}, {}, "m", {}, {}},
      {"an orderly end with its reason",
       {kExitUsage, is_a_directory},
       lock_reason,
       "m",
       {},
       lock_reason},
      {"an orderly end that gave none",
       {kExitUsage, {}},
       {},
       "Conference count was zero",
       {},
       {"Conference count was zero"}},
      {"the usage screen a bare run asked for", {kExitUsage, {}}, {}, "", {}, {}},
      {"a failed call",
       {kAccessDenied, is_a_directory},
       {},
       "m",
       {},
       {"cannot read HALDO.LOG: Is a directory"}},
      {"a call that failed before, with another code",
       {kWriteFault, is_a_directory},
       {},
       "m",
       {},
       {"a write failed or the disk is full (error 101)"}},
      {"the error file, named on a line of its own",
       {kAccessDenied, error_file},
       {},
       "m",
       unwritten,
       {}},
      {"the reason of an orderly end whose record failed",
       {kAccessDenied, error_file},
       lock_reason,
       "m",
       unwritten,
       lock_reason},
      {"a user break in a call",
       {kUserBreak, read_failure(kUserBreak, "HALDO.LOG", EINTR)},
       {},
       "m",
       {},
       {"stopped by a user break"}},
      {"a value out of its range",
       {kRangeError, {}},
       {},
       "m",
       {},
       {"a value was out of its range (error 201)"}},
      {"an overflow",
       {kArithmeticOverflow, {}},
       {},
       "m",
       {},
       {"an arithmetic overflow (error 215)"}},
      {"memory", {kHeapOverflow, {}}, {}, "m", {}, {"memory ran out (error 203)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(end_reason_lines(c.end, c.given, c.message, c.unwritten), c.lines);
  }
}

// The program's own directory is a host directory it found, put together
// with a DOS name: the line shows the host path.
TEST(EndReasonLines, APathInTheProgramsOwnDirectoryShowsAsItsHostPath) {
  const RunEnd end{kFileNotFound, read_failure(kFileNotFound, "/srv/bbs\\VANTOLE.CFG", ENOENT)};
  EXPECT_EQ(
      end_reason_lines(end, {}, "m", {}, "/srv/bbs\\"),
      std::vector<std::string>{"cannot read /srv/bbs/VANTOLE.CFG: No such file or directory"});
  const RunEnd elsewhere{kFileNotFound, read_failure(kFileNotFound, "C:\\CFG\\V.CFG", ENOENT)};
  EXPECT_EQ(end_reason_lines(elsewhere, {}, "m", {}, "/srv/bbs\\"),
            std::vector<std::string>{"cannot read C:\\CFG\\V.CFG: No such file or directory"});
}

}  // namespace
