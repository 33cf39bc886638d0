// Reading a CATIA V4 input into a gco_block: first form, in which no reader
// exists yet, so every read fails, says so and marks the run's read status.
#include "catia4/model/catia_input.h"

#include "base/message_log.h"
#include "base/run_status.h"
#include "catia4/model/model_state.h"

// Marks the read as failed and says why, naming the input (kind: "model",
// "assembly file" or "session file").
static int fail_read(const char* kind, const char* path) {
    if (!path) path = "";
    screen_error("  Error: the %s %s is not read - reading its entities is not available yet\n", kind, path);
    log_error("Error: the %s %s is not read - reading its entities is not available yet\n", kind, path);
    read_status = 1;
    return -1;
}

int get_catasm_gco(const char* path, gco_block* block) {
    (void)block;
    return fail_read("assembly file", path);
}

int get_catses_gco(const char* path, gco_block* block) {
    (void)block;
    return fail_read("session file", path);
}

int get_cat_gco(gco_block* block) {
    (void)block;
    return fail_read("model", get_current_model_file_name());
}
