// Test-only writer of point and line grids (catia_model_writer_grids.h).
#include "support/catia_model_writer_grids.h"

namespace {

// Both public writers call this builder, which puts the whole grid into one sub-record of type 2;
// they differ in the type byte and in whether subdivision counts follow.
CatiaWriterEntity grid_entity(int type_byte, const CatiaGrid& g, bool points, int view) {
    CatiaWriterEntity e;
    e.type_byte = type_byte;
    e.view = view;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles({g.x, g.y, g.a1, g.a2, g.d1, g.d2});
    if (!g.short_data) {
        for (int k = 0; k < 4; ++k) s.add_int16(g.c[k]);
        if (points) {
            s.add_int16(g.s[0]);
            s.add_int16(g.s[1]);
            // Two zeros fill up the 8-byte word that s1 and s2 begin (4 x 2 bytes).
            s.add_int16(0);
            s.add_int16(0);
        }
    }
    e.subrecords = {s};
    return e;
}

}  // namespace

CatiaWriterEntity catia_point_grid(const CatiaGrid& grid, int view) { return grid_entity(85, grid, true, view); }
CatiaWriterEntity catia_line_grid(const CatiaGrid& grid, int view) { return grid_entity(92, grid, false, view); }
