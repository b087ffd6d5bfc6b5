// Small text helpers of the tests.
#pragma once

#include <string>
#include <vector>

// The lines of a DOS text file: each line ended by CR LF.
inline std::string dos_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}
