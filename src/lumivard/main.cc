// lumivard: shows bulletins as a caller sees them, on the terminal or as a
// web page. Usage: lumivard [--format FORMAT] [--html] [FILE...]
#include <string>
#include <vector>

#include "lumivard/driver.h"

int main(int argc, char** argv) {
  return run_viewer(std::vector<std::string>(argv + 1, argv + argc));
}
