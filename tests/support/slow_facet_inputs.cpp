/*
 * Turns the bytes of one input into a surface and a face, facets it and reports what that cost.
 * The bytes are decoded into a FacetSurfaceCase, whose flags choose the face's direction, the
 * validation and the facetter. The counters keep running across calls, so the cost is the
 * difference between readings taken before and after the work.
 */
#include "support/slow_facet_inputs.h"

#include <fstream>
#include <iterator>

#include "../../fuzz/facet_surface_input.h"
#include "base/run_options.h"
#include "facet/boundary_crossing_repair.h"
#include "facet/brep_solid_facetting.h"
#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "geometry/edge_uv_refine.h"
#include "geometry/psurface_inversion.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

std::vector<uint8_t> slow_facet_input_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SlowFacetWork run_slow_facet_input(const std::vector<uint8_t>& bytes, SlowFacetValidation validate) {
    SlowFacetWork work;
    FacetSurfaceCase facet_case;
    FacetInputReader reader{bytes.data(), bytes.size()};
    transfer(reader, facet_case);
    int type = 0;
    void* surface = make_case_surface(facet_case, &type);
    // An input that gives no surface returns with built false and every count 0, before a block is
    // made.
    if (!surface) return work;
    gco_block block = make_test_block(64);
    const std::vector<std::vector<double>> loops = case_face_loops(facet_case, type, surface);
    // The readings start after the loops have been made, so the counts cover the building of the
    // face, the validation and the facetting, but not case_face_loops.
    const PsurfaceInversionCounts before = psurface_inversion_counts();
    const uint64_t crossing_before = c0_line_crossing_stalls();
    const uint64_t skipped_before = c0_line_crossing_repeats_skipped();
    const uint64_t off_surface_before = refine_off_surface_spans_kept();
    const uint64_t box_pairs_before = boundary_box_pairs_compared();
    TestSolid solid;
    const int dirn = (facet_case.flags & 2) ? -1 : 1;
    if (append_uv_polygon_face(&block, type, surface, loops, facet_case.samples(), dirn, &solid)) {
        work.built = true;
        // The reset comes first, as it would otherwise wipe the tolerance set below. It also keeps
        // options of an earlier run from affecting this one.
        reset_run_options(run_options);
        run_options.screenprint = 0;
        run_options.soltol = facet_case.chord_tolerance();
        // The validation works on the same block before it is facetted, so whatever it changes
        // there is what the facetter sees.
        if (validate && (facet_case.flags & 0x40)) {
            validate(&block, solid.solid);
            work.validated = true;
        }
        facet_set out{};
        if (facet_case.flags & 0x20)
            facet_brep_solid(&block, solid.solid, &out);
        else
            facet_face(block.gco_data, solid.faces.front(), &out);
        free_facet_set_arrays(&out);
    }
    free_gco_block(&block);
    work.iterations = psurface_inversion_counts().iterations - before.iterations;
    work.stalled = psurface_inversion_counts().stalled_passes - before.stalled_passes;
    work.crossing_stalls = c0_line_crossing_stalls() - crossing_before;
    work.crossing_repeats_skipped = c0_line_crossing_repeats_skipped() - skipped_before;
    work.iso_restarts = psurface_inversion_counts().iso_restarts - before.iso_restarts;
    work.off_surface_spans = refine_off_surface_spans_kept() - off_surface_before;
    work.box_pairs = boundary_box_pairs_compared() - box_pairs_before;
    return work;
}
