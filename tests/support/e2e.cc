#include "support/e2e.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/paths.h"

namespace fs = std::filesystem;

Board make_board() {
  Board board{make_temp_dir("vantole-e2e")};
  fs::create_symlink(VANTOLE_BINARY, board.dir / "vantole");
  return board;
}

void remove_board(const Board& board) {
  std::error_code ignored;
  fs::remove_all(board.dir, ignored);
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool file_exists(const fs::path& path) {
  return fs::exists(path);
}

std::string faketime_library() {
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/faketime/libfaketime.so.1"}) {
    if (fs::exists(path))
      return path;
  }
  return "libfaketime.so.1";
}

namespace {

// Waits (at most 20 s) until process `pid` holds `file_name` open with its
// read position past the start.
void wait_until_reading(pid_t pid, const std::string& file_name) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  fs::path fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fd_dir, error)) {
      fs::path target = fs::read_symlink(entry.path(), error);
      if (error || target.filename() != file_name)
        continue;
      std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                         entry.path().filename().string());
      std::string key;
      long long position = 0;
      if (info >> key >> position && key == "pos:" && position > 0)
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const fs::path& cwd, const RunOptions& options) {
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());

  std::vector<std::string> env_text = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/tmp", "LANG=C"};
  // faketime's library straight in the program (the faketime command would
  // sit between the test and the program and take its signals). The clock
  // starts at the given time and runs on.
  if (!options.faketime.empty()) {
    env_text.push_back("LD_PRELOAD=" + faketime_library());
    env_text.push_back("FAKETIME=@" + options.faketime);
    env_text.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  }
  for (const auto& [name, value] : options.env)
    env_text.push_back(name + "=" + value);

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0)
    std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0)
      _exit(127);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    if (options.output_path.empty()) {
      dup2(pipe_fds[1], 1);
    } else {
      int out_fd = open(options.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out_fd < 0)
        _exit(127);
      dup2(out_fd, 1);
      close(out_fd);
    }
    dup2(null_fd, 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> argv;
    for (std::string& a : argv_text)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env_text)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::thread breaker;
  if (!options.signal_while_reading.empty()) {
    breaker = std::thread([pid, &options] {
      wait_until_reading(pid, options.signal_while_reading);
      kill(pid, options.signal);
    });
  }
  ProgramRun run;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    run.output.append(buffer, got);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (breaker.joinable())
    breaker.join();
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

ProgramRun run_vantole(const Board& board, const std::vector<std::string>& args,
                       const RunOptions& options) {
  return run_program("./vantole", args, board.dir, options);
}
