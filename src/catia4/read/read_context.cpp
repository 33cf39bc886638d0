// The run's read error and warning flags (see read_context.h).
#include "catia4/read/read_context.h"

#include "base/run_status.h"

void raise_read_error() { read_status = 1; }

void raise_read_warning() { read_warning_status = 1; }
