// Run options of the CATIA model access: the reset of their block of RunOptions.
//
// The fields themselves sit at the end of RunOptions (run_options.h) under
// "CATIA reading"; the option parser calls this reset at the start of every run.
#ifndef KW_FRONTEND_OPTIONS_CATIA_READING_OPTIONS_H
#define KW_FRONTEND_OPTIONS_CATIA_READING_OPTIONS_H

#include "frontend/options/run_options.h"

// Writes the default of every field of the CATIA reading block.
void reset_catia_reading_options(RunOptions& options);

#endif
