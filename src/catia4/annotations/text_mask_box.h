// The text mask of a V4 annotation: the quadrilateral around its whole text
// block, aligned with the text direction, that an ANSI dimension line is
// interrupted by. It is rebuilt from the laid-out text elements (the
// dimension text engine) by the stacking rules of the engine: inline pieces
// widen a block, stacked pieces raise it, tolerance stacks and two-level
// pairs are added at its end, and a second block (the dual value) lies
// below the first.
//
// Element kinds relied on: 1 value; 2, 4 upper and 3, 5 lower tolerances;
// 7 before, 8 after, 9 above, 10 below, 11 inline, 15 prefix and 16 suffix
// (with the prefix gap); 101, 201 further row elements, 117, 217 their
// widened forms; 401 to 405 and 501 to 505 the upper and lower parts of
// two-level values and tolerances. Direction u = (cos a, sin a) of the
// first element's angle a (pi 3.141592654), v = (-u_y, u_x).
#ifndef KW_CATIA4_ANNOTATIONS_TEXT_MASK_BOX_H
#define KW_CATIA4_ANNOTATIONS_TEXT_MASK_BOX_H

#include <cstddef>
#include <cstdint>
#include <vector>

// One laid-out text element as the box sees it.
struct MaskTextElement {
    int32_t kind = 0;
    int32_t block = 0;              // 0 the value, 1 the dual value
    double width = 0.0, height = 0.0;
    double centre[2] = {};
    double angle = 0.0;             // degrees
    double thickness = 0.0;         // line style the engine gives it
    int32_t colour = 0;
};

// Every text element of the annotation at d: 0; the count's status minus
// 20; the engine's status minus 30 (the elements before it are kept).
int annot_mask_text_elements(int32_t d, std::vector<MaskTextElement>* elements);

// The accumulation of one block of elements (shared with the score lines).
struct MaskBlock {
    bool first = true;              // not started yet
    double UR[2] = {}, LL[2] = {};  // upper-right and lower-left corners
    double W = 0.0, H = 0.0, H0 = 0.0;   // width, height, greatest inline height
    double S24w = 0.0, S24h = 0.0, S35w = 0.0, S35h = 0.0;   // tolerance stack
    double Pw = 0.0, Ph = 0.0, Qw = 0.0, Qh = 0.0;            // two-level pair
};
// Adds element i of `e` to block `b`: kind 1 (and 101, 201 when
// `dual_starts`) or a 401/501 pair starts it. *i401 is the last kind 401
// element seen (-1 none); g the prefix and suffix gap.
void mask_block_add(MaskBlock* b, const std::vector<MaskTextElement>& e, size_t i, int* i401, double g,
                    const double u[2], bool dual_starts);
// The tolerance-stack and two-level-pair steps that end a block.
void mask_block_finish(MaskBlock* b, const double u[2]);
// u of an angle in degrees (pi 3.141592654).
void mask_direction(double angle, double u[2]);

// The box of a list of elements with gap g: direction u and the corners
// top-left, top-right, bottom-right, bottom-left. Without elements u is
// zero and every corner the origin.
void text_mask_box_of(const std::vector<MaskTextElement>& e, double g, double u[2], double corners[8]);

// The box of the annotation at d. 0; count failure r - 20, text engine
// failure r - 30, text parameters -39. The corners are zeroed first, the
// direction written only on success.
int annot_text_mask_box(int32_t d, double u[2], double corners[8]);

// Moves each corner outward by m along u and v: mode 1 for corners in the
// order top-left, bottom-left, bottom-right, top-right, any other mode for
// top-left, top-right, bottom-right, bottom-left. Always 0.
int grow_mask_box(double m, const double u[2], int mode, double corners[8]);

#endif
