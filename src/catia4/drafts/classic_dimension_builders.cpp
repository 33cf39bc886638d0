// Classic dimensions into dimension2 entities (classic_dimension_builders.h).
//
// Sections: shared steps of the builders (presets, values and tolerances,
// tables, precision, symbol walk, terminators); the ANSI geometry of the
// three kinds; the distance, angle and radius builders; the reader.
#include "catia4/drafts/classic_dimension_builders.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/annotation_parents.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/drawings_views.h"
#include "geometry/lines_planes.h"

namespace {

// Turns one classic dimension record into a dimension2 entity and files it in the next free slot
// of a block. read_cat_dimension picks the distance, angle or radius builder, then adds a header
// and takes the slot on success, or frees the entity on failure. The builders share one order:
// counts, datums, values, tolerances, tables, precision, symbol walk, texts, graphics. Later steps
// use counts that earlier ones left in the entity, and in the ANSI case the geometry functions
// rewrite the text and line tables before texts and lines are made from them. Tables and walk are
// lent through WorkLease.
constexpr double kPi = 3.141592653589793;

// True at level 4 exactly, so a higher debug level does not switch these traces on.
bool debug4() { return get_cat_debug_level() == 4; }

// The result is used as a divisor for line widths and for match tolerances, so a zero or negative
// run scale is replaced by 1. With a scale of 25.4, a width of 0.1 / unit() comes to about 0.0039.
double unit() {
    const double u = run_unit_scale();
    return u > 0.0 ? u : 1.0;
}

// ---- Shared steps ----

// The counts of cirdig that the builders use.
struct DimCounts {
    // itolm[0] carries the tolerance mode in its low 4 bits. ityp selects the builder: 1 distance,
    // 4 angle, 5 radius or diameter. ier starts at 0 and is tested straight after cirdig.
    int32_t ityp = 0, nbval = 0, nbtxt = 0, nbpar = 0, nbwit = 0, iwitns = 0, itolm[2] = {0, 0}, ier = 0;
};

// The six tables with the sizes cirdgl gave.
struct DimTables {
    // The nb fields count entries, the len fields give cells. The walks need both: lentxt bounds
    // the text walk, nbsmb limits the stored terminator points and nbldl is the number of
    // dimension lines.
    int32_t nbwit = 0, nbldl = 0, nbcdl = 0, nbvdl = 0, nbsmb = 0, nbtxt = 0;
    int32_t lenwit = 0, lenldl = 0, lencdl = 0, lenvdl = 0, lensmb = 0, lentxt = 0;
    DimTable wit, ldl, cdl, vdl, smb, txt;
};

// cirdgl, the tables (tbldl with ldl_factor times its length) and cirdgv:
// 0, or -1 after the error message.
int fill_tables(int32_t model, int32_t jdim, int ldl_factor, DimTables* t) {
    // Runs in two stages, because the tables can be allocated only once cirdgl has given their
    // lengths, and cirdgv then fills them. On -1 the counts may already be set while the tables
    // are not filled, so a builder must stop there.
    int32_t ier = 0;
    cirdgl(model, jdim, &t->nbwit, &t->nbldl, &t->nbcdl, &t->nbvdl, &t->nbsmb, &t->nbtxt, &t->lenwit, &t->lenldl,
           &t->lencdl, &t->lenvdl, &t->lensmb, &t->lentxt, &ier);
    if (debug4()) {
        log_debug("Debug: cirdgl - nbwit %d nbldl %d nbcdl %d nbvdl %d nbsmb %d nbtxt %d lenwit %d lenldl %d lencdl %d "
                  "lenvdl %d lensmb %d lentxt %d \n",
                  t->nbwit, t->nbldl, t->nbcdl, t->nbvdl, t->nbsmb, t->nbtxt, t->lenwit, t->lenldl, t->lencdl,
                  t->lenvdl, t->lensmb, t->lentxt);
    }
    if (ier != 0) {
        log_error("Error: reading annotation data\n");
        return -1;
    }
    // cirdgl's lengths are bounded by the record that it sized them from;
    // a negative one is refused rather than allocated.
    const int32_t lens[6] = {t->lenwit, t->lenldl, t->lencdl, t->lenvdl, t->lensmb, t->lentxt};
    // The upper limit is 16777216 cells per table. It is tested before the line table's length is
    // multiplied by ldl_factor, and that product is formed in 64 bits, so it cannot overflow.
    for (int32_t n : lens) {
        if (n < 0 || n > (1 << 24)) {
            log_error("Error: in malloc for annotation data tables\n");
            return -1;
        }
    }
    // The line table may be made longer than cirdgl asked for. radius_dim_geometry uses the spare
    // cells to append the second half of a line that it splits around the text, so the ANSI radius
    // builder passes a factor of 2.
    if (!t->wit.reset(t->lenwit) || !t->ldl.reset(static_cast<int64_t>(t->lenldl) * ldl_factor) ||
        !t->cdl.reset(t->lencdl) || !t->vdl.reset(t->lenvdl) || !t->smb.reset(t->lensmb) || !t->txt.reset(t->lentxt)) {
        log_error("Error: in malloc for annotation data tables\n");
        return -1;
    }
    cirdgv(model, jdim, t->wit, t->ldl, t->cdl, t->vdl, t->smb, t->txt, &ier);
    if (debug4()) {
        double f[6] = {};
        t->wit.real(0, &f[0]);
        t->ldl.real(0, &f[1]);
        t->cdl.real(0, &f[2]);
        t->vdl.real(0, &f[3]);
        t->smb.real(0, &f[4]);
        t->txt.real(0, &f[5]);
        log_debug("Debug: cirdgv - tbwit %f tbldl %f tbcdl %f tbvdl %f tbsmb %f tbtxt %f \n", f[0], f[1], f[2], f[3],
                  f[4], f[5]);
    }
    if (ier != 0) {
        log_error("Error: reading annotation tables\n");
        return -1;
    }
    return 0;
}

// The tables and the symbol walk of the builder at work, kept from one
// dimension to the next so that their capacity is reused. A builder never
// runs inside another; should one ever do, it gets buffers of its own.
struct BuilderWork {
    // One table set and one walk belong together: the walk is filled from the smb table of the
    // same dimension. busy is true while a lease holds the shared instance.
    DimTables tables;
    DimSymbolWalk walk;
    bool busy = false;
};

// Scoped loan of the work buffers. A builder takes it on its stack and keeps references from
// tables() and walk(), so those references must not outlive the lease. Since the destructor gives
// the buffers back, the early returns after a failing fill_tables need no clean-up of their own.
class WorkLease {
public:
    WorkLease() {
        static BuilderWork shared;
        // The first lease claims the static set. A lease taken while that one is alive finds busy
        // set and allocates a private set, which own_ deletes with the lease, so an inner builder
        // cannot overwrite the tables of the outer one.
        if (!shared.busy) {
            shared.busy = true;
            work_ = &shared;
        } else {
            own_.reset(new BuilderWork);
            work_ = own_.get();
        }
        // The walk starts from its presets, keeping its points' capacity.
        std::vector<double> points = std::move(work_->walk.points);
        // clear() empties the vector but leaves its capacity. The vector is moved out before the
        // walk is reset and moved back after, because assigning a new DimSymbolWalk would replace
        // the buffer that is meant to be reused.
        points.clear();
        work_->walk = DimSymbolWalk{};
        work_->walk.points = std::move(points);
        // The counts start at 0 as a new table set's do (the trace prints
        // them even when cirdgl fails).
        DimTables& t = work_->tables;
        // The table contents are not touched here. fill_tables resets every table before cirdgv
        // fills it.
        t.nbwit = t.nbldl = t.nbcdl = t.nbvdl = t.nbsmb = t.nbtxt = 0;
        t.lenwit = t.lenldl = t.lencdl = t.lenvdl = t.lensmb = t.lentxt = 0;
    }
    ~WorkLease() {
        // own_ is set only for a private set. Such a lease must not clear the flag, since the
        // shared set is still held by the outer lease.
        if (!own_) work_->busy = false;
    }
    // Copying is ruled out because two leases on the shared set would each clear busy, and the
    // first to go would release buffers the other still uses.
    WorkLease(const WorkLease&) = delete;
    WorkLease& operator=(const WorkLease&) = delete;
    DimTables& tables() { return work_->tables; }
    DimSymbolWalk& walk() { return work_->walk; }

private:
    BuilderWork* work_ = nullptr;
    std::unique_ptr<BuilderWork> own_;
};

// Allocates n doubles (0 for none); false without memory.
bool alloc_doubles(double** out, int32_t n) {
    *out = nullptr;
    // No values is a valid case and not a memory failure: the pointer stays null and the result is
    // true. The loops over nvals then run zero times and do not touch it.
    if (n <= 0) return true;
    *out = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
    return *out != nullptr;
}

// Values from cirdiv, tolerance arrays all 0: false without memory (counts 0).
bool read_values(int32_t model, int32_t jdim, dimension2* dim, const char* trace) {
    // Needs nvals from start_builder. The three arrays get the same length, so an index below
    // nvals is valid in all of them. calloc leaves them at 0, which is what a value or tolerance
    // keeps when its own read fails.
    if (dim->nvals < 0) dim->nvals = 0;
    if (!alloc_doubles(&dim->value, dim->nvals) || !alloc_doubles(&dim->lower_tol_value, dim->nvals) ||
        !alloc_doubles(&dim->upper_tol_value, dim->nvals)) {
        std::free(dim->value);
        std::free(dim->lower_tol_value);
        std::free(dim->upper_tol_value);
        // The builder returns -1 after this and read_cat_dimension frees the entity. Null pointers
        // and a zero count keep that later release from touching the arrays freed here.
        dim->value = dim->lower_tol_value = dim->upper_tol_value = nullptr;
        dim->nvals = 0;
        log_error("Error: in malloc for annotation values\n");
        return false;
    }
    for (int32_t i = 0; i < dim->nvals; ++i) {
        int32_t ier = 0;
        double v = 0.0;
        // cirdiv numbers the values from 1, the array from 0, hence i + 1. A failing value does
        // not stop the loop and stays at 0.
        cirdiv(model, jdim, i + 1, &v, &ier);
        if (ier == 0) dim->value[i] = v;
        // The caller supplies the format string, which must take three integers and then a double,
        // in this order.
        if (debug4() && trace) log_debug(trace, jdim, i, i, dim->value[i]);
    }
    return true;
}

// Tolerances shown by the low 4 bits of the mode: type and values from cirdit.
void read_tolerances(int32_t model, int32_t jdim, const int32_t itolm[2], dimension2* dim, int kind) {
    // Must run after read_values, which allocates the two tolerance arrays. kind only chooses the
    // wording of the trace: the callers pass 1, 4 or 5 for distance, angle and radius.
    dim2_value_format* f = dim->appearance->first_value;
    // Only the low 4 bits count: a mode of 18 gives 18 & 15 = 2 and so tolerance type 4, while 16
    // gives 0 and leaves tolerance_show at the 'n' set by start_builder. Modes 3 to 15 show the
    // tolerance without setting tolerance_type.
    const int32_t bits = itolm[0] & 15;
    if (bits == 0) return;
    f->tolerance_show = 'y';
    if (bits == 1) f->tolerance_type = 5;
    if (bits == 2) f->tolerance_type = 4;
    for (int32_t i = 0; i < dim->nvals; ++i) {
        int32_t ier = 0;
        double lower = 0.0, upper = 0.0;
        cirdit(model, jdim, i + 1, &lower, &upper, &ier);
        if (ier == 0) {
            dim->lower_tol_value[i] = lower;
            dim->upper_tol_value[i] = upper;
        }
        if (!debug4()) continue;
        if (kind == 1) {
            log_debug("Debug: cirdit - jent %d i %d dim->lower_tol_value[%d] %f dim->upper_tol_value[%d] %f\n", jdim,
                      i, i, dim->lower_tol_value[i], i, dim->upper_tol_value[i]);
        } else if (kind == 4) {
            log_debug("Debug: cirdit - jent %d i %d tolmin[%d] %f tolmax[%d] %f\n", jdim, i, i,
                      dim->lower_tol_value[i], i, dim->upper_tol_value[i]);
        } else {
            log_debug("Debug: cirdit - jent %d i %d mintol[%d] %f maxtol[%d] %f\n", jdim, i, i,
                      dim->lower_tol_value[i], i, dim->upper_tol_value[i]);
        }
    }
}

// The datums of the first pass: every parent whose CATIA id has a GCO
// entity among the first `next` slots, typed by `type_of`.
template <typename TypeOf>
void find_datums(int32_t model, int32_t jdim, int32_t plane, int32_t next, const gco_data* slots, dimension2* dim,
                 TypeOf type_of, const char* trace) {
    // On entry ndatum is the number of parents that start_builder took from cirdig; on return it
    // is the number of datums found. It is zeroed at once, so the early returns leave an empty
    // list with a null array.
    const int32_t parents = dim->ndatum;
    dim->ndatum = 0;
    dim->datum = nullptr;
    if (parents <= 0) return;
    std::vector<dim2_datum*> found;
    for (int32_t n = 1; n <= parents; ++n) {
        int32_t jpar = 0, ier = 0;
        cirdie(model, jdim, n, &jpar, &ier);
        if (ier != 0) continue;
        int32_t at = -1;
        // Only slots filled before this dimension are searched, so a parent has to be in the block
        // already to be found. The first slot with the id and a header wins; a slot without a
        // header does not count.
        for (int32_t id = 0; id < next && slots; ++id) {
            if (slots[id].he_id == jpar && slots[id].header) {
                at = id;
                break;
            }
        }
        if (at < 0) {
            log_warn("Warning: Dimension datum CATIA id %d not accessable in GCO\n", jpar);
            continue;
        }
        auto* d = static_cast<dim2_datum*>(std::calloc(1, sizeof(dim2_datum)));
        if (!d) continue;
        d->he_id = jpar;
        d->picture = plane;
        d->type = type_of(slot_entity_type(slots, at));
        d->dim_point = 0;
        found.push_back(d);
        if (debug4()) log_debug(trace, static_cast<int>(found.size()), jpar);
    }
    if (found.empty()) return;
    // The pointer array is sized from the datums really found, not from the parent count. If it
    // cannot be allocated, the datums are freed and ndatum stays 0, so the count and the array
    // still agree.
    dim->datum = static_cast<dim2_datum**>(std::malloc(sizeof(dim2_datum*) * found.size()));
    if (!dim->datum) {
        for (dim2_datum* d : found) std::free(d);
        return;
    }
    for (size_t k = 0; k < found.size(); ++k) dim->datum[k] = found[k];
    dim->ndatum = static_cast<int32_t>(found.size());
}

// The second datum pass of a distance: check_datum_dim_catia keeps or drops each.
void check_datums(int32_t model, int32_t jdim, int32_t plane, int32_t next, const gco_data* slots, dimension2* dim) {
    // Compacts the array in place. kept never exceeds k, so a write cannot overtake an entry still
    // to be read. If the second of three datums is dropped, the third moves to index 1 and ndatum
    // becomes 2.
    int32_t kept = 0;
    for (int32_t k = 0; k < dim->ndatum; ++k) {
        dim2_datum* d = dim->datum[k];
        if (debug4()) log_debug("Debug: get datum info for datum %i\n", k);
        // A result of -1 means drop; any other result is stored as the datum's dim_point. The id
        // is read from d before d may be freed.
        const int r = check_datum_dim_catia(model, jdim, next, slots, d->he_id, plane, dim);
        if (r == -1) {
            std::free(d);
            continue;
        }
        if (debug4()) log_debug("Debug: set datum info for datum %i\n", k);
        d->picture = plane;
        d->type = 2;
        d->dim_point = r;
        if (debug4()) log_debug("Debug: he_id %d pict %d 2 dim_pt %d\n", d->he_id, d->picture, d->dim_point);
        dim->datum[kept++] = d;
    }
    dim->ndatum = kept;
    // An empty list is stored as a null pointer with count 0, the same state find_datums leaves
    // when it finds nothing. free(nullptr) is harmless if the list was empty from the start.
    if (kept == 0) {
        std::free(dim->datum);
        dim->datum = nullptr;
    }
}

// The view angle (radians) of an ANSI dimension in view space: the
// draw_angle of the view at the slot named by the plane number.
double ansi_view_angle(int32_t plane, char realm, int32_t next, const gco_data* slots) {
    // The plane number doubles as a slot index, so it is accepted only from 1 to next - 1. The
    // slot must also hold a view with an entity before the cast. In the other cases the angle is 0
    // and the ANSI geometry works in an unturned frame.
    if (realm != 'v' || plane < 1 || plane >= next || !slots) return 0.0;
    if (slot_entity_type(slots, plane) != GCO_VIEW || !slots[plane].entity) return 0.0;
    return static_cast<const gco_view*>(slots[plane].entity)->draw_angle;
}

// A terminator symbol with the builders' shared fields; null without memory.
dim2_term_symbol* make_symbol(const DimSymbolWalk& walk, int32_t location, double angle, int32_t symbol_in,
                              int32_t colour, double x, double y) {
    // Shape and size come from the walk, place and direction from the caller. calloc zeroes the
    // fields not set here.
    auto* s = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
    if (!s) return nullptr;
    s->type = walk.type;
    s->sub_type = walk.sub_type;
    s->assoc_graphics = -1;
    s->location = location;
    s->visible = 'y';
    // The length is doubled and the width is not: a walk with length 3 and width 2 gives length 6
    // and diam 2.
    s->length = 2.0 * walk.length;
    s->diam = walk.width;
    s->angle = angle;
    s->symbol_in = symbol_in;
    s->colour = colour;
    s->int_colour = 0;
    s->line_font = 1;
    s->line_density = 0;
    s->line_width = 0.2;
    s->position.x = x;
    s->position.y = y;
    s->ngraphics = 0;
    s->graphics = nullptr;
    return s;
}

// A graphic component through (x1, y1) to (x2, y2), or an arc about (cx, cy).
int32_t add_graphic(dimension2* dim, int type, double width, int32_t colour, int plot, double x1, double y1,
                    double x2, double y2, double cx = 0.0, double cy = 0.0) {
    // Packs start, end and centre into the six values dr_cat_dim_grapics expects. The callers pass
    // type 0 for dimension lines and 1 for witness and radius lines, and plot 1 for straight lines
    // or 2 for arcs, where the centre matters. The result is the index that terminator symbols are
    // attached to; callers treat a negative one as no graphic.
    const double v[6] = {x1, y1, x2, y2, cx, cy};
    return dr_cat_dim_grapics(type, width, colour, 1, plot, v, &dim->ngraphics, &dim->graphics);
}

// Witness line i of tbwit: cells 5i + 2 to 5i + 5.
bool witness_line(const DimTable& wit, int32_t i, double v[4]) {
    for (int k = 0; k < 4; ++k) {
        if (!wit.real(5 * static_cast<int64_t>(i) + 2 + k, &v[k])) return false;
    }
    return true;
}

// The witness count: the first integer of cell 0, bounded by the table.
int32_t witness_count(const DimTable& wit) {
    int32_t n = 0, len = 0;
    if (!wit.ints(0, &n, &len)) return 0;
    if (n < 0) return 0;
    // Line i ends at cell 5i + 5, so a table of 11 cells has room for (11 - 1) / 5 = 2 lines. An
    // entity count above that is cut to the room.
    const int64_t room = (wit.size() - 1) / 5;
    return n > room ? static_cast<int32_t>(room) : n;
}

// The lines are drawn with the table's own coordinates. view_angle serves only the logged end
// points, which the radius builder asks for with trace_ends.
void add_witness_lines(dimension2* dim, const DimTable& wit, int32_t colour, double width, double view_angle,
                       bool trace_ends) {
    const int32_t n = witness_count(wit);
    for (int32_t i = 0; i < n; ++i) {
        double v[4];
        if (!witness_line(wit, i, v)) break;
        add_graphic(dim, 1, width, colour, 1, v[0], v[1], v[2], v[3]);
        if (trace_ends) {
            const double c = std::cos(view_angle), s = std::sin(view_angle);
            // The same rotation as turn(): at 90 degrees the end point (1, 0) is logged as (0, 1).
            log_info("X%fY%f\n", v[2] * c - v[3] * s, v[3] * c + v[2] * s);
        }
    }
}

// The entries of the text table of kind 1 to 7, each with what the ANSI
// geometry needs.
struct TextEntry {
    // h is kept so that the geometry can write the new origin and angle back into the same cells.
    // The entry with h equal to 1 is the first of the table and serves as the reference of the
    // whole text.
    int64_t h = 0;           // header cell
    double x = 0, y = 0;     // origin
    double height = 0, width = 0, angle = 0, spacing = 0;
    int32_t n = 0;           // characters
};

// The table is a chain of records: a header cell with kind and cell count, then the data, the
// first header being at cell 1. A record of 12 cells at cell 1 puts the next header at 13.
std::vector<TextEntry> text_entries(const DimTable& txt, int32_t length) {
    std::vector<TextEntry> out;
    const int64_t end = length < txt.size() ? length : txt.size();
    for (int64_t h = 1; h < end;) {
        int32_t kind = 0, cells = 0;
        txt.ints(h, &kind, &cells);
        // A count below 1 would keep h in place and loop for ever, and a record that runs past the
        // table is not to be read, so both end the walk.
        if (cells < 1 || h + cells > txt.size()) break;
        // The last cell read is h + 9, hence at least 10 cells. Records of other kinds are stepped
        // over with their own length.
        if (kind >= 1 && kind <= 7 && cells >= 10) {
            TextEntry e;
            e.h = h;
            int32_t unused = 0;
            txt.real(h + 1, &e.x);
            txt.real(h + 2, &e.y);
            txt.real(h + 3, &e.height);
            txt.real(h + 4, &e.width);
            txt.real(h + 5, &e.angle);
            txt.real(h + 7, &e.spacing);
            txt.ints(h + 9, &e.n, &unused);
            // A negative character count would make the text width negative and shrink the box.
            if (e.n < 0) e.n = 0;
            out.push_back(e);
        }
        h += cells;
    }
    return out;
}

// Rotates by +b, from view coordinates into the turned frame in which the ANSI text lies
// horizontally. At 90 degrees (1, 0) becomes (0, 1). x and y are passed by value, so out may be
// the array they came from.
void turn(double b, double x, double y, double out[2]) {
    out[0] = x * std::cos(b) - y * std::sin(b);
    out[1] = y * std::cos(b) + x * std::sin(b);
}
// The exact inverse of turn with the same b: at 90 degrees (0, 1) goes back to (1, 0). Results
// must pass through it before they are stored, since the tables and graphics hold view
// coordinates.
void turn_back(double b, double x, double y, double out[2]) {
    out[0] = x * std::cos(b) + y * std::sin(b);
    out[1] = y * std::cos(b) - x * std::sin(b);
}

// Lays every entry horizontally in the turned frame about `centre` (turned
// frame), keeping its offset from `from` (turned frame) along its own
// direction and normal; its angle becomes -b in degrees.
void lay_texts_horizontally(DimTable& txt, const std::vector<TextEntry>& entries, double b, const double from[2],
                            const double centre[2], bool trace, double total) {
    for (const TextEntry& e : entries) {
        // The entry's direction as seen in the turned frame: its own angle in degrees plus the
        // turn b in radians.
        const double th = e.angle * kPi / 180.0 + b;
        double o[2];
        turn(b, e.x, e.y, o);
        const double dx = o[0] - from[0], dy = o[1] - from[1];
        // Splits the offset into a part along the text and a part across it, then reuses both as
        // plain x and y. With b 0 and a text at 90 degrees, an origin 4 above `from` has along 4
        // and across 0 and lands 4 to the right of centre, so several entries keep their mutual
        // layout.
        const double along = dx * std::cos(th) + dy * std::sin(th);
        const double across = -dx * std::sin(th) + dy * std::cos(th);
        double back[2];
        turn_back(b, centre[0] + along, centre[1] + across, back);
        txt.put_real(e.h + 1, back[0]);
        txt.put_real(e.h + 2, back[1]);
        // An angle of -b in view coordinates becomes 0 once the view is turned by b, so the text
        // reads horizontally.
        txt.put_real(e.h + 5, -b * 180.0 / kPi);
        if (trace) {
            log_debug("INS LINE : X%fY%f,X%f,Y%f,X%f\n", back[0], back[1], back[0] + total, back[1] + e.height,
                      back[0]);
        }
    }
}

// Sets the first value's precisions from preci and itprec (distance and radius).
void set_precision(dim2_value_format* f, const double preci[2], int32_t itprec) {
    // 0 and 4 ask for decimals, 1 to 3 set a letter for degrees, minutes or seconds. Other codes
    // leave the format as it was.
    if (itprec == 0 || itprec == 4) {
        f->linear_precision = f->toler_precision = dim_linear_precision(preci[0]);
    } else if (itprec == 1) {
        f->angular_precision = 'd';
    } else if (itprec == 2) {
        f->angular_precision = 'm';
    } else if (itprec == 3) {
        f->angular_precision = 's';
    }
}

// The common start of the three builders: presets, cirdig, cirdis. False
// when cirdig itself fails (the builder then has nothing to build from).
bool start_builder(int32_t model, int32_t jdim, dimension2* dim, DimCounts* c, int32_t* istand, double preci[2],
                   int32_t* itprec, int32_t units[2]) {
    // Presets come first, so that a later read that fails leaves usable values. The builders may
    // replace some of them: units by the distance builder, tolerance_show by read_tolerances.
    dim->associative = 'y';
    dim->proj_angle = 0.0;
    dim2_value_format* f = dim->appearance->first_value;
    f->value_show = 1;
    std::strcpy(f->units, "MM");
    f->decimal_separator = '.';
    f->tolerance_show = 'n';
    dim->appearance->dual_mode_display = 0;
    cirdig(model, jdim, &c->ityp, &c->nbval, &c->nbtxt, &c->nbpar, &c->nbwit, &c->iwitns, c->itolm, &c->ier);
    if (c->ier != 0) {
        log_error("Error: reading annotation data\n");
        return false;
    }
    dim->nvals = c->nbval;
    // For now this is the number of parents, with no datum array behind it. find_datums must run
    // next to turn it into the real count.
    dim->ndatum = c->nbpar;
    int32_t ifram = 0, ier = 0;
    cirdis(model, jdim, istand, &ifram, preci, itprec, units, &ier);
    dim->value_factor = units[0];
    if (debug4()) {
        log_debug("Debug: cirdis - jent %d istand %d ifram %d preci %f %f itprec %d unit %f %f\n", jdim, *istand,
                  ifram, preci[0], preci[1], *itprec, static_cast<double>(units[0]), static_cast<double>(units[1]));
    }
    return true;
}

}  // namespace

// ---- Shared pieces ----

namespace {
// The decimals loop: true with k - 1 when the product exceeded 1.
bool precision_loop(double preci, int32_t* decimals) {
    // Counts how many times preci must be multiplied by 10 to exceed 1. 0.25 gives 2.5 after one
    // step, so 1 decimal; 0.005 gives 5 after three steps, so 3. The limit on k stops after 19
    // steps, which is where a zero or negative preci ends, with false.
    int32_t k = 1;
    double w = 1.0, p = 0.0;
    while (k < 20 && p <= 1.0) {
        w *= 10.0;
        p = preci * w;
        ++k;
    }
    *decimals = k - 1;
    return p > 1.0;
}
}  // namespace

int32_t dim_linear_precision(double preci) {
    // When the loop gives no answer, as for a precision of 0, 4 decimals are used.
    int32_t k = 0;
    return precision_loop(preci, &k) ? k : 4;
}

void walk_dim_symbols(const DimTable& tbsmb, int32_t room, DimSymbolWalk* walk) {
    // Reads the symbol table by the same chain of headers as the text table. The type and size
    // fields are overwritten by each known symbol, so they describe the last one, while one point
    // per symbol is appended in table order. The builders depend on that order, taking the points
    // in pairs as the two ends of a line or arc.
    walk->points.clear();
    const bool d4 = debug4();
    for (int64_t h = 1; h < tbsmb.size();) {
        int32_t code = 0, cells = 0;
        if (!tbsmb.ints(h, &code, &cells) || cells < 1) break;
        double v[6] = {};
        // Six values are read whatever the record's length. A short record may pick up cells of
        // its successor, but the branches use only the values that their own cell count covers.
        for (int k = 0; k < 6; ++k) tbsmb.real(h + 1 + k, &v[k]);
        // room limits the stored points, not the walk: symbols beyond it still update type and
        // size.
        const bool room_left = static_cast<int32_t>(walk->points.size() / 2) < room;
        if (code == 1 && cells >= 8) {
            if (d4) log_debug("Debug: arrowhead at block double word %d\n", static_cast<int>(h));
            int32_t f = 0, unused = 0;
            tbsmb.ints(h + 7, &f, &unused);
            walk->type = 1;
            walk->sub_type = f == 0 ? 1 : 2;
            // The three points are corner, tip, corner. The width is the distance between the
            // corners and the length runs from their midpoint to the tip: (0, 1), (3, 0), (0, -1)
            // give width 2 and length 3, and the tip (3, 0) is stored.
            walk->width = std::hypot(v[0] - v[4], v[1] - v[5]);
            walk->length = std::hypot(v[2] - 0.5 * (v[0] + v[4]), v[3] - 0.5 * (v[1] + v[5]));
            if (room_left) {
                walk->points.push_back(v[2]);
                walk->points.push_back(v[3]);
            }
        } else if (code == 2 && cells >= 5) {
            if (d4) log_debug("Debug: slash at block double word %d\n", static_cast<int>(h));
            walk->type = 7;
            walk->sub_type = 0;
            // The stored point is the middle of the slash, which is where it crosses the line. The
            // length field is not set by this symbol.
            walk->width = std::hypot(v[0] - v[2], v[1] - v[3]);
            if (room_left) {
                walk->points.push_back(0.5 * (v[0] + v[2]));
                walk->points.push_back(0.5 * (v[1] + v[3]));
            }
        } else if (code == 3 && cells >= 4) {
            if (d4) log_debug("Debug: circle at block double word %d\n", static_cast<int>(h));
            walk->type = 4;
            walk->sub_type = 3;
            // The third value goes into width unchanged, and make_symbol passes it on as diam. The
            // centre is the stored point.
            walk->width = v[2];
            if (room_left) {
                walk->points.push_back(v[0]);
                walk->points.push_back(v[1]);
            }
        } else if (d4 && code >= 4 && code <= 9) {
            // The other known codes are only traced. The test for 4 to 9 also keeps the index code
            // - 4 within the six names.
            static const char* names[] = {"iso cumln", "ansi cumln", "frame box", "gdt targt", "gdt featr", "tnode"};
            log_debug("Debug: %s at block double word %d\n", names[code - 4], static_cast<int>(h));
        }
        h += cells;
    }
}

// ---- ANSI geometry ----

int ansi_text_gap(DimTable& tbtxt, int32_t length, const std::vector<double>& points, double breaks[4],
                  int32_t nsegments, double segments[8], double b) {
    // Works in the frame turned by b, where the final text is horizontal; breaks and segments hold
    // view coordinates on entry and exit. If the first extension segment has a length, the text is
    // set on a segment and that segment is cut back. Otherwise the text is set on the line between
    // the arrows and breaks receives the two ends of the gap. Without entries nothing is changed.
    const std::vector<TextEntry> entries = text_entries(tbtxt, length);
    if (entries.empty()) return 0;
    // Text box in the turned frame.
    double total = 0.0, hmax = 0.0, bmin[2] = {0, 0}, bmax[2] = {0, 0}, from[2] = {0, 0};
    bool started = false;
    for (const TextEntry& e : entries) {
        const double th = e.angle * kPi / 180.0 + b;
        const double pitch = e.width * e.spacing;
        const double len = e.n * pitch;
        // The text width is the sum over the entries plus half a pitch for the entry at cell 1.
        // Five characters of width 2 and spacing 1.5 have pitch 3 and length 15, so a single entry
        // gives a total of 16.5.
        total += len;
        if (e.h == 1) total += 0.5 * pitch;
        if (e.height > hmax) hmax = e.height;
        double o[2];
        turn(b, e.x, e.y, o);
        // The box is seeded from an actual origin. Starting from (0, 0) would stretch it to the
        // coordinate origin and put its centre in the wrong place.
        if (!started) {
            // The box starts at the origin of the entry at cell 1 (or the first one).
            bmin[0] = bmax[0] = o[0];
            bmin[1] = bmax[1] = o[1];
            from[0] = o[0];
            from[1] = o[1];
            started = true;
        }
        const double xa = o[0] - 0.5 * pitch * std::cos(th);
        const double xb = o[0] + len * std::cos(th);
        // The corners of the entry's own slanted rectangle: the base line, and the base line moved
        // by the height along the text's normal.
        const double xs[4] = {xa, xa - e.height * std::sin(th), xb, xb - e.height * std::sin(th)};
        const double ya = o[1] + len * std::sin(th);
        const double ys[4] = {o[1], o[1] + e.height * std::cos(th), ya, ya + e.height * std::cos(th)};
        for (int k = 0; k < 4; ++k) {
            if (xs[k] < bmin[0]) bmin[0] = xs[k];
            else if (xs[k] > bmax[0]) bmax[0] = xs[k];
            if (ys[k] < bmin[1]) bmin[1] = ys[k];
            else if (ys[k] > bmax[1]) bmax[1] = ys[k];
        }
    }
    const double C[2] = {0.5 * (bmin[0] + bmax[0]), 0.5 * (bmin[1] + bmax[1])};
    // Stays at the box centre when there are fewer than two arrow points or no segment is
    // accepted. The text is then only made horizontal about its own middle.
    double centre[2] = {C[0], C[1]};
    const bool two_points = points.size() >= 4;
    if (nsegments > 0 && two_points &&
        std::fabs(segments[2] - segments[0]) + std::fabs(segments[3] - segments[1]) > 0.001) {
        // The text stands outside the arrows, beside an extension segment.
        double M[2];
        // The midpoint between the arrows tells on which side of them the text stands, and so
        // which end of the segment faces the text.
        turn(b, 0.5 * (points[0] + points[2]), 0.5 * (points[1] + points[3]), M);
        for (int32_t sgi = 0; sgi < nsegments && sgi < 2; ++sgi) {
            double* seg = segments + 4 * sgi;
            double S[3] = {0, 0, 0}, E[3] = {0, 0, 0}, P[3] = {C[0], C[1], 0}, F[3] = {0, 0, 0};
            turn(b, seg[0], seg[1], S);
            turn(b, seg[2], seg[3], E);
            double t = 0.0, dist = 0.0;
            point_line_projection(S, E, P, 2, F, &t, &dist);
            // Takes the segment on which the text centre projects between the ends. A single
            // segment is accepted even if the text lies beyond it.
            if (!((t > 0.0 && t < 1.0) || nsegments == 1)) continue;
            // A copy of the unchanged segment. Parameters s are measured on it, so it must stay
            // fixed while the rules below move S, E and F.
            const double S0[2] = {S[0], S[1]};
            const double D[2] = {E[0] - S[0], E[1] - S[1]};
            // 0: no end moved yet; 1: the start was set by the horizontal cut; 2: the end was. The
            // vertical cut that follows reads it so as not to undo the first one.
            int state = 0;
            auto cut = [&](double px, double py, double dx, double dy, double* s, double X[2]) {
                // Gives s, the position of the crossing along the segment: 0 at its start, 1 at
                // its end. With no crossing, as for parallel lines, the segment is left alone.
                const double P2[2] = {px, py}, D2[2] = {dx, dy};
                double t2 = 0.0;
                return line_intersection_2d(S0, D, P2, D2, s, &t2, X) == 1;
            };
            auto start_rule = [&](double s, const double X[2], bool vertical) {
                // Moves the start to the crossing but leaves at least the last 5 percent of the
                // segment. With s = 1.15 the start goes to 0.95 and the text foot F moves back by
                // 0.20 of the segment, so the text keeps its distance from the shortened line.
                // After a horizontal cut of the start, the vertical cut acts only for s below 0.
                if (vertical) {
                    if ((state == 1 && s < 0.0) || (state == 0 && s < 0.95)) {
                        S[0] = X[0];
                        S[1] = X[1];
                    } else if (state == 0) {
                        S[0] = S0[0] + 0.95 * D[0];
                        S[1] = S0[1] + 0.95 * D[1];
                        F[0] -= (s - 0.95) * D[0];
                        F[1] -= (s - 0.95) * D[1];
                    }
                    return;
                }
                if (s < 0.95) {
                    S[0] = X[0];
                    S[1] = X[1];
                } else {
                    S[0] = S0[0] + 0.95 * D[0];
                    S[1] = S0[1] + 0.95 * D[1];
                    F[0] -= (s - 0.95) * D[0];
                    F[1] -= (s - 0.95) * D[1];
                }
                state = 1;
            };
            auto end_rule = [&](double s, const double X[2], bool vertical) {
                // Mirror of start_rule: the end moves to the crossing but keeps at least the first
                // 5 percent. With s = -0.10 the end goes to 0.05 and F moves forward by 0.15 of
                // the segment.
                if (vertical) {
                    if ((state == 2 && s > 1.0) || (state == 0 && s > 0.05)) {
                        E[0] = X[0];
                        E[1] = X[1];
                    } else if (state == 0) {
                        E[0] = S0[0] + 0.05 * D[0];
                        E[1] = S0[1] + 0.05 * D[1];
                        F[0] -= (s - 0.05) * D[0];
                        F[1] -= (s - 0.05) * D[1];
                    }
                    return;
                }
                if (s > 0.05) {
                    E[0] = X[0];
                    E[1] = X[1];
                } else {
                    E[0] = S0[0] + 0.05 * D[0];
                    E[1] = S0[1] + 0.05 * D[1];
                    F[0] -= (s - 0.05) * D[0];
                    F[1] -= (s - 0.05) * D[1];
                }
                state = 2;
            };
            double s = 0.0, X[2] = {0, 0};
            // The arrows are above the text, so the cut runs 0.75 of the text height above F, for
            // example 3 above it for a height of 4. A segment that goes upward has its start on
            // the text's side, so the start is trimmed; otherwise the end is.
            if (M[1] > bmax[1]) {
                if (cut(F[0], F[1] + 0.75 * hmax, 1.0, 0.0, &s, X)) {
                    if (D[1] > 0.0) start_rule(s, X, false);
                    else end_rule(s, X, false);
                }
            } else if (M[1] < bmin[1]) {
                if (cut(F[0], F[1] - 0.75 * hmax, 1.0, 0.0, &s, X)) {
                    if (D[1] > 0.0) end_rule(s, X, false);
                    else start_rule(s, X, false);
                }
            }
            // The same choice sideways, with half the text width as the distance. F may already
            // have been shifted by the horizontal cut, so this test must come second.
            if (bmin[0] > M[0]) {
                if (cut(F[0] - 0.5 * total, F[1], 0.0, 1.0, &s, X)) {
                    if (D[0] > 0.0) end_rule(s, X, true);
                    else start_rule(s, X, true);
                }
            } else if (M[0] > bmax[0]) {
                if (cut(F[0] + 0.5 * total, F[1], 0.0, 1.0, &s, X)) {
                    if (D[0] > 0.0) start_rule(s, X, true);
                    else end_rule(s, X, true);
                }
            }
            double back[2];
            // The trimmed segment replaces the old one in the caller's array, in view coordinates.
            // The distance builder draws it from there.
            turn_back(b, S[0], S[1], back);
            seg[0] = back[0];
            seg[1] = back[1];
            turn_back(b, E[0], E[1], back);
            seg[2] = back[0];
            seg[3] = back[1];
            centre[0] = F[0];
            centre[1] = F[1];
            // The text stands on one segment only; the other keeps its full length.
            break;
        }
    } else if (two_points) {
        // The text stands between the arrows: the line breaks around it.
        double A[3] = {0, 0, 0}, B[3] = {0, 0, 0}, P[3] = {C[0], C[1], 0}, F[3] = {0, 0, 0};
        turn(b, points[0], points[1], A);
        turn(b, points[2], points[3], B);
        double t = 0.0, dist = 0.0;
        point_line_projection(A, B, P, 2, F, &t, &dist);
        // The text lies beyond an arrow although no extension segment takes it, so it is moved to
        // the middle of the line.
        if (t < 0.0 || t > 1.0) {
            F[0] = 0.5 * (A[0] + B[0]);
            F[1] = 0.5 * (A[1] + B[1]);
            t = 0.5;
        }
        // These limits leave a stub of at least 2.5 percent of the line at each arrow, even if the
        // text is wider than the line.
        double lower = 0.025, upper = 0.975;
        const double A2[2] = {A[0], A[1]}, D[2] = {B[0] - A[0], B[1] - A[1]};
        // The four sides of the text box around F, as a point, a unit direction and half the
        // side's length. Because the direction has length 1, u is a distance and can be compared
        // with limit directly.
        struct Edge {
            double px, py, dx, dy, limit;
        } edges[4] = {{F[0], F[1] + 0.75 * hmax, 1.0, 0.0, 0.5 * total},
                      {F[0], F[1] - 0.75 * hmax, 1.0, 0.0, 0.5 * total},
                      {F[0] - 0.5 * total, F[1], 0.0, 1.0, 0.75 * hmax},
                      {F[0] + 0.5 * total, F[1], 0.0, 1.0, 0.75 * hmax}};
        for (const Edge& e : edges) {
            const double P2[2] = {e.px, e.py}, D2[2] = {e.dx, e.dy};
            double s = 0.0, u = 0.0, X[2];
            if (line_intersection_2d(A2, D, P2, D2, &s, &u, X) != 1) continue;
            // A crossing beyond the end of the side misses the box. Written with a negation, the
            // test rejects a NaN as well.
            if (!(std::fabs(u) <= e.limit)) continue;
            // Keeps the crossings nearest to the text on both sides. For a line from (0, 0) to
            // (100, 0) and a text 20 wide at its middle, the vertical sides give 0.4 and 0.6, the
            // horizontal sides are parallel, and the breaks become (40, 0) and (60, 0).
            if (s > t && s < upper) upper = s;
            else if (s > lower && s < t) lower = s;
        }
        double back[2];
        turn_back(b, A[0] + lower * D[0], A[1] + lower * D[1], back);
        breaks[0] = back[0];
        breaks[1] = back[1];
        turn_back(b, A[0] + upper * D[0], A[1] + upper * D[1], back);
        breaks[2] = back[0];
        breaks[3] = back[1];
        centre[0] = F[0];
        centre[1] = F[1];
    }
    // Offsets are taken from the old box centre, so the text moves as one block from C to the new
    // centre.
    lay_texts_horizontally(tbtxt, entries, b, C, centre, false, total);
    (void)from;
    return 0;
}

int angle_dim_geometry(DimTable& tbtxt, int32_t length, int32_t narcs, const std::vector<double>& values,
                       std::vector<double>& breaks, const double C[2], double r, double dim_angle) {
    // breaks gets two angles in radians per arc, the ends of its gap. Both start at the arc's
    // middle, meaning no gap. An angle of 30 degrees with values 40 and 20 gives starts at 30, 70
    // and 90 and middles at 50 and 80. An arc without a value has zero sweep.
    breaks.assign(static_cast<size_t>(2 * (narcs > 0 ? narcs : 0)), 0.0);
    std::vector<double> starts;
    double a = dim_angle * kPi / 180.0, sweep = 0.0;
    for (int32_t k = 0; k < narcs; ++k) {
        const double e = k < static_cast<int32_t>(values.size()) ? values[static_cast<size_t>(k)] * kPi / 180.0 : 0.0;
        breaks[2 * k] = breaks[2 * k + 1] = a + e / 2.0;
        starts.push_back(a);
        a += e;
        sweep += std::fabs(e);
    }
    starts.push_back(a);
    // breaks is already filled here, so the caller can index it for every arc even when there is
    // no radius to work with.
    if (narcs <= 0 || !(r > 0.0)) return 0;
    // A thousandth of the summed sweep, 0.06 degrees for 60. A gap is widened only by more than
    // this.
    const double tol = 0.001 * sweep;
    const int64_t end = length < tbtxt.size() ? length : tbtxt.size();
    double x1 = 0.0, y1 = 0.0, phi = 0.0, base[2] = {0.0, 0.0};
    int32_t i = 0;
    for (int64_t h = 1; h < end && i < static_cast<int32_t>(values.size()) && i < narcs;) {
        int32_t kind = 0, cells = 0;
        tbtxt.ints(h, &kind, &cells);
        if (cells < 1 || h + cells > tbtxt.size()) break;
        if (kind >= 1 && kind <= 7 && cells >= 10) {
            double ox = 0, oy = 0, hh = 0, wd = 0, ang = 0, sp = 0;
            int32_t n = 0, unused = 0;
            tbtxt.real(h + 1, &ox);
            tbtxt.real(h + 2, &oy);
            tbtxt.real(h + 3, &hh);
            tbtxt.real(h + 4, &wd);
            tbtxt.real(h + 5, &ang);
            tbtxt.real(h + 7, &sp);
            tbtxt.ints(h + 9, &n, &unused);
            const double L = (n > 0 ? n : 0) * wd * sp;
            const double m = breaks[0];
            const double X = C[0] + r * std::cos(m), Y = C[1] + r * std::sin(m);
            // The first entry is the reference for the later ones. Its new origin centres the text
            // on the arc point: with X 50, Y 30, length 20 and height 4 it becomes (40, 28).
            if (h == 1) {
                x1 = ox;
                y1 = oy;
                phi = ang * kPi / 180.0;
                base[0] = X - L / 2.0;
                base[1] = Y - 0.5 * hh;
            }
            double lower = m, upper = m;
            const double arc_start = starts[static_cast<size_t>(i)], arc_end = starts[static_cast<size_t>(i) + 1];
            // A negative value makes the arc run backwards, so its ends are put in order before
            // the range tests.
            const double lo = arc_start < arc_end ? arc_start : arc_end, hi = arc_start < arc_end ? arc_end : arc_start;
            auto keep = [&](double th) {
                // asin and acos return angles of one fixed range, while the arc may lie a full
                // turn away, so the angle is also tried plus and minus 2 pi. It widens the gap to
                // the outermost crossing that is still on the arc.
                for (double c : {th, th + 2.0 * kPi, th - 2.0 * kPi}) {
                    if (c >= lo && c < lower) {
                        lower = c;
                        return;
                    }
                    if (c > upper && c <= hi) {
                        upper = c;
                        return;
                    }
                }
            };
            // Crossings of the circle with the top and bottom of the text box. A horizontal line
            // meets the circle twice: with r 10 and d 5 at 30 and 150 degrees. If the line is at a
            // distance of r or more there is no cut to consider, and asin stays within its domain.
            for (double yl : {Y + 0.65 * hh, Y - 0.65 * hh}) {
                const double d = yl - C[1];
                if (!(std::fabs(d) < r)) continue;
                const double s = std::asin(d / r);
                for (double th : {s, kPi - s}) {
                    const double cx = C[0] + r * std::cos(th);
                    if (cx > X - L / 2.0 && cx < X + L / 2.0) keep(th);
                }
            }
            // The left and right sides of the box, with the matching pair of angles c and -c. The
            // crossing must lie within the box height to count.
            for (double xl : {X - L / 2.0, X + L / 2.0}) {
                const double d = xl - C[0];
                if (!(std::fabs(d) < r)) continue;
                const double c = std::acos(d / r);
                for (double th : {c, -c}) {
                    const double cy = C[1] + r * std::sin(th);
                    if (cy > Y - 0.65 * hh && cy < Y + 0.65 * hh) keep(th);
                }
            }
            // The offset from the first entry is turned by minus its direction, so entries that
            // followed each other along a slanted text now follow each other horizontally.
            const double dx = ox - x1, dy = oy - y1;
            tbtxt.put_real(h + 1, base[0] + dx * std::cos(-phi) - dy * std::sin(-phi));
            tbtxt.put_real(h + 2, base[1] + dx * std::sin(-phi) + dy * std::cos(-phi));
            tbtxt.put_real(h + 5, 0.0);
            if (lower < breaks[2 * i] - tol) breaks[2 * i] = lower;
            if (upper > breaks[2 * i + 1] + tol) breaks[2 * i + 1] = upper;
        }
        ++i;
        h += cells;
    }
    return 0;
}

int radius_dim_geometry(DimTable& tbtxt, int32_t length, int32_t ityprd, int32_t* nlines,
                        const std::vector<double>& points, int32_t nbldl, DimTable& tbldl, double b) {
    // Cuts the radius lines where they would run through the text and lays the text out
    // horizontally. The line table is edited in place: lines can be shortened, removed or split,
    // so the caller must draw *nlines lines and not nbldl. R, in the turned frame, is the point
    // whose projection on a line gives the text position.
    const std::vector<TextEntry> entries = text_entries(tbtxt, length);
    double total = 0.0, hmax = 0.0, pitch = 0.0, R[2] = {0.0, 0.0};
    for (const TextEntry& e : entries) {
        const double p = e.width * e.spacing;
        total += e.n * p;
        if (e.h == 1) {
            total += 0.5 * p;
            pitch = p;
            turn(b, e.x, e.y, R);
        }
        if (e.height > hmax) hmax = e.height;
    }
    // Line j uses cells 5j + 2 to 5j + 6, so 12 cells hold 2 lines and 24 cells hold 4. Splits can
    // append lines up to this room.
    const int64_t room = (tbldl.size() - 2) / 5;
    auto line = [&](int32_t j, double v[5]) {
        for (int k = 0; k < 5; ++k) {
            if (!tbldl.real(5 * static_cast<int64_t>(j) + 2 + k, &v[k])) return false;
        }
        return true;
    };
    auto put_line = [&](int32_t j, const double v[5]) {
        for (int k = 0; k < 5; ++k) tbldl.put_real(5 * static_cast<int64_t>(j) + 2 + k, v[k]);
    };
    // The number of lines in use; it grows and shrinks in the loop below. It is bounded by the
    // room first, so that line() and put_line() stay inside the table.
    int32_t count = nbldl;
    double first[5] = {};
    if (ityprd == 4 && nbldl == 2 && line(0, first) && std::fabs(first[4] - 1.0) < 0.1) count = 1;
    if (count > room) count = static_cast<int32_t>(room);
    if (count < 0) count = 0;
    int32_t j = 0;
    if (!(count == 1 || ityprd == 1 || ityprd == 4)) {
        j = 1;
        double v[5] = {};
        if (line(1, v)) {
            double S1[2], E1[2];
            turn(b, v[0], v[1], S1);
            turn(b, v[2], v[3], E1);
            const double dir = E1[0] >= S1[0] ? 1.0 : -1.0;
            R[0] = S1[0] + dir * 0.5 * total;
            R[1] = S1[1];
            if (pitch > 0.0 && pitch < 10.0) R[0] += dir * 2.0 * pitch;
        }
    }
    // Within this distance in x and in y a line end counts as touching a terminator point.
    const double tol = 0.1 / unit();
    double Flast[2] = {0.0, 0.0};
    for (; j < count; ++j) {
        double v[5] = {};
        if (!line(j, v)) break;
        bool sm = false, em = false;
        for (size_t l = 0; l + 1 < points.size(); l += 2) {
            if (std::fabs(v[0] - points[l]) < tol && std::fabs(v[1] - points[l + 1]) < tol) sm = true;
            if (std::fabs(v[2] - points[l]) < tol && std::fabs(v[3] - points[l + 1]) < tol) em = true;
        }
        double S[3] = {0, 0, 0}, E[3] = {0, 0, 0}, P[3] = {R[0], R[1], 0}, F[3] = {0, 0, 0};
        turn(b, v[0], v[1], S);
        turn(b, v[2], v[3], E);
        double t = 0.0, dist = 0.0;
        point_line_projection(S, E, P, 2, F, &t, &dist);
        Flast[0] = F[0];
        Flast[1] = F[1];
        // An end with a terminator keeps a stub of 2.5 percent for it to sit on. A free end may be
        // cut away completely.
        double upper = em ? 0.975 : 1.0, lower = sm ? 0.025 : 0.0;
        bool changed = false;
        const double S2[2] = {S[0], S[1]}, D[2] = {E[0] - S[0], E[1] - S[1]};
        // Each side is given by its midpoint and its full length as direction, so a crossing lies
        // on the side when w is between -0.5 and 0.5. The box reaches 0.75 of the text height up
        // and down.
        const double edges[4][4] = {{F[0], F[1] + 0.75 * hmax, total, 0.0},
                                    {F[0], F[1] - 0.75 * hmax, total, 0.0},
                                    {F[0] - 0.5 * total, F[1], 0.0, 1.5 * hmax},
                                    {F[0] + 0.5 * total, F[1], 0.0, 1.5 * hmax}};
        for (const auto& e : edges) {
            const double P2[2] = {e[0], e[1]}, D2[2] = {e[2], e[3]};
            double u = 0.0, w = 0.0, X[2];
            if (line_intersection_2d(S2, D, P2, D2, &u, &w, X) != 1) continue;
            if (!(w > -0.5 && w < 0.5)) continue;
            if (u > t && u < upper) {
                upper = u;
                changed = true;
            } else if (u > lower && u < t) {
                lower = u;
                changed = true;
            }
        }
        // The line does not meet the text box and keeps its place in the table.
        if (!changed) continue;
        // Interpolates on the stored, unturned line. A rotation does not change the position along
        // a line, so the parameters found in the turned frame apply here without turning back.
        auto at = [&](double u, double out[2]) {
            out[0] = v[0] + u * (v[2] - v[0]);
            out[1] = v[1] + u * (v[3] - v[1]);
        };
        // Less than 10 percent would remain at either end and neither end carries a terminator, so
        // the whole line goes. The lines after it move down one place.
        if (!sm && lower < 0.1 && !em && upper > 0.9) {
            for (int32_t k = j; k + 1 < count; ++k) {
                double w[5] = {};
                line(k + 1, w);
                put_line(k, w);
            }
            --count;
            // The next line now sits at index j; stepping back makes the loop's increment land on
            // it instead of skipping it.
            --j;
        } else if (!sm && lower < 0.1) {
            // The short free piece at the start is dropped, and the line now begins behind the
            // text.
            double p[2];
            at(upper, p);
            v[0] = p[0];
            v[1] = p[1];
            put_line(j, v);
        } else {
            double lo[2], up[2];
            at(lower, lo);
            at(upper, up);
            // Splits the line around the text: this entry becomes the part before it, and the part
            // behind is appended with the same fifth cell. That part is left out when it is a free
            // rest of less than 10 percent or the table is full. Because count grows, the loop
            // also visits the appended line.
            if ((em || upper <= 0.9) && count < room) {
                const double added[5] = {up[0], up[1], v[2], v[3], v[4]};
                put_line(count, added);
                ++count;
            }
            // The old end must be copied into the appended line before it is overwritten here.
            v[2] = lo[0];
            v[3] = lo[1];
            put_line(j, v);
        }
    }
    *nlines = count;
    // The text hangs 0.75 of its height below the line position for ityprd 1 and 4, and half its
    // height otherwise: 3 or 2 for a height of 4.
    const double k = (ityprd == 1 || ityprd == 4) ? 0.75 : 0.5;
    const double centre[2] = {Flast[0] - 0.5 * total, Flast[1] - hmax * k};
    double from[2] = {0.0, 0.0};
    // Here the reference is the origin of the first entry and not the box centre as in
    // ansi_text_gap, because `centre` holds the new place of that origin.
    for (const TextEntry& e : entries) {
        if (e.h == 1) turn(b, e.x, e.y, from);
    }
    lay_texts_horizontally(tbtxt, entries, b, from, centre, get_cat_debug_level() == 4, total);
    return 0;
}

// ---- The builders ----

int read_distance_dimension(int32_t model, int32_t jdim, int32_t plane, char realm, int32_t colour, int32_t next,
                            const gco_data* slots, dimension2* dim) {
    // Fills the entity step by step. On -1 it is left partly filled and still belongs to
    // read_cat_dimension, which frees it. In the ANSI case the line is broken at the text, or the
    // text is moved onto a line part outside the arrows.
    if (!dim || !dim->appearance || !dim->appearance->first_value) return -1;
    dim->dim_type = 0;
    dim->sub_type = 4;
    DimCounts c;
    int32_t istand = 0, itprec = 0, units[2] = {0, 0};
    double preci[2] = {0.0, 0.0};
    if (!start_builder(model, jdim, dim, &c, &istand, preci, &itprec, units)) return -1;
    dim2_value_format* f = dim->appearance->first_value;
    // With this run option the unit label follows the scale: MM for a scale within 0.001 of 1, IN
    // for other scales.
    if (run_options.pt_assoc) std::strcpy(f->units, std::fabs(unit() - 1.0) < 0.001 ? "MM" : "IN");
    if (debug4()) {
        log_debug("Debug: cirdig - jent %d ityp %d dim->nvals %d nbtxt %d dim->ndatum %d nbwit %d iwitns %d itolm %d "
                  "%d\n",
                  jdim, c.ityp, dim->nvals, c.nbtxt, dim->ndatum, c.nbwit, c.iwitns, c.itolm[0], c.itolm[1]);
    }
    double dimpt[2] = {0.0, 0.0}, dim_angle = 0.0, proj_angle = 0.0;
    int32_t ier = 0;
    cirddl(model, jdim, dimpt, &dim_angle, &proj_angle, &ier);
    if (ier == 0) {
        dim->dim_angle = dim_angle;
        dim->proj_angle = proj_angle;
    }
    if (debug4()) {
        log_debug("Debug: cirddl - jent %d dimpt %f %f dim->dim_angle %f dim->proj_angle %f\n", jdim, dimpt[0],
                  dimpt[1], dim->dim_angle, dim->proj_angle);
    }
    find_datums(model, jdim, plane, next, slots, dim, [](int) { return 2; }, "Debug: cirdie found jpar[%d] = %d\n");
    if (dim->ndatum == 0) dim->associative = 'n';
    if (!read_values(model, jdim, dim, "Debug: cirdiv - jent %d i %d value[%d] %f\n")) return -1;
    read_tolerances(model, jdim, c.itolm, dim, 1);
    WorkLease work;
    DimTables& t = work.tables();
    if (fill_tables(model, jdim, 1, &t) != 0) return -1;
    // istand 1 selects the ANSI treatment in the three builders and is stored as standard 2; other
    // values are stored as 0.
    dim->appearance->standard = istand == 1 ? 2 : 0;
    if (debug4()) {
        log_debug("Debug: preci[] %f,%f, itprec %d, unit %f,%f\n", preci[0], preci[1], itprec,
                  static_cast<double>(units[0]), static_cast<double>(units[1]));
    }
    set_precision(f, preci, itprec);
    if (debug4()) log_debug("Debug: linear_precision %d,angular_precision '%c'\n", f->linear_precision, f->angular_precision);
    DimSymbolWalk& walk = work.walk();
    walk_dim_symbols(t.smb, t.nbsmb, &walk);
    const int32_t npoints = static_cast<int32_t>(walk.points.size() / 2);
    dim->picture_number = plane;
    // Extension segments: the dimension line beyond the arrows.
    double segments[8] = {};
    int32_t nseg = 0;
    double L[4] = {};
    // The first line's end points are in cells 2 to 5, so the table needs at least 6 cells. If one
    // cell cannot be read, no extension segments are made.
    bool have_line = t.nbldl > 0 && t.lenldl >= 6;
    for (int k = 0; k < 4 && have_line; ++k) have_line = t.ldl.real(2 + k, &L[k]);
    if (have_line && npoints >= 2) {
        const double A[3] = {L[0], L[1], 0}, B[3] = {L[2], L[3], 0};
        double P1[3] = {walk.points[0], walk.points[1], 0}, P2[3] = {walk.points[2], walk.points[3], 0};
        double F1[3] = {}, F2[3] = {}, t1 = 0, t2 = 0, d = 0;
        point_line_projection(A, B, P1, 2, F1, &t1, &d);
        point_line_projection(A, B, P2, 2, F2, &t2, &d);
        // Orders the arrows along the line, whatever their order in the symbol table, so t1
        // belongs to the part at the line's start.
        if (t1 > t2) {
            std::swap(t1, t2);
            for (int k = 0; k < 3; ++k) std::swap(F1[k], F2[k]);
        }
        // A part counts as an extension when it is longer than 5 percent of the line. With a line
        // from 0 to 100 and arrows at 30 and 70, the parts 0 to 30 and 70 to 100 are kept. There
        // are at most two, which is what the eight doubles hold.
        if (t1 > 0.05) {
            const double s[4] = {L[0], L[1], F1[0], F1[1]};
            std::memcpy(segments + 4 * nseg++, s, sizeof s);
        }
        if (t2 < 0.95) {
            const double s[4] = {F2[0], F2[1], L[2], L[3]};
            std::memcpy(segments + 4 * nseg++, s, sizeof s);
        }
    }
    double breaks[4] = {0, 0, 0, 0};
    bool breaks_set = false;
    if (istand == 1) {
        const double b = ansi_view_angle(plane, realm, next, slots);
        if (npoints >= 2) {
            breaks[0] = walk.points[0];
            breaks[1] = walk.points[1];
            breaks[2] = walk.points[2];
            breaks[3] = walk.points[3];
        }
        // Must come before add_dim_texts, which reads the text table that this call rewrites. It
        // may also shorten one of the segments drawn further down.
        ansi_text_gap(t.txt, t.lentxt, walk.points, breaks, nseg, segments, b);
        breaks_set = true;
    }
    add_dim_texts(dim, colour, t.txt, t.lentxt);
    const double width = (istand == 0 ? 0.1 : 0.2) / unit();
    if (npoints < 2) {
        // Without two terminator points the dimension line has no ends.
        log_warn("Warning: dimension catia id %d has %d terminator points - dimension line not drawn\n", jdim, npoints);
    } else {
        int32_t k = 0;
        // Each value takes the next two points, four numbers. When values outnumber pairs, the
        // last pair is used again: 4 points and 3 values give offsets 0, 4 and 4.
        const int32_t kmax = 2 * npoints - 4;
        const std::vector<double>& p = walk.points;
        for (int32_t i = 0; i < dim->nvals; ++i, k += 4) {
            if (k > kmax) k = kmax;
            const double x1 = p[k], y1 = p[k + 1], x2 = p[k + 2], y2 = p[k + 3];
            // Drawn in one piece when the standard does not break the line or when extension
            // segments exist, since the text then stands outside the arrows. Otherwise two pieces
            // leave the gap between them.
            if (istand == 0 || nseg > 0) {
                const int32_t g = add_graphic(dim, 0, width, colour, 1, x1, y1, x2, y2);
                if (g < 0) continue;
                // Both ends share the graphic g. The second terminator is turned by 180 degrees,
                // so the two face opposite ways.
                add_term_symbol(dim, make_symbol(walk, 1, dim->dim_angle, 0, colour, x1, y1), g);
                add_term_symbol(dim, make_symbol(walk, 2, dim->dim_angle - 180.0, 0, colour, x2, y2), g);
            } else {
                const double* br = breaks_set ? breaks : p.data() + k;
                const int32_t g1 = add_graphic(dim, 0, width, colour, 1, x1, y1, br[0], br[1]);
                if (g1 >= 0) add_term_symbol(dim, make_symbol(walk, 1, dim->dim_angle, 0, colour, x1, y1), g1);
                const int32_t g2 = add_graphic(dim, 0, width, colour, 1, br[2], br[3], x2, y2);
                if (g2 >= 0) add_term_symbol(dim, make_symbol(walk, 2, dim->dim_angle - 180.0, 0, colour, x2, y2), g2);
            }
        }
    }
    const double wide = 0.2 / unit();
    for (int32_t s = 0; s < nseg; ++s) {
        const double* v = segments + 4 * s;
        // A segment trimmed to almost nothing is not drawn. Segments carry no terminators.
        if (std::fabs(v[2] - v[0]) + std::fabs(v[3] - v[1]) > 0.001) add_graphic(dim, 0, wide, colour, 1, v[0], v[1], v[2], v[3]);
    }
    add_witness_lines(dim, t.wit, colour, wide, 0.0, false);
    // Replaces the type and dim_point that find_datums set, and may remove datums that it had
    // accepted.
    check_datums(model, jdim, plane, next, slots, dim);
    return 0;
}

int read_angle_dimension(int32_t model, int32_t jdim, int32_t plane, char realm, int32_t colour, int32_t next,
                         const gco_data* slots, dimension2* dim) {
    // Draws one arc per pair of terminators about the centre from cirdan, each split in two around
    // its text in the ANSI case. Unlike the other two builders it uses C and r instead of the line
    // table. On -1 the caller frees the entity.
    if (!dim || !dim->appearance || !dim->appearance->first_value) return -1;
    dim->dim_type = 2;
    DimCounts c;
    int32_t istand = 0, itprec = 0, units[2] = {0, 0};
    double preci[2] = {0.0, 0.0};
    if (!start_builder(model, jdim, dim, &c, &istand, preci, &itprec, units)) return -1;
    dim2_value_format* f = dim->appearance->first_value;
    if (debug4()) {
        log_debug("Debug: cirdig - jent %d ityp %d nvals %d nbtxt %d dim->ndatum %d nbwit %d iwitns %d itolm %d %d\n",
                  jdim, c.ityp, dim->nvals, c.nbtxt, dim->ndatum, c.nbwit, c.iwitns, c.itolm[0], c.itolm[1]);
    }
    double C[2] = {0.0, 0.0}, dim_angle = 0.0, r = 0.0;
    int32_t ier = 0;
    cirdan(model, jdim, C, &dim_angle, &r, &ier);
    if (ier == 0) dim->dim_angle = dim_angle;
    if (debug4()) {
        log_debug("Debug: cirdan - jent %d dimpt %f %f dim->dim_angle %f dimrad %f\n", jdim, C[0], C[1],
                  dim->dim_angle, r);
    }
    // The datum type follows the kind of entity in the slot: 5 for a conic, 3 for a string, 0 for
    // others.
    find_datums(model, jdim, plane, next, slots, dim,
                [](int t) { return t == GCO_CONIC ? 5 : t == GCO_STRING ? 3 : 0; },
                "Debug: cirdie found datum[%d] = %d\n");
    if (dim->ndatum == 0) dim->associative = 'n';
    if (!read_values(model, jdim, dim, "Debug: cirdiv - jent %d i %d value[%d] %f\n")) return -1;
    read_tolerances(model, jdim, c.itolm, dim, 4);
    WorkLease work;
    DimTables& t = work.tables();
    if (fill_tables(model, jdim, 1, &t) != 0) return -1;
    dim->appearance->standard = istand == 1 ? 2 : 0;
    if (debug4()) {
        log_debug("Debug: preci[] %f,%f, itprec %d, unit %f,%f\n", preci[0], preci[1], itprec,
                  static_cast<double>(units[0]), static_cast<double>(units[1]));
    }
    // Differs from set_precision: the decimal form is marked 'l' and the fallback is 1 decimal
    // instead of 4. A precision below 0.00001 is forced to 1 although the loop could give more,
    // for example 6 for 0.000005.
    if (itprec == 0 || itprec == 4) {
        f->angular_precision = 'l';
        int32_t k = 0;
        f->linear_precision = f->toler_precision = precision_loop(preci[0], &k) ? k : 1;
        if (preci[0] < 0.00001) f->linear_precision = f->toler_precision = 1;
    } else if (itprec >= 1 && itprec <= 3) {
        f->angular_precision = itprec == 1 ? 'd' : itprec == 2 ? 'm' : 's';
        f->linear_precision = 0;
    }
    if (debug4()) log_debug("Debug: inear_precision %d,angular_precision '%c'\n", f->linear_precision, f->angular_precision);
    DimSymbolWalk& walk = work.walk();
    walk_dim_symbols(t.smb, t.nbsmb, &walk);
    // Points to pairs: four points make two arcs, and an odd last point is ignored.
    const int32_t narcs = static_cast<int32_t>(walk.points.size() / 2) / 2;
    dim->picture_number = plane;
    std::vector<double> values(dim->value, dim->value + dim->nvals);
    std::vector<double> breaks;
    // Gets the same narcs as the drawing loop, which is what keeps breaks[2 * k + 1] inside the
    // vector there.
    if (istand == 1) angle_dim_geometry(t.txt, t.lentxt, narcs, values, breaks, C, r, dim->dim_angle);
    add_dim_texts(dim, colour, t.txt, t.lentxt);
    double a0 = dim->dim_angle * kPi / 180.0;
    for (int32_t k = 0; k < narcs; ++k) {
        const double v = k < dim->nvals ? dim->value[k] : 0.0;
        // Arcs are chained, each starting where the one before ended: an angle of 30 degrees with
        // values 40 and 20 draws 30 to 70 and 70 to 90.
        const double a1 = a0 + v * kPi / 180.0;
        const double sx = C[0] + r * std::cos(a0), sy = C[1] + r * std::sin(a0);
        const double ex = C[0] + r * std::cos(a1), ey = C[1] + r * std::sin(a1);
        // The terminators lie along the tangent, a quarter turn from the radius and in opposite
        // senses: an arc from 30 to 70 degrees gives 120 at the start and -20 at the end.
        const double start_angle = (a0 + kPi / 2.0) * 180.0 / kPi, end_angle = (a1 - kPi / 2.0) * 180.0 / kPi;
        if (istand != 1) {
            const int32_t g = add_graphic(dim, 0, 0.1 / unit(), colour, 2, sx, sy, ex, ey, C[0], C[1]);
            if (g >= 0) {
                add_term_symbol(dim, make_symbol(walk, 1, start_angle, 0, colour, sx, sy), g);
                add_term_symbol(dim, make_symbol(walk, 2, end_angle, 0, colour, ex, ey), g);
            }
        } else {
            // Two arcs with the same centre, from the start to b1 and from b2 to the end. Where no
            // text crosses the arc, b1 and b2 are equal and the pieces meet.
            const double b1 = breaks[2 * k], b2 = breaks[2 * k + 1];
            const int32_t g1 = add_graphic(dim, 0, 0.2 / unit(), colour, 2, sx, sy, C[0] + r * std::cos(b1),
                                           C[1] + r * std::sin(b1), C[0], C[1]);
            if (g1 >= 0) add_term_symbol(dim, make_symbol(walk, 1, start_angle, 0, colour, sx, sy), g1);
            const int32_t g2 = add_graphic(dim, 0, 0.2 / unit(), colour, 2, C[0] + r * std::cos(b2),
                                           C[1] + r * std::sin(b2), ex, ey, C[0], C[1]);
            if (g2 >= 0) add_term_symbol(dim, make_symbol(walk, 2, end_angle, 0, colour, ex, ey), g2);
        }
        a0 = a1;
    }
    add_witness_lines(dim, t.wit, colour, 0.2 / unit(), 0.0, false);
    (void)realm;
    return 0;
}

int read_radius_dimension(int32_t model, int32_t jdim, int32_t plane, char realm, int32_t colour, int32_t next,
                          const gco_data* slots, dimension2* dim) {
    // Draws the lines of the line table and attaches terminators where their ends meet the symbol
    // points. In the ANSI case radius_dim_geometry edits that table first. On -1 the caller frees
    // the entity.
    if (!dim || !dim->appearance || !dim->appearance->first_value) return -1;
    dim->dim_type = 1;
    DimCounts c;
    int32_t istand = 0, itprec = 0, units[2] = {0, 0};
    double preci[2] = {0.0, 0.0};
    if (!start_builder(model, jdim, dim, &c, &istand, preci, &itprec, units)) return -1;
    dim2_value_format* f = dim->appearance->first_value;
    if (debug4()) {
        log_debug("Debug: cirdig - jent %d ityp %d nvals %d nbtxt %d ndatum %d nbwit %d iwitns %d itolm %d %d\n", jdim,
                  c.ityp, dim->nvals, c.nbtxt, dim->ndatum, c.nbwit, c.iwitns, c.itolm[0], c.itolm[1]);
    }
    // Reduced to 0 or 1 because it is used as a number below, where istand + 1 is the growth
    // factor of the line table.
    if (istand != 1) istand = 0;
    dim->appearance->standard = istand == 1 ? 2 : 0;
    int32_t ityprd = 0, icir = 0, ier = 0;
    double dimpt[2] = {0, 0}, dim_angle = 0, xlen1 = 0, xlen2 = 0, ang2 = 0;
    cirdrd(model, jdim, &ityprd, &icir, dimpt, &dim_angle, &xlen1, &xlen2, &ang2, &ier);
    if (ier == 0) dim->dim_angle = dim_angle;
    if (debug4()) {
        log_debug("Debug: cirdrd - jent %d ityprd %d icir %d dimpt %f %f dim->dim_angle %f xlen1 %f xlen2 %f ang2 %f "
                  "ier %d\n",
                  jdim, ityprd, icir, dimpt[0], dimpt[1], dim->dim_angle, xlen1, xlen2, ang2, ier);
    }
    int32_t symbol_in = 0;
    // Maps ityprd to the sub type and decides whether symbols get symbol_in 1, as for 2, 3, 5 and
    // 6. Other codes keep the sub type the entity already had and symbol_in 0.
    switch (ityprd) {
        case 1: dim->sub_type = 3; break;
        case 2:
        case 3: dim->sub_type = 1; symbol_in = 1; break;
        case 4: dim->sub_type = 2; break;
        case 5:
        case 6: dim->sub_type = 0; symbol_in = 1; break;
        default: break;
    }
    find_datums(model, jdim, plane, next, slots, dim, [](int) { return 5; }, "Debug: cirdie found jpar[%d] = %d\n");
    if (dim->ndatum == 0) dim->associative = 'n';
    if (!read_values(model, jdim, dim, "Debug: cirdiv - jent %d i %d value[%d] %f\n")) return -1;
    read_tolerances(model, jdim, c.itolm, dim, 5);
    WorkLease work;
    DimTables& t = work.tables();
    if (fill_tables(model, jdim, istand + 1, &t) != 0) return -1;
    if (debug4()) {
        log_debug("Debug: preci[] %f, %f, itprec %d, unit %f, %f\n", preci[0], preci[1], itprec,
                  static_cast<double>(units[0]), static_cast<double>(units[1]));
    }
    set_precision(f, preci, itprec);
    if (debug4()) log_debug("Debug: linear_precision %d, angular_precision '%c'\n", f->linear_precision, f->angular_precision);
    DimSymbolWalk& walk = work.walk();
    walk_dim_symbols(t.smb, t.nbsmb, &walk);
    // A starting value that holds for the plain case. In the ANSI case radius_dim_geometry
    // replaces it with the number of lines left after cutting.
    int32_t nlines = (istand + 1) * t.nbldl;
    dim->picture_number = plane;
    double b = 0.0;
    if (istand == 1) {
        b = ansi_view_angle(plane, realm, next, slots);
        radius_dim_geometry(t.txt, t.lentxt, ityprd, &nlines, walk.points, t.nbldl, t.ldl, b);
    }
    add_dim_texts(dim, colour, t.txt, t.lentxt);
    const double width = (istand == 0 ? 0.1 : 0.2) / unit();
    const double tol = 0.1 / unit();
    const int64_t room = (t.ldl.size() - 2) / 5;
    // Keeps the loop inside the table whatever the count says.
    if (nlines > room) nlines = static_cast<int32_t>(room);
    for (int32_t j = 0; j < nlines; ++j) {
        double v[4];
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k) ok = t.ldl.real(5 * static_cast<int64_t>(j) + 2 + k, &v[k]);
        if (!ok) break;
        const int32_t g = add_graphic(dim, 0, width, colour, 1, v[0], v[1], v[2], v[3]);
        bool sm = false, em = false;
        for (size_t l = 0; l + 1 < walk.points.size(); l += 2) {
            const double px = walk.points[l], py = walk.points[l + 1];
            // Uses the same distance as radius_dim_geometry, so an end that kept its stub there is
            // recognised here as carrying a terminator.
            if (!sm && std::fabs(v[0] - px) < tol && std::fabs(v[1] - py) < tol) sm = true;
            if (!em && std::fabs(v[2] - px) < tol && std::fabs(v[3] - py) < tol) em = true;
            if (g < 0) continue;
            dim2_term_symbol* s = nullptr;
            // Location 1 is the line's start, 2 its end, and 0 a point that touches neither, in
            // which case the symbol is placed at the point itself. At the start the angle is
            // turned by 180 degrees against the end.
            if (sm) {
                s = make_symbol(walk, 1, dim->dim_angle + 180.0, symbol_in, colour, v[0], v[1]);
                log_info("ANS POINT : X%fY%f\n", v[0], v[1]);
            } else if (em) {
                s = make_symbol(walk, 2, dim->dim_angle, symbol_in, colour, v[2], v[3]);
                log_info("ANS POINT : X%fY%f\n", v[2], v[3]);
            } else {
                s = make_symbol(walk, 0, dim->dim_angle + 180.0, symbol_in, colour, px, py);
            }
            add_term_symbol(dim, s, g);
        }
    }
    // b is the view angle in the ANSI case and 0 otherwise; it affects only the logged end points.
    add_witness_lines(dim, t.wit, colour, 0.2 / unit(), b, true);
    return 0;
}

// ---- The reader ----

int read_cat_dimension(int32_t model, int32_t jdim, int32_t layer, char usage, int32_t plane, int32_t colour,
                       int32_t* next, gco_block* block) {
    // Returns 0 with one slot filled and *next raised by 1, or an error with the block and *next
    // unchanged. The order keeps it so: the type is read first, then the room is tested, the
    // entity built, the header made, and the slot written last.
    int32_t status = 0;
    cicbpl(&model, &plane, &status);
    if (status != 0 && debug4()) log_debug("Debug: cicbpl - bpln %d ier %d\n", plane, status);
    DimCounts c;
    cirdig(model, jdim, &c.ityp, &c.nbval, &c.nbtxt, &c.nbpar, &c.nbwit, &c.iwitns, c.itolm, &c.ier);
    if (debug4()) {
        log_debug("Debug: cirdig - jdim %d ityp %d nbval %d nbtxt %d", jdim, c.ityp, c.nbval, c.nbtxt);
        log_continue("nbpar %d nbwit %d iwitns %d itolm %d %d ier %d\n", c.nbpar, c.nbwit, c.iwitns, c.itolm[0],
                     c.itolm[1], c.ier);
    }
    if (c.ier != 0) return c.ier;
    // Tested before anything is allocated, so this return has nothing to release.
    if (!block || !next || *next < 0 || *next >= block->max_ents) return -1;
    dimension2* dim = create_dimension2(-2);
    if (!dim) {
        // The entity cannot be made: reported as failed, not as read.
        log_error("Error: in malloc for dimension catia id %d\n", jdim);
        return -1;
    }
    // 'd' when a drawing is found for the plane, 'v' otherwise. ansi_view_angle looks up a view
    // angle only for 'v'.
    const char realm = find_drawing_by_bpln(block->gco_data, *next, plane) ? 'd' : 'v';
    int r = -1;
    if (c.ityp == 1) {
        if (debug4()) log_debug("Debug: DISTANCE dimension\n");
        r = read_distance_dimension(model, jdim, plane, realm, colour, *next, block->gco_data, dim);
    } else if (c.ityp == 4) {
        if (debug4()) log_debug("Debug: ANGLE dimension.\n");
        r = read_angle_dimension(model, jdim, plane, realm, colour, *next, block->gco_data, dim);
    } else if (c.ityp == 5) {
        if (debug4()) log_debug("Debug: RADIUS/DIAMETER dimension.\n");
        r = read_radius_dimension(model, jdim, plane, realm, colour, *next, block->gco_data, dim);
    } else {
        log_error("Error: unrecognised dimension type\n");
        r = KW_DIM_UNKNOWN;
    }
    // The single place where an entity that a builder left unfinished is released, whichever step
    // failed.
    if (r != 0) {
        free_dimension2(&dim);
        return r;
    }
    entity_header* h = create_entity_header(600, GCO_DIMENSION2, layer, realm, 'y', 'y', usage);
    if (!h) {
        free_dimension2(&dim);
        return -1;
    }
    h->realm_id = plane;
    // From here on the slot holds the header and the entity, and neither is freed in this function
    // any more. he_id is the key by which find_datums looks up slots.
    gco_data& slot = block->gco_data[*next];
    slot.he_id = jdim;
    slot.header = h;
    slot.entity = dim;
    *next += 1;
    return 0;
}
