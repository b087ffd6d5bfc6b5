/*
 * Decides from a file's bytes whether it is UTF-8 or code page 437, then hands out its lines in
 * code page 437. start_text must run before any line is read: it feeds blocks to scan_encoding
 * until the state in EncodingScan settles the answer, then stores the encoding and character limit
 * in the TextReader. The line functions rely on both, and on the LineReader underneath, which
 * already cuts overlong lines.
 */
#include "platform/text_encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/user_break.h"
#include "platform/utf8.h"

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr int64_t kMarkLength = 3;  // EF BB BF
// The most bytes one character of a UTF-8 line takes, a replacement's
// included: a line's first n characters lie within its first 4 n bytes.
constexpr size_t kMaxCharLength = 4;
// Must stay above the 3 bytes that can be carried over, or a read would have no room and its 0
// would pass for the end of the file.
constexpr size_t kScanBlockSize = 16384;

bool is_ascii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

}  // namespace

size_t scan_encoding(EncodingScan& scan, std::string_view bytes, bool last) {
  size_t taken = 0;
  while (taken < bytes.size() && !scan_decided(scan)) {
    if (is_ascii(bytes[taken])) {
      ++taken;
      scan.at_start = false;
      continue;
    }
    const Utf8Char ch = decode_utf8(bytes.substr(taken));
    // Returning before at_start is cleared lets a byte-order mark split between two blocks still
    // be recognised when its bytes come again.
    if (ch.cut_short && !last)
      return taken;
    if (ch.valid && ch.code_point == kByteOrderMark && scan.at_start) {
      scan.marked = true;
    } else {
      scan.beyond_ascii = true;
      if (!ch.valid || cp437_from_unicode(ch.code_point) < 0)
        scan.convertible = false;
    }
    scan.at_start = false;
    taken += ch.length;
  }
  // A scan decided early also reports everything taken, so the caller carries nothing over.
  return bytes.size();
}

bool scan_decided(const EncodingScan& scan) {
  return scan.marked || !scan.convertible;
}

TextEncoding scanned_encoding(const EncodingScan& scan) {
  return scan.marked || (scan.convertible && scan.beyond_ascii) ? TextEncoding::kUtf8
                                                                : TextEncoding::kCp437;
}

void append_cp437(std::string& out, std::string_view utf8, size_t characters) {
  size_t at = 0;
  for (size_t count = 0; count < characters && at < utf8.size(); ++count) {
    if (is_ascii(utf8[at])) {
      out += utf8[at++];
      continue;
    }
    const Utf8Char ch = decode_utf8(utf8.substr(at));
    const int form = ch.valid ? cp437_from_unicode(ch.code_point) : -1;
    // An invalid run counts as one character, since ch.length steps over all of it.
    out += form >= 0 ? static_cast<char>(form) : '?';
    at += ch.length;
  }
}

Result<void> start_text(TextReader& reader, size_t characters) {
  EncodingScan scan;
  // A character cut short by the end of a block is carried to the front
  // of the next one.
  std::array<char, kScanBlockSize> block;
  size_t carried = 0;
  int64_t offset = 0;
  bool last = false;
  while (!last && !scan_decided(scan)) {
    check_user_break();
    const Result<int64_t> read =
        read_file_at(reader.lines, block.data() + carried, block.size() - carried, offset);
    if (!read.ok())
      return read.failure;
    const int64_t got = read.value;
    offset += got;
    std::string_view bytes(block.data(), carried + static_cast<size_t>(got));
    const size_t file_end = bytes.find('\x1A');
    // Only a read of 0 bytes or a Ctrl-Z ends the text; a short read just leads to another.
    last = got == 0 || file_end != std::string_view::npos;
    bytes = bytes.substr(0, file_end);
    const size_t taken = scan_encoding(scan, bytes, last);
    // With "é" (C3 A9) split by the block's end, C3 is carried: the next read lands at index 1 and
    // the two bytes meet.
    carried = bytes.size() - taken;
    std::memmove(block.data(), block.data() + taken, carried);
  }
  reader.encoding = scanned_encoding(scan);
  reader.characters = characters;
  if (scan.marked)
    restart_reader_at(reader.lines, kMarkLength);
  if (reader.encoding == TextEncoding::kUtf8) {
    // For 200 characters the limit is 800 bytes. A limit of 0 would mean whole lines, so
    // `characters` must not be 0.
    limit_line_length(reader.lines, kMaxCharLength * characters);
    reader.converted.reserve(characters);
  } else {
    limit_line_length(reader.lines, characters);
  }
  return {};
}

bool read_text_line(TextReader& reader, std::string_view& line) {
  std::string_view bytes;
  if (!read_line(reader.lines, bytes))
    return false;
  line = as_cp437(reader, bytes);
  return true;
}

bool read_text_line_as_written(TextReader& reader, std::string_view& line) {
  std::string_view bytes;
  if (!read_line(reader.lines, bytes))
    return false;
  // For UTF-8 the reader may give four times as many bytes, hence the second cut.
  line = bytes.substr(0, reader.characters);
  return true;
}

std::string_view as_cp437(TextReader& reader, std::string_view line_as_written) {
  if (reader.encoding == TextEncoding::kCp437)
    return line_as_written.substr(0, reader.characters);
  // The text is kept apart from the line's bytes, which the view may be of.
  std::string converted;
  append_cp437(converted, line_as_written, reader.characters);
  reader.converted = std::move(converted);
  return reader.converted;
}
