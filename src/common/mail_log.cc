#include "common/mail_log.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "platform/user_break.h"

namespace {

constexpr size_t kNameLength = 24;
constexpr size_t kCountTextLength = 8;
constexpr char kBoxLine = '\xC4';

// The words the parsers look for, as arrays so that their lengths are known
// where they are compared: the compares then become a few instructions, which
// matters as every line of the log is parsed.
constexpr char kAreaWord[] = "Area ";
constexpr char kImportSeparator[] = " ... ";
constexpr char kExportSeparator[] = ":";
constexpr char kMessageWord[] = " message";

template <size_t N>
constexpr size_t length_of(const char (&)[N]) {
  return N - 1;
}

constexpr size_t kHeaderLineLength = 79;
constexpr std::string_view kHeaderTitle = "[ HALDO LOG FILE ]";
constexpr size_t kHeaderLeadingLines = 30;

constexpr std::array<char, kHeaderLineLength> make_header_line() {
  std::array<char, kHeaderLineLength> bytes{};
  for (char& c : bytes)
    c = kBoxLine;
  for (size_t i = 0; i < kHeaderTitle.size(); ++i)
    bytes[kHeaderLeadingLines + i] = kHeaderTitle[i];
  return bytes;
}

constexpr std::array<char, kHeaderLineLength> make_rule_line() {
  std::array<char, kHeaderLineLength> bytes{};
  for (char& c : bytes)
    c = kBoxLine;
  return bytes;
}

constexpr std::array<char, kHeaderLineLength> kHeaderBytes = make_header_line();
constexpr std::array<char, kHeaderLineLength> kRuleBytes = make_rule_line();

// The high bit of each byte of `word` that equals `c`, and perhaps of a
// byte just after one (the borrow of the subtraction): every byte equal to
// `c` is marked.
static_assert(std::endian::native == std::endian::little, "byte places count from the low end");
inline uint64_t byte_places(uint64_t word, char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & (kOnes << 7);
}

// True when `needle` stands at `at` in `line`.
template <size_t N>
bool stands_at(std::string_view line, size_t at, const char (&needle)[N]) {
  constexpr size_t length = N - 1;
  return at <= line.size() && line.size() - at >= length &&
         std::memcmp(line.data() + at, needle, length) == 0;
}

// The first `needle` that begins at or after `from`. Lines are at most 200
// characters and the needles are near, so a word-wide loop beats a library
// search. Log lines hold many spaces and the longer needles begin with one,
// so the loop looks for the needle's second character first.
template <size_t N>
size_t find_from(std::string_view line, const char (&needle)[N], size_t from) {
  constexpr size_t length = N - 1;
  if constexpr (length == 1) {
    return line.find(needle[0], from);
  } else {
    // Eight bytes at a time: the places of the needle's second character,
    // each then checked whole. A false place (the mask may mark a byte
    // after a true one) only costs its check.
    const char* data = line.data();
    const size_t size = line.size();
    size_t second = from + 1;
    for (; second + 8 <= size; second += 8) {
      uint64_t word;
      std::memcpy(&word, data + second, sizeof word);
      for (uint64_t mask = byte_places(word, needle[1]); mask != 0; mask &= mask - 1) {
        const size_t at = second + static_cast<size_t>(std::countr_zero(mask)) / 8 - 1;
        if (stands_at(line, at, needle))
          return at;
      }
    }
    for (; second < size; ++second) {
      if (data[second] == needle[1] && stands_at(line, second - 1, needle))
        return second - 1;
    }
    return std::string_view::npos;
  }
}

// The name and count of an area line whose "Area " stands at 0-based `area`.
// The name runs from after "Area " to the first `separator` that leaves it at
// least one character; the count text starts `count_offset` characters after
// the separator's first character and runs to the first " message" that
// leaves it at least one character.
template <size_t N>
AreaLine parse_area_line(std::string_view line, int text_column, const char (&separator)[N],
                         size_t count_offset) {
  AreaLine result;
  if (text_column < 1)
    return result;
  const size_t area = static_cast<size_t>(text_column) - 1;
  if (!stands_at(line, area, kAreaWord))
    return result;
  const size_t name_start = area + length_of(kAreaWord);
  const size_t separator_at = find_from(line, separator, name_start + 1);
  if (separator_at == std::string_view::npos)
    return result;
  result.name = line.substr(name_start, separator_at - name_start).substr(0, kNameLength);

  const size_t count_start = separator_at + count_offset;
  std::string_view count_text;
  if (count_start < line.size()) {
    const size_t message_at = find_from(line, kMessageWord, count_start + 1);
    if (message_at != std::string_view::npos) {
      count_text = line.substr(count_start, message_at - count_start).substr(0, kCountTextLength);
    }
  }
  result.count = decimal_value(count_text);
  return result;
}

}  // namespace

const std::string_view kLogHeaderLine(kHeaderBytes.data(), kHeaderBytes.size());
const std::string_view kLogRuleLine(kRuleBytes.data(), kRuleBytes.size());
const std::string_view kEndOfImportMarker = "******** End Of New Import Data ********";
const std::string_view kEndOfExportMarker = "******** End Of New Export Data ********";
const std::string_view kEndOfExportMarkerAtEndOfFile = "********* End Of New Export Data ********";
const std::string_view kEndOfFileNotice =
    "**** Pellidor found End-Of-File before current date or rollover ****";

void write_log_header(TextWriter& out) {
  write_line(out, kLogHeaderLine);
  write_line(out);
  write_line(out, kLogRuleLine);
}

bool find_starting_date(LineReader& log, std::string_view& line, int32_t& lines_read) {
  limit_line_length(log, kLineBufferSize);
  bool found = false;
  while (!found && read_line(log, line)) {
    ++lines_read;
    check_user_break();
    found = is_dated_line(line);
  }
  return found && !at_end(log);
}

bool is_dated_line(std::string_view line) {
  return line.size() >= 6 && line[2] == '-' && line[5] == '-';
}

std::string_view line_date(std::string_view line) {
  return line.substr(0, 8);
}

int log_text_column(std::string_view first_dated_line) {
  constexpr size_t kSearchFrom = 9;  // column 10
  if (first_dated_line.size() <= kSearchFrom)
    return 0;
  const size_t space = first_dated_line.find(' ', kSearchFrom);
  if (space == std::string_view::npos)
    return 0;
  return static_cast<int>(space) + 2;  // 0-based index to 1-based column, plus one
}

FirstLineLayout first_line_layout(std::string_view first_dated_line) {
  constexpr size_t kTimeFrom = 9;  // column 10
  FirstLineLayout layout;
  layout.date = line_date(first_dated_line);
  layout.text_column = log_text_column(first_dated_line);
  if (layout.text_column != 0) {
    // The space before the text column is at 0-based text_column - 2.
    const size_t space = static_cast<size_t>(layout.text_column) - 2;
    layout.time = first_dated_line.substr(kTimeFrom, space - kTimeFrom);
  }
  return layout;
}

int32_t decimal_value(std::string_view text) {
  // The common count: one to nine digits and nothing else.
  if (!text.empty() && text.size() <= 9) {
    int32_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value * 10 + (text[i] - '0');
    if (i == text.size())
      return value;
  }
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return 0;
  text.remove_prefix(first);
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
      return 0;
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end)
    return 0;
  return value;
}

std::string_view direction_text(Direction direction) {
  return direction == Direction::kImport ? "Import" : "Export";
}

AreaLine parse_area_line(Direction direction, std::string_view line, int text_column) {
  return direction == Direction::kImport ? parse_import_area_line(line, text_column)
                                         : parse_export_area_line(line, text_column);
}

bool has_area_word(std::string_view line, int text_column) {
  return text_column >= 1 && stands_at(line, static_cast<size_t>(text_column) - 1, kAreaWord);
}

AreaLine parse_import_area_line(std::string_view line, int text_column) {
  return parse_area_line(line, text_column, kImportSeparator, length_of(kImportSeparator));
}

AreaLine parse_export_area_line(std::string_view line, int text_column) {
  // The colon and the one character after it (a space) come before the count.
  return parse_area_line(line, text_column, kExportSeparator, length_of(kExportSeparator) + 1);
}

namespace {

std::string summary_line(std::string_view date, std::string_view time, std::string_view name,
                         std::string_view separator, int32_t total) {
  std::string line;
  line.reserve(64);
  line += date;
  line += ' ';
  line += time;
  line += " Area ";
  line += name;
  line += separator;
  line += std::to_string(total);
  line += " message(s)";
  return line;
}

}  // namespace

std::string import_summary_line(std::string_view date, std::string_view time, std::string_view name,
                                int32_t total) {
  return summary_line(date, time, name, " ... ", total);
}

std::string export_summary_line(std::string_view date, std::string_view time, std::string_view name,
                                int32_t total) {
  return summary_line(date, time, name, ": ", total);
}
