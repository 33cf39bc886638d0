// The knot vector check of the psurface and pcurve reports: distinct knots
// and multiplicities at a merging tolerance that is tightened until no
// distinct knot has a multiplicity above the degree, so that the knot spans
// the reports walk are those of a usable B-spline.
#ifndef KW_CONDITIONING_KNOT_VECTOR_CHECK_H
#define KW_CONDITIONING_KNOT_VECTOR_CHECK_H

#include <cstdint>
#include <vector>

enum class KnotCheckOutcome {
    valid,             // a pass found no multiplicity above the degree
    end_below_degree,  // the first or the last distinct knot has a multiplicity below the degree
    above_degree,      // every pass found a multiplicity above the degree
    no_span,           // fewer than two distinct knots: no knot span to report
    unreadable         // no knots, a count below 1, or no memory
};

// A pass that found a distinct knot of multiplicity above the degree: the
// merging fraction it used, and the first such knot (index among the
// distinct knots, multiplicity, value).
struct KnotCheckPass {
    double fraction;
    int32_t index;
    int32_t mult;
    double value;
};

struct KnotCheck {
    KnotCheckOutcome outcome = KnotCheckOutcome::unreadable;
    double range = 0.0;                 // last knot - first knot
    double fraction = 0.0;              // fraction of the passing pass (valid), else of the last pass made
    std::vector<KnotCheckPass> failed;  // each pass with a multiplicity above the degree, in order
    std::vector<double> values;         // valid: the distinct knots
    std::vector<int32_t> mults;         // valid: their multiplicities
    bool ok() const { return outcome == KnotCheckOutcome::valid; }
};

// Checks count knots of a curve of degree p. Distinct knots come from
// knot_vector_multiplicities at each of the merging fractions in turn (of
// the knot range); with end_check, the first fraction's distinct knots are
// first tested for an end multiplicity below the degree, which ends the
// check, and a passing pass whose end groups have come apart (multiplicity
// below the degree) ends it the same way. The first pass without a
// multiplicity above the degree is kept.
KnotCheck check_knot_vector(const double* knots, int32_t count, int32_t p, bool end_check,
                            const std::vector<double>& fractions);

// The fractions 1e-8, 1e-9, 1e-10 and 1e-11 of the reports' check.
const std::vector<double>& report_knot_fractions();

#endif
