// Volume shells, face orientation and surface closure (see volume_shells.h).
//
// Sections: topology access; shell grouping and orientation; domain data;
// outward check; shared surface closure.
#include "catia4/brep/volume_shells.h"

#include <algorithm>
#include <deque>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/model_damage.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/psurface_edit.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

// ---- Topology access ----

constexpr int kSortWarningDebugLevel = 100;   // debug level that lets a face sort conflict pass

// An id of 0 or below, or a slot of another type, gives nullptr. The upper end of the block is not
// tested here, so an id has to be known to lie below the slot count.
gco_face* face_at(gco_data* slots, int32_t id) {
    return id > 0 && slot_entity_type(slots, id) == GCO_FACE ? static_cast<gco_face*>(slots[id].entity) : nullptr;
}

gco_edge* edge_at(gco_data* slots, int32_t id) {
    return id > 0 && slot_entity_type(slots, id) == GCO_EDGE ? static_cast<gco_edge*>(slots[id].entity) : nullptr;
}

// Accepts closed and open solids alike, so the domain and outward checks run on either type.
gco_brep* solid_at(gco_data* slots, int32_t id) {
    const int32_t type = id > 0 ? slot_entity_type(slots, id) : 0;
    return type == GCO_BREP || type == GCO_OPEN_SOLID ? static_cast<gco_brep*>(slots[id].entity) : nullptr;
}

// Number of edge uses of a face over all its domains.
int32_t edge_uses(const gco_face* f) {
    // The domains of a face lie one after another in edgeptr and direction, so this sum is also
    // the length of both arrays in use: domains of 4 and 3 edges give 7 uses, the second domain
    // starting at index 4.
    int32_t n = 0;
    for (int32_t d = 0; d < f->ndom; ++d) n += f->nedges[d];
    return n;
}

// The face across edge e from face f; 0 when the edge has no other face.
int32_t other_face(const gco_edge* e, int32_t f) {
    // An edge with the same face on both sides gives f itself, not 0, so callers must cope with a
    // face that is its own neighbour.
    const int32_t other = e->faceid[0] == f ? e->faceid[1] : e->faceid[0];
    return other > 0 ? other : 0;
}

// ---- Shell grouping and orientation ----

enum class WalkState : char { waiting, processed };

}  // namespace

// Walks breadth first from first_face over shared edges and sets dirn on every face it reaches, so
// that neighbours agree. The first face keeps its dirn and fixes the sense of the whole shell;
// whether that sense is outward is not decided here. nfaces only sizes the map. On -1 the faces
// reached so far keep the dirn they were given.
int orient_shell_faces(int32_t nfaces, int32_t first_face, gco_data* slots, int32_t count) {
    gco_face* first = face_at(slots, first_face);
    if (first == nullptr || first_face >= count) {
        log_error("Invalid face number %d\n", first_face);
        return -1;
    }
    // A face missing from the map has not been reached; a waiting one has its dirn and stands in
    // the queue; a processed one has had its own edges followed, or is having them followed now.
    std::unordered_map<int32_t, WalkState> state;
    state.reserve(static_cast<size_t>(std::max(nfaces, 1)));
    std::deque<int32_t> walk{first_face};
    state[first_face] = WalkState::waiting;
    const bool lenient = get_cat_debug_level() == kSortWarningDebugLevel;
    while (!walk.empty()) {
        const int32_t fid = walk.front();
        walk.pop_front();
        // Marked before its edges are followed, so that an edge with this face on both sides is
        // passed over below. Left as waiting, the face would be compared with itself and reported
        // as a conflict.
        state[fid] = WalkState::processed;
        const gco_face* f = face_at(slots, fid);
        const int32_t uses = edge_uses(f);
        for (int32_t k = 0; k < uses; ++k) {
            const int32_t eid = f->edgeptr[k];
            const gco_edge* e = eid > 0 ? edge_at(slots, eid) : nullptr;
            if (e == nullptr) continue;
            const int32_t nid = other_face(e, fid);
            if (nid == 0) continue;
            gco_face* n = nid < count ? face_at(slots, nid) : nullptr;
            if (n == nullptr) {
                log_error("Invalid face number %d\n", nid);
                return -1;
            }
            const auto seen = state.find(nid);
            // The rule below is symmetric in the two faces, so the edge was already compared when
            // the other face was processed.
            if (seen != state.end() && seen->second == WalkState::processed) continue;
            // The position of the edge among the neighbour's uses gives the direction in which the
            // neighbour runs along it. An edge that names the neighbour but is absent from its
            // loops is a topology error.
            const int32_t* at = std::find(n->edgeptr, n->edgeptr + edge_uses(n), eid);
            if (at == n->edgeptr + edge_uses(n)) {
                log_error("Topology error in face sort - edge %d\n", eid);
                return -1;
            }
            // Two faces with the same sense run along their common edge in opposite directions.
            // With f->dirn 1 and directions 1 and -1, c is 1 and the neighbour agrees; with
            // directions 1 and 1, c is -1 and the neighbour is turned.
            const int32_t c = -f->dirn * f->direction[k] * n->direction[at - n->edgeptr];
            if (seen == state.end()) {
                n->dirn = c;
                state[nid] = WalkState::waiting;
                walk.push_back(nid);
            } else if (n->dirn != c) {
                // A face reached again over another edge must get the same dirn. At the lenient
                // debug level the first value stays and the walk goes on; otherwise the sort
                // fails.
                if (lenient) {
                    log_warn("Warning: Topology error in face sort - faces");
                    log_continue(" %d %d edge %d\n", fid, nid, eid);
                    log_warn("dirn %d face dirn set %d\n", c, n->dirn);
                } else {
                    log_error("Topology error in face sort - faces");
                    log_continue(" %d %d edge %d\n", fid, nid, eid);
                    log_error("dirn %d face dirn set %d\n", c, n->dirn);
                    return -1;
                }
            }
        }
    }
    return 0;
}

// Numbers the shells in the order of their first listed face by flooding over shared edges, checks
// that the list fits them, then orients each shell. The outputs are filled on success only: on -1
// the count is 0 and shell_counts is empty, though dirn may already have changed in shells that
// were oriented before the failure.
int util_vol_shell_sort(int32_t nfaces, const int32_t* faces, gco_data* slots, int32_t count, int32_t* nshells,
                        std::vector<int32_t>* shell_counts) {
    *nshells = 0;
    shell_counts->clear();
    if (nfaces < 1 || faces == nullptr) return -1;
    for (int32_t i = 0; i < nfaces; ++i)
        if (faces[i] >= count || face_at(slots, faces[i]) == nullptr) return -1;
    const auto [lo, hi] = std::minmax_element(faces, faces + nfaces);
    const int32_t low = *lo;
    // One entry per id from the lowest to the highest listed face, -1 while not reached. Faces 12,
    // 13 and 15 give four entries; the one for 14 stays -1 unless an edge leads there.
    std::vector<int32_t> shell(static_cast<size_t>(*hi - low) + 1, -1);
    auto shell_of = [&](int32_t id) -> int32_t& { return shell[static_cast<size_t>(id - low)]; };

    int32_t j = 0;
    for (int32_t i = 0; i < nfaces; ++i) {
        if (shell_of(faces[i]) >= 0) continue;
        shell_of(faces[i]) = j;
        std::deque<int32_t> walk{faces[i]};
        while (!walk.empty()) {
            const int32_t fid = walk.front();
            walk.pop_front();
            const gco_face* f = face_at(slots, fid);
            if (f == nullptr) return -1;
            const int32_t uses = edge_uses(f);
            for (int32_t k = 0; k < uses; ++k) {
                const gco_edge* e = f->edgeptr[k] > 0 ? edge_at(slots, f->edgeptr[k]) : nullptr;
                if (e == nullptr) continue;
                const int32_t nid = other_face(e, fid);
                if (nid == 0) continue;
                // An edge leading to a face beyond the listed ones: not a shell of this volume.
                if (nid < low || nid > *hi) return -1;
                int32_t& s = shell_of(nid);
                if (s < 0) {
                    s = j;
                    walk.push_back(nid);
                } else if (s != j) {
                    // An earlier shell was flooded to its end, so meeting one of its faces now
                    // means that the link runs one way: this face's edge names that face, but that
                    // face did not lead here.
                    return -1;
                }
            }
        }
        ++j;
    }

    // Every face reached must be listed, and the shells must follow one another.
    std::vector<int32_t> counts(static_cast<size_t>(j), 0);
    int32_t current = 0;
    for (int32_t i = 0; i < nfaces; ++i) {
        const int32_t s = shell_of(faces[i]);
        // The orientation step below finds each shell by its offset in the list, so the faces of a
        // shell must be adjacent. Shell numbers 0, 0, 1 pass; 0, 1, 0 fail at the third face.
        if (s < current) return -1;
        current = s;
        ++counts[static_cast<size_t>(s)];
    }
    // Starts as the number of listed faces and loses one for each id reached. With 12, 13 and 15
    // listed and 14 reached as well, 3 - 4 leaves -1 and the sort fails.
    int64_t listed = 0;
    for (int32_t c : counts) listed += c;
    for (const int32_t s : shell)
        if (s >= 0) --listed;
    if (listed != 0) return -1;   // a face in the id range was reached but not listed
    int32_t first = 0;
    for (int32_t s = 0; s < j; ++s) {
        if (orient_shell_faces(counts[static_cast<size_t>(s)], faces[first], slots, count) < 0) return -1;
        first += counts[static_cast<size_t>(s)];
    }
    *nshells = j;
    *shell_counts = std::move(counts);
    return 0;
}

// ---- Domain data ----

namespace {

// The word is signed: bytes 0 and 3 give 3, while 255 and 255 give -1.
int32_t be16(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1])); }

// Orientation flag of face position i: the first byte of each 16-bit word is
// +1 for 1 to 127, the second +1 when odd.
int32_t domain_flag(const unsigned char* flags, int32_t i) {
    // At an even position 1 gives +1, but 0 and 128 give -1. At an odd position only the lowest
    // bit counts, so 3 gives +1 and 2 gives -1.
    const unsigned char b = flags[i];
    if (i % 2 == 0) return b >= 1 && b <= 127 ? 1 : -1;
    return (b & 1) != 0 ? 1 : -1;
}

}  // namespace

// Compares the faces' dirn with the volume's record, shell by shell. Returns 0 when they agree, -1
// without a solid or data or when the shell counts differ, -2 when the face counts or the record's
// size do not fit, and otherwise the id of the first face at odds with its shell. Shells before
// that face may already have been turned.
int check_volume_domains(gco_data* slots, int32_t solid, const unsigned char* data, size_t size) {
    gco_brep* b = solid_at(slots, solid);
    if (b == nullptr || data == nullptr || size < 2) return -1;
    const int32_t n = be16(data);
    if (n != b->nshells) return -1;
    if (size < 2 * (static_cast<size_t>(n) + 1)) return -2;
    int64_t total = 0;
    for (int32_t s = 0; s < n; ++s) {
        if (be16(data + 2 * (s + 1)) != b->nfaces[s]) return -2;
        total += b->nfaces[s];
    }
    // The flags start at the first multiple of 8 at or after the count words: 3 shells use 8 bytes
    // and give 8, 4 shells use 10 bytes and give 16.
    const size_t start = 8 * static_cast<size_t>(n / 4) + 8;
    // The start is compared first because the subtraction is unsigned and would wrap for a record
    // that ends before it.
    if (size < start || size - start < static_cast<size_t>(total)) return -2;
    const unsigned char* flags = data + start;

    int32_t pos = 0;
    for (int32_t s = 0; s < n; ++s) {
        const int32_t first = pos;
        int32_t sense = 0;
        for (int32_t k = 0; k < b->nfaces[s]; ++k, ++pos) {
            const gco_face* f = face_at(slots, b->faceid[pos]);
            // The product is 1 where record and face agree and -1 where they are opposite. An id
            // that is not a face gives 0, which matches neither.
            const int32_t agree = f != nullptr ? domain_flag(flags, pos) * f->dirn : 0;
            if (k == 0) {
                sense = agree;
            } else if (agree != sense) {
                return b->faceid[pos];
            }
        }
        // A shell that is opposite throughout is consistent and needs only turning. Flags 1, 1, -1
        // against dirn -1, -1, 1 give -1 three times, and the flip makes dirn 1, 1, -1.
        if (sense != 1) {
            for (int32_t k = first; k < pos; ++k)
                if (gco_face* f = face_at(slots, b->faceid[k])) f->dirn = -f->dirn;
        }
    }
    return 0;
}

// ---- Outward check ----

namespace {

// Unit tangent of an edge's curve at its start (end 0) or end (end 1).
bool edge_tangent(gco_data* slots, const gco_edge* e, int end, double t[3]) {
    const double param = end;
    double out[6];
    if (eval_gco_curve_derivs(slots, e->curvid, 1, &param, 1, out) != 0) {
        log_error("Error: in evaluating edge curve for volume check\n");
        log_error("gco id of curve is %d\n", e->curvid);
        return false;
    }
    // The first three values of out are the point; the first derivative follows from index 3.
    t[0] = out[3];
    t[1] = out[4];
    t[2] = out[5];
    normalise_vector_or_zero(t);
    return true;
}

// One corner of a face at a vertex: the outgoing x of the current edge and of
// the previous one, and the corner's candidate value for the outward sense.
struct Corner {
    int32_t current_edge = 0;
    int32_t previous_edge = 0;
    double current_x = 0.0;
    double previous_x = 0.0;
    double candidate = 0.0;
};

// The corner of face f at its edge use k (domain from first to first + n - 1)
// starting at vertex point p.
bool evaluate_corner(gco_data* slots, const gco_face* f, int32_t first, int32_t n, int32_t k, const double p[3],
                     Corner* corner) {
    // The previous edge use of the domain, passing over an empty slot.
    int32_t prev = k > first ? k - 1 : first + n - 1;
    if (f->edgeptr[prev] == 0) prev = prev > first ? prev - 1 : first + n - 1;
    const gco_edge* cur_edge = edge_at(slots, f->edgeptr[k]);
    const gco_edge* prev_edge = edge_at(slots, f->edgeptr[prev]);
    const int32_t c = f->direction[k];
    const int32_t pd = f->direction[prev];
    double tc[3] = {0, 0, 0}, tp[3] = {0, 0, 0};
    // A use with positive direction leaves the vertex at the curve's start, a reversed one at its
    // end. The previous use arrives at the vertex, so its ends are the other way round.
    if (!edge_tangent(slots, cur_edge, c > 0 ? 0 : 1, tc)) return false;
    if (prev_edge != nullptr && !edge_tangent(slots, prev_edge, pd > 0 ? 1 : 0, tp)) return false;
    corner->current_edge = f->edgeptr[k];
    corner->previous_edge = f->edgeptr[prev];
    // Both values are the x of a direction leading away from the vertex, which needs a sign change
    // where the curve's tangent points into it. A previous edge that arrives with x 0.6 therefore
    // counts as -0.6.
    corner->current_x = c > 0 ? tc[0] : -tc[0];
    corner->previous_x = pd > 0 ? -tp[0] : tp[0];

    double record[9], uv[2] = {0.0, 0.0};
    if (project_point_to_gco_surface(p, slots, f->surfid, 0.01, 0, 0, record, uv) != 0) {
        log_error("Error: in evaluating face normal for volume check\n");
        log_error("gco id of surface is %d\n", f->surfid);
        return false;
    }
    double normal[3];
    // The normal comes from the two surface derivatives in the record. Where they give no usable
    // normal, the branch below crosses the two edge directions instead; the factors c and -pd turn
    // both to lead away from the vertex, and only the sign of the result matters later.
    if (unit_cross_product(record + 3, record + 6, normal, 1e-6) == 0) {
        corner->candidate = normal[0] * f->dirn;
    } else {
        double cross[3];
        cross_product(tc, tp, cross);
        corner->candidate = f->dirn * c * -pd * cross[0];
    }
    return true;
}

}  // namespace

// At the vertex with the largest x the solid lies towards smaller x, so the outward normal of the
// deciding face there must not have a negative x. Only the first shell is searched and turned, and
// its faces must already agree among themselves, since all are flipped together. Turning the shell
// still returns 0; -1 means no usable solid or a corner that could not be evaluated.
int check_volume_outward(gco_data* slots, int32_t solid) {
    const gco_brep* b = solid_at(slots, solid);
    if (b == nullptr || b->nshells < 1) return -1;
    int32_t extreme = 0;
    double extreme_x = -100000.0;
    // The corner's edge that leaves the extreme vertex furthest in +x (the
    // best edge) and the largest outgoing x of any other edge there.
    int32_t best_edge = 0;
    double best_x = 0.0, other_x = 0.0, decisive = 0.0;

    for (int32_t i = 0; i < b->nfaces[0]; ++i) {
        const gco_face* f = face_at(slots, b->faceid[i]);
        if (f == nullptr) continue;
        int32_t first = 0;
        // The step adds the size of the domain just finished before d moves on; the other way
        // round, first would skip by the next domain's size.
        for (int32_t d = 0; d < f->ndom; first += f->nedges[d], ++d) {
            const int32_t n = f->nedges[d];
            for (int32_t k = first; k < first + n; ++k) {
                const gco_edge* e = f->edgeptr[k] > 0 ? edge_at(slots, f->edgeptr[k]) : nullptr;
                if (e == nullptr) continue;
                const int32_t vid = f->direction[k] > 0 ? e->vertid[0] : e->vertid[1];
                if (vid <= 0 || slot_entity_type(slots, vid) != GCO_VERTEX) continue;
                const double* p = static_cast<const gco_vertex*>(slots[vid].entity)->org;
                Corner corner;
                // The comparison is strict, so of several vertices with the same x the first one
                // met stays the extreme, and only corners at that vertex id are weighed against
                // each other.
                if (p[0] > extreme_x) {
                    extreme = vid;
                    extreme_x = p[0];
                    if (!evaluate_corner(slots, f, first, n, k, p, &corner)) return -1;
                    const bool current = corner.current_x > corner.previous_x;
                    best_edge = current ? corner.current_edge : corner.previous_edge;
                    best_x = current ? corner.current_x : corner.previous_x;
                    other_x = current ? corner.previous_x : corner.current_x;
                    decisive = corner.candidate;
                } else if (vid == extreme) {
                    if (!evaluate_corner(slots, f, first, n, k, p, &corner)) return -1;
                    const double f2 = corner.current_x, h2 = corner.previous_x;
                    // Among the faces on the best edge, the one whose other edge reaches furthest
                    // in x decides. If those other edges have x -0.5 and -0.3, the face with -0.3
                    // gives the sign.
                    if (corner.current_edge == best_edge && h2 > other_x) {
                        other_x = h2;
                        decisive = corner.candidate;
                    } else if (corner.previous_edge == best_edge && f2 > other_x) {
                        other_x = f2;
                        decisive = corner.candidate;
                    } else {
                        if (f2 > best_x) {
                            best_edge = corner.current_edge;
                            best_x = f2;
                            other_x = h2;
                            decisive = corner.candidate;
                        }
                        if (h2 > best_x) {
                            best_edge = corner.previous_edge;
                            best_x = h2;
                            other_x = f2;
                            decisive = corner.candidate;
                        }
                    }
                }
            }
        }
    }
    if (decisive < 0.0) {
        for (int32_t i = 0; i < b->nfaces[0]; ++i)
            if (gco_face* f = face_at(slots, b->faceid[i])) f->dirn = -f->dirn;
    }
    return 0;
}

// ---- Shared surface closure ----

namespace {

gco_psurface* psurface_of(gco_data* slots, const gco_face* f) {
    return f != nullptr && f->surfid > 0 && slot_entity_type(slots, f->surfid) == GCO_PSURFACE
               ? static_cast<gco_psurface*>(slots[f->surfid].entity)
               : nullptr;
}

// Closes the net where it closes within tol; true when it closed in a direction.
bool close_within(gco_psurface* s, double tol) {
    // Each direction is judged and closed on its own, so a net that meets itself in u alone is
    // left open in v.
    int32_t uc = 0, vc = 0;
    double range[4];
    get_psurface_closure_tol(s, tol, &uc, &vc, range);
    if (uc <= 0 && vc <= 0) return false;
    close_psurface_net(s, uc > 0 ? 1 : 0, vc > 0 ? 1 : 0);
    return true;
}

// Whether at least two edges of the outer loop of f lead to face other.
bool shares_two_edges(gco_data* slots, const gco_face* f, int32_t fid, int32_t other) {
    // The outer loop is domain 0, whose uses come first in edgeptr, so no offset is needed.
    if (f->ndom < 1) return false;
    int32_t shared = 0;
    for (int32_t k = 0; k < f->nedges[0]; ++k) {
        const gco_edge* e = f->edgeptr[k] > 0 ? edge_at(slots, f->edgeptr[k]) : nullptr;
        if (e != nullptr && other_face(e, fid) == other) ++shared;
    }
    return shared >= 2;
}

}  // namespace

// Closes the nets of faces that share a CATIA surface with another listed face; a face alone on
// its surface is left as it is. Returns 0 also when there is nothing to do, and -1 when memory
// runs out, which happens before any net is changed.
int close_shared_surfaces(int32_t nfaces, const int32_t* faces, gco_data* slots) {
    if (nfaces <= 0 || faces == nullptr || slots == nullptr) return 0;
    // The tolerances scale with the unit: 1 gives 0.001 and 0.1, 2 gives 0.0005 and 0.05. A unit
    // of 0 or below counts as 1, which also avoids a division by zero.
    const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
    const double fine = 0.001 / unit, coarse = 0.1 / unit;
    // Only faces on one CATIA surface pair up: the list positions of the
    // faces with a surface, by that surface's he_id and then position, so
    // that each face meets the later faces of its surface only, in list order.
    std::vector<std::pair<int32_t, int32_t>> by_surface;
    try {
        by_surface.reserve(static_cast<size_t>(nfaces));
        for (int32_t j = 0; j < nfaces; ++j) {
            const gco_face* fj = face_at(slots, faces[j]);
            if (fj == nullptr || fj->surfid <= 0 || slot_entity_type(slots, fj->surfid) == 0) continue;
            by_surface.emplace_back(slots[fj->surfid].he_id, j);
        }
    } catch (const std::bad_alloc&) {
        log_error("Error: Memory malloc for the shared surfaces of %d faces failed\n", nfaces);
        return -1;
    }
    std::sort(by_surface.begin(), by_surface.end());
    for (int32_t i = 0; i < nfaces; ++i) {
        const gco_face* fi = face_at(slots, faces[i]);
        gco_psurface* si = psurface_of(slots, fi);
        if (si == nullptr) continue;
        const int32_t surface = slots[fi->surfid].he_id;
        // The pair (surface, i) is face i's own entry, so the search starts just behind it. With
        // surface 40 at positions 1, 4 and 6, face 4 meets only face 6.
        for (auto at = std::upper_bound(by_surface.begin(), by_surface.end(), std::make_pair(surface, i));
             at != by_surface.end() && at->first == surface; ++at) {
            const int32_t j = at->second;
            const gco_face* fj = face_at(slots, faces[j]);
            bool closed = close_within(si, fine);
            // The coarse tolerance needs more evidence than a common surface: two faces that meet
            // along two edges, as the halves of a cylinder do, go round it together.
            if (!closed && shares_two_edges(slots, fi, faces[i], faces[j])) closed = close_within(si, coarse);
            if (!closed) continue;
            // Once the first face's net has closed, the partner on the same surface is tried at
            // the coarse tolerance straight away, without the edge test.
            if (gco_psurface* sj = psurface_of(slots, fj)) close_within(sj, coarse);
        }
    }
    return 0;
}
