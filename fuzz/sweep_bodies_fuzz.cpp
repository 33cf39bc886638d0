// libFuzzer target over the swept primitive bodies: a prism (linear sweep)
// or a vase (rotational sweep) whose contour, limits and axis come from the
// input, through the whole driver (checks, end-pole fix, the two contour
// methods, the B-rep converter) or one contour method alone. Contours may
// cross, fold back, have zero-length or degenerate curves, name ids outside
// the block or of the wrong type; directions may lie in the contour plane,
// axes cross the profile, angles and lengths be anything. Whatever the
// bytes: no crash, no overrun, no leak, no hang; a body handed back is a
// live kernel body.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      bit 0 a vase (else a prism); bit 1 lines as degree-1 pcurves; bit 2
//          a round hole (a whole circle); bit 3 a second region; bit 4 one
//          contour method alone (bit 5: method 2, else 1); bit 6 the contour
//          plane's directions parallel; bit 7 the region's flag 0 (open)
//   1      corners: 3 + byte % 6
//   then   two 16-bit values (x, y in the contour plane, 1/256 units) per corner
//   then   up to 4 id edits of 3 bytes: which curve, and a signed 16-bit id
//          (a byte 0xff ends them)
//   then   direction or axis direction (three values), axis point (three
//          values), the two limits (values, lengths; angles / 16 radians),
//          the mode byte (its low bit: 1 the lengths, 0 the planes)
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "fuzz_byte_reader.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "parasolid/ps_sweep_bodies.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/sweep_primitive_models.h"

namespace {

constexpr double kSweepFuzzBudgetSeconds = 5.0;

// A contour edit: the curve id at place which of the first loop becomes id.
void edit_contour_id(cont_def* contour, uint8_t which, int16_t id) {
    if (contour == nullptr || contour->nsols <= 0) return;
    cont_dom* loop = contour->sols[0]->doms[0];
    loop->curves[which % loop->curve_count] = id;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    run_options.scale = 1000.0;
    run_options.units = 1.0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzByteReader in{data, size};
    const uint8_t form = in.next();
    const bool vase = form & 1, pcurves = form & 2, hole = form & 4, second = form & 8, alone = form & 16;
    const int method = (form & 32) ? 2 : 1;
    const int n = 3 + in.next() % 6;

    SweepModel model;
    SweepPlane plane = vase ? kSweepPlaneXZ : kSweepPlaneXY;
    if (form & 64) {
        for (int i = 6; i < 9; ++i) plane[i] = 2 * plane[i - 3];
    }
    std::vector<double> corners;
    for (int k = 0; k < n; ++k) {
        const double u = in.value(), v = in.value();
        for (int i = 0; i < 3; ++i) corners.push_back(plane[i] + u * plane[3 + i] + v * plane[6 + i]);
    }
    std::vector<SweepRegion> regions = {{model.polygon(corners, pcurves)}};
    if (hole) {
        double centre[3];
        for (int i = 0; i < 3; ++i) centre[i] = corners[i] / 2 + corners[3 + i] / 2;
        regions[0].push_back({model.arc(centre, plane.data() + 3, plane.data() + 6, 1.0 + in.next() / 16.0, 0.0,
                                        6.283185307179586)});
    }
    if (second) {
        std::vector<double> moved = corners;
        for (std::size_t i = 0; i < moved.size(); i += 3)
            for (int k = 0; k < 3; ++k) moved[i + k] += 300.0 * plane[3 + k];
        regions.push_back({model.polygon(moved, pcurves)});
    }
    struct Edit {
        uint8_t which;
        int16_t id;
    };
    std::vector<Edit> edits;
    for (int e = 0; e < 4; ++e) {
        const uint8_t which = in.next();
        if (which == 0xff) break;
        edits.push_back({which, in.next16()});
    }
    double direction[3], point[3];
    for (double& d : direction) d = in.value();
    for (double& p : point) p = in.value();
    const double first = in.value(), last = in.value();
    const uint8_t mode = in.next();

    const int flag = (form & 128) ? 0 : 1;
    int32_t id = 0;
    if (vase) {
        id = model.vase(regions, plane, point, direction, first / 16, last / 16, flag);
    } else {
        id = model.prism(regions, plane, direction, first, last, (mode & 1) ? 1 : 2, nullptr, nullptr, flag);
    }
    // A zero direction is refused by the record's constructor: nothing to sweep.
    if (model.block()->gco_data[id].entity == nullptr) return 0;
    cont_def* contour = vase ? (model.vase_record(id) ? model.vase_record(id)->contour : nullptr)
                             : (model.prism_record(id) ? model.prism_record(id)->contour : nullptr);
    if (contour == nullptr) return 0;
    for (const Edit& e : edits) edit_contour_id(contour, e.which, e.id);

    if (pk_layer_reset() != KI_no_errors) return 0;
    pk_layer_set_time_budget(kSweepFuzzBudgetSeconds);
    std::vector<int> bodies;
    const gco_data slot = model.slot(id);
    if (alone)
        vase ? swing_contours(slot, model.block(), method, &bodies)
             : sweep_contours_linear(slot, model.block(), method, &bodies);
    else
        vase ? rotational_sweep_to_ps_bodies(slot, model.block(), &bodies)
             : linear_sweep_to_ps_bodies(slot, model.block(), &bodies);
    for (int body : bodies) {
        int type = 0, ifail = 0;
        ENBYTY(&body, &type, &ifail);
        if (ifail != 0) std::abort();  // a body handed back must be live
        DELENT(&body, &ifail);
    }
    pk_layer_stop();
    return 0;
}
