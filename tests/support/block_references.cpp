/*
 * Walks the slots of a block in id order and tests the ids its entities hold against the slots
 * they point to. check_block_references resets the shared counter, then hands each live slot to
 * Checker::entity, which picks a cast by the header's type and passes the ids it finds to expect,
 * directly or through the list, feature, contour and attribute helpers. expect is the one place
 * that counts an id and words a problem. Entity types without a case of their own still get the
 * material attribute check. The block is only read.
 */
#include "support/block_references.h"

#include <initializer_list>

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

// Kept outside Checker so that the count outlives the check; the next check starts it again from
// 0.
int reference_count = 0;

const std::initializer_list<int> kCurves = {GCO_CONIC, GCO_STRING, GCO_PCURVE};
const std::initializer_list<int> kSurfaces = {GCO_PSURFACE, GCO_TCYLINDER, GCO_SREVOLUTION, GCO_RSURFACE, GCO_PLANE,
                                              GCO_CYLINDER,  GCO_CONE,      GCO_SPHERE,      GCO_TORUS};
const std::initializer_list<int> kSolids = {GCO_BREP, GCO_OPEN_SOLID};
// An empty list makes expect accept a live entity of whatever type; the range and liveness tests
// still apply.
const std::initializer_list<int> kAny = {};

struct Checker {
    const gco_block& block;
    std::vector<std::string> problems;

    // Adds at most one problem an id, since the first failed test returns. The owner must be live,
    // because its header is read without a test. The types list must not be kept: a braced list
    // written in a call ends with that call.
    void expect(int32_t owner, const char* field, int32_t id, std::initializer_list<int> types) {
        // Counted ahead of the tests, so bad ids are included in the number.
        ++reference_count;
        const gco_data& own = block.gco_data[owner];
        std::string where = "entity " + std::to_string(owner) + " (type " +
                            std::to_string(own.header->entity_type) + ") " + field + " " + std::to_string(id) + ": ";
        // Must come before the slot is read. With 10 entities, ids 0 to 9 pass, while -1 and 10
        // are reported here.
        if (id < 0 || id >= block.num_ents) {
            problems.push_back(where + "outside the block");
            return;
        }
        const gco_data& slot = block.gco_data[id];
        // The same three conditions decide in check_block_references which slots are walked, so an
        // entity skipped there is also reported as a bad target here.
        if (!slot.header || !slot.entity || slot.he_id < 0) {
            problems.push_back(where + "not live");
            return;
        }
        if (types.size() == 0) return;
        for (int t : types)
            if (slot.header->entity_type == t) return;
        problems.push_back(where + "type " + std::to_string(slot.header->entity_type));
    }

    void expect_list(int32_t owner, const char* field, const int32_t* ids, int32_t n, std::initializer_list<int> types,
                     bool positive_only = false) {
        // A null array or a count of 0 gives no checks. With positive_only, the list {7, 0, -3}
        // checks 7 alone.
        for (int32_t k = 0; ids && k < n; ++k)
            if (!positive_only || ids[k] > 0) expect(owner, field, ids[k], types);
    }

    void attribute_links(int32_t id, int key, const char* field, std::initializer_list<int> types) {
        const gco_attribute_list* list = block.gco_data[id].attributes;
        for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
            const gco_attribute& row = list->attributes[r];
            // Only the first value of a matching row is taken as an id, and only when value_type
            // says that the row holds integers.
            if (row.key == key && row.value_type == 'i' && row.num_values > 0) expect(id, field, row.values[0].i, types);
        }
    }

    void feature(int32_t id, const feature_info* info) {
        if (!info) return;
        expect_list(id, "ids_a", info->ids_a, info->n_ids_a, {GCO_EDGE}, true);
        expect_list(id, "ids_b", info->ids_b, info->n_ids_b, {GCO_FACE});
        expect_list(id, "ids_c", info->ids_c, info->n_ids_c, {GCO_EDGE}, true);
        expect_list(id, "ids_d", info->ids_d, info->n_ids_d, {GCO_FACE});
    }

    void contour(int32_t id, const cont_def* def) {
        // Each level of pointers is tested before it is followed, so a null at some level skips
        // that part and the walk goes on with its neighbours.
        for (int32_t s = 0; def && def->sols && s < def->nsols; ++s)
            for (int32_t d = 0; def->sols[s] && def->sols[s]->doms && d < def->sols[s]->ndoms; ++d)
                if (def->sols[s]->doms[d])
                    expect_list(id, "contour", def->sols[s]->doms[d]->curves, def->sols[s]->doms[d]->curve_count,
                                kCurves);
    }

    // The slot must be live: header and entity are used without tests, and the static casts trust
    // entity_type to match the record.
    void entity(int32_t id) {
        const gco_data& slot = block.gco_data[id];
        switch (slot.header->entity_type) {
            case GCO_VERTEX: {
                auto v = static_cast<const gco_vertex*>(slot.entity);
                if (v->solid >= 0) expect(id, "solid", v->solid, kSolids);
                expect_list(id, "edgelist", v->edgelist, v->ncurves, {GCO_EDGE});
                break;
            }
            case GCO_EDGE: {
                auto e = static_cast<const gco_edge*>(slot.entity);
                expect(id, "curvid", e->curvid, kCurves);
                expect_list(id, "faceid", e->faceid, e->nface, {GCO_FACE});
                expect_list(id, "vertid", e->vertid, 2, {GCO_VERTEX});
                break;
            }
            case GCO_FACE: {
                auto f = static_cast<const gco_face*>(slot.entity);
                if (f->solid >= 0) expect(id, "solid", f->solid, kSolids);
                expect(id, "surfid", f->surfid, kSurfaces);
                int32_t total = 0;
                // edgeptr is one flat array for all loops of the face, so its length is the sum of
                // the loop counts: nedges {4, 3} means 7 entries.
                for (int32_t d = 0; f->nedges && d < f->ndom; ++d) total += f->nedges[d];
                for (int32_t k = 0; f->edgeptr && k < total; ++k) {
                    // The sign selects the kind of target: 12 must name an edge, -12 must name
                    // vertex 12, and 0 is passed over.
                    if (f->edgeptr[k] > 0) expect(id, "edgeptr", f->edgeptr[k], {GCO_EDGE});
                    if (f->edgeptr[k] < 0) expect(id, "edgeptr", -f->edgeptr[k], {GCO_VERTEX});
                }
                break;
            }
            case GCO_BREP:
            case GCO_OPEN_SOLID: {
                auto s = static_cast<const gco_brep*>(slot.entity);
                int32_t total = 0;
                // faceid runs through all shells without a break, so its length is the sum of the
                // counts per shell.
                for (int32_t k = 0; s->nfaces && k < s->nshells; ++k) total += s->nfaces[k];
                expect_list(id, "faceid", s->faceid, total, {GCO_FACE});
                break;
            }
            case GCO_PSOL: {
                auto p = static_cast<const psol*>(slot.entity);
                // The subtype decides whether prim is read as an id or as a record pointer.
                if (p->subtype == PSOL_BREP) expect(id, "prim", p->prim.id, kSolids);
                if (p->subtype == PSOL_FSOL) expect(id, "prim", p->prim.id, {GCO_FSOL});
                // Has to leave before the record is used: for the first two subtypes prim was read
                // as an id, not as a pointer.
                if (p->subtype == PSOL_BREP || p->subtype == PSOL_FSOL || p->subtype == PSOL_PLANE || !p->prim.record)
                    break;
                // Reads the start of the record as a pointer to its feature_info. This holds only
                // while each record kind that gets this far begins with that pointer.
                feature(id, *static_cast<feature_info* const*>(p->prim.record));
                if (p->subtype == PSOL_PIPE) {
                    auto r = static_cast<const ppipe*>(p->prim.record);
                    expect_list(id, "curves", r->curves, r->curve_count, kCurves);
                }
                if (p->subtype == PSOL_ROTATIONAL_SWEEP) contour(id, static_cast<const prswp*>(p->prim.record)->contour);
                if (p->subtype == PSOL_LINEAR_SWEEP) contour(id, static_cast<const plswp*>(p->prim.record)->contour);
                break;
            }
            case GCO_CSOL: {
                auto c = static_cast<const csol*>(slot.entity);
                // Columns 1 and 2 of an operation are its operands; column 0 is not treated as an
                // id. A row with 17 and 0 in those columns checks 17 only.
                for (int32_t r = 0; c->ops && r < c->nops; ++r)
                    for (int k = 1; k <= 2; ++k)
                        if (c->ops[r][k] > 0) expect(id, "operand", c->ops[r][k], {GCO_PSOL, GCO_PLANE, GCO_PSURFACE});
                expect_list(id, "refs", c->refs, c->nrefs, kAny);
                break;
            }
            case GCO_DETAIL:
            case GCO_GROUP: {
                auto d = static_cast<const detail*>(slot.entity);
                expect_list(id, "members", d->members, d->num_ents, kAny);
                break;
            }
            case GCO_DITTO: expect(id, "detail_id", static_cast<const ditto*>(slot.entity)->detail_id, {GCO_DETAIL}); break;
            case GCO_DIMENSION2: {
                auto d = static_cast<const dimension2*>(slot.entity);
                for (int32_t g = 0; d->graphics && g < d->ngraphics; ++g) {
                    const dim2_graphic* graphic = d->graphics[g];
                    if (!graphic) continue;
                    // sub_type tells which member of dim_graphics is in use, so only that member
                    // may be read; other values add no check.
                    if (graphic->sub_type == 2) expect(id, "dim_conic", graphic->dim_graphics.dim_conic, {GCO_CONIC});
                    if (graphic->sub_type == 3) expect(id, "dim_pcurve", graphic->dim_graphics.dim_pcurve, {GCO_PCURVE});
                    if (graphic->sub_type == 4) expect(id, "dim_fsol", graphic->dim_graphics.dim_fsol, {GCO_FSOL});
                }
                attribute_links(id, 30311, "linked dimension", {GCO_DIMENSION2});
                break;
            }
            case GCO_CONSTRAINT: {
                auto c = static_cast<const gco_constraint*>(slot.entity);
                for (int32_t g = 0; c->geometry && g < c->ngeometry; ++g)
                    if (c->geometry[g]) expect(id, "entity_id", c->geometry[g]->entity_id, kAny);
                break;
            }
            case GCO_SKETCH: {
                auto s = static_cast<const gco_sketch*>(slot.entity);
                expect_list(id, "id_list_1", s->id_list_1, s->n_id_list_1, kAny);
                expect_list(id, "id_list_2", s->id_list_2, s->n_id_list_2, kAny);
                expect_list(id, "id_list_3", s->id_list_3, s->n_id_list_3, kAny);
                // The two arrays run in parallel under one count, n_id_pairs, but only the first
                // must name dimensions.
                expect_list(id, "id_pairs_first", s->id_pairs_first, s->n_id_pairs, {GCO_DIMENSION2});
                expect_list(id, "id_pairs_second", s->id_pairs_second, s->n_id_pairs, kAny);
                break;
            }
            case GCO_COMP_CRV: {
                auto c = static_cast<const gco_comp_crv*>(slot.entity);
                expect_list(id, "curve_ids", c->curve_ids, c->ncurves, kCurves);
                break;
            }
            case GCO_DRAWING: {
                auto d = static_cast<const gco_drawing*>(slot.entity);
                expect_list(id, "view_ids", d->view_ids, d->view_count, {GCO_VIEW});
                break;
            }
            case GCO_VIEW: expect(id, "drawing_id", static_cast<const gco_view*>(slot.entity)->drawing_id, {GCO_DRAWING}); break;
            default:
                break;
        }
        // Stands after the switch so that it runs for types handled by the default case too.
        attribute_links(id, 60010, "material", {GCO_MATERIAL});
    }
};

}  // namespace

std::vector<std::string> check_block_references(const gco_block& block) {
    // Without this reset the count would add up over successive checks.
    reference_count = 0;
    Checker checker{block, {}};
    for (int32_t id = 0; id < block.num_ents; ++id) {
        const gco_data& slot = block.gco_data[id];
        // Slots that are not live are passed over without a report; expect and entity rely on this
        // test for the owner's header.
        if (slot.header && slot.entity && slot.he_id >= 0) checker.entity(id);
    }
    return checker.problems;
}

int checked_reference_count() { return reference_count; }
