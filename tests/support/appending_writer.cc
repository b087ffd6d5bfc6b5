#include "support/appending_writer.h"

// How often each writer line stands in `log`, by number.
std::map<size_t, int> writer_lines(const std::string& log) {
  std::map<size_t, int> seen;
  const std::string mark = " writer line ";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const size_t end = log.find("\r\n", at);
    ++seen[std::stoul(log.substr(at + mark.size(), end - at - mark.size()))];
  }
  return seen;
}
