// mklog: writes a mail log as the mail tosser appends it, for the demo board,
// the tests and the benchmarks.
//
// Every day has a number of mail runs. A run is an import pass ("Tossing
// mail", the packets, one import area line per conference that got mail) and
// an export pass ("Scanning mail", one export area line per conference with
// local mail), with the tosser's other lines between them and an empty line
// after the run. Every line ends in CR LF.
//
// The output depends only on the options: the random numbers come from our
// own splitmix64 generator and our own range reduction, so every compiler and
// library gives the same bytes for the same seed.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kMaxConferences = 5000;
constexpr int kMaxRunsPerDay = 1000;
constexpr int kLastSecond = 24 * 60 * 60 - 1;
constexpr uint32_t kChanceScale = 1 << 16;  // probabilities in 1/65536

constexpr std::string_view kUsage =
    "Usage: mklog [options]\n"
    "Writes a mail log (CR LF lines) as the mail tosser appends it: per day\n"
    "several mail runs, each with import area lines and export area lines.\n"
    "The same options and seed always give the same bytes.\n"
    "\n"
    "  --from MM-DD-YY     first day (default 01-01-94; YY means 20YY)\n"
    "  --to MM-DD-YY       last day, inclusive (default: the --from day)\n"
    "  --until HH:MM       the last day's lines end at this time (default: the\n"
    "                      whole day)\n"
    "  --conferences N     distinct conference names, 1 to 5000 (default 40)\n"
    "  --runs-per-day N    mail runs per day, 1 to 1000 (default 6)\n"
    "  --size BYTES        stop at the end of the line that reaches BYTES;\n"
    "                      replaces --to: the days run from --from to the end\n"
    "                      of its month and start again at --from, so every\n"
    "                      line stays in the month of --from\n"
    "  --seed N            seed of the random numbers (default 1)\n"
    "  --output PATH       file to write (default: standard output)\n"
    "  --help              show this text\n";

// ---- Random numbers ----

struct Random {
  uint64_t state = 0;
};

uint64_t next(Random& random) {
  uint64_t z = (random.state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A number in 0..n-1 (n > 0), without bias: draws below 2^64 mod n are
// thrown away, so every remainder is equally likely.
uint64_t below(Random& random, uint64_t n) {
  uint64_t threshold = (0 - n) % n;
  for (;;) {
    uint64_t x = next(random);
    if (x >= threshold)
      return x % n;
  }
}

// An independent stream for one purpose and one index.
Random stream(uint64_t seed, uint64_t purpose, uint64_t index) {
  Random mix{seed};
  mix.state = next(mix) ^ (purpose * 0xd6e8feb86659fd93ULL);
  mix.state = next(mix) ^ (index * 0xa0761d6478bd642fULL);
  return Random{next(mix)};
}

// ---- Dates ----

struct Date {
  int year = 2094;
  int month = 1;
  int day = 1;
};

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool before(const Date& a, const Date& b) {
  if (a.year != b.year)
    return a.year < b.year;
  if (a.month != b.month)
    return a.month < b.month;
  return a.day < b.day;
}

void next_day(Date& date) {
  if (date.day < days_in_month(date.year, date.month)) {
    ++date.day;
    return;
  }
  date.day = 1;
  if (++date.month > 12) {
    date.month = 1;
    ++date.year;
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// "MM-DD-YY" with a valid month and day; YY is the year 20YY.
bool parse_date(std::string_view text, Date& date) {
  if (text.size() != 8 || text[2] != '-' || text[5] != '-')
    return false;
  static constexpr size_t kDigitAt[] = {0, 1, 3, 4, 6, 7};
  for (size_t at : kDigitAt) {
    if (!is_digit(text[at]))
      return false;
  }
  auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  Date parsed{2000 + two(6), two(0), two(3)};
  if (parsed.month < 1 || parsed.month > 12)
    return false;
  if (parsed.day < 1 || parsed.day > days_in_month(parsed.year, parsed.month))
    return false;
  date = parsed;
  return true;
}

bool parse_number(std::string_view text, uint64_t max, uint64_t& value) {
  if (text.empty())
    return false;
  uint64_t result = 0;
  for (char c : text) {
    if (!is_digit(c))
      return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (result > (max - digit) / 10)
      return false;
    result = result * 10 + digit;
  }
  value = result;
  return true;
}

// ---- Options ----

struct Options {
  Date from;
  Date to;
  bool to_given = false;
  int conferences = 40;
  int runs_per_day = 6;
  uint64_t size = 0;  // 0: no size limit
  uint64_t seed = 1;
  int until = -1;      // seconds since midnight: the last day ends then; -1: at midnight
  std::string output;  // empty: standard output
  bool help = false;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, "mklog: %s\nTry 'mklog --help'.\n", message.c_str());
  return 2;
}

// Fills `options` from the command line; returns 0 or the exit code of a
// usage error (the message is written).
int parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    bool have_value = false;
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      have_value = true;
    }
    bool known = name == "--from" || name == "--to" || name == "--conferences" ||
                 name == "--runs-per-day" || name == "--size" || name == "--seed" ||
                 name == "--output" || name == "--until";
    if (!known)
      return usage_error("unknown option " + std::string(arg));
    if (!have_value) {
      if (i + 1 >= argc)
        return usage_error(std::string(name) + " needs a value");
      value = argv[++i];
    }
    uint64_t number = 0;
    if (name == "--from" || name == "--to") {
      Date& date = name == "--from" ? options.from : options.to;
      if (!parse_date(value, date)) {
        return usage_error(std::string(name) + " wants a valid date MM-DD-YY, not '" +
                           std::string(value) + "'");
      }
      if (name == "--to")
        options.to_given = true;
    } else if (name == "--conferences") {
      if (!parse_number(value, kMaxConferences, number) || number == 0) {
        return usage_error("--conferences wants a number from 1 to 5000");
      }
      options.conferences = static_cast<int>(number);
    } else if (name == "--runs-per-day") {
      if (!parse_number(value, kMaxRunsPerDay, number) || number == 0) {
        return usage_error("--runs-per-day wants a number from 1 to 1000");
      }
      options.runs_per_day = static_cast<int>(number);
    } else if (name == "--size") {
      if (!parse_number(value, UINT64_MAX, number) || number == 0) {
        return usage_error("--size wants a positive number of bytes");
      }
      options.size = number;
    } else if (name == "--until") {
      int hour = 0, minute = 0;
      if (value.size() != 5 || value[2] != ':' ||
          std::sscanf(std::string(value).c_str(), "%2d:%2d", &hour, &minute) != 2 || hour > 23 ||
          minute > 59 || hour < 0 || minute < 0) {
        return usage_error("--until wants a time HH:MM");
      }
      options.until = hour * 3600 + minute * 60 + 59;
    } else if (name == "--seed") {
      if (!parse_number(value, UINT64_MAX, number))
        return usage_error("--seed wants a number");
      options.seed = number;
    } else {
      if (value.empty())
        return usage_error("--output wants a path");
      options.output = std::string(value);
    }
  }
  if (!options.to_given)
    options.to = options.from;
  if (options.size == 0 && before(options.to, options.from)) {
    return usage_error("--to lies before --from");
  }
  return 0;
}

// ---- Conferences ----

struct Conference {
  std::string name;
  uint32_t import_chance = 0;  // per run, in 1/65536
  uint32_t export_chance = 0;
};

constexpr std::string_view kClassicNames[] = {
    "GENERAL",   "Programming",   "C_ECHO",          "Sysops Only", "NETMAIL",
    "PASCAL",    "Ham Radio",     "Games",           "FOR_SALE",    "Modem Talk",
    "DOS_HELP",  "Chess",         "Science Fiction", "Politics",    "Writers Corner",
    "Genealogy", "Trading Post",  "Jokes",           "ASM",         "BASIC",
    "Hardware",  "Comm Software", "BBS Ads",         "Music",       "Fishing",
    "Astronomy", "Home Brewing",  "Shareware",       "Virus Alert", "Cooking"};

constexpr std::string_view kWords[] = {
    "Ham",       "Radio",    "Chess",    "Modem",    "Talk",      "Games",     "Music",
    "Science",   "Fiction",  "Writers",  "Corner",   "Trading",   "Post",      "Help",
    "Desk",      "Hardware", "Software", "Network",  "News",      "Sports",    "Movies",
    "Books",     "Cooking",  "Travel",   "Garden",   "Pets",      "Cars",      "Boats",
    "Flying",    "Photo",    "Art",      "History",  "Politics",  "Humor",     "Health",
    "Jobs",      "Law",      "Math",     "Physics",  "Space",     "Weather",   "Poetry",
    "Puzzles",   "Comics",   "Trivia",   "Language", "Teens",     "Seniors",   "Local",
    "Regional",  "National", "World",    "Support",  "Utilities", "Graphics",  "Sound",
    "Video",     "Coding",   "Scripts",  "Files",    "Requests",  "Echo",      "Chat",
    "Forum",     "Tech",     "Buy",      "Sell",     "Swap",      "Questions", "Answers",
    "Beginners", "Advanced", "Club",     "Users",    "Group",     "Round",     "Table",
    "Exchange",  "Lounge",   "Kitchen",  "Medical",  "Students",  "Teachers",  "Rescue"};

std::string_view pick_word(Random& random) {
  return kWords[below(random, std::size(kWords))];
}

void append_upper(std::string& out, std::string_view word) {
  for (char c : word)
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

// One candidate name in one of several styles: the classic names, upper-case
// words, words joined by "_" or "-", title-case words with spaces, names with
// digits, and now and then a long name of 25 to 30 characters (the programs
// keep the first 24). None holds ":" or " ... ", so every name fits both area
// line forms. Empty when the draw gave no usable name.
std::string candidate_name(Random& random) {
  std::string name;
  uint64_t style = below(random, 16);
  if (style < 5) {
    name = kClassicNames[below(random, std::size(kClassicNames))];
  } else if (style < 7) {
    append_upper(name, pick_word(random));
  } else if (style < 9) {
    append_upper(name, pick_word(random));
    name += '_';
    append_upper(name, pick_word(random));
  } else if (style < 12) {
    name = pick_word(random);
    name += ' ';
    name += pick_word(random);
    if (below(random, 3) == 0) {
      name += ' ';
      name += pick_word(random);
    }
  } else if (style < 13) {
    append_upper(name, pick_word(random));
    if (below(random, 2) == 0) {
      name += '_';
    }
    name += std::to_string(1 + below(random, 9999));
  } else if (style < 15) {
    name = pick_word(random);
    name += '-';
    name += pick_word(random);
  } else {
    // Whole words while the name stays within 30 characters; a draw that
    // cannot reach 25 that way gives no name.
    name = pick_word(random);
    while (name.size() < 25) {
      std::string_view word = pick_word(random);
      if (name.size() + 1 + word.size() > 30) {
        return std::string();
      }
      name += ' ';
      name += word;
    }
    return name;
  }
  return name.size() <= 24 ? name : std::string();
}

// `count` names, distinct in their first 24 characters (the part the programs
// compare). Name i depends only on the seed and the names before it, so a
// smaller --conferences gives the first names of a larger one.
std::vector<Conference> make_conferences(uint64_t seed, int count) {
  std::vector<Conference> conferences(static_cast<size_t>(count));
  std::unordered_set<std::string> seen;
  for (int i = 0; i < count; ++i) {
    Random random = stream(seed, 1, static_cast<uint64_t>(i));
    std::string name;
    for (int attempt = 0; attempt < 64 && name.empty(); ++attempt) {
      name = candidate_name(random);
      if (!name.empty() && seen.count(name.substr(0, 24)) != 0)
        name.clear();
    }
    // Fallback when the draws keep colliding: a numbered name, made unique.
    for (int n = i; name.empty(); n += count) {
      name = "CONF_" + std::to_string(n);
      if (seen.count(name) != 0)
        name.clear();
    }
    seen.insert(name.substr(0, 24));
    conferences[static_cast<size_t>(i)].name = std::move(name);
  }

  // Some conferences are busy, most are ordinary, some are quiet. The chances
  // are scaled so that a run imports into about 6 + count/6 conferences.
  std::vector<uint64_t> weights(conferences.size());
  uint64_t total_weight = 0;
  for (size_t i = 0; i < conferences.size(); ++i) {
    Random random = stream(seed, 2, i);
    uint64_t kind = below(random, 16);
    weights[i] = kind < 2 ? 16 : kind < 10 ? 4 : 1;
    total_weight += weights[i];
  }
  uint64_t per_run = std::min<uint64_t>(static_cast<uint64_t>(count), 6 + count / 6);
  for (size_t i = 0; i < conferences.size(); ++i) {
    uint64_t chance = weights[i] * per_run * kChanceScale / total_weight;
    conferences[i].import_chance = static_cast<uint32_t>(std::min<uint64_t>(chance, kChanceScale));
    conferences[i].export_chance = conferences[i].import_chance / 3;
  }
  return conferences;
}

// ---- Output ----

constexpr size_t kOutputBufferSize = 4 << 20;
constexpr size_t kLongestLine = 256;  // far more than any line below

struct Sink {
  std::FILE* file = nullptr;
  std::vector<char> buffer = std::vector<char>(kOutputBufferSize);
  size_t used = 0;
  uint64_t flushed = 0;
  int error = 0;  // errno of the first failed write
};

void flush(Sink& sink) {
  if (sink.used == 0)
    return;
  if (sink.error == 0 && std::fwrite(sink.buffer.data(), 1, sink.used, sink.file) != sink.used) {
    sink.error = errno != 0 ? errno : EIO;
  }
  sink.flushed += sink.used;
  sink.used = 0;
}

void put(Sink& sink, std::string_view text) {
  std::memcpy(sink.buffer.data() + sink.used, text.data(), text.size());
  sink.used += text.size();
}

void put_two_digits(Sink& sink, int value) {
  sink.buffer[sink.used++] = static_cast<char>('0' + value / 10);
  sink.buffer[sink.used++] = static_cast<char>('0' + value % 10);
}

void put_number(Sink& sink, uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0)
    sink.buffer[sink.used++] = digits[--n];
}

void put_hex(Sink& sink, uint32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4)
    sink.buffer[sink.used++] = kHex[(value >> shift) & 15];
}

// ---- The log ----

struct Log {
  Sink& sink;
  Random random;
  std::vector<Conference> conferences;
  char date[9] = {};   // "MM-DD-YY " of the day being written
  int clock = 0;       // seconds since midnight of the line being written
  int day_end = 0;     // the last second of the day that lines may carry
  uint64_t limit = 0;  // stop at the line that reaches this many bytes; 0: none
  bool done = false;
};

// Moves the clock on by 0 to max_step seconds; it stops at 23:59:59.
void tick(Log& log, int max_step) {
  log.clock += static_cast<int>(below(log.random, static_cast<uint64_t>(max_step) + 1));
  log.clock = std::min(log.clock, log.day_end);
}

// "MM-DD-YY HH:MM:SS ": the dated line's date and time and the space before
// its text, which therefore begins at column 19.
void begin_dated_line(Log& log) {
  put(log.sink, std::string_view(log.date, 9));
  put_two_digits(log.sink, log.clock / 3600);
  log.sink.buffer[log.sink.used++] = ':';
  put_two_digits(log.sink, log.clock / 60 % 60);
  log.sink.buffer[log.sink.used++] = ':';
  put_two_digits(log.sink, log.clock % 60);
  log.sink.buffer[log.sink.used++] = ' ';
}

void end_line(Log& log) {
  put(log.sink, "\r\n");
  if (log.limit != 0 && log.sink.flushed + log.sink.used >= log.limit)
    log.done = true;
  if (log.sink.used > kOutputBufferSize - kLongestLine)
    flush(log.sink);
}

void dated_line(Log& log, std::string_view text) {
  if (log.done)
    return;
  begin_dated_line(log);
  put(log.sink, text);
  end_line(log);
}

void empty_line(Log& log) {
  if (log.done)
    return;
  end_line(log);
}

// A packet name as the tosser shows it: eight hex digits and an extension.
void put_packet_name(Log& log, std::string_view extension) {
  put_hex(log.sink, static_cast<uint32_t>(next(log.random)));
  put(log.sink, extension);
}

uint64_t import_count(Random& random) {
  uint64_t n = 1 + below(random, 8);
  if (below(random, 4) == 0)
    n += below(random, 40);
  if (below(random, 64) == 0)
    n += below(random, 400);
  return n;
}

uint64_t export_count(Random& random) {
  uint64_t n = 1 + below(random, 3);
  if (below(random, 8) == 0)
    n += below(random, 10);
  return n;
}

// The import pass of a run: packets, then one import area line per
// conference that got mail, in the order the packets held them.
void write_import_pass(Log& log) {
  dated_line(log, "Tossing mail");
  if (below(log.random, 8) == 0) {
    tick(log, 1);
    dated_line(log, "No mail to toss");
    return;
  }
  static constexpr std::string_view kArchiveDays[] = {".MO", ".TU", ".WE", ".TH",
                                                      ".FR", ".SA", ".SU"};
  uint64_t packets = 1 + below(log.random, 2);
  for (uint64_t p = 0; p < packets && !log.done; ++p) {
    tick(log, 2);
    begin_dated_line(log);
    put(log.sink, "Unpacking ");
    put_packet_name(log, kArchiveDays[below(log.random, 7)]);
    put_number(log.sink, below(log.random, 10));
    end_line(log);
    if (log.done)
      return;
    tick(log, 1);
    begin_dated_line(log);
    put(log.sink, "Processing packet ");
    put_packet_name(log, ".PKT");
    end_line(log);
  }

  uint64_t total = 0;
  size_t count = log.conferences.size();
  size_t first = below(log.random, count);
  for (size_t k = 0; k < count && !log.done; ++k) {
    const Conference& conference = log.conferences[(first + k) % count];
    if (below(log.random, kChanceScale) >= conference.import_chance)
      continue;
    uint64_t n = import_count(log.random);
    total += n;
    tick(log, 1);
    begin_dated_line(log);
    put(log.sink, "Area ");
    put(log.sink, conference.name);
    put(log.sink, " ... ");
    put_number(log.sink, n);
    if (below(log.random, 8) == 0) {
      put(log.sink, " message(s)");
    } else {
      put(log.sink, n == 1 ? " message" : " messages");
    }
    end_line(log);
  }
  if (log.done)
    return;

  if (total > 1 && below(log.random, 16) == 0) {
    tick(log, 1);
    begin_dated_line(log);
    put(log.sink, "Killed ");
    put_number(log.sink, 1 + below(log.random, std::min<uint64_t>(total - 1, 5)));
    put(log.sink, " duplicate messages");
    end_line(log);
  }
  tick(log, 2);
  begin_dated_line(log);
  if (total == 0) {
    put(log.sink, "No new messages");
  } else {
    put(log.sink, "Tossed ");
    put_number(log.sink, total);
    put(log.sink, total == 1 ? " message" : " messages");
  }
  end_line(log);
}

// The export pass of a run: one export area line per conference with local
// mail, then the outbound packet.
void write_export_pass(Log& log) {
  tick(log, 3);
  dated_line(log, "Scanning mail");
  uint64_t total = 0;
  for (const Conference& conference : log.conferences) {
    if (log.done)
      return;
    if (below(log.random, kChanceScale) >= conference.export_chance)
      continue;
    uint64_t n = export_count(log.random);
    total += n;
    tick(log, 1);
    begin_dated_line(log);
    put(log.sink, "Area ");
    put(log.sink, conference.name);
    put(log.sink, ": ");
    put_number(log.sink, n);
    put(log.sink, " message(s)");
    end_line(log);
  }
  if (log.done)
    return;
  tick(log, 2);
  begin_dated_line(log);
  if (total == 0) {
    put(log.sink, "No mail to export");
  } else {
    put(log.sink, "Packing mail for 1:");
    put_number(log.sink, 100 + below(log.random, 900));
    put(log.sink, "/");
    put_number(log.sink, 1 + below(log.random, 99));
  }
  end_line(log);
}

void write_run(Log& log, int run, int runs) {
  // Runs start in their own share of the day, at a random point of its
  // first half, and never before the previous run's last line.
  int share = (kLastSecond + 1) / runs;
  int start =
      run * share + static_cast<int>(below(log.random, static_cast<uint64_t>(share / 2) + 1));
  if (start > log.day_end)
    return;  // the day ends before this run
  log.clock = std::max(log.clock, start);
  write_import_pass(log);
  write_export_pass(log);
  tick(log, 1);
  dated_line(log, "Done");
  empty_line(log);
}

void set_day(Log& log, const Date& date) {
  int fields[3] = {date.month, date.day, date.year % 100};
  for (int i = 0; i < 3; ++i) {
    log.date[i * 3] = static_cast<char>('0' + fields[i] / 10);
    log.date[i * 3 + 1] = static_cast<char>('0' + fields[i] % 10);
    log.date[i * 3 + 2] = i < 2 ? '-' : ' ';
  }
  log.clock = 0;
  log.day_end = kLastSecond;
}

void write_log(Log& log, const Options& options) {
  Date date = options.from;
  for (;;) {
    set_day(log, date);
    if (options.until >= 0 && options.size == 0 && !before(date, options.to))
      log.day_end = options.until;
    for (int run = 0; run < options.runs_per_day && !log.done; ++run) {
      write_run(log, run, options.runs_per_day);
    }
    if (log.done)
      return;
    if (options.size != 0) {
      // Stay in the month of --from: after its last day start again at --from.
      if (date.day == days_in_month(date.year, date.month)) {
        date.day = options.from.day;
      } else {
        ++date.day;
      }
    } else {
      if (!before(date, options.to))
        return;
      next_day(date);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int code = parse_options(argc, argv, options))
    return code;
  if (options.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }

  Sink sink;
  if (options.output.empty()) {
    sink.file = stdout;
  } else {
    sink.file = std::fopen(options.output.c_str(), "wb");
    if (sink.file == nullptr) {
      std::fprintf(stderr, "mklog: cannot create %s: %s\n", options.output.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  std::setvbuf(sink.file, nullptr, _IONBF, 0);

  Log log{sink, stream(options.seed, 3, 0), make_conferences(options.seed, options.conferences)};
  log.limit = options.size;
  write_log(log, options);
  flush(sink);

  int error = sink.error;
  if (std::fflush(sink.file) != 0 && error == 0)
    error = errno;
  if (sink.file != stdout && std::fclose(sink.file) != 0 && error == 0)
    error = errno;
  if (error != 0) {
    std::fprintf(stderr, "mklog: cannot write %s: %s\n",
                 options.output.empty() ? "standard output" : options.output.c_str(),
                 std::strerror(error));
    return 1;
  }
  return 0;
}
