// Dimension text angle and attachment (rules in dim_text_angle.h).
#include "catia4/annotations/dim_text_angle.h"

#include <cmath>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/extension_lines.h"

namespace {
constexpr double kPi = 3.141592654;
// One bound for three quantities: a sine, a coordinate difference and an angle in radians.
constexpr double kTolerance = 0.0001;
}  // namespace

double inclined_attach_distance(int32_t type, int32_t sub, double distance, double inclination) {
    if (type != 5 || sub != 6 || inclination == 0.0) return distance;
    const double sine = std::sin(inclination);
    // Lines (nearly) parallel to the dimension line never reach it.
    if (!(std::fabs(sine) >= kTolerance)) return distance;
    // The sign of the sine carries over, so a negative inclination turns a positive distance
    // negative. A distance of 10 at pi/6 gives 20.
    return distance / sine;
}

// Picks between two readers: the chain reader unless a chain member's text field says otherwise,
// then the free one. Each step's failure has its own band of ten, so a cycle status of -9 from the
// chain reader arrives as -49.
int get_dim_attach_points(int32_t d, int merge, int32_t* point_kind, double points[6]) {
    int32_t type = 0, sub = 0;
    int status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 10;
    int32_t owner = 0;
    // Types other than 1 and 3, and members with no chain role, keep this 1 and so take the chain
    // reader.
    int attach = 1;
    if (type == 1 || type == 3) {
        status = annot_chain_role(d, &owner);
        if (status != 0) return status - 20;
        if (owner != 0) {
            int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
            attach = annot_text_fields(d, &f1, &f2, &f3, &f4) == 0 ? f1 : 1;
        }
    }
    if (attach == 1 || attach == 3) {
        int32_t n = 0;
        status = annot_line_info(d, &n);
        if (status != 0) return status - 30;
        status = annot_attach_point(d, n, merge, point_kind, points);
        return status != 0 ? status - 40 : 0;
    }
    // Reached only by types 1 and 3 with a nonzero chain role. The extension line count serves as
    // the default component, that is, the last one.
    int32_t k = 0;
    status = annot_extension_line_count(d, &k);
    if (status != 0) return status - 50;
    RecordBytes r;
    int f = 2;
    // The assignment restores 2 when the record or its byte cannot be read, whatever the failed
    // read left in f.
    if (!read_annot_record(d, 163, &r) || !r.u8(1, &f)) f = 2;
    // Role 4 takes component 1 when f is 2, while other roles take it when there are two lines and
    // f is 1. With k = 2 and f = 1, role 4 therefore gets component 2 and the others component 1.
    if (owner == 4) {
        if (f == 2) k = 1;
    } else if (k == 2 && f == 1) {
        k = 1;
    }
    status = annot_free_attach_point(d, k, point_kind, points);
    return status != 0 ? status - 60 : 0;
}

int dim_line_angle(int point_kind, const double p[6], double* angle) {
    double dx = 0.0, dy = 0.0;
    if (point_kind == 2) {
        const double c = std::hypot(p[2] - p[0], p[3] - p[1]);
        const double r = std::hypot(p[0] - p[4], p[1] - p[5]);
        // A zero radius or a chord longer than the diameter has no tangent.
        if (!(r > 0.0) || !(c / (2.0 * r) <= 1.0)) return KW_DIM_ANGLE_DEGENERATE;
        // Half the angle swept by the chord. Turning the first radius by it gives the radius
        // through the middle of the arc, and (ty, -tx) is the tangent there. Centre (0, 0) with
        // ends (1, 0) and (0, 1) gives a = 45 degrees and a direction of 315 degrees.
        const double a = std::asin(c / (2.0 * r));
        const double vx = p[0] - p[4], vy = p[1] - p[5];
        const double tx = vx * std::cos(a) - vy * std::sin(a), ty = vx * std::sin(a) + vy * std::cos(a);
        dx = ty;
        dy = -tx;
    } else {
        dx = p[2] - p[0];
        dy = p[3] - p[1];
        const double ex = p[0] - p[2], ey = p[1] - p[3];
        // Swaps the direction so that the line runs to the right, or upwards when vertical; the
        // order of the two ends then does not matter. Ends (10, 0) and (0, 0) give angle 0, not
        // pi.
        if (ex > kTolerance || (std::fabs(ex) < kTolerance && ey > kTolerance)) {
            dx = -dx;
            dy = -dy;
        }
    }
    double a = std::atan2(dy, dx);
    // Must come before the wrap, or an angle just below 0 would become nearly a full turn.
    if (std::fabs(a) < kTolerance) a = 0.0;
    if (a < 0.0) a += 2.0 * kPi;
    if (a >= 2.0 * kPi) a -= 2.0 * kPi;
    *angle = a;
    return 0;
}

double dim_text_angle_by_mode(int mode, int reference, double orientation_angle, double line_angle) {
    // Only reference 3 turns the text with the line. The sum is not wrapped, so a result may
    // exceed 2 pi.
    const double e = reference == 3 ? line_angle : 0.0;
    switch (mode) {
        case 1:
        case 3: return e;
        case 2:
        case 4: return kPi / 2.0 + e;
        case 5: return orientation_angle + e;
        default: return 0.0;
    }
}

int get_dim_text_angle(int32_t d, double* line_angle, double* text_angle) {
    *text_angle = 0.0;
    int32_t mode = 0, reference = 0;
    double orientation = 0.0;
    int status = get_dim_text_orientation(d, &mode, &reference, &orientation);
    if (status != 0) return status - 10;
    int32_t kind = 0;
    double points[6] = {};
    status = get_dim_attach_points(d, 0, &kind, points);
    if (status != 0) return status - 20;
    // The degenerate status passes through without an offset, and the text angle stays 0 as set on
    // entry.
    status = dim_line_angle(kind, points, line_angle);
    if (status != 0) return status;
    *text_angle = dim_text_angle_by_mode(mode, reference, orientation, *line_angle);
    return 0;
}

int annot_free_attach_point(int32_t d, int component, int32_t* point_kind, double* points) {
    int32_t type = 0, sub = 0;
    int status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 10;
    double distance = 0.0, overrun = 0.0, gap = 0.0, inclination = 0.0, width = 0.0;
    int32_t colour = 0, one = 0;
    status = get_extension_line_params(d, component, &distance, &overrun, &gap, &inclination, &width, &colour, &one);
    if (status != 0) return status - 20;
    // The correction has to precede the building of the line, since the end points follow from the
    // distance.
    distance = inclined_attach_distance(type, sub, distance, inclination);
    int32_t line_number = 0;
    double thickness = width;
    status = read_extension_line(d, component, distance, overrun, gap, &line_number, points, &thickness, &colour);
    // The builder's own status is dropped for a fixed -30. The point kind is set only on success.
    if (status != 0) return -30;
    *point_kind = 1;
    return 0;
}
