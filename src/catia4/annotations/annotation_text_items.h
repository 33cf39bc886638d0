// Text items of a V4 annotation: the texts besides its numbers (before,
// after, above, below, inserted, prefix, suffix, the dual value's texts and
// the free text of a text annotation) from sub-record 165, their assignment
// to lines from the layout record 166, and two small readers of the header
// record 160.
//
// Sub-record 165, annotation texts:
//   OFFSET  SIZE  DESCRIPTION
//   2       2     item count (unsigned)
//   8       4     base text height H (float)
//   16            the items, one after another
// Text item (from its start):
//   0       4     scale factor f (float): the item's height is f x H
//   8       2     character count n (unsigned)
//   10      2     graphism number (signed)
//   12      1     text kind
//   15      1     layout marker
//   28      n     characters, padded to a multiple of 4 bytes
// The next item starts 28 + 4 ceil(n/4) bytes on, and 8 bytes further when
// the item's marker differs from the first item's, or when the count found
// at the would-be next item runs past the record. The walk ends after the
// item count or where the next item would start at or past the record's end;
// an item whose head or characters run past the end is refused.
//
// Text kinds: 2 above, 3 before, 4 after, 5 below, 6 inserted (main value);
// 13 to 17 the same for the dual value (above, before, after, below,
// inserted); 9 free text; 10 prefix; 11 suffix.
//
// Sub-record 166, layout: byte 10 format marker (39), the word at 2 the code
// count d (low byte), byte 11's high nibble 8 adds 4 bytes before the codes,
// byte 13 the line-start count L with its code numbers as words from 14; the
// code entries from 16 + 4 floor((L + 2)/2) (+4). Entry at o: code byte o,
// kind byte o - 2, flag bytes A (o - 1) and B (o + 1), value word o + 2.
//
// Sub-record 160: doubles at 24 (annotation angle, radians), 32 and 40
// (annotation origin).
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_TEXT_ITEMS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_TEXT_ITEMS_H

#include <cstdint>
#include <string>
#include <vector>

// Status of a text or layout record whose items run past its end.
constexpr int KW_ANNOT_TEXT_DAMAGED = -3;

// Slots of AnnotTextItems, in the order the text composition reads them.
enum AnnotTextSlot {
    kTextAbove = 0, kDualAbove, kTextBefore, kDualBefore, kTextAfter, kDualAfter, kTextBelow, kDualBelow,
    kTextInserted, kDualInserted, kTextPrefix, kTextSuffix, kAnnotTextSlots
};

// One text item as the composition uses it.
struct AnnotTextItem {
    int32_t count = 0;      // characters; 0 when the kind does not occur
    int32_t graphism = 0;   // graphism number (0 when the kind does not occur)
    double width = 0.0;     // n f w + (n - 1) s, w = 0.7285714 H, s = 0.2 H
    double height = 0.0;    // f H
    std::string chars;      // the n characters (kept whole, whatever n is)
};
struct AnnotTextItems {
    AnnotTextItem items[kAnnotTextSlots];   // by AnnotTextSlot: kinds 2, 13, 3, 14, 4, 15, 5, 16, 6, 17, 10, 11
};

// One item of sub-record 165 as the walk finds it.
struct AnnotTextItemView {
    int64_t start = 0;      // byte of the item in the record
    double scale = 0.0;     // f
    int32_t count = 0;      // n
    int32_t graphism = 0;
    int32_t kind = 0;
    int32_t marker = 0;
    int64_t chars_at = 0;   // byte of the first character
};
// The items in order (each call gets one); base height in *base_height.
// 0, or KW_ANNOT_TEXT_DAMAGED for a record too short for its header or an
// item that runs past the end (the items before it were handed on).
int walk_annot_text_items(const std::vector<unsigned char>& record, double* base_height,
                          std::vector<AnnotTextItemView>* items);

// The items of the twelve composed kinds (a later item of a kind replaces an
// earlier one). 0; -2 sub-record 165 missing; KW_ANNOT_TEXT_DAMAGED.
int read_annot_text_items(int32_t d, AnnotTextItems* out);

// Slot 0-10 of the emulated text routines to text kind: 9, 3, 4, 6, 2, 5,
// 14, 15, 17, 13, 16; -1 outside.
int dim_text_slot_kind(int slot);

// The characters of the n-th item (from 1) of a slot, without a terminator.
// 0; -2 sub-record 165 missing; -4 slot outside 0-10; -5 not found;
// KW_ANNOT_TEXT_DAMAGED.
int get_dim_text_item_chars(int32_t d, int slot, int n, int32_t* count, std::string* chars);

// One item of a slot as the emulated text routines see it.
struct DimTextItemInfo {
    int32_t found = 0;          // 1 when the item exists
    int32_t fixed_minus1 = -1;
    int32_t graphism = 0;
    char font[9] = {};          // the graphism's name
    double height = 0.0;        // f H times the graphism's height factor
    int32_t fixed1 = 1, fixed0 = 0, fixed1b = 1;
    double spacing[3] = {};     // line, score and frame spacing
    int32_t codes[3] = {};
    double width = 0.0;
    int32_t extra[2] = {};      // two further codes of a text annotation
};
// The n-th item (from 1) of a slot with its font, size and spacings. 0; -2
// sub-record 165 missing; -4 standard unreadable; -5 slot outside 0-10; -6
// not found; type status minus 10; the text annotation's line parameters
// minus 20; layout minus 30; score parameters minus 40; frame parameters
// minus 50.
int get_dim_text_item(int32_t d, int slot, int n, DimTextItemInfo* out);

// Line widths and colour codes (annot_text_params.cpp): the three of a text
// annotation (types 9 and 15: text, score, frame), and the score line's and
// the frame's thickness and colour. 0 or the parameter reader's status.
int annot_text_line_params(int32_t d, int type, double spacing[3], int32_t codes[3], int32_t extra[2]);
int annot_score_params(int32_t d, double* distance, int32_t* code);
int annot_frame_params(int32_t d, double* distance, int32_t* code);

// Free-text lines of a text annotation (items of kinds 9 and 15), at most
// `capacity` entries: line number, item length, item index (from 0).
struct DimTextLine {
    int32_t line = 0;
    int32_t length = 0;
    int32_t item = 0;
};
// 0; -2 sub-record 165 or 166 missing; -6 byte 10 of 166 not 39; -7 an
// unknown code; KW_ANNOT_TEXT_DAMAGED for entries or words past the record
// or an item index outside the free-text items. Entries beyond the capacity
// log "Text overflow for Catia Entity - Space allocated %d Index %d\n".
int map_dim_text_lines(int32_t d, int capacity, std::vector<DimTextLine>* lines);

// The low byte of the word at 2 of sub-record 166; -4 when it is missing.
int get_dim_layout_code_count(int32_t d, int32_t* count);
// Doubles 32, 40 (origin) and 24 (angle) of sub-record 160; -2 when missing.
int get_annotation_origin(int32_t d, double* x, double* y);
int get_annotation_angle(int32_t d, double* angle);
// The chamfer separator's size: always 1.75.
int get_chamfer_separator_size(int32_t d, double* size);

#endif
