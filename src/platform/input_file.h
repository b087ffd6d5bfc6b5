// Reading a file block by block by its host path, for a program that shows
// files as they are (the bulletin viewer), the way cat takes its operands:
// no DOS path rules, no line reading, no Ctrl-Z end; every byte comes, in
// the memory of one block whatever the file's size, from a regular file,
// a pipe or a device alike.
#pragma once

#include <cstddef>
#include <string>

#include "platform/result.h"

struct InputFile {
  int fd = -1;
  bool owned = false;  // false for standard input, which is not closed
};

// Opens the file at `host_path` for reading; "-" is standard input. Fails
// with the DOS code and the errno of the failed open; nothing is noted
// (failed_call.h): the viewer names the file itself.
Result<InputFile> open_input(const std::string& host_path);

// Reads up to `size` bytes into `buffer`: 0 at the end of the file. Fails
// with the errno of the read (EISDIR for a directory).
Result<size_t> read_input(const InputFile& file, char* buffer, size_t size);

// Reads until `size` bytes are in `buffer` or the file ends: fewer only at
// the end. A pipe gives what is written to it in pieces; this gathers them.
Result<size_t> read_input_fully(const InputFile& file, char* buffer, size_t size);

// Whether the file is a regular file, which can be opened and read again.
bool is_regular_file(const std::string& host_path);

void close_input(InputFile& file);
