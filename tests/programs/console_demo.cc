// A short run of the console as the status program uses it: the start row
// left empty, the Working line, the banner, a progress text, then the exit
// handler's restoration and the end. Tests run it under a pseudo-terminal
// and through a pipe.
#include "common/console.h"
#include "status/banner.h"

int main() {
  Console console;
  open_console(console);
  console.saved_attribute = console.screen.attribute;
  detect_display(console);
  hide_cursor(console);
  write_line_end(console);
  write_working_line(console);
  draw_status_banner(console);
  const int progress_row = where_row(console) - 5;
  go_to(console, 28, progress_row);
  write_coloured(console, 12, "Import: BLT1");
  pause_ms(console, 20);
  go_to(console, 1, progress_row + 5);
  set_colour(console, console.saved_attribute);
  set_text_attribute(console, console.saved_attribute);
  restore_cursor(console);
  write_line_end(console);
  close_console(console);
  return 0;
}
