// Writes the seed files of the assembly reader's fuzzer: assembly files from
// the test-only writer with occurrences of a model file, of a single-part
// assembly file and of an assembly file that names itself, a two-level
// assembly, a single-part file and placements with a scale; and an assembly
// and a session file that place the input's own model ("fuzzed.model", found
// through the search path), followed by the marker and that model's bytes (a
// model of points, lines and a box volume).
//
// Usage: catia_product_fuzz_seeds DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"

#include "catia_product_files.h"
#include "support/catia_session_writer.h"

namespace {

CatiaAssemblyOccurrence placed(const std::string& product, const std::string& file, const std::string& code,
                               double dx) {
    CatiaAssemblyOccurrence o;
    o.instance_name = product + ".1";
    o.product_name = product;
    o.file_name = file;
    o.code = code;
    o.rows[9] = dx;
    return o;
}

bool save_bytes(const std::string& dir, const std::string& name, const std::vector<unsigned char>& bytes) {
    const bool ok = save_catia_file(dir + "/" + name, bytes);
    if (!ok) std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
    return ok;
}

bool save(const std::string& dir, const std::string& name, const CatiaAssemblyFile& file) {
    return save_bytes(dir, name, write_catia_assembly(file));
}

// The bytes of a product file followed by the marker and the bytes of the
// model it places by the name "fuzzed.model".
std::vector<unsigned char> with_own_model(std::vector<unsigned char> product) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 2, 3));
    m.entities.push_back(catia_line({0, 0, 0}, {4, 0, 0}));
    catia_add_planar_volume(m, catia_box_sides(2), std::vector<int>(6, 1));
    const std::vector<unsigned char> model = write_catia_model(m);
    product.insert(product.end(), kProductFuzzModelMarker, kProductFuzzModelMarker + sizeof kProductFuzzModelMarker - 1);
    product.insert(product.end(), model.begin(), model.end());
    return product;
}

// A session of the model file placed twice (by its directory, the second
// placement without a transform) and once by nickname (not found).
CatiaSession leaf_session(CatiaForm form) {
    CatiaSession s;
    s.form = form;
    CatiaSessionEntry leaf;
    leaf.entry_name = "LEAF ENTRY";
    leaf.model_name = "leaf";
    leaf.directory = product_fuzz_dir();
    CatiaSessionPlacement p;
    p.instance_name = "LEAF.1";
    p.values = {2, 0, 0, 0, 2, 0, 0, 0, 2, 10, 20, 30};
    leaf.placements.push_back(p);
    p.instance_name = "LEAF.2";
    p.has_matrix = false;
    leaf.placements.push_back(p);
    CatiaSessionEntry nick;
    nick.entry_name = "NICK ENTRY";
    nick.model_name = "leaf";
    nick.nickname = true;
    p.instance_name = "NICK.1";
    p.has_matrix = true;
    p.values = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
    nick.placements.push_back(p);
    s.entries = {leaf, nick};
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: catia_product_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = write_product_fuzz_files();
    CatiaAssemblyFile leaves;
    leaves.code = "LEAVES";
    leaves.occurrences = {placed("LEAF", product_fuzz_leaf(), "", 0), placed("LEAF", product_fuzz_leaf(), "", 5)};
    leaves.occurrences[1].rows[0] = 2;
    ok = save(dir, "leaves.asm", leaves) && ok;
    CatiaAssemblyFile levels;
    levels.occurrences = {placed("PART", product_fuzz_part(), "PART", 1), placed("CYCLE", product_fuzz_cycle(), "CYCLE", 2),
                          placed("LEAF", product_fuzz_leaf(), "", 3)};
    ok = save(dir, "levels.asm", levels) && ok;
    CatiaAssemblyFile part;
    part.part_product = "LEAF";
    part.part_model = product_fuzz_leaf();
    ok = save(dir, "part.asm", part) && ok;
    CatiaAssemblyFile short_rows = leaves;
    short_rows.occurrences[0].value_count = 5;
    short_rows.shape_part_end = false;
    ok = save(dir, "short_rows.asm", short_rows) && ok;
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        const std::string name = form == CatiaForm::aix ? "session_aix.session" : "session_mvs.session";
        ok = save_bytes(dir, name, write_catia_session(leaf_session(form))) && ok;
    }
    // The input's own model, placed twice by an assembly and once by a
    // session whose directory does not exist (the search path finds it).
    CatiaAssemblyFile own;
    own.code = "OWN";
    own.occurrences = {placed("OWN", kProductFuzzModelName, "", 0), placed("OWN", kProductFuzzModelName, "", 7)};
    ok = save_bytes(dir, "own_model.asm", with_own_model(write_catia_assembly(own))) && ok;
    CatiaSession session = leaf_session(CatiaForm::aix);
    session.entries.resize(1);
    session.entries[0].model_name = kProductFuzzModelNickname;
    session.entries[0].directory = "/no/such/directory";
    ok = save_bytes(dir, "own_model.session", with_own_model(write_catia_session(session))) && ok;
    return ok ? 0 : 1;
}
