#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "platform/failure.h"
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
// Line ends are searched 64 bytes at a time, so the search may look at up to
// 63 bytes past the data; the buffer has room for them.
constexpr size_t kBlockSize = 64;
constexpr size_t buffer_allocation(size_t read_size) {
  return kReadAlignment + read_size + kBlockSize;
}

// Bit i is set when p[i] is LF, for the 64 bytes from p on: four 16-byte
// compares where SSE2 is there (every x86-64), otherwise memchr per LF.
uint64_t lf_bits(const char* p) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i lf = _mm_set1_epi8('\n');
  auto lanes = [&](int i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
  };
  return lanes(0) | lanes(1) << 16 | lanes(2) << 32 | lanes(3) << 48;
#else
  uint64_t bits = 0;
  const char* end = p + kBlockSize;
  for (const char* at = p; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) {
    bits |= uint64_t{1} << (at - p);
  }
  return bits;
#endif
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
  lf_mask_ = lf_bits(buffer_.data() + start_);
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
    mask = lf_bits(buffer_.data() + block);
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
      if (!positional_)
        fail_io(errno, false);
      // A range reader's data ends here; its caller decides.
      error_ = dos_error_code(errno, false);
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
    close_reader(*this);
    fd_ = std::exchange(other.fd_, -1);
    owns_fd_ = std::exchange(other.owns_fd_, true);
    positional_ = std::exchange(other.positional_, false);
    error_ = std::exchange(other.error_, 0);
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
  close_reader(*this);
}

int open_reader(LineReader& reader, const std::string& host_path) {
  close_reader(reader);
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return dos_error_code(errno, false);
  start_reader(reader, fd);
  return 0;
}

void LineReader::start(int fd, bool positional, size_t read_size, int64_t offset) {
  close_reader(*this);
  fd_ = fd;
  owns_fd_ = !positional;
  positional_ = positional;
  error_ = 0;
  read_size_ = read_size;
  buffer_.resize(buffer_allocation(read_size));
  spare_.resize(buffer_allocation(read_size));
  long_line_.clear();
  max_length_ = 0;
  file_offset_ = base_offset_ = line_offset_ = offset;
}

void start_reader(LineReader& reader, int fd) {
  // Where a descriptor handed over already stands, its reads begin.
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  reader.start(fd, false, kReadBufferSize, at < 0 ? 0 : at);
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

int close_reader(LineReader& reader) {
  int error = 0;
  if (reader.fd_ >= 0 && reader.owns_fd_ && ::close(reader.fd_) != 0)
    error = dos_error_code(errno, false);
  reader.fd_ = -1;
  reader.start_ = reader.end_ = 0;
  reader.scan_block_ = 0;
  reader.lf_mask_ = 0;
  reader.end_of_data_ = false;
  reader.base_ = 0;
  reader.base_offset_ = reader.file_offset_ = reader.line_offset_ = 0;
  return error;
}

void start_range_reader(LineReader& reader, int fd, int64_t offset, size_t read_size) {
  reader.start(fd, true, read_size, offset);
}

int range_reader_error(const LineReader& reader) {
  return reader.error_;
}

void restart_reader_at(LineReader& reader, int64_t offset) {
  if (!reader.positional_ && ::lseek(reader.fd_, offset, SEEK_SET) < 0)
    fail_io(errno, false);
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

TextWriter::TextWriter(TextWriter&& other) noexcept {
  *this = std::move(other);
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    close_writer_quietly(*this);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
  }
  return *this;
}

TextWriter::~TextWriter() {
  close_writer_quietly(*this);
}

// Writes the pending bytes; returns 0 or errno. The buffer is empty after
// it either way.
int TextWriter::flush() {
  int err = write_all(fd_, buffer_);
  buffer_.clear();
  return err;
}

// Flushes and closes (nothing when the writer is not open); returns 0 or the
// errno of the first failure. The writer is closed either way.
int TextWriter::flush_and_close() {
  if (fd_ < 0)
    return 0;
  int err = flush();
  if (::close(fd_) != 0 && err == 0)
    err = errno;
  fd_ = -1;
  return err;
}

// Closes what was open and opens `host_path` for writing with `flags`.
int TextWriter::open_file(const std::string& host_path, int flags) {
  close_writer_quietly(*this);
  fd_ = ::open(host_path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0)
    return dos_error_code(errno, true);
  buffer_.reserve(kWriteBufferSize);
  return 0;
}

int create_writer(TextWriter& writer, const std::string& host_path) {
  return writer.open_file(host_path, O_CREAT | O_TRUNC);
}

int append_writer(TextWriter& writer, const std::string& host_path) {
  return writer.open_file(host_path, O_CREAT | O_APPEND);
}

void start_writer(TextWriter& writer, int fd) {
  close_writer_quietly(writer);
  writer.fd_ = fd;
  writer.buffer_.reserve(kWriteBufferSize);
}

bool writer_is_open(const TextWriter& writer) {
  return writer.fd_ >= 0;
}

int writer_descriptor(const TextWriter& writer) {
  return writer.fd_;
}

int set_appending(TextWriter& writer) {
  int err = writer.flush();
  if (err == 0) {
    const int flags = ::fcntl(writer.fd_, F_GETFL);
    if (flags < 0 || ::fcntl(writer.fd_, F_SETFL, flags | O_APPEND) != 0)
      err = errno;
  }
  return err == 0 ? 0 : dos_error_code(err, true);
}

void write_text(TextWriter& writer, std::string_view text) {
  writer.buffer_.append(text);
  if (writer.buffer_.size() >= kWriteBufferSize) {
    if (int err = writer.flush())
      fail_io(err, true);
  }
}

void write_line(TextWriter& writer, std::string_view text) {
  write_text(writer, text);
  write_text(writer, "\r\n");
}

int write_through(TextWriter& writer, std::string_view bytes) {
  int err = writer.flush();
  if (err == 0)
    err = write_all(writer.fd_, bytes);
  return err == 0 ? 0 : dos_error_code(err, true);
}

int sync_writer(TextWriter& writer) {
  int err = writer.flush();
  if (err == 0 && ::fsync(writer.fd_) != 0)
    err = errno;
  return err == 0 ? 0 : dos_error_code(err, true);
}

int close_writer_quietly(TextWriter& writer) {
  int err = writer.flush_and_close();
  return err == 0 ? 0 : dos_error_code(err, true);
}

void close_writer(TextWriter& writer) {
  if (int err = close_writer_quietly(writer))
    end_process(err);
}

namespace {

constexpr size_t kCopyBlockSize = 256 << 10;

// Copies `length` bytes of one line's inside (no LF among them).
void copy_inside_line(TailCopy& copy, TextWriter& out, const char* bytes, size_t length) {
  if (length == 0)
    return;
  if (!copy.in_line)
    ++copy.lines;
  copy.in_line = true;
  copy.after_cr = bytes[length - 1] == '\r';
  write_text(out, std::string_view(bytes, length));
}

// The line end for an LF: CR LF, or LF alone where a CR stands before it.
void copy_line_end(TailCopy& copy, TextWriter& out) {
  if (!copy.in_line)
    ++copy.lines;  // an empty line
  write_text(out, copy.after_cr ? "\n" : "\r\n");
  copy.in_line = false;
  copy.after_cr = false;
}

// Reads the next block at the copy's offset; returns the bytes before any
// Ctrl-Z (ending the copy there), none at the end of the file.
std::string_view read_block(TailCopy& copy) {
  if (copy.ended)
    return {};
  copy.buffer.resize(kCopyBlockSize);
  for (;;) {
    const ssize_t got = ::pread(copy.fd, copy.buffer.data(), copy.buffer.size(), copy.offset);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      fail_io(errno, false);
    }
    std::string_view block(copy.buffer.data(), static_cast<size_t>(got));
    if (const size_t z = block.find(kCtrlZ); z != std::string_view::npos) {
      block = block.substr(0, z);
      copy.ended = true;
    }
    return block;
  }
}

// A block whose every LF has its CR before it goes out as it is, in one
// write: the bytes are the same as line by line, without a copy through
// the writer's buffer. Returns false, having written nothing, for a block
// with an LF alone.
bool copy_dos_block(TailCopy& copy, TextWriter& out, std::string_view block) {
  int64_t line_ends = 0;
  for (size_t lf = block.find('\n'); lf != std::string_view::npos; lf = block.find('\n', lf + 1)) {
    const bool cr_before = lf == 0 ? copy.after_cr : block[lf - 1] == '\r';
    if (!cr_before)
      return false;
    ++line_ends;
  }
  const size_t last_lf = block.rfind('\n');
  const size_t tail = last_lf == std::string_view::npos ? block.size() : block.size() - last_lf - 1;
  if (line_ends == 0) {
    if (!copy.in_line)
      ++copy.lines;
  } else {
    // Every LF ends a line that holds at least its CR: a line begun here,
    // but for the first when the copy stood inside a line already.
    copy.lines += line_ends - (copy.in_line ? 1 : 0) + (tail > 0 ? 1 : 0);
  }
  copy.in_line = line_ends == 0 || tail > 0;
  copy.after_cr = copy.in_line && block.back() == '\r';
  if (int error = write_through(out, block))
    end_process(error);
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
  const std::string_view block = read_block(copy);
  if (block.empty())
    return false;
  if (copy_dos_block(copy, out, block)) {
    copy.offset += static_cast<int64_t>(block.size());
    return true;
  }
  size_t at = 0;
  while (at < block.size()) {
    const size_t lf = block.find('\n', at);
    const size_t stop = lf == std::string_view::npos ? block.size() : lf;
    copy_inside_line(copy, out, block.data() + at, stop - at);
    if (lf == std::string_view::npos)
      break;
    copy_line_end(copy, out);
    at = lf + 1;
  }
  copy.offset += static_cast<int64_t>(block.size());
  return true;
}

void copy_line(TailCopy& copy, TextWriter& out) {
  for (;;) {
    const std::string_view block = read_block(copy);
    if (block.empty())
      break;
    const size_t lf = block.find('\n');
    const size_t stop = lf == std::string_view::npos ? block.size() : lf;
    copy_inside_line(copy, out, block.data(), stop);
    if (lf != std::string_view::npos) {
      copy_line_end(copy, out);
      copy.offset += static_cast<int64_t>(lf + 1);
      return;
    }
    copy.offset += static_cast<int64_t>(block.size());
  }
  end_copied_line(copy, out);
}

void end_copied_line(TailCopy& copy, TextWriter& out) {
  if (copy.in_line)
    copy_line_end(copy, out);
}
