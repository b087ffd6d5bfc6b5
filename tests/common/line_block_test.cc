#include "common/line_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/paths.h"

namespace {

// The marks and the Ctrl-Z answer of `marker` for `bytes`, padded with
// zero bytes (which mark nothing) to whole words.
struct Marked {
  std::vector<WordMarks> marks;
  bool ctrl_z = false;
};

Marked mark(const LineMarker& marker, const std::string& bytes) {
  const size_t words = (bytes.size() + 63) / 64;
  std::string padded = bytes;
  padded.resize(words * 64, '\0');
  Marked marked;
  marked.marks.resize(words);
  marked.ctrl_z = marker.mark(padded.data(), words, marked.marks.data());
  return marked;
}

void expect_same_marks(const Marked& expected, const Marked& actual, const std::string& what) {
  EXPECT_EQ(expected.ctrl_z, actual.ctrl_z) << what;
  ASSERT_EQ(expected.marks.size(), actual.marks.size()) << what;
  for (size_t w = 0; w < expected.marks.size(); ++w) {
    EXPECT_EQ(expected.marks[w].lf, actual.marks[w].lf) << what << " word " << w;
    EXPECT_EQ(expected.marks[w].dot, actual.marks[w].dot) << what << " word " << w;
    EXPECT_EQ(expected.marks[w].colon, actual.marks[w].colon) << what << " word " << w;
  }
}

// The portable pass marks each byte it looks for, in its own bit, and
// nothing else.
TEST(LineBlock, ThePortablePassMarksEachByteInItsPlace) {
  const LineMarker& portable = line_markers().front();
  ASSERT_STREQ(portable.name, "portable");
  struct Case {
    char byte;
    uint64_t WordMarks::*marks;  // null: no mark, only the Ctrl-Z answer
    bool ctrl_z;
  };
  const Case cases[] = {
      {'\n', &WordMarks::lf, false},   {'.', &WordMarks::dot, false},
      {':', &WordMarks::colon, false}, {'\x1a', nullptr, true},
      {'\r', nullptr, false},          {'\xae', nullptr, false}};  // '.' with the high bit set
  for (const Case& c : cases) {
    for (size_t at : {0, 1, 15, 16, 31, 32, 47, 63, 64, 127}) {
      std::string bytes(128, 'x');
      bytes[at] = c.byte;
      const Marked marked = mark(portable, bytes);
      EXPECT_EQ(marked.ctrl_z, c.ctrl_z) << at;
      for (uint64_t WordMarks::*field : {&WordMarks::lf, &WordMarks::dot, &WordMarks::colon}) {
        const uint64_t want = field == c.marks ? uint64_t{1} << (at % 64) : 0;
        EXPECT_EQ(marked.marks[at / 64].*field, want) << int(c.byte) << " at " << at;
        EXPECT_EQ(marked.marks[1 - at / 64].*field, 0u) << int(c.byte) << " at " << at;
      }
    }
  }
}

// Every vector pass gives the portable pass's marks for each byte sought
// at each place of two words (a lane or word put in the wrong place moves
// the bit), among other bytes or among its own kind.
TEST(LineBlock, EveryPassGivesThePortableMarksAtEveryPlace) {
  const std::vector<LineMarker> markers(line_markers().begin(), line_markers().end());
  for (const char byte : {'\n', '.', ':', '\x1a'}) {
    for (const char filler : {'x', '\n', '.', ':'}) {
      if (filler == byte)
        continue;
      for (size_t at = 0; at < 128; ++at) {
        std::string bytes(128, filler);
        bytes[at] = byte;
        const Marked expected = mark(markers.front(), bytes);
        for (size_t i = 1; i < markers.size(); ++i)
          expect_same_marks(expected, mark(markers[i], bytes),
                            std::string(markers[i].name) + ": byte " + std::to_string(int(byte)) +
                                " among " + std::to_string(int(filler)) + " at " +
                                std::to_string(at));
      }
    }
  }
}

// Every vector pass the processor runs gives the portable pass's marks, on
// every input of the fuzz corpus, read from several places in a word.
TEST(LineBlock, EveryPassGivesThePortableMarksOnTheFuzzCorpus) {
  const std::vector<LineMarker> markers(line_markers().begin(), line_markers().end());
  ASSERT_GE(markers.size(), 1u);
#if defined(__x86_64__)
  ASSERT_GE(markers.size(), 2u);  // SSE2 is there on every x86-64
  EXPECT_STREQ(markers[1].name, "sse2");
#elif defined(__aarch64__)
  ASSERT_GE(markers.size(), 2u);  // NEON is there on every arm64
  EXPECT_STREQ(markers[1].name, "neon");
#endif
  // The chosen pass is the last, the fastest the processor runs.
  EXPECT_STREQ(chosen_line_marker().name, markers.back().name);
  const std::vector<CorpusInput> inputs = fuzz_corpus_inputs();
  for (const CorpusInput& input : inputs) {
    for (size_t skip : {0, 1, 7, 33}) {
      const std::string part = input.bytes.substr(std::min(skip, input.bytes.size()));
      const Marked expected = mark(markers.front(), part);
      for (size_t i = 1; i < markers.size(); ++i)
        expect_same_marks(expected, mark(markers[i], part),
                          std::string(markers[i].name) + " on " + input.path);
    }
  }
  EXPECT_GT(inputs.size(), 100u);
}

}  // namespace
