// Reading a CATIA V4 input into a gco_block: the assembly and session
// readers, which do not exist yet, so their reads fail and mark the run's
// read status. The model read (get_cat_gco) is the model reading driver's.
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

