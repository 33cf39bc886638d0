// Test-only writer of the grids of a drawing: point grids (type 85) and line
// grids (type 92), laid out from the grid record on its own, independent of
// the reader's code.
//
// Sub-record 2, 8-byte words: origin x, y; angles a1, a2 (radians); steps
// d1, d2 (doubles); then four 16-bit counts c1 to c4 (steps towards the
// negative first, negative second, positive first and positive second
// direction); a point grid adds two 16-bit subdivision counts s1, s2.
#ifndef KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_GRIDS_H
#define KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_GRIDS_H

#include "support/catia_model_writer.h"

struct CatiaGrid {
    double x = 0.0, y = 0.0;      // origin
    double a1 = 0.0, a2 = 1.5707963267948966;   // direction angles (radians)
    double d1 = 10.0, d2 = 10.0;  // steps
    int c[4] = {0, 0, 1, 1};      // c1, c2, c3, c4
    int s[2] = {0, 0};            // point grids: s1, s2
    bool short_data = false;      // true: only the six doubles
};
CatiaWriterEntity catia_point_grid(const CatiaGrid& grid, int view = 0);
CatiaWriterEntity catia_line_grid(const CatiaGrid& grid, int view = 0);

#endif
