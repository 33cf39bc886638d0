// Surface fixes: PK_SURF_find_self_int, PK_SURF_fix_self_int,
// PK_SURF_self_ints_f, PK_SURF_find_degens, PK_SURF_fix_degens,
// PK_SURF_degens_f. The behaviour is described in pk.h: self-intersections
// are found (surface_cuts_itself) but not repaired; degeneracies are repeated control lines of a
// B-spline surface, and their fix moves the repeats apart within the
// tolerance.
#include <Bnd_Box.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <gp_Torus.hxx>

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/pk/pk_bspline.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_occt.h"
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

// The length of a curve between two parameters, by 16 chords.
double chord_length(const Handle(Geom_Curve)& curve, double t0, double t1) {
    double length = 0.0;
    gp_Pnt last = curve->Value(t0);
    for (int k = 1; k <= 16; ++k) {
        const gp_Pnt next = curve->Value(t0 + (t1 - t0) * k / 16.0);
        length += last.Distance(next);
        last = next;
    }
    return length;
}

}  // namespace

// Such a patch is p + u a + v b + u v c (the same polynomial past its
// knots): when a, b and c are independent, the coordinates of a point in
// that frame give back its (u, v), so no two parameters meet; when they are
// not, the patch is flat. Either way it cannot cut itself along a line,
// over any (u, v) box. (Patches flat but for the rounding of their poles,
// which the planarity test at a tenth of a nanometre does not take as flat,
// made Open CASCADE's intersection of the cells run for seconds, coplanar
// cell against coplanar cell.)
bool bilinear_patch(const Handle(Geom_Surface)& surface) {
    if (surface.IsNull()) return false;
    const GeomAdaptor_Surface adaptor(surface);
    if (adaptor.GetType() != GeomAbs_BSplineSurface && adaptor.GetType() != GeomAbs_BezierSurface) return false;
    return adaptor.UDegree() == 1 && adaptor.VDegree() == 1 && adaptor.NbUPoles() == 2 && adaptor.NbVPoles() == 2 &&
           !adaptor.IsURational() && !adaptor.IsVRational();
}

bool surface_cuts_itself(const Handle(Geom_Surface)& surface, double u0, double u1, double v0, double v1,
                         gp_Pnt* where, int* intersections) {
    if (intersections) *intersections = 0;
    if (surface.IsNull() || !(u1 > u0) || !(v1 > v0)) return false;
    const GeomAdaptor_Surface adaptor(surface);
    switch (adaptor.GetType()) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
        return false;
    case GeomAbs_Torus: {
        const gp_Torus torus = adaptor.Torus();
        if (torus.MajorRadius() > torus.MinorRadius()) return false;
        *where = torus.Location();
        return true;
    }
    case GeomAbs_BezierSurface:
    case GeomAbs_BSplineSurface:
        if (bilinear_patch(surface)) return false;
        break;
    default:
        break;
    }
    // A flat surface cannot cut itself along a line. (Open CASCADE's
    // planarity test fails on a surface whose normal vanishes where it
    // looks: such a surface is not known to be flat, and its cells decide.)
    bool flat = false;
    try {
        flat = GeomLib_IsPlanarSurface(surface, 1e-7).IsPlanar();
    } catch (const Standard_Failure&) {
    }
    if (flat) return false;
    constexpr int n = 8;
    const double du = (u1 - u0) / n, dv = (v1 - v0) / n;
    // Neighbours across a seam where the box spans a closed direction.
    const bool round_u = surface->IsUPeriodic() && u1 - u0 >= surface->UPeriod() - 1e-9;
    const bool round_v = surface->IsVPeriodic() && v1 - v0 >= surface->VPeriod() - 1e-9;
    std::vector<Bnd_Box> boxes(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            Bnd_Box& box = boxes[i * n + j];
            gp_Pnt samples[5][5];
            for (int a = 0; a <= 4; ++a)
                for (int b = 0; b <= 4; ++b) {
                    samples[a][b] = surface->Value(u0 + du * (i + a / 4.0), v0 + dv * (j + b / 4.0));
                    box.Add(samples[a][b]);
                }
            // The samples miss the bulges between them: the box grows by
            // twice the farthest a sample lies from the midpoint of its two
            // neighbours.
            double bulge = 0.0;
            for (int a = 1; a < 4; ++a)
                for (int b = 0; b <= 4; ++b) {
                    const gp_XYZ mid_u = 0.5 * (samples[a - 1][b].XYZ() + samples[a + 1][b].XYZ());
                    const gp_XYZ mid_v = 0.5 * (samples[b][a - 1].XYZ() + samples[b][a + 1].XYZ());
                    bulge = std::max({bulge, (samples[a][b].XYZ() - mid_u).Modulus(), (samples[b][a].XYZ() - mid_v).Modulus()});
                }
            box.Enlarge(2.0 * bulge + 1e-4);
        }
    auto apart = [n](int a, int b, bool round) {
        const int d = std::abs(a - b);
        return d > 1 && !(round && d == n - 1);
    };
    for (int p = 0; p < n * n; ++p) {
        for (int q = p + 1; q < n * n; ++q) {
            const int ip = p / n, jp = p % n, iq = q / n, jq = q % n;
            if (!apart(ip, iq, round_u) && !apart(jp, jq, round_v)) continue;
            if (boxes[p].IsOut(boxes[q])) continue;
            Handle(Geom_RectangularTrimmedSurface) first = new Geom_RectangularTrimmedSurface(
                surface, u0 + du * ip, u0 + du * (ip + 1), v0 + dv * jp, v0 + dv * (jp + 1));
            Handle(Geom_RectangularTrimmedSurface) second = new Geom_RectangularTrimmedSurface(
                surface, u0 + du * iq, u0 + du * (iq + 1), v0 + dv * jq, v0 + dv * (jq + 1));
            if (intersections) ++*intersections;
            GeomAPI_IntSS intersection(first, second, 1e-6);
            if (!intersection.IsDone()) continue;
            for (int k = 1; k <= intersection.NbLines(); ++k) {
                const Handle(Geom_Curve) line = intersection.Line(k);
                const double t0 = line->FirstParameter(), t1 = line->LastParameter();
                if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1)) continue;
                if (chord_length(line, t0, t1) <= 1e-3) continue;
                *where = line->Value(0.5 * (t0 + t1));
                return true;
            }
        }
    }
    return false;
}

}  // namespace pk_layer

using pk_layer::pk_call;

extern "C" PK_ERROR_code_t PK_SURF_find_self_int(PK_SURF_t surf, const PK_SURF_find_self_int_o_t* options,
                                                 PK_SURF_self_ints_r_t* results) {
    return pk_call("PK_SURF_find_self_int", [&]() -> int {
        if (!options || !results) return KI_null_argument;
        const pk_layer::SurfaceData* data = nullptr;
        if (int code = pk_layer::find_surface(surf, &data)) return code;
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        if (!data->surface.IsNull()) data->surface->Bounds(u0, u1, v0, v1);
        gp_Pnt where;
        const bool bounded = !Precision::IsInfinite(u0) && !Precision::IsInfinite(u1) &&
                             !Precision::IsInfinite(v0) && !Precision::IsInfinite(v1);
        const bool cuts = bounded && pk_layer::surface_cuts_itself(data->surface, u0, u1, v0, v1, &where);
        if (int code = pk_layer::stop_requested()) return code;
        PK_SURF_self_int_t* found = nullptr;
        if (cuts) {
            found = static_cast<PK_SURF_self_int_t*>(pk_layer::allocate_block(sizeof(PK_SURF_self_int_t)));
            found->position[0] = where.X() / pk_layer::kMillimetresPerMetre;
            found->position[1] = where.Y() / pk_layer::kMillimetresPerMetre;
            found->position[2] = where.Z() / pk_layer::kMillimetresPerMetre;
        }
        results->n_self_ints = cuts ? 1 : 0;
        results->self_ints = found;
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
        // The layer has no repair for a surface that cuts itself.
        if (found->n_self_ints > 0) return KI_fix_failed;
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
