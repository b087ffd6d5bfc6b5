// The bulletins as one self-contained web page that a board's web site can
// serve as it is: no script, no file beside it. Each bulletin is a <pre>
// block in the page's order, its cells as text in runs of one attribute;
// a run of any attribute but grey on black is a <span> whose classes name
// its colours: f0-f15 the foreground, b1-b7 the background, k blink (the
// text blinks, the background stays; not for readers who ask for reduced
// motion). The 16 PC colours are the page's own CSS, code page 437 is
// mapped to Unicode, and the font stack lists monospace fonts that have
// the box characters, so rules and boxes line up. A monthly totals file
// gets its SVG chart above its text. The title is the heading of the one
// bulletin, or, with several, the system name of the first that names one.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumivard/bulletin.h"

std::string html_page(const std::vector<Bulletin>& bulletins);

// The page in the pieces that the viewer writes as it reads, one row at a
// time. Text is code page 437 bytes.
void append_page_start(std::string& out, std::string_view title);
// <section> and the start of its <pre>: a bulletin's `heading` is the
// block's label; a file that is no bulletin (`text_file`) gets its name as
// a visible heading too. A totals file's months get their chart above it.
void append_section_start(std::string& out, int number, std::string_view heading, bool text_file,
                          const std::vector<MonthTotals>& months);
// One row of the block; rows after the first begin with their line end.
void append_html_row(std::string& out, std::span<const ScreenCell> cells, bool first);
void append_section_end(std::string& out);
void append_page_end(std::string& out);

// The board's history above the current bulletins: its monthly totals
// (their sections), then the archived months, each a <details> element
// that opens the month's bulletins, their sections, on the same page.
void append_history_start(std::string& out);
void append_archives_start(std::string& out);
// `month` MM-YY, named in words; empty: the archive's file name instead.
void append_month_start(std::string& out, std::string_view month, std::string_view archive);
void append_month_end(std::string& out);
void append_history_end(std::string& out);

// The classes of a run's <span>, "f10", "f14 b1 k"; empty for grey on
// black, which needs no span.
std::string css_classes(unsigned char attr);

// The page's title, code page 437 bytes.
std::string page_title(const std::vector<Bulletin>& bulletins);
