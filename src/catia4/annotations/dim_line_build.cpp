// Dimension line and leader components of a V4 annotation (see
// dim_line_build.h).
//
// Sections: vectors; main line and arc rules; secondary rules; leader rules;
// the component reader.
#include "catia4/annotations/dim_line_build.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_text_angle.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/model/block_store.h"
#include "catia4/model/data_records.h"
#include "catia4/model/record_bytes.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr double kEqual = 0.0001;        // lengths and angles closer than this count as equal
constexpr double kNoLength = 1e-12;      // a direction shorter than this has none

struct V {
    double x = 0.0, y = 0.0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(double s, V a) { return {s * a.x, s * a.y}; }
double length_of(V a) { return std::hypot(a.x, a.y); }
// A positive t turns counter-clockwise with x to the right and y up: (1, 0) turned by pi/2 gives
// (0, 1).
V rotated(V a, double t) { return {a.x * std::cos(t) - a.y * std::sin(t), a.x * std::sin(t) + a.y * std::cos(t)}; }
V at(const double p[2]) { return {p[0], p[1]}; }
// Unit vector from a to b; false when they coincide.
bool unit(V a, V b, V* u) {
    const double l = length_of(b - a);
    // The negated comparison also catches a NaN length, so a point with a NaN coordinate counts as
    // having no direction. *u is left as it was in that case.
    if (!(l > kNoLength)) return false;
    *u = (1.0 / l) * (b - a);
    return true;
}
// dir is not normalised here, so length is a true distance only when dir is a unit vector.
V step(V P, double length, double alpha, V dir) { return P + length * rotated(dir, alpha); }
void put(V p1, V p2, V c, double out[6]) {
    out[0] = p1.x;
    out[1] = p1.y;
    out[2] = p2.x;
    out[3] = p2.y;
    out[4] = c.x;
    out[5] = c.y;
}
V turned_about(V p, V c, double t) { return c + rotated(p - c, t); }

}  // namespace

// ---- Vectors ----

const char* dim_line_component_name(int kind) {
    switch (kind) {
        case 1: return "dimension main component";
        case 2: return "dimension secondary component";
        case 3: return "main component of the leader";
        case 4: return "secondary component of the leader";
        case 5: return "underscore of a text leader";
        case 6: return "foreshortened segment";
        default: return "unknown component";
    }
}

// The end point is complete before out is written, so out may be the same array as P.
void step_rotated(const double P[2], double length, double alpha, const double dir[2], double out[2]) {
    const V e = step(at(P), length, alpha, at(dir));
    out[0] = e.x;
    out[1] = e.y;
}

// ---- Main line and arc rules ----

int dim_main_line_rule(const DimLineGeometry& g, double a, double b, double out[6]) {
    V P1 = at(g.P1), P2 = at(g.P2), u;
    // Coincident points are accepted as a component of zero length as long as no overrun is asked
    // for. An overrun needs a direction, which they cannot give.
    if (!unit(P1, P2, &u)) {
        if (a != 0.0 || b != 0.0) return KW_DIM_LINE_DEGENERATE;
        put(P1, P2, V{}, out);
        return 0;
    }
    // Here a is measured back from P2 instead of outwards from an end. With P1 (0,0), P2 (10,0), a
    // = 3, b = 2, the line lies between (7,0) and (12,0); with a = 0 it lies between (0,0) and
    // (12,0). The standard decides only which end is point 1.
    if (g.type == 4 && g.sub == 2) {
        const V Q = P2 + b * u;
        if (g.ansi) {
            if (std::fabs(a) < kEqual) {
                P2 = Q;
            } else {
                P1 = P2 - a * u;
                P2 = Q;
            }
            // Without a secondary component the ANSI order becomes the same as the non-ANSI one,
            // starting at Q.
            if (g.n_sec == 0) std::swap(P1, P2);
        } else if (std::fabs(a) < kEqual) {
            P2 = P1;
            P1 = Q;
        } else {
            P1 = Q;
            P2 = P2 - a * u;
        }
        put(P1, P2, V{}, out);
        return 0;
    }
    // With P1 (0,0), P2 (10,0) and b = -3 the line becomes (7,0) to (10,0). Clearing b keeps the
    // overrun step below from applying it a second time.
    if (b < 0) {
        P1 = P2 + b * u;   // only the last |b| remain
        b = 0;
    }
    // This runs after the cut by b, so outside type 4 sub 4 a negative a replaces the start that b
    // has set: a = -4 gives (6,0) to (10,0) whatever a negative b was.
    if (a < 0) {
        if (g.type == 4 && g.sub == 4) P2 = P1 - a * u;   // the first |a| remain
        else P1 = P2 + a * u;                             // the last |a| remain
        a = 0;
    }
    // a belongs to the end named by side and b to the opposite end. For (0,0) to (10,0) with a =
    // 2, b = 1, side 1 gives (-2,0) to (11,0) and side 2 gives (-1,0) to (12,0). Type 4 ignores b
    // when a is set.
    if (a != 0.0) {
        if (g.side == 1) {
            if (g.type != 4 && b > 0) P2 = P2 + b * u;
            P1 = P1 - a * u;
        } else {
            P2 = P2 + a * u;
            if (g.type != 4 && b > 0) P1 = P1 - b * u;
        }
    } else if (b != 0.0) {
        if (g.type != 4) {
            P1 = P1 - b * u;
            P2 = P2 + b * u;
        } else if (g.side == 2) {
            P2 = P2 + b * u;
        } else {
            P1 = P1 - b * u;
        }
    }
    put(P1, P2, V{}, out);
    return 0;
}

int dim_main_arc_rule(const DimLineGeometry& g, double a, double b, double out[6]) {
    V P1 = at(g.P1), P2 = at(g.P2);
    const V C = at(g.Cc);
    const double R = length_of(P1 - C);
    if (!(R > kNoLength)) return KW_DIM_LINE_DEGENERATE;
    // Overruns on an arc are arc lengths, so s / R is the turning angle: 5 along a radius of 10
    // turns by 0.5 rad. R comes from P1 alone. P1 is moved clockwise and P2 counter-clockwise to
    // lengthen, so the arc is taken to run counter-clockwise from P1 to P2.
    auto turn = [&](V p, double s) { return turned_about(p, C, s / R); };
    // Only the last |a| of the arc before P2 remains; the original P1 is dropped.
    if (a < 0) {
        P1 = turn(P2, -std::fabs(a));
        a = 0;
    }
    // When a is 0, or was just cleared, b stands in for it and both ends move. With R = 10 and
    // side 1, a = 2 and b = 1 turn P1 by -0.2 and P2 by 0.1 rad, while a = 0 and b = 1 turn them
    // by -0.1 and 0.1. Unlike in the straight rule, a negative b turns both ends inwards.
    if (a != 0.0 || b != 0.0) {
        if (g.side == 1) {
            P1 = turn(P1, -(a != 0.0 ? a : b));
            if (b != 0.0) P2 = turn(P2, b);
        } else {
            if (b != 0.0) P1 = turn(P1, -b);
            P2 = turn(P2, a != 0.0 ? a : b);
        }
    }
    put(P1, P2, C, out);
    return 0;
}

// ---- Secondary rules ----

int dim_secondary_rule(const DimLineGeometry& g, const dim_line_params& q, double out[6]) {
    double main[6];
    // The secondary component has to start where the main line ends after its overruns, so the
    // main rule is run again instead of using the record's points.
    int status = dim_main_line_rule(g, q.overrun1, q.overrun2, main);
    if (status != 0) return status;
    const V P1{main[0], main[1]}, P2{main[2], main[3]};
    V u;
    // Checked again because the main rule succeeds for coincident points when both overruns are 0.
    if (!unit(P1, P2, &u)) return KW_DIM_LINE_DEGENERATE;
    // Type 4 sub 4 keeps the first part of a shortened line and moves P2, so its secondary
    // component starts at P2 whatever side says.
    const int side = (g.type == 4 && g.sub == 4) ? 2 : g.side;
    V start, d;
    double angle = q.angle2;
    // The base direction points away from the line. With orient2 1 it follows the line, and
    // negating the angle mirrors the two ends: for (0,0) to (10,0) without overruns, length1 5 and
    // angle2 pi/2, side 1 ends at (0,5) and side 2 at (10,5). Any other orient2 measures from the
    // horizontal.
    if (side == 1) {
        start = P1;
        if (q.orient2 == 1) {
            d = -1.0 * u;
            angle = -q.angle2;
        } else {
            d = V{-1.0, 0.0};
        }
    } else {
        start = P2;
        // The horizontal base takes the line's own x direction; a vertical line, with u.x of 0,
        // goes to +x.
        d = q.orient2 == 1 ? u : (u.x < 0 ? V{-1.0, 0.0} : V{1.0, 0.0});
    }
    put(start, step(start, q.length1, angle, d), V{}, out);
    return 0;
}

int dim_secondary_arc_rule(const DimLineGeometry& g, const dim_line_params& q, double out[6]) {
    double main[6];
    int status = dim_main_arc_rule(g, q.overrun1, q.overrun2, main);
    if (status != 0) return status;
    const V C = at(g.Cc);
    const V start = g.side == 1 ? V{main[0], main[1]} : V{main[2], main[3]};
    V r;
    if (!unit(C, start, &r)) return KW_DIM_LINE_DEGENERATE;
    V d;
    // With orient2 1 the base is the tangent leaving the arc: clockwise at the start for side 1,
    // counter-clockwise at the end for the other side. The angle is not negated for side 1, unlike
    // in the straight rule.
    if (g.side == 1) d = q.orient2 == 1 ? V{r.y, -r.x} : V{1.0, 0.0};
    else d = q.orient2 == 1 ? V{-r.y, r.x} : (-r.y < 0 ? V{-1.0, 0.0} : V{1.0, 0.0});
    put(start, step(start, q.length1, q.angle2, d), V{}, out);
    return 0;
}

// ---- Leader rules ----

namespace {

// End points the leader rules start from.
int leader_ends(const DimLineGeometry& g, bool chamfer_swap, V* P, V* Q) {
    // A negative owner kind means the chain role could not be read. The reader lets that pass for
    // types other than 1 and 3, so their main and secondary components still work and only the
    // leader rules fail here.
    if (g.owner_kind < 0) return -10;
    if (g.owner_kind != 0) {
        double p[2], qq[2];
        // Each failure of the callback becomes -20; its own status is not passed on.
        if (!g.own_main || g.own_main(g.d, p, qq) != 0) return -20;
        *P = at(p);
        *Q = at(qq);
        return 0;
    }
    *P = at(g.P1);
    *Q = at(g.P2);
    // A chamfer leader starts at P, so side 2 makes it start from point 2 and reverses the
    // direction its angle is measured from.
    if (chamfer_swap && g.type == 6 && g.side == 2) std::swap(*P, *Q);
    return 0;
}

// Start and end of the first leader segment, straight or from an arc.
int first_segment(const DimLineGeometry& g, double length, double alpha, V* start, V* end) {
    V P, Q, d;
    int status = leader_ends(g, true, &P, &Q);
    if (status != 0) return status;
    // Side 1 mirrors the leader about the normal of the line. For P (0,0), Q (10,0), length 5 and
    // alpha pi/4 it starts at (5,0) and ends near (8.54,3.54) for side 2, near (1.46,3.54) for
    // side 1.
    if (g.type != 6 && g.side == 1) alpha = kPi - alpha;
    *start = g.type == 6 ? P : 0.5 * (P + Q);
    if (!unit(P, Q, &d)) return KW_DIM_LINE_DEGENERATE;
    *end = step(*start, length, alpha, d);
    return 0;
}

int first_arc_segment(const DimLineGeometry& g, double length, double alpha, V* start, V* end) {
    V E1, E2;
    int status = leader_ends(g, false, &E1, &E2);
    if (status != 0) return status;
    const V C = at(g.Cc);
    const double R = length_of(E1 - C);
    if (!(R > kNoLength)) return KW_DIM_LINE_DEGENERATE;
    // Half the chord over the radius is the sine of half the arc's angle, so turning E1 by beta
    // reaches the middle of the arc. R = 10 with a chord of 10 gives x = 0.5 and beta = pi/6, for
    // an arc of 60 degrees.
    double x = length_of(E2 - E1) / (2 * R);
    if (!(x <= 1.0 + kEqual)) return KW_DIM_LINE_DEGENERATE;   // a chord longer than the diameter
    // Rounding can push the ratio of a half circle just above 1, where asin would give NaN.
    if (x > 1.0) x = 1.0;
    double beta = std::asin(x);
    // asin cannot tell an arc from the rest of its circle, as both have the same chord. A measured
    // angle of 300 degrees gives beta = 30 degrees, corrected here to 150.
    if (g.owner_kind == 0 && g.measured > kPi) beta = kPi - beta;
    *start = turned_about(E1, C, beta);
    const V d = (1.0 / R) * (*start - C);
    // d points outwards along the radius while alpha is measured from the tangent, so alpha = pi/2
    // gives a leader straight out from the centre. Side 2 mirrors it about the radius.
    double gamma = alpha - kPi / 2;
    if (g.side == 2) gamma = -gamma;
    *end = step(*start, length, gamma, d);
    return 0;
}

}  // namespace

int dim_leader_rule(const DimLineGeometry& g, double length, double alpha, double out[6]) {
    V s, e;
    const int status = first_segment(g, length, alpha, &s, &e);
    if (status != 0) return status;
    put(s, e, V{}, out);
    return 0;
}

int dim_leader_arc_rule(const DimLineGeometry& g, double length, double alpha, double out[6]) {
    V s, e;
    const int status = first_arc_segment(g, length, alpha, &s, &e);
    if (status != 0) return status;
    // The segment is straight even though it starts on an arc, so no centre is written; the reader
    // sets its plot type to 1 to match.
    put(s, e, V{}, out);
    return 0;
}

int dim_second_segment_rule(const DimLineGeometry& g, const dim_line_params& q, double l1, double l2,
                            double out[6]) {
    V S0, E0;
    const int status = first_segment(g, l1, q.angle1, &S0, &E0);
    if (status != 0) return status;
    double a1 = q.angle1, a2 = q.angle2;
    // Taken from the stored angle2 before it is changed below. If it were taken later, an angle2
    // of 0 that side 1 turns into pi would be reversed for a negative angle1.
    const double sg = (a1 < 0 && a2 != 0.0) ? -1.0 : 1.0;
    V d;
    if (q.orient2 == 1) {
        if (!unit(S0, E0, &d)) return KW_DIM_LINE_DEGENERATE;
        // Together with sg = -1 this mirrors the segment: on side 2, angle1 < 0 and angle2 = 0.5
        // give -d turned by pi - 0.5, which is d turned by -0.5.
        if (a1 < 0 && a2 > 0) a2 = kPi - a2;
        if (g.side == 1) a2 = -a2;
        else a1 = -a1;
        // Undoes the turn of the first segment. Outside type 6, d becomes the line's direction
        // again, from P to Q for side 2 and reversed for side 1, and angle2 is measured from
        // there.
        d = rotated(d, a1);
    } else {
        if (g.type != 6 && g.side == 1 && a2 == 0.0) a2 = kPi;
        d = V{1.0, 0.0};
    }
    put(E0, step(E0, l2, a2, sg * d), V{}, out);
    return 0;
}

int dim_second_segment_arc_rule(const DimLineGeometry& g, const dim_line_params& q, double l1, double l2,
                                double out[6]) {
    V S0, E0;
    const int status = first_arc_segment(g, l1, q.angle1, &S0, &E0);
    if (status != 0) return status;
    const V C = at(g.Cc);
    V d;
    if (q.orient2 == 1) {
        // The base is the radius through the leader's start, not the direction of the first
        // segment, and angle2 is applied without regard to side.
        if (!unit(C, S0, &d)) return KW_DIM_LINE_DEGENERATE;
    } else {
        d = g.measured > kPi ? V{-1.0, 0.0} : V{1.0, 0.0};
    }
    put(E0, step(E0, l2, q.angle2, d), V{}, out);
    return 0;
}

// ---- The component reader ----

namespace {

// The annotation's own main component for the leader rules of a chained
// annotation: the chain attachment reader with index 101.
int own_main_component(int32_t d, double P[2], double Q[2]) {
    int32_t kind = 0;
    double points[6] = {};
    const int status = annot_attach_point(d, 101, 0, &kind, points);
    if (status != 0) return status;
    P[0] = points[0];
    P[1] = points[1];
    Q[0] = points[2];
    Q[1] = points[3];
    return 0;
}

}  // namespace

namespace {

int read_dim_line_component_once(int32_t d, int index, dim_line_component* component);

// Reads in progress: the line parameters lay out the value text, whose
// angle asks the attachment points, which read the main component again.
// A component already being read of the same annotation is refused instead
// of read again without end.
struct ComponentRead {
    int32_t d;
    int index;
};
std::vector<ComponentRead> reads_in_progress;

}  // namespace

namespace {

uint64_t refusals = 0;

// The kept answers of damaged annotations (see dim_line_build.h).
DamagedReadAnswers<dim_line_component> damaged_reads;

}  // namespace

int dim_line_reads_in_progress() { return static_cast<int>(reads_in_progress.size()); }
void note_dim_read_refusal() { ++refusals; }
uint64_t dim_read_refusals() { return refusals; }

// The context is compared by address and length, not by content, and units must match exactly.
bool DamagedReadKey::operator==(const DamagedReadKey& o) const {
    return d == o.d && index == o.index && generation == o.generation && context == o.context &&
           context_bytes == o.context_bytes && overridden == o.overridden && standard == o.standard &&
           units == o.units && pt_assoc == o.pt_assoc;
}

DamagedReadKey damaged_read_key(int32_t d, int index) {
    DamagedReadKey k;
    k.d = d;
    k.index = index;
    k.generation = model_generation();
    int32_t type = 0, entity = 0, length = 0;
    get_dra_context(&type, &entity, &length, &k.context);
    k.context_bytes = get_dra_context_bytes();
    k.overridden = dim_standard_override(&k.standard);
    k.units = run_options.units;
    k.pt_assoc = run_options.pt_assoc;
    return k;
}

int read_dim_line_component(int32_t d, int index, dim_line_component* component) {
    // The index is compared as requested, before any chain shift. Component 101 can therefore be
    // read while component 1 or 2 of the same annotation is in progress.
    for (const ComponentRead& r : reads_in_progress)
        if (r.d == d && r.index == index) {
            note_dim_read_refusal();
            return KW_DIM_LINE_CYCLE;
        }
    // An inner read's answer depends on which reads are already open, since one of them may cause
    // a refusal that a separate request would not meet. Only outermost answers can be given again,
    // so only they are looked up or kept.
    const bool outermost = reads_in_progress.empty() && dim_attach_reads_in_progress() == 0;
    DamagedReadKey key;
    if (outermost) {
        key = damaged_read_key(d, index);
        int status = 0;
        if (const dim_line_component* kept = damaged_reads.find(key, &status)) {
            *component = *kept;
            return status;
        }
    }
    const uint64_t before = refusals;
    reads_in_progress.push_back({d, index});
    const int status = read_dim_line_component_once(d, index, component);
    reads_in_progress.pop_back();
    // The counter also grows for refusals deeper in the round, so an answer is kept even when its
    // own status is 0. Reads that met no refusal are not kept and are done again each time.
    if (outermost && refusals != before) {
        damaged_reads.keep(key, status, *component);
        log_debug("Debug: annotation %d component %d depends on its own text extent: status %d kept\n", d / 8 + 1,
                  index, status);
    }
    return status;
}

namespace {

int read_dim_line_component_once(int32_t d, int index, dim_line_component* component) {
    int32_t type = 0, sub = 0, standard = 0;
    if (get_annotation_type(d, &type, &sub) != 0) return -7;
    if (type < 0 || (type > 6 && type != 15)) return -8;
    if (get_dim_standard(d, &standard) != 0) return -9;
    DimLineGeometry g;
    g.d = d;
    g.type = type;
    g.sub = sub;
    g.ansi = standard == 2;
    g.own_main = own_main_component;
    if (type == 3) {
        RecordBytes values;
        if (!read_annot_record(d, 164, &values) || !record_double(values, 8, &g.measured)) return -2;
    }
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -4;
    int f = 0;
    if (type == 1 || type == 3) {
        const int status = annot_chain_role(d, &g.owner_kind);
        if (status != 0) return status - 100;
        if (g.owner_kind != 0) {
            int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
            if (annot_text_fields(d, &f1, &f2, &f3, &f4) == 0) f = f3;
        }
        // For f = 1 a request for 1 becomes component 2, the one after the main line. Requests
        // above 100 escape this shift, which is how 101 still reaches the main component.
        if (f == 1 && index < 100) ++index;
        if (index > 100) index -= 100;
    } else if (type != 15) {
        // The leader rules ask whether the annotation is chained.
        if (annot_chain_role(d, &g.owner_kind) != 0) g.owner_kind = -1;
    }
    if (type == 15) return 0;
    int side = 0, plot = 0, b4 = 0, b5 = 0;
    if (!r.u8(1, &side) || !r.u8(2, &plot) || !r.u8(4, &b4) || !r.u8(5, &b5) || !record_double(r, 8, &g.P1[0]) ||
        !record_double(r, 16, &g.P1[1]) || !record_double(r, 24, &g.P2[0]) || !record_double(r, 32, &g.P2[1]) ||
        !record_double(r, 40, &g.Cc[0]) || !record_double(r, 48, &g.Cc[1]))
        return -4;
    g.side = side;
    if (plot == 4) plot = 1;
    int n_sec = 0, n_lead = 0;
    if (type == 6) {
        int b69 = 0;
        if (!r.u8(69, &b69)) return -4;
        // A chamfer with leader segments has no case 1: its component 1 goes to case 2 and its
        // component 2 to case 3.
        if (b69 == 2) {
            n_lead = b5;
            if (n_lead < index) return -6;
            ++index;
        }
    } else {
        n_sec = b5 & ~1;
        // For a linear record this byte lies inside the eight bytes read above as the centre's x.
        // That does no harm, as the straight rules do not use the centre.
        if (b4 == 2 && !r.u8(plot == 2 ? 58 : 42, &n_lead)) return -4;
        const int m = n_sec + n_lead + 1;
        // A chain shift may step past the last component, and it is then taken back. With only a
        // main component m is 1, so a request for 1 becomes 2 and returns to 1; a request for 2
        // becomes 3, returns to 2 and is refused.
        if (m < index) {
            if (f != 1) return -6;
            --index;
            if (index > m) return -6;
        }
    }
    g.n_sec = n_sec;
    dim_line_params q;
    int status = read_dim_line_params(d, n_sec, n_lead, &q);
    if (status != 0) return status - 10;
    // These are set before the geometry is computed, so a rule that fails below leaves the
    // component partly filled. Callers must check the status first.
    component->thickness = q.thickness;
    component->colour = q.colour;
    component->texture = q.texture;
    component->plot_type = plot;
    double* pts = component->points;
    switch (index) {
        case 1: {
            double a = q.overrun1;
            // A leader suppresses the first overrun unless chain_flag is 1.
            if (n_lead != 0 && q.chain_flag != 1) {
                a = 0.0;
            } else if (a < 0 && q.chain_flag == 1) {
                if (f == 1) {
                    a = 0.0;
                } else {
                    int32_t placement = 0;
                    double position = 0.0, offset = 0.0, angle = 0.0;
                    if (get_dim_text_placement(d, &placement, &position, &offset, &angle) == 0 && placement == 3)
                        a -= position;
                }
            }
            status = plot == 2 ? dim_main_arc_rule(g, a, q.overrun2, pts) : dim_main_line_rule(g, a, q.overrun2, pts);
            // The offset tells which rule failed: a degenerate arc gives -33, a degenerate line
            // -23.
            if (status != 0) return status - (plot == 2 ? 30 : 20);
            component->kind = KW_DIM_MAIN_COMPONENT;
            break;
        }
        case 2:
            if (n_sec == 0) {
                // A chamfer's first segment takes its length from overrun1 and its second from
                // length1, one field earlier than the leaders of other types.
                const double length = type == 6 ? q.overrun1 : q.length1;
                if (plot == 2) {
                    status = dim_leader_arc_rule(g, length, q.angle1, pts);
                    if (status != 0) return status - 70;
                    component->plot_type = 1;
                } else {
                    status = dim_leader_rule(g, length, q.angle1, pts);
                    if (status != 0) return status - 60;
                }
                component->kind = type == 6 ? KW_DIM_MAIN_COMPONENT : KW_LEADER_MAIN_COMPONENT;
            } else {
                if (plot == 2) {
                    status = dim_secondary_arc_rule(g, q, pts);
                    if (status != 0) return status - 50;
                    component->plot_type = 1;
                } else {
                    status = dim_secondary_rule(g, q, pts);
                    if (status != 0) return status - 40;
                }
                component->kind = KW_DIM_SECONDARY_COMPONENT;
            }
            break;
        case 3: {
            const double l1 = type == 6 ? q.overrun1 : q.length1, l2 = type == 6 ? q.length1 : q.length2;
            component->kind = type == 6 ? KW_DIM_SECONDARY_COMPONENT : KW_LEADER_SECONDARY_COMPONENT;
            if (plot == 2) {
                status = dim_second_segment_arc_rule(g, q, l1, l2, pts);
                if (status != 0) return status - 90;
                component->plot_type = 1;
            } else {
                status = dim_second_segment_rule(g, q, l1, l2, pts);
                if (status != 0) return status - 80;
            }
            break;
        }
        // Also reached by an index of 0 or below, which the range checks above let through.
        default:
            return -6;
    }
    log_debug("Debug: annotation %d component %d: %s\n", d / 8 + 1, index, dim_line_component_name(component->kind));
    return 0;
}

}  // namespace

int get_reference_line(int32_t d, int component, int32_t* plot_kind, double points[6]) {
    // Starts from the defaults, so a type-15 annotation, which the reader leaves unfilled with
    // status 0, gives plot kind 0 and zero points. On a failing status the caller's outputs are
    // not touched.
    dim_line_component c;
    const int status = read_dim_line_component(d, component, &c);
    if (status != 0) return status;
    *plot_kind = c.plot_type;
    for (int i = 0; i < 6; ++i) points[i] = c.points[i];
    return 0;
}
