// Moving dimensions into drawing space (see dimension_moves.h).
#include "catia4/drafts/dimension_moves.h"

#include <cmath>

#include "base/message_log.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/draft_table.h"
#include "catia4/model/model_damage.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"

namespace {

// Carries one dimension entity from the coordinates of its view into those of the drawing sheet,
// changing it in place. The entry point finds the drawing and the view among the lower slots,
// reads the view's placement into a shared working record, then walks every text, line and arc it
// can move. The point, arc, text and angle rules all read that record, so it has to be set before
// any of them runs, and two moves must not overlap.
constexpr double kPi = 3.141592653589793;

// The defaults leave points where they are: scale 1, no turn, no shift.
struct DrawMove {
    double s = 1.0;    // view scale
    double a = 0.0;    // view angle, degrees
    double t0 = 0.0;   // view translation
    double t1 = 0.0;
};
DrawMove move;

bool debug4() { return get_cat_debug_level() == 4; }

void move_char_block(const char* label, int index, Gco_char_block* b) {
    if (b) move_text_to_draw(label, index, &b->origin.x, &b->origin.y, &b->params.base_angle);
}

// The five text arrays share one length, four entries per value, while each array and each entry
// may be null. Lines and arcs have their own counts and may have null entries too.
void move_dimension(gco_dimension* d) {
    // The product is formed in 64 bits so that a large nvals cannot overflow it; a zero or
    // negative nvals gives no passes.
    const int64_t n = d->nvals > 0 ? 4 * static_cast<int64_t>(d->nvals) : 0;
    for (int64_t i = 0; i < n; ++i) {
        const int k = static_cast<int>(i);
        if (d->value_text) move_char_block("value", k, d->value_text[i]);
        if (d->upper_tol_text) move_char_block("upper_tol", k, d->upper_tol_text[i]);
        if (d->lower_tol_text) move_char_block("lower_tol", k, d->lower_tol_text[i]);
        if (d->prefix) move_char_block("prefix", k, d->prefix[i]);
        if (d->suffix) move_char_block("suffix", k, d->suffix[i]);
    }
    for (int i = 0; d->text && i < GCO_DIMENSION_FREE_TEXTS; ++i) move_char_block("", i, d->text[i]);
    // These two angles are in degrees and fold into a half turn, unlike the text and arc angles,
    // which are in radians.
    d->dim_angle = turn_dim_angle(d->dim_angle);
    d->proj_angle = turn_dim_angle(d->proj_angle);
    for (int32_t i = 0; d->dimline && i < d->ndimline; ++i) {
        if (!d->dimline[i]) continue;
        move_xy_to_draw(&d->dimline[i]->start.x, &d->dimline[i]->start.y);
        move_xy_to_draw(&d->dimline[i]->end.x, &d->dimline[i]->end.y);
    }
    for (int32_t i = 0; d->extline && i < d->nextline; ++i) {
        if (!d->extline[i]) continue;
        move_xy_to_draw(&d->extline[i]->start.x, &d->extline[i]->start.y);
        move_xy_to_draw(&d->extline[i]->end.x, &d->extline[i]->end.y);
    }
    for (int32_t i = 0; d->dimarc && i < d->ndimarc; ++i) {
        dimension_arc* c = d->dimarc[i];
        if (c) move_arc_to_draw(&c->origin.x, &c->origin.y, &c->start_angle, &c->end_angle);
    }
}

// Each text block is moved as a whole, then each of its lines, because every line stores an origin
// of its own. The angle is held once, in the block's params, so lines get only the point rule.
void move_dimension2(dimension2* d) {
    for (int32_t i = 0; d->text && i < d->ntext; ++i) {
        Gco_char_block2* t = d->text[i];
        if (!t) continue;
        move_text_to_draw("Dim2", i, &t->origin.x, &t->origin.y, &t->params.base_angle);
        t->orientation_relative_to = 2;
        for (int32_t j = 0; t->stxt && j < t->nstxt; ++j) {
            dim2_text_line* line = t->stxt[j];
            if (!line) continue;
            if (debug4()) log_debug("Debug: %s_text[%d]->origin %f, %f ", "Dim2", i, line->origin.x, line->origin.y);
            move_xy_to_draw(&line->origin.x, &line->origin.y);
            if (debug4()) log_continue("Debug: => %f, %f \n", line->origin.x, line->origin.y);
        }
    }
    d->dim_angle = turn_dim_angle(d->dim_angle);
    d->proj_angle = turn_dim_angle(d->proj_angle);
    for (int32_t i = 0; d->graphics && i < d->ngraphics; ++i) {
        dim2_graphic* g = d->graphics[i];
        if (!g) continue;
        // sub_type decides which member of dim_graphics holds the data, so only that member may be
        // touched.
        switch (g->sub_type) {
            case 0:
                move_xy_to_draw(&g->dim_graphics.dim_line.start.x, &g->dim_graphics.dim_line.start.y);
                move_xy_to_draw(&g->dim_graphics.dim_line.end.x, &g->dim_graphics.dim_line.end.y);
                break;
            case 1:
                move_arc_to_draw(&g->dim_graphics.dim_arc.origin.x, &g->dim_graphics.dim_arc.origin.y,
                                 &g->dim_graphics.dim_arc.start_angle, &g->dim_graphics.dim_arc.end_angle);
                break;
            case 2:
                if (debug4()) log_debug("Debug: Warning conic not moved to drawing\n");
                break;
            case 3:
                if (debug4()) log_debug("Debug: Warning pcurve not moved to drawing\n");
                break;
            default: break;
        }
    }
    for (int32_t i = 0; d->term_symbols && i < d->nsymbols; ++i) {
        dim2_term_symbol* s = d->term_symbols[i];
        if (s) move_xy_to_draw(&s->position.x, &s->position.y);
    }
}

}  // namespace

void set_draw_move(double scale, double angle, double t0, double t1) {
    move.s = scale;
    move.a = angle;
    move.t0 = t0;
    move.t1 = t1;
}

// The shift comes last and is itself neither scaled nor turned. With scale 2, angle 90 and shift
// (10, 5), the point (3, 0) becomes (6, 0), then (0, 6), then (10, 11).
void move_point_to_draw(double x, double y, double out[2]) {
    const double xs = x * move.s, ys = y * move.s;
    if (debug4()) log_debug("Debug: rotate point %f, %f, %f ", xs, ys, 0.0);
    const double a = move.a * kPi / 180.0;
    const double xr = xs * std::cos(a) - ys * std::sin(a);
    const double yr = xs * std::sin(a) + ys * std::cos(a);
    if (debug4()) log_continue("Debug: now  %f,%f,%f\n", xr, yr, 0.0);
    out[0] = xr + move.t0;
    out[1] = yr + move.t1;
}

void move_xy_to_draw(double* x, double* y) {
    double out[2];
    move_point_to_draw(*x, *y, out);
    *x = out[0];
    *y = out[1];
}

// Both angles grow by the same amount, so the sweep of the arc is kept. They are not reduced to
// one turn: 3 pi / 2 turned by 180 degrees becomes 5 pi / 2.
void move_arc_to_draw(double* x, double* y, double* start_angle, double* end_angle) {
    move_xy_to_draw(x, y);
    *start_angle += move.a * kPi / 180.0;
    *end_angle += move.a * kPi / 180.0;
}

void move_text_to_draw(const char* label, int index, double* x, double* y, double* angle) {
    // Logged before the move because the origin is overwritten in place; the later call completes
    // the message with the new position.
    if (debug4()) log_debug("Debug: %s_text[%d]->origin %f, %f ", label, index, *x, *y);
    move_xy_to_draw(x, y);
    double b = *angle + move.a * kPi / 180.0;
    if (b > 2.0 * kPi) b -= 2.0 * kPi;
    // A base angle of pi / 2 in a view turned by 90 degrees gives pi and is stored as 0; a base
    // angle of pi in the same view gives 3 pi / 2 and is stored as pi / 2. The tolerance of 0.01
    // is in radians.
    if (std::fabs(b - kPi) < 0.01) b = 0.0;
    if (std::fabs(b - 1.5 * kPi) < 0.01) b = kPi / 2.0;
    *angle = b;
    if (debug4()) log_continue("Debug: => %f, %f \n", *x, *y);
}

// For example, 170 turned by 30 gives 200 and then 20, 300 turned by 90 gives 390 and then 30, and
// 100 turned by 79.5 gives 179.5 and then 0.
double turn_dim_angle(double angle) {
    double b = angle + move.a;
    if (b > 360.0) b -= 360.0;
    if (b > 180.0) b -= 180.0;
    if (b > 179.0) b = 0.0;
    return b;
}

int move_dim_to_draw(int32_t model, gco_data* slots, int32_t id, int32_t plane) {
    if (!slots || id < 0) return -1;
    // Tested before any lookup, so an entity on such a plane keeps its coordinates, picture number
    // and header.
    if (find_drawing_by_bpln(slots, id, plane)) return 0;
    if (debug4()) log_debug("Debug: in move_dim_to_draw\n");
    int32_t drawing = -1;
    // Stops at the lowest drawing slot, even when several drawings precede the entity.
    for (int32_t s = 0; s < id && drawing < 0; ++s) {
        if (slot_entity_type(slots, s) == GCO_DRAWING) drawing = s;
    }
    const int32_t type = slot_entity_type(slots, id);
    int32_t picture = 0;
    // The casts rely on the type test. Any other type leaves view at -1 and ends in the view error
    // below.
    if (type == GCO_DIMENSION) picture = static_cast<const gco_dimension*>(slots[id].entity)->picture_number;
    if (type == GCO_DIMENSION2) picture = static_cast<const dimension2*>(slots[id].entity)->picture_number;
    int32_t view = -1;
    if (type == GCO_DIMENSION || type == GCO_DIMENSION2) {
        for (int32_t s = 0; s < id && view < 0; ++s) {
            if (slot_entity_type(slots, s) == GCO_VIEW && static_cast<const gco_view*>(slots[s].entity)->number == picture) {
                view = s;
            }
        }
    }
    if (view < 0) {
        log_error("Error: locating dimension view \n");
        return -1;
    }
    // Without a drawing before the entity there is no drawing number to give it.
    if (drawing < 0) {
        log_error("Error: locating dimension drawing \n");
        return -1;
    }
    ViewData v;
    int32_t error = 0;
    girvie(model, slots[view].he_id, &v, &error);
    // Checked before the working values are set, so a failed read leaves the earlier ones in
    // force.
    if (error != 0) {
        log_error("Error: extracting view data for dimension \n");
        return -1;
    }
    set_draw_move(v.scale, v.angle, v.tr[0], v.tr[1]);
    if (debug4()) log_debug("Debug: tr[] = %f,%f ang = %f\n", v.tr[0], v.tr[1], v.angle);
    const int32_t number = static_cast<const gco_drawing*>(slots[drawing].entity)->number;
    if (type == GCO_DIMENSION) {
        auto* d = static_cast<gco_dimension*>(slots[id].entity);
        // The view lookup needed the old picture number, so it may be replaced only now.
        d->picture_number = number;
        move_dimension(d);
    } else {
        auto* d = static_cast<dimension2*>(slots[id].entity);
        d->picture_number = number;
        move_dimension2(d);
    }
    if (debug4()) log_debug("Debug: dim moved to DRAW\n");
    if (slots[id].header) {
        slots[id].header->realm = 'd';
        slots[id].header->realm_id = number;
    }
    return 0;
}
