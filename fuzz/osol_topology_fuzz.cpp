// libFuzzer target over the body of an open solid made from its topology
// (holes closed by extra faces, pierced again), on damaged input: a box
// without top and bottom, a disc, a plate with two holes, a hemisphere or a
// closed cube as an open solid has ids and counts inside its solid, faces,
// edges and vertices overwritten by the input: ids anywhere (negative, past
// the block, naming entities of another type), senses and face directions
// flipped, loop counts lowered or made negative (never raised past the
// arrays the faces own), nface set to anything. The body is then built in a
// fresh kernel session, in nocheck or check mode, with or without tolerant
// modelling. Whatever the bytes: no crash, no overrun, no leak, no hang, and
// a refused build leaves no kernel entity behind.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      bits 0-2: the shape (0 box skin, 1 disc, 2 holed plate, 3
//          hemisphere, 4 closed cube, others the box skin); bit 3: check
//          mode; bit 4: no tolerant modelling; bit 5: no kernel repairs
//   then up to 16 edits of 4 bytes: what (low 3 bits: 0 face entry, 1 face
//          entry sense, 2 loop count, 3 edge vertex, 4 edge face or face
//          count, 5 edge curve, 6 face direction or surface, 7 solid face
//          entry), which (the entity, by its place in the shape's lists),
//          and a signed 16-bit value
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_byte_reader.h"
#include "fuzz_input_file.h"
#include "fuzz_solid_edits.h"
#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_osol_body.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/brep_test_solids.h"
#include "support/open_solid_test_shapes.h"

namespace {

TestSolid make_shape(gco_block* block, int shape) {
    switch (shape) {
    case 1:
        return append_test_disc(block, 5.0);
    case 2:
        return append_test_holed_plate(block, 10.0);
    case 3:
        return append_test_hemisphere(block, 5.0, 1);
    case 4:
        return append_test_cube(block, 10.0, GCO_OPEN_SOLID);
    default:
        return append_test_box_skin(block, 10.0);
    }
}

void edit_shape(gco_block& block, const TestSolid& s, uint8_t what, uint8_t which, int16_t value) {
    const int32_t id = fuzz_solid_entity_id(block, s, value);
    auto* face = object<gco_face>(block, s.faces[which % s.faces.size()]);
    auto* edge = object<gco_edge>(block, s.edges[which % s.edges.size()]);
    int entries = 0;
    for (int32_t d = 0; d < face->ndom; ++d) entries += face->nedges[d] > 0 ? face->nedges[d] : 0;
    switch (what & 7) {
    case 0:
        if (entries > 0) face->edgeptr[which % entries] = (which & 0x80) ? -id : id;
        break;
    case 1:
        if (entries > 0) face->direction[which % entries] = value;
        break;
    case 2:
        if (face->ndom > 0) {
            int32_t& count = face->nedges[which % face->ndom];
            count = fuzz_lowered_count(count, value);
        }
        break;
    case 3:
        edge->vertid[which & 1] = id;
        break;
    case 4:
        if (which & 0x80)
            edge->nface = value;
        else
            edge->faceid[which & 1] = id;
        break;
    case 5:
        edge->curvid = id;
        break;
    case 6:
        if (which & 0x80)
            face->surfid = id;
        else
            face->dirn = value;
        break;
    default: {
        auto* brep = object<gco_brep>(block, s.solid);
        if (brep->nfaces[0] > 0) brep->faceid[which % brep->nfaces[0]] = id;
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    FuzzByteReader in{data, size};
    const uint8_t flags = in.next();
    gco_block block = make_test_block(64);
    const TestSolid s = make_shape(&block, flags & 7);
    read_fuzz_solid_edits(&in, 16, [&](uint8_t what, uint8_t which, int16_t value) {
        edit_shape(block, s, what, which, value);
    });

    reset_run_options(run_options);
    run_options.nocheck = (flags & 8) ? 0 : 1;
    if (flags & 16) run_options.pstolmodel = 0;
    if (flags & 32) run_options.repair_bodies = 0;
    if (pk_layer_reset() == KI_no_errors) {
        ps_attribute_defs() = PsAttributeDefs{};
        define_ps_attributes();
        pk_layer_set_time_budget(1.0);
        const long before = pk_layer_live_entities();
        int body = 0;
        if (osol_topology_to_ps_body(&block, s.solid, &body) != 0 && pk_layer_live_entities() != before) std::abort();
        pk_layer_stop();
    }
    reset_run_options(run_options);
    free_gco_block(&block);
    return 0;
}
