// The text files a sysop writes: the configuration and the networks list.
// On DOS they were code page 437 bytes, which the programs parse; on the
// host an editor saves them in UTF-8, perhaps with a byte-order mark. A file
// in UTF-8 is read as the same text in code page 437, so that "Café BBS"
// reaches the bulletins as the bytes a DOS editor would have saved. Which
// of the two a file is, its whole text decides, up to its end or its
// Ctrl-Z:
//   - A file that begins with a UTF-8 byte-order mark is UTF-8. The mark is
//     dropped, and each character that code page 437 lacks ("€", an emoji),
//     and each run of bytes that is no UTF-8 (as decode_utf8 counts them),
//     becomes "?": a line keeps its length in characters, and no bytes of
//     another code page reach a bulletin.
//   - A file whose bytes beyond ASCII are all UTF-8 characters that code
//     page 437 has (cp437_from_unicode) is UTF-8 too.
//   - Any other file is code page 437, read byte for byte as on DOS: one
//     character that code page 437 lacks, or one byte that is no UTF-8, is
//     enough. So is a file of ASCII alone, which reads the same either way.
// A code page 437 text is such UTF-8 only by rare chance: its letters beyond
// ASCII are bytes that can only continue a UTF-8 character, and only a box
// line, a block or a Greek or mathematical sign before them begins one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/text_file.h"

enum class TextEncoding { kCp437, kUtf8 };

// A text's bytes looked at block by block, so that a file of any size is
// told in a buffer of a fixed size.
struct EncodingScan {
  bool at_start = true;  // nothing looked at yet
  bool marked = false;   // it began with a byte-order mark
  bool beyond_ascii = false;
  // Every byte beyond ASCII so far belongs to a UTF-8 character that code
  // page 437 has.
  bool convertible = true;
};

// Looks at `bytes`, the text's next bytes; `last` when nothing follows them.
// Returns how many it took: all of them, except a UTF-8 character cut short
// at their end (at most 3 bytes), which the next call is to be given again
// at the front of its bytes. With `last` it takes them all.
[[nodiscard]] size_t scan_encoding(EncodingScan& scan, std::string_view bytes, bool last);

// True once the bytes looked at decide, whatever follows them.
bool scan_decided(const EncodingScan& scan);

TextEncoding scanned_encoding(const EncodingScan& scan);

// Appends to `out` the first `characters` characters of UTF-8 text in code
// page 437, each character that it lacks and each run of bytes that is no
// UTF-8 as "?". Nothing past `utf8` is read.
void append_cp437(std::string& out, std::string_view utf8, size_t characters);

// A text file a sysop writes, read to be parsed: each line as its first
// `characters` characters in code page 437.
struct TextReader {
  LineReader lines;  // opened by the caller (files.h), nothing read from it yet
  TextEncoding encoding = TextEncoding::kCp437;
  size_t characters = kLineBufferSize;
  std::string converted;  // the line read last, when the file is UTF-8
};

// Tells the encoding of the file `reader.lines` has open, reading its bytes
// (with pread, in blocks) up to its end or its Ctrl-Z, or until they decide;
// then sets the reader to give lines of at most `characters` characters,
// after the byte-order mark when there is one. A line's rest is skipped, so
// no line costs more memory than that. Fails where a read fails, noted under
// the reader's name (read_file_at).
Result<void> start_text(TextReader& reader, size_t characters);

// Reads the next line into `line`, without its line end, in code page 437;
// the view stays valid until the next read. Returns false at the end of the
// file. A failed read ends the process with its DOS code, as read_line.
bool read_text_line(TextReader& reader, std::string_view& line);

// The same line as the file holds it, its bytes unconverted (at most
// `characters` of them), for a line that names a host file: a path the
// sysop wrote in UTF-8 names the file of those bytes, as before the text
// was converted. as_cp437 turns such a line into the text read_text_line
// gives; its view stays valid until the next read or conversion.
bool read_text_line_as_written(TextReader& reader, std::string_view& line);
std::string_view as_cp437(TextReader& reader, std::string_view line_as_written);
