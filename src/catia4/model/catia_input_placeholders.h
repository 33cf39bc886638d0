// Placeholder of the CATIA V4 mask file reader that the mask file step of a
// run calls. It keeps the final name and meaning, so that the reader
// replaces it without a change to the caller. What it does now: the file is
// opened and closed; its lines are not applied yet.
#ifndef KW_CATIA4_MODEL_CATIA_INPUT_PLACEHOLDERS_H
#define KW_CATIA4_MODEL_CATIA_INPUT_PLACEHOLDERS_H

// Mask file: 0 for a null or empty path; -1 when the file cannot be opened
// ("    Mask file defined - cannot be opened => %s\n" on the console); 1
// after reading it. Its lines ("ON", "OFF", "ONLY" ...) would change entmask,
// laymask, the layer filter, the run option noshow and the set and
// entity-tag masks; they are not applied yet.
int read_mask_file(const char* path);

#endif
