#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace {

constexpr size_t kReadBufferSize = 1 << 20;
constexpr size_t kWriteBufferSize = 64 << 10;
constexpr char kCtrlZ = 0x1a;

// Refills the buffer after the unread bytes have been consumed or saved.
// Returns false when no more data can come.
bool refill(LineReader& reader) {
  if (reader.end_of_data) return false;
  // Read into the other buffer, so the line handed out last stays valid.
  std::swap(reader.buffer, reader.spare);
  if (reader.buffer.size() != kReadBufferSize) reader.buffer.resize(kReadBufferSize);
  for (;;) {
    ssize_t got = ::read(reader.fd, reader.buffer.data(), reader.buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail_io(errno, false);
    }
    reader.start = 0;
    reader.end = static_cast<size_t>(got);
    if (got == 0) {
      reader.end_of_data = true;
      return false;
    }
    // A Ctrl-Z ends the file: keep what stands before it, drop the rest.
    if (const void* z = std::memchr(reader.buffer.data(), kCtrlZ, reader.end)) {
      reader.end = static_cast<const char*>(z) - reader.buffer.data();
      reader.end_of_data = true;
      return reader.end > 0;
    }
    return true;
  }
}

std::string_view without_cr(const char* begin, size_t length) {
  if (length > 0 && begin[length - 1] == '\r') --length;
  return {begin, length};
}

int open_flags_writer(TextWriter& writer, const std::string& host_path, int flags) {
  close_writer_quietly(writer);
  int fd = ::open(host_path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return dos_error_code(errno, true);
  writer.fd = fd;
  writer.error = 0;
  writer.buffer.clear();
  writer.buffer.reserve(kWriteBufferSize);
  return 0;
}

// Writes the pending bytes; returns 0 or errno.
int flush(TextWriter& writer) {
  size_t done = 0;
  while (done < writer.buffer.size()) {
    ssize_t put = ::write(writer.fd, writer.buffer.data() + done, writer.buffer.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      writer.buffer.clear();
      return err;
    }
    done += static_cast<size_t>(put);
  }
  writer.buffer.clear();
  return 0;
}

}  // namespace

LineReader::~LineReader() { close_reader(*this); }

int open_reader(LineReader& reader, const std::string& host_path) {
  close_reader(reader);
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return dos_error_code(errno, false);
  reader.fd = fd;
  reader.buffer.resize(kReadBufferSize);
  reader.spare.resize(kReadBufferSize);
  reader.start = reader.end = 0;
  reader.end_of_data = false;
  reader.long_line.clear();
  return 0;
}

bool reader_is_open(const LineReader& reader) { return reader.fd >= 0; }

bool read_line(LineReader& reader, std::string_view& line) {
  if (reader.start == reader.end && !refill(reader)) return false;
  const char* begin = reader.buffer.data() + reader.start;
  size_t available = reader.end - reader.start;
  if (const void* lf = std::memchr(begin, '\n', available)) {
    size_t length = static_cast<const char*>(lf) - begin;
    reader.start += length + 1;
    line = without_cr(begin, length);
    return true;
  }
  // The line runs past the buffer: gather it in long_line.
  reader.long_line.assign(begin, available);
  reader.start = reader.end;
  while (refill(reader)) {
    begin = reader.buffer.data();
    if (const void* lf = std::memchr(begin, '\n', reader.end)) {
      size_t length = static_cast<const char*>(lf) - begin;
      reader.long_line.append(begin, length);
      reader.start = length + 1;
      line = without_cr(reader.long_line.data(), reader.long_line.size());
      return true;
    }
    reader.long_line.append(begin, reader.end);
    reader.start = reader.end;
  }
  line = without_cr(reader.long_line.data(), reader.long_line.size());
  return true;
}

bool at_end(LineReader& reader) {
  if (reader.start < reader.end) return false;
  return !refill(reader);
}

void close_reader(LineReader& reader) {
  if (reader.fd >= 0) ::close(reader.fd);
  reader.fd = -1;
  reader.start = reader.end = 0;
  reader.end_of_data = false;
}

TextWriter::~TextWriter() { close_writer_quietly(*this); }

int create_writer(TextWriter& writer, const std::string& host_path) {
  return open_flags_writer(writer, host_path, O_CREAT | O_TRUNC);
}

int append_writer(TextWriter& writer, const std::string& host_path) {
  return open_flags_writer(writer, host_path, O_CREAT | O_APPEND);
}

bool writer_is_open(const TextWriter& writer) { return writer.fd >= 0; }

void write_text(TextWriter& writer, std::string_view text) {
  writer.buffer.append(text);
  if (writer.buffer.size() >= kWriteBufferSize) {
    if (int err = flush(writer)) {
      writer.error = err;
      fail_io(err, true);
    }
  }
}

void write_line(TextWriter& writer, std::string_view text) {
  write_text(writer, text);
  write_text(writer, "\r\n");
}

int close_writer_quietly(TextWriter& writer) {
  if (writer.fd < 0) return 0;
  int err = flush(writer);
  if (::close(writer.fd) != 0 && err == 0) err = errno;
  writer.fd = -1;
  writer.buffer.clear();
  return err == 0 ? 0 : dos_error_code(err, true);
}

void close_writer(TextWriter& writer) {
  if (writer.fd < 0) return;
  int err = flush(writer);
  if (::close(writer.fd) != 0 && err == 0) err = errno;
  writer.fd = -1;
  if (err != 0) fail_io(err, true);
}
