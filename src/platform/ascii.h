// ASCII rules of the host layer: DOS matched names without regard to the
// case of a..z only, leaving every other byte as it is; and the control
// bytes, which no path holds and no caller's terminal should receive.
#pragma once

#include <string_view>

inline char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The ASCII control bytes, 0x00-0x1F and 0x7F.
inline bool is_control_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i]))
      return false;
  }
  return true;
}
