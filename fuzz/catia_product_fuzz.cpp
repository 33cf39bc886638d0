// libFuzzer target over the CATIA V4 assembly and session file readers:
// every input is classified with the input kind test and read into a fresh
// gco_block, a session file with get_catses_gco and anything else as an
// assembly file with get_catasm_gco, once with the structure kept and once
// exploded, then the block is freed. Inputs may name the model and assembly files of
// catia_product_files.h (and themselves). Whatever the bytes, the read must
// end with a status: no crash, no overrun, no hang, no endless cycle of files.
#include <cstdint>
#include <string>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "gco/gco_block.h"
#include "catia_product_files.h"
#include "fuzz_input_file.h"

namespace {

const std::string& input_path() {
    static const std::string path = fuzz_input_path("catia_product_fuzz", "asm");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    write_product_fuzz_files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!write_fuzz_input(input_path(), data, size)) return 0;
    const char* path = input_path().c_str();
    const bool session = get_cat_file_kind(path, 0) == 2;
    for (int keep : {1, 0}) {
        run_options.offditto = keep;
        gco_block block{nullptr, 0, 0, 1};
        if (session)
            get_catses_gco(path, &block);
        else
            get_catasm_gco(path, &block);
        free_gco_block(&block);
    }
    run_options.offditto = 1;
    return 0;
}
