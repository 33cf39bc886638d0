// Test-only writer of V4 annotations (layouts in catia_model_writer_annotations.h).
#include "support/catia_model_writer_annotations.h"

#include <algorithm>

#include "support/catia_model_writer_drawing.h"

// Grows the buffer with zeros and never shrinks it. Every setter calls this first, so fields can
// be written in any order and gaps between them read as zero.
void CatiaAnnotationBytes::pad_to(size_t size) {
    if (bytes.size() < size) bytes.resize(size, 0);
}
// Keeps only the low eight bits, so -1 is stored as 255 and 256 as 0.
void CatiaAnnotationBytes::u8(size_t at, int value) {
    pad_to(at + 1);
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
}
void CatiaAnnotationBytes::be16(size_t at, int value) {
    pad_to(at + 2);
    writer_store_be16(&bytes[at], value);
}
// The address of the target byte is taken after padding, because growing the vector can move its
// storage.
void CatiaAnnotationBytes::real4(size_t at, double value) {
    pad_to(at + 4);
    writer_encode_float(value, form, &bytes[at]);
}
void CatiaAnnotationBytes::real8(size_t at, double value) {
    pad_to(at + 8);
    // The mvs form takes IBM floating point; every other form takes IEEE.
    if (form == CatiaForm::mvs) writer_encode_ibm(value, &bytes[at]);
    else writer_encode_ieee(value, &bytes[at]);
}
// Cell padding is applied to the returned sub-record only, so this buffer keeps its exact length.
CatiaWriterSubRecord CatiaAnnotationBytes::subrecord(int type) const {
    CatiaWriterSubRecord s;
    s.type = type;
    s.add_raw(bytes);
    s.pad_to_cell();
    return s;
}

CatiaAnnotationBytes catia_annotation_header(const CatiaAnnotation& a, CatiaForm form) {
    CatiaAnnotationBytes b(form, 48);
    b.u8(1, a.standard);
    b.u8(4, a.type);
    b.u8(5, a.sub_type);
    b.u8(19, a.chain_element ? 2 : 0);
    b.real8(24, a.note_angle);
    b.real8(32, a.anchor_x);
    b.real8(40, a.anchor_y);
    return b;
}

CatiaAnnotationBytes catia_annotation_params(const CatiaAnnotation& a, CatiaForm form) {
    CatiaAnnotationBytes b(form, 16);
    const int doubles = static_cast<int>(a.doubles.size());
    // The double count is split over two words that add up to the total: five doubles with word1 =
    // 2 store 3 and 2.
    b.be16(0, doubles - a.word1);
    b.be16(2, a.word1);
    // A negative override means the real count is stored. Zero or more replaces the stored number
    // only; all floats are still written below.
    b.be16(4, a.float_count_override >= 0 ? a.float_count_override : static_cast<int>(a.floats.size()));
    b.be16(8, static_cast<int>(a.shorts.size()));
    b.be16(10, static_cast<int>(a.param_bytes.size()));
    // The four arrays follow each other with no alignment gaps. Two doubles, one float and three
    // shorts start at 16, 32 and 36, and the bytes then start at 42.
    size_t at = 16;
    for (double v : a.doubles) {
        b.real8(at, v);
        at += 8;
    }
    for (double v : a.floats) {
        b.real4(at, v);
        at += 4;
    }
    for (int v : a.shorts) {
        b.be16(at, v);
        at += 2;
    }
    for (int v : a.param_bytes) b.u8(at++, v);
    b.pad_to(at);
    return b;
}

CatiaAnnotationBytes catia_annotation_geometry(const CatiaAnnotation& a, CatiaForm form) {
    CatiaAnnotationBytes b(form, a.geometry_size);
    // Type 15 stores its leader count even when that count is zero.
    if (a.type == 15 || !a.leaders.empty()) {
        b.be16(48, static_cast<int>(a.leaders.size()));
        size_t at = 56;
        for (const auto& leader : a.leaders) {
            b.u8(at + 8, static_cast<int>(leader.points.size()));
            b.u8(at + 11, leader.long_head ? 0 : 8);
            b.u8(at + 13, leader.end_kind);
            if (leader.long_head) {
                b.real4(at + 16, leader.thickness);
                b.be16(at + 20, leader.colour);
            }
            // The leader head takes 16 bytes, or 24 with the long head. Each point then takes 24
            // bytes, the first eight left zero. A short-headed leader at 56 has its first point's
            // coordinates at 80 and 88; with two points, the next leader starts at 120.
            at += 16 + (leader.long_head ? 8 : 0);
            for (const auto& p : leader.points) {
                b.real8(at + 8, p[0]);
                b.real8(at + 16, p[1]);
                at += 24;
            }
        }
    }
    // These offset and value pairs come after the leaders, so they can overwrite leader fields or
    // lengthen the record. Where they overlap, words replace doubles and bytes replace both.
    for (const auto& d : a.geometry_doubles) b.real8(d.first, d.second);
    for (const auto& w : a.geometry_words) b.be16(w.first, w.second);
    for (const auto& v : a.geometry_bytes) b.u8(v.first, v.second);
    return b;
}

CatiaAnnotationBytes catia_annotation_values(const CatiaAnnotation& a, CatiaForm form) {
    CatiaAnnotationBytes b(form, 8);
    b.be16(0, a.byte1_of164);
    b.be16(2, a.value_mode >= 0 ? a.value_mode : static_cast<int>(a.values.size()));
    b.be16(4, a.tolerance_count_override >= 0 ? a.tolerance_count_override : static_cast<int>(a.tolerances.size()));
    // The fields of an entry end at byte 28; the rest up to 32 or 40 is zero fill.
    const size_t entry = a.graphism == 48 ? 40 : 32;
    size_t at = 8;
    for (const auto& v : a.values) {
        b.real8(at, v.value);
        b.real8(at + 8, v.precision);
        b.real4(at + 16, v.height);
        b.be16(at + 20, v.format);
        b.be16(at + 22, a.graphism);
        b.be16(at + 24, v.display);
        // The shift puts the code in the high byte of the word and leaves the low byte zero.
        b.be16(at + 26, v.sub_code << 8);
        b.pad_to(at + entry);
        at += entry;
    }
    for (const auto& t : a.tolerances) {
        b.be16(at + 2, t.slot);
        b.be16(at + 4, t.kind << 8);
        b.real8(at + 8, t.value);
        at += 16;
    }
    // A plain resize is used because a positive values_size sets the exact length, cutting off
    // entries as well as adding zeros.
    if (a.values_size > 0) b.bytes.resize(a.values_size);
    return b;
}

CatiaAnnotationBytes catia_annotation_texts(const CatiaAnnotation& a, CatiaForm form) {
    CatiaAnnotationBytes b(form, 24);
    b.be16(2, a.text_count_override >= 0 ? a.text_count_override : static_cast<int>(a.texts.size()));
    b.real4(8, a.text_scale);
    size_t at = 16;   // the item's start
    // The empty check is needed because front() on an empty vector is undefined.
    const int first_group = a.texts.empty() ? 0 : a.texts.front().group;
    for (size_t i = 0; i < a.texts.size(); ++i) {
        const auto& t = a.texts[i];
        b.pad_to(at + 28);
        b.real4(at, t.scale);
        b.be16(at + 8, static_cast<int>(t.chars.size()));
        b.be16(at + 10, t.graphism);
        b.u8(at + 12, t.kind);
        b.u8(at + 15, t.group);
        for (size_t k = 0; k < t.chars.size(); ++k) b.u8(at + 28 + k, static_cast<unsigned char>(t.chars[k]));
        // Characters are rounded up to a multiple of four, so five characters occupy eight bytes
        // and the item 36. The stored length stays 5.
        at += 28 + (t.chars.size() + 3) / 4 * 4;
        // An item of another group than the first is followed by 8 bytes.
        if (t.group != first_group) at += 8;
        b.pad_to(at);
    }
    // Eight zero bytes close the record.
    b.pad_to(at + 8);
    return b;
}

CatiaAnnotationBytes catia_annotation_tokens(const CatiaAnnotation& a, CatiaForm form) {
    CatiaAnnotationBytes b(form, 10);
    b.be16(2, a.token_count_override >= 0 ? a.token_count_override : static_cast<int>(a.tokens.size()));
    b.be16(6, a.token_options);
    // Counts 16-bit words, not bytes: tokens start at byte 10 and run on without separators.
    // Tokens of two and one words end at byte 16, where token_padding begins.
    size_t word = 5;
    for (const auto& token : a.tokens)
        for (int w : token) b.be16(2 * word++, w);
    b.pad_to(2 * word + a.token_padding);
    return b;
}

CatiaWriterEntity catia_annotation(const CatiaAnnotation& a, CatiaForm form) {
    CatiaWriterEntity e;
    e.type_byte = a.entity_type;
    e.subtype = a.subtype;
    e.view = a.view;
    if (a.has160) e.subrecords.push_back(catia_annotation_header(a, form).subrecord(160));
    if (a.has161) e.subrecords.push_back(catia_annotation_params(a, form).subrecord(161));
    if (a.has163) e.subrecords.push_back(catia_annotation_geometry(a, form).subrecord(163));
    if (a.has164) e.subrecords.push_back(catia_annotation_values(a, form).subrecord(164));
    if (a.has165) e.subrecords.push_back(catia_annotation_texts(a, form).subrecord(165));
    if (a.has166) e.subrecords.push_back(catia_annotation_tokens(a, form).subrecord(166));
    if (a.has167) {
        size_t size = 8;
        for (const auto& v : a.head_bytes) size = std::max(size, v.first + 1);
        CatiaAnnotationBytes b(form, size);
        b.u8(4, a.chain_mode);
        // Written after chain_mode, so a pair with offset 4 replaces it.
        for (const auto& v : a.head_bytes) b.u8(v.first, v.second);
        e.subrecords.push_back(b.subrecord(167));
    }
    return e;
}

// Closes a ring through the head, with word 10 pointing backward and word 11 forward. For head 0
// and members 3, 5, the head links to 5 and 3, entity 3 to 0 and 5, and entity 5 to 3 and 0. Head
// and members must be valid indices into entities. Links are appended, so a second call adds a
// second set.
void catia_link_annotation_chain(std::vector<CatiaWriterEntity>& entities, size_t head,
                                 const std::vector<size_t>& members) {
    auto link = [&](size_t from, int word, size_t to) {
        CatiaWriterLink l;
        l.word = word;
        l.target = static_cast<int>(to);
        l.key = 122;
        entities[from].links.push_back(l);
    };
    // With no members the head gets no links at all, and back() and front() are never called on an
    // empty vector.
    if (members.empty()) return;
    link(head, 10, members.back());
    link(head, 11, members.front());
    for (size_t i = 0; i < members.size(); ++i) {
        link(members[i], 10, i == 0 ? head : members[i - 1]);
        link(members[i], 11, i + 1 == members.size() ? head : members[i + 1]);
    }
}
