// Environment variables and the search for the program's own executable.
#pragma once

#include <string>
#include <string_view>

// The variable's value, empty when unset.
std::string environment_variable(const char* name);

// Looks for the executable `base_name` (case-insensitive; `base_name` + ".EXE"
// matches too) in the current directory, then in each directory of PATH, in
// order. Returns the absolute host directory it was found in, with a trailing
// "/", or empty when it was not found.
std::string find_executable_dir(std::string_view base_name);
