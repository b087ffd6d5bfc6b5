// Generated text for the deflate and archive tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// `size` bytes of log-like text (the same for the same seed): CR LF lines
// alike in form with varying dates, names and counts, so that deflate finds
// matches reaching back across any cut, as in a real log.
inline std::string log_text(size_t size, uint32_t seed = 12345) {
  std::string text;
  text.reserve(size + 96);
  char line[96];
  while (text.size() < size) {
    seed = seed * 1103515245u + 12345u;
    std::snprintf(line, sizeof line, "01-%02u-94 %02u:%02u:%02u Area CONF_%04u ... %u messages\r\n",
                  seed % 28 + 1, seed >> 8 & 15, seed >> 12 & 63, seed >> 18 & 63,
                  seed >> 20 & 1023, seed >> 26);
    text += line;
  }
  text.resize(size);
  return text;
}
