// The six display formats a bulletin may be written in, and how the viewer
// tells them from the bytes. The formats ending in 2 differ from their base
// only in the line characters (PCB, ANSI2 and ASCII2 draw their rules with
// the code page 437 lines, PCB2, ANSI and ASCII with "=" and "-"), so a
// bulletin is read by one of three readers: the @X codes, the ANSI escapes
// or plain text.
#pragma once

#include <optional>
#include <string_view>

enum class BulletinFormat { kPcb, kPcb2, kAnsi, kAnsi2, kAscii, kAscii2 };
enum class ColourCodes { kPcb, kAnsi, kNone };

// The format a keyword names: "PCB", "PCB2", "ANSI", "ANSI2", "ASCII" or
// "ASCII2", in any case; nothing for any other word.
std::optional<BulletinFormat> format_of_keyword(std::string_view keyword);
std::string_view keyword_of(BulletinFormat format);

ColourCodes colour_codes_of(BulletinFormat format);

// The format the bytes are written in. The colour codes: those of the
// first code in the bytes, an @X code with two hex digits or an escape
// "ESC ["; plain text when there is neither. The variant: the one that
// draws its rules with code page 437 lines (PCB, ANSI2, ASCII2) when the
// bytes hold a line character (0xC4 or 0xCD), the other one otherwise.
BulletinFormat detect_format(std::string_view bytes);
