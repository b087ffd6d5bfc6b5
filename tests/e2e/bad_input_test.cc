// What a board can hand the programs, as one table: logs with lines of
// megabytes, NUL bytes, binary junk, counts that overflow or are negative,
// names of every length, more conferences than the table holds, dates out
// of order or in the future, time fields of other widths, a Ctrl-Z in the
// middle, CR-only line ends; configurations with missing, empty, huge or
// binary lines, in code page 437 or UTF-8; networks lists of junk; paths that name a directory, a
// FIFO, a device, hold a control byte or a NUL, or climb with "..". Each
// row is run by build/vantole (its VANTOLE.CFG naming the bad log, or being
// the bad configuration) and by build/pellidor (on the bad log), each on a
// board of its own, under faketime. Each run must end as the manual pages
// say: the documented exit code and its record in the error file, within
// seconds, not by a signal, and without a sanitizer report on standard
// error (the table runs in the sanitizer build too). A log that vantole
// does not roll over stays as it was, and a run to its end leaves both
// bulletins whole; a log that pellidor trims keeps today's lines byte for
// byte, and a log it ends with another code on stays as it was. Where
// pellidor trims, vantole's bulletins before and after are the same bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/emulator.h"

namespace fs = std::filesystem;

namespace {

// A run of a small input ends within a second; the bound is generous for a
// busy machine and a sanitizer build, and six times that under an
// emulator, which runs the 64 MB lines ten times slower or more. A run that
// does not end at all is killed a little later (exit code 137).
constexpr double kSecondsAllowed = kUnderEmulator ? 30.0 : 5.0;
constexpr int kSecondsBeforeKill = kUnderEmulator ? 60 : 10;

const std::string kToday1222 = "12-22-26";

// The log header block of a fresh log.
std::string log_header() {
  const std::string rule_half(30, '\xC4');
  return rule_half + "[ HALDO LOG FILE ]" + rule_half + '\xC4' + "\r\n\r\n" +
         std::string(79, '\xC4') + "\r\n";
}

std::string import_line(const std::string& date, const std::string& name,
                        const std::string& count) {
  return date + " 09:30:01 Area " + name + " ... " + count + " messages\r\n";
}
std::string export_line(const std::string& date, const std::string& name,
                        const std::string& count) {
  return date + " 09:30:21 Area " + name + ": " + count + " message(s)\r\n";
}
std::string tossing_line(const std::string& date) {
  return date + " 09:30:00 Tossing mail\r\n";
}

// An ordinary log: two old days and today, both directions.
std::string plain_log() {
  return log_header() + tossing_line("12-01-26") + import_line("12-01-26", "GENERAL", "12") +
         export_line("12-01-26", "GENERAL", "4") + tossing_line("12-15-26") +
         import_line("12-15-26", "Programming", "3") + export_line("12-15-26", "Programming", "1") +
         tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "5") +
         export_line(kToday1222, "GENERAL", "2");
}

// Bytes of every value, the same for the same seed.
std::string junk(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The same without a Ctrl-Z, which would end the log there.
std::string junk_without_end(size_t size, unsigned seed) {
  std::string bytes = junk(size, seed);
  std::replace(bytes.begin(), bytes.end(), '\x1A', '\x1B');
  return bytes;
}

// The log of `count` conferences, each with one import and one export line
// on an old day and on today.
std::string log_of_conferences(int count) {
  std::string log = log_header() + tossing_line("12-21-26");
  for (int k = 0; k < count; ++k)
    log += import_line("12-21-26", "AREA" + std::to_string(k), "1");
  for (int k = 0; k < count; ++k)
    log += export_line("12-21-26", "AREA" + std::to_string(k), "1");
  log += tossing_line(kToday1222);
  for (int k = 0; k < count; ++k)
    log += import_line(kToday1222, "AREA" + std::to_string(k), "2");
  return log;
}

// A line's text of 4 MB.
std::string megabytes() {
  return std::string(4 << 20, 'x');
}

// The same in UTF-8: 2 Mi letters of two bytes.
std::string utf8_megabytes() {
  std::string text;
  text.reserve(4 << 20);
  while (text.size() < (4 << 20))
    text += "\xC3\xA9";
  return text;
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

std::string config_naming(const std::string& log) {
  return config_text("ASCII", "NORMAL", log);
}

// How one program's run must end: one of `codes`, and its error file holding
// `record` (when not empty). A run that ends with 0 writes no termination
// record.
struct Ending {
  std::vector<int> codes;
  std::string record;
};

// The run of each program is skipped when its ending has no codes.
const Ending kNotRun{};

// The records.
const std::string kUsage = "Command line/configuration option error";
const std::string kNoStartingDate = "Error in HALDO.LOG, starting date not found";
const std::string kNoConference = "Conference count was zero";
const std::string kCleanupUsage = "Command line error";
const std::string kLayoutNotUnderstood = "Log layout not understood, log left as it is";

std::string termination(int code) {
  return "Program Error: " + std::to_string(code);
}

// What pellidor leaves of a log it ends with 0 on (a log it ends with
// another code on stays as it was, always).
enum class LogAfter {
  kAnything,
  kUnchanged,
  kTrimmed,  // today's lines, from the first line of today on, byte for byte
};

struct BadInput {
  const char* what;
  // Puts the row's files on a board that holds only the link to vantole.
  std::function<void(const fs::path& board)> make;
  Ending vantole;
  Ending pellidor;
  // pellidor's argument, and vantole's configuration argument.
  std::string log_argument = "HALDO.LOG";
  std::string config_argument = "VANTOLE.CFG";
  LogAfter log_after = LogAfter::kAnything;
};

// A row with the board's VANTOLE.CFG and the log `make` gives, made when
// the row runs (the table itself stays small).
std::function<void(const fs::path&)> with_log(std::function<std::string()> make) {
  return [=](const fs::path& board) {
    write_bytes(board / "VANTOLE.CFG", config_naming("HALDO.LOG"));
    write_bytes(board / "HALDO.LOG", make());
  };
}

// A row with the board's VANTOLE.CFG and a log of `head`, a hole of `hole`
// NUL bytes (sparse: written as a hole, read as zeros) and `tail`, made
// when the row runs.
std::function<void(const fs::path&)> with_hole(std::function<std::string()> head, int64_t hole,
                                               std::function<std::string()> tail) {
  return [=](const fs::path& board) {
    write_bytes(board / "VANTOLE.CFG", config_naming("HALDO.LOG"));
    const fs::path log = board / "HALDO.LOG";
    const std::string head_bytes = head();
    write_bytes(log, head_bytes);
    fs::resize_file(log, head_bytes.size() + static_cast<uintmax_t>(hole));
    std::ofstream(log, std::ios::binary | std::ios::app) << tail();
  };
}

// A row with the ordinary log and the configuration `make` gives.
std::function<void(const fs::path&)> with_config(std::function<std::string()> make) {
  return [=](const fs::path& board) {
    write_bytes(board / "VANTOLE.CFG", make());
    write_bytes(board / "HALDO.LOG", plain_log());
  };
}

// A run to its end, without a termination record.
const Ending kVantoleRan{{0}, ""};
const Ending kPellidorRan{{0}, ""};

std::vector<BadInput> bad_inputs() {
  return {
      // The log's lines.
      {"a line of 4 MB on an old day and on today", with_log([] {
         return log_header() + tossing_line("12-21-26") + "12-21-26 09:30:02 " + megabytes() +
                "\r\n" + import_line("12-21-26", "GENERAL", "3") + tossing_line(kToday1222) +
                "12-22-26 09:30:02 Area GENERAL ... 5 messages" + megabytes() + "\r\n" +
                import_line(kToday1222, "GENERAL", "5");
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      {"a log of one line of 4 MB without a line end",
       with_log([] {
         return std::string("12-21-26 09:30:02 Area GENERAL ... 5 messages" + megabytes());
       }),
       {{1}, kNoStartingDate},
       {{1}, kNoStartingDate}},
      {"NUL bytes in names, counts and between lines", with_log([] {
         return log_header() + tossing_line("12-21-26") +
                import_line("12-21-26", std::string("GEN\0RAL", 7), "3") + std::string(10, '\0') +
                "\r\n" + import_line("12-21-26", "GENERAL", std::string{'1', '\0', '2'}) +
                tossing_line(kToday1222) + import_line(kToday1222, std::string("A\0B", 3), "5") +
                export_line(kToday1222, "GENERAL", "2");
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      {"binary junk only",
       with_log([] { return junk(64 << 10, 1); }),
       {{1}, kNoStartingDate},
       {{1}, kNoStartingDate}},
      {"binary junk between dated lines", with_log([] {
         return log_header() + tossing_line("12-21-26") + junk_without_end(64 << 10, 2) + "\r\n" +
                import_line("12-21-26", "GENERAL", "3") + tossing_line(kToday1222) +
                import_line(kToday1222, "GENERAL", "5");
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      // Logs of more than 4 MB are scanned in ranges, in parallel: the ranges
      // cut through NUL bytes and junk, and a full table falls back to
      // reading line by line.
      {"a line of 64 MB of NUL bytes",
       with_hole([] { return log_header() + tossing_line("12-21-26") + "12-21-26 09:30:02 "; },
                 64 << 20,
                 [] {
                   return "\r\n" + import_line("12-21-26", "GENERAL", "3") +
                          tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "5");
                 }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      {"8 MB of binary junk between dated lines",
       with_hole([] { return log_header() + tossing_line("12-21-26"); }, 0,
                 [] {
                   return junk_without_end(8 << 20, 6) + "\r\n" +
                          import_line("12-21-26", "GENERAL", "3") + tossing_line(kToday1222) +
                          import_line(kToday1222, "GENERAL", "5");
                 }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      {"a Ctrl-Z among today's lines of a log of 8 MB",
       with_hole(
           [] { return log_header() + tossing_line("12-21-26") + "12-21-26 09:30:02 "; }, 8 << 20,
           [] {
             return "\r\n" + import_line("12-21-26", "GENERAL", "3") + tossing_line(kToday1222) +
                    "\x1A" + import_line(kToday1222, "GENERAL", "5");
           }),
       kVantoleRan,
       {{1}, kLayoutNotUnderstood}},
      {"1,600 conferences in a log of 8 MB",
       with_hole([] { return log_header() + tossing_line("12-20-26") + "12-20-26 09:30:02 "; },
                 8 << 20,
                 [] { return "\r\n" + log_of_conferences(1600).substr(log_header().size()); }),
       kVantoleRan,
       {{0}, ""},
       "HALDO.LOG",
       "VANTOLE.CFG",
       LogAfter::kUnchanged},
      // Counts.
      {"counts whose month's sum overflows",
       with_log([] {
         std::string log = log_header() + tossing_line("12-21-26");
         for (int k = 0; k < 22; ++k)
           log += import_line("12-21-26", "GENERAL", "99999999");
         return log + tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "1");
       }),
       {{215}, termination(215)},
       {{215}, termination(215)}},
      {"counts of more digits than a count has", with_log([] {
         return log_header() + tossing_line("12-21-26") +
                import_line("12-21-26", "GENERAL", "99999999999999999999") +
                export_line("12-21-26", "GENERAL", "4294967297") + tossing_line(kToday1222) +
                import_line(kToday1222, "GENERAL", "1");
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      {"negative counts", with_log([] {
         return log_header() + tossing_line("12-21-26") + import_line("12-21-26", "GENERAL", "-5") +
                import_line("12-21-26", "GENERAL", "-2147483648") +
                export_line("12-21-26", "GENERAL", "-9999999") + tossing_line(kToday1222) +
                import_line(kToday1222, "GENERAL", "-1") + export_line(kToday1222, "GENERAL", "-3");
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      // Names.
      {"names of 0, 24, 25 and 200 characters", with_log([] {
         return log_header() + tossing_line("12-21-26") + import_line("12-21-26", "", "1") +
                import_line("12-21-26", std::string(24, 'N'), "2") +
                import_line("12-21-26", std::string(24, 'N') + "X", "3") +
                import_line("12-21-26", std::string(200, 'L'), "4") +
                export_line("12-21-26", "", "1") +
                export_line("12-21-26", std::string(24, 'N') + "Y", "2") +
                export_line("12-21-26", std::string(200, 'L'), "4") + tossing_line(kToday1222) +
                import_line(kToday1222, std::string(24, 'N'), "5") +
                import_line(kToday1222, std::string(200, 'L'), "6");
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      // A full table of conferences (1,501) ends each pass's reading after the
      // line that filled it: vantole shows what it counted, pellidor leaves
      // the log as it is.
      {"1,501 conferences",
       with_log([] { return log_of_conferences(1501); }),
       kVantoleRan,
       {{0}, ""},
       "HALDO.LOG",
       "VANTOLE.CFG",
       LogAfter::kUnchanged},
      {"1,600 conferences",
       with_log([] { return log_of_conferences(1600); }),
       kVantoleRan,
       {{0}, ""},
       "HALDO.LOG",
       "VANTOLE.CFG",
       LogAfter::kUnchanged},
      // Dates and times.
      {"dates out of order",
       with_log([] {
         return log_header() + tossing_line("12-15-26") + import_line("12-15-26", "GENERAL", "1") +
                tossing_line("12-03-26") + import_line("12-03-26", "GENERAL", "2") +
                tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "3") +
                tossing_line("12-09-26") + import_line("12-09-26", "GENERAL", "4");
       }),
       kVantoleRan,
       {{0}, ""}},
      {"dates in the future",
       with_log([] {
         return log_header() + tossing_line("12-21-26") + import_line("12-21-26", "GENERAL", "1") +
                tossing_line("12-30-26") + import_line("12-30-26", "GENERAL", "2") +
                tossing_line("01-05-27") + import_line("01-05-27", "GENERAL", "3") +
                tossing_line("12-29-99") + import_line("12-29-99", "GENERAL", "4");
       }),
       kVantoleRan,
       {{0}, ""},
       "HALDO.LOG",
       "VANTOLE.CFG",
       LogAfter::kUnchanged},
      {"a time field of five characters", with_log([] {
         return log_header() + "12-21-26 09:30 Tossing mail\r\n" +
                "12-21-26 09:30 Area GENERAL ... 3 messages\r\n" +
                "12-22-26 09:31 Tossing mail\r\n" +
                "12-22-26 09:31 Area GENERAL ... 5 messages\r\n";
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      {"a time field of 40 characters", with_log([] {
         return log_header() + "12-21-26 " + std::string(40, '9') + " Tossing mail\r\n" +
                "12-21-26 " + std::string(40, '9') + " Area GENERAL ... 3 messages\r\n" +
                tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "5");
       }),
       kVantoleRan, kPellidorRan, "HALDO.LOG", "VANTOLE.CFG", LogAfter::kTrimmed},
      // Without a text column in the first dated line no area line is read.
      {"a first dated line without a time",
       with_log([] {
         return log_header() + "12-21-26\r\n12-21-26\r\n" + tossing_line(kToday1222) +
                import_line(kToday1222, "GENERAL", "5");
       }),
       {{1}, kNoConference},
       {{0}, ""}},
      // Line ends.
      // Both programs read up to a Ctrl-Z; a trim would drop what follows
      // it, so it leaves such a log as it is. One as the last byte only
      // marks the end.
      {"a Ctrl-Z in the middle",
       with_log([] {
         return log_header() + tossing_line("12-21-26") + import_line("12-21-26", "GENERAL", "3") +
                "\x1A" + tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "5");
       }),
       kVantoleRan,
       {{1}, kLayoutNotUnderstood}},
      {"a Ctrl-Z among today's lines",
       with_log([] {
         return log_header() + tossing_line("12-21-26") + import_line("12-21-26", "GENERAL", "3") +
                tossing_line(kToday1222) + "\x1A" + import_line(kToday1222, "GENERAL", "5");
       }),
       kVantoleRan,
       {{1}, kLayoutNotUnderstood}},
      {"a Ctrl-Z as the last byte", with_log([] {
         return log_header() + tossing_line("12-21-26") + import_line("12-21-26", "GENERAL", "3") +
                tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "5") + "\x1A";
       }),
       kVantoleRan, kPellidorRan},
      {"CR-only line ends",
       with_log([] {
         std::string log = plain_log();
         std::erase(log, '\n');
         return log;
       }),
       {{1}, kNoStartingDate},
       {{1}, kNoStartingDate}},
      {"an empty log",
       with_log([] { return std::string(); }),
       {{1}, kNoStartingDate},
       {{1}, "Could Not get log file size"}},
      // The configuration.
      {"a configuration of four lines",
       with_config([] {
         return dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG"});
       }),
       {{1}, kUsage},
       kPellidorRan},
      {"an empty configuration",
       with_config([] { return std::string(); }),
       {{1}, kUsage},
       kPellidorRan},
      {"a configuration of empty lines",
       with_config([] { return dos_lines(std::vector<std::string>(10)); }),
       {{1}, kUsage},
       kPellidorRan},
      {"a configuration of lines of 4 MB",
       with_config([] {
         return dos_lines({megabytes(), megabytes(), megabytes(), "HALDO.LOG", "BLT1", "BLT2",
                           "BLT3", "ASCII", "NORMAL" + megabytes(), megabytes()});
       }),
       {{0}, "Unable to open"},
       kPellidorRan},
      {"a configuration of binary junk",
       with_config([] { return junk(4096, 3); }),
       {{1}, kUsage},
       kPellidorRan},
      {"a configuration of lines of 4 MB in UTF-8",
       with_config([] {
         return dos_lines({utf8_megabytes(), utf8_megabytes(), utf8_megabytes(), "HALDO.LOG",
                           "BLT1", "BLT2", "BLT3", "ASCII", "NORMAL" + utf8_megabytes(),
                           utf8_megabytes()});
       }),
       {{0}, "Unable to open"},
       kPellidorRan},
      {"a configuration of binary junk after a byte-order mark",
       with_config([] { return kByteOrderMark + junk(4096, 8); }),
       {{1}, kUsage},
       kPellidorRan},
      {"a configuration with binary names", with_config([] {
         return dos_lines({junk(100, 4), junk(100, 5), std::string("R\0me\xFF\x1B[2J", 9),
                           "HALDO.LOG", "BLT1", "BLT2", "BLT3", "ASCII", "NORMAL"});
       }),
       kVantoleRan, kPellidorRan},
      {"a configuration that is a directory",
       [](const fs::path& board) {
         fs::create_directory(board / "VANTOLE.CFG");
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       {{1}, kUsage},
       kPellidorRan},
      {"the configuration NUL",
       [](const fs::path& board) { write_bytes(board / "HALDO.LOG", plain_log()); },
       {{1}, kUsage},
       kPellidorRan,
       "HALDO.LOG",
       "NUL"},
      {"the configuration /dev/zero",
       [](const fs::path& board) { write_bytes(board / "HALDO.LOG", plain_log()); },
       {{1}, kUsage},
       kPellidorRan,
       "HALDO.LOG",
       "/dev/zero"},
      {"a command-line argument of 100,000 characters",
       with_config([] { return config_naming("HALDO.LOG"); }),
       {{1}, kUsage},
       {{1}, kCleanupUsage},
       std::string(100000, 'a'),
       std::string(100000, 'a')},
      // Paths of the log.
      {"a log that is a directory",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG", config_naming("HALDO.LOG"));
         fs::create_directory(board / "HALDO.LOG");
       },
       {{5}, termination(5)},
       {{1}, kCleanupUsage}},
      {"a log that is a FIFO reached through ..",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG", config_naming("SUB\\..\\HALDO.LOG"));
         fs::create_directory(board / "SUB");
         ASSERT_EQ(::mkfifo((board / "HALDO.LOG").c_str(), 0600), 0);
       },
       {{5}, termination(5)},
       {{1}, kCleanupUsage},
       "SUB\\..\\HALDO.LOG"},
      // The null device is the one device read: as an empty file.
      {"the log NUL",
       [](const fs::path& board) { write_bytes(board / "VANTOLE.CFG", config_naming("NUL")); },
       {{1}, "Error in NUL, starting date not found"},
       {{1}, "Could Not get log file size"},
       "NUL"},
      {"the log /dev/null",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG", config_naming("/dev/null"));
       },
       {{1}, "Error in /DEV/NULL, starting date not found"},
       {{1}, "Could Not get log file size"},
       "/dev/null"},
      {"the log /dev/zero",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG", config_naming("/dev/zero"));
       },
       {{5}, termination(5)},
       {{1}, kCleanupUsage},
       "/dev/zero"},
      {"a log path with a control byte",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG", config_naming("HAL\x01"
                                                          "DO.LOG"));
         write_bytes(board /
                         "HAL\x01"
                         "DO.LOG",
                     plain_log());
       },
       {{1},
        "Unable to locate HAL\x01"
        "DO.LOG"},
       {{1}, kCleanupUsage},
       "HAL\x01"
       "DO.LOG"},
      {"a log path with a NUL byte",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG", config_naming(std::string("HAL\0DO.LOG", 10)));
         write_bytes(board / "HAL", plain_log());
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       {{1}, std::string("Unable to locate HAL\0DO.LOG", 27)},
       kNotRun},
      {"a log path that climbs above the root",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG",
                     config_naming("\\..\\..\\..\\..\\..\\.." + board.string() + "\\HALDO.LOG"));
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       kVantoleRan, kPellidorRan},
      {"a bulletin path that climbs back to the log",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG",
                     dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG",
                                "SUB\\..\\HALDO.LOG", "BLT2", "BLT3", "ASCII", "NORMAL"}));
         fs::create_directory(board / "SUB");
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       {{1}, "HALDO.LOG would overwrite HALDO.LOG"},
       kPellidorRan},
      {"a bulletin path that is a directory",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG", config_naming("HALDO.LOG"));
         fs::create_directory(board / "BLT1");
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       {{1}, "Unable to open BLT1"},
       kPellidorRan},
      // The networks list.
      {"a networks list of binary junk",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG",
                     dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "ASCII", "NORMAL", "NETS.LST"}));
         write_bytes(board / "NETS.LST", junk(64 << 10, 7));
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       kVantoleRan, kPellidorRan},
      {"a networks list of lines of 4 MB and blocks without names",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG",
                     dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "ASCII", "NORMAL", "NETS.LST"}));
         write_bytes(board / "NETS.LST",
                     dos_lines({megabytes(), "IMPORT:" + megabytes(), "EXPORT:NETEXP", megabytes(),
                                megabytes(), "IMPORT:", "EXPORT:", "", "", "IMPORT:NETIMP2",
                                "EXPORT:NETEXP2", "Net", "", "G", "IMPORT:NETIMP3"}));
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       {{0}, "USE NO SPACES in IMPORT:/EXPORT: lines!"},
       kPellidorRan},
      {"a networks list of lines of 4 MB in UTF-8 after a byte-order mark",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG",
                     dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "ASCII", "NORMAL", "NETS.LST"}));
         write_bytes(
             board / "NETS.LST",
             kByteOrderMark +
                 dos_lines({utf8_megabytes(), "IMPORT:NETIMP", "EXPORT:NETEXP", utf8_megabytes(),
                            utf8_megabytes() + junk_without_end(4096, 9), "GENERAL"}));
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       kVantoleRan, kPellidorRan},
      {"a networks list that is a directory",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG",
                     dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "ASCII", "NORMAL", "NETS.LST"}));
         fs::create_directory(board / "NETS.LST");
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       {{0}, "Unable to open NETS.LST"},
       kPellidorRan},
      {"a network bulletin that climbs back to the log",
       [](const fs::path& board) {
         write_bytes(board / "VANTOLE.CFG",
                     dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "ASCII", "NORMAL", "NETS.LST"}));
         fs::create_directory(board / "SUB");
         write_bytes(board / "NETS.LST",
                     dos_lines({"IMPORT:SUB\\..\\HALDO.LOG", "EXPORT:NETEXP", "Net", "GENERAL"}));
         write_bytes(board / "HALDO.LOG", plain_log());
       },
       {{1}, "HALDO.LOG would overwrite HALDO.LOG"},
       kPellidorRan},
      {"negative counts whose month's sum overflows",
       with_log([] {
         std::string log = log_header() + tossing_line("12-21-26");
         for (int k = 0; k < 215; ++k)
           log += import_line("12-21-26", "GENERAL", "-9999999");
         return log + tossing_line(kToday1222) + import_line(kToday1222, "GENERAL", "1");
       }),
       {{215}, termination(215)},
       {{215}, termination(215)}},
  };
}

// A row in a test's name and trace: its words, not its bytes.
void PrintTo(const BadInput& input, std::ostream* out) {
  *out << input.what;
}

struct TimedRun {
  ProgramRun run;
  double seconds = 0;
};

TimedRun timed_run(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd) {
  RunOptions options;
  options.faketime = kToday;
  options.timeout_seconds = kSecondsBeforeKill;
  options.standard_error = StandardError::kCaptured;
  const auto start = std::chrono::steady_clock::now();
  TimedRun timed{run_program(program, args, cwd, options)};
  timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return timed;
}

// The run ended as `ending` says, in time, by itself, without a sanitizer
// report.
void expect_ending(const char* program, const TimedRun& timed, const Ending& ending,
                   const std::string& records) {
  SCOPED_TRACE(program);
  const ProgramRun& run = timed.run;
  std::cout << "[ bad input ] " << program << " ended with " << run.exit_code << " in "
            << timed.seconds << " s\n";
  EXPECT_FALSE(run.exit_code > 128 && run.exit_code <= 128 + 64)
      << "ended by signal " << run.exit_code - 128 << " (9: killed at its timeout)";
  EXPECT_NE(std::find(ending.codes.begin(), ending.codes.end(), run.exit_code), ending.codes.end())
      << "exit code " << run.exit_code << "\n"
      << records;
  EXPECT_LT(timed.seconds, kSecondsAllowed);
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
  if (run.exit_code != 0) {
    EXPECT_FALSE(records.empty()) << "no record";
  }
  if (!ending.record.empty()) {
    EXPECT_NE(records.find(ending.record), std::string::npos) << records;
  }
  if (run.exit_code == 0) {
    EXPECT_EQ(records.find("Termination Error"), std::string::npos) << records;
  }
}

// The lines from the first line of today on, as the log held them.
std::string today_lines(const std::string& log) {
  const size_t at = log.find("\n" + kToday1222 + " ");
  return at == std::string::npos ? std::string() : log.substr(at + 1);
}

class BadInputTable : public ::testing::TestWithParam<BadInput> {
 protected:
  void TearDown() override {
    for (const fs::path& dir : dirs) {
      std::error_code ignored;
      fs::permissions(dir, fs::perms::owner_all, ignored);
      fs::remove_all(dir, ignored);
    }
  }
  // A board of its own for each program, made by the row.
  fs::path board_for(const BadInput& input) {
    const Board board = make_board();
    dirs.push_back(board.dir);
    input.make(board.dir);
    return board.dir;
  }
  std::vector<fs::path> dirs;
};

// The board's log, or nothing when it is no regular file.
std::string log_on(const fs::path& board) {
  return fs::is_regular_file(board / "HALDO.LOG") ? read_bytes(board / "HALDO.LOG") : "";
}

TEST_P(BadInputTable, EndsAsDocumented) {
  const BadInput& input = GetParam();
  if (!input.vantole.codes.empty()) {
    const fs::path board = board_for(input);
    const std::string log_before = log_on(board);
    const TimedRun timed = timed_run("./vantole", {input.config_argument}, board);
    expect_ending("vantole", timed, input.vantole, read_bytes(board / "VANTOLE.ERR"));
    // Nothing here turns a month: the log stays as it was.
    EXPECT_TRUE(log_on(board) == log_before) << "vantole changed the log";
    // A run to its end wrote both bulletins whole.
    if (timed.run.exit_code == 0) {
      for (const char* bulletin : {"BLT1", "BLT2"}) {
        const std::string bytes = read_bytes(board / bulletin);
        EXPECT_TRUE(bytes.ends_with("\r\n")) << bulletin << " is not whole";
      }
    }
    EXPECT_FALSE(file_exists(board / "MAIL.$$$"));
  }
  if (!input.pellidor.codes.empty()) {
    const fs::path board = board_for(input);
    const std::string log_before = log_on(board);
    const TimedRun timed = timed_run(PELLIDOR_BINARY, {input.log_argument}, board);
    expect_ending("pellidor", timed, input.pellidor, read_bytes(board / "PELLIDOR.ERR"));
    EXPECT_FALSE(file_exists(board / "LOG.$$$"));
    const std::string after = log_on(board);
    if (timed.run.exit_code != 0 || input.log_after == LogAfter::kUnchanged) {
      EXPECT_TRUE(after == log_before) << "pellidor changed the log";
    }
    if (timed.run.exit_code == 0 && input.log_after == LogAfter::kTrimmed) {
      const std::string today = today_lines(log_before);
      ASSERT_FALSE(today.empty());
      EXPECT_TRUE(after != log_before) << "not trimmed";
      EXPECT_TRUE(after.size() >= today.size() &&
                  after.compare(after.size() - today.size(), today.size(), today) == 0)
          << "today's lines not kept";
    }
  }
}

// vantole counts a trimmed log as it counted the log before: its three
// bulletins come out the same, byte for byte, before and after pellidor's
// trim. For the rows on which both programs run to their end and pellidor
// trims.
class BadInputTrim : public BadInputTable {};

TEST_P(BadInputTrim, KeepsTheBulletins) {
  const BadInput& input = GetParam();
  const fs::path board = board_for(input);
  const auto bulletins = [&board] {
    return read_bytes(board / "BLT1") + '|' + read_bytes(board / "BLT2") + '|' +
           read_bytes(board / "BLT3");
  };
  ASSERT_EQ(timed_run("./vantole", {input.config_argument}, board).run.exit_code, 0);
  const std::string before = bulletins();
  const std::string log_before = log_on(board);
  ASSERT_EQ(timed_run(PELLIDOR_BINARY, {input.log_argument}, board).run.exit_code, 0);
  ASSERT_TRUE(log_on(board) != log_before) << "not trimmed";
  ASSERT_EQ(timed_run("./vantole", {input.config_argument}, board).run.exit_code, 0);
  EXPECT_TRUE(bulletins() == before) << "before the trim:\n"
                                     << before << "\nafter:\n"
                                     << bulletins();
}

std::vector<BadInput> trimmed_inputs() {
  std::vector<BadInput> rows;
  for (const BadInput& input : bad_inputs()) {
    if (input.vantole.codes == std::vector<int>{0} && input.pellidor.codes == std::vector<int>{0} &&
        input.log_after != LogAfter::kUnchanged)
      rows.push_back(input);
  }
  return rows;
}

std::string row_name(const ::testing::TestParamInfo<BadInput>& info) {
  std::string name;
  for (const char c : std::string(info.param.what))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTable, ::testing::ValuesIn(bad_inputs()), row_name);
INSTANTIATE_TEST_SUITE_P(Rows, BadInputTrim, ::testing::ValuesIn(trimmed_inputs()), row_name);

}  // namespace
