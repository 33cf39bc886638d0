// libFuzzer target over the CATIA V4 assembly and session file readers:
// every input is classified with the input kind test and read into a fresh
// gco_block, a session file with get_catses_gco and anything else as an
// assembly file with get_catasm_gco, once with the structure kept and once
// exploded, then the block is freed. Inputs may name the model and assembly
// files of catia_product_files.h (and themselves), and the model file
// "fuzzed.model" (nickname "fuzzed"), found through the search path in a
// directory of the process's own: its bytes are the input's own after the
// marker "KWMODEL" (the leaf model when the input has none), so that the
// models the assembly reads are fuzzed too. Whatever the bytes, the read must
// end with a status: no crash, no overrun, no hang, no endless cycle of files.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The search directory of this process, holding the input's own model.
const std::string& search_dir() {
    static const std::string dir = fuzz_input_path("catia_product_fuzz", "search");
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    write_product_fuzz_files();
    mkdir(search_dir().c_str(), 0700);
    setenv("KW_CATIA_SEARCH_PATH", search_dir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input's own model after the marker; the leaf model without one.
    const size_t marker = sizeof kProductFuzzModelMarker - 1;
    size_t own = size;
    for (size_t at = 0; at + marker <= size; ++at)
        if (std::memcmp(data + at, kProductFuzzModelMarker, marker) == 0) {
            own = at;
            break;
        }
    const std::string model = search_dir() + "/" + kProductFuzzModelName;
    static const std::vector<unsigned char> leaf = product_fuzz_leaf_bytes();
    const bool written = own < size ? write_fuzz_input(model, data + own + marker, size - own - marker)
                                    : write_fuzz_input(model, leaf.data(), leaf.size());
    if (!written || !write_fuzz_input(input_path(), data, own)) return 0;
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
