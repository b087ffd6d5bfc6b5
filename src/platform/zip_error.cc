/*
 * Translates libzip's error state into a Failure, a DOS code with the host's errno where there is
 * one; a failed open goes through the same translation.
 */
#include "platform/zip_error.h"

#include <cerrno>

#include "platform/break_flag.h"
#include "platform/failure.h"

Failure zip_failure(const zip_error_t* error, bool writing) {
  // Asked first, so that a pending break outranks any other error: a disk error met while one is
  // pending is still reported as kUserBreak with errno 0.
  if (writing && (zip_error_code_zip(error) == ZIP_ER_CANCELLED || user_break_pending()))
    return {kUserBreak, 0};
  int host_errno = 0;
  if (!writing && zip_error_code_zip(error) == ZIP_ER_NOENT)
    host_errno = ENOENT;
  else if (zip_error_system_type(error) == ZIP_ET_SYS)
    host_errno = zip_error_code_system(error);
  if (host_errno != 0)
    return {dos_error_code(host_errno, writing), host_errno};
  return {writing ? kWriteFault : kReadFault, 0};
}

Result<zip_t*> open_zip(const std::string& host_path, int flags, bool writing) {
  int code = 0;
  zip_t* archive = zip_open(host_path.c_str(), flags, &code);
  if (archive != nullptr)
    return archive;
  // A failed zip_open leaves no archive to question, only a code, so the error is rebuilt from it
  // and read before zip_error_fini releases it.
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const Failure failure = zip_failure(&error, writing);
  zip_error_fini(&error);
  return failure;
}
