// Space texts (see space_texts.h).
#include "catia4/elements/space_texts.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/selection_masks.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/host_dbcs_table.h"
#include "catia4/model/codecs.h"
#include "catia4/model/block_store.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/xmat.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/read/model_reader.h"
#include "gco/character_maps.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/well_known_attributes.h"
#include "math/vector_math.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kItalicSlant = 0.5235987755982988;   // pi / 6
constexpr int32_t kTextKind = 9;                      // dimension2 of the text kind
constexpr int32_t kCodePageMaps = 6;                  // character-map group of the texts
// Offset of the first character inside a record, and so also the shortest record that holds all
// the fixed fields.
constexpr int64_t kTextHead = 40;                     // bytes before a record's characters
constexpr int64_t kAttributeBytes = 64;               // bytes of an attribute block

// One text record of sub-record 4: its byte offset and length.
struct RecordPlace {
    // Counted from the first data byte of the sub-record; the damage reports add base to it to get
    // a Data block offset.
    int64_t at;
    int64_t length;
};

// The records of sub-record 4's data, in order. The walk ends at a record of
// length 0 (it would not advance) and at one that runs past the data
// (reported as damage).
std::vector<RecordPlace> text_records(const std::vector<unsigned char>& data, int64_t base) {
    std::vector<RecordPlace> places;
    const int64_t size = static_cast<int64_t>(data.size());
    for (int64_t at = 0; at + 8 <= size;) {
        // The field counts units of 8 bytes, so a value of 14 means a record of 112 bytes. The
        // loop condition has already made sure that this field lies inside the data.
        const int64_t length = 8 * static_cast<int64_t>(load_be16(&data[static_cast<size_t>(at) + 2]));
        if (length == 0) break;
        if (at + length > size) {
            report_model_damage(KW_DATA_BLOCK, base + at, "text record of %lld bytes with %lld bytes of texts left",
                                static_cast<long long>(length), static_cast<long long>(size - at));
            break;
        }
        places.push_back({at, length});
        // The length is at least 8 here, so the walk moves forward on every turn and comes to an
        // end.
        at += length;
    }
    return places;
}

// Sub-record 4's data, and the Data block offset of its first byte (for the
// damage reports).
bool read_texts(int32_t jent, std::vector<unsigned char>* data, int64_t* base, int32_t* status) {
    *status = 0;
    // The address only serves the damage reports. When the lookup fails, base becomes 0 and the
    // read below is still tried.
    int32_t address = 0, length = 0;
    *base = find_sub_record(entity_data_offset(jent), 4, 1, &address, &length) == 0 ? address : 0;
    if (!get_entity_dra(entity_data_offset(jent), 4, 1, *data, status)) {
        // A failed read must not come back with status 0, because count_text_records and
        // read_text_record hand this status straight to their callers.
        if (*status == 0) *status = -5;
        return false;
    }
    return true;
}

// Reads 24 bytes from p, so the caller has to check beforehand that they lie inside the record.
void read_vector(const unsigned char* p, double* v) {
    for (int i = 0; i < 3; ++i) v[i] = read_buffer_double(p + 8 * i);
}

// Runs before the status is acted on, so a damaged record is logged too, with the defaults in the
// fields that parsing did not reach. The characters appear as stored, which means EBCDIC for a
// host model.
void debug_text(int32_t jent, int32_t j, const SpaceText& t, int32_t status) {
    log_debug("Debug: entity %d text %d\n", jent, j);
    log_debug("Debug: number of chars %d\n", t.count);
    log_debug("Debug: characters %s\n", t.chars);
    log_debug("Debug: position %f %f %f\n", t.position[0], t.position[1], t.position[2]);
    log_debug("Debug: base %f %f %f\n", t.base[0], t.base[1], t.base[2]);
    log_debug("Debug: up %f %f %f\n", t.up[0], t.up[1], t.up[2]);
    log_debug("Debug: font %s\n", t.font);
    log_debug("Debug: colour %d\n", t.colour);
    log_debug("Debug: angle %d\n", t.angle);
    log_debug("Debug: thickness %d\n", t.thickness);
    log_debug("Debug: size %d\n", t.size);
    log_debug("Debug: centre %d\n", t.centred);
    log_debug("Debug: fixed %d\n", t.fixed);
    log_debug("Debug: italic %d\n", t.italic);
    log_debug("Debug: show %d\n", t.shown);
    log_debug("Debug: error %d\n", status);
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The text as a dimension2 with one text block of one line; null when a part
// cannot be made or the orientation is degenerate.
dimension2* make_text_dimension(const SpaceText& t, int32_t colour) {
    double base[3] = {t.base[0], t.base[1], t.base[2]};
    double up[3] = {t.up[0], t.up[1], t.up[2]};
    double normal[3];
    // The order matters: base becomes a unit vector, the normal is taken from base and up, then up
    // is rebuilt from normal and base so that it is square to both. With base (1, 0, 0) and up (1,
    // 0, 1) the normal is (0, -1, 0) and up becomes (0, 0, 1). A zero base or an up parallel to it
    // fails here, before anything is allocated.
    if (normalise_vector(base) != 0 || unit_cross_product(base, up, normal, 1e-9) != 0 ||
        unit_cross_product(normal, base, up, 1e-9) != 0) {
        log_error("Error: text orientation invalid: base %f %f %f up %f %f %f\n", t.base[0], t.base[1], t.base[2],
                  t.up[0], t.up[1], t.up[2]);
        return nullptr;
    }
    dimension2* dim = create_dimension2(-1);
    Gco_char_block2* block = create_dimension2_text(0);
    dim2_text_line* line = create_dimension2_text_line(0);
    Gco_char_block2** blocks = static_cast<Gco_char_block2**>(std::calloc(1, sizeof(Gco_char_block2*)));
    dim2_text_line** lines = static_cast<dim2_text_line**>(std::calloc(1, sizeof(dim2_text_line*)));
    int32_t* codes = static_cast<int32_t*>(std::calloc(static_cast<size_t>(t.count), sizeof(int32_t)));
    // Nothing is linked together yet, so each part that was made is released on its own. Linking
    // starts only after this test.
    if (!dim || !block || !line || !blocks || !lines || !codes) {
        std::free(codes);
        std::free(lines);
        std::free(blocks);
        if (line) {
            std::free(line->string);
            std::free(line);
        }
        free_dimension2_text(&block);
        if (dim) free_dimension2(&dim);
        return nullptr;
    }
    dim->dim_type = kTextKind;
    blocks[0] = block;
    dim->ntext = 1;
    dim->text = blocks;
    lines[0] = line;
    block->text_type = 0;
    block->nlines = 1;
    block->nstxt = 1;
    block->stxt = lines;
    const bool old_font = std::strncmp(t.font, "$$OL", 4) == 0;
    // Fonts starting with $$OL are placed left and middle whatever the centred flag says; for
    // other fonts the flag chooses between centre and left, on the bottom line.
    block->params.justification = old_font || !t.centred ? 'l' : 'c';
    block->params.vjustification = old_font ? 'm' : 'b';
    block->params.proportional = t.fixed ? 'n' : 'y';
    block->params.base_angle = t.angle * kPi / 180.0;
    // The axes are the columns of the matrix: column 0 base, column 1 up, column 2 normal.
    for (int i = 0; i < 3; ++i) {
        block->orient[i][0] = base[i];
        block->orient[i][1] = up[i];
        block->orient[i][2] = normal[i];
    }
    // The origin is given in the text's own frame, by projecting the position on the three axes,
    // which works because they are unit vectors at right angles. With the default base (1, 0, 0)
    // and up (0, 0, 1) the normal is (0, -1, 0), so position (5, 6, 7) becomes (5, 7, -6).
    block->origin = {dot(t.position, base), dot(t.position, up), dot(t.position, normal)};
    line->nline = 1;
    line->origin = {0.0, 0.0};
    line->radius = 0.0;
    line->params.height = t.size;
    line->params.width = t.size;
    line->params.line_spacing = 0.0;
    line->params.inter_char_spacing = 1.0;
    line->params.text_width = t.thickness;
    line->params.slant = t.italic ? kItalicSlant : 0.0;
    line->params.colour = colour;
    line->params.font_id = -1;
    std::strncpy(line->params.font_name, t.font, sizeof line->params.font_name - 1);
    line->params.text_density = 1;
    // The characters: Japanese fonts through the double-byte table, other
    // texts of a host model from EBCDIC; then widened through the font's
    // character map, or its 4-character code's.
    char chars[KW_SPACE_TEXT_MAX + 1];
    // Both translations below work in place, so they get a copy and the text as read stays
    // unchanged.
    std::memcpy(chars, t.chars, sizeof chars);
    // The Japanese fonts are tested first and without regard to the host flag, since
    // convert_host_dbcs itself leaves text alone that is already Shift-JIS. Running the
    // single-byte EBCDIC translation on such text would spoil its byte pairs.
    if (std::strncmp(t.font, "KANK", 4) == 0 || std::strncmp(t.font, "KANJ", 4) == 0) {
        convert_host_dbcs(reinterpret_cast<unsigned char*>(chars), t.count);
    } else if (get_mvs_flag()) {
        translate_ebcdic_ascii(chars, t.count, 0);
    }
    // The full font name is tried first, then what follows its first four characters, so CHR_DSUS
    // falls back to DSUS. The length test keeps the second try from using an empty name. If both
    // fail the text is still produced, with a warning.
    if (chars_to_gco_chars(kCodePageMaps, chars, t.count, -1, t.font, codes) != 0 &&
        (std::strlen(t.font) <= 4 || chars_to_gco_chars(kCodePageMaps, chars, t.count, -1, t.font + 4, codes) != 0)) {
        log_warn("Warning: failed to translate font %s\n", t.font);
    }
    line->string->nchars = t.count;
    // From here the codes belong to the line's string and must not be freed separately.
    line->string->chars = codes;
    return dim;
}

// Room for one more slot; false (reported) when the block cannot grow.
bool room_for_one(gco_block* block, const DrawingList& drawings) {
    if (block->num_ents < block->max_ents) return true;
    // Grows by half plus 16, so a full block of 100 asks for 166; the constant lets even an empty
    // block grow. Success is judged by testing the room again.
    realloc_gco_data(block, block->num_ents + block->num_ents / 2 + 16, drawings);
    if (block->num_ents < block->max_ents) return true;
    log_error("Error: no room for the texts of an entity in a block of %d entities\n", block->max_ents);
    return false;
}

}  // namespace

// Resets the text to its defaults first, so a record without an attribute block, or one refused
// early, keeps them. The checks run from the outside in: the record within the data, the
// characters within the record, then the attribute block within the record.
void parse_text_record(const unsigned char* data, int64_t size, int64_t base, int64_t at, int64_t* length,
                       SpaceText* text, int32_t* status) {
    *text = SpaceText();
    *status = 0;
    *length = 0;
    if (at < 0 || at + 8 > size) {
        *status = KW_XMAT_NOT_FOUND;
        return;
    }
    const unsigned char* r = data + at;
    const int64_t len = 8 * static_cast<int64_t>(load_be16(r + 2));
    // These are the same conditions that end the walk in text_records. The length stays 0 here,
    // while every later failure leaves it set so that a caller can step over the record.
    if (len == 0 || at + len > size) {
        *status = KW_XMAT_NOT_FOUND;
        return;
    }
    *length = len;
    if (len < kTextHead) {
        report_model_damage(KW_DATA_BLOCK, base + at, "text record of %lld bytes", static_cast<long long>(len));
        *status = KW_SPACE_TEXT_DAMAGED;
        return;
    }
    const int32_t q = load_be16(r + 34);
    // The characters are padded to whole units of 8 bytes: 5 characters take 8 bytes, so the
    // attributes start at 48 and a full record has 112 bytes. No characters take no bytes.
    const int64_t cells = 8 * ((static_cast<int64_t>(q) + 7) / 8);
    // Testing q without its padding is enough. The record length and the 40-byte head are both
    // multiples of 8, so if q bytes fit, the padded cells fit as well.
    if (q > KW_SPACE_TEXT_MAX || kTextHead + q > len) {
        report_model_damage(KW_DATA_BLOCK, base + at, "text of %d characters in a record of %lld bytes", q,
                            static_cast<long long>(len));
        *status = KW_SPACE_TEXT_DAMAGED;
        return;
    }
    read_vector(r + 8, text->position);
    text->count = q;
    // The cast keeps the sign: the stored word 0xFFFFFFA6 becomes -90 degrees.
    text->angle = static_cast<int32_t>(load_be32(r + 36));
    std::memcpy(text->chars, r + kTextHead, static_cast<size_t>(q));
    text->chars[q] = '\0';
    const int64_t a = kTextHead + cells;
    if (a < len) {
        // A block that is cut short is refused whole, before any attribute has replaced its
        // default.
        if (a + kAttributeBytes > len) {
            report_model_damage(KW_DATA_BLOCK, base + at + a, "text attributes of %lld bytes, 64 needed",
                                static_cast<long long>(len - a));
            *status = KW_SPACE_TEXT_DAMAGED;
            return;
        }
        const unsigned char* b = r + a;
        // The stored byte is one less than the index, so own colours run from 1 to 256 and 0 is
        // left free to mean none.
        text->colour = (b[4] & 0x80) ? 0 : b[1] + 1;
        text->size = b[2] + 1;
        text->thickness = b[3] + 1;
        text->centred = b[4] & 1;
        text->fixed = b[6] & 1;
        text->shown = (b[6] >> 1) & 1;
        text->italic = b[7] == 1 ? 1 : 0;
        std::memcpy(text->font, b + 8, 8);
        text->font[8] = '\0';
        // Font names are compared and looked up as ASCII later, and the blanks that pad them are
        // recognised only after this translation.
        if (get_mvs_flag()) translate_ebcdic_ascii(text->font, 8, 0);
        read_vector(b + 16, text->base);
        read_vector(b + 40, text->up);
    }
}

void count_text_records(int32_t, int32_t jent, int32_t* count, int32_t* status) {
    *count = 0;
    std::vector<unsigned char> data;
    int64_t base = 0;
    if (!read_texts(jent, &data, &base, status)) return;
    *count = static_cast<int32_t>(text_records(data, base).size());
}

void read_text_record(int32_t, int32_t jent, int32_t number, SpaceText* text, int32_t* status) {
    *text = SpaceText();
    std::vector<unsigned char> data;
    int64_t base = 0;
    if (!read_texts(jent, &data, &base, status)) return;
    const std::vector<RecordPlace> places = text_records(data, base);
    if (number < 1 || static_cast<size_t>(number) > places.size()) {
        *status = KW_XMAT_NOT_FOUND;
        return;
    }
    // Not used further, because the walk has already located the record.
    int64_t length = 0;
    parse_text_record(data.data(), static_cast<int64_t>(data.size()), base,
                      places[static_cast<size_t>(number - 1)].at, &length, text, status);
}

int dr_cat_space_text(int32_t model, int32_t jent, int32_t layer, int32_t rgb, gco_block* block, int32_t type,
                      const DrawingList& drawings) {
    if (entmask[MASK_TEXT] == 0) return 0;
    // Sub-record 4 is read once and its records walked in order.
    std::vector<unsigned char> data;
    int32_t status = 0;
    int64_t base = 0;
    if (!read_texts(jent, &data, &base, &status)) return 0;
    const std::vector<RecordPlace> places = text_records(data, base);
    const int debug = get_cat_debug_level();
    for (size_t j = 0; j < places.size(); ++j) {
        SpaceText t;
        int64_t length = 0;
        // Each place has passed the walk's length checks, so the status comes back as 0 or
        // KW_SPACE_TEXT_DAMAGED.
        parse_text_record(data.data(), static_cast<int64_t>(data.size()), base, places[j].at, &length, &t, &status);
        // The doubles come straight from the model and may be infinite or not a number. Such a
        // text is treated as damaged, and the texts after it are still converted.
        if (status == 0 && (!all_finite(t.position, 3) || !all_finite(t.base, 3) || !all_finite(t.up, 3))) {
            report_model_damage(KW_DATA_BLOCK, base + places[j].at, "text %d of catia id %d has no valid position",
                                static_cast<int>(j + 1), jent);
            status = KW_SPACE_TEXT_DAMAGED;
        }
        if (debug >= 20) {
            debug_text(jent, static_cast<int32_t>(j + 1), t, status);
        } else {
            log_info("Info: 3D txt: %s\n", t.chars);
            log_info("Info: 3D pos: %f %f %f\n", t.position[0], t.position[1], t.position[2]);
        }
        if (status == KW_SPACE_TEXT_DAMAGED) {
            log_error("Error: text %d of catia id %d skipped\n", static_cast<int>(j + 1), jent);
            raise_read_error();
            continue;
        }
        if (status != 0) break;
        // An empty text is passed over without an error. It must not reach make_text_dimension,
        // where calloc with a count of 0 may return null and be taken for a failure.
        if (t.count == 0) continue;
        if (!room_for_one(block, drawings)) {
            raise_read_error();
            break;
        }
        // Font name without its trailing blanks.
        for (int k = 7; k >= 0 && (t.font[k] == ' ' || t.font[k] == '\0'); --k) t.font[k] = '\0';
        int32_t colour = rgb;
        // The text's own colour index is mapped first; with index 0 the entity's colour is used as
        // it was handed in.
        if (t.colour != 0) {
            colour = t.colour;
            map_colour_index(0, &colour);
        }
        entity_header* header = create_entity_header(600, GCO_DIMENSION2, layer, 'm', 'y', t.shown ? 'y' : 'n',
                                                     KW_USAGE_STANDALONE);
        dimension2* dim = header ? make_text_dimension(t, colour) : nullptr;
        // No slot has been touched yet and num_ents is unchanged, so only the header needs freeing
        // and the next text can use the same slot.
        if (!dim) {
            if (header) free_entity_header(&header);
            log_error("Error: text %d of catia id %d skipped\n", static_cast<int>(j + 1), jent);
            raise_read_error();
            continue;
        }
        const int32_t id = block->num_ents;
        // Taken only after room_for_one, since growing the block may move its array.
        gco_data* slot = &block->gco_data[id];
        slot->header = header;
        slot->entity = dim;
        slot->he_id = jent;
        slot->tg_id = 0;
        set_colour_attribute(block->gco_data, id, 100, colour);
        dr_vis_attr(model, block->gco_data, id, id, jent, nullptr, 0, type, drawings);
        if (debug >= 20) print_dimension2(dim);
        // The slot is counted only once its header, entity and attributes are in place.
        block->num_ents += 1;
    }
    return 0;
}

void convert_host_dbcs(unsigned char* text, int32_t length) {
    // Only the first byte decides whether the whole text is converted.
    if (!text || length <= 0 || text[0] > 0x80) return;
    int32_t i = 0;
    for (; i + 1 < length; i += 2) {
        const uint32_t code = (static_cast<uint32_t>(text[i]) << 8) | text[i + 1];
        // The default is the Shift-JIS full-width space, so an unknown code still fills two bytes
        // and the text keeps its length. The range test below also keeps the table index within
        // bounds.
        uint32_t sjis = 0x8140;
        if (code >= KW_HOST_DBCS_FIRST && code <= KW_HOST_DBCS_LAST) sjis = host_dbcs_shift_jis[code - KW_HOST_DBCS_FIRST];
        text[i] = static_cast<unsigned char>(sjis >> 8);
        text[i + 1] = static_cast<unsigned char>(sjis & 0xFF);
    }
    // After the loop i is below length only when the length is odd: with 5 bytes the pairs start
    // at 0 and 2, and i stops at 4. Any other single last byte stays as it is.
    if (i < length && text[i] == 0x40) text[i] = 0x14;
}
