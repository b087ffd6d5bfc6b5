// UTF-8 as the Unicode standard defines it, for the text files a sysop saves
// on the host: a character is one to four bytes, never more than its code
// point needs (no overlong form), never a surrogate (U+D800-U+DFFF), never
// past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

struct Utf8Char {
  char32_t code_point = 0;  // when valid
  // The bytes it takes: the character's, or for bytes that are no
  // character, those of their longest beginning that could still have been
  // one (at least 1), which one replacement character stands for.
  size_t length = 0;
  bool valid = false;
  // Not valid only because the bytes end before the character does: bytes
  // that follow may complete it.
  bool cut_short = false;
};

// The character `bytes` begin with; `bytes` is not empty. Nothing past
// `bytes` is read.
Utf8Char decode_utf8(std::string_view bytes);
