// The run's read error flag (see read_context.h).
#include "catia4/read/read_context.h"

#include "base/run_status.h"

void raise_read_error() { read_status = 1; }
