// bench_deflate_pieces: the rollover's deflating, measured against
// libdeflate doing the same pieces, so that the choice of deflater can be
// measured again on another machine or another library version.
//
//   bench_deflate_pieces zlib FILE THREADS
//   bench_deflate_pieces libdeflate FILE THREADS LEVEL PIECE_KIB
//
// "zlib" runs the programs' own deflate_in_pieces (zlib at level 9, 128 KiB
// pieces primed with the 32 KiB before them) into /dev/null. "libdeflate"
// deflates pieces of PIECE_KIB KiB at LEVEL with libdeflate on THREADS
// threads. libdeflate has no priming dictionary and no sync flush: every
// piece is a whole stream of its own, so each piece but the last is walked
// with zlib's inflate, block by block (Z_BLOCK), to find its last block,
// whose "last block" bit is cleared, and is ended with an empty stored
// block, which brings the stream to a byte boundary as a sync flush does.
// The walk inflates the piece and compares it with the input: a piece
// that does not give back its bytes ends the run with an error. Both print
// one line, the size of the raw stream, its CRC-32 and the wall time:
//   size 43911408 crc 9a5f6288 seconds 15.681
// Run them under `taskset` beside `zip -9` for the ratios.
#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/parallel_deflate.h"

namespace {

struct Input {
  int fd = -1;
  uint64_t length = 0;
  size_t piece_bytes = 0;
  uint64_t piece_count = 0;
  int level = 0;
};

// What the threads add up, and the first fault one of them met.
struct Totals {
  std::atomic<uint64_t> next_piece{0};
  std::mutex mutex;
  std::vector<uint32_t> crcs;   // per piece, combined in order at the end
  std::vector<uint64_t> sizes;  // deflated bytes per piece
  std::string fault;
};

[[noreturn]] void fail(std::string_view what) {
  std::fprintf(stderr, "bench_deflate_pieces: %.*s\n", static_cast<int>(what.size()), what.data());
  std::exit(1);
}

// Inflates one piece's stream, compares it with `original`, and gives back
// the bit at which its last block begins and the bit at which that block
// ends; false when the stream is not `original` deflated.
bool walk_blocks(const std::vector<unsigned char>& deflated, size_t size, std::string_view original,
                 uint64_t& last_block_bit, uint64_t& end_bit) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK)
    return false;
  unsigned char chunk[65536];
  stream.next_in = const_cast<unsigned char*>(deflated.data());
  stream.avail_in = static_cast<uInt>(size);
  size_t made = 0;
  bool same = true;
  int result = Z_OK;
  last_block_bit = 0;
  end_bit = UINT64_MAX;
  while (same && result == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_BLOCK);
    const size_t got = sizeof chunk - stream.avail_out;
    same = made + got <= original.size() && std::memcmp(chunk, original.data() + made, got) == 0;
    made += got;
    // At a block boundary: the bits not yet used of the last byte read
    // are the low three bits of data_type, and bit 6 tells whether the
    // block just ended was the last.
    constexpr int kAtBoundary = 128;
    constexpr int kLastBlock = 64;
    if (result == Z_OK && (stream.data_type & kAtBoundary) != 0) {
      const uint64_t at = uint64_t{stream.total_in} * 8 - (stream.data_type & 7);
      if ((stream.data_type & kLastBlock) != 0)
        end_bit = at;
      else
        last_block_bit = at;
    }
  }
  inflateEnd(&stream);
  return same && result == Z_STREAM_END && made == original.size() && stream.total_in == size &&
         end_bit != UINT64_MAX && (end_bit + 7) / 8 == size;
}

// Turns a whole stream into a piece that another follows: its last block
// is no longer marked last, and an empty stored block ends it on a byte.
void make_joinable(std::vector<unsigned char>& deflated, size_t& size, uint64_t last_block_bit,
                   uint64_t end_bit) {
  deflated[last_block_bit / 8] &= static_cast<unsigned char>(~(1u << (last_block_bit % 8)));
  const unsigned spare = static_cast<unsigned>((8 - end_bit % 8) % 8);
  deflated[size - 1] &= static_cast<unsigned char>((1u << (8 - spare)) - 1);
  // The stored block's three header bits, all zero, fit in the spare bits
  // or take one more byte; then its lengths, 0 and its complement.
  if (spare < 3)
    deflated[size++] = 0;
  const unsigned char lengths[4] = {0x00, 0x00, 0xff, 0xff};
  std::memcpy(deflated.data() + size, lengths, sizeof lengths);
  size += sizeof lengths;
}

void deflate_pieces(const Input& input, Totals& totals) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(input.level);
  if (compressor == nullptr) {
    std::lock_guard lock(totals.mutex);
    totals.fault = "libdeflate has no compressor at that level";
    return;
  }
  std::vector<unsigned char> piece(input.piece_bytes);
  std::vector<unsigned char> deflated(
      libdeflate_deflate_compress_bound(compressor, input.piece_bytes) + 8);
  for (;;) {
    const uint64_t index = totals.next_piece++;
    if (index >= input.piece_count)
      break;
    const uint64_t start = index * input.piece_bytes;
    const size_t length =
        static_cast<size_t>(std::min<uint64_t>(input.piece_bytes, input.length - start));
    if (::pread(input.fd, piece.data(), length, static_cast<off_t>(start)) !=
        static_cast<ssize_t>(length)) {
      std::lock_guard lock(totals.mutex);
      totals.fault = "a short read";
      break;
    }
    const uint32_t crc = libdeflate_crc32(0, piece.data(), length);
    size_t size = libdeflate_deflate_compress(compressor, piece.data(), length, deflated.data(),
                                              deflated.size() - 8);
    uint64_t last_block_bit = 0;
    uint64_t end_bit = 0;
    const std::string_view original(reinterpret_cast<const char*>(piece.data()), length);
    if (size == 0 || !walk_blocks(deflated, size, original, last_block_bit, end_bit)) {
      std::lock_guard lock(totals.mutex);
      totals.fault = "a piece that does not inflate to its input";
      break;
    }
    if (index + 1 < input.piece_count)
      make_joinable(deflated, size, last_block_bit, end_bit);
    std::lock_guard lock(totals.mutex);
    totals.crcs[index] = crc;
    totals.sizes[index] = size;
  }
  libdeflate_free_compressor(compressor);
}

int run_libdeflate(const Input& input, int threads) {
  Totals totals;
  totals.crcs.resize(input.piece_count);
  totals.sizes.resize(input.piece_count);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i)
    workers.emplace_back(deflate_pieces, std::cref(input), std::ref(totals));
  for (std::thread& worker : workers)
    worker.join();
  if (!totals.fault.empty())
    fail(totals.fault);
  uLong crc = crc32(0, Z_NULL, 0);
  uint64_t size = 0;
  for (uint64_t i = 0; i < input.piece_count; ++i) {
    const uint64_t length =
        std::min<uint64_t>(input.piece_bytes, input.length - i * input.piece_bytes);
    crc = crc32_combine(crc, totals.crcs[i], static_cast<z_off_t>(length));
    size += totals.sizes[i];
  }
  std::printf("size %llu crc %08lx", static_cast<unsigned long long>(size), crc);
  return 0;
}

int run_zlib(const Input& input, int threads) {
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0)
    fail("cannot open /dev/null");
  const Result<DeflatedStream> stream =
      deflate_in_pieces(input.fd, input.length, null_fd, {DeflateSplit{}.piece_bytes, threads});
  ::close(null_fd);
  if (!stream.ok())
    fail("deflate_in_pieces failed");
  std::printf("size %llu crc %08x", static_cast<unsigned long long>(stream.value.compressed_size),
              stream.value.crc);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view deflater = argc > 1 ? argv[1] : "";
  if (!(deflater == "zlib" && argc == 4) && !(deflater == "libdeflate" && argc == 6)) {
    std::fprintf(stderr,
                 "Usage: bench_deflate_pieces zlib FILE THREADS\n"
                 "       bench_deflate_pieces libdeflate FILE THREADS LEVEL PIECE_KIB\n");
    return 2;
  }
  Input input;
  input.fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
  if (input.fd < 0)
    fail("cannot open the file");
  const off_t length = ::lseek(input.fd, 0, SEEK_END);
  if (length < 0)
    fail("cannot measure the file");
  input.length = static_cast<uint64_t>(length);
  const int threads = std::max(1, std::atoi(argv[3]));
  if (deflater == "libdeflate") {
    input.level = std::atoi(argv[4]);
    input.piece_bytes = static_cast<size_t>(std::max(1, std::atoi(argv[5]))) * 1024;
    // An empty file is one empty piece: the stream's end alone.
    input.piece_count =
        std::max<uint64_t>(1, (input.length + input.piece_bytes - 1) / input.piece_bytes);
  }
  const auto start = std::chrono::steady_clock::now();
  const int code = deflater == "zlib" ? run_zlib(input, threads) : run_libdeflate(input, threads);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf(" seconds %.3f\n", took.count());
  ::close(input.fd);
  return code;
}
