// bench_pty_run COMMAND: runs COMMAND through /bin/sh -c on a new
// pseudo-terminal of 80 x 25 cells, as a terminal emulator would: what the
// command shows is read as it comes and thrown away, and the question for
// the cursor's place (ESC [ 6 n) is answered at once with row 1, column 1,
// as a terminal answers it. Exits with the command's exit code.
//
// The status program on a terminal asks where the cursor is and waits up
// to 200 ms for the answer; a pseudo-terminal nobody answers on (script(1)
// with its output sent away) would add that wait to every run. TERM is set
// to xterm when it is unset or dumb, so the program draws its screen.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: bench_pty_run COMMAND\n");
    return 2;
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("bench_pty_run: forkpty");
    return 1;
  }
  if (pid == 0) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || std::string_view(term).empty() || std::string_view(term) == "dumb")
      setenv("TERM", "xterm", 1);
    execl("/bin/sh", "sh", "-c", argv[1], static_cast<char*>(nullptr));
    std::perror("bench_pty_run: /bin/sh");
    _exit(127);
  }

  constexpr std::string_view kQuestion = "\x1b[6n";
  constexpr std::string_view kAnswer = "\x1b[1;1R";
  std::string tail;  // the last bytes read, for a question split between reads
  char buffer[65536];
  for (;;) {
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;  // EIO: every process has closed the terminal
    tail.append(buffer, static_cast<size_t>(got));
    for (size_t at = tail.find(kQuestion); at != std::string::npos;
         at = tail.find(kQuestion, at + kQuestion.size())) {
      if (write(master, kAnswer.data(), kAnswer.size()) < 0)
        std::perror("bench_pty_run: answer");
    }
    if (tail.size() >= kQuestion.size())
      tail.erase(0, tail.size() - (kQuestion.size() - 1));
  }
  close(master);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
