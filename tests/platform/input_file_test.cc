#include "platform/input_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

// Every byte comes back, block by block, a Ctrl-Z and what follows it
// included; the failures come back as their errno, a directory's at its
// first read.
TEST(InputFile, EveryByteInBlocksOrTheErrno) {
  const std::filesystem::path dir = make_temp_dir("input-file");
  std::string all;
  for (int byte = 0; byte < 256; ++byte)
    all += static_cast<char>(byte);
  all += std::string(100000, 'x');
  write_bytes(dir / "BLT1", all);

  Result<InputFile> file = open_input((dir / "BLT1").string());
  ASSERT_TRUE(file.ok());
  std::string read;
  char block[4096];
  for (;;) {
    const Result<size_t> got = read_input(file.value, block, sizeof block);
    ASSERT_TRUE(got.ok());
    if (got.value == 0)
      break;
    EXPECT_LE(got.value, sizeof block);
    read.append(block, got.value);
  }
  close_input(file.value);
  EXPECT_EQ(read, all);
  EXPECT_EQ(file.value.fd, -1);
  EXPECT_TRUE(is_regular_file((dir / "BLT1").string()));
  EXPECT_FALSE(is_regular_file(dir.string()));
  EXPECT_FALSE(is_regular_file("-"));

  const Result<InputFile> missing = open_input((dir / "BLT9").string());
  EXPECT_EQ(missing.failure.host_errno, ENOENT);
  EXPECT_EQ(missing.failure.code, 2);
  Result<InputFile> directory = open_input(dir.string());
  ASSERT_TRUE(directory.ok());
  EXPECT_EQ(read_input(directory.value, block, sizeof block).failure.host_errno, EISDIR);
  close_input(directory.value);
  std::filesystem::remove_all(dir);
}

// A pipe gives what is written to it in pieces; a full read gathers them
// up to the size asked for, or to the end.
TEST(InputFile, AFullReadGathersAPipesPieces) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (int piece = 0; piece < 10; ++piece) {
      const std::string bytes(1000, static_cast<char>('0' + piece));
      ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), 1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(ends[1]);
  });
  InputFile file{ends[0], true};
  std::string buffer(6000, '\0');
  const Result<size_t> first = read_input_fully(file, buffer.data(), buffer.size());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value, 6000u);
  EXPECT_EQ(buffer.substr(5000, 1000), std::string(1000, '5'));
  const Result<size_t> rest = read_input_fully(file, buffer.data(), buffer.size());
  writer.join();
  ASSERT_TRUE(rest.ok());
  EXPECT_EQ(rest.value, 4000u);
  EXPECT_EQ(buffer.substr(3000, 1000), std::string(1000, '9'));
  close_input(file);
}

// Standard input is read as "-" and never closed.
TEST(InputFile, StandardInputStaysOpen) {
  Result<InputFile> file = open_input("-");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.value.fd, 0);
  close_input(file.value);
  EXPECT_NE(::fcntl(0, F_GETFD), -1);
}

}  // namespace
