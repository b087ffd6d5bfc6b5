#include "common/mail_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

using namespace std::string_literals;

namespace {

constexpr int kColumn = 19;  // the text column of the standard layout

struct AreaCase {
  std::string line;
  bool dated;
  std::string import_name;  // empty: not an import area line
  int32_t import_count;
  std::string export_name;  // empty: not an export area line
  int32_t export_count;
};

TEST(MailLogTest, ImportAndExportAreaLines) {
  const AreaCase cases[] = {
      {"01-05-94 13:07:55 Area GENERAL ... 12 messages", true, "GENERAL", 12, "", 0},
      {"01-05-94 13:09:02 Area GENERAL: 7 message(s)", true, "", 0, "GENERAL", 7},
      // The count text is cut to 8 characters: "BETA ..." is no number.
      {"01-05-94 13:07:55 Area ALPHA ... BETA ... 3 messages", true, "ALPHA", 0, "", 0},
      {"01-05-94 13:07:55 Area GENERAL ... 1,234 messages", true, "GENERAL", 0, "", 0},
      // No " message": the conference counts, with 0.
      {"01-05-94 13:07:55 Area GENERAL ... 5", true, "GENERAL", 0, "", 0},
      // Not a dated line, still an area line by its text column.
      {"01-05/94 13:07:55 Area GENERAL ... 12 messages", false, "GENERAL", 12, "", 0},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(is_dated_line(c.line), c.dated);
    AreaLine import = parse_import_area_line(c.line, kColumn);
    EXPECT_EQ(import.name, c.import_name);
    if (!c.import_name.empty()) {
      EXPECT_EQ(import.count, c.import_count);
    }
    AreaLine exported = parse_export_area_line(c.line, kColumn);
    EXPECT_EQ(exported.name, c.export_name);
    if (!c.export_name.empty()) {
      EXPECT_EQ(exported.count, c.export_count);
    }
  }
}

TEST(MailLogTest, AreaLineCornerCases) {
  struct Case {
    std::string text;  // from the text column on
    std::string import_name;
    int32_t import_count;
    std::string export_name;
    int32_t export_count;
  } cases[] = {
      {"Area Chat Room ... 3 messages", "Chat Room", 3, "", 0},  // names may hold spaces
      {"Area X ... 1 message", "X", 1, "", 0},
      {"Area X ... 4 message(s) and more", "X", 4, "", 0},
      {"Area X ...   12 messages", "X", 12, "", 0},  // leading spaces are skipped
      {"Area X ... 12  messages", "X", 0, "", 0},    // a trailing space is no number
      {"Area X ... -3 messages", "X", -3, "", 0},    // signed
      {"Area X ... +3 messages", "X", 3, "", 0},
      {"Area X ... 123456789 messages", "X", 12345678, "", 0},  // cut to 8 characters
      {"Area X ... lots messages", "X", 0, "", 0},
      {"Area X ... 12messages", "X", 0, "", 0},
      {"Area X ...  message", "X", 0, "", 0},  // the count needs a character
      // A separator right after "Area " gives no name; the next one does.
      {"Area  ... X ... 3 messages", " ... X", 3, "", 0},
      {"Area  ... 3 messages", "", 0, "", 0},
      {"Area X ... ", "X", 0, "", 0},
      {"Area X ...", "", 0, "", 0},  // the separator ends in a space
      {"Area  ... ", "", 0, "", 0},
      {"Area GEN:ERAL ... 2 messages", "GEN:ERAL", 2, "GEN", 0},
      {"Area A: B ... 2 messages", "A: B", 2, "A", 0},
      {"Area A ... B: 5 messages", "A", 0, "A ... B", 5},
      {"Area X:7 messages", "", 0, "X", 0},  // the character after the colon is skipped
      {"Area X:  7 messages", "", 0, "X", 7},
      {"Area X:", "", 0, "X", 0},
      {"Area :: 5 messages", "", 0, ":", 5},
      {"Area X", "", 0, "", 0},
      {"Area", "", 0, "", 0},
      {"area X ... 3 messages", "", 0, "", 0},  // case matters
      {"AreaX ... 3 messages", "", 0, "", 0},
      {" Area X ... 3 messages", "", 0, "", 0},  // not at the text column
  };
  for (const Case& c : cases) {
    const std::string line = "01-05-94 13:07:55 " + c.text;
    SCOPED_TRACE(line);
    AreaLine import = parse_import_area_line(line, kColumn);
    EXPECT_EQ(import.name, c.import_name);
    if (!c.import_name.empty()) {
      EXPECT_EQ(import.count, c.import_count);
    }
    AreaLine exported = parse_export_area_line(line, kColumn);
    EXPECT_EQ(exported.name, c.export_name);
    if (!c.export_name.empty()) {
      EXPECT_EQ(exported.count, c.export_count);
    }
  }
}

TEST(MailLogTest, NamesAreCutTo24Characters) {
  const std::string name24 = "ABCDEFGHIJKLMNOPQRSTUVWX";
  const std::string name30 = name24 + "YZ1234";
  // The names are views into the lines: the lines outlive them.
  const std::string line_a = "01-05-94 13:07:55 Area " + name24 + " ... 2 messages";
  const std::string line_b = "01-05-94 13:07:55 Area " + name30 + " ... 5 messages";
  const std::string line_c = "01-05-94 13:07:55 Area " + name30 + ": 6 messages";
  AreaLine a = parse_import_area_line(line_a, 19);
  EXPECT_EQ(a.name, name24);
  EXPECT_EQ(a.count, 2);
  AreaLine b = parse_import_area_line(line_b, 19);
  EXPECT_EQ(b.name, name24);
  EXPECT_EQ(b.count, 5);  // the count is still found after the whole name
  AreaLine c = parse_export_area_line(line_c, 19);
  EXPECT_EQ(c.name, name24);
  EXPECT_EQ(c.count, 6);
}

TEST(MailLogTest, OtherTextColumns) {
  // A shorter time field moves the text column; "Area " must stand exactly there.
  const std::string line = "01-05-94 13:07 Area GENERAL ... 9 messages";
  EXPECT_EQ(log_text_column(line), 16);
  EXPECT_EQ(parse_import_area_line(line, 16).count, 9);
  EXPECT_TRUE(parse_import_area_line(line, 19).name.empty());
  EXPECT_TRUE(parse_import_area_line(line, 0).name.empty());  // no text column
  EXPECT_TRUE(parse_import_area_line(line, 200).name.empty());
  EXPECT_TRUE(parse_import_area_line("Area X ... 1 message", 0).name.empty());
  EXPECT_EQ(parse_import_area_line("Area X ... 1 message", 1).name, "X");
}

TEST(MailLogTest, DatedLines) {
  EXPECT_TRUE(is_dated_line("01-05-94"));
  EXPECT_TRUE(is_dated_line("xx-xx-"));  // only columns 3 and 6 are looked at
  EXPECT_FALSE(is_dated_line("01-05"));
  EXPECT_FALSE(is_dated_line("01/05-94 13:07:55"));
  EXPECT_FALSE(is_dated_line(""));
  EXPECT_EQ(line_date("01-05-94 13:07:55 Area"), "01-05-94");
  EXPECT_EQ(line_date("01-05"), "01-05");
}

TEST(MailLogTest, FirstLineLayouts) {
  struct Case {
    std::string line;
    std::string date;
    std::string time;
    int column;
  } cases[] = {
      {"01-05-94 13:07:55 Tossing mail", "01-05-94", "13:07:55", 19},
      {"01-05-94 13:07 Area X", "01-05-94", "13:07", 16},
      {"01-05-94 3:07:55 Tossing mail", "01-05-94", "3:07:55", 18},
      {"01-05-94 13:07:55.42 Tossing mail", "01-05-94", "13:07:55.42", 22},
      {"01-05-94\t13:07:55 Tossing mail", "01-05-94", "13:07:55", 19},  // a tab after the date
      {"01-05-94 1:2 X", "01-05-94", "1:2", 14},
      {"01-05-94  13:07:55 X", "01-05-94", "", 11},  // a space in column 10
      {"01-05-94 13:07:55 ", "01-05-94", "13:07:55", 19},
      {"01-05-9 13:07:55 X", "01-05-9 ", "3:07:55", 18},  // the date is columns 1-8
      // No space at or after column 10: no text column, no time field.
      {"01-05-94 13:07:55", "01-05-94", "", 0},
      {"01-05-94 Tossing", "01-05-94", "", 0},
      {"01-05-94", "01-05-94", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(log_text_column(c.line), c.column);
    const FirstLineLayout layout = first_line_layout(c.line);
    EXPECT_EQ(layout.date, c.date);
    EXPECT_EQ(layout.time, c.time);
    EXPECT_EQ(layout.text_column, c.column);
    if (c.column == 0)
      continue;
    // A summary line in this layout has "Area " at the text column, reads
    // back there, and, read as a log's first dated line, gives the same text
    // column.
    const std::string import = import_summary_line(layout.date, layout.time, "Hard Ware", 12);
    const std::string exported = export_summary_line(layout.date, layout.time, "Hard Ware", -3);
    for (const std::string& summary : {import, exported}) {
      SCOPED_TRACE(summary);
      EXPECT_EQ(summary.substr(static_cast<size_t>(c.column) - 1, 5), "Area ");
      EXPECT_EQ(log_text_column(summary), c.column);
    }
    const AreaLine import_read = parse_import_area_line(import, c.column);
    EXPECT_EQ(import_read.name, "Hard Ware");
    EXPECT_EQ(import_read.count, 12);
    const AreaLine export_read = parse_export_area_line(exported, c.column);
    EXPECT_EQ(export_read.name, "Hard Ware");
    EXPECT_EQ(export_read.count, -3);
  }
}

TEST(MailLogTest, DecimalValue) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {
      {"12", 12},        {"  12", 12},
      {"-5", -5},        {"+5", 5},
      {"", 0},           {"   ", 0},
      {"12 ", 0},        {"1,234", 0},
      {"1.5", 0},        {"-", 0},
      {"+-5", 0},        {"--5", 0},
      {"0x10", 0},       {"2147483647", 2147483647},
      {"2147483648", 0}, {"-2147483648", INT32_MIN},
      {"007", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decimal_value(c.text), c.value);
  }
}

TEST(MailLogTest, HeaderBlockAndMarkers) {
  ASSERT_EQ(kLogHeaderLine.size(), 79u);
  EXPECT_EQ(kLogHeaderLine,
            std::string(30, '\xC4') + "[ HALDO LOG FILE ]" + std::string(31, '\xC4'));
  EXPECT_EQ(kLogRuleLine, std::string(79, '\xC4'));
  EXPECT_EQ(kEndOfImportMarker.size(), 40u);
  EXPECT_EQ(kEndOfExportMarker.size(), 40u);
  EXPECT_EQ(kEndOfExportMarkerAtEndOfFile, "*********"s + " End Of New Export Data " + "********");
  EXPECT_EQ(kEndOfExportMarkerAtEndOfFile.size(), 41u);
  EXPECT_EQ(kEndOfImportMarker, "******** End Of New Import Data ********");
  EXPECT_EQ(kEndOfFileNotice,
            "**** Pellidor found End-Of-File before current date or rollover ****");
  // The markers and the header block are never area lines.
  for (std::string_view line :
       {kLogHeaderLine, kLogRuleLine, kEndOfImportMarker, kEndOfExportMarker,
        kEndOfExportMarkerAtEndOfFile, kEndOfFileNotice}) {
    EXPECT_FALSE(is_dated_line(line));
    EXPECT_TRUE(parse_import_area_line(line, 19).name.empty());
    EXPECT_TRUE(parse_export_area_line(line, 19).name.empty());
  }
}

TEST(MailLogTest, SummaryLinesReadBackAsAreaLines) {
  const std::string import = import_summary_line("08-14-95", "23:59:10", "alpha", 2);
  EXPECT_EQ(import, "08-14-95 23:59:10 Area alpha ... 2 message(s)");
  const std::string exported = export_summary_line("08-14-95", "23:59:10", "GENERAL", 0);
  EXPECT_EQ(exported, "08-14-95 23:59:10 Area GENERAL: 0 message(s)");
  EXPECT_EQ(export_summary_line("08-14-95", "23:59:10", "X", -7),
            "08-14-95 23:59:10 Area X: -7 message(s)");

  const int column = log_text_column(import);
  EXPECT_EQ(column, 19);
  AreaLine a = parse_import_area_line(import, column);
  EXPECT_EQ(a.name, "alpha");
  EXPECT_EQ(a.count, 2);
  const std::string line_b = export_summary_line("08-14-95", "23:59:10", "B B", 12345678);
  AreaLine b = parse_export_area_line(line_b, column);
  EXPECT_EQ(b.name, "B B");
  EXPECT_EQ(b.count, 12345678);
}

// The starting date: the first dated line, which must not be the last line;
// every line up to it is counted.
TEST(MailLogTest, FindsTheStartingDate) {
  const struct {
    std::string bytes;
    bool found;
    int32_t lines_read;
    std::string line;
  } cases[] = {
      {"Tosser started\r\n01-05-94 13:07:40 Tossing\r\nmore\r\n", true, 2,
       "01-05-94 13:07:40 Tossing"},
      {"01-05-94 13:07:40 Tossing\r\n01-05-94 13:07:41 x\r\n", true, 1,
       "01-05-94 13:07:40 Tossing"},
      {"no date\r\n01-05-94 13:07:40 only at the end\r\n", false, 2, ""},
      {"no date\r\nat all\r\n", false, 2, ""},
      {"", false, 0, ""},
      {std::string(5000, 'x') + "\r\n01-05-94 " + std::string(300, 'y') + "\r\nz\r\n", true, 2,
       "01-05-94 " + std::string(191, 'y')},
  };
  const std::string path = ::testing::TempDir() + "/starting-date.log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 30));
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes; }
    LineReader log;
    ASSERT_TRUE(open_reader(log, path).ok());
    std::string_view line;
    int32_t lines_read = 0;
    EXPECT_EQ(find_starting_date(log, line, lines_read), c.found);
    EXPECT_EQ(lines_read, c.lines_read);
    if (c.found) {
      EXPECT_EQ(line, c.line);
    }
  }
}

}  // namespace
