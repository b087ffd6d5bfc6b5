// The implementations of the vector pass. The x86-64 ones are compiled
// with the instruction set of their own (a function attribute, no build
// flag), so one binary runs on every x86-64 and uses AVX2 where it is there.
// On arm64 the NEON one is chosen at build time: every arm64 has NEON.
#include "common/line_block.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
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

#elif defined(__aarch64__)

// NEON has no byte mask. Each byte of the 64 in `bytes` equal to `c` (all
// ones) keeps the one bit of its place in its group of eight, and two
// rounds of pairwise adds gather them: byte k of the result holds the bits
// of bytes 4k to 4k+3, in the low or high half of the bits of their group.
// One more round over two such vectors gives two words of marks, in order.
inline uint8x16_t quads(const uint8x16_t (&bytes)[4], uint8x16_t c, uint8x16_t places) {
  const auto placed = [&](int i) { return vandq_u8(vceqq_u8(bytes[i], c), places); };
  return vpaddq_u8(vpaddq_u8(placed(0), placed(1)), vpaddq_u8(placed(2), placed(3)));
}

bool mark_neon(const char* data, size_t words, WordMarks* marks) {
  static constexpr uint8_t kPlaces[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t places = vld1q_u8(kPlaces);
  const uint8x16_t lf = vdupq_n_u8('\n');
  const uint8x16_t dot = vdupq_n_u8('.');
  const uint8x16_t colon = vdupq_n_u8(':');
  const uint8x16_t ctrl_z = vdupq_n_u8(kCtrlZ);
  uint8x16_t any_ctrl_z = vdupq_n_u8(0);
  for (size_t w = 0; w < words; ++w) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data + 64 * w);
    const uint8x16_t bytes[4] = {vld1q_u8(p), vld1q_u8(p + 16), vld1q_u8(p + 32), vld1q_u8(p + 48)};
    // The LF marks in the low word, the dot marks in the high one.
    const uint64x2_t lf_dot =
        vreinterpretq_u64_u8(vpaddq_u8(quads(bytes, lf, places), quads(bytes, dot, places)));
    const uint8x16_t colon_quads = quads(bytes, colon, places);
    marks[w].lf = vgetq_lane_u64(lf_dot, 0);
    marks[w].dot = vgetq_lane_u64(lf_dot, 1);
    marks[w].colon = vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(colon_quads, colon_quads)), 0);
    any_ctrl_z = vorrq_u8(
        any_ctrl_z, vorrq_u8(vorrq_u8(vceqq_u8(bytes[0], ctrl_z), vceqq_u8(bytes[1], ctrl_z)),
                             vorrq_u8(vceqq_u8(bytes[2], ctrl_z), vceqq_u8(bytes[3], ctrl_z))));
  }
  return vmaxvq_u8(any_ctrl_z) != 0;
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
#elif defined(__aarch64__)
  markers.all[markers.count++] = {"neon", mark_neon};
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
