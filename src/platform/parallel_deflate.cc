#include "platform/parallel_deflate.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/break_flag.h"
#include "platform/failure.h"
#include "platform/invariant.h"
#include "platform/user_break.h"
#include "platform/write_all.h"

namespace {

// zlib, not libdeflate. Measured on a 300 MiB generated log (release
// build, warm cache, medians of 5 interleaved runs, zlib 1.2.13,
// libdeflate 1.14; bench_deflate_pieces measures it again), as time and
// size against zip -9's, and the size that pieces without priming lose
// against one stream over the whole file:
//
//   pieces                         1 core  2 cores  size    unprimed loses
//   zlib 9, 128 KiB, primed        0.82    0.43     1.0023  7.6% (1 MiB: 1.0%)
//   libdeflate 10, 4 MiB           1.31    0.67     0.933   0.27% (2 MiB: 0.51%)
//   libdeflate 9, 4 MiB            0.73    0.38     1.023
//
// libdeflate cannot prime, so its pieces must be 4 MiB for that loss to
// stay under half a percent. Level 10 is its lowest to reach zip -9's
// size, and takes 1.6 times zlib's time there; its level 9 is a tenth
// faster than zlib but 2.3% larger, more than the 1% the archive may grow.
constexpr int kBestLevel = 9;
// Raw deflate (no zlib header or trailer: the ZIP entry has its own) with
// the largest window, 32 KiB, which is also how much input primes a piece.
constexpr int kRawWindowBits = -15;
constexpr size_t kWindowBytes = size_t{1} << 15;
constexpr int kMemoryLevel = 8;

// Deflate's output is taken this much at a time: a piece of log text
// deflates to a fifth or less of its size, so mostly in one go.
constexpr size_t kOutputBytes = 32 * 1024;

// How often the writing thread looks at the break flag while it waits.
constexpr std::chrono::milliseconds kBreakPoll{20};

// A piece deflated and not yet written.
struct Piece {
  uint64_t index = 0;  // which piece of the file it holds
  std::vector<unsigned char> bytes;
  uint32_t crc = 0;
  size_t length = 0;  // input bytes
  bool ready = false;
};

// What the threads share. A piece's slot is pieces[index % slots.size()]:
// a thread takes the next piece only while its slot is free, so at most
// slots.size() pieces wait at any time.
struct Pipeline {
  int in_fd = -1;
  uint64_t length = 0;
  size_t piece_bytes = 0;
  uint64_t piece_count = 0;

  std::mutex mutex;
  std::condition_variable piece_ready;  // to the writer
  std::condition_variable slot_free;    // to the deflating threads
  std::vector<Piece> slots;
  uint64_t next_taken = 0;    // the next piece a thread takes
  uint64_t next_written = 0;  // the next piece the writer writes
  bool stopping = false;      // a failure or a break: every thread ends
  Failure failure;            // the first failure of a deflating thread
};

// A stream that deflate refuses to make: its state is no longer usable.
constexpr Failure kDeflateRefused{kWriteFault, 0};

// Reads exactly `size` bytes at `offset`. A file that ends first fails as
// a failed read.
Result<void> read_exactly(int fd, unsigned char* into, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return Failure{dos_error_code(errno, false), errno};
    if (got == 0)
      return Failure{kReadFault, 0};
    into += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return {};
}

// One thread's deflate stream and buffers, reused for every piece it takes.
struct Deflater {
  z_stream stream{};
  bool ready = false;
  std::vector<unsigned char> input;   // the priming window, then the piece
  std::vector<unsigned char> output;  // what deflate makes, before it goes to the piece
};

// Fails only where zlib has no memory for the state.
Result<void> start_deflater(Deflater& deflater, size_t piece_bytes) {
  if (deflateInit2(&deflater.stream, kBestLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return Failure{kHeapOverflow, 0};
  deflater.ready = true;
  deflater.input.resize(kWindowBytes + piece_bytes);
  deflater.output.resize(kOutputBytes);
  return {};
}

// Reads piece `index` with the input before it, deflates it into `piece`.
Result<void> deflate_piece(const Pipeline& pipeline, uint64_t index, Deflater& deflater,
                           Piece& piece) {
  const uint64_t start = index * pipeline.piece_bytes;
  const size_t length =
      static_cast<size_t>(std::min<uint64_t>(pipeline.piece_bytes, pipeline.length - start));
  const size_t primer = static_cast<size_t>(std::min<uint64_t>(kWindowBytes, start));
  unsigned char* const input = deflater.input.data();
  if (const Result<void> read =
          read_exactly(pipeline.in_fd, input, primer + length, start - primer);
      !read.ok())
    return read;
  piece.index = index;
  piece.crc = static_cast<uint32_t>(crc32(0, input + primer, static_cast<uInt>(length)));
  piece.length = length;
  piece.bytes.clear();

  z_stream& stream = deflater.stream;
  if (deflateReset(&stream) != Z_OK)
    return kDeflateRefused;
  if (primer > 0 && deflateSetDictionary(&stream, input, static_cast<uInt>(primer)) != Z_OK)
    return kDeflateRefused;
  const bool last = index + 1 == pipeline.piece_count;
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  stream.next_in = input + primer;
  stream.avail_in = static_cast<uInt>(length);
  for (;;) {
    stream.next_out = deflater.output.data();
    stream.avail_out = static_cast<uInt>(deflater.output.size());
    const int result = deflate(&stream, flush);
    if (result == Z_STREAM_ERROR)
      return kDeflateRefused;
    const size_t made = deflater.output.size() - stream.avail_out;
    piece.bytes.insert(piece.bytes.end(), deflater.output.data(), deflater.output.data() + made);
    // Done when the stream is ended, or, for a sync flush, when all the
    // input is taken and the output had room to spare.
    if (last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0)
      return {};
  }
}

// A deflating thread: takes pieces in order until there are none left or
// the pipeline stops.
void deflate_pieces(Pipeline& pipeline) {
  Deflater deflater;
  Result<void> done = start_deflater(deflater, pipeline.piece_bytes);
  std::unique_lock lock(pipeline.mutex);
  while (done.ok()) {
    pipeline.slot_free.wait(lock, [&] {
      return pipeline.stopping || pipeline.next_taken == pipeline.piece_count ||
             pipeline.next_taken < pipeline.next_written + pipeline.slots.size();
    });
    if (pipeline.stopping || pipeline.next_taken == pipeline.piece_count)
      break;
    const uint64_t index = pipeline.next_taken++;
    Piece& piece = pipeline.slots[index % pipeline.slots.size()];
    // The slot's last piece is written: no thread takes one before.
    check_invariant(!piece.ready);
    lock.unlock();
    done = deflate_piece(pipeline, index, deflater, piece);
    lock.lock();
    piece.ready = done.ok();
    pipeline.piece_ready.notify_all();
  }
  if (!done.ok()) {
    if (pipeline.failure.code == 0)
      pipeline.failure = done.failure;
    pipeline.stopping = true;
    pipeline.piece_ready.notify_all();
    pipeline.slot_free.notify_all();
  }
  lock.unlock();
  if (deflater.ready)
    deflateEnd(&deflater.stream);
}

// Waits for a piece to be ready; fails when the pipeline stops first, with
// the deflating thread's failure or the break. The break flag is looked at
// here, by this thread only, before every piece: it stops every thread.
Result<void> wait_for_piece(Pipeline& pipeline, const Piece& piece) {
  std::unique_lock lock(pipeline.mutex);
  for (;;) {
    if (user_break_pending()) {
      if (pipeline.failure.code == 0)
        pipeline.failure = {kUserBreak, 0};
      pipeline.stopping = true;
      pipeline.slot_free.notify_all();
    }
    if (pipeline.stopping) {
      // Whoever stopped it said why first.
      return pipeline.failure.code != 0 ? pipeline.failure : kDeflateRefused;
    }
    if (piece.ready)
      return {};
    pipeline.piece_ready.wait_for(lock, kBreakPoll);
  }
}

// Writes a piece's output and adds it to the stream's CRC and sizes.
Result<void> write_piece(int out_fd, const Piece& piece, DeflatedStream& stream) {
  const std::string_view bytes(reinterpret_cast<const char*>(piece.bytes.data()),
                               piece.bytes.size());
  if (const Result<void> written = write_all(out_fd, bytes); !written.ok())
    return written;
  stream.crc = static_cast<uint32_t>(
      crc32_combine(stream.crc, piece.crc, static_cast<z_off_t>(piece.length)));
  stream.size += piece.length;
  stream.compressed_size += bytes.size();
  return {};
}

// Where no thread can be started (a limit on processes or on address
// space), the pieces are deflated one after the other by the calling
// thread: the same stream, only slower.
Result<void> deflate_here(Pipeline& pipeline, int out_fd, DeflatedStream& stream) {
  Deflater deflater;
  Result<void> done = start_deflater(deflater, pipeline.piece_bytes);
  Piece& piece = pipeline.slots.front();
  for (uint64_t index = 0; done.ok() && index < pipeline.piece_count; ++index) {
    if (user_break_pending())
      done = Failure{kUserBreak, 0};
    else
      done = deflate_piece(pipeline, index, deflater, piece);
    if (done.ok())
      done = write_piece(out_fd, piece, stream);
  }
  if (deflater.ready)
    deflateEnd(&deflater.stream);
  return done;
}

void stop(Pipeline& pipeline) {
  std::lock_guard lock(pipeline.mutex);
  pipeline.stopping = true;
  pipeline.slot_free.notify_all();
}

}  // namespace

Result<DeflatedStream> deflate_in_pieces(int in_fd, uint64_t length, int out_fd,
                                         const DeflateSplit& split) {
  Pipeline pipeline;
  pipeline.in_fd = in_fd;
  pipeline.length = length;
  pipeline.piece_bytes = std::max<size_t>(split.piece_bytes, 1);
  // An empty file is one empty piece: the stream's end alone.
  pipeline.piece_count =
      std::max<uint64_t>(1, (length + pipeline.piece_bytes - 1) / pipeline.piece_bytes);
  const size_t threads = static_cast<size_t>(std::clamp<uint64_t>(
      static_cast<uint64_t>(std::max(split.threads, 1)), 1, pipeline.piece_count));
  // Two slots a thread: while the writer waits for the oldest piece, every
  // thread can go on with a newer one.
  pipeline.slots.resize(2 * threads);

  std::vector<std::thread> workers;
  with_signals_blocked([&] {
    try {
      while (workers.size() < threads)
        workers.emplace_back(deflate_pieces, std::ref(pipeline));
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those started do the work.
    }
  });

  DeflatedStream stream;
  if (workers.empty()) {
    if (const Result<void> done = deflate_here(pipeline, out_fd, stream); !done.ok())
      return done.failure;
    return stream;
  }
  Result<void> done;
  for (uint64_t index = 0; done.ok() && index < pipeline.piece_count; ++index) {
    Piece& piece = pipeline.slots[index % pipeline.slots.size()];
    done = wait_for_piece(pipeline, piece);
    // The stream is the pieces in the file's order.
    check_invariant(!done.ok() || piece.index == index);
    if (done.ok())
      done = write_piece(out_fd, piece, stream);
    std::lock_guard lock(pipeline.mutex);
    piece.ready = false;
    ++pipeline.next_written;
    pipeline.slot_free.notify_all();
  }
  if (!done.ok())
    stop(pipeline);
  for (std::thread& worker : workers)
    worker.join();
  if (!done.ok())
    return done.failure;
  return stream;
}
