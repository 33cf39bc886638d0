// Decoration graphics of an annotation (see annotation_graphics.h).
//
// Sections: score lines; stacked-text bars; the arc; the separator; one
// graphic by number; the graphics pass.
#include "catia4/annotations/annotation_graphics.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "catia4/annotations/annotation_geometry_counts.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/text_frames.h"
#include "catia4/annotations/text_mask_box.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/colours.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "geometry/lines_planes.h"
#include "gco/objects/dimension2.h"

namespace {

// Both get_annot_graphic and annot_separator_line report this one value for any failure. The
// distinct negative statuses of the helpers end here, since the graphics pass only tests for
// non-zero.
constexpr int32_t kFailed = 1994;

void zero6(double v[6]) {
    for (int i = 0; i < 6; ++i) v[i] = 0.0;
}

// Whether the score line filter takes an element: 1 taken, 0 left, -1 a
// kind it does not know.
int score_filter(int32_t kind, int mode, int dual, int code) {
    // The main line (dual 0) is measured over kinds 1, 15, 401 and 501 alone when code is 2, while
    // code 3 widens it to the accompanying kinds. Kind 9 then counts only for a line above (mode
    // 2) and kind 10 only for one below (mode 1). A dual line takes just 101 and 201, whatever the
    // code is.
    switch (kind) {
        case 1: case 15: case 401: case 501: return dual == 0;
        case 2: case 3: case 4: case 5: case 7: case 8: case 11: case 16:
        case 402: case 403: case 404: case 405: case 502: case 503: case 504: case 505:
            return dual == 0 && code == 3;
        case 9: return dual == 0 && mode == 2 && code == 3;
        case 10: return dual == 0 && mode == 1 && code == 3;
        case 101: case 201: return dual == 1;
        case 117: case 217: return 0;
        default: return -1;
    }
}

}  // namespace

// ---- Score lines ----

int annot_score_line(int32_t d, int mode, int block, int dual, int code, double before, double after, double offset,
                     int32_t* plot, double values[6]) {
    *plot = 1;
    zero6(values);
    std::vector<MaskTextElement> e;
    int status = annot_mask_text_elements(d, &e);
    if (status != 0) return status;
    double gap = 0, g = 0, shift = 0;
    int32_t shift_code = 0;
    if (get_dim_text_params(d, &gap, &g, &shift, &shift_code) != 0) return -39;
    if (e.empty()) return -3;
    double u[2];
    // The first element's angle gives the direction for the whole line, even when that element
    // belongs to the other block. v is u turned a quarter counter-clockwise, so it points to the
    // upper side of the text.
    mask_direction(e[0].angle, u);
    const double v[2] = {-u[1], u[0]};
    MaskBlock b;
    int i401 = -1;
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i].block != block) continue;
        const int take = score_filter(e[i].kind, mode, dual, code);
        // An unknown kind stops the line with -2, but only inside the requested block, because
        // elements of other blocks are skipped before the filter sees them.
        if (take < 0) return -2;
        if (take) mask_block_add(&b, e, i, &i401, g, u, true);
    }
    mask_block_finish(&b, u);
    // A block from which the filter took nothing ends like an empty element list, with -3 and
    // values still zero.
    if (b.first) return -3;
    double C0[2], C1[2], C2[2], C3[2];
    // The block yields two opposite corners and a width, and the other two corners follow along u.
    // With u = (1,0), LL = (0,0), UR = (10,4) and W = 10, C0 is the upper left (0,4) and C2 the
    // lower right (10,0).
    for (int c = 0; c < 2; ++c) {
        C3[c] = b.UR[c];
        C1[c] = b.LL[c];
        C0[c] = b.UR[c] - b.W * u[c];
        C2[c] = b.LL[c] + b.W * u[c];
    }
    // The line runs in text direction, with before lengthening its start and after its end. For
    // the box above, mode 2 with offset 1, before 2 and after 3 gives (-2,5) to (13,5). Mode 3
    // runs at half height and ignores offset; any other mode leaves zeros and still returns 0.
    for (int c = 0; c < 2; ++c) {
        switch (mode) {
            case 1:
                values[c] = C1[c] - offset * v[c] - before * u[c];
                values[2 + c] = C2[c] - offset * v[c] + after * u[c];
                break;
            case 2:
                values[c] = C0[c] + offset * v[c] - before * u[c];
                values[2 + c] = C3[c] + offset * v[c] + after * u[c];
                break;
            case 3:
                values[c] = 0.5 * (C0[c] + C1[c]) - before * u[c];
                values[2 + c] = 0.5 * (C2[c] + C3[c]) + after * u[c];
                break;
            default: break;
        }
    }
    return 0;
}

// ---- Stacked-text bars ----

void stack_bar_of(const MaskTextElement& x, double values[6]) {
    zero6(values);
    double u[2];
    mask_direction(x.angle, u);
    const double v[2] = {-u[1], u[0]};
    // The bar's height is measured from the element's centre: for a height of 4 it lies 3 above it
    // for kind 501 and 2.5 for the other kinds.
    const double q = x.kind == 501 ? 0.75 : 0.625;
    for (int c = 0; c < 2; ++c) {
        values[c] = x.centre[c] - 0.5 * x.width * u[c] + q * x.height * v[c];
        values[2 + c] = x.centre[c] + 0.5 * x.width * u[c] + q * x.height * v[c];
    }
}

int annot_stack_bar_graphic(int32_t d, int k, double* thickness, int32_t* colour, double values[6]) {
    zero6(values);
    std::vector<MaskTextElement> e;
    int status = annot_mask_text_elements(d, &e);
    // The elements' statuses in this reader's offsets: count -10, engine -20.
    if (status != 0) return status + 10;
    // k counts from 1 over the bar kinds only, in element order. A k outside that range returns -3
    // and leaves thickness and colour untouched.
    int seen = 0;
    for (const MaskTextElement& x : e) {
        if (x.kind < 501 || x.kind > 505) continue;
        if (++seen != k) continue;
        *thickness = x.thickness;
        *colour = x.colour;
        stack_bar_of(x, values);
        return 0;
    }
    return -3;
}

// ---- The arc ----

int arc_over_chord(const double chord[4], double rise, double offset, double cmin, double cmax, double values[6]) {
    zero6(values);
    double S[2] = {chord[0], chord[1]}, E[2] = {chord[2], chord[3]};
    const double L = std::hypot(E[0] - S[0], E[1] - S[1]);
    // A chord without length has no direction to raise the arc from.
    if (!(L > 1e-9)) return -1;
    const double D[2] = {(E[0] - S[0]) / L, (E[1] - S[1]) / L};
    const double n[2] = {-D[1], D[0]};
    for (int c = 0; c < 2; ++c) {
        S[c] += offset * n[c];
        E[c] += offset * n[c];
    }
    // Both tests on the first length: shortened or lengthened equally at
    // both ends.
    double move = 0.0;
    // A positive move pulls both ends inwards, a negative one pushes them out. A length of 10 with
    // cmax 8 gives move 1 and a final length of 8; with cmin 14 it gives -2 and 14.
    if (L > cmax) move = (L - cmax) / 2.0;
    else if (L < cmin) move = -(cmin - L) / 2.0;
    for (int c = 0; c < 2; ++c) {
        S[c] += move * D[c];
        E[c] -= move * D[c];
    }
    // M is the top of the arc. The centre lies where the line down from M meets the perpendicular
    // bisector of M and E. For S = (0,0), E = (8,0) and rise 2, M is (4,2) and the centre (4,-3),
    // at radius 5. A rise of 0 makes the two lines parallel, so there is no centre.
    const double M[2] = {0.5 * (S[0] + E[0]) + rise * n[0], 0.5 * (S[1] + E[1]) + rise * n[1]};
    const double down[2] = {-n[0], -n[1]};
    const double mid[2] = {0.5 * (E[0] + M[0]), 0.5 * (E[1] + M[1])};
    const double across[2] = {-(M[1] - E[1]), M[0] - E[0]};
    double t1 = 0, t2 = 0, centre[2];
    if (line_intersection_2d(M, down, mid, across, &t1, &t2, centre) != 1) return -1;
    // The end point is stored before the start, so with a positive rise the arc runs
    // counter-clockwise from E over M to S about the centre.
    values[0] = E[0];
    values[1] = E[1];
    values[2] = S[0];
    values[3] = S[1];
    values[4] = centre[0];
    values[5] = centre[1];
    return 0;
}

int annot_arc_graphic(int32_t d, double* thickness, int32_t* colour, int32_t* plot, double values[6]) {
    *thickness = 0.0;
    *colour = 0;
    *plot = 0;
    zero6(values);
    double rise = 0, offset = 0, cmin = 0, cmax = 0;
    int status = graphic_arc_params(d, thickness, colour, &rise, &offset, &cmin, &cmax);
    if (status != 0) return status - 10;
    int32_t line_plot = 1;
    double over[6];
    // The chord is the upper edge of the main value: a score line of mode 2 on block 0 with no
    // extension or offset, where code 2 keeps the accompanying kinds out of its length. Its plot
    // value goes to a local, so the caller's plot stays 0 until the arc succeeds.
    status = annot_score_line(d, 2, 0, 0, 2, 0.0, 0.0, 0.0, &line_plot, over);
    if (status != 0) return status - 20;
    if (arc_over_chord(over, rise, offset, cmin, cmax, values) != 0) return -30;
    *plot = 2;
    return 0;
}

// ---- The separator ----

int annot_separator_line(int32_t d, double values[6]) {
    zero6(values);
    FrameOutline o3, o4;
    if (get_frame_outline(d, 6, 3, &o3) != 0 || get_frame_outline(d, 6, 4, &o4) != 0) return kFailed;
    const double* u = o4.direction;
    const double v[2] = {-u[1], u[0]};
    double P1[3] = {o4.corners[0], o4.corners[1], 0.0}, P4[3] = {o4.corners[6], o4.corners[7], 0.0};
    // A and B keep the original edge of outline 4, so the second projection still measures t
    // against it after P1 may have moved.
    const double A[3] = {P1[0], P1[1], 0.0}, B[3] = {P4[0], P4[1], 0.0};
    const double c2[3] = {o3.corners[2], o3.corners[3], 0.0}, c3[3] = {o3.corners[4], o3.corners[5], 0.0};
    double f[3] = {}, t = 0, dist = 0;
    if (point_line_projection(A, B, c2, 2, f, &t, &dist) != 0) return kFailed;
    // The edge is only ever lengthened, to reach the corners of outline 3 that project beyond its
    // ends.
    if (t < 0.0) {
        P1[0] = f[0];
        P1[1] = f[1];
    }
    if (point_line_projection(A, B, c3, 2, f, &t, &dist) != 0) return kFailed;
    if (t > 1.0) {
        P4[0] = f[0];
        P4[1] = f[1];
    }
    // dist now belongs to the second projection, of c3, and half of it lifts the line midway
    // between the edge and that corner. For an edge from (0,0) to (10,0) with v = (0,1) and c3 =
    // (12,4), P4 becomes (12,0) and the line lies at height 2.
    const double h = dist;
    for (int c = 0; c < 2; ++c) {
        values[c] = P1[c] + 0.5 * h * v[c];
        values[2 + c] = P4[c] + 0.5 * h * v[c];
    }
    return 0;
}

// ---- One graphic by number ----

void get_annot_graphic(int32_t, int32_t entity, int32_t i, int32_t* kind, double* thickness, int32_t* colour,
                       int32_t* font, int32_t* plot, double values[6], int32_t* status) {
    *status = 0;
    *kind = 0;
    *font = 1;
    *plot = 1;
    zero6(values);
    const int32_t d = entity_data_offset(entity);
    int32_t n_sep = 0, sep_value = 0, sep_mode = 0;
    double sep_length = 0.0;
    // Numbers are given out in a fixed order: separator, arc, score lines, bars. Each group starts
    // where the counts before it end, so this order must stay in step with the sum in
    // annot_geometry_count.
    if (d < 0 || get_dual_value_line(d, &n_sep, &sep_length, &sep_value, &sep_mode) != 0) {
        *status = kFailed;
        return;
    }
    if (i == 1 && n_sep == 1) {
        *kind = 4;
        if (read_separator_style(d, colour, thickness, font) != 0 || annot_separator_line(d, values) != 0)
            *status = kFailed;
        return;
    }
    int32_t n_arc = 0;
    if (annot_length_graphic_flag(d, &n_arc) != 0) {
        *status = kFailed;
        return;
    }
    // The arc is number 1 without a separator and number 2 behind one.
    if ((i == 1 && n_sep == 0 && n_arc != 0) || (i == 2 && n_sep != 0 && n_arc != 0)) {
        *kind = 5;
        if (annot_arc_graphic(d, thickness, colour, plot, values) != 0) *status = kFailed;
        return;
    }
    int32_t n_score = 0;
    if (annot_score_count(d, &n_score) != 0) {
        *status = kFailed;
        return;
    }
    // m is the number within the score lines, from 1: with a separator and an arc, i = 4 gives m =
    // 2.
    const int32_t m = i - n_sep - n_arc;
    if (n_score >= 1 && n_score >= m && m >= 1) {
        int32_t s = 0, t = 0, mode = 0;
        double before = 0, after = 0, offset = 0;
        if (read_score_params(d, &mode, &s, &t, thickness, colour, &before, &after, &offset) != 0 || m > 4) {
            // Only four score lines are described (main and dual, twice).
            *status = kFailed;
            return;
        }
        *kind = mode;
        int block = 0, dual = 0, code = 0;
        switch (m) {
            case 1:
                if (s > 1) {
                    code = s;
                    if ((n_score == 2 && t < 2) || n_score == 4) after = 0.0;
                } else {
                    block = 1;
                    code = t;
                    if (n_score == 2) after = 0.0;
                }
                break;
            case 2:
                // Two codes without doubling: each block has a single line, which keeps both
                // extensions.
                if (s > 1 && t > 1 && n_score == 2) {
                    block = 1;
                    code = t;
                } else if (s > 1) {
                    dual = 1;
                    code = s;
                    before = 0.0;
                } else {
                    block = 1;
                    dual = 1;
                    code = t;
                    before = 0.0;
                }
                break;
            // Numbers 3 and 4 arise only at a count of 4, where they are the main and dual line of
            // block 1.
            case 3:
                block = 1;
                code = t;
                after = 0.0;
                break;
            default:
                block = 1;
                dual = 1;
                code = t;
                before = 0.0;
                break;
        }
        if (annot_score_line(d, mode, block, dual, code, before, after, offset, plot, values) != 0) *status = kFailed;
        return;
    }
    int32_t n_bar = 0;
    if (annot_text_graphic_count(d, &n_bar) != 0) {
        *status = kFailed;
        return;
    }
    // Without bars the number is simply left over: kind stays 0 with status 0, and the pass skips
    // it. With bars present, a number past the last one is a failure instead.
    if (n_bar < 1) return;
    *kind = 4;
    if (annot_stack_bar_graphic(d, i - n_sep - n_arc - n_score, thickness, colour, values) != 0) *status = kFailed;
}

// ---- The graphics pass ----

int dr_cat_dim_graphics_v4(int32_t model, int32_t entity, int32_t geometry, dimension2* dim, int32_t colour) {
    if (!dim) return 0;
    // A graphic that cannot be read is skipped and the rest still drawn, so the return value is 0
    // even then.
    for (int32_t i = 1; i <= geometry; ++i) {
        int32_t kind = 0, c = 0, font = 1, plot = 1, status = 0;
        double thickness = 0.0, v[6];
        get_annot_graphic(model, entity, i, &kind, &thickness, &c, &font, &plot, v, &status);
        if (status != 0) {
            if (get_cat_debug_level() == 4) log_warn("Warning: reading graphics data information %d\n", i);
            continue;
        }
        // A number beyond what the counts describe gives nothing to draw.
        if (kind == 0) continue;
        // Colour 0 means none of its own: the caller's colour is used as passed, and only a
        // graphic's own index goes through the model's mapping.
        if (c == 0) c = colour;
        else map_colour_index(model, &c);
        dr_cat_dim_grapics(1, thickness, c, font, plot, v, &dim->ngraphics, &dim->graphics);
    }
    return 0;
}
