// Files that the assembly reader's fuzzer and its seeds share: a directory
// holding a small model file, a single-part assembly file naming it and an
// assembly file that names itself, which seed inputs reference by these
// absolute names; and the name of the model file whose bytes an input
// carries itself.
#ifndef KW_FUZZ_CATIA_PRODUCT_FILES_H
#define KW_FUZZ_CATIA_PRODUCT_FILES_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/catia_assembly_writer.h"
#include "support/catia_model_writer.h"

inline std::string product_fuzz_dir() {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    return std::string(dir) + "/kw_catia_product_fuzz";
}

// The model file name that an input's own model bytes go to: found through
// the search path (KW_CATIA_SEARCH_PATH), which names a directory of each
// fuzzing process, so that processes side by side do not share it.
constexpr const char* kProductFuzzModelName = "fuzzed.model";
constexpr const char* kProductFuzzModelNickname = "fuzzed";
// The marker after which an input carries the bytes of that model file.
constexpr const char kProductFuzzModelMarker[] = "KWMODEL";

inline std::string product_fuzz_leaf() { return product_fuzz_dir() + "/leaf.model"; }
inline std::string product_fuzz_part() { return product_fuzz_dir() + "/part.asm"; }
inline std::string product_fuzz_cycle() { return product_fuzz_dir() + "/cycle.asm"; }

// The small model of the leaf file: a point and a line.
inline std::vector<unsigned char> product_fuzz_leaf_bytes() {
    CatiaWriterModel model;
    model.entities.push_back(catia_point(1, 2, 3));
    model.entities.push_back(catia_line({0, 0, 0}, {1, 1, 1}));
    return write_catia_model(model);
}

// Writes the three files (the same bytes every time, so that processes
// writing them side by side agree). False when one could not be written.
inline bool write_product_fuzz_files() {
    mkdir(product_fuzz_dir().c_str(), 0700);
    CatiaAssemblyFile part;
    part.code = "PART";
    part.part_product = "LEAF";
    part.part_model = product_fuzz_leaf();
    CatiaAssemblyFile cycle;
    cycle.code = "CYCLE";
    CatiaAssemblyOccurrence self;
    self.product_name = "SELF";
    self.instance_name = "SELF.1";
    self.file_name = product_fuzz_cycle();
    self.code = "CYCLE";
    CatiaAssemblyOccurrence leaf;
    leaf.product_name = "LEAF";
    leaf.file_name = product_fuzz_leaf();
    cycle.occurrences = {self, leaf};
    return save_catia_file(product_fuzz_leaf(), product_fuzz_leaf_bytes()) &&
           save_catia_file(product_fuzz_part(), write_catia_assembly(part)) &&
           save_catia_file(product_fuzz_cycle(), write_catia_assembly(cycle));
}

#endif
