// Run options of the CATIA model access: the reset of the model values that
// the model open replaces (tolerances and model dimension, run_options.h under
// "CATIA model values"); reset_run_options calls it at the start of every run.
#ifndef KW_BASE_CATIA_READING_OPTIONS_H
#define KW_BASE_CATIA_READING_OPTIONS_H

#include "base/run_options.h"

// Writes the default of every CATIA model value.
void reset_catia_reading_options(RunOptions& options);

#endif
