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
#include "geometry/surface_param_range.h"
#include "repair/solid_validation.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("KW_MAX_FACE_UV", "64", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    FacetSurfaceCase facet_case;
    FacetInputReader reader{data, size};
    transfer(reader, facet_case);

    int type = 0;
    void* surface = make_case_surface(facet_case, &type);
    if (!surface) return 0;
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
    return 0;
}
