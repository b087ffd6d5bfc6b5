#include "platform/utf8.h"

Utf8Char decode_utf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80)
    return {lead, 1, true, false};
  // The length the lead byte announces, its bits of the code point, and the
  // range of the second byte: narrower after E0 and F0 (which would
  // otherwise begin overlong forms), ED (surrogates) and F4 (past
  // U+10FFFF). C0, C1 and F5-FF begin nothing; 80-BF only continue.
  size_t length = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return {0, 1, false, false};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i == bytes.size())
      return {0, i, false, true};
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < low || byte > high)
      return {0, i, false, false};
    code_point = (code_point << 6) | (byte & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length, true, false};
}
