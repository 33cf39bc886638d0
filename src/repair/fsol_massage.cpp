// Facetted-solid massage: the repeated passes, one pass, the working records
// and the snapping of moved points (see fsol_massage.h).
#include "repair/fsol_massage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_memory.h"
#include "gco/objects/facetted_solids.h"
#include "math/vector_math.h"
#include "repair/fsol_checks.h"
#include "repair/fsol_topology.h"

namespace {

// The run's scale factor s; a value that is not a positive number counts as
// the default 1000, so that no tolerance becomes zero or negative.
double massage_scale() {
    const double s = run_options.scale;
    return (std::isfinite(s) && s > 0.0) ? s : 1000.0;
}

// Normalises every stored facet normal (the massage reads them as unit
// normals; check_fsol_mesh has refused the ones too short for it).
void normalise_facet_normals(fsol* solid) {
    for (int32_t f = 0; f < solid->nfac; ++f) normalise_vector(solid->facets[f].normal);
}

// The first occurrence of point in the facet's loops: its loop's start in
// polys, the loop's count and its position j in the loop; false when absent.
bool find_in_facet(const fsol_facet& facet, int32_t point, int32_t* start, int32_t* j) {
    // The list is packed as a count followed by that many indices, loop after loop. start is the
    // offset of the count word and j counts from 0, so the point found is polys[start + 1 + j].
    const int32_t* at = facet.polys;
    if (!at) return false;
    for (int32_t l = 0; l < facet.npoly; ++l) {
        for (int32_t k = 1; k <= at[0]; ++k) {
            if (at[k] == point) {
                *start = static_cast<int32_t>(at - facet.polys);
                *j = k - 1;
                return true;
            }
        }
        at += at[0] + 1;
    }
    return false;
}

}  // namespace

// ---- Room in the fsol --------------------------------------------------------

int grow_fsol_arrays(fsol_massage& m, int64_t extra_points, int64_t extra_facets) {
    fsol* solid = m.solid;
    // Sums are formed in 64 bits and tested against INT32_MAX before narrowing. Negative extras
    // count as zero, so the arrays never shrink here.
    const int64_t want_points = static_cast<int64_t>(solid->npts) + std::max<int64_t>(extra_points, 0);
    const int64_t want_facets = static_cast<int64_t>(solid->nfac) + std::max<int64_t>(extra_facets, 0);
    if (want_points > INT32_MAX || want_facets > INT32_MAX) return -1;
    if (want_points > m.point_room) {
        auto* grown = static_cast<Avector*>(gco_realloc(solid->points, static_cast<size_t>(want_points) * sizeof(Avector)));
        if (!grown) return -1;
        // Array and room are updated together, so if the facet array then fails to grow, the
        // points are still consistent. A failed realloc leaves the old array with the solid.
        // Pointers into the points or facets must be taken again after this call.
        solid->points = grown;
        m.point_room = static_cast<int32_t>(want_points);
    }
    if (want_facets > m.facet_room) {
        auto* grown = static_cast<fsol_facet*>(
            gco_realloc(solid->facets, static_cast<size_t>(want_facets) * sizeof(fsol_facet)));
        if (!grown) return -1;
        // The bytes gained by realloc are unset, so the spare facets get an empty state before
        // anything can read them.
        for (int64_t f = m.facet_room; f < want_facets; ++f) {
            grown[f] = fsol_facet{};
            grown[f].colour = FSOL_NO_COLOUR;
        }
        solid->facets = grown;
        m.facet_room = static_cast<int32_t>(want_facets);
    }
    return 0;
}

int32_t add_triangle_facet(fsol_massage& m, const int32_t points[3], const double normal[3], int32_t state) {
    fsol* solid = m.solid;
    // Room grows by half, with a minimum of 16: 20 facets gain 16, 100 gain 50. A failure here or
    // in the allocation below returns before nfac has changed.
    if (solid->nfac >= m.facet_room && grow_fsol_arrays(m, 0, std::max<int64_t>(16, solid->nfac / 2)) != 0)
        return -1;
    auto* loop = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
    if (!loop) return -1;
    loop[0] = 3;
    for (int k = 0; k < 3; ++k) loop[1 + k] = points[k];
    const int32_t t = solid->nfac;
    fsol_facet& facet = solid->facets[t];
    facet.npoly = 1;
    // The facet takes over the allocated loop, so it must not be freed here.
    facet.polys = loop;
    for (int k = 0; k < 3; ++k) facet.normal[k] = normal[k];
    // An added facet carries on the look of the facet it was cut from: the
    // colour of the first facet of its first point.
    facet.colour = FSOL_NO_COLOUR;
    if (points[0] >= 0 && points[0] < static_cast<int32_t>(m.points.size()) && !m.points[points[0]].items.empty()) {
        const int32_t from = m.points[points[0]].items[0];
        if (from >= 0 && from < solid->nfac) facet.colour = solid->facets[from].colour;
    }
    ++solid->nfac;
    // The record mirrors the stored facet: its first point and normal give the plane, its items
    // the corners. The facet is not entered in the items of its three points here.
    massage_record record;
    copy_vector3(m.points[points[0]].xyz, record.xyz);
    copy_vector3(normal, record.vec);
    record.state = state;
    record.items.assign(points, points + 3);
    // Record t must describe facet t, so the vector is brought to that length before the push.
    if (static_cast<int32_t>(m.facets.size()) != t) m.facets.resize(static_cast<size_t>(t));
    m.facets.push_back(std::move(record));
    return t;
}

// Appends the position to the solid and a matching record with no facets in its items. position
// must not point into the solid's point array, because growth may move that array before the copy.
int32_t add_massage_point(fsol_massage& m, const double position[3]) {
    fsol* solid = m.solid;
    if (solid->npts >= m.point_room && grow_fsol_arrays(m, std::max<int64_t>(16, solid->npts / 2), 0) != 0) return -1;
    const int32_t q = solid->npts;
    copy_vector3(position, solid->points[q]);
    ++solid->npts;
    massage_record record;
    copy_vector3(position, record.xyz);
    if (static_cast<int32_t>(m.points.size()) != q) m.points.resize(static_cast<size_t>(q));
    m.points.push_back(std::move(record));
    return q;
}

// ---- Records -------------------------------------------------------------------

int init_massage_records(fsol_massage& m) {
    const fsol* solid = m.solid;
    m.points.clear();
    m.facets.clear();
    // The spare capacity keeps references to records valid while points and facets are added, up
    // to one new point per facet and twice the facets. Beyond that a push may move the records.
    m.points.reserve(static_cast<size_t>(solid->npts) + static_cast<size_t>(solid->nfac));
    m.facets.reserve(2 * static_cast<size_t>(solid->nfac));
    m.points.resize(static_cast<size_t>(solid->npts));
    m.facets.resize(static_cast<size_t>(solid->nfac));
    std::vector<int32_t> use_count(static_cast<size_t>(solid->npts), 0);
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        massage_record& r = m.facets[f];
        // In a facet record xyz and vec are a point and the normal of its plane. In a point record
        // xyz is the working position, apart from the solid's stored one until the write-back.
        copy_vector3(solid->points[facet.polys[1]], r.xyz);
        copy_vector3(facet.normal, r.vec);
        const int32_t* at = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            // All loops are joined into one list, so items.size() is the corner count of the whole
            // facet: an outer loop of 4 with a hole of 3 gives 7.
            r.items.insert(r.items.end(), at + 1, at + 1 + at[0]);
            at += at[0] + 1;
        }
        for (int32_t p : r.items) ++use_count[p];
    }
    for (int32_t p = 0; p < solid->npts; ++p) {
        massage_record& r = m.points[p];
        copy_vector3(solid->points[p], r.xyz);
        r.items.reserve(static_cast<size_t>(use_count[p]));
        if (use_count[p] == 0) log_error("Error - point usage zero - point %d\n", p);
    }
    // A point that occurs twice in a facet lists that facet twice, so the size of its items counts
    // corners, not distinct facets. items2 holds one flag per entry in the same order.
    for (int32_t f = 0; f < solid->nfac; ++f)
        for (int32_t p : m.facets[f].items) m.points[p].items.push_back(f);
    for (int32_t p = 0; p < solid->npts; ++p) m.points[p].items2.assign(m.points[p].items.size(), 0);
    return 0;
}

void free_massage_records(fsol_massage& m) {
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<massage_record>().swap(m.points);
    std::vector<massage_record>().swap(m.facets);
}

// ---- Snapping --------------------------------------------------------------------

int snap_moved_point(fsol_massage& m, int32_t point, double move2) {
    const fsol* solid = m.solid;
    massage_record& r = m.points[point];
    const double* old = solid->points[point];
    double d[3];
    // d, a and b are all taken relative to the old position in the same argument order, so a
    // positive dot product means that the move heads towards that neighbour.
    vector_between_points(r.xyz, old, d);
    for (int32_t f : r.items) {
        const fsol_facet& facet = solid->facets[f];
        int32_t start = 0, j = 0;
        if (facet.npoly < 1 || !find_in_facet(facet, point, &start, &j)) return -1;
        const int32_t* loop = facet.polys + start;
        const int32_t k = loop[0];
        // Neighbours wrap around the loop, and adding k keeps the remainder from going negative:
        // for j = 0 and k = 4 the previous position is 3, the next 1.
        const int32_t prev = loop[1 + (j + k - 1) % k], next = loop[1 + (j + 1) % k];
        double a[3], b[3];
        vector_between_points(solid->points[prev], old, a);
        vector_between_points(solid->points[next], old, b);
        // The factor applies to squares, so a move longer than about 0.949 of the edge snaps: on
        // an edge of length 1, a move of 0.95 towards the neighbour does (0.9025 > 0.9), one of
        // 0.94 does not. The point then takes the neighbour's working position. An unmoved point
        // never snaps, even on an edge of zero length.
        if (move2 > 0.9 * dot3(a, a) && dot3(d, a) > 0.0) {
            copy_vector3(m.points[prev].xyz, r.xyz);
            return -1;
        }
        if (move2 > 0.9 * dot3(b, b) && dot3(d, b) > 0.0) {
            copy_vector3(m.points[next].xyz, r.xyz);
            return -1;
        }
    }
    return 0;
}

// ---- Passes ----------------------------------------------------------------------

int fsol_needs_massage(const fsol* solid, double tolerance) {
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        // Distances are measured from the plane through the first point of the first loop, holes
        // included. They are true distances only for unit normals, which massage_fsol sets
        // beforehand.
        const double* q = solid->points[facet.polys[1]];
        const int32_t* at = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            for (int32_t j = 1; j <= at[0]; ++j) {
                double r[3];
                vector_between_points(solid->points[at[j]], q, r);
                if (std::fabs(dot3(r, facet.normal)) > tolerance) return -1;
            }
            at += at[0] + 1;
        }
    }
    return 0;
}

// Positions are corrected in the records first and reach the solid only in the write-back, so the
// old and new places can be compared. Facet planes and splits follow from the written points.
// Failed steps give warnings, not an error: the result is 1 when a point snapped onto a neighbour,
// which makes massage_fsol run another pass, and 0 otherwise.
int massage_fsol_pass(fsol* solid) {
    const double s = massage_scale();
    // For s = 1000 this lets a solid pass at 2e-7, twenty times the 1e-8 by which single points
    // are flagged below. Once a pass is needed, the points are thus held to the tighter limit.
    if (fsol_needs_massage(solid, s * 2e-10) == 0) {
        print_write_message("Facetted solid massage - no points to adjust\n");
        return 0;
    }
    fsol_massage m;
    m.solid = solid;
    m.s = s;
    m.point_room = solid->npts;
    m.facet_room = solid->nfac;
    init_massage_records(m);

    if (process_parallel_facets(m, s * 1e-11) != 0) log_warn("Warning for processing of parallel facets\n");

    // The count is fixed here, so points appended later in the pass are not visited by these
    // loops.
    const int32_t npts = solid->npts;
    for (int32_t p = 0; p < npts; ++p) m.points[p].state = 0;
    bool flagged = false;
    const double on_plane = s * 1e-11;
    for (int32_t p = 0; p < npts; ++p) {
        massage_record& r = m.points[p];
        r.items2.assign(r.items.size(), 0);
        for (size_t j = 0; j < r.items.size(); ++j) {
            const massage_record& f = m.facets[r.items[j]];
            double d[3];
            vector_between_points(r.xyz, f.xyz, d);
            if (std::fabs(dot3(d, f.vec)) > on_plane) {
                // Entry j of items2 marks that the plane of facet items[j] misses the point.
                r.items2[j] = 1;
                r.state = 1;
                flagged = true;
            }
        }
    }
    // The test at the top found a point farther off than on_plane, so this case arises only when
    // the parallel-facet step has changed the records.
    if (!flagged) {
        print_write_message("Facetted solid massage - no points to adjust\n");
        free_massage_records(m);
        return 0;
    }

    // Fix the flagged points.
    int adjusted = 0, queued = 0;
    int64_t extra_points = 0;
    for (int32_t p = 0; p < npts; ++p) {
        if (m.points[p].state != 1) continue;
        const int32_t uses = static_cast<int32_t>(m.points[p].items.size());
        if (uses == 2) {
            if (fix_point_on_two_facets(m, m.points[p].items[0], m.points[p].items[1], p) != 0)
                log_warn("Warning - n2 in fix facet points\n");
            else
                ++adjusted;
            continue;
        }
        if (uses == 3) {
            if (fix_point_on_three_facets(m, p) != 0)
                log_warn("Warning - n3 in fix facet points\n");
            else
                ++adjusted;
            continue;
        }
        // Points with other than two or three uses first try facet redefinition. The choice below
        // is made only when that fails.
        if (fix_point_by_facet_redefinition(m, p) == 0) {
            ++adjusted;
            continue;
        }
        int32_t large = 0;
        if (uses > 0) {
            // Duplicates must go, or a facet that uses the point twice would count twice. Facets
            // of 3, 4, 5, 6 and 8 corners give large = 3 and go to fix_point_on_many_facets; one
            // more of 5 corners gives 4 and leads to classify_point_planes.
            std::vector<int32_t> distinct(m.points[p].items);
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            for (int32_t f : distinct)
                if (m.facets[f].items.size() > 4) ++large;
        }
        if (uses <= 0 || large < 4) {
            if (fix_point_on_many_facets(m, p) != 0)
                log_warn("Warning - nn in fix facet points\n");
            else
                ++adjusted;
            continue;
        }
        if (classify_point_planes(m, p) != 0) {
            log_warn("Warning - n5 in fix facet points\n");
        } else if (m.points[p].state == 5) {
            // State 5 only queues the point: it is solved after the write-back and the facet
            // splits. Up to one new point per use is allowed for in the growth below.
            ++queued;
            extra_points += uses;
        }
    }

    // Write back the positions.
    bool snapped = false;
    for (int32_t p = 0; p < npts; ++p) {
        double d[3];
        vector_between_points(m.points[p].xyz, solid->points[p], d);
        // Snapping has to come before the copy, since it measures the move from the position still
        // stored in the solid. Points with lower numbers already hold their new positions there.
        if (snap_moved_point(m, p, dot3(d, d)) != 0) snapped = true;
        copy_vector3(m.points[p].xyz, solid->points[p]);
    }

    // Three-point facets take the plane through their points.
    const int32_t nfac = solid->nfac;
    for (int32_t f = 0; f < nfac; ++f) {
        if (m.facets[f].items.size() != 3) continue;
        m.facets[f].state = 3;
        // After a snap two corners of a triangle can coincide, which leaves no plane to find, so a
        // failure is then expected and not reported.
        if (redefine_three_point_facet(m, f) != 0 && !snapped) log_warn("Warning for redefinition of 3 point facet\n");
    }
    int32_t four = 0;
    for (int32_t f = 0; f < nfac; ++f) {
        // Facets in state 4 keep their stored normal for now and are left to
        // split_four_point_facet. The others take the normal from their record.
        if (m.facets[f].state == 4)
            ++four;
        else
            copy_vector3(m.facets[f].vec, solid->facets[f].normal);
    }
    // Room is made in one step, with one further facet for each facet in state 4 and each queued
    // point. A failure only warns, since add_triangle_facet and add_massage_point try to grow the
    // arrays again themselves.
    if ((four > 0 || queued > 0) && grow_fsol_arrays(m, extra_points, four + queued) != 0)
        log_warn("Warning - no memory for the facets of the facetted solid massage\n");
    for (int32_t f = 0; f < nfac; ++f) {
        if (m.facets[f].state != 4) continue;
        if (split_four_point_facet(m, f, s * 1e-11) != 0 && !snapped) {
            log_warn("Warning - n4 in fix facet points\n");
            --adjusted;
        }
    }
    if (queued > 0) {
        for (int32_t p = 0; p < npts; ++p) {
            if (m.points[p].state != 5) continue;
            if (solve_type5_point(m, p) != 0) {
                log_warn("Warning - n5 in fix facet points\n");
                --adjusted;
            }
        }
    }
    free_massage_records(m);
    if (adjusted > 0) print_write_message("Facetted solid massage - %d points adjusted\n", adjusted);
    return snapped ? 1 : 0;
}

int massage_fsol(fsol* solid) {
    // The repeats go before the check so that loop lengths count distinct corners: the loop 1,2,1
    // shrinks to two points and is then refused. The cyclic neighbour search in snap_moved_point
    // also relies on it.
    if (solid) drop_fsol_closing_repeats(solid);
    if (!solid || check_fsol_mesh(solid, solid->npts) != 0) {
        log_error("Facetted solid massage - solid not massaged\n");
        return -3;
    }
    // This must follow the check, which has refused normals too short to normalise.
    normalise_facet_normals(solid);
    const double s = massage_scale();
    int rc = check_fsol_topology(solid, s * 5e-8);
    // A clean topology result of 0 becomes 1 so that the loop is entered. A negative result skips
    // it and is returned as it is.
    if (rc == 0) rc = 1;
    // A pass returning 1 is repeated, up to four passes in all, so a final 1 means that points
    // still snapped in the last one. The topology is checked again after each pass with a
    // tolerance five times smaller than at the start, 1e-5 against 5e-5 for s = 1000. A failure
    // there ends with -1, and the changes already made to the solid are not undone here.
    for (int pass = 0; pass < 4 && rc > 0; ++pass) {
        rc = massage_fsol_pass(solid);
        if (rc >= 0 && check_fsol_topology(solid, s * 1e-8) != 0) rc = -1;
    }
    return rc;
}
