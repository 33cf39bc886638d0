// Terminator direction and shape (see terminator_shape.h).
#include "catia4/annotations/terminator_shape.h"

#include <cmath>

#include "catia4/annotations/annotation_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_state.h"
#include "catia4/model/record_bytes.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr double kTol = 0.0001;

// Angle of (dx, dy) about the origin, 0 up to 2 pi, from the base angle
// atan(|dy / dx|) brought into its quadrant with the tolerance.
double quadrant_angle(double dx, double dy) {
    // A nearly vertical vector takes pi / 2 directly, which also avoids dividing by a zero dx.
    double beta = std::fabs(dx) < kTol ? kPi / 2.0 : std::atan(std::fabs(dy / dx));
    // (-1, 1) gives 3 pi / 4, (-1, -1) 5 pi / 4 and (1, -1) 7 pi / 4. A vertical vector pointing
    // down skips the first branch and gets 3 pi / 2 from the second.
    if (dx < -kTol) {
        beta = dy < -kTol ? beta + kPi : kPi - beta;
    } else if (dy < -kTol) {
        beta = 2.0 * kPi - beta;
    }
    return beta;
}

}  // namespace

double symbol_angle_on_line(const double P[2], const double Q[2], int reverse) {
    double dx = Q[0] - P[0], dy = Q[1] - P[1];
    if (reverse == 1) {
        dx = -dx;
        dy = -dy;
    }
    double alpha = std::fabs(dx) < kTol ? kPi / 2.0 : std::atan(dy / dx);
    // atan covers only half a turn, so the signs restore the rest: (-1, 1) gives -45 + 180 = 135
    // degrees, and (1, -1) gives -45 + 180 + 180 = 315. The test for a zero alpha turns a vector
    // straight to the left into 180.
    if (alpha < 0.0 || (dx < 0.0 && alpha == 0.0)) alpha += kPi;
    if (dy < 0.0) alpha += kPi;
    return 180.0 * alpha / kPi;
}

double symbol_angle_on_arc(const double P[2], const double Q[2], const double Cc[2], double phi) {
    const double b = quadrant_angle(P[0] - Cc[0], P[1] - Cc[1]);
    const double c = quadrant_angle(Q[0] - Cc[0], Q[1] - Cc[1]);
    double tangent;
    // The plain difference fails to match phi when the arc crosses the zero direction. With P at
    // 350, Q at 10 and phi 20 degrees the difference is 340, so the side is swapped: 350 - 90 =
    // 260, and the half turn below makes it 80, which leads towards Q.
    if (std::fabs(std::fabs(b - c) - phi) > kTol) {
        tangent = b > c ? b - kPi / 2.0 : b + kPi / 2.0;
    } else {
        tangent = b > c ? b + kPi / 2.0 : b - kPi / 2.0;
    }
    tangent = tangent < kPi ? tangent + kPi : tangent - kPi;
    return tangent * 180.0 / kPi;
}

void terminator_code_shape(int32_t* code, int32_t standard, int32_t* graphics, float* vertex_angle) {
    const bool ansi = standard == 2;
    const float pointed = static_cast<float>(ansi ? kPi / 10.0 : kPi / 6.0);
    const int32_t c = *code;
    // Tested first because its angle ignores the standard, unlike that of code 1, which it
    // becomes.
    if (c > 13) {
        *code = 1;
        *graphics = 2;
        *vertex_angle = static_cast<float>(kPi / 6.0);
    } else if (c == 1 || c == 12 || c == 13) {
        *graphics = 2;
        *vertex_angle = pointed;
    } else if (c >= 2 && c <= 4) {
        *graphics = 3;
        *vertex_angle = pointed;
    } else if (c == 5) {
        *graphics = 1;
        *vertex_angle = static_cast<float>(kPi / 4.0);
    } else if (c >= 6 && c <= 8) {
        *graphics = 1;
        *vertex_angle = 0.0f;
    } else if (c >= 9 && c <= 11) {
        *graphics = 3;
        *vertex_angle = 0.0f;
    } else {
        *graphics = 0;
        *vertex_angle = 0.0f;
    }
}

int terminator_shape(int32_t d, int32_t* code, int32_t* graphics, float* vertex_angle) {
    *code = -1;
    *graphics = 0;
    *vertex_angle = 0.0f;
    if (d < 0) return -2;
    int32_t a = data_pointer_at(d);
    if (a <= 0) return -2;
    if (get_entity_type_at(a) != -123) return -7;
    // A ring of link entities that never reaches an annotation ends with a
    // status instead of walking on.
    int32_t owner = 0;
    const int status = walk_to_chain_head(a, KW_TERMINATOR_LINK_RING, &owner);
    if (status != 0) return status;
    RecordBytes r;
    if (!read_annot_record(owner, 167, &r)) return -6;
    int shaped = 0, byte29 = 0, byte31 = 0;
    if (!r.u8(30, &shaped) || !r.u8(29, &byte29) || !r.u8(31, &byte31)) return -6;
    // The defaults set at the start already say that no shape is prescribed.
    if (shaped != 2) return 0;
    int32_t c = byte29;
    if (c == 0 && byte31 == 128) c = 1;
    int32_t standard = 0;
    // The standard comes from the chained annotation at d, not from the owner, and is read only
    // once a shape is prescribed.
    if (get_dim_standard(d, &standard) != 0) return -8;
    terminator_code_shape(&c, standard, graphics, vertex_angle);
    *code = c;
    return 0;
}
