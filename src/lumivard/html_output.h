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

#include <string>
#include <vector>

#include "lumivard/bulletin.h"

std::string html_page(const std::vector<Bulletin>& bulletins);

// The classes of a run's <span>, "f10", "f14 b1 k"; empty for grey on
// black, which needs no span.
std::string css_classes(unsigned char attr);

// The page's title, code page 437 bytes.
std::string page_title(const std::vector<Bulletin>& bulletins);
