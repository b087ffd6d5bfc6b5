// Writing a whole buffer to a descriptor: the one write loop of the host
// layer, used for files, copies and the terminal. A write that an interrupt
// cut short (EINTR) is repeated; a descriptor that would block (EAGAIN, a
// non-blocking terminal or pipe) is waited for with poll and written again.
#pragma once

#include <string_view>

// Writes all of `bytes` to `fd`. Returns 0, or the errno of the failed write.
int write_all(int fd, std::string_view bytes);
