// Surface fixes: PK_SURF_find_self_int, PK_SURF_fix_self_int,
// PK_SURF_self_ints_f, PK_SURF_find_degens, PK_SURF_fix_degens,
// PK_SURF_degens_f. The least behaviour is described in pk.h: no
// self-intersections; degeneracies are repeated control lines of a
// B-spline surface, and their fix drops the repeats.
#include <Geom_BSplineSurface.hxx>

#include <algorithm>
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
int order_of(const BSplineNet& net, bool along_u) { return (along_u ? net.degree_u : net.degree_v) + 1; }

// The pairs of coinciding neighbouring lines in one direction (the first of
// each pair, from 0), when the direction has a line to spare.
std::vector<int> repeated_lines(const BSplineNet& net, bool along_u) {
    std::vector<int> pairs;
    const int n = count_of(net, along_u);
    if (n <= order_of(net, along_u)) return pairs;
    for (int i = 0; i + 1 < n; ++i)
        if (net.lines_coincide(along_u, i, i + 1, kCoincident)) pairs.push_back(i);
    return pairs;
}

// Drops the second line of each coinciding pair while the direction keeps
// more lines than its order, each with the inner knot in the middle of its
// span; whether any was dropped.
bool drop_repeats(BSplineNet& net, bool along_u) {
    bool dropped = false;
    for (int i = 0; i + 1 < count_of(net, along_u) && count_of(net, along_u) > order_of(net, along_u);) {
        if (!net.lines_coincide(along_u, i, i + 1, kCoincident)) {
            ++i;
            continue;
        }
        const int j = i + 1, n = count_of(net, along_u), order = order_of(net, along_u);
        net.drop_line(along_u, j, std::min(std::max(j + order / 2, order), n - 1));
        dropped = true;
    }
    return dropped;
}

// The B-spline surface of a surface entity, or null for another kind; a
// code when the tag names no live surface.
int bspline_of(int tag, const SurfaceData** data, Handle(Geom_BSplineSurface)* bspline) {
    if (int code = find_surface(tag, data)) return code;
    *bspline = Handle(Geom_BSplineSurface)::DownCast((*data)->surface);
    return KI_no_errors;
}

int check_version(const int* version) {
    if (!version) return KI_null_argument;
    return *version == 1 ? KI_no_errors : KI_bad_token;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::pk_call;

extern "C" PK_ERROR_code_t PK_SURF_find_self_int(PK_SURF_t surf, const PK_SURF_find_o_t* options,
                                                 PK_SURF_self_ints_t* results) {
    return pk_call("PK_SURF_find_self_int", [&]() -> int {
        if (!options || !results) return KI_null_argument;
        if (int code = pk_layer::check_version(&options->o_t_version)) return code;
        const pk_layer::SurfaceData* data = nullptr;
        if (int code = pk_layer::find_surface(surf, &data)) return code;
        results->n_self_ints = 0;
        results->self_ints = nullptr;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_fix_self_int(PK_SURF_t surf, const PK_SURF_self_ints_t* found,
                                                const PK_SURF_fix_self_int_o_t* options,
                                                PK_SURF_fix_self_int_r_t* results) {
    return pk_call("PK_SURF_fix_self_int", [&]() -> int {
        if (!found || !options || !results) return KI_null_argument;
        if (int code = pk_layer::check_version(&options->o_t_version)) return code;
        const pk_layer::SurfaceData* data = nullptr;
        if (int code = pk_layer::find_surface(surf, &data)) return code;
        results->n_surfs = 0;
        results->surfs = nullptr;
        results->status = KI_self_ints_fixed;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_self_ints_f(PK_SURF_self_ints_t* results) {
    return pk_call("PK_SURF_self_ints_f", [&]() -> int {
        if (!results) return KI_null_argument;
        if (int code = pk_layer::release_block(results->self_ints)) return code;
        results->n_self_ints = 0;
        results->self_ints = nullptr;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_find_degens(PK_SURF_t surf, const PK_SURF_find_o_t* options,
                                               PK_SURF_degens_t* results) {
    return pk_call("PK_SURF_find_degens", [&]() -> int {
        if (!options || !results) return KI_null_argument;
        if (int code = pk_layer::check_version(&options->o_t_version)) return code;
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

extern "C" PK_ERROR_code_t PK_SURF_fix_degens(PK_SURF_t surf, const PK_SURF_degens_t* found,
                                              const PK_SURF_fix_degens_o_t* options, PK_SURF_fix_degens_r_t* results) {
    return pk_call("PK_SURF_fix_degens", [&]() -> int {
        if (!found || !options || !results) return KI_null_argument;
        if (int code = pk_layer::check_version(&options->o_t_version)) return code;
        const pk_layer::SurfaceData* data = nullptr;
        Handle(Geom_BSplineSurface) bspline;
        if (int code = pk_layer::bspline_of(surf, &data, &bspline)) return code;
        if (bspline.IsNull()) {
            results->surface = surf;
            return KI_no_errors;
        }
        pk_layer::BSplineNet net = pk_layer::net_of(*bspline);
        const bool along_u = pk_layer::drop_repeats(net, true);
        const bool along_v = pk_layer::drop_repeats(net, false);
        if (!along_u && !along_v) {
            results->surface = surf;
            return KI_no_errors;
        }
        pk_layer::SurfaceData fixed = *data;
        fixed.surface = net.surface();
        int tag = 0;
        if (int code = pk_layer::session().add(std::move(fixed), &tag)) return code;
        results->surface = tag;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_SURF_degens_f(PK_SURF_degens_t* results) {
    return pk_call("PK_SURF_degens_f", [&]() -> int {
        if (!results) return KI_null_argument;
        if (int code = pk_layer::release_block(results->degens)) return code;
        results->n_degens = 0;
        results->degens = nullptr;
        return KI_no_errors;
    });
}
