#include "platform/failure.h"

#include <locale.h>
#include <string.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/break_flag.h"

void end_process(int code) {
  throw ProcessEnd{code};
}

int dos_error_code(int host_errno, bool writing) {
  switch (host_errno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kAccessDenied;
    case EINTR:
      // The breaks are the only signals with a handler.
      if (user_break_pending())
        return kUserBreak;
      return writing ? kWriteFault : kReadFault;
    default:
      return writing ? kWriteFault : kReadFault;
  }
}

// The C locale's text, whatever locale the program was started in: the
// operator's line reads the same in every locale, and the C library is
// never asked for a translation.
std::string host_error_text(int host_errno) {
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c_locale == locale_t{})
    return std::strerror(host_errno);
  return ::strerror_l(host_errno, c_locale);
}

void fail_io(int host_errno, bool writing) {
  end_process(dos_error_code(host_errno, writing));
}

int32_t checked_add(int32_t a, int32_t b) {
  int32_t sum;
  // The builtin reports overflow without performing an undefined signed addition: 2147483647 + 1
  // ends the process here.
  if (__builtin_add_overflow(a, b, &sum))
    end_process(kArithmeticOverflow);
  return sum;
}

long check_range(long index, long low, long high) {
  if (index < low || index > high)
    end_process(kRangeError);
  return index;
}

int run_to_end(const std::function<void()>& body) {
  try {
    body();
    return kExitSuccess;
  } catch (const ProcessEnd& end) {
    return end.code;
  } catch (const std::bad_alloc&) {
    return kHeapOverflow;
  } catch (const std::length_error&) {
    // A string or vector asked to grow past its maximum size throws this instead of bad_alloc.
    return kHeapOverflow;
  }
}
