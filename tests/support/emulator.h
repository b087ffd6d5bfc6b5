// Tests of a cross build run under its emulator (qemu-user; see
// cmake/aarch64-linux-gnu.cmake). The host's kernel cannot start the
// build's programs itself: the build's own launchers, and the helpers here,
// run them through the emulator.
#pragma once

#include <string>
#include <string_view>

// The emulator's command line, its words separated by blanks; empty in a
// native build.
inline constexpr std::string_view kEmulator = PROGRAM_EMULATOR;
inline constexpr bool kUnderEmulator = !kEmulator.empty();

// A launcher for `program` (a host path): a shell script that runs it
// under the emulator with the arguments the script gets, as a host set up
// to run the target's programs (binfmt_misc) would run it straight.
inline std::string launcher_script(const std::string& program) {
  return "#!/bin/sh\nexec " + std::string(kEmulator) + " -0 \"$0\" \"" + program + "\" \"$@\"\n";
}
