#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/file_lease.h"
#include "platform/lf_bits.h"
#include "platform/user_break.h"
#include "platform/write_all.h"

namespace {

constexpr size_t kReadBufferSize = 256 << 10;
constexpr size_t kWriteBufferSize = 64 << 10;
constexpr char kCtrlZ = 0x1a;

// Every read goes to a page-aligned place in its buffer: on some processors
// the kernel copies the file's pages several times faster to an aligned
// destination (measured: 16 bytes off a page boundary took five times as
// long as aligned).
constexpr size_t kReadAlignment = 4096;
// Line ends are searched 64 bytes at a time (platform/lf_bits.h), so the
// search may look at up to 63 bytes past the data; the buffer has room for
// them.
constexpr size_t kBlockSize = kLfBlockSize;
constexpr size_t buffer_allocation(size_t read_size) {
  return kReadAlignment + read_size + kBlockSize;
}

// Offset of the first page-aligned byte of the buffer.
size_t aligned_offset(const std::vector<char>& buffer) {
  auto address = reinterpret_cast<uintptr_t>(buffer.data());
  return (kReadAlignment - address % kReadAlignment) % kReadAlignment;
}

std::string_view without_cr(const char* begin, size_t length) {
  if (length > 0 && begin[length - 1] == '\r')
    --length;
  return {begin, length};
}

}  // namespace

// Starts the line-end search at the first unread byte.
void LineReader::restart_search() {
  scan_block_ = start_;
  lf_mask_ = lf_bits_vector(buffer_.data() + start_);
}

// The offset of the first LF at or after start_ and before end_, or end_
// when there is none; the search state moves past the LF found. A whole
// block's LFs come from one set of compares, and most lines end in the block
// already searched for the line before, so a short line costs a few
// instructions.
inline size_t LineReader::next_lf() {
  uint64_t mask = lf_mask_;
  size_t block = scan_block_;
  while (mask == 0 && block + kBlockSize < end_) {
    block += kBlockSize;
    mask = lf_bits_vector(buffer_.data() + block);
  }
  scan_block_ = block;
  if (mask != 0) {
    size_t lf = block + static_cast<size_t>(std::countr_zero(mask));
    if (lf < end_) {
      lf_mask_ = mask & (mask - 1);
      return lf;
    }
  }
  // Only stale bytes past end_ are left in this block.
  lf_mask_ = 0;
  return end_;
}

// Refills the buffer after the unread bytes have been consumed or saved.
// Returns false when no more data can come.
bool LineReader::refill() {
  if (end_of_data_)
    return false;
  if (!positional_)
    check_user_break();
  // Read into the other buffer, so the line handed out last stays valid.
  // start_reader gave both buffers their full size; swapping keeps it.
  std::swap(buffer_, spare_);
  const size_t base = aligned_offset(buffer_);
  for (;;) {
    ssize_t got = positional_ ? ::pread(fd_, buffer_.data() + base, read_size_, file_offset_)
                              : ::read(fd_, buffer_.data() + base, read_size_);
    if (got < 0) {
      if (errno == EINTR) {
        // A range reader's caller sees the break between lines.
        if (!positional_)
          check_user_break();  // a read that a break interrupted ends the run
        continue;
      }
      const int error = errno;
      if (!positional_)
        fail_call(CallKind::kRead, name_, error);
      // A range reader's data ends here; its caller decides, and reads
      // again where it has to report the failure.
      error_ = {dos_error_code(error, false), error};
      got = 0;
    }
    base_ = base;
    base_offset_ = file_offset_;
    file_offset_ += got;
    start_ = base;
    end_ = base + static_cast<size_t>(got);
    restart_search();
    if (got == 0) {
      end_of_data_ = true;
      return false;
    }
    // A Ctrl-Z ends the file: keep what stands before it, drop the rest.
    if (const void* z = std::memchr(buffer_.data() + base, kCtrlZ, end_ - base)) {
      end_ = static_cast<size_t>(static_cast<const char*>(z) - buffer_.data());
      end_of_data_ = true;
      return end_ > base;
    }
    return true;
  }
}

// The rest of read_line for a line that runs past the end of the buffer: it
// is gathered in long_line_ across as many refills as it takes (with a
// length limit, only its start is, one byte more than the limit, so that a
// CR before the line end can still be told from one inside the line).
[[gnu::noinline]] bool LineReader::read_long_line(std::string_view& line) {
  const size_t keep = max_length_ == 0 ? std::string::npos : max_length_ + 1;
  line_offset_ = offset_of(start_);
  long_line_.clear();
  bool cut = false;
  auto gather = [&](const char* begin, size_t length) {
    const size_t room = keep - std::min(keep, long_line_.size());
    cut = cut || length > room;
    long_line_.append(begin, std::min(length, room));
  };
  gather(buffer_.data() + start_, end_ - start_);
  start_ = end_;
  while (refill()) {
    const char* begin = buffer_.data() + start_;
    size_t lf = next_lf();
    gather(begin, lf - start_);
    if (lf < end_) {
      start_ = lf + 1;
      break;
    }
    start_ = end_;
  }
  line = cut ? std::string_view(long_line_) : without_cr(long_line_.data(), long_line_.size());
  if (max_length_ != 0)
    line = line.substr(0, max_length_);
  return true;
}

LineReader::LineReader(LineReader&& other) noexcept {
  *this = std::move(other);
}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
  if (this != &other) {
    // The file read so far is given up, as when the reader goes.
    (void)close_file();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    owns_fd_ = std::exchange(other.owns_fd_, true);
    positional_ = std::exchange(other.positional_, false);
    error_ = std::exchange(other.error_, {});
    read_size_ = std::exchange(other.read_size_, 0);
    buffer_ = std::move(other.buffer_);
    spare_ = std::move(other.spare_);
    start_ = std::exchange(other.start_, 0);
    end_ = std::exchange(other.end_, 0);
    end_of_data_ = std::exchange(other.end_of_data_, false);
    long_line_ = std::move(other.long_line_);
    max_length_ = std::exchange(other.max_length_, 0);
    base_ = std::exchange(other.base_, 0);
    base_offset_ = std::exchange(other.base_offset_, 0);
    file_offset_ = std::exchange(other.file_offset_, 0);
    line_offset_ = std::exchange(other.line_offset_, 0);
    scan_block_ = std::exchange(other.scan_block_, 0);
    lf_mask_ = std::exchange(other.lf_mask_, 0);
  }
  return *this;
}

LineReader::~LineReader() {
  // A reader that goes notes no failure (close_reader).
  (void)close_file();
}

Result<void> open_reader(LineReader& reader, const std::string& host_path) {
  // The file read before is done with: a failed close of it loses nothing.
  (void)reader.close_file();
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return note_failed_call(CallKind::kRead, host_path, errno);
  start_reader(reader, fd, host_path);
  return {};
}

void LineReader::start(int fd, bool positional, size_t read_size, int64_t offset) {
  // The file read before is done with: a failed close of it loses nothing.
  (void)close_file();
  fd_ = fd;
  owns_fd_ = !positional;
  positional_ = positional;
  error_ = {};
  read_size_ = read_size;
  buffer_.resize(buffer_allocation(read_size));
  spare_.resize(buffer_allocation(read_size));
  long_line_.clear();
  max_length_ = 0;
  file_offset_ = base_offset_ = line_offset_ = offset;
}

void start_reader(LineReader& reader, int fd, std::string_view name) {
  // Where a descriptor handed over already stands, its reads begin.
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  reader.start(fd, false, kReadBufferSize, at < 0 ? 0 : at);
  reader.name_.assign(name);
}

void limit_line_length(LineReader& reader, size_t length) {
  reader.max_length_ = length;
}

bool reader_is_open(const LineReader& reader) {
  return reader.fd_ >= 0;
}

bool read_line(LineReader& reader, std::string_view& line) {
  for (;;) {
    size_t lf = reader.next_lf();
    if (lf < reader.end_) {
      line = without_cr(reader.buffer_.data() + reader.start_, lf - reader.start_);
      reader.line_offset_ = reader.offset_of(reader.start_);
      reader.start_ = lf + 1;
      if (reader.max_length_ != 0 && line.size() > reader.max_length_)
        line = line.substr(0, reader.max_length_);
      return true;
    }
    if (reader.start_ < reader.end_)
      return reader.read_long_line(line);
    if (!reader.refill())
      return false;
  }
}

bool at_end(LineReader& reader) {
  if (reader.start_ < reader.end_)
    return false;
  return !reader.refill();
}

// Closes the file and empties the buffer state; the failure of the close is
// not noted.
Result<void> LineReader::close_file() {
  Result<void> closed;
  if (fd_ >= 0 && owns_fd_ && ::close(fd_) != 0)
    closed = Failure{dos_error_code(errno, false), errno};
  fd_ = -1;
  start_ = end_ = 0;
  scan_block_ = 0;
  lf_mask_ = 0;
  end_of_data_ = false;
  base_ = 0;
  base_offset_ = file_offset_ = line_offset_ = 0;
  return closed;
}

Result<void> close_reader(LineReader& reader) {
  if (const Result<void> closed = reader.close_file(); !closed.ok())
    return note_failed_call(CallKind::kRead, reader.name_, closed.failure.host_errno);
  return {};
}

void start_range_reader(LineReader& reader, int fd, int64_t offset, size_t read_size) {
  reader.start(fd, true, read_size, offset);
}

Result<void> range_reader_result(const LineReader& reader) {
  return reader.error_;
}

void restart_reader_at(LineReader& reader, int64_t offset) {
  if (!reader.positional_ && ::lseek(reader.fd_, offset, SEEK_SET) < 0)
    fail_call(CallKind::kRead, reader.name_, errno);
  reader.start_ = reader.end_ = 0;
  reader.scan_block_ = 0;
  reader.lf_mask_ = 0;
  reader.end_of_data_ = false;
  reader.base_ = 0;
  reader.long_line_.clear();
  reader.file_offset_ = reader.base_offset_ = reader.line_offset_ = offset;
}

int64_t line_offset(const LineReader& reader) {
  return reader.line_offset_;
}

int64_t next_offset(const LineReader& reader) {
  return reader.offset_of(reader.start_);
}

int reader_descriptor(const LineReader& reader) {
  return reader.fd_;
}

Result<int64_t> file_size(const LineReader& reader) {
  struct stat st {};
  if (::fstat(reader.fd_, &st) != 0)
    return note_failed_call(CallKind::kRead, reader.name_, errno);
  return static_cast<int64_t>(st.st_size);
}

Result<int64_t> read_file_at(const LineReader& reader, char* data, size_t size, int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(reader.fd_, data, size, offset);
    if (got >= 0)
      return static_cast<int64_t>(got);
    if (errno != EINTR)
      return note_failed_call(CallKind::kRead, reader.name_, errno);
  }
}

TextWriter::TextWriter(TextWriter&& other) noexcept {
  *this = std::move(other);
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    // The file written so far is given up, as when the writer goes.
    (void)flush_and_close();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
  }
  return *this;
}

TextWriter::~TextWriter() {
  // A writer that goes gives its file up (close_abandoned_writer).
  (void)flush_and_close();
}

// Writes the pending bytes; the buffer is empty after it either way. A
// failure is not noted.
Result<void> TextWriter::flush() {
  const Result<void> written = write_all(fd_, buffer_);
  buffer_.clear();
  return written;
}

// Flushes and closes (nothing when the writer is not open), giving back the
// first failure, not noted. The writer is closed either way.
Result<void> TextWriter::flush_and_close() {
  if (fd_ < 0)
    return {};
  Result<void> closed = flush();
  if (::close(fd_) != 0 && closed.ok())
    closed = Failure{dos_error_code(errno, true), errno};
  fd_ = -1;
  return closed;
}

// Notes `failure` under the writer's name and gives it back.
Failure TextWriter::failed(const Failure& failure) const {
  return note_failed_call(CallKind::kWrite, name_, failure.host_errno);
}

// Closes what was open and opens `host_path` for writing with `flags`.
Result<void> TextWriter::open_file(const std::string& host_path, int flags, std::string_view name) {
  // The file written before is given up, as when the writer goes.
  (void)flush_and_close();
  name_.assign(name.empty() ? std::string_view(host_path) : name);
  fd_ = ::open(host_path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0)
    return note_failed_call(CallKind::kCreate, name_, errno);
  buffer_.reserve(kWriteBufferSize);
  return {};
}

Result<void> create_writer(TextWriter& writer, const std::string& host_path,
                           std::string_view name) {
  return writer.open_file(host_path, O_CREAT | O_TRUNC, name);
}

Result<void> append_writer(TextWriter& writer, const std::string& host_path,
                           std::string_view name) {
  return writer.open_file(host_path, O_CREAT | O_APPEND, name);
}

void start_writer(TextWriter& writer, int fd, std::string_view name) {
  // The file written before is given up, as when the writer goes.
  (void)writer.flush_and_close();
  writer.fd_ = fd;
  writer.name_.assign(name);
  writer.buffer_.reserve(kWriteBufferSize);
}

bool writer_is_open(const TextWriter& writer) {
  return writer.fd_ >= 0;
}

int writer_descriptor(const TextWriter& writer) {
  return writer.fd_;
}

Result<void> set_appending(TextWriter& writer) {
  if (const Result<void> flushed = writer.flush(); !flushed.ok())
    return writer.failed(flushed.failure);
  const int flags = ::fcntl(writer.fd_, F_GETFL);
  if (flags < 0 || ::fcntl(writer.fd_, F_SETFL, flags | O_APPEND) != 0)
    return note_failed_call(CallKind::kWrite, writer.name_, errno);
  return {};
}

void write_text(TextWriter& writer, std::string_view text) {
  writer.buffer_.append(text);
  if (writer.buffer_.size() >= kWriteBufferSize) {
    if (const Result<void> flushed = writer.flush(); !flushed.ok())
      end_process(writer.failed(flushed.failure).code);
  }
}

void write_line(TextWriter& writer, std::string_view text) {
  write_text(writer, text);
  write_text(writer, "\r\n");
}

Result<void> write_through(TextWriter& writer, std::string_view bytes) {
  Result<void> written = writer.flush();
  if (written.ok())
    written = write_all(writer.fd_, bytes);
  if (!written.ok())
    return writer.failed(written.failure);
  return {};
}

Result<void> sync_writer(TextWriter& writer) {
  if (const Result<void> flushed = writer.flush(); !flushed.ok())
    return writer.failed(flushed.failure);
  if (::fsync(writer.fd_) != 0)
    return note_failed_call(CallKind::kWrite, writer.name_, errno);
  return {};
}

Result<void> close_writer_quietly(TextWriter& writer) {
  if (const Result<void> closed = writer.flush_and_close(); !closed.ok())
    return writer.failed(closed.failure);
  return {};
}

Result<void> close_abandoned_writer(TextWriter& writer) {
  return writer.flush_and_close();
}

void close_writer(TextWriter& writer) {
  if (const Result<void> closed = close_writer_quietly(writer); !closed.ok())
    end_process(closed.failure.code);
}

namespace {

constexpr size_t kCopyBlockSize = 256 << 10;

// Where a copy's bytes go: through a writer, or into a text that the caller
// writes later in one piece.
struct Sink {
  TextWriter* writer = nullptr;
  std::string* text = nullptr;
};

void put(Sink& sink, std::string_view bytes) {
  if (sink.writer != nullptr) {
    write_text(*sink.writer, bytes);
  } else {
    sink.text->append(bytes);
  }
}

// The same bytes, but without a copy through the writer's buffer.
void put_unbuffered(Sink& sink, std::string_view bytes) {
  if (sink.writer == nullptr) {
    sink.text->append(bytes);
  } else if (const Result<void> written = write_through(*sink.writer, bytes); !written.ok()) {
    end_process(written.failure.code);
  }
}

// When the end of the file ends a line that has no LF: at once, or only
// when no process has the file open for writing any more.
enum class FileEnd { kEndsALine, kEndsALineWithoutWriters };

bool file_end_ends_line(const TailCopy& copy, FileEnd file_end) {
  return file_end == FileEnd::kEndsALine || writers_of(copy.fd) == Writers::kNone;
}

// The bytes of the file from `at`, up to a block of them, cut before a
// Ctrl-Z (`ctrl_z` then); empty at the end of the file.
struct Block {
  std::string_view bytes;
  bool ctrl_z = false;
};

Block read_block(TailCopy& copy, int64_t at) {
  copy.buffer.resize(kCopyBlockSize);
  for (;;) {
    const ssize_t got = ::pread(copy.fd, copy.buffer.data(), copy.buffer.size(), at);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      // A copy knows only its descriptor: the file is named as the host
      // has it open.
      const int error = errno;
      fail_call(CallKind::kRead, descriptor_path(copy.fd), error);
    }
    Block block{std::string_view(copy.buffer.data(), static_cast<size_t>(got))};
    if (const size_t z = block.bytes.find(kCtrlZ); z != std::string_view::npos) {
      block.bytes = block.bytes.substr(0, z);
      block.ctrl_z = true;
    }
    return block;
  }
}

bool is_full(const Block& block) {
  return !block.ctrl_z && block.bytes.size() == kCopyBlockSize;
}

// Puts whole lines (`lines` begins a line and ends in LF) out: as they are
// when every LF has its CR, in one piece; otherwise line by line, each LF
// alone becoming CR LF. Returns how many there were.
int64_t put_lines(Sink& sink, std::string_view lines) {
  int64_t count = 0;
  bool every_lf_has_its_cr = true;
  for (size_t lf = lines.find('\n'); lf != std::string_view::npos; lf = lines.find('\n', lf + 1)) {
    ++count;
    every_lf_has_its_cr = every_lf_has_its_cr && lf > 0 && lines[lf - 1] == '\r';
  }
  if (every_lf_has_its_cr) {
    put_unbuffered(sink, lines);
    return count;
  }
  size_t at = 0;
  for (size_t lf = lines.find('\n'); lf != std::string_view::npos; lf = lines.find('\n', at)) {
    const bool cr_before = lf > at && lines[lf - 1] == '\r';
    put(sink, lines.substr(at, lf - at));
    put(sink, cr_before ? "\n" : "\r\n");
    at = lf + 1;
  }
  return count;
}

// Puts the line from the copy's offset to `stop` out, block by block, and
// moves the copy past it: `stop` is just past its LF (`has_lf`), or where
// the file or a Ctrl-Z ends it, and a line end is added. A break is seen
// before (while its end is looked for), never in the middle of it.
void put_long_line(TailCopy& copy, Sink& sink, int64_t stop, bool has_lf) {
  bool after_cr = false;
  for (int64_t at = copy.offset; at < stop;) {
    const Block block = read_block(copy, at);
    std::string_view piece =
        block.bytes.substr(0, static_cast<size_t>(std::min<int64_t>(
                                  static_cast<int64_t>(block.bytes.size()), stop - at)));
    if (piece.empty())
      break;  // the file was cut shorter meanwhile: the line ends here
    at += static_cast<int64_t>(piece.size());
    if (has_lf && at == stop)
      piece.remove_suffix(1);  // its LF, put below
    if (!piece.empty()) {
      put(sink, piece);
      after_cr = piece.back() == '\r';
    }
  }
  put(sink, after_cr ? "\n" : "\r\n");
  copy.offset = stop;
  ++copy.lines;
}

// The line at the copy's offset when `first`, its first block, holds no LF:
// its end is looked for further on, and the line is put out once it is
// complete. False, with nothing put out, when the file ends inside it and
// that does not end it yet, or when nothing is left.
bool put_line_without_lf_in_block(TailCopy& copy, Sink& sink, const Block& first,
                                  FileEnd file_end) {
  int64_t stop = copy.offset + static_cast<int64_t>(first.bytes.size());
  bool has_lf = false;
  bool ctrl_z = first.ctrl_z;
  bool more = is_full(first);
  if (more)
    stop = std::max(stop, copy.searched);
  while (more) {
    check_user_break();
    const Block next = read_block(copy, stop);
    if (const size_t lf = next.bytes.find('\n'); lf != std::string_view::npos) {
      stop += static_cast<int64_t>(lf + 1);
      has_lf = true;
      break;
    }
    stop += static_cast<int64_t>(next.bytes.size());
    ctrl_z = next.ctrl_z;
    more = is_full(next);
  }
  if (!has_lf) {
    if (stop == copy.offset) {
      copy.ended = copy.ended || ctrl_z;
      return false;
    }
    if (!ctrl_z && !file_end_ends_line(copy, file_end)) {
      copy.searched = stop;
      return false;
    }
  }
  put_long_line(copy, sink, stop, has_lf);
  copy.ended = copy.ended || (!has_lf && ctrl_z);
  return true;
}

// Puts the next whole lines out: those of the next block, or one longer
// line. False when there was none.
bool put_next_lines(TailCopy& copy, Sink& sink, FileEnd file_end) {
  if (copy.ended)
    return false;
  const Block block = read_block(copy, copy.offset);
  const size_t last_lf = block.bytes.rfind('\n');
  if (last_lf == std::string_view::npos)
    return put_line_without_lf_in_block(copy, sink, block, file_end);
  copy.lines += put_lines(sink, block.bytes.substr(0, last_lf + 1));
  copy.offset += static_cast<int64_t>(last_lf + 1);
  return true;
}

}  // namespace

TailCopy tail_copy(int fd, int64_t offset) {
  TailCopy copy;
  copy.fd = fd;
  copy.offset = offset;
  return copy;
}

bool copy_block(TailCopy& copy, TextWriter& out) {
  Sink sink{&out, nullptr};
  return put_next_lines(copy, sink, FileEnd::kEndsALineWithoutWriters);
}

void copy_line(TailCopy& copy, TextWriter& out) {
  if (copy.ended)
    return;
  Sink sink{&out, nullptr};
  const Block block = read_block(copy, copy.offset);
  const size_t lf = block.bytes.find('\n');
  if (lf == std::string_view::npos) {
    put_line_without_lf_in_block(copy, sink, block, FileEnd::kEndsALine);
    return;
  }
  copy.lines += put_lines(sink, block.bytes.substr(0, lf + 1));
  copy.offset += static_cast<int64_t>(lf + 1);
}

void copy_to_end(TailCopy& copy, TextWriter& out) {
  Sink sink{&out, nullptr};
  while (put_next_lines(copy, sink, FileEnd::kEndsALine)) {
  }
}

int64_t take_lines(TailCopy& copy, std::string& text, bool to_end) {
  Sink sink{nullptr, &text};
  const int64_t before = copy.lines;
  put_next_lines(copy, sink, to_end ? FileEnd::kEndsALine : FileEnd::kEndsALineWithoutWriters);
  return copy.lines - before;
}
