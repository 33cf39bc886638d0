// Psurface simplification (see the header): the faces pass over every face of
// every solid, the edges pass over the pcurves of their edges, and the
// summary.
#include "postread/psurface_simplification.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/analytic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_simplification.h"
#include "geometry/face_topology.h"
#include "geometry/psurface_edit.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_simplification.h"
#include "repair/edge_tolerance_improvement.h"
#include "repair/solid_tolerances.h"

namespace {

// Replaces the B-spline surfaces and curves of solids by simpler forms in two passes over the same
// entity slots. simplify_psurfaces first sends the solids' faces through faces_pass, which
// measures the face's vertices against the present surface, converts it and hands the candidate to
// replace_checked. Only then does the optional edges pass rework the tolerances and pcurves solid
// by solid, with ends_kept as the gate. Both gates put the candidate into the live slot for a
// while, because the distance and end-point routines work by slot id. One simplify_counts collects
// the outcomes of both passes for the summary and the return value.
struct simplify_counts {
    int32_t psurfaces = 0;
    int32_t psurf_to_srev = 0, psurf_to_tcyl = 0, psurf_to_plane = 0;
    int32_t psurf_to[4] = {0, 0, 0, 0};   // cylinder, cone, sphere, torus
    int32_t psurf_other = 0;              // analytic types outside 31 to 34
    int32_t srevs = 0;
    int32_t srev_to[4] = {0, 0, 0, 0};
    int32_t srev_other = 0;
    int32_t pcurves = 0, lines = 0, arcs = 0;

    // A changed psurface raises exactly one of these counters, that of its final form, so the sum
    // counts surfaces and not conversion steps. One that went through a revolution to a cylinder
    // adds 1 to psurf_to[0] and nothing to psurf_to_srev.
    int32_t psurfaces_changed() const {
        return psurf_to_srev + psurf_to_tcyl + psurf_to_plane + psurf_to[0] + psurf_to[1] + psurf_to[2] +
               psurf_to[3] + psurf_other;
    }
    int32_t srevs_changed() const { return srev_to[0] + srev_to[1] + srev_to[2] + srev_to[3] + srev_other; }
};

// A non-null name also tells the callers that type minus GCO_CYLINDER is a valid index, 0 to 3,
// into the psurf_to and srev_to arrays. A type added here needs larger arrays as well.
const char* analytic_name(int32_t type) {
    switch (type) {
    case GCO_CYLINDER: return "Cylinder";
    case GCO_CONE: return "Cone";
    case GCO_SPHERE: return "Sphere";
    case GCO_TORUS: return "Torus";
    default: return nullptr;
    }
}

bool diags() { return run_options.simplify_diags != 0; }

// The range test comes first because ids read from entities may be negative or beyond the slots.
// The header and entity tests let callers dereference both without a check of their own.
bool live(const gco_data* slots, int32_t num_ents, int32_t id) {
    return id >= 0 && id < num_ents && slots[id].he_id >= 0 && slots[id].header != nullptr &&
           slots[id].entity != nullptr;
}

// Returns 0 for a slot that is not live, so one comparison with a type constant covers the range,
// the liveness and the type at once.
int32_t live_type(const gco_data* slots, int32_t num_ents, int32_t id) {
    return live(slots, num_ents, id) ? slots[id].header->entity_type : 0;
}

// Total edge uses of a face, or -1 when its counts do not agree with its arrays.
int32_t face_uses(const gco_face* face) {
    // A face without loops passes this test and gives 0 uses. The callers loop while k < uses, so
    // the -1 of a bad face gives them no passes either and needs no branch.
    if (face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) return -1;
    // The sum is kept in 64 bits so that large loop counts cannot wrap before the comparison with
    // INT32_MAX below.
    int64_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        total += face->nedges[d];
    }
    if (total > 0 && face->edgeptr == nullptr) return -1;
    return total > INT32_MAX ? -1 : static_cast<int32_t>(total);
}

// The vertex ids at the edge uses of the face (both ends of each edge, and
// the point uses), each once.
std::vector<int32_t> face_vertices(const gco_data* slots, int32_t num_ents, const gco_face* face) {
    std::vector<int32_t> out;
    const int32_t uses = face_uses(face);
    auto add = [&](int32_t v) {
        // Ids that do not lead to a live vertex are dropped here, so the users of the list may
        // cast each entry to gco_vertex unchecked.
        if (live_type(slots, num_ents, v) != GCO_VERTEX) return;
        for (int32_t w : out)
            if (w == v) return;
        out.push_back(v);
    };
    for (int32_t k = 0; k < uses; ++k) {
        const int32_t e = face->edgeptr[k];
        // A negative entry is a point use and holds the negated vertex id: -17 stands for vertex
        // 17. Other entries are edge ids.
        if (e < 0) {
            add(-e);
        } else if (live_type(slots, num_ents, e) == GCO_EDGE) {
            const auto* edge = static_cast<const gco_edge*>(slots[e].entity);
            add(edge->vertid[0]);
            add(edge->vertid[1]);
        }
    }
    return out;
}

// Distance from P to the surface in slot id, or -1 when P cannot be projected.
double surface_distance(gco_data* slots, int32_t id, const double P[3], double tol) {
    double record[9];
    double uv[2] = {0.0, 0.0};
    // The projection gets a hundredth of the tolerance, 0.0001 for a tol of 0.01, so that its own
    // error stays small beside the distances compared later. The first three values of the record
    // are the point on the surface.
    if (project_point_to_gco_surface(P, slots, id, 0.01 * tol, 0, 1, record, uv) != 0) return -1.0;
    const double d[3] = {record[0] - P[0], record[1] - P[1], record[2] - P[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Puts object (of type) into slot s in place of its object when every vertex
// in vertices lies no further than tol beyond its old distance from the new
// surface; the old object is freed then. Otherwise the new object is freed,
// the slot is left as it was, a message names the surface and the vertex,
// and false is returned.
bool replace_checked(gco_data* slots, int32_t s, int32_t type, void* object, const std::vector<int32_t>& vertices,
                     const std::vector<double>& old_distances, double tol, const char* what) {
    // The new object goes into the slot before it is accepted, since surface_distance finds the
    // surface by its slot id. The old object and its type are held here until the outcome is
    // known. From this call on the new object belongs to the slot or is freed, so a caller must
    // not free it after either result.
    gco_data& slot = slots[s];
    void* old_object = slot.entity;
    const uint8_t old_type = slot.header->entity_type;
    slot.entity = object;
    slot.header->entity_type = static_cast<uint8_t>(type);
    for (size_t k = 0; k < vertices.size(); ++k) {
        if (old_distances[k] < 0.0) continue;   // not on the old surface either: nothing to keep
        const auto* vertex = static_cast<const gco_vertex*>(slots[vertices[k]].entity);
        const double d = surface_distance(slots, s, vertex->org, tol);
        // The limit is relative to the old distance, so a vertex that was already off the surface
        // does not block the change. With an old distance of 0.004 and a tol of 0.01, a new
        // distance of 0.013 is accepted and 0.015 refused. A failed projection refuses as well.
        if (d < 0.0 || d > old_distances[k] + tol) {
            // At this point the slot holds the new object under its new type, so this frees the
            // candidate. The old pointer and type must be put back after the call, not before it,
            // or the old surface would be freed instead.
            free_gco_entity(slots, s);
            slot.entity = old_object;
            slot.header->entity_type = old_type;
            if (d < 0.0) {
                log_info("SIMP : %s entity %d left as it was: vertex %d cannot be projected on the simpler form\n",
                         what, s, vertices[k]);
            } else {
                log_info("SIMP : %s entity %d left as it was: vertex %d would move by %f (tolerance %f)\n", what, s,
                         vertices[k], d - old_distances[k], tol);
            }
            return false;
        }
    }
    // Free the old object under its own type, then put the new one back.
    slot.entity = old_object;
    // The type must match the object at the moment of freeing, because free_gco_entity is given
    // only the slot and not the kind of object in it.
    slot.header->entity_type = old_type;
    free_gco_entity(slots, s);
    slot.entity = object;
    slot.header->entity_type = static_cast<uint8_t>(type);
    return true;
}

// The pointer is taken by value, so the caller's own variable still holds the old address
// afterwards and must not be used again.
void free_revolution(gco_srevolution* revolution) { free_srevolution(&revolution); }

// Handles one face at a time. The two vectors hold the measurements of the face in hand and are
// refilled for the next one, which saves passing them through the conversion methods.
class faces_pass {
public:
    faces_pass(gco_block* block, int32_t mode, double tol, simplify_counts* counts)
        : slots_(block->gco_data), n_(block->num_ents), mode_(mode), tol_(tol), counts_(counts) {}

    void face(int32_t f) {
        if (live_type(slots_, n_, f) != GCO_FACE) return;
        auto* face = static_cast<gco_face*>(slots_[f].entity);
        const int32_t s = face->surfid;
        // The type is read once, before any change. A psurface that becomes a surface of
        // revolution is therefore not passed on to revolution() in the same call; psurface() has
        // already tried the analytic form.
        const int32_t type = live_type(slots_, n_, s);
        if (type == 0) {
            log_info("SIMP : Face %d has no surface - not simplified\n", f);
            return;
        }
        bool changed = false;
        if (type == GCO_PSURFACE) {
            changed = psurface(face, s);
        } else if (type == GCO_SREVOLUTION && mode_ == 1) {
            // Surfaces of revolution are converted in mode 1 only; in modes 2 and 3 they are an
            // allowed end form and stay.
            changed = revolution(face, s);
        }
        if (!changed) return;
        // The uv curves belong to the parameters of the old surface and no longer fit the new one.
        // A face that had no curve list, or has no first curve in it, gets none made here.
        if (face->curvelist != nullptr && face_uses(face) > 0 && face->curvelist[0] != nullptr) {
            // A failure is only reported. The new surface stays in place and the face still counts
            // as changed.
            if (generate_face_edge_data(slots_, f) != 0) {
                log_error("ERROR : Failure to create uv edges for simplified face %d \n", f);
            }
        }
    }

private:
    // Must run while slot s still holds the old surface, because the distances are the reference
    // for every later candidate. Both vectors share one order: distances_[k] belongs to
    // vertices_[k], and -1 marks a vertex that could not be projected.
    void measure(const gco_face* face, int32_t s) {
        vertices_ = face_vertices(slots_, n_, face);
        distances_.clear();
        for (int32_t v : vertices_) {
            distances_.push_back(
                surface_distance(slots_, s, static_cast<const gco_vertex*>(slots_[v].entity)->org, tol_));
        }
    }

    bool psurface(gco_face* face, int32_t s) {
        ++counts_->psurfaces;
        auto* surface = static_cast<gco_psurface*>(slots_[s].entity);
        // One measurement serves all the candidates tried below, since a refused one leaves the
        // old surface in the slot.
        measure(face, s);
        gco_srevolution* revolution = nullptr;
        // A revolution is tried first in every mode. Once one is found the method ends inside this
        // block, so the tabulated cylinder is tried only for surfaces that are no revolution
        // within the tolerance.
        if (psurface_to_srevolution(surface, &revolution, tol_) == 0 && revolution != nullptr) {
            if (mode_ == 1) {
                void* analytic = nullptr;
                int32_t t = 0;
                int32_t sense = 1;
                if (srevolution_to_analytic(revolution, tol_, &analytic, &t, &sense) == 0 && t > 0 &&
                    analytic != nullptr) {
                    // On success the slot owns only the analytic surface, and the revolution it
                    // came from has to be freed separately. On refusal the analytic surface is
                    // already freed and the revolution is still owned here, ready for the next
                    // attempt.
                    if (replace_checked(slots_, s, t, analytic, vertices_, distances_, tol_, "Psurf")) {
                        free_revolution(revolution);
                        // The face is turned round only after the replacement was accepted, so
                        // that a refused form leaves both the surface and the face as they were.
                        if (sense < 0) reverse_face(face);
                        if (const char* name = analytic_name(t)) {
                            if (diags()) log_info("SIMP : Psurf entity %d changed to surface type %s\n", s, name);
                            // With the types 31 to 34 in a row, a sphere, type 33, goes to index
                            // 2. The null test on the name keeps other types away from this array.
                            ++counts_->psurf_to[t - GCO_CYLINDER];
                        } else {
                            if (diags()) log_info("SIMP : Psurf entity %d changed to surface type %d\n", s, t);
                            ++counts_->psurf_other;
                        }
                        return true;
                    }
                    // The analytic form moves a vertex; the srev may still hold.
                }
            }
            // Reached directly in modes 2 and 3, and in mode 1 when there is no analytic form or
            // it was refused. The slot takes over the revolution on success and replace_checked
            // frees it on refusal, so neither exit frees it.
            if (replace_checked(slots_, s, GCO_SREVOLUTION, revolution, vertices_, distances_, tol_, "Psurf")) {
                if (diags()) log_info("SIMP : Psurf entity %d changed to srev\n", s);
                ++counts_->psurf_to_srev;
                return true;
            }
            return false;
        }
        if (mode_ != 2) return false;
        gco_tcylinder* tcylinder = nullptr;
        if (psurface_to_tcylinder(surface, &tcylinder, tol_) != 0 || tcylinder == nullptr) return false;
        gco_plane* plane = nullptr;
        // The plane is a second object made from the tabulated cylinder, which stays owned here.
        // It is freed only when the plane is accepted; after a refusal it becomes the next
        // candidate itself.
        if (tcylinder_to_plane(tcylinder, &plane) == 0 && plane != nullptr) {
            if (replace_checked(slots_, s, GCO_PLANE, plane, vertices_, distances_, tol_, "Psurf")) {
                free_tcylinder(&tcylinder);
                if (diags()) log_info("SIMP : Psurf entity %d changed to surface type plane\n", s);
                ++counts_->psurf_to_plane;
                return true;
            }
        }
        if (replace_checked(slots_, s, GCO_TCYLINDER, tcylinder, vertices_, distances_, tol_, "Psurf")) {
            if (diags()) log_info("SIMP : Psurf entity %d changed to surface type Tcyl\n", s);
            ++counts_->psurf_to_tcyl;
            return true;
        }
        return false;
    }

    bool revolution(gco_face* face, int32_t s) {
        ++counts_->srevs;
        auto* surface = static_cast<gco_srevolution*>(slots_[s].entity);
        void* analytic = nullptr;
        int32_t t = 0;
        int32_t sense = 1;
        if (srevolution_to_analytic(surface, tol_, &analytic, &t, &sense) != 0 || analytic == nullptr) return false;
        if (t <= 0) return false;
        // Measuring waits until a conversion exists, which spares the projections for surfaces
        // that have no analytic form. It still comes before the slot is changed.
        measure(face, s);
        // An accepted replacement frees the old revolution, so surface must not be used beyond
        // this line.
        if (!replace_checked(slots_, s, t, analytic, vertices_, distances_, tol_, "Srev")) return false;
        if (sense < 0) reverse_face(face);
        if (const char* name = analytic_name(t)) {
            if (diags()) log_info("SIMP : Srev entity %d changed to surface type %s\n", s, name);
            ++counts_->srev_to[t - GCO_CYLINDER];
        } else {
            if (diags()) log_info("SIMP : Srev entity %d changed to surface type %d\n", s, t);
            ++counts_->srev_other;
        }
        return true;
    }

    gco_data* slots_;
    int32_t n_;
    int32_t mode_;
    double tol_;
    simplify_counts* counts_;
    std::vector<int32_t> vertices_;
    std::vector<double> distances_;
};

// The face ids of a solid, shell after shell; empty when its counts do not
// agree with its arrays.
std::vector<int32_t> solid_faces(const gco_brep* solid) {
    std::vector<int32_t> out;
    // A solid without shells or without face counts gives an empty list, which the callers' loops
    // simply pass over.
    if (solid->nshells <= 0 || solid->nfaces == nullptr) return out;
    int64_t total = 0;
    for (int32_t k = 0; k < solid->nshells; ++k) {
        if (solid->nfaces[k] < 0) return {};
        total += solid->nfaces[k];
    }
    if (total > 0 && solid->faceid == nullptr) return {};
    // The list is a copy of the ids, so the loops over it do not depend on the solid's own array
    // while entities are being changed.
    out.assign(solid->faceid, solid->faceid + total);
    return out;
}

// Both kinds are read through gco_brep by the callers, so a type added here must share that
// layout.
bool is_solid(const gco_data* slots, int32_t num_ents, int32_t id) {
    const int32_t type = live_type(slots, num_ents, id);
    return type == GCO_BREP || type == GCO_OPEN_SOLID;
}

// The curve's ends must stay at the edge's vertices: the distance of each
// vertex from the new curve's nearest end may exceed its distance from the
// old curve's nearest end by tol at most.
bool ends_kept(gco_data* slots, int32_t num_ents, const gco_edge* edge, int32_t c, void* object, int32_t type,
               double tol) {
    double old_ends[6];
    gco_data& slot = slots[c];
    // If the old curve has no computable ends there is no reference distance, and the new curve is
    // accepted without a test. The opposite case below, a new curve without ends, is refused.
    if (gco_curve_end_points(slots, c, old_ends) != 0) return true;   // nothing to compare with
    void* old_object = slot.entity;
    const uint8_t old_type = slot.header->entity_type;
    // The candidate is in the slot only for the one end-point call. The old object is put back
    // before any result is looked at, so every return leaves the slot unchanged and the caller
    // still owns the candidate.
    slot.entity = object;
    slot.header->entity_type = static_cast<uint8_t>(type);
    double new_ends[6];
    const int status = gco_curve_end_points(slots, c, new_ends);
    slot.entity = old_object;
    slot.header->entity_type = old_type;
    if (status != 0) return false;
    for (int k = 0; k < 2; ++k) {
        const int32_t v = edge->vertid[k];
        // An end without a live vertex sets no condition; the other end is still tested.
        if (live_type(slots, num_ents, v) != GCO_VERTEX) continue;
        const double* P = static_cast<const gco_vertex*>(slots[v].entity)->org;
        // The nearest end is taken because the new curve may run the other way. A line from B to A
        // in place of a curve from A to B passes just as well.
        auto nearest = [&](const double* ends) {
            double best = -1.0;
            for (int e = 0; e < 2; ++e) {
                const double d = std::sqrt((ends[3 * e] - P[0]) * (ends[3 * e] - P[0]) +
                                           (ends[3 * e + 1] - P[1]) * (ends[3 * e + 1] - P[1]) +
                                           (ends[3 * e + 2] - P[2]) * (ends[3 * e + 2] - P[2]));
                if (best < 0.0 || d < best) best = d;
            }
            return best;
        };
        const double d_new = nearest(new_ends);
        const double d_old = nearest(old_ends);
        // A vertex 0.002 from the old curve's nearest end, with a tol of 0.01, may lie up to 0.012
        // from the new one.
        if (d_new > d_old + tol) {
            log_info("SIMP : Pcurve entity %d left as it was: vertex %d would move by %f (tolerance %f)\n", c, v,
                     d_new - d_old, tol);
            return false;
        }
    }
    return true;
}

// Works through the solid by faces and their edge uses, and tries a straight line before an arc
// for each pcurve.
void edges_of_solid(gco_block* block, int32_t solid_id, double tol, simplify_counts* counts) {
    gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    const auto* solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    for (int32_t f : solid_faces(solid)) {
        if (live_type(slots, n, f) != GCO_FACE) continue;
        const auto* face = static_cast<const gco_face*>(slots[f].entity);
        const int32_t uses = face_uses(face);
        for (int32_t k = 0; k < uses; ++k) {
            const int32_t e = face->edgeptr[k];
            // Negative entries are point uses, which have no curve, and 0 is passed over too.
            if (e <= 0 || live_type(slots, n, e) != GCO_EDGE) continue;
            const auto* edge = static_cast<const gco_edge*>(slots[e].entity);
            // An edge shared by two faces is handled from the first face in its record only, so
            // the second face does not try and count it again.
            if (edge->faceid[0] != f) continue;
            const int32_t c = edge->curvid;
            if (live_type(slots, n, c) != GCO_PCURVE) continue;
            ++counts->pcurves;
            auto* curve = static_cast<gco_pcurve*>(slots[c].entity);
            gco_string* string = nullptr;
            if (pcurve_to_string(curve, tol, &string) == 0 && string != nullptr) {
                // The ends are tested before the replacement, since replace_gco_entity puts the
                // string in the slot for good and curve must not be used afterwards.
                if (ends_kept(slots, n, edge, c, string, GCO_STRING, tol)) {
                    replace_gco_entity(slots, c, GCO_STRING, string);
                    if (diags()) log_info("SIMP : Pcurve entity %d changed to string\n", c);
                    ++counts->lines;
                    continue;
                }
                // A refused string is still owned here, as ends_kept does not free it. The pcurve
                // then stays a pcurve: an arc is tried only when no string could be made.
                free_string(&string);
                continue;
            }
            gco_conic* arc = nullptr;
            if (pcurve_to_arc(curve, tol, &arc) != 0 || arc == nullptr) continue;
            // Nearly straight curves can give arcs of huge radius, so the radius is limited to
            // 100000 divided by the unit scale. The negated comparison also refuses a radius that
            // is not a number. The limit is tested first, which saves the end-point work for such
            // arcs.
            if (!(arc->hmajor < 100000.0 / run_unit_scale()) || !ends_kept(slots, n, edge, c, arc, GCO_CONIC, tol)) {
                free_conic(&arc);
                continue;
            }
            replace_gco_entity(slots, c, GCO_CONIC, arc);
            if (diags()) log_info("SIMP : Pcurve entity %d changed to arc\n", c);
            ++counts->arcs;
        }
    }
}

// Each pair of lines appears only when something was changed, so a run without changes leaves just
// the heading. Analytic types without a name count in the totals but not in the list of forms.
void write_summary(const simplify_counts& c, int32_t mode) {
    if (!diags()) return;
    log_info("SIMP : Summary :-\n");
    const int32_t P = c.psurfaces_changed();
    if (P > 0) log_info("SIMP : %d Psurfs out of %d simplified ....\n", P, c.psurfaces);
    if (mode == 1) {
        if (P > 0) {
            log_info("SIMP : .... to %d Srevs, %d Cylinders, %d Cones, %d Spheres and %d Tori\n", c.psurf_to_srev,
                     c.psurf_to[0], c.psurf_to[1], c.psurf_to[2], c.psurf_to[3]);
        }
        // The revolution counts are printed for mode 1 alone, because faces_pass leaves them at
        // zero in the other modes.
        const int32_t S = c.srevs_changed();
        if (S > 0) {
            log_info("SIMP : %d Srevs out of %d simplified to ....\n", S, c.srevs);
            log_info("SIMP : .... to %d Cylinders, %d Cones, %d Spheres and %d Tori\n", c.srev_to[0], c.srev_to[1],
                     c.srev_to[2], c.srev_to[3]);
        }
    } else if (P > 0) {
        log_info("SIMP : .... to %d Srevs, %d Tcyls and %d Planes\n", c.psurf_to_srev, c.psurf_to_tcyl,
                 c.psurf_to_plane);
    }
    if (c.lines + c.arcs > 0) {
        log_info("SIMP : %d Pcurves out of %d simplified ....\n", c.lines + c.arcs, c.pcurves);
        log_info("SIMP : .... to %d Lines and %d Arcs\n", c.lines, c.arcs);
    }
    // The same sum as the return value of simplify_psurfaces; a new kind of change has to be added
    // in both places.
    const int32_t N = P + c.srevs_changed() + c.lines + c.arcs;
    if (N > 0) log_info("SIMP : %d Entities successfully simplified \n", N);
}

}  // namespace

// The faces of all solids are finished before the first edge is touched, so the tolerance work of
// the edges pass sees the final surfaces.
int simplify_psurfaces(gco_block* block, int32_t entity_count, double faces_tolerance, double edges_tolerance) {
    if (block == nullptr || block->gco_data == nullptr) return 0;
    int32_t end = block->num_ents;
    // The count limits only which solids are picked. Ids inside a solid are still checked against
    // the full num_ents, so its faces and surfaces may lie beyond end.
    if (entity_count > 0 && entity_count < end) end = entity_count;
    const int32_t mode = run_options.simplify_faces;
    simplify_counts counts;

    faces_pass faces(block, mode, faces_tolerance, &counts);
    for (int32_t i = 0; i < end; ++i) {
        if (!is_solid(block->gco_data, block->num_ents, i)) continue;
        for (int32_t f : solid_faces(static_cast<const gco_brep*>(block->gco_data[i].entity))) faces.face(f);
    }

    if (run_options.simplify_edges != 0) {
        const double b = edges_tolerance;
        for (int32_t i = 0; i < end; ++i) {
            if (!is_solid(block->gco_data, block->num_ents, i)) continue;
            // The three tolerance steps run in this order and before the solid's curves are
            // changed. A failure in either of the first two ends the edges pass for all remaining
            // solids, while changes already made stay and are counted.
            if (delete_solid_tolerance_attributes(block, i) != 0) break;
            // The tolerance steps work with a tenth of the edge tolerance, 0.001 for a value of
            // 0.01, while the curve replacement below uses the full value.
            if (check_viewer_tols(block, i, 0.1 * b, 0.1 * b, 0.1 * b) != 0) break;
            improve_edge_tolerances(block, i, 0.1 * b, 0);
            edges_of_solid(block, i, b, &counts);
        }
    }

    write_summary(counts, mode);
    return counts.psurfaces_changed() + counts.srevs_changed() + counts.lines + counts.arcs;
}
