#include "common/progress.h"

namespace {

// The counter asks whether a frame is due only every this many lines: the
// question reads the clock.
constexpr int32_t kFrameQuestionStride = 256;

}  // namespace

void show_line_count(Console& console, int col, int row, int32_t count) {
  defer_number(console, col, row, count);
  if (count % kFrameQuestionStride == 1 && progress_frame_due(console))
    draw_pending_number(console);
}
