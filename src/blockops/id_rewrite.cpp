/*
 * Translates the ids stored inside copied entities from the old numbering to the new one.
 * rewrite_entity_ids handles one target slot, picks the id fields by entity type and sends them
 * through map_gco_reference, which turns unmapped ids into -1, or map_gco_link, which keeps them.
 * New values overwrite the old ones, so each entity must be rewritten just once: a second pass
 * would look up new ids as if they were old. With mark_members set, subordinate entities also get
 * usage 'g' on the way. The datum ids of dimensions named by sketches wait for rewrite_datum_ids,
 * which runs after all entities are done.
 */
#include "blockops/id_rewrite.h"

#include <algorithm>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/topology.h"

namespace {

// Compared with row.key. The first two are rewritten in the first matching row alone, the view
// link in every matching row.
constexpr int kKeyMaterialLink = 60010;
constexpr int kKeyLinkedDimension = 30311;
constexpr int kKeyViewLink = 30301;

// Rewrites n references of ids in place; marks each new entity when the map asks.
void rewrite_references(const gco_id_map& map, int32_t* ids, int32_t n, bool mark) {
    // Marking uses the new id, after the rewrite; an unmapped entry is -1 by then and
    // mark_subordinate ignores it.
    if (!ids) return;
    for (int32_t k = 0; k < n; ++k) {
        ids[k] = map_gco_reference(map, ids[k]);
        if (mark) mark_subordinate(map, ids[k]);
    }
}

// First value of every 'i' row with the key, rewritten as a link (only_first:
// the first such row alone).
void rewrite_link_attributes(const gco_id_map& map, gco_attribute_list* list, int key, bool only_first,
                             bool mark) {
    if (!list || !list->attributes) return;
    for (int r = 0; r < list->num_attributes; ++r) {
        gco_attribute& row = list->attributes[r];
        // A row with the right key but another value type is passed over, because values[0].i is
        // meaningful only for 'i' rows.
        if (row.key != key || row.value_type != 'i' || row.num_values < 1 || !row.values) continue;
        row.values[0].i = map_gco_link(map, row.values[0].i);
        if (mark) mark_subordinate(map, row.values[0].i);
        if (only_first) return;
    }
}

void rewrite_feature_info(const gco_id_map& map, feature_info* info) {
    if (!info) return;
    // Entries of 0 or less in the edge lists name no edge and stay as they are.
    for (int32_t* list : {info->ids_a, info->ids_c}) {
        const int32_t n = list == info->ids_a ? info->n_ids_a : info->n_ids_c;
        for (int32_t k = 0; list && k < n; ++k)
            if (list[k] > 0) {
                list[k] = map_gco_reference(map, list[k]);
                if (map.mark_members) mark_subordinate(map, list[k]);
            }
    }
    // Unlike the two edge lists, these lists have no entries that are left alone: whatever the map
    // does not cover becomes -1.
    rewrite_references(map, info->ids_b, info->n_ids_b, map.mark_members);
    rewrite_references(map, info->ids_d, info->n_ids_d, map.mark_members);
}

// Contour curves always become subordinate to their sweep.
void rewrite_contour(const gco_id_map& map, cont_def* contour) {
    if (!contour || !contour->sols) return;
    for (int32_t s = 0; s < contour->nsols; ++s) {
        const cont_sol* sol = contour->sols[s];
        if (!sol || !sol->doms) continue;
        for (int32_t d = 0; d < sol->ndoms; ++d)
            if (sol->doms[d]) rewrite_references(map, sol->doms[d]->curves, sol->doms[d]->curve_count, true);
    }
}

void rewrite_psol(const gco_id_map& map, psol* object) {
    const int subtype = object->subtype;
    // These two subtypes keep an entity id in prim instead of a record pointer, so they must be
    // finished before prim.record is read.
    if (subtype == PSOL_BREP || subtype == PSOL_FSOL) {
        object->prim.id = map_gco_reference(map, object->prim.id);
        if (map.mark_members) mark_subordinate(map, object->prim.id);
        return;
    }
    // The cast below is valid only for subtypes whose record begins with a feature_info pointer,
    // so a subtype outside the range leaves here with nothing but its material link still to be
    // rewritten.
    if (!object->prim.record || subtype == PSOL_PLANE || subtype < PSOL_SPHERE || subtype > PSOL_THICKNESS) return;
    // Every parameter record starts with its feature information.
    rewrite_feature_info(map, *static_cast<feature_info**>(object->prim.record));
    switch (subtype) {
        case PSOL_ROTATIONAL_SWEEP: rewrite_contour(map, static_cast<prswp*>(object->prim.record)->contour); break;
        case PSOL_LINEAR_SWEEP: rewrite_contour(map, static_cast<plswp*>(object->prim.record)->contour); break;
        case PSOL_PIPE: {
            auto record = static_cast<ppipe*>(object->prim.record);
            rewrite_references(map, record->curves, record->curve_count, map.mark_members);
            break;
        }
        case PSOL_PYRAMID: {
            auto record = static_cast<pprmd*>(object->prim.record);
            rewrite_references(map, record->curves, record->curve_count, map.mark_members);
            break;
        }
        case PSOL_CLOSED_SURFACE:
        case PSOL_OFFSET:
        case PSOL_PROJECTION: {
            // pclos, pofst and pproj all hold the entity right after finfo.
            int32_t* entity = subtype == PSOL_CLOSED_SURFACE ? &static_cast<pclos*>(object->prim.record)->entity
                              : subtype == PSOL_OFFSET       ? &static_cast<pofst*>(object->prim.record)->entity
                                                             : &static_cast<pproj*>(object->prim.record)->entity;
            rewrite_references(map, entity, 1, map.mark_members);
            break;
        }
        case PSOL_GUIDED_SWEEP: {
            auto record = static_cast<pswgd*>(object->prim.record);
            rewrite_contour(map, record->contour);
            // Profile and path curves of a guided sweep are marked subordinate even when
            // mark_members is off. A guide of 0 or less means no guide and keeps its value.
            rewrite_references(map, record->curves, record->curve_count, true);
            for (int32_t* guide : {&record->guide1, &record->guide2})
                if (*guide > 0) rewrite_references(map, guide, 1, true);
            break;
        }
        default:
            break;
    }
}

void rewrite_face(const gco_id_map& map, gco_face* face) {
    face->solid = map_gco_reference(map, face->solid);
    face->surfid = map_gco_reference(map, face->surfid);
    if (map.mark_members) mark_subordinate(map, face->surfid);
    if (!face->nedges || !face->edgeptr || face->ndom < 0) return;
    // The edge uses of all domains lie one after another in edgeptr, so their number is the sum of
    // nedges. A negative count adds nothing: {4, -1, 3} gives 7.
    int64_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) total += std::max<int32_t>(face->nedges[d], 0);
    for (int64_t k = 0; k < total; ++k) {
        int32_t& use = face->edgeptr[k];
        // The sign tells what the entry names: positive an edge, negative a vertex. If 12 maps to
        // 2 and 13 to 3, then 12 becomes 2 and -13 becomes -3. An unmapped id becomes 0 and not
        // -1, because -1 would read as vertex 1.
        if (use > 0) {
            const int32_t edge = map_gco_reference(map, use);
            use = edge > 0 ? edge : 0;
        } else if (use < 0) {
            const int32_t vertex = map_gco_reference(map, -use);
            use = vertex > 0 ? -vertex : 0;
        }
    }
}

void rewrite_dimension2(const gco_id_map& map, gco_data& slot) {
    auto object = static_cast<dimension2*>(slot.entity);
    for (int32_t g = 0; object->graphics && g < object->ngraphics; ++g) {
        dim2_graphic* graphic = object->graphics[g];
        if (!graphic) continue;
        // Only sub_type 2, 3 and 4 hold an entity id, each in its own member of dim_graphics; for
        // the others nothing may be rewritten.
        int32_t* id = graphic->sub_type == 2   ? &graphic->dim_graphics.dim_conic
                      : graphic->sub_type == 3 ? &graphic->dim_graphics.dim_pcurve
                      : graphic->sub_type == 4 ? &graphic->dim_graphics.dim_fsol
                                               : nullptr;
        if (id) rewrite_references(map, id, 1, map.mark_members);
    }
    rewrite_link_attributes(map, slot.attributes, kKeyLinkedDimension, true, map.mark_members);
    rewrite_link_attributes(map, slot.attributes, kKeyViewLink, false, false);
}

void rewrite_sketch(const gco_id_map& map, gco_sketch* sketch, std::vector<int32_t>* dimensions) {
    rewrite_references(map, sketch->id_list_1, sketch->n_id_list_1, false);
    rewrite_references(map, sketch->id_list_2, sketch->n_id_list_2, false);
    rewrite_references(map, sketch->id_list_3, sketch->n_id_list_3, false);
    rewrite_references(map, sketch->id_pairs_first, sketch->n_id_pairs, false);
    rewrite_references(map, sketch->id_pairs_second, sketch->n_id_pairs, false);
    // The pairs are already rewritten here, so the ids collected are new ones and index the target
    // slots directly. An unmapped pair adds -1, which rewrite_datum_ids skips.
    if (!dimensions || !sketch->id_pairs_first) return;
    // A dimension2 named by several sketches has its datums rewritten once.
    for (int32_t k = 0; k < sketch->n_id_pairs; ++k)
        if (std::find(dimensions->begin(), dimensions->end(), sketch->id_pairs_first[k]) == dimensions->end())
            dimensions->push_back(sketch->id_pairs_first[k]);
}

}  // namespace

int32_t map_gco_reference(const gco_id_map& map, int32_t id) {
    // The map is a window of count entries starting at old id base. With base 10 and entries {1,
    // -1, 2, 3}, id 12 gives 2, while 11 (not copied) and 14 (past the window) give -1. The
    // subtraction is done in 64 bits so that extreme ids cannot overflow.
    const int64_t k = static_cast<int64_t>(id) - map.base;
    if (k < 0 || k >= map.count || !map.entries) return -1;
    return map.entries[k];
}

int32_t map_gco_link(const gco_id_map& map, int32_t id) {
    // For links that may point outside the copied set: with the same window, 12 becomes 2 but 14
    // stays 14 instead of being lost as -1.
    const int32_t mapped = map_gco_reference(map, id);
    return mapped < 0 ? id : mapped;
}

void mark_subordinate(const gco_id_map& map, int32_t id) {
    // Does nothing for a slot without a header, so the target headers have to be in place before
    // the rewrite or the mark is lost.
    if (id < 0 || id >= map.target_count || !map.target || !map.target[id].header) return;
    map.target[id].header->usage = 'g';
}

void rewrite_entity_ids(const gco_id_map& map, int32_t id, std::vector<int32_t>* dimensions) {
    if (!map.target || id < 0 || id >= map.target_count) return;
    gco_data& slot = map.target[id];
    if (!slot.header || !slot.entity) return;
    switch (slot.header->entity_type) {
        case GCO_VERTEX: {
            auto vertex = static_cast<gco_vertex*>(slot.entity);
            // Any negative solid id is brought to -1 without consulting the map.
            vertex->solid = vertex->solid < 0 ? -1 : map_gco_reference(map, vertex->solid);
            rewrite_references(map, vertex->edgelist, vertex->ncurves, false);
            if (map.mark_members) mark_subordinate(map, id);
            break;
        }
        case GCO_EDGE: {
            auto edge = static_cast<gco_edge*>(slot.entity);
            edge->curvid = map_gco_reference(map, edge->curvid);
            if (map.mark_members && edge->curvid > 0) mark_subordinate(map, edge->curvid);
            // At most two faces are rewritten, however large nface is, and a negative nface counts
            // as none.
            rewrite_references(map, edge->faceid, std::min<int32_t>(std::max<int32_t>(edge->nface, 0), 2), false);
            rewrite_references(map, edge->vertid, 2, false);
            if (map.mark_members) mark_subordinate(map, id);
            break;
        }
        case GCO_FACE: rewrite_face(map, static_cast<gco_face*>(slot.entity)); break;
        case GCO_BREP:
        case GCO_OPEN_SOLID: {
            auto solid = static_cast<gco_brep*>(slot.entity);
            int64_t total = 0;
            // Faces of all shells lie in one list, so the shell counts are added up; the sum is
            // kept in 64 bits and then capped to the 32-bit count that rewrite_references takes.
            for (int32_t s = 0; solid->nfaces && s < solid->nshells; ++s) total += std::max<int32_t>(solid->nfaces[s], 0);
            rewrite_references(map, solid->faceid, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)),
                               map.mark_members);
            break;
        }
        case GCO_PSOL: rewrite_psol(map, static_cast<psol*>(slot.entity)); break;
        case GCO_CSOL: {
            auto object = static_cast<csol*>(slot.entity);
            // Elements 1 and 2 of an operation are ids only when positive. Zero and negative
            // values are left as they are, and element 0 is not touched.
            for (int32_t r = 0; object->ops && r < object->nops; ++r)
                for (int k = 1; k <= 2; ++k)
                    if (object->ops[r][k] > 0) rewrite_references(map, &object->ops[r][k], 1, map.mark_members);
            rewrite_references(map, object->refs, object->nrefs, map.mark_members);
            break;
        }
        case GCO_DETAIL:
        case GCO_GROUP: {
            // Groups are read through the detail type as well, so both must keep members and
            // num_ents in the same place.
            auto object = static_cast<detail*>(slot.entity);
            rewrite_references(map, object->members, object->num_ents, map.mark_members);
            break;
        }
        case GCO_DITTO: {
            auto object = static_cast<ditto*>(slot.entity);
            object->detail_id = map_gco_reference(map, object->detail_id);
            break;
        }
        case GCO_DIMENSION2: rewrite_dimension2(map, slot); break;
        case GCO_CONSTRAINT: {
            auto object = static_cast<gco_constraint*>(slot.entity);
            for (int32_t g = 0; object->geometry && g < object->ngeometry; ++g)
                if (object->geometry[g]) rewrite_references(map, &object->geometry[g]->entity_id, 1, false);
            break;
        }
        case GCO_SKETCH: rewrite_sketch(map, static_cast<gco_sketch*>(slot.entity), dimensions); break;
        case GCO_COMP_CRV: {
            auto object = static_cast<gco_comp_crv*>(slot.entity);
            rewrite_references(map, object->curve_ids, object->ncurves, map.mark_members);
            break;
        }
        case GCO_VIEW_3D: rewrite_link_attributes(map, slot.attributes, kKeyViewLink, false, false); break;
        case GCO_DRAWING: {
            auto object = static_cast<gco_drawing*>(slot.entity);
            // Views and drawings refer to each other by links, so an id that was not copied along
            // is kept.
            for (int32_t v = 0; object->view_ids && v < object->view_count; ++v)
                object->view_ids[v] = map_gco_link(map, object->view_ids[v]);
            break;
        }
        case GCO_VIEW: {
            auto object = static_cast<gco_view*>(slot.entity);
            object->drawing_id = map_gco_link(map, object->drawing_id);
            break;
        }
        default:
            break;
    }
    // Reached by every entity type, those of the default case included, since each case ends in
    // break and not in return.
    rewrite_link_attributes(map, slot.attributes, kKeyMaterialLink, true, false);
}

void rewrite_datum_ids(const gco_id_map& map, const std::vector<int32_t>& dimensions) {
    // Needs the finished copies of all dimensions, because a sketch may come before the dimension
    // it names. The ids must be new ones without duplicates: a datum visited twice would have its
    // he_id mapped twice.
    for (int32_t id : dimensions) {
        if (id < 0 || id >= map.target_count || !map.target) continue;
        const gco_data& slot = map.target[id];
        // A sketch pair may name something other than a dimension2, so the type is checked before
        // the cast.
        if (!slot.header || slot.header->entity_type != GCO_DIMENSION2 || !slot.entity) continue;
        auto object = static_cast<dimension2*>(slot.entity);
        for (int32_t k = 0; object->datum && k < object->ndatum; ++k)
            if (object->datum[k]) object->datum[k]->he_id = map_gco_link(map, object->datum[k]->he_id);
    }
}
