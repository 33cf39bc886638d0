// libFuzzer target over the face separation and its helpers on damaged
// topology: a cube of plane faces, or a capped cylinder whose side is a
// closed psurface (seam used twice, circles of one vertex), has ids and
// counts inside its solid, faces, edges and vertices overwritten by the
// input: ids anywhere (negative, past the block, naming entities of another
// type), senses flipped, face, loop, edge and vertex counts lowered or made
// negative (never raised past the arrays the objects own). Then the link check
// runs on every face, the solid is separated (the groups are checked to name
// only slots inside the new array and freed), the faces' geometry is copied
// into another block, the closed-face trim runs on every face whose links
// hold and the corners are split. Whatever the bytes: no crash, no overrun, no leak, no hang.
//
// Layout (bytes, read in order; missing bytes read as 0):
//   0      bit 0: the cylinder instead of the cube
//   then up to 24 edits of 4 bytes: what (low 3 bits: 0 face entry, 1 face
//          sense, 2 loop count, 3 edge vertex, 4 edge face or face count,
//          5 edge curve, 6 vertex edge entry or count, 7 solid face entry or
//          surface), which (the entity, by its place in the solid's lists),
//          and a signed 16-bit value
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_byte_reader.h"
#include "fuzz_input_file.h"
#include "fuzz_solid_edits.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "repair/brep_preparation.h"
#include "repair/face_separation.h"
#include "repair/face_separation_helpers.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace {

void apply_edit(gco_block& block, const TestSolid& s, uint8_t what, uint8_t which, int16_t value) {
    const int32_t id = fuzz_solid_entity_id(block, s, value);
    switch (what & 7) {
    case 0:
    case 1:
    case 2: {
        auto* face = object<gco_face>(block, s.faces[which % s.faces.size()]);
        const int entries = face->nedges[0] > 0 ? face->nedges[0] : 0;
        if ((what & 7) == 2) {
            face->nedges[0] = fuzz_lowered_count(face->nedges[0], value);
        } else if (entries > 0 && (what & 7) == 0) {
            face->edgeptr[which % entries] = (which & 0x80) ? -id : id;
        } else if (entries > 0) {
            face->direction[which % entries] = value;
        }
        break;
    }
    case 3: {
        auto* edge = object<gco_edge>(block, s.edges[which % s.edges.size()]);
        edge->vertid[which & 1] = id;
        break;
    }
    case 4: {
        auto* edge = object<gco_edge>(block, s.edges[which % s.edges.size()]);
        if (which & 0x80) edge->nface = value;
        else edge->faceid[which & 1] = id;
        break;
    }
    case 5:
        object<gco_edge>(block, s.edges[which % s.edges.size()])->curvid = id;
        break;
    case 6: {
        auto* vertex = object<gco_vertex>(block, s.vertices[which % s.vertices.size()]);
        if (which & 0x80) vertex->ncurves = fuzz_lowered_count(vertex->ncurves, value);
        else if (vertex->ncurves > 0) vertex->edgelist[which % vertex->ncurves] = id;
        break;
    }
    default: {
        auto* brep = object<gco_brep>(block, s.solid);
        if (which & 0x80) object<gco_face>(block, s.faces[which % s.faces.size()])->surfid = id;
        else if (brep->nfaces[0] > 0) brep->faceid[which % brep->nfaces[0]] = id;
        break;
    }
    }
}

// Every id stored in the new array names a slot inside it (0 where none).
void check_separated(const gco_data* out, int32_t count) {
    auto inside = [&](int32_t id) {
        if (id < 0) id = -id;
        if (id >= count) std::abort();
    };
    for (int32_t i = 0; i < count; ++i) {
        switch (slot_entity_type(out, i)) {
        case GCO_FACE: {
            const auto* f = static_cast<const gco_face*>(out[i].entity);
            inside(f->solid);
            inside(f->surfid);
            int total = 0;
            for (int32_t d = 0; d < f->ndom; ++d) total += f->nedges[d];
            for (int k = 0; k < total; ++k) inside(f->edgeptr[k]);
            break;
        }
        case GCO_EDGE: {
            const auto* e = static_cast<const gco_edge*>(out[i].entity);
            inside(e->curvid);
            for (int m = 0; m < 2; ++m) inside(e->vertid[m]);
            for (int m = 0; m < e->nface; ++m) inside(e->faceid[m]);
            break;
        }
        case GCO_VERTEX: {
            const auto* v = static_cast<const gco_vertex*>(out[i].entity);
            for (int32_t k = 0; k < v->ncurves; ++k) inside(v->edgelist[k]);
            break;
        }
        default:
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
    const TestSolid s = (flags & 1) ? append_psurface_cylinder(&block, 5.0, 3.0) : append_test_cube(&block, 10.0);
    read_fuzz_solid_edits(&in, 24, [&](uint8_t what, uint8_t which, int16_t value) {
        apply_edit(block, s, what, which, value);
    });
    for (int32_t f : s.faces) check_face_links(&block, f);

    gco_data* out = nullptr;
    int32_t count = 0;
    separate_solid_faces(&block, s.solid, &out, &count);
    if (out != nullptr) {
        check_separated(out, count);
        gco_block separated{out, count, count, 0};
        free_gco_block(&separated);
    }

    gco_block target = make_test_block(4);
    int32_t layer = 0;
    for (int32_t f : s.faces) copy_face_geometry_coloured(&target, &layer, &block, f);
    free_gco_block(&target);
    // The trim is handed faces whose links hold, as the body builder hands
    // it the faces of a prepared solid.
    for (int32_t f : s.faces)
        if (check_face_links(&block, f) == 0) prepare_closed_face_surface(&block, f);
    split_multi_edge_vertices(&block, s.solid);
    free_gco_block(&block);
    return 0;
}
