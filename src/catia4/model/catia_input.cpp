// Reading a CATIA V4 input into a gco_block: first form, in which no reader
// exists yet, so every read fails and marks the run's read status.
#include "catia4/model/catia_input.h"

#include "base/run_status.h"

static int fail_read() {
    read_status = 1;
    return -1;
}

int get_catasm_gco(const char* path, gco_block* block) {
    (void)path;
    (void)block;
    return fail_read();
}

int get_catses_gco(const char* path, gco_block* block) {
    (void)path;
    (void)block;
    return fail_read();
}

int get_cat_gco(gco_block* block) {
    (void)block;
    return fail_read();
}
