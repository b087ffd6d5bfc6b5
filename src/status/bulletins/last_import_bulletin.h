// The Last-import bulletin: when and how much mail last arrived today.
#pragma once

#include "platform/text_file.h"

struct RunContext;

// Creates last_import_bulletin_path on `out` and writes its five lines; the
// caller closes it.
void write_last_import_bulletin(RunContext& context, TextWriter& out);
