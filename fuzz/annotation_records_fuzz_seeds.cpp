// Writes the seed files of the annotation accessors' fuzzer: small model
// files from the test-only writers, in both number forms, holding V4
// annotations of every supported type with parameters, geometry, values and
// tolerances, texts and graphic tokens, a text with leaders, and a chain of
// a head and members on key-122 pointers.
//
// Usage: annotation_records_fuzz_seeds DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"
#include "support/catia_model_writer_annotations.h"

namespace {

CatiaAnnotation filled(int type, int sub_type, int standard) {
    CatiaAnnotation a;
    a.type = type;
    a.sub_type = sub_type;
    a.standard = standard;
    a.doubles.assign(8, 1.0);
    a.floats.assign(40, 0.5);
    a.shorts.assign(10, 1);
    a.param_bytes.assign(90, 2);
    a.geometry_bytes = {{1, 1}, {4, type == 1 ? 2 : 0}, {5, 2}, {42, 1}};
    // The single-line symbol list at word 48: two items, at points 1 and 2.
    a.geometry_words = {{48, 1}, {96, 2}, {104, 257}, {106, 8}, {116, 258}, {118, 8}, {136, 1}};
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 10.0}, {32, 0.0}, {40, 5.0}, {48, 5.0}, {80, 0.5}, {88, 3.0}};
    CatiaAnnotationValue v;
    v.value = type == 3 ? 0.5 : 12.5;
    v.format = type == 3 ? 6 : 1;
    v.sub_code = type == 3 ? 1 : 0;
    a.values = {v, v};
    a.value_mode = 2;
    a.tolerances = {{1, 1, 0.1}, {1, 2, -0.05}};
    a.texts = {{3, 0, "AB"}, {14, 1, "CD"}, {9, 0, "NOTE"}};
    a.tokens = {{(8 << 8) | (8 << 4) | 9, 3, 0, 0, 0, 0, 0, 0, 0, 7, 0}, {(19 << 8), 1}, {(39 << 8), 2}};
    a.token_options = 0x2A5;
    return a;
}

std::vector<CatiaWriterModel> seed_models(CatiaForm form) {
    std::vector<CatiaWriterModel> models;
    CatiaWriterModel all;
    all.form = form;
    for (int type : {1, 2, 3, 4, 5, 6, 9}) all.entities.push_back(catia_annotation(filled(type, type == 5 ? 6 : 2, type % 2 ? 1 : 2), form));
    CatiaAnnotation leader = filled(15, 0, 1);
    leader.leaders = {{0, false, {{1, 2}}}, {2, true, {{3, 4}, {5, 6}}}};
    leader.geometry_size = 260;
    all.entities.push_back(catia_annotation(leader, form));
    models.push_back(all);
    CatiaWriterModel chain;
    chain.form = form;
    CatiaAnnotation head = filled(1, 0, 1);
    head.chain_element = true;
    head.has167 = true;
    head.chain_mode = 3;
    head.head_bytes = {{29, 2}, {30, 2}};   // the owner's terminator shape
    CatiaAnnotation member = head;
    member.entity_type = 133;
    member.has167 = false;
    chain.entities = {catia_annotation(head, form), catia_annotation(member, form), catia_annotation(member, form)};
    catia_link_annotation_chain(chain.entities, 0, {1, 2});
    models.push_back(chain);
    // An ANSI distance whose value text lies on its line (the mask cuts it),
    // with two extension lines.
    CatiaWriterModel lines;
    lines.form = form;
    CatiaAnnotation ansi;
    ansi.type = 1;
    ansi.standard = 2;
    ansi.doubles.assign(8, 0.0);
    ansi.floats.assign(40, 0.0);
    ansi.shorts.assign(10, 0);
    ansi.param_bytes.assign(80, 0);
    CatiaAnnotationValue value;
    value.value = 25.4;
    value.precision = 0.1;
    ansi.values = {value};
    ansi.text_scale = 3.5;
    ansi.geometry_bytes = {{1, 1}, {2, 1}, {5, 1}};
    ansi.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 20.0}, {32, 0.0},
                             {80, 0.0}, {88, -10.0}, {120, 30.0}, {128, -10.0}};
    ansi.floats[5] = 2.0;
    lines.entities = {catia_annotation(ansi, form)};
    models.push_back(lines);
    return models;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    int n = 0;
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        for (const auto& model : seed_models(form)) {
            const std::string path = std::string(argv[1]) + "/annotation_seed_" + std::to_string(++n) + ".cat";
            if (!save_catia_file(path, write_catia_model(model))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
