// Draw texts and NOTEs into text dimension2 entities (draw_texts.h).
//
// Sections: angles and block presets; dr_cat_text; dr_cat_note;
// read_draw_text.
#include "catia4/drafts/draw_texts.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/space_texts.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_damage.h"
#include "gco/character_maps.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"

namespace {

constexpr double kPi = 3.141592653589793;

int level() { return get_cat_debug_level(); }

// The result is used as a divisor, so a scale that is zero, negative or not a number is replaced
// by 1.
double unit() {
    const double u = run_unit_scale();
    return u > 0.0 ? u : 1.0;
}

void unit_matrix(double m[3][3]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
    }
}

// For the error exits of dr_cat_text, while the vector still owns the lines. Once the pointers
// have been handed to the block it must not be called, as the block then holds the same lines.
void free_lines(std::vector<dim2_text_line*>& lines) {
    for (dim2_text_line* l : lines) {
        if (!l) continue;
        if (l->string) {
            std::free(l->string->chars);
            std::free(l->string);
        }
        std::free(l->frame);
        std::free(l->score);
        std::free(l);
    }
    lines.clear();
}

// One piece of the text into its line record: false when the piece cannot be
// read or names no font slot (its outputs are then not used).
struct LineState {
    int32_t previous = -1;   // previous line number
    int32_t counter = -1;    // line counter
    double shift = 0.0;      // offset of the current line below the first
    double along = 0.0;      // advance along the current line
};

}  // namespace

// Takes and returns degrees, turning text that would read upside down by half a turn: 120 becomes
// 300, 200 becomes 20 and 180 becomes 0, while 90 and 270 stay. Only one full turn is added or
// removed, so the input should lie between -360 and 720.
double upright_text_angle(double a) {
    // Snaps values within one degree of a full turn to 0, before the wrap: 359.5 and 360.5 both
    // become 0, but -0.5 wraps to 359.5 and keeps that value.
    if (std::fabs(360.0 - a) < 1.0) a = 0.0;
    if (a > 360.0) {
        a -= 360.0;
    } else if (a < 0.0) {
        a += 360.0;
    }
    if (a > 90.0) {
        if (a < 180.0) {
            a += 180.0;
        } else if (a < 270.0) {
            a -= 180.0;
        }
    }
    return a;
}

// Builds one text block from all pieces and appends it to dim, which holds it from then on.
// Returns 0, or -1 with the block and its lines freed and dim->ntext unchanged, so a text is added
// whole or not at all.
int dr_cat_text(int32_t model, int32_t jent, int32_t layer, char usage, double view_angle, int32_t plane,
                int32_t colour, int32_t next, const gco_data*, dimension2* dim) {
    // If cinrgc fails the names stay blank and the text is still converted; missing font names are
    // not treated as an error.
    char slots_names[4][5] = {"    ", "    ", "    ", "    "};
    Gco_char_block2* block = create_dimension2_text(0);
    if (!block) {
        log_warn("Warning: mallocing memory for text\n");
        return -1;
    }
    if (level() == 25) {
        log_debug("Debug: in dr_cat_text mnum %d,jent %d, layer %d, usage %d, ingco %d,bpln %d\n", model, jent, layer,
                  usage, next, plane);
    }
    block->text_type = 0;
    block->origin = {0.0, 0.0, 0.0};
    block->params.proportional = 'n';
    block->params.mirror = 'n';
    // The two justifications set here are only presets, replaced below from the values cirdtg
    // returns; horiz_just keeps its 'l'.
    block->params.justification = 'l';
    block->params.vjustification = 'b';
    block->params.horiz_just = 'l';
    block->params.direction = 'l';
    block->params.base_angle = 0.0;
    unit_matrix(block->orient);
    block->orientation_relative_to = 1;
    block->text_orientation = 3;
    if (level() == 4) log_debug("Debug: calling cinrgc - mnum %d\n", model);
    char fonts[16];
    std::memset(fonts, ' ', sizeof fonts);
    int32_t ivisu = 0, ier = 0;
    double symang = 0.0, symlen = 0.0;
    cinrgc(model, fonts, &ivisu, &symang, &symlen, &ier);
    if (level() > 2) log_debug("Debug: cinrgc - mnum %d ivisu %d symang %f symlen %f\n", model, ivisu, symang, symlen);
    if (ier == 0) {
        for (int k = 0; k < 4; ++k) {
            // The 16 characters are four names side by side without terminators, so each is copied
            // and closed with a zero.
            std::memcpy(slots_names[k], fonts + 4 * k, 4);
            slots_names[k][4] = '\0';
            if (level() == 4) log_debug("Debug: font name %d is %s\n", k, slots_names[k]);
        }
    }
    if (level() == 4) log_debug("Debug: calling cirdtg - mnum %d\n", model);
    int32_t ityptx = 0, iboxed = 0, nstext = 0, ipar = 0, istand = 0, iustv = 0, iusth = 0;
    double pt[2] = {0, 0}, ang = 0, xlinsp = 0;
    cirdtg(model, jent, &ityptx, &iboxed, &nstext, &ipar, pt, &ang, &istand, &xlinsp, &iustv, &iusth, &ier);
    if (level() == 4) {
        log_debug("Debug: cirdtg - mnum %d jent %d ityptx %d iboxed %d nstext %d ipar %d pt %f %f ang %f istand %d "
                  "xlinsp %f iustv %d iusth %d\n",
                  model, jent, ityptx, iboxed, nstext, ipar, pt[0], pt[1], ang, istand, xlinsp, iustv, iusth);
        log_debug("Debug: returned nstext %d\n", nstext);
    }
    // A text without pieces is refused, so the code after the loop can count on at least one line
    // and on a base angle taken from the first piece.
    if (ier != 0 || nstext <= 0) {
        free_dimension2_text(&block);
        return -1;
    }
    std::vector<dim2_text_line*> lines;
    LineState state;
    const double text_width = 0.2 / unit();
    for (int32_t l = 1; l <= nstext; ++l) {
        dim2_text_line* line = create_dimension2_text_line(0);
        if (!line) {
            free_lines(lines);
            free_dimension2_text(&block);
            return -1;
        }
        // Stored at once, before anything else can fail, so that free_lines on any later exit also
        // releases the line being built.
        lines.push_back(line);
        int32_t numlin = 0, nbchar = 0, icset1 = 0, pier = 0;
        char ltext[KW_TEXT_PIECE_CAPACITY] = {};
        double pt1[2] = {0, 0}, a = 0, size[2] = {0, 0}, cspa1 = 0, slant = 0;
        cirdts(model, jent, l, &numlin, &nbchar, ltext, pt1, &a, &icset1, size, &cspa1, &slant, &pier);
        if (level() == 4) {
            log_debug("Debug: cirdts - mnum %d jent %d, l %d, numlin %d, nbchar %d, ltext[0] %c, pt1 %f %f, ang %f, "
                      "icset1 %d, size[] %f,%f, cspa1 %f, slant %f\n",
                      model, jent, l, numlin, nbchar, ltext[0], pt1[0], pt1[1], a, icset1, size[0], size[1], cspa1,
                      slant);
            log_debug("Debug: cirdts returned nbchar %d\n", nbchar);
        }
        // A piece that cannot be read, or whose font index names none of the
        // four font slots, leaves the whole text unread.
        if (pier != 0 || nbchar < 0 || nbchar >= KW_TEXT_PIECE_CAPACITY) {
            log_error("Error: text piece %d of draw text catia id %d cannot be read (error %d)\n", l, jent, pier);
            free_lines(lines);
            free_dimension2_text(&block);
            return -1;
        }
        // The index counts from 1 and picks slots_names[icset1 - 1] below; anything outside 1 to 4
        // would read beyond the four names.
        if (icset1 < 1 || icset1 > 4) {
            log_error("Error: text piece %d of draw text catia id %d has font index %d, not 1 to 4\n", l, jent, icset1);
            free_lines(lines);
            free_dimension2_text(&block);
            return -1;
        }
        // cirdts returns degrees; the angle is made upright first and then converted, since the
        // sines and cosines below need radians.
        a = upright_text_angle(a) * kPi / 180.0;
        if (l == 1) block->params.base_angle = a;
        const double height = size[0];
        line->params.height = height;
        line->params.slant = slant * kPi / 180.0;
        line->params.width = size[1];
        // Spacing is stored as a multiple of the height: height 4 with xlinsp 2 gives 1.5. A zero
        // height would divide by zero and gets 1.
        line->params.line_spacing = height != 0.0 ? 1.0 + xlinsp / height : 1.0;
        line->params.inter_char_spacing = cspa1;
        line->params.colour = colour;
        line->params.font_id = -1;
        std::memcpy(line->params.font_name, slots_names[icset1 - 1], 5);
        line->params.text_density = 0;
        line->params.text_width = text_width;
        line->origin_in_use = 1;
        // Pieces with the same line number continue one line; a change of number starts another
        // and resets the advance.
        if (numlin != state.previous) {
            // The counter moves by the difference in line numbers, so skipped numbers leave blank
            // lines and falling numbers move down too. Numbers 1, 1, 3 give counters 0, 0, 2; with
            // spacing 1.5 and height 4 the shifts are 0, 0 and 12.
            state.counter += state.previous < 0 ? 1 : std::abs(numlin - state.previous);
            state.shift = line->params.line_spacing * state.counter * height;
            state.along = 0.0;
        }
        state.previous = numlin;
        line->nline = numlin;
        // The line offset runs across the text, the advance along it.
        line->origin.x = pt1[0] + state.shift * std::sin(a) + state.along * std::cos(a);
        line->origin.y = pt1[1] - state.shift * std::cos(a) + state.along * std::sin(a);
        // Shift and advance are both 0 for the first piece, so the block's origin is the text's
        // own position.
        if (l == 1) {
            block->origin.x = line->origin.x;
            block->origin.y = line->origin.y;
        }
        // An empty piece keeps a null array with a count of 0. Testing nbchar as well lets the
        // check below tell that case from a failed allocation.
        int32_t* codes = nbchar > 0 ? static_cast<int32_t*>(std::calloc(static_cast<size_t>(nbchar), sizeof(int32_t)))
                                    : nullptr;
        if (nbchar > 0 && !codes) {
            free_lines(lines);
            free_dimension2_text(&block);
            return -1;
        }
        if (level() == 4) log_debug("Debug: using text font icset %d %s\n", icset1, line->params.font_name);
        // The number of bytes per character, used for the advance: 2 for the two font names tested
        // below, otherwise 1.
        int q = 1;
        if (std::strncmp(line->params.font_name, "KANK", 4) == 0 || std::strncmp(line->params.font_name, "KANJ", 4) == 0) {
            q = 2;
            // Double-byte text takes this conversion in place of the EBCDIC one, never both.
            // Either has to run before chars_to_gco_chars, which reads the changed ltext.
            convert_host_dbcs(reinterpret_cast<unsigned char*>(ltext), nbchar);
        } else if (get_mvs_flag()) {
            translate_ebcdic_ascii(ltext, nbchar, 0);
        }
        chars_to_gco_chars(GCO_CHAR_MAP_CODE_PAGES, ltext, nbchar, line->params.font_id, line->params.font_name,
                           codes);
        line->string->nchars = nbchar;
        // The line takes over the array here, so from now on free_lines releases it.
        line->string->chars = codes;
        // Done after the origin is set, so that the next piece on this line starts where this one
        // ends. Eight bytes at width 3 advance 24, or 12 for a double-byte font.
        state.along += nbchar * size[1] / q;
    }
    // Counts text lines, skipped ones included, whereas nstxt below counts pieces: line numbers 1,
    // 1, 3 give nlines 3 and nstxt 3, but 1, 1, 2 give 2 and 3.
    block->nlines = state.counter + 1;
    block->params.vjustification = iustv == 2 ? 'm' : iustv == 3 ? 't' : 'b';
    block->params.justification = iusth == 2 ? 'c' : iusth == 3 ? 'r' : 'l';
    // With istand 1 the view's angle, in degrees, is taken off: a text at 30 degrees in a view at
    // 30 degrees gets 0. Only the block's angle changes; the line origins were already placed with
    // the unreduced one.
    if (istand == 1) block->params.base_angle -= view_angle * kPi / 180.0;
    auto** stxt = static_cast<dim2_text_line**>(std::malloc(sizeof(dim2_text_line*) * lines.size()));
    auto** texts = static_cast<Gco_char_block2**>(
        std::realloc(dim->text, sizeof(Gco_char_block2*) * (static_cast<size_t>(dim->ntext) + 1)));
    // A successful realloc may have moved the array, so the new pointer must be stored even if the
    // other allocation failed; otherwise dim would keep a pointer to freed memory. When realloc
    // itself fails the old array stays valid.
    if (texts) dim->text = texts;
    if (!stxt || !texts) {
        std::free(stxt);
        free_lines(lines);
        free_dimension2_text(&block);
        return -1;
    }
    // Ownership of the lines passes to the block here, after the last step that can fail.
    for (size_t k = 0; k < lines.size(); ++k) stxt[k] = lines[k];
    block->stxt = stxt;
    block->nstxt = static_cast<int32_t>(lines.size());
    dim->text[dim->ntext++] = block;
    // Only the first text of a dimension sets its angle, in degrees and with the view's angle
    // already taken off.
    if (dim->ntext == 1) dim->dim_angle = block->params.base_angle * 180.0 / kPi;
    return 0;
}

// Adds the text first, then the base line and leaders as graphics of the same dimension. If the
// geometry cannot be read the result is that error, with the text already in dim; the caller must
// then discard dim, as read_draw_text does for any result but 0.
int dr_cat_note(int32_t model, int32_t jent, int32_t layer, char usage, double view_angle, double view_scale,
                int32_t plane, int32_t colour, int32_t next, const gco_data* slots, dimension2* dim) {
    if (level() == 20) log_debug("Debug: in dr_cat_note \n");
    const int r = dr_cat_text(model, jent, layer, usage, view_angle, plane, colour, next, slots, dim);
    if (r != 0) return r;
    int32_t isymb = 0, naleft = 0, naright = 0, ier = 0;
    double ptleft[2] = {0, 0}, ptright[2] = {0, 0};
    std::vector<double> ends;
    read_note_geometry(model, jent, view_scale, &isymb, ptleft, ptright, &naleft, &naright, ends, &ier);
    if (ier != 0) {
        log_error("Error: %d reading note geometry \n", ier);
        return ier;
    }
    const int32_t n = naleft + naright;
    // A note without leaders succeeds as plain text, and its base line is not drawn either.
    if (n <= 0 || ends.size() < 2 * static_cast<size_t>(n)) return 0;
    if (level() == 20) {
        log_debug("Debug: note geom : isymb %d, naleft %d, naright %d\n", isymb, naleft, naright);
        log_debug("                : ptleft  %f %f\n", ptleft[0], ptleft[1]);
        log_debug("                : ptright %f %f\n", ptright[0], ptright[1]);
        for (int32_t i = 0; i < n; ++i) {
            log_debug(i < naleft ? "                : left end %f %f\n" : "                : right end %f %f\n",
                      ends[2 * i], ends[2 * i + 1]);
        }
    }
    // Draws one segment; the result identifies the graphic for the arrowhead and is negative when
    // none was made.
    auto line = [&](double x1, double y1, double x2, double y2) {
        const double v[6] = {x1, y1, x2, y2, 0.0, 0.0};
        return dr_cat_dim_grapics(2, 0.2, colour, 1, 1, v, &dim->ngraphics, &dim->graphics);
    };
    line(ptleft[0], ptleft[1], ptright[0], ptright[1]);
    // Draws one side as a chain from the base line's end through its leader ends: with ends E0 and
    // E1 the segments are ptleft to E0 and E0 to E1, and only E1 gets an arrowhead.
    auto side = [&](const double from[2], int32_t first, int32_t count) {
        if (count <= 0) return;
        double x = from[0], y = from[1];
        int32_t last = -1;
        // Keeps the start of the latest segment, needed after the loop for the arrowhead's
        // direction, when x and y have already moved to its end.
        double lx = x, ly = y;
        for (int32_t i = first; i < first + count; ++i) {
            const double ex = ends[2 * i], ey = ends[2 * i + 1];
            last = line(x, y, ex, ey);
            lx = x;
            ly = y;
            x = ex;
            y = ey;
        }
        // An arrowhead only on a leader that was made.
        if (last < 0) return;
        auto* s = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
        // Without memory for the symbol the leader stays without an arrowhead, and the note still
        // succeeds.
        if (!s) return;
        s->type = 1;
        s->sub_type = 1;
        s->location = 1;
        s->visible = 'y';
        s->length = 3.0 / unit();
        s->diam = 2.0 / unit();
        // The angle points back along the last segment: one running to the right gives 180, one
        // running straight up gives 270.
        s->angle = 180.0 + std::atan2(y - ly, x - lx) * 180.0 / kPi;
        s->symbol_in = 0;
        s->colour = colour;
        s->line_font = 1;
        s->line_width = 0.2;
        s->position = {x, y};
        add_term_symbol(dim, s, last);
    };
    side(ptleft, 0, naleft);
    // The right ends start at index naleft, because read_note_geometry stores all left ends before
    // them.
    side(ptright, naleft, naright);
    return 0;
}

// Turns one draw text into a dimension2 entity in slot *next. On success the slot is filled and
// *next moves on by one; on any failure both are left as they were and the result is not 0.
int read_draw_text(int32_t model, int32_t jent, int32_t layer, char usage, double view_angle, double view_scale,
                   int32_t colour, int32_t* next, gco_block* block, int32_t plane) {
    int32_t ityptx = 0, iboxed = 0, nstext = 0, ipar = 0, istand = 0, iustv = 0, iusth = 0, ier = 0;
    double pt[2] = {0, 0}, ang = 0, xlinsp = 0;
    // Read here for the subtype that selects the conversion; dr_cat_text reads the same data again
    // for itself. A text of another view ends here with -1.
    cirdtg(model, jent, &ityptx, &iboxed, &nstext, &ipar, pt, &ang, &istand, &xlinsp, &iustv, &iusth, &ier);
    if (ier != 0) {
        log_error("Error: in cirdtg reading text general data\n");
        return -1;
    }
    // The slot is checked before anything is built, so a full block costs no conversion and leaves
    // nothing to release.
    if (!block || !next || *next < 0 || *next >= block->max_ents) return -1;
    dimension2* dim = create_dimension2(-1);
    if (!dim) return -1;
    dim->dim_type = 9;
    dim->sub_type = 0;
    dim->picture_number = plane;
    dim->nvals = 0;
    dim->associative = 'n';
    // Stays -1 for the subtypes that are only logged below, which sends them to the common release
    // at the end.
    int r = -1;
    switch (ityptx) {
        case 0:
            if (level() == 4) log_debug("Debug: NOTE text processed\n");
            r = dr_cat_note(model, jent, layer, usage, view_angle, view_scale, plane, colour, *next, block->gco_data,
                            dim);
            break;
        case 1:
            if (level() == 4) log_debug("Debug: Text processed\n");
            r = dr_cat_text(model, jent, layer, usage, view_angle, plane, colour, *next, block->gco_data, dim);
            break;
        case 2: log_warn("Warning: v3 G.D.&T. FEATURE text not processed\n"); break;
        case 3: log_warn("Warning: v3 DATUM TARGET text not processed\n"); break;
        case 4: log_warn("Warning: v3 TEXT FIELD not processed\n"); break;
        case 5: log_warn("Warning: v3 TEXT NODE not processed\n"); break;
        default: log_error("Error: unrecognised text type %d jent %d\n", ityptx, jent); break;
    }
    if (r == 0) {
        // The header is made only after the conversion succeeded, and the slot is written only
        // once both header and entity exist, so the block never holds half an entity.
        entity_header* h = create_entity_header(600, GCO_DIMENSION2, layer, 'v', 'y', 'y', usage);
        if (!h) {
            r = -1;
        } else {
            h->realm_id = plane;
            gco_data& slot = block->gco_data[*next];
            slot.header = h;
            // The block holds dim from here on, which is why this path returns before the release
            // below.
            slot.entity = dim;
            slot.he_id = jent;
            *next += 1;
            return 0;
        }
    }
    // Reached by every failure after dim was created, including a note whose text was added but
    // whose geometry could not be read.
    free_dimension2(&dim);
    return r;
}
