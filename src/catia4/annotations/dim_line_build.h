// Plane geometry of the dimension line components of a V4 annotation: the
// main component of the dimension line (straight or an arc), a secondary
// component at one of its ends, and the first and second segment of a
// leader, from the points of the geometry record (sub-record 163) and the
// parameters of dim_line_params.h. Coordinates are the annotation's own 2D
// ones; angles radians.
//
// Sub-record 163 as read here:
//   OFFSET  SIZE  DESCRIPTION
//   1       1     side (1 or 2): the end a first overrun, a secondary
//                 component or a reversed leader angle applies to
//   2       1     plot kind: 1 linear, 2 circular (4 counts as 1)
//   4       1     2 when a leader segment count is present
//   5       1     secondary count (lowest bit cleared); chamfers: leader count
//   8, 16         point 1 (x, y); 24, 32 point 2; 40, 48 arc centre
//   42 / 58 1     leader segment count (linear / circular) when byte 4 is 2
//   69      1     chamfer: 2 when byte 5 holds a leader segment count
// The measured angle of an angular annotation is the double at 8 of
// sub-record 164.
#ifndef KW_CATIA4_ANNOTATIONS_DIM_LINE_BUILD_H
#define KW_CATIA4_ANNOTATIONS_DIM_LINE_BUILD_H

#include <cstdint>
#include <vector>

#include "catia4/annotations/dim_line_params.h"

// Component kinds; 5 (underscore of a text leader) and 6 (foreshortened
// segment) are named by the callers.
constexpr int KW_DIM_MAIN_COMPONENT = 1;
constexpr int KW_DIM_SECONDARY_COMPONENT = 2;
constexpr int KW_LEADER_MAIN_COMPONENT = 3;
constexpr int KW_LEADER_SECONDARY_COMPONENT = 4;
// Status of a rule whose geometry has no direction (coincident points, an arc
// of zero radius or a chord longer than its diameter).
constexpr int KW_DIM_LINE_DEGENERATE = -3;
// Status of a component asked again while it is being read (its parameters
// lead back to it through the value text's attachment points).
constexpr int KW_DIM_LINE_CYCLE = -5;

struct dim_line_component {
    int32_t kind = 0;          // KW_DIM_MAIN_COMPONENT ...
    int32_t plot_type = 0;     // 1 linear, 2 circular
    double points[6] = {};     // point 1, point 2, centre (0, 0 unless a circular main component)
    double thickness = 0.0;
    int32_t colour = 0;
    int32_t texture = 0;
};

// The component's name as the debug output gives it.
const char* dim_line_component_name(int kind);

// P + length Rot(alpha) dir.
void step_rotated(const double P[2], double length, double alpha, const double dir[2], double out[2]);

// What the rules take of the annotation.
struct DimLineGeometry {
    int32_t type = 0, sub = 0;
    bool ansi = false;
    int32_t side = 1;
    int32_t owner_kind = 0;       // 0 unless chained
    double measured = 0.0;        // measured angle (angular annotations)
    int32_t n_sec = 0;
    double P1[2] = {}, P2[2] = {}, Cc[2] = {};
    // The own main component (index 101) for the leader rules of a chained
    // annotation: 0 or the reader's status.
    int (*own_main)(int32_t d, double P[2], double Q[2]) = nullptr;
    int32_t d = 0;
};

// The rules; each writes point 1, point 2 (and the centre) of `out`.
int dim_main_line_rule(const DimLineGeometry& g, double a, double b, double out[6]);
int dim_main_arc_rule(const DimLineGeometry& g, double a, double b, double out[6]);
int dim_secondary_rule(const DimLineGeometry& g, const dim_line_params& q, double out[6]);
int dim_secondary_arc_rule(const DimLineGeometry& g, const dim_line_params& q, double out[6]);
int dim_leader_rule(const DimLineGeometry& g, double length, double alpha, double out[6]);
int dim_leader_arc_rule(const DimLineGeometry& g, double length, double alpha, double out[6]);
int dim_second_segment_rule(const DimLineGeometry& g, const dim_line_params& q, double l1, double l2, double out[6]);
int dim_second_segment_arc_rule(const DimLineGeometry& g, const dim_line_params& q, double l1, double l2,
                                double out[6]);

// Component `index` (from 1; above 100: index - 100 without the chain shift)
// of the annotation at d. 0; -2 value record, -4 geometry record, -5
// (KW_DIM_LINE_CYCLE) asked again while being read, -6 index
// out of range, -7 type, -8 unsupported type, -9 standard; parameters minus
// 10, main line minus 20, main arc minus 30, secondary minus 40, secondary
// on arc minus 50, leader minus 60, leader from arc minus 70, second segment
// minus 80, second segment on arc minus 90, owner kind minus 100. A type-15
// annotation gives 0 and leaves the component as it was.
int read_dim_line_component(int32_t d, int index, dim_line_component* component);

// A damaged annotation whose dimension line asks for its own text extent
// (the text angle reads the line again) is refused at the second request
// (KW_DIM_LINE_CYCLE, KW_DIM_ATTACH_CYCLE), but every request for it starts
// the whole round again: each text element and each reader of the
// annotation would pay for it. So the answer of an outermost read (no line
// component and no attachment points being read) that met a refusal is
// kept, per annotation, component, model generation, data-record context,
// standard override, units and point association option, and given again
// at once (a kept line component is said at debug level). The answers of
// an earlier model are dropped when one of another model is kept.
//
// The reads in progress: line components (dim_line_build.cpp) and
// attachment points (annot_attach_point.cpp).
int dim_line_reads_in_progress();
int dim_attach_reads_in_progress();
// Counts a refusal of a read asked again while it is in progress.
void note_dim_read_refusal();
// The refusals counted so far: a read that sees the count grow met one.
uint64_t dim_read_refusals();
// The key of an outermost read of (d, index) in the current state.
struct DamagedReadKey {
    int32_t d = -1;
    int index = 0;
    uint64_t generation = 0;
    const unsigned char* context = nullptr;
    int64_t context_bytes = 0;
    bool overridden = false;
    int32_t standard = 0;
    double units = 0.0;
    int32_t pt_assoc = 0;
    bool operator==(const DamagedReadKey& o) const;
};
DamagedReadKey damaged_read_key(int32_t d, int index);

// The kept answers of outermost reads that met a refusal, by their key: the
// status and what the read gave (Answer). Keeping an answer of another model
// generation first drops those of the earlier one.
template <typename Answer>
class DamagedReadAnswers {
public:
    // The answer kept under key (its status in *status), or null.
    const Answer* find(const DamagedReadKey& key, int* status) const {
        for (const Row& r : rows_)
            if (r.key == key) {
                *status = r.status;
                return &r.answer;
            }
        return nullptr;
    }
    void keep(const DamagedReadKey& key, int status, const Answer& answer) {
        if (!rows_.empty() && rows_.front().key.generation != key.generation) rows_.clear();
        rows_.push_back({key, status, answer});
    }

private:
    struct Row {
        DamagedReadKey key;
        int status;
        Answer answer;
    };
    std::vector<Row> rows_;
};

// The line a dimension text stands on: component `component` of
// read_dim_line_component as plot kind (1 straight, 2 arc) and points
// (start, end, arc centre). Its status.
int get_reference_line(int32_t d, int component, int32_t* plot_kind, double points[6]);

#endif
