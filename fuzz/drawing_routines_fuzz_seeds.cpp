// Writes the seed files of the drawing routines' fuzzer: small model files
// from the test-only writers, in both number forms, holding classic
// dimensions of every kind with parents, draw texts and notes with leaders
// in both layouts, the text visualisation record, draw arrows of several
// types and draw areas of several polygons and patterns, and the drawn
// classic dimensions: every subtype the table builders handle, in both
// standards, with witness lines, tolerances, dual values and free texts, over
// a drafting-standard record of each terminator kind.
//
// Usage: drawing_routines_fuzz_seeds DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"
#include "support/catia_model_writer_drawing.h"

namespace {

constexpr size_t kMaxSeedBytes = 65536;   // as the model fuzzer: what the fuzz runs read

// Builds the undrawn dimensions: two points first, then eight classic dimensions that vary
// subtype, value count, tolerance mode and witness count. The points must stay at the front,
// because entities[1] is indexed directly to receive a link and the numbers 0 and 1 are used again
// as the dimensions' parents.
CatiaWriterModel dimensions(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.entities.push_back(catia_draw_point(1, 1, 2));
    m.entities.push_back(catia_draw_point(2, 2, 2));
    CatiaWriterLink related;
    related.word = 10;
    related.target = 0;
    related.key = 122;
    m.entities[1].links.push_back(related);
    CatiaClassicDimension d;
    d.subtype = 17;
    d.texts = 1;
    d.groups = {2, 1};
    d.values = {10, 20};
    d.tolerances = {{0.5, -0.5}, {1, -1}};
    d.tolerance_mode = 0x11;
    d.decimals = 3;
    d.parents = {0, 1};
    m.entities.push_back(catia_classic_dimension(d, form, 2));
    // The same d is changed and pushed again, so whatever is not reset here carries over: subtype
    // 16 keeps both values, both tolerances, mode 0x11 and the parents, and loses only the groups.
    d.subtype = 16;
    d.groups.clear();
    m.entities.push_back(catia_classic_dimension(d, form, 2));
    CatiaClassicDimension a;
    a.subtype = 66;
    a.values = {0.5};
    a.tolerances = {{0.1, -0.1}};
    a.tolerance_mode = 2;
    a.witness_count = 2;
    a.at32 = 1.0;
    a.decimals = 1;
    a.angle_decimals = 2;
    m.entities.push_back(catia_classic_dimension(a, form, 2));
    CatiaClassicDimension r;
    r.subtype = 86;
    r.marker = 201;
    r.values = {5};
    r.tolerances = {{0.2, -0.2}};
    r.tolerance_mode = 1;
    r.xlen2 = 4;
    m.entities.push_back(catia_classic_dimension(r, form, 2));
    // The copies are taken after d.groups was cleared, so these four subtypes also go out without
    // groups, with two values and two parents.
    for (int subtype : {32, 50, 112, 20}) {
        CatiaClassicDimension other = d;
        other.subtype = subtype;
        m.entities.push_back(catia_classic_dimension(other, form, 2));
    }
    return m;
}

// Classic dimensions whose graphic tables are drawn, with the drafting
// standard of terminator kind `terminators`.
CatiaWriterModel drawn_dimensions(CatiaForm form, int terminators) {
    CatiaWriterModel m;
    m.form = form;
    m.current_view = 2;
    int variant = 0;
    for (int subtype : {16, 17, 18, 64, 65, 66, 81, 82, 83, 84, 85, 86}) {
        for (int standard : {0, 1}) {
            CatiaClassicDimension d;
            d.subtype = subtype;
            d.standard = standard;
            d.x = 3;
            d.y = 4;
            // This is the one place variant is advanced, so it has to come before the other uses
            // in the loop body. It runs from 1 to 24: every third dimension gets angle 2.5, and
            // text_size cycles through 1, 2, 3, 4, 0. Since standard 0 always falls on an odd
            // variant and standard 1 on an even one, side, tolerance_mode and the lower tolerance
            // change together with the standard.
            d.angle = ++variant % 3 == 0 ? 2.5 : 0.3;
            d.decimals = 2;
            d.text_size = variant % 5;
            d.at20 = subtype >= 81 ? (standard ? -2.0 : 4.0) : 0.1;
            d.side = variant % 2 ? 1.0 : -1.0;
            d.dimrad = 25;
            d.at32 = 0.4;
            d.xlen2 = 6;
            // Subtypes 16 to 18 count as distances and 64 to 66 as angles; the remaining ones, 81
            // to 86, have their values replaced by a single 16 below.
            const bool distance = subtype <= 18, angle = subtype >= 64 && subtype <= 66;
            d.values = angle ? std::vector<double>{0.4, 0.6} : std::vector<double>{12.5, 30};
            if (subtype >= 81) d.values = {16};
            // Distances in standard 1 carry four values instead of two, each number given twice in
            // a row, together with marker 201.
            if (distance && standard) {
                d.marker = 201;
                d.values = {25.4, 25.4, 12.7, 12.7};
            }
            d.tolerance_mode = 1 + variant % 2;
            // One tolerance pair per value, so this loop must follow the last assignment to
            // d.values.
            for (size_t i = 0; i < d.values.size(); ++i) d.tolerances.push_back({0.1, variant % 2 ? -0.1 : -0.05});
            const int v = static_cast<int>(d.values.size());
            if (distance && subtype != 16) {
                // With marker 201 the values count in pairs: four values give 4 / 2 + 1 = 3, and
                // two values without the marker give 2 + 1 = 3. Both cases therefore end with
                // witness entries {2, 8.0} and {1, 0.0}.
                const int c = d.marker == 201 ? v / 2 + 1 : v + 1;
                d.witness = {{c - 1, 8.0}, {1, 0.0}};
            }
            // With two values this gives one witness entry {3, 9.0} and a count of 3, and replaces
            // the at32 of 0.4 set above.
            if (angle && subtype != 64) {
                d.witness = {{v + 1, 9.0}};
                d.witness_count = v + 1;
                d.at32 = 9;
            }
            d.texts = 2;
            d.free_texts = {"PRE ", " TYP"};
            d.free_codes[0] = 1;
            d.free_codes[1] = 2;
            if (distance) {
                // One position per value plus two fixed ones. Two values give {0, 0}, {-1, 10},
                // {-1, 3} and {1, 90}; only the second value's entry starts with -1.
                for (int k = 0; k < v; ++k) d.positions.push_back({k == 1 ? -1 : 0, 10.0 * k});
                d.positions.push_back({-1, 3.0});
                d.positions.push_back({1, 90.0});
            }
            m.entities.push_back(catia_classic_dimension(d, form, 2));
        }
    }
    CatiaDraftingStandard st;
    st.terminators = terminators;
    m.misc_entities.push_back(catia_drafting_standard(st, form));
    return m;
}

CatiaWriterModel texts(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    CatiaDrawText t;
    t.x = 100;
    t.y = 50;
    t.angle = 0.5;
    t.justification = 4;
    t.xlinsp = 1;
    t.pieces = {{1, "FIRST"}, {2, "SECOND"}, {3, "3"}};
    t.font = 3;
    m.entities.push_back(catia_draw_text(t, form, 1));
    // Copied from t so that the two texts differ only in renumber and d_low.
    CatiaDrawText renumbered = t;
    renumbered.renumber = 5;
    renumbered.d_low = 4;
    m.entities.push_back(catia_draw_text(renumbered, form, 1));
    CatiaDrawText note;
    note.kind = 0;
    note.layout = 1;
    note.x = 10;
    note.y = 20;
    note.left = 10;
    note.right = 20;
    note.offset = 1;
    // One leader on the left and two on the right, each made of a single pair of numbers.
    note.left_leaders = {{{3.14159, 10}}};
    note.right_leaders = {{{1.5, 5}}, {{0.5, 2}}};
    note.pieces = {{1, "NOTE"}, {2, "TWO"}};
    note.font_list = 3;
    note.font = 2;
    m.entities.push_back(catia_draw_text(note, form, 1));
    // The name string has sixteen characters, the size of the fonts buffer that the fuzz target
    // hands to cinrgc.
    m.misc_entities.push_back(catia_text_visualisation("SIMPKANJDRAFTEST", 0.5, 3.5, form, 1));
    return m;
}

CatiaWriterModel arrows_and_areas(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    for (int type : {11, 16, 21, 22}) {
        CatiaDrawArrow arrow;
        arrow.arrow_type = type;
        arrow.x = type;
        arrow.length = 8;
        arrow.scale = 2;
        // Odd types 11 and 21 get anchor 1, even types 16 and 22 get 0; type 16 alone sets
        // scale_mode.
        arrow.anchor = type % 2;
        arrow.scale_mode = type == 16;
        m.entities.push_back(catia_draw_arrow(arrow, 3));
    }
    CatiaDrawArrow bare;
    bare.words = false;
    m.entities.push_back(catia_draw_arrow(bare, 3));
    for (int pattern : {0, 12, 30, 47, 63, 77, -2}) {
        CatiaDrawArea area;
        // Each area has a triangle, a square and a polygon of one point, so a degenerate outline
        // is read next to ordinary ones under every pattern.
        area.polygons = {{{{0, 0}}, {{4, 0}}, {{0, 3}}}, {{{10, 10}}, {{12, 10}}, {{12, 12}}, {{10, 12}}}, {{{5, 5}}}};
        area.pattern = pattern;
        m.entities.push_back(catia_draw_area(area, 3));
    }
    return m;
}

// An oversized seed is reported and not written; exactly kMaxSeedBytes still passes. Both failures
// return false and leave it to the caller to go on.
bool save(const std::string& dir, const std::string& name, const std::vector<unsigned char>& bytes) {
    if (bytes.size() > kMaxSeedBytes) {
        std::fprintf(stderr, "seed %s has %zu bytes, more than the fuzzer reads\n", name.c_str(), bytes.size());
        return false;
    }
    if (save_catia_file(dir + "/" + name, bytes)) return true;
    std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawing_routines_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // Six files per number form, twelve in all, with names such as dimensions_aix.cat and
    // drawn_dimensions_2_mvs.cat.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        const std::string suffix = form == CatiaForm::aix ? "_aix.cat" : "_mvs.cat";
        // save stands to the left of && so that it runs even when ok is already false: one failed
        // seed does not stop the others from being written, but still makes the exit code 1.
        ok = save(dir, "dimensions" + suffix, write_catia_model(dimensions(form))) && ok;
        ok = save(dir, "texts" + suffix, write_catia_model(texts(form))) && ok;
        ok = save(dir, "arrows_and_areas" + suffix, write_catia_model(arrows_and_areas(form))) && ok;
        for (int terminators : {1, 2, 3}) {
            ok = save(dir, "drawn_dimensions_" + std::to_string(terminators) + suffix,
                      write_catia_model(drawn_dimensions(form, terminators))) &&
                 ok;
        }
    }
    return ok ? 0 : 1;
}
