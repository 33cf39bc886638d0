// Draw text records: the text record of a draw text (layout in
// drawing_routines.h) and the emulated routines that read it.
//
// Sections: record access; the checked view of a copied record; cirdtg;
// cinrgc; cirdts; read_note_geometry.
//
// Every position taken from the record (strings, leader ends, the font
// index, the line number of a piece) is checked against the record's length
// before it is read; a record too short for what its counts claim gives
// error 1994.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/message_log.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/record_bytes.h"

namespace {

// Besides a missing record, this covers one too short for its counts. The routines that read a
// copied record preset ier to it, so an early return after the copy reports it without further
// code.
constexpr int32_t kMissing = 1994;
constexpr int32_t kNoMemory = 1998;
// cirdtg gives this when word 6 of the entity's index record is not the current view; the text
// exists but is not read.
constexpr int32_t kOtherView = 14;
// Dividing by the single-precision constant keeps round angles exact: a quarter turn stored as the
// IEEE single 1.5707963705 gives exactly 90 degrees. With the double value of pi it would come out
// just above 90, and upright_text_angle would turn the text by half a turn.
constexpr double kSinglePi = 3.1415927410125732;   // pi as CATIA's single-precision constant
constexpr int kTextType = 99;

// The context applies while it holds a draw text and a buffer.
bool text_context(int32_t* length, const unsigned char** buffer) { return dra_context_holds(kTextType, length, buffer); }

// ---- The checked view of a copied record ----

using TextRecord = RecordBytes;

// Copies the whole text record of entity jent: 0, 1994 or 1998.
int32_t copy_text_record(int32_t jent, TextRecord& record) {
    // The copy gives every later read one length to be checked against. Lengths come in words of 8
    // bytes, so a record of 12 words is copied as 96 bytes.
    const int32_t d = entity_data_offset(jent);
    if (d < 0) return kMissing;
    const int32_t n = text_data_length(d);
    // An empty record counts as a missing one, so the readers can rely on a copy with at least 8
    // bytes.
    if (n <= 0) return kMissing;
    try {
        record.bytes.assign(static_cast<size_t>(n) * 8, 0);
    } catch (const std::bad_alloc&) {
        // A failed allocation becomes an error code here, which keeps the exception away from the
        // cir routines; they report by ier.
        return kNoMemory;
    }
    if (read_text_data(d, n * 8, record.bytes.data()) != 0) return kMissing;
    return 0;
}

// The code is a cell in a three by three grid: the quotient by 3 gives the horizontal value and
// the remainder the vertical one, both from 1. Code 5 gives iusth 2 and iustv 3, which dr_cat_text
// turns into centre and top. Codes outside 0 to 8 fall back to 1 and 1, left and bottom.
void justification(int code, int32_t* iusth, int32_t* iustv) {
    if (code < 0 || code > 8) code = 0;
    *iusth = code / 3 + 1;
    *iustv = code % 3 + 1;
}

// Only reports. The caller returns right after it, with the error it has already set in ier.
void report_short_record(int32_t jent, const char* what, int64_t at, int64_t size) {
    report_model_damage(KW_DATA_BLOCK, entity_data_offset(jent),
                        "draw text %d: %s at byte %lld lies past its text record of %lld bytes", jent, what,
                        static_cast<long long>(at), static_cast<long long>(size));
}

}  // namespace

// ---- Record access ----

int32_t text_data_length(int32_t d) { return context_or_sub_record_words(d, kTextType, "text record"); }

// Returns 0, -2 when sub-record 2 is missing, or -3 when the size asked for does not fit or the
// read fails. While the context holds a draw text the bytes come from its buffer and d is not
// looked at.
int read_text_data(int32_t d, int32_t n, void* buffer) {
    // A negative size must be refused before the cast to size_t below, which would make it a huge
    // count.
    if (n < 0) return -3;
    int32_t length = 0;
    const unsigned char* context = nullptr;
    if (text_context(&length, &context)) {
        // Two limits apply: the record's length in words and the bytes held in the context. The
        // product is taken in 64 bits so that a large length cannot overflow.
        if (n > static_cast<int64_t>(length) * 8 || n > get_dra_context_bytes()) return -3;
        std::memcpy(buffer, context, static_cast<size_t>(n));
        return 0;
    }
    int32_t address = 0, bytes = 0;
    if (find_sub_record(d, 2, 1, &address, &bytes) != 0) return -2;
    if (n > bytes) return -3;
    return read_data_bytes(address, n, buffer) == 0 ? 0 : -3;
}

// ---- cirdtg ----

void cirdtg(int32_t, int32_t jent, int32_t* ityptx, int32_t* iboxed, int32_t* nstext, int32_t* ipar, double pt[2],
            double* ang, int32_t* istand, double* xlinsp, int32_t* iustv, int32_t* iusth, int32_t* ier) {
    const int32_t d = entity_data_offset(jent);
    // A missing offset is folded into the pointer as -1, so one test covers both an absent entity
    // and a bad pointer.
    const int32_t a = d < 0 ? -1 : data_pointer_at(d);
    if (a < 1) {
        *ier = kMissing;
        return;
    }
    int32_t view = 0;
    get_current_view(&view);
    if (entity_index_word6(a) != view) {
        *ier = kOtherView;
        return;
    }
    unsigned char head[32];
    // The last field used is the float at byte 28, so 32 bytes hold everything this routine needs,
    // and the strings behind them are not touched.
    if (read_text_data(d, 32, head) != 0) {
        *ier = kMissing;
        return;
    }
    *ityptx = get_entity_subtype_at(a);
    *nstext = head[1];
    *iboxed = 0;
    *ipar = 0;
    *istand = head[4];
    pt[0] = read_buffer_float(head + 8);
    pt[1] = read_buffer_float(head + 12);
    *ang = read_buffer_float(head + 16) * 180.0 / kSinglePi;
    *xlinsp = read_buffer_float(head + 28);
    // The horizontal value goes first here, while cirdtg's own parameters list iustv before iusth;
    // swapping the two would exchange the axes without any compile error.
    justification(head[24], iusth, iustv);
    *ier = 0;
}

// ---- cinrgc ----

void cinrgc(int32_t, char fonts[16], int32_t* ivisu, double* symang, double* symlen, int32_t* ier) {
    int32_t d = 0;
    int32_t address = 0, bytes = 0;
    unsigned char record[168];
    // 168 bytes is exactly the end of the font names, 152 + 16, so this one length test covers the
    // floats at 72 and 76 as well.
    if (find_misc_entity(1, &d) != 0 || find_sub_record(d, 2, 1, &address, &bytes) != 0 || bytes < 168 ||
        read_data_bytes(address, 168, record) != 0) {
        *ier = kMissing;
        return;
    }
    // The 16 characters have no terminating zero; dr_cat_text cuts them into four names of four
    // characters. On an error the caller's buffer keeps its contents.
    std::memcpy(fonts, record + 152, 16);
    if (get_mvs_flag()) translate_ebcdic_ascii(fonts, 16, 0);
    *ivisu = 2;
    *symang = read_buffer_float(record + 72) * 180.0 / kSinglePi;
    *symlen = read_buffer_float(record + 76);
    *ier = 0;
}

// ---- cirdts ----

void cirdts(int32_t, int32_t jent, int32_t l, int32_t* numlin, int32_t* nbchar, char* ltext, double pt1[2],
            double* ang, int32_t* icset1, double size[2], double* cspa1, double* slant, int32_t* ier) {
    // The record is copied anew for each piece, and its strings are walked from the first, because
    // their lengths vary and no table gives their positions.
    TextRecord r;
    *ier = copy_text_record(jent, r);
    if (*ier != 0) return;
    *ier = kMissing;
    int c6 = 0, c7 = 0, flag = 0, p = 0;
    if (!r.s8(6, &c6) || !r.s8(7, &c7) || !r.s8(5, &flag) || !r.s8(1, &p)) return;
    if (flag != 0 && flag != 1) return;
    // Pieces are numbered from 1 to p, the count in byte 1 that cirdtg returns as nstext.
    if (l < 1 || l > p) return;   // no such piece
    // The 8-byte line entries follow the entries of the leaders. With c6 = 1, c7 = 1 and l = 2 the
    // line number is at 32 + 8 * 4 = 64.
    const int64_t line_at = 32 + 8 * (static_cast<int64_t>(c6) + c7 + l);
    int32_t line = 0;
    if (!r.s32(line_at, &line)) {
        report_short_record(jent, "the line number", line_at, r.size());
        return;
    }
    const int64_t g = flag == 0 ? 0 : static_cast<int64_t>(c6) + c7;
    // The strings start behind the last line entry. With flag 1, c6 = c7 = 1 and p = 2 this is 40
    // + 8 * 4 = 72, just after the entry at 64.
    int64_t at = 40 + 8 * (g + p);
    int count = 0;
    // The walk goes on after piece l is found, since the end of the last string is what locates
    // the font data.
    for (int k = 1; k <= p; ++k) {
        int m = 0;
        if (!r.s8(at + 1, &m) || m < 0 || !r.has(at + 2, m)) {
            report_short_record(jent, "a string", at, r.size());
            return;
        }
        if (k == l) {
            count = m;
            // ltext is filled before the later checks, so it may hold text even when ier is set;
            // the other outputs are written only on success. It needs room for the string and its
            // terminating zero.
            std::memcpy(ltext, &r.bytes[static_cast<size_t>(at + 2)], static_cast<size_t>(m));
            ltext[m] = '\0';
        }
        // Two bytes stand before each string, the second being its length.
        at += m + 2;
    }
    // Rounds up to the next multiple of 8: 75 becomes 80, while 72 stays 72.
    const int64_t b = (at + 7) / 8 * 8;
    int font = 0;
    int64_t font_at = b + 1;
    if (flag == 1) {
        int32_t m = 0;
        if (!r.s32(b, &m)) {
            report_short_record(jent, "the font list", b, r.size());
            return;
        }
        // The count word and its m words are padded to an even number of words: m = 3 gives 4
        // words, m = 4 gives 6. The font index for m = 3 is then at b + 17. Using 64 bits keeps a
        // wild count from overflowing before the read is checked.
        const int64_t m2 = 2 * (static_cast<int64_t>(m) / 2) + 2;
        font_at = b + 4 * m2 + 1;
    }
    if (!r.s8(font_at, &font)) {
        report_short_record(jent, "the font index", font_at, r.size());
        return;
    }
    // The metrics are found from the record's end, not from the strings: spacing, slant, height
    // and width in the last 16 bytes. They do not depend on l, so the pieces of a text share them,
    // as they share the position, angle and font index.
    const int64_t tail = r.size() - 16;
    double f[4];
    double x = 0.0, y = 0.0, angle = 0.0;
    int renumber = 0, base = 0;
    if (tail < 0 || !r.f32(tail, &f[0]) || !r.f32(tail + 4, &f[1]) || !r.f32(tail + 8, &f[2]) ||
        !r.f32(tail + 12, &f[3]) || !r.f32(8, &x) || !r.f32(12, &y) || !r.f32(16, &angle) || !r.s8(26, &renumber) ||
        !r.s16(24, &base)) {
        report_short_record(jent, "the character metrics", tail, r.size());
        return;
    }
    if (renumber == 2 || renumber == 5 || renumber == 8) {
        // The stored line number is any 32-bit value: one the renumbering
        // would take outside 32 bits is damage, not a line.
        const int64_t renumbered = static_cast<int64_t>(base) - line;
        if (renumbered < INT32_MIN || renumbered > INT32_MAX) {
            report_model_damage(KW_DATA_BLOCK, entity_data_offset(jent),
                                "draw text %d: line number %d cannot be renumbered from %d", jent, line, base);
            return;
        }
        line = static_cast<int32_t>(renumbered);
    }
    *numlin = line;
    *nbchar = count;
    *icset1 = font;
    *cspa1 = f[0];
    *slant = f[1];
    size[0] = f[2];
    size[1] = f[3];
    pt1[0] = x;
    pt1[1] = y;
    *ang = angle * 180.0 / kSinglePi;
    *ier = 0;
}

// ---- read_note_geometry ----

void read_note_geometry(int32_t, int32_t jent, double view_scale, int32_t* isymb, double ptleft[2],
                        double ptright[2], int32_t* naleft, int32_t* naright, std::vector<double>& leader_ends,
                        int32_t* ier) {
    // Cleared first, so that any error leaves the list empty; the ends are gathered in a local
    // vector and swapped in at the end.
    leader_ends.clear();
    if (!std::isfinite(view_scale) || view_scale == 0.0) {
        *ier = kMissing;
        return;
    }
    // Lengths in the note are multiplied by f, but the position x, y is not: at a view scale of
    // 0.5 a length of 10 becomes 20.
    const double f = 1.0 / view_scale;
    TextRecord r;
    *ier = copy_text_record(jent, r);
    if (*ier != 0) return;
    *ier = kMissing;
    int left = 0, right = 0, code = 0;
    if (!r.u8(6, &left) || !r.u8(7, &right) || !r.s8(24, &code)) return;
    const int n = left + right;
    double hf = 0.0, vf = 0.0;
    // Fractions of the text height, from the same grid as justification: code 5 gives hf 0.5 and
    // vf 1.0. Code 0 and codes out of range leave both at 0.
    if (code >= 1 && code <= 8) {
        hf = (code / 3) * 0.5;
        vf = (code % 3) * 0.5;
    }
    double x = 0.0, y = 0.0, theta = 0.0, xlinsp = 0.0, h = 0.0, L = 0.0, R = 0.0, A = 0.0;
    // This is the highest position needed for the base line and the leaders, so once it has been
    // read the leader entries below it are known to be inside.
    const int64_t a_at = 44 + 8 * static_cast<int64_t>(n);
    if (!r.f32(8, &x) || !r.f32(12, &y) || !r.f32(16, &theta) || !r.f32(28, &xlinsp) || !r.f32(r.size() - 8, &h) ||
        !r.f32(32, &L) || !r.f32(36, &R) || !r.f32(a_at, &A)) {
        report_short_record(jent, "the note base line", a_at, r.size());
        return;
    }
    std::vector<double> ends;
    try {
        // Reserving all the room here means the push_back calls below cannot fail after ptleft and
        // ptright have been written.
        ends.reserve(2 * static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        *ier = kNoMemory;
        return;
    }
    // The base line uses the cosine and sine rounded to single precision; the leader ends below
    // use the full double values.
    const double c = static_cast<float>(std::cos(theta));
    const double s = static_cast<float>(std::sin(theta));
    const double t = (hf * h + xlinsp) * s;
    // For theta 0 the line is level: with x = 100, y = 50, L = 5, R = 40, h = 4, xlinsp = 1, vf =
    // 0.5 and f = 2 it runs from (90, 44) to (180, 44).
    ptleft[0] = x - (L * c + t) * f;
    ptleft[1] = y + (A * s - (vf * h + xlinsp) * c) * f;
    ptright[0] = x + (R * c + t) * f;
    ptright[1] = ptleft[1] + R * f * s;
    for (int i = 0; i < n; ++i) {
        double offset = 0.0, length = 0.0;
        r.f32(40 + 8 * static_cast<int64_t>(i), &offset);   // inside: below a_at
        r.f32(44 + 8 * static_cast<int64_t>(i), &length);
        const double phi = theta + offset;
        // The left leaders come first in the record and in the output, an order dr_cat_note relies
        // on. Each end is measured from the end of the base line, not from the leader end before
        // it.
        const double* from = i < left ? ptleft : ptright;
        ends.push_back(from[0] + f * length * std::cos(phi));
        ends.push_back(from[1] + f * length * std::sin(phi));
    }
    *isymb = 1;
    *naleft = left;
    *naright = right;
    leader_ends.swap(ends);
    *ier = 0;
}
