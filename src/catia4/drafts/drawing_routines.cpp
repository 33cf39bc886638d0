// Dimension graphic components, draw arrows and draw areas (layouts in
// drawing_routines.h).
//
// Sections: line fonts; graphic components; draw arrows; draw areas and
// their hatch patterns.
#include "catia4/drafts/drawing_routines.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/model_damage.h"
#include "math/vector_math.h"

namespace {

// Turns drawing data into GCO objects: single line or arc components, arrows with a terminator
// symbol, and hatched areas bounded by closed polygons. The arrow and area readers both build
// their lines through dr_cat_dim_grapics, which appends to a list held by the new object. Each
// reader sets its output to null first and hands the object over as its last step, so an error
// return frees the partial object and leaves null. The area reader walks its polygons twice, first
// to check sizes and then to build.
constexpr double kPi = 3.141592653589793;

// ---- Line fonts ----

const char* texture_name(int texture) {
    switch (texture) {
        case 1: return "Solid";
        case 2: return "Dotted";
        case 3: return "Dashed";
        case 4: return "Dot dash";
        case 5: return "Phantom";
        case 6: return "Break";
        default: return "unknown";
    }
}

// ---- Draw arrows ----

const char* arrow_name(int type) {
    // Indexed by type - 11, so the type must already lie in 11 to 22; read_draw_arrow checks that
    // before it calls this. The order has to match the rows in arrow_symbol_kind.
    static const char* const names[] = {"closed arrow",  "filled arrow",   "open arrow 1",  "open arrow 2",
                                        "open arrow",    "clipped arrow",  "closed circle", "clipped circle",
                                        "filled circle", "cross circle",   "X",             "plus"};
    return names[type - 11];
}

// Terminator symbol type and sub-type of an arrow type (11 to 22); the
// sub-type of the X and the plus is left 0.
void arrow_symbol_kind(int arrow_type, int32_t* type, int32_t* sub_type) {
    // Row is type - 11, giving {type, sub-type}: arrow type 16 takes row 5, {1, 4}. Types 13, 14
    // and 15 share {1, 1}, so they cannot be told apart afterwards.
    static const int kinds[12][2] = {{1, 2}, {1, 3}, {1, 1}, {1, 1}, {1, 1}, {1, 4},
                                     {4, 2}, {4, 4}, {4, 3}, {4, 5}, {6, 0}, {7, 0}};
    *type = kinds[arrow_type - 11][0];
    *sub_type = kinds[arrow_type - 11][1];
}

// Cells of file doubles that the arrow reader needs: five doubles and the
// scale mode and anchor words at bytes 40 to 43.
constexpr int32_t kArrowCells = 6;

}  // namespace

int map_line_texture(int texture) {
    switch (texture) {
        case 1: return 1;
        case 2: return 5;
        case 3: return 2;
        case 4: return 7;
        case 5: return 3;
        case 6: return 8;
        // Negating keeps an unmapped texture apart from the positive fonts: 9 gives -9. Texture 0
        // gives 0.
        default: return -texture;
    }
}

// ---- Graphic components ----

int dr_cat_dim_grapics(int type, double width, int colour, int texture, int plot, const double values[6],
                       int32_t* count, dim2_graphic*** list) {
    const int32_t n = *count;
    // A null *list works for the first component, since realloc then allocates. If it fails, the
    // old array is still valid and still belongs to the caller.
    auto** grown = static_cast<dim2_graphic**>(std::realloc(*list, sizeof(dim2_graphic*) * (static_cast<size_t>(n) + 1)));
    if (!grown) {
        log_error("Error: in dr_cat_dim_grapics allocating graphics structure\n");
        return -1;
    }
    *list = grown;
    // The grown array is already stored in *list here, because realloc may have moved it. If this
    // allocation fails, *count stays the same and the spare last slot is not counted. The zero
    // fill also gives a plot other than 1 or 2 an empty geometry.
    auto* g = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
    if (!g) {
        log_error("Error: in dr_cat_dim_grapics allocating new_graphics structure\n");
        return -1;
    }
    g->type = type;
    g->visible = 'y';
    g->colour = colour;
    g->line_font = map_line_texture(texture);
    g->line_density = 0;
    g->line_width = width;
    g->nsymbols = 0;
    g->term_symbols = nullptr;
    if (plot == 1) {
        g->sub_type = 0;
        g->dim_graphics.dim_line.start = {values[0], values[1]};
        g->dim_graphics.dim_line.end = {values[2], values[3]};
    } else if (plot == 2) {
        g->sub_type = 1;
        const double p1[3] = {values[0], values[1], 0.0};
        const double p2[3] = {values[2], values[3], 0.0};
        const double c[3] = {values[4], values[5], 0.0};
        double a1 = 0.0, a2 = 0.0, opposite = 0.0;
        planar_direction_angles(p1, c, &a1, &opposite);
        planar_direction_angles(p2, c, &a2, &opposite);
        // The end angle must exceed the start angle, so an arc crossing the zero direction gains a
        // full turn: start 4.712 and end 1.571 become 4.712 to 7.854. Coinciding end points give a
        // full circle.
        if (a2 - a1 < 1e-5) a2 += 2.0 * kPi;
        double radius = 0.0;
        // Only the first point sets the radius; the second contributes just its angle.
        point_distance(p1, c, &radius);
        g->dim_graphics.dim_arc.origin = {values[4], values[5]};
        g->dim_graphics.dim_arc.radius = radius;
        g->dim_graphics.dim_arc.start_angle = a1;
        g->dim_graphics.dim_arc.end_angle = a2;
    }
    if (get_cat_debug_level() == 10) {
        log_debug("Debug: component thickness is %2.4f\n", width);
        log_debug("Debug: colour code is %i\n", colour);
        log_debug("Debug: component texture is %i %s\n", texture, texture_name(texture));
        log_debug("Debug: plot type is %s\n", plot == 1 ? "linear" : "circular");
        log_debug("Debug: point 1 coordinates are x %8.4f y %8.4f\n", values[0], values[1]);
        log_debug("Debug: point 2 coordinates are x %8.4f y %8.4f\n", values[2], values[3]);
        if (plot == 2) log_debug("Debug: centre coordinates are x %8.4f y %8.4f\n", values[4], values[5]);
    }
    grown[n] = g;
    *count = n + 1;
    return n;
}

// ---- Draw arrows ----

int read_draw_arrow(int32_t, int arrow_type, int32_t plane, double view_scale, double, const XmatCell* data,
                    int32_t cells, int32_t colour, dimension2** object) {
    *object = nullptr;
    // This range check also protects the two tables that are indexed by type - 11.
    if (arrow_type < 11 || arrow_type > 22) return -1;
    if (!data || cells < kArrowCells) {
        log_error("Error: draw arrow data of %d doubles, %d needed\n", data ? cells : 0, kArrowCells);
        return -2;
    }
    // The view scale is a divisor for both the arrow scale and the length, so zero, infinity and
    // NaN are refused before any object exists.
    if (!std::isfinite(view_scale) || view_scale == 0.0) {
        log_error("Error: draw arrow in a view of scale %g\n", view_scale);
        return -2;
    }
    dimension2* d = create_dimension2(0);
    if (!d) return -4;
    d->dim_type = 21;
    d->picture_number = plane;

    double sx = xmat_double(data, 0);
    double sy = xmat_double(data, 1);
    const double a = xmat_double(data, 2);
    double length = xmat_double(data, 3);
    const double s = xmat_double(data, 4) / view_scale;
    // xmat_short counts 16-bit words, so index 20 is byte 40 and index 21 is byte 42.
    const int scale_mode = xmat_short(data, 20);
    const int anchor = xmat_short(data, 21);
    const bool debug = get_cat_debug_level() > 20;
    if (debug) {
        log_debug("Debug: Arrow type %d %s\n", arrow_type, arrow_name(arrow_type));
        log_debug("Debug: Arrow (x,y) %g %g\n", sx, sy);
        log_debug("Debug: Arrow angle %g\n", a);
        log_debug("Debug: Arrow length %g\n", length);
        log_debug("Debug: Arrow scale %g\n", s);
    }
    const double ca = std::cos(a), sa = std::sin(a);
    // The end point comes from the stored length, before any rescaling, because anchor 0 below
    // needs it as the fixed point.
    double ex = sx + length * ca;
    double ey = sy + length * sa;
    // Example with angle 0, start x 0, length 10 and view scale 2: the length becomes 5. Anchor 0
    // keeps the end at 10 and moves the start to 5; another anchor keeps the start at 0 and moves
    // the end to 5.
    if (scale_mode == 0 && std::fabs(view_scale - 1.0) > 1e-6) {
        length /= view_scale;
        if (anchor == 0) {
            sx = ex - length * ca;
            sy = ey - length * sa;
        } else {
            ex = sx + length * ca;
            ey = sy + length * sa;
        }
    }
    const double line[6] = {sx, sy, ex, ey, 0.0, 0.0};
    if (dr_cat_dim_grapics(10, 0.2, colour, 1, 1, line, &d->ngraphics, &d->graphics) < 0) {
        free_dimension2(&d);
        return -3;
    }

    auto* symbol = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
    auto** symbols = static_cast<dim2_term_symbol**>(std::malloc(sizeof(dim2_term_symbol*)));
    // The symbol and its one-entry array are needed together. If either allocation fails, both are
    // released and the arrow is still returned with 0, holding its line but no symbol.
    if (symbol && symbols) {
        const double unit = run_unit_scale();
        arrow_symbol_kind(arrow_type, &symbol->type, &symbol->sub_type);
        symbol->assoc_graphics = 0;
        symbol->location = 1;
        symbol->visible = 'y';
        // s is already divided by the view scale, so the second form cancels that division. With
        // stored scale 2, view scale 4 and unit 1, mode 0 gives factor 0.5 and symbol length 2.5;
        // another mode gives factor 2 and length 10.
        const double factor = scale_mode == 0 ? s / unit : view_scale * s / unit;
        symbol->length = 5.0 * factor;
        symbol->diam = 2.5 * factor;
        // In degrees, pointing back along the line from its end, and not reduced to one turn: a =
        // pi/2 gives 270.
        symbol->angle = 180.0 + a * 180.0 / kPi;
        symbol->symbol_in = 0;
        symbol->colour = colour;
        symbol->int_colour = 0;
        symbol->line_font = 1;
        symbol->line_density = 0;
        symbol->line_width = 0.2;
        symbol->position = {ex, ey};
        symbol->ngraphics = 0;
        symbol->graphics = nullptr;
        symbols[0] = symbol;
        d->term_symbols = symbols;
        d->nsymbols = 1;
    } else {
        std::free(symbol);
        std::free(symbols);
    }
    if (debug) print_dimension2(d);
    *object = d;
    return 0;
}

// ---- Draw areas ----

void draw_area_pattern(int c, int32_t* hatch_type, double* angle, double* offset) {
    *angle = 0.0;
    *offset = 0.0;
    *hatch_type = -1;
    // A negative code gives 45 degree lines with offset 0.
    if (c < 0) {
        *hatch_type = 1;
        *angle = kPi / 4.0;
        return;
    }
    // Code 0 keeps the defaults set above: hatch type -1, angle 0 and offset 0.
    if (c == 0) return;
    if (c <= 40) {
        *hatch_type = 1;
        // Codes 1 to 40 combine two choices: the group of ten sets the direction and the place
        // within it sets the offset. Code 25 gives angle 0 and offset 4; code 40 gives pi/2 and
        // offset 20.
        if (c <= 10) *angle = kPi / 4.0;
        else if (c <= 20) *angle = -kPi / 4.0;
        else if (c <= 30) *angle = 0.0;
        else *angle = kPi / 2.0;
        // A multiple of ten closes its group, so it counts as place 10, not 0.
        const int k = c % 10 == 0 ? 10 : c % 10;
        if (k == 1) *offset = 0.5;
        else if (k <= 7) *offset = k - 1;
        else if (k == 8) *offset = 8.0;
        else if (k == 9) *offset = 10.0;
        else *offset = 20.0;
        return;
    }
    struct Pattern {
        int first, last, type;
        double angle, offset;
    };
    // Ranges include both ends and do not overlap, so the row order does not matter. Code 55 falls
    // in 55 to 56 and gives type 8 with offset 3.493.
    static const Pattern table[] = {
        {41, 41, 2, 0.0, 4.762},     {42, 43, 17, 0.0, 3.175},       {44, 45, 12, 0.0, 6.773},
        {46, 47, 16, 0.0, 15.24},    {48, 49, 14, 0.0, 10.0},        {50, 51, 13, 0.0, 5.0},
        {52, 53, 17, 0.0, 5.588},    {54, 54, 4, 0.0, 8.89},         {55, 56, 8, 0.0, 3.493},
        {57, 57, 11, 0.0, 7.62},     {58, 59, 5, 0.0, 7.62},         {60, 60, 15, kPi / 3.0, 3.3},
        {61, 61, 18, 0.0, 0.0},      {64, 65, 18, 0.0, 0.0},         {62, 62, 7, kPi / 4.0, 1.5},
        {63, 63, 19, kPi / 4.0, 1.5}, {66, 66, 1, kPi / 4.0, 5.0},    {67, 67, 1, 3.0 * kPi / 2.0, 3.0},
        {68, 68, 1, kPi / 4.0, 3.0}, {70, 70, 1, kPi / 4.0, 1.0},    {71, 71, 9, 0.0, 1.0},
        {72, 72, 1, 3.0 * kPi / 2.0, 2.0}, {73, 73, 1, kPi / 4.0, 2.0}, {74, 74, 1, kPi / 4.0, 1.0},
        {75, 75, 1, 3.0 * kPi / 2.0, 1.0}, {76, 76, 1, kPi / 4.0, 3.0}, {77, 77, 1, kPi / 4.0, 1.0},
        {78, 78, 1, kPi / 4.0, 2.0}, {79, 79, 7, kPi / 4.0, 3.0},    {80, 80, 1, kPi / 4.0, 2.0},
    };
    // A code with no row, such as 69 or one above 80, leaves the loop with the defaults, hatch
    // type -1.
    for (const Pattern& p : table) {
        if (c >= p.first && c <= p.last) {
            *hatch_type = p.type;
            *angle = p.angle;
            *offset = p.offset;
            return;
        }
    }
}

int read_draw_area(int32_t, int, int32_t, double, double, const XmatCell* data, int32_t cells, int32_t colour,
                   gco_xhatch** object) {
    *object = nullptr;
    // Null data or a cell count of zero or less becomes 0 bytes, which the next check rejects. The
    // 64-bit size keeps the position sums below from overflowing.
    const int64_t bytes = data && cells > 0 ? static_cast<int64_t>(cells) * 8 : 0;
    // Every count is checked against the data before anything is made: the
    // polygons, their vertices and the pattern word must lie inside it.
    if (bytes < 2) {
        log_error("Error: draw area data of %d doubles holds no polygon count\n", data ? cells : 0);
        return -5;
    }
    const int polygons = xmat_short(data, 0);
    if (polygons < 0) {
        log_error("Error: draw area polygon count %d\n", polygons);
        return -5;
    }
    int64_t position = 32;
    for (int k = 0; k < polygons; ++k) {
        // The count word must lie inside the data before it is read; the vertices it claims are
        // checked next.
        if (position + 2 > bytes) {
            log_error("Error: draw area polygon %d of %d lies past the data's %lld bytes\n", k + 1, polygons,
                      static_cast<long long>(bytes));
            return -5;
        }
        const int n = xmat_short(data, position / 2);
        // Each polygon takes 8 bytes plus 16 per vertex: four vertices at byte 32 take 72 bytes,
        // so the next polygon starts at 104. A polygon without vertices is accepted and takes 8.
        if (n < 0 || position + 8 + 16 * static_cast<int64_t>(n) > bytes) {
            log_error("Error: draw area polygon %d has %d vertices, past the data's %lld bytes\n", k + 1, n,
                      static_cast<long long>(bytes));
            return -5;
        }
        position += 8 + 16 * static_cast<int64_t>(n);
    }
    // position is now just past the last polygon. If that is 104, the code lies at bytes 118 and
    // 119, so 15 cells are needed. With no polygons it lies at byte 46.
    const int64_t pattern_at = position + 14;
    if (pattern_at + 2 > bytes) {
        log_error("Error: draw area pattern code at byte %lld lies past the data's %lld bytes\n",
                  static_cast<long long>(pattern_at), static_cast<long long>(bytes));
        return -5;
    }

    gco_xhatch* x = create_xhatch(0);
    if (!x) return -4;
    if (get_cat_debug_level() == 20) log_debug("Debug: Area %d polygons \n", polygons);
    if (polygons > 0) {
        // Zero-filled because the loop below counts each polygon's lines up from 0.
        x->nbnd_graphics = static_cast<int32_t*>(std::calloc(static_cast<size_t>(polygons), sizeof(int32_t)));
        if (!x->nbnd_graphics) {
            free_xhatch(&x);
            return -4;
        }
        x->nbnds = polygons;
    }
    // This second walk reads without bounds checks, relying on the first one, so both must step
    // through the polygons in the same way.
    position = 32;
    for (int k = 0; k < polygons; ++k) {
        const int n = xmat_short(data, position / 2);
        const int64_t first = position / 8 + 1;   // cell of the first vertex's x
        for (int i = 0; i < n; ++i) {
            const int64_t from = first + 2 * i;
            const int64_t to = i + 1 < n ? from + 2 : first;
            const double line[6] = {xmat_double(data, from), xmat_double(data, from + 1), xmat_double(data, to),
                                    xmat_double(data, to + 1), 0.0, 0.0};
            if (dr_cat_dim_grapics(10, 0.0, colour, 1, 1, line, &x->ngraphics, &x->graphics) < 0) {
                free_xhatch(&x);
                return -4;
            }
            // Counted only after the line is added, so the counts sum to ngraphics. Lines are
            // stored polygon by polygon, and these counts are what divides the shared list into
            // boundaries.
            ++x->nbnd_graphics[k];
        }
        position += 8 + 16 * static_cast<int64_t>(n);
    }
    draw_area_pattern(xmat_short(data, pattern_at / 2), &x->hatch_type, &x->angle, &x->offset);
    *object = x;
    return 0;
}
