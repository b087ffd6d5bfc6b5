// The entries of a ZIP archive, read back with libzip.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ZipEntry {
  std::string name;
  int method = -1;  // ZIP_CM_DEFLATE, ...
  std::string bytes;
  bool operator==(const ZipEntry&) const = default;
};

// In the archive's order; empty when it cannot be opened.
std::vector<ZipEntry> zip_entries(const std::filesystem::path& path);
