// Parameters of the dimension line components of a V4 annotation: the
// overruns past the line's ends, the length and angle of a secondary
// component, the lengths and angles of a leader's one or two segments, how
// the second segment is turned, and the thickness and colour of the lines,
// read from the parameter record (sub-record 161).
//
// Their positions in the record follow from the type, the standard (ANSI or
// other), the text layout counts T, D, F, S, M, U, C, H and the header count
// w1 (h1), in four stages: the chained overrun (H = 1), the secondary
// component or chamfer leader, the leader segments, and the line style with
// the second overrun. D[k], F[k], H[k], B[k] are the k-th double, float,
// 16-bit and byte item. Lengths derived from the value text use the text
// extent along the line: W |cos(theta - lambda)| + Ht |sin(theta - lambda)|
// for the text block W x Ht, line angle lambda and text angle theta.
#ifndef KW_CATIA4_ANNOTATIONS_DIM_LINE_PARAMS_H
#define KW_CATIA4_ANNOTATIONS_DIM_LINE_PARAMS_H

#include <cstdint>
#include <functional>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"

struct dim_line_params {
    double overrun1 = 0.0;   // past the first end; negative shortens the line
    double length1 = 0.0;    // secondary component, or first leader segment
    double length2 = 0.0;    // second leader segment
    double angle1 = 0.0;     // first leader segment (radians)
    double angle2 = 0.0;     // secondary component or second segment (radians)
    int32_t orient2 = 0;     // 1 turned with the line or first segment, 2 from the horizontal, 0 not set
    double overrun2 = 0.0;   // past the other end
    double thickness = 0.0;  // of every component of the annotation
    int32_t colour = 0;
    int32_t texture = 0;     // always 1
    int32_t chain_flag = 0;  // the layout's H
};

// What the stages read, gathered once.
struct DimLineContext {
    AnnotParams p;              // sub-record 161
    DimTextLayout L;
    int32_t type = 0, sub = 0;
    bool ansi = false;
    int32_t n = 0;              // dimension line count (type 6)
    double shift = 0.0;         // text shift L, 0 when it cannot be read
    // Type-4 flag: 0 or 1, or the reader's failure.
    std::function<int(int32_t* flag)> kind4_flag;
    // Text block W x Ht and the line and text angles: 0, the block size's
    // status minus 40 or the angles' minus 50.
    std::function<int(double* W, double* Ht, double* lambda, double* theta)> text_extent;
    // The first dimension value: 0 or the value reader's status.
    std::function<int(double* value)> first_value;
};

// 0; -2 parameter record unreadable; layout status minus 10; type minus 20;
// standard minus 30; line count minus 40; the stages' statuses.
int gather_dim_line_context(int32_t d, DimLineContext* ctx);
// The four stages: 0; -4 a type outside a position table (or H = 1 on a
// type other than 1 and 3); -5 type-4 flag; text block minus 40, angles
// minus 50, value minus 70; KW_ANNOT_BAD_INDEX for an item outside its
// section. Fields already set keep their values.
int dim_line_params_from(const DimLineContext& ctx, int n_sec, int n_lead, dim_line_params* out);
int read_dim_line_params(int32_t d, int n_sec, int n_lead, dim_line_params* out);

#endif
