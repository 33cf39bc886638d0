// Reading a CATIA V4 input into a gco_block: the session read's entry. The
// model read (get_cat_gco) is the model reading driver's
// (catia4/read/model_reader.cpp), the assembly read (get_catasm_gco) the
// assembly reader's (catia4/read/assembly_reader.cpp), the session's
// directory walk and build the session reader's
// (catia4/read/session_reader.cpp).
#include "catia4/model/catia_input.h"

#include <cstdint>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/read/session_reader.h"
#include "blockops/detail_explosion.h"
#include "gco/gco_block.h"

int get_catses_gco(const char* path, gco_block* block) {
    const int32_t keep_structure = run_options.offditto;
    if (grow_gco_block(block, 1000) != 0) {
        log_error("Error in memory allocation for CATSES read - insufficient memory\n");
        read_status = 1;
        return 0;
    }
    // The session is read with its structure; without it the details are
    // exploded afterwards.
    forget_session_search_directories();
    run_options.offditto = 1;
    const int status = read_session(path, block);
    run_options.offditto = keep_structure;
    if (status < 0) {
        // The session itself gave nothing: a failed read, not an empty success.
        screen_error("  Error: the session file %s is not read\n", path ? path : "");
        read_status = 1;
        return -1;
    }
    if (keep_structure == 0 && explode_details(block) != 0) log_error("Error in Exploding structure\n");
    return 0;
}
