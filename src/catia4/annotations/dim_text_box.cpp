// Text block size and text box of a V4 dimension (see dim_text_box.h).
//
// Sections: block size; box of placed runs; the annotation's box.
#include "catia4/annotations/dim_text_box.h"

#include <algorithm>
#include <cmath>

#include "base/run_options.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/dim_text_runs.h"

namespace {

constexpr double kPi = 3.141592654;

}  // namespace

// ---- Block size ----

int get_dim_text_block_size(int32_t d, double* width, double* height) {
    // The width is the wider of the main and dual lines. The height is the tallest of the groups
    // that stand side by side, plus the text above and below. Neither output is written when the
    // sources cannot be gathered.
    DimTextSources src;
    const int status = gather_dim_text_sources(d, &src);
    if (status != 0) return status;
    double g = src.text_gap;
    // A gap of 0 counts as not given and becomes 2 over the units figure, so 4 units give 0.5. The
    // second test avoids a division by zero and leaves the gap at 0.
    if (g == 0.0 && run_options.units != 0.0) g = 2.0 / run_options.units;
    DimTextLineWidths lines;
    measure_dim_text_lines(&src, &lines);
    *width = std::max(lines.main, lines.dual);
    const ValueTextRuns& v = src.values;
    const int n = v.value_count;
    const double h0 = v.heights[0], h1 = v.heights[1], h2 = v.heights[2], h3 = v.heights[3];
    double f = 0.0;
    if (src.type == 6) {
        // Two values are stacked when there is a dual value and share a row otherwise. With
        // heights 3 and 2 and a gap of 1, the first gives 7 and the second 4.
        if (n == 2 && src.dual) {
            f = h0 + h1 + 2 * g;
        } else if (n == 2) {
            f = std::max(1.75, std::max(h0, h1)) + g;
        } else if (n == 3 || n == 4) {
            // Two rows, values 0 and 2 over values 1 and 3, each as tall as its taller member. The
            // 1.75 minimum holds only for four values. Three values with h0 = 3, h2 = 4, h1 = 2,
            // h3 = 0 and a gap of 1 give 5 + 3 = 8.
            const double s = n == 4 ? 1.75 : 0.0;
            f = std::max({s, h0, h2}) + g + std::max({s, h1, h3}) + g;
        } else {
            f = h0 + g;
        }
    } else {
        f = src.dual ? h0 + h1 + 2 * g : h0 + g;
    }
    // The first tolerance counts even at height 0, the second only when it has a height. Two
    // heights of 2 with a gap of 1 give 5.05 + 5.05 = 10.1.
    double t = 2.5 * v.tolerance_heights[0] + 0.05 * g;
    if (v.tolerance_heights[2] != 0.0) t += 2.5 * v.tolerance_heights[2] + 0.05 * g;
    const AnnotTextItem* x = src.texts.items;
    // An absent item has height 0 and must not add a gap either.
    auto term = [g](double h) { return h != 0.0 ? h + g : 0.0; };
    const double before = term(x[kTextBefore].height) + term(x[kDualBefore].height);
    const double prefix = term(x[kTextPrefix].height);
    const double inserted = term(x[kTextInserted].height) + term(x[kDualInserted].height);
    const double suffix = term(x[kTextSuffix].height);
    // Main and dual items of a group are added because they are stacked. The groups themselves
    // stand next to each other, so the height below takes their maximum.
    const double after = term(x[kTextAfter].height) + term(x[kDualAfter].height);
    *height = std::max({f, t, before, prefix, inserted, suffix, after}) +
              2.0 * (x[kTextAbove].height + x[kDualAbove].height + x[kTextBelow].height + x[kDualBelow].height);
    return 0;
}

// The size the value-placement readers ask for under its older name.
int get_value_text_size(int32_t d, double* width, double* height) { return get_dim_text_block_size(d, width, height); }

// ---- Box of placed runs ----

namespace {

bool in_range(int k, int lo, int hi) { return k >= lo && k <= hi; }

// Whether a run of kind k stays out of the box in extent mode m.
bool excluded(int k, int m) {
    // Each test covers its own kinds, so the order does not matter, and a kind that is not listed
    // stays in the box in every mode. The answer also decides which run can start the box: mode 4
    // drops kind 1 but keeps 101 and 201.
    if (k == 117 || k == 217) return m != 5 && m != 6;
    if (k == 101 || k == 201) return m == 1 || m == 2 || m == 3;
    if (in_range(k, 402, 405) || in_range(k, 502, 505)) return m == 1 || m == 4;
    if (k == 1) return m == 4;
    if (in_range(k, 2, 5) || k == 11 || k == 16) return m == 1 || m == 4;
    if (in_range(k, 7, 10)) return m == 1 || m == 2 || m == 4;
    return false;
}

struct Vec {
    double x = 0.0, y = 0.0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }

}  // namespace

// Starts from one anchor run and grows the box run by run. It tracks the upper right corner A and
// the lower left corner B along the text axes, with W always the distance between them along X.
void build_dim_text_box(const std::vector<DimTextPlacedRun>& runs, int extent_mode, int selection, double p,
                        DimTextBox* out) {
    *out = DimTextBox{};
    // The first run's angle, in degrees, sets the axes for the whole box, even when that run is
    // itself filtered out. No runs give an unturned, empty box.
    const double a = runs.empty() ? 0.0 : runs.front().angle * kPi / 180.0;
    const Vec X{std::cos(a), std::sin(a)}, Y{-std::sin(a), std::cos(a)};
    out->direction[0] = X.x;
    out->direction[1] = X.y;
    Vec A, B;
    // Hc is the full height of the box so far, Hm that of the main row alone. Text above or below
    // raises only Hc, so stacks added at the end are compared with the row they stand in.
    double W = 0.0, Hc = 0.0, Hm = 0.0;
    double Tu = 0.0, Tl = 0.0, Su = 0.0, Sl = 0.0;
    double F = 0.0, Fw = 0.0, Fh = 0.0, Fw2 = 0.0;
    bool anchored = false;
    const DimTextPlacedRun* numerator = nullptr;
    for (const DimTextPlacedRun& r : runs) {
        // A selection other than 0, 3 or 4 takes no run, and the box stays empty at the origin.
        const bool take = selection == 0 || (selection == 3 && !r.dual) || (selection == 4 && r.dual);
        if (!take || excluded(r.kind, extent_mode)) continue;
        const double w = r.width, h = r.height;
        const Vec P{r.x, r.y};
        // Until an anchor is found, runs of other kinds are dropped, so the order of the runs
        // matters: a prefix ahead of the anchor adds nothing.
        if (!anchored) {
            if (r.kind == 1 || r.kind == 101 || r.kind == 201) {
                // A run's position is its centre. Width 10 and height 4 at (20, 10), unturned,
                // give A = (25, 12) and B = (15, 8).
                A = P + (w / 2) * X + (h / 2) * Y;
                B = P - (w / 2) * X - (h / 2) * Y;
                W = w;
                Hc = Hm = h;
                anchored = true;
            } else if (r.kind == 401) {
                numerator = &r;
            } else if (r.kind == 501 && numerator) {
                const Vec PN{numerator->x, numerator->y};
                // A fraction can anchor the box only once its numerator has been seen. The top
                // edge comes from the numerator, the bottom edge and the width from the
                // denominator.
                A = PN + (w / 2) * X + (numerator->height / 2) * Y;
                B = P - (w / 2) * X - (h / 2) * Y;
                W = w;
                Hc = Hm = KW_FRACTION_STACK_FACTOR * (numerator->height + h);
                anchored = true;
            }
            continue;
        }
        // Measured before the switch changes W and Hc; the two lambdas below rely on these earlier
        // sizes.
        const bool wider = w > W, taller = h > Hc;
        const double e = (w - W) / 2, v = (h - Hc) / 2;
        auto grow_up_down = [&] {
            if (taller) {
                A = A + v * Y;
                B = B - v * Y;
                Hc = h;
            }
        };
        auto widen_both = [&] {
            if (wider) {
                A = A + e * X;
                B = B - e * X;
                W = w;
            }
        };
        switch (r.kind) {
            case 1: case 8: case 11: case 101: case 201:
                // Appended on the right, so only A moves along X. Adding width 3 and height 6 to
                // the 10 x 4 box above makes W 13, A = (28, 13) and B = (15, 7).
                W += w;
                Hm = std::max(Hm, h);
                A = A + w * X;
                grow_up_down();
                break;
            case 7:
                // Added on the left, so B moves and A keeps its place along X.
                W += w;
                Hm = std::max(Hm, h);
                B = B - w * X;
                grow_up_down();
                break;
            case 15:
                // The spacing p lies between this run and the row, so it counts in the width as
                // well as in the shift of B.
                W += w + p;
                Hm = std::max(Hm, h);
                B = B - (w + p) * X;
                grow_up_down();
                break;
            case 16:
                W += w + p;
                Hm = std::max(Hm, h);
                A = A + (w + p) * X;
                grow_up_down();
                break;
            case 117: case 217: {
                // The run's own width plus a separator margin on each side.
                const double k = (1 + 2 * KW_CHAMFER_SEPARATOR_FACTOR) * w;
                W += k;
                Hm = std::max(Hm, h);
                A = A + k * X;
                grow_up_down();
                break;
            }
            case 9:
                // Text above takes three times its height and moves the top edge only; a wider run
                // sticks out equally on both sides.
                Hc += 3 * h;
                A = A + (3 * h) * Y;
                widen_both();
                break;
            case 10:
                Hc += 3 * h;
                B = B - (3 * h) * Y;
                widen_both();
                break;
            case 2: case 4:
                // Upper and lower tolerance runs are only summed here. They sit one over the
                // other, so their place in the box is known only after the last run.
                Tu += w;
                Su = std::max(Su, h);
                break;
            case 3: case 5:
                Tl += w;
                Sl = std::max(Sl, h);
                break;
            case 401:
                numerator = &r;
                break;
            case 402: case 404:
                // Assigns where the later cases add, so this run must come before the others of
                // its stack or their heights are lost.
                F = KW_FRACTION_STACK_FACTOR * h;
                break;
            case 403: case 405:
                F += KW_FRACTION_STACK_FACTOR * h;
                break;
            case 501:
                Fw = w;
                Fh = KW_FRACTION_STACK_FACTOR * ((numerator ? numerator->height : 0.0) + h);
                break;
            case 502: case 504:
                F += KW_FRACTION_STACK_FACTOR * h;
                // Assigns, while the lower run below takes the maximum, so the upper run has to
                // come first here too.
                Fw2 = w;
                break;
            case 503: case 505:
                Fw2 = std::max(Fw2, w);
                F += KW_FRACTION_STACK_FACTOR * h;
                break;
            default:
                break;
        }
    }
    if (Tu > 0.0) {
        // The stack is as wide as its longer line: sums of 6 and 8 widen the box by 8. Its extra
        // height over the row is split evenly between top and bottom.
        const double T = std::max(Tu, Tl), S = KW_FRACTION_STACK_FACTOR * (Su + Sl);
        if (S > Hm) {
            const double v = (S - Hm) / 2;
            A = A + v * Y;
            B = B - v * Y;
        }
        A = A + T * X;
        W += T;
    }
    if (Fw > 0.0 || Fw2 > 0.0) {
        // The fraction and its tolerance stand side by side, so widths add, while the taller of
        // the two sets the height.
        Fw += Fw2;
        Fh = std::max(F, Fh);
        if (Fh > Hm) {
            const double v = (Fh - Hm) / 2;
            A = A + v * Y;
            B = B - v * Y;
        }
        A = A + Fw * X;
        W += Fw;
    }
    // The other two corners follow from W, so each step above must change W together with A or B.
    // The order is upper left, lower left, lower right, upper right.
    const Vec c0 = A - W * X, c2 = B + W * X;
    const Vec c[4] = {c0, B, c2, A};
    for (int i = 0; i < 4; ++i) {
        out->corners[2 * i] = c[i].x;
        out->corners[2 * i + 1] = c[i].y;
    }
    out->centre[0] = (c0.x + c2.x) / 2;
    out->centre[1] = (B.y + A.y) / 2;
}

// ---- The annotation's box ----

int get_dim_text_box(int32_t d, int extent_mode, int selection, DimTextBox* out) {
    *out = DimTextBox{};
    // These requests use the simple box reader and never place single runs.
    if (selection == 1 || (selection == 0 && (extent_mode == 5 || extent_mode == 6))) {
        double corners[8] = {}, direction[2] = {};
        const int status = get_dim_text_box_simple(d, direction, corners);
        if (status != 0) return status - 50;
        std::copy(corners, corners + 8, out->corners);
        // Exchanges the second and fourth corners, which reverses the direction round the box to
        // match build_dim_text_box and keeps the first corner.
        std::swap(out->corners[2], out->corners[6]);
        std::swap(out->corners[3], out->corners[7]);
        out->direction[0] = direction[0];
        out->direction[1] = direction[1];
        out->centre[0] = (out->corners[0] + out->corners[4]) / 2;
        out->centre[1] = (out->corners[3] + out->corners[7]) / 2;
        return 0;
    }
    int32_t count = 0;
    int status = annot_text_count(d, &count);
    if (status != 0) return status - 20;
    // Checked before the vector is sized, since a negative count would turn into a huge size.
    if (count < 0 || count > KW_DIM_TEXT_MAX_RUNS) return KW_DIM_TEXT_TOO_MANY_RUNS;
    std::vector<DimTextPlacedRun> runs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Runs are numbered from 1, the vector from 0. One run that cannot be placed fails the
        // whole box, and out stays empty.
        status = place_dim_text_run(d, i + 1, &runs[static_cast<size_t>(i)]);
        if (status != 0) return status - 30;
    }
    double gap = 0.0, p = 0.0, shift = 0.0;
    int32_t code = 0;
    // Fatal here, unlike in the dimension line gathering, because the spacing p enters the box
    // width.
    if (get_dim_text_params(d, &gap, &p, &shift, &code) != 0) return -39;
    build_dim_text_box(runs, extent_mode, selection, p, out);
    return 0;
}
