// Knot vector check of the reports (see knot_vector_check.h).
#include "conditioning/knot_vector_check.h"

#include <cstdlib>

#include "math/bspline_basis.h"

namespace {

// Distinct knots at one fraction into values and mults; false when they
// cannot be had.
bool distinct_at(const double* knots, int32_t count, double fraction, std::vector<double>& values,
                 std::vector<int32_t>& mults) {
    // The two arrays come from the C heap and belong to the caller, so they are copied and freed
    // here. On failure values and mults keep their old contents.
    int32_t n = 0;
    double* v = nullptr;
    int32_t* m = nullptr;
    if (knot_vector_multiplicities(knots, count, fraction, &n, &v, &m) != 0) return false;
    values.assign(v, v + n);
    mults.assign(m, m + n);
    std::free(v);
    std::free(m);
    return true;
}

}  // namespace

KnotCheck check_knot_vector(const double* knots, int32_t count, int32_t p, bool end_check,
                            const std::vector<double>& fractions) {
    KnotCheck check;
    // The default outcome is unreadable, so this return and the one after a failed first pass need
    // not set it.
    if (!knots || count < 1 || fractions.empty()) return check;
    check.range = knots[count - 1] - knots[0];
    std::vector<double> values;
    std::vector<int32_t> mults;
    check.fraction = fractions.front();
    if (end_check) {
        if (!distinct_at(knots, count, check.fraction, values, mults)) return check;
        // For degree 3 an end knot must occur at least three times; with two the check ends before
        // any pass is recorded.
        if (mults.front() < p || mults.back() < p) {
            check.outcome = KnotCheckOutcome::end_below_degree;
            return check;
        }
    }
    for (double fraction : fractions) {
        check.fraction = fraction;
        if (!distinct_at(knots, count, fraction, values, mults)) {
            check.outcome = KnotCheckOutcome::unreadable;
            return check;
        }
        // Finds the first group above the degree. In degree 3 with range 1, a triple knot at 0.5
        // and a single one 5e-9 above it merge to 4 at fraction 1e-8 and fail; at 1e-9 they
        // separate into 3 and 1 and pass.
        int32_t above = -1;
        for (std::size_t i = 0; i < mults.size() && above < 0; ++i)
            if (mults[i] > p) above = static_cast<int32_t>(i);
        if (above < 0) {
            if (values.size() < 2) {
                check.outcome = KnotCheckOutcome::no_span;
                return check;
            }
            // A tighter pass can split an end group that the first one held
            // together; the spans then no longer fit the control points.
            if (end_check && (mults.front() < p || mults.back() < p)) {
                check.outcome = KnotCheckOutcome::end_below_degree;
                return check;
            }
            check.outcome = KnotCheckOutcome::valid;
            check.values.swap(values);
            check.mults.swap(mults);
            return check;
        }
        check.failed.push_back({fraction, above, mults[static_cast<std::size_t>(above)],
                                values[static_cast<std::size_t>(above)]});
    }
    check.outcome = KnotCheckOutcome::above_degree;
    return check;
}

const std::vector<double>& report_knot_fractions() {
    // Built once, at the first call. The loosest fraction stands first because check_knot_vector
    // uses the front one for the end test and keeps the first that passes.
    static const std::vector<double> fractions{1e-8, 1e-9, 1e-10, 1e-11};
    return fractions;
}
