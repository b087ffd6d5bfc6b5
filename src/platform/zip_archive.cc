#include "platform/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/break_flag.h"
#include "platform/cores.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/parallel_deflate.h"
#include "platform/zip_error.h"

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

Failure host_failure(int host_errno, bool writing) {
  return {dos_error_code(host_errno, writing), host_errno};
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

Result<void> open_scratch_file(ScratchFile& scratch, const std::string& archive_host_path) {
  scratch.path = archive_host_path + ".XXXXXX";
  scratch.fd = ::mkostemp(scratch.path.data(), O_CLOEXEC | O_NOFOLLOW);
  if (scratch.fd < 0)
    return host_failure(errno, true);
  return {};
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

// One entry whose name is the wanted name or one made from it.
struct TakenEntry {
  uint64_t suffix = 0;  // 1 for NAME itself, k for NAME.k
  zip_uint64_t index = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
  bool known = false;  // its size and CRC could be read
};

// Where the file goes: the entry that holds it already or is brought up to
// date (`index`), or the free name it is added under.
struct Placement {
  ZipPlacement placement = ZipPlacement::kAdded;
  zip_uint64_t index = 0;
  std::string name;  // as the archive spells it, or the free name
};

// 1 when `entry` is `name`, k when it is `name` + "." + k for a k of 2 or
// more written without leading zeros (ignoring ASCII case), 0 otherwise.
uint64_t suffix_of(std::string_view entry, std::string_view name) {
  if (entry.size() < name.size() || !equal_ignoring_case(entry.substr(0, name.size()), name))
    return 0;
  if (entry.size() == name.size())
    return 1;
  const std::string_view digits = entry.substr(name.size() + 1);
  // At most nine digits, so the number cannot overflow: no archive holds
  // a billion entries.
  if (entry[name.size()] != '.' || digits.empty() || digits.size() > 9 || digits[0] == '0')
    return 0;
  uint64_t k = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return 0;
    k = k * 10 + static_cast<uint64_t>(c - '0');
  }
  return k >= 2 ? k : 0;
}

// The entries named NAME, NAME.2, NAME.3, ... as far as those names are
// taken without a gap, in that order (an archive made elsewhere may hold
// one name in two spellings: both are taken), and the first free suffix.
std::vector<TakenEntry> taken_entries(zip_t* archive, std::string_view name,
                                      uint64_t& free_suffix) {
  std::vector<TakenEntry> taken;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_uint64_t index = static_cast<zip_uint64_t>(i);
    const char* entry = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const uint64_t suffix = entry == nullptr ? 0 : suffix_of(entry, name);
    if (suffix == 0)
      continue;
    zip_stat_t st;
    const bool known =
        zip_stat_index(archive, index, 0, &st) == 0 &&
        (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_CRC)) == (ZIP_STAT_SIZE | ZIP_STAT_CRC);
    taken.push_back({suffix, index, known ? st.size : 0, known ? st.crc : 0, known});
  }
  std::sort(taken.begin(), taken.end(), [](const TakenEntry& a, const TakenEntry& b) {
    return a.suffix != b.suffix ? a.suffix < b.suffix : a.index < b.index;
  });
  free_suffix = 1;
  size_t run = 0;
  while (run < taken.size() && (taken[run].suffix == free_suffix ||
                                (run > 0 && taken[run].suffix == taken[run - 1].suffix))) {
    if (taken[run].suffix == free_suffix)
      ++free_suffix;
    ++run;
  }
  taken.resize(run);
  return taken;
}

// The CRC-32 of the file's first `lengths[i]` bytes for each of the
// ascending `lengths`, from one read of the file open as `fd` (with pread,
// so its offset stays), in blocks. Fails when the file cannot be read that
// far (a file shorter by now as a failed read) or a break comes.
Result<void> crcs_of_beginnings(int fd, const std::vector<uint64_t>& lengths,
                                std::vector<uint32_t>& crcs) {
  constexpr size_t kBlock = 256 * 1024;
  std::vector<unsigned char> block(lengths.empty() || lengths.back() == 0 ? 0 : kBlock);
  uLong crc = crc32(0, Z_NULL, 0);
  uint64_t offset = 0;
  for (uint64_t length : lengths) {
    while (offset < length) {
      if (user_break_pending())
        return Failure{kUserBreak, 0};
      const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kBlock, length - offset));
      ssize_t got;
      do {
        got = ::pread(fd, block.data(), wanted, static_cast<off_t>(offset));
      } while (got < 0 && errno == EINTR);
      if (got < 0)
        return host_failure(errno, false);
      if (got == 0)
        return Failure{kReadFault, 0};
      crc = crc32(crc, block.data(), static_cast<uInt>(got));
      offset += static_cast<uint64_t>(got);
    }
    crcs.push_back(static_cast<uint32_t>(crc));
  }
  return {};
}

// The CRC-32 `crcs` holds for the beginning of `length` bytes.
uint32_t crc_for(const std::vector<uint64_t>& lengths, const std::vector<uint32_t>& crcs,
                 uint64_t length) {
  return crcs[static_cast<size_t>(std::lower_bound(lengths.begin(), lengths.end(), length) -
                                  lengths.begin())];
}

// Where the file of `length` bytes goes, by the rule of add_to_zip. The
// file is read only when an entry's size makes it worth comparing; it is
// opened then, unless `file_fd` is open already.
Result<Placement> place_file(zip_t* archive, std::string_view name,
                             const std::string& file_host_path, Descriptor& file_fd,
                             uint64_t length) {
  uint64_t free_suffix = 1;
  const std::vector<TakenEntry> taken = taken_entries(archive, name, free_suffix);
  // The lengths of the beginnings whose CRC tells: the whole file's for an
  // entry as long as it, a shorter one's for an entry that is not empty.
  std::vector<uint64_t> lengths;
  for (const TakenEntry& entry : taken) {
    if (entry.known && entry.size <= length && (entry.size > 0 || length == 0))
      lengths.push_back(entry.size);
  }
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  std::vector<uint32_t> crcs;
  if (!lengths.empty()) {
    if (file_fd.fd < 0 && lengths.back() > 0) {
      file_fd.fd = ::open(file_host_path.c_str(), O_RDONLY | O_CLOEXEC);
      if (file_fd.fd < 0)
        return host_failure(errno, false);
    }
    if (const Result<void> read = crcs_of_beginnings(file_fd.fd, lengths, crcs); !read.ok())
      return read.failure;
  }
  auto holds = [&](const TakenEntry& entry, uint64_t bytes) {
    return entry.known && entry.size == bytes &&
           std::binary_search(lengths.begin(), lengths.end(), bytes) &&
           crc_for(lengths, crcs, bytes) == entry.crc;
  };
  auto entry_name = [&](const TakenEntry& entry) {
    const char* spelled = zip_get_name(archive, entry.index, ZIP_FL_ENC_RAW);
    return std::string(spelled == nullptr ? "" : spelled);
  };
  for (const TakenEntry& entry : taken) {
    if (holds(entry, length))
      return Placement{ZipPlacement::kAlreadyThere, entry.index, entry_name(entry)};
  }
  for (const TakenEntry& entry : taken) {
    if (entry.size > 0 && entry.size < length && holds(entry, entry.size))
      return Placement{ZipPlacement::kBroughtUpToDate, entry.index, entry_name(entry)};
  }
  Placement place{ZipPlacement::kAdded, 0, std::string(name)};
  if (free_suffix > 1)
    place.name += "." + std::to_string(free_suffix);
  return place;
}

// Puts `source` where `place` says: replacing the entry brought up to
// date, or as a new entry under the free name. The entry's index or -1;
// the source is freed on failure.
zip_int64_t put_entry(zip_t* archive, zip_source_t* source, const Placement& place) {
  if (source == nullptr)
    return -1;
  zip_int64_t index = -1;
  if (place.placement == ZipPlacement::kBroughtUpToDate) {
    if (zip_file_replace(archive, place.index, source, 0) == 0)
      index = static_cast<zip_int64_t>(place.index);
  } else {
    // The name is free: libzip refuses it rather than replace an entry.
    index = zip_file_add(archive, place.name.c_str(), source, ZIP_FL_ENC_CP437);
  }
  if (index < 0)
    zip_source_free(source);
  return index;
}

// A small file (or the null device): libzip reads and deflates it itself
// when the archive is closed.
Result<void> add_deflated_by_libzip(zip_t* archive, const std::string& file_host_path,
                                    const struct stat& file, const Placement& place) {
  // The file as long as it is now (-1, for an empty file: to its end).
  const zip_int64_t length = file.st_size > 0 ? file.st_size : -1;
  const zip_int64_t index =
      put_entry(archive, zip_source_file(archive, file_host_path.c_str(), 0, length), place);
  if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                            ZIP_CM_DEFLATE, kBestCompression) != 0)
    return zip_failure(zip_get_error(archive), true);
  return {};
}

// A large file: deflated now, in pieces on several threads, into the
// scratch file, which libzip then copies into the archive as it is.
Result<void> add_deflated_in_pieces(zip_t* archive, int file_fd, const Placement& place,
                                    const ZipDeflating& deflating, DeflatedEntry& entry) {
  // Each thread holds a level-9 deflate state and its pieces, about 700
  // KiB: this many keep the rollover under 16 MiB.
  constexpr int kMostDeflateThreads = 8;
  const int threads =
      deflating.threads > 0 ? deflating.threads : std::min(available_cores(), kMostDeflateThreads);
  const Result<DeflatedStream> stream =
      deflate_in_pieces(file_fd, static_cast<uint64_t>(entry.file.st_size), entry.scratch_fd,
                        {deflating.piece_bytes, threads});
  if (!stream.ok())
    return stream.failure;
  entry.stream = stream.value;
  if (put_entry(archive, zip_source_function(archive, read_deflated_entry, &entry), place) < 0)
    return zip_failure(zip_get_error(archive), true);
  return {};
}

}  // namespace

Result<ZipAddition> add_to_zip(const std::string& archive_host_path,
                               const std::string& file_host_path, std::string_view entry_name,
                               const ZipDeflating& deflating) {
  struct stat file;
  if (::stat(file_host_path.c_str(), &file) != 0)
    return host_failure(errno, false);
  const bool in_pieces =
      S_ISREG(file.st_mode) && static_cast<uint64_t>(file.st_size) >= deflating.parallel_from;
  // A large file is opened now and deflated as long as it is now.
  Descriptor file_fd;
  ScratchFile scratch;
  DeflatedEntry entry;
  zip_error_init(&entry.error);
  if (in_pieces) {
    file_fd.fd = ::open(file_host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_fd.fd < 0 || ::fstat(file_fd.fd, &entry.file) != 0)
      return host_failure(errno, false);
    if (!S_ISREG(entry.file.st_mode))
      return Failure{kAccessDenied, 0};  // no longer the file it was a moment ago
  }
  const uint64_t length = static_cast<uint64_t>(in_pieces ? entry.file.st_size : file.st_size);

  const Result<zip_t*> opened = open_zip(archive_host_path, ZIP_CREATE, true);
  if (!opened.ok())
    return opened.failure;
  zip_t* archive = opened.value;
  zip_register_cancel_callback_with_state(archive, cancelled_by_a_break, nullptr, nullptr);
  const Result<Placement> placed = place_file(archive, entry_name, file_host_path, file_fd, length);
  const Placement& place = placed.value;
  if (placed.ok() && place.placement == ZipPlacement::kAlreadyThere) {
    // Nothing to write; the archive is put on the disk all the same, as
    // the interrupted run that wrote it may not have done.
    zip_discard(archive);
    zip_error_fini(&entry.error);
    if (const Result<void> synced = sync_host_file(archive_host_path); !synced.ok())
      return synced.failure;
    return ZipAddition{place.placement, place.name};
  }
  Result<void> added = placed.failure;
  if (added.ok() && in_pieces) {
    added = open_scratch_file(scratch, archive_host_path);
    entry.scratch_fd = scratch.fd;
    if (added.ok())
      added = add_deflated_in_pieces(archive, file_fd.fd, place, deflating, entry);
  } else if (added.ok()) {
    added = add_deflated_by_libzip(archive, file_host_path, file, place);
  }
  if (!added.ok()) {
    zip_discard(archive);
    zip_error_fini(&entry.error);
    return added.failure;
  }
  Result<void> closed;
  if (zip_close(archive) != 0) {
    closed = zip_failure(zip_get_error(archive), true);
    // A failed close leaves no temporary archive; the handle is freed
    // without writing.
    zip_discard(archive);
  }
  zip_error_fini(&entry.error);
  if (!closed.ok())
    return closed.failure;
  if (const Result<void> synced = sync_host_file(archive_host_path); !synced.ok())
    return synced.failure;
  return ZipAddition{place.placement, place.name};
}
