// libzip's failures as this layer's: the archive writer (zip_archive.h) and
// the archive reader (zip_reading.h) open archives and read libzip's errors
// the same way.
#pragma once

#include <zip.h>

#include <string>

#include "platform/result.h"

// A failure libzip reports. Writing: a user break when it gave up for one,
// the host's errno where a call of the host failed, a failed write
// otherwise (an archive it cannot make sense of, no memory). Reading: the
// errno of the host's call behind it, ENOENT for a missing archive (which
// libzip tells by a code of its own), or a failed read without an errno for
// a reason of libzip's own.
Failure zip_failure(const zip_error_t* error, bool writing);

// The archive at `host_path` opened with libzip's `flags` (ZIP_RDONLY,
// ZIP_CREATE), or what libzip reported, as zip_failure gives it.
Result<zip_t*> open_zip(const std::string& host_path, int flags, bool writing);
