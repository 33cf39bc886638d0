// The text mask of an annotation (see text_mask_box.h).
//
// Sections: the elements; one block; the box; growing it.
#include "catia4/annotations/text_mask_box.h"

#include <algorithm>
#include <cmath>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_text_info.h"
#include "catia4/annotations/dim_text_engine.h"
#include "geometry/lines_planes.h"

namespace {

// Builds the quadrilateral round an annotation's text from its placed elements. The elements are
// read into a list, each is added in list order to one of two blocks, each block is closed with
// its tolerance stack and two-level pair, and the corners are worked out from the blocks. A block
// is held as two opposite corners and a width, moved along the text direction u and its normal v,
// so slanted text needs no special case. List order matters, because a block ignores what comes
// before its starting element, apart from a 401.
constexpr double kPi10 = 3.141592654;

void add(double p[2], double s, const double d[2]) {
    p[0] += s * d[0];
    p[1] += s * d[1];
}

}  // namespace

// ---- The elements ----

int annot_mask_text_elements(int32_t d, std::vector<MaskTextElement>* elements) {
    // Cleared before the count is asked for, so a failed count leaves an empty list and not the
    // elements of an earlier call.
    elements->clear();
    int32_t n = 0;
    int status = annot_text_count(d, &n);
    if (status != 0) return status - 20;
    for (int k = 1; k <= n; ++k) {
        AnnotTextInfo info;
        int32_t block = 0;
        status = place_dim_text_element(d, k, &info, &block);
        // Lowering each status by its own amount tells the caller which step failed: -1 comes out
        // as -21 from the count and as -31 from here.
        if (status != 0) return status - 30;
        MaskTextElement e;
        e.kind = info.kind;
        e.block = block;
        e.width = info.metrics[0];
        e.height = info.metrics[1];
        e.centre[0] = info.positions[0];
        e.centre[1] = info.positions[1];
        e.angle = info.metrics[4];
        e.thickness = info.thickness;
        e.colour = info.colour;
        elements->push_back(e);
    }
    return 0;
}

// ---- One block ----

void mask_direction(double angle, double u[2]) {
    const double a = angle * kPi10 / 180.0;
    u[0] = std::cos(a);
    u[1] = std::sin(a);
}

// Once the block has started, the kind decides whether the corners move now or the size is saved
// for mask_block_finish. Moves of UR and LL along u must be matched in W, since the box derives
// the other two corners from them.
void mask_block_add(MaskBlock* b, const std::vector<MaskTextElement>& e, size_t i, int* i401, double g,
                    const double u[2], bool dual_starts) {
    const double v[2] = {-u[1], u[0]};
    const MaskTextElement& x = e[i];
    const double w = x.width, h = x.height;
    const int k = x.kind;
    // The partner of a 501: the last 401 seen, or (none seen) the 501 alone.
    const MaskTextElement* p = (*i401 >= 0 && static_cast<size_t>(*i401) < e.size()) ? &e[*i401] : nullptr;
    const double h401 = p ? p->height : 0.0;
    if (b->first) {
        if (k == 1 || (dual_starts && (k == 101 || k == 201))) {
            for (int c = 0; c < 2; ++c) {
                // Half the width along u and half the height along v lead from the centre to the
                // corners: centre (10, 5), 8 by 4, angle 0 gives UR (14, 7) and LL (6, 3).
                b->UR[c] = x.centre[c] + 0.5 * w * u[c] + 0.5 * h * v[c];
                b->LL[c] = x.centre[c] - 0.5 * w * u[c] - 0.5 * h * v[c];
            }
            b->W = w;
            b->H = b->H0 = h;
            b->first = false;
        } else if (k == 401) {
            *i401 = static_cast<int>(i);
        } else if (k == 501) {
            // The pair spans both elements: the upper corner comes from the 401 and the lower from
            // the 501, both with the 501's width. Heights of 2 and 2 give H = 2.5 + 2.5 = 5.
            // Without a 401, h401 is 0 and the 501's own centre serves both corners.
            const double* c401 = p ? p->centre : x.centre;
            for (int c = 0; c < 2; ++c) {
                b->UR[c] = c401[c] + 0.5 * w * u[c] + 0.5 * h401 * v[c];
                b->LL[c] = x.centre[c] - 0.5 * w * u[c] - 0.5 * h * v[c];
            }
            b->W = w;
            b->H = b->H0 = 1.25 * h401 + 1.25 * h;
            b->first = false;
        }
        // Other kinds met before the start are dropped, as there are no corners yet to extend.
        return;
    }
    // Half the excess is kept, because the block grows evenly on both sides: H 4 and h 6 give dH =
    // 1, one down and one up.
    bool grow_w = false, grow_h = false;
    double dW = 0.0, dH = 0.0;
    if (w > b->W) {
        dW = (w - b->W) * 0.5;
        grow_w = true;
    }
    if (h > b->H) {
        dH = (h - b->H) * 0.5;
        grow_h = true;
    }
    // H0 follows only the starting and inline heights, while H also takes in the stacked pieces;
    // mask_block_finish measures against H0.
    auto inline_piece = [&](double width, bool before) {
        b->W += width;
        b->H0 = std::max(b->H0, h);
        if (before) add(b->LL, -width, u);
        else add(b->UR, width, u);
        if (grow_h) {
            add(b->LL, -dH, v);
            add(b->UR, dH, v);
            b->H = h;
        }
    };
    auto stacked = [&](bool above) {
        // A stacked piece claims three times its height: h 2 raises H from 4 to 10 and moves UR
        // up, or LL down, by 6.
        b->H += 3.0 * h;
        if (above) add(b->UR, 3.0 * h, v);
        else add(b->LL, -3.0 * h, v);
        if (grow_w) {
            add(b->LL, -dW, u);
            add(b->UR, dW, u);
            b->W = w;
        }
    };
    switch (k) {
        case 1: case 8: case 11: case 101: case 201: inline_piece(w, false); break;
        case 7: inline_piece(w, true); break;
        case 16: inline_piece(w + g, false); break;
        case 15: inline_piece(w + g, true); break;
        // The factor is about 2.714, so a width of 10 takes 27.14. The constant is rounded to
        // single precision first; a double constant would shift the corners slightly.
        case 117: case 217: inline_piece((1.0 + 2.0 * static_cast<double>(0.857f)) * w, false); break;
        case 9: stacked(true); break;
        case 10: stacked(false); break;
        case 2: case 4:
            // Widths add up along the row and the greatest height is kept. The corners wait for
            // mask_block_finish, when both rows are known.
            b->S24w += w;
            b->S24h = std::max(b->S24h, h);
            break;
        case 3: case 5:
            b->S35w += w;
            b->S35h = std::max(b->S35h, h);
            break;
        case 401: *i401 = static_cast<int>(i); break;
        case 501:
            b->Pw = w;
            b->Ph = 1.25 * h401 + 1.25 * h;
            break;
        // These kinds start the height sum afresh and the later ones add to it, so element order
        // counts: 402 then 403, each of height 2, give 2.5 and then 5.
        case 402: case 404: b->Qh = 1.25 * h; break;
        case 403: case 405: b->Qh += 1.25 * h; break;
        case 502: case 504:
            b->Qh += 1.25 * h;
            b->Qw = w;
            break;
        case 503: case 505:
            b->Qw = std::max(b->Qw, w);
            b->Qh += 1.25 * h;
            break;
        default: break;
    }
}

// To be called once per block, after its last element, since another call would add the end pieces
// again. A block that has not started has zero widths here and stays as it is.
void mask_block_finish(MaskBlock* b, const double u[2]) {
    const double v[2] = {-u[1], u[0]};
    if (b->S24w > 0.0) {
        // The stack is as wide as its wider row. Row heights of 2 and 2 give Th = 5; over an H0 of
        // 4, LL drops and UR rises by 0.5 before UR moves out by T.
        const double T = std::max(b->S24w, b->S35w);
        const double Th = 1.25 * (b->S24h + b->S35h);
        if (Th > b->H0) {
            const double dH = (Th - b->H0) * 0.5;
            add(b->LL, -dH, v);
            add(b->UR, dH, v);
        }
        add(b->UR, T, u);
        b->W += T;
    }
    if (b->Pw > 0.0 || b->Qw > 0.0) {
        // The two parts stand side by side, so their widths add while the taller one sets the
        // height.
        const double P = b->Pw + b->Qw;
        b->Ph = std::max(b->Ph, b->Qh);
        if (b->Ph > b->H0) {
            const double dH = (b->Ph - b->H0) * 0.5;
            add(b->LL, -dH, v);
            add(b->UR, dH, v);
        }
        add(b->UR, P, u);
        b->W += P;
    }
}

// ---- The box ----

namespace {

// Foot of P on the line through A along unit u, and its position along u.
void foot_on(const double A[2], const double u[2], const double P[2], double foot[2], double* position) {
    const double a[3] = {A[0], A[1], 0.0}, bb[3] = {A[0] + u[0], A[1] + u[1], 0.0}, p[3] = {P[0], P[1], 0.0};
    double f[3] = {}, t = 0.0, dist = 0.0;
    point_line_projection(a, bb, p, 2, f, &t, &dist);
    foot[0] = f[0];
    foot[1] = f[1];
    *position = t;
}

void put(double corners[8], int c, const double p[2]) {
    corners[2 * c] = p[0];
    corners[2 * c + 1] = p[1];
}

}  // namespace

void text_mask_box_of(const std::vector<MaskTextElement>& e, double g, double u[2], double corners[8]) {
    for (int i = 0; i < 8; ++i) corners[i] = 0.0;
    u[0] = u[1] = 0.0;
    if (e.empty()) return;
    // The first element's angle serves for the whole list; the other angles are not looked at.
    mask_direction(e[0].angle, u);
    MaskBlock blocks[2];
    int i401 = -1;
    for (size_t i = 0; i < e.size(); ++i) {
        const int b = e[i].block == 1 ? 1 : 0;
        mask_block_add(&blocks[b], e, i, &i401, g, u, false);
    }
    mask_block_finish(&blocks[0], u);
    mask_block_finish(&blocks[1], u);
    const MaskBlock& b0 = blocks[0];
    const MaskBlock& b1 = blocks[1];
    // A width of 0 means that the second block has not started. The missing corners lie W along u
    // from the known ones: UR (10, 5), LL (0, 0), W 10 and u (1, 0) give top-left (0, 5) and
    // bottom-right (10, 0).
    if (!(b1.W > 0.0)) {
        const double TL[2] = {b0.UR[0] - b0.W * u[0], b0.UR[1] - b0.W * u[1]};
        const double BR[2] = {b0.LL[0] + b0.W * u[0], b0.LL[1] + b0.W * u[1]};
        put(corners, 0, TL);
        put(corners, 1, b0.UR);
        put(corners, 2, BR);
        put(corners, 3, b0.LL);
        return;
    }
    // The second block lies below the first: its bottom line along u carries
    // the extremes of both blocks.
    double BR[2] = {b1.LL[0], b1.LL[1]}, BL[2] = {b1.LL[0], b1.LL[1]};
    // Positions are measured from b1.LL, which is why both extremes begin at 0. With b1.UR at 8,
    // b0.LL at -1 and b0.UR at 10, the bottom line runs from -1 to 10.
    double high = 0.0, low = 0.0;
    const double* points[3] = {b1.UR, b0.LL, b0.UR};
    for (const double* p : points) {
        double f[2], s = 0.0;
        foot_on(b1.LL, u, p, f, &s);
        if (s > high) {
            high = s;
            BR[0] = f[0];
            BR[1] = f[1];
        }
        if (s < low) {
            low = s;
            BL[0] = f[0];
            BL[1] = f[1];
        }
    }
    double TL[2], TR[2], s = 0.0;
    // The top line passes through UR of the first block; projecting the bottom corners onto it
    // keeps the box rectangular.
    foot_on(b0.UR, u, BL, TL, &s);
    foot_on(b0.UR, u, BR, TR, &s);
    put(corners, 0, TL);
    put(corners, 1, TR);
    put(corners, 2, BR);
    put(corners, 3, BL);
}

int annot_text_mask_box(int32_t d, double u[2], double corners[8]) {
    for (int i = 0; i < 8; ++i) corners[i] = 0.0;
    std::vector<MaskTextElement> e;
    int status = annot_mask_text_elements(d, &e);
    if (status != 0) return status;
    double gap = 0.0, g = 0.0, shift = 0.0;
    int32_t code = 0;
    // Only g goes into the box; the other three values are fetched because the call returns them
    // together.
    if (get_dim_text_params(d, &gap, &g, &shift, &code) != 0) return -39;
    double w[2], c[8];
    text_mask_box_of(e, g, w, c);
    for (int i = 0; i < 8; ++i) corners[i] = c[i];
    u[0] = w[0];
    u[1] = w[1];
    return 0;
}

// ---- Growing it ----

int grow_mask_box(double m, const double u[2], int mode, double corners[8]) {
    const double v[2] = {-u[1], u[0]};
    // Signs of u and v per corner.
    static const int order1[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    static const int order0[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    // The mode must match the order of the corners, or some would move inwards; text_mask_box_of
    // writes them in the order of order0.
    const int (*s)[2] = mode == 1 ? order1 : order0;
    for (int k = 0; k < 4; ++k) {
        // The corner moves m along u and m along v: with m 2 and angle 0, top-left goes 2 left and
        // 2 up. A negative m shrinks the box.
        corners[2 * k] += m * (s[k][0] * u[0] + s[k][1] * v[0]);
        corners[2 * k + 1] += m * (s[k][0] * u[1] + s[k][1] * v[1]);
    }
    return 0;
}
