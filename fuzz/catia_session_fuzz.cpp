// libFuzzer target over the CATIA V4 session reader: every input is written
// to a file, classified with the input kind test and, when it is a session
// file, read whole with get_catses_gco, with the structure kept and then
// exploded. The models a session names are looked for in its directories and
// in one search directory that holds two small models of the test-only
// writer (PART and GEAR), so that the per-model read and the build run too.
// Whatever the bytes, the read must end with a status: no crash, no overrun,
// no hang, no allocation of a size the file claims.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "fuzz_input_file.h"
#include "gco/gco_block.h"
#include "support/catia_model_writer.h"

namespace {

const std::string& input_path() {
    static const std::string path = fuzz_input_path("catia_session_fuzz", "session");
    return path;
}

CatiaWriterModel points(double x0) {
    CatiaWriterModel m;
    for (int i = 0; i < 3; ++i) m.entities.push_back(catia_point(x0 + i, 1, 2));
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    const std::string dir = fuzz_input_path("catia_session_fuzz_models", "d");
    mkdir(dir.c_str(), 0755);
    save_catia_file(dir + "/PART.model", write_catia_model(points(0)));
    save_catia_file(dir + "/GEAR.model", write_catia_model(points(10)));
    setenv("KW_CATIA_SEARCH_PATH", dir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!write_fuzz_input(input_path(), data, size)) return 0;
    const char* path = input_path().c_str();
    if (get_cat_file_kind(path, 0) != 2) return 0;
    for (int32_t keep : {1, 0}) {
        run_options.offditto = keep;
        gco_block block{nullptr, 0, 0, 1};
        get_catses_gco(path, &block);
        free_gco_block(&block);
        reset_model_state();
    }
    run_options.offditto = 1;
    return 0;
}
