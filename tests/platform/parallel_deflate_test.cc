#include "platform/parallel_deflate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "platform/break_flag.h"
#include "support/emulator.h"
#include "support/late_break.h"
#include "support/log_text.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// The raw deflate stream inflated; empty with `ok` false when it is not one
// whole valid stream.
std::string inflate_raw(const std::string& deflated, bool& ok) {
  z_stream stream{};
  ok = inflateInit2(&stream, -15) == Z_OK;
  std::string out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  char buffer[65536];
  int result = Z_OK;
  while (ok && result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (result == Z_BUF_ERROR)
      break;
  }
  ok = ok && result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return out;
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t crc_of(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

class ParallelDeflateTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("parallel_deflate");
    clear_user_break();
  }
  void TearDown() override {
    clear_user_break();
    fs::remove_all(dir);
  }

  // Deflates `text` as a file with the split given; the stream written
  // lands in `deflated`.
  Result<DeflatedStream> deflate(const std::string& text, uint64_t length,
                                 const DeflateSplit& split, std::string& deflated) {
    std::ofstream(dir / "in", std::ios::binary | std::ios::trunc) << text;
    const int in = ::open((dir / "in").c_str(), O_RDONLY);
    const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const Result<DeflatedStream> stream = deflate_in_pieces(in, length, out, split);
    ::close(in);
    ::close(out);
    deflated = file_bytes(dir / "out");
    return stream;
  }

  fs::path dir;
};

// Whatever the cut, the pieces' outputs are one stream that inflates to the
// input, with its CRC and sizes: no piece, around a cut at the start, on it
// or after it, a piece smaller than the priming window, more threads than
// pieces.
TEST_F(ParallelDeflateTest, PiecesMakeOneStreamOfTheInput) {
  constexpr size_t kPiece = 128 * 1024;
  const struct {
    size_t length;
    size_t piece;
    int threads;
  } cases[] = {
      {0, kPiece, 4},
      {1, kPiece, 4},
      {kPiece - 1, kPiece, 4},
      {kPiece, kPiece, 4},
      {kPiece + 1, kPiece, 4},
      {2 * kPiece, kPiece, 4},
      {3 * kPiece - 1, kPiece, 2},
      {3 * kPiece + 1, kPiece, 3},
      {20 * kPiece + 7, kPiece, 1},
      {20 * kPiece + 7, kPiece, 8},
      {50000, 1000, 5},  // pieces smaller than the window
      {5000, 1, 16},     // a piece a byte
      {10, 3, 64},       // more threads than pieces
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.length << " bytes, pieces of " << c.piece << ", " << c.threads << " threads");
    const std::string text = log_text(c.length);
    std::string deflated;
    const Result<DeflatedStream> deflated_stream =
        deflate(text, c.length, {c.piece, c.threads}, deflated);
    ASSERT_TRUE(deflated_stream.ok());
    const DeflatedStream& stream = deflated_stream.value;
    EXPECT_EQ(stream.size, c.length);
    EXPECT_EQ(stream.compressed_size, deflated.size());
    EXPECT_EQ(stream.crc, crc_of(text));
    bool ok = false;
    EXPECT_EQ(inflate_raw(deflated, ok), text);
    EXPECT_TRUE(ok);
  }
}

// Only the first `length` bytes are deflated: what a file grows by
// meanwhile stays out. A file that is shorter than that fails.
TEST_F(ParallelDeflateTest, DeflatesTheLengthGiven) {
  const std::string text = log_text(300000);
  std::string deflated;
  Result<DeflatedStream> stream = deflate(text, 200000, {65536, 3}, deflated);
  ASSERT_TRUE(stream.ok());
  bool ok = false;
  EXPECT_EQ(inflate_raw(deflated, ok), text.substr(0, 200000));
  EXPECT_TRUE(ok);
  EXPECT_EQ(stream.value.crc, crc_of(text.substr(0, 200000)));

  stream = deflate(text, 300001, {65536, 3}, deflated);
  EXPECT_EQ(stream.failure.code, 100);  // a file shorter than the length: a failed read
}

// A failed write of the stream is given back with its errno, whichever
// thread meets it.
TEST_F(ParallelDeflateTest, AFailedWriteComesBackWithItsErrno) {
  const std::string text = log_text(300000);
  std::ofstream(dir / "in", std::ios::binary) << text;
  const int in = ::open((dir / "in").c_str(), O_RDONLY);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (int threads : {1, 3}) {
    const Result<DeflatedStream> stream =
        deflate_in_pieces(in, text.size(), full, {65536, threads});
    EXPECT_EQ(stream.failure.host_errno, ENOSPC) << threads;
    EXPECT_EQ(stream.failure.code, 101) << threads;
  }
  ::close(full);
  ::close(in);
}

// Each piece is primed with the input before it, so the cuts cost almost
// nothing: within half a percent of deflating the whole in one piece.
TEST_F(ParallelDeflateTest, PrimedPiecesCostLittle) {
  const std::string text = log_text(4 << 20);
  std::string whole;
  std::string pieces;
  const Result<DeflatedStream> one = deflate(text, text.size(), {text.size(), 1}, whole);
  const Result<DeflatedStream> many = deflate(text, text.size(), {128 * 1024, 8}, pieces);
  ASSERT_TRUE(one.ok());
  ASSERT_TRUE(many.ok());
  EXPECT_LT(static_cast<double>(many.value.compressed_size),
            static_cast<double>(one.value.compressed_size) * 1.005);
}

// Where no thread can be started (a limit on processes, as a cgroup's
// pids.max or RLIMIT_NPROC sets), the calling thread deflates the pieces
// itself: the same stream. In a child process a seccomp filter makes every
// clone fail as such a limit does.
TEST_F(ParallelDeflateTest, WithoutThreadsTheCallerDeflates) {
  if (kUnderEmulator)
    GTEST_SKIP() << "qemu-user takes no seccomp filter: it would filter the emulator's own calls";
  const std::string text = log_text(1 << 20);
  std::ofstream(dir / "in", std::ios::binary) << text;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sock_filter no_clone[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),  // glibc then tries clone
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(no_clone)), no_clone};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      ::_exit(3);
    try {
      std::thread([] {}).join();
      ::_exit(2);  // the filter left a thread to start
    } catch (const std::system_error&) {
    }
    const int in = ::open((dir / "in").c_str(), O_RDONLY);
    const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const Result<DeflatedStream> stream = deflate_in_pieces(in, text.size(), out, {128 * 1024, 4});
    ::_exit(stream.ok() && stream.value.crc == crc_of(text) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "no seccomp filter";
  ASSERT_NE(WEXITSTATUS(status), 2) << "a thread could still be started";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  bool ok = false;
  EXPECT_EQ(inflate_raw(file_bytes(dir / "out"), ok), text);
  EXPECT_TRUE(ok);
}

// A break pending at the start stops at once; one that comes while the
// threads deflate stops them within a fraction of a second. The break stays
// pending.
TEST_F(ParallelDeflateTest, BreakStopsTheThreads) {
  const std::string text = log_text(64 << 20);
  std::ofstream(dir / "in", std::ios::binary) << text;
  const int in = ::open((dir / "in").c_str(), O_RDONLY);
  const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  request_user_break();
  EXPECT_EQ(deflate_in_pieces(in, text.size(), out, {128 * 1024, 4}).failure.code, 255);
  EXPECT_TRUE(user_break_pending());
  clear_user_break();

  Result<DeflatedStream> stream;
  const auto after_break = run_with_late_break(std::chrono::milliseconds(300), [&] {
    stream = deflate_in_pieces(in, text.size(), out, {128 * 1024, 2});
  });
  EXPECT_EQ(stream.failure.code, 255);
  EXPECT_TRUE(user_break_pending());
  EXPECT_LT(after_break, std::chrono::milliseconds(500));
  ::close(in);
  ::close(out);
}

}  // namespace
