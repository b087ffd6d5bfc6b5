// The PATH the tests give the programs and the shell commands they run: one
// directory made for the test process, holding a link to every command of
// the host's own directories but vantole, pellidor and lumivard. So a test
// runs the programs it builds, wherever a package or `make install` has put
// others, and no program it starts finds an installed one on PATH (vantole
// looks there for its own directory); the host's commands (sh, man, cmake,
// and what they start in turn) are all there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The host directories whose commands the tests may run, in PATH order.
extern const std::vector<std::filesystem::path> kHostCommandDirs;

// Fills `dir` (an empty directory) with a link to each command of `sources`
// (the first of a name wins, as on PATH) but the three programs, whatever
// the case of their names and with or without ".EXE".
void link_host_commands(const std::filesystem::path& dir,
                        const std::vector<std::filesystem::path>& sources);

// The directory of the process, made and filled at the first call and
// removed when the process exits.
const std::string& command_path();
