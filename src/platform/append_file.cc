/*
 * Resolves the DOS path, opens the host file in append mode and hands write_all a single buffer,
 * noting a failure at whichever step it occurs.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/write_all.h"

Result<void> append_to_end(std::string_view dos_path, std::string_view first_bytes,
                           std::string_view bytes, std::string& host_path) {
  host_path.clear();
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok()) {
    // The line on standard error says "No such file or directory" of a
    // path that names no file, whatever the reason noted.
    return Failure{note_unresolved_path(CallKind::kWrite, dos_path, host.failure).code, ENOENT};
  }
  host_path = std::move(host.value);
  const int fd = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0)
    return note_failed_call(CallKind::kWrite, dos_path, errno);
  struct stat st;
  // When fstat fails the file counts as not empty, so `first_bytes` is left out rather than
  // repeated in the middle of a file.
  const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
  Result<void> written;
  if (empty && !first_bytes.empty()) {
    std::string all;
    all.reserve(first_bytes.size() + bytes.size());
    all.append(first_bytes).append(bytes);
    written = write_all(fd, all);
  } else {
    written = write_all(fd, bytes);
  }
  int err = written.failure.host_errno;
  // The descriptor is closed even after a failed write, but an error from close is kept only when
  // the write had none, so the first cause is reported.
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err != 0)
    return note_failed_call(CallKind::kWrite, dos_path, err);
  return {};
}
