// Values of the run options that have not yet joined RunOptions.
#include "frontend/pending_run_options.h"

PendingRunOptions pending_run_options{};
