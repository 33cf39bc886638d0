// Part analysis (see the header): the solid steps, the face checks, the
// per-solid and part reports, and the pcurve hook check.
#include "postread/part_analysis.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/entity_deletion.h"
#include "facet/degenerate_surfaces.h"
#include "repair/face_boundary_measure.h"
#include "repair/face_checks.h"
#include "repair/face_loop_checks.h"
#include "repair/solid_tolerances.h"

namespace {

// Walks the solids of a block, turns values held in attribute rows and the results of topology
// checks into log messages, and counts the findings per solid and for the part. analyse_part
// drives it: it prepares the edges, calls solid() for each chosen solid, then part_report() and
// pcurve_check(). solid() clears solid_, has face() and its helpers fill it, and ends in
// solid_report(), which prints it and adds it to part_. The order matters, since part_report()
// prints just what the earlier solid_report() calls have added up. Findings go to the log and the
// counters, not to the return value, which is 0 throughout.
constexpr int kFaceEdgeAnglesAttr = 5020;
constexpr int kFaceSliverWidthAttr = 5025;
// One value per edge use of the face, in the order of edgeptr, as in the edge angle row. The other
// face rows have a fixed layout that face() reads by index.
constexpr int kFaceEdgeEdgeWidthAttr = 5026;
constexpr int kFaceSelfIntersectAttr = 5030;
constexpr int kFaceMinWidthAttr = 5035;
constexpr int kFaceSplitDomainsAttr = 5040;

// Findings of one solid or of the whole part. The four buckets of a group split its total by size,
// so they add up to angles, slivers or small_edges; each place that raises one of these totals
// must raise one bucket with it.
struct counts {
    int edge_gaps = 0, vertex_gaps = 0;
    int angles = 0, angle_buckets[4] = {0, 0, 0, 0};
    int slivers = 0, sliver_buckets[4] = {0, 0, 0, 0};
    int pinched = 0, self_intersecting = 0, spikes = 0;
    int small_edges = 0, edge_buckets[4] = {0, 0, 0, 0};
    int connectivity = 0, double_edges = 0, oriented = 0;

    // Decides whether the size section of a report is printed. Gaps, double edges and orientation
    // are left out because the reports treat them in sections with conditions of their own.
    int size_total() const {
        return small_edges + slivers + pinched + self_intersecting + spikes + connectivity + angles;
    }
    // A counter added to the struct must be added here too, or its part total stays zero however
    // many solids report it.
    void add(const counts& o) {
        edge_gaps += o.edge_gaps;
        vertex_gaps += o.vertex_gaps;
        angles += o.angles;
        slivers += o.slivers;
        pinched += o.pinched;
        self_intersecting += o.self_intersecting;
        spikes += o.spikes;
        small_edges += o.small_edges;
        connectivity += o.connectivity;
        double_edges += o.double_edges;
        oriented += o.oriented;
        for (int k = 0; k < 4; ++k) {
            angle_buckets[k] += o.angle_buckets[k];
            sliver_buckets[k] += o.sliver_buckets[k];
            edge_buckets[k] += o.edge_buckets[k];
        }
    }
};

// missing means the entity has no row of that key, which callers pass over in silence; failed
// means the row was found but could not be read, which most callers log as #AMSG01.
enum class read_result { missing, ok, failed };

class analysis {
public:
    // w is the tolerance that the limits are scaled from. z_ is the width below which two edges
    // count as touching: with w = 0.1 it is 0.000001.
    analysis(gco_block* block, double w) : block_(block), w_(w), z_(0.00001 * w) {}

    void solid(int32_t s);
    void part_report();
    void pcurve_check();

private:
    gco_data* slots() { return block_->gco_data; }
    // Gives 0 for an id outside the block and for a slot without a header or object, so callers
    // can pass ids taken from entity data without testing them first. A removed entity, whose
    // he_id is -999, also gives 0.
    int32_t type(int32_t id) const {
        if (id < 0 || id >= block_->num_ents) return 0;
        const gco_data& slot = block_->gco_data[id];
        return slot.he_id >= 0 && slot.header != nullptr && slot.entity != nullptr ? slot.header->entity_type : 0;
    }
    // The cast is unchecked, so T must be the struct that belongs to type number t. The result is
    // null when the slot holds anything else.
    template <class T>
    T* object(int32_t id, int32_t t) {
        return type(id) == t ? static_cast<T*>(block_->gco_data[id].entity) : nullptr;
    }
    // The doubles of the entity's attribute row of the key, at most n of them.
    read_result read(int32_t id, int key, int n, std::vector<double>& values) {
        int index = -1;
        if (find_attribute_by_key(slots(), id, key, &index) != 0) return read_result::missing;
        // At least one element is allocated, so that data() is a usable address even when n is 0,
        // as for a face without edges.
        values.assign(n > 0 ? n : 1, 0.0);
        int count = n;
        if (get_attribute_doubles(slots(), id, index, &count, values.data()) != 0) return read_result::failed;
        // count goes in as the capacity n and is then taken as the number of values delivered. The
        // vector may therefore end up shorter than n, and callers that index further in test its
        // size first.
        values.resize(count);
        return read_result::ok;
    }
    read_result read_int(int32_t id, int key, int32_t* value) {
        int index = -1;
        if (find_attribute_by_key(slots(), id, key, &index) != 0) return read_result::missing;
        int count = 1;
        // Exactly one value is expected; a row that delivers another count is treated as failed.
        return get_int_attribute_values(slots(), id, index, &count, value) == 0 && count == 1 ? read_result::ok
                                                                                              : read_result::failed;
    }
    // The pointer leads into the vertex object itself, so it must not be kept beyond a call that
    // may replace or delete the vertex.
    const double* vertex_position(int32_t v) {
        const auto* vertex = object<gco_vertex>(v, GCO_VERTEX);
        return vertex != nullptr ? vertex->org : nullptr;
    }

    void face(int32_t f);
    void edge_gaps(int32_t f, int32_t e, const gco_edge* edge);
    void classify(int32_t e, const gco_edge* edge);
    void solid_report(int32_t s, const gco_brep* solid);
    void bucket_lines(const char* what, const int* buckets, int total, const double* limits, const char* all_form,
                      const char* some_form, const char* all_range, const char* some_range);
    // Index of the first limit above the value, or 3 when there is none. A value equal to a limit
    // falls in the next bucket: with limits 0.005, 0.05 and 0.5, the value 0.05 goes to bucket 2
    // and 0.7 to bucket 3.
    int bucket(double value, const double* limits) const {
        for (int k = 0; k < 3; ++k)
            if (value < limits[k]) return k;
        return 3;
    }

    gco_block* block_;
    double w_, z_;
    // solid_ is cleared at the start of each solid; part_ keeps growing for the life of the
    // object.
    counts solid_, part_;
    // rebuildable_ counts a subset of bodies_with_errors_: the bodies for which check_brep_solid
    // returned -1.
    int bodies_with_errors_ = 0, rebuildable_ = 0;
};

// Compares the stored tolerances of edge e and its end vertices with w_. The caller passes an edge
// only from the face that is first in its faceid, so an edge shared by two faces is not reported
// from both.
void analysis::edge_gaps(int32_t f, int32_t e, const gco_edge* edge) {
    std::vector<double> v;
    bool reported = false;
    bool counted = false;
    read_result r = read(e, kEdgeTolAttr, 1, v);
    if (r == read_result::failed) {
        log_info("#AMSG01 Edge %d edge tol value - ERROR\n", e);
    } else if (r == read_result::ok && v[0] > w_) {
        if (edge->nface == 1) {
            log_info("#AMSG02 Edge %d face %d edge to surface tol (gap) %f\n", e, edge->faceid[0], v[0]);
        } else {
            log_info("#AMSG02 Edge %d faces %d %d edge to surface tol (gap) %f\n", e, edge->faceid[0],
                     edge->faceid[1], v[0]);
        }
        ++solid_.edge_gaps;
        reported = counted = true;
    }
    r = read(e, kFaceEdgeTolAttr, 1, v);
    if (r == read_result::failed) {
        log_info("#AMSG01 Edge %d face edge tol value - ERROR\n", e);
    } else if (r == read_result::ok && v[0] > w_) {
        log_info("#AMSG02 Edge %d face %d to face %d edge tol (gap) %f\n", e, edge->faceid[0], edge->faceid[1], v[0]);
        if (edge->nface == 1 && !counted) ++solid_.edge_gaps;
        reported = true;
    }
    // Either of the two tolerance rows can set reported, so the edge type and end points are
    // printed once even when both exceed w_.
    if (reported) {
        classify(e, edge);
        const double* a = vertex_position(edge->vertid[0]);
        const double* b = vertex_position(edge->vertid[1]);
        if (a != nullptr && b != nullptr) {
            log_info("#AMSG02 Edge %d ends at %.3f,%.3f,%.3f :", e, a[0], a[1], a[2]);
            log_continue(" %.3f,%.3f,%.3f\n", b[0], b[1], b[2]);
        }
    }
    for (int k = 0; k < 2; ++k) {
        const int32_t vid = edge->vertid[k];
        const auto* vertex = object<gco_vertex>(vid, GCO_VERTEX);
        // A vertex is shared by several edges, so only the first edge in its list speaks for it.
        // With edgelist 12, 15, 20 the gap is read while edge 12 is handled and passed over for 15
        // and 20.
        if (vertex == nullptr || vertex->ncurves < 1 || vertex->edgelist == nullptr || vertex->edgelist[0] != e)
            continue;
        r = read(vid, kVertexTolAttr, 1, v);
        if (r == read_result::failed) {
            log_info("#AMSG01 Vertex %d edge %d face %d vertex tol value - ERROR\n", vid, e, f);
        } else if (r == read_result::ok && v[0] > w_) {
            log_info("#AMSG02 Vertex %d tolerance (gap) %f\n", vid, v[0]);
            log_info("#AMSG02 Vertex position %.3f,%.3f,%.3f\n", vertex->org[0], vertex->org[1], vertex->org[2]);
            ++solid_.vertex_gaps;
        }
    }
}

// Explains a reported edge in words from its stored type code. Codes from 101 to 999 carry two
// digits of detail, one for each face; codes from 1000 up describe an edge on a single face. An
// edge without a readable code adds no line, and neither do codes such as 2 to 99 that match no
// case.
void analysis::classify(int32_t e, const gco_edge* edge) {
    int32_t c = 0;
    if (read_int(e, kEdgeTypeAndFormAttr, &c) != read_result::ok) return;
    if (c >= 200 && c <= 999) {
        log_info("#AMSG02 Edge %d is partially parallel edge for faces\n", e);
        // Brings the partially parallel codes into the range of the parallel ones, so that the
        // tests below serve both. Code 256 becomes 156 and is then read as a = 5, b = 6.
        c -= 100;
    } else if (c >= 100 && c <= 999) {
        log_info("#AMSG02 Edge %d is parallel edge for faces\n", e);
    }
    if (c == 1) log_info("#AMSG02 Edge %d is intersecting edge for faces\n", e);
    if (c >= 101 && c <= 999) {
        // a describes the edge on the first face and b on the second; 1 to 4 stand for a surface
        // boundary and values above 4 for an isoparametric curve. Code 123 gives a = 2, b = 3, a
        // boundary curve of both faces; 153 gives a = 5, b = 3, a boundary curve of the second
        // face only; 156 is isoparametric on both.
        const int a = (c - 100) / 10, b = (c - 100) % 10;
        if (a < 5 && (b == 0 || b > 4)) {
            log_info("#AMSG02 Edge %d is surface boundary curve for face %d\n", e, edge->faceid[0]);
        } else if (a < 5) {
            log_info("#AMSG02 Edge %d is surface boundary curve for both faces\n", e);
        } else if (b >= 1 && b <= 4) {
            log_info("#AMSG02 Edge %d is surface boundary curve for face %d\n", e, edge->faceid[1]);
        } else {
            log_info("#AMSG02 Edge %d is isoparametric curve for face %d\n", e, edge->faceid[0]);
            if (b > 4) log_info("#AMSG02        and isoparametric curve for face %d\n", edge->faceid[1]);
        }
    }
    if (c == 100) log_info("#AMSG02 Edge %d is general curve for both faces\n", e);
    if (c == 1000) log_info("#AMSG02 Edge %d is general curve on a single face\n", e);
    if (c > 1000 && c < 1005) log_info("#AMSG02 Edge %d is boundary curve on a single face\n", e);
    if (c >= 1005) log_info("#AMSG02 Edge %d is isoparametric curve on a single face\n", e);
}

// Runs the numbered checks on one face and adds the findings to solid_. Most of them only judge
// rows that are already stored, so a check whose row is missing adds nothing and prints nothing.
void analysis::face(int32_t f) {
    const auto* face = object<gco_face>(f, GCO_FACE);
    if (face == nullptr) return;
    int64_t total = 0;
    // The edge uses of all domains lie one after another in edgeptr, so the counts must be sound
    // before their sum can serve as its length. A face with a negative count or a missing array is
    // left without any check.
    if (face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) return;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return;
        // Summed in 64 bits, since the 32-bit counts of several domains could overflow a 32-bit
        // sum.
        total += face->nedges[d];
    }
    if (total > 0 && face->edgeptr == nullptr) return;
    const int32_t uses = static_cast<int32_t>(total);

    // 1. Edges, each once (from its first face).
    for (int32_t k = 0; k < uses; ++k) {
        const int32_t e = face->edgeptr[k];
        const auto* edge = e > 0 ? object<gco_edge>(e, GCO_EDGE) : nullptr;
        if (edge != nullptr && edge->faceid[0] == f) edge_gaps(f, e, edge);
    }
    std::vector<double> v;
    // 2. Angles: a row with another count than the face has entries (left
    // from before its loops changed) is computed again and stored back.
    int angle_row = -1, stored = 0;
    // Only a row that exists is refreshed; a face without one is not given one here. If the face
    // now has 6 edge uses and the row holds 8 values, the 6 new angles replace them before the
    // read below.
    if (find_attribute_by_key(slots(), f, kFaceEdgeAnglesAttr, &angle_row) == 0 &&
        get_attribute_value_count(slots(), f, angle_row, &stored) == 0 && stored != uses) {
        // Each entry starts as kNoCornerAngle, so a use that the calculation does not fill in
        // keeps that mark instead of an angle of zero, which would be reported as a small angle.
        std::vector<double> angles(static_cast<size_t>(uses > 0 ? uses : 1), kNoCornerAngle);
        face_edge_angle_values(block_, f, w_, angles.data());
        set_attribute_doubles(slots(), f, angle_row, uses, angles.data());
    }
    read_result r = read(f, kFaceEdgeAnglesAttr, uses, v);
    // Values and edge uses are matched by position, so a row with another count cannot be assigned
    // to edges and is reported as an error.
    if (r == read_result::failed || (r == read_result::ok && static_cast<int32_t>(v.size()) != uses)) {
        log_info("#AMSG01 Face %d edge angle values - ERROR\n", f);
    } else if (r == read_result::ok) {
        const double limits[3] = {0.005, 0.05, 0.5};
        for (int32_t k = 0; k < uses; ++k) {
            const double degrees = v[k] * 180.0 / 3.14159;
            // Written as a negated comparison so that a value that is not a number is skipped as
            // well.
            if (!(degrees < 5.0)) continue;
            const int32_t e = face->edgeptr[k];
            log_info("#AMSG03 Face %d edge %d has angle value %f degrees\n", f, e, degrees);
            const auto* edge = e > 0 ? object<gco_edge>(e, GCO_EDGE) : nullptr;
            const int sense = face->direction != nullptr ? face->direction[k] : 1;
            // The angle belongs to the corner where this use of the edge starts. That is the first
            // vertex when the edge runs forward and the second when it is reversed; without a
            // direction array, forward is assumed.
            const double* at = edge != nullptr ? vertex_position(edge->vertid[sense >= 1 ? 0 : 1]) : nullptr;
            if (at != nullptr) log_info("#AMSG03     at vertex position %.4f, %.4f, %.4f\n", at[0], at[1], at[2]);
            ++solid_.angles;
            ++solid_.angle_buckets[bucket(degrees, limits)];
        }
    }
    // 3. Sliver.
    r = read(f, kFaceSliverWidthAttr, 1, v);
    if (r == read_result::failed) {
        log_info("#AMSG01 Face %d sliver width value - ERROR\n", f);
    } else if (r == read_result::ok && v[0] > 0.00000001 * w_ && v[0] < 1.001 * w_) {
        log_info("#AMSG04 Face %d has sliver width value %f\n", f, v[0]);
        for (int32_t k = 0; k < uses; ++k) {
            if (face->edgeptr[k] > 0)
                print_edge_points(block_, face->edgeptr[k], face->direction ? face->direction[k] : 1, 5, 0.01 * w_,
                                  "#AMSG04         ");
        }
        // These limits must match the first three in solid_report(), which prints the ranges. With
        // w_ = 0.1 they are 0.0001, 0.001 and 0.01, so a width of 0.005 falls in bucket 2.
        const double limits[3] = {0.001 * w_, 0.01 * w_, 0.1 * w_};
        ++solid_.slivers;
        ++solid_.sliver_buckets[bucket(v[0], limits)];
    }
    // 4. Self-intersection.
    r = read(f, kFaceSelfIntersectAttr, 5, v);
    if (r == read_result::failed || (r == read_result::ok && v.size() < 5)) {
        log_info("#AMSG01 Face %d self intersect values - ERROR\n", f);
    } else if (r == read_result::ok) {
        log_info("#AMSG05 Pinched face %d has self intersect at %.4f, %.4f, %.4f\n", f, v[2], v[3], v[4]);
        ++solid_.self_intersecting;
    }
    // 5. Minimum width.
    r = read(f, kFaceMinWidthAttr, 9, v);
    // Up to nine values are read, but six are enough: the width is at index 2 and its position at
    // 3 to 5.
    if (r == read_result::failed || (r == read_result::ok && v.size() < 6)) {
        log_info("#AMSG01 Face %d minimum width values - ERROR\n", f);
    } else if (r == read_result::ok) {
        // A width below z_ means that the edges meet, so it counts as a self-intersection and not
        // as a pinch. The checks before and after this one raise the same counter, so a single
        // face can add more than one to it.
        if (v[2] < z_) {
            log_info("#AMSG05 Pinched face %d has self intersect at %.4f, %.4f, %.4f\n", f, v[3], v[4], v[5]);
            ++solid_.self_intersecting;
        } else {
            log_info("#AMSG06 Pinched face %d has minimum width %f\n", f, v[2]);
            log_info("#AMSG06                 at %.4f, %.4f, %.4f\n", v[3], v[4], v[5]);
            ++solid_.pinched;
        }
    }
    // 6. Split domains.
    r = read(f, kFaceSplitDomainsAttr, 3, v);
    if (r == read_result::failed || (r == read_result::ok && v.size() < 3)) {
        // The third value is a vertex id stored as a double. Its range is tested before the cast
        // because converting a double that does not fit into an integer is undefined.
        log_info("#AMSG01 Face %d split domain values - ERROR\n", f);
    } else if (r == read_result::ok && v[2] >= 0.0 && v[2] < block_->num_ents) {
        const double* at = vertex_position(static_cast<int32_t>(v[2]));
        if (at != nullptr) {
            log_info("#AMSG06 Split domain face %d has self intersect at %.4f, %.4f, %.4f\n", f, at[0], at[1], at[2]);
            ++solid_.self_intersecting;
        }
    }
    // 7. Spikes.
    r = read(f, kFaceEdgeEdgeWidthAttr, uses, v);
    if (r == read_result::failed) {
        log_info("#AMSG01 Face %d edge-edge width values - ERROR\n", f);
    } else if (r == read_result::ok) {
        // A vector of its own for the edge length, because read() overwrites its target and v
        // still holds the widths for the rest of the loop.
        std::vector<double> length;
        for (int32_t k = 0; k < uses && k < static_cast<int32_t>(v.size()); ++k) {
            const int32_t e = face->edgeptr[k];
            if (e <= 0) continue;
            double x = v[k];
            // On an edge that is itself no longer than about the tolerance, a small width says
            // nothing about a spike. The width is then raised to 10 times w_, which fails the next
            // test. With w_ = 0.1, a width of 0.05 on an edge of length 0.08 becomes 1.0 and is
            // not reported; on an edge of length 3 it is.
            if (x > z_ && x < 1.01 * w_ && read(e, kEdgeCurveLengthAttr, 1, length) == read_result::ok &&
                length[0] < 1.01 * w_) {
                x = 10.0 * w_;
            }
            if (x > z_ && x < 1.01 * w_) {
                log_info("#AMSG07 Face %d edge %d spike width %f\n", f, e, x);
                print_edge_points(block_, e, face->direction ? face->direction[k] : 1, 5, 0.01 * w_,
                                  "#AMSG07         ");
                ++solid_.spikes;
            }
        }
    }
    // 8. Small edges.
    for (int32_t k = 0; k < uses; ++k) {
        const int32_t e = face->edgeptr[k];
        const auto* edge = e > 0 ? object<gco_edge>(e, GCO_EDGE) : nullptr;
        // As with the gaps, an edge between two faces is judged only from its first face, so that
        // it is not counted from both sides.
        if (edge == nullptr || edge->faceid[0] != f) continue;
        r = read(e, kEdgeCurveLengthAttr, 1, v);
        if (r == read_result::failed) {
            log_info("#AMSG01 Edge %d length value - ERROR\n", e);
        } else if (r == read_result::ok && v[0] < w_) {
            log_info("#AMSG08 Small edge %d curve %d - length %f\n", e, edge->curvid, v[0]);
            for (int j = 0; j < 2; ++j) {
                const double* at = vertex_position(edge->vertid[j]);
                if (at != nullptr) log_info("#AMSG08         %.4f, %.4f, %.4f\n", at[0], at[1], at[2]);
            }
            const double limits[3] = {0.001 * w_, 0.01 * w_, 0.1 * w_};
            ++solid_.small_edges;
            ++solid_.edge_buckets[bucket(v[0], limits)];
        }
    }
    // 9. Orientation.
    double measure = 0.0;
    // A positive measure marks a boundary that runs the wrong way round. When the measure cannot
    // be computed, the face is not counted.
    if (face_boundary_measure(slots(), block_->num_ents, f, &measure) == 0 && measure > 0.0) {
        log_info("#AMSG3  Face %d has incorrect orientation\n", f);
        ++solid_.oriented;
    }
    // 10, 11. Connectivity and double edges.
    int32_t n = 0;
    if (check_face_loop_connectivity(block_, f, 3, &n) == 0) solid_.connectivity += n;
    // n is used for both checks and cleared in between, so that the connectivity count cannot leak
    // into the double edges.
    n = 0;
    if (check_edge_adjacency(block_, f, 3, &n) == 0) {
        solid_.double_edges += n;
        if (n > 0) log_info("#AMSG4 Face %d as double edges\n", f);
    }
}

// Prints how total findings spread over the four buckets, with a shorter form when one bucket
// holds them all. total must be above 0, otherwise empty buckets would match it. The format
// strings must take their arguments in the order used here: all_form one limit, some_form a count
// and a limit, all_range two limits, some_range a count and two limits.
void analysis::bucket_lines(const char* what, const int* buckets, int total, const double* limits,
                            const char* all_form, const char* some_form, const char* all_range,
                            const char* some_range) {
    (void)what;
    if (buckets[0] == total) {
        log_info(all_form, limits[0]);
    } else if (buckets[0] > 0) {
        log_info(some_form, buckets[0], limits[0]);
    }
    for (int k = 1; k < 3; ++k) {
        if (buckets[k] == total) {
            log_info(all_range, limits[k - 1], limits[k]);
        } else if (buckets[k] > 0) {
            log_info(some_range, buckets[k], limits[k - 1], limits[k]);
        }
    }
    // When everything lies in the last bucket nothing is printed, since the heading above already
    // gives the upper limit. This line reads limits[3], so the array needs four entries, one more
    // than bucket() uses.
    if (buckets[3] > 0 && buckets[3] < total) log_info(some_range, buckets[3], limits[2], limits[3]);
}

// Prints the counts in solid_ and then adds them to the part totals. solid may be null, which
// leaves out the shell section; the counts are reported either way.
void analysis::solid_report(int32_t s, const gco_brep* solid) {
    const counts& c = solid_;
    if (c.size_total() == 0) {
        log_info("#AMSG10 Solid id %d : No entity size exceptions\n", s);
    } else {
        log_info("#AMSG1\n");
        log_info("#AMSG1 ********************************************************************\n");
        log_info("#AMSG1  Entity size exceptions for solid id %d ...\n", s);
        // The first three limits repeat those by which face() sorted the lengths and widths, and
        // the fourth is the tolerance itself. A change in one place must be made in the other, or
        // the printed ranges no longer fit the counts.
        const double lengths[4] = {0.001 * w_, 0.01 * w_, 0.1 * w_, w_};
        if (c.small_edges > 0) {
            log_info("#AMSG1\n");
            log_info("#AMSG1  %5d Small edges  (length < tolerance %f)\n", c.small_edges, w_);
            bucket_lines("edges", c.edge_buckets, c.small_edges, lengths, "#AMSG1                     (length < %f)\n",
                         "#AMSG1        %5d edges  (length < %f)\n", "#AMSG1                     (%f < length < %f)\n",
                         "#AMSG1        %5d edges  (%f < length < %f)\n");
        }
        if (c.slivers > 0) {
            log_info("#AMSG1\n");
            log_info("#AMSG1  %5d Sliver faces (width < tolerance %f)\n", c.slivers, w_);
            bucket_lines("faces", c.sliver_buckets, c.slivers, lengths, "#AMSG1                     ( width < %f)\n",
                         "#AMSG1        %5d faces  ( width < %f)\n", "#AMSG1                     (%f < width < %f)\n",
                         "#AMSG1        %5d faces  (%f < width < %f)\n");
        }
        if (c.pinched > 0) {
            log_info("#AMSG1\n");
            log_info("#AMSG1  %5d Pinched faces (gap between unconnected edge points < %f)\n", c.pinched, w_);
        }
        if (c.self_intersecting > 0) {
            log_info("#AMSG1\n");
            log_info("#AMSG1  %5d Self intersecting faces (edge intersections not at vertices )\n",
                     c.self_intersecting);
        }
        if (c.spikes > 0) {
            log_info("#AMSG1\n");
            log_info("#AMSG1  %5d Face spikes (max gap between adjacent face edges < %f)\n", c.spikes, w_);
        }
        if (c.connectivity > 0) {
            log_info("#AMSG1\n");
            log_info("#AMSG1  %5d Edge topological connectivity errors\n", c.connectivity);
        }
        if (c.angles > 0) {
            log_info("#AMSG1\n");
            log_info("#AMSG1  %5d Small angles ( angle < %f degrees)\n", c.angles, 5.0);
            // The same pairing as for the lengths: the first three are the limits used for angles
            // in face(), and the last is its threshold of 5 degrees.
            const double degrees[4] = {0.005, 0.05, 0.5, 5.0};
            bucket_lines("angles", c.angle_buckets, c.angles, degrees,
                         "#AMSG1                     ( angle < %f degrees)\n",
                         "#AMSG1        %5d angles ( angle < %f degrees)\n",
                         "#AMSG1                     (%f < angle < %f degrees)\n",
                         "#AMSG1        %5d angles (%f < angle < %f degrees)\n");
        }
        log_info("#AMSG1\n");
        log_info("#AMSG1 *****************************************************************");
        log_continue("*****\n#AMSG1\n");
    }
    if (c.edge_gaps == 0 && c.vertex_gaps == 0) {
        log_info("#AMSG12 Solid id %d : No body tolerance (gap) size exceptions\n", s);
    } else {
        log_info("#AMSG12\n");
        log_info("#AMSG12 *******************************************************************\n");
        log_info("#AMSG12 Body tolerance (gap) exceptions for solid id %d ...\n", s);
        log_info("#AMSG12\n");
        if (c.edge_gaps > 0) {
            log_info("#AMSG12 %5d edge gaps > tolerance (%f) were found\n", c.edge_gaps, w_);
            log_info("#AMSG12\n");
        }
        if (c.vertex_gaps > 0) {
            log_info("#AMSG12 %5d vertex gaps > tolerance (%f) were found\n", c.vertex_gaps, w_);
            log_info("#AMSG12\n");
        }
        log_info("#AMSG12 ****************************************************************");
        log_continue("*****\n#AMSG12\n");
    }
    if (c.double_edges > 0) {
        log_info("#AMSG53\n");
        log_info("#AMSG53 *******************************************************************\n");
        log_info("#AMSG53\n");
        log_info("#AMSG53  Solid id %d : This solid has %d face double edge conditions\n", s, c.double_edges);
    }
    if (c.oriented > 0) {
        log_info("#AMSG13\n");
        log_info("#AMSG13 *******************************************************************\n");
        log_info("#AMSG13\n");
        if (c.oriented == 1) {
            log_info("#AMSG13  Solid id %d : This solid has 1 incorrectly oriented face\n", s);
        } else {
            log_info("#AMSG13  Solid id %d : This solid has %d incorrectly oriented faces\n", s, c.oriented);
        }
        log_info("#AMSG13\n");
        log_info("#AMSG13 *******************************************************************\n");
    }
    if (solid != nullptr && solid->nshells > 1) {
        log_info("#AMSG14\n");
        log_info("#AMSG14 Solid id %d : This solid has multiple shells or voids\n", s);
        for (int32_t k = 1; k < solid->nshells; ++k) {
            int32_t direction = 0;
            // The loop starts at the second shell, and messages count shells from 1, so index k =
            // 1 is printed as shell 2. A shell whose check fails is passed over.
            if (check_shell_orientation(block_, s, k, &direction) == 0 && direction > 0)
                log_info("#AMSG14 Solid id %d : shell %d MAY point outwards (based on simple check)\n", s, k + 1);
        }
        log_info("#AMSG14\n");
    }
    // The only place where the part totals grow, so each solid must pass through here exactly
    // once; a second call would count its findings twice.
    part_.add(c);
}

// Examines the solid in slot s. The caller must have checked that the slot has a header and an
// object, as the slot is used here without a test.
void analysis::solid(int32_t s) {
    solid_ = counts{};
    const int status = check_brep_solid(block_, s);
    auto* brep = static_cast<gco_brep*>(block_->gco_data[s].entity);
    if (status != 0) {
        // A body with a topology error is counted for the part report and its faces are not
        // visited, because their lists cannot be relied on.
        ++bodies_with_errors_;
        if (status == -1) ++rebuildable_;
        solid_report(s, nullptr);
        return;
    }
    // A failure is logged but does not end the analysis; the faces are still judged by the rows
    // they have.
    if (check_viewer_tols(block_, s, w_, w_, w_) != 0) log_error("Error in analysis for solid id %d\n", s);
    // The object is fetched from the slot again, so that the code below works on what the slot
    // holds after the tolerance check.
    brep = static_cast<gco_brep*>(block_->gco_data[s].entity);
    int64_t total = 0;
    // Tests the shell counts and arrays before their sum is used as the length of faceid. An
    // inconsistent solid gets a report without face findings and is not deleted, since its total
    // says nothing about whether it is empty.
    bool consistent = brep->nshells >= 0 && (brep->nshells == 0 || brep->nfaces != nullptr);
    for (int32_t k = 0; consistent && k < brep->nshells; ++k) {
        if (brep->nfaces[k] < 0) consistent = false;
        total += brep->nfaces[k];
    }
    if (consistent && total > 0 && brep->faceid == nullptr) consistent = false;
    if (consistent) {
        // The face ids are copied first, so the loop does not depend on the solid's own array
        // staying in place while the checks run.
        const std::vector<int32_t> faces(brep->faceid, brep->faceid + total);
        for (int32_t f : faces) face(f);
    }
    if (consistent && total == 0) {
        log_debug("Analysis: solid %d has no faces - deleted\n", s);
        // Reported before the deletion and without the object. The return that follows keeps brep
        // from being used once its entity is gone.
        solid_report(s, nullptr);
        delete_gco_entity(block_->gco_data, s);
        return;
    }
    solid_report(s, brep);
}

// Prints the totals of the solids analysed so far; with no findings it prints nothing. Each
// section looks at the ones before it to decide whether it needs its own opening row of stars, as
// a preceding section has already closed with one.
void analysis::part_report() {
    const counts& c = part_;
    const int size = c.size_total();
    if (size > 0) {
        log_info("#AMSG2\n");
        log_info("#AMSG2 **********************************************************");
        log_continue("*******\n");
        log_info("#AMSG2 Entity size exceptions for complete part  ...\n");
        // Serves the lines that take a count and a limit. Self-intersections and connectivity
        // errors are printed separately because their texts have no limit.
        auto line = [&](int n, const char* text, double value) {
            if (n <= 0) return;
            log_info("#AMSG2\n");
            log_info(text, n, value);
        };
        line(c.small_edges, "#AMSG2 %5d Small edges  (length < %f)\n", w_);
        line(c.slivers, "#AMSG2 %5d Sliver faces (width < %f)\n", w_);
        line(c.pinched, "#AMSG2 %5d Pinched faces (gap between unconnected edge points < %f)\n", w_);
        if (c.self_intersecting > 0) {
            log_info("#AMSG2\n");
            log_info("#AMSG2 %5d Self intersecting faces (edge intersections not at vertices )\n", c.self_intersecting);
        }
        line(c.spikes, "#AMSG2 %5d Face spikes (max gap between adjacent face edges < %f)\n", w_);
        if (c.connectivity > 0) {
            log_info("#AMSG2\n");
            log_info("#AMSG2  %5d Edge topological connectivity errors\n", c.connectivity);
        }
        line(c.angles, "#AMSG2 %5d Small angles (angle between adjacent edges of face < %f)\n", 5.0);
        log_info("#AMSG2 **********************************************************");
        log_continue("*******\n#AMSG2\n");
    }
    const int gaps = c.edge_gaps + c.vertex_gaps;
    if (gaps > 0) {
        log_info("#AMSG22\n");
        if (size == 0) log_info("#AMSG22 *******************************************************************\n");
        log_info("#AMSG22 Body tolerance (gap) exceptions for complete part...\n");
        log_info("#AMSG22\n");
        if (c.edge_gaps > 0) {
            log_info("#AMSG22 %5d edge gaps > tolerance (%f) were found\n", c.edge_gaps, w_);
            log_info("#AMSG22\n");
        }
        if (c.vertex_gaps > 0) {
            log_info("#AMSG22 %5d vertex gaps > tolerance (%f) were found\n", c.vertex_gaps, w_);
            log_info("#AMSG22\n");
        }
        log_info("#AMSG22 ****************************************************************");
        log_continue("*****\n#AMSG22\n");
    }
    if (c.oriented > 0) {
        log_info("#AMSG23\n");
        if (size == 0 && gaps == 0) {
            log_info("#AMSG23 *******************************************************************\n");
            log_info("#AMSG23\n");
        }
        if (c.oriented == 1) {
            log_info("#AMSG23 There was 1 incorrectly oriented face boundary in the complete part\n");
        } else {
            log_info("#AMSG23 There were %d incorrectly oriented face boundaries in the complete part\n", c.oriented);
        }
        log_info("#AMSG23\n");
        log_info("#AMSG23 *******************************************************************\n");
        log_info("#AMSG23\n");
    }
    if (bodies_with_errors_ > 0) {
        log_info("#AMSG24\n");
        if (size == 0 && gaps == 0 && c.oriented == 0) {
            log_info("#AMSG24 *******************************************************************\n");
            log_info("#AMSG24\n");
        }
        // rebuildable_ cannot exceed bodies_with_errors_, so with a single faulty body it is 0 or
        // 1 and the singular text fits.
        if (bodies_with_errors_ > 1) {
            log_info("#AMSG24 %5d Bodies had topology errors\n", bodies_with_errors_);
            if (rebuildable_ == 1) {
                log_info("#AMSG24       Of these 1 body may be reconstructable from its faces\n");
            } else if (rebuildable_ > 1) {
                log_info("#AMSG24       Of these %d bodies may be reconstructable from their faces\n", rebuildable_);
            }
        } else {
            log_info("#AMSG24     1 Body had topology errors\n");
            if (rebuildable_ > 0) log_info("#AMSG24       The body may be reconstructable from its faces\n");
        }
        log_info("#AMSG24\n");
        log_info("#AMSG24 *******************************************************************\n");
    }
}

// Looks for curves whose control polygon turns back on itself next to either end. It covers the
// pcurves of the whole block, whether or not a solid uses them.
void analysis::pcurve_check() {
    for (int32_t id = 0; id < block_->num_ents; ++id) {
        const auto* curve = object<gco_pcurve>(id, GCO_PCURVE);
        if (curve == nullptr || curve->points == nullptr) continue;
        const int n = curve->npoints;
        // Only curves of degree 3 or more with more than degree + 1 points are tested: a cubic
        // with 4 points is skipped, one with 5 is examined. At least 5 points therefore remain, so
        // the two tested positions differ and both have neighbours on either side.
        if (n <= 3 || curve->degree <= 2 || curve->degree + 1 >= n) continue;
        for (int at : {1, n - 2}) {
            const double* P = curve->points;
            double in[3], out[3];
            for (int c = 0; c < 3; ++c) {
                // Points are stored four values apart, of which the first three are the position.
                // The origin cancels out in the differences and is added only for the printed
                // location.
                in[c] = P[4 * at + c] - P[4 * (at - 1) + c];
                out[c] = P[4 * (at + 1) + c] - P[4 * at + c];
            }
            // A negative dot product means a turn of more than 90 degrees. For points (0,0,0),
            // (1,0,0) and (0.5,0,0) the steps are 1 and -0.5 along x, the product is -0.5, and a
            // hook is reported.
            if (in[0] * out[0] + in[1] * out[1] + in[2] * out[2] < 0.0) {
                log_info("#AMSG09 Pcurve %d has hooked end \n", id);
                log_info("#AMSG09 location around %.4f %.4f %.4f\n", curve->origin[0] + P[4 * at],
                         curve->origin[1] + P[4 * at + 1], curve->origin[2] + P[4 * at + 2]);
            }
        }
    }
}

}  // namespace

// Analyses one solid, or all of them when solid_id is negative. The result is 0 in each case, also
// for a null block, so a caller learns of findings and errors from the log alone.
int analyse_part(gco_block* block, double tolerance, int32_t solid_id) {
    if (block == nullptr || block->gco_data == nullptr) return 0;
    // Runs before any solid is examined, so that the checks see the edges as they are after
    // splitting. A failure is logged and the analysis goes on.
    if (split_all_degenerate_edges(block) != 0) log_error("Error in preparation of data for analysis\n");
    const double scale = run_unit_scale();
    if (std::fabs(scale - 25.4) <= 0.001) {
        log_info("#AMSG99 Part units are in inches\n");
    } else if (std::fabs(scale - 1.0) <= 0.001) {
        log_info("#AMSG99 Part units are in mms\n");
    } else {
        log_info("#AMSG99 Part unit factor is %f\n", scale);
    }
    analysis a(block, tolerance);
    for (int32_t id = 0; id < block->num_ents; ++id) {
        // With a single solid chosen, the part report covers that solid only, while the pcurve
        // check still runs over the whole block.
        if (solid_id >= 0 && id != solid_id) continue;
        // The slot is looked up anew for each id because solid() may delete the entity it was
        // given; the test that follows passes over empty slots.
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || slot.header == nullptr || slot.entity == nullptr) continue;
        const int type = slot.header->entity_type;
        // Both types are handled by solid(), which reads the object of either as a gco_brep.
        if (type == GCO_BREP || type == GCO_OPEN_SOLID) a.solid(id);
    }
    a.part_report();
    a.pcurve_check();
    return 0;
}
