// The vector pass over a block of log lines: for every 64 bytes of the
// block, a bit per byte for each of the bytes a scan of many lines at once
// looks for first: the line ends (LF), and the separators of the two area
// line forms ("." of " ... ", ":"). A Ctrl-Z anywhere in the block is
// reported, as it ends the file there.
//
// The pass has several implementations, chosen once: a portable one, which
// every host has and which defines the result, and one per vector unit
// (SSE2 on every x86-64; AVX2 where the processor has it; NEON on every
// arm64). Each gives the portable one's marks for any bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The marks of 64 bytes: bit i stands for byte i.
struct WordMarks {
  uint64_t lf = 0;
  uint64_t dot = 0;
  uint64_t colon = 0;
};

// Marks `words` x 64 bytes from `data` into `marks` (one per 64 bytes);
// returns true when one of the bytes is a Ctrl-Z.
using MarkLines = bool (*)(const char* data, size_t words, WordMarks* marks);

struct LineMarker {
  const char* name;  // "portable", "sse2", "avx2", "neon"
  MarkLines mark;
};

// Every implementation this processor can run, the portable one first.
std::span<const LineMarker> line_markers();

// The fastest of them, chosen at the first call.
const LineMarker& chosen_line_marker();
