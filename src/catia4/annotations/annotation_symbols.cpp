// The terminator symbols of a V4 annotation (see annotation_symbols.h).
//
// Sections: the symbol routines; the table and run state; measuring a symbol
// against a graphic; storing; the symbol pass.
#include "catia4/annotations/annotation_symbols.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/elements/colours.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "geometry/conic_inversion.h"
#include "geometry/lines_planes.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kOnLine = 0.001;   // how far a symbol may lie off its piece, and past its ends
// The one failure status cygayi reports, whatever the reader returned.
constexpr int32_t kFailed = 1994;

struct SymbolKind {
    const char* name;
    int32_t type, sub_type;
};
// Indexed by symbol code, so the order of the rows matters: code 3 is the filled arrow with type 1
// and sub-type 3.
constexpr SymbolKind kKinds[14] = {
    {"none", 0, 0},           {"arrow open", 1, 1},     {"arrow closed", 1, 2},  {"arrow filled", 1, 3},
    {"arrow clipped", 1, 4},  {"slash", 7, 0},          {"circle clipped", 4, 4}, {"circle filled", 4, 3},
    {"circle empty", 4, 2},   {"circle x", 4, 5},       {"triangle empty", 5, 2}, {"triangle filled", 5, 3},
    {"cross", 2, 0},          {"x", 6, 0},
};

}  // namespace

// ---- The symbol routines ----

void cygayi(int32_t, int32_t entity, int32_t j, AnnotSymbol* symbol, int32_t* status, int32_t* reader_status) {
    *status = 0;
    const int32_t d = entity_data_offset(entity);
    // An entity without data counts as a missing sub-record. The reader's own code goes out
    // through reader_status, when the caller passes one, since *status keeps only the general
    // failure.
    const int r = d >= 0 ? read_annot_symbol(d, j, symbol) : -2;
    if (reader_status) *reader_status = r;
    if (r != 0) *status = kFailed;
}

void get_symbol_graphic(int32_t, int32_t, int32_t, int32_t, int32_t*, double*, int32_t* status) { *status = 1; }

void symbol_code_kind(int32_t code, int32_t* type, int32_t* sub_type) {
    // An unknown code gives -1 for both, which keeps it distinct from code 0, whose pair is 0 and
    // 0.
    if (code < 0 || code > 13) {
        *type = -1;
        *sub_type = -1;
        return;
    }
    *type = kKinds[code].type;
    *sub_type = kKinds[code].sub_type;
}

const char* symbol_code_name(int32_t code) { return code >= 0 && code <= 13 ? kKinds[code].name : ""; }

// ---- The table and run state ----

namespace {

// The state of one symbol, kept over several calls of the symbol pass so that it is read once and
// stored at most once.
struct SymbolEntry {
    bool read = false;      // the description below was asked for
    int32_t status = 0;     // cygayi's status
    AnnotSymbol symbol;
    bool stored = false;    // the symbol is in the dimension2
};

// term_symbol_table: one entry per symbol number of the annotation being read.
struct SymbolTable {
    // Set once the table belongs to an annotation; entity means nothing before that.
    bool live = false;
    int32_t entity = 0;
    // Symbol j is at index j - 1.
    std::vector<SymbolEntry> entries;
} term_symbol_table;

// A symbol has been measured against a graphic in this run.
bool measured_in_run = false;

bool debug10() { return get_cat_debug_level() == 10; }

}  // namespace

// Starts a new run. The closing call of the pass also empties the table, but measured_in_run is
// cleared only here.
void reset_annotation_symbols() {
    term_symbol_table = SymbolTable();
    measured_in_run = false;
}

// ---- Measuring a symbol against a graphic ----

namespace {

// Parameter t along graphic g (0 at its start, 1 at its end), the distance
// of P from it and its end-to-end length; false when g has no measurable
// geometry (an arc of no radius or sweep, another kind).
bool measure_on_graphic(const dim2_graphic* g, const double P[2], double* t, double* distance, double* span) {
    // The geometry routines work in space, so the plane point gets z = 0.
    const double P3[3] = {P[0], P[1], 0.0};
    if (g->sub_type == 0) {
        const dim2_line& l = g->dim_graphics.dim_line;
        const double A[3] = {l.start.x, l.start.y, 0.0}, B[3] = {l.end.x, l.end.y, 0.0};
        double foot[3];
        if (point_line_projection(A, B, P3, 2, foot, t, distance) != 0) return false;
        *distance = std::fabs(*distance);
        *span = std::hypot(l.end.x - l.start.x, l.end.y - l.start.y);
        return true;
    }
    if (g->sub_type != 1) return false;
    const dim2_arc& a = g->dim_graphics.dim_arc;
    double start = a.start_angle, end = a.end_angle;
    // An arc across the zero direction has its end below its start and gains a full turn: from 5.5
    // to 0.5 becomes 5.5 to 6.783, a sweep of 1.283.
    if (end < start) end += 2.0 * kPi;
    // Written as negated comparisons so that a NaN radius or angle is rejected too. It also keeps
    // the division by the sweep below away from zero.
    if (!(a.radius > 1e-12) || !(end - start > 1e-12)) return false;
    gco_conic c;
    // Fields not set below, among them the off-diagonal terms of orient, must be zero.
    std::memset(&c, 0, sizeof c);
    c.gco_type = 2;
    c.type = 'a';
    c.vertex = {a.origin.x, a.origin.y, 0.0};
    c.hmajor = a.radius;
    c.start_angle = start;
    c.end_angle = end;
    // Unit axes: the arc lies in the drawing plane without rotation, so its angles carry over
    // unchanged.
    for (int i = 0; i < 3; ++i) c.orient[i][i] = 1.0;
    double foot[3], u = 0.0, dist = 0.0;
    // t becomes the share of the sweep, so a point at pi/2 on an arc from 0 to pi has t = 0.5. The
    // span is the chord and not the arc length: a half circle of radius 10 gives 20.
    if (conic_parameter_of_point(&c, P3, foot, &u, &dist) != 0) return false;
    *t = (u - start) / (end - start);
    *distance = std::fabs(dist);
    *span = std::hypot(a.radius * (std::cos(end) - std::cos(start)), a.radius * (std::sin(end) - std::sin(start)));
    return true;
}

// ---- Storing ----

void debug_symbol(const dim2_term_symbol* s, int32_t code, double vertex, double implant, int32_t component) {
    if (!debug10()) return;
    log_debug("Debug: Symbol type %s\n", symbol_code_name(code));
    // Code 0 draws nothing, so its name is the only line logged.
    if (code <= 0) return;
    log_debug("Debug: symbol length %f\n", s->length);
    log_debug("Debug: symbol diameter %f\n", s->diam);
    log_debug("Debug: symbol colour %d\n", s->colour);
    log_debug("Debug: symbol internal colour %d\n", s->int_colour);
    log_debug("Debug: symbol font   %d\n", s->line_font);
    log_debug("Debug: symbol width  %f\n", s->line_width);
    log_debug("Debug: Symbols are %s\n", s->symbol_in == 0 ? "in" : "out");
    log_debug("Debug: symbol vertex angle %f\n", vertex);
    log_debug("Debug: symbol implant angle %f\n", implant);
    log_debug("Debug: symbol at %f, %f\n", s->position.x, s->position.y);
    log_debug("Debug: symbol on component %d\n", component);
}

// The record of symbol s; null without memory.
dim2_term_symbol* make_term_symbol(int32_t model, int32_t entity, const AnnotSymbol& s, double t, int32_t graphic,
                                   double default_length) {
    // The record comes from calloc because append_term_symbol may release it with free. The caller
    // owns it until then.
    auto* r = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
    if (!r) return nullptr;
    symbol_code_kind(s.code, &r->type, &r->sub_type);
    r->assoc_graphics = graphic;
    // 1 at the start of the piece, 2 at its end, 0 in between or without a piece. A t of 0.9995
    // counts as the end. For a negative graphic t is not looked at.
    r->location = graphic < 0 ? 0 : std::fabs(t) < kOnLine ? 1 : std::fabs(t - 1.0) < kOnLine ? 2 : 0;
    r->visible = 'y';
    const double va = kPi * s.vertex_angle / 180.0;
    // Once a parameter read has failed, the later ones count as failed too.
    bool failed = false;
    // Remains the length when the symbol has code 0 or its length parameter cannot be read.
    double length = default_length;
    if (s.code > 0) {
        int32_t success = 0, status = 0;
        std::vector<unsigned char> b = util_dim_yrepn(model, entity, "SSYLO1  ", 8, 13, "symbol length", &success, &status);
        // The parameter holds one 8-byte double per symbol code, from code 1 on. Code 3 needs at
        // least 24 bytes and takes the double at byte 16; a shorter block counts as a failed read.
        if (status == 0 && b.size() >= static_cast<size_t>(8) * static_cast<size_t>(s.code)) {
            std::memcpy(&length, b.data() + 8 * static_cast<size_t>(s.code - 1), 8);
            // Takes the part of the length along the symbol's axis: 5 with a vertex angle of 60
            // degrees becomes 5 * cos(30) = 4.33.
            length *= std::cos(va / 2.0);
        } else {
            failed = true;
        }
        double scale = 1.0;
        // The scale is not asked for after a failed length read. If the scale itself fails, the
        // length stays unscaled and the reversal below is skipped.
        if (!failed && dim_std_double(model, entity, "SECHE5  ", "symbol scale", &scale)) length *= scale;
        else failed = true;
    }
    int32_t reversal = 0;
    // A reversal of 1 gives 0, which the log prints as "in", and another value gives 1. After a
    // failure the result is 0 as well.
    r->symbol_in = !failed && dim_std_int(model, entity, "USYPOS  ", 1, 0, "symbol reversal", &reversal)
                       ? (reversal == 1 ? 0 : 1)
                       : 0;
    r->colour = s.colour;
    r->int_colour = s.int_colour;
    r->line_font = s.font;
    r->line_density = 0;
    r->line_width = s.width;
    r->position = {s.x, s.y};
    r->angle = s.implant_angle;
    r->length = std::fabs(length);
    r->diam = std::fabs(2.0 * length * std::sin(va / 2.0));
    r->ngraphics = 0;
    r->graphics = nullptr;
    return r;
}

// Appends r to the dimension2's symbols and, for a graphic index, the new
// index to that graphic's list. False (r freed) when a list cannot grow or
// the graphic is not there.
bool append_term_symbol(dimension2* dim, dim2_term_symbol* r, int32_t graphic) {
    // Kept to tell from the growth of the count whether add_term_symbol stored the record.
    const int32_t before = dim->nsymbols;
    if (graphic >= 0) {
        add_term_symbol(dim, r, graphic);
        return dim->nsymbols > before;
    }
    // An unattached symbol goes only into the dimension's own list. The result is held apart from
    // dim->term_symbols because a failed realloc leaves the old array valid and still in use.
    auto** grown = static_cast<dim2_term_symbol**>(
        std::realloc(dim->term_symbols, sizeof(dim2_term_symbol*) * (static_cast<size_t>(before) + 1)));
    if (!grown) {
        log_warn("Warning: terminator symbol dropped: no memory\n");
        std::free(r);
        return false;
    }
    dim->term_symbols = grown;
    r->assoc_graphics = -1;
    // The count rises only after the array has room, so it never covers an unset slot here.
    dim->term_symbols[dim->nsymbols++] = r;
    return true;
}

}  // namespace

// ---- The symbol pass ----

int dr_cat_dim_symbols_v4(int32_t model, int32_t entity, int32_t component_class, int32_t symbols,
                          int32_t component, int32_t graphic, dimension2* dim, int32_t colour) {
    SymbolTable& table = term_symbol_table;
    // A table left from another annotation is dropped, since its entries would be taken for
    // symbols of this one.
    if (table.live && table.entity != entity) table = SymbolTable();
    int32_t n = symbols;
    if (n > KW_MAX_ANNOT_SYMBOLS) {
        // A table that is not yet live marks the first call for the annotation, so the warning is
        // not repeated for each piece.
        if (!table.live)
            log_warn("Warning: annotation catia id %d announces %d symbols: only the first %d are read\n", entity, n,
                     KW_MAX_ANNOT_SYMBOLS);
        n = KW_MAX_ANNOT_SYMBOLS;
    }
    if (!table.live && n >= 0) {
        table.live = true;
        table.entity = entity;
    }
    // The table only grows, so entries read or stored by earlier calls keep their state.
    if (n > 0 && table.entries.size() < static_cast<size_t>(n)) table.entries.resize(static_cast<size_t>(n));
    double default_length = 1.0;
    // Without a dimension2 no symbol is read, but the closing call still empties the table below.
    for (int32_t j = 1; dim && j <= n; ++j) {
        SymbolEntry& e = table.entries[static_cast<size_t>(j - 1)];
        if (!e.read) {
            cygayi(model, entity, j, &e.symbol, &e.status);
            // Set whatever the outcome, so a failed read is not tried again for the next piece.
            e.read = true;
            if (e.status == 0) {
                // A colour of 0 takes the caller's colour; others are mapped to the model's index.
                // This belongs inside the single read, as a second pass would map an index already
                // mapped.
                for (int32_t* c : {&e.symbol.colour, &e.symbol.int_colour}) {
                    if (*c == 0) *c = colour;
                    else map_colour_index(model, c);
                }
            }
        }
        // A working copy: the -1 for a symbol of another piece must not replace the read status,
        // which later calls still need.
        int32_t status = e.status;
        const AnnotSymbol& s = e.symbol;
        double t = 0.0, distance = 0.0;
        bool on_piece = false;
        if (status == 0) {
            // A symbol is only measured against pieces of its own component, so one lying by
            // chance on another line is not attached there.
            if (graphic < 0 || s.component != component || s.component_class != component_class) {
                status = -1;
            } else if (graphic < dim->ngraphics && dim->graphics && dim->graphics[graphic]) {
                double span = 0.0;
                const double P[2] = {s.x, s.y};
                if (measure_on_graphic(dim->graphics[graphic], P, &t, &distance, &span)) {
                    if (!measured_in_run) {
                        measured_in_run = true;
                        // The first piece measured in a run sets the fallback length for the rest
                        // of this call to a twentieth of its span: a line of 100 gives 5.
                        default_length = span / 20.0;
                    }
                    // The symbol must lie on the piece and within its ends: t = 1.0005 passes, t =
                    // 1.002 does not.
                    on_piece = distance < kOnLine && t > -kOnLine && t < 1.0 + kOnLine;
                }
            } else {
                status = -1;
            }
        }
        // The closing call stores a symbol that no piece took, unattached.
        const bool unattached = graphic == -1 && e.status == 0 && !e.stored;
        if ((status == 0 && on_piece && !e.stored) || unattached) {
            dim2_term_symbol* r = make_term_symbol(model, entity, s, t, unattached ? -1 : graphic, default_length);
            // Without memory the symbol stays unstored and the loop goes on with the next.
            if (!r) continue;
            debug_symbol(r, s.code, s.vertex_angle, s.implant_angle, s.component);
            for (int32_t k = 1; k <= s.graphics; ++k) {
                int32_t plot = 0, gs = 0;
                double points[6] = {};
                get_symbol_graphic(model, entity, j, k, &plot, points, &gs);
            }
            // Marked only on success, so a symbol whose list could not grow may still be taken by
            // a later piece or the closing call.
            if (append_term_symbol(dim, r, unattached ? -1 : graphic)) e.stored = true;
            continue;
        }
        // At debug level 4 this also reports symbols that merely belong to another component, with
        // status -1.
        if (status != 0 && get_cat_debug_level() == 4)
            log_warn("Warning: in dr_cat_dim_symbols_v4 from cygayi %d\n", status);
    }
    // Ends the annotation: a further call for the same entity reads its symbols afresh.
    if (graphic == -1) table = SymbolTable();
    return 0;
}
