// B-rep preparation for the kernel (see brep_split.h).
#include "repair/brep_split.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "conditioning/surface_to_psurface.h"
#include "facet/pole_edge_split.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_closure.h"
#include "geometry/face_topology.h"
#include "geometry/surface_ranges.h"
#include "math/bspline_basis.h"
#include "repair/closed_face_surfaces.h"
#include "repair/curve_knot_division.h"
#include "repair/psurface_face_split.h"
#include "repair/simple_face_edges.h"
#include "repair/split_check_points.h"

namespace {

// Rebuilds a B-rep solid with its faces and edges divided where their geometry has
// full-multiplicity knots or closes on itself. prepare_brep first surveys the input block,
// converting some surfaces there and estimating the extra slots; a zero estimate ends the work.
// Otherwise the solid's entities are renumbered through IdMap and copied into a new block with
// spare slots, where edges, faces and then curves are divided. The new block goes to the caller
// only when the split flag is set; if not, it is dropped and the closed psurfaces are treated in
// the input block.
constexpr int32_t kMaxSpareSlots = 1000000;

// Interior knots of full multiplicity among count stored knots of degree p.
int32_t count_c0_knots(const double* knots, int32_t count, int32_t p) {
    if (knots == nullptr || count < 1) return 0;
    int32_t n = 0, c0 = 0;
    double* v = nullptr;
    int32_t* m = nullptr;
    if (merge_knots(knots, count, &n, &v, &m) != 0) return 0;
    // The two end knots are skipped, as their multiplicity says nothing about a joint. Degree 3
    // with knots 0 0 0 1 1 1 2 2 2 gives one C0 knot, the 1. When the knots cannot be merged the
    // count is 0, so the caller sees a smooth curve or direction.
    for (int32_t i = 1; i + 1 < n; ++i)
        if (m[i] == p) ++c0;
    std::free(v);
    std::free(m);
    return c0;
}

// True when the generator holds a pcurve with an interior C0 knot.
bool generator_has_c0_joint(const gco_generator* g) {
    if (g == nullptr || g->kind != GCO_PCURVE || g->object == nullptr) return false;
    const auto* c = static_cast<const gco_pcurve*>(g->object);
    return c->type == 'n' && count_c0_knots(c->knots, c->npoints + c->degree - 1, c->degree) > 0;
}

// The face's surface counts as one that may collapse to a pole: a
// psurface, a sphere, or a surface of revolution of a conic.
bool pole_surface(const gco_data* slots, int32_t surf) {
    const int32_t type = slot_entity_type(slots, surf);
    if (type == GCO_PSURFACE || type == GCO_SPHERE) return true;
    if (type != GCO_SREVOLUTION) return false;
    const auto* s = static_cast<const gco_srevolution*>(slots[surf].entity);
    return s->generator != nullptr && s->generator->kind == GCO_CONIC;
}

// The entity types copy_into accepts. Any other type among the solid's entities makes the whole
// preparation fail, so a new type needs its ids translated there as well as an entry here.
bool copied_type(int32_t type) {
    switch (type) {
    case GCO_CONIC: case GCO_STRING: case GCO_PCURVE: case GCO_PSURFACE: case GCO_TCYLINDER:
    case GCO_SREVOLUTION: case GCO_RSURFACE: case GCO_PLANE: case GCO_CYLINDER: case GCO_CONE:
    case GCO_SPHERE: case GCO_TORUS: case GCO_VERTEX: case GCO_EDGE: case GCO_FACE:
        return true;
    default:
        return false;
    }
}

// The id range and membership of the solid's entities.
struct IdMap {
    // high below low means an empty range, which the first widen replaces by a single id. All
    // widening must be done before number_solid_entities sizes marks from the range.
    int32_t low = 0, high = -1;
    std::vector<int32_t> marks;   // by id - low: 1 belongs to the solid, then the new id or -1
    void widen(int32_t id) {
        if (high < low) low = high = id;
        low = std::min(low, id);
        high = std::max(high, id);
    }
    int32_t operator()(int32_t id) const {
        // Ids outside the range and, once numbered, ids in it that do not belong to the solid both
        // give -1, so a reference leaving the solid becomes -1 in the copy.
        if (id < low || id > high) return -1;
        return marks[static_cast<size_t>(id - low)];
    }
};

// Frees the new block and reports its allocation failure.
void free_new_block(gco_block* b) {
    // The block is reset after the free, so it keeps no pointer to released slots.
    free_gco_block(b);
    *b = gco_block{nullptr, 0, 0, 0xFFFFFFFFu};
}

// Every face of the solid, shell after shell.
std::vector<int32_t> solid_faces(const gco_brep* s) {
    // faceid is one flat list running through all shells, so k goes on from shell to shell. The
    // result is a copy, which lets callers change or reallocate the solid's own list while they
    // loop.
    std::vector<int32_t> out;
    int32_t k = 0;
    for (int32_t sh = 0; sh < s->nshells; ++sh)
        for (int32_t f = 0; f < s->nfaces[sh]; ++f) out.push_back(s->faceid[k++]);
    return out;
}

// The survey of step 1 on the input block: conversions, closed faces, the
// id range and the size estimate. 0, or -1 after a message.
int survey_solid(gco_data* slots, int32_t num_ents, int32_t solid_id, IdMap* map, int64_t* estimate) {
    // Surfaces are converted in the input block itself, so a later failure or an early return can
    // leave the input changed. Every id that number_solid_entities will mark has to be checked and
    // widened here, because that function does neither.
    const auto* solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    map->widen(solid_id);
    // Id 0 is refused too: edge uses carry their sense in the sign, and 0 has none.
    auto valid = [&](int32_t id) { return id > 0 && id < num_ents && slot_entity_type(slots, id) != 0; };
    int32_t running = 0;
    int32_t k = 0;
    for (int32_t sh = 0; sh < solid->nshells; ++sh) {
        for (int32_t fi = 0; fi < solid->nfaces[sh]; ++fi, ++running) {
            const int32_t face_id = solid->faceid[k++];
            if (!valid(face_id) || slots[face_id].he_id < 0 || slot_entity_type(slots, face_id) != GCO_FACE) {
                log_error("Error: brep face[%d] (%d) is invalid\n", running, face_id);
                return -1;
            }
            const auto* face = static_cast<const gco_face*>(slots[face_id].entity);
            if (!valid(face->surfid)) {
                log_error("Error: brep face[%d] (%d) is invalid\n", running, face_id);
                return -1;
            }
            map->widen(face_id);
            map->widen(face->surfid);
            int32_t nu = 0, nv = 0, m = 0;
            const int32_t type = slot_entity_type(slots, face->surfid);
            if (type == GCO_PSURFACE) {
                count_psurface_pieces(static_cast<gco_psurface*>(slots[face->surfid].entity), &nu, &nv);
                m = std::max(nu, nv);
            } else if (type == GCO_TCYLINDER || type == GCO_SREVOLUTION) {
                const int st = type == GCO_TCYLINDER ? prepare_tcylinder_face_surface(slots, face_id, &nu, &nv)
                                                     : prepare_srevolution_face_surface(slots, face_id, &nu, &nv);
                // A failed surface preparation only raises error_counter. The counts are then not
                // used for m and the survey goes on.
                if (st != 0) error_counter = 1;
                else m = std::max(nu, nv);
            } else {
                log_debug("INFO : Surface %d is type %d\n", face->surfid, type);
                if (process_closed_face_surface(slots, face_id) != 0) error_counter = 1;
            }
            // The type is read from the slot again, so a surface just converted counts as a
            // psurface. Since each psurface or sphere face adds 6, a solid with one never ends at
            // the zero estimate.
            if (pole_surface(slots, face->surfid)) *estimate += 6;
            // e walks the flat edge list through all loops, and w is not reset either, so a later
            // loop is charged for the uses before it as well.
            int32_t w = 0, e = 0;
            for (int32_t d = 0; d < face->ndom; ++d) {
                for (int32_t i = 0; i < face->nedges[d]; ++i, ++e, ++w) {
                    const int32_t entry = face->edgeptr[e];
                    if (entry > 0) {
                        const auto* edge = slot_object<gco_edge>(slots, entry, GCO_EDGE);
                        if (edge == nullptr || !valid(edge->curvid) || !valid(edge->vertid[0]) || !valid(edge->vertid[1])) {
                            log_error("Error: brep face[%d] (%d) is invalid\n", running, face_id);
                            return -1;
                        }
                        map->widen(entry);
                        map->widen(edge->curvid);
                        map->widen(edge->vertid[0]);
                        map->widen(edge->vertid[1]);
                        const auto* c = slot_object<gco_pcurve>(slots, edge->curvid, GCO_PCURVE);
                        if (c != nullptr) {
                            int32_t pieces = 0;
                            count_pcurve_pieces(c, &pieces);
                            // A curve with one C0 knot that is also closed has 3 pieces and adds 9
                            // slots; an undivided curve adds none.
                            if (pieces >= 2) *estimate += 3 * pieces;
                        }
                    } else if (entry < 0) {
                        if (!valid(-entry)) {
                            log_error("Error: brep face[%d] (%d) is invalid\n", running, face_id);
                            return -1;
                        }
                        map->widen(-entry);
                    }
                }
                // With nu 2, nv 1 and a first loop of four uses, m is 2 and the sum is 3 x 4 x 2 +
                // 5 x 3 x 2 = 54. Surfaces whose counts stayed 0 or 1 add nothing here.
                if (static_cast<int64_t>(nu) * nv > 1)
                    *estimate += 3LL * w * m + 5LL * (nu + 1) * (nv + 1);
            }
        }
    }
    return 0;
}

// Marks the solid's entities in the map and numbers them 1, 2, ... in the
// order of their old ids. The number of entities marked.
int32_t number_solid_entities(const gco_data* slots, const gco_brep* solid, IdMap* map) {
    // The pointers below are used without checks because survey_solid has already tested these ids
    // and types.
    map->marks.assign(static_cast<size_t>(map->high - map->low + 1), 0);
    auto mark = [&](int32_t id) { map->marks[static_cast<size_t>(id - map->low)] = 1; };
    for (int32_t face_id : solid_faces(solid)) {
        const auto* face = static_cast<const gco_face*>(slots[face_id].entity);
        mark(face_id);
        mark(face->surfid);
        int32_t e = 0;
        for (int32_t d = 0; d < face->ndom; ++d)
            for (int32_t i = 0; i < face->nedges[d]; ++i, ++e) {
                const int32_t entry = face->edgeptr[e];
                if (entry > 0) {
                    const auto* edge = static_cast<const gco_edge*>(slots[entry].entity);
                    mark(entry);
                    mark(edge->curvid);
                    mark(edge->vertid[0]);
                    mark(edge->vertid[1]);
                } else if (entry < 0) {
                    mark(-entry);
                }
            }
    }
    int32_t next = 1;
    // Each mark is read before it is overwritten. With solid 4 and marked ids 5, 7 and 8, these
    // become 1, 2 and 3, while 4 and 6 become -1. The solid is left unmarked because it goes to
    // slot 0, which is also why numbering starts at 1.
    for (auto& m : map->marks) m = m == 1 ? next++ : -1;
    return next - 1;
}

// Step 4: one marked entity into its new slot with its ids translated.
int copy_into(gco_data* slots, int32_t old_id, gco_block* nb, int32_t new_id, const IdMap& map) {
    const int32_t type = slot_entity_type(slots, old_id);
    if (!copied_type(type)) {
        log_error("Error in prepare brep - unsupported type %d\n", type);
        return -1;
    }
    gco_data& target = nb->gco_data[new_id];
    target.he_id = slots[old_id].he_id;
    target.tg_id = 0;
    target.header = copy_entity_header(&slots[old_id].header);
    // The object is copied first with its old ids; the branches below then translate them in the
    // copy, so the input keeps its own.
    if (target.header == nullptr || copy_gco_object(slots[old_id], nb->gco_data, new_id) != 0) return -1;
    if (type == GCO_VERTEX) {
        auto* v = static_cast<gco_vertex*>(target.entity);
        v->solid = 0;
        // A vertex may list edges that are not in this solid; those become -1.
        for (int32_t i = 0; i < v->ncurves; ++i) v->edgelist[i] = map(v->edgelist[i]);
    } else if (type == GCO_EDGE) {
        auto* e = static_cast<gco_edge*>(target.entity);
        e->curvid = map(e->curvid);
        // Beyond nface the entry is set to -1 instead of being translated, so a leftover value
        // cannot turn into a real face id.
        for (int32_t i = 0; i < 2; ++i) e->faceid[i] = i < e->nface ? map(e->faceid[i]) : -1;
        e->vertid[0] = map(e->vertid[0]);
        e->vertid[1] = map(e->vertid[1]);
    } else if (type == GCO_FACE) {
        if (slots[old_id].attributes != nullptr) target.attributes = copy_attributes(&slots[old_id].attributes);
        auto* f = static_cast<gco_face*>(target.entity);
        f->solid = 0;
        f->surfid = map(f->surfid);
        int32_t total = 0;
        for (int32_t d = 0; d < f->ndom; ++d) total += f->nedges[d];
        for (int32_t i = 0; i < total; ++i) {
            // The sense must survive the translation: with old id 12 becoming 5, a use of 12
            // becomes 5 and a use of -12 becomes -5.
            if (f->edgeptr[i] > 0) f->edgeptr[i] = map(f->edgeptr[i]);
            else if (f->edgeptr[i] < 0) f->edgeptr[i] = -map(-f->edgeptr[i]);
        }
    }
    return 0;
}

// Step 7 for one psurface face: the split with the check data handed on.
int split_one_psurface_face(gco_block* nb, int32_t face_id, int32_t* split_flag, std::vector<int32_t>* made,
                            bool* failed_alloc) {
    // check holds a copy of the surface as it was before the split, since split_face_check_data
    // needs it after the face's own surface has been divided. It is freed on every way out.
    gco_block check{nullptr, 0, 0, 0xFFFFFFFFu};
    bool have_check = false;
    const auto* face = slot_object<gco_face>(nb->gco_data, face_id, GCO_FACE);
    if (run_options.surf_check && face_check_points_uv(nb->gco_data, face_id) == 0) {
        const int32_t surf = face->surfid;
        if (copy_entity_list(nb->gco_data, &surf, 1, &check) != 0) {
            log_error("Memory allocation error in surface split process for face %d\n", face_id);
            free_gco_block(&check);
            *failed_alloc = true;
            return -1;
        }
        have_check = true;
    }
    int32_t count = nb->num_ents;
    const int status = split_psurface_face(nb, face_id, &count, split_flag, made);
    // The split reports its slot use through count, and num_ents is only ever raised, so slots
    // already in use are not given out again.
    if (nb->num_ents < count) nb->num_ents = count;
    if (status == 0 && !made->empty()) {
        // The slot pointer is taken after the split, so it holds even if the split has moved the
        // array.
        gco_data* slots = nb->gco_data;
        if (slots[face_id].attributes != nullptr)
            for (int32_t f : *made) {
                // A new face that already has attributes keeps them, but the he_id of the original
                // face is given to each one.
                if (slots[f].attributes == nullptr) slots[f].attributes = copy_attributes(&slots[face_id].attributes);
                slots[f].he_id = slots[face_id].he_id;
            }
        if (have_check) {
            // The original face comes first in the list, followed by the faces split from it.
            std::vector<int32_t> list{face_id};
            list.insert(list.end(), made->begin(), made->end());
            if (split_face_check_data(slots, list.data(), static_cast<int32_t>(list.size()), &check, 0) != 0) {
                log_error("Memory allocation error in surface split process for face %d\n", face_id);
                free_gco_block(&check);
                *failed_alloc = true;
                return -1;
            }
        }
    }
    free_gco_block(&check);
    return status;
}

}  // namespace

void count_psurface_pieces(gco_psurface* s, int32_t* nu, int32_t* nv) {
    *nu = *nv = 1;
    if (s == nullptr) return;
    if (s->type == 'n') {
        *nu = 1 + count_c0_knots(s->uknots, s->udegree + s->ncols - 1, s->udegree);
        *nv = 1 + count_c0_knots(s->vknots, s->vdegree + s->nrows - 1, s->vdegree);
    }
    // Closure adds one piece in its direction: one C0 knot in a closed u gives nu = 3. When both
    // directions already have C0 knots the closure test is skipped and the counts stay as they
    // are.
    if (*nu == 1 || *nv == 1) {
        int32_t uc = 0, vc = 0;
        double range[4];
        psurface_param_range(s, &uc, &vc, range);
        if (uc) *nu += 1;
        if (vc) *nv += 1;
    }
}

void count_pcurve_pieces(const gco_pcurve* c, int32_t* pieces) {
    *pieces = 1;
    if (c == nullptr) return;
    if (c->type == 'n') *pieces += count_c0_knots(c->knots, c->npoints + c->degree - 1, c->degree);
    int32_t closed = 0;
    double range[2];
    // A curve without points, or one whose check fails, is counted as open.
    if (c->points != nullptr && bspline_curve_sample_check(c, &closed, range) == 0 && closed) *pieces += 1;
}

int prepare_tcylinder_face_surface(gco_data* slots, int32_t face_id, int32_t* nu, int32_t* nv) {
    *nu = *nv = 0;
    const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr) return -1;
    auto* t = slot_object<gco_tcylinder>(slots, face->surfid, GCO_TCYLINDER);
    if (t == nullptr) return -1;
    if (!generator_has_c0_joint(t->generator)) return process_closed_face_surface(slots, face_id);
    gco_psurface* ps = nullptr;
    // A failed conversion is no error: the tcylinder stays in its slot and the counts stay 0.
    if (tcylinder_to_psurface(t, &ps) != 0 || ps == nullptr) return 0;
    // The old surface is freed only once its replacement exists. Entity and header type must then
    // change together, because the type decides how the entity pointer is cast.
    free_tcylinder(&t);
    slots[face->surfid].entity = ps;
    slots[face->surfid].header->entity_type = GCO_PSURFACE;
    count_psurface_pieces(ps, nu, nv);
    return 0;
}

int prepare_srevolution_face_surface(gco_data* slots, int32_t face_id, int32_t* nu, int32_t* nv) {
    *nu = *nv = 0;
    const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr) return -1;
    auto* s = slot_object<gco_srevolution>(slots, face->surfid, GCO_SREVOLUTION);
    if (s == nullptr) return -1;
    if (!generator_has_c0_joint(s->generator)) return 0;
    gco_psurface* ps = nullptr;
    // As for the tcylinder, a failed conversion leaves the surface as it was and returns 0.
    if (srevolution_to_psurface(s, &ps) != 0 || ps == nullptr) return 0;
    free_srevolution(&s);
    slots[face->surfid].entity = ps;
    slots[face->surfid].header->entity_type = GCO_PSURFACE;
    return 0;
}

int prepare_brep(gco_block* block, int32_t solid_id, int32_t* split_flag, gco_block* new_block) {
    *split_flag = 0;
    gco_data* slots = block->gco_data;
    const int32_t solid_type = slot_entity_type(slots, solid_id);
    if (solid_id < 0 || solid_id >= block->num_ents || (solid_type != GCO_BREP && solid_type != GCO_OPEN_SOLID)) {
        log_error("Error in prepare brep - solid %d is no B-rep solid\n", solid_id);
        return -1;
    }
    const auto* solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    if (solid->nshells < 1) return 0;

    // Step 1, 2: survey.
    IdMap map;
    int64_t estimate = 0;
    if (survey_solid(slots, block->num_ents, solid_id, &map, &estimate) != 0) return -1;
    // Nothing to divide: new_block is left untouched and the split flag stays 0.
    if (estimate == 0) return 0;

    // Step 3: map and new block.
    const int32_t marked = number_solid_entities(slots, solid, &map);
    // The estimate is doubled for room and capped. An estimate of 60 gives 120 spare slots, and
    // with 30 marked entities the block gets 1 + 30 + 120 = 151.
    const int64_t spare = std::min<int64_t>(2 * estimate, kMaxSpareSlots);
    gco_block nb{nullptr, 0, 0, 0xFFFFFFFFu};
    const int64_t want = 1 + marked + spare;
    nb.gco_data = static_cast<gco_data*>(std::calloc(static_cast<size_t>(want), sizeof(gco_data)));
    if (nb.gco_data == nullptr) {
        log_error("Error in prepare brep - insufficient memory to perform split\n");
        error_counter = 1;
        return -1;
    }
    nb.max_ents = static_cast<int32_t>(want);
    // Slots 1 to marked are filled by the copy below; those behind them must read as unused until
    // a split takes them.
    for (int32_t i = 1 + marked; i < nb.max_ents; ++i) set_unused_slot(nb.gco_data[i]);
    nb.num_ents = 1 + marked;

    // Step 4: copy.
    for (int32_t id = map.low; id <= map.high; ++id) {
        const int32_t n = map(id);
        if (n < 0 || id == solid_id) continue;
        if (copy_into(slots, id, &nb, n, map) != 0) {
            free_new_block(&nb);
            return -1;
        }
    }
    // Step 5: the solid in slot 0.
    {
        std::vector<int32_t> faces = solid_faces(solid);
        for (auto& f : faces) f = map(f);
        nb.gco_data[0].he_id = slots[solid_id].he_id;
        nb.gco_data[0].header = copy_entity_header(&slots[solid_id].header);
        nb.gco_data[0].entity = create_bsolid(2400, solid->complet, solid->nshells, solid->nfaces, faces.data());
        if (nb.gco_data[0].header == nullptr || nb.gco_data[0].entity == nullptr) {
            free_new_block(&nb);
            return -1;
        }
    }
    // The solid is fetched through slot 0 on each call, so the lookup stays right if the slot
    // array has moved.
    auto new_solid = [&]() { return static_cast<gco_brep*>(nb.gco_data[0].entity); };

    // Step 6: edge data on the copy.
    for (int32_t f : solid_faces(new_solid())) {
        const auto* face = slot_object<gco_face>(nb.gco_data, f, GCO_FACE);
        if (face == nullptr) continue;
        if (pole_surface(nb.gco_data, face->surfid)) {
            // Poles are split before the edge data is made, so the new edges get theirs too. When
            // the full edge data cannot be made, the simple form is tried instead.
            int32_t next = nb.num_ents;
            split_degenerate_edges(f, &nb, &next);
            if (nb.num_ents < next) nb.num_ents = next;
        }
        if (generate_face_edge_data(nb.gco_data, f) != 0) generate_simple_face_edges(nb.gco_data, f);
    }

    // Step 7: face splitting, shell by shell.
    const gco_brep* ns = new_solid();
    // New faces are collected per shell and joined to the solid in step 9, so the face counts this
    // loop runs on do not change under it.
    std::vector<std::vector<int32_t>> shell_new(static_cast<size_t>(ns->nshells));
    bool split_failed = false;
    {
        std::vector<int32_t> faces = solid_faces(ns);
        int32_t k = 0;
        for (int32_t sh = 0; sh < ns->nshells && !split_failed; ++sh) {
            for (int32_t fi = 0; fi < ns->nfaces[sh]; ++fi) {
                const int32_t f = faces[k++];
                const auto* face = slot_object<gco_face>(nb.gco_data, f, GCO_FACE);
                if (face == nullptr) continue;
                if (slot_entity_type(nb.gco_data, face->surfid) == GCO_PSURFACE) {
                    std::vector<int32_t> made;
                    bool failed_alloc = false;
                    const int st = split_one_psurface_face(&nb, f, split_flag, &made, &failed_alloc);
                    // An allocation failure gives up the whole new block, unlike a failed split,
                    // which only ends the splitting.
                    if (failed_alloc) {
                        error_counter = 1;
                        free_new_block(&nb);
                        return -1;
                    }
                    if (st != 0) {
                        // The flag also stops the loop over the shells and keeps step 9 from
                        // adding faces; steps 8, 10 and 11 still run.
                        split_failed = true;
                        break;
                    }
                    shell_new[static_cast<size_t>(sh)].insert(shell_new[static_cast<size_t>(sh)].end(), made.begin(),
                                                               made.end());
                } else {
                    extend_surface_at_face_bounds(nb.gco_data, f);
                }
            }
        }
    }

    // Step 8: edge curves to their vertices.
    for (int32_t i = 0; i < nb.num_ents; ++i)
        if (slot_entity_type(nb.gco_data, i) == GCO_VERTEX) extend_vertex_edge_curves(nb.gco_data, i);

    // Step 9: the new faces into the solid.
    size_t added = 0;
    for (const auto& s : shell_new) added += s.size();
    if (!split_failed && added > 0) {
        gco_brep* s = new_solid();
        std::vector<int32_t> old_faces = solid_faces(s);
        std::vector<int32_t> faces;
        int32_t k = 0;
        // New faces go behind the old ones of their own shell. Shells A B and C with new faces D
        // for the first and E F for the second give A B D C E F, and the counts become 3 and 3.
        for (int32_t sh = 0; sh < s->nshells; ++sh) {
            for (int32_t fi = 0; fi < s->nfaces[sh]; ++fi) faces.push_back(old_faces[k++]);
            faces.insert(faces.end(), shell_new[static_cast<size_t>(sh)].begin(), shell_new[static_cast<size_t>(sh)].end());
        }
        // On failure the old list still belongs to the solid and is freed with the block, so
        // s->faceid is replaced only after the test.
        auto* grown = static_cast<int32_t*>(std::realloc(s->faceid, sizeof(int32_t) * faces.size()));
        if (grown == nullptr) {
            log_error("Error in prepare brep - insufficient memory to perform split\n");
            error_counter = 1;
            free_new_block(&nb);
            return -1;
        }
        s->faceid = grown;
        std::copy(faces.begin(), faces.end(), s->faceid);
        // The counts grow last, because the loop that builds the list still needs the old ones.
        for (int32_t sh = 0; sh < s->nshells; ++sh)
            s->nfaces[sh] += static_cast<int32_t>(shell_new[static_cast<size_t>(sh)].size());
        *split_flag = 1;
    }

    // Step 10: curve division.
    int result = 0;
    // Taken after the face splits, so that only slots added by curve division count in step 11.
    const int32_t before_division = nb.num_ents;
    bool division_failed = false;
    for (int32_t f : solid_faces(new_solid())) {
        if (division_failed) break;
        if (f < 0 || f >= nb.num_ents || nb.gco_data[f].he_id < 0) continue;
        const auto* face = slot_object<gco_face>(nb.gco_data, f, GCO_FACE);
        if (face == nullptr) continue;
        std::vector<int32_t> edges;
        int32_t total = 0;
        for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d];
        for (int32_t i = 0; i < total; ++i) {
            const int32_t e = face->edgeptr[i];
            const auto* edge = e > 0 ? slot_object<gco_edge>(nb.gco_data, e, GCO_EDGE) : nullptr;
            // An edge is shared by two faces but taken only from its first one, so it is divided
            // once. The ids are gathered before any division, so this loop does not read edgeptr
            // while it may be changing.
            if (edge != nullptr && edge->faceid[0] == f && slot_entity_type(nb.gco_data, edge->curvid) == GCO_PCURVE)
                edges.push_back(e);
        }
        for (int32_t e : edges) {
            const int32_t curve = static_cast<const gco_edge*>(nb.gco_data[e].entity)->curvid;
            // A failed segment check does not prevent the division. Its message is left without a
            // line end, and the division's message or the blank one below completes it.
            const bool check_failed =
                check_pcurve_end_segments(reinterpret_cast<gco_pcurve**>(&nb.gco_data[curve].entity), 0.0005) != 0;
            if (check_failed) log_error("Error in curve segment checks");
            int32_t count = nb.num_ents;
            const int st = divide_edge_at_multiple_knots(&nb, &count, e, split_flag);
            if (nb.num_ents < count) nb.num_ents = count;
            if (st != 0) {
                log_error(check_failed ? " and in curve division at multiple knot\n"
                                       : "Error in curve division at multiple knot\n");
                print_pcurve(static_cast<const gco_pcurve*>(nb.gco_data[curve].entity));
                result = -1;
                division_failed = true;
                break;
            }
            if (check_failed) log_error(" \n");
        }
    }

    // Step 11: outcome.
    if (division_failed) *split_flag = 0;
    // Slots added in step 10 set the flag again even after a failed division, so a result of -1
    // can come together with a filled new_block.
    if (nb.num_ents > before_division) *split_flag = 1;
    if (*split_flag == 1) {
        for (int32_t f : solid_faces(new_solid())) {
            const auto* face = slot_object<gco_face>(nb.gco_data, f, GCO_FACE);
            if (face != nullptr && slot_entity_type(nb.gco_data, face->surfid) == GCO_PSURFACE &&
                process_closed_psurface_face(nb.gco_data, f) != 0)
                error_counter = 1;
        }
        // Whatever new_block held is freed before it is overwritten. The slots of nb then belong
        // to the caller and must not be freed here.
        free_gco_block(new_block);
        *new_block = nb;
    } else {
        free_new_block(&nb);
        // The copy is gone, so the closed psurfaces are processed in the input block, which the
        // caller goes on using.
        for (int32_t f : solid_faces(solid)) {
            const auto* face = slot_object<gco_face>(slots, f, GCO_FACE);
            if (face != nullptr && slot_entity_type(slots, face->surfid) == GCO_PSURFACE &&
                process_closed_psurface_face(slots, f) != 0)
                error_counter = 1;
        }
    }
    return result;
}
