#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_path.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/write_all.h"

namespace {

AppendResult failed(std::string_view dos_path, std::string host_path, int host_errno) {
  return {note_failed_call(CallKind::kWrite, dos_path, host_errno).code, host_errno,
          std::move(host_path)};
}

}  // namespace

AppendResult append_to_end(std::string_view dos_path, std::string_view first_bytes,
                           std::string_view bytes) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return {note_unresolved_path(CallKind::kWrite, dos_path, host.failure).code, ENOENT, {}};
  const int fd = ::open(host.value.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0)
    return failed(dos_path, std::move(host.value), errno);
  struct stat st;
  const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
  int err = 0;
  if (empty && !first_bytes.empty()) {
    std::string all;
    all.reserve(first_bytes.size() + bytes.size());
    all.append(first_bytes).append(bytes);
    err = write_all(fd, all);
  } else {
    err = write_all(fd, bytes);
  }
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err != 0)
    return failed(dos_path, std::move(host.value), err);
  return {};
}
