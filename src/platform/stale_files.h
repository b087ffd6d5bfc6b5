// Files a killed run left behind: a temporary file is removed on every
// failure, but a kill (or a power cut) leaves it, and the next run would
// leave another beside it. The next run of the same program removes them,
// by the names only our programs and their archiver give, and only while it
// holds the run lock of that directory (run_lock.h), so that no file of a
// run still working is touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A name a run gives a temporary file: `head`, then `digits` decimal digits,
// then `tail`, then `random` characters of A-Z, a-z and 0-9 (as mkostemp
// and libzip make them). The texts are compared without regard to ASCII
// case.
struct StaleName {
  std::string head;
  int digits = 0;
  std::string tail;
  int random = 0;
};

bool matches_stale_name(std::string_view name, const StaleName& pattern);

// The one name `name` (MAIL.$$$, LOG.$$$).
StaleName exact_name(std::string_view name);

// The hidden file a replacement of the file `file_name` is written to
// (replace_file.h): "." + the name + "." + six random characters.
StaleName replacement_name(std::string_view file_name);

// Removes from the host directory `dir` every regular file and symbolic
// link (the link, never what it points to) whose name matches one of
// `names`. A directory or any other kind of entry stays, and so does the
// file `spared_dos_path` names (the log, whatever its name) under any of its
// names. A file that cannot be removed stays as well: the run goes on.
// Returns how many were removed.
int remove_stale_files(const std::string& dir, const std::vector<StaleName>& names,
                       std::string_view spared_dos_path);

// The same for the hidden replacement files of the file at `dos_path`,
// beside it (at its file_place, file_place.h).
int remove_stale_replacements(std::string_view dos_path, std::string_view spared_dos_path);
