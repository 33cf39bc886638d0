// The run's mask file step: the per-run driver applies the mask file named by
// the run's options before the model is read, through the CATIA mask file
// reader.
#ifndef KW_FRONTEND_OPTIONS_MASK_FILE_STEP_H
#define KW_FRONTEND_OPTIONS_MASK_FILE_STEP_H

// Applies the run's mask file: 1 when path is null or empty (the selection
// stays as the option parser left it); otherwise "Using mask file [%s]\n"
// (debug level and console), the default selection with noshow off, then the
// mask file's lines (read_mask_file). 0 after a successful read (Isol is
// selected again whatever the file said), else the reader's failure result
// (-1 when the file cannot be opened).
int apply_mask_file(const char* path);

#endif
