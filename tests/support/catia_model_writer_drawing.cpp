// Test-only writer of drawing annotations (layouts in catia_model_writer_drawing.h).
#include "support/catia_model_writer_drawing.h"

#include <algorithm>
#include <cstring>

// Writes exactly four bytes, so out must have room for them. In the MVS form the value is cut to
// the short fraction, otherwise rounded to a single.
void writer_encode_float(double value, CatiaForm form, unsigned char* out) {
    if (form == CatiaForm::mvs) {
        unsigned char full[8];
        writer_encode_ibm(value, full);
        std::memcpy(out, full, 4);
        return;
    }
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    writer_store_be32(out, bits);
}

void CatiaRecordBytes::pad_to(size_t size) {
    // Never shrinks. The write methods call this first, so fields can be written in any order and
    // gaps read as zero; where two fields overlap, the later write stays.
    if (bytes.size() < size) bytes.resize(size, 0);
}

void CatiaRecordBytes::u8(size_t at, int value) {
    pad_to(at + 1);
    // Keeps the low byte: -1 is stored as 255 and 300 as 44.
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
}

void CatiaRecordBytes::be16(size_t at, int value) {
    pad_to(at + 2);
    // The address is taken after pad_to, since growing may move the bytes.
    writer_store_be16(&bytes[at], value);
}

void CatiaRecordBytes::be32(size_t at, int64_t value) {
    pad_to(at + 4);
    writer_store_be32(&bytes[at], value);
}

void CatiaRecordBytes::real(size_t at, double value) {
    pad_to(at + 4);
    writer_encode_float(value, form, &bytes[at]);
}

void CatiaRecordBytes::chars(size_t at, const std::string& s) {
    // Writes neither a length nor an end mark; callers store the length themselves or use a field
    // of fixed width.
    pad_to(at + s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        bytes[at + i] = form == CatiaForm::mvs ? writer_ascii_to_ebcdic(s[i]) : static_cast<unsigned char>(s[i]);
    }
}

CatiaWriterSubRecord CatiaRecordBytes::subrecord(int type) const {
    CatiaWriterSubRecord s;
    s.type = type;
    // Adds no padding here, so a record cut short by its builder keeps that length at this step.
    s.add_raw(bytes);
    return s;
}

namespace {

size_t round_up8(size_t n) { return (n + 7) / 8 * 8; }

CatiaWriterEntity drawing_entity(int type_byte, int subtype, int view) {
    CatiaWriterEntity e;
    e.type_byte = type_byte;
    e.subtype = subtype;
    e.view = view;
    return e;
}

}  // namespace

// ---- Draw arrows and areas ----

CatiaWriterEntity catia_draw_arrow(const CatiaDrawArrow& arrow, int view) {
    CatiaWriterEntity e = drawing_entity(100, arrow.arrow_type, view);
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles({arrow.x, arrow.y, arrow.angle, arrow.length, arrow.scale});
    // The five doubles take 40 bytes, which puts the scale mode at 40 and the anchor at 42; the
    // zeros fill up to 48.
    if (arrow.words) s.add_int16(arrow.scale_mode).add_int16(arrow.anchor).add_zeros(4);
    e.subrecords.push_back(s);
    return e;
}

CatiaWriterEntity catia_draw_area(const CatiaDrawArea& area, int view) {
    CatiaWriterEntity e = drawing_entity(102, 0, view);
    CatiaWriterSubRecord s;
    s.type = 2;
    // An override changes only the stored number; all polygons are still written. The same holds
    // for the first polygon's vertex count below.
    s.add_int16(area.count_override >= 0 ? area.count_override : static_cast<int>(area.polygons.size()));
    s.add_zeros(30);
    for (size_t k = 0; k < area.polygons.size(); ++k) {
        const auto& polygon = area.polygons[k];
        const int n = (k == 0 && area.first_vertices_override >= 0) ? area.first_vertices_override
                                                                    : static_cast<int>(polygon.size());
        s.add_int16(n).add_zeros(6);
        for (const auto& v : polygon) s.add_doubles({v[0], v[1]});
    }
    // For a single triangle the vertices end at 32 + 8 + 48 = 88, so the pattern lies at 102 and
    // the data ends at 104.
    s.add_zeros(14).add_int16(area.pattern).pad_to_cell();
    e.subrecords.push_back(s);
    return e;
}

// ---- Draw texts ----

std::vector<unsigned char> catia_draw_text_record(const CatiaDrawText& t, CatiaForm form) {
    CatiaRecordBytes r(form, 32);
    // The stored count p also sets where the strings begin, so an override moves them, while the
    // line numbers and strings written still follow pieces.
    const int p = t.pieces_override >= 0 ? t.pieces_override : static_cast<int>(t.pieces.size());
    const int nl = static_cast<int>(t.left_leaders.size());
    const int nr = static_cast<int>(t.right_leaders.size());
    const int n = nl + nr;
    r.u8(1, p);
    r.u8(4, t.istand);
    r.u8(5, t.layout);
    r.u8(6, nl);
    r.u8(7, nr);
    r.real(8, t.x);
    r.real(12, t.y);
    r.real(16, t.angle);
    r.u8(24, t.justification);
    r.u8(25, t.d_low);
    r.u8(26, t.renumber);
    r.real(28, t.xlinsp);
    r.real(32, t.left);
    r.real(36, t.right);
    for (int i = 0; i < n; ++i) {
        // Leaders share one numbering, left ones first: with two left leaders, index 2 is the
        // first right one.
        const auto& leader = i < nl ? t.left_leaders[i] : t.right_leaders[i - nl];
        r.real(40 + 8 * i, leader[0]);
        r.real(44 + 8 * i, leader[1]);
    }
    r.real(44 + 8 * n, t.offset);
    // Line numbers take the first word of each 8-byte slot after the leaders, the base line offset
    // the second word of the first slot. Without leaders, two pieces have their lines at 40 and
    // 48, the offset at 44 and strings from 56.
    for (size_t l = 1; l <= t.pieces.size(); ++l) r.be32(32 + 8 * (n + l), t.pieces[l - 1].line);
    const size_t g = t.layout == 1 ? n : 0;
    size_t at = 40 + 8 * (g + p);
    for (const CatiaDrawTextPiece& piece : t.pieces) {
        r.be16(at, static_cast<int>(piece.chars.size()));
        r.chars(at + 2, piece.chars);
        at += piece.chars.size() + 2;
    }
    // Strings follow each other unaligned and only their end is rounded: "AB" at 56 and "C" at 60
    // end at 63, so b is 64.
    const size_t b = round_up8(at);
    size_t next = 0;
    if (t.layout == 1) {
        r.be32(b, t.font_list);
        // Integer division makes the room the same for an even count and the odd one after it: 4
        // and 5 both give m2 = 6, the font index at b + 25 and next = b + 32. The words between
        // count and index stay zero.
        const size_t m2 = 2 * (t.font_list / 2) + 2;
        r.u8(b + 4 * m2 + 1, t.font);
        next = round_up8(b + 4 * m2 + 2);
    } else {
        r.u8(b + 1, t.font);
        next = b + 8;
    }
    // These four floats must stay the last 16 bytes of the full record. As next is a multiple of
    // 8, the padding after them adds nothing.
    r.real(next, t.spacing);
    r.real(next + 4, t.slant);
    r.real(next + 8, t.height);
    r.real(next + 12, t.width);
    r.pad_to(round_up8(next + 16));
    // Only ever cuts: -1 or a number not below the size leaves the record whole.
    if (t.truncate >= 0 && static_cast<size_t>(t.truncate) < r.bytes.size()) r.bytes.resize(t.truncate);
    return r.bytes;
}

CatiaWriterEntity catia_draw_text(const CatiaDrawText& text, CatiaForm form, int view) {
    CatiaWriterEntity e = drawing_entity(99, text.kind, view);
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_raw(catia_draw_text_record(text, form));
    e.subrecords.push_back(s);
    return e;
}

CatiaWriterEntity catia_text_visualisation(const std::string& fonts, double symbol_angle, double symbol_length,
                                           CatiaForm form, int decimal_byte) {
    CatiaWriterEntity e;
    e.type_byte = 202;
    e.subtype = 1;
    e.ring = -1;
    CatiaRecordBytes r(form, 168);
    r.u8(42, decimal_byte);
    r.real(72, symbol_angle);
    r.real(76, symbol_length);
    std::string names = fonts;
    // Exactly 16 characters end the record at 168: shorter names are filled with blanks, longer
    // ones cut. The blanks go through chars too, so they become EBCDIC in the MVS form.
    names.resize(16, ' ');
    r.chars(152, names);
    e.subrecords.push_back(r.subrecord(2));
    return e;
}

// ---- Classic dimensions ----

void catia_classic_dimension_areas(const CatiaClassicDimension& dim, int* value_start, int* tolerance_start) {
    // Both starts count 4-byte words from the start of the record. They follow the stored value
    // count, so values_override moves the areas along with byte 5.
    const int t = dim.texts;
    const int v = dim.values_override >= 0 ? dim.values_override : static_cast<int>(dim.values.size());
    const int s = dim.subtype;
    if (s >= 16 && s <= 18) {
        // The groups the reader walks end after the last one written: word
        // 19 + 4 * groups, and G is half of that, rounded up.
        const size_t groups = dim.witness.empty() ? dim.groups.size() : dim.witness.size();
        // The 2t + 2v words added to G below hold one 8-byte position record per value and text.
        // One group, one value and no text give index 23, G 12, values from word 14 and tolerances
        // from word 16.
        const int index = 19 + 4 * static_cast<int>(groups);
        const int G = (index + 1) / 2;
        *value_start = G + 2 * t + 2 * v;
        *tolerance_start = G + 2 * t + 4 * v;
    } else if (s >= 64 && s <= 66) {
        const int base = s == 64 ? 8 : 10;
        *value_start = base + 2 * t + 2 * v;
        *tolerance_start = base + 2 * t + 4 * v;
    } else {
        // Here the starts do not depend on v: the tolerances lie two words after the values, the
        // room of one value. Subtype 81 without texts and with marker 201 gives 16 and 18.
        const int base = (s == 83 || s == 86) ? 16 : 14;
        const int shift = dim.marker == 201 ? 2 : 0;
        *value_start = base + 2 * t + shift;
        *tolerance_start = base + 2 + 2 * t + shift;
    }
}

CatiaWriterEntity catia_classic_dimension(const CatiaClassicDimension& dim, CatiaForm form, int view) {
    CatiaWriterEntity e = drawing_entity(91, dim.subtype, view);
    CatiaRecordBytes r(form, 40);
    // Must be the same count as in catia_classic_dimension_areas, because the offsets below
    // combine it with the starts found there.
    const int v = dim.values_override >= 0 ? dim.values_override : static_cast<int>(dim.values.size());
    r.u8(1, dim.texts);
    r.u8(3, dim.text_size);
    r.u8(4, dim.standard);
    r.u8(5, v);
    r.u8(6, dim.marker);
    r.u8(7, dim.decimals);
    r.real(8, dim.x);
    r.real(12, dim.y);
    r.real(16, dim.angle);
    const int s = dim.subtype;
    // The same bytes mean different things by kind: byte 31 is the witness count of an angle but
    // the tolerance mode of a distance, so each kind writes its own set.
    if (s >= 64 && s <= 66) {
        r.u8(20, dim.tolerance_mode);
        r.u8(23, dim.angle_decimals);
        r.real(24, dim.dimrad);
        r.u8(31, dim.witness_count);
        r.real(32, dim.at32);
    } else if (s >= 81 && s <= 87) {
        r.real(20, dim.at20);
        r.u8(24, dim.tolerance_mode);
        r.real(32, dim.at32);
        r.real(36, dim.xlen2);
    } else {
        r.real(20, dim.at20);
        r.u8(31, dim.tolerance_mode);
        for (size_t k = 0; k < dim.groups.size(); ++k) r.be16(2 * (19 + 4 * k), dim.groups[k]);
    }
    const bool distance = s >= 16 && s <= 18, angle = s >= 64 && s <= 66;
    if (distance || angle) {
        const size_t first = distance ? 38 : 30;
        // Has to run after the fixed fields and groups, since these writes overlay some of their
        // bytes and the later write stays.
        for (size_t k = 0; k < dim.witness.size(); ++k) {
            r.be16(first + 8 * k, dim.witness[k].first);
            r.real(first + 8 * k + 2, dim.witness[k].second);
        }
    }
    if (distance) {
        // Counted as in catia_classic_dimension_areas, so that position records end before the
        // values. One group, one value and one text put them at bytes 46 and 54, with the values
        // from byte 64.
        const size_t groups = dim.witness.empty() ? dim.groups.size() : dim.witness.size();
        for (size_t k = 0; k < dim.positions.size(); ++k) {
            const size_t at = 38 + 8 * (groups + k);
            r.be16(at, dim.positions[k].first);
            r.real(at + 2, dim.positions[k].second);
        }
    }
    int V = 0, T = 0;
    catia_classic_dimension_areas(dim, &V, &T);
    // Each value takes two words but fills only the first with a float.
    for (size_t i = 0; i < dim.values.size(); ++i) r.real(4 * (V + 2 * i), dim.values[i]);
    for (size_t i = 0; i < dim.tolerances.size(); ++i) {
        r.real(4 * (T + i), dim.tolerances[i].first);
        // All upper tolerances come first, then all lower ones: with v = 2 and T = 20 the uppers
        // are words 20 and 21, the lowers 22 and 23.
        r.real(4 * (T + v + i), dim.tolerances[i].second);
    }
    if (!distance && !dim.free_texts.empty()) {
        // With at least one stored value this is the unused second word of the last one, so the
        // codes must be written apart from the value itself.
        r.u8(4 * (V + 2 * v - 1), dim.free_codes[0]);
        r.u8(4 * (V + 2 * v - 1) + 1, dim.free_codes[1]);
    }
    if (s >= 81 && s <= 87) r.real(4 * (V - 1), dim.side);
    // Skips 2v words of values and 2v of tolerances. The texts then run on unaligned; "AB" takes
    // three bytes with its length byte.
    size_t at = 4 * (static_cast<size_t>(V) + 4 * static_cast<size_t>(v));
    for (size_t k = 0; k < dim.free_texts.size(); ++k) {
        const std::string& text = dim.free_texts[k];
        // The override changes the length byte alone; the characters and the start of the next
        // text follow the real size.
        r.u8(at, k == 0 && dim.free_length_override >= 0 ? dim.free_length_override : static_cast<int>(text.size()));
        if (!text.empty()) r.chars(at + 1, text);
        at += 1 + text.size();
    }
    r.pad_to(round_up8(r.bytes.size()));
    // Cuts after the padding, so the length kept need not be a multiple of 8.
    if (dim.truncate >= 0 && static_cast<size_t>(dim.truncate) < r.bytes.size()) r.bytes.resize(dim.truncate);
    e.subrecords.push_back(r.subrecord(2));
    for (size_t k = 0; k < dim.parents.size(); ++k) {
        CatiaWriterLink link;
        // Parents take consecutive pointer words from 10 on, in the order given.
        link.word = 10 + static_cast<int>(k);
        link.target = dim.parents[k];
        link.key = 74;
        link.what = CatiaLinkTarget::index_record;
        e.links.push_back(link);
    }
    return e;
}

// ---- Drafting standard ----

CatiaWriterEntity catia_drafting_standard(const CatiaDraftingStandard& standard, CatiaForm form) {
    CatiaWriterEntity e;
    e.type_byte = 202;
    e.subtype = 1;
    e.ring = -1;
    CatiaRecordBytes r(form, 496);
    r.u8(15, standard.terminators);
    r.real(64, standard.overshoot);
    r.real(72, standard.half_angle);
    r.real(76, standard.arrow_length);
    // The height of size 4 shares its word with the width of size 0.
    for (int g = 0; g < 4; ++g) r.real(300 + 4 * g, standard.heights[g]);
    for (int g = 0; g < 5; ++g) r.real(316 + 4 * g, standard.widths[g]);
    r.real(488, standard.dot_diameter);
    // Resized after all fields are written, because each write would grow the record again: 488
    // bytes drop the dot diameter, more than 496 add zeros. The number must not be negative, as it
    // is converted to an unsigned size.
    r.bytes.resize(static_cast<size_t>(standard.bytes), 0);
    e.subrecords.push_back(r.subrecord(2));
    return e;
}
