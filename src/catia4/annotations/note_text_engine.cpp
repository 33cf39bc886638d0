// The note text engine (see note_text_engine.h).
//
// Sections: text item routines; layout; the engine.
#include "catia4/annotations/note_text_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/elements/fonts_graphisms.h"

// ---- Text item routines ----

int get_note_anchor(int32_t d, double anchor[2]) {
    RecordBytes r;
    double x = 0.0, y = 0.0;
    // Both coordinates are read before either is stored, so a failure leaves the caller's anchor
    // as it was.
    if (!read_annot_record(d, 160, &r) || !record_double(r, 32, &x) || !record_double(r, 40, &y)) return -2;
    anchor[0] = x;
    anchor[1] = y;
    return 0;
}

int get_note_angle(int32_t d, double* angle) {
    RecordBytes r;
    double a = 0.0;
    if (!read_annot_record(d, 160, &r) || !record_double(r, 24, &a)) return -2;
    *angle = a;
    return 0;
}

// ---- Layout ----

namespace {

constexpr double kCharWidth = 0.7285714;
constexpr double kCharGap = 0.2;
// One text height plus a gap of 0.2 on either side. note_text_centre builds the block height from
// the same step of 1.4 heights, so the two must change together.
constexpr double kLinePitch = 1.0 + 2.0 * 0.2;
constexpr double kPi = 3.141592654;

// Offset of a one-item note by justification, in (d, e) units.
void single_offset(int j, double L, double H, double* along, double* across) {
    *along = 0.0;
    *across = 0.0;
    // 1 to 3 put the anchor on the left edge, 4 to 6 in the middle, 7 to 9 on the right edge. With
    // L 10 and H 2, justification 1 gives along 5 and across -1. 5 and values out of range keep
    // the text centred on the anchor.
    switch (j) {
        case 1: *along = 0.5 * L; *across = -0.5 * H; break;
        case 2: *along = 0.5 * L; break;
        case 3: *along = 0.5 * L; *across = 0.5 * H; break;
        case 4: *across = -0.5 * H; break;
        case 6: *across = 0.5 * H; break;
        case 7: *along = -0.5 * L; *across = -0.5 * H; break;
        case 8: *along = -0.5 * L; break;
        case 9: *along = -0.5 * L; *across = 0.5 * H; break;
        default: break;
    }
}

// Offset of a block of width BW and height BH by justification and alignment.
void block_offset(int j, int mode, double BW, double BH, double* along, double* across) {
    *along = 0.0;
    *across = 0.0;
    if (j < 1 || j > 9) return;
    // Justification 6 is column 1, row 2: a left-aligned block 20 wide and 4 high moves by -10
    // along and +2 across.
    const int column = (j - 1) / 3;   // 0: j 1-3, 1: 4-6, 2: 7-9
    const int row = (j - 1) % 3;      // 0: -BH/2, 1: 0, 2: +BH/2
    *across = row == 0 ? -0.5 * BH : row == 2 ? 0.5 * BH : 0.0;
    // Along: left mode from 0, -BW/2, -BW by column; right mode BW, BW/2, 0;
    // centred BW/2, 0, -BW/2.
    const double base = mode == 1 ? 0.0 : mode == 3 ? BW : 0.5 * BW;
    *along = base - 0.5 * BW * column;
}

}  // namespace

void note_text_centre(const NoteLayoutInput& in, int k, double centre[2]) {
    const double dx = std::cos(in.angle), dy = std::sin(in.angle);
    const double ex = -dy, ey = dx;
    const double L = in.length, H = in.height;
    // A single item needs neither k nor the line tables, which place_note_text leaves empty in
    // this case.
    if (in.items <= 1) {
        double along = 0.0, across = 0.0;
        if (!in.validate) single_offset(in.justification, L, H, &along, &across);
        centre[0] = in.anchor[0] + along * dx + across * ex;
        centre[1] = in.anchor[1] + along * dy + across * ey;
        return;
    }
    // These zeros are the result when no item carries the number k - 1; the anchor is not added
    // then.
    centre[0] = 0.0;
    centre[1] = 0.0;
    // The shortest table bounds every loop below, so tables of unequal length cannot be read past
    // their end.
    const size_t n = std::min({static_cast<size_t>(in.items), in.lines.size(), in.counts.size(), in.numbers.size()});
    // Lines: each run of items sharing a line number counts once.
    int32_t lines = 0;
    // Only neighbours are compared, so the items of one line must stand next to each other.
    for (size_t i = 0; i < n; ++i)
        if (i == 0 || in.lines[i] != in.lines[i - 1]) ++lines;
    size_t found = n;
    // k counts from 1 and the stored numbers from 0. Entries that get_note_text_lines could not
    // fill hold -1 and match no valid k.
    for (size_t i = 0; i < n; ++i)
        if (in.numbers[i] == k - 1) {
            found = i;
            break;
        }
    if (found == n) return;
    const int32_t line = in.lines[found], c = in.counts[found];
    int64_t before = 0, total = 0, widest = 0;
    for (size_t i = 0; i < n; ++i) {
        if (in.lines[i] == line) {
            if (i < found) before += in.counts[i];
            total += in.counts[i];
        }
    }
    for (size_t i = 0; i < n;) {
        int64_t sum = 0;
        size_t j = i;
        for (; j < n && in.lines[j] == in.lines[i]; ++j) sum += in.counts[j];
        widest = std::max(widest, sum);
        i = j;
    }
    // Mean advance per character, gaps included, since L already contains them. An empty item gets
    // 0 instead of a division by zero.
    const float w = c != 0 ? static_cast<float>(L / c) : 0.0f;
    // The widest line sets the block width: 10 characters at H 1 give 7.285714 + 1.8 = 9.085714.
    const float BW = static_cast<float>(H * (kCharWidth * widest + kCharGap * (widest - 1)));
    const float BH = static_cast<float>(lines * H + (lines - 1) * 0.4 * H);
    double along = 0.0, across = 0.0;
    block_offset(in.justification, in.alignment, BW, BH, &along, &across);
    double x = 0.0;
    if (c != 0) {
        // x runs from the line's left end, right end or middle to the item's centre. For 4
        // characters after 2 others on a line of 10, it is 4 w, -6 w and -w for left, right and
        // centred.
        if (in.alignment == 1) x = w * static_cast<double>(c / 2 + before);
        else if (in.alignment == 3) x = -w * static_cast<double>(c / 2 + total - before - c);
        else x = w * (static_cast<double>(before) + static_cast<double>(c - total) / 2.0);
    }
    const double y = (lines - line - 0.5 - lines / 2.0) * kLinePitch * H;
    centre[0] = in.anchor[0] + (along + x) * dx + (across + y) * ex;
    centre[1] = in.anchor[1] + (along + x) * dy + (across + y) * ey;
}

// ---- The engine ----

int place_note_text(int32_t d, int k, AnnotTextInfo* out) {
    NoteLayoutInput in;
    int r = get_note_anchor(d, in.anchor);
    // Each step shifts its status by its own tens, so the sum still tells which call failed: a
    // missing anchor record ends as -12.
    if (r != 0) return r - 10;
    AnnotItemDetails details;
    r = get_text_item_details(d, 0, k, &details);
    if (r != 0) return r - 20;
    int32_t length = 0;
    std::string chars;
    r = get_text_item_string(d, 0, k, &length, &chars);
    if (r != 0) return r - 30;
    r = get_note_angle(d, &in.angle);
    if (r != 0) return r - 40;
    // Failures up to here leave *out untouched; a later one, from the item count or the lines,
    // returns with it partly filled.
    out->kind = 17;
    out->count = length;
    out->chars = chars;
    char font[9] = "";
    int32_t kind = 0;
    float gh = 0.0f, gw = 0.0f, gs = 0.0f;
    // Only the font name is used from this call, because get_text_item_details has already worked
    // the graphism's factors into height and length.
    get_graphism(details.font_id, KW_GRAPHISM_NAME_SELECTOR, font, &kind, &gh, &gw, &gs);
    font[8] = '\0';
    // The name is padded with blanks to eight characters; the terminator set just before keeps
    // strlen within them.
    std::memset(out->font, ' ', 8);
    std::memcpy(out->font, font, std::strlen(font));
    out->font[8] = '\0';
    out->mode = 1;
    in.length = details.length;
    in.height = details.height;
    in.justification = details.justification;
    in.alignment = details.alignment;
    in.validate = run_options.validate != 0;
    out->metrics[0] = in.length;
    out->metrics[1] = in.height;
    out->metrics[2] = 0.0;
    out->metrics[3] = 0.2;
    out->metrics[4] = in.angle * 180.0 / kPi;
    for (int i = 0; i < 5; ++i) out->flags[i] = 1;
    out->thickness = details.widths[0];
    out->colour = details.colours[0];
    out->texture = 1;
    int32_t items = 0;
    r = annot_note_text_count(d, &items);
    if (r != 0) return r - 50;
    in.items = items;
    if (items > 1) {
        r = get_note_text_lines(d, items, &in.lines, &in.counts, &in.numbers);
        if (r != 0) return r - 60 - 100;
    }
    double centre[2] = {};
    note_text_centre(in, k, centre);
    out->positions[0] = centre[0];
    out->positions[1] = centre[1];
    out->positions[2] = 0.0;
    out->positions[3] = 0.0;
    return 0;
}
