// Deflating a large file on several threads. The file is cut into pieces;
// each is deflated at the best level on its own, primed with the 32 KiB of
// input before it (so it finds the matches a single pass would find across
// the cut) and ended with a sync flush, the last with the end of the
// stream. The pieces' outputs, written in order, are one raw deflate
// stream: what a ZIP entry holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/result.h"

struct DeflateSplit {
  size_t piece_bytes = 128 * 1024;  // input per piece
  int threads = 1;                  // at most; never more than there are pieces
};

struct DeflatedStream {
  uint32_t crc = 0;   // CRC-32 of the bytes deflated
  uint64_t size = 0;  // bytes deflated
  uint64_t compressed_size = 0;
};

// Deflates the first `length` bytes of the file open as `in_fd` (read with
// pread, so its offset stays) and writes the stream to `out_fd`. Memory
// stays a few hundred KiB per thread whatever the length: each piece is
// read when a thread takes it, and written out as soon as the pieces
// before it are. Where no thread can be started, the calling thread
// deflates the pieces itself. The first failure stops every thread and is
// given back, noted nowhere (the caller knows the files): a failed read or
// write with its errno, a file shorter than `length` by now as a failed
// read (100), a deflate state that cannot be had as memory that ran out
// (203), a stream that deflate refuses as a failed write (101). A user break (user_break_pending)
// stops every thread within a piece's deflating and fails with 255, the break still pending.
Result<DeflatedStream> deflate_in_pieces(int in_fd, uint64_t length, int out_fd,
                                         const DeflateSplit& split);
