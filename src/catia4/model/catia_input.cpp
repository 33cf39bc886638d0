// Reading a CATIA V4 input into a gco_block: the session reader, which does
// not exist yet, so its read fails, says so and marks the run's read status.
// The model read (get_cat_gco) is the model reading driver's
// (catia4/read/model_reader.cpp), the assembly read (get_catasm_gco) the
// assembly reader's (catia4/read/assembly_reader.cpp).
#include "catia4/model/catia_input.h"

#include "base/message_log.h"
#include "base/run_status.h"

// Marks the read as failed and says why, naming the input (kind: "model",
// "assembly file" or "session file").
static int fail_read(const char* kind, const char* path) {
    if (!path) path = "";
    screen_error("  Error: the %s %s is not read - reading its entities is not available yet\n", kind, path);
    log_error("Error: the %s %s is not read - reading its entities is not available yet\n", kind, path);
    read_status = 1;
    return -1;
}

int get_catses_gco(const char* path, gco_block* block) {
    (void)block;
    return fail_read("session file", path);
}

