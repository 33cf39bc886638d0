// The text table of a classic dimension into dimension2 text records, and
// terminator symbols appended to a dimension2 and linked to the graphic
// component they end (table format in classic_dimension_tables.h).
//
// A text entry, relative to its header cell h: h (kind, length), h + 1 and
// h + 2 origin, h + 3 height, h + 4 width, h + 5 angle (degrees), h + 6 slant
// (degrees), h + 7 inter-character spacing, h + 8 the font name's 4
// characters, h + 9 the character count n (first 32 bits), from h + 10 the
// characters, 8 a cell.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/elements/space_texts.h"
#include "gco/character_maps.h"

namespace {

// Walks a cell table of dimension texts and appends a text record to the dimension for each usable
// entry, and separately attaches terminator symbols to a dimension. The walk in add_dim_texts
// checks an entry's extent and character count before make_text indexes its cells directly, so
// that order must stay. Arrays in the dimension grow by one slot per append, and the matching
// counter moves only once the slot is filled. An entry or symbol that cannot be added is released
// with a warning, leaving the earlier ones in place.
constexpr double kPi = 3.141592653589793;

// The dimension2 text type of a table kind (1 to 7); -1 for a kind that is skipped.
int32_t text_type_of(int32_t kind) {
    // Type 0 is a real result (kind 7), so callers must test for a negative value, not for zero.
    switch (kind) {
        case 1: return 1;
        case 2: return 2;
        case 3:
        case 4: return 3;
        case 5: return 4;
        case 6: return 5;
        case 7: return 0;
        default: return -1;
    }
}

// Serves a line not yet hung in a text record; string is tested first because its chars are
// reached through it.
void free_line(dim2_text_line* line) {
    if (!line) return;
    if (line->string) std::free(line->string->chars);
    std::free(line->string);
    std::free(line);
}

// One text record from the entry at cell h; null when a part cannot be made.
Gco_char_block2* make_text(const DimTable& table, int64_t h, int32_t n, int32_t colour) {
    Gco_char_block2* text = create_dimension2_text(0);
    dim2_text_line* line = create_dimension2_text_line(0);
    auto** lines = static_cast<dim2_text_line**>(std::calloc(1, sizeof(dim2_text_line*)));
    // At least one element is requested, so a null result means no memory even when n is 0.
    auto* codes = static_cast<int32_t*>(std::calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(int32_t)));
    if (!text || !line || !line->string || !lines || !codes) {
        std::free(codes);
        std::free(lines);
        free_line(line);
        free_dimension2_text(&text);
        return nullptr;
    }
    double x = 0, y = 0, height = 0, width = 0, angle = 0, slant = 0, spacing = 0;
    table.real(h + 1, &x);
    table.real(h + 2, &y);
    table.real(h + 3, &height);
    table.real(h + 4, &width);
    table.real(h + 5, &angle);
    table.real(h + 6, &slant);
    table.real(h + 7, &spacing);
    text->nlines = 1;
    text->nstxt = 1;
    text->origin = {x, y, 0.0};
    text->params.justification = 'l';
    text->params.vjustification = 'b';
    text->params.horiz_just = 'l';
    text->params.proportional = 'n';
    text->params.mirror = 'n';
    text->params.direction = 'l';
    // The table holds degrees and the record radians: 90 becomes about 1.5708. The slant below is
    // converted likewise.
    text->params.base_angle = angle * kPi / 180.0;
    text->frame = nullptr;
    text->score = nullptr;
    line->params.height = height;
    line->params.slant = slant * kPi / 180.0;
    line->params.width = width;
    line->params.line_spacing = 1.5;
    line->params.inter_char_spacing = spacing;
    line->params.colour = colour;
    line->params.font_id = 0;
    std::memset(line->params.font_name, 0, sizeof line->params.font_name);
    std::memcpy(line->params.font_name, table.cells[static_cast<size_t>(h + 8)].bytes, 4);
    line->params.text_density = 0;
    line->params.text_width = 0.2;
    line->frame = nullptr;
    line->score = nullptr;
    line->nline = 0;
    line->origin_in_use = 0;
    line->origin = run_options.pt_assoc ? dim2_point2{x, y} : dim2_point2{0.0, 0.0};
    const bool double_byte = std::strncmp(line->params.font_name, "KANK", 4) == 0 ||
                             std::strncmp(line->params.font_name, "KANJ", 4) == 0;
    // Each pass handles one cell of up to 8 characters. With n = 12, the first pass takes 8 and
    // the second takes 4, written from codes + 8. Since 8 is even, a two-byte character never
    // straddles two passes.
    for (int32_t k = 0; 8 * k < n; ++k) {
        unsigned char chars[8];
        // Works on a local copy, so the double-byte conversion leaves the table's cells unchanged.
        std::memcpy(chars, table.cells[static_cast<size_t>(h + 10 + k)].bytes, 8);
        const int32_t m = n - 8 * k < 8 ? n - 8 * k : 8;
        if (double_byte) convert_host_dbcs(chars, m);
        chars_to_gco_chars(GCO_CHAR_MAP_CODE_PAGES, reinterpret_cast<const char*>(chars), m, -1,
                           line->params.font_name, codes + 8 * k);
    }
    // From here the line's string owns codes; an empty text keeps a null pointer instead, and its
    // one-element buffer is freed.
    line->string->nchars = n;
    line->string->chars = n > 0 ? codes : nullptr;
    if (n <= 0) std::free(codes);
    lines[0] = line;
    text->stxt = lines;
    // Fills orient with a rotation about the z axis by the base angle in radians; at 90 degrees
    // the first row is about (0, -1, 0).
    const double a = text->params.base_angle;
    text->orient[0][0] = std::cos(a);
    text->orient[0][1] = -std::sin(a);
    text->orient[0][2] = 0.0;
    text->orient[1][0] = std::sin(a);
    text->orient[1][1] = std::cos(a);
    text->orient[1][2] = 0.0;
    text->orient[2][0] = 0.0;
    text->orient[2][1] = 0.0;
    text->orient[2][2] = 1.0;
    text->orientation_relative_to = 1;
    text->text_orientation = 3;
    return text;
}

}  // namespace

int add_dim_texts(dimension2* dimension, int32_t colour, const DimTable& tbtxt, int32_t length) {
    if (!dimension) return 0;
    // Limits where an entry may start; its extent is checked against the full table size, so an
    // entry may run past length.
    const int64_t end = length < tbtxt.size() ? length : tbtxt.size();
    for (int64_t h = 1; h < end;) {
        int32_t kind = 0, cells = 0;
        tbtxt.ints(h, &kind, &cells);
        // An entry must advance the walk and lie inside the table.
        if (cells < 1 || h + cells > tbtxt.size()) {
            log_warn("Warning: dimension text table entry at cell %lld has a length of %d cells\n",
                     static_cast<long long>(h), cells);
            // Without a usable length the next header cannot be located, so the walk ends, keeping
            // the texts already added.
            break;
        }
        const int32_t type = text_type_of(kind);
        int32_t n = 0, unused = 0;
        if (type >= 0 && cells >= 10) tbtxt.ints(h + 9, &n, &unused);
        // Ten cells precede the characters, whose count is rounded up to whole cells: n = 12 needs
        // 10 + 19 / 8 = 12 cells. The 64-bit sum keeps a huge n from overflowing. A failing entry
        // is skipped, since its length still leads to the next one.
        if (type >= 0 && (cells < 10 || n < 0 || 10 + (static_cast<int64_t>(n) + 7) / 8 > cells)) {
            log_warn("Warning: dimension text table entry at cell %lld holds %d characters in %d cells\n",
                     static_cast<long long>(h), n, cells);
        } else if (type >= 0) {
            Gco_char_block2* text = make_text(tbtxt, h, n, colour);
            auto** grown = text ? static_cast<Gco_char_block2**>(std::realloc(
                                      dimension->text, sizeof(Gco_char_block2*) * (static_cast<size_t>(dimension->ntext) + 1)))
                                : nullptr;
            if (!text || !grown) {
                free_dimension2_text(&text);
                log_warn("Warning: mallocing memory for text\n");
            } else {
                text->text_type = type;
                // Stored only after realloc succeeded; on failure the old array is still valid and
                // stays in the dimension.
                dimension->text = grown;
                dimension->text[dimension->ntext++] = text;
            }
        }
        h += cells;
    }
    return 0;
}

// Takes ownership of symbol: it ends up in the dimension or is freed here, so the caller must not
// free it afterwards.
void add_term_symbol(dimension2* dimension, dim2_term_symbol* symbol, int32_t graphic) {
    if (!symbol) return;
    auto drop = [&](const char* why) {
        log_warn("Warning: terminator symbol dropped: %s\n", why);
        std::free(symbol->graphics);
        std::free(symbol);
    };
    if (!dimension || graphic < 0 || graphic >= dimension->ngraphics || !dimension->graphics ||
        !dimension->graphics[graphic]) {
        drop("its graphic component was not made");
        return;
    }
    dim2_graphic* g = dimension->graphics[graphic];
    auto** symbols = static_cast<dim2_term_symbol**>(
        std::realloc(dimension->term_symbols, sizeof(dim2_term_symbol*) * (static_cast<size_t>(dimension->nsymbols) + 1)));
    if (!symbols) {
        drop("no memory");
        return;
    }
    // Stored before the second realloc, because the old block may be gone already. If that one
    // fails, nsymbols is unchanged and the extra slot is simply not counted.
    dimension->term_symbols = symbols;
    auto* indexes =
        static_cast<int32_t*>(std::realloc(g->term_symbols, sizeof(int32_t) * (static_cast<size_t>(g->nsymbols) + 1)));
    if (!indexes) {
        drop("no memory");
        return;
    }
    g->term_symbols = indexes;
    symbol->assoc_graphics = graphic;
    dimension->term_symbols[dimension->nsymbols++] = symbol;
    // The counter has already advanced, so the new index is one less: with 2 symbols before, the
    // graphic records index 2.
    g->term_symbols[g->nsymbols++] = dimension->nsymbols - 1;
}
