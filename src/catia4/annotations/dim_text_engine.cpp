// The dimension text engine (see dim_text_engine.h).
#include "catia4/annotations/dim_text_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_line_build.h"
#include "catia4/annotations/dim_text_angle.h"
#include "catia4/annotations/dim_text_runs.h"
#include "catia4/elements/fonts_graphisms.h"

namespace {

// About 4e-10 above true pi, far below kTolerance. Angle output divides by the full-precision
// value instead, so this constant stays in the radian tests and wraps.
constexpr double kPi = 3.141592654;
// One tolerance for several quantities: drawing lengths, radians, degrees and components of unit
// directions are compared against it.
constexpr double kTolerance = 1e-4;
// The separator factor as the row layout holds it: single precision.
const double kSeparator = static_cast<double>(0.857f);

// Serves both as a point and as a free direction; nothing keeps it at unit length.
struct V {
    double x = 0.0, y = 0.0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator-(V a) { return {-a.x, -a.y}; }
V operator*(V a, double s) { return {a.x * s, a.y * s}; }
double length(V a) { return std::hypot(a.x, a.y); }
// Positive t turns counterclockwise with y up, so callers pass a negative angle to go clockwise.
V rotated(V a, double t) {
    const double c = std::cos(t), s = std::sin(t);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
V direction(double a) { return {std::cos(a), std::sin(a)}; }
// A quarter turn counterclockwise: (1, 0) gives (0, 1), so text reading to the right has its
// normal upwards.
V normal_of(V a) { return {-a.y, a.x}; }
// Pointing back: left, or straight down.
bool points_back(V d) { return (std::fabs(d.x) < kTolerance && d.y < 0.0) || d.x < -kTolerance; }

// 0 when below the tolerance in size, then into [0, 2 pi).
double normalised(double a) {
    // Snapping comes before the wrap: -0.00001 becomes 0 instead of nearly a full turn.
    if (std::fabs(a) < kTolerance) a = 0.0;
    while (a >= 2.0 * kPi) a -= 2.0 * kPi;
    while (a < 0.0) a += 2.0 * kPi;
    return a;
}

bool in(int32_t c, std::initializer_list<int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), c) != kinds.end();
}

// Sums over [from, to) of the row of the widths of the given kinds.
double widths_of(const DimTextRow& row, int from, int to, std::initializer_list<int32_t> kinds) {
    double s = 0.0;
    // A negative start is clamped but the end is not, so callers keep it within the row, and
    // widths must run parallel to kinds.
    for (int i = std::max(from, 0); i < to; ++i)
        if (in(row.kinds[static_cast<size_t>(i)], kinds)) s += row.widths[static_cast<size_t>(i)];
    return s;
}
// The same with the gap added per element.
double gapped_widths_of(const DimTextRow& row, int from, int to, std::initializer_list<int32_t> kinds) {
    // An absent kind adds neither width nor gap. One prefix of width 3 with a gap of 1 adds 4.
    double s = 0.0;
    for (int i = std::max(from, 0); i < to; ++i)
        if (in(row.kinds[static_cast<size_t>(i)], kinds)) s += row.widths[static_cast<size_t>(i)] + row.gp;
    return s;
}
// The widest of the four tolerance columns over [from, to).
double tolerance_column(const DimTextRow& row, int from, int to) {
    // Of a two-level tolerance only the lower part (502 to 505) is counted, as the upper part
    // shares its column. Upper and lower tolerances stand one over the other, so the row needs the
    // widest: sums 4 and 6 reserve 6.
    const double c2 = widths_of(row, from, to, {2, 502}), c3 = widths_of(row, from, to, {3, 503});
    const double c4 = widths_of(row, from, to, {4, 504}), c5 = widths_of(row, from, to, {5, 505});
    return std::max(std::max(c2, c3), std::max(c4, c5));
}
// The height of the first element of kind c over [from, to), 0 when none.
double first_height(const DimTextRow& row, int from, int to, int32_t c) {
    for (int i = std::max(from, 0); i < to; ++i)
        if (row.kinds[static_cast<size_t>(i)] == c) return row.heights[static_cast<size_t>(i)];
    return 0.0;
}

// The factor of a tolerance part's offset across the row.
double tolerance_factor(const DimTextRow& row, int m) {
    const int32_t c = row.kinds[static_cast<size_t>(m)];
    // A single-level part looks ahead to the first element of another kind. If that is the upper
    // part of the same tolerance, the factor grows: kinds 2, 2, 402 give 1.375 for both leading
    // parts, while 2, 3 gives 0.75.
    if (c >= 2 && c <= 5) {
        const int n = static_cast<int>(row.kinds.size());
        for (int j = m + 1; j < n; ++j) {
            const int32_t cj = row.kinds[static_cast<size_t>(j)];
            if (cj != c) return cj == c + 400 ? 1.375 : 0.75;
        }
        return 0.75;
    }
    // The outer levels get 2.0: the upper part of an upper tolerance and the lower part of a lower
    // one. The inner levels fall through to 0.75, so 402 sits at +2 heights and 502 at +0.75.
    if (in(c, {402, 404, 503, 505})) return 2.0;
    return 0.75;
}

}  // namespace

// ---- Inputs ----

int get_chain_text_offsets(int32_t d, double* along, double* across, double* angle) {
    // The outputs are written on success only; on failure the caller's values stay as they were.
    int32_t placement = 0;
    double position = 0.0, offset = 0.0, a = 0.0;
    const int status = get_dim_text_placement(d, &placement, &position, &offset, &a);
    if (status != 0) return status;
    *along = position;
    *across = offset;
    *angle = a;
    return 0;
}

// ---- Layout in the row ----

bool dim_text_resets_style(int32_t c) { return c >= 7 && c <= 11; }

// O is the start edge of the element and P its centre line, both relative to the row start. Each
// rule sums the widths of named kinds, some over the part ahead of m and some over the whole
// block, so the order of elements matters for the first sort only.
int dim_text_row_offset(const DimTextRow& row, int m, int B, bool A, double* O, double* P) {
    const int n = static_cast<int>(row.kinds.size());
    const int32_t c = row.kinds[static_cast<size_t>(m)];
    // Strips the level to get the base kind: 402 and 502 both give 2.
    int32_t c0 = c;
    while (c0 > 100) c0 -= 100;
    const double w = row.widths[static_cast<size_t>(m)], h = row.heights[static_cast<size_t>(m)];
    const int b1 = row.first_dual;
    // Without a dual line b1 is 9999, so the minimum with n makes block 0 the whole row.
    const int f0 = B == 1 ? std::min(b1, n) : 0;           // the block's first element
    const int f1 = B == 1 ? n : std::min(b1, n);           // one past its last
    const double mark = A ? 0.2 * h : 0.0;
    const double T = tolerance_column(row, f0, f1);
    *O = 0.0;
    *P = 0.0;
    const bool tolerance = (c >= 2 && c <= 5) || (c >= 402 && c <= 405) || (c >= 502 && c <= 505);
    // Values follow one another after the texts before. 401 is left out of the sum because it
    // stands over its 501, whose width already counts: with a text before of 5 and a value of 10,
    // the next value starts at 15.
    if (c == 1 || c == 11 || c == 401 || c == 501) {
        *O = widths_of(row, f0, m, {1, 501}) + widths_of(row, f0, f1, {7});
        // Prefix and suffix exist in block 0 alone, so block 1 reserves no room for them.
        if (B == 0) *O += gapped_widths_of(row, f0, f1, {15});
        *P = c == 401 ? 0.75 * h : c == 501 ? -0.75 * h : mark;
        return 0;
    }
    // Only parts of the same base kind push a tolerance along, so upper and lower ones start at
    // the same place. After a value of width 10, kinds 2 and 3 both start at 10.
    if (tolerance) {
        *O = widths_of(row, f0, m, {1, 501, c0, c0 + 500}) + widths_of(row, f0, f1, {7, 11});
        if (B == 0) *O += gapped_widths_of(row, f0, f1, {15});
        // Even kinds go up and odd ones down: height 2 with factor 0.75 gives +1.5 or -1.5.
        const double sign = in(c, {2, 4, 402, 404, 502, 504}) ? 1.0 : -1.0;
        *P = sign * tolerance_factor(row, m) * h + mark;
        return 0;
    }
    switch (c) {
        case 7: return 0;
        // The text after must clear the tolerance column, hence T on top of the values, prefix and
        // suffix.
        case 8:
            *O = widths_of(row, f0, m, {1, 501}) + widths_of(row, f0, f1, {7, 11}) + T;
            if (B == 0) *O += gapped_widths_of(row, f0, f1, {15, 16});
            return 0;
        case 9:
        // Centred over the values ahead of it: values of 10 and a text of 4 start at 3, which puts
        // both centres at 5.
        case 10: {
            *O = widths_of(row, f0, f1, {7}) + 0.5 * (widths_of(row, f0, m, {1, 501}) - w);
            if (B == 0) *O += gapped_widths_of(row, f0, f1, {15});
            const double H = B == 1 ? row.Hb : row.Ha;
            // The engine's stacking step shifts the row by 1.5 heights of the opposite text, and
            // the last term takes that shift back. Without an opposite text, H = 4 and h = 2 give
            // +4 above and -4 below.
            if (c == 9)
                *P = 0.5 * H + h - 1.5 * first_height(row, f0, f1, 10);
            else
                *P = -0.5 * H - h + 1.5 * first_height(row, f0, f1, 9);
            return 0;
        }
        default: break;
    }
    // From here on the kinds belong to one block; a kind met in the other block returns -2.
    if (B == 0) {
        switch (c) {
            // No gap is added here, because the gap of a prefix lies behind it and is counted by
            // the elements that follow.
            case 15: *O = widths_of(row, f0, f1, {7}); return 0;
            // The gap of a suffix lies in front of it, hence the leading gp.
            case 16:
                *O = row.gp + widths_of(row, f0, m, {1, 501}) + widths_of(row, f0, f1, {7, 11}) +
                     gapped_widths_of(row, f0, f1, {15}) + T;
                return 0;
            // Values count up to b1 at most, since this kind may sit behind the dual elements. The
            // separator takes its width plus 0.857 of it on either side: a width of 2 reserves
            // 5.428.
            case 101:
                *O = widths_of(row, 0, std::min(b1, m), {1}) + widths_of(row, f0, f1, {7, 8, 11}) +
                     gapped_widths_of(row, f0, f1, {15, 16}) + widths_of(row, 0, m, {101}) +
                     (1.0 + 2.0 * kSeparator) * widths_of(row, 0, n, {117}) + T;
                *P = mark;
                return 0;
            // Starts 0.857 of its own width after the main text, the front part of the room that
            // kind 101 reserves.
            case 117:
                *O = kSeparator * w + widths_of(row, f0, f1, {1, 7, 8, 11}) +
                     gapped_widths_of(row, f0, f1, {15, 16}) + T;
                return 0;
            default: return -2;
        }
    }
    switch (c) {
        // The same separator scheme as 101 and 117, confined to the dual block and without prefix
        // or suffix.
        case 201:
            *O = widths_of(row, f0, m, {1, 201}) + widths_of(row, f0, f1, {7, 8, 11}) +
                 (1.0 + 2.0 * kSeparator) * widths_of(row, f0, f1, {217}) + T;
            *P = mark;
            return 0;
        case 217: *O = kSeparator * w + widths_of(row, f0, f1, {1, 7, 8, 11}) + T; return 0;
        default: return -2;
    }
}

// ---- Angle output and style reset ----

double dim_text_angle_output(double dx, double dy) {
    // Degrees out with the full-precision pi: a quarter turn is 90 exactly.
    double a = std::atan2(dy, dx) * 180.0 / 3.141592653589793;
    // Here the tolerance is in degrees. It is applied before the wrap so that a tiny negative
    // angle comes out as 0 and not as almost 360.
    if (std::fabs(a) < kTolerance) a = 0.0;
    while (a < 0.0) a += 360.0;
    while (a >= 360.0) a -= 360.0;
    return a;
}

// Texture is not part of the reset; a standard other than 2 gives the thin line.
void dim_text_style_reset(int32_t standard, int32_t* colour, double* thickness) {
    *colour = 0;
    *thickness = standard == 2 ? 0.8128 : 0.2;
}

// ---- The engine ----

int place_dim_text_element(int32_t d, int k, AnnotTextInfo* out, int32_t* block) {
    // Done ahead of the first possible return, so a failing call leaves 0 here.
    if (block) *block = 0;
    // Gathering.
    DimTextRuns el;
    int status = compose_dim_text_runs(d, &el);
    if (status != 0) return status - 10;
    int32_t plot = 0;
    double line[6] = {};
    status = get_reference_line(d, 1, &plot, line);
    if (status != 0) return status - 20;
    // Start, end and, for an arc, its centre.
    const V S{line[0], line[1]}, E{line[2], line[3]}, Z{line[4], line[5]};
    const double thetaL = std::atan2(E.y - S.y, E.x - S.x);
    double g0 = 0.0, gp = 0.0, shift = 0.0;
    int32_t ms = 0;
    if (get_dim_text_params(d, &g0, &gp, &shift, &ms) != 0) return -29;
    int32_t standard = 0;
    status = get_dim_standard(d, &standard);
    if (status != 0) return status - 40;
    const bool ansi = standard == 2, iso = standard == 1;
    // The separator's style is the default for the elements; kinds 7 to 11 replace its colour and
    // thickness further down.
    int32_t colour = 0, texture = 1;
    double thickness = 0.0;
    status = read_separator_style(d, &colour, &thickness, &texture);
    if (status != 0) return status - 50;
    double thetaD = 0.0, thetaT = 0.0;
    status = get_dim_text_angle(d, &thetaD, &thetaT);
    if (status != 0) return status - 60;
    const int b1 = el.first_dual;
    const bool dual = b1 != KW_DIM_TEXT_NO_DUAL;
    bool ansi_dual = false;
    // An ANSI dual dimension ignores the gap read above and takes 2; the flag later moves each
    // block half its height further from the line.
    if (ansi && dual) {
        g0 = 2.0;
        ansi_dual = true;
    }
    // The stored line angle may differ from the real one. The text keeps its angle to the line:
    // with 0 and 0.5 stored and a real angle of 0.3, they become 0.3 and 0.8.
    if (!ansi && std::fabs(thetaD - thetaL) > kTolerance) {
        thetaT = thetaT - thetaD + thetaL;
        thetaD = thetaL;
    }
    int32_t type = 0, sub = 0;
    status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 70;

    // The element.
    const int n = el.count;
    const int m = k - 1;
    // Only the length of kinds is checked; widths, heights, counts and graphisms are indexed on
    // the rule that they run parallel.
    if (m < 0 || m >= n || static_cast<size_t>(n) > el.kinds.size()) return -80;
    // Filling starts before the later failure exits, so the contents of out count only with status
    // 0.
    out->mode = 1;
    out->positions[2] = out->positions[3] = 0.0;
    out->metrics[2] = 0.0;
    out->metrics[3] = 0.2;
    for (int i = 0; i < 5; ++i) out->flags[i] = 1;
    const int32_t c = el.kinds[static_cast<size_t>(m)];
    const double w = el.widths[static_cast<size_t>(m)], h = el.heights[static_cast<size_t>(m)];
    int64_t start = 0;
    // The elements' characters lie end to end in one string. Negative counts are taken as 0:
    // counts 3, -1, 4 put the third element at offset 3.
    for (int i = 0; i < m; ++i) start += std::max(el.counts[static_cast<size_t>(i)], 0);
    const int64_t count = std::max(el.counts[static_cast<size_t>(m)], 0);
    const int64_t avail = static_cast<int64_t>(el.chars.size());
    // Clipped to the characters present, so an element past the end gets an empty text.
    const int64_t take = start >= avail ? 0 : std::min(count, avail - start);
    const std::string chars = el.chars.substr(static_cast<size_t>(start < avail ? start : avail),
                                              static_cast<size_t>(take));
    char font[9] = "";
    int32_t graphism_kind = 0;
    float gh = 0.0f, gw = 0.0f, gs = 0.0f;
    get_graphism(el.graphisms[static_cast<size_t>(m)], KW_GRAPHISM_NAME_SELECTOR, font, &graphism_kind, &gh, &gw,
                 &gs);
    font[8] = '\0';
    // The unsigned cast is needed because a plain char may be signed and would then not compare
    // equal to 239.
    const unsigned char first = chars.empty() ? 0 : static_cast<unsigned char>(chars[0]);
    const bool A = first == 239 || first == '\'' || first == '"';
    // The text's angle to the line. The arc and straight cases may change thetaT later, but rho
    // keeps this value.
    const double rho = thetaT - thetaD;
    // Kinds 101 and 117 stay in the main row even when they stand behind the first dual index.
    const int B = dual && b1 <= m && c != 101 && c != 117 ? 1 : 0;

    // Reference point Q, line direction t, text direction dv and normal e.
    const double Wa = el.main_width, Wb = el.dual_width, Ha = el.main_height, Hb = el.dual_height;
    const double Wmax = std::max(Wa, Wb);
    const double Hp = B == 1 ? Hb : Ha;
    V Q, t, dv, e;
    bool chained = false;
    int32_t f = 0;
    if (plot == 2) {
        int32_t role = 0;
        // A failed role query counts as not chained.
        if (annot_chain_role(d, &role) != 0) role = 0;
        chained = role != 0;
        double lambda = 0.0, mu = 0.0, chain_angle = 0.0;
        // When the offsets cannot be read, the text is placed by the general arc case below.
        if (chained && get_chain_text_offsets(d, &lambda, &mu, &chain_angle) == 0) {
            thetaT = chain_angle;
            const double R = length(E - Z);
            // Written as a negated comparison so that a NaN radius is refused too.
            if (!(R > kTolerance)) return KW_DIM_TEXT_DEGENERATE;
            // The offset along the arc becomes an angle: 5 on a radius of 10 turns the end point
            // half a radian clockwise.
            const V r = rotated(E - Z, -lambda / R);
            const V Pa = Z + r;
            // The tangent in the clockwise sense: a radius along (1, 0) gives (0, -1).
            t = V{r.y, -r.x} * (1.0 / R);
            thetaD = std::atan2(t.y, t.x);
            const double alpha = thetaD + thetaT;
            dv = direction(alpha);
            e = normal_of(dv);
            V delta;
            if (points_back(dv)) {
                e = -e;
            } else {
                delta = t * (std::fabs(std::sin(thetaT)) * Hp);
            }
            const double st = std::fabs(std::sin(thetaT));
            Q = Pa + delta + dv * (0.5 * Wmax + st * mu) - e * (st * mu);
            // The flip above served Q alone. The normal is restored here because the common step
            // below turns dv and e together, and an early flip would be undone there.
            e = normal_of(dv);
        } else {
            const double radius = length(Z - S), chord = length(E - S);
            // A chord longer than the diameter would put asin outside its domain.
            if (!(radius > kTolerance) || !(chord / (2.0 * radius) <= 1.0)) return KW_DIM_TEXT_DEGENERATE;
            // Half the angle of the arc, so turning S by it reaches the middle: a chord equal to
            // the radius gives 30 degrees of a 60 degree arc.
            double beta = std::asin(chord / (2.0 * radius));
            // The chord can describe half a circle at most, so type 3 takes half the recorded
            // angle instead, with the low byte of the word choosing the sense of rotation.
            if (type == 3) {
                RecordBytes values, geometry;
                double v = 0.0;
                int word = 0;
                if (!read_annot_record(d, 164, &values) || !record_double(values, 8, &v) || !values.s16(0, &word))
                    return -3;
                if (!read_annot_record(d, 163, &geometry)) return -4;
                beta = 0.5 * v;
                if ((word & 0xFF) == 2) beta = -beta;
            }
            const V r = rotated(S - Z, beta);
            Q = Z + r;
            const double lr = length(r);
            if (!(lr > kTolerance)) return KW_DIM_TEXT_DEGENERATE;
            t = V{r.y, -r.x} * (1.0 / lr);
            int32_t kappa = 1;
            if (!chained) {
                status = annot_chain_mode(d, &kappa);
                if (status != 0) return status - 80;
            }
            // ANSI text with a positive chain mode lies horizontal; otherwise it keeps its angle
            // to the tangent.
            const double alpha = ansi && kappa > 0 ? 0.0 : std::atan2(t.y, t.x) + rho;
            dv = direction(alpha);
            e = normal_of(dv);
        }
    } else {
        const double L = length(E - S);
        if (!(L > kTolerance)) return KW_DIM_TEXT_DEGENERATE;
        const V t0 = (E - S) * (1.0 / L);
        bool chain_step = false;
        double lambda = 0.0, mu = 0.0, chain_angle = 0.0;
        if (type == 1 || type == 3) {
            int32_t role = 0;
            if (annot_chain_role(d, &role) != 0) role = 0;
            chained = role != 0;
            int32_t f2 = 0, f3 = 0, f4 = 0;
            bool fields = false;
            if (chained) {
                fields = annot_text_fields(d, &f, &f2, &f3, &f4) == 0;
                if (!fields) f = 0;
            }
            // Field value 3, or a failed read, sends a chained dimension to the ordinary midpoint
            // placement.
            chain_step = fields && f != 3 && get_chain_text_offsets(d, &lambda, &mu, &chain_angle) == 0;
        }
        if (chain_step) {
            thetaT = chain_angle;
            t = t0;
            thetaD = std::atan2(t.y, t.x);
            // Kept because thetaT may gain half a turn next, while the side test further down
            // needs the angle as read.
            const double theta0 = thetaT;
            double alpha = thetaD + thetaT;
            if (thetaT > kPi / 2.0 && thetaT <= 3.0 * kPi / 2.0) thetaT += kPi;
            thetaT = normalised(thetaT);
            alpha = normalised(alpha);
            dv = direction(alpha);
            e = normal_of(dv);
            if (points_back(dv)) {
                dv = -dv;
                if (f != 1) e = -e;
            }
            const V nn = normal_of(t);
            // Shares of the text's extent along the line and across it.
            const double ct = std::fabs(std::cos(thetaT)), st = std::fabs(std::sin(thetaT));
            if (f == 1) {
                // Places the text back from the end towards the start: an offset of 3 and a width
                // of 10 parallel to the line put the centre 8 before E.
                Q = E - t * (lambda + 0.5 * Wmax * ct);
                if (!dual) Q = Q + nn * (mu + 0.5 * Wmax * st);
                if (theta0 >= kPi - kTolerance && theta0 < 2.0 * kPi - kTolerance) e = -e;
            } else {
                // Places the text beyond the end instead, with room for its height as well when it
                // is tilted.
                Q = E + t * (lambda + 0.5 * Wmax * ct + 0.5 * Hp * st);
                if (!dual && !ansi) Q = Q - e * (0.5 * Hp - mu);
            }
            // The ordinary gap does not apply to a chain offset; stacking starts from the
            // reference point itself.
            g0 = 0.0;
        } else {
            // The shift runs from S towards E whatever way the text reads; a shift of 6 moves the
            // text 6 in mode 1 and 3 otherwise.
            Q = (S + E) * 0.5 + t0 * (ms == 1 ? shift : shift / 2.0);
            t = t0;
            // Turned to point right, or up when vertical, so that the line's normal has a steady
            // side however the ends were ordered.
            if (S.x - E.x > kTolerance || (std::fabs(S.x - E.x) < kTolerance && S.y - E.y > kTolerance)) t = -t;
            dv = direction(normalised(thetaT));
            e = normal_of(dv);
            if (points_back(dv)) {
                dv = -dv;
                e = -e;
            }
            RecordBytes geometry;
            // The record itself is required, but a byte that cannot be read counts as 0.
            if (!read_annot_record(d, 163, &geometry)) return -4;
            int p = 0;
            if (type == 6) {
                if (!geometry.u8(69, &p)) p = 0;
            } else if (!geometry.u8(4, &p)) {
                p = 0;
            }
            if (iso || (ansi && p == 2)) {
                const double Wc = Wmax * std::cos(rho);
                // Text wider than the line is moved to begin at S and run past E: with L = 10 and
                // Wc = 16 the centre goes from 5 to 8, covering 0 to 16.
                if (L < Wc) Q = Q + t0 * ((Wc - L) / 2.0);
            }
        }
    }
    const V nline = normal_of(t);

    // Stacking across the line.
    V nu = type == 6 && iso ? nline : e;
    // All three vectors turn together; turning dv alone would swap the main and dual sides against
    // the reading direction.
    if (points_back(dv)) {
        dv = -dv;
        e = -e;
        nu = -nu;
    }
    const int nb0 = std::min(b1, n);
    V P0;
    if (B == 1) {
        // For the dual row, which lies below the line, a text above stands between line and row
        // and widens the gap by 1.5 heights; a text below narrows it.
        double g = g0;
        for (int i = b1; i < n; ++i) {
            const int32_t ci = el.kinds[static_cast<size_t>(i)];
            if (ci == 9) g += 1.5 * el.heights[static_cast<size_t>(i)];
            if (ci == 10) g -= 1.5 * el.heights[static_cast<size_t>(i)];
        }
        if (ansi) {
            P0 = Q - nu * g;
            if (chained && f != 3) P0 = P0 - nu * (0.5 * Hb);
            if (ansi_dual) P0 = P0 - nu * (0.5 * Hb);
        } else if (type == 6) {
            // Half the extent of a tilted block across the line: height 4 and width 10 give 2 when
            // parallel and 5 at a right angle.
            P0 = Q - nu * (g + 0.5 * Hb * std::fabs(std::cos(rho)) + 0.5 * Wb * std::fabs(std::sin(rho)));
        } else {
            P0 = Q - nu * (g + 0.5 * Hb);
            if (chained && f != 3) P0 = P0 - nu * (0.5 * Hb);
        }
    } else {
        // Mirror image of the dual row: here the texts below lie on the line's side and push the
        // row away.
        double g = g0;
        for (int i = 0; i < nb0; ++i) {
            const int32_t ci = el.kinds[static_cast<size_t>(i)];
            if (ci == 10) g += 1.5 * el.heights[static_cast<size_t>(i)];
            if (ci == 9) g -= 1.5 * el.heights[static_cast<size_t>(i)];
        }
        const bool lift = chained && dual && (f == 1 || (f == 2 && type == 1));
        if (ansi) {
            P0 = Q + nu * g;
            if (lift) P0 = P0 + nu * (0.5 * Ha);
            if (ansi_dual) P0 = P0 + nu * (0.5 * Ha);
        } else if (type == 6) {
            P0 = Q + nu * (g + 0.5 * Ha * std::fabs(std::cos(rho)) + 0.5 * Wa * std::fabs(std::sin(rho)));
        } else {
            // The row's centre line: a gap of 2 and a height of 4 put it 4 from the reference
            // point.
            P0 = Q + nu * (g + 0.5 * Ha);
            if (lift) P0 = P0 + nu * (0.5 * Ha);
        }
    }
    int32_t present = 0, pair_value = 0, pair_mode = 2;
    double pair_length = 0.0;
    // The mode is set again on failure, as the call may have changed it.
    if (get_dual_value_line(d, &present, &pair_length, &pair_value, &pair_mode) != 0) pair_mode = 2;
    const double Wown = B == 1 ? Wb : Wa;
    // The row's start at mid-height. With Wmax 10 and an own width of 6, mode 1 starts at -5 (left
    // edges aligned), mode 3 at -1 (right edges aligned) and the rest at -3 (centred).
    V P1;
    if (pair_mode == 1)
        P1 = P0 - dv * (0.5 * Wmax);
    else if (pair_mode == 3)
        P1 = P0 + dv * (0.5 * Wmax - Wown);
    else
        P1 = P0 - dv * (0.5 * Wown);
    const double angle = dim_text_angle_output(dv.x, dv.y);

    // Layout in the row.
    DimTextRow row;
    row.kinds.assign(el.kinds.begin(), el.kinds.begin() + n);
    row.widths.assign(el.widths.begin(), el.widths.begin() + n);
    row.heights.assign(el.heights.begin(), el.heights.begin() + n);
    row.first_dual = b1;
    row.Ha = Ha;
    row.Hb = Hb;
    row.gp = gp;
    double O = 0.0, P = 0.0;
    status = dim_text_row_offset(row, m, B, A, &O, &P);
    if (status != 0) return status;
    if (dim_text_resets_style(c)) dim_text_style_reset(standard, &colour, &thickness);
    // An upper part is centred on the lower part that follows it: at offset 10, an upper width of
    // 4 over a lower one of 8 is centred at 14, not 12. The reported width stays its own.
    double V_width = w;
    if (c >= 401 && c <= 405 && m + 1 < n && el.kinds[static_cast<size_t>(m + 1)] == c + 100)
        V_width = el.widths[static_cast<size_t>(m + 1)];
    // The reported position is the element's centre, not its start edge.
    const V centre = P1 + dv * (O + 0.5 * V_width) + e * P;

    out->kind = c;
    // The number of characters really taken, which may be below the element's stated count.
    out->count = static_cast<int32_t>(chars.size());
    out->chars = chars;
    // The name is padded with blanks to eight characters. It cannot overrun, since the terminator
    // set after reading it limits its length to 8.
    std::memset(out->font, ' ', 8);
    std::memcpy(out->font, font, std::strlen(font));
    out->font[8] = '\0';
    out->positions[0] = centre.x;
    out->positions[1] = centre.y;
    out->metrics[0] = w;
    out->metrics[1] = h;
    out->metrics[4] = angle;
    out->thickness = thickness;
    out->colour = colour;
    out->texture = texture;
    if (block) *block = B;
    return 0;
}

// For callers that do not need to know the block.
int place_dim_text(int32_t d, int k, AnnotTextInfo* out) { return place_dim_text_element(d, k, out, nullptr); }
