// libFuzzer target over the primitive routes of the body builder that go
// through the B-rep converters or make a body directly: a box, a pipe along
// one line, one arc or two lines, a pyramid, a close primitive of a cube,
// and offsets of a flat patch, a cylindrical patch and a plane, each of
// sizes, radii, angles and offsets from the input (zero, negative, an
// inward offset past the arc's radius, anything in -128 .. 128), with the
// record's entity id kept, made negative, put past the block or pointed at
// an entity of another type. The route must give a body exactly when it
// returns 0. Whatever the bytes: no crash, no overrun, no leak, no hang.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      the kind (low 3 bits) and the id edit (bits 4 and 5: 0 keep,
//          1 negative, 2 past the block, 3 the id of another entity)
//   then   eight values of 2 bytes (FuzzByteReader::value), by kind
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/run_options.h"
#include "fuzz_byte_reader.h"
#include "fuzz_input_file.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_primitive_routes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_tokens.h"
#include "support/brep_test_solids.h"

namespace {

// The primitive in a new psol slot of the block; its id.
int32_t add_route_psol(gco_block* block, int subtype, void* record) {
    psol* solid = create_psol(2600, subtype);
    solid->prim.record = record;
    return append_test_entity(block, GCO_PSOL, solid, 'n');
}

int32_t add_route_line(gco_block* block, const double p[3], const double q[3]) {
    const double points[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    return append_test_entity(block, GCO_STRING, create_string(303, points, 304));
}

int32_t add_route_pipe(gco_block* block, int n, const int32_t* curves, double radius) {
    feature_info* info = create_feature_info(0);
    ppipe* record = create_ppipe(2600, info, n, curves, radius, "r", 0.0, "0", 0.01);
    free_feature_info(&info);
    return add_route_psol(block, PSOL_PIPE, record);
}

int32_t add_route_offset(gco_block* block, int32_t base, double d1, double d2) {
    feature_info* info = create_feature_info(0);
    pofst* record = create_pofst(2600, info, base, d1, "d1", d2, "d2");
    free_feature_info(&info);
    return add_route_psol(block, PSOL_OFFSET, record);
}

// A flat bilinear patch of the side in z = 0, or (radius > 0) the rational
// quadratic cylindrical patch of that radius over theta and length side.
gco_psurface* route_patch(double side, double radius, double theta) {
    if (!(radius > 0)) {
        double net[16] = {0, 0, 0, 1, side, 0, 0, 1, 0, side, 0, 1, side, side, 0, 1};
        return create_psurface(801, 1, 1, 2, 2, net, 0.0);
    }
    const double c = std::cos(theta / 2), t = std::tan(theta / 2);
    const double xy[3][2] = {{radius, 0}, {radius, radius * t}, {radius * std::cos(theta), radius * std::sin(theta)}};
    const double w[3] = {1.0, c, 1.0};
    double net[24];
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            double* pole = &net[4 * (3 * row + col)];
            pole[0] = xy[col][0];
            pole[1] = xy[col][1];
            pole[2] = row * side;
            pole[3] = w[col];
        }
    const double uknots[4] = {0, 0, 1, 1}, vknots[2] = {0, 1}, origin[3] = {0, 0, 0};
    return create_psurface(802, 2, 1, 3, 2, net, 0.0, uknots, vknots, origin, 0, 0, 1, 0, 0, 0, 0);
}

// The id the record is to name under the edit.
int32_t edited_route_id(const gco_block& block, int32_t id, int edit) {
    switch (edit) {
    case 1: return -id - 1;
    case 2: return block.num_ents + id;
    case 3: return 0;   // the point in slot 0
    default: return id;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    if (pk_layer_reset() != KI_no_errors) return 0;
    reset_run_options(run_options);
    run_options.units = 1.0;
    run_options.screenprint = 0;
    ps_attribute_defs() = PsAttributeDefs{};

    FuzzByteReader in{data, size};
    const uint8_t head = in.next();
    const int kind = head & 7, edit = (head >> 4) & 3;
    double v[8];
    for (double& x : v) x = in.value();

    gco_block block = make_test_block(32);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    int32_t id = 0;
    int status = -1, body = -1;
    const double o[3] = {0, 0, 0};
    switch (kind) {
    case 0: {
        const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, lengths[3] = {v[0], v[1], v[2]};
        const char* texts[3] = {"a", "b", "c"};
        feature_info* info = create_feature_info(0);
        id = add_route_psol(&block, PSOL_BOX, create_ppipd(2600, info, o, x, y, z, lengths, texts, 0.0, "0"));
        free_feature_info(&info);
        status = box_primitive_to_ps_body(block.gco_data[id], &body);
        break;
    }
    case 1:
    case 3: {
        const double p[3] = {v[1], v[2], v[3]}, q[3] = {v[1] + v[4], v[2], v[3] + v[5]};
        int32_t curves[2] = {add_route_line(&block, o, p), add_route_line(&block, p, q)};
        curves[0] = edited_route_id(block, curves[0], edit);
        id = add_route_pipe(&block, kind == 1 ? 1 : 2, curves, v[0]);
        status = pipe_primitive_to_ps_body(block.gco_data[id], &block, &body);
        break;
    }
    case 2: {
        const double centre[3] = {v[1], v[2], 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        gco_conic* arc = create_conic(200, centre, v[3], v[4] / 16, v[5] / 16, axes);
        int32_t curve = arc ? append_test_entity(&block, GCO_CONIC, arc) : 0;
        curve = edited_route_id(block, curve, edit);
        id = add_route_pipe(&block, 1, &curve, v[0]);
        status = pipe_primitive_to_ps_body(block.gco_data[id], &block, &body);
        break;
    }
    case 4: {
        const double s = v[1];
        const double c[4][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}};
        int32_t curves[4];
        for (int k = 0; k < 4; ++k) curves[k] = add_route_line(&block, c[k], c[(k + 1) % 4]);
        curves[0] = edited_route_id(block, curves[0], edit);
        const double apex[3] = {v[2], v[3], v[0]}, frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        feature_info* info = create_feature_info(0);
        id = add_route_psol(&block, PSOL_PYRAMID, create_prmd(2600, info, 4, curves, apex, frame));
        free_feature_info(&info);
        status = pyramid_to_ps_body(block.gco_data[id], &block, &body);
        break;
    }
    case 5: {
        const TestSolid cube = append_test_cube(&block, v[0]);
        feature_info* info = create_feature_info(0);
        id = add_route_psol(&block, PSOL_CLOSED_SURFACE,
                            create_pclos(2600, info, edited_route_id(block, cube.solid, edit)));
        free_feature_info(&info);
        status = close_primitive_to_ps_body(block.gco_data[id], &block, &body);
        break;
    }
    default: {
        // 6: a flat patch; 7: a cylindrical patch.
        const double radius = kind == 7 ? v[3] : 0.0;
        gco_psurface* patch = route_patch(v[0], radius, v[4] / 32);
        int32_t base = patch ? append_test_entity(&block, GCO_PSURFACE, patch) : 0;
        base = edited_route_id(block, base, edit);
        id = add_route_offset(&block, base, v[1], v[2]);
        status = offset_primitive_to_ps_body(block.gco_data[id], &block, &body);
        break;
    }
    }
    // A body exactly when the route says so.
    if ((status == 0) != (body > 0)) std::abort();
    free_gco_block(&block);
    // The session goes with the input: Open CASCADE's arrays hold their
    // storage by a pointer shifted by their lower bound, so that the leak
    // check could not tell the bodies a live session keeps from lost memory.
    pk_layer_stop();
    return 0;
}
