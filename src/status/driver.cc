#include "status/run_context.h"
