// File operations by DOS path (dos_path.h), each failure given back as a
// Result (result.h) with the DOS error code of failure.h's table and the
// host's errno, and noted under the DOS path (failed_call.h). The calls on a
// descriptor (read_at, descriptor_size) note nothing: their callers know
// what the file is.
//
// Where DOS and the host differ:
//   - Only a regular file and the null device can be opened for reading
//     (open_for_reading, file_opens, the source of copy_file). Anything
//     else fails with 5 (access denied), as a directory does on DOS: a
//     directory, a FIFO, a socket, a terminal or another device. It is
//     refused without waiting (a FIFO without a writer) and without being
//     opened where it can be told before (a device sees no open), so no
//     run waits for lines that may never come or reads bytes without end
//     (/dev/zero).
//   - An open for reading that a break interrupts ends the run (255); a
//     copy that a break interrupts stops with 255, leaving its target as it
//     was (user_break.h).
//   - The null device can be read (empty), written and copied to, but never
//     deleted or renamed: those fail with 5 and leave /dev/null alone.
//   - rename_file replaces an existing target (the host's rename), and the
//     target resolves like a new file, so an existing target whose name
//     differs only in case is the one replaced.
//   - copy_file refuses to copy a file onto itself (5) rather than truncate
//     it, and replaces its target whole (replace_file.h): a failed copy
//     leaves the target as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/text_file.h"

Result<void> open_for_reading(LineReader& reader, std::string_view dos_path);
Result<void> create_file(TextWriter& writer, std::string_view dos_path);     // replaces
Result<void> append_to_file(TextWriter& writer, std::string_view dos_path);  // creates

// Tests for a file by opening it for reading, as open_for_reading does, and
// closing it again.
[[nodiscard]] bool file_opens(std::string_view dos_path);

// True when the two DOS paths name one host file: the same device and inode
// where both exist, otherwise the same absolute path once symbolic links
// and "." and ".." are followed. Paths that cannot be resolved name nothing.
[[nodiscard]] bool same_file(std::string_view first_dos_path, std::string_view second_dos_path);

// True when the path names an existing entry.
[[nodiscard]] bool file_exists(std::string_view dos_path);

// True when the path names an existing entry that is no file to read: not
// a regular file and not the null device (what open_for_reading refuses
// with 5). Nothing is opened to tell.
[[nodiscard]] bool is_special_file(std::string_view dos_path);

// Gives the file at `from_dos_path` the second name `to_dos_path` (a hard
// link), or, where the file system has no links, copies it there. A
// symbolic link is followed: the second name holds the file it points to,
// not the link. The second name must not exist yet. Fails with 5 when the
// second name does not hold the file's bytes afterwards.
Result<void> keep_file_as(std::string_view from_dos_path, std::string_view to_dos_path);

// Has the file and its directory entry put on the disk.
Result<void> sync_file(std::string_view dos_path);
Result<void> sync_host_file(const std::string& host_path);

Result<void> delete_file(std::string_view dos_path);
Result<void> rename_file(std::string_view from_dos_path, std::string_view to_dos_path);

// Size in bytes of the directory entry.
Result<int64_t> entry_size(std::string_view dos_path);

// Reads up to `size` bytes of `fd` at `offset` without moving its file
// offset (a call a signal interrupted is made again). Gives the bytes read,
// 0 at the end of the file, or the failure of a read (nothing noted).
Result<int64_t> read_at(int fd, char* data, size_t size, int64_t offset);

// The size of the file open as `fd` (nothing noted on a failure).
Result<int64_t> descriptor_size(int fd);

// Copies a file byte for byte (the built-in interpreter's COPY).
Result<void> copy_file(std::string_view from_dos_path, std::string_view to_dos_path);
