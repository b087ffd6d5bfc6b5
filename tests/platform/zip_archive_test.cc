#include "platform/zip_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/break_flag.h"
#include "support/commands.h"
#include "support/e2e.h"
#include "support/late_break.h"
#include "support/log_text.h"
#include "support/paths.h"
#include "support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kPiece = 128 * 1024;
constexpr size_t kMiB = 1 << 20;

uint32_t crc_of(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The CRC the archive's directory holds for the entry `name`.
uint32_t stored_crc(const fs::path& archive, const std::string& name) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip != nullptr) {
    zip_stat(zip, name.c_str(), 0, &st);
    zip_close(zip);
  }
  return st.crc;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ZipArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("zip_archive");
    archive = dir / "VT020194.ZIP";
    clear_user_break();
  }
  void TearDown() override {
    clear_user_break();
    fs::remove_all(dir);
  }

  bool add(const std::string& file, const std::string& entry, const ZipDeflating& how = {}) {
    return add_to_zip(archive.string(), (dir / file).string(), entry, how).ok();
  }

  // unzip's own test of every entry: the deflate streams, their CRCs and
  // sizes.
  void expect_unzip_test_clean() {
    const ProgramRun run = run_shell("unzip -t " + archive.string(), dir);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("No errors detected"), std::string::npos) << run.output;
  }

  fs::path dir;
  fs::path archive;
};

// A file of any length comes back byte for byte, with its CRC, beside the
// archive's other entry, and nothing is left beside the archive: deflated in
// pieces (forced for the small lengths: none, one byte, around one piece and
// several), by libzip below the parallel size, and around that size.
TEST_F(ZipArchiveTest, EveryLengthRoundTrips) {
  const ZipDeflating in_pieces{0, kPiece, 4};
  const struct {
    size_t length;
    ZipDeflating how;
  } cases[] = {
      {0, in_pieces},
      {1, in_pieces},
      {kPiece - 1, in_pieces},
      {kPiece, in_pieces},  // exactly one piece
      {kPiece + 1, in_pieces},
      {5 * kPiece, in_pieces},
      {5 * kPiece + 1, in_pieces},
      {5 * kPiece + 1, {0, kPiece, 1}},  // one thread
      {kMiB - 1, {}},                    // libzip deflates it
      {kMiB, {}},
      {kMiB + 1, {}},
      {3 * kMiB + 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes from " << c.how.parallel_from);
    fs::remove(archive);
    const std::string log = log_text(c.length);
    write_bytes(dir / "blt1", "bulletin\r\n");
    write_bytes(dir / "mail.log", log);
    ASSERT_TRUE(add("blt1", "BLT1"));
    ASSERT_TRUE(add("mail.log", "MAIL.LOG", c.how));
    EXPECT_EQ(zip_entries(archive), (std::vector<ZipEntry>{{"BLT1", ZIP_CM_DEFLATE, "bulletin\r\n"},
                                                           {"MAIL.LOG", ZIP_CM_DEFLATE, log}}));
    EXPECT_EQ(stored_crc(archive, "MAIL.LOG"), crc_of(log));
    expect_unzip_test_clean();
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"VT020194.ZIP", "blt1", "mail.log"}));
  }
}

// A name and an entry's bytes.
using Contents = std::vector<std::pair<std::string, std::string>>;

Contents contents_of(const fs::path& archive) {
  Contents contents;
  for (const ZipEntry& entry : zip_entries(archive))
    contents.emplace_back(entry.name, entry.bytes);
  return contents;
}

// An archive of exactly these entries, made with libzip itself (none when
// there are none).
void make_archive(const fs::path& path, const Contents& entries) {
  fs::remove(path);
  if (entries.empty())
    return;
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// A file whose name is taken, in any case, goes under NAME.2, NAME.3, ...;
// nothing is removed, and only an entry that holds a strict beginning of
// the file is replaced, by the whole file, where it stands. The file is
// not added again where its bytes are in the archive already. Every case
// with libzip's deflating and with the pieces'.
TEST_F(ZipArchiveTest, ATakenNameGoesUnderAFreeOne) {
  const std::string log = log_text(3000, 7);
  const std::string beginning = log.substr(0, 1700);
  const std::string bulletin = "Import bulletin\r\n";
  const struct {
    const char* what;
    Contents before;
    std::string file;
    const char* name;
    ZipPlacement placement;
    const char* used;
    Contents after;
  } cases[] = {
      {"a free name",
       {{"HALDO.LOG", log}},
       bulletin,
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1",
       {{"HALDO.LOG", log}, {"BLT1", bulletin}}},
      {"a new archive",
       {},
       log,
       "HALDO.LOG",
       ZipPlacement::kAdded,
       "HALDO.LOG",
       {{"HALDO.LOG", log}}},
      {"a name taken by other bytes",
       {{"HALDO.LOG", log}},
       bulletin,
       "HALDO.LOG",
       ZipPlacement::kAdded,
       "HALDO.LOG.2",
       {{"HALDO.LOG", log}, {"HALDO.LOG.2", bulletin}}},
      {"the next free name",
       {{"BLT", "a\r\n"}, {"BLT.2", "b\r\n"}},
       "c\r\n",
       "BLT",
       ZipPlacement::kAdded,
       "BLT.3",
       {{"BLT", "a\r\n"}, {"BLT.2", "b\r\n"}, {"BLT.3", "c\r\n"}}},
      {"the first free name",
       {{"BLT", "a\r\n"}, {"BLT.3", "c\r\n"}},
       "b\r\n",
       "BLT",
       ZipPlacement::kAdded,
       "BLT.2",
       {{"BLT", "a\r\n"}, {"BLT.3", "c\r\n"}, {"BLT.2", "b\r\n"}}},
      {"the same bytes",
       {{"HALDO.LOG", log}, {"BLT1", bulletin}},
       bulletin,
       "BLT1",
       ZipPlacement::kAlreadyThere,
       "BLT1",
       {{"HALDO.LOG", log}, {"BLT1", bulletin}}},
      {"the same bytes under a made name",
       {{"BLT", "a\r\n"}, {"BLT.2", "b\r\n"}},
       "b\r\n",
       "BLT",
       ZipPlacement::kAlreadyThere,
       "BLT.2",
       {{"BLT", "a\r\n"}, {"BLT.2", "b\r\n"}}},
      {"the same bytes before a beginning",
       {{"BLT", "b"}, {"BLT.2", "b\r\n"}},
       "b\r\n",
       "BLT",
       ZipPlacement::kAlreadyThere,
       "BLT.2",
       {{"BLT", "b"}, {"BLT.2", "b\r\n"}}},
      {"a beginning of the file",
       {{"HALDO.LOG", beginning}, {"BLT1", bulletin}},
       log,
       "HALDO.LOG",
       ZipPlacement::kBroughtUpToDate,
       "HALDO.LOG",
       {{"HALDO.LOG", log}, {"BLT1", bulletin}}},
      {"a beginning under a made name",
       {{"BLT", "a\r\n"}, {"BLT.2", "b\r\n"}},
       "b\r\nb\r\n",
       "BLT",
       ZipPlacement::kBroughtUpToDate,
       "BLT.2",
       {{"BLT", "a\r\n"}, {"BLT.2", "b\r\nb\r\n"}}},
      {"an empty entry is no beginning",
       {{"BLT1", ""}},
       bulletin,
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1.2",
       {{"BLT1", ""}, {"BLT1.2", bulletin}}},
      {"an empty file and an empty entry",
       {{"BLT1", ""}},
       "",
       "BLT1",
       ZipPlacement::kAlreadyThere,
       "BLT1",
       {{"BLT1", ""}}},
      {"an empty file beside a full entry",
       {{"BLT1", bulletin}},
       "",
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1.2",
       {{"BLT1", bulletin}, {"BLT1.2", ""}}},
      {"the file a beginning of the entry (a trimmed log)",
       {{"HALDO.LOG", log}},
       beginning,
       "HALDO.LOG",
       ZipPlacement::kAdded,
       "HALDO.LOG.2",
       {{"HALDO.LOG", log}, {"HALDO.LOG.2", beginning}}},
      {"as long as the file, other bytes",
       {{"BLT1", "abc\r\n"}},
       "abd\r\n",
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1.2",
       {{"BLT1", "abc\r\n"}, {"BLT1.2", "abd\r\n"}}},
      {"shorter than the file, other bytes",
       {{"BLT1", "abd"}},
       "abc\r\n",
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1.2",
       {{"BLT1", "abd"}, {"BLT1.2", "abc\r\n"}}},
      {"a name taken in another case",
       {{"blt1", "a\r\n"}},
       "b\r\n",
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1.2",
       {{"blt1", "a\r\n"}, {"BLT1.2", "b\r\n"}}},
      {"a made name taken in another case",
       {{"BLT1", "a\r\n"}, {"blt1.2", "b\r\n"}},
       "c\r\n",
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1.3",
       {{"BLT1", "a\r\n"}, {"blt1.2", "b\r\n"}, {"BLT1.3", "c\r\n"}}},
      {"the same bytes under another case",
       {{"Blt1", "a\r\n"}},
       "a\r\n",
       "BLT1",
       ZipPlacement::kAlreadyThere,
       "Blt1",
       {{"Blt1", "a\r\n"}}},
      {"names that only look alike",
       {{"BLT1.02", "a"}, {"BLT1.1", "b"}, {"BLT10", "c"}, {"SUB/BLT1", "d"}, {"BLT1.X", "e"}},
       "f",
       "BLT1",
       ZipPlacement::kAdded,
       "BLT1",
       {{"BLT1.02", "a"},
        {"BLT1.1", "b"},
        {"BLT10", "c"},
        {"SUB/BLT1", "d"},
        {"BLT1.X", "e"},
        {"BLT1", "f"}}},
  };
  const ZipDeflating deflatings[] = {{}, {0, kPiece, 2}};
  for (const auto& c : cases) {
    for (const ZipDeflating& how : deflatings) {
      SCOPED_TRACE(testing::Message() << c.what << (how.parallel_from == 0 ? ", in pieces" : ""));
      make_archive(archive, c.before);
      const std::string before = c.before.empty() ? "" : read_bytes(archive);
      write_bytes(dir / "file", c.file);
      const Result<ZipAddition> added =
          add_to_zip(archive.string(), (dir / "file").string(), c.name, how);
      ASSERT_TRUE(added.ok());
      EXPECT_EQ(added.value.placement, c.placement);
      EXPECT_EQ(added.value.entry_name, c.used);
      EXPECT_EQ(contents_of(archive), c.after);
      if (c.placement == ZipPlacement::kAlreadyThere) {
        EXPECT_EQ(read_bytes(archive), before);  // not written again
      }
      expect_unzip_test_clean();
      EXPECT_EQ(names_in(dir), (std::vector<std::string>{"VT020194.ZIP", "file"}));
    }
  }
}

// An entry that holds a beginning of the file is brought up to date where
// it stands, by a large file as by a small one; the other entries stay.
TEST_F(ZipArchiveTest, BringsAnEntryUpToDateWhereItStands) {
  const std::string grown = log_text(3 * kMiB + 17, 1);
  const std::string first = grown.substr(0, 2 * kMiB);
  write_bytes(dir / "blt1", "first\r\n");
  write_bytes(dir / "mail.log", first);
  write_bytes(dir / "blt2", "other\r\n");
  ASSERT_TRUE(add("blt1", "BLT1"));
  ASSERT_TRUE(add("mail.log", "MAIL.LOG"));
  ASSERT_TRUE(add("blt2", "BLT2"));

  write_bytes(dir / "mail.log", grown);
  ASSERT_TRUE(add("mail.log", "MAIL.LOG"));
  write_bytes(dir / "blt1", "first\r\n" + first);  // a small entry brought up by a large file
  ASSERT_TRUE(add("blt1", "BLT1"));
  EXPECT_EQ(zip_entries(archive),
            (std::vector<ZipEntry>{{"BLT1", ZIP_CM_DEFLATE, "first\r\n" + first},
                                   {"MAIL.LOG", ZIP_CM_DEFLATE, grown},
                                   {"BLT2", ZIP_CM_DEFLATE, "other\r\n"}}));
  EXPECT_EQ(stored_crc(archive, "MAIL.LOG"), crc_of(grown));
  expect_unzip_test_clean();
}

// The entry holds the file as long as it was when the adding started: lines
// appended meanwhile stay out, and no line is cut.
TEST_F(ZipArchiveTest, AGrowingFileAddsItsLengthAtTheStart) {
  const std::string start = log_text(4 * kMiB);
  const std::string line = "01-31-94 23:59:59 Area LATE ... 1 message\r\n";
  write_bytes(dir / "mail.log", start);
  std::atomic<bool> adding = true;
  std::thread appender([&] {
    const int fd = ::open((dir / "mail.log").c_str(), O_WRONLY | O_APPEND);
    while (adding) {
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(fd);
  });
  const bool added = add("mail.log", "MAIL.LOG");
  adding = false;
  appender.join();
  ASSERT_TRUE(added);
  const std::string grown = read_bytes(dir / "mail.log");
  const std::vector<ZipEntry> entries = zip_entries(archive);
  ASSERT_EQ(entries.size(), 1u);
  const std::string& entry = entries[0].bytes;
  EXPECT_GE(entry.size(), start.size());
  EXPECT_LT(entry.size(), grown.size());  // the lines of the adding's time are out
  EXPECT_EQ(entry, grown.substr(0, entry.size()));
  EXPECT_EQ((entry.size() - start.size()) % line.size(), 0u);
  expect_unzip_test_clean();
}

// A break while a large file is deflated ends the adding within a second:
// the old archive stays byte for byte, nothing is left beside it, and the
// break is still pending. A break pending before the adding makes no
// archive where there was none.
TEST_F(ZipArchiveTest, BreakDuringDeflateKeepsTheOldArchive) {
  write_bytes(dir / "blt1", "bulletin\r\n");
  write_bytes(dir / "mail.log", log_text(64 * kMiB));
  ASSERT_TRUE(add("blt1", "BLT1"));
  const std::string old_archive = read_bytes(archive);
  const std::vector<std::string> old_names = names_in(dir);

  // Two threads: the deflating takes some seconds, so the break comes
  // in its middle.
  bool added = true;
  const auto after_break = run_with_late_break(std::chrono::milliseconds(300), [&] {
    added = add("mail.log", "MAIL.LOG", {kMiB, kPiece, 2});
  });
  EXPECT_FALSE(added);
  EXPECT_LT(after_break, std::chrono::seconds(1));
  EXPECT_TRUE(user_break_pending());
  EXPECT_EQ(read_bytes(archive), old_archive);
  EXPECT_EQ(names_in(dir), old_names);

  fs::remove(archive);
  EXPECT_FALSE(add("mail.log", "MAIL.LOG"));
  EXPECT_TRUE(user_break_pending());
  EXPECT_FALSE(fs::exists(archive));
}

// A close that fails (here: a break already pending, which libzip's cancel
// callback sees while it writes) drops the archive under construction and
// frees its handle: the old archive stays, a new one is not made, no
// temporary file is left, and the sanitizer build finds nothing leaked.
TEST_F(ZipArchiveTest, AFailedCloseKeepsTheOldArchiveAndFreesTheHandle) {
  write_bytes(dir / "blt1", "bulletin\r\n");
  write_bytes(dir / "mail.log", log_text(2 * kMiB));
  const struct {
    const char* what;
    bool old_archive;
    ZipDeflating how;
  } cases[] = {
      {"deflated by libzip, a new archive", false, {4 * kMiB, kPiece, 1}},
      {"deflated by libzip, over an archive", true, {4 * kMiB, kPiece, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_user_break();
    fs::remove(archive);
    if (c.old_archive) {
      ASSERT_TRUE(add("blt1", "BLT1"));
    }
    const std::string old_bytes = c.old_archive ? read_bytes(archive) : "";
    const std::vector<std::string> old_names = names_in(dir);
    request_user_break();
    EXPECT_FALSE(add("mail.log", "MAIL.LOG", c.how));
    EXPECT_TRUE(user_break_pending());
    EXPECT_EQ(fs::exists(archive), c.old_archive);
    if (c.old_archive) {
      EXPECT_EQ(read_bytes(archive), old_bytes);
    }
    EXPECT_EQ(names_in(dir), old_names);
  }
}

// Deflated in pieces, the entry is marked as libzip marks its own: the
// file's time and mode (the DOS read-only bit too) and the best level.
TEST_F(ZipArchiveTest, PiecesMakeTheEntryLibzipWould) {
  const std::string log = log_text(2 * kMiB);
  write_bytes(dir / "mail.log", log);
  ASSERT_EQ(::chmod((dir / "mail.log").c_str(), 0444), 0);
  const timespec times[2] = {{760000000, 0}, {760000000, 0}};  // 1994
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "mail.log").c_str(), times, 0), 0);

  struct Marks {
    time_t mtime;
    zip_uint8_t system;
    zip_uint32_t attributes;
    std::string local_flags;  // the local header's general purpose flags
    bool operator==(const Marks&) const = default;
  };
  auto marks_of = [&](const ZipDeflating& how) {
    fs::remove(archive);
    EXPECT_TRUE(add("mail.log", "MAIL.LOG", how));
    Marks marks{};
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    zip_stat_t st;
    zip_stat_index(zip, 0, 0, &st);
    marks.mtime = st.mtime;
    zip_file_get_external_attributes(zip, 0, 0, &marks.system, &marks.attributes);
    zip_close(zip);
    marks.local_flags = read_bytes(archive).substr(6, 2);
    return marks;
  };
  const Marks by_libzip = marks_of({4 * kMiB, kPiece, 0});
  const Marks by_pieces = marks_of({});
  EXPECT_EQ(by_pieces, by_libzip);
  EXPECT_EQ(by_pieces.mtime, 760000000);
  EXPECT_EQ(by_pieces.system, ZIP_OPSYS_UNIX);
  EXPECT_EQ(by_pieces.attributes, (S_IFREG | 0444u) << 16 | 0x01);
  EXPECT_EQ(by_pieces.local_flags, std::string("\x02\x00", 2));
}

// An archive that cannot be opened (here: no ZIP file) fails before the
// file is deflated, and stays as it was.
TEST_F(ZipArchiveTest, AFileThatIsNoArchiveStays) {
  write_bytes(archive, "not an archive\r\n");
  write_bytes(dir / "mail.log", log_text(2 * kMiB));
  EXPECT_FALSE(add("mail.log", "MAIL.LOG"));
  EXPECT_EQ(read_bytes(archive), "not an archive\r\n");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"VT020194.ZIP", "mail.log"}));
}

}  // namespace
