// Surface fixes: PK_SURF_find_self_int, PK_SURF_fix_self_int,
// PK_SURF_self_ints_f, PK_SURF_find_degens, PK_SURF_fix_degens,
// PK_SURF_degens_f. The least behaviour is described in pk.h: no
// self-intersections; degeneracies are repeated control lines of a
// B-spline surface, and their fix moves the repeats apart within the
// tolerance.
#include <Geom_BSplineSurface.hxx>

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/pk/pk_bspline.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

namespace {

// Control points closer than this coincide, millimetres (1e-8 m).
constexpr double kCoincident = 1e-5;

int count_of(const BSplineNet& net, bool along_u) { return along_u ? net.nu : net.nv; }

gp_Pnt point_of(const BSplineNet& net, bool along_u, int line, int k) {
    return along_u ? net.point(line, k) : net.point(k, line);
}

void move_point(BSplineNet& net, bool along_u, int line, int k, const gp_Pnt& to) {
    const int i = along_u ? line : k, j = along_u ? k : line;
    net.set(i, j, to, net.weight(i, j));
}

// The pairs of coinciding neighbouring lines in one direction (the first of
// each pair, from 0).
std::vector<int> repeated_lines(const BSplineNet& net, bool along_u) {
    std::vector<int> pairs;
    for (int i = 0; i + 1 < count_of(net, along_u); ++i)
        if (net.lines_coincide(along_u, i, i + 1, kCoincident)) pairs.push_back(i);
    return pairs;
}

// Moves the lines of the run a .. b (coinciding lines, b > a) apart: the
// lines after a towards line b + 1 or, at the end of the net, the lines
// before b towards line a - 1, the last moved by `distance` (or half the
// way to that line, when it is nearer) and the others in equal steps.
// False when there is no line to move towards, or it lies on the run.
bool separate_run(BSplineNet& net, bool along_u, int a, int b, double distance) {
    const int n = count_of(net, along_u), across = count_of(net, !along_u), r = b - a;
    const bool forward = b + 1 < n;
    if (!forward && a == 0) return false;
    const int target = forward ? b + 1 : a - 1, kept = forward ? a : b;
    for (int k = 0; k < across; ++k) {
        const gp_Pnt from = point_of(net, along_u, kept, k);
        const gp_Vec towards(from, point_of(net, along_u, target, k));
        const double length = towards.Magnitude();
        if (!(length > kCoincident)) return false;
        const double step = std::min(distance, length / 2) / length;
        for (int m = 1; m <= r; ++m)
            move_point(net, along_u, forward ? a + m : b - m, k, from.Translated(towards * (step * m / r)));
    }
    return true;
}

// Moves every run of coinciding lines apart; false when one cannot be.
bool separate_repeats(BSplineNet& net, bool along_u, double distance) {
    const int n = count_of(net, along_u);
    for (int a = 0; a + 1 < n;) {
        int b = a;
        while (b + 1 < n && net.lines_coincide(along_u, b, b + 1, kCoincident)) ++b;
        if (b > a && !separate_run(net, along_u, a, b, distance)) return false;
        a = b + 1;
    }
    return true;
}

// The B-spline surface of a surface entity, or null for another kind; a
// code when the tag names no live surface.
int bspline_of(int tag, const SurfaceData** data, Handle(Geom_BSplineSurface)* bspline) {
    if (int code = find_surface(tag, data)) return code;
    *bspline = Handle(Geom_BSplineSurface)::DownCast((*data)->surface);
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::pk_call;

extern "C" PK_ERROR_code_t PK_SURF_find_self_int(PK_SURF_t surf, const PK_SURF_find_self_int_o_t* options,
                                                 PK_SURF_self_ints_r_t* results) {
    return pk_call("PK_SURF_find_self_int", [&]() -> int {
        if (!options || !results) return KI_null_argument;
        const pk_layer::SurfaceData* data = nullptr;
        if (int code = pk_layer::find_surface(surf, &data)) return code;
        results->n_self_ints = 0;
        results->self_ints = nullptr;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_fix_self_int(PK_SURF_t surf, const PK_SURF_self_ints_r_t* found,
                                                const PK_SURF_fix_self_int_o_t* options,
                                                PK_SURF_fix_self_int_r_t* results) {
    return pk_call("PK_SURF_fix_self_int", [&]() -> int {
        if (!found || !options || !results) return KI_null_argument;
        const pk_layer::SurfaceData* data = nullptr;
        if (int code = pk_layer::find_surface(surf, &data)) return code;
        results->n_surfs = 0;
        results->surfs = nullptr;
        results->status = 0;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_self_ints_f(PK_SURF_self_ints_r_t* results) {
    return pk_call("PK_SURF_self_ints_f", [&]() -> int {
        if (!results) return KI_null_argument;
        return pk_layer::release_found(&results->n_self_ints, &results->self_ints);
    });
}

extern "C" PK_ERROR_code_t PK_SURF_find_degens(PK_SURF_t surf, const PK_SURF_find_degens_o_t* options,
                                               PK_SURF_degens_r_t* results) {
    return pk_call("PK_SURF_find_degens", [&]() -> int {
        if (!options || !results) return KI_null_argument;
        const pk_layer::SurfaceData* data = nullptr;
        Handle(Geom_BSplineSurface) bspline;
        if (int code = pk_layer::bspline_of(surf, &data, &bspline)) return code;
        std::vector<PK_SURF_degen_t> found;
        if (!bspline.IsNull()) {
            const pk_layer::BSplineNet net = pk_layer::net_of(*bspline);
            for (int direction = 1; direction <= 2; ++direction)
                for (int i : pk_layer::repeated_lines(net, direction == 1)) found.push_back({direction, i + 1});
        }
        PK_SURF_degen_t* records = nullptr;
        if (!found.empty()) {
            records = static_cast<PK_SURF_degen_t*>(pk_layer::allocate_block(found.size() * sizeof(PK_SURF_degen_t)));
            std::copy(found.begin(), found.end(), records);
        }
        results->n_degens = static_cast<int>(found.size());
        results->degens = records;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_fix_degens(PK_SURF_t surf, const PK_SURF_degens_r_t* found,
                                              const PK_SURF_fix_degens_o_t* options, PK_SURF_fix_degens_r_t* results) {
    return pk_call("PK_SURF_fix_degens", [&]() -> int {
        if (!found || !options || !results) return KI_null_argument;
        const pk_layer::SurfaceData* data = nullptr;
        Handle(Geom_BSplineSurface) bspline;
        if (int code = pk_layer::bspline_of(surf, &data, &bspline)) return code;
        if (bspline.IsNull()) {
            results->surface = surf;
            return KI_no_errors;
        }
        if (!(options->tolerance > 0.0) || !std::isfinite(options->tolerance)) return KI_bad_value;
        pk_layer::BSplineNet net = pk_layer::net_of(*bspline);
        if (pk_layer::repeated_lines(net, true).empty() && pk_layer::repeated_lines(net, false).empty()) {
            results->surface = surf;
            return KI_no_errors;
        }
        // Each control point moves by at most a quarter of the tolerance in
        // each direction, half of it in all, and so does every point of the
        // surface (a convex combination of the control points).
        const double distance = options->tolerance * pk_layer::kMillimetresPerMetre / 4;
        if (!pk_layer::separate_repeats(net, true, distance) || !pk_layer::separate_repeats(net, false, distance) ||
            !pk_layer::repeated_lines(net, true).empty() || !pk_layer::repeated_lines(net, false).empty())
            return KI_fix_failed;
        pk_layer::SurfaceData fixed = *data;
        fixed.surface = net.surface();
        int tag = 0;
        if (int code = pk_layer::session().add(std::move(fixed), &tag)) return code;
        results->surface = tag;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_degens_f(PK_SURF_degens_r_t* results) {
    return pk_call("PK_SURF_degens_f", [&]() -> int {
        if (!results) return KI_null_argument;
        return pk_layer::release_found(&results->n_degens, &results->degens);
    });
}
