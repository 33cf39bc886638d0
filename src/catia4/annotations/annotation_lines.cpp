// Dimension, extension and leader lines of an annotation (see
// annotation_lines.h).
//
// Sections: angles; component readers; mask routines; storing a component;
// the lines pass.
#include "catia4/annotations/annotation_lines.h"

#include <algorithm>
#include <cmath>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_reader.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/extension_lines.h"
#include "catia4/annotations/text_mask_box.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/colours.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "geometry/lines_planes.h"
#include "gco/objects/dimension2.h"

namespace {

// The routines with a status argument replace each negative reader code with this one value, so
// the cause of a failure is visible only by calling the reader itself.
constexpr int32_t kFailed = 1994;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
// Applied to x and y separately, not to the distance between the points.
constexpr double kMerge = 1e-4;

bool debug_at(int level) { return get_cat_debug_level() == level; }

double degrees(double radians) { return radians * 180.0 / kPi; }

}  // namespace

// ---- Angles ----

double annot_polar_angle(double dx, double dy) {
    const double len = std::hypot(dx, dy);
    if (len < 1e-5) return 0.0;
    // Rounding can push dx / len just past 1 or -1, where acos gives NaN, so the ratio is clamped
    // first. acos covers only the upper half turn; a negative dy mirrors the result. For (0, -1)
    // acos gives pi / 2 and the result is 3 pi / 2.
    double a = std::acos(std::max(-1.0, std::min(1.0, dx / len)));
    if (dy < 0.0) a = kTwoPi - a;
    return a;
}

// ---- Component readers ----

int read_chained_dim_line_component(int32_t d, int i, int /*kind*/, dim_line_component* c) {
    // The component is filled here before the chain is looked at, so a later failure returns a
    // negative status with *c holding the unjoined component. The offsets 10 and 20 keep the two
    // sources of a status apart.
    int status = read_dim_line_component(d, i, c);
    if (status != 0) return status - 10;
    // Only the main component is shared along a chain; the others are returned as read.
    if (c->kind != KW_DIM_MAIN_COMPONENT) return 0;
    int32_t role = 0;
    status = annot_chain_role(d, &role);
    if (status != 0) return status - 20;
    if (role != 2 && role != 3) return 0;
    const int32_t a = data_pointer_at(d);
    if (a < 1) return -2;
    const int32_t member = find_nth_member_of_type(a, 122, 1);
    if (member < 0) return -3;
    const int32_t md = get_index_data_pointer(member);
    if (md < 1) return -4;
    // Starts as a copy of the component, so the second read begins with the same field values as
    // its own.
    dim_line_component related = *c;
    status = read_dim_line_component(md, i, &related);
    if (status != 0) return status - 10;
    double* p = c->points;
    const double* q = related.points;
    // Joining replaces the shared point by the far point of the related line, so the two become
    // one span. With p from (10, 0) to (20, 0) and q from (10, 0) to (0, 0) the starts coincide
    // and p becomes (0, 0) to (20, 0). If neither pair coincides, p stays as read and the result
    // is still 0.
    if (std::fabs(p[0] - q[0]) <= kMerge && std::fabs(p[1] - q[1]) <= kMerge) {
        p[0] = q[2];
        p[1] = q[3];
    } else if (std::fabs(p[2] - q[2]) <= kMerge && std::fabs(p[3] - q[3]) <= kMerge) {
        p[2] = q[0];
        p[3] = q[1];
    }
    return 0;
}

int read_ext_line_component(int32_t d, int j, int32_t* line_number, double* thickness, int32_t* colour,
                            int32_t* font, int32_t* plot, double points[6]) {
    *plot = 1;
    int32_t type = 0, sub = 0;
    // The type and sub-type are not used further; the call only rejects an annotation whose type
    // can't be read.
    if (get_annotation_type(d, &type, &sub) != 0) return -10;
    double length = 0, extension = 0, threshold = 0, zero = 0, width = 0;
    int32_t c = 0, one = 0;
    // The order of the arguments matters: the reader's angle float arrives in width and serves as
    // the thickness, its 16-bit value as the colour and its constant 1 as the line font.
    const int status = get_extension_line_params(d, j, &length, &extension, &threshold, &zero, &width, &c, &one);
    if (status != 0) return status - 20;
    *thickness = width;
    *colour = c;
    *font = one;
    // Thickness and colour go in by pointer, so they must be set before this call.
    if (read_extension_line(d, j, length, extension, threshold, line_number, points, thickness, colour) != 0)
        return -29;
    return 0;
}

void cygadk(int32_t, int32_t entity, int32_t i, int32_t* type, double* thickness, int32_t* colour, int32_t* font,
            int32_t* plot, double points[6], int32_t* status) {
    *status = 0;
    const int32_t d = entity_data_offset(entity);
    dim_line_component c;
    // The caller's values seed the component, which makes thickness, colour, font, plot and points
    // input as well as output.
    c.thickness = *thickness;
    c.colour = *colour;
    c.texture = *font;
    c.plot_type = *plot;
    for (int k = 0; k < 6; ++k) c.points[k] = points[k];
    // On failure only the status is written; the caller's other arguments keep the values they
    // came with.
    if (d < 0 || read_chained_dim_line_component(d, i, 1, &c) != 0) {
        *status = kFailed;
        return;
    }
    *type = c.kind;
    *thickness = c.thickness;
    *colour = c.colour;
    *font = c.texture;
    *plot = c.plot_type;
    for (int k = 0; k < 6; ++k) points[k] = c.points[k];
}

void get_ext_line_component(int32_t, int32_t entity, int32_t j, int32_t* line_number, double* thickness,
                            int32_t* colour, int32_t* font, int32_t* plot, double points[6], int32_t* status) {
    *status = 0;
    const int32_t d = entity_data_offset(entity);
    // The reader writes straight into the caller's arguments, so unlike cygadk a failure can leave
    // some of them changed.
    if (d < 0 || read_ext_line_component(d, j, line_number, thickness, colour, font, plot, points) != 0)
        *status = kFailed;
}

// ---- Mask routines ----

void cygami(int32_t, int32_t entity, int32_t, int32_t* mask_type, int32_t* points, int32_t* reserved,
            int32_t* status) {
    *mask_type = 0;
    *points = 0;
    *reserved = 0;
    *status = 0;
    const int32_t d = entity_data_offset(entity);
    int32_t count = 0;
    // The mask type stays 0 on each path; the presence of a mask shows only in the number of
    // points.
    if (d < 0 || annot_mask_count(d, &count) != 0) {
        *status = kFailed;
        return;
    }
    *points = count == 1 ? 4 : 0;
}

void cygamg(int32_t model, int32_t entity, int32_t mask, int32_t k, int32_t* found, double values[6],
            int32_t* status) {
    *found = 0;
    *status = 0;
    for (int i = 0; i < 6; ++i) values[i] = 0.0;
    int32_t type = 0, points = 0, reserved = 0;
    cygami(model, entity, mask, &type, &points, &reserved, status);
    // No mask, or an edge number outside 1 to 4, is not a failure: found stays 0 and the status
    // stays 0.
    if (*status != 0 || points != 4 || k < 1 || k > 4) return;
    *found = 1;
    double u[2] = {}, c[8] = {};
    // found is already 1 at this point, so a caller has to test the status before it looks at
    // found.
    if (annot_text_mask_box(entity_data_offset(entity), u, c) != 0) {
        *status = kFailed;
        return;
    }
    // A unit that isn't positive counts as 1, which also avoids a division by zero. With units of
    // 25.4 the margin of 2 mm becomes about 0.079.
    const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
    grow_mask_box(2.0 / unit, u, 0, c);
    // The corners are numbered from 0 here, and the remainder closes the outline: k = 1 gives
    // corners 0 and 1, k = 4 gives corners 3 and 0.
    const int a = k - 1, b = k % 4;
    values[0] = c[2 * a];
    values[1] = c[2 * a + 1];
    values[2] = c[2 * b];
    values[3] = c[2 * b + 1];
}

// ---- Storing a component ----

namespace {

// One graphic and, when it was stored, the symbols on it.
void store_piece(int32_t model, int32_t entity, int32_t kind, int32_t cls, int32_t component, double thickness,
                 int32_t colour, int32_t font, int32_t plot, const double v[6], int32_t n_symbols, bool attach,
                 dimension2* dim, int32_t default_colour) {
    // The index ties the symbols to the graphic just added; a negative one means there is nothing
    // to attach them to.
    const int index = dr_cat_dim_grapics(kind, thickness, colour, font, plot, v, &dim->ngraphics, &dim->graphics);
    if (index >= 0 && attach)
        dr_cat_dim_symbols_v4(model, entity, cls, n_symbols, component, index, dim, default_colour);
}

}  // namespace

// Each crossing carries t, its position along the component: 0 at the start and 1 at the end. For
// a line from (0, 0) to (10, 0) and a mask from x = 4 to x = 6 the crossings have t 0.4 and 0.6,
// and the pieces are (0, 0) to (4, 0) and (10, 0) to (6, 0).
int mask_line_pieces(const double p[6], const double edges[][4], int n_edges, double pieces[2][6], bool* cut) {
    struct Crossing {
        double x, y, t;
    } crossings[4];
    int n = 0;
    for (int k = 0; k < n_edges && k < 4; ++k) {
        const double* e = edges[k];
        const double P1[2] = {p[0], p[1]}, D1[2] = {p[2] - p[0], p[3] - p[1]};
        const double P2[2] = {e[0], e[1]}, D2[2] = {e[2] - e[0], e[3] - e[1]};
        double t1 = 0, t2 = 0, x[2];
        // t2 is the position along the edge, and its limits keep the crossing on the edge itself
        // rather than on its extension. A result other than 1, as for an edge without a single
        // intersection point, adds nothing.
        if (line_intersection_2d(P1, D1, P2, D2, &t1, &t2, x) == 1 && t2 >= 0.0 && t2 <= 1.0)
            crossings[n++] = {x[0], x[1], t1};
    }
    *cut = n == 2;
    if (n != 2) {
        for (int c = 0; c < 6; ++c) pieces[0][c] = p[c];
        return 1;
    }
    // On equal t the second crossing counts as the first.
    const int f = crossings[0].t < crossings[1].t ? 0 : 1;
    const Crossing& first = crossings[f];
    const Crossing& other = crossings[1 - f];
    int count = 0;
    // A component that starts inside the mask has its first crossing at or before the start and
    // loses this piece. One that lies wholly inside loses both, and the count is 0.
    if (first.t > 0.0) {
        const double v[6] = {p[0], p[1], first.x, first.y, 0.0, 0.0};
        for (int c = 0; c < 6; ++c) pieces[count][c] = v[c];
        ++count;
    }
    if (other.t < 1.0) {
        // Written from the component's end inwards, so in both pieces the first point is an
        // original end and the second lies on the mask.
        const double v[6] = {p[2], p[3], other.x, other.y, 0.0, 0.0};
        for (int c = 0; c < 6; ++c) pieces[count][c] = v[c];
        ++count;
    }
    return count;
}

void mask_arc_angles(const double p[6], const double edges[][4], int n_edges, double shift, double* a_s,
                     double* a_e) {
    // The edges form a closed outline, so their first corners cover each corner once. Afterwards
    // a_e is where the piece before the mask ends and a_s where the piece after it starts: an arc
    // from 0 to 180 degrees with corners between 80 and 100 gets a_e = 80 and a_s = 100. Without
    // edges both angles stay as they are.
    for (int k = 0; k < n_edges && k < 4; ++k) {
        const double a_k = annot_polar_angle(edges[k][0] - p[4], edges[k][1] - p[5]);
        *a_e = std::min(*a_e, a_k + shift);
        *a_s = std::max(*a_s, a_k + shift);
    }
}

int dr_cat_dim_store_lines_v4(int32_t model, int32_t entity, int32_t kind, int32_t component, double thickness,
                              int32_t colour, int32_t font, int32_t plot, double p[6], int32_t n_masks,
                              int32_t n_symbols, bool attach, dimension2* dim, int32_t default_colour) {
    // The class passed on to the symbol routine: 1 for a dimension line, 2 for extension and
    // leader lines alike.
    const int32_t cls = kind == 0 ? 1 : 2;
    double a_s = 0.0, a_e = 0.0, shift = 0.0, a_e0 = 0.0;
    if (plot == 2) {
        // An arc without a radius has no angles to cut or draw it by.
        if (std::hypot(p[0] - p[4], p[1] - p[5]) < 1e-5 || std::hypot(p[2] - p[4], p[3] - p[5]) < 1e-5) {
            if (debug_at(4))
                log_error("Error: in dr_cat_dim_store_lines_v4 circular line %d of zero radius\n", component);
            return -1;
        }
        a_s = annot_polar_angle(p[0] - p[4], p[1] - p[5]);
        a_e = annot_polar_angle(p[2] - p[4], p[3] - p[5]);
        // An arc that passes angle 0 is unwrapped so that its end is larger than its start: 350 to
        // 10 degrees becomes 350 to 370. The same shift is later added to the corner angles so
        // that they can be compared with these.
        if (a_s > a_e) {
            shift = kTwoPi;
            a_e += kTwoPi;
        }
        // Keeps the uncut end; comparing it with a_e after the masking tells whether the mask
        // shortened the arc.
        a_e0 = a_e;
    }
    double edges[4][4];
    int n_edges = 0;
    int32_t mask_type = 0;
    if (n_masks > 0) {
        int32_t points = 0, reserved = 0, status = 0;
        cygami(model, entity, 1, &mask_type, &points, &reserved, &status);
        // A failure to read the mask doesn't lose the line: without edges it is stored whole.
        if (status != 0) {
            if (debug_at(4)) log_error("Error: in dr_cat_dim_store_lines_v4 from cygami - %i\n", status);
        } else if (mask_type == 0 && points == 4) {
            for (int k = 1; k <= 4; ++k) {
                int32_t found = 0;
                double e[6];
                cygamg(model, entity, 1, k, &found, e, &status);
                if (status != 0) {
                    if (debug_at(4)) log_error("Error: in dr_cat_dim_store_lines_v4 from cygamg - %i\n", status);
                    break;
                }
                if (found != 1) break;
                for (int c = 0; c < 4; ++c) edges[n_edges][c] = e[c];
                ++n_edges;
            }
        }
    }
    if (plot == 2) mask_arc_angles(p, edges, n_edges, shift, &a_s, &a_e);
    if (debug_at(10)) {
        if (n_masks == 0) log_debug("Debug: no mask present\n");
        else log_debug("Debug: mask is of type %i\n", mask_type);
    }
    if (plot == 1) {
        double pieces[2][6];
        bool cut = false;
        const int n = mask_line_pieces(p, edges, n_edges, pieces, &cut);
        // The pieces of a cut line get their symbols even when the caller asked for none to be
        // attached; an uncut line follows attach.
        for (int k = 0; k < n; ++k)
            store_piece(model, entity, kind, cls, component, thickness, colour, font, plot, pieces[k], n_symbols,
                        cut || attach, dim, default_colour);
    } else if (plot == 2) {
        if (std::fabs(a_e0 - a_e) > 1e-4) {
            // The radius comes from the start point, and both new points at the mask are placed
            // with it.
            const double r = std::hypot(p[0] - p[4], p[1] - p[5]);
            if (a_e > kTwoPi) a_e -= kTwoPi;
            // The first piece needs a new end in p, so the true end is saved here and put back for
            // the second piece. The start is moved only after the first piece has been stored.
            const double end[2] = {p[2], p[3]};
            p[2] = p[4] + r * std::cos(a_e);
            p[3] = p[5] + r * std::sin(a_e);
            store_piece(model, entity, kind, cls, component, thickness, colour, font, plot, p, n_symbols, attach, dim,
                        default_colour);
            p[2] = end[0];
            p[3] = end[1];
            if (a_s > kTwoPi) a_s -= kTwoPi;
            // p is the caller's array: after a cut arc its start holds this point, not the
            // original one.
            p[0] = p[4] + r * std::cos(a_s);
            p[1] = p[5] + r * std::sin(a_s);
            store_piece(model, entity, kind, cls, component, thickness, colour, font, plot, p, n_symbols, attach, dim,
                        default_colour);
        } else {
            store_piece(model, entity, kind, cls, component, thickness, colour, font, plot, p, n_symbols, attach, dim,
                        default_colour);
        }
    } else if (plot == 3) {
        if (debug_at(4)) log_debug("Debug: curvilinear lines not handled\n");
    }
    return 0;
}

// ---- The lines pass ----

int dr_cat_dim_lines_v4(int32_t model, int32_t entity, int32_t lines, int32_t extensions, int32_t symbols,
                        int32_t masks, dimension2* dim, int32_t colour, int32_t type) {
    if (!dim) return 0;
    // These live outside both loops: cygadk takes them as input, so each component starts from
    // what the one before it left, and the first from a thickness of 0.2 and colour 0.
    double p[6] = {};
    double thickness = 0.2;
    int32_t c = 0;
    for (int32_t i = 1; i <= lines; ++i) {
        int32_t kind = 0, font = 1, plot = 1, status = 0;
        cygadk(model, entity, i, &kind, &thickness, &c, &font, &plot, p, &status);
        if (status != 0) {
            if (debug_at(4)) log_error("Error: in dr_cat_dim_lines_v4 from cygadk - %i\n", status);
            // A component that can't be read is skipped and the rest are still stored.
            continue;
        }
        int32_t rgb = c;
        // Colour 0 means no colour of its own and takes the caller's default; another value is an
        // index that is mapped in place.
        if (rgb == 0) rgb = colour;
        else map_colour_index(model, &rgb);
        if (debug_at(10)) log_debug("Debug: Dimension line %d type is %s\n", i, dim_line_component_name(kind));
        const int32_t gkind = (kind == 1 || kind == 2) ? 0 : 2;
        dr_cat_dim_store_lines_v4(model, entity, gkind, i, thickness, rgb, font, plot, p, masks, symbols, type < 9,
                                  dim, colour);
        // Measured from the end towards the start, so a line from (0, 0) to (10, 0) gives 180
        // degrees. Each line read overwrites the value and the last one stays.
        dim->dim_angle = degrees(annot_polar_angle(p[0] - p[2], p[1] - p[3]));
    }
    for (int32_t j = 1; j <= extensions; ++j) {
        int32_t number = j, font = 1, plot = 1, status = 0;
        get_ext_line_component(model, entity, j, &number, &thickness, &c, &font, &plot, p, &status);
        if (status != 0) {
            if (debug_at(4)) log_warn("Warning: reading extension line information %d\n", j);
            continue;
        }
        int32_t rgb = c;
        if (rgb == 0) rgb = colour;
        else map_colour_index(model, &rgb);
        // With the point association option, types 9 to 15 get their extension lines stored as
        // leaders.
        const int32_t gkind = (run_options.pt_assoc && type >= 9 && type <= 15) ? 2 : 1;
        if (debug_at(10)) log_debug("Debug: Extension line component %d line %d\n", j, number);
        dr_cat_dim_store_lines_v4(model, entity, gkind, j, thickness, rgb, font, plot, p, masks, symbols, true, dim,
                                  colour);
        // Only component 1 sets this angle; if it can't be read, proj_angle keeps its earlier
        // value.
        if (j == 1) dim->proj_angle = degrees(annot_polar_angle(p[0] - p[2], p[1] - p[3]));
    }
    return 0;
}
