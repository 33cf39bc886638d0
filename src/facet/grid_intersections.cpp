// Boundary-grid intersections (see the header).
#include "facet/grid_intersections.h"

#include <cmath>

#include "base/message_log.h"

void decode_line_number(int32_t num, int32_t nvvals, int32_t* i, int32_t* j, int32_t* lntype) {
    if (nvvals <= 0 || num < 0) {
        *i = *j = *lntype = -1;
        return;
    }
    *i = num / (3 * nvvals);
    *j = num / 3 - *i * nvvals;
    *lntype = num - 3 * (*j + *i * nvvals);
}

void boundary_loop_bounds(const int32_t* loop_marks, int32_t npoints, int32_t k, int32_t* first, int32_t* last) {
    int32_t f = k;
    while (f > 0 && loop_marks[f] >= 0) --f;
    int32_t l = k + 1;
    while (l < npoints && loop_marks[l] >= 0) ++l;
    *first = f;
    *last = l - 1;
}

void boundary_neighbours(const int32_t* loop_marks, int32_t npoints, int32_t k, int32_t* prev, int32_t* next) {
    int32_t first = 0, last = 0;
    boundary_loop_bounds(loop_marks, npoints, k, &first, &last);
    *prev = k == first ? last : k - 1;
    *next = k == last ? first : k + 1;
}
