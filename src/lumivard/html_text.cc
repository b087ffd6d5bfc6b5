/*
 * Escapes and converts text one byte at a time, appending to what the string already holds.
 */
#include "lumivard/html_text.h"

#include "platform/cp437.h"

void append_html_text(std::string& out, std::string_view cp437) {
  for (char c : cp437) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        out += cp437_to_utf8(static_cast<unsigned char>(c));
    }
  }
}
