// The host call that failed last: what it did, the path it did it on and the
// host's reason. A DOS code (failure.h) is all a batch file needs, but 5
// says "access denied" for a missing permission and for a directory alike;
// a run that ends with one says why on standard error, from this record.
//
// A call of this layer that fails gives its failure back as a Result
// (result.h): the DOS code and the host's errno. The calls on a file by its
// name, or through a line reader or text writer of one (files.h,
// text_file.h, replace_file.h, append_file.h, text_encoding.h), and every
// call that ends the process with a failure's code, also note the failure
// here as it fails, with what the call did and on which file. The calls
// below them, on a bare descriptor or a host path that only their caller
// can name (write_all, read_at, descriptor_size, whole_file.h, dos_path.h,
// file_place.h, run_lock.h, parallel_deflate.h, interpreter.h, zip_archive.h
// but for its sync of the archive), note nothing. A test for a file
// (file_opens, file_exists, same_file) notes nothing either, and neither
// does the clean-up after a failure (closing and removing a temporary file,
// discard_replacement): the failure that comes back to the caller is the
// one kept. The record is shared by the threads; a worker thread's reads
// (range readers) leave failures to the main thread, which reads again.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

// What the failed call did, as "cannot <verb> <path>" says it.
enum class CallKind {
  kRead,     // open for reading, read, measure, close after reading
  kCreate,   // create, or begin replacing
  kWrite,    // write, append, put on the disk, close after writing
  kReplace,  // put a new file in the place of the old one
  kRename,
  kDelete,
};

struct FailedCall {
  int code = 0;  // the DOS code the call gave back; 0 while no call failed
  CallKind kind = CallKind::kRead;
  // The path the call was given: a DOS path as the configuration or the
  // command line wrote it, or, for a call on a descriptor, what the file
  // was opened as.
  std::string path;
  int host_errno = 0;  // the host's errno; 0 when `reason` says why
  std::string reason;  // this layer's own reason, where the host gave none
  // The reason is the path's own, whatever the call: it names no host file
  // (an unmapped drive, a control character).
  bool path_names_no_file = false;
};

// Notes a failure of the host with `host_errno`; gives it back with its DOS
// code.
Failure note_failed_call(CallKind kind, std::string_view path, int host_errno);

// Notes a failure that this layer decides on, with its DOS code and reason;
// gives it back without an errno.
Failure note_refused_call(CallKind kind, std::string_view path, int code, std::string_view reason);

// Notes that `dos_path` could not be turned into a host path, with the
// failure resolve_dos_path gave back (dos_path.h), and gives that back.
Failure note_unresolved_path(CallKind kind, std::string_view dos_path, const Failure& unresolved);

// Notes the failure with `host_errno` and ends the process with its code.
[[noreturn]] void fail_call(CallKind kind, std::string_view path, int host_errno);

FailedCall last_failed_call();

// The host path of the file open as `fd`, for a failure on a descriptor
// whose path is not known otherwise; "descriptor N" where the host cannot
// tell.
[[nodiscard]] std::string descriptor_path(int fd);

// "cannot read HALDO.LOG: Is a directory", or for a path that names no
// file, "C:\MAIL\HALDO.LOG: drive C: is not mapped (set DOS_DRIVE_C)";
// `shown_path` in place of the call's path when it is not empty.
std::string failed_call_text(const FailedCall& call, std::string_view shown_path = {});
