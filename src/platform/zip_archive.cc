#include "platform/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/break_flag.h"
#include "platform/cores.h"
#include "platform/files.h"
#include "platform/parallel_deflate.h"

namespace {

// The best level of deflate.
constexpr zip_uint32_t kBestCompression = 9;

// Bits 1 and 2 of a deflated entry's general purpose flags tell its level;
// 01 is the best, as libzip marks what it deflates at level 9.
constexpr zip_uint16_t kDeflateLevelBits = 0x0006;
constexpr zip_uint16_t kDeflatedAtBest = 0x0002;

// The DOS attribute of a file that may not be written.
constexpr zip_uint32_t kDosReadOnly = 0x01;

// libzip asks this between the blocks it deflates or copies.
int cancelled_by_a_break(zip_t*, void*) {
  return user_break_pending() ? 1 : 0;
}

// A descriptor closed when it goes out of scope, on every path.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

// The file a large entry's deflated stream waits in until libzip copies it
// into the archive. It lies beside the archive, on the disk the archive
// goes to (never in memory, as a /tmp on tmpfs would be), under the name
// libzip gives the archive's own temporary file: the archive's name, "."
// and six letters and digits. So, as when libzip deflated the file itself,
// such a file shows while the archive is being made, and the clean-up that
// follows a killed run already knows its name. It is created exclusively
// (an existing name, a link among them, is never opened) and removed on
// every path of add_to_zip.
struct ScratchFile {
  std::string path;
  int fd = -1;
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    if (fd >= 0) {
      ::unlink(path.c_str());
      ::close(fd);
    }
  }
};

bool open_scratch_file(ScratchFile& scratch, const std::string& archive_host_path) {
  scratch.path = archive_host_path + ".XXXXXX";
  scratch.fd = ::mkostemp(scratch.path.data(), O_CLOEXEC | O_NOFOLLOW);
  return scratch.fd >= 0;
}

// A large entry: the file's deflated stream in the scratch file, with what
// the entry's headers say of it.
struct DeflatedEntry {
  int scratch_fd = -1;
  DeflatedStream stream;
  struct stat file;  // as it was when the adding started
  uint64_t offset = 0;
  zip_error_t error;
};

zip_int64_t give_error(DeflatedEntry& entry, int zip_error, int system_error) {
  zip_error_set(&entry.error, zip_error, system_error);
  return -1;
}

// The stream as a libzip source of data already compressed: its STAT tells
// the method, the CRC and both sizes, so libzip copies the bytes as they
// are, neither deflating nor checking them again.
zip_int64_t read_deflated_entry(void* userdata, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
  DeflatedEntry& entry = *static_cast<DeflatedEntry*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      entry.offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      if (user_break_pending())
        return give_error(entry, ZIP_ER_CANCELLED, 0);
      const uint64_t wanted =
          std::min<uint64_t>(length, entry.stream.compressed_size - entry.offset);
      if (wanted == 0)
        return 0;
      ssize_t got;
      do {
        got = ::pread(entry.scratch_fd, data, wanted, static_cast<off_t>(entry.offset));
      } while (got < 0 && errno == EINTR);
      if (got <= 0)
        return give_error(entry, ZIP_ER_READ, got < 0 ? errno : EIO);
      entry.offset += static_cast<uint64_t>(got);
      return got;
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &entry.error);
      if (st == nullptr)
        return -1;
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                  ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
      st->size = entry.stream.size;
      st->comp_size = entry.stream.compressed_size;
      st->crc = entry.stream.crc;
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->mtime = entry.file.st_mtime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
      // What the entry would get from libzip's own file source and
      // deflating: the host's file mode, and the mark of the best level.
      zip_file_attributes_t* attributes =
          ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &entry.error);
      if (attributes == nullptr)
        return -1;
      attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM |
                           ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES |
                           ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
      attributes->host_system = ZIP_OPSYS_UNIX;
      attributes->external_file_attributes =
          static_cast<zip_uint32_t>(entry.file.st_mode) << 16 |
          ((entry.file.st_mode & S_IWUSR) != 0 ? 0 : kDosReadOnly);
      attributes->general_purpose_bit_flags = kDeflatedAtBest;
      attributes->general_purpose_bit_mask = kDeflateLevelBits;
      return 0;
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&entry.error, data, length);
    case ZIP_SOURCE_FREE:
      return 0;  // add_to_zip owns the entry and its scratch file
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
      return give_error(entry, ZIP_ER_OPNOTSUPP, 0);
  }
}

// Adds `source` as the entry `name`, replacing one of that name; the index
// or -1. The source is freed on failure.
zip_int64_t add_entry(zip_t* archive, zip_source_t* source, const std::string& name) {
  if (source == nullptr)
    return -1;
  const zip_int64_t index =
      zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437);
  if (index < 0)
    zip_source_free(source);
  return index;
}

// A small file (or the null device): libzip reads and deflates it itself
// when the archive is closed.
bool add_deflated_by_libzip(zip_t* archive, const std::string& file_host_path,
                            const struct stat& file, const std::string& name) {
  // The file as long as it is now (-1, for an empty file: to its end).
  const zip_int64_t length = file.st_size > 0 ? file.st_size : -1;
  const zip_int64_t index =
      add_entry(archive, zip_source_file(archive, file_host_path.c_str(), 0, length), name);
  return index >= 0 && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                                ZIP_CM_DEFLATE, kBestCompression) == 0;
}

// A large file: deflated now, in pieces on several threads, into the
// scratch file, which libzip then copies into the archive as it is.
bool add_deflated_in_pieces(zip_t* archive, int file_fd, const std::string& name,
                            const ZipDeflating& deflating, DeflatedEntry& entry) {
  // Each thread holds a level-9 deflate state and its pieces, about 700
  // KiB: this many keep the rollover under 16 MiB.
  constexpr int kMostDeflateThreads = 8;
  const int threads = deflating.threads > 0 ? deflating.threads
                                            : std::min(available_cores(), kMostDeflateThreads);
  entry.stream = deflate_in_pieces(file_fd, static_cast<uint64_t>(entry.file.st_size),
                                   entry.scratch_fd, {deflating.piece_bytes, threads});
  if (!entry.stream.complete)
    return false;
  return add_entry(archive, zip_source_function(archive, read_deflated_entry, &entry), name) >= 0;
}

}  // namespace

bool add_to_zip(const std::string& archive_host_path, const std::string& file_host_path,
                std::string_view entry_name, const ZipDeflating& deflating) {
  struct stat file;
  if (::stat(file_host_path.c_str(), &file) != 0)
    return false;
  const bool in_pieces =
      S_ISREG(file.st_mode) && static_cast<uint64_t>(file.st_size) >= deflating.parallel_from;
  // A large file is opened now and deflated as long as it is now.
  Descriptor file_fd;
  ScratchFile scratch;
  DeflatedEntry entry;
  zip_error_init(&entry.error);
  if (in_pieces) {
    file_fd.fd = ::open(file_host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_fd.fd < 0 || ::fstat(file_fd.fd, &entry.file) != 0 || !S_ISREG(entry.file.st_mode))
      return false;
  }

  int error = 0;
  zip_t* archive = zip_open(archive_host_path.c_str(), ZIP_CREATE, &error);
  if (archive == nullptr)
    return false;
  zip_register_cancel_callback_with_state(archive, cancelled_by_a_break, nullptr, nullptr);
  const std::string name(entry_name);
  bool added = false;
  if (in_pieces) {
    added = open_scratch_file(scratch, archive_host_path);
    entry.scratch_fd = scratch.fd;
    added = added && add_deflated_in_pieces(archive, file_fd.fd, name, deflating, entry);
  } else {
    added = add_deflated_by_libzip(archive, file_host_path, file, name);
  }
  if (!added) {
    zip_discard(archive);
    zip_error_fini(&entry.error);
    return false;
  }
  const bool closed = zip_close(archive) == 0;
  // A failed close leaves no temporary archive; the handle is freed
  // without writing.
  if (!closed)
    zip_discard(archive);
  zip_error_fini(&entry.error);
  return closed && sync_host_file(archive_host_path) == 0;
}
