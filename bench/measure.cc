// bench_measure COMMAND: runs COMMAND through /bin/sh -c, its standard
// input empty, and prints its wall time and peak memory and its exit code:
//   seconds 0.412305 peak_kib 9216 exit 0
// The wall time runs from just before the fork to just after the child is
// reaped. The peak is the largest resident set of the shell and every
// process it waited for (ru_maxrss as wait4 reports it), so a command like
// "cd BOARD && ./vantole VANTOLE.CFG >out" gives the program's own peak.
// The benchmark script (scripts/bench) runs one command per call, so a run's
// set-up and the alternation of the two sides stay in the script.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: bench_measure COMMAND\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("bench_measure: fork");
    return 1;
  }
  if (pid == 0) {
    int empty = open("/dev/null", O_RDONLY);
    if (empty >= 0) {
      dup2(empty, STDIN_FILENO);
      close(empty);
    }
    execl("/bin/sh", "sh", "-c", argv[1], static_cast<char*>(nullptr));
    std::perror("bench_measure: /bin/sh");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) {
    std::perror("bench_measure: wait4");
    return 1;
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("seconds %.6f peak_kib %ld exit %d\n", took.count(), usage.ru_maxrss, exit_code);
  return 0;
}
