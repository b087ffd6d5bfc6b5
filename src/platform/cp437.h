// Code page 437, the PC's character set, and Unicode. Every text the
// programs read and write is code page 437 bytes; the host shows text, and
// a sysop's editor saves it, in Unicode (UTF-8).
#pragma once

// The Unicode text (UTF-8) of a code page 437 byte: the control bytes as
// the symbols the PC showed for them (0x01 "☺", 0x1A "→"), 0x00 as a blank.
const char* cp437_to_utf8(unsigned char ch);

// The code page 437 byte of a Unicode character, or -1 when it has none. An
// ASCII character is its own byte, and the characters of the bytes
// 0x80-0xFF are those bytes. The symbols shown for the control bytes are no
// form of them: read back as bytes they would be control bytes in a text
// ("◙" a line end, "→" a Ctrl-Z), so like every other character they
// have none.
int cp437_from_unicode(char32_t code_point);
