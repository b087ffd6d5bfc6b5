// Lines and conference names in the forms the mail tosser writes, for the
// micro-benchmarks: the same every run (a fixed seed), with the mix of a
// generated log's lines: about half import area lines, a fifth export area
// lines, the rest the tosser's other lines and an empty line per mail run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kSampleWords[] = {
    "General", "Chess",  "Movies",  "Cooking", "Utilities", "Ham",      "Radio",   "Astronomy",
    "Writers", "Health", "Scripts", "Modem",   "Hardware",  "Lounge",   "Garden",  "Politics",
    "Cars",    "Sound",  "Files",   "Local",   "Regional",  "Graphics", "Answers", "Beginners"};

// `count` different names of 3 to 30 characters: words with spaces, "_" or
// "-" between them, some upper-cased.
inline std::vector<std::string> sample_names(int count) {
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
    std::string name;
    int words = 1 + static_cast<int>(random() % 4);
    const char* joints[] = {" ", "_", "-"};
    const char* joint = joints[random() % 3];
    for (int w = 0; w < words; ++w) {
      std::string_view word = kSampleWords[random() % std::size(kSampleWords)];
      if (name.size() + word.size() + 1 > 30)
        break;
      if (!name.empty())
        name += joint;
      name += word;
    }
    if (random() % 4 == 0) {
      for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    name += std::to_string(i);  // every name differs
    names.push_back(name);
  }
  return names;
}

// `count` log lines (without line ends) naming conferences of `names`.
inline std::vector<std::string> sample_lines(int count, const std::vector<std::string>& names) {
  std::mt19937 random(11);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  const std::string stamp = "01-05-27 13:07:55 ";
  for (int i = 0; i < count; ++i) {
    const std::string& name = names[random() % names.size()];
    std::string number = std::to_string(1 + random() % 300);
    unsigned kind = random() % 20;
    if (kind < 10)
      lines.push_back(stamp + "Area " + name + " ... " + number + " messages");
    else if (kind < 14)
      lines.push_back(stamp + "Area " + name + ": " + number + " message(s)");
    else if (kind < 19)
      lines.push_back(stamp + "Processing packet 8F3583BC.PKT");
    else
      lines.emplace_back();
  }
  return lines;
}

// 1 MiB of sample log lines with CR LF ends (4,096 lines of 300 names, again
// and again), made once: the text the vector passes run over.
inline const std::string& sample_megabyte() {
  static const std::string text = [] {
    std::string block;
    for (const std::string& line : sample_lines(1 << 12, sample_names(300)))
      block += line + "\r\n";
    std::string all;
    while (all.size() < (1 << 20))
      all += block;
    all.resize(1 << 20);
    return all;
  }();
  return text;
}
