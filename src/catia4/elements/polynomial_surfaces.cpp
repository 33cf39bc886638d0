// Polynomial surfaces (see polynomial_surfaces.h).
#include "catia4/elements/polynomial_surfaces.h"

#include <cmath>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/nurbs_elements.h"
#include "catia4/elements/polynomial_curves.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/read/read_context.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/psurface.h"
#include "catia4/elements/segment_merge.h"
#include "math/bspline_basis.h"
#include "geometry/patch_merge.h"
#include "geometry/psurface_edit.h"
#include "geometry/surface_ranges.h"

namespace {

// Turns a grid of power-basis patches into one NURBS surface object. dr_cat_surface drives the
// work: the patches are located and bounds-checked, their coefficients are copied into equal
// padded blocks, and the blocks are either merged with fewer knots or joined as plain Bezier nets.
// The net then gets weights and passes a test for finite values before the object is made;
// closure, collapsed sides and collapsed corners are examined on that object, in this order.
// Coefficients and nets live in shared scratch arrays (slots 0 to 4 and 10), so a slot must not be
// requested again while its contents are still needed.
constexpr int32_t kPatchHeaderCells = 5;

// The header cells of the Pu Pv patches, checked against the cells, and the
// largest coefficient counts.
bool locate_patches(const XmatCell* xmat, int32_t cells, int32_t Pu, int32_t Pv, std::vector<int32_t>* headers,
                    int32_t* Mu, int32_t* Mv) {
    headers->clear();
    *Mu = *Mv = 0;
    // A patch takes at least 5 + 3 = 8 cells, so more patches than cells can never fit, and the
    // loop below stays bounded by the data size.
    if (Pu < 1 || Pv < 1 || static_cast<int64_t>(Pu) * Pv > cells) return false;
    // The position counts cells, while xmat_short takes a word index; four 16-bit words make a
    // cell, hence at * 4 below.
    int64_t at = 4;
    for (int64_t k = 0; k < static_cast<int64_t>(Pu) * Pv; ++k) {
        if (at + kPatchHeaderCells > cells) return false;
        const int32_t length = xmat_short(xmat, at * 4);
        const int32_t mu = xmat_short(xmat, at * 4 + 1);
        const int32_t mv = xmat_short(xmat, at * 4 + 2);
        // The room needed follows from the counts: a 4 x 4 patch takes 5 + 3 * 16 = 53 cells from
        // its header. The stored length only leads to the next header, and its minimum of 5 keeps
        // the scan moving forward.
        if (mu < 1 || mv < 1 || mu > KW_MAX_COEFFICIENTS || mv > KW_MAX_COEFFICIENTS || length < kPatchHeaderCells ||
            at + kPatchHeaderCells + 3 * static_cast<int64_t>(mu) * mv > cells) {
            return false;
        }
        headers->push_back(static_cast<int32_t>(at));
        if (mu > *Mu) *Mu = mu;
        if (mv > *Mv) *Mv = mv;
        at += length;
    }
    return true;
}

// Compares each coordinate separately, so the tolerance describes a box and not a distance; a
// difference of exactly e still passes, and a NaN never does.
bool coincide(const double* a, const double* b, double e) {
    return std::fabs(a[0] - b[0]) <= e && std::fabs(a[1] - b[1]) <= e && std::fabs(a[2] - b[2]) <= e;
}

// Prints one direction of the description; the short strings are the field names shown beside the
// values, so U and V share the same layout.
void debug_part(const BsplineDescription& d, const char* dir, const char* np, const char* nd, const char* ir,
                const char* it, const char* deb, const char* fin) {
    log_debug(" Number of control points %s %s   %d\n", dir, np, d.npt);
    log_debug(" Degree of the curve %s      %s  %d\n", dir, nd, d.ndeg);
    log_debug(" Rationality index %s        %s  %d %s form\n", dir, ir, d.irat, d.irat == 3 ? "Polynomial" : "Rational");
    log_debug(" Type of knot sequence %s    %s %d %s sequence\n", dir, it, d.itype, d.itype == 1 ? "Uniform" : "Non-uniform");
    log_debug(" Starting Parameter %s       %s   %lf\n", dir, deb, d.vdeb);
    log_debug(" Ending Parameter %s         %s   %lf\n", dir, fin, d.vfin);
    if (d.itype == 1) {
        log_debug(" Knot vector not stored along %s\n", dir);
    } else {
        log_debug(" Knot vector along %s\n", dir);
        for (size_t i = 0; i < d.knots.size(); ++i) log_debug(" T(%d) %lf\n", static_cast<int>(i), d.knots[i]);
    }
}

}  // namespace

void copy_patch_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t Mu, int32_t Mv,
                             int32_t Pu, int32_t Pv, double* x, double* y, double* z) {
    double* out[3] = {x, y, z};
    for (int32_t i = 0; i < Pu; ++i) {
        for (int32_t j = 0; j < Pv; ++j) {
            // Headers run with v fastest, the output blocks with u fastest. With Pu = 2 and Pv =
            // 3, patch (1, 0) has header 3 but goes to block 1.
            const int32_t header = headers[static_cast<size_t>(i * Pv + j)];
            const int32_t mu = xmat_short(xmat, static_cast<int64_t>(header) * 4 + 1);
            const int32_t mv = xmat_short(xmat, static_cast<int64_t>(header) * 4 + 2);
            const int64_t base = header + kPatchHeaderCells;
            const size_t block = static_cast<size_t>(j * Pu + i) * static_cast<size_t>(Mu * Mv);
            for (int c = 0; c < 3; ++c) {
                for (int32_t b = 0; b < Mv; ++b) {
                    for (int32_t a = 0; a < Mu; ++a) {
                        // The source strides by the patch's own mu, the target by the common Mu:
                        // with mu = 3 and Mu = 4 the coefficient of v is read at offset 3 and
                        // written at 4. Missing powers must be written as 0, because scratch
                        // arrays keep old values; zero high powers raise the degree without
                        // changing the shape.
                        out[c][block + static_cast<size_t>(b * Mu + a)] =
                            a < mu && b < mv ? xmat_double(xmat, base + static_cast<int64_t>(c) * mu * mv + b * mu + a)
                                             : 0.0;
                    }
                }
            }
        }
    }
}

// Each control point is a weighted sum of the coefficients up to its own index. For degree 2 the
// middle point is a0 + a1 / 2 and the last one a0 + a1 + a2. Doing one direction at a time costs
// far fewer products than a full double sum per point.
void power_to_bezier_patch(const double* x, const double* y, const double* z, int32_t du, int32_t dv,
                           const double origin[3], double* out) {
    // The tensor-product weights apply one direction after the other:
    // first along v for every power of u, then along u.
    const int32_t Mu = du + 1, Mv = dv + 1;
    // The tables are null for degrees outside 0 to KW_MAX_COEFFICIENTS - 1, and the result is used
    // untested; locate_patches keeps the counts within that range for dr_cat_surface.
    const double* wu = bezier_weights(du);
    const double* wv = bezier_weights(dv);
    // Static storage sized for the largest patch and overwritten for each coordinate; this relies
    // on the readers running in one thread.
    static double along_v[KW_MAX_COEFFICIENTS * KW_MAX_COEFFICIENTS];
    const double* in[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        for (int32_t a = 0; a < Mu; ++a) {
            for (int32_t k = 0; k < Mv; ++k) {
                double sum = 0.0;
                for (int32_t b = 0; b <= k; ++b) {
                    double coefficient = in[c][b * Mu + a];
                    // Power 0 has weight 1 in every control point, so taking the origin off the
                    // constant term alone shifts the whole net by it.
                    if (a == 0 && b == 0) coefficient -= origin[c];
                    sum += wv[static_cast<size_t>(k * Mv + b)] * coefficient;
                }
                along_v[static_cast<size_t>(k * Mu + a)] = sum;
            }
        }
        for (int32_t k = 0; k < Mv; ++k) {
            for (int32_t j = 0; j < Mu; ++j) {
                double sum = 0.0;
                for (int32_t a = 0; a <= j; ++a) sum += wu[static_cast<size_t>(j * Mu + a)] * along_v[static_cast<size_t>(k * Mu + a)];
                out[(k * Mu + j) * 3 + c] = sum;
            }
        }
    }
}

int poly_patches_to_poles(int32_t Pu, int32_t Pv, int32_t du, int32_t dv, const double* x, const double* y,
                          const double* z, const double origin[3], double* net, double* uknots, double* vknots) {
    const int32_t ncols = du * Pu + 1;
    const int32_t Mu = du + 1, Mv = dv + 1;
    // Slot 10 is used because the caller's coefficients and net occupy slots 0 to 3.
    double* patch = scratch_array(10, static_cast<size_t>(Mu * Mv) * 3);
    for (int32_t j = 0; j < Pv; ++j) {
        for (int32_t i = 0; i < Pu; ++i) {
            const size_t block = static_cast<size_t>(j * Pu + i) * static_cast<size_t>(Mu * Mv);
            power_to_bezier_patch(x + block, y + block, z + block, du, dv, origin, patch);
            for (int32_t b = 0; b < Mv; ++b) {
                for (int32_t a = 0; a < Mu; ++a) {
                    // Neighbouring patches overlap by one row or column: with du = 3 patch 0 fills
                    // columns 0 to 3 and patch 1 columns 3 to 6. The shared column is written
                    // twice and keeps the later patch's values, so a small gap between the patches
                    // disappears there.
                    const size_t to = static_cast<size_t>((j * dv + b) * ncols + i * du + a) * 3;
                    for (int c = 0; c < 3; ++c) net[to + c] = patch[static_cast<size_t>((b * Mu + a) * 3 + c)];
                }
            }
        }
    }
    for (int32_t k = 0; k <= Pu; ++k) {
        // Each whole number appears du times: du = 3 and Pu = 2 give 0 0 0 1 1 1 2 2 2, which is 9
        // = ncols + du - 1 knots.
        for (int32_t r = 0; r < du; ++r) uknots[k * du + r] = k;
    }
    for (int32_t k = 0; k <= Pv; ++k) {
        for (int32_t r = 0; r < dv; ++r) vknots[k * dv + r] = k;
    }
    return 0;
}

// Tests the four corners along v, then along u only if nothing was found, and stops at the first
// hit, so one code describes the surface even when several corners collapse. Points are compared
// by their first three values; the fourth, the weight, is ignored.
void check_psurface_partial_degeneracy(gco_psurface* surface, double x) {
    surface->pdegen_code = 0;
    const int32_t R = surface->nrows, C = surface->ncols, du = surface->udegree, dv = surface->vdegree;
    auto P = [&](int32_t r, int32_t c) { return surface->rows[r] + static_cast<size_t>(c) * 4; };
    // Shared by both corner tests and printed in the debug message. A test that succeeds leaves it
    // one past the last offset compared, dv + 1 or du + 1.
    int32_t counter = 0;
    // Strip test of A1/A2 (rows against row `base`) and B1/B2 (columns).
    auto rows_collapse = [&](int32_t base, int32_t step) {
        // Column 0 is left out because the corner test has already passed for it. Every other
        // column must have its dv neighbouring points on the base row's point, which makes the
        // whole end strip collapse.
        for (int32_t c = 1; c < C; ++c) {
            for (int32_t r = 1; r <= dv; ++r) {
                if (!coincide(P(base + step * r, c), P(base, c), 1.5 * x)) return false;
            }
        }
        return true;
    };
    auto columns_collapse = [&](int32_t base, int32_t step) {
        for (int32_t r = 1; r < R; ++r) {
            for (int32_t c = 1; c <= du; ++c) {
                if (!coincide(P(r, base + step * c), P(r, base), 1.5 * x)) return false;
            }
        }
        return true;
    };
    // True when dv + 1 successive points at one end of a column coincide. Those points control the
    // end span of that boundary curve, so the span shrinks to a point.
    auto column_corner = [&](int32_t col, int32_t base, int32_t step) {
        for (counter = 1; counter <= dv; ++counter) {
            if (!coincide(P(base + step * counter, col), P(base, col), x)) return false;
        }
        return true;
    };
    auto row_corner = [&](int32_t row, int32_t base, int32_t step) {
        for (counter = 1; counter <= du; ++counter) {
            if (!coincide(P(row, base + step * counter), P(row, base), x)) return false;
        }
        return true;
    };
    const char* line = nullptr;
    int32_t second = 0;
    // With exactly dv + 1 rows the tested run would be the whole column, which is a fully
    // collapsed side and not a partial corner.
    if (R > dv + 1) {
        if (column_corner(0, 0, 1)) {
            surface->pdegen_code = rows_collapse(0, 1) ? 5 : 6;
            line = "   Row %d : u0 == 1, n0 = 0\n";
        } else if (column_corner(0, R - 1, -1)) {
            surface->pdegen_code = rows_collapse(R - 1, -1) ? 5 : 6;
            line = "   Row %d : u0 == 1, n0 = psurf->numV - 1\n";
        } else if (column_corner(C - 1, 0, 1)) {
            surface->pdegen_code = 6;
            line = "   Row %d : u1 = psurf->numU - 1, n0 = 0\n";
        } else if (column_corner(C - 1, R - 1, -1)) {
            surface->pdegen_code = 6;
            line = "   Row %d : u1 = psurf->numU - 1, n0 = psurf->numV - 1\n";
        }
    }
    if (surface->pdegen_code == 0 && C > du + 1) {
        if (row_corner(0, 0, 1)) {
            surface->pdegen_code = columns_collapse(0, 1) ? 5 : 6;
            line = "   Col %d : v0 = 1, n0 = 0\n";
        } else if (row_corner(0, C - 1, -1)) {
            surface->pdegen_code = columns_collapse(C - 1, -1) ? 5 : 6;
            line = "   Col %d : v0 = 1, n0 = psurf->numU - 1\n";
            // Replaces the value the loop left behind, du + 1, by a column counted from the far
            // end for the message.
            counter = C - 2;
        } else if (row_corner(R - 1, 0, 1)) {
            surface->pdegen_code = 6;
            line = "   Col %d : v0 = psurf->numV - 1, n0 = 0\n";
        } else if (row_corner(R - 1, C - 1, -1)) {
            surface->pdegen_code = 6;
            line = "   Col %d : v0 = psurf->numV - 1, n0 = psurf->numU - 1 : Col %d\n";
            second = C - 1;
        }
    }
    if (surface->pdegen_code == 0) return;
    log_error("Surface partial degeneracy Error\n");
    if (get_cat_debug_level() > 0) {
        // Just the last of the formats has a place for the second number; the others ignore it.
        log_debug(line, counter, second);
        print_psurface(surface);
    }
    if (get_cat_debug_level() != 200) raise_read_error();
}

// The object place stays null on every path that returns -1. Once the surface exists, the
// remaining steps change it in place and the result is 0, also when a collapsed corner is
// reported.
int dr_cat_surface(int32_t model, int32_t jent, const XmatCell* xmat, int32_t cells, void** object) {
    *object = nullptr;
    // 1. The B-spline description (U part, then V part).
    BsplineDescription parts[2];
    // Both parts must decode, otherwise neither is used and the computed knots stay.
    const bool described = model > 0 && read_bspline_descriptions(jent, parts, 2);
    const BsplineDescription& du_desc = parts[0];
    const BsplineDescription& dv_desc = parts[1];
    // 2-3. Patches, degrees and origin.
    if (cells < 4) return -1;
    const int32_t Pu = xmat_short(xmat, 0), Pv = xmat_short(xmat, 1);
    std::vector<int32_t> headers;
    int32_t Mu = 0, Mv = 0;
    if (!locate_patches(xmat, cells, Pu, Pv, &headers, &Mu, &Mv)) return -1;
    const int32_t du = Mu - 1, dv = Mv - 1;
    // A single patch may have one coefficient in a direction, since it is padded, but the largest
    // count must be at least 2: degree 0 would give an empty knot vector.
    if (du < 1 || dv < 1) return -1;
    // For example du = 5 allows 6553 patches (32766 columns), while 6554 would need 32771 and are
    // refused.
    if (static_cast<int64_t>(du) * Pu + 1 > KW_MAX_POLES || static_cast<int64_t>(dv) * Pv + 1 > KW_MAX_POLES) return -1;
    // The origin is the constant term of the first patch, found with that patch's own counts and
    // not the padded ones. For a 4 x 4 patch x, y and z start at cells 9, 25 and 41.
    const int32_t mn = xmat_short(xmat, static_cast<int64_t>(headers[0]) * 4 + 1) *
                       xmat_short(xmat, static_cast<int64_t>(headers[0]) * 4 + 2);
    const double origin[3] = {xmat_double(xmat, 9), xmat_double(xmat, 9 + mn), xmat_double(xmat, 9 + 2 * mn)};
    double *x = nullptr, *y = nullptr, *z = nullptr, *net = nullptr;
    std::vector<double> uknots, vknots;
    try {
        const size_t size = static_cast<size_t>(Pu) * static_cast<size_t>(Pv) * static_cast<size_t>(Mu * Mv);
        x = scratch_array(0, size);
        y = scratch_array(1, size);
        z = scratch_array(2, size);
        const size_t most_cols = static_cast<size_t>(du * Pu + 1), most_rows = static_cast<size_t>(dv * Pv + 1);
        // Sized for the plain joining, the largest net either path may return.
        net = scratch_array(3, most_cols * most_rows * 3);
        uknots.assign(most_cols + static_cast<size_t>(du) - 1, 0.0);
        vknots.assign(most_rows + static_cast<size_t>(dv) - 1, 0.0);
    } catch (const std::bad_alloc&) {
        log_error("Error: Malloc failed for surface\n");
        return -1;
    }
    // 4-5. Coefficients; in continuity mode (the run option, or a surface
    // with its description) of two patches or more the merge that lowers
    // the knot multiplicities, else or when it fails the plain joining.
    copy_patch_coefficients(xmat, headers, Mu, Mv, Pu, Pv, x, y, z);
    int32_t ncols = du * Pu + 1, nrows = dv * Pv + 1;
    double merged_origin[3];
    bool merged = false;
    // A single patch has no joints whose knots could be reduced.
    if ((run_options.cont != 0 || described) && Pu * Pv >= 2) {
        const double tol = continuity_tolerance(run_options.cont_tol, run_options.units);
        // Besides status 0, the counts must lie between one span and the plain joining's size, so
        // that the knot vectors only shrink and the net fits its array.
        merged = merge_patches_to_bspline_surface(Pu, Pv, du, dv, x, y, z, merged_origin, tol, &ncols, &nrows, net,
                                                  uknots.data(), vknots.data()) == 0 &&
                 ncols >= du + 1 && nrows >= dv + 1 && ncols <= du * Pu + 1 && nrows <= dv * Pv + 1;
    }
    double base[3] = {origin[0], origin[1], origin[2]};
    if (merged) {
        // The knot vectors must match the merged counts, because their sizes are used for the
        // replacement knots and for the finite test below.
        uknots.resize(static_cast<size_t>(ncols + du - 1));
        vknots.resize(static_cast<size_t>(nrows + dv - 1));
        for (int c = 0; c < 3; ++c) base[c] = merged_origin[c];
    } else {
        // The counts are set again because the merge received them by address and may have changed
        // them before failing. The joining then rewrites the whole net and both knot vectors.
        ncols = du * Pu + 1;
        nrows = dv * Pv + 1;
        poly_patches_to_poles(Pu, Pv, du, dv, x, y, z, origin, net, uknots.data(), vknots.data());
    }
    // 6. Knots of the description.
    if (described) {
        if (get_cat_debug_level() == 19) {
            log_debug(" Length of B-Spline block LEN     %d\n", du_desc.len);
            debug_part(du_desc, "U", "nptu", "ndegu", "iratu", "itypnu", "udeb", "ufin");
            debug_part(dv_desc, "V", "nptv", "ndegv", "iratv", "itypnv", "vdeb", "vfin");
        }
        bool u_unclamped = false;
        // Equal sums mean equal knot counts. Seven columns of degree 3 have 9 knots here, while
        // the description's form has 7 + 3 + 1 = 11.
        if (ncols + du == du_desc.npt + du_desc.ndeg) {
            std::vector<double> out(uknots.size());
            // A uniform description stores no knots, so null is passed and only the range and the
            // counts describe it. The output goes to a separate vector, which keeps the computed
            // knots intact on failure.
            if (check_clamped_knots(du_desc.ndeg, du_desc.npt, du_desc.vdeb, du_desc.vfin,
                                    du_desc.knots.empty() ? nullptr : du_desc.knots.data(), out.data()) == 0) {
                uknots = out;
            } else {
                u_unclamped = true;
            }
        } else {
            log_warn("Warning: Unable to calculate correct U control polygon\n");
            log_warn("         to use the associated knot sequence\n");
        }
        // U knots that were refused also stop the V replacement, even if V agrees. A mere count
        // mismatch in U does not: V is then still tried on its own.
        if (nrows + dv != dv_desc.npt + dv_desc.ndeg || u_unclamped) {
            if (u_unclamped) {
                log_warn("Warning: : Non standard knot sequence found for U bspline\n");
            } else {
                log_warn("Warning: Unable to calculate correct V control polygon\n");
                log_warn("         and use the associated knot sequence\n");
            }
        } else {
            std::vector<double> out(vknots.size());
            if (check_clamped_knots(dv_desc.ndeg, dv_desc.npt, dv_desc.vdeb, dv_desc.vfin,
                                    dv_desc.knots.empty() ? nullptr : dv_desc.knots.data(), out.data()) == 0) {
                vknots = out;
            } else {
                log_warn("Warning: : Non standard knot sequence found for V bspline\n");
            }
        }
    }
    // 7. The psurface, weights 1.
    double* points = scratch_array(4, static_cast<size_t>(ncols) * static_cast<size_t>(nrows) * 4);
    // Widens the net from three to four doubles per point.
    for (size_t i = 0; i < static_cast<size_t>(ncols) * static_cast<size_t>(nrows); ++i) {
        for (int c = 0; c < 3; ++c) points[i * 4 + static_cast<size_t>(c)] = net[i * 3 + static_cast<size_t>(c)];
        points[i * 4 + 3] = 1.0;
    }
    // Damaged coefficients can give infinities or NaN; they are stopped here, before an object
    // exists that would have to be released.
    if (!all_finite(points, static_cast<size_t>(ncols) * static_cast<size_t>(nrows) * 4) || !all_finite(base, 3) ||
        !all_finite(uknots.data(), uknots.size()) || !all_finite(vknots.data(), vknots.size())) {
        return -1;
    }
    gco_psurface* surface = create_psurface(802, du, dv, ncols, nrows, points, 0.0, uknots.data(),
                                            vknots.data(), base, 0, 0, 0, 0, 0, 0, 0);
    if (!surface) return -1;
    *object = surface;
    // 8. Closure and collapsed sides at 0.01 / unit; a closed net is made
    // exactly closed.
    const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
    // With units at 25.4, t1 is about 0.00039 and t2 about 0.000039.
    const double t1 = 0.01 / unit, t2 = 0.001 / unit;
    int32_t uclosed = 0, vclosed = 0, cu = 0, cv = 0;
    double range[4];
    // Closure and collapsed sides are both measured before close_psurface_net moves any points.
    get_psurface_closure_tol(surface, t1, &uclosed, &vclosed, range);
    get_psurface_degenerate_sides(surface, t1, &cu, &cv, range);
    if (uclosed == 1 || vclosed == 1) close_psurface_net(surface, uclosed, vclosed);
    surface->uclosed = static_cast<int16_t>(uclosed);
    surface->vclosed = static_cast<int16_t>(vclosed);
    // 9. Both directions collapsed: looked at again with 0.001 / unit.
    if (cu != 0 && cv != 0) {
        // Cleared before each new measurement so that sides found with the wider tolerance do not
        // remain recorded.
        surface->degenerate_sides = 0;
        get_psurface_degenerate_sides(surface, t2, &cu, &cv, range);
    }
    // 10. Collapsed sides made exact: those still found at 0.001 / unit, or
    // else those that are poles and not short edges.
    if (cu != 0 || cv != 0) {
        surface->degenerate_sides = 0;
        int32_t au = 0, av = 0;
        // The tighter result goes into its own pair, so cu and cv still hold the candidates when
        // nothing is found at t2.
        get_psurface_degenerate_sides(surface, t2, &au, &av, range);
        if (au + av != 0) {
            collapse_psurface_degenerate_sides(surface, au, av);
        } else {
            // The candidates are passed by address and tested again afterwards; if both come back
            // 0, the net is left alone and the corner check below still runs.
            confirm_psurface_degenerate_sides(surface, &cu, &cv);
            if (cu != 0 || cv != 0) collapse_psurface_degenerate_sides(surface, cu, cv);
        }
    }
    // 11. Partially collapsed corners, unless the run repairs them after reading.
    if (cu == 0 && cv == 0 && run_options.pdegen == 0) check_psurface_partial_degeneracy(surface, 0.0001 / unit);
    if (described && get_cat_debug_level() == 19) print_psurface(surface);
    return 0;
}
