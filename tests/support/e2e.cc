#include "support/e2e.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>

#include "support/command_path.h"
#include "support/emulator.h"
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

std::vector<KillMoment> kill_moments(std::vector<KillMoment> chosen, int timed, int max_ms,
                                     unsigned seed) {
  std::mt19937 random(seed);
  for (int k = 0; k < timed; ++k)
    chosen.push_back({{}, 1 + static_cast<int>(random() % static_cast<unsigned>(max_ms))});
  return chosen;
}

RunOptions killed_at(const KillMoment& moment, RunOptions options) {
  if (moment.at.empty()) {
    options.while_running = [ms = moment.after_ms](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      kill(pid, SIGKILL);
    };
  } else {
    options.fail_calls = moment.at;
    options.fail_calls.emplace_back("FAIL_SIGNAL", std::to_string(SIGKILL));
  }
  return options;
}

std::string describe(const KillMoment& moment) {
  if (moment.at.empty())
    return "after " + std::to_string(moment.after_ms) + " ms";
  std::string text;
  for (const auto& [name, value] : moment.at)
    text += name + "=" + value + " ";
  return text;
}

namespace {

// The two bytes at offset 18 of an ELF file's header: the machine it was
// built for; 0 when `path` is not an ELF file.
unsigned elf_machine(const char* path) {
  unsigned char header[20] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header,
                                                                              "\x7f"
                                                                              "ELF",
                                                                              4) != 0)
    return 0;
  return header[18] | header[19] << 8;
}

// The machine this test process was built for, the programs' machine.
unsigned own_machine() {
  static const unsigned machine = elf_machine("/proc/self/exe");
  return machine;
}

// The words of the emulator's command line.
std::vector<std::string> emulator_words() {
  std::vector<std::string> words;
  std::istringstream text{std::string(kEmulator)};
  for (std::string word; text >> word;)
    words.push_back(word);
  return words;
}

// `program` and `args` as exec gets them. Under the emulator a program of
// the programs' machine that is run by its path (an installed or unpacked
// copy; the build's own have launchers) is started through the emulator;
// everything else (launchers, the shell, the host's commands) directly.
std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (kUnderEmulator && program.find('/') != std::string::npos &&
      elf_machine(program.c_str()) == own_machine()) {
    argv = emulator_words();
    argv.insert(argv.end(), {"-0", program});
  }
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

// The library built for the machine this test process was built for, the
// programs' machine: a host that runs a cross build's programs under
// emulation has its own beside it.
std::string faketime_library() {
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/faketime/libfaketime.so.1"}) {
    if (elf_machine(path) == own_machine())
      return path;
  }
  return "libfaketime.so.1";
}

namespace {

// Sets `name` in `env`, replacing an earlier value.
void set_variable(std::vector<std::string>& env, const std::string& name,
                  const std::string& value) {
  for (std::string& entry : env) {
    if (entry.compare(0, name.size() + 1, name + "=") == 0) {
      entry = name + "=" + value;
      return;
    }
  }
  env.push_back(name + "=" + value);
}

// A clean environment: PATH, HOME, LANG=C.CP437, then `base` and what the
// options add (each replacing a variable of the same name). Under a code
// page 437 locale the screen comes out as the bytes the programs draw, the
// bytes of their files; tests of the other character sets set LANG.
std::vector<std::string> program_environment(
    const RunOptions& options, const std::vector<std::pair<std::string, std::string>>& base) {
  std::vector<std::string> env = {"PATH=" + command_path(), "HOME=/tmp", "LANG=C.CP437"};
  // faketime's library straight in the program (the faketime command would
  // sit between the test and the program and take its signals; it also
  // shares semaphores with every other run, which a killed run can leave
  // behind). The clock starts at the given time and runs on.
  std::string preload;
  if (!options.faketime.empty()) {
    preload = faketime_library();
    set_variable(env, "FAKETIME", "@" + options.faketime);
    set_variable(env, "FAKETIME_DONT_FAKE_MONOTONIC", "1");
    // No shared memory, where the library can do without (see
    // remove_faketime_memory).
    set_variable(env, "FAKETIME_DISABLE_SHM", "1");
  }
  if (!options.fail_calls.empty()) {
    preload += (preload.empty() ? "" : ":") + std::string(FAIL_CALLS_LIBRARY);
    for (const auto& [name, value] : options.fail_calls)
      set_variable(env, name, value);
  }
  // A cross build's programs start from their launchers (host scripts that
  // run them under the emulator): the emulator sets their LD_PRELOAD, so
  // that the host's shell in between is not handed libraries of another
  // machine.
  if (!preload.empty())
    set_variable(env, kUnderEmulator ? "QEMU_SET_ENV" : "LD_PRELOAD",
                 kUnderEmulator ? "LD_PRELOAD=" + preload : preload);
  for (const auto& [name, value] : base)
    set_variable(env, name, value);
  for (const auto& [name, value] : options.env)
    set_variable(env, name, value);
  return env;
}

// Pointers to the strings, ended by a null pointer, as exec wants them.
std::vector<char*> exec_list(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts)
    list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// libfaketime gives every process it is preloaded into a shared memory
// segment and a semaphore, removed when the process exits; a process that
// was killed leaves them. Newer versions make none with
// FAKETIME_DISABLE_SHM; for the others, what a run that has ended left is
// removed here.
void remove_faketime_memory(pid_t pid) {
  std::error_code ignored;
  fs::remove("/dev/shm/faketime_shm_" + std::to_string(pid), ignored);
  fs::remove("/dev/shm/sem.faketime_sem_" + std::to_string(pid), ignored);
}

int exit_code_of(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child, just before exec: the address-space limit and the pending
// signal of the options.
void prepare_child(const RunOptions& options) {
  if (options.address_space_limit > 0) {
    const rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                       static_cast<rlim_t>(options.address_space_limit)};
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.pending_signal != 0) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, options.pending_signal);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    raise(options.pending_signal);
  }
}

// Whether `pid` has ended, without reaping it: until it is reaped its id
// stays its own, so that a companion that signals it late signals nothing
// else.
bool has_ended(pid_t pid, int flags) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | flags) == 0 &&
         info.si_pid == pid;
}

// Waits for `pid` to end, killing it when it runs past the options'
// timeout; leaves it to be reaped.
void wait_for_end(pid_t pid, const RunOptions& options) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  while (!has_ended(pid, WNOHANG)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      has_ended(pid, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The exit code of `pid`, which has ended: reaps it.
int reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return exit_code_of(status);
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const fs::path& cwd, const RunOptions& options) {
  std::vector<std::string> argv_text = command_line(program, args);
  std::vector<std::string> env_text = program_environment(options, {});

  // Close-on-exec, as every descriptor of the test process should be: the
  // sweeps run programs from many threads at once, and a program that
  // inherited another run's pipe would keep that run from seeing the end of
  // its output until it ended too (dup2 gives the child's standard
  // descriptors without the flag).
  int pipe_fds[2];
  int error_fds[2] = {-1, -1};
  const bool capture_errors = options.standard_error == StandardError::kCaptured;
  if (pipe2(pipe_fds, O_CLOEXEC) != 0 || (capture_errors && pipe2(error_fds, O_CLOEXEC) != 0))
    std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0)
      _exit(127);
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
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
    switch (options.standard_error) {
      case StandardError::kDiscarded:
        dup2(null_fd, 2);
        break;
      case StandardError::kCaptured:
        dup2(error_fds[1], 2);
        close(error_fds[0]);
        close(error_fds[1]);
        break;
      case StandardError::kWithOutput:
        dup2(1, 2);
        break;
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // Nor does the program get what the process that started the test
    // left open without the flag: its standard descriptors alone.
    close_range(3, ~0U, 0);
    std::vector<char*> argv = exec_list(argv_text);
    std::vector<char*> envp = exec_list(env_text);
    prepare_child(options);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  if (capture_errors)
    close(error_fds[1]);
  std::thread companion;
  if (options.while_running)
    companion = std::thread([pid, &options] { options.while_running(pid); });
  // The output is read by a thread of its own, so that a program that never
  // ends is still killed at its timeout.
  ProgramRun run;
  const auto read_into = [](int fd, std::string& text) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(got));
  };
  std::thread reader(read_into, pipe_fds[0], std::ref(run.output));
  std::thread error_reader;
  if (capture_errors)
    error_reader = std::thread(read_into, error_fds[0], std::ref(run.errors));
  wait_for_end(pid, options);
  remove_faketime_memory(pid);
  reader.join();
  close(pipe_fds[0]);
  if (error_reader.joinable()) {
    error_reader.join();
    close(error_fds[0]);
  }
  if (companion.joinable())
    companion.join();
  run.exit_code = reap(pid);
  return run;
}

namespace {

// Reads what the terminal sent into `output`, waiting up to `ms`
// milliseconds: 1 when bytes came, 0 when none came in time, -1 once the
// terminal is closed (EIO: every program on it closed it).
int read_terminal(int master, std::string& output, int ms) {
  pollfd p{master, POLLIN, 0};
  const int ready = poll(&p, 1, ms);
  if (ready == 0)
    return 0;
  char buffer[4096];
  const ssize_t got = ready < 0 ? -1 : read(master, buffer, sizeof buffer);
  if (got <= 0)
    return -1;
  output.append(buffer, static_cast<size_t>(got));
  return 1;
}

}  // namespace

ProgramRun run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                           const fs::path& cwd, const TerminalOptions& options) {
  std::vector<std::string> argv_text = command_line(program, args);
  std::vector<std::string> env_text = program_environment(options.run, {{"TERM", "xterm"}});
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int master = -1;
  int slave = -1;
  ProgramRun run;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
    return run;
  // Keys typed ahead are in the terminal's input once their echo came back.
  if (!options.typed_ahead.empty()) {
    if (write(master, options.typed_ahead.data(), options.typed_ahead.size()) < 0)
      return run;
    const std::string echo = options.typed_ahead.substr(0, options.typed_ahead.find('\r'));
    while (run.output.find(echo) == std::string::npos) {
      if (read_terminal(master, run.output, 5000) <= 0)
        break;
    }
  }
  pid_t pid = fork();
  if (pid < 0)
    return run;
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0 || chdir(cwd.c_str()) != 0)
      _exit(127);
    std::vector<char*> argv = exec_list(argv_text);
    std::vector<char*> envp = exec_list(env_text);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  std::thread companion;
  if (options.run.while_running)
    companion = std::thread([&] { options.run.while_running(pid); });
  const std::string answer =
      options.typed_before_answer + "\x1b[" + std::to_string(options.answer_row) + ";1R";
  bool answered = options.answer_row == 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const int got = read_terminal(master, run.output, 100);
    if (got == 0) {
      // Quiet: a program that ended while a child of it keeps the terminal.
      if (has_ended(pid, WNOHANG)) {
        ended = true;
        break;
      }
      continue;
    }
    if (got < 0)
      break;
    if (options.on_output)
      options.on_output(run.output);
    if (!answered && run.output.find("\x1b[6n") != std::string::npos) {
      if (write(master, answer.data(), answer.size()) < 0)
        break;
      answered = true;
    }
  }
  if (!ended && std::chrono::steady_clock::now() >= deadline) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
  }
  close(master);
  if (!ended)
    has_ended(pid, 0);
  remove_faketime_memory(pid);
  if (companion.joinable())
    companion.join();
  // Reaped only now: until then a late signal of the companion finds the
  // program's own id.
  run.exit_code = reap(pid);
  return run;
}

ProgramRun run_vantole(const Board& board, const std::vector<std::string>& args,
                       const RunOptions& options) {
  return run_program("./vantole", args, board.dir, options);
}

std::string generated_log(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  const std::filesystem::path made = dir / "generated.log";
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--output", made.string()});
  const ProgramRun run = run_program(build_path("mklog"), all, dir);
  if (run.exit_code != 0)
    return {};
  std::string bytes = read_bytes(made);
  std::filesystem::remove(made);
  return bytes;
}
