// The exit codes both programs document, for the checks of how a run ended
// (the sweeps and the fuzz targets).
#pragma once

#include <algorithm>
#include <array>

#include "platform/failure.h"

inline bool documented_exit_code(int code) {
  constexpr std::array<int, 12> kCodes = {
      kExitSuccess, kExitUsage,  kFileNotFound, kPathNotFound, kTooManyOpenFiles,   kAccessDenied,
      kReadFault,   kWriteFault, kRangeError,   kHeapOverflow, kArithmeticOverflow, kUserBreak};
  return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}
