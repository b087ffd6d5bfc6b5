/*
 * Keeps one record of the latest failed call for the whole process and turns such a record into a
 * line of text. The noting functions build a FailedCall and pass it to note, which stores it under
 * a mutex and hands back just the code and errno, so a caller can record a failure and return it
 * in one statement. A later failure overwrites an earlier one. Readers get a copy, so formatting
 * it needs no lock.
 */
#include "platform/failed_call.h"

#include <unistd.h>

#include <climits>
#include <mutex>

#include "platform/ascii.h"
#include "platform/failure.h"

namespace {

std::mutex record_lock;
FailedCall record;

// The result is built before `call` is moved from. The record is replaced whole under the lock, so
// no reader sees the path of one failure with the reason of another.
Failure note(FailedCall call) {
  const Failure failure{call.code, call.host_errno};
  const std::lock_guard<std::mutex> hold(record_lock);
  record = std::move(call);
  return failure;
}

// Decides the fallback code: an errno without a DOS code of its own, such as EIO, gives 100 for
// kRead but 101 for a delete or rename.
bool is_writing(CallKind kind) {
  return kind != CallKind::kRead;
}

std::string_view verb(CallKind kind) {
  switch (kind) {
    case CallKind::kRead:
      return "read";
    case CallKind::kCreate:
      return "create";
    case CallKind::kWrite:
      return "write";
    case CallKind::kReplace:
      return "replace";
    case CallKind::kRename:
      return "rename";
    case CallKind::kDelete:
      return "delete";
  }
  return "use";
}

// Why a DOS path names no host file although no directory on the way is
// missing: what resolve_dos_path refuses before it looks at the disk.
std::string unresolved_reason(std::string_view dos_path) {
  for (char c : dos_path) {
    if (is_control_byte(c))
      return "the name holds a control character";
  }
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    const char letter = ascii_upper(dos_path[0]);
    const std::string drive = {dos_path[0], ':'};
    if (letter < 'A' || letter > 'Z')
      return drive + " is no drive letter";
    // The braces make a two-character string; parentheses would repeat ':' `letter` times.
    // "c:\mail" gives "drive C: is not mapped (set DOS_DRIVE_C)".
    return "drive " + std::string{letter, ':'} + " is not mapped (set DOS_DRIVE_" + letter + ")";
  }
  return "it names no file";
}

// The path as a line can show it: a control byte would reach the
// operator's terminal, so each one shows as "?".
std::string printable(std::string_view path) {
  std::string shown(path);
  for (char& c : shown) {
    if (is_control_byte(c))
      c = '?';
  }
  return shown;
}

}  // namespace

Failure note_failed_call(CallKind kind, std::string_view path, int host_errno) {
  return note({dos_error_code(host_errno, is_writing(kind)),
               kind,
               std::string(path),
               host_errno,
               {},
               false});
}

Failure note_refused_call(CallKind kind, std::string_view path, int code, std::string_view reason) {
  return note({code, kind, std::string(path), 0, std::string(reason), false});
}

Failure note_unresolved_path(CallKind kind, std::string_view dos_path, const Failure& unresolved) {
  // With an errno the host's text is the reason; without one the path itself is at fault.
  if (unresolved.host_errno != 0)
    return note({unresolved.code, kind, std::string(dos_path), unresolved.host_errno, {}, false});
  return note({unresolved.code, kind, std::string(dos_path), 0, unresolved_reason(dos_path), true});
}

void fail_call(CallKind kind, std::string_view path, int host_errno) {
  end_process(note_failed_call(kind, path, host_errno).code);
}

FailedCall last_failed_call() {
  const std::lock_guard<std::mutex> hold(record_lock);
  return record;
}

std::string descriptor_path(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char path[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  // readlink cuts a long path without an error, so a completely filled buffer counts as a failure.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
    return "descriptor " + std::to_string(fd);
  return std::string(path, static_cast<size_t>(length));
}

std::string failed_call_text(const FailedCall& call, std::string_view shown_path) {
  const std::string path = printable(shown_path.empty() ? call.path : shown_path);
  const std::string reason = call.host_errno != 0 ? host_error_text(call.host_errno) : call.reason;
  if (call.path_names_no_file)
    return path + ": " + reason;
  return "cannot " + std::string(verb(call.kind)) + " " + path + ": " + reason;
}
