// Test-only writer of CATIA V4 annotations (type 98) with their sub-records
// 160 to 167, and of annotation chains (members of type -123, type byte
// 133, linked by pointers with key 122). Laid out from the record layouts on
// their own, with the writer's encoders, independent of the reader's code.
//
// 160 header: byte 1 standard, 4 type, 5 sub-type, 19 (2: chain element),
//     24 note angle, 32 and 40 note anchor (doubles).
// 161 parameters: 16-bit words 0 (w0), 1 (w1), 2 (float count), 4 (short
//     count), 5 (byte count); from 16 the w0 + w1 doubles, the floats, the
//     shorts, the bytes.
// 163 geometry: laid out by byte position (points, words, bytes, leaders).
// 164 values: 16-bit value mode at 2, tolerance count byte 5, value entries
//     from 8 (32 bytes, 40 with graphism 48: value, precision, height float,
//     format, graphism, display mode byte 25, angle sub-code byte 26), then
//     16-byte tolerance entries (slot at 2, kind byte 4, value at 8).
// 165 texts: item count at 2, base height float at 8, items from 16 (scale
//     float at 0, 16-bit count at 8, graphism word 10, kind byte 12, group
//     tag byte 15, characters from 28, padded to 4; 8 more bytes after an
//     item of another group than the first).
// 166 tokens: token count low byte of word 1, option word 3, tokens from
//     word 5 as given.
// 167 chain mode at byte 4; terminator code 29, shape flag 30 (2: prescribed),
//     byte 31 (128 with code 0: code 1).
// Chain: in each element's Index record the first key-122 pointer names the
// previous element, the second the next; the head closes the ring.
#ifndef KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_ANNOTATIONS_H
#define KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_ANNOTATIONS_H

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "support/catia_model_writer.h"

// A sub-record's data by byte position in the model's number form.
struct CatiaAnnotationBytes {
    CatiaForm form = CatiaForm::aix;
    std::vector<unsigned char> bytes;

    explicit CatiaAnnotationBytes(CatiaForm f, size_t size = 0) : form(f), bytes(size, 0) {}
    void u8(size_t at, int value);
    void be16(size_t at, int value);
    void real4(size_t at, double value);    // 4-byte float
    void real8(size_t at, double value);    // 8-byte double
    void pad_to(size_t size);
    CatiaWriterSubRecord subrecord(int type) const;   // padded to 8 bytes
};

struct CatiaAnnotationValue {
    double value = 0.0, precision = 0.01, height = 1.0;
    int format = 1, display = 1, sub_code = 0;
};
struct CatiaAnnotationTolerance {
    int slot = 1, kind = 1;
    double value = 0.0;
};
struct CatiaAnnotationText {
    int kind = 9, group = 0;
    std::string chars;
    double scale = 1.0;   // the item's height factor
    int graphism = 0;
};
struct CatiaAnnotationLeader {
    int end_kind = 0;
    bool long_head = false;                        // byte 11 not 8: 8 more head bytes
    std::vector<std::array<double, 2>> points;     // its 24-byte items
    double thickness = 0.0;                        // long head: float at 16
    int colour = 0;                                // long head: 16-bit at 20
};

struct CatiaAnnotation {
    int entity_type = 98;            // 98, or 133 for a chain member
    int subtype = 0;
    // 160
    bool has160 = true;
    int standard = 1, type = 1, sub_type = 0;
    bool chain_element = false;
    double note_angle = 0.0, anchor_x = 0.0, anchor_y = 0.0;
    // 161
    bool has161 = true;
    std::vector<double> doubles;     // the w0 + w1 doubles
    int word1 = 0;                   // w1 (also an option: 2)
    std::vector<double> floats;
    std::vector<int> shorts;
    std::vector<int> param_bytes;
    int float_count_override = -1;   // >= 0: stored float count
    // 163: byte-level content (at least 200 bytes)
    bool has163 = true;
    std::vector<std::pair<size_t, int>> geometry_bytes;     // (offset, byte)
    std::vector<std::pair<size_t, int>> geometry_words;     // (offset, 16-bit)
    std::vector<std::pair<size_t, double>> geometry_doubles;   // (offset, double)
    std::vector<CatiaAnnotationLeader> leaders;             // type 15: count at 48, blocks from 56
    size_t geometry_size = 200;
    // 164
    bool has164 = true;
    int value_mode = -1;             // >= 0: the word at 2, else the value count
    std::vector<CatiaAnnotationValue> values;
    std::vector<CatiaAnnotationTolerance> tolerances;
    int tolerance_count_override = -1;
    int graphism = 0;
    int byte1_of164 = 0;             // low byte of the word at 0
    size_t values_size = 0;          // > 0: record bytes kept (a short record)
    // 165
    bool has165 = true;
    double text_scale = 2.5;
    std::vector<CatiaAnnotationText> texts;
    int text_count_override = -1;
    // 166
    bool has166 = true;
    int token_options = 0;           // word 3
    std::vector<std::vector<int>> tokens;   // each token's 16-bit words
    int token_count_override = -1;
    size_t token_padding = 64;       // zero bytes after the last token
    // 167
    bool has167 = false;
    int chain_mode = 0;
    std::vector<std::pair<size_t, int>> head_bytes;   // further bytes of 167 (the record grows to hold them)
    int view = 0;
};

// The bytes of each sub-record.
CatiaAnnotationBytes catia_annotation_header(const CatiaAnnotation& a, CatiaForm form);
CatiaAnnotationBytes catia_annotation_params(const CatiaAnnotation& a, CatiaForm form);
CatiaAnnotationBytes catia_annotation_geometry(const CatiaAnnotation& a, CatiaForm form);
CatiaAnnotationBytes catia_annotation_values(const CatiaAnnotation& a, CatiaForm form);
CatiaAnnotationBytes catia_annotation_texts(const CatiaAnnotation& a, CatiaForm form);
CatiaAnnotationBytes catia_annotation_tokens(const CatiaAnnotation& a, CatiaForm form);

// The entity with the sub-records it has.
CatiaWriterEntity catia_annotation(const CatiaAnnotation& a, CatiaForm form);

// Links entities[head] (type 98) and its members (type 133) in that order by
// key-122 pointers: member i's first pointer to the previous element, its
// second to the next, the last's second and the first's first to the head.
void catia_link_annotation_chain(std::vector<CatiaWriterEntity>& entities, size_t head,
                                 const std::vector<size_t>& members);

#endif
