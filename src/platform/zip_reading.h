// Reading the entries of a ZIP archive where they are, with libzip: an
// entry's bytes come inflated block by block, and nothing is unpacked to
// the disk. For the viewer, which shows the bulletins the rollover
// archived.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/result.h"

struct ZipReading {
  void* archive = nullptr;  // libzip's archive, open for reading only
  void* entry = nullptr;    // the entry being read, when one is open
};

// Opens the archive at `host_path` and gives the names of its entries in
// the archive's order. Fails with the errno of the host's call, or with
// errno 0 when the file is not an archive libzip can read.
Result<std::vector<std::string>> open_zip_reading(const std::string& host_path, ZipReading& zip);

// Opens entry `index` for reading, closing the one open before.
Result<void> open_zip_entry(ZipReading& zip, size_t index);

// Reads up to `size` inflated bytes of the open entry: fewer only at its
// end, 0 after it. A damaged entry (a wrong CRC-32, a broken stream) fails.
Result<size_t> read_zip_entry(ZipReading& zip, char* buffer, size_t size);

// Closes the entry and the archive; the archive is left as it was.
void close_zip_reading(ZipReading& zip);
