#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "platform/failure.h"
#include "platform/write_all.h"

namespace {

constexpr size_t kReadBufferSize = 1 << 20;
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
constexpr size_t kBufferAllocation = kReadAlignment + kReadBufferSize + kBlockSize;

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

// Starts the line-end search at the first unread byte.
void restart_search(LineReader& reader) {
  reader.scan_block = reader.start;
  reader.lf_mask = lf_bits(reader.buffer.data() + reader.start);
}

// The offset of the first LF at or after start and before end, or end when
// there is none; the search state moves past the LF found. A whole block's
// LFs come from one set of compares, and most lines end in the block already
// searched for the line before, so a short line costs a few instructions.
inline size_t next_lf(LineReader& reader) {
  uint64_t mask = reader.lf_mask;
  size_t block = reader.scan_block;
  while (mask == 0 && block + kBlockSize < reader.end) {
    block += kBlockSize;
    mask = lf_bits(reader.buffer.data() + block);
  }
  reader.scan_block = block;
  if (mask != 0) {
    size_t lf = block + static_cast<size_t>(std::countr_zero(mask));
    if (lf < reader.end) {
      reader.lf_mask = mask & (mask - 1);
      return lf;
    }
  }
  // Only stale bytes past end are left in this block.
  reader.lf_mask = 0;
  return reader.end;
}

// Refills the buffer after the unread bytes have been consumed or saved.
// Returns false when no more data can come.
bool refill(LineReader& reader) {
  if (reader.end_of_data)
    return false;
  // Read into the other buffer, so the line handed out last stays valid.
  // start_reader gave both buffers their full size; swapping keeps it.
  std::swap(reader.buffer, reader.spare);
  const size_t base = aligned_offset(reader.buffer);
  for (;;) {
    ssize_t got = ::read(reader.fd, reader.buffer.data() + base, kReadBufferSize);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      fail_io(errno, false);
    }
    reader.start = base;
    reader.end = base + static_cast<size_t>(got);
    restart_search(reader);
    if (got == 0) {
      reader.end_of_data = true;
      return false;
    }
    // A Ctrl-Z ends the file: keep what stands before it, drop the rest.
    if (const void* z = std::memchr(reader.buffer.data() + base, kCtrlZ, reader.end - base)) {
      reader.end = static_cast<size_t>(static_cast<const char*>(z) - reader.buffer.data());
      reader.end_of_data = true;
      return reader.end > base;
    }
    return true;
  }
}

std::string_view without_cr(const char* begin, size_t length) {
  if (length > 0 && begin[length - 1] == '\r')
    --length;
  return {begin, length};
}

// The rest of read_line for a line that runs past the end of the buffer: it
// is gathered in long_line across as many refills as it takes, or, with a
// line_limit, only its first line_limit bytes are.
[[gnu::noinline]] bool read_long_line(LineReader& reader, std::string_view& line) {
  const size_t limit = reader.line_limit == 0 ? std::string::npos : reader.line_limit;
  bool cut = false;
  auto keep = [&](const char* begin, size_t length) {
    const size_t room = limit - std::min(limit, reader.long_line.size());
    if (length > room)
      cut = true;
    reader.long_line.append(begin, std::min(length, room));
  };
  reader.long_line.clear();
  keep(reader.buffer.data() + reader.start, reader.end - reader.start);
  reader.start = reader.end;
  while (refill(reader)) {
    const char* begin = reader.buffer.data() + reader.start;
    size_t lf = next_lf(reader);
    keep(begin, lf - reader.start);
    if (lf < reader.end) {
      reader.start = lf + 1;
      break;
    }
    reader.start = reader.end;
  }
  // A CR belongs to the line end only where the line really ended.
  line = cut ? std::string_view(reader.long_line)
             : without_cr(reader.long_line.data(), reader.long_line.size());
  return true;
}

int open_flags_writer(TextWriter& writer, const std::string& host_path, int flags) {
  close_writer_quietly(writer);
  int fd = ::open(host_path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0)
    return dos_error_code(errno, true);
  writer.fd = fd;
  writer.buffer.clear();
  writer.buffer.reserve(kWriteBufferSize);
  return 0;
}

// Writes the pending bytes; returns 0 or errno. The buffer is empty after
// it either way.
int flush(TextWriter& writer) {
  int err = write_all(writer.fd, writer.buffer);
  writer.buffer.clear();
  return err;
}

// Flushes and closes (nothing when the writer is not open); returns 0 or the
// errno of the first failure. The writer is closed either way.
int flush_and_close(TextWriter& writer) {
  if (writer.fd < 0)
    return 0;
  int err = flush(writer);
  if (::close(writer.fd) != 0 && err == 0)
    err = errno;
  writer.fd = -1;
  return err;
}

}  // namespace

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

void start_reader(LineReader& reader, int fd) {
  close_reader(reader);
  reader.fd = fd;
  reader.buffer.resize(kBufferAllocation);
  reader.spare.resize(kBufferAllocation);
  reader.start = reader.end = 0;
  reader.scan_block = 0;
  reader.lf_mask = 0;
  reader.end_of_data = false;
  reader.long_line.clear();
}

bool reader_is_open(const LineReader& reader) {
  return reader.fd >= 0;
}

bool read_line(LineReader& reader, std::string_view& line) {
  for (;;) {
    size_t lf = next_lf(reader);
    if (lf < reader.end) {
      line = without_cr(reader.buffer.data() + reader.start, lf - reader.start);
      reader.start = lf + 1;
      return true;
    }
    if (reader.start < reader.end)
      return read_long_line(reader, line);
    if (!refill(reader))
      return false;
  }
}

bool at_end(LineReader& reader) {
  if (reader.start < reader.end)
    return false;
  return !refill(reader);
}

void close_reader(LineReader& reader) {
  if (reader.fd >= 0)
    ::close(reader.fd);
  reader.fd = -1;
  reader.start = reader.end = 0;
  reader.scan_block = 0;
  reader.lf_mask = 0;
  reader.end_of_data = false;
}

TextWriter::~TextWriter() {
  close_writer_quietly(*this);
}

int create_writer(TextWriter& writer, const std::string& host_path) {
  return open_flags_writer(writer, host_path, O_CREAT | O_TRUNC);
}

int append_writer(TextWriter& writer, const std::string& host_path) {
  return open_flags_writer(writer, host_path, O_CREAT | O_APPEND);
}

bool writer_is_open(const TextWriter& writer) {
  return writer.fd >= 0;
}

void write_text(TextWriter& writer, std::string_view text) {
  writer.buffer.append(text);
  if (writer.buffer.size() >= kWriteBufferSize) {
    if (int err = flush(writer))
      fail_io(err, true);
  }
}

void write_line(TextWriter& writer, std::string_view text) {
  write_text(writer, text);
  write_text(writer, "\r\n");
}

int close_writer_quietly(TextWriter& writer) {
  int err = flush_and_close(writer);
  return err == 0 ? 0 : dos_error_code(err, true);
}

void close_writer(TextWriter& writer) {
  if (int err = flush_and_close(writer))
    fail_io(err, true);
}
