// Text items of a V4 annotation (layouts in annotation_text_items.h).
//
// Sections: item walk; composed items; one item of a slot; free-text lines;
// header readers.
#include "catia4/annotations/annotation_text_items.h"

#include <algorithm>

#include "base/message_log.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/elements/fonts_graphisms.h"
#include "catia4/model/record_bytes.h"

namespace {

// Reads an annotation's texts and their line layout from its stored records, keeping no state
// between calls. walk_record is the one place that steps through the text record; it yields
// positions, counts and scale factors, and the readers select from that list by text kind. The
// composed reader keeps one text per slot, the slot readers pick the n-th text of a kind, and
// map_dim_text_lines joins the list with the layout record to tell which line a free text stands
// on. Damage comes back as a negative status, yet the readers that select by kind can still use
// the items found before it.
constexpr double kCharWidth = 0.7285714;   // character width per unit of height
constexpr double kCharSpacing = 0.2;       // spacing per unit of height

// Copies the bytes into a RecordBytes so that the public walk goes through the same bounds-checked
// reads as the readers in this file.
RecordBytes as_record(const std::vector<unsigned char>& bytes) {
    RecordBytes r;
    r.bytes = bytes;
    return r;
}

// On damage the items already pushed stay in the list, next to the negative status. A header that
// cannot be read gives an empty list and leaves *base_height as it was.
int walk_record(const RecordBytes& r, double* base_height, std::vector<AnnotTextItemView>* items) {
    items->clear();
    int count = 0;
    double h = 0.0;
    if (!r.s16(2, &count) || !r.f32(8, &h)) return KW_ANNOT_TEXT_DAMAGED;
    if (base_height) *base_height = h;
    // The mask makes the count unsigned: a word read as -1 becomes 65535.
    count &= 0xFFFF;
    int64_t at = 16;
    int first_marker = -1;
    for (int i = 0; i < count; ++i) {
        // A record that ends at an item boundary before the announced count is reached gives
        // status 0.
        if (at >= r.size()) break;   // the next item would start past the end
        AnnotTextItemView v;
        v.start = at;
        int n = 0, g = 0, kind = 0, marker = 0;
        if (!r.has(at, 28) || !r.f32(at, &v.scale) || !r.s16(at + 8, &n) || !r.s16(at + 10, &g) ||
            !r.u8(at + 12, &kind) || !r.u8(at + 15, &marker))
            return KW_ANNOT_TEXT_DAMAGED;
        n &= 0xFFFF;
        // Only the n characters must fit, not their padding, so a last item with its padding cut
        // off is still taken.
        if (!r.has(at + 28, n)) return KW_ANNOT_TEXT_DAMAGED;
        v.count = n;
        v.graphism = g;
        v.kind = kind;
        v.marker = marker;
        v.chars_at = at + 28;
        items->push_back(v);
        if (first_marker < 0) first_marker = marker;
        // Rounds the characters up to whole words: 5 characters take 8 bytes, so an item at 16 is
        // followed by one at 16 + 28 + 8 = 52.
        int64_t next = at + 28 + 4 * ((static_cast<int64_t>(n) + 3) / 4);
        int next_count = 0;
        // Tests the character count found at the would-be next item. With that item at 52 in a
        // record of 80 bytes, a count of 30 gives 52 + 8 + 30 = 90, past the end, so the walk goes
        // on at 60 instead.
        if (marker != first_marker || !r.s16(next + 8, &next_count) || next + 8 + (next_count & 0xFFFF) > r.size())
            next += 8;
        at = next;
    }
    return 0;
}

// Slot of AnnotTextItems for a text kind, -1 for a kind not composed.
int composed_slot(int kind) {
    // Free text of kind 9 has no slot here, so read_annot_text_items passes over it.
    switch (kind) {
        case 2: return kTextAbove;
        case 13: return kDualAbove;
        case 3: return kTextBefore;
        case 14: return kDualBefore;
        case 4: return kTextAfter;
        case 15: return kDualAfter;
        case 5: return kTextBelow;
        case 16: return kDualBelow;
        case 6: return kTextInserted;
        case 17: return kDualInserted;
        case 10: return kTextPrefix;
        case 11: return kTextSuffix;
        default: return -1;
    }
}

// Relies on walk_record having checked that the characters lie inside the record; the range is not
// tested again.
std::string item_chars(const RecordBytes& r, const AnnotTextItemView& v) {
    const auto from = r.bytes.begin() + v.chars_at;
    return std::string(from, from + v.count);
}

}  // namespace

// ---- Item walk ----

int walk_annot_text_items(const std::vector<unsigned char>& record, double* base_height,
                          std::vector<AnnotTextItemView>* items) {
    return walk_record(as_record(record), base_height, items);
}

// ---- Composed items ----

int read_annot_text_items(int32_t d, AnnotTextItems* out) {
    *out = AnnotTextItems{};
    RecordBytes r;
    if (!read_annot_record(d, 165, &r)) return -2;
    double H = 0.0;
    std::vector<AnnotTextItemView> items;
    // The status is held back until the end, so that items before the damage are still composed
    // into out.
    const int status = walk_record(r, &H, &items);
    // With H = 10, w is 7.285714 and s is 2, so four characters at scale 1 are 4 x 7.285714 + 3 x
    // 2 = 35.142856 wide.
    const double w = kCharWidth * H, s = kCharSpacing * H;
    for (const auto& v : items) {
        const int slot = composed_slot(v.kind);
        if (slot < 0) continue;
        AnnotTextItem& t = out->items[slot];
        t.count = v.count;
        t.graphism = v.graphism;
        // The spacing is not scaled by the item's factor.
        t.width = v.count > 0 ? v.count * v.scale * w + (v.count - 1) * s : 0.0;
        t.height = v.scale * H;
        t.chars = item_chars(r, v);
    }
    // The message numbers the annotation from 1: offset d = 16 is reported as 3.
    if (status != 0) log_debug("Debug: text record of annotation %d runs past its end\n", d / 8 + 1);
    return status;
}

// ---- One item of a slot ----

int dim_text_slot_kind(int slot) {
    // This order is not that of AnnotTextSlot: slot 0 is free text here but kTextAbove there, so
    // the two slot numbers must not be mixed.
    static const int kinds[11] = {9, 3, 4, 6, 2, 5, 14, 15, 17, 13, 16};
    return slot >= 0 && slot <= 10 ? kinds[slot] : -1;
}

// The record is read before the slot is checked, so -2 comes before -4. count and chars are
// written only on success.
int get_dim_text_item_chars(int32_t d, int slot, int n, int32_t* count, std::string* chars) {
    RecordBytes r;
    if (!read_annot_record(d, 165, &r)) return -2;
    const int kind = dim_text_slot_kind(slot);
    if (kind < 0) return -4;
    std::vector<AnnotTextItemView> items;
    const int status = walk_record(r, nullptr, &items);
    int seen = 0;
    for (const auto& v : items) {
        // For an item of another kind || stops before ++seen, so only items of the wanted kind are
        // counted. An n below 1 matches nothing.
        if (v.kind != kind || ++seen != n) continue;
        *count = v.count;
        *chars = item_chars(r, v);
        return 0;
    }
    // Damage is reported only when the item was not found before it.
    return status != 0 ? status : -5;
}

// Returns at the first step that fails, with an offset that tells the step: -2 from the type
// reader comes out as -12. found is set once the item is located, so it can be 1 beside a non-zero
// status.
int get_dim_text_item(int32_t d, int slot, int n, DimTextItemInfo* out) {
    *out = DimTextItemInfo{};
    RecordBytes r;
    if (!read_annot_record(d, 165, &r)) return -2;
    const int kind = dim_text_slot_kind(slot);
    if (kind < 0) return -5;
    int32_t standard = 0, type = 0, sub = 0;
    if (get_dim_standard(d, &standard) != 0) return -4;
    int status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 10;
    double H = 0.0;
    std::vector<AnnotTextItemView> items;
    status = walk_record(r, &H, &items);
    const AnnotTextItemView* item = nullptr;
    int seen = 0;
    for (const auto& v : items)
        if (v.kind == kind && ++seen == n) {
            item = &v;
            break;
        }
    if (!item) return status != 0 ? status : -6;
    out->found = 1;
    out->graphism = item->graphism;
    int32_t graphism_kind = 0;
    // The factors start at 1, so one that is left unset scales nothing.
    float gh = 1.0f, gw = 1.0f, gs = 1.0f;
    get_graphism(item->graphism, KW_GRAPHISM_NAME_SELECTOR, out->font, &graphism_kind, &gh, &gw, &gs);
    out->height = H * item->scale * gh;
    const double width_factor = kCharWidth * gw, spacing_factor = kCharSpacing * gs;
    // A text annotation gets its three spacings and codes from one call. For the other types entry
    // 0 is set here, and entries 1 and 2 keep their 0 unless the branch that reads them is taken.
    if (type == 9 || type == 15) {
        status = annot_text_line_params(d, type, out->spacing, out->codes, out->extra);
        if (status != 0) return status - 20;
    } else {
        out->spacing[0] = standard == 2 ? 0.8128 : 0.2;
        out->codes[0] = 0;
        DimTextLayout layout;
        status = get_dim_text_layout(d, &layout);
        if (status != 0) return status - 30;
        if (layout.S) {
            status = annot_score_params(d, &out->spacing[1], &out->codes[1]);
            if (status != 0) return status - 40;
        }
        if (layout.F) {
            status = annot_frame_params(d, &out->spacing[2], &out->codes[2]);
            if (status != 0) return status - 50;
        }
    }
    const int count = item->count;
    // Here the item's scale acts on the spacing too, through height. With H = 10, scale 0.5, unit
    // factors and 3 characters, the width is 5 x (3 x 0.7285714 + 2 x 0.2) = 12.928571, where
    // read_annot_text_items gives 14.928571.
    out->width = count > 0 ? out->height * (count * width_factor + (count - 1) * spacing_factor) : 0.0;
    return 0;
}

// ---- Free-text lines ----

namespace {

bool is_text_code(int code) {
    return code == 61 || code == 71 || code == 81 || code == 189 || code == 199 || code == 209;
}

// Length of an entry by its flag bytes (o: the code byte).
bool flagged_entry_length(const RecordBytes& r, int64_t o, int A, int B, int64_t* length) {
    int E = 0;
    // E counts as 0 unless bit 7 of A is set, and its place moves 4 bytes for each of the two low
    // bits of B. With A = 0x80 and B = 1 it is read at o + 18; if it is 3, three bits count and
    // the length is 16 + 4 + 12 = 32.
    if (A & 0x80) {
        if (!r.u8(o + 14 + 4 * (B & 1) + 4 * ((B >> 1) & 1), &E)) return false;
    }
    const int bits = (E & 1) + ((A >> 7) & 1) + ((A >> 5) & 1) + ((A >> 4) & 1) + ((B >> 1) & 1) + (B & 1);
    *length = 16 + 4 * ((E >> 1) & 1) + 4 * bits;
    return true;
}

}  // namespace

// Works in two passes. The entries first give the code numbers a line and an item and list them in
// order; the list is then turned into lines. One pass would not do, because an entry of code 79
// can set the item of a number that an earlier entry has listed.
int map_dim_text_lines(int32_t d, int capacity, std::vector<DimTextLine>* lines) {
    lines->clear();
    RecordBytes texts, layout;
    if (!read_annot_record(d, 165, &texts) || !read_annot_record(d, 166, &layout)) return -2;
    std::vector<AnnotTextItemView> items;
    int status = walk_record(texts, nullptr, &items);
    if (status != 0) return status;
    std::vector<int32_t> lengths;
    for (const auto& v : items)
        if ((v.kind == 9 || v.kind == 15) && static_cast<int>(lengths.size()) < capacity) lengths.push_back(v.count);
    int marker = 0, word2 = 0, byte11 = 0, L = 0;
    if (!layout.u8(10, &marker)) return KW_ANNOT_TEXT_DAMAGED;
    if (marker != 39) return -6;
    if (!layout.s16(2, &word2) || !layout.u8(11, &byte11) || !layout.u8(13, &L)) return KW_ANNOT_TEXT_DAMAGED;
    const int count = word2 & 0xFF;
    std::vector<int> starts(static_cast<size_t>(L));
    for (int i = 0; i < L; ++i)
        if (!layout.s16(14 + 2 * i, &starts[static_cast<size_t>(i)])) return KW_ANNOT_TEXT_DAMAGED;
    // Per code number: line (0 none) and item index; the order list.
    std::vector<int32_t> line_of(static_cast<size_t>(count) + 1, 0), item_of(static_cast<size_t>(count) + 1, 0);
    std::vector<int> order;
    // With L = 3 the entries start at 16 + 4 x 2 = 24, or at 28 when the high nibble of byte 11 is
    // 8.
    int64_t entry = 16 + 4 * ((L + 2) / 2) + ((byte11 >> 4) == 8 ? 4 : 0);
    int line = 0;
    for (int j = 2; j <= count; ++j) {
        const int64_t o = entry + 2;
        int code = 0, kind = 0, A = 0, B = 0, value = 0;
        if (!layout.u8(o, &code) || !layout.u8(o - 2, &kind) || !layout.u8(o - 1, &A) || !layout.u8(o + 1, &B) ||
            !layout.s16(o + 2, &value))
            return KW_ANNOT_TEXT_DAMAGED;
        int64_t length = 0;
        if (is_text_code(code)) {
            const auto listed = std::find(starts.begin(), starts.end(), j);
            if (listed != starts.end()) line = static_cast<int>(listed - starts.begin()) + 1;
            if (kind == 40) {
                order.push_back(j);
                // An entry of kind 40 is a text by itself, so the line count moves on right after
                // it.
                line_of[static_cast<size_t>(j)] = line++;
                item_of[static_cast<size_t>(j)] = value;
                if (!flagged_entry_length(layout, o, A, B, &length)) return KW_ANNOT_TEXT_DAMAGED;
            } else {
                const int c = B;
                for (int k = 0; k < c; ++k) {
                    int number = 0;
                    if (!layout.s16(o + 2 + 2 * k, &number)) return KW_ANNOT_TEXT_DAMAGED;
                    // Keeps number inside the two tables, which have count + 1 entries.
                    if (number < 0 || number > count) return KW_ANNOT_TEXT_DAMAGED;
                    order.push_back(number);
                    // The place in the order serves as the item number; an entry of code 79 met
                    // later for the same number replaces it.
                    item_of[static_cast<size_t>(number)] = static_cast<int32_t>(order.size());
                    line_of[static_cast<size_t>(number)] = line;
                }
                if (kind == 18) ++line;
                // The length follows the number of listed words: three of them give 16 + 4 x 1 =
                // 20 bytes.
                length = 16 + 4 * (c / 2);
            }
        } else if (code == 79) {
            item_of[static_cast<size_t>(j)] = value;
            if (!flagged_entry_length(layout, o, A, B, &length)) return KW_ANNOT_TEXT_DAMAGED;
        } else {
            return -7;
        }
        entry += length;
    }
    int p = 0;
    for (const int number : order) {
        const int32_t at_line = line_of[static_cast<size_t>(number)];
        if (at_line == 0) continue;
        // p also counts the texts beyond the capacity, so each overflow message shows its own
        // index.
        ++p;
        if (static_cast<int>(lines->size()) >= capacity) {
            log_error("Text overflow for Catia Entity - Space allocated %d Index %d\n", capacity, p);
            continue;
        }
        const int32_t item = item_of[static_cast<size_t>(number)];
        // Item numbers count from 1 in the layout record but from 0 in DimTextLine. The test comes
        // before lengths is indexed.
        if (item < 1 || item > static_cast<int32_t>(lengths.size())) return KW_ANNOT_TEXT_DAMAGED;
        lines->push_back(DimTextLine{at_line, lengths[static_cast<size_t>(item - 1)], item - 1});
    }
    return 0;
}

// ---- Header readers ----

int get_dim_layout_code_count(int32_t d, int32_t* count) {
    RecordBytes r;
    int word = 0;
    if (!read_annot_record(d, 166, &r) || !r.s16(2, &word)) return -4;
    *count = word & 0xFF;
    return 0;
}

int get_annotation_origin(int32_t d, double* x, double* y) {
    RecordBytes r;
    // x is read before y, so a failure on y can leave x already changed.
    if (!read_annot_record(d, 160, &r) || !record_double(r, 32, x) || !record_double(r, 40, y)) return -2;
    return 0;
}

int get_annotation_angle(int32_t d, double* angle) {
    RecordBytes r;
    if (!read_annot_record(d, 160, &r) || !record_double(r, 24, angle)) return -2;
    return 0;
}

int get_chamfer_separator_size(int32_t /*d*/, double* size) {
    *size = 1.75;
    return 0;
}
