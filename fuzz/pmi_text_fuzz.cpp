// libFuzzer target over the annotation text conversions and the stroking of
// texts: every input becomes the text lines of a dimension2 (GCO code lines
// and UTF-8 lines, the bytes of the input as they come), whose codes are
// converted to markup and font-switch texts, whose UTF-8 is decoded and
// encoded again, whose value text is taken, and whose font-switch text and
// raw bytes are stroked as notes in rectangular and circular frames, with
// the built-in fonts and with a loaded font whose tables come from the input.
// The same dimension2, with two leader lines and a terminator symbol, then
// goes through the semantic writers of notes, datum feature symbols and
// targets, feature control frames and surface finishes (on entities of
// their kinds on a JT part; in the semantic mode at PMI interface level 2),
// and the part's PMI is written as a JT PMI element.
// The stroke buffers must stay consistent (boundaries rising, at most 32767,
// two floats per point, every float finite): no crash, overrun or hang.
//
// Input: byte 0 options (bit 0 vyr, bit 1 debug, bit 2 a loaded font, bit 3
// the alias table, bits 4-5 the justification, bit 6 the frame kind, bits 6-7
// the width ratio), byte 1 the text height, line spacing and frame values,
// then lines separated by 0xFF bytes; a line whose first byte
// is odd is UTF-8, the others GCO codes (two bytes each, little-endian).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/containers/float_buffer.h"
#include "base/containers/string_list.h"
#include "base/run_options.h"
#include "gco/objects/dimension2.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/note_frames.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"
#include "jt/stroke_fonts.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

void check_strokes(const Generic_Short_Buffer& sbuf, const Generic_Float_Buffer& fbuf) {
    int32_t last = -1;
    for (const ShortBufferNode* n = sbuf.head; n; n = n->next) {
        if (n->value < last || n->value > 32767) std::abort();
        last = n->value;
    }
    if (last < 0) last = 0;
    if (fbuf.count != 2u * static_cast<uint32_t>(last)) std::abort();
    for (uint32_t i = 0; i < fbuf.count; ++i)
        if (!std::isfinite(fbuf.get(i))) std::abort();
}

// A frame that draws single characters through every glyph operation.
class FuzzFrame : public PMITessFrame_GCO {
public:
    int createPolylines(Generic_Short_Buffer&, Generic_Float_Buffer&) override { return 1; }
    void draw_all(const std::string& bytes, Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf) {
        double cursor = 0.0;
        for (size_t i = 0; i < bytes.size() && i < 64; ++i) {
            const int32_t code = static_cast<signed char>(bytes[i]);
            _getPolylineForSymbol2(code, i % 2 ? 9 : 1, &cursor, 1.5, 0.75, sbuf, fbuf, 0.25, 0.7);
            _getPolylineForGcoChar(code, 3, &cursor, 1.5, 0.75, sbuf, fbuf, 0.0, 1.0);
            _getPolylineForUTF8(bytes.c_str() + i, 3, &cursor, 1.5, 0.75, sbuf, fbuf, 0.0, 1.0);
        }
    }
};

// A loaded font of id 3 whose tables are taken from the bytes.
stroke_font font_from(const std::string& bytes) {
    stroke_font font;
    font.id = 3;
    font.first_code = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 64;
    font.nglyphs = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) % 16 : 0;
    for (size_t i = 2; i < bytes.size() && i < 40; ++i) {
        const int v = static_cast<unsigned char>(bytes[i]);
        switch (i % 5) {
        case 0: font.unicodes.push_back(v); break;
        case 1: font.coords.push_back(v / 255.0); font.coords.push_back((255 - v) / 255.0); break;
        case 2: font.polyline_ends.push_back(v % 12); break;
        case 3: font.glyph_polylines.push_back(v % 24); break;
        default: font.glyph_coords.push_back(v % 48); break;
        }
    }
    return font;
}

void stroke_note_text(const char* text, const unsigned char* header, const PMIAttrGeneric* generic,
                      int32_t justification, int32_t frame_kind) {
    const PMIAttrNote note{static_cast<float>(header[1] % 16) * 0.5f, 0.25f + (header[0] >> 6) * 0.25f,
                           static_cast<float>(header[1] >> 4) * 0.125f, justification, frame_kind, text};
    PMITessNoteFrame_GCO frame(note, generic);
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    if (frame.createPolylines(sbuf, fbuf) != 1) std::abort();
    check_strokes(sbuf, fbuf);
}

// The semantic writers over dim, with graphics and a symbol from header.
void write_semantic(dimension2* dim, const unsigned char* header) {
    dim->graphics = static_cast<dim2_graphic**>(std::calloc(2, sizeof(dim2_graphic*)));
    dim->ngraphics = 2;
    for (int k = 0; k < 2; ++k) {
        dim2_graphic* g = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
        g->type = 2;
        g->sub_type = (header[1] >> (4 + k)) & 1;
        g->dim_graphics.dim_line = {{static_cast<double>(header[0]), 1.0}, {static_cast<double>(k), -2.0}};
        g->line_font = header[1] % 10 - 1;
        g->line_density = header[0] % 5;
        g->colour = k ? -1 : header[1];
        dim->graphics[k] = g;
    }
    dim->term_symbols = static_cast<dim2_term_symbol**>(std::calloc(1, sizeof(dim2_term_symbol*)));
    dim->nsymbols = 1;
    dim->term_symbols[0] = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
    dim->term_symbols[0]->type = header[0] % 7;
    dim->term_symbols[0]->sub_type = header[1] % 5;
    dim->term_symbols[0]->length = header[1] % 3;
    dim->term_symbols[0]->diam = header[0] % 4;
    if (header[0] & 0x80) {
        dim->text[0]->frame = static_cast<dim2_frame*>(std::calloc(1, sizeof(dim2_frame)));
        dim->text[0]->frame->type = header[1] % 23 - 1;
    }
    dim->text[0]->params.justification = "lrcx"[header[1] & 3];
    for (int k = 0; k < 3; ++k) dim->text[0]->orient[k][k] = 1.0;

    gco_block block{nullptr, 0, 0, 1};
    if (grow_gco_block(&block, 2) != 0) return;
    for (int k = 0; k < 2; ++k) {
        gco_data& slot = block.gco_data[k];
        slot.he_id = k;
        slot.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
        slot.entity = k == 1 ? dim : nullptr;
    }
    block.num_ents = 2;
    JtkEntityFactory::init(1, 0, nullptr);
    JtkUnitHierarchy* part = JtkEntityFactory::createPart("fuzz");
    run_options.semantic_pmi = (header[0] >> 5) & 1;
    // The semantic-mode note gets the level-2 properties, its summary text.
    run_options.pmi_if_level = run_options.semantic_pmi ? 2 : 0;
    run_options.units = (header[1] & 0x40) ? 25.4 : (header[1] & 0x80) ? 3.0 : 1.0;
    const int kinds[] = {JtkPMI_NOTE, JtkPMI_DATUM_FEATURE_SYMBOL, JtkPMI_DATUM_TARGET,
                         JtkPMI_FEATURE_CONTROL_FRAME, JtkPMI_SURFACE_FINISH};
    const int types[] = {9, 11, 12, 10, 14};
    for (int k = 0; k < 5; ++k) {
        JtkEntityFactory::createPMI(kinds[k], part)->setId(k + 1);
        dim->dim_type = types[k];
        dim->sub_type = header[1] % 50 - 1;
        const gco_attribute_list* attributes = block.gco_data[1].attributes;
        switch (k) {
        case 0: put_semantic_note(part, &block, 1, header[0] & 1, attributes); break;
        case 1: put_semantic_datum_feature(part, &block, 1, 0, attributes); break;
        case 2: put_semantic_datum_target(part, &block, 1, 0, attributes); break;
        case 3: put_semantic_fcf(part, &block, 1, 0, attributes); break;
        default: put_semantic_surface_finish(part, &block, 1, 0, attributes); break;
        }
    }
    JtBytes bytes;
    jtPmiElement(*part, bytes, nullptr, nullptr);
    JtkEntityFactory::fini();
    block.gco_data[1].entity = nullptr;   // the caller frees the dimension2
    free_gco_block(&block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    reset_run_options(run_options);
    run_options.screenprint = 0;
    run_options.vyr = data[0] & 1;
    run_options.debug = (data[0] >> 1) & 1;
    stroke_fonts.clear();
    stroke_font_aliases.clear();

    // The lines of one text block.
    std::vector<std::string> lines(1);
    for (size_t i = 2; i < size && lines.size() <= 64; ++i) {
        if (data[i] == 0xFF)
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    if ((data[0] >> 2) & 1) stroke_fonts.push_back(font_from(lines.back()));
    if ((data[0] >> 3) & 1) stroke_font_aliases.push_back({"DEFAULT", 3});

    dimension2* dim = create_dimension2(-1);
    if (!dim) return 0;
    dim->text = static_cast<Gco_char_block2**>(std::calloc(2, sizeof(Gco_char_block2*)));
    dim->ntext = 2;
    dim->text[0] = create_dimension2_text(0);
    dim->text[1] = create_dimension2_text(0);
    dim->text[1]->text_type = 1;
    for (size_t l = 0; l < lines.size(); ++l) {
        Gco_char_block2* block = dim->text[l % 2];
        block->stxt = static_cast<dim2_text_line**>(
            std::realloc(block->stxt, sizeof(dim2_text_line*) * static_cast<size_t>(block->nstxt + 1)));
        dim2_text_line* line = create_dimension2_text_line(0);
        block->stxt[block->nstxt++] = line;
        const std::string& bytes = lines[l];
        if (!bytes.empty() && (bytes[0] & 1)) {
            // UTF-8 packed into cells, without a terminator when it fills them.
            line->params.font_id = -2;
            const size_t cells = (bytes.size() + 3) / 4;
            line->string->nchars = static_cast<int32_t>(cells);
            if (cells > 0) {
                line->string->chars = static_cast<int32_t*>(std::calloc(cells, sizeof(int32_t)));
                std::memcpy(line->string->chars, bytes.data(), bytes.size());
            }
        } else {
            const size_t n = bytes.size() / 2;
            line->string->nchars = static_cast<int32_t>(n);
            if (n > 0) {
                line->string->chars = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
                for (size_t k = 0; k < n; ++k)
                    line->string->chars[k] = static_cast<unsigned char>(bytes[2 * k]) |
                                             (static_cast<unsigned char>(bytes[2 * k + 1]) << 8);
            }
        }
    }

    // Conversions of every line; the font-switch text of all of them.
    std::string font_text;
    for (int32_t b = 0; b < 2; ++b) {
        for (int32_t l = 0; l <= dim->text[b]->nstxt; ++l) {   // one past the last line too
            const std::vector<int32_t> codes = get_stxt_gco_chars(dim, b, l);
            const char* markup = gco_chars_to_pmi_text(codes.data(), static_cast<int32_t>(codes.size()));
            if (markup && std::strlen(markup) > 8 * codes.size()) std::abort();
            for (int32_t c : codes) {
                char piece[11];
                gco_char_to_font_markup(c, piece);
                if (std::strlen(piece) > 10) std::abort();
                font_text += piece;
            }
            font_text += '\n';
            std::vector<int32_t> values;
            if (get_stxt_unicode(dim, b, l, values) == 0 && !values.empty()) {
                // Encoding and decoding again gives the same values.
                std::string utf8;
                unicode_to_utf8(values.data(), values.size(), utf8);
                std::vector<int32_t> again;
                utf8_string_to_unicode(utf8.c_str(), again);
                std::vector<int32_t> expected;
                for (int32_t v : values) {
                    if (v == 0) break;
                    expected.push_back(v);
                }
                if (again != expected) std::abort();
            }
            int numeric = -1;
            get_dimension2_value_text(dim, b, l, &numeric);
            get_dimension2_value_text(dim, b, -1, &numeric);
        }
    }
    const std::string value = get_dimension2_value_text(dim, -1, -1, nullptr);
    if (value.size() > 255) std::abort();

    // The texts stroked as notes.
    const PMIAttrGenericEntry frame_entries[] = {
        {"FRAME_HEIGHT", (data[1] & 1) ? "4" : "-1"},
        {"FRAME_RADIUS", (data[1] & 2) ? "3" : "1e400"},
        {"FRAME_WIDTH", (data[1] & 4) ? "0.5" : nullptr},
        {"ORIENTATION", "ANGLE"},
        {"TEXT_ANGLE", (data[1] & 8) ? "0.3" : "inf"},
    };
    const PMIAttrGeneric generic{frame_entries, 5};
    const int32_t justifications[4] = {-1, 0, 1, 3};
    const int32_t justification = justifications[(data[0] >> 4) & 3];
    const int32_t frame_kind = (data[0] >> 6) & 1;
    stroke_note_text(font_text.c_str(), data, &generic, justification, frame_kind);
    stroke_note_text(font_text.c_str(), data, nullptr, 3 - justification, 1 - frame_kind);
    const std::string raw(reinterpret_cast<const char*>(data) + 2, size - 2);
    stroke_note_text(raw.c_str(), data, &generic, 1, 0);

    FuzzFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    frame.draw_all(raw, sbuf, fbuf);
    check_strokes(sbuf, fbuf);

    write_semantic(dim, data);
    free_dimension2(&dim);
    stroke_fonts.clear();
    stroke_font_aliases.clear();
    return 0;
}
