// Second-form facetted solids as JT shapes (see fsol2_shapes.h).
//
// Sections: checks of the solid, its faces and its facets; the strip of one
// facet; put_fsol2_shapes (colours, the shape, the faces' strips, the
// tessellation groups, the timing line); put_fsol2_jt.
#include "jt/fsol2_shapes.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "gco/well_known_attributes.h"
#include "jt/fsol_shapes.h"
#include "jt/materials.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Facet kind of a triangle fan; any other kind is a triangle strip.
constexpr int32_t FACET2_FAN = 3;

// Most vertices one facet may list: its strip (a fan's nearly twice as
// long) has to fit into one shape.
constexpr int32_t FACET2_MAX_VERTICES = std::numeric_limits<int32_t>::max() / 64;

// Why the counts of the solid do not match its arrays, or null when they do.
const char* solid_fault(const fsol2* object) {
    if (object->npts < 0 || object->nfac < 0 || object->nfaces < 0) return "has a negative count";
    if (object->npts > 0 && (!object->points || !object->normals)) return "has points but no point or normal array";
    if (object->nfac > 0 && !object->facets) return "has facets but no facet array";
    if (object->nfaces > 0 && !object->ffac) return "has faces but no face array";
    return nullptr;
}

bool finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The vertex list of facet f (its count first, then the point indices),
// checked against the points of the solid: null with index and count set,
// or why the facet cannot be written.
const char* facet_vertices(const fsol2* object, const Facet2& f, const int32_t** index, int* count) {
    if (f.npoly < 1 || !f.polys) return "has no vertex list";
    const int32_t n = f.polys[0];
    if (n < 0) return "has a negative vertex count";
    if (n < 3) return "has fewer than 3 vertices";
    if (n > FACET2_MAX_VERTICES) return "has more vertices than a shape can hold";
    const int32_t* list = f.polys + 1;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = list[k];
        if (i < 0 || i >= object->npts) return "names a point that is not in the solid";
        if (!finite3(object->points[i])) return "has a point that is not a number";
        if (!finite3(object->normals[i])) return "has a normal that is not a number";
    }
    *index = list;
    *count = n;
    return nullptr;
}

// The facet indices face f lists: null with count set, or why the face
// record cannot be read (the face then gets no facets).
const char* face_facets(const fsol2* object, int f, const int32_t** list, int* count) {
    const Face_facets* face = object->ffac[f];
    if (!face) return "has no record";
    if (face->count < 0) return "has a negative facet count";
    if (face->count > 0 && !face->facets) return "has no facet list";
    *list = face->facets;
    *count = face->count;
    return nullptr;
}

// Vertices and normals (3 floats each) of the strip of facet index: a strip
// as listed, a fan A, B, C, ..., K as the strip A, B, A, C, A, ..., K, A.
void facet_strip(const fsol2* object, const int32_t* index, int count, bool fan, std::vector<float>& vertices,
                 std::vector<float>& normals) {
    vertices.clear();
    normals.clear();
    auto put = [&](int32_t i) {
        const double* p = object->points[i];
        const double* n = object->normals[i];
        for (int a = 0; a < 3; ++a) {
            vertices.push_back(static_cast<float>(p[a]));
            normals.push_back(static_cast<float>(n[a]));
        }
    };
    for (int k = 0; k < count; ++k) {
        put(index[k]);
        if (fan && k > 0) put(index[0]);
    }
}

int ticks(clock_t t) { return static_cast<int>(t); }

}  // namespace

int put_fsol2_shapes(gco_block* block, int id, int32_t solid_colour, JtkPart* part, JtkMaterial* material) {
    const clock_t start = std::clock();
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents || !part ||
        slot_entity_type(block->gco_data, id) != GCO_FSOL2 || !block->gco_data[id].entity) {
        log_error("Fsol2 GCO Id %d is not a second-form facetted solid; nothing written\n", id);
        return -1;
    }
    const fsol2* object = static_cast<const fsol2*>(block->gco_data[id].entity);
    if (const char* why = solid_fault(object)) {
        log_error("Fsol2 GCO Id %d %s; nothing written\n", id, why);
        return -1;
    }

    // Colours: one run of one colour colours the whole solid; otherwise the
    // solid's own colour, when it has one, goes to every strip that has
    // none of its own.
    const FacetColourRuns found =
        count_facet_colour_runs(object->nfac, [&](int i) { return object->facets[i].colour; });
    if (found.bad > 0)
        log_warn("Fsol2 GCO Id %d: %d facet colours are not colours; those facets are written without one\n", id,
                 found.bad);
    log_debug("Fsol No. of Facet Colours %d Facet Colour %d Solid Colour %d\n", found.runs, found.last, solid_colour);
    int runs = found.runs;
    if (runs == 1 && found.last >= 0) {
        solid_colour = found.last;
    } else if (solid_colour >= 0 && solid_colour <= 0xFFFFFF) {
        if (runs == 0) runs = 1;
    }
    const FacetColours colours(runs != 0, solid_colour);

    JtkVertexPool* pool = nullptr;
    if (run_options.vertex_pool) pool = JtkEntityFactory::createVertexPool(JtkPER_VERTEX, 0, 0, 0, 0, 0, 0, 0, 0, 0);

    log_info("Processing Fsol2 GCO Id %d as %d Faces and %d Facets \n", id, object->nfaces, object->nfac);
    JtkTessAssociation* association = run_options.fsol_faces ? JtkEntityFactory::createTessAssociation() : nullptr;
    JtkTriStripSet* shape;
    if (runs == 0) shape = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, JtkPER_PRIMITIVE, 0, 0);
    else if (pool) shape = JtkEntityFactory::createTriStripSet(pool);
    else if (run_options.vertex_flag) shape = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, JtkPER_PRIMITIVE, 0, JtkPER_VERTEX);
    else shape = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, JtkPER_PRIMITIVE, 0);
    if (!shape || (run_options.vertex_pool && !pool) || (run_options.fsol_faces && !association)) {
        log_error("Fsol2 GCO Id %d: the JT toolkit made no shape; nothing written\n", id);
        return -1;
    }
    // A shape made without the pool (no colours) still takes the pool's
    // strips: they are resolved through the same pool.
    if (pool && !shape->getVertexPool()) shape->setVertexPool(pool);

    // Without faces the solid is not grouped: every facet is written, and
    // no tessellation group is made.
    const bool grouped = object->nfaces > 0;
    const int faces = grouped ? object->nfaces : 1;
    std::vector<int> face_first(static_cast<size_t>(faces) + 1, 0);
    std::vector<float> vertices, normals;
    std::vector<int> flags, pool_index;
    const float* no_channels[8] = {};
    const int no_channel_counts[8] = {};
    int calls = 0, broken = 0, outside = 0;
    clock_t collect = 0, pooling = 0, adding = 0, counting = 0;
    const clock_t before_faces = std::clock() - start;

    for (int face = 0; face < faces; ++face) {
        face_first[static_cast<size_t>(face)] = shape->numPrimitives();
        const int32_t* list = nullptr;
        int listed = object->nfac;
        if (grouped) {
            if (const char* why = face_facets(object, face, &list, &listed)) {
                log_warn("Fsol2 GCO Id %d: face %d %s; it gets no facets\n", id, face, why);
                continue;
            }
        }
        for (int j = 0; j < listed; ++j) {
            const int32_t k = grouped ? list[j] : j;
            if (k < 0 || k >= object->nfac) {
                if (outside++ == 0)
                    log_warn("Fsol2 GCO Id %d: face %d lists facet %d, which is not in the solid; it is left out\n",
                             id, face, k);
                continue;
            }
            const Facet2& f = object->facets[k];
            const int32_t* index = nullptr;
            int count = 0;
            if (const char* why = facet_vertices(object, f, &index, &count)) {
                if (broken++ == 0) log_warn("Fsol2 GCO Id %d: facet %d %s; it is left out\n", id, k, why);
                continue;
            }
            float colour[3];
            int colour_count = 0;
            if (runs != 0) {
                bool own = false;
                colour_count = colours.colour_of(f.colour, colour, &own);
                if (own) log_debug("Facet Colour R=%f G=%f B=%f \n", colour[0], colour[1], colour[2]);
            }
            clock_t t = std::clock();
            facet_strip(object, index, count, f.ftype == FACET2_FAN, vertices, normals);
            const int strip = static_cast<int>(vertices.size() / 3);
            collect += std::clock() - t;
            int result;
            if (pool) {
                t = std::clock();
                const int first = pool->addVertices(vertices.data(), strip, normals.data(), strip,
                                                    colours.has_solid() ? colours.solid_rgb() : nullptr,
                                                    colours.has_solid() ? 1 : 0, no_channels, no_channel_counts);
                pooling += std::clock() - t;
                t = std::clock();
                result = 0;
                if (first >= 0) {
                    pool_index.resize(static_cast<size_t>(strip));
                    for (int v = 0; v < strip; ++v) pool_index[static_cast<size_t>(v)] = first + v;
                    result = shape->addPrimitive(pool_index.data(), strip);
                }
            } else {
                t = std::clock();
                if (run_options.vertex_flag) {
                    flags.assign(static_cast<size_t>(strip), 0);
                    result = shape->addPrimitive(vertices.data(), strip, flags.data(), strip, normals.data(), strip,
                                                 colour, colour_count, nullptr, 0, 0);
                } else {
                    result = shape->addPrimitive(vertices.data(), strip, normals.data(), strip, colour, colour_count,
                                                 nullptr, 0, 0);
                }
                if (result == 1) ++calls;
            }
            adding += std::clock() - t;
            if (result != 1) log_error("ERROR : Adding primitive for Fsol2 GCO Id %d\n", id);
        }
        if (run_options.fsol_faces) {
            const clock_t t = std::clock();
            face_first[static_cast<size_t>(face) + 1] = shape->numPrimitives();
            counting += std::clock() - t;
        }
    }
    face_first[static_cast<size_t>(faces)] = shape->numPrimitives();
    if (broken > 1) log_warn("Fsol2 GCO Id %d: %d broken facets left out in all\n", id, broken);
    if (outside > 1) log_warn("Fsol2 GCO Id %d: %d face entries outside the facets left out in all\n", id, outside);

    if (material) shape->attachMaterial(material);
    part->addShape(shape);

    // One tessellation group per face: the strips written for it.
    const clock_t t = std::clock();
    if (association && grouped) {
        for (int face = 0; face < faces; ++face) {
            JtkTessGroup* group = JtkEntityFactory::createTessGroup();
            if (!group) continue;
            group->setShape(shape);
            for (int p = face_first[static_cast<size_t>(face)]; p < face_first[static_cast<size_t>(face) + 1]; ++p)
                group->addPrimitive(p);
            association->addGroup(group);
        }
        if (association->apply(part) != 1) log_error("ERROR : Applying associations for Fsol2 GCO Id %d\n", id);
    }
    const clock_t grouping = std::clock() - t;

    const clock_t sum = before_faces + collect + pooling + adding + counting + grouping;
    log_info("Completed Fsol2 GCO Id %d FT %d PT %d VP %d AP %d NT %d AS %d (Total %d (%d)) Calls %d \n", id,
             ticks(before_faces), ticks(collect), ticks(pooling), ticks(adding), ticks(counting), ticks(grouping),
             ticks(sum), ticks(std::clock() - start), calls);
    return 0;
}

int put_fsol2_jt(gco_block* block, int id, JtkPart* part) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents || !part) {
        log_error("Fsol2 GCO Id %d is not a second-form facetted solid; nothing written\n", id);
        return -1;
    }
    int32_t system = 0, colour = -1;
    if (get_colour_attribute(block->gco_data, id, &system, &colour) != 0) colour = -1;
    JtkMaterial* material = nullptr;
    get_jt_material(block, id, nullptr, &material, nullptr);
    return put_fsol2_shapes(block, id, colour, part, material);
}
