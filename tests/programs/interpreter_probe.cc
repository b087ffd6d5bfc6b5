// Stands in for the command interpreter in tests. Writes to the file named
// by PROBE_RECORD one line per argument (argv[0] first), then the targets of
// descriptors 0, 1 and 2 and the state of SIGINT and SIGTERM as
// "fd0=...", "SIGINT=default|ignored|handled[,blocked]". With PROBE_KILL_PARENT
// set it sends SIGINT and SIGTERM to its parent; with PROBE_RAISE set it
// raises SIGINT on itself. Exits with the code in PROBE_EXIT (default 0).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string fd_target(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0)
    return "closed";
  return std::string(target, static_cast<size_t>(n));
}

std::string signal_state(int sig) {
  struct sigaction action {};
  sigaction(sig, nullptr, &action);
  std::string state = action.sa_handler == SIG_DFL   ? "default"
                      : action.sa_handler == SIG_IGN ? "ignored"
                                                     : "handled";
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  if (sigismember(&mask, sig))
    state += ",blocked";
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* record = std::getenv("PROBE_RECORD")) {
    if (FILE* out = std::fopen(record, "w")) {
      for (int i = 0; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
      for (int fd = 0; fd < 3; ++fd)
        std::fprintf(out, "fd%d=%s\n", fd, fd_target(fd).c_str());
      std::fprintf(out, "SIGINT=%s\n", signal_state(SIGINT).c_str());
      std::fprintf(out, "SIGTERM=%s\n", signal_state(SIGTERM).c_str());
      std::fclose(out);
    }
  }
  std::puts("output that must not reach the terminal");
  std::fputs("error output that must not reach the terminal\n", stderr);
  if (std::getenv("PROBE_KILL_PARENT")) {
    kill(getppid(), SIGINT);
    kill(getppid(), SIGTERM);
  }
  if (std::getenv("PROBE_RAISE"))
    raise(SIGINT);
  const char* code = std::getenv("PROBE_EXIT");
  return code ? std::atoi(code) : 0;
}
