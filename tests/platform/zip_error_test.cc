#include "platform/zip_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/failure.h"

namespace {

// libzip's errors as the writer and the reader report them: the host's
// errno where a call of the host failed, ENOENT for a missing archive when
// reading, a break only when writing, and otherwise a failed write or read
// without an errno.
TEST(ZipError, EachOfLibzipsErrorsIsTheFailureItMeans) {
  const struct {
    const char* what;
    int zip_code;
    int system_errno;
    bool writing;
    int code;
    int host_errno;
  } cases[] = {
      {"a missing archive, reading", ZIP_ER_NOENT, 0, false, kFileNotFound, ENOENT},
      {"not an archive, reading", ZIP_ER_NOZIP, 0, false, kReadFault, 0},
      {"a failed read of the host", ZIP_ER_READ, EIO, false, dos_error_code(EIO, false), EIO},
      {"a failed write of the host", ZIP_ER_WRITE, ENOSPC, true, dos_error_code(ENOSPC, true),
       ENOSPC},
      {"a refused open, writing", ZIP_ER_OPEN, EACCES, true, kAccessDenied, EACCES},
      {"an archive libzip cannot make sense of", ZIP_ER_INCONS, 0, true, kWriteFault, 0},
      {"given up for a break", ZIP_ER_CANCELLED, 0, true, kUserBreak, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, c.zip_code, c.system_errno);
    const Failure failure = zip_failure(&error, c.writing);
    zip_error_fini(&error);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.host_errno, c.host_errno);
  }
}

TEST(ZipError, AnArchiveThatIsNotThereFailsToOpenForReading) {
  const Result<zip_t*> opened =
      open_zip(std::string(FIXTURES_DIR) + "/no-such-archive.zip", ZIP_RDONLY, false);
  EXPECT_EQ(opened.failure.code, kFileNotFound);
  EXPECT_EQ(opened.failure.host_errno, ENOENT);
}

}  // namespace
