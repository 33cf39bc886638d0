// The offset primitive to a B-rep entity block (primitives/offset_solid.h).
#include "primitives/offset_solid.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/offset_psurface.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_ranges.h"
#include "primitives/brep_entity_block.h"
#include "primitives/offset_faces.h"
#include "primitives/primitive_builders.h"

namespace {

// Two offsets closer than this make no solid, and a distance below it in
// size leaves the base where it is (model units).
constexpr double kOffsetThreshold = 0.001;

// The largest block an offset primitive may ask for.
constexpr int64_t kMaxBlockSlots = 50000000;

// The numbering of the block of a psurface base (see the header). Corner
// (r, c) of surface s (0 for S1, 1 for S2) has r < rows and c < cols; in a
// closed direction the last grid line is the first one again.
struct OffsetLayout {
    // Patch counts along u (patch columns) and along v (patch rows). The numbering needs at least
    // 1 in each direction and at least 2 across a seam; offset_surface_to_brep refuses a closed
    // base with a single patch there.
    int32_t nu = 0, nv = 0;
    bool cu = false, cv = false;  // closed in u (and not in v), closed in v
    int32_t rows = 0, cols = 0;   // corner rows and columns of one surface
    // Faces, edges of one surface, connecting edges, all edges, vertices and slots. E0 and V0 are
    // the slots of the first edge and the first vertex.
    int32_t F = 0, Es = 0, Ec = 0, E = 0, V = 0, count = 0;
    int32_t E0 = 0, V0 = 0;

    // A single open patch gives F = 6, Es = 4, Ec = 4, E = 12 and V = 8, like a box, so E0 = 13,
    // V0 = 37 and count = 45. The steps that fill the block rely on these totals, so a change to
    // one formula must be carried into the slot functions below.
    OffsetLayout(int32_t nu_, int32_t nv_, bool uclosed, bool vclosed) : nu(nu_), nv(nv_) {
        cv = vclosed;
        // With both directions closed the v seam wins and u is treated as open, so cu and cv are
        // never both true and each test below needs one of them at a time.
        cu = uclosed && !vclosed;
        rows = cv ? nv : nv + 1;
        cols = cu ? nu : nu + 1;
        F = 2 * nu * nv + (cv ? 0 : 2 * nu) + (cu ? 0 : 2 * nv);
        Es = rows * nu + nv * cols;
        // On an open surface the four grid corners lie on a boundary row and on a boundary column,
        // so the sum counts them twice and 4 comes off.
        Ec = (cv ? 0 : 2 * cols) + (cu ? 0 : 2 * rows) - (cu || cv ? 0 : 4);
        E = 2 * Es + Ec;
        V = 2 * rows * cols;
        E0 = 2 * F + 1;
        V0 = E0 + 2 * E;
        count = 1 + 2 * F + 2 * E + V;
    }
    int32_t wrap_r(int32_t r) const { return cv ? (r + nv) % nv : r; }
    // Adding nu before the remainder makes c = -1 valid: with nu = 3 it gives 2, and c = 3 gives
    // 0. Callers can therefore step one line past either end of a closed direction.
    int32_t wrap_c(int32_t c) const { return cu ? (c + nu) % nu : c; }
    // Returns the slot of the face; its surface is one slot earlier. Faces sit on even slots from
    // 2 on, with i running fastest, so with nu = 2 and nv = 1 the patches of S1 are 2 and 4 and
    // those of S2 are 6 and 8.
    int32_t patch(int s, int32_t i, int32_t j) const { return 2 + 2 * s * nu * nv + 2 * (j * nu + i); }
    // Side faces; -1 where the side is closed.
    int32_t side0(int32_t i) const { return cv ? -1 : 2 + 4 * nu * nv + 2 * i; }
    int32_t side2(int32_t i) const { return cv ? -1 : 2 + 4 * nu * nv + 2 * nu + 2 * i; }
    // The sides along columns follow those along rows, which take 4 * nu slots, or none when the
    // surface is closed in v.
    int32_t side3(int32_t j) const { return cu ? -1 : 2 + 4 * nu * nv + (cv ? 0 : 4 * nu) + 2 * j; }
    int32_t side1(int32_t j) const { return cu ? -1 : 2 + 4 * nu * nv + (cv ? 0 : 4 * nu) + 2 * nv + 2 * j; }
    // The row is wrapped, so on a surface closed in v the row nv names the edges of row 0. The
    // patches on both sides of the seam share an edge that way.
    int32_t uedge(int s, int32_t r, int32_t i) const { return E0 + s * Es + wrap_r(r) * nu + i; }
    // The column edges of a surface follow its rows * nu row edges, and here the patch row j is
    // the slow index.
    int32_t vedge(int s, int32_t c, int32_t j) const { return E0 + s * Es + rows * nu + j * cols + wrap_c(c); }
    int32_t vertex(int s, int32_t r, int32_t c) const { return V0 + s * rows * cols + cols * wrap_r(r) + wrap_c(c); }
    // The connecting edge at boundary corner (r, c); -1 for an inner corner.
    int32_t connect(int32_t r, int32_t c) const {
        // Unlike the edge and vertex functions, this one does not wrap r or c. On a surface closed
        // in v, r = nv at column 0 would give the number of corner (0, nu), so callers wrap the
        // closed index first.
        const int32_t base = E0 + 2 * Es;
        if (cv) {
            if (c == 0) return base + r;
            if (c == nu) return base + nv + r;
            return -1;
        }
        if (cu) {
            if (r == 0) return base + c;
            if (r == nv) return base + nu + c;
            return -1;
        }
        // The rows are tested before the columns, so a grid corner is numbered with its row.
        // Columns then start at r = 1: the first number there is base + 2 * nu + 2, right after
        // the base + 2 * nu + 1 of the last row's end, and the last is base + 2 * nu + 2 * nv - 1.
        if (r == 0) return base + c;
        if (r == nv) return base + nu + 1 + c;
        if (c == 0) return base + 2 * nu + 1 + r;
        if (c == nu) return base + 2 * nu + nv + r;
        return -1;
    }
};

// The corner point (r, c) of s in model coordinates.
void corner_point(const gco_psurface* s, int32_t r, int32_t c, double out[3]) {
    // Patches share their border poles, so corner (r, c) is the pole a whole number of degrees
    // along: with degree 3 both ways, corner (2, 1) is row 6, column 3. Poles take four doubles
    // and are stored relative to the surface's origin.
    const double* p = &s->rows[r * s->vdegree][4 * c * s->udegree];
    for (int i = 0; i < 3; ++i) out[i] = p[i] + s->origin[i];
}

// Makes the seam of a closed surface exact: the first and last rows (closed
// in v) or columns (closed in u) take their mean.
void close_seam(gco_psurface* s, bool in_v) {
    // Both sides get the identical value, so the edges and vertices read from row or column 0 also
    // fit the patches at the far end. Ends at 1.0 and 1.002 both become 1.001. The fourth value of
    // each pole stays as it was.
    if (in_v) {
        for (int32_t c = 0; c < s->ncols; ++c) {
            double* a = &s->rows[0][4 * c];
            double* b = &s->rows[s->nrows - 1][4 * c];
            for (int i = 0; i < 3; ++i) a[i] = b[i] = 0.5 * (a[i] + b[i]);
        }
    } else {
        for (int32_t r = 0; r < s->nrows; ++r) {
            double* a = &s->rows[r][0];
            double* b = &s->rows[r][4 * (s->ncols - 1)];
            for (int i = 0; i < 3; ++i) a[i] = b[i] = 0.5 * (a[i] + b[i]);
        }
    }
}

// Hands the base entity back to the model as a surface of its own.
void reset_base_usage(gco_data* model, int32_t id) {
    // Tolerates a missing model, a slot number that is not positive and a slot without a header,
    // so error paths can call it before the base is known to be usable.
    if (!model || id <= 0 || !model[id].header) return;
    model[id].header->usage = 'n';
    log_error("Surface gco id %d\n", id);
}

// Fills slots 2 to 2F + 1 of the patches and sides as surface and face pairs, stopping at the
// first that cannot be placed. The edge slots it names are plain numbers from the layout and are
// filled afterwards by offset_surface_edges.
int offset_surface_faces(const OffsetLayout& L, const gco_psurface* const S[2], gco_data* block) {
    const int32_t nu = L.nu, nv = L.nv, p = S[0]->udegree, q = S[0]->vdegree, ncols = S[0]->ncols;
    for (int s = 0; s < 2; ++s)
        for (int32_t j = 0; j < nv; ++j)
            for (int32_t i = 0; i < nu; ++i) {
                // The loop round the patch: lower row, right column, upper row, left column. The i
                // + 1 and j + 1 lines wrap inside the layout at a seam.
                const int32_t ids[4] = {L.uedge(s, j, i), L.vedge(s, i + 1, j), L.uedge(s, j + 1, i), L.vedge(s, i, j)};
                gco_psurface* surface = nullptr;
                gco_face* face = nullptr;
                const int32_t f = L.patch(s, i, j);
                const int status =
                    create_offset_patch_face(S[s], i, j, s == 0 ? -1 : 1, 0, f - 1, ids, &surface, &face);
                if (!put_built_face(block, L.count, f - 1, status, GCO_PSURFACE, surface, face)) return -1;
            }
    // One side face: the segment's S1 edge, the connecting edge at its end,
    // its S2 edge, the connecting edge at its start.
    auto side = [&](int32_t f, bool row, int32_t first, int32_t dirn, int32_t edge1, int32_t edge2, int32_t at_end,
                    int32_t at_start) {
        const int32_t ids[4] = {edge1, at_end, edge2, at_start};
        gco_psurface* surface = nullptr;
        gco_face* face = nullptr;
        const int status =
            row ? create_offset_side_face_row(S[0], S[1], first, dirn, 0, f - 1, ids, &surface, &face)
                : create_offset_side_face_column(S[0], S[1], first, dirn, 0, f - 1, ids, &surface, &face);
        return put_built_face(block, L.count, f - 1, status, GCO_PSURFACE, surface, face);
    };
    if (!L.cv)
        for (int32_t i = 0; i < nu; ++i) {
            // The start index counts poles row by row: p * i is the first pole of segment i in row
            // 0, and adding ncols * (nrows - 1) moves it to the last row. Opposite sides get
            // opposite direction signs. The column is wrapped here because connect does not do it.
            if (!side(L.side0(i), true, p * i, 1, L.uedge(0, 0, i), L.uedge(1, 0, i), L.connect(0, L.wrap_c(i + 1)),
                      L.connect(0, i)) ||
                !side(L.side2(i), true, p * i + ncols * (S[0]->nrows - 1), -1, L.uedge(0, nv, i), L.uedge(1, nv, i),
                      L.connect(nv, L.wrap_c(i + 1)), L.connect(nv, i)))
                return -1;
        }
    if (!L.cu)
        for (int32_t j = 0; j < nv; ++j) {
            // The same for the columns: q * j * ncols is column 0 of pole row q * j, and ncols *
            // (q * j + 1) - 1 is the last column of that row. With ncols = 4, q = 3 and j = 1
            // these are poles 12 and 15.
            if (!side(L.side3(j), false, p * 0 + q * j * ncols, -1, L.vedge(0, 0, j), L.vedge(1, 0, j),
                      L.connect(L.wrap_r(j + 1), 0), L.connect(j, 0)) ||
                !side(L.side1(j), false, ncols * (q * j + 1) - 1, 1, L.vedge(0, nu, j), L.vedge(1, nu, j),
                      L.connect(L.wrap_r(j + 1), nu), L.connect(j, nu)))
                return -1;
        }
    return 0;
}

int offset_surface_edges(const OffsetLayout& L, const gco_psurface* const S[2], gco_data* block) {
    const int32_t nu = L.nu, nv = L.nv, p = S[0]->udegree, q = S[0]->vdegree, ncols = S[0]->ncols;
    auto put_curve = [&](int32_t edge, gco_pcurve* curve) {
        // The curve of an edge sits E slots after it, for surface edges and connecting edges
        // alike.
        return put_block_object(block, L.count, edge + L.E, GCO_PCURVE, curve) == 0;
    };
    for (int s = 0; s < 2; ++s) {
        for (int32_t r = 0; r < L.rows; ++r)
            for (int32_t i = 0; i < nu; ++i) {
                const int32_t e = L.uedge(s, r, i);
                // The face on the lower side of a row edge. At row 0 it is the last patch row
                // across the seam when closed in v, otherwise the side face.
                const int32_t below = r > 0 ? L.patch(s, i, r - 1) : L.cv ? L.patch(s, i, nv - 1) : L.side0(i);
                // A surface closed in v has no row nv in this loop, so side2 is reached just for
                // an open one and its -1 never gets into an edge.
                const int32_t above = r < nv ? L.patch(s, i, r) : L.side2(i);
                // The pole step is 1 along a row and ncols along a column; a segment spans one
                // degree of poles in either case.
                if (!put_curve(e, create_offset_patch_pcurve(S[s], r * q * ncols + i * p, 1, p)) ||
                    put_block_edge(block, L.count, e, e + L.E, below, above, L.vertex(s, r, i),
                                   L.vertex(s, r, i + 1)) != 0)
                    return -1;
            }
        for (int32_t j = 0; j < nv; ++j)
            for (int32_t c = 0; c < L.cols; ++c) {
                const int32_t e = L.vedge(s, c, j);
                const int32_t left = c > 0 ? L.patch(s, c - 1, j) : L.cu ? L.patch(s, nu - 1, j) : L.side3(j);
                const int32_t right = c < nu ? L.patch(s, c, j) : L.side1(j);
                if (!put_curve(e, create_offset_patch_pcurve(S[s], j * q * ncols + c * p, ncols, q)) ||
                    put_block_edge(block, L.count, e, e + L.E, left, right, L.vertex(s, j, c), L.vertex(s, j + 1, c)) !=
                        0)
                    return -1;
            }
    }
    for (int32_t r = 0; r < L.rows; ++r)
        for (int32_t c = 0; c < L.cols; ++c) {
            const int32_t e = L.connect(r, c);
            if (e < 0) continue;
            // The two side faces that meet at this connecting edge. On a closed surface they are
            // neighbours along the same side, also across the seam: closed in u with nu = 3,
            // corner (0, 0) lies between side0(0) and side0(2).
            int32_t f0, f1;
            if (L.cv) {
                const int32_t j = r, jb = L.wrap_r(r - 1);
                f0 = c == 0 ? L.side3(j) : L.side1(j);
                f1 = c == 0 ? L.side3(jb) : L.side1(jb);
            } else if (L.cu) {
                const int32_t i = c, ib = L.wrap_c(c - 1);
                f0 = r == 0 ? L.side0(i) : L.side2(i);
                f1 = r == 0 ? L.side0(ib) : L.side2(ib);
            } else if (r == 0 || r == nv) {
                // At a grid corner the neighbour is a side along a column, taken at the first or
                // last patch row. Corner (0, 0) gets side3(0) and side0(0); corner (0, 1) with nu
                // = 2 gets side0(0) and side0(1).
                const int32_t j = r == 0 ? 0 : nv - 1;
                f0 = c > 0 ? (r == 0 ? L.side0(c - 1) : L.side2(c - 1)) : L.side3(j);
                f1 = c < nu ? (r == 0 ? L.side0(c) : L.side2(c)) : L.side1(j);
            } else {
                f0 = c == 0 ? L.side3(r - 1) : L.side1(r - 1);
                f1 = c == 0 ? L.side3(r) : L.side1(r);
            }
            double a[3], b[3];
            corner_point(S[0], r, c, a);
            corner_point(S[1], r, c, b);
            if (put_block_line(block, L.count, e + L.E, a, b) != 0 ||
                put_block_edge(block, L.count, e, e + L.E, f0, f1, L.vertex(0, r, c), L.vertex(1, r, c)) != 0)
                return -1;
        }
    return 0;
}

// The edges at corner (r, c) of surface s, in the order each kind of point
// lists them.
std::vector<int32_t> vertex_edges(const OffsetLayout& L, int s, int32_t r, int32_t c) {
    const int32_t nu = L.nu, nv = L.nv;
    // A -1 marks a direction with no edge. The cases below pick lists in which no -1 can occur, so
    // a new case must keep clear of the missing ones.
    const int32_t u_left = c > 0 || L.cu ? L.uedge(s, r, L.wrap_c(c - 1)) : -1;
    const int32_t u_right = c < nu ? L.uedge(s, r, c) : -1;
    const int32_t v_below = r > 0 || L.cv ? L.vedge(s, c, L.wrap_r(r - 1)) : -1;
    const int32_t v_above = r < nv ? L.vedge(s, c, r) : -1;
    const int32_t link = L.connect(r, c);
    // At a boundary column one row edge meets the corner: number 0 at column 0 and nu - 1 at
    // column nu. It means something there alone, and v_end likewise at a boundary row.
    const int32_t u_end = L.uedge(s, r, c == 0 ? 0 : nu - 1);  // along the row at the end patch column
    const int32_t v_end = L.vedge(s, c, r == 0 ? 0 : nv - 1);  // along the column at the end patch row
    if (L.cv) {
        const bool side = c == 0 || c == nu;
        if (r == 0 && side) return {u_end, v_above, link, v_below};
        if (r == 0) return {v_above, v_below, u_left, u_right};
        if (side) return {link, u_end, v_below, v_above};
    } else if (L.cu) {
        const bool side = r == 0 || r == nv;
        if (c == 0 && side) return {v_end, u_right, link, u_left};
        if (c == 0) return {u_right, u_left, v_above, v_below};
        if (side) return {v_end, link, u_left, u_right};
    } else {
        const bool row_side = r == 0 || r == nv, column_side = c == 0 || c == nu;
        // A grid corner of an open surface has three edges; the other corners have four.
        if (row_side && column_side) return {u_end, v_end, link};
        if (row_side) return {link, v_end, u_left, u_right};
        if (column_side) return {link, u_end, v_below, v_above};
    }
    return {u_left, u_right, v_below, v_above};
}

// Takes the points with corner_point from the same poles as the connecting lines, so a vertex and
// the end of its line agree exactly.
int offset_surface_vertices(const OffsetLayout& L, const gco_psurface* const S[2], gco_data* block) {
    for (int s = 0; s < 2; ++s)
        for (int32_t r = 0; r < L.rows; ++r)
            for (int32_t c = 0; c < L.cols; ++c) {
                const std::vector<int32_t> edges = vertex_edges(L, s, r, c);
                double at[3];
                corner_point(S[s], r, c, at);
                if (put_block_vertex(block, L.count, L.vertex(s, r, c), at, static_cast<int32_t>(edges.size()),
                                     edges.data()) != 0)
                    return -1;
            }
    return 0;
}

// Checks the base, offsets it twice, closes the seam and fills the block from the two offset
// surfaces. Those serve as working copies and are released here; the block gets objects made from
// them.
int offset_surface_to_brep(const gco_data& primitive, gco_data* model, int32_t base_id, double offset1, double offset2,
                           gco_data** out, int32_t* out_count) {
    auto* base = static_cast<gco_psurface*>(model[base_id].entity);
    // A cubic direction with 7 poles passes as two patches, since 6 divides by 3; with 8 poles a
    // remainder of 1 is left and the base is refused.
    if (!psurface_net_ok(base) || (base->ncols - 1) % base->udegree != 0 || (base->nrows - 1) % base->vdegree != 0) {
        log_error("Error - offset surface is not made of whole Bezier patches\n");
        reset_base_usage(model, base_id);
        return -1;
    }
    const int64_t nu = (base->ncols - 1) / base->udegree, nv = (base->nrows - 1) / base->vdegree;
    // This is the slot count of an open surface; a closed one needs fewer. It is worked out in 64
    // bits before OffsetLayout does its 32-bit sums, which could otherwise overflow on a large
    // net.
    if (14 * nu * nv + 14 * nu + 14 * nv + 3 > kMaxBlockSlots) {
        log_error("Error - offset surface of %d x %d patches is too large\n", static_cast<int>(nu),
                  static_cast<int>(nv));
        reset_base_usage(model, base_id);
        return -1;
    }
    int32_t uclosed = 0, vclosed = 0;
    double range[4];
    psurface_param_range(base, &uclosed, &vclosed, range);
    const OffsetLayout L((base->ncols - 1) / base->udegree, (base->nrows - 1) / base->vdegree, uclosed == 1,
                         vclosed == 1);
    // With one patch across the seam, wrapping would make its two opposite edges the same slot and
    // the edges across it start and end at one vertex.
    if ((L.cu && L.nu < 2) || (L.cv && L.nv < 2)) {
        log_error("Error - closed offset surface has a single patch across its seam\n");
        reset_base_usage(model, base_id);
        return -1;
    }
    gco_psurface* S[2] = {nullptr, nullptr};
    if (offset_psurface_pair(base, offset1, offset2, &S[0], &S[1]) != 0) {
        reset_base_usage(model, base_id);
        return -1;
    }
    // Has to come before the block is filled, as edges, side faces and points are all read from
    // these poles.
    if (L.cv || L.cu)
        for (gco_psurface* s : S) close_seam(s, L.cv);
    gco_data* block = new_brep_entity_block(primitive, L.count);
    bool made = block != nullptr;
    if (made) {
        std::vector<int32_t> faces;
        // Faces lie on the even slots 2 to 2F, as OffsetLayout numbers them.
        for (int32_t k = 1; k <= L.F; ++k) faces.push_back(2 * k);
        const gco_psurface* const held[2] = {S[0], S[1]};
        made = put_block_solid(block, L.count, 0, L.F, faces.data()) == 0 &&
               offset_surface_faces(L, held, block) == 0 && offset_surface_edges(L, held, block) == 0 &&
               offset_surface_vertices(L, held, block) == 0;
    }
    free_psurface(&S[0]);
    free_psurface(&S[1]);
    if (!made) reset_base_usage(model, base_id);
    // Without a block there is nothing to hand out. Otherwise the outcome goes along with the
    // block, which is no longer used here.
    return block ? hand_out_brep_block(made, block, L.count, out, out_count) : -1;
}

}  // namespace

// For example, 1 x 1 open gives 45, and 2 x 1 closed in u gives 57.
int32_t offset_surface_block_count(int32_t nu, int32_t nv, bool uclosed, bool vclosed) {
    return OffsetLayout(nu, nv, uclosed, vclosed).count;
}

// A distance near zero takes a copy for that surface and one offset for the other, so -0.0005 and
// 2.0 give S1 as the base itself. The outputs are written on success alone; a half-made pair is
// released first.
int offset_psurface_pair(gco_psurface* base, double offset1, double offset2, gco_psurface** s1, gco_psurface** s2) {
    gco_psurface* a = nullptr;
    gco_psurface* b = nullptr;
    int status;
    if (std::fabs(offset1) < kOffsetThreshold) {
        a = copy_psurface(&base);
        status = a ? offset_psurface(base, offset2, &b) : -1;
    } else if (std::fabs(offset2) < kOffsetThreshold) {
        b = copy_psurface(&base);
        status = b ? offset_psurface(base, offset1, &a) : -1;
    } else {
        status = offset_psurface_two(base, offset1, offset2, &a, &b);
    }
    if (status != 0 || !a || !b) {
        if (a) free_psurface(&a);
        if (b) free_psurface(&b);
        return -1;
    }
    *s1 = a;
    *s2 = b;
    return 0;
}

// Reads the record, checks the base type and the distances, then takes the psurface or the face
// route. The slot count is 0 from the start, so an early return leaves no stale value.
int create_offset_solid(gco_data primitive, gco_data* model, double tolerance, gco_data** out, int32_t* out_count) {
    *out_count = 0;
    log_debug("create_offset_solid: offset tolerance %g\n", tolerance);
    const auto* solid = static_cast<const psol*>(primitive.entity);
    const auto* record = solid ? static_cast<const pofst*>(solid->prim.record) : nullptr;
    if (!record || !model) {
        log_error("Error - offset primitive has no parameter record\n");
        return -1;
    }
    const int32_t base = record->entity;
    const int type = slot_entity_type(model, base);
    if (type != GCO_PSURFACE && type != GCO_FACE) {
        log_error("Error - cannot create offset solid from type %d\n", type);
        reset_base_usage(model, base);
        return -1;
    }
    double d1 = record->offset1.value, d2 = record->offset2.value;
    // The finite test is needed on its own: a comparison with NaN is false, so the distance test
    // would let it through. Distances of 1.0 and 1.0005 are refused.
    if (!std::isfinite(d1) || !std::isfinite(d2) || std::fabs(d2 - d1) < kOffsetThreshold) {
        log_error("Error - offsets %g and %g are too close to make an offset solid\n", d1, d2);
        reset_base_usage(model, base);
        return -1;
    }
    // The shell lies between the two offsets whichever the record names first.
    if (d1 > d2) std::swap(d1, d2);
    // This route resets the base's usage itself when it fails to build, so its result is returned
    // directly. The face route leaves that to the lines below.
    if (type == GCO_PSURFACE) return offset_surface_to_brep(primitive, model, base, d1, d2, out, out_count);
    if (offset_face_to_brep(primitive, model, base, d1, d2, tolerance, out, out_count) == 0) return 0;
    reset_base_usage(model, base);
    return -1;
}
