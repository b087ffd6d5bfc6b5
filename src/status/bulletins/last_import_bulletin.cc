#include "status/bulletins/last_import_bulletin.h"

#include <string>

#include "common/dates.h"
#include "status/bulletins/table_layout.h"

namespace {

using enum ColourSlot;

// The width is the measured month totals text and five columns more.
constexpr int kExtraWidth = 5;
// The month totals line starts with two spaces; the credit line's rule run
// before its parenthesis is one shorter.
constexpr std::string_view kTotalsLeadIn = "  ";
constexpr int kCreditOffset = static_cast<int>(kTotalsLeadIn.size()) - 1;

// The bulletin's width is measured on the month totals text of a table
// bulletin, through the log's last date and with the total written without
// separators, not on the month line this bulletin shows (which ends at the
// last import and groups the total).
size_t measured_month_totals(const LastImportText& text, std::string_view conference_count,
                             int32_t total) {
  const std::string plain_total = std::to_string(total);
  return visible_length({{{}, "Total Messages "},
                         {{}, text.log_start_date},
                         {{}, " through "},
                         {{}, text.period_end},
                         {{}, " in "},
                         {{}, conference_count},
                         {{}, " conferences: "},
                         {{}, plain_total}});
}

// The heading is measured with the log's last date where it shows the date
// of the last import; both have eight characters.
size_t measured_heading(const LastImportText& text) {
  return visible_length({{{}, "The Last "},
                         {{}, text.network_name},
                         {{}, " Import Mail was "},
                         {{}, text.period_end},
                         {{}, " at "},
                         {{}, text.last_import_time}});
}

// The today line is centred as if it showed the table's conference count,
// while it shows the number of conferences with mail today.
size_t measured_today_line(std::string_view conference_count, std::string_view today_sum_text) {
  return visible_length({{{}, "Total Messages Imported in "},
                         {{}, conference_count},
                         {{}, " conferences: "},
                         {{}, today_sum_text}});
}

}  // namespace

void write_last_import_bulletin(TextWriter& out, const BulletinStyle& style,
                                std::span<const ConferenceCounts> entries,
                                const LastImportText& text) {
  const int32_t month_total = month_sum(entries);
  const std::string month_sum_text = group_thousands(month_total);
  const std::string conference_count = std::to_string(entries.size());
  const TodaySum today = today_sum(entries);
  const std::string today_sum_text = group_thousands(today.total);
  const std::string active = std::to_string(today.active_conferences);

  const int width =
      static_cast<int>(measured_month_totals(text, conference_count, month_total)) + kExtraWidth;
  const std::string_view margin = spaces(centring_indent(kFullRuleWidth, width));
  const int heading_indent = centring_indent(width, measured_heading(text));
  const int today_indent =
      centring_indent(width, measured_today_line(conference_count, today_sum_text));

  write_text(out, margin);
  write_system_name_rule(out, style, width, text.system_name);
  write_texts(out, margin, style.colour[White], spaces(heading_indent));
  write_pieces_line(out, {{{}, "The Last "},
                          {{}, text.network_name},
                          {{}, " Import Mail was "},
                          {style.colour[Yellow], text.last_import_date},
                          {style.colour[White], " at "},
                          {style.colour[Cyan], text.last_import_time}});
  write_texts(out, margin, style.colour[Magenta], spaces(today_indent));
  write_pieces_line(out, {{{}, "Total Messages Imported in "},
                          {style.colour[Red], active},
                          {style.colour[Magenta], " conferences: "},
                          {style.colour[Green], today_sum_text}});
  write_texts(out, margin, style.colour[White], kTotalsLeadIn);
  write_pieces_line(out, {{{}, "Total Messages "},
                          {style.colour[Yellow], text.log_start_date},
                          {style.colour[White], " through "},
                          {style.colour[Yellow], text.last_import_date},
                          {style.colour[White], " in "},
                          {style.colour[Cyan], conference_count},
                          {style.colour[White], " conferences: "},
                          {style.colour[Red], month_sum_text}});
  write_text(out, margin);
  write_credit_line(out, style, width, kCreditOffset);
}
