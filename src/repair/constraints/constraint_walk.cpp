/*
 * Finds which faces of a solid have to be solved together and records why, by filling one
 * constraint set per face row. begin_constraint_walk creates the sets and the surface-to-face
 * lookup, and walk_constraint_cluster then treats its cluster list as a work queue that grows
 * while it is read. Each member is dispatched on its surface kind into run_detection_walk, which
 * picks out the tangent edges, queues the neighbour's set and lets a rule function classify the
 * pair. Vertex constraints follow the face constraints and can queue further sets. The gap tables
 * are kept by pointer, so they must outlive the walk, up to and including end_constraint_walk.
 */
#include "repair/constraints/constraint_walk.h"

#include <algorithm>

#include "base/message_log.h"
#include "gco/live_entities.h"
#include "gco/objects/generator.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/plane_psurface_classifiers.h"
#include "repair/constraints/srev_classifiers.h"
#include "repair/constraints/tcyl_classifiers.h"

namespace {

// Entity type codes of the four surface kinds that have a detector; other kinds get an empty set
// in detect_face_constraints.
constexpr int kPsurf = 7, kTcyl = 8, kSrev = 9, kPlane = 22;

int surface_type(const constraint_walk* w, int32_t id) { return live_type(w->block->gco_data, w->block->num_ents, id); }

template <typename T>
T* surface_object(const constraint_walk* w, int32_t id, int type) {
    return live_block_object<T>(w->block, id, type);
}

const gco_face* face_object(const constraint_walk* w, int32_t id) { return live_block_object<gco_face>(w->block, id, 25); }

// Null for a row index outside the table, so callers can pass an edge's vertex rows unchecked and
// test only the result.
const vertex_gap_row* vertex_row(const constraint_walk* w, int32_t row) {
    return row >= 0 && row < w->tables->vertex_count ? &w->tables->vertices[row] : nullptr;
}

// Reduces an edge form to the iso type of the line it follows: forms 1, 2 and 5 give 1, forms 3, 4
// and 6 give 2. Other forms, such as 0, give 0, meaning that the edge follows no iso line.
int iso_of_form(int form) {
    if (form == 1 || form == 2 || form == 5) return 1;
    if (form == 3 || form == 4 || form == 6) return 2;
    return 0;
}

bool form_in(int f, int a, int b, int c) { return f == a || f == b || f == c; }

// The lookup is indexed by entity id and yields a face row, which is also the set index; -1 means
// that no face row lies on the surface.
int first_face_on(const constraint_walk* w, int32_t surface) {
    return surface >= 0 && surface < static_cast<int32_t>(w->first_face_of.size()) ? w->first_face_of[surface] : -1;
}

// The in_cluster flag lets a set enter the cluster only once, which is what makes the walk end
// even when faces refer to each other in a ring. The push can move the vector's storage, so no
// reference into cluster may be held across this call.
void append_to_cluster(constraint_walk* w, int32_t set) {
    if (set < 0 || set >= w->tables->face_count || w->in_cluster[set]) return;
    w->in_cluster[set] = 1;
    w->cluster.push_back(set);
}

// True when a set of the current cluster lies on the surface.
bool cluster_has_surface(const constraint_walk* w, int32_t surface) {
    // Compares surfaces rather than set indexes, because several faces can share one surface and
    // any one of them in the cluster is enough.
    for (int32_t m : w->cluster)
        if (w->sets[m].surf_gco_id == surface) return true;
    return false;
}

// What the walk knows of the current edge.
struct edge_use {
    const edge_gap_row* row = nullptr;
    int32_t k = 0;          // position among the face's positive entries
    int32_t neighbour = -1; // the other surface
    // Forms and iso values are already sorted into own side and neighbour side, so the rules need
    // not know which side of the gap row the face is on.
    int own_form = 0, nb_form = 0;
    double v_own = 0, v_nb = 0;
    int iso = 0;
    bool found = false;     // the edge was found in the neighbour face
    // Written only when the edge is found; otherwise both stay -1, and neighbour_edge_start
    // rejects the negative position.
    int32_t nb_face = -1, nb_position = -1;
};

// Start vertex (vertid[0]) of the edge named at `position` of the neighbour face.
bool neighbour_edge_start(const constraint_walk* w, const edge_use& e, double org[3]) {
    const gco_face* f = face_object(w, e.nb_face);
    // On failure org is left untouched, so callers that ignore the result keep the zeros of a
    // fresh constraint.
    if (!f || e.nb_position < 0 || !f->edgeptr) return false;
    const auto* edge = live_block_object<gco_edge>(w->block, f->edgeptr[e.nb_position], 24);
    const auto* v = edge ? live_block_object<gco_vertex>(w->block, edge->vertid[0], 23) : nullptr;
    if (!v) return false;
    std::copy(v->org, v->org + 3, org);
    return true;
}

void trace_vertices(const constraint_walk* w, const edge_gap_row& r, const char* format) {
    if (!fix_solid_tracing()) return;
    const int32_t ends[2] = {r.start_vertex_row, r.end_vertex_row};
    for (int32_t row : ends) {
        const vertex_gap_row* v = vertex_row(w, row);
        if (v && v->surface_count > 3) log_debug(format, v->surface_count);
    }
}

using neighbour_rule = void (*)(constraint_walk* w, int32_t set_index, const edge_use& e, surface_constraint& c);

// The walk shared by the detectors; psurf selects the psurface variant.
int run_detection_walk(constraint_walk* w, int32_t set_index, const char* own_kind, neighbour_rule rule,
                       bool psurf) {
    // This reference stays valid during the walk: the sets array is allocated once in
    // begin_constraint_walk, and only the cluster list and the set's own arrays grow.
    surface_constraint_set& set = w->sets[set_index];
    const face_edge_rows& face_row = w->tables->faces[set_index];
    const int32_t own = set.surf_gco_id;
    const int32_t edges = face_row.rows ? face_row.count : 0;
    int32_t V = 0, S = 0;
    count_constraint_vertices(w->block, face_row.face, &V, &S);
    std::vector<int32_t> neighbours;
    neighbours.reserve(static_cast<size_t>(S + edges));
    // V + 2 * edges is a starting size, not a limit: 4 edges and 1 counted corner give room for 9.
    // The call also frees earlier arrays and zeroes the counts, so a set reached again by a later
    // cluster is rebuilt from nothing.
    if (allocate_constraint_set_arrays(&set, V + 2 * edges) != 0) {
        log_error("Error in memory allocation\n");
        return 0;
    }
    int32_t c = 0;
    for (int32_t k = 0; k < edges; ++k) {
        const int32_t r = face_row.rows[k];
        // An edge without a row is measured nowhere: it links to nothing.
        if (r < 0 || r >= w->tables->edge_count) {
            if (fix_solid_tracing()) log_debug("edge %d of face %d has no gap row\n", k, face_row.face);
            continue;
        }
        const edge_gap_row& row = w->tables->edges[r];
        edge_use e;
        e.row = &row;
        e.k = k;
        // A gap row stores its two surfaces in no order relative to this face. With own = 12,
        // surface_a = 7 and surface_b = 12, own_first is false, so the neighbour is 7, own_form
        // comes from form_b and nb_form from form_a. If both sides are the same surface, neighbour
        // equals own and the edge is dropped further down.
        const bool own_first = row.surface_a == own;
        e.neighbour = own_first ? row.surface_b : row.surface_a;
        e.own_form = own_first ? row.form_a : row.form_b;
        e.nb_form = own_first ? row.form_b : row.form_a;
        e.v_own = own_first ? row.iso_a : row.iso_b;
        e.v_nb = own_first ? row.iso_b : row.iso_a;
        const int nb_type = e.neighbour >= 0 ? surface_type(w, e.neighbour) : 0;
        // Continuity 0 counts as tangent for every kind. Continuity 1 counts only where a psurf
        // side has edge form 1 to 4: a plane next to a psurf with form 3 is linked, with form 5 it
        // is not.
        bool tangent = row.continuity == 0;
        if (row.continuity == 1) {
            if (nb_type == kPsurf && e.nb_form >= 1 && e.nb_form <= 4) tangent = true;
            if (psurf && e.own_form >= 1 && e.own_form <= 4) tangent = true;
        }
        // This comes last so that it overrides both tests above: an edge without a second surface
        // links to nothing, however smooth its row says it is.
        if (e.neighbour < 0) tangent = false;
        if (!tangent) {
            if (psurf) {
                if (fix_solid_tracing()) {
                    const int32_t ends[2] = {row.start_vertex_row, row.end_vertex_row};
                    for (int32_t vr : ends) {
                        const vertex_gap_row* v = vertex_row(w, vr);
                        if (v && v->surface_count > 3)
                            log_debug("surface %d edge %d non-parallel edge vertex %d has %d surfaces\n", own, row.edge,
                                      v->vertex, v->surface_count);
                    }
                }
            } else {
                trace_vertices(w, row, "non-parallel edge vertex has %d surfaces\n");
            }
            continue;
        }
        // One constraint per neighbour surface: the first tangent edge shared with it decides the
        // type and values, and later edges to the same surface add nothing. An edge between two
        // parts of the own surface is skipped as well.
        if (e.neighbour != own && std::find(neighbours.begin(), neighbours.end(), e.neighbour) == neighbours.end()) {
            neighbours.push_back(e.neighbour);
            e.iso = iso_of_form(e.own_form);
            // Room is made before the reference below is taken, because growing may move the
            // array. If it fails, the loop stops and the constraints gathered so far are still
            // counted at the end.
            if (reserve_constraints(&set, c + 1) != 0) {
                log_error("Error in memory allocation\n");
                break;
            }
            surface_constraint& con = set.constraints[c];
            con = surface_constraint{};
            // This is the first face on the neighbour's surface, which need not be the face across
            // the edge; that one is found separately as e.nb_face. Sets are therefore linked
            // surface by surface.
            const int32_t j = first_face_on(w, e.neighbour);
            if (j >= 0) append_to_cluster(w, j);
            // A neighbour without a face of this solid names no set.
            con.face_id = j;
            con.surf_gco_id = e.neighbour;
            con.type = 0;
            // k counts positive edge entries only, the same way find_edge_in_neighbour_face counts
            // them; if the two counts differed, the wrong edge would be looked up.
            e.found = find_edge_in_neighbour_face(w->block, face_row.face, k, &e.nb_face, &e.nb_position) == 0;
            // The neighbour's ids are filled in before the rule runs, since the rules copy them
            // from the constraint when they reset it. A rule that finds no match leaves the entry
            // in place with type 0, so the neighbour stays listed and in the cluster.
            rule(w, set_index, e, con);
            if (fix_solid_tracing()) {
                log_debug("parallel int type %d of %s %d with %s %d form %d %d", con.type, own_kind, own,
                          surface_kind_name(nb_type), e.neighbour, e.own_form, e.nb_form);
                log_debug(" error %.10f\n", row.surface_gap);
            }
            ++c;
        }
        trace_vertices(w, row, "parallel edge vertex has %d surfaces\n");
    }
    // fconstraint must be set before the vertex constraints are added: add_vertex_constraints
    // searches for duplicates from that position on. Psurf sets get no vertex constraints, so
    // their pconstraint is 0.
    set.fconstraint = c;
    if (!psurf) add_vertex_constraints(w, set_index, &c);
    set.nconstraint = c;
    set.pconstraint = set.nconstraint - set.fconstraint;
    return 0;
}

void error_trace(const char* text) {
    if (fix_solid_tracing()) log_debug("%s", text);
}

// Returns 0 when there is no generator or it has no object, so the kind comparisons in the rules
// simply fail for such surfaces.
int generator_kind(const gco_generator* g) { return g && g->object ? g->kind : 0; }

void set_iso_values(surface_constraint& c, const edge_use& e, bool condition) {
    if (condition) {
        c.value1 = e.v_own;
        c.value2 = e.v_nb;
    }
}

// For a psurf neighbour the edge's own iso line alone decides: own form 4 gives iso 2 and type 5,
// own form 1 gives iso 1 and type 6. Off any iso line the type is 0, but the edge's values are
// still stored.
void psurf_neighbour_rule(surface_constraint& c, const edge_use& e) {
    c.type = e.iso == 1 ? 6 : (e.iso == 2 ? 5 : 0);
    c.iso_type = e.iso;
    c.value1 = e.v_own;
    c.value2 = e.v_nb;
}

void srev_rule(constraint_walk* w, int32_t set_index, const edge_use& e, surface_constraint& c) {
    auto* own = surface_object<gco_srevolution>(w, w->sets[set_index].surf_gco_id, kSrev);
    const int nb_type = surface_type(w, e.neighbour);
    const bool iso12 = e.iso == 1 || e.iso == 2;
    const bool nb346 = form_in(e.nb_form, 3, 4, 6);
    if (!own) return;
    if (nb_type == kPsurf) {
        psurf_neighbour_rule(c, e);
    } else if (nb_type == kTcyl) {
        auto* t = surface_object<gco_tcylinder>(w, e.neighbour, kTcyl);
        double pT = 0, pS = 0;
        // The matcher takes the tcyl first, so pT belongs to the neighbour and pS to this surface.
        // That is why the cases store pS in value1 and pT in value2, the reverse of tcyl_rule.
        const int m = t ? match_tcyl_srev(t, own, w->tol, &pT, &pS) : 0;
        c.iso_type = e.iso;
        switch (m) {
            case 1: c.type = 7; set_iso_values(c, e, e.found && iso12); break;
            case 2:
                c.type = 6, c.value1 = pS, c.value2 = pT;
                if (e.iso != 1) error_trace("Error in srev-tcyl type 2 match\n");
                break;
            case 3:
            case 4:
                c.type = 5, c.value1 = pS, c.value2 = pT;
                // A disagreement between the matched type and the edge's iso type is only traced;
                // the constraint keeps the matched type and values.
                if (e.iso != 2) error_trace(m == 3 ? "Error in srev-tcyl type 3 match\n" : "Error in srev-tcyl type 4 match\n");
                break;
            case 5:
                // t can be dereferenced here because m is nonzero only when t was found. The
                // generator kind splits this match: kind 3 becomes a tangency of type 5, the
                // others become type 10, with a neighbour value only when the neighbour's form is
                // 3, 4 or 6.
                if (generator_kind(t->generator) != 3) {
                    c.type = 10;
                    if (nb346) c.value2 = e.v_nb;
                } else {
                    c.type = 5, c.iso_type = 1, c.value1 = pS;
                }
                break;
            case 6:
                c.type = 0, c.value1 = pS, c.value2 = pT;
                error_trace("Error in srev-tcyl type 6 match\n");
                break;
            case 7:
                c.type = 11, c.value1 = e.v_own;
                if (nb346) c.value2 = e.v_nb;
                break;
            default:
                // The reset also clears the iso_type stored before the switch, and keeps only the
                // link to the neighbour. Code 0, for no match or a missing tcyl, ends here too.
                c = surface_constraint{0, c.surf_gco_id, c.face_id};
                error_trace("Error in match of srev and tcyl\n");
        }
    } else if (nb_type == kSrev) {
        auto* nb = surface_object<gco_srevolution>(w, e.neighbour, kSrev);
        double pA = 0, pB = 0;
        const int m = nb ? match_srev_srev(own, nb, w->tol, &pA, &pB) : 0;
        c.iso_type = e.iso;
        if (m == 1 || m == 2) {
            c.type = m;
            set_iso_values(c, e, e.found && iso12);
        } else if (m == 3) {
            c.type = 3, c.value1 = e.v_own, c.value2 = e.v_nb;
        } else if (m == 4 || (m == 14 && e.iso == 1)) {
            double radius = 0;
            // Only the return status matters, 0 meaning that the surface is a cylinder; the radius
            // is discarded. A cylinder on one side with a generator of kind 2 on the other gives
            // type 10, and other combinations give type 4.
            const bool own_cyl = srev_cylinder_radius(own, w->tol, &radius) == 0;
            const bool nb_cyl = srev_cylinder_radius(nb, w->tol, &radius) == 0;
            const bool ten = (own_cyl && generator_kind(nb->generator) == 2) || (nb_cyl && generator_kind(own->generator) == 2);
            c.type = ten ? 10 : 4, c.value1 = e.v_own, c.value2 = e.v_nb;
        } else if (m == 14) {
            // Reached for code 14 only when the edge is not on iso 1, since iso 1 was taken by the
            // branch above.
            c.type = 14, c.value1 = e.v_own, c.value2 = e.v_nb;
        } else if (m == 5 && iso12) {
            c.type = 7, c.value1 = pA, c.value2 = pB;
        } else if (m == 5) {
            c = surface_constraint{0, c.surf_gco_id, c.face_id};
            error_trace("Error in srev-srev type 5 match iso\n");
        } else if (m == 6 || m == 7) {
            c.type = 10, c.value1 = pA, c.value2 = pB;
        } else {
            c = surface_constraint{0, c.surf_gco_id, c.face_id};
            error_trace("Error in match of srev vs srev\n");
        }
    } else if (nb_type == kPlane) {
        const auto* plane = surface_object<gco_plane>(w, e.neighbour, kPlane);
        if (iso12 && e.found) {
            // value2 is not an iso value here: it carries the index of the edge in the neighbour
            // face's edge list, stored as a double. org receives the start vertex of that edge.
            c.type = 5, c.iso_type = e.iso, c.value1 = e.v_own, c.value2 = e.nb_position;
            neighbour_edge_start(w, e, c.org);
            return;
        }
        double param = 0;
        // Without a usable iso edge the contact is worked out from the two surfaces. Code 1 means
        // a contact along iso type 2 and code 2 along iso type 1, with param as the own iso value.
        const int m = plane ? match_srev_plane(own, plane, w->tol, &param) : 0;
        if (m == 1 || m == 2) {
            c.type = 5, c.iso_type = m == 1 ? 2 : 1, c.value1 = param;
        } else {
            error_trace("Error in srev-plane p-edge\n");
        }
    }
}

void tcyl_rule(constraint_walk* w, int32_t set_index, const edge_use& e, surface_constraint& c) {
    auto* own = surface_object<gco_tcylinder>(w, w->sets[set_index].surf_gco_id, kTcyl);
    const int nb_type = surface_type(w, e.neighbour);
    const bool iso12 = e.iso == 1 || e.iso == 2;
    const bool nb125 = form_in(e.nb_form, 1, 2, 5);
    if (!own) return;
    if (nb_type == kPsurf) {
        psurf_neighbour_rule(c, e);
    } else if (nb_type == kTcyl) {
        auto* nb = surface_object<gco_tcylinder>(w, e.neighbour, kTcyl);
        // Without the shared edge in the neighbour face the pair is not matched at all and stays
        // type 0, with zero values.
        if (!e.found || !nb) {
            error_trace("Error in tcyl-tcyl p-edge\n");
            return;
        }
        int r = match_tcyl_tcyl(own, nb, w->tol);
        // Codes 1 to 3 of this matcher are the constraint type codes themselves, so r is stored
        // unchanged.
        if (r >= 1 && r <= 3) {
            c.type = r, c.iso_type = e.iso;
            set_iso_values(c, e, iso12);
            return;
        }
        double pA = 0, pB = 0;
        // The tests run in order and each is tried only if the previous one gave 0. The ruling
        // test needs the edge on iso 1 on both sides, and as it returns no parameters, the edge's
        // own iso values stand in for pA and pB.
        if (r == 0) {
            r = match_tcyl_tcyl_crossed(own, nb, w->tol, &pA, &pB);
            if (r == 0 && e.iso == 1 && nb125) {
                r = match_tcyl_tcyl_ruling(own, nb, w->tol, e.v_own, e.v_nb);
                pA = e.v_own, pB = e.v_nb;
            }
        }
        if (r == 4 && e.iso == 1 && nb125) {
            c.type = 4, c.iso_type = 1, c.value1 = e.v_own, c.value2 = e.v_nb;
            neighbour_edge_start(w, e, c.org);
        } else if (r == 5 && e.iso == 1) {
            c.type = 6, c.iso_type = 1, c.value1 = pA, c.value2 = pB;
        } else if ((r == 6 || r == 7) && e.iso == 1) {
            c.type = 12, c.iso_type = 1, c.value1 = pA, c.value2 = pB;
        } else if (r == 7) {
            // Code 7 off iso 1 still gives type 12, but with iso_type 0 and only the neighbour's
            // value. Code 6 has no such fallback and ends in the trace below.
            c.type = 12, c.iso_type = 0, c.value2 = pB;
        } else if (fix_solid_tracing()) {
            log_debug("Error in tcyl-tcyl type %d match\n", r);
        }
    } else if (nb_type == kSrev) {
        auto* s = surface_object<gco_srevolution>(w, e.neighbour, kSrev);
        double pT = 0, pS = 0;
        const int k = s ? match_tcyl_srev(own, s, w->tol, &pT, &pS) : 0;
        c.iso_type = e.iso;
        // The codes come from the same matcher as in srev_rule but are read from the tcyl's side:
        // code 2 is type 6 on iso 1 there and type 5 on iso 2 here, and code 3 is the other way
        // round.
        switch (k) {
            case 1: c.type = 7; break;
            case 2:
                c.type = 5, c.value1 = pT, c.value2 = pS;
                if (e.iso != 2) error_trace("Error in tcyl-srev type 2 match\n");
                break;
            case 3:
                c.type = 6, c.value1 = pT, c.value2 = pS;
                if (e.iso != 1) error_trace("Error in tcyl-srev type 3 match\n");
                break;
            case 4:
                c.type = 6, c.value1 = pT, c.value2 = pS;
                if (e.iso != 2) error_trace("Error in tcyl-srev type 4 match\n");
                break;
            case 5:
                // The edge's iso type is tested before the generator: on iso 2 the result is type
                // 10 with the own value, and only otherwise does a generator of kind 3 make it
                // type 5 with the srev's value.
                if (e.iso == 2) {
                    c.type = 10, c.iso_type = 2, c.value1 = e.v_own;
                } else if (generator_kind(own->generator) == 3) {
                    c.type = 5, c.value2 = pS;
                } else {
                    c = surface_constraint{0, c.surf_gco_id, c.face_id};
                    error_trace("Error in tcyl-srev type 5 match\n");
                }
                break;
            case 7:
                c.type = 11, c.value1 = e.v_own, c.value2 = e.v_nb;
                if (e.iso != 2) error_trace("Error in tcyl-srev type 7 match\n");
                break;
            case 0:
                c = surface_constraint{0, c.surf_gco_id, c.face_id};
                error_trace("Error in match of tcyl and srev\n");
                break;
            default:
                c = surface_constraint{0, c.surf_gco_id, c.face_id};
                if (fix_solid_tracing()) log_debug("Error in tcyl-srev type %d match\n", k);
        }
    } else if (nb_type == kPlane) {
        const auto* plane = surface_object<gco_plane>(w, e.neighbour, kPlane);
        int m = 0;
        double u = 0;
        // Only an edge off the iso lines needs the geometric test, which uses the edge's two end
        // vertices to find the ruling value u. On iso 1 the edge's own value already is that
        // ruling, and a negative result counts as no match.
        if (e.iso == 0) {
            const auto* edge = live_block_object<gco_edge>(w->block, e.row->edge, 24);
            if (edge && plane) m = match_tcyl_plane(own, plane, w->tol, w->block, edge->vertid[0], edge->vertid[1], &u);
            if (m < 0) m = 0;
        } else if (e.iso == 1) {
            m = 1;
            u = e.v_own;
        }
        c.type = 6;
        if (m == 1) {
            c.iso_type = 1, c.value1 = u;
        } else {
            error_trace("Error in tcyl-plane fpedge\n");
        }
    }
}

void plane_rule(constraint_walk* w, int32_t set_index, const edge_use& e, surface_constraint& c) {
    const auto* own = surface_object<gco_plane>(w, w->sets[set_index].surf_gco_id, kPlane);
    const int nb_type = surface_type(w, e.neighbour);
    // A plane's own iso values are not used, so the neighbour's edge form picks the type and
    // value1 stays 0; where there is a value, it is the neighbour's, in value2. For a psurf
    // neighbour iso_type holds that edge form, not an iso type.
    const int f = e.nb_form;
    if (!own) return;
    if (nb_type == kPsurf) {
        c.type = 7, c.iso_type = f, c.value2 = e.v_nb;
    } else if (nb_type == kTcyl) {
        auto* t = surface_object<gco_tcylinder>(w, e.neighbour, kTcyl);
        if (form_in(f, 1, 2, 5)) {
            c.type = 6, c.value2 = e.v_nb;
        } else if (f == 0) {
            const auto* edge = live_block_object<gco_edge>(w->block, e.row->edge, 24);
            double u = 0;
            if (t && edge && match_tcyl_plane(t, own, w->tol, w->block, edge->vertid[0], edge->vertid[1], &u) == 1)
                c.type = 6, c.value2 = u;
        } else if (form_in(f, 3, 4, 6)) {
            // With forms 3, 4 and 6 a tcyl is accepted as tangent to the plane only if its
            // generator is of kind 3; otherwise the type stays 0 and an error is logged.
            if (t && generator_kind(t->generator) == 3)
                c.type = 5, c.value2 = e.v_nb;
            else
                log_error("Error in plane tcyl type 5 constraint\n");
        } else {
            log_error("Error in plane tcyl constraint\n");
        }
    } else if (nb_type == kSrev) {
        auto* s = surface_object<gco_srevolution>(w, e.neighbour, kSrev);
        if (form_in(f, 3, 4, 6)) {
            if (s && generator_kind(s->generator) == 3) {
                if (e.found) c.type = 5, c.value2 = e.v_nb;
            } else {
                log_error("Error in plane srev type 5 constraint\n");
            }
        } else if (form_in(f, 1, 2, 5)) {
            if (e.found) {
                c.type = 6, c.value2 = e.v_nb;
                neighbour_edge_start(w, e, c.org);
            }
        } else {
            double param = 0;
            const int m = s ? match_srev_plane(s, own, w->tol, &param) : 0;
            // Same codes as in srev_rule: 1 is a contact along iso type 2, hence type 5, and 2 is
            // one along iso type 1, hence type 6.
            if (m == 1 || m == 2)
                c.type = m == 1 ? 5 : 6, c.value2 = param;
            else
                log_error("Error in plane srev constraint\n");
        }
    } else if (nb_type == kPlane) {
        // The comparison's result is used directly as the constraint type, with 0 for planes that
        // match in no way.
        const int r = compare_planes(own, surface_object<gco_plane>(w, e.neighbour, kPlane), w->tol);
        c.type = r;
        if (r == 0) log_error("Error in plane-plane compare\n");
    }
}

void psurf_rule(constraint_walk* w, int32_t set_index, const edge_use& e, surface_constraint& c) {
    const int nb_type = surface_type(w, e.neighbour);
    const int f = e.nb_form;
    if (nb_type == kPsurf) {
        const auto* own = surface_object<gco_psurface>(w, w->sets[set_index].surf_gco_id, kPsurf);
        const auto* nb = surface_object<gco_psurface>(w, e.neighbour, kPsurf);
        // The match depends on both edge forms as well as on the surfaces. The forms are kept in
        // iso_type and value3 even when the result is 0, while the iso values are stored only for
        // a match.
        const int r = own && nb ? match_psurf_psurf(own, nb, e.own_form, f, w->tol) : 0;
        c.type = r, c.iso_type = e.own_form;
        if (r != 0) c.value1 = e.v_own, c.value2 = e.v_nb;
        c.value3 = f;
    } else if (nb_type == kTcyl || nb_type == kSrev) {
        // The type follows the neighbour's edge form, unlike psurf_neighbour_rule, which goes by
        // the form on its own side.
        c.type = form_in(f, 1, 2, 5) ? 6 : (form_in(f, 3, 4, 6) ? 5 : 0);
        c.iso_type = e.own_form, c.value1 = e.v_own, c.value2 = e.v_nb;
    } else if (nb_type == kPlane) {
        // Counterpart of the psurf case in plane_rule: both sides record type 7, with the psurf's
        // iso value in value1 here and in value2 there.
        c.type = 7, c.iso_type = e.own_form, c.value1 = e.v_own;
    }
}

}  // namespace

const char* surface_kind_name(int type) {
    switch (type) {
        case 7: return "psurf";
        case 8: return "tcyl";
        case 9: return "srev";
        case 22: return "plane";
        case 31: return "cylinder";
        case 32: return "cone";
        default: return "default";
    }
}

int begin_constraint_walk(constraint_walk* walk, gco_block* block, const gap_tables* tables, double tol) {
    // Bad arguments are rejected before the walk is touched. After that it is reset without
    // freeing, so a walk that still owns sets has to go through end_constraint_walk first.
    if (!walk || !block || !tables || tables->face_count <= 0 || !tables->faces) return -1;
    *walk = constraint_walk{};
    std::vector<int32_t> surfaces(static_cast<size_t>(tables->face_count), 0);
    // Sized by entity count so that a surface id can index it directly.
    walk->first_face_of.assign(static_cast<size_t>(block->num_ents > 0 ? block->num_ents : 0), -1);
    for (int32_t i = 0; i < tables->face_count; ++i) {
        const auto* f = live_block_object<gco_face>(block, tables->faces[i].face, 25);
        // A face that can't be found still takes its slot, with surface 0, because a set's index
        // must equal its face row index.
        surfaces[i] = f ? f->surfid : 0;
        // The first face wins: if rows 2 and 5 both lie on surface 40, first_face_of[40] stays 2,
        // and links to that surface lead to set 2.
        if (f && f->surfid > 0 && f->surfid < block->num_ents && walk->first_face_of[f->surfid] < 0)
            walk->first_face_of[f->surfid] = i;
    }
    walk->sets = create_constraint_sets(tables->face_count, surfaces.data());
    if (!walk->sets) return -1;
    walk->block = block;
    walk->tables = tables;
    walk->tol = tol;
    walk->in_cluster.assign(static_cast<size_t>(tables->face_count), 0);
    walk->reached.assign(static_cast<size_t>(tables->face_count), 0);
    return 0;
}

void end_constraint_walk(constraint_walk* walk) {
    if (!walk) return;
    // The set count is read from the tables, which is why they must still exist here. Clearing the
    // pointer makes a second call do nothing and makes walk_constraint_cluster return -1.
    if (walk->sets && walk->tables) free_constraint_sets(walk->sets, walk->tables->face_count);
    walk->sets = nullptr;
    walk->cluster.clear();
}

int walk_constraint_cluster(constraint_walk* walk, int32_t start) {
    if (!walk || !walk->sets || start < 0 || start >= walk->tables->face_count) return -1;
    // The old members' flags have to be cleared before the list is, as the list is the only record
    // of which flags are set. reached is left alone, so it marks the sets visited by all walks
    // since begin_constraint_walk.
    for (int32_t m : walk->cluster) walk->in_cluster[m] = 0;
    walk->cluster.clear();
    append_to_cluster(walk, start);
    // Detection appends to cluster inside this loop, so the size is read again on each pass and
    // the member is copied instead of referenced. Starting at 3 with links to 5 and 8, the list
    // grows from {3} to {3, 5, 8} and the loop goes on until nothing new is added.
    for (size_t k = 0; k < walk->cluster.size(); ++k) {
        const int32_t member = walk->cluster[k];
        walk->reached[member] = 1;
        detect_face_constraints(walk, member);
    }
    return static_cast<int>(walk->cluster.size());
}

int detect_face_constraints(constraint_walk* walk, int32_t set_index) {
    switch (surface_type(walk, walk->sets[set_index].surf_gco_id)) {
        case kSrev: return detect_srev_constraints(walk, set_index);
        case kTcyl: return detect_tcyl_constraints(walk, set_index);
        case kPlane: return detect_plane_constraints(walk, set_index);
        case kPsurf: return detect_psurf_constraints(walk, set_index);
        default:
            // No detector for this kind (or no surface): an empty set.
            if (allocate_constraint_set_arrays(&walk->sets[set_index], 1) != 0) log_error("Error in memory allocation\n");
            return 0;
    }
}

int detect_srev_constraints(constraint_walk* walk, int32_t set_index) {
    return run_detection_walk(walk, set_index, "srev", srev_rule, false);
}

int detect_tcyl_constraints(constraint_walk* walk, int32_t set_index) {
    return run_detection_walk(walk, set_index, "tcyl", tcyl_rule, false);
}

int detect_plane_constraints(constraint_walk* walk, int32_t set_index) {
    return run_detection_walk(walk, set_index, "plane", plane_rule, false);
}

int detect_psurf_constraints(constraint_walk* walk, int32_t set_index) {
    return run_detection_walk(walk, set_index, "psurf", psurf_rule, true);
}

// Counts the face's corners where more than three curves meet (v) and sums curves minus 2 over
// them (s). Corners with 3, 4, 3 and 5 curves give v = 2 and s = 2 + 3 = 5. The results only size
// the first allocations.
void count_constraint_vertices(const gco_block* block, int32_t face, int32_t* v, int32_t* s) {
    *v = *s = 0;
    const auto* f = live_block_object<gco_face>(block, face, 25);
    if (!f || !f->nedges || !f->edgeptr) return;
    int32_t total = 0;
    // edgeptr is one flat list over all the domains, so its length is the sum of the domain
    // counts, with negative counts taken as 0.
    for (int32_t d = 0; d < f->ndom; ++d) total += f->nedges[d] > 0 ? f->nedges[d] : 0;
    for (int32_t i = 0; i < total; ++i) {
        if (f->edgeptr[i] <= 0) continue;
        const auto* e = live_block_object<gco_edge>(block, f->edgeptr[i], 24);
        if (!e) continue;
        // Taking just the start vertex in the direction of travel counts a corner once per loop
        // instead of once per adjoining edge. A direction below 1 means the edge is run backwards,
        // so its start is vertid[1]; without a direction array all edges run forwards.
        const int32_t vid = (f->direction && f->direction[i] < 1) ? e->vertid[1] : e->vertid[0];
        const auto* vx = live_block_object<gco_vertex>(block, vid, 23);
        if (vx && vx->ncurves > 3) {
            *v += 1;
            *s += vx->ncurves - 2;
        }
    }
}

int find_edge_in_neighbour_face(const gco_block* block, int32_t face, int32_t k, int32_t* neighbour,
                                int32_t* position) {
    const auto* f = live_block_object<gco_face>(block, face, 25);
    if (!f || !f->nedges || !f->edgeptr || k < 0) return -1;
    int32_t total = 0;
    for (int32_t d = 0; d < f->ndom; ++d) total += f->nedges[d] > 0 ? f->nedges[d] : 0;
    int32_t edge = -1;
    // n advances on positive entries only: with entries 11, 0, 14, 9 and k = 1 the edge is 14, not
    // the empty slot.
    for (int32_t i = 0, n = 0; i < total; ++i)
        if (f->edgeptr[i] > 0 && n++ == k) {
            edge = f->edgeptr[i];
            break;
        }
    const auto* e = live_block_object<gco_edge>(block, edge, 24);
    // An edge has a definite neighbour face only when exactly two faces use it; other counts are
    // reported as not found.
    if (!e || e->nface != 2) return -1;
    const int32_t other = e->faceid[0] == face ? e->faceid[1] : e->faceid[0];
    const auto* g = live_block_object<gco_face>(block, other, 25);
    if (!g || g->ndom < 1 || !g->nedges || !g->edgeptr) return -1;
    int32_t gtotal = 0;
    for (int32_t d = 0; d < g->ndom; ++d) gtotal += g->nedges[d] > 0 ? g->nedges[d] : 0;
    // The position returned is the raw index, non-positive entries included, because
    // neighbour_edge_start uses it to index edgeptr directly. The outputs are written only on
    // success.
    for (int32_t i = 0; i < gtotal; ++i)
        if (g->edgeptr[i] == edge) {
            *neighbour = other;
            *position = i;
            return 0;
        }
    return -1;
}

void add_vertex_constraints(constraint_walk* walk, int32_t set_index, int32_t* c) {
    surface_constraint_set& set = walk->sets[set_index];
    const face_edge_rows& face_row = walk->tables->faces[set_index];
    if (!face_row.rows) return;
    for (int32_t k = 0; k < face_row.count; ++k) {
        const int32_t r = face_row.rows[k];
        if (r < 0 || r >= walk->tables->edge_count) continue;
        const edge_gap_row& row = walk->tables->edges[r];
        // Both ends of every edge with a gap row are examined, tangent or not, so a vertex usually
        // turns up twice and the duplicate check below is needed.
        const int32_t ends[2] = {row.start_vertex_row, row.end_vertex_row};
        for (int32_t vr : ends) {
            const vertex_gap_row* v = vertex_row(walk, vr);
            if (!v || v->surface_count <= 3 || !v->surfaces) continue;
            // Limits the reads to the slots the row has, even where surface_count is larger.
            const int32_t n = std::min(v->surface_count, v->slots);
            int32_t analytic = 0;
            for (int32_t i = 0; i < n; ++i)
                if (surface_type(walk, v->surfaces[i]) != kPsurf) ++analytic;
            // At least four surfaces other than psurfs must meet here: five surfaces of which two
            // are psurfs leave 3, and the vertex is skipped.
            if (analytic <= 3) continue;
            bool known = false;
            // Starts at fconstraint because face_id is a vertex row only from there on; in the
            // face constraints it is a set index that could equal vr by chance.
            for (int32_t i = set.fconstraint; i < *c; ++i)
                if (set.constraints[i].face_id == vr) known = true;
            if (known) continue;
            // A vertex constraint involves all the surfaces meeting there, so those not yet
            // represented are queued through their first face and get their own sets in the same
            // cluster walk.
            for (int32_t i = 0; i < n; ++i) {
                const int32_t s = v->surfaces[i];
                if (surface_type(walk, s) == kPsurf || cluster_has_surface(walk, s)) continue;
                const int32_t first = first_face_on(walk, s);
                if (first < 0) continue;
                if (fix_solid_tracing()) log_debug("Add vertex face surface %d constraint to face list\n", s);
                append_to_cluster(walk, first);
            }
            if (fix_solid_tracing()) log_debug("Add vertex %d constraint(%d) to face %d\n", v->vertex, *c, set.surf_gco_id);
            // On failure *c has not been advanced, so the caller counts only the constraints that
            // were completely filled.
            if (reserve_constraints(&set, *c + 1) != 0) {
                log_error("Error in memory allocation\n");
                return;
            }
            surface_constraint& con = set.constraints[*c];
            con = surface_constraint{};
            con.type = 9;
            con.surf_gco_id = v->vertex;
            con.face_id = vr;
            ++*c;
        }
    }
}
