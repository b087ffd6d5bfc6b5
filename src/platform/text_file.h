// DOS text files on the host. Reading: a line ends at LF, a CR right before
// the LF belongs to the line end, a Ctrl-Z byte (0x1A) ends the file, and a
// last line without a line end is still a line. Lines of any length are read
// whole; the parsers look at the first kLineBufferSize characters only (see
// line_buffer). Writing: every line ends in CR LF and bytes go out as they
// are (code page 437, never transcoded).
//
// Both work on host paths; files.h opens them by DOS path. A failed read or
// write ends the process with its DOS code (failure.h), except where a caller
// asks for the error instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The programs' line buffer holds 200 characters.
constexpr size_t kLineBufferSize = 200;

// The first 200 characters of a line: what the parsers see.
inline std::string_view line_buffer(std::string_view line) {
  return line.substr(0, kLineBufferSize);
}

struct LineReader {
  int fd = -1;
  std::vector<char> buffer;  // read buffer, filled by read(2)
  std::vector<char> spare;   // the previous buffer: keeps the last line valid
  size_t start = 0;          // first unread byte in buffer
  size_t end = 0;            // one past the last valid byte in buffer
  bool end_of_data = false;  // read(2) gave 0, or a Ctrl-Z was met
  std::string long_line;     // holds a line that spans buffer refills
  // 0: every line is kept whole. Otherwise a line that runs past the read
  // buffer is kept to its first line_limit bytes and the rest of it is
  // skipped, so a reader that only looks at the line buffer needs no more
  // memory for a log without line ends than for any other.
  size_t line_limit = 0;
  // The line-end search: lf_mask has a bit for each LF among the 64 bytes
  // from scan_block on (bit i for byte scan_block + i) that lies at or after
  // start; bits at or past end stand for stale bytes and are never used.
  size_t scan_block = 0;
  uint64_t lf_mask = 0;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();
};

// Opens `host_path` for reading. Returns 0 or the DOS error code.
int open_reader(LineReader& reader, const std::string& host_path);
// Reads from `fd`, a descriptor open for reading, which the reader now owns
// (close_reader closes it).
void start_reader(LineReader& reader, int fd);
bool reader_is_open(const LineReader& reader);

// Reads the next line into `line` (without its line end); the view stays
// valid until the next read_line (at_end keeps it valid). Returns false at the
// end of the file.
bool read_line(LineReader& reader, std::string_view& line);

// True when no further line can be read.
bool at_end(LineReader& reader);

// Closes the file (nothing when it is not open).
void close_reader(LineReader& reader);

struct TextWriter {
  int fd = -1;
  std::string buffer;  // pending bytes, written when full and at close

  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();  // flushes and closes, ignoring failures
};

// Creates (truncating) or appends to `host_path`. Returns 0 or the DOS code.
int create_writer(TextWriter& writer, const std::string& host_path);
int append_writer(TextWriter& writer, const std::string& host_path);
bool writer_is_open(const TextWriter& writer);

// Writes bytes as they are; write_line adds CR LF. A failed write ends the
// process with its DOS code.
void write_text(TextWriter& writer, std::string_view text);
void write_line(TextWriter& writer, std::string_view text = {});

// Writes each text in turn, as one write_text each.
template <typename... Texts>
void write_texts(TextWriter& writer, const Texts&... texts) {
  (write_text(writer, std::string_view(texts)), ...);
}

// Flushes and closes; a failure ends the process with its DOS code.
void close_writer(TextWriter& writer);

// Flushes and closes; returns 0 or the DOS code of a failure.
int close_writer_quietly(TextWriter& writer);
