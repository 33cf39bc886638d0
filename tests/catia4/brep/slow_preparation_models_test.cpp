// Translation models kept from fuzzing (tests/data/slow_facetting) whose
// B-rep preparation spent tens of seconds under the sanitizers making the
// (u, v) curves of faces on folded psurfaces: edges whose curves lie some
// units off their surface, refined pass after pass towards a fit the
// surface cannot give. Each model is read as the program reads it and every
// solid and open solid of it goes through the B-rep preparation (the face
// split at C0 knot lines that regenerates each face's edge curves), with
// the chord and edge tolerances the whole-translation fuzz target gives it.
// Each must end with a status within a bounded amount of point inversion
// work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "geometry/edge_uv_curve.h"
#include "geometry/edge_uv_refine.h"
#include "geometry/psurface_inversion.h"
#include "repair/brep_split.h"

namespace {

// The work the preparation of one model's solids took.
struct PreparationWork {
    int solids = 0;                  // solids and open solids prepared
    uint64_t iterations = 0;         // Newton iterations of the psurface inversions
    uint64_t off_surface_spans = 0;  // failed spans kept unsplit for lying off the surface
    uint64_t repeated_fits = 0;      // span fits not made again
};

// Reads the model as the program does and prepares each of its solids and
// open solids, with the fuzz target's chord tolerance 0.5 and edge
// tolerance 0.25.
PreparationWork prepare_kept_model(const std::string& name) {
    PreparationWork work;
    const std::string path = std::string(KW_TEST_DATA_DIR) + "/slow_facetting/" + name;
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    char title[81] = "";
    get_cat_file_kind(path.c_str(), 0);
    if (open_cat_model(title, path.c_str(), 0, 0) != 0) {
        close_cat_model(0);
        return work;
    }
    gco_block block{nullptr, 0, 0, 1};
    get_cat_gco(&block);
    close_cat_model(0);
    run_options.soltol = 0.5;
    run_options.edgetol = 0.25;
    const PsurfaceInversionCounts before = psurface_inversion_counts();
    const uint64_t off_before = refine_off_surface_spans_kept();
    const uint64_t repeated_before = edge_uv_repeated_fits();
    const int32_t read = block.num_ents;
    for (int32_t id = 0; id < read; ++id) {
        const int type = slot_entity_type(block.gco_data, id);
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        ++work.solids;
        int32_t split = 0;
        gco_block prepared{};
        prepare_brep(&block, id, &split, &prepared);
        free_gco_block(&prepared);
    }
    free_gco_block(&block);
    reset_run_options(run_options);
    work.iterations = psurface_inversion_counts().iterations - before.iterations;
    work.off_surface_spans = refine_off_surface_spans_kept() - off_before;
    work.repeated_fits = edge_uv_repeated_fits() - repeated_before;
    return work;
}

// The kept model, and the work its preparation may take: about one and a
// half times what it takes now (some 10 500 Newton iterations). Before a
// failed span whose samples lie farther off the surface than they lie apart
// was kept unsplit, and a pass that would fit the same samples as the failed
// fit before it took that fit's result, the model took 229 000.
TEST(SlowPreparationModels, EdgesFarOffTheirFoldedSurfaceEndWithBoundedWork) {
    const PreparationWork work = prepare_kept_model("slow-facetting-12.model");
    ASSERT_GT(work.solids, 0);
    EXPECT_LT(work.iterations, 16000u) << work.iterations;
    EXPECT_GT(work.off_surface_spans, 0u);
    EXPECT_GT(work.repeated_fits, 0u);
}

}  // namespace
