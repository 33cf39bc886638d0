// Dimension line component parameters of a V4 annotation (see
// dim_line_params.h).
//
// Sections: gathering; stage 1 (chained overrun); stage 2 (secondary
// component, chamfer leader); stage 3 (leader segments); stage 4 (line
// style, second overrun).
#include "catia4/annotations/dim_line_params.h"

#include <cmath>

#include "catia4/annotations/dim_text_angle.h"
#include "catia4/annotations/dim_text_box.h"
#include "catia4/annotations/dim_values.h"

namespace {

// The same rounded value that dim_text_angle.cpp uses, so a quarter turn computed here matches one
// computed there to the last digit.
constexpr double kPi = 3.141592654;

int flag(bool b) { return b ? 1 : 0; }

// Reads of the record's items; the first failure stands.
struct Reader {
    const AnnotParams& p;
    // Sticky: once it is nonzero, further reads are skipped and return 0. A run of reads can
    // therefore share one check, but the check must come before a branch on a value just read, or
    // the 0 of a failed read would pick the branch.
    int status = 0;
    double F(int64_t k) {
        double v = 0.0;
        if (status == 0 && !p.flt(k, &v)) status = KW_ANNOT_BAD_INDEX;
        return v;
    }
    double Dd(int64_t k) {
        double v = 0.0;
        if (status == 0 && !p.dbl(k, &v)) status = KW_ANNOT_BAD_INDEX;
        return v;
    }
    int B(int64_t k) {
        int v = 0;
        if (status == 0 && !p.byt(k, &v)) status = KW_ANNOT_BAD_INDEX;
        return v;
    }
    int Hw(int64_t k) {
        int v = 0;
        if (status == 0 && !p.shr(k, &v)) status = KW_ANNOT_BAD_INDEX;
        return v;
    }
};

// Text extent along the line at the text angle.
int text_extent(const DimLineContext& c, double* eps) {
    double W = 0, Ht = 0, lambda = 0, theta = 0;
    // A context without the callback gives -1, so a hand-filled context fails here instead of
    // throwing from an empty std::function.
    const int status = c.text_extent ? c.text_extent(&W, &Ht, &lambda, &theta) : -1;
    // eps is left untouched on failure. With W = 40 and Ht = 5, text along the line gives 40 and
    // text square to it gives 5; angles in between mix the two.
    if (status != 0) return status;
    *eps = W * std::fabs(std::cos(theta - lambda)) + Ht * std::fabs(std::sin(theta - lambda));
    return 0;
}

// Extent with the text angle taken from the line: lambda (b2 = 1), lambda +
// pi/2 (b2 = 2) or lambda + D[k].
int text_extent_at(const DimLineContext& c, int b2, double Dk, double* eps) {
    double W = 0, Ht = 0, lambda = 0, theta = 0;
    const int status = c.text_extent ? c.text_extent(&W, &Ht, &lambda, &theta) : -1;
    if (status != 0) return status;
    // The text angle just read is replaced, since the chained case states its own; lambda and the
    // block size are still needed. A failure to read the text angle therefore still fails this
    // call.
    theta = b2 == 1 ? lambda : b2 == 2 ? lambda + kPi / 2 : lambda + Dk;
    *eps = W * std::fabs(std::cos(theta - lambda)) + Ht * std::fabs(std::sin(theta - lambda));
    return 0;
}

// Runs only when the layout's H is 1. It works out item positions from the layout counts, then
// takes the overrun either from the record or from the text extent, as a mode byte says.
int stage1(const DimLineContext& c, dim_line_params* out) {
    const DimTextLayout& L = c.L;
    if (c.type != 1 && c.type != 3) return -4;
    const int A = flag(c.ansi);
    // a shifts the byte positions and r the float positions, because each optional layout part
    // puts a different number of bytes and floats ahead of the items wanted here. With all counts
    // 0, a non-ANSI type 1 gives t = 45, v = 48 and w = 30; T = 1 moves them to 56, 59 and 36.
    const int a = 3 * L.S + L.F + 2 * L.C + 6 * L.D + flag(L.D && L.F) + 2 * L.M + 2 * L.U - flag(A && L.D == 1);
    const int r = 5 * L.D + L.S + 4 * L.F + 8 * L.C + flag(L.M >= 1) + 2 * L.M + 2 * L.U;
    const int t = a + 11 * L.T + (A ? 38 : 45);
    int v = t + 3;
    int w = r + 6 * L.T + (c.type == 1 ? (A ? 29 : 30) : (A ? 28 : 29));
    const int p = w + 2 * L.T + 3;
    const int k = A ? 2 * L.T + 6 : 6;
    Reader R{c.p};
    const int b1 = R.B(t);
    // A first byte of 2 means the mode byte sits two places further on, so b1 has to be read
    // before v is used.
    if (b1 == 2) v += 2;
    const int m = R.B(v);
    if (R.status != 0) return R.status;
    // Modes 1 and 4 have a stored overrun; mode 3 has one only when T is 1 and b1 is 1, and is
    // otherwise computed from the text. With other modes the overrun stays 0.
    const bool stored = m == 1 || m == 4 || (L.T == 1 && m == 3 && b1 == 1);
    // This one combination keeps its overrun at the later float p, which is 2T + 3 places after w.
    if (m == 4 && b1 == 2) w = p;
    if (stored) {
        out->overrun1 = R.F(w);
    } else if (m == 3) {
        const int b2 = R.B(t + 1);
        // The double is read only when the angle code needs it, so a record too short to hold it
        // does not fail for codes 1 and 2.
        const double Dk = (b2 == 1 || b2 == 2) ? 0.0 : R.Dd(k);
        if (R.status != 0) return R.status;
        double eps = 0.0;
        const int s = text_extent_at(c, b2, Dk, &eps);
        if (s != 0) return s;
        out->overrun1 = eps;
    }
    // The sign turns here for stored and computed values alike: a positive amount shortens the
    // line, so a text extent of 25 becomes -25.
    out->overrun1 = -out->overrun1;
    return R.status;
}

// Any failure of the flag reader becomes -5, so its own status is lost to the caller.
int kind4(const DimLineContext& c, int32_t* f) {
    *f = 0;
    if (!c.kind4_flag) return -5;
    return c.kind4_flag(f) != 0 ? -5 : 0;
}

// Fills overrun1, length1, angle2 and orient2. It runs after stage 1 and overwrites the overrun
// found there.
int stage2(const DimLineContext& c, int n_lead, dim_line_params* out) {
    const DimTextLayout& L = c.L;
    const int A = flag(c.ansi), six = flag(c.type == 6);
    const int a = 3 * L.S + L.F + 2 * L.C + 6 * L.D + flag(L.D && L.F) + 2 * L.M + 2 * L.U + 2 * L.D * six + L.H -
                  flag(A && L.D == 1);
    // r leaves out D, M, U and H, and s adds them: the overrun at w comes before the parts those
    // counts describe, the length at p after them. With zero counts, a non-ANSI type 1 gives t =
    // 16, v = 25, w = 9 and p = 16.
    const int r = L.S + 4 * L.F + 8 * L.C - 2 * L.C * A;
    const int s = r + 5 * L.D + flag(L.M > 0 || L.U > 0) + 2 * L.M + 2 * L.U + 2 * L.D * six + 4 * L.H;
    int k = 3;
    int t = 0, v = 0, w = 0, p = 0, g = -1;
    // A header count of 2 moves the later items of types 4 and 5. The other types take no notice
    // of it.
    const bool h1 = c.p.w1 == 2;
    switch (c.type) {
        case 1: case 2:
            t = a + (A ? 10 : 16); v = a + (A ? 18 : 25); w = r + 9; p = s + (A ? 15 : 16);
            break;
        case 3:
            t = a + (A ? 10 : 16); v = a + (A ? 18 : 25); w = r + 9; p = s + (A ? 14 : 15);
            break;
        case 4:
            w = r + 12;
            if (A) {
                t = a + 12; v = a + 20; p = s + 17;
                if (h1) { t = a + 13; v = a + 21; p = s + 20; }
            } else {
                t = a + 14; v = a + 23; p = s + 18;
                if (h1) { t = a + 15; v = a + 24; p = s + 21; }
            }
            break;
        case 5: {
            w = r + 12;
            const bool six_d = c.sub == 6 && L.D == 1;
            if (A) {
                t = a + 12; v = a + 20; p = s + 18;
                if (h1) { t = a + 13; v = a + 21; p = six_d ? s + 23 : s + 21; }
            } else {
                t = a + 18; v = a + 27; p = s + 19;
                if (h1) { t = a + 19; v = a + 28; p = six_d ? s + 24 : s + 22; }
            }
            break;
        }
        case 6:
            t = a + (A ? 16 : 22); v = a + (A ? 24 : 31); w = r + 9; p = s + (A ? 17 : 18); g = a + (A ? 12 : 18);
            break;
        case 15:
            t = a + (A ? 10 : 16); v = a + (A ? 18 : 25); w = r + 9; p = w + s + (A ? 6 : 7);
            break;
        default:
            return -4;
    }
    if (c.type == 4) {
        int32_t f = 0;
        const int st = kind4(c, &f);
        if (st != 0) return st;
        // The type-4 flag stands for 2 more bytes and 6 more floats ahead of these items. w stays
        // put because the overrun is stored before them.
        if (f == 1) { t += 2; v += 2; p += 6; }
    }
    // This sub-type has one more double ahead of the angle; stage 3 shifts its two angles by one
    // for the same case.
    if (c.type == 5 && c.sub == 6) k = 4;
    Reader R{c.p};
    out->overrun1 = R.F(w);
    if (c.type == 4 && c.sub == 4) out->overrun1 = -out->overrun1;
    // A type 6 with a single dimension line has its mode byte one place earlier.
    if (c.type == 6 && c.n == 1) v -= 1;
    const int m = R.B(v);
    if (R.status != 0) return R.status;
    // Mode 1 means the length is stored; every other mode builds it from the text extent.
    if (m == 1) {
        out->length1 = R.F(p);
    } else {
        const double D1 = R.Dd(1);
        if (R.status != 0) return R.status;
        double eps = 0.0;
        int st = text_extent(c, &eps);
        if (st != 0) return st;
        if (c.type == 6) {
            out->length1 = eps + c.shift;
        } else {
            double e = std::fabs(D1);
            if ((c.type == 4 && c.sub == 1) || (c.type == 5 && (c.sub == 1 || c.sub == 6))) {
                double value = 0.0;
                st = c.first_value ? c.first_value(&value) : -1;
                if (st != 0) return st - 70;
                // The part of D1 that lies beyond the measured value: the whole value is taken off
                // for type 4, half of it for type 5. With D1 = 60, a type-5 value of 80 and a text
                // extent of 25, e is 60 - 40 = 20 and the length 45.
                e = c.type == 4 ? std::fabs(D1) - value : std::fabs(D1) - value / 2;
            }
            out->length1 = eps + e;
        }
    }
    // With one leader segment, a type 6 uses the computed or stored length as its overrun too,
    // replacing the value read at w. This must follow the length branch above.
    if (c.type == 6 && n_lead == 1) out->overrun1 = out->length1;
    out->angle1 = 0.0;
    // A type 6 has a stored angle only when byte g is 5. For the other types g is still -1, and
    // the order of the tests keeps it from being read.
    out->angle2 = c.type == 6 ? (R.B(g) == 5 ? R.Dd(k) : 0.0) : R.Dd(k);
    const int bt = R.B(t);
    const double D1 = R.Dd(1);
    // Needed before the branches below: after a failed read bt would be 0 and select orient2 = 2.
    if (R.status != 0) return R.status;
    if (bt == 3) {
        out->orient2 = 1;
        // A negative D1 mirrors the angle only when it is measured from the line; an angle from
        // the horizontal keeps its sign.
        if (D1 < 0) out->angle2 = -out->angle2;
    } else {
        out->orient2 = 2;
    }
    return 0;
}

// Reached only when stage 2 did not run and there is a leader on a type other than 6. It fills the
// lengths and angles and leaves overrun1 alone.
int stage3(const DimLineContext& c, int n_lead, dim_line_params* out) {
    const DimTextLayout& L = c.L;
    const int A = flag(c.ansi);
    const int less = flag(A && L.D == 1);
    const int a = 3 * L.S + L.F + 2 * L.C + 6 * L.D + flag(L.D && L.F) + 2 * L.M + 2 * L.U + L.H - less;
    const int q = a + 6 * L.H;   // a already carries the ANSI dual correction
    // Worked case for a non-ANSI type 1: with zero counts t = 29, v = 44, w = 27 and p = 29. H = 1
    // makes a = 1, q = 7, r = 8 and s = 10, so they become 30, 51, 35 and 39.
    const int r = L.S + 4 * L.F + 8 * L.C + 5 * L.D - 2 * L.C * A + flag(L.M > 0) + 2 * L.M + 2 * L.U + 8 * L.H;
    const int s = r + 2 * L.H;
    int k1 = 6, k2 = 7;
    int t = 0, v = 0, w = 0, p = 0;
    const bool h1 = c.p.w1 == 2;
    switch (c.type) {
        case 1: case 2:
            if (A) { t = a + 22; v = q + 37; w = r + 26; p = s + 28; }
            else { t = a + 29; v = q + 44; w = r + 27; p = s + 29; }
            break;
        case 3:
            if (A) { t = a + 22; v = q + 37; w = r + 25; p = s + 27; }
            else { t = a + 29; v = q + 44; w = r + 26; p = s + 28; }
            break;
        case 4:
            if (A) {
                t = a + 24; v = q + 39; w = r + 28; p = s + 30;
                if (h1) { t = a + 25; v = q + 40; w = r + 31; p = s + 33; }
            } else {
                t = a + 27; v = q + 42; w = r + 29; p = s + 31;
                if (h1) { t = a + 28; v = q + 43; w = r + 32; p = s + 34; }
            }
            break;
        case 5: {
            const bool six_d = c.sub == 6 && L.D == 1;
            if (A) {
                t = a + 24; v = q + 39; w = r + 29; p = s + 31;
                if (h1) { t = a + 25; v = q + 40; w = r + 32; p = s + 34; if (six_d) { w = r + 34; p = s + 36; } }
            } else {
                t = a + 31; v = q + 46; w = r + 30; p = s + 32;
                if (h1) { t = a + 32; v = q + 47; w = r + 33; p = s + 35; if (six_d) { w = r + 35; p = s + 37; } }
            }
            break;
        }
        case 15:
            if (A) { t = a + 22; v = q + 37; w = r + 26; p = s + r + 26; }
            else { t = a + 29; v = q + 44; w = r + 27; p = s + r + 27; }
            break;
        default:
            return -4;
    }
    if (c.type == 4) {
        int32_t f = 0;
        const int st = kind4(c, &f);
        if (st != 0) return st;
        // Unlike in stage 2, w moves as well, because both lengths lie after the extra floats.
        if (f == 1) { t += 2; v += 2; w += 6; p += 6; }
    }
    if (c.type == 5 && c.sub == 6) { k1 = 7; k2 = 8; }
    Reader R{c.p};
    const int m = R.B(v);
    if (R.status != 0) return R.status;
    double eps = 0.0;
    // The text is measured only for mode 2, so an annotation with stored lengths does not fail
    // when its text cannot be measured.
    if (m == 2) {
        const int st = text_extent(c, &eps);
        if (st != 0) return st;
    }
    // The item at w, or the text length in its place, belongs to the last segment: length1 for a
    // one-segment leader, length2 for two. The float at p is read only for two segments.
    if (n_lead == 1) {
        out->length1 = m == 2 ? c.shift + eps : R.F(w);
    } else {
        out->length1 = R.F(p);
        out->length2 = m == 2 ? c.shift + eps : R.F(w);
    }
    const double D1 = R.Dd(1);
    out->angle1 = R.Dd(k1);
    // A negative D1 mirrors the first segment. The second segment's angle is not negated here.
    if (D1 < 0) out->angle1 = -out->angle1;
    if (n_lead != 1) {
        out->angle2 = R.Dd(k2);
        const int c1 = R.B(t), c2 = R.B(t + 2);
        if (R.status != 0) return R.status;
        // The reference byte c2 decides which direction codes count. With c2 = 3, code 1 gives 0
        // and code 2 a quarter turn; otherwise codes 3 and 4 do. A code from the other pair, such
        // as 4 with c2 = 3, keeps the stored angle.
        if (c2 == 3) {
            out->orient2 = 1;
            if (c1 == 1) out->angle2 = 0.0;
            else if (c1 == 2) out->angle2 = kPi / 2;
        } else {
            out->orient2 = 2;
            if (c1 == 3) out->angle2 = 0.0;
            else if (c1 == 4) out->angle2 = kPi / 2;
        }
    }
    return R.status;
}

// Runs for every annotation that gets this far, and last, since it may move or replace the
// overrun1 left by stage 2.
int stage4(const DimLineContext& c, int n_sec, int n_lead, dim_line_params* out) {
    const DimTextLayout& L = c.L;
    const int A = flag(c.ansi), six = flag(c.type == 6);
    const int a = 3 * L.S + L.F;
    const int d = a + 6 * L.D + flag(L.F && L.D) + 2 * L.M + 2 * L.U - A;
    const int cc = L.F + flag(L.M > 0) + 2 * L.S + 2 * L.D + 2 * L.H + L.T * (1 - six);
    const int r = L.S + 4 * L.F;
    const int s = r + 8 * L.C - 2 * L.C * A + 5 * L.D + flag(L.M > 0) + 2 * L.M + 2 * L.U + 2 * L.D * six + 5 * L.H;
    // Leader data puts extra floats ahead of the thickness: 6 when H is 1, otherwise 1, and none
    // without a leader or for type 6. A non-ANSI type 1 with zero counts has its thickness at 27
    // without a leader and at 28 with one.
    const int J = (six || n_lead == 0) ? 0 : (L.H == 1 ? 6 : 1);
    const int w = r + 5, e = s + J;
    const bool h1 = c.p.w1 == 2;
    // t, v and kr keep -1 for types that have no such item; the reads below are confined to types
    // that set them.
    int p = 0, kc = cc + 5, t = -1, v = -1, kr = -1;
    switch (c.type) {
        case 1: case 2: case 15:
            p = e + (A ? 26 : 27);
            break;
        case 3:
            p = e + (A ? 25 : 26);
            break;
        case 4:
            if (A) { p = e + 28; t = a + 4; v = d + 19; kr = s + flag(J >= 1) + 16; }
            else { p = e + 29; t = a + 6; v = d + 22; kr = s + flag(J >= 1) + 17; }
            if (h1) { kc = cc + 6; p += 3; }
            break;
        case 5: {
            const bool six_d = c.sub == 6 && L.D == 1;
            if (A) {
                p = e + 29; t = a + 4; v = d + 19;
                if (h1) { v = d + 20; kc = cc + 6; p = six_d ? e + 34 : e + 32; }
            } else {
                p = e + 30; t = a + 10; v = d + 26;
                if (h1) { v = d + 27; kc = cc + 6; p = six_d ? e + 35 : e + 33; }
            }
            break;
        }
        case 6:
            p = e + (A ? 28 : 29);
            break;
        default:
            return -4;
    }
    if (c.type == 4) {
        int32_t f = 0;
        const int st = kind4(c, &f);
        if (st != 0) return st;
        // t is not moved, because its byte comes before the extra items.
        if (f == 1) { v += 2; kc += 2; p += 6; kr += 6; }
    }
    Reader R{c.p};
    out->overrun2 = R.F(w);
    if (R.status != 0) return R.status;
    if ((c.type == 4 || c.type == 5) && c.sub == 2) {
        if (c.type == 4 && n_sec != 0 && c.ansi) t += 1;
        const int c1 = R.B(t);
        if (R.status != 0) return R.status;
        if (c.type == 4) {
            // The secondary component's overrun from stage 2 belongs to the other end in this
            // layout, so it moves to overrun2 before overrun1 is refilled. A nonzero n_sec
            // guarantees that stage 2 has run.
            if (n_sec != 0 && c.ansi) {
                out->overrun2 = out->overrun1;
                out->overrun1 = c1 == 1 ? R.F(w + 1) : 0.0;
            }
            // With neither a secondary component nor a leader, no earlier stage has set overrun1
            // for this type, so it is found here, stored or from the text.
            if (n_sec == 0 && n_lead == 0 && c1 == 1) {
                const int m = R.B(v);
                if (R.status != 0) return R.status;
                if (m == 1) {
                    out->overrun1 = R.F(kr);
                } else {
                    const double D1 = R.Dd(1);
                    if (R.status != 0) return R.status;
                    double eps = 0.0;
                    const int st = text_extent(c, &eps);
                    if (st != 0) return st;
                    // D1 keeps its sign here, whereas stage 2 uses its magnitude: an extent of 25
                    // with D1 = -5 gives 20.
                    out->overrun1 = eps + D1;
                }
            }
        }
    }
    // Both are read into locals first, so a bad index leaves thickness, colour and texture at
    // their defaults.
    const double thickness = R.F(p);
    const int colour = R.Hw(kc);
    if (R.status != 0) return R.status;
    out->thickness = thickness;
    out->colour = colour;
    out->texture = 1;
    return 0;
}

}  // namespace

// ---- Gathering ----

int gather_dim_line_context(int32_t d, DimLineContext* c) {
    // Each reader's failure is shifted into its own band so the caller can tell which failed: a
    // layout status of -3 comes back as -13.
    if (!c->p.load(d)) return -2;
    int status = get_dim_text_layout(d, &c->L);
    if (status != 0) return status - 10;
    status = get_annotation_type(d, &c->type, &c->sub);
    if (status != 0) return status - 20;
    int32_t standard = 0;
    status = get_dim_standard(d, &standard);
    if (status != 0) return status - 30;
    c->ansi = standard == 2;
    if (c->type == 6) {
        status = annot_line_info(d, &c->n);
        if (status != 0) return status - 40;
    }
    double gap = 0.0, prefix = 0.0;
    int32_t code = 0;
    // An unreadable text shift does not fail the gathering. It is reset to 0 in case the failed
    // call had already written to it.
    if (get_dim_text_params(d, &gap, &prefix, &c->shift, &code) != 0) c->shift = 0.0;
    // These readers run only when a stage needs them, so an annotation with everything stored
    // never depends on its text block or values. They capture d by value and stay usable after
    // this function returns.
    c->kind4_flag = [d](int32_t* f) { return annot_kind4_flag(d, f); };
    c->text_extent = [d](double* W, double* Ht, double* lambda, double* theta) {
        int s = get_dim_text_block_size(d, W, Ht);
        if (s != 0) return s - 40;
        s = get_dim_text_angle(d, lambda, theta);
        return s != 0 ? s - 50 : 0;
    };
    c->first_value = [d](double* value) {
        DimValues v;
        const int s = read_dim_values(d, &v);
        if (s == 0) *value = v.values[0];
        return s;
    };
    return 0;
}

// ---- Stages ----

int dim_line_params_from(const DimLineContext& c, int n_sec, int n_lead, dim_line_params* out) {
    *out = dim_line_params{};
    // Set before any stage can fail, so the chain flag is valid even with an error status.
    out->chain_flag = c.L.H;
    int status = 0;
    if (c.L.H == 1) status = stage1(c, out);
    if (status != 0) return status;
    bool second = false;
    // A type 6 with a leader goes through stage 2, which rules out stage 3: the two would write
    // the same length and angle fields.
    if (n_sec != 0 || (c.type == 6 && n_lead != 0)) {
        second = true;
        status = stage2(c, n_lead, out);
        if (status != 0) return status;
    }
    if (n_lead != 0 && c.type != 6 && !second) {
        status = stage3(c, n_lead, out);
        if (status != 0) return status;
    }
    return stage4(c, n_sec, n_lead, out);
}

// Clears the result before gathering, so a gathering failure leaves defaults and not a previous
// annotation's values.
int read_dim_line_params(int32_t d, int n_sec, int n_lead, dim_line_params* out) {
    *out = dim_line_params{};
    DimLineContext c;
    const int status = gather_dim_line_context(d, &c);
    if (status != 0) return status;
    return dim_line_params_from(c, n_sec, n_lead, out);
}
