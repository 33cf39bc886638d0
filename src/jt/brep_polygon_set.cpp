// B-rep solids facetted into polygon sets (see brep_polygon_set.h).
#include "jt/brep_polygon_set.h"

#include <algorithm>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/face_facetting.h"
#include "facet/face_shell_sense.h"
#include "facet/facet_records.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/well_known_attributes.h"
#include "jt/colour_helpers.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Binding codes of the polygon set: normals per vertex given as one list per
// polygon, one colour per polygon, no texture coordinates.
constexpr int kNormalBinding = 2;
constexpr int kColourBinding = 3;
constexpr int kTextureBinding = 0;

// RGB of a packed colour, or white when there is none (negative, or no RGB
// value).
void colour_or_white(int32_t packed, float out[3]) {
    double rgb[3] = {1.0, 1.0, 1.0};
    if (packed >= 0 && packed <= 0xFFFFFF) colour_to_rgb(COLOUR_SYSTEM_RGB, packed, rgb);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(rgb[k]);
}

// Adds the triangles of one face's facet set to the polygon set, each with
// its three vertex normals (the facet normal where the set has none) and
// colour. turned: the face runs against its shell, so each triangle is
// written the other way round (its corners in reverse order, its normals
// negated). Facets that are no triangle of the set's points are counted in
// *skipped.
void add_face_triangles(const facet_set& set, const float colour[3], bool turned, JtkPolygonSet* shape,
                        int* skipped) {
    static const int kForward[3] = {0, 1, 2};
    static const int kBackward[3] = {0, 2, 1};
    const int* order = turned ? kBackward : kForward;
    const float sign = turned ? -1.0f : 1.0f;
    for (int32_t f = 0; f < set.num_facets; ++f) {
        const facet_record& rec = set.facets[f];
        const int32_t* v = rec.vertices;
        bool triangle = rec.npoly == 1 && v != nullptr && v[0] == 3;
        for (int c = 1; triangle && c <= 3; ++c) triangle = v[c] >= 0 && v[c] < set.num_points;
        if (!triangle) {
            ++*skipped;
            continue;
        }
        float points[9], normals[9];
        for (int c = 0; c < 3; ++c) {
            const int from = order[c];
            const double* p = set.points + 3 * static_cast<size_t>(v[1 + from]);
            const double* n = rec.vertex_normals ? rec.vertex_normals + 3 * from : rec.normal;
            for (int a = 0; a < 3; ++a) {
                points[3 * c + a] = static_cast<float>(p[a]);
                normals[3 * c + a] = sign * static_cast<float>(n[a]);
            }
        }
        if (shape->addPrimitive(points, 3, normals, 3, colour, 1, nullptr, 0) != 1) ++*skipped;
    }
}

}  // namespace

bool holds_brep_solid(const gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return false;
    const gco_data& slot = block->gco_data[id];
    if (!slot.header || !slot.entity) return false;
    const int type = slot.header->entity_type;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID && type != GCO_FSOL) return false;
    return static_cast<const gco_brep*>(slot.entity)->gco_type == GCO_BREP;
}

JtkPolygonSet* facet_brep_as_polygon_set(gco_block* block, int id, int32_t solid_colour) {
    if (!holds_brep_solid(block, id)) return nullptr;
    gco_data* slots = block->gco_data;
    const auto* solid = static_cast<const gco_brep*>(slots[id].entity);
    slots[id].header->entity_type = solid->complet != 0 ? GCO_OPEN_SOLID : GCO_BREP;

    const double unit_scale = run_unit_scale();
    if (!(run_options.soltol >= 1e-8 / unit_scale)) run_options.soltol = 0.1 / unit_scale;

    log_debug("Processing Brep GCO Id %d as a Facetted Solid\n", id);
    float solid_rgb[3];
    colour_or_white(solid_colour, solid_rgb);
    JtkPolygonSet* shape = JtkEntityFactory::createPolygonSet(kNormalBinding, kColourBinding, kTextureBinding);
    if (!shape) {
        log_error("ERROR : Creating the polygon set of Brep GCO Id %d\n", id);
        return nullptr;
    }

    int skipped = 0;
    bool stopped = false;
    // The faces of all shells, shell after shell.
    const int64_t faces = std::max<int64_t>(brep_face_total(solid->nshells, solid->nfaces), 0);
    for (int64_t at = 0; at < faces && !stopped; ++at) {
        const int32_t face = solid->faceid ? solid->faceid[at] : -1;
        float colour[3] = {solid_rgb[0], solid_rgb[1], solid_rgb[2]};
        int32_t system = 0, packed = -1;
        if (face >= 0 && face < block->num_ents && get_colour_attribute(slots, face, &system, &packed) == 0 &&
            packed >= 0)
            colour_or_white(packed, colour);
        facet_set set{};
        if (face < 0 || face >= block->num_ents || facet_face(slots, face, &set) != 0) {
            log_error("Error in processing face %d of solid %d\n", face, id);
            stopped = true;
        } else {
            log_debug("Created %d facets for GCO Face %d\n", set.num_facets, face);
            // A face whose sense flag contradicts its loops is facetted the
            // way its flag says; its shell's edges say the other way, and
            // the kernel bodies of the default mode go by them.
            const bool turned = face_runs_against_shell(block, face);
            if (turned)
                log_warn("Brep GCO Id %d: face %d runs against the edges of its shell - facets turned round\n", id,
                         face);
            add_face_triangles(set, colour, turned, shape, &skipped);
        }
        free_face_facets(&set);
    }
    if (skipped > 0) log_warn("Brep GCO Id %d: %d facets that are no triangles left out\n", id, skipped);
    log_debug("Completed Brep GCO Id %d\n", id);
    return shape;
}
