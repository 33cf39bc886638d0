// Composite curves (see composite_curves.h).
#include "geometry/composite_curves.h"

#include <cmath>
#include <cstddef>

#include "geometry/curve_entity_length.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "geometry/curve_dispatch.h"

namespace {

// Composite curves may hold composite curves; deeper nesting than this is
// taken for a cycle.
constexpr int kMaxNesting = 32;

// Nesting depth of the composite curve calls under way in this thread.
thread_local int nesting = 0;

// Holds one level of nesting for the length of a call; ok() is false beyond
// the limit.
class NestingLevel {
public:
    // Counts even beyond the limit, so the decrement in the destructor balances it on each return
    // path, early failures included.
    NestingLevel() { ++nesting; }
    ~NestingLevel() { --nesting; }
    // A copy would lower the count on destruction without ever having raised it.
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool ok() const { return nesting <= kMaxNesting; }
};

// The composite curve of the slot when it has members and their arrays.
const gco_comp_crv* composite(const gco_data* slots, int32_t id) {
    if (slots == nullptr || id < 0) return nullptr;
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr || slot.header->entity_type != GCO_COMP_CRV) return nullptr;
    const gco_comp_crv* cc = static_cast<const gco_comp_crv*>(slot.entity);
    if (cc->ncurves <= 0 || cc->curve_ids == nullptr || cc->directions == nullptr) return nullptr;
    return cc;
}

using MemberEval = int (*)(gco_data*, int32_t, int32_t, const double*, int32_t, double*);

// Shared by points and derivatives; stride is the number of doubles member_eval writes per
// parameter. A member that is itself composite comes back here through the dispatcher and adds a
// nesting level.
int eval_members(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag, double* out,
                 std::size_t stride, MemberEval member_eval) {
    NestingLevel level;
    const gco_comp_crv* cc = composite(slots, id);
    if (cc == nullptr || !level.ok() || n < 0) return -1;
    if (n > 0 && (params == nullptr || out == nullptr)) return -1;
    const int32_t N = cc->ncurves;
    for (int32_t i = 0; i < n; ++i) {
        // With 4 members and flag 1, 0.625 becomes 2.5, which is member 2 at u = 0.5.
        const double x = flag == 1 ? N * params[i] : params[i];
        // Values between -1 and 0 pass: truncation gives member 0 with a negative u, so -0.25 is
        // evaluated at u = -0.25, ahead of that member's start.
        if (!(x > -1.0) || std::isnan(x)) return -1;
        const double whole = std::trunc(x);
        int32_t k;
        double u;
        // Compared as doubles before the cast, so a huge or infinite x never reaches the integer
        // conversion. With 3 members x = 3 lands here, while an inner joint such as x = 1 goes to
        // the start of member 1.
        if (whole > N - 1) {
            k = N - 1;
            u = 1.0;
        } else {
            k = static_cast<int32_t>(whole);
            u = x - whole;
        }
        // Done after the clamp, so the far end of a reversed last member is its own u = 0.
        if (cc->directions[k] == -1) u = 1.0 - u;
        // The flag is 1 because u is relative to the member, whatever flag the caller gave.
        if (member_eval(slots, cc->curve_ids[k], 1, &u, 1, out + stride * static_cast<std::size_t>(i)) != 0)
            return -1;
    }
    return 0;
}

}  // namespace

int eval_comp_crv(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_members(slots, id, n, params, flag, out, 3, eval_gco_curve);
}

int eval_comp_crv_derivs(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag,
                         double* out) {
    return eval_members(slots, id, n, params, flag, out, 6, eval_gco_curve_derivs);
}

int comp_crv_end_points(gco_data* slots, int32_t id, double out[6]) {
    NestingLevel level;
    const gco_comp_crv* cc = composite(slots, id);
    if (cc == nullptr || !level.ok() || out == nullptr) return -1;
    const int32_t last = cc->ncurves - 1;
    double ends[6];
    // The buffer is reused for the last member, so the start is copied out before the second call;
    // if that call fails, out already holds the start.
    if (gco_curve_end_points(slots, cc->curve_ids[0], ends) != 0) return -1;
    const double* start = cc->directions[0] == -1 ? ends + 3 : ends;
    for (int k = 0; k < 3; ++k) out[k] = start[k];
    if (gco_curve_end_points(slots, cc->curve_ids[last], ends) != 0) return -1;
    const double* end = cc->directions[last] == -1 ? ends : ends + 3;
    for (int k = 0; k < 3; ++k) out[3 + k] = end[k];
    return 0;
}

int comp_crv_length(gco_data* slots, int32_t id, double* length) {
    NestingLevel level;
    const gco_comp_crv* cc = composite(slots, id);
    if (cc == nullptr || !level.ok() || length == nullptr) return -1;
    // Added up locally, so a failure at a later member leaves the caller's value alone.
    double sum = 0.0;
    for (int32_t i = 0; i < cc->ncurves; ++i) {
        double piece = 0.0;
        if (gco_curve_length(slots, cc->curve_ids[i], &piece) != 0) return -1;
        sum += piece;
    }
    *length = sum;
    return 0;
}
