// Small text helpers of the tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The lines of a DOS text file: each line ended by CR LF.
inline std::string dos_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// The lines of a program's output, each without its newline.
inline std::vector<std::string> output_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}
