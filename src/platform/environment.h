// Environment variables and the search for the program's own directory.
#pragma once

#include <string>
#include <string_view>

// The variable's value, empty when unset.
std::string environment_variable(const char* name);

// The current directory, as an absolute host directory with a trailing "/",
// when it holds the executable `base_name` (case-insensitive; `base_name` +
// ".EXE" matches too); otherwise empty.
[[nodiscard]] std::string find_executable_in_current_dir(std::string_view base_name);

// The first directory of PATH, in order, that holds the executable
// `base_name` (matched as above), as an absolute host directory with a
// trailing "/"; empty when none does.
[[nodiscard]] std::string find_executable_on_path(std::string_view base_name);

// The directory a program keeps its own files in (its configuration, its
// error file), found in this order:
//   1. the current directory, when it holds the executable `base_name`;
//   2. the value of the environment variable `variable`, when it is set and
//      not empty;
//   3. the current directory, when it holds `config_name`, the
//      configuration file named on the command line (a DOS path; empty when
//      none is named);
//   4. the first directory of PATH that holds the executable, when it holds
//      `config_name` too (a bare name: a name with a directory is found by
//      its own path);
//   5. the current directory.
// So a board that keeps a copy or a link of the executable in its own
// directory runs from there, a program installed in a bin directory is
// pointed at its board by the variable or run from the board's directory,
// and only a board kept beside the installed executable has its files
// there: a run never writes into a directory of installed programs that
// is not a board's. Returns the directory of 1, 3, 4 or 5 as an absolute
// host directory with a trailing "/", the variable's value as it is set (a
// DOS path), or empty when the current directory cannot be named.
[[nodiscard]] std::string find_own_directory(std::string_view base_name, const char* variable,
                                             std::string_view config_name);
