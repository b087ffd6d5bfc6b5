// The implementations of the vector pass. The x86-64 ones are compiled
// with the instruction set of their own (a function attribute, no build
// flag), so one binary runs on every x86-64 and uses AVX2 where it is there.
#include "common/line_block.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char kCtrlZ = 0x1a;

bool mark_portable(const char* data, size_t words, WordMarks* marks) {
  bool ctrl_z = false;
  for (size_t w = 0; w < words; ++w) {
    WordMarks m;
    const char* bytes = data + 64 * w;
    for (size_t i = 0; i < 64; ++i) {
      const uint64_t bit = uint64_t{1} << i;
      switch (bytes[i]) {
        case '\n':
          m.lf |= bit;
          break;
        case '.':
          m.dot |= bit;
          break;
        case ':':
          m.colon |= bit;
          break;
        case kCtrlZ:
          ctrl_z = true;
          break;
        default:
          break;
      }
    }
    marks[w] = m;
  }
  return ctrl_z;
}

#if defined(__x86_64__)

// The bits of the 16 bytes at `p` equal to `c`, shifted to `shift`.
[[gnu::target("sse2")]] inline uint64_t bits16(__m128i bytes, __m128i c, int shift) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))))
         << shift;
}

[[gnu::target("sse2")]] bool mark_sse2(const char* data, size_t words, WordMarks* marks) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i dot = _mm_set1_epi8('.');
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  __m128i any_ctrl_z = _mm_setzero_si128();
  for (size_t w = 0; w < words; ++w) {
    WordMarks m;
    for (int lane = 0; lane < 4; ++lane) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 64 * w + 16 * lane));
      m.lf |= bits16(bytes, lf, 16 * lane);
      m.dot |= bits16(bytes, dot, 16 * lane);
      m.colon |= bits16(bytes, colon, 16 * lane);
      any_ctrl_z = _mm_or_si128(any_ctrl_z, _mm_cmpeq_epi8(bytes, ctrl_z));
    }
    marks[w] = m;
  }
  return _mm_movemask_epi8(any_ctrl_z) != 0;
}

[[gnu::target("avx2")]] inline uint64_t bits32(__m256i bytes, __m256i c, int shift) {
  return static_cast<uint64_t>(
             static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, c))))
         << shift;
}

[[gnu::target("avx2")]] bool mark_avx2(const char* data, size_t words, WordMarks* marks) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i dot = _mm256_set1_epi8('.');
  const __m256i colon = _mm256_set1_epi8(':');
  const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
  __m256i any_ctrl_z = _mm256_setzero_si256();
  for (size_t w = 0; w < words; ++w) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 64 * w));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 64 * w + 32));
    marks[w].lf = bits32(low, lf, 0) | bits32(high, lf, 32);
    marks[w].dot = bits32(low, dot, 0) | bits32(high, dot, 32);
    marks[w].colon = bits32(low, colon, 0) | bits32(high, colon, 32);
    any_ctrl_z = _mm256_or_si256(any_ctrl_z, _mm256_or_si256(_mm256_cmpeq_epi8(low, ctrl_z),
                                                             _mm256_cmpeq_epi8(high, ctrl_z)));
  }
  return _mm256_movemask_epi8(any_ctrl_z) != 0;
}

#endif

// Every implementation of this build, the portable one first, the fastest
// last; whether the processor runs each is asked once.
struct Markers {
  std::array<LineMarker, 3> all{};
  size_t count = 0;
};

Markers find_markers() {
  Markers markers;
  markers.all[markers.count++] = {"portable", mark_portable};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2"))
    markers.all[markers.count++] = {"sse2", mark_sse2};
  if (__builtin_cpu_supports("avx2"))
    markers.all[markers.count++] = {"avx2", mark_avx2};
#endif
  return markers;
}

const Markers& markers() {
  static const Markers found = find_markers();
  return found;
}

}  // namespace

std::span<const LineMarker> line_markers() {
  return {markers().all.data(), markers().count};
}

const LineMarker& chosen_line_marker() {
  return markers().all[markers().count - 1];
}
