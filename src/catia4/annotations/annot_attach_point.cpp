// The chain attachment reader: the points a dimension line component of an
// annotation hangs on, from the component reader (read_dim_line_component),
// with the main component of a chain member joined to the member before it.
//
// A member in the middle of a chain or its last one (chain role 2 or 3)
// shares an end with the member before it (the first key-122 pointer of its
// Index record). When point 1 of both main components lies within 1e-4 in
// x and y, point 1 becomes the previous member's point 2; else, when point 2
// of both lies that close, point 2 becomes the previous member's point 1.
// The previous member's component is read by the component reader alone,
// so the join never walks the chain further.
//
// The component reader may ask for the text extent of the annotation (an
// overrun taken from the text), whose angle asks for the attachment points
// again: a second request for the same annotation while one is open is
// refused (KW_DIM_ATTACH_CYCLE) instead of recursing until the stack runs
// out; the answer of an outermost request that met such a refusal is kept
// and given again at once (dim_line_build.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"

#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_line_build.h"
#include "catia4/annotations/dim_text_angle.h"
#include "catia4/model/index_records.h"

namespace {

constexpr double kJoinTolerance = 0.0001;

bool same_point(const double* a, const double* b) {
    return std::fabs(a[0] - b[0]) < kJoinTolerance && std::fabs(a[1] - b[1]) < kJoinTolerance;
}

// Data address of the member before the chain member at d; negative when none.
int32_t previous_member(int32_t d) {
    const int32_t a = data_pointer_at(d);
    if (a < 0) return -2;
    const int32_t previous = find_nth_member_of_type(a, 122, 1);
    if (previous < 0) return -3;
    const int32_t type = get_entity_type_at(previous);
    if (type != -123 && type != 98) return -4;
    const int32_t data = get_index_data_pointer(previous);
    return data < 0 ? -2 : data;
}

}  // namespace

namespace {

// The annotations whose attachment points are being read.
std::vector<int32_t> open_attach_reads;

// The kept answers of damaged annotations (see dim_line_build.h): the
// points of a read that succeeded.
struct AttachAnswer {
    int32_t point_kind = 0;
    double points[6] = {0, 0, 0, 0, 0, 0};
};
DamagedReadAnswers<AttachAnswer> damaged_attach;

int annot_attach_point_once(int32_t d, int component, int32_t* point_kind, double points[6]);

}  // namespace

int dim_attach_reads_in_progress() { return static_cast<int>(open_attach_reads.size()); }

int annot_attach_point(int32_t d, int component, int /*merge*/, int32_t* point_kind, double points[6]) {
    std::vector<int32_t>& open = open_attach_reads;
    if (std::find(open.begin(), open.end(), d) != open.end()) {
        log_debug("Debug: attachment points of annotation %d depend on themselves\n", d / 8 + 1);
        note_dim_read_refusal();
        return KW_DIM_ATTACH_CYCLE;
    }
    const bool outermost = open.empty() && dim_line_reads_in_progress() == 0;
    DamagedReadKey key;
    if (outermost) {
        key = damaged_read_key(d, component);
        int status = 0;
        if (const AttachAnswer* kept = damaged_attach.find(key, &status)) {
            if (status == 0) {
                *point_kind = kept->point_kind;
                for (int i = 0; i < 6; ++i) points[i] = kept->points[i];
            }
            return status;
        }
    }
    const uint64_t before = dim_read_refusals();
    open.push_back(d);
    const int status = annot_attach_point_once(d, component, point_kind, points);
    open.pop_back();
    if (outermost && dim_read_refusals() != before) {
        AttachAnswer kept;
        if (status == 0) {
            kept.point_kind = *point_kind;
            for (int i = 0; i < 6; ++i) kept.points[i] = points[i];
        }
        damaged_attach.keep(key, status, kept);
    }
    return status;
}

namespace {

int annot_attach_point_once(int32_t d, int component, int32_t* point_kind, double points[6]) {
    dim_line_component c;
    const int status = read_dim_line_component(d, component, &c);
    if (status != 0) return status;
    *point_kind = c.plot_type == 2 ? 2 : 1;
    for (int i = 0; i < 6; ++i) points[i] = c.points[i];
    if (component > 100 || c.kind != KW_DIM_MAIN_COMPONENT) return 0;
    int32_t role = 0;
    if (annot_chain_role(d, &role) != 0 || (role != 2 && role != 3)) return 0;
    const int32_t other = previous_member(d);
    if (other < 0 || other == d) return 0;
    dim_line_component linked;
    // The previous member's main component without its chain shift.
    if (read_dim_line_component(other, 101, &linked) != 0) return 0;
    if (same_point(points, linked.points)) {
        points[0] = linked.points[2];
        points[1] = linked.points[3];
    } else if (same_point(points + 2, linked.points + 2)) {
        points[2] = linked.points[0];
        points[3] = linked.points[1];
    }
    return 0;
}

}  // namespace
