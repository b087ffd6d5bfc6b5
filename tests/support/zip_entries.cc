/*
 * Loads a whole ZIP archive into memory in index order, sizing each entry's buffer from its
 * recorded uncompressed size before reading into it.
 */
#include "support/zip_entries.h"

#include <zip.h>

std::vector<ZipEntry> zip_entries(const std::filesystem::path& path) {
  std::vector<ZipEntry> entries;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr)
    return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    // Copies the name, because st.name points into memory that the archive owns until zip_close.
    ZipEntry entry{st.name, st.comp_method, std::string(st.size, '\0')};
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(file, entry.bytes.data(), st.size);
    zip_fclose(file);
    entries.push_back(entry);
  }
  zip_close(archive);
  return entries;
}
