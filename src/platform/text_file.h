// DOS text files on the host. Reading: a line ends at LF, a CR right before
// the LF belongs to the line end, a Ctrl-Z byte (0x1A) ends the file, and a
// last line without a line end is still a line. Every line is read whole,
// however long: a reader that copies lines gets them as they are, and a
// reader that parses looks at the first kLineBufferSize characters only
// (line_buffer). Writing: every line ends in CR LF and bytes go out as they
// are (code page 437, never transcoded).
//
// Both work on host paths; files.h opens them by DOS path. A failed read or
// write ends the process with its DOS code (failure.h): a line is read or
// written in one call, with no caller that could go on after a failure.
// Opening, closing, syncing and the unbuffered writes give their failure
// back instead (result.h). Either way it is noted (failed_call.h) under the
// name the file was opened as, the DOS path where files.h opened it. A
// reader or writer owns its descriptor: it can be moved, not copied, and
// closes the file when it goes. Every refill of the read buffer checks for a
// user break, so a line that never ends (a log read from /dev/zero) can
// still be interrupted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// The programs' line buffer holds 200 characters.
constexpr size_t kLineBufferSize = 200;

// The first 200 characters of a line: what the parsers see.
inline std::string_view line_buffer(std::string_view line) {
  return line.substr(0, kLineBufferSize);
}

class LineReader {
 public:
  LineReader() = default;
  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&& other) noexcept;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Opens `host_path` for reading.
  friend Result<void> open_reader(LineReader& reader, const std::string& host_path);
  // Reads from `fd`, a descriptor open for reading, which the reader now
  // owns (close_reader closes it); a failure is noted under `name`.
  friend void start_reader(LineReader& reader, int fd, std::string_view name);
  // From now on every line comes back as at most its first `length` bytes
  // and the rest of it is skipped, for a reader that only parses: it then
  // needs no more memory for a file without line ends than for any other.
  friend void limit_line_length(LineReader& reader, size_t length);
  friend bool reader_is_open(const LineReader& reader);
  // Reads the next line into `line` (without its line end); the view stays
  // valid until the next read_line (at_end keeps it valid). Returns false at
  // the end of the file.
  friend bool read_line(LineReader& reader, std::string_view& line);
  // True when no further line can be read.
  friend bool at_end(LineReader& reader);
  // Closes the file (nothing when it is not open); the reader is closed
  // whether the close fails or not. A reader that goes closes its file as
  // well, but notes no failure: it goes as a run ends, whose own failure is
  // the one to tell.
  friend Result<void> close_reader(LineReader& reader);
  // Where the file stands: the byte offset at which the line read last
  // begins, and the offset of the first byte not read as a line yet.
  friend int64_t line_offset(const LineReader& reader);
  friend int64_t next_offset(const LineReader& reader);
  // The descriptor read (-1 when closed), for a copy that reads the same file
  // from an offset of its own (TailCopy below).
  friend int reader_descriptor(const LineReader& reader);
  // Reads up to `size` bytes of the file at `offset` without moving the
  // reader's place (pread; a call a signal interrupted is made again). Gives
  // the bytes read, 0 at the end of the file; a failure is noted under the
  // file's name, as a failed read_line's is.
  friend Result<int64_t> read_file_at(const LineReader& reader, char* data, size_t size,
                                      int64_t offset);
  // The size of the file now; a failure is noted under the file's name.
  friend Result<int64_t> file_size(const LineReader& reader);
  // Goes on reading at `offset`: the lines from there on come next.
  friend void restart_reader_at(LineReader& reader, int64_t offset);

  // A reader of one range of a file for a worker thread: it reads `fd`
  // (which it does not own: close_reader leaves it open) with pread(2) from
  // `offset` on, `read_size` bytes at a time, so several readers can share
  // one descriptor. It never ends the process: a failed read ends its data
  // and is kept for range_reader_result, and it does not look at the user
  // break (its caller does, between lines). Nothing is noted: a worker
  // thread leaves its failures to the main thread, which reads again.
  friend void start_range_reader(LineReader& reader, int fd, int64_t offset, size_t read_size);
  // The failure of the read that ended a range reader's data, where one did.
  friend Result<void> range_reader_result(const LineReader& reader);

 private:
  // Starts reading `fd` at `offset`: owned and read with read(2), or, for
  // a range reader, shared and read with pread(2).
  void start(int fd, bool positional, size_t read_size, int64_t offset);
  Result<void> close_file();
  bool refill();
  size_t next_lf();
  void restart_search();
  bool read_long_line(std::string_view& line);
  int64_t offset_of(size_t position) const {
    return base_offset_ + static_cast<int64_t>(position) - static_cast<int64_t>(base_);
  }

  int fd_ = -1;
  std::string name_;          // what a failure names
  bool owns_fd_ = true;       // false for a range reader
  bool positional_ = false;   // a range reader: pread, failures kept
  Failure error_;             // a range reader's failed read
  size_t read_size_ = 0;      // bytes a refill asks for
  std::vector<char> buffer_;  // read buffer, filled by read(2)
  std::vector<char> spare_;   // the previous buffer: keeps the last line valid
  size_t start_ = 0;          // first unread byte in buffer_
  size_t end_ = 0;            // one past the last valid byte in buffer_
  bool end_of_data_ = false;  // read(2) gave 0, or a Ctrl-Z was met
  std::string long_line_;     // holds a line that spans buffer refills
  size_t max_length_ = 0;     // 0: lines are whole (limit_line_length)
  size_t base_ = 0;           // where in buffer_ the last read put its first byte
  int64_t base_offset_ = 0;   // the file offset of buffer_[base_]
  int64_t file_offset_ = 0;   // the file offset of the next read(2)
  int64_t line_offset_ = 0;   // the file offset of the line read last
  // The line-end search: lf_mask_ has a bit for each LF among the 64 bytes
  // from scan_block_ on (bit i for byte scan_block_ + i) that lies at or
  // after start_; bits at or past end_ stand for stale bytes, never used.
  size_t scan_block_ = 0;
  uint64_t lf_mask_ = 0;
};

class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();  // flushes and closes, ignoring failures

  // Creates (truncating) or appends to `host_path`. A failure, of the open
  // or of a later write, is noted under `name` (the host path when it is
  // empty).
  friend Result<void> create_writer(TextWriter& writer, const std::string& host_path,
                                    std::string_view name);
  friend Result<void> append_writer(TextWriter& writer, const std::string& host_path,
                                    std::string_view name);
  // Writes to `fd`, a descriptor open for writing, which the writer now
  // owns; a failure is noted under `name`.
  friend void start_writer(TextWriter& writer, int fd, std::string_view name);
  friend bool writer_is_open(const TextWriter& writer);
  // The descriptor written (-1 when closed).
  friend int writer_descriptor(const TextWriter& writer);
  // Pending bytes written, every later write goes to the end of the file,
  // wherever another program has appended to it meanwhile.
  friend Result<void> set_appending(TextWriter& writer);
  // Writes bytes as they are. A failed write ends the process with its DOS
  // code.
  friend void write_text(TextWriter& writer, std::string_view text);
  // Writes the pending bytes and then `bytes`, unbuffered; gives a failure
  // back instead of ending the process.
  friend Result<void> write_through(TextWriter& writer, std::string_view bytes);
  // Writes the pending bytes and has the host put the file on its disk.
  friend Result<void> sync_writer(TextWriter& writer);
  // Flushes and closes, giving a failure back; the writer is closed either
  // way.
  friend Result<void> close_writer_quietly(TextWriter& writer);
  // The same for a file that is given up (a temporary file about to be
  // removed, often after another failure): its failure is noted nowhere, so
  // the first one stays the one to tell. A writer that goes closes its file
  // this way.
  friend Result<void> close_abandoned_writer(TextWriter& writer);

 private:
  Result<void> open_file(const std::string& host_path, int flags, std::string_view name);
  Result<void> flush();
  Result<void> flush_and_close();
  Failure failed(const Failure& failure) const;

  int fd_ = -1;
  std::string name_;    // what a failure names
  std::string buffer_;  // pending bytes, written when full and at close
};

Result<void> create_writer(TextWriter& writer, const std::string& host_path,
                           std::string_view name = {});
Result<void> append_writer(TextWriter& writer, const std::string& host_path,
                           std::string_view name = {});

// Writes `text` and CR LF.
void write_line(TextWriter& writer, std::string_view text = {});

// Writes each text in turn, as one write_text each.
template <typename... Texts>
void write_texts(TextWriter& writer, const Texts&... texts) {
  (write_text(writer, std::string_view(texts)), ...);
}

// Flushes and closes; a failure ends the process with its DOS code.
void close_writer(TextWriter& writer);

// Copies a file from a byte offset on, as the line reader would read it and
// write_line would write it: every LF that has no CR before it becomes CR
// LF, and a Ctrl-Z ends the file. The copy reads with pread(2), so a
// LineReader that shares the descriptor keeps its place, and it can be
// taken up again later where it stopped, to copy what another program (the
// mail tosser) has appended meanwhile.
//
// Only whole lines are copied: a line up to and including its LF, so the
// copy always stops where a line begins. Where the file ends inside a line,
// that line is taken only once it is known to be complete: at a Ctrl-Z,
// when no process has the file open for writing any more (file_lease.h),
// or by a final copy, which ends it with CR LF (LF after a CR). Until then
// nothing of it is copied: a line that a writer is still writing, in two
// writes or in blocks that cut lines anywhere, never arrives in parts.
// copy_block, copy_line and copy_to_end never hold a line in memory, however
// long it is; take_lines holds what it takes, for one write of it.
struct TailCopy {
  int fd = -1;         // the file copied from (not owned)
  int64_t offset = 0;  // the next byte to copy: where a line begins
  int64_t lines = 0;   // lines copied, each whole (a last line without an end counts)
  bool ended = false;  // a Ctrl-Z was met: nothing after it is copied
  // How far the line at `offset` is known to hold neither LF nor Ctrl-Z,
  // when it runs past a block: a copy taken up again looks on from there.
  int64_t searched = 0;
  std::vector<char> buffer;
};

// A copy of `fd` from `offset`, which must be where a line begins.
TailCopy tail_copy(int fd, int64_t offset);

// Copies the next whole lines to `out`: those of the next block (256 KiB)
// of the file, or one longer line once its end is there. Returns false when
// no whole line was there to copy: the copy stands at the end of the file as
// it is now, inside a line still being written, or after a Ctrl-Z. A failed
// read or write ends the process with its DOS code.
bool copy_block(TailCopy& copy, TextWriter& out);

// Copies one line, its line end included (one is added where the file ends
// inside it).
void copy_line(TailCopy& copy, TextWriter& out);

// The final copy: every line left, the last one ended where the file ends
// inside it.
void copy_to_end(TailCopy& copy, TextWriter& out);

// Appends to `text` the next whole lines as copy_block would copy them, for
// one write of them all; with `to_end`, the end of the file ends a line as
// in copy_to_end. Returns the lines taken: 0 when there was none.
int64_t take_lines(TailCopy& copy, std::string& text, bool to_end);
