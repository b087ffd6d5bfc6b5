// Reads the PNG screenshots that the browser test takes: 8-bit RGB or RGBA,
// not interlaced, as headless Chromium writes them. The deflate stream is
// inflated here, so the test needs no image library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row
};

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// Decodes `bytes`; on failure returns false with `error` saying why.
bool decode_png(std::string_view bytes, PngImage& image, std::string& error);

inline Rgb pixel_at(const PngImage& image, int x, int y) {
  const size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}
