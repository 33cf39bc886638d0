// Offset, projection and close primitives (see surface_primitives.h).
#include "catia4/csg/surface_primitives.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/string_utils.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/brep/skin_reader.h"
#include "catia4/brep/standalone_face_reader.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "transform/entity_transforms.h"
#include "transform/solid_transforms.h"
#include "transform/surface_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"
#include "geometry/primitive_surface_redefinition.h"
#include "geometry/projected_surface.h"
#include "geometry/surface_open_solid.h"
#include "math/plane_frame.h"
#include "math/vector_math.h"

namespace {

// The second line of every refusal of an element the primitives cannot use.
constexpr const char* kSurfacePrimMakerLine = "Please contact the translator's maker for more information\n";

// Slots an open solid made around a surface may take.
constexpr int64_t kSurfacePrimOpenSolidSlots = 14;

struct SurfacePrimFeatureInfoFree {
    void operator()(feature_info* p) const { free_feature_info(&p); }
};
using SurfacePrimInfoPtr = std::unique_ptr<feature_info, SurfacePrimFeatureInfoFree>;

bool surface_prim_feature_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

// The element a primitive refers to, with its entity information.
struct SurfacePrimElement {
    int32_t entity = 0;
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
    int32_t id = -1;  // GCO id of the surface (type 5) or of the open solid (types 6 and 13)
};

// The grid counts of the block, taken as at least 3 for a refit.
struct SurfacePrimGrid {
    int32_t u = 0, v = 0;
};

void surface_prim_decode(const FileDouble* from, double* to, int n) {
    for (int i = 0; i < n; ++i) to[i] = read_buffer_double(from[i]);
}

// False (status KW_PRIM_CORRUPT_VALUES, reported with the kind's line) when
// a decoded value is not a finite number, or when the surfaces are to be
// refitted and a grid count lies outside 0 to kSurfacePrimitiveMaxGridCount.
bool surface_prim_values_usable(const char* read_failure, int32_t solid, int32_t primitive, const double* v, int n,
                                const SurfacePrimGrid& grid, int32_t* status) {
    if (!all_finite(v, static_cast<size_t>(n))) {
        log_error("Error: parameter block of primitive %d holds a value that is not a number\n", primitive);
    } else if (run_options.prim_surf != 0 && (grid.u < 0 || grid.v < 0 || grid.u > kSurfacePrimitiveMaxGridCount ||
                                              grid.v > kSurfacePrimitiveMaxGridCount)) {
        log_error("Error: surface grid counts %d x %d of primitive %d out of range\n", grid.u, grid.v, primitive);
    } else {
        return true;
    }
    log_error(read_failure, solid);
    *status = KW_PRIM_CORRUPT_VALUES;
    return false;
}

// The element's entity information; false with the information's result as
// status after the kind's line.
bool surface_prim_element_info(int32_t model, SurfacePrimElement* e, const char* failure, int32_t* status) {
    const int r =
        entity_info(&model, &e->entity, &e->type, &e->subtype, &e->size, &e->layer, &e->shown, &e->colour, &e->derived);
    if (r == 0) return true;
    log_error(failure, r);
    *status = r;
    return false;
}

// The surface element read into the next slot with the usage (id map entry
// and he_id set). 0; -1 when its data cannot be had; -2 when it cannot be
// converted.
int surface_prim_read_surface(int32_t model, SurfacePrimElement* e, int usage, ReadIdMap gco_ids, gco_block* block,
                              int32_t* num_ents) {
    std::vector<XmatCell> xmat;
    int32_t ier = -1;
    if (e->size > 0) {
        try {
            xmat.assign(500, XmatCell{});
            ier = dr_cat_data_buffer(model, e->entity, e->size, xmat);
        } catch (const std::bad_alloc&) {
            ier = -9999;
        }
    }
    if (ier != 0) return -1;
    FaceSlots slots{block, nullptr};
    if (*num_ents < 0 || !face_slot_room(slots, static_cast<int64_t>(*num_ents) + 1)) return -2;
    gco_data& slot = block->gco_data[*num_ents];
    const int32_t cells = static_cast<int32_t>(std::min(xmat.size(), static_cast<size_t>(e->size)));
    if (dr_cat_ent(model, e->entity, xmat.data(), cells, e->type, e->subtype, e->layer, usage, &slot) != 0) return -2;
    e->id = *num_ents;
    if (in_id_map(gco_ids, e->entity)) gco_ids[e->entity] = e->id;
    slot.he_id = e->entity;
    slot.tg_id = 0;
    ++*num_ents;
    return 0;
}

// The face element read into an open solid at the next slot; false when it
// cannot be read.
bool surface_prim_read_face(int32_t model, SurfacePrimElement* e, ReadIdMap gco_ids, gco_block* block,
                            int32_t* num_ents) {
    const int32_t first = *num_ents;
    FaceSlots slots{block, nullptr};
    const int r = process_face_gco(model, e->entity, e->size, e->layer, gco_ids, slots, num_ents);
    if (r != 0 || *num_ents <= first || slot_entity_type(block->gco_data, first) != GCO_OPEN_SOLID) return false;
    e->id = first;
    return true;
}

// The skin element read into an open solid at the next slot; false, with
// the reader's (`reader`: "Offset", "Project") refusal lines, when it cannot
// be read (a skin skipped by the skin reader included).
bool surface_prim_read_skin(int32_t model, SurfacePrimElement* e, ReadIdMap gco_ids, gco_block* block,
                            int32_t* num_ents, const char* reader) {
    const int32_t first = *num_ents;
    FaceSlots slots{block, nullptr};
    MassAccumulator accumulator;
    const int r = RD_skin_CATIA(model, e->entity, 0, e->colour, e->derived, 13, gco_ids, slots, num_ents, accumulator);
    if (r != 0 || *num_ents <= first || slot_entity_type(block->gco_data, first) != GCO_OPEN_SOLID) {
        log_info("%s of CATIA skin entity not supported\n", reader);
        log_info("%s", kSurfacePrimMakerLine);
        return false;
    }
    e->id = first;
    return true;
}

void surface_prim_set_usage(gco_block* block, int32_t id, char usage) {
    entity_header* h = block->gco_data[id].header;
    if (h) h->usage = usage;
}

// The faces of the open (or B-rep) solid in slot id, shell after shell;
// empty when the slot holds none.
std::vector<int32_t> surface_prim_solid_faces(const gco_block* block, int32_t id) {
    std::vector<int32_t> faces;
    const int32_t type = slot_entity_type(block->gco_data, id);
    if (type != GCO_OPEN_SOLID && type != GCO_BREP) return faces;
    const auto* b = static_cast<const gco_brep*>(block->gco_data[id].entity);
    if (b->nshells <= 0 || !b->nfaces || !b->faceid) return faces;
    int64_t total = 0;
    for (int32_t s = 0; s < b->nshells; ++s) total += std::max(b->nfaces[s], 0);
    for (int64_t k = 0; k < total; ++k) {
        const int32_t f = b->faceid[k];
        if (f > 0 && f < block->max_ents && slot_entity_type(block->gco_data, f) == GCO_FACE) faces.push_back(f);
    }
    return faces;
}

// The first face of the solid in slot id, or -1.
int32_t surface_prim_first_face(const gco_block* block, int32_t id) {
    const std::vector<int32_t> faces = surface_prim_solid_faces(block, id);
    return faces.empty() ? -1 : faces.front();
}

// The surface in slot id made simpler: small values of a psurface zeroed,
// and with prim_surf the psurface refitted as a bicubic net through the
// grid (a surface that cannot be refitted is kept as read).
void surface_prim_simplify(gco_block* block, int32_t id, const SurfacePrimGrid& grid) {
    if (id <= 0 || id >= block->max_ents || slot_entity_type(block->gco_data, id) != GCO_PSURFACE) return;
    clean_small_values(static_cast<gco_psurface*>(block->gco_data[id].entity), 0.0001);
    if (run_options.prim_surf != 0)
        redefine_primitive_surface(block->gco_data, id, std::max(grid.u, 3), std::max(grid.v, 3));
}

// The surfaces of every face of the solid in slot id simplified, each
// after the log line (none when null).
void surface_prim_simplify_faces(gco_block* block, int32_t solid_id, const SurfacePrimGrid& grid, const char* line) {
    for (int32_t f : surface_prim_solid_faces(block, solid_id)) {
        const int32_t surface = static_cast<const gco_face*>(block->gco_data[f].entity)->surfid;
        if (line) log_info(line, surface);
        surface_prim_simplify(block, surface, grid);
    }
}

// The psurface in slot id, then the open solid in slot id (types 6 and 13)
// placed by the parent, then the primitive transform; false when either
// fails. A transform that scales places the open solid's entities with its
// lengths scaled (unit plane axes, (u, v) curves and radii scaled), as
// transform_gco_entity places a solid; a rigid one moves them as they are.
bool surface_prim_place(gco_block* block, int32_t num_ents, const SurfacePrimElement& e, const double parent[12],
                        const double primitive[12]) {
    for (const double* m : {parent, primitive}) {
        const gco_transform t = transform_from_values(m);
        if (e.type == 5) {
            if (slot_entity_type(block->gco_data, e.id) != GCO_PSURFACE) return false;
            if (with_holder<gco_psurface>(block->gco_data[e.id].entity,
                                          [&](gco_psurface** h) { return transform_psurface(&t, h); }) == -1)
                return false;
            continue;
        }
        transform_factors factors;
        if (derive_transform_factors(t, &factors) != 0) return false;
        if (std::fabs(factors.scale - 1.0) > 1e-6) {
            if (transform_brep_entities(block->gco_data, num_ents, e.id, &t, &factors.unit, factors.scale,
                                        factors.determinant) < 0)
                return false;
        } else if (transform_brep_solid(block->gco_data, num_ents, 0, &t, e.id) == -1) {
            return false;
        }
    }
    return true;
}

double surface_prim_determinant(const double m[12]) {
    const gco_transform t = transform_from_values(m);
    double determinant = 0.0;
    matrix_determinant(&t, &determinant);
    return determinant;
}

// A conic edge curve in slot id replaced by its exact NURBS pcurve (kept
// as it is when it cannot be converted).
void surface_prim_convert_conic(gco_block* block, int32_t id) {
    gco_data& slot = block->gco_data[id];
    gco_pcurve* pcurve = nullptr;
    if (conic_to_nurbs_pcurve(static_cast<const gco_conic*>(slot.entity), &pcurve) != 0 || !pcurve) {
        log_warn("Warning: projection primitive edge curve %d kept as a conic\n", id);
        return;
    }
    auto* conic = static_cast<gco_conic*>(slot.entity);
    free_conic(&conic);
    slot.entity = pcurve;
    slot.header->entity_type = GCO_PCURVE;
}

// Every edge of the face's loops: a conic curve becomes a pcurve, and an
// edge the face uses in reverse gets its curve reversed, its sense 1 and its
// vertices exchanged, so that every edge runs the way the face uses it.
void surface_prim_turn_face_edges(gco_block* block, int32_t face_id) {
    auto* face = static_cast<gco_face*>(block->gco_data[face_id].entity);
    if (face->ndom <= 0 || !face->nedges || !face->edgeptr || !face->direction) return;
    int64_t uses = 0;
    for (int32_t d = 0; d < face->ndom; ++d) uses += std::max(face->nedges[d], 0);
    for (int64_t k = 0; k < uses; ++k) {
        const int32_t edge_id = face->edgeptr[k];
        if (edge_id <= 0 || edge_id >= block->max_ents || slot_entity_type(block->gco_data, edge_id) != GCO_EDGE)
            continue;
        auto* edge = static_cast<gco_edge*>(block->gco_data[edge_id].entity);
        const int32_t curve = edge->curvid;
        const bool has_curve = curve > 0 && curve < block->max_ents;
        if (has_curve && slot_entity_type(block->gco_data, curve) == GCO_CONIC)
            surface_prim_convert_conic(block, curve);
        if (face->direction[k] >= 0) continue;
        if (has_curve) reverse_gco_curve(&block->gco_data[curve]);
        face->direction[k] = 1;
        std::swap(edge->vertid[0], edge->vertid[1]);
    }
}

}  // namespace

void read_prim_offset(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                      const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                      int32_t* status) {
    SurfacePrimElement e;
    SurfacePrimGrid grid;
    FileDouble first_f, second_f;
    read_offset_data(&model, &solid, &primitive, &e.entity, first_f, second_f, &grid.u, &grid.v, status);
    if (*status != 0) {
        log_error("Error: reading offset data - solid %d\n", solid);
        return;
    }
    double d[2];
    surface_prim_decode(&first_f, d, 1);
    surface_prim_decode(&second_f, d + 1, 1);
    if (!surface_prim_values_usable("Error: reading offset data - solid %d\n", solid, primitive, d, 2, grid, status))
        return;
    if (!surface_prim_element_info(model, &e, "Offset surface processing read error %d\n", status)) return;
    *status = -1;

    if (e.type == 5) {
        if (surface_prim_read_surface(model, &e, KW_USAGE_STANDALONE, gco_ids, block, num_ents) != 0) {
            log_error("Error: Failure to read offset surface\n");
            return;
        }
        surface_prim_set_usage(block, e.id, KW_USAGE_MEMBER);
        log_info("Offset simplification of surf id %d\n", e.id);
        surface_prim_simplify(block, e.id, grid);
    } else if (e.type == 6 || e.type == 13) {
        if (e.type == 6 && !surface_prim_read_face(model, &e, gco_ids, block, num_ents)) {
            log_error(" Error - offset face - read face failure\n");
            return;
        }
        if (e.type == 13 && !surface_prim_read_skin(model, &e, gco_ids, block, num_ents, "Offset")) return;
        surface_prim_set_usage(block, e.id, KW_USAGE_MEMBER);
        surface_prim_simplify_faces(block, e.id, grid, "Offset simplification of face.  surf id %d\n");
    } else {
        log_info("Offset of CATIA entity type %d not supported\n", e.type);
        log_info("%s", kSurfacePrimMakerLine);
        return;
    }

    if (!surface_prim_place(block, *num_ents, e, parent_transform, primitive_transform)) return;
    const int32_t element = e.type == 5 ? e.id : surface_prim_first_face(block, e.id);
    if (element < 0) return;

    // The distances grow with the scales of the two transforms that placed
    // the element.
    double primitive_scale = 1.0, parent_scale = 1.0;
    if (transform_values_scale(primitive_transform, &primitive_scale) != 0 ||
        transform_values_scale(parent_transform, &parent_scale) != 0)
        return;
    for (double& distance : d) distance *= primitive_scale * parent_scale;
    if (surface_prim_determinant(primitive_transform) < 0.0) {
        d[0] = -d[0];
        d[1] = -d[1];
    }
    if (d[0] > d[1]) std::swap(d[0], d[1]);
    const G16Text t1(d[0]), t2(d[1]);
    SurfacePrimInfoPtr info(create_feature_info(0));
    pofst* record = info ? create_pofst(2600, info.get(), element, d[0], t1.text, d[1], t2.text) : nullptr;
    *status = append_primitive_psol(block, num_ents, PSOL_OFFSET, e.layer, solid, record, free_pofst) ? 0 : -1;
}

void read_prim_project(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                       const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* status) {
    SurfacePrimElement e;
    SurfacePrimGrid grid;
    FileDouble direction_f[3], plane_f[9];
    read_project_data(&model, &solid, &primitive, &e.entity, direction_f, plane_f, &grid.u, &grid.v, status);
    if (*status != 0) {
        log_error("Error: reading project data - solid %d\n", solid);
        return;
    }
    double v[12];  // direction, target plane
    surface_prim_decode(direction_f, v, 3);
    surface_prim_decode(plane_f, v + 3, 9);
    if (!surface_prim_values_usable("Error: reading project data - solid %d\n", solid, primitive, v, 12, grid, status))
        return;
    double direction[3] = {v[0], v[1], v[2]};
    double frame[12];
    if (make_plane_frame(v + 3, frame) != 0) {
        log_info("Degenerate plane defined\n");
        *status = -1;
        return;
    }
    if (!surface_prim_element_info(model, &e, "Project surface processing read error %d\n", status)) return;
    *status = -1;

    if (e.type == 5) {
        if (surface_prim_read_surface(model, &e, KW_USAGE_STANDALONE, gco_ids, block, num_ents) == -2) {
            log_error("Error: Failure to read project surface\n");
            return;
        }
        if (e.id < 0) return;
        surface_prim_simplify(block, e.id, grid);
        if (slot_entity_type(block->gco_data, e.id) != GCO_PSURFACE) return;
        const double scale = run_unit_scale();
        const double tolerance = scale > 0.1 ? 0.01 / scale : 0.01;
        if (condition_projected_surface(frame, static_cast<gco_psurface*>(block->gco_data[e.id].entity), direction,
                                        tolerance) != 0)
            return;
    } else if (e.type == 6) {
        if (!surface_prim_read_face(model, &e, gco_ids, block, num_ents)) {
            log_error(" Error - project face - read face failure\n");
            *status = -15;
            return;
        }
        const int32_t face = surface_prim_first_face(block, e.id);
        if (face < 0) return;
        surface_prim_turn_face_edges(block, face);
        surface_prim_simplify(block, static_cast<const gco_face*>(block->gco_data[face].entity)->surfid, grid);
    } else if (e.type == 13) {
        if (!surface_prim_read_skin(model, &e, gco_ids, block, num_ents, "Project")) return;
        surface_prim_set_usage(block, e.id, KW_USAGE_MEMBER);
        surface_prim_simplify_faces(block, e.id, grid, "Project simplification of face.  surf id %d\n");
    } else {
        log_info("Projection of CATIA entity type %d not supported\n", e.type);
        log_info("%s", kSurfacePrimMakerLine);
        *status = -19;
        return;
    }

    if (!surface_prim_place(block, *num_ents, e, parent_transform, primitive_transform)) return;
    int32_t open_solid = e.id;
    if (e.type == 5) {
        FaceSlots slots{block, nullptr};
        if (!face_slot_room(slots, static_cast<int64_t>(*num_ents) + kSurfacePrimOpenSolidSlots)) return;
        if (make_surface_open_solid(block->gco_data, e.id, &open_solid, num_ents) != 0) return;
    }
    const int32_t face = surface_prim_first_face(block, open_solid);
    if (face < 0) return;

    if (transform_plane_frame(primitive_transform, frame, frame) != 0) {
        log_error("Error: in evaluation of transformed plane normal vector\n");
        return;
    }
    const double x = direction[0], y = direction[1], z = direction[2];
    for (int k = 0; k < 3; ++k)
        direction[k] = primitive_transform[k] * x + primitive_transform[3 + k] * y + primitive_transform[6 + k] * z;
    const double length2 = dot3(direction, direction);
    if (!(length2 >= 1e-7)) {
        log_error("Error: projection primitive direction is not valid\n");
        return;
    }
    for (double& c : direction) c /= std::sqrt(length2);
    // A direction in the target plane never reaches it (the surface's case is
    // refused above, before anything is placed; a face's is refused here).
    if (std::fabs(dot3(direction, frame + 9)) < 1e-9) {
        log_error("Error: projection primitive direction is parallel to its plane\n");
        return;
    }

    SurfacePrimInfoPtr info(create_feature_info(0));
    pproj* record = info ? create_pproj(2600, info.get(), face, direction, frame) : nullptr;
    *status = append_primitive_psol(block, num_ents, PSOL_PROJECTION, e.layer, solid, record, free_pproj) ? 0 : -1;
}

void read_prim_close(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                     const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                     int32_t* import_flag, int32_t* status) {
    *import_flag = 0;
    const bool debug = surface_prim_feature_debug();
    SurfacePrimElement e;
    SurfacePrimGrid grid;
    read_close_data(&model, &solid, &primitive, &e.entity, &grid.u, &grid.v, status);
    if (*status != 0) {
        log_error("ERROR  : reading close data - solid %d\n", solid);
        return;
    }
    if (!surface_prim_values_usable("ERROR  : reading close data - solid %d\n", solid, primitive, nullptr, 0, grid,
                                    status))
        return;
    if (!surface_prim_element_info(model, &e, "ERROR  : Close surface processing read error %d\n", status)) return;
    *status = -1;

    if (e.type == 5) {
        if (surface_prim_read_surface(model, &e, KW_USAGE_MEMBER, gco_ids, block, num_ents) != 0) return;
        if (debug) log_debug("<FEAT> : Close surface catia id %d type %d - gco id %d\n", e.entity, e.type, e.id);
        if (run_options.cnode != 0) {
            const std::string ident = entity_identifier(model, e.entity);
            if (!ident.empty()) set_tag_attribute(block->gco_data, e.id, ident.c_str());
        }
        int32_t colour = e.colour;
        map_colour_index(model, &colour);
        set_colour_attribute(block->gco_data, e.id, 100, colour);
        log_info("Close simplification of surf id %d\n", e.id);
        surface_prim_simplify(block, e.id, grid);
    } else if (e.type == 6 || e.type == 13) {
        if (e.type == 6) {
            if (debug) {
                log_debug("<FEAT> : close surface type %d\n", e.type);
                const std::string ident = entity_identifier(model, e.entity);
                if (!ident.empty()) log_debug("<FEAT> : catia face entity  %s\n", ident.c_str());
            }
            if (!surface_prim_read_face(model, &e, gco_ids, block, num_ents)) {
                log_error("ERROR  : close face - read face failure\n");
                *status = -15;
                return;
            }
            if (debug) log_debug("<FEAT> :  gco id of face is %d\n", e.id);
        } else if (!surface_prim_read_skin(model, &e, gco_ids, block, num_ents, "Offset")) {
            return;
        }
        surface_prim_set_usage(block, e.id, KW_USAGE_MEMBER);
        surface_prim_simplify_faces(block, e.id, grid, "Offset simplification of face.  surf id %d\n");
    } else {
        log_error("ERROR: Close of CATIA entity type %d not supported\n", e.type);
        log_error("%s", kSurfacePrimMakerLine);
        *status = -19;
        return;
    }

    if (!surface_prim_place(block, *num_ents, e, parent_transform, primitive_transform)) return;
    SurfacePrimInfoPtr info(create_feature_info(0));
    pclos* record = info ? create_pclos(2600, info.get(), e.id) : nullptr;
    *status = append_primitive_psol(block, num_ents, PSOL_CLOSED_SURFACE, e.layer, solid, record, free_pclos) ? 0 : -1;
    if (*status == 0 && debug) log_debug("<FEAT> : close complete \n");
}
