#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/dos_path.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/file_lease.h"
#include "platform/files.h"
#include "platform/invariant.h"
#include "platform/user_break.h"

namespace {

// Symbolic links are followed at most this deep, as the host's own lookup.
constexpr int kMaxLinks = 40;

// The directory part of a host path ("." for a bare name) and its last
// component.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path stands for once its symbolic links are followed; empty
// with `host_errno` set when one cannot be read or they loop.
std::string link_target(std::string path, int& host_errno) {
  for (int depth = 0; depth < kMaxLinks; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return path;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      host_errno = errno;
      return {};
    }
    target.resize(static_cast<size_t>(length));
    path = target.front() == '/' ? target : directory_of(path) + "/" + target;
  }
  host_errno = ELOOP;
  return {};
}

// The bits a newly created file gets: 0666 less the umask.
mode_t created_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Has the directory's entry of a renamed file put on the disk; a failure
// changes nothing that was done.
void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

FileReplacement::FileReplacement(FileReplacement&& other) noexcept {
  *this = std::move(other);
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    // What this one was replacing stays as it was (discard_replacement).
    (void)discard_replacement(*this);
    writer = std::move(other.writer);
    name = std::exchange(other.name, {});
    temp_path = std::exchange(other.temp_path, {});
    target_path = std::exchange(other.target_path, {});
    check_at_commit = std::exchange(other.check_at_commit, false);
  }
  return *this;
}

FileReplacement::~FileReplacement() {
  // A replacement that goes uncommitted leaves the target as it was; a
  // hidden file that could not be removed is a left-over the next run
  // removes (stale_files.h).
  (void)discard_replacement(*this);
}

namespace {

// The checks of an existing target: not a directory, and writable. Fills
// `old` with its status when it exists. Returns 0 or the errno of the
// failed check.
int check_target(const std::string& target, struct stat& old, bool& exists) {
  exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    return EISDIR;
  if (exists && ::access(target.c_str(), W_OK) != 0)
    return errno;
  return 0;
}

// Creates the named temporary file `temp` afresh: what stands under that
// name is removed, and the new file is made exclusively, not through a link.
// It is open for reading as well, as mkostemp's files are: a carry looks at
// the new file's last byte through the descriptor it appends with. Returns
// the descriptor, or -1 with `host_errno` set.
int create_named_temp(const std::string& temp, int& host_errno) {
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    host_errno = errno;
    return -1;
  }
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    host_errno = errno;
  return fd;
}

// The DOS path of the temporary file `temp_name` beside `dos_path`: what a
// failure on it names.
std::string temp_dos_path(std::string_view dos_path, std::string_view temp_name) {
  return std::string(split_dos_path(dos_path).dir) + std::string(temp_name);
}

}  // namespace

Result<void> begin_replacement(FileReplacement& replacement, std::string_view dos_path,
                               std::string_view temp_name, TargetCheck check) {
  // What it was replacing before goes, as a replacement that is not
  // committed does.
  (void)discard_replacement(replacement);
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kCreate, dos_path, host.failure);
  int host_errno = 0;
  const std::string target = link_target(host.value, host_errno);
  if (host_errno != 0)
    return note_failed_call(CallKind::kCreate, dos_path, host_errno);

  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
    // A device or a FIFO: nothing to keep, written as it is. Opening a FIFO
    // waits for its reader; a break ends that wait and the run.
    int fd;
    while ((fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                        0666)) < 0 &&
           errno == EINTR) {
      check_user_break();
    }
    if (fd < 0)
      return note_failed_call(CallKind::kCreate, dos_path, errno);
    start_writer(replacement.writer, fd, dos_path);
    replacement.name.assign(dos_path);
    replacement.target_path = target;
    return {};
  }
  if (check == TargetCheck::kAtBegin) {
    struct stat ignored;
    bool ignored_exists = false;
    if (int error = check_target(target, ignored, ignored_exists))
      return note_failed_call(CallKind::kCreate, dos_path, error);
  }

  // A hidden temporary file is the target's own affair: its failures name
  // the target. A named one is a file the operator sees, and is named.
  std::string temp;
  std::string temp_name_shown(dos_path);
  int fd = -1;
  if (temp_name.empty()) {
    temp = directory_of(target) + "/." + name_of(target) + ".XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
      return note_failed_call(CallKind::kCreate, dos_path, errno);
  } else {
    temp = directory_of(target) + "/" + std::string(temp_name);
    temp_name_shown = temp_dos_path(dos_path, temp_name);
    if (name_of(target) == temp_name)
      return note_refused_call(CallKind::kCreate, temp_name_shown, kAccessDenied,
                               "it is the file it would replace");
    fd = create_named_temp(temp, host_errno);
    if (fd < 0)
      return note_failed_call(CallKind::kCreate, temp_name_shown, host_errno);
  }
  start_writer(replacement.writer, fd, temp_name_shown);
  replacement.name.assign(dos_path);
  replacement.temp_path = temp;
  replacement.target_path = target;
  replacement.check_at_commit = check == TargetCheck::kAtCommit;
  return {};
}

Result<void> commit_replacement(FileReplacement& replacement, TextWriter* appender) {
  if (replacement.temp_path.empty()) {
    replacement.target_path.clear();
    return close_writer_quietly(replacement.writer);
  }
  // The new file gets the old one's permission bits (and, as root, its
  // owner); a new target the bits a created file would.
  struct stat old;
  bool exists = false;
  Result<void> put;
  if (const int host_errno = check_target(replacement.target_path, old, exists))
    put = note_failed_call(CallKind::kReplace, replacement.name, host_errno);
  const int fd = writer_descriptor(replacement.writer);
  if (put.ok() && ::fchmod(fd, exists ? (old.st_mode & 07777) : created_file_mode()) != 0)
    put = note_failed_call(CallKind::kReplace, replacement.name, errno);
  if (put.ok() && exists && ::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // A file system without owners: the file is the program's, and written.
  }
  if (put.ok())
    put = sync_writer(replacement.writer);
  if (put.ok() && appender == nullptr)
    put = close_writer_quietly(replacement.writer);
  // The new file is whole before it takes its target's place: written and
  // synced above, closed unless it stays open for appending.
  check_invariant(!put.ok() || (!replacement.target_path.empty() &&
                                writer_is_open(replacement.writer) == (appender != nullptr)));
  if (put.ok() && ::rename(replacement.temp_path.c_str(), replacement.target_path.c_str()) != 0)
    put = note_failed_call(CallKind::kReplace, replacement.name, errno);
  if (!put.ok()) {
    // The failure above is the one to tell; the target is as it was.
    (void)discard_replacement(replacement);
    return put;
  }
  sync_directory(directory_of(replacement.target_path));
  if (appender != nullptr) {
    *appender = std::move(replacement.writer);
    put = set_appending(*appender);
  }
  replacement.temp_path.clear();
  replacement.target_path.clear();
  return put;
}

Result<void> discard_replacement(FileReplacement& replacement) {
  Result<void> discarded = close_abandoned_writer(replacement.writer);
  if (!replacement.temp_path.empty() && ::unlink(replacement.temp_path.c_str()) != 0 &&
      discarded.ok())
    discarded = Failure{dos_error_code(errno, true), errno};
  replacement.temp_path.clear();
  replacement.target_path.clear();
  replacement.check_at_commit = false;
  return discarded;
}

namespace {

// How the last carry waits for the old file to come to rest: the quiet time
// after its last growth, how often it looks, how long it waits for a
// moment when no other process has the new file open, and how long at most.
constexpr auto kQuietTime = std::chrono::milliseconds(200);
constexpr auto kLookInterval = std::chrono::milliseconds(5);
constexpr auto kPatience = std::chrono::seconds(1);
constexpr auto kLongestWait = std::chrono::seconds(5);

// Whether the file open as `fd`, of `size` bytes, is empty or ends with an
// LF.
bool ends_with_line_end(int fd, int64_t size) {
  if (size <= 0)
    return size == 0;
  char last = 0;
  const Result<int64_t> got = read_at(fd, &last, 1, size - 1);
  return got.ok() && got.value == 1 && last == '\n';
}

// The size of the file open as `fd`, -1 when it cannot be told: a size that
// ends no line and never stands still long.
int64_t size_or_unknown(int fd) {
  const Result<int64_t> size = descriptor_size(fd);
  return size.ok() ? size.value : -1;
}

// Where the pending lines may go into the new file.
enum class Placement {
  kAtALineEndAlone,  // at a line end, and where the host has leases, while
                     // no other process has the file open
  kAtALineEnd,       // at a line end, whoever has the file open
  kAnywhere,         // at its end as it stands
};

// Appends the pending lines to the new file in one write where `placement`
// lets them go, leaving them pending otherwise.
Result<void> append_pending(ReplacedFile& replaced, Placement placement) {
  const int fd = writer_descriptor(replaced.appender);
  Lease lease;
  const LeaseOutcome alone = take_write_lease(lease, fd);
  bool may = placement == Placement::kAnywhere;
  if (!may && (alone != LeaseOutcome::kBusy || placement == Placement::kAtALineEnd))
    may = ends_with_line_end(fd, size_or_unknown(fd));
  Result<void> appended;
  if (may) {
    appended = write_through(replaced.appender, replaced.pending);
    if (appended.ok())
      replaced.pending.clear();
  }
  end_lease(lease);
  return appended;
}

// Carries whole lines (with `to_end` also an unfinished last line, ended)
// while `placement` lets them go. Sets `all` when nothing is left to carry.
Result<void> carry(ReplacedFile& replaced, bool to_end, Placement placement, bool& all) {
  all = false;
  Result<void> carried;
  const int ended = run_to_end([&] {
    while (carried.ok()) {
      if (replaced.pending.empty() && take_lines(replaced.copy, replaced.pending, to_end) == 0) {
        all = true;
        return;
      }
      carried = append_pending(replaced, placement);
      if (!replaced.pending.empty())
        return;  // not now: a later carry puts them in
    }
  });
  // Only taking lines can end the run here (a failed read, a break): the
  // copy has not moved past a line it was taking, so what was taken of it
  // is dropped, to be taken whole again.
  if (ended != 0) {
    replaced.pending.clear();
    // A failed read was noted with its errno as it ended the carry.
    const FailedCall cause = last_failed_call();
    return Failure{ended, cause.code == ended ? cause.host_errno : 0};
  }
  return carried;
}

// The last carry's wait: it carries what can go as it comes, until the old
// file is at rest and everything is carried, or until the longest wait is
// over, when what is left goes in as it stands.
Result<void> carry_until_at_rest(ReplacedFile& replaced) {
  using Clock = std::chrono::steady_clock;
  const int fd = replaced.copy.fd;
  const Clock::time_point start = Clock::now();
  Clock::time_point grew = start;
  int64_t size = -1;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (const int64_t now_size = size_or_unknown(fd); now_size != size) {
      size = now_size;
      grew = now;
    }
    const bool late = now - start >= kLongestWait;
    const bool at_rest = late || replaced.copy.ended || writers_of(fd) == Writers::kNone ||
                         (now - grew >= kQuietTime && ends_with_line_end(fd, size));
    const Placement placement = late                       ? Placement::kAnywhere
                                : now - start >= kPatience ? Placement::kAtALineEnd
                                                           : Placement::kAtALineEndAlone;
    bool all = false;
    if (const Result<void> carried = carry(replaced, at_rest, placement, all); !carried.ok())
      return carried;
    if (at_rest && all)
      return {};
    std::this_thread::sleep_for(kLookInterval);
  }
}

}  // namespace

Result<void> start_carrying(ReplacedFile& replaced, LineReader old_file, TailCopy copy,
                            TextWriter appender) {
  replaced.old_file = std::move(old_file);
  replaced.copy = std::move(copy);
  replaced.appender = std::move(appender);
  replaced.pending.clear();
  return carry_over(replaced);
}

Result<void> carry_over(ReplacedFile& replaced) {
  if (!writer_is_open(replaced.appender))
    return {};
  bool all = false;
  if (const Result<void> carried = carry(replaced, false, Placement::kAtALineEndAlone, all);
      !carried.ok())
    return carried;
  return sync_writer(replaced.appender);
}

Result<void> finish_carrying(ReplacedFile& replaced) {
  if (!writer_is_open(replaced.appender))
    return {};
  // The new file is synced and closed whatever failed before; the first
  // failure is the one given back.
  Result<void> finished = carry_until_at_rest(replaced);
  if (const Result<void> synced = sync_writer(replaced.appender); finished.ok())
    finished = synced;
  if (const Result<void> closed = close_writer_quietly(replaced.appender); finished.ok())
    finished = closed;
  (void)close_reader(replaced.old_file);  // only read: nothing is lost by a failed close
  replaced.pending.clear();
  return finished;
}
