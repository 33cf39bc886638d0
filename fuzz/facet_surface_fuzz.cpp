// libFuzzer target over the grid facetter: every input is one surface and the
// (u, v) loops of a face on it (facet_surface_input.h): a plane, a psurface
// (any degree, rational or not, with uneven knots), a surface of revolution,
// a tabulated cylinder or a ruled surface, with loops that may cross
// themselves and each other, run either way or leave the surface's range.
// The face becomes the one face of an open solid, each side an edge on a
// string through the surface with the side itself as its (u, v) curve, and
// the face is facetted by the face facetter (facet_face: face preparation,
// the boundary data with its crossing repair, the grid, the tracing and the
// triangles) or, when the input asks (flags bit 5), as the tessellated
// output facets solids (facet_brep_solid, which first makes the face's (u, v)
// curves again from its edges), at the chord tolerance the input gives, each
// face's grid held to 64 lines a direction (KW_MAX_FACE_UV); when it asks
// (flags bit 6) the face's solid is validated first (faces on closed
// surfaces split along the seam, pole edges added). Whatever the bytes, the facetter must end with
// a status and a facet set it can free: no crash, no overrun, no leak, no
// hang.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "facet/brep_solid_facetting.h"
#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "fuzz_input_file.h"
#include "facet_surface_input.h"
#include "gco/gco_block.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/surface_param_range.h"
#include "repair/solid_validation.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

// One input: its face made and facetted as the header says.
void facet_case_face(const FacetSurfaceCase& facet_case) {
    int type = 0;
    void* surface = make_case_surface(facet_case, &type);
    if (!surface) return;
    gco_block block = make_test_block(64);
    const std::vector<std::vector<double>> loops = case_face_loops(facet_case, type, surface);
    TestSolid solid;
    const int dirn = (facet_case.flags & 2) ? -1 : 1;
    if (append_uv_polygon_face(&block, type, surface, loops, facet_case.samples(), dirn, &solid)) {
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.debug = 1;
        run_options.screenprint = 0;
        run_options.soltol = facet_case.chord_tolerance();
        facet_set out{};
        if (facet_case.flags & 0x40) validate_solid(&block, solid.solid);
        if (facet_case.flags & 0x20)
            facet_brep_solid(&block, solid.solid, &out);
        else
            facet_face(block.gco_data, solid.faces.front(), &out);
        free_facet_set_arrays(&out);
    }
    free_gco_block(&block);
}

// A (u, v) loop of fractions of the surface's range, as an input holds it.
std::vector<uint16_t> range_loop(const std::vector<double>& fractions) {
    std::vector<uint16_t> out;
    for (double f : fractions) out.push_back(static_cast<uint16_t>(2048 + f * 61439));
    return out;
}

// What the facetter and the geometry make at their first use and keep for
// the life of the process, made before the first input: the message sinks,
// each thread's work arrays (the trace polygon triangulation's, the psurface
// iso curves', the psurface and pcurve inversions') and the pcurve
// inversion's tables of Bernstein product weights. libFuzzer runs an input
// again to look for a leak whenever it leaves more allocated than it freed,
// which the first input did with all of these, whatever it was. They are
// made by a square face with a hole on a plane, facetted as a face, a square
// face on a rational bicubic psurface and a triangle on a ruled surface, each
// validated and facetted as a solid, and a point inverted onto one of that
// psurface's iso curves, with and without the curve's sample table.
void make_first_use_state() {
    open_fuzz_message_sinks();
    const std::vector<uint16_t> square = range_loop({0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9});
    const std::vector<uint16_t> hole = range_loop({0.4, 0.4, 0.4, 0.6, 0.6, 0.6, 0.6, 0.4});
    FacetSurfaceCase plane;
    plane.kind = 0;
    plane.points_a = 1;   // three points: origin, u and v directions
    plane.curve_a = {0, 0, 0, 256, 0, 0, 0, 256, 0};
    plane.loops = {square, hole};
    FacetSurfaceCase psurface;   // 5 x 5 points, heights in waves, uneven weights and knots
    psurface.kind = 1;
    psurface.udegree = psurface.vdegree = 2;
    psurface.ncols = psurface.nrows = 3;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            psurface.net.insert(psurface.net.end(), {static_cast<int16_t>(256 * i), static_cast<int16_t>(256 * j),
                                                     static_cast<int16_t>(256 * (0.6 * ((i + j) % 3) - 0.4))});
    for (int k = 0; k < 25; ++k) psurface.weights.push_back(static_cast<uint8_t>(32 + 40 * (k % 4)));
    psurface.knot_steps = {3, 0, 5, 1};
    psurface.flags = 0x1 | 0x20 | 0x40;   // rational, through the solid facetter, validated
    psurface.loops = {square};
    FacetSurfaceCase ruled;   // a cubic and a line, validated and facetted as a solid
    ruled.kind = 4;
    ruled.points_a = 2;   // four points
    ruled.points_b = 0;   // two
    ruled.curve_a = {-512, 0, 0, -256, 384, 0, 256, 384, 0, 512, 0, 0};
    ruled.curve_b = {-512, 128, 512, 512, 128, 512};
    ruled.flags = 0x20 | 0x40;
    ruled.loops = {range_loop({0.1, 0.1, 0.9, 0.1, 0.5, 0.9})};
    facet_case_face(plane);
    facet_case_face(psurface);
    facet_case_face(ruled);
    int type = 0;
    auto* surface = static_cast<gco_psurface*>(make_case_surface(psurface, &type));
    if (!surface) return;
    gco_pcurve iso{};
    const double P[3] = {2.0, 2.0, 3.0};
    double foot[3], t = 0.0, dist = 0.0;
    if (surface_iso_curve_in_place(surface, 1, 0.5, 1, &iso) == 0) {
        // Once without a sample table, then with the one the inversion keeps
        // on the curve (and the pieces the global check keeps with it).
        project_point_on_pcurve_once(&iso, P, 1e-6, foot, &t, &dist);
        project_point_on_pcurve(&iso, P, 1e-6, foot, &t, &dist);
        free_pcurve_data(&iso.samples);
    }
    free_psurface(&surface);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("KW_MAX_FACE_UV", "64", 1);
    make_first_use_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FacetSurfaceCase facet_case;
    FacetInputReader reader{data, size};
    transfer(reader, facet_case);
    facet_case_face(facet_case);
    return 0;
}
