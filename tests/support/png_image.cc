/*
 * Turns a PNG held in memory into RGB rows in three stages: decode_png joins the IDAT chunks into
 * one zlib stream, inflate_zlib unpacks it block by block, and the row filters are undone from the
 * top row down. One BitReader and one output vector pass through all the blocks, so bits left over
 * from one block begin the next and a match can reach back into earlier blocks. Failure travels up
 * as false, and decode_png chooses the error text.
 */
#include "support/png_image.h"

#include <array>
#include <cstdlib>

namespace {

constexpr int kMaxBits = 15;

// Hands out bits lowest first, as deflate packs them. Running out of data gives 0 and leaves
// overrun set, so a caller may read several values and test it once afterwards.
struct BitReader {
  std::string_view data;
  size_t pos = 0;
  uint32_t buffer = 0;
  int count = 0;
  bool overrun = false;

  int bits(int n) {
    while (count < n) {
      if (pos >= data.size()) {
        overrun = true;
        return 0;
      }
      buffer |= static_cast<uint32_t>(static_cast<uint8_t>(data[pos++])) << count;
      count += 8;
    }
    const int value = static_cast<int>(buffer & ((1u << n) - 1));
    buffer >>= n;
    count -= n;
    return value;
  }
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
  std::array<int, kMaxBits + 1> counts{};
  std::vector<int> symbols;
};

// Sorts the symbols by code length, then by value. Length 0 means that a symbol has no code, so
// counts[0] is cleared. Lengths {2, 1, 0, 2} give counts[1] = 1 and counts[2] = 2, offsets 0 and 1
// for those lengths, and symbols that begin 1, 0, 3.
Huffman build_huffman(const int* lengths, int n) {
  Huffman h;
  for (int i = 0; i < n; ++i)
    ++h.counts[static_cast<size_t>(lengths[i])];
  h.counts[0] = 0;
  std::array<int, kMaxBits + 2> offsets{};
  for (int len = 1; len <= kMaxBits; ++len)
    offsets[static_cast<size_t>(len) + 1] =
        offsets[static_cast<size_t>(len)] + h.counts[static_cast<size_t>(len)];
  h.symbols.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    if (lengths[i] != 0)
      h.symbols[static_cast<size_t>(offsets[static_cast<size_t>(lengths[i])]++)] = i;
  }
  return h;
}

// Lengthens the code bit by bit; first is the lowest code of the current length and index its
// place in symbols. With the lengths {2, 1, 0, 2} and bits 1, 1: code 1 is past the single code of
// length 1, so first becomes 2 and index 1; then code 3 picks symbols[1 + (3 - 2)], symbol 3.
// Gives -1 when 15 bits match no code.
int decode_symbol(BitReader& in, const Huffman& h) {
  int code = 0;
  int first = 0;
  int index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    code |= in.bits(1);
    const int count = h.counts[static_cast<size_t>(len)];
    if (code - count < first)
      return h.symbols[static_cast<size_t>(index + (code - first))];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool inflate_codes(BitReader& in, const Huffman& lengths, const Huffman& distances,
                   std::vector<uint8_t>& out) {
  for (;;) {
    int symbol = decode_symbol(in, lengths);
    if (symbol < 0 || in.overrun)
      return false;
    if (symbol < 256) {
      out.push_back(static_cast<uint8_t>(symbol));
    } else if (symbol == 256) {
      return true;
    } else {
      // Symbol 266 becomes 9: base 13 and one extra bit, a length of 13 or 14. The fixed code also
      // covers 286 and 287, which have no table entry and fail.
      symbol -= 257;
      if (symbol >= 29)
        return false;
      const int length = kLengthBase[symbol] + in.bits(kLengthExtra[symbol]);
      const int code = decode_symbol(in, distances);
      if (code < 0 || code >= 30)
        return false;
      const size_t distance =
          static_cast<size_t>(kDistanceBase[code] + in.bits(kDistanceExtra[code]));
      if (distance > out.size() || in.overrun)
        return false;
      // Copies byte by byte because the source may overlap the bytes being added: distance 1 with
      // length 5 repeats the last byte five times.
      for (int i = 0; i < length; ++i)
        out.push_back(out[out.size() - distance]);
    }
  }
}

bool inflate_dynamic(BitReader& in, std::vector<uint8_t>& out) {
  const int literal_count = in.bits(5) + 257;
  const int distance_count = in.bits(5) + 1;
  const int code_count = in.bits(4) + 4;
  constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int code_lengths[19] = {};
  for (int i = 0; i < code_count; ++i)
    code_lengths[kOrder[i]] = in.bits(3);
  const Huffman code_code = build_huffman(code_lengths, 19);
  // Holds at most 288 literal and length codes plus 32 distance codes. Both sets are read as one
  // list, since a repeat may run on from the first into the second.
  int lengths[320] = {};
  for (int i = 0; i < literal_count + distance_count;) {
    const int symbol = decode_symbol(in, code_code);
    if (symbol < 0 || in.overrun)
      return false;
    if (symbol < 16) {
      lengths[i++] = symbol;
      continue;
    }
    int value = 0;
    int repeat = 0;
    if (symbol == 16) {
      if (i == 0)
        return false;
      value = lengths[i - 1];
      repeat = 3 + in.bits(2);
    } else if (symbol == 17) {
      repeat = 3 + in.bits(3);
    } else {
      repeat = 11 + in.bits(7);
    }
    if (i + repeat > literal_count + distance_count)
      return false;
    while (repeat-- > 0)
      lengths[i++] = value;
  }
  return inflate_codes(in, build_huffman(lengths, literal_count),
                       build_huffman(lengths + literal_count, distance_count), out);
}

bool inflate_fixed(BitReader& in, std::vector<uint8_t>& out) {
  int lengths[288];
  for (int i = 0; i < 288; ++i)
    lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  int distances[30];
  for (int& length : distances)
    length = 5;
  return inflate_codes(in, build_huffman(lengths, 288), build_huffman(distances, 30), out);
}

bool inflate_stored(BitReader& in, std::vector<uint8_t>& out) {
  // A stored block starts on a byte boundary. bits() keeps fewer than 8 bits over, so this drops
  // just the rest of the current byte and pos is already at the boundary.
  in.buffer = 0;
  in.count = 0;
  if (in.pos + 4 > in.data.size())
    return false;
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(in.data[at]); };
  const size_t length = byte(in.pos) | (byte(in.pos + 1) << 8);
  in.pos += 4;
  if (in.pos + length > in.data.size())
    return false;
  out.insert(out.end(), in.data.begin() + static_cast<long>(in.pos),
             in.data.begin() + static_cast<long>(in.pos + length));
  in.pos += length;
  return true;
}

// A zlib stream: two header bytes, deflate blocks, the checksum (unread).
bool inflate_zlib(std::string_view stream, std::vector<uint8_t>& out) {
  if (stream.size() < 2)
    return false;
  BitReader in{stream.substr(2)};
  for (;;) {
    const int last = in.bits(1);
    const int type = in.bits(2);
    // Stays false for block type 3, which deflate reserves.
    bool ok = false;
    if (type == 0)
      ok = inflate_stored(in, out);
    else if (type == 1)
      ok = inflate_fixed(in, out);
    else if (type == 2)
      ok = inflate_dynamic(in, out);
    if (!ok || in.overrun)
      return false;
    if (last)
      return true;
  }
}

uint32_t big_endian(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. For 50, 60 and 40 the
// estimate is 70, so b wins.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

}  // namespace

bool decode_png(std::string_view bytes, PngImage& image, std::string& error) {
  if (bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n") {
    error = "not a PNG file";
    return false;
  }
  int channels = 0;
  std::string compressed;
  // A chunk is 12 bytes longer than its data: length, type and CRC. One that runs past the end
  // stops the loop, and what was gathered before it is still tried.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const size_t length = big_endian(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size())
      break;
    const std::string_view data = bytes.substr(at + 8, length);
    if (type == "IHDR" && length >= 13) {
      image.width = static_cast<int>(big_endian(data, 0));
      image.height = static_cast<int>(big_endian(data, 4));
      const int depth = static_cast<uint8_t>(data[8]);
      const int colour = static_cast<uint8_t>(data[9]);
      channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (depth != 8 || channels == 0 || data[12] != 0) {
        error = "not an 8-bit RGB or RGBA image without interlace";
        return false;
      }
    } else if (type == "IDAT") {
      // The zlib stream may be cut between chunks at any byte, so it is inflated only once joined.
      compressed.append(data);
    }
    at += 12 + length;
  }
  std::vector<uint8_t> raw;
  if (channels == 0 || !inflate_zlib(compressed, raw)) {
    error = "the image data does not inflate";
    return false;
  }
  // Each row has a filter byte before its pixels: two RGB pixels make a stride of 6 and 7 raw
  // bytes.
  const size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(channels);
  if (raw.size() < (stride + 1) * static_cast<size_t>(image.height)) {
    error = "the image data is short";
    return false;
  }
  // The row above the first counts as zeros.
  std::vector<uint8_t> previous(stride, 0);
  std::vector<uint8_t> line(stride, 0);
  image.rgb.clear();
  image.rgb.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = raw.data() + static_cast<size_t>(y) * (stride + 1);
    const int filter = row[0];
    for (size_t i = 0; i < stride; ++i) {
      // After the swap, line still holds an older row, but a reads only bytes already rewritten
      // for this one.
      const int a =
          i >= static_cast<size_t>(channels) ? line[i - static_cast<size_t>(channels)] : 0;
      const int b = previous[i];
      const int c =
          i >= static_cast<size_t>(channels) ? previous[i - static_cast<size_t>(channels)] : 0;
      const int x = row[i + 1];
      int value = x;
      if (filter == 1)
        value = x + a;
      else if (filter == 2)
        value = x + b;
      else if (filter == 3)
        value = x + (a + b) / 2;
      else if (filter == 4)
        value = x + paeth(a, b, c);
      // Filters work modulo 256: 200 + 100 is stored as 44.
      line[i] = static_cast<uint8_t>(value);
    }
    // Alpha is dropped only now, because the filters needed it as a neighbour in this row and,
    // through previous, in the next.
    for (int px = 0; px < image.width; ++px) {
      for (int k = 0; k < 3; ++k)
        image.rgb.push_back(line[static_cast<size_t>(px * channels + k)]);
    }
    previous.swap(line);
  }
  return true;
}
