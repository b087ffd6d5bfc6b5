// Where the LFs are in 64 bytes of text: the line reader's search for line
// ends (text_file.cc), 64 bytes at a time. The vector path is chosen at
// build time: SSE2 on x86-64 (always there), NEON on arm64 (always there),
// the portable one elsewhere. The portable one is kept on every machine, so
// that the tests hold the vector path against it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// The bytes one call looks at.
inline constexpr size_t kLfBlockSize = 64;

// Bit i is set when p[i] is LF, for the 64 bytes from p on: memchr per LF.
inline uint64_t lf_bits_portable(const char* p) {
  uint64_t bits = 0;
  const char* end = p + kLfBlockSize;
  for (const char* at = p; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at)
    bits |= uint64_t{1} << (at - p);
  return bits;
}

#if defined(__SSE2__) || defined(_M_X64)
inline constexpr std::string_view kLfBitsVector = "SSE2";

// The same with four 16-byte compares and their byte masks.
inline uint64_t lf_bits_vector(const char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  auto lanes = [&](int i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
  };
  return lanes(0) | lanes(1) << 16 | lanes(2) << 32 | lanes(3) << 48;
}
#elif defined(__aarch64__)
inline constexpr std::string_view kLfBitsVector = "NEON";

// The same with four 16-byte compares. NEON has no byte mask: each equal
// byte (all ones) keeps the one bit of its place in its group of eight,
// and three rounds of pairwise adds gather the 64 bits into the low half
// of a register, byte k holding the bits of bytes 8k to 8k+7.
inline uint64_t lf_bits_vector(const char* p) {
  const uint8x16_t lf = vdupq_n_u8('\n');
  static constexpr uint8_t kPlaces[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t places = vld1q_u8(kPlaces);
  auto lanes = [&](int i) {
    const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(p + 16 * i));
    return vandq_u8(vceqq_u8(bytes, lf), places);
  };
  const uint8x16_t pairs = vpaddq_u8(vpaddq_u8(lanes(0), lanes(1)), vpaddq_u8(lanes(2), lanes(3)));
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(pairs, pairs)), 0);
}
#else
inline constexpr std::string_view kLfBitsVector = "portable";

inline uint64_t lf_bits_vector(const char* p) {
  return lf_bits_portable(p);
}
#endif
