// The vector search for LFs against the portable one, on the machine the
// tests are built for (SSE2 on x86-64, NEON on arm64, run under emulation
// by `make test ARCH=arm64`).
#include "platform/lf_bits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// 64 bytes and, beyond them, bytes the search must not count.
struct Block {
  std::string name;
  std::array<char, kLfBlockSize + 16> bytes;
};

Block filled(const std::string& name, char fill) {
  Block block{name, {}};
  block.bytes.fill(fill);
  return block;
}

// The bits the bytes ask for, one byte at a time.
uint64_t expected_bits(const char* p) {
  uint64_t bits = 0;
  for (size_t i = 0; i < kLfBlockSize; ++i) {
    if (p[i] == '\n')
      bits |= uint64_t{1} << i;
  }
  return bits;
}

std::vector<Block> blocks() {
  std::vector<Block> all;
  all.push_back(filled("no LF", 'x'));
  all.push_back(filled("only LFs", '\n'));
  // Bytes next to LF in value, and LF with its high bit set: a compare
  // that looks at fewer bits, or signed, takes them for LFs.
  for (char near : {'\x0b', '\x09', '\x8a', '\x00', '\xff', '\r'}) {
    Block block =
        filled("LFs among byte " + std::to_string(static_cast<unsigned char>(near)), near);
    for (size_t i = 0; i < kLfBlockSize; i += 3)
      block.bytes[i] = '\n';
    all.push_back(block);
  }
  // One LF at each place: the first and last of every 16 and 8 bytes show
  // the order in which the lanes are gathered.
  for (size_t i = 0; i < kLfBlockSize; ++i) {
    Block block = filled("one LF at " + std::to_string(i), 'a');
    block.bytes[i] = '\n';
    all.push_back(block);
  }
  // LFs only past the 64 bytes.
  Block past = filled("LFs past the block", 'a');
  for (size_t i = kLfBlockSize; i < past.bytes.size(); ++i)
    past.bytes[i] = '\n';
  all.push_back(past);
  // Random text with lines of random length, the same every run.
  std::mt19937 random(7);
  for (int k = 0; k < 200; ++k) {
    Block block{"random block " + std::to_string(k), {}};
    for (char& byte : block.bytes)
      byte = random() % 9 == 0 ? '\n' : static_cast<char>(random());
    all.push_back(block);
  }
  return all;
}

TEST(LfBits, VectorAndPortableFindTheSameLfs) {
  for (const Block& block : blocks()) {
    const char* p = block.bytes.data();
    EXPECT_EQ(lf_bits_portable(p), expected_bits(p)) << block.name;
    EXPECT_EQ(lf_bits_vector(p), expected_bits(p)) << block.name << " (" << kLfBitsVector << ")";
  }
}

// At every alignment of the 64 bytes: the line reader searches from
// wherever a line starts.
TEST(LfBits, AnyAlignment) {
  std::mt19937 random(11);
  std::array<char, 4 * kLfBlockSize> text;
  for (char& byte : text)
    byte = random() % 5 == 0 ? '\n' : 'z';
  for (size_t offset = 0; offset < 2 * kLfBlockSize; ++offset) {
    const char* p = text.data() + offset;
    EXPECT_EQ(lf_bits_vector(p), lf_bits_portable(p)) << "offset " << offset;
  }
}

// The vector path the build chose is the one of its machine.
TEST(LfBits, TheMachinesVectorPathIsChosen) {
#if defined(__aarch64__)
  EXPECT_EQ(kLfBitsVector, "NEON");
#elif defined(__x86_64__)
  EXPECT_EQ(kLfBitsVector, "SSE2");
#else
  EXPECT_EQ(kLfBitsVector, "portable");
#endif
}

}  // namespace
