// Facetted solid to B-rep conversion (see fsol_conversion.h).
//
// Sections: facet planes; grouping of faces into shells; the conversion.
#include "parasolid/fsol_conversion.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "math/vector_math.h"
#include "parasolid/fsol_edge_list.h"
#include "primitives/brep_entity_block.h"
#include "repair/fsol_checks.h"

// ---- Facet planes -------------------------------------------------------------

int create_facet_plane(const fsol_facet& facet, const double (*points)[3], gco_plane** plane,
                       std::vector<double>* u, std::vector<double>* v, int32_t* npoints, int32_t* dirn) {
    double n[3] = {facet.normal[0], facet.normal[1], facet.normal[2]};
    const double n2 = dot3(n, n);
    // Written as a negated comparison so that a NaN normal is refused along with a short one. The
    // limit applies to the squared length, so normals shorter than about 0.0032 fail.
    if (!(n2 >= 1e-5)) {
        log_error("Error - Facet normal too small\n");
        return -1;
    }
    const double length = std::sqrt(n2);
    for (double& c : n) c /= length;

    // The longest edge of the first loop, the closing edge first.
    const int32_t k = facet.polys[0];
    const int32_t* first = facet.polys + 1;
    int32_t a = first[k - 1], b = first[0];
    // Starting below zero lets the first edge met win even when its length is zero. A loop whose
    // points all coincide therefore still yields a pair, which normalise_vector then rejects
    // below.
    double longest = -1.0;
    for (int32_t j = 0; j < k; ++j) {
        const int32_t s = first[j == 0 ? k - 1 : j - 1], t = first[j];
        double d[3];
        vector_between_points(points[t], points[s], d);
        const double l2 = dot3(d, d);
        if (l2 > longest) {
            longest = l2;
            a = s;
            b = t;
        }
    }
    double uvec[3], vvec[3];
    vector_between_points(points[b], points[a], uvec);
    if (normalise_vector(uvec) != 0) {
        log_error("Error - Facet first loop has no edge of length\n");
        return -1;
    }
    cross_product(n, uvec, vvec);
    const double* A = points[a];
    // Chosen so that n . A + d = 0, which puts A on the plane.
    double d = -dot3(A, n);

    u->clear();
    v->clear();
    // polys packs the loops one after another, each as its point count followed by that many
    // indices: 4 0 1 2 3 3 4 5 6 is a loop of four points and then one of three. Later loops are
    // measured in the frame of the first, so the whole facet shares one (u, v) space.
    const int32_t* loop = facet.polys;
    for (int32_t l = 0; l < facet.npoly; ++l) {
        for (int32_t j = 1; j <= loop[0]; ++j) {
            double r[3];
            vector_between_points(points[loop[j]], A, r);
            u->push_back(dot3(r, uvec));
            v->push_back(dot3(r, vvec));
        }
        loop += loop[0] + 1;
    }
    // Twice the signed area of the first loop, negated: positive when it runs
    // clockwise about n.
    double s = 0.0;
    for (int32_t j = 0; j < k; ++j) {
        const int32_t p = j == 0 ? k - 1 : j - 1;
        // For the unit square (0,0), (1,0), (1,1), (0,1) the only term that is not zero is the
        // last, (0 - 1) * (1 + 1) = -2. This counter-clockwise loop leaves s negative and nothing
        // is flipped.
        s += ((*u)[j] - (*u)[p]) * ((*v)[j] + (*v)[p]);
    }
    // Normal, d and v turn together: the equation still describes the same plane, v stays n x u,
    // and mirroring the v values makes the first loop counter-clockwise. The index order in the
    // facet is untouched, so edge directions taken from it later still hold.
    if (s > 0.0) {
        for (double& c : n) c = -c;
        for (double& c : vvec) c = -c;
        d = -d;
        for (double& c : *v) c = -c;
    }
    // d as the other plane producers give it: n . X + d = 0 on the plane.
    *plane = create_plane(2500, n[0], n[1], n[2], d, A, uvec, vvec);
    if (!*plane) return -1;
    *npoints = static_cast<int32_t>(u->size());
    *dirn = 1;
    return 0;
}

// ---- Shells -------------------------------------------------------------------

int sort_facet_faces_into_shells(const gco_data& slot, const gco_data* entities, int32_t first_edge,
                                 int32_t first_face, int32_t nfac, const std::vector<int32_t>& edge_faces,
                                 int32_t* nshells, std::vector<int32_t>* faces, std::vector<int32_t>* shell_start) {
    const fsol* solid = static_cast<const fsol*>(slot.entity);
    const int32_t npoints = fsol_position_count(slot);
    faces->clear();
    shell_start->clear();
    *nshells = 0;

    // The seed: the first facet that uses the point of least x.
    int32_t least = -1;
    // The strict comparison keeps the lowest index among points of equal x. Without points least
    // stays -1 and the search below is skipped.
    for (int32_t p = 0; p < npoints; ++p)
        if (least < 0 || solid->points[p][0] < solid->points[least][0]) least = p;
    // Facet 0 remains the seed when no facet uses the least point, as can happen with a point that
    // lies in no loop.
    int32_t seed = 0;
    bool found = false;
    for (int32_t f = 0; f < nfac && !found && least >= 0; ++f) {
        const int32_t* loop = solid->facets[f].polys;
        for (int32_t l = 0; l < solid->facets[f].npoly && !found; ++l) {
            for (int32_t j = 1; j <= loop[0]; ++j)
                if (loop[j] == least) found = true;
            loop += loop[0] + 1;
        }
        if (found) seed = f;
    }

    // A face is marked when it is queued, not when it is taken out, so one reached over several
    // edges enters the queue once.
    std::vector<char> seen(static_cast<size_t>(nfac), 0);
    std::vector<int32_t> queue;
    queue.reserve(static_cast<size_t>(nfac));
    int32_t next_unseen = 0;
    int32_t start = seed;
    while (start >= 0) {
        const size_t shell_first = faces->size();
        queue.clear();
        queue.push_back(start);
        seen[start] = 1;
        // The queue grows while it is walked, hence the index and the size read afresh on each
        // pass.
        for (size_t q = 0; q < queue.size(); ++q) {
            const int32_t f = queue[q];
            const int32_t face_slot = first_face + 2 * f;
            faces->push_back(face_slot);
            const gco_face* face = static_cast<const gco_face*>(entities[face_slot].entity);
            int32_t uses = 0;
            // edgeptr holds the uses of all loops end to end, so the sum over the ndom loops is
            // the number of entries to visit. Later loops lead to neighbours just as the first
            // does.
            for (int32_t d = 0; d < face->ndom; ++d) uses += face->nedges[d];
            for (int32_t k = 0; k < uses; ++k) {
                const int32_t e = face->edgeptr[k] - first_edge;
                const int32_t n = edge_faces[3 * static_cast<size_t>(e)];
                for (int32_t m = 0; m < n && m < 2; ++m) {
                    // Undoes the slot formula above: with first_face 2, slot 8 is facet 3. The
                    // face being visited is also recorded on its own edges and drops out because
                    // it is already seen.
                    const int32_t other = (edge_faces[3 * static_cast<size_t>(e) + 1 + m] - first_face) / 2;
                    if (other < 0 || other >= nfac || seen[other]) continue;
                    seen[other] = 1;
                    queue.push_back(other);
                }
            }
        }
        // This is a face count, not an offset: shells of 6 and 4 faces give 6 and 4, with the ten
        // slots in one run in faces.
        shell_start->push_back(static_cast<int32_t>(faces->size() - shell_first));
        ++*nshells;
        while (next_unseen < nfac && seen[next_unseen]) ++next_unseen;
        // Later shells start at the lowest facet not yet placed. next_unseen never moves back, so
        // finding all the starts costs one pass over the facets.
        start = next_unseen < nfac ? next_unseen : -1;
    }
    if (static_cast<int32_t>(faces->size()) != nfac) {
        log_error("Error in sort of faces for shells\n");
        return -1;
    }
    return 0;
}

// ---- Conversion ---------------------------------------------------------------

namespace {

// Lists the loop's points after "Edge with 3 faces".
void list_facet_points(const fsol* solid, const int32_t* loop) {
    log_error(" Facet Points (%d) :\n", loop[0]);
    for (int32_t j = 1; j <= loop[0]; ++j) {
        const double* x = solid->points[loop[j]];
        log_error("x=%f y=%f z=%f\n", x[0], x[1], x[2]);
    }
}

// Fails the conversion: the partly built array is released.
int give_up(gco_data** block, int32_t count) {
    free_brep_entity_block(block, count);
    return -1;
}

}  // namespace

namespace {

// The conversion of a solid whose loops carry no closing repeat.
int convert_fsol_loops(const gco_data* slot, gco_data** entities, int32_t* count) {
    const fsol* solid = static_cast<const fsol*>(slot->entity);
    const int32_t npts = fsol_position_count(*slot);
    // The steps below index points and counters straight from the loops without range tests of
    // their own, so this check has to come first.
    if (check_fsol_mesh(solid, npts < 0 ? 0 : npts) != 0) {
        log_error("Facetted solid %d not converted to a B-rep\n", slot->he_id);
        return -1;
    }
    const int32_t nfac = solid->nfac;

    // 1. The distinct edges and the array.
    fsol_edge_list edges;
    if (build_facet_edge_list(solid, npts, nfac, &edges) != 0) return -1;
    const int64_t nedges = static_cast<int64_t>(edges.key.size());
    // A cube of 6 facets, 12 edges and 8 points needs 1 + 12 + 24 + 8 = 45 slots. The sum is
    // 64-bit so that it can be compared with the limit before it is narrowed.
    const int64_t total = 1 + 2 * static_cast<int64_t>(nfac) + 2 * nedges + npts;
    if (total > INT32_MAX) {
        log_error("Error - facetted solid gives %lld entities, more than a block holds\n",
                  static_cast<long long>(total));
        return -1;
    }
    const int32_t n = static_cast<int32_t>(total);
    const int32_t E = static_cast<int32_t>(nedges);
    const int32_t F = 2 * nfac + 1;
    // For a cube F is 13, so edges fill slots 13 to 24, strings 25 to 36 and vertices 37 to 44.
    const int32_t first_curve = F + E, first_vertex = F + 2 * E;
    gco_data* block = new_brep_entity_block(*slot, n);
    if (!block) return -1;
    block[0].header->usage = 'n';

    // The faces met so far by each edge: the count and two face slots.
    std::vector<int32_t> edge_faces(3 * static_cast<size_t>(E), 0);
    std::vector<double> u, v;

    // 2. Planes and faces.
    for (int32_t i = 0; i < nfac; ++i) {
        const fsol_facet& facet = solid->facets[i];
        gco_plane* plane = nullptr;
        int32_t npoints = 0, dirn = 1;
        if (create_facet_plane(facet, solid->points, &plane, &u, &v, &npoints, &dirn) != 0) {
            if (!plane) log_error("Error in plane creation - memory exhausted\n");
            return give_up(&block, n);
        }
        put_block_object(block, n, 2 * i + 1, GCO_PLANE, plane);
        // The face refers to its plane by slot number. Its edge, direction and curve entries are
        // filled in by the loop pass below.
        gco_face* face = create_face(2100, 0, 2 * i + 1, facet.npoly, npoints, dirn);
        if (put_block_object(block, n, 2 * i + 2, GCO_FACE, face) != 0) {
            log_error("Error in face creation - memory exhausted\n");
            return give_up(&block, n);
        }
        if ((facet.colour & FSOL_NO_COLOUR) == 0) {
            log_info("facet colour added value %d\n", facet.colour);
            set_colour_attribute(block, 2 * i + 2, 100, facet.colour);
        }
        const int32_t* loop = facet.polys;
        int32_t use = 0;   // position among the face's edge uses and the (u, v) values
        for (int32_t l = 0; l < facet.npoly; ++l) {
            const int32_t k = loop[0];
            face->nedges[l] = k;
            // Use j runs from the point before j to point j, so use 0 is the closing edge.
            // sort_facet_half_edges walks the loops the same way, which is why each pair looked up
            // here has an entry in the list.
            for (int32_t j = 0; j < k; ++j) {
                const int32_t prev = j == 0 ? k - 1 : j - 1;
                const int32_t s = loop[1 + prev], t = loop[1 + j];
                int64_t e = -1;
                // The key ignores direction, so two facets that walk an edge in opposite
                // directions look up the same key.
                if (bsearch_int(edge_key(s, t, npts), edges.key.data(), nedges, &e) != 0) {
                    log_error("Failure to match an edge in the list\n");
                    return give_up(&block, n);
                }
                int32_t* met = &edge_faces[3 * static_cast<size_t>(e)];
                // An edge has room for two face slots. A third would land in the count of the next
                // edge, so the test comes before the write.
                if (met[0] >= 2) {
                    log_error("Edge with 3 faces\n");
                    log_error(" ii %d i %d j %d edge %d n %d\n", i, l, j, static_cast<int32_t>(e), met[0]);
                    list_facet_points(solid, loop);
                    return give_up(&block, n);
                }
                met[1 + met[0]] = 2 * i + 2;
                ++met[0];
                face->edgeptr[use] = F + static_cast<int32_t>(e);
                // The sense is relative to the edge, whose vertices and string run from the lower
                // to the higher point index in step 3. Two consistently oriented neighbours give
                // one 1 and one -1.
                face->direction[use] = s < t ? 1 : -1;
                // The (u, v) values of this loop start at use - j.
                const int32_t base = use - j;
                // After a first loop of 4 points the second loop has base 4, and its closing edge
                // starts at entry 4 + k - 1.
                const double u0 = u[base + prev], v0 = v[base + prev];
                // The poles are offsets from the origin, which sits at the start point: from (2,
                // 1) to (5, 1) the origin is (2, 1, 0) and the second pole (3, 0, 0, 1).
                const double poles[8] = {0, 0, 0, 1, u[base + j] - u0, v[base + j] - v0, 0, 1};
                const double knots[2] = {0, 1};
                const double origin[3] = {u0, v0, 0};
                const double extents[2] = {0, 1};
                face->curvelist[use] = create_pcurve(702, 1, 2, poles, knots, origin, 0, extents, 0, 0, 0, 1, 1);
                if (!face->curvelist[use]) {
                    log_error("Error in edge creation - memory exhausted\n");
                    return give_up(&block, n);
                }
                ++use;
            }
            loop += k + 1;
        }
    }

    // 3. Edges and their strings.
    std::vector<int32_t> vertex_edges(static_cast<size_t>(npts) + 1, 0);
    // Running offsets into point_edges: counts of 3, 3 and 2 give 0, 3, 6, 8. Each edge was
    // counted at both its ends, so the last offset is 2 E.
    for (int32_t p = 0; p < npts; ++p) vertex_edges[p + 1] = vertex_edges[p] + edges.edges_per_point[p];
    // Write positions that advance as edges are placed. vertex_edges itself must keep the group
    // starts for step 4.
    std::vector<int32_t> at_point(vertex_edges.begin(), vertex_edges.end() - 1);
    std::vector<int32_t> point_edges(static_cast<size_t>(vertex_edges[npts]), 0);
    for (int32_t e = 0; e < E; ++e) {
        const int32_t* met = &edge_faces[3 * static_cast<size_t>(e)];
        // Only edges returned by the lookup in step 2 collect faces. One that was never returned
        // bounds nothing and ends the conversion.
        if (met[0] == 0) {
            log_error("Edge with no faces\n");
            return give_up(&block, n);
        }
        const int32_t lo = edges.lo_point[e], hi = edges.hi_point[e];
        const int32_t vertices[2] = {first_vertex + lo, first_vertex + hi};
        // met supplies the face count and the slots behind it, so a border edge of an open mesh is
        // made with one face. The string runs from lo to hi to agree with the vertex pair and with
        // the directions stored in the faces.
        if (put_block_object(block, n, F + e, GCO_EDGE, create_edge(2200, first_curve + e, met[0], met + 1, vertices)) !=
                0 ||
            put_block_line(block, n, first_curve + e, solid->points[lo], solid->points[hi]) != 0) {
            log_error("Error in edge creation - memory exhausted\n");
            return give_up(&block, n);
        }
        // Edges are taken in ascending slot order, so the list of each point comes out ascending
        // too.
        point_edges[at_point[lo]++] = F + e;
        point_edges[at_point[hi]++] = F + e;
    }

    // 4. Vertices.
    for (int32_t p = 0; p < npts; ++p) {
        // A point that ends no edge is passed with a count of 0 and still takes its slot, as the
        // fill count in step 6 expects.
        if (put_block_vertex(block, n, first_vertex + p, solid->points[p], edges.edges_per_point[p],
                             point_edges.data() + vertex_edges[p]) != 0) {
            log_error("Error in vertex creation - memory exhausted\n");
            return give_up(&block, n);
        }
    }

    // 5. Shells and the solid.
    int32_t nshells = 0;
    std::vector<int32_t> shell_faces, shell_counts;
    // Needs the finished faces and edge_faces, because the walk goes from a face through its
    // edgeptr to the neighbours recorded for each edge.
    if (sort_facet_faces_into_shells(*slot, block, F, 2, nfac, edge_faces, &nshells, &shell_faces, &shell_counts) !=
        0)
        return give_up(&block, n);
    // With a single shell the breadth-first order separates nothing, and the slots are rewritten
    // in facet order: 2, 4, 6 and so on.
    if (nshells == 1)
        for (int32_t i = 0; i < nfac; ++i) shell_faces[i] = 2 * i + 2;
    // Slot 0 is filled last because its shell lists are known only now. edges.mismatch tells the
    // solid whether some half-edge was left without a partner.
    if (put_block_object(block, n, 0, GCO_BREP,
                         create_bsolid(2400, edges.mismatch, nshells, shell_counts.data(), shell_faces.data())) != 0) {
        log_error("Error in solid creation - memory exhausted\n");
        return give_up(&block, n);
    }

    // 6. Every slot filled.
    int32_t filled = 0;
    for (int32_t id = 0; id < n; ++id)
        if (block[id].entity) ++filled;
    // The outputs are set only after this test, so the caller does not receive an array with an
    // empty slot.
    if (filled != n) {
        log_error("Error in entity count\n");
        return give_up(&block, n);
    }
    *entities = block;
    *count = n;
    return 0;
}

}  // namespace

int convert_fsol_to_brep(const gco_data* slot, gco_data** entities, int32_t* count) {
    // Cleared before any test, so a failure return leaves a null array and a count of 0.
    if (entities) *entities = nullptr;
    if (count) *count = 0;
    if (!slot || !entities || !count || !slot->header || slot->header->entity_type != GCO_FSOL || !slot->entity) {
        log_error("Error - convert_fsol_to_brep needs a facetted solid\n");
        return -1;
    }
    // The loops of the edge form close on their first point: a copy without
    // the repeats is converted, the solid itself stays as it is.
    if (fsol_closing_repeats(static_cast<const fsol*>(slot->entity)) > 0) {
        fsol* source = static_cast<fsol*>(slot->entity);
        fsol* copy = copy_fsol(&source);
        if (!copy) {
            log_error("Error - facetted solid %d cannot be copied for its conversion\n", slot->he_id);
            return -1;
        }
        // A loop stored as 0 1 2 0 would give a closing half-edge from 0 to 0, which
        // sort_facet_half_edges refuses.
        drop_fsol_closing_repeats(copy);
        // A shallow slot: header and he_id are those of the source and only the entity is
        // replaced, so the new array still takes its header data from the original solid.
        gco_data plain = *slot;
        plain.entity = copy;
        const int status = convert_fsol_loops(&plain, entities, count);
        // The copy is released whatever the outcome. plain is a local slot and owns nothing.
        free_fsol(&copy);
        return status;
    }
    return convert_fsol_loops(slot, entities, count);
}
