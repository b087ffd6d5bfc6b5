/*
 * Converts between code page 437 bytes and Unicode from a single table of UTF-8 strings. The
 * forward direction indexes it by byte. The reverse direction decodes its upper half into pairs of
 * character and byte, sorts them by character and searches them by halves.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>

#include "platform/utf8.h"

namespace {

// The position in the table is the byte value, so entries must keep their order. Both directions
// read the upper half, so a change there alters the reverse lookup as well.
const std::array<const char*, 256> kCp437 = {
    " ", "☺", "☻",  "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼",       // 00
    "►", "◄", "↕",  "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟",  "↔", "▲", "▼",       // 10
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",  "-", ".", "/",       // 20
    "0", "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":", ";", "<",  "=", ">", "?",       // 30
    "@", "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",       // 40
    "P", "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",       // 50
    "`", "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",  "m", "n", "o",       // 60
    "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}", "~", "⌂",       // 70
    "Ç", "ü", "é",  "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î",  "ì", "Ä", "Å",       // 80
    "É", "æ", "Æ",  "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£",  "¥", "₧", "ƒ",       // 90
    "á", "í", "ó",  "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼",  "¡", "«", "»",       // A0
    "░", "▒", "▓",  "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐",       // B0
    "└", "┴", "┬",  "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",  "═", "╬", "╧",       // C0
    "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄",  "▌", "▐", "▀",       // D0
    "α", "ß", "Γ",  "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",  "φ", "ε", "∩",       // E0
    "≡", "±", "≥",  "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ",  "²", "■", "\u00A0",  // F0
};

// A character of the upper half and its byte.
struct UpperForm {
  char32_t code_point;
  unsigned char byte;
};

// The upper half of kCp437 in the order of its characters, to look them up.
std::array<UpperForm, 128> upper_half_by_character() {
  std::array<UpperForm, 128> forms{};
  // The counter is wider than a byte because an unsigned char would wrap from 0xFF to 0 and the
  // loop would not end.
  for (size_t byte = 0x80; byte <= 0xFF; ++byte)
    forms[byte - 0x80] = {decode_utf8(kCp437[byte]).code_point, static_cast<unsigned char>(byte)};
  // The order must match the comparison in cp437_from_unicode, whose lower_bound relies on it.
  std::sort(forms.begin(), forms.end(),
            [](const UpperForm& a, const UpperForm& b) { return a.code_point < b.code_point; });
  return forms;
}

}  // namespace

const char* cp437_to_utf8(unsigned char ch) {
  return kCp437[ch];
}

int cp437_from_unicode(char32_t code_point) {
  if (code_point < 0x80)
    return static_cast<int>(code_point);
  // Built on the first call that gets past the ASCII test and kept for the rest of the run; C++
  // makes this initialization safe between threads.
  static const std::array<UpperForm, 128> forms = upper_half_by_character();
  const auto found = std::lower_bound(
      forms.begin(), forms.end(), code_point,
      [](const UpperForm& form, char32_t wanted) { return form.code_point < wanted; });
  // lower_bound gives the first character not below the wanted one, so equality must still be
  // checked. U+00E9 finds "é" and gives 0x82; U+263A lies past the last entry and gives -1.
  return found != forms.end() && found->code_point == code_point ? found->byte : -1;
}
