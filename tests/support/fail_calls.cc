// A library that tests preload (LD_PRELOAD) into a program to make one of
// its file calls fail, as a full disk, a broken disk or a lost permission
// would. It is set by environment variables:
//
//   FAIL_CALL    open, read, write, fsync, close, rename or flock (a
//                temporary file that mkostemp makes is an open too), or
//                pread (a read at an offset) or fstat (the status of an
//                open file), which are not traced: FAIL_TRACE counts the
//                calls before them, which the sweeps make fail in turn
//   FAIL_PATH    the call fails only on a file whose path holds this text
//                (for calls on a descriptor: the path the descriptor has)
//   FAIL_OPEN    for open: "read" fails only opens for reading, "write"
//                only opens for writing
//   FAIL_NTH     the first matching call that fails (1 when unset)
//   FAIL_COUNT   how many matching calls fail from there (0: all; 1 when
//                unset)
//   FAIL_ERRNO   the errno a failing call sets
//   FAIL_SIGNAL  the process first sends itself this signal (9: killed at
//                that moment); a signal it lives through is one that came
//                during the call, which then fails (FAIL_ERRNO=4: the call
//                the signal interrupted)
//   FAIL_DELAY_MS  instead of failing, the call waits this many
//                milliseconds and then runs as usual (a slow disk or share)
//   FAIL_TRACE   a file: nothing fails, every call is counted instead (of
//                files whose path holds FAIL_PATH, when set), and at the
//                program's normal end the file gets one line per kind,
//                "open 12", in the order above. A sweep learns from it how
//                many calls of each kind it can make fail in turn.
//   FAIL_LOG     a file (an absolute path) that gets a line for each call
//                that opens, syncs, renames, links, removes or locks a
//                file, as it is made, in the order made, by every thread
//                and every program started with the library:
//                  MS CALL PATH [DETAIL]
//                MS the monotonic clock in milliseconds (as faketime sets
//                it, when it is preloaded too), CALL one of open, fsync,
//                rename, link, unlink, flock, PATH absolute (for a call on a
//                descriptor the path it has). DETAIL is for open the flags
//                joined by "|" (read or write, then create, excl, trunc,
//                append, directory, nofollow), for rename and link the new
//                name, for flock ex, sh or un, with "|nb" when it does not
//                wait. A temporary file of mkostemp is an open with create
//                and excl. Logging changes nothing else: FAIL_CALL still
//                makes its call fail, and the failed call is logged too.
//                Tests read from it the order of the calls that keep data
//                safe.
//
// Every other call goes to the C library unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

long matched = 0;

// The kinds of call, and how many of each ran, for FAIL_TRACE.
const char* const kCalls[] = {"open", "read", "write", "fsync", "close", "rename", "flock"};
long traced[sizeof kCalls / sizeof kCalls[0]] = {};

const char* setting(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

long number(const char* name, long otherwise) {
  const char* value = setting(name);
  return value != nullptr ? strtol(value, nullptr, 10) : otherwise;
}

// The path of descriptor `fd`, or empty.
void path_of(int fd, char* path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, size - 1);
  path[length > 0 ? length : 0] = '\0';
}

bool tracing() {
  static const bool on = setting("FAIL_TRACE") != nullptr;
  return on;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The descriptor of FAIL_LOG, opened at the first call logged; -1 when
// there is none.
int log_descriptor() {
  static const int fd = [] {
    const char* file = setting("FAIL_LOG");
    if (file == nullptr)
      return -1;
    return next<int (*)(int, const char*, int, ...)>("openat")(
        AT_FDCWD, file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }();
  return fd;
}

// Drops the "." components of an absolute path: "/a/./b/." is "/a/b".
void drop_dots(char* path) {
  char* to = path;
  for (const char* from = path; *from != '\0';) {
    if (from[0] == '/' && from[1] == '.' && (from[2] == '/' || from[2] == '\0')) {
      from += 2;
      continue;
    }
    *to++ = *from++;
  }
  *to = '\0';
  if (path[0] == '\0')
    snprintf(path, 2, "/");
}

// `path` made absolute against the current directory, or against the open
// directory `dir`, into `absolute`.
void absolute_path(int dir, const char* path, char* absolute, size_t size) {
  if (path == nullptr || path[0] == '/') {
    snprintf(absolute, size, "%s", path != nullptr ? path : "");
  } else {
    char base[4096];
    if (dir == AT_FDCWD) {
      if (getcwd(base, sizeof base) == nullptr)
        base[0] = '\0';
    } else {
      path_of(dir, base, sizeof base);
    }
    snprintf(absolute, size, "%s/%s", base, path);
  }
  drop_dots(absolute);
}

// While a line is being logged: what the logging itself calls (the clock
// of faketime may open files) is not logged.
thread_local bool logging = false;

// Appends one line to FAIL_LOG, in one write so that lines of threads and
// processes never mix.
void log_call(const char* call, const char* path, const char* detail) {
  if (logging || setting("FAIL_LOG") == nullptr)
    return;
  logging = true;
  const int fd = log_descriptor();
  if (fd >= 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[8400];
    int length = snprintf(line, sizeof line, "%lld %s %s%s%s\n",
                          static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000, call,
                          path, *detail != '\0' ? " " : "", detail);
    if (length > static_cast<int>(sizeof line) - 1) {
      length = static_cast<int>(sizeof line) - 1;
      line[length - 1] = '\n';
    }
    if (length > 0)
      next<ssize_t (*)(int, const void*, size_t)>("write")(fd, line, static_cast<size_t>(length));
  }
  logging = false;
}

// Logs a call on the path `path` (relative to the open directory `dir`).
void log_path_call(const char* call, int dir, const char* path, const char* detail) {
  if (setting("FAIL_LOG") == nullptr)
    return;
  char absolute[4096];
  absolute_path(dir, path, absolute, sizeof absolute);
  log_call(call, absolute, detail);
}

// Logs a call on the descriptor `fd`.
void log_fd_call(const char* call, int fd, const char* detail) {
  if (setting("FAIL_LOG") == nullptr)
    return;
  char path[4096];
  path_of(fd, path, sizeof path);
  log_call(call, path, detail);
}

// The flags of an open, as FAIL_LOG shows them.
void open_flags(int flags, char* text, size_t size) {
  snprintf(text, size, "%s%s%s%s%s%s%s", (flags & O_ACCMODE) == O_RDONLY ? "read" : "write",
           (flags & O_CREAT) != 0 ? "|create" : "", (flags & O_EXCL) != 0 ? "|excl" : "",
           (flags & O_TRUNC) != 0 ? "|trunc" : "", (flags & O_APPEND) != 0 ? "|append" : "",
           (flags & O_DIRECTORY) != 0 ? "|directory" : "",
           (flags & O_NOFOLLOW) != 0 ? "|nofollow" : "");
}

void log_open(int dir, const char* path, int flags) {
  if (setting("FAIL_LOG") == nullptr)
    return;
  char text[96];
  open_flags(flags, text, sizeof text);
  log_path_call("open", dir, path, text);
}

void trace(const char* call, const char* path) {
  const char* part = setting("FAIL_PATH");
  if (part != nullptr && (path == nullptr || strstr(path, part) == nullptr))
    return;
  for (size_t k = 0; k < sizeof kCalls / sizeof kCalls[0]; ++k) {
    if (strcmp(kCalls[k], call) == 0)
      ++traced[k];
  }
}

// True when this call of `call` on `path` is one that fails; then errno is
// set.
bool fails(const char* call, const char* path) {
  if (tracing()) {
    trace(call, path);
    return false;
  }
  const char* wanted = setting("FAIL_CALL");
  if (wanted == nullptr || strcmp(wanted, call) != 0)
    return false;
  const char* part = setting("FAIL_PATH");
  if (part != nullptr && (path == nullptr || strstr(path, part) == nullptr))
    return false;
  ++matched;
  const long first = number("FAIL_NTH", 1);
  const long count = number("FAIL_COUNT", 1);
  if (matched < first || (count > 0 && matched >= first + count))
    return false;
  if (const long delay = number("FAIL_DELAY_MS", 0); delay > 0) {
    timespec left{delay / 1000, (delay % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return false;
  }
  if (const long signal = number("FAIL_SIGNAL", 0); signal != 0)
    kill(getpid(), static_cast<int>(signal));
  errno = static_cast<int>(number("FAIL_ERRNO", EIO));
  return true;
}

// The path of a descriptor is looked up only for a call that may fail or
// is traced.
bool fd_fails(const char* call, int fd) {
  const char* wanted = setting("FAIL_CALL");
  if (!tracing() && (wanted == nullptr || strcmp(wanted, call) != 0))
    return false;
  char path[4096];
  path_of(fd, path, sizeof path);
  return fails(call, path);
}

bool open_fails(const char* path, int flags) {
  const char* which = setting("FAIL_OPEN");
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  if (which != nullptr && strcmp(which, reading ? "read" : "write") != 0)
    return false;
  return fails("open", path);
}

mode_t mode_argument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Writes the counts of FAIL_TRACE when the program ends through exit or a
// return from main, with the C library's own calls, so the writing is not
// counted.
__attribute__((destructor)) void write_trace() {
  if (!tracing())
    return;
  const int fd = next<int (*)(int, const char*, int, ...)>("openat")(
      AT_FDCWD, setting("FAIL_TRACE"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  char text[512];
  int length = 0;
  for (size_t k = 0; k < sizeof kCalls / sizeof kCalls[0]; ++k)
    length += snprintf(text + length, sizeof text - length, "%s %ld\n", kCalls[k], traced[k]);
  next<ssize_t (*)(int, const void*, size_t)>("write")(fd, text, static_cast<size_t>(length));
  next<int (*)(int)>("close")(fd);
}

}  // namespace

extern "C" {

// Every open goes through openat, where it may fail. The mode is an
// argument only where a file may be created.
int openat(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  log_open(dir, path, flags);
  if (open_fails(path, flags))
    return -1;
  return next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return openat(dir, path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return openat(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return openat(AT_FDCWD, path, flags, mode);
}

// A temporary file that mkostemp makes is opened inside the C library, past
// openat: it is an open for writing all the same, of a path that ends in
// the six characters it chose (here still "XXXXXX").
int mkostemp(char* path_template, int flags) {
  if (open_fails(path_template, O_RDWR | flags)) {
    log_open(AT_FDCWD, path_template, O_RDWR | O_CREAT | O_EXCL | flags);
    return -1;
  }
  const int fd = next<int (*)(char*, int)>("mkostemp")(path_template, flags);
  // Logged with the name it chose.
  log_open(AT_FDCWD, path_template, O_RDWR | O_CREAT | O_EXCL | flags);
  return fd;
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (fd_fails("read", fd))
    return -1;
  return next<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  if (fd_fails("pread", fd))
    return -1;
  return next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  if (fd_fails("pread", fd))
    return -1;
  return next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64")(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  if (fd_fails("write", fd))
    return -1;
  return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, size);
}

int fstat(int fd, struct stat* status) {
  if (fd_fails("fstat", fd))
    return -1;
  return next<int (*)(int, struct stat*)>("fstat")(fd, status);
}

int fstat64(int fd, struct stat64* status) {
  if (fd_fails("fstat", fd))
    return -1;
  return next<int (*)(int, struct stat64*)>("fstat64")(fd, status);
}

int fsync(int fd) {
  log_fd_call("fsync", fd, "");
  if (fd_fails("fsync", fd))
    return -1;
  return next<int (*)(int)>("fsync")(fd);
}

int close(int fd) {
  if (fd_fails("close", fd)) {
    next<int (*)(int)>("close")(fd);  // closed all the same, as a failed close leaves it
    return -1;
  }
  return next<int (*)(int)>("close")(fd);
}

int flock(int fd, int operation) {
  if (setting("FAIL_LOG") != nullptr) {
    const int kind = operation & ~LOCK_NB;
    char detail[16];
    snprintf(detail, sizeof detail, "%s%s",
             kind == LOCK_EX   ? "ex"
             : kind == LOCK_SH ? "sh"
                               : "un",
             (operation & LOCK_NB) != 0 ? "|nb" : "");
    log_fd_call("flock", fd, detail);
  }
  if (fd_fails("flock", fd))
    return -1;
  return next<int (*)(int, int)>("flock")(fd, operation);
}

int rename(const char* from, const char* to) {
  if (setting("FAIL_LOG") != nullptr) {
    char absolute_to[4096];
    absolute_path(AT_FDCWD, to, absolute_to, sizeof absolute_to);
    log_path_call("rename", AT_FDCWD, from, absolute_to);
  }
  if (fails("rename", to))
    return -1;
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

// Removing and linking are only logged.
int unlink(const char* path) {
  log_path_call("unlink", AT_FDCWD, path, "");
  return next<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags) {
  log_path_call("unlink", dir, path, "");
  return next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (setting("FAIL_LOG") != nullptr) {
    char absolute_to[4096];
    absolute_path(to_dir, to, absolute_to, sizeof absolute_to);
    log_path_call("link", from_dir, from, absolute_to);
  }
  return next<int (*)(int, const char*, int, const char*, int)>("linkat")(from_dir, from, to_dir,
                                                                          to, flags);
}

}  // extern "C"
