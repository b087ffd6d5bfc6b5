#include "status/bulletin_paths.h"

#include "common/dates.h"
#include "platform/dos_path.h"
#include "platform/file_place.h"
#include "platform/files.h"

namespace {

// The file name of a path with its extension.
std::string name_with_extension(std::string_view path) {
  const DosPathParts parts = split_dos_path(path);
  return std::string(parts.name) + std::string(parts.ext);
}

// The names the two programs give their own files in the log's directory,
// without regard to case: the month's archive VT*.ZIP, an old log kept as
// VT*.LOG or VT*.L01 to VT*.L99, the fresh log MAIL.$$$ and the clean-up
// program's temporary log LOG.$$$.
bool is_log_directory_file(std::string_view name) {
  const std::string upper = upper_case(name);
  if (upper == "MAIL.$$$" || upper == "LOG.$$$")
    return true;
  const size_t dot = upper.rfind('.');
  if (upper.rfind("VT", 0) != 0 || dot == std::string::npos || dot < 2)
    return false;
  const std::string_view ext = std::string_view(upper).substr(dot);
  if (ext == ".ZIP" || ext == ".LOG")
    return true;
  return ext.size() == 4 && ext[1] == 'L' && ext[2] >= '0' && ext[2] <= '9' && ext[3] >= '0' &&
         ext[3] <= '9' && ext.substr(2) != "00";
}

}  // namespace

StepOutcome check_bulletin_path(const GuardedFiles& files, std::string_view bulletin_path) {
  const std::string kept[] = {
      files.log_path,       files.config_path,        files.error_files[0],
      files.error_files[1], files.networks_list_file, files.monthly_totals_file,
      "PELLIDOR.ERR"};
  for (const std::string& path : kept) {
    if (!path.empty() && same_file(bulletin_path, path)) {
      return terminates(name_with_extension(bulletin_path) + " would overwrite " + name_with_extension(path),
                        "bulletin " + std::string(bulletin_path) + " would overwrite " +
                            name_with_extension(path) + ", which the run needs");
    }
  }
  // The files of the log's directory by their names: the directory of the
  // log as configured, the one the archive goes to (log_dir) and the one of
  // a link's target, where the fresh log is made. A bulletin is written at
  // its own link's target, so that is the name looked at.
  const Result<FilePlace> found = file_place(bulletin_path);
  if (!found.ok() || !is_log_directory_file(found.value.name))
    return goes_on();
  const FilePlace& bulletin = found.value;
  // A directory that cannot be found is left empty: no directory is the
  // same as that one, and the others are still compared.
  const std::string log_dirs[] = {resolve_dos_path(files.log_dir).value,
                                  resolve_dos_path(split_dos_path(files.log_path).dir).value,
                                  file_place(files.log_path).value.dir};
  for (const std::string& dir : log_dirs) {
    if (same_directory(bulletin.dir, dir)) {
      return terminates(name_with_extension(bulletin_path) + " would overwrite " + upper_case(bulletin.name),
                        "bulletin " + std::string(bulletin_path) + " would overwrite " +
                            upper_case(bulletin.name) + ", a file of the log's directory");
    }
  }
  return goes_on();
}
