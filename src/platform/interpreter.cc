// The command interpreter.
//
// COMSPEC set (and not empty): the program is started directly with
// posix_spawn; the value is a host path, used as it is (no PATH search, no
// DOS path translation). argv[0] is the COMSPEC value, the command tail split at
// runs of blanks giving the rest; standard input, output and error are the
// null device. While it runs, the program's own SIGINT and SIGTERM handling
// is set aside: the parent ignores both, the child starts with their default
// dispositions (so Ctrl-C on the terminal stops the child, not this program).
// SIGPIPE, which this program ignores, is at its default in the child too.
// A break that arrives in that window is dropped, not acted on later; the
// previous handlers are back as soon as the child has ended. A break that
// was already pending before the start stays pending.
//
// COMSPEC unset or empty: a built-in interpreter carries out "/C COPY a b"
// and "/C PKZIP.EXE -a -ex BASE FILE", each optionally followed by "> NUL" or
// ">NUL" (accepted and ignored); command words are matched without regard
// to case. Success is exit code 0, any failure and any other command 1.
// The archiver command removes no entry and replaces none but to complete
// it: a file whose name is taken goes under NAME.2, NAME.3, ..., unless the
// archive holds it already, or holds the beginning of it that an
// interrupted rollover archived, which is then brought up to date
// (add_to_zip).
#include "platform/interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/zip_archive.h"

extern char** environ;

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::vector<std::string_view> split_at_blanks(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i]))
      ++i;
    size_t start = i;
    while (i < text.size() && !is_blank(text[i]))
      ++i;
    if (i > start)
      words.push_back(text.substr(start, i - start));
  }
  return words;
}

Result<InterpreterOutcome> spawn_interpreter(const std::string& program,
                                             std::string_view command_tail) {
  std::vector<std::string> args;
  args.push_back(program);
  for (std::string_view word : split_at_blanks(command_tail))
    args.emplace_back(word);
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  // The child starts with the default dispositions of the break signals and
  // of SIGPIPE, which this program ignores (an ignored signal stays ignored
  // across exec).
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGINT);
  sigaddset(&default_signals, SIGTERM);
  sigaddset(&default_signals, SIGPIPE);
  sigset_t child_mask;
  sigprocmask(SIG_SETMASK, nullptr, &child_mask);
  sigdelset(&child_mask, SIGINT);
  sigdelset(&child_mask, SIGTERM);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setsigmask(&attributes, &child_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved_int {};
  struct sigaction saved_term {};
  sigaction(SIGINT, &ignore, &saved_int);
  sigaction(SIGTERM, &ignore, &saved_term);

  Result<InterpreterOutcome> outcome;
  pid_t child = 0;
  if (const int error =
          posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
      error != 0) {
    outcome = Failure{dos_error_code(error, false), error};
  } else {
    int status = 0;
    pid_t waited;
    // The breaks are ignored while the child runs: only another signal can
    // interrupt this wait, which is then taken up again.
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == child && WIFEXITED(status))
      outcome.value.exit_code = WEXITSTATUS(status);
  }

  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGTERM, &saved_term, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return outcome;
}

// The exit code the built-in interpreter gives for the command tail.
int run_builtin(std::string_view command_tail) {
  std::vector<std::string_view> words = split_at_blanks(command_tail);
  if (words.size() >= 2 && words[words.size() - 2] == ">" &&
      equal_ignoring_case(words.back(), "NUL")) {
    words.resize(words.size() - 2);
  } else if (!words.empty() && equal_ignoring_case(words.back(), ">NUL")) {
    words.pop_back();
  }
  if (words.size() < 2 || !equal_ignoring_case(words[0], "/C"))
    return 1;
  for (std::string_view word : words) {
    if (word.front() == '>' || word.front() == '<' || word.front() == '|')
      return 1;
  }
  std::string_view command = words[1];
  // A command's failure is its exit code: the caller records it as an
  // interpreter's, and a failed copy has noted its cause (failed_call.h).
  if (equal_ignoring_case(command, "COPY") && words.size() == 4) {
    return copy_file(words[2], words[3]).ok() ? 0 : 1;
  }
  if ((equal_ignoring_case(command, "PKZIP.EXE") || equal_ignoring_case(command, "PKZIP")) &&
      words.size() == 6 && equal_ignoring_case(words[2], "-a") &&
      equal_ignoring_case(words[3], "-ex")) {
    return run_builtin_archiver(words[4], words[5]).ok() ? 0 : 1;
  }
  return 1;
}

}  // namespace

Result<void> run_builtin_archiver(std::string_view archive_base, std::string_view file_dos_path) {
  const Result<std::string> archive = resolve_dos_path(std::string(archive_base) + ".ZIP");
  if (!archive.ok())
    return archive.failure;
  const Result<std::string> file = resolve_dos_path(file_dos_path);
  if (!file.ok())
    return file.failure;
  // A FIFO would hold the archiver until a writer came, a device such as
  // /dev/zero would be deflated without end: only files are archived.
  if (is_special_file(file_dos_path))
    return Failure{kAccessDenied, 0};
  const DosPathParts parts = split_dos_path(file_dos_path);
  std::string entry = std::string(parts.name) + std::string(parts.ext);
  for (char& c : entry)
    c = ascii_upper(c);
  // The entry's name may be another than the file's (add_to_zip): no caller
  // needs it yet, only whether the file is in the archive.
  return add_to_zip(archive.value, file.value, entry).failure;
}

Result<InterpreterOutcome> run_command_interpreter(std::string_view command_tail) {
  std::string program = environment_variable("COMSPEC");
  if (!program.empty())
    return spawn_interpreter(program, command_tail);
  return InterpreterOutcome{run_builtin(command_tail), true};
}
