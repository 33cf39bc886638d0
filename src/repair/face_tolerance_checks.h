// Face checks of the tolerance analysis: corner angles, sliver and edge-edge
// widths, self-intersections, minimum width and split domains of one face,
// stored as the face attributes 5020 to 5040, and the curve hull trees the
// self-intersection and width searches walk.
#ifndef KW_REPAIR_FACE_TOLERANCE_CHECKS_H
#define KW_REPAIR_FACE_TOLERANCE_CHECKS_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gco/gco_block.h"

struct curve_hull_tree;

// Builds the hull tree of curve entity curve_id: 0 with *tree set, or -1
// (nothing left allocated).
int build_curve_hull_tree(gco_block* block, int32_t curve_id, curve_hull_tree** tree);

// Frees a tree of build_curve_hull_tree; null is allowed.
void free_curve_hull_tree(curve_hull_tree* tree);

// Runs the face checks on face_id with the tolerances a (corner angles and
// sliver faces), b (edge-edge widths) and c (self-intersection and minimum
// width); a tolerance not above 0 switches its checks off. trees holds the
// hull trees of the face's positive edge entries in entry order (tree_count
// of them), or is null when no trees could be built: then the
// self-intersection and minimum-width checks do not run. values is the
// caller's work array for the per-entry values, grown here when the face has
// more entries than it holds. The findings are added as face attributes (the
// caller deleted the old ones). 0, or -1 when a check failed.
int check_face_tolerances(gco_block* block, int32_t face_id, double a, double b, double c,
                          curve_hull_tree* const* trees, int32_t tree_count, std::vector<double>& values);

// The curve ends of edges, kept while one tolerance analysis runs: the face
// checks ask for the ends of each edge many times (each projects both
// vertices onto the curve), and nothing they ask about changes while the
// analysis runs. While a memo made on a block lives, the ends of an edge of
// its slot array (an id below its entity count) are worked out once
// (edge_curve_end_data) and kept;
// memos nest, the innermost serving. Not for use across changes of the
// edges, their curves or their vertices. The corner angles keep in it the
// feet of vertices on the curves of their edges, for the same span.
class edge_ends_memo {
public:
    explicit edge_ends_memo(const gco_block* block);
    ~edge_ends_memo();
    edge_ends_memo(const edge_ends_memo&) = delete;
    edge_ends_memo& operator=(const edge_ends_memo&) = delete;

    struct ends {
        int result;        // what edge_curve_end_data returned
        double params[2];  // the ends it gave
    };

    // The foot of a vertex on a curve and the curve's point and tangent
    // there, as the corner angles find them: each vertex is a corner of
    // every face round it, and asked about the curves of its edges there.
    struct vertex_foot {
        int result;        // 0, 1 when the foot failed, 2 when the point did
        double param;      // the foot's parameter
        double point[6];   // point and first derivative at it
    };
    // The kept foot of vertex on curve, or null when not kept yet.
    const vertex_foot* find_vertex_foot(int32_t vertex, int32_t curve) const;
    void keep_vertex_foot(int32_t vertex, int32_t curve, const vertex_foot& foot);
    gco_data* slots() const { return slots_; }

private:
    friend int memo_edge_curve_end_data(gco_data* slots, int32_t edge_id, double params[2]);
    gco_data* slots_;
    int32_t num_ents_;
    edge_ends_memo* outer_;
    int32_t base_ = 0;             // the lowest edge id asked for: index_[0] is its
    std::vector<int32_t> index_;   // per edge id from base_: position in found_ plus 1, 0 when not asked yet
    std::vector<ends> found_;
    std::unordered_map<uint64_t, vertex_foot> vertex_feet_;  // by vertex id times 2^32 plus curve id
};

// edge_curve_end_data through the innermost live memo of slots (as it is
// without one).
int memo_edge_curve_end_data(gco_data* slots, int32_t edge_id, double params[2]);

// Removes the width findings of face_id that a short edge explains (a sliver
// face keeps only its sliver width). 0.
int prune_face_width_attributes(gco_block* block, int32_t face_id, double a);

#endif
