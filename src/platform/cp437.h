// Code page 437, the PC's character set, and Unicode. Every text the
// programs read and write is code page 437 bytes; the host shows text, and
// a sysop's editor saves it, in Unicode (UTF-8).
#pragma once

// The Unicode text (UTF-8) of a code page 437 byte: the control bytes as
// the symbols the PC showed for them (0x01 "☺", 0x1A "→"), 0x00 as a blank.
const char* cp437_to_utf8(unsigned char ch);
