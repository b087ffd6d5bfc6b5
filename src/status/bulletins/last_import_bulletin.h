// The Last-import bulletin: when mail last arrived today and how much, with
// the totals of the log period, framed like the other bulletins. In ASCII:
//
//         =========================(Lighthouse Cove)=========================
//                The Last MetroNet Import Mail was 12-21-95 at 06:10p
//                    Total Messages Imported in 3 conferences: 42
//           Total Messages 12-01-95 through 12-21-95 in 7 conferences: 807
//         =(Vantole v3-B)====================================================
#pragma once

#include <span>
#include <string_view>

#include "platform/text_file.h"
#include "status/bulletins/style.h"
#include "status/log/conference_table.h"

struct LastImportText {
  std::string_view system_name;
  std::string_view network_name;
  std::string_view last_import_date;  // the date and time of the last import of today
  std::string_view last_import_time;
  std::string_view log_start_date;
  std::string_view period_end;  // the log's last date
};

// Writes the bulletin's five lines to `out` for the Import pass's `entries`.
void write_last_import_bulletin(TextWriter& out, const BulletinStyle& style,
                                std::span<const ConferenceCounts> entries,
                                const LastImportText& text);
