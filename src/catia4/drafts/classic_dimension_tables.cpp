// The graphic tables of a classic dimension (formats in
// classic_dimension_tables.h): the checked table cells, the drafting-standard
// record, the layout analysis that sizes the tables, cirdgl, the line
// builders of the three kinds, and cirdgv with the placement of the texts.
//
// Sections: table cells; drafting standard and record fields; layout
// analysis; cirdgl; distance, angle and radius builders; text elements and
// their placement; cirdgv.
//
// Both cirdgl and cirdgv run the same analysis over the same record, and the
// builders draw no more elements than it counted: a write past a table's
// length is refused (DimTable) and fails the routine instead.
#include "catia4/drafts/classic_dimension_tables.h"

#include <cmath>
#include <cstring>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/block_store.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"

namespace {

// Value of *ier when the record, the drafting standard or the texts cannot be read, and also when
// a table refuses a cell. cirdgl and cirdgv fold several negative helper statuses into it, so the
// caller cannot tell these causes apart.
constexpr int32_t kMissing = 1994;
constexpr int32_t kNoMemory = 1998;
constexpr double kSinglePi = 3.1415927410125732;   // pi as the single-precision 3.1415927
// A float, so std::cos(kQuarterPi) picks the float overload and the slash threshold carries a
// single-precision cosine. Making it double would shift which borderline segments get terminators.
constexpr float kQuarterPi = 0.7853981f;
constexpr double kWitnessMin = 0.0001;             // shortest witness line drawn (single precision test)
constexpr int32_t kLayoutStandardBytes = 492;
constexpr int32_t kTextStandardBytes = 336;
// Both size lists hold 4-byte values. The width of index 4 is read at 316 + 4 * 4 = 332 and ends
// at byte 336, the last one of the kTextStandardBytes request.
constexpr int kMaxTextSize = 4;                     // text size indices the 336 bytes hold

struct Pt {
    double x, y;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double s, Pt a) { return {s * a.x, s * a.y}; }
double length_of(Pt a) { return std::sqrt(a.x * a.x + a.y * a.y); }
Pt dir(double angle) { return {std::cos(angle), std::sin(angle)}; }

}  // namespace

// ---- Table cells ----

bool DimTable::put_real(int64_t k, double v) {
    // The comma expression sets the refused flag and returns false in one step. The flag stays set
    // until reset, so an out-of-range write can still be noticed after its return value was
    // dropped.
    if (k < 0 || k >= size()) return refused = true, false;
    std::memcpy(cells[static_cast<size_t>(k)].bytes, &v, 8);
    return true;
}

bool DimTable::put_ints(int64_t k, int32_t a, int32_t b) {
    if (k < 0 || k >= size()) return refused = true, false;
    std::memcpy(cells[static_cast<size_t>(k)].bytes, &a, 4);
    std::memcpy(cells[static_cast<size_t>(k)].bytes + 4, &b, 4);
    return true;
}

// A cell is 8 bytes, shared here by a float in bytes 0 to 3 and an integer in bytes 4 to 7.
// put_int_float stores the opposite order, so the two are not interchangeable for a reader of the
// table.
bool DimTable::put_float_int(int64_t k, float a, int32_t b) {
    if (k < 0 || k >= size()) return refused = true, false;
    std::memcpy(cells[static_cast<size_t>(k)].bytes, &a, 4);
    std::memcpy(cells[static_cast<size_t>(k)].bytes + 4, &b, 4);
    return true;
}

bool DimTable::put_int_float(int64_t k, int32_t a, float b) {
    if (k < 0 || k >= size()) return refused = true, false;
    std::memcpy(cells[static_cast<size_t>(k)].bytes, &a, 4);
    std::memcpy(cells[static_cast<size_t>(k)].bytes + 4, &b, 4);
    return true;
}

bool DimTable::put_chars(int64_t k, const char* chars, int32_t n) {
    // A cell takes at most 8 characters. The cell is zeroed before the copy, so 3 characters leave
    // five zero bytes behind them rather than remains of an earlier value.
    if (k < 0 || k >= size() || n < 0 || n > 8) return refused = true, false;
    std::memset(cells[static_cast<size_t>(k)].bytes, 0, 8);
    std::memcpy(cells[static_cast<size_t>(k)].bytes, chars, static_cast<size_t>(n));
    return true;
}

bool DimTable::reset(int64_t n) {
    // Clears the refusal of the previous use along with the contents. A length of 0 or below gives
    // an empty table, on which every put is refused. Without memory the table is left empty and
    // the result is false.
    refused = false;
    try {
        cells.assign(n > 0 ? static_cast<size_t>(n) : 0, DimCell{});
    } catch (const std::bad_alloc&) {
        cells.clear();
        return false;
    }
    return true;
}

bool DimTable::real(int64_t k, double* v) const {
    // Reading out of range returns false, leaves *v untouched and does not set refused, since that
    // flag records writes.
    if (k < 0 || k >= size()) return false;
    std::memcpy(v, cells[static_cast<size_t>(k)].bytes, 8);
    return true;
}

bool DimTable::ints(int64_t k, int32_t* a, int32_t* b) const {
    if (k < 0 || k >= size()) return false;
    std::memcpy(a, cells[static_cast<size_t>(k)].bytes, 4);
    std::memcpy(b, cells[static_cast<size_t>(k)].bytes + 4, 4);
    return true;
}

// ---- Drafting standard and record fields ----

int read_drafting_standard(int32_t bytes, RecordBytes& record) {
    // Cleared first, so that a failure at any later step leaves an empty record and not the bytes
    // of an earlier call. A sub-record shorter than the requested size counts as a failure, with
    // no partial read.
    record.bytes.clear();
    int32_t d = 0, address = 0, length = 0;
    if (find_misc_entity(1, &d) != 0 || find_sub_record(d, 2, 1, &address, &length) != 0 || length < bytes) return -1;
    try {
        record.bytes.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (read_data_bytes(address, bytes, record.bytes.data()) != 0) {
        record.bytes.clear();
        return -1;
    }
    return 0;
}

namespace {

// The settings the builders take from the drafting standard.
struct Standard {
    // Chooses the terminator shape: 2 draws dots, 3 draws slashes and any other value draws
    // arrows. The builders test this same field, so kind, cells, threshold and the drawing code
    // must change together.
    int setting = 0;        // byte 15
    double overshoot = 0;   // byte 64
    double half_angle = 0;  // byte 72
    double length = 0;      // byte 76
    double dot = 0;         // byte 488
    // The element type written to the table: 3 for a dot, 2 for a slash, 1 for an arrow. Settings
    // 2 and 3 swap places here, so setting and kind must not be mixed up.
    int kind() const { return setting == 2 ? 3 : (setting == 3 ? 2 : 1); }
    // Cells of one terminator element.
    int cells() const { return setting == 2 ? 4 : (setting == 3 ? 5 : 8); }
    // The shortest segment that gets terminators.
    double threshold() const {
        // With dots of size 4 a segment below 4.4 gets none, because the two dots at its ends
        // would nearly touch. For slashes of length 2 the limit is about 3.11. Arrows return 0,
        // and no absolute value is below 0, so each segment keeps its arrows.
        if (setting == 2) return 1.1 * dot;
        if (setting == 3) return 2.2 * length * std::cos(kQuarterPi);
        return 0.0;
    }
};

// The drafting-standard record of the open model, kept while the model is
// unchanged (model_generation): every classic dimension asks for it four
// times (two layout analyses, its builder and its text sizes). A request the
// kept bytes cannot answer reads the record as it always has (with the same
// messages when it fails), and a successful read is kept.
struct StandardMemo {
    uint64_t generation = 0;
    RecordBytes record;   // the first bytes of the sub-record; empty: nothing kept
};
StandardMemo standard_memo;

// The record's first `bytes` bytes, or null after a failed read.
const RecordBytes* standard_bytes(int32_t bytes) {
    StandardMemo& m = standard_memo;
    // A kept record that is longer than the request also answers it: once the 492 layout bytes are
    // in, the 336 text bytes come from the same memory without another read.
    if (m.generation == model_generation() && m.record.size() >= bytes) return &m.record;
    const uint64_t generation = model_generation();
    // Static because the function may return a pointer into it. The caller must use the returned
    // pointer before the next call, which can refill this buffer or swap the kept bytes.
    static RecordBytes read;
    if (read_drafting_standard(bytes, read) != 0) return nullptr;
    // The bytes are kept only if the model generation did not move during the read. Otherwise they
    // are handed out once from the static buffer and the memo stays as it was, so the next request
    // reads again.
    if (model_generation() == generation && (m.generation != generation || read.size() > m.record.size())) {
        m.record.bytes.swap(read.bytes);
        m.generation = generation;
        return &m.record;
    }
    return &read;
}

bool read_standard(Standard& s) {
    // The last field, at byte 488, ends exactly at byte 492, which is why the layout request has
    // that length. The chain stops at the first unreadable field, so s may be partly filled when
    // the result is false.
    const RecordBytes* r = standard_bytes(kLayoutStandardBytes);
    return r && r->u8(15, &s.setting) && r->f32(64, &s.overshoot) && r->f32(72, &s.half_angle) &&
           r->f32(76, &s.length) && r->f32(488, &s.dot);
}

// The text height and width of size index g (0 to kMaxTextSize) from the
// record's first kTextStandardBytes bytes: false when they cannot be read.
bool read_text_size(int g, double* h, double* w) {
    const RecordBytes* r = standard_bytes(kTextStandardBytes);
    return r && r->f32(300 + 4 * g, h) && r->f32(316 + 4 * g, w);
}

// Work buffers of cirdgl and cirdgv, kept from one dimension to the next so
// that their capacity is reused: the copied record, the text items, the
// placed items and the angles. The two routines never run inside each other.
RecordBytes table_record;
DimTextItems table_items;

// The subtype of the dimension whose Data record is at d; negative when unreadable.
int dimension_subtype(int32_t d) {
    // A negative offset or pointer becomes subtype -1. That matches no known range, so the
    // analysis reports it as an unknown dimension type instead of reading through a bad address.
    const int32_t a = d < 0 ? -1 : data_pointer_at(d);
    return a < 0 ? -1 : get_entity_subtype_at(a);
}

// The distance witness group walk of the analysis: the signed counts, stopping
// at a count that is not positive. G and the witness lines of the groups with
// a length; false when the record is too short.
bool layout_group_walk(const RecordBytes& r, int32_t c, int64_t* G, int32_t* nbwit) {
    int64_t group = 0;
    int64_t total = 0;
    int64_t lines = 0;
    // Each pass adds a positive count or leaves the loop, so it ends at c, at a count of 0 or
    // below, or at the end of the record. With c = 4 and counts 3 and 2 it stops after two groups
    // with total 5, and *G becomes 14.
    while (total < c) {
        int count = 0;
        // A group is 8 bytes: a 2-byte count at byte 38 + 8 * group and a 4-byte length right
        // after it. The result *G is in 4-byte words, so one group moves it on by 2.
        if (!r.s16(38 + 8 * group, &count)) return false;
        if (count <= 0) break;
        double length = 0.0;
        if (!r.f32(38 + 8 * group + 2, &length)) return false;
        // The comparison is made in single precision, as in the builders. The same test on both
        // sides keeps a length near 0.0001 from being counted here and skipped there.
        if (std::fabs(static_cast<float>(length)) > static_cast<float>(kWitnessMin)) lines += count;
        total += count;
        ++group;
    }
    *G = 10 + 2 * group;
    if (nbwit) *nbwit = static_cast<int32_t>(lines);
    return true;
}

int32_t distance_group_count(int subtype, int nbval, int marker) {
    // One witness position more than there are segments. With marker 201 the values are used in
    // steps of two, so 4 values give 2 segments and 3 positions; with another marker they give 5.
    // Subtype 16 has no witness groups.
    if (subtype == 16) return 0;
    return marker == 201 ? nbval / 2 + 1 : nbval + 1;
}

}  // namespace

// ---- Layout analysis ----

int analyse_dim_layout(int32_t d, const RecordBytes& r, DimLayout& out) {
    // Results: 0 for a usable layout, -2 for a known but unsupported kind, -3 for an unknown
    // subtype or an unreadable drafting standard, -4 for a record that ends too early. Both table
    // routines translate these into their own error codes.
    out = DimLayout{};
    int v = 0, standard = 0, marker = 0;
    if (!r.u8(5, &v) || !r.u8(4, &standard) || !r.u8(6, &marker)) return -4;
    out.nbval = v;
    const int ansi = standard != 0 ? 1 : 0;
    int result = 0;
    Standard s;
    // The failure is only remembered here, and the analysis goes on with default settings. A later
    // -4 or -2 therefore wins over this -3, which decides the error code the caller sees.
    if (!read_standard(s)) result = -3;
    const double m = s.threshold();
    out.terminator = s.kind();
    const int subtype = dimension_subtype(d);
    if (subtype >= 16 && subtype <= 18) {
        out.ityp = 1;
        const int32_t c = distance_group_count(subtype, v, marker);
        out.groups = c;
        int64_t G = 10;
        if (subtype != 16 && !layout_group_walk(r, c, &G, &out.nbwit)) return -4;
        int t = 0;
        if (!r.u8(1, &t)) return -4;
        // Word index of the first value: past the groups, past 2 words for each of the t entries
        // and past 2 words for each value. With G = 10, t = 1 and v = 2 it is 16, so the values
        // lie at bytes 64 and 72. build_distance_graphics computes the same position.
        const int64_t V = G + 2 * t + 2 * v;
        out.nbldl = 1;
        const int step = marker == 201 ? 2 : 1;
        int visited = 0, shorter = 0;
        for (int i = 0; i < v; i += step) {
            double value = 0.0;
            if (!r.f32(4 * (V + 2 * i), &value)) return -4;
            ++visited;
            // Segments under the threshold get no terminators, the others get two. Values 50 and 3
            // with a threshold of 4.4 give 2 * (2 - 1) = 2 elements. The builder repeats this very
            // test, and the table length depends on both agreeing.
            if (std::fabs(value) < m) ++shorter;
        }
        out.nbsmb = 2 * (visited - shorter);
    } else if ((subtype >= 32 && subtype <= 34) || subtype == 50 || subtype == 112) {
        // The type is still stored in out.ityp before the early return, but no counts are set, so
        // a caller must not size tables after -2.
        out.ityp = subtype == 50 ? 3 : (subtype == 112 ? 7 : 2);
        return -2;
    } else if (subtype >= 64 && subtype <= 66) {
        out.ityp = 4;
        out.detail = subtype;
        int32_t c = 0;
        if (subtype != 64) {
            int count = 0;
            double witness = 0.0;
            if (!r.u8(31, &count) || !r.f32(32, &witness)) return -4;
            // Witness lines are drawn only when the one group covers all lines, one more than the
            // values, and its length is not zero. For 2 values the count must be 3; any other
            // count leaves c at 0.
            if (count == v + 1 && !(witness == 0.0)) c = v + 1;
        }
        out.groups = c;
        out.nbwit = c;
        out.nbcdl = 1;
        // There is no length test for angles: each value gets two terminators however small it is.
        // The builder turns the arrows round on a short arc instead of dropping them.
        out.nbsmb = 2 * v;
    } else if (subtype >= 81 && subtype <= 86) {
        out.ityp = 5;
        const int dd = subtype - 80;
        out.detail = dd;
        // These counts restate the case analysis of build_radius_graphics. Its own line count must
        // equal nbldl, except for the flagged single line of kind 4, and nbsmb must cover its
        // terminators; a case changed on one side alone makes the build return -2.
        out.nbsmb = 1;
        if (dd == 3 || dd == 6) {
            out.nbldl = 2;
        } else {
            out.nbldl = 1;
            if (dd == 1 || (ansi == 1 && dd == 2)) out.nbsmb = 2;
            if (ansi == 1 && (dd == 1 || dd == 2 || dd == 4 || dd == 5)) out.nbldl = 2;
        }
    } else {
        out.ityp = 0;
        log_error("Error: Dimension has unknown secondary type of %d\n", subtype);
        return -3;
    }
    return result;
}

int32_t dim_counts_fit(const DimLayout& l) {
    // The shape of counts that the builder of each type can draw. Types without a builder fall to
    // the default, so cirdgv never reaches its final radius branch with them.
    switch (l.ityp) {
        case 1:
            return l.nbwit >= 0 && l.nbldl == 1 && l.nbcdl == 0 && l.nbvdl == 0 ? 0 : KW_DIM_BAD_COUNTS;
        case 4:
            return l.nbwit >= 0 && l.nbldl == 0 && (l.nbcdl == 0 || l.nbcdl == 1) && l.nbvdl == 0 ? 0
                                                                                              : KW_DIM_BAD_COUNTS;
        case 5:
            return l.nbwit == 0 && (l.nbldl == 1 || l.nbldl == 2) && l.nbcdl == 0 && l.nbvdl == 0 ? 0
                                                                                               : KW_DIM_BAD_COUNTS;
        default:
            return KW_DIM_UNKNOWN;
    }
}

// ---- cirdgl ----

void cirdgl(int32_t, int32_t jdim, int32_t* nbwit, int32_t* nbldl, int32_t* nbcdl, int32_t* nbvdl, int32_t* nbsmb,
            int32_t* nbtxt, int32_t* lenwit, int32_t* lenldl, int32_t* lencdl, int32_t* lenvdl, int32_t* lensmb,
            int32_t* lentxt, int32_t* ier) {
    // Shares its buffers with cirdgv, so nothing read here survives the next call of either
    // routine.
    RecordBytes& r = table_record;
    *ier = copy_dim_record(jdim, r);
    if (*ier != 0) return;
    DimLayout layout;
    const int a = analyse_dim_layout(entity_data_offset(jdim), r, layout);
    // -2 becomes unsupported, -4 becomes missing data and the remaining failure -3 becomes
    // unknown. The output counts have not been written at this point.
    if (a != 0) {
        *ier = a == -2 ? KW_DIM_UNSUPPORTED : (a == -4 ? kMissing : KW_DIM_UNKNOWN);
        return;
    }
    *nbwit = layout.nbwit;
    *nbldl = layout.nbldl;
    *nbcdl = layout.nbcdl;
    *nbvdl = layout.nbvdl;
    *nbsmb = layout.nbsmb;
    *lenwit = 5 * layout.nbwit + 1;
    *lenldl = 5 * layout.nbldl + 1;
    *lencdl = 7 * layout.nbcdl + 1;
    *lenvdl = 1;
    // Cells per terminator for kinds 1, 2 and 3. Together with the header cell, 4 arrows need 4 *
    // 8 + 1 = 33 cells.
    const int w = layout.terminator == 1 ? 8 : (layout.terminator == 2 ? 5 : (layout.terminator == 3 ? 4 : 8));
    *lensmb = layout.nbsmb * w + 1;
    DimTextItems& items = table_items;
    const int t = read_dim_text_items(layout.ityp, layout.detail, layout.groups, 0, r, items);
    // The line and terminator counts are already stored when the texts fail, while *nbtxt and
    // *lentxt are not. The caller has to look at *ier before using any of them.
    if (t != 0) {
        *ier = kMissing;
        return;
    }
    // One header cell for the table, ten fixed cells for each text and one cell for each started
    // block of 8 characters. A single text of 9 characters needs 1 + 10 + 2 = 13 cells, which is
    // what write_text_table fills.
    int64_t cells = 10 * static_cast<int64_t>(items.counts.size()) + 1;
    for (int32_t n : items.counts) cells += (n + 7) / 8;
    *nbtxt = static_cast<int32_t>(items.counts.size());
    *lentxt = static_cast<int32_t>(cells);
    *ier = 0;
}

// ---- Line builders ----

namespace {

// Appends terminator elements to tbsmb from cell k on.
struct Terminators {
    DimTable& table;
    const Standard& s;
    // Starts at 1 because cell 0 holds the table header. k moves on even after a refused write,
    // but ok then stays false and stops further writes, so the builders need to test ok only once
    // for each value.
    int64_t k = 1;
    bool ok = true;

    void dot(Pt p) {
        // A dot is stored as a centre and a radius, hence half of the standard's size.
        ok = ok && table.put_ints(k, 3, 4) && table.put_real(k + 1, p.x) && table.put_real(k + 2, p.y) &&
             table.put_real(k + 3, s.dot / 2.0);
        k += 4;
    }
    void slash(Pt p, double phi) {
        const double q = phi + kQuarterPi;
        // The two ends lie at equal distances on both sides of p. For phi = 0 and length 2 the
        // offset is about (0.707, 0.707), so the slash crosses the line at 45 degrees and is 2
        // long.
        const Pt o = (s.length / 2.0) * Pt{std::sin(q), std::cos(q)};
        const Pt a = p + o, b = p - o;
        ok = ok && table.put_ints(k, 2, 5) && table.put_real(k + 1, a.x) && table.put_real(k + 2, a.y) &&
             table.put_real(k + 3, b.x) && table.put_real(k + 4, b.y);
        k += 5;
    }
    void arrow(Pt w1, Pt tip, Pt w2) {
        // The points are ordered wing, tip, wing, so the tip has to be the middle argument. The
        // last cell packs the float 0 and the integer 1 and is part of the 8 cells counted for an
        // arrow.
        ok = ok && table.put_ints(k, 1, 8) && table.put_real(k + 1, w1.x) && table.put_real(k + 2, w1.y) &&
             table.put_real(k + 3, tip.x) && table.put_real(k + 4, tip.y) && table.put_real(k + 5, w2.x) &&
             table.put_real(k + 6, w2.y) && table.put_float_int(k + 7, 0.0f, 1);
        k += 8;
    }
};

// The witness lengths of the c values, from the groups of (count, length)
// words that start at byte first of the main data: a group gives its length
// to count values, a count of 0 or below ends the groups, and values no group
// reaches get 0. 0, -4 for a group past the record, -1 without memory.
int witness_lengths(const RecordBytes& r, int64_t first, int32_t c, std::vector<double>& lengths) {
    try {
        // The vector must be empty on entry, as its size serves as the progress counter. For c = 5
        // and groups (2, 12.0) and (0, ...) the result is 12, 12, 0, 0, 0. A count larger than
        // what is left is cut at c.
        for (int64_t group = 0; static_cast<int64_t>(lengths.size()) < c; ++group) {
            int count = 0;
            double length = 0.0;
            if (!r.s16(first + 8 * group, &count) || !r.f32(first + 8 * group + 2, &length)) return -4;
            if (count <= 0) break;
            for (int k = 0; k < count && static_cast<int64_t>(lengths.size()) < c; ++k) lengths.push_back(length);
        }
        lengths.resize(static_cast<size_t>(c), 0.0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

bool put_line(DimTable& table, int64_t k, Pt a, Pt b) {
    // The first cell holds type 1 and the element length 5, then come the two ends. line_of reads
    // the ends back from the same cells during text placement, so the order matters beyond this
    // function.
    return table.put_ints(k, 1, 5) && table.put_real(k + 1, a.x) && table.put_real(k + 2, a.y) &&
           table.put_real(k + 3, b.x) && table.put_real(k + 4, b.y);
}

}  // namespace

int build_distance_graphics(int32_t nbval, int32_t c, int32_t nbwit, int32_t nbldl, int32_t nbsmb,
                            const RecordBytes& r, DimTable& tbwit, DimTable& tbldl, DimTable& tbsmb) {
    // Results: -1 without memory, -2 for counts that do not fit or a refused cell, -3 without a
    // drafting standard, -4 for a short record. cirdgv reports each of them as missing data for
    // this builder.
    if (nbwit < 0 || nbldl != 1 || nbsmb < 0) return -2;
    int t = 0, marker = 0;
    double ox = 0, oy = 0, alpha = 0, beta = 0;
    if (!r.u8(1, &t) || !r.u8(6, &marker) || !r.f32(8, &ox) || !r.f32(12, &oy) || !r.f32(16, &alpha) ||
        !r.f32(20, &beta)) {
        return -4;
    }
    const int64_t G = dim_text_group_word(r, c);
    if (G < 0) return -4;
    // The analysis walked the groups by their full counts: a record that the
    // two walks read differently has no one drawing.
    int64_t G_layout = 10;
    if (c > 0 && !layout_group_walk(r, c, &G_layout, nullptr)) return -4;
    // The value area starts right behind the groups, so two different ends would mean reading
    // different words as values. The build stops before anything is drawn from them.
    if (G_layout != G) return -2;
    const int64_t V = G + 2 * t + 2 * static_cast<int64_t>(nbval);
    const int step = marker == 201 ? 2 : 1;
    std::vector<double> visited;
    try {
        // With marker 201 only values 0, 2, 4 and so on become segments. The same step is used in
        // the analysis, otherwise the terminator count would not fit.
        for (int i = 0; i < nbval; i += step) {
            double value = 0.0;
            if (!r.f32(4 * (V + 2 * i), &value)) return -4;
            visited.push_back(value);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    double total = 0.0;
    for (double v : visited) total += v;
    const Pt O{ox, oy};
    const Pt along = dir(alpha);
    // Direction of the witness lines: a quarter turn from the dimension line, then slanted by
    // beta. With alpha and beta 0 they point straight up.
    const double omega = alpha + kSinglePi / 2.0 + beta;
    Standard s;
    // The standard is read only if something depends on it, so a plain dimension line can be drawn
    // even when this second read would fail.
    if ((nbwit > 0 || nbsmb > 0) && !read_standard(s)) return -3;
    if (nbwit > 0) {
        std::vector<double> lengths;
        const int status = witness_lengths(r, 38, c, lengths);
        if (status != 0) return status;
        if (!tbwit.put_ints(0, nbwit, 5 * nbwit + 1)) return -2;
        int64_t k = 1;
        // Witness lines go into the table from the last position to the first. With segments 10
        // and 20 they stand at distances 30, 10 and 0 from the start point.
        for (int32_t j = c - 1; j >= 0; --j) {
            const double length = lengths[static_cast<size_t>(j)];
            // A skipped line takes no cells, because k moves on only after a drawn one. The
            // elements are therefore packed, with no gap for the positions left out.
            if (!(std::fabs(static_cast<float>(length)) > static_cast<float>(kWitnessMin))) continue;
            double D = 0.0;
            for (int32_t i = 0; i < j && i < static_cast<int32_t>(visited.size()); ++i) D += visited[i];
            // The line starts on the far side of the dimension line and crosses it. Length 12 with
            // overshoot 2 runs from -2 to 12 along omega; for a negative length the start changes
            // sides as well.
            const double q = length > 0 ? -s.overshoot : s.overshoot;
            const Pt base = O + D * along;
            if (!put_line(tbwit, k, base + q * dir(omega), base + length * dir(omega))) return -2;
            k += 5;
        }
    }
    if (!tbldl.put_ints(0, 1, 6) || !put_line(tbldl, 1, O, O + total * along)) return -2;
    if (nbsmb > 0) {
        if (!tbsmb.put_ints(0, nbsmb, nbsmb * s.cells() + 1)) return -2;
        Terminators out{tbsmb, s};
        const double m = s.threshold();
        double a = 0.0;
        const double A = s.half_angle, L = s.length;
        for (double value : visited) {
            // The running position is rounded to single precision at each segment, while the
            // witness distances are summed in double, so the two can differ in the last digits.
            const double b = static_cast<float>(a + value);
            // The analysis's test of the same value, so that both count alike.
            if (!(std::fabs(value) < m)) {
                const Pt P = O + a * along, P2 = O + b * along;
                if (s.setting == 2) {
                    out.dot(P);
                    out.dot(P2);
                } else if (s.setting == 3) {
                    out.slash(P, alpha);
                    out.slash(P2, alpha);
                } else {
                    // For a positive value the wings of both arrows lie inside the segment: they
                    // lean forward from its first end and backward from its second, so the tips
                    // touch the ends and point outward.
                    out.arrow(P + L * dir(alpha - A), P, P + L * dir(alpha + A));
                    out.arrow(P2 - L * dir(alpha - A), P2, P2 - L * dir(alpha + A));
                }
                if (!out.ok) return -2;
            }
            // The position advances for short segments too. Moving this into the drawing branch
            // would shift the terminators of the segments after a skipped one.
            a = b;
        }
    }
    return 0;
}

int build_angle_graphics(int32_t nbval, int subtype, int32_t c, int32_t nbwit, int32_t nbcdl, int32_t nbsmb,
                         const RecordBytes& r, DimTable& tbwit, DimTable& tbcdl, DimTable& tbsmb,
                         std::vector<double>& angles) {
    if (nbwit < 0 || (nbcdl != 0 && nbcdl != 1) || (nbsmb != 0 && nbsmb != 2 * nbval)) return -2;
    // Each of the c positions owns a fixed slot of 5 cells, so a c above nbwit would place lines
    // behind the length announced in the header.
    if (c > nbwit) return -2;
    int t = 0;
    double cx = 0, cy = 0, theta0 = 0, R = 0;
    if (!r.u8(1, &t) || !r.f32(8, &cx) || !r.f32(12, &cy) || !r.f32(16, &theta0) || !r.f32(24, &R)) return -4;
    // Subtype 64, for which no witness group is read, has its values two words earlier than the
    // other subtypes. With t = 1 and 2 values, V is 14 there and 16 otherwise.
    const int64_t V = (subtype == 64 ? 8 : 10) + 2 * t + 2 * static_cast<int64_t>(nbval);
    try {
        // The list also goes back to cirdgv, which hands it to place_angle to find the middle of
        // each arc. It is replaced as a whole, so values of an earlier dimension cannot remain.
        angles.assign(static_cast<size_t>(nbval > 0 ? nbval : 0), 0.0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int i = 0; i < nbval; ++i) {
        if (!r.f32(4 * (V + 2 * i), &angles[static_cast<size_t>(i)])) return -4;
    }
    const Pt C{cx, cy};
    // The angle of line j: the start angle and the values before it.
    auto line_angle = [&](int32_t j) {
        double phi = theta0;
        for (int32_t i = 0; i < j && i < nbval; ++i) phi += angles[static_cast<size_t>(i)];
        return phi;
    };
    Standard s;
    if ((nbwit > 0 || nbsmb > 0) && !read_standard(s)) return -3;
    if (nbwit > 0) {
        std::vector<double> lengths;
        const int status = witness_lengths(r, 30, c, lengths);
        if (status != 0) return status;
        if (!tbwit.put_ints(0, nbwit, 5 * nbwit + 1)) return -2;
        for (int32_t k = 0; k < c; ++k) {
            const int32_t j = c - 1 - k;
            const double length = lengths[static_cast<size_t>(j)];
            // Unlike in the distance builder the cell follows from k, so a line skipped here
            // leaves its slot unwritten and the later ones keep their places.
            if (!(std::fabs(static_cast<float>(length)) > static_cast<float>(kWitnessMin))) continue;
            const double phi = line_angle(j);
            const double q = length > 0 ? -s.overshoot : s.overshoot;
            // The witness lines are radial. Radius 50, length 10 and overshoot 2 give a line from
            // radius 48 to radius 60, crossing the arc at 50.
            if (!put_line(tbwit, 1 + 5 * static_cast<int64_t>(k), C + (R + q) * dir(phi), C + (R + length) * dir(phi)))
                return -2;
        }
    }
    if (nbcdl == 1) {
        // The arc runs over all values together, from theta0 to the end of the last one. The
        // record angles are radians and cells 6 and 7 are degrees; place_angle reads cells 2, 3, 4
        // and 6 back and converts the start again.
        const double end = line_angle(nbval);
        if (!tbcdl.put_ints(0, 1, 8) || !tbcdl.put_ints(1, 1, 7) || !tbcdl.put_real(2, C.x) ||
            !tbcdl.put_real(3, C.y) || !tbcdl.put_real(4, R) || !tbcdl.put_ints(5, 1, 0) ||
            !tbcdl.put_real(6, theta0 * 180.0 / kSinglePi) || !tbcdl.put_real(7, end * 180.0 / kSinglePi)) {
            return -2;
        }
    }
    if (nbsmb > 0) {
        if (!tbsmb.put_ints(0, nbsmb, nbsmb * s.cells() + 1)) return -2;
        Terminators out{tbsmb, s};
        const double A = s.half_angle, L = s.length;
        for (int32_t j = 0; j < nbval; ++j) {
            // Each value marks both ends of its own arc, so two neighbouring values put two
            // terminators on their common point. That gives the 2 * nbval elements required at the
            // top.
            const double ps = line_angle(j), pe = ps + angles[static_cast<size_t>(j)];
            const Pt P = C + R * dir(ps), P2 = C + R * dir(pe);
            if (s.setting == 2) {
                out.dot(P);
                out.dot(P2);
            } else if (s.setting == 3) {
                out.slash(P, ps);
                out.slash(P2, pe);
            } else {
                Pt g1 = L * Pt{std::sin(A - ps), std::cos(A - ps)}, g2 = L * Pt{std::sin(ps + A), std::cos(ps + A)};
                Pt g3 = L * Pt{std::sin(pe - A), std::cos(pe - A)}, g4 = L * Pt{std::sin(pe + A), std::cos(pe + A)};
                // When the chord is too short for two arrows between the ends, all wings are
                // reversed and the arrows stand outside, pointing inward. With L = 3 and A = 0 the
                // limit is 6.6, so a chord of 5 is reversed.
                if (length_of(P - P2) < 2.2 * L * std::cos(A)) {
                    g1 = -1.0 * g1;
                    g2 = -1.0 * g2;
                    g3 = -1.0 * g3;
                    g4 = -1.0 * g4;
                }
                // The sign changes belong to the way g1 to g4 are built from sine and cosine. At
                // ps = 0 the wings come out at (L sin A, L cos A) and (-L sin A, L cos A) from P,
                // leaning along the arc towards larger angles.
                out.arrow({P.x + g1.x, P.y + g1.y}, P, {P.x - g2.x, P.y + g2.y});
                out.arrow({P2.x + g3.x, P2.y - g3.y}, P2, {P2.x + g4.x, P2.y - g4.y});
            }
            if (!out.ok) return -2;
        }
    }
    return 0;
}

int build_radius_graphics(int32_t nbval, int32_t nbldl, int32_t nbsmb, int d, int ansi, const RecordBytes& r,
                          DimTable& tbldl, DimTable& tbsmb) {
    // Results: -2 for counts that do not fit or a refused cell, -3 for a kind outside 1 to 6, -4
    // without a drafting standard, -5 for a short record.
    if (nbldl != 1 && nbldl != 2) return -2;
    if (d == 1 ? (nbsmb != 0 && nbsmb != 2) : nbsmb > ansi + 1) return -2;
    if (d < 1 || d > 6) return -3;
    int t = 0;
    double ox = 0, oy = 0, theta = 0, e = 0, gamma = 0, xlen2 = 0;
    if (!r.u8(1, &t) || !r.f32(8, &ox) || !r.f32(12, &oy) || !r.f32(16, &theta) || !r.f32(20, &e) ||
        !r.f32(32, &gamma) || !r.f32(36, &xlen2)) {
        return -5;
    }
    // The values from the area start without the dual shift (see the header).
    const int64_t V = ((d == 3 || d == 6) ? 16 : 14) + 2 * t;
    double radius = 0.0;
    for (int i = 0; i < nbval; ++i) {
        double v = 0.0;
        if (!r.f32(4 * (V + 2 * i), &v)) return -5;
        radius += v;
    }
    // Kinds 1 to 3 store a diameter. A sum of 40 gives radius 20 for them and stays 40 for kinds 4
    // to 6.
    if (d <= 3) radius /= 2.0;
    double side = 0.0;
    // The word just before the first value. Its sign decides on which side the leader runs, and 0
    // is treated like a negative number in the line cases below.
    if (!r.f32(4 * (V - 1), &side)) return -5;
    const Pt O{ox, oy};
    const Pt u = dir(theta);
    // The lines of the kind, then their count against nbldl.
    Pt lines[2][2] = {};
    int count = 0;
    bool one_with_flag = false;   // d = 4 with the flag and e < 0: header (1, 6), cell 6 = 1.0
    if (d == 1) {
        // The line is cut at the centre so that its first element ends there; place_radius takes
        // that end as the text origin for the horizontal style.
        if (ansi) {
            lines[0][0] = O - radius * u;
            lines[0][1] = O;
            lines[1][0] = O;
            lines[1][1] = O + radius * u;
            count = 2;
        } else {
            lines[0][0] = O - radius * u;
            lines[0][1] = O + radius * u;
            count = 1;
        }
    } else if (d == 4) {
        // An e of practically zero means the line starts at the centre. Otherwise it starts at
        // radius + e, so radius 20 with e = -5 draws from 15 to 20 along u.
        const double ep = std::fabs(e) < 0.000001 ? 0.0 : radius + e;
        const Pt a = O + ep * u, b = O + radius * u;
        if (!ansi || e < 0) {
            lines[0][0] = a;
            lines[0][1] = b;
            count = 1;
            // The analysis counted two lines for this case while one is drawn. The flag lets the
            // count check pass and makes the table header say 1, which cirdgv reads back.
            one_with_flag = ansi && e < 0;
        } else {
            const Pt M = 0.5 * (a + b);
            lines[0][0] = a;
            lines[0][1] = M;
            lines[1][0] = M;
            lines[1][1] = b;
            count = 2;
        }
    } else if ((d == 2 || d == 5) && ansi) {
        const double sigma = side > 0 ? 1.0 : -1.0;
        // Kind 5 with a positive side starts at the centre, the other cases at the opposite point
        // of the circle. For kind 2, radius 20, e = 10 and a positive side, the line runs from -20
        // to 30 along u.
        const Pt start = (d == 5 && side > 0) ? O : O - sigma * radius * u;
        const Pt K = O + sigma * (radius + e) * u;
        const double shoulder = 10.0 / run_unit_scale();
        lines[0][0] = start;
        lines[0][1] = K;
        lines[1][0] = K;
        // A horizontal shoulder for the text, turned away from the start of the leader so that it
        // does not fold back over it. Its length is divided by the unit scale, so it is 10 only at
        // scale 1.
        lines[1][1] = K + Pt{K.x > start.x ? shoulder : -shoulder, 0.0};
        count = 2;
    } else {
        const Pt N = O + radius * u;
        // For a positive side the leader goes outward from the circle by e. Otherwise it runs back
        // through the centre: with radius 20 and e = 10 it ends at 20 - 50 = -30 along u, 10
        // beyond the opposite point.
        const Pt end = side > 0 ? N + e * u : N - (2.0 * radius + e) * u;
        if (d == 2 || d == 5) {
            lines[0][0] = N;
            lines[0][1] = end;
            count = 1;
        } else {
            lines[1][0] = N;
            lines[1][1] = end;
            // The bent part becomes element 0 and the leader element 1, because place_radius lays
            // its text along element 0, and in the horizontal style starts from the end of element
            // 1.
            lines[0][0] = end;
            lines[0][1] = end + xlen2 * dir(theta + gamma);
            count = 2;
        }
    }
    const int expected = one_with_flag ? nbldl : count;
    if (expected != nbldl) return -2;
    const int terminators = (d == 1 || (ansi && d == 2)) ? 2 : 1;
    if (nbsmb > 0 && nbsmb < terminators) return -2;
    Standard s;
    if (nbsmb > 0 && !read_standard(s)) return -4;
    if (one_with_flag) {
        // Cell 6 follows the single line of 5 cells. The table was sized for two lines, 11 cells,
        // so the extra mark fits although the header announces 6.
        if (!tbldl.put_ints(0, 1, 6) || !put_line(tbldl, 1, lines[0][0], lines[0][1]) || !tbldl.put_real(6, 1.0))
            return -2;
    } else {
        if (!tbldl.put_ints(0, nbldl, 5 * nbldl + 1)) return -2;
        for (int k = 0; k < count; ++k) {
            if (!put_line(tbldl, 1 + 5 * k, lines[k][0], lines[k][1])) return -2;
        }
    }
    if (nbsmb > 0) {
        if (!tbsmb.put_ints(0, nbsmb, nbsmb * s.cells() + 1)) return -2;
        Terminators out{tbsmb, s};
        const Pt P = O + radius * u, P2 = O - radius * u;
        const double A = s.half_angle, L = s.length;
        const Pt g1 = L * dir(theta - A), g2 = L * dir(theta + A);
        if (s.setting == 2) {
            out.dot(P);
            if (terminators == 2) out.dot(P2);
        } else if (s.setting == 3) {
            out.slash(P, theta);
            if (terminators == 2) out.slash(P2, theta);
        } else if (terminators == 2) {
            out.arrow(P - g1, P, P - g2);
            out.arrow(P2 + g1, P2, P2 + g2);
        } else if (d != 4 && !(side < 0) && !ansi) {
            // Here the leader reaches the circle from outside, so the wings lie outside and the
            // tip points at the centre. In the last branch they lie inside and the tip points
            // outward.
            out.arrow(P + g1, P, P + g2);
        } else {
            out.arrow(P - g1, P, P - g2);
        }
        if (!out.ok) return -2;
    }
    return 0;
}

// ---- Text elements and their placement ----

namespace {

// Codes 12 to 14 are the counterparts of 2 to 4 for the text below a distance line. All six are
// written at 0.625 of the normal height and width.
bool tolerance_code(int32_t code) { return code == 2 || code == 3 || code == 4 || code == 12 || code == 13 || code == 14; }

// One item as it is placed: its code, characters and where its element lies.
struct PlacedItem {
    int32_t code = 0;
    int32_t kind = 0;       // text kind written to the element header
    int32_t n = 0;          // characters
    int64_t cell = 0;       // header cell of its element
    bool placed = false;    // origin written
    Pt origin{0, 0};
    double angle = 0.0;     // degrees
};

struct Placement {
    int ityp = 0;
    int detail = 0;
    int ansi = 0;
    double h = 0, w = 0;      // text height and character width
    double angle2 = 0.0;      // second angle (radius kinds 3 and 6)
    double dim_angle = 0.0;   // word 4
};

// Whether item j is the first of three consecutive items of its code.
bool first_of_three(const std::vector<PlacedItem>& items, size_t j) {
    const int32_t code = items[j].code;
    // For codes 4, 4, 4 only index 0 qualifies, and that item is raised like a code 2. The bounds
    // test comes first, so the last two items are rejected without reading past the end.
    if (j + 2 >= items.size() || items[j + 1].code != code || items[j + 2].code != code) return false;
    return j == 0 || items[j - 1].code != code;
}

// A character takes 1.2 widths: 5 characters of width 2 advance 12. Several callers add one more
// character to this count to leave a gap.
double advance(const PlacedItem& it, double w) { return it.n * 1.2 * w; }

bool line_of(const DimTable& tbldl, int64_t element, Pt* a, Pt* b) {
    // Cell 0 is the table header and cell k the element header, so the ends of element 0 are in
    // cells 2 to 5, the same cells the placement routines rewrite.
    const int64_t k = 1 + 5 * element;
    return tbldl.real(k + 1, &a->x) && tbldl.real(k + 2, &a->y) && tbldl.real(k + 3, &b->x) &&
           tbldl.real(k + 4, &b->y);
}

// Distance texts along the straight dimension line; the line stretched over them.
bool place_distance(const Placement& p, std::vector<PlacedItem>& items, const std::vector<double>& positions,
                    DimTable& tbldl) {
    Pt P0{}, P1{};
    if (!line_of(tbldl, 0, &P0, &P1)) return false;
    const Pt stored_start = P0, stored_end = P1;
    double L = length_of(P1 - P0);
    double a = p.dim_angle;
    Pt u = L > 0 ? (1.0 / L) * (P1 - P0) : dir(a);
    // Text on a line pointing to the left would stand upside down, so its direction is turned by
    // half a turn: 120 degrees becomes 300. The ends are exchanged too, and the stored ones were
    // saved above because they are needed for the stretching.
    if (a > kSinglePi / 2.0 && a < 3.0 * kSinglePi / 2.0) {
        a = a >= kSinglePi ? a - kSinglePi : a + kSinglePi;
        std::swap(P0, P1);
        u = -1.0 * u;
    }
    const Pt n{-std::sin(a), std::cos(a)};
    const double h = p.h, w = p.w, tw = 0.625 * w, th = 0.625 * h;
    Pt S = P0, E = P0;
    double A = 0.0;
    size_t group = 0;
    // Moves E when the candidate is farther from S in x, and looks at y only if it is not, which
    // serves vertical lines.
    auto farther = [&](Pt cand) {
        if (std::fabs(cand.x - S.x) > std::fabs(E.x - S.x)) {
            E = cand;
        } else if (std::fabs(cand.y - S.y) > std::fabs(E.y - S.y)) {
            E = cand;
        }
    };
    for (size_t j = 0; j < items.size(); ++j) {
        PlacedItem& it = items[j];
        const int32_t code = it.code;
        const bool opens = code == 1 || code == 11 || code == 5 || code == 6 || code == 71 || code == 72;
        // These codes start a new group with its own position along the line, while tolerances
        // stay with the value before them. The first item never advances the index, so group 0
        // belongs to it; groups without a position use 0.
        if (j > 0 && opens) ++group;
        const double t = group < positions.size() ? positions[group] : 0.0;
        const Pt Q = P0 + t * u;
        const Pt B = Q + 1.0 * n;
        it.angle = a * 180.0 / kSinglePi;
        if (code == 1 || code == 11) {
            // The upper text has its baseline 1 above the line. The lower one goes 2 + h further
            // down: with h = 3.5 its baseline is at -4.5, so its top is 1 below the line.
            it.origin = code == 11 ? B - (2.0 + h) * n : B;
            it.placed = true;
            A = advance(it, w);
            if (group == 0) {
                S = Q;
                E = Q + A * u;
            } else {
                farther(Q + A * u);
            }
        } else if (tolerance_code(code)) {
            Pt o = B + (A + tw) * u;
            if (code >= 12) o = o - (2.0 + h) * n;
            // The upper tolerance is raised by one tolerance height. A code 4 or 14 is raised only
            // when it opens a run of three, so the following ones stay on the lower level.
            if (code == 2 || code == 12 || ((code == 4 || code == 14) && first_of_three(items, j))) o = o + th * n;
            if (p.ansi == 1 && (code == 3 || code == 13)) o = o - (0.25 * th) * n;
            it.origin = o;
            it.placed = true;
            farther(Q + (A + tw + (it.n + 1) * 1.2 * tw) * u);
        } else if (code == 5) {
            it.origin = B;
            it.placed = true;
            S = Q;
        } else if (code == 6) {
            it.origin = B;
            it.placed = true;
            E = Q + ((it.n + 1) * 1.2 * w) * u;
        } else if (code == 71 || code == 72) {
            it.origin = code == 71 ? Q + Pt{5.0 * std::sin(a), -4.0 * std::cos(a)}
                                   : Q + Pt{-5.0 * std::sin(a), (6.0 + h) * std::cos(a)};
            it.placed = true;
            if (S.x > Q.x || Q.y < S.y) S = Q;
            const Pt cand = Q + ((it.n + 1) * 1.2 * w) * u;
            if (cand.x > E.x || cand.y > E.y) E = cand;
        }
    }
    // Stretch the stored line over the texts.
    Pt start = stored_start, end = stored_end;
    // Positive when the texts begin before the line. On a line of 50 that is not turned round, a
    // text starting 4 earlier gives 54 - 50 = 4, and the start moves back by 4.
    const double d = length_of(end - S) - L;
    if (d > 0) {
        start = start - d * u;
        L += d;
    }
    const double F = length_of(E - start);
    // The line only ever grows. Just the four end cells of element 0 are rewritten, so the builder
    // must have filled the table before, and the terminators stay where it put them.
    if (F > L) end = start + F * u;
    return tbldl.put_real(2, start.x) && tbldl.put_real(3, start.y) && tbldl.put_real(4, end.x) &&
           tbldl.put_real(5, end.y);
}

// Angle texts along the tangent at the middle of each value's arc.
bool place_angle(const Placement& p, std::vector<PlacedItem>& items, const std::vector<double>& values,
                 const DimTable& tbcdl) {
    Pt C{};
    double R = 0.0, start_deg = 0.0;
    if (!tbcdl.real(2, &C.x) || !tbcdl.real(3, &C.y) || !tbcdl.real(4, &R) || !tbcdl.real(6, &start_deg)) {
        C = {0, 0};
        R = 0.0;
        start_deg = 0.0;
    }
    const double w = p.w, tw = 0.625 * w;
    // Groups: widths, prefix and suffix widths, value advance.
    struct Group {
        double W = 0, P = 0, X = 0, A = 0;
    };
    std::vector<Group> groups;
    // Items ahead of the first code 1 keep group -1 and are skipped in the last loop, so they
    // never receive an origin.
    std::vector<int> group_of(items.size(), -1);
    for (size_t j = 0; j < items.size(); ++j) {
        const PlacedItem& it = items[j];
        if (it.code == 1) {
            groups.push_back(Group{});
            groups.back().A = advance(it, w);
            groups.back().W = groups.back().A;
        }
        if (groups.empty()) continue;
        group_of[j] = static_cast<int>(groups.size()) - 1;
        Group& g = groups.back();
        // Only the wider sort of tolerance adds to the group width; code 3 and a single-character
        // code 4 do not. The width is needed before any item is placed, because the group is
        // centred on its arc.
        if (it.code == 2 || (it.code == 4 && it.n > 1)) {
            g.W += (it.n + 1) * 1.2 * tw;
        } else if (it.code == 5) {
            g.P = (it.n + 1) * 1.2 * w;
            g.W += g.P;
        } else if (it.code == 6) {
            g.X = (it.n + 1) * 1.2 * w;
            g.W += g.X;
        }
    }
    double theta_start = start_deg * kSinglePi / 180.0;
    std::vector<Pt> starts(groups.size());
    std::vector<double> text_angle(groups.size(), 0.0);
    std::vector<Pt> ups(groups.size()), dirs(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        double ts = theta_start;
        const double te = ts + (i < values.size() ? values[i] : 0.0);
        const double tm = (ts + te) / 2.0;
        // The left half uses the vertical ray instead of the arc start as its target, which makes
        // the text direction below run from left to right there.
        if (tm > kSinglePi / 2.0 && tm < 3.0 * kSinglePi / 2.0) ts = kSinglePi / 2.0;
        theta_start = te;
        const double cs = std::cos(tm - ts);
        const Pt M = C + R * dir(tm);
        Pt u{std::sin(tm), -std::cos(tm)};
        if (std::fabs(cs) > 1e-12) {
            // T is where the tangent at M meets the ray at angle ts, so T - M gives the tangent
            // direction. When the ray is nearly parallel to the tangent the division would blow
            // up, and the default u stays.
            const Pt T = C + (R / cs) * dir(ts);
            const double len = length_of(T - M);
            if (len > 0) u = (1.0 / len) * (T - M);
        }
        double a = kSinglePi / 2.0 + tm;
        if (a > 3.0 * kSinglePi / 2.0) a += kSinglePi;
        // Steps back half the group width from the middle of the arc to centre the group, then 1
        // unit off the arc.
        starts[i] = M - (groups[i].W / 2.0) * u + Pt{std::sin(a), -std::cos(a)};
        text_angle[i] = a;
        dirs[i] = u;
        ups[i] = {-std::sin(a), std::cos(a)};
    }
    for (size_t j = 0; j < items.size(); ++j) {
        PlacedItem& it = items[j];
        const int gi = group_of[j];
        if (gi < 0) continue;
        const Group& g = groups[static_cast<size_t>(gi)];
        const Pt S = starts[static_cast<size_t>(gi)], u = dirs[static_cast<size_t>(gi)];
        // Gives the written direction of u in degrees. For tm = 45 degrees a is 135 and the result
        // 315; for tm = 225 a has become 495 and the result is 675 - 360 = 315.
        double deg = (kSinglePi + text_angle[static_cast<size_t>(gi)]) * 180.0 / kSinglePi;
        if (deg > 360.0) deg -= 360.0;
        it.angle = deg;
        if (it.code == 1) {
            it.origin = S + g.P * u;
        } else if (it.code == 5) {
            it.origin = S;
        } else if (it.code == 6) {
            it.origin = S + (g.W - g.X) * u;
        } else if (it.code == 2 || it.code == 3 || it.code == 4) {
            Pt o = S + (g.A + g.P) * u;
            if (it.code == 2 || (it.code == 4 && first_of_three(items, j)))
                o = o + (0.625 * p.h) * ups[static_cast<size_t>(gi)];
            it.origin = o;
        } else {
            continue;
        }
        it.placed = true;
    }
    return true;
}

// Radius and diameter texts along the leader, or horizontal (ANSI).
bool place_radius(const Placement& p, std::vector<PlacedItem>& items, int32_t nbldl, DimTable& tbldl) {
    const int d = p.detail;
    Pt a0{}, a1{};
    if (!line_of(tbldl, 0, &a0, &a1)) return false;
    const bool horizontal = p.ansi == 1;
    Pt O{}, u{1, 0};
    double L = 1.0, a = 0.0;
    bool O_is_stored_end = false;
    if (horizontal) {
        if (nbldl == 1) {
            O = a0;
        } else if (d == 1 || d == 4) {
            O = a1;
            O_is_stored_end = true;
        } else {
            Pt b0{}, b1{};
            if (!line_of(tbldl, 1, &b0, &b1)) return false;
            // The texts sit at the far end of the second line. For kinds 2 and 5 this is the end
            // of the shoulder, for 3 and 6 the point where the leader meets the bent part.
            O = b1;
        }
        a = (d == 3 || d == 6) ? p.angle2 : 0.0;
    } else {
        a = p.dim_angle + ((d == 3 || d == 6) ? p.angle2 : 0.0);
        Pt P0 = a0, P1 = a1;
        L = length_of(P1 - P0);
        u = L > 0 ? (1.0 / L) * (P1 - P0) : dir(a);
        if (a > kSinglePi / 2.0 && a < 3.0 * kSinglePi / 2.0) {
            a = a >= kSinglePi ? a - kSinglePi : a + kSinglePi;
            std::swap(P0, P1);
            u = -1.0 * u;
            // Remembers which stored end the origin came from, so that the origin can follow when
            // that end is moved by the stretching below.
            O_is_stored_end = true;
        }
        O = P0;
    }
    const double w = p.w, tw = 0.625 * w, h = p.h;
    double W = 0.0, P = 0.0, X = 0.0;
    int groups = 0;
    for (const PlacedItem& it : items) {
        if (it.code == 1) {
            ++groups;
            // W sums only what is met while the first group is open. Later groups reuse the same
            // start and do not widen the line.
            if (groups == 1) W = advance(it, w);
        } else if (it.code == 2 || (it.code == 4 && it.n > 1)) {
            if (groups == 1) W += (it.n + 1) * 1.2 * tw;
        } else if (it.code == 5) {
            P = advance(it, w);
            if (groups == 1) W += P;
        } else if (it.code == 6) {
            X = advance(it, w);
            if (groups == 1) W += X;
        }
    }
    double offset = 0.0;
    if (!horizontal) {
        if (L < W) {
            // One character width more than the text needs. W = 30, L = 20 and w = 2 give a growth
            // of 12, a line of 32 and then an offset of 1 on either side.
            const double grow = W - L + w;
            L += grow;
            const double len = length_of(a1 - a0);
            const Pt along = len > 0 ? (1.0 / len) * (a1 - a0) : dir(p.dim_angle);
            // These kinds grow at the end of element 0, away from the leader. Kind 4 grows at its
            // start instead, because its end touches the circle.
            if (d == 2 || d == 3 || d == 5 || d == 6) {
                a1 = a1 + grow * along;
                if (O_is_stored_end) O = a1;
            } else if (d == 4) {
                a0 = a0 - grow * along;
                if (!O_is_stored_end) O = a0;
            }
            if (!tbldl.put_real(2, a0.x) || !tbldl.put_real(3, a0.y) || !tbldl.put_real(4, a1.x) ||
                !tbldl.put_real(5, a1.y)) {
                return false;
            }
        }
        offset = (L - W) / 2.0;
    }
    const Pt n{-std::sin(a), std::cos(a)};
    double A = 0.0;
    int group = 0;
    for (size_t j = 0; j < items.size(); ++j) {
        PlacedItem& it = items[j];
        if (it.code == 1) {
            ++group;
            A = advance(it, w);
        }
        // The first group stands 1 above the line, and later groups have their baseline 1 + h
        // below it, so their tops are 1 below the line.
        const Pt B = O + offset * u + (group <= 1 ? 1.0 * n : -(1.0 + h) * n);
        it.angle = a * 180.0 / kSinglePi;
        if (it.code == 1 || it.code == 51) {
            it.origin = B + P * u;
        } else if (it.code == 2 || it.code == 3 || it.code == 4) {
            Pt o = B + (P + A + tw) * u;
            if (it.code == 2 || (it.code == 4 && first_of_three(items, j))) o = o + (0.625 * h) * n;
            it.origin = o;
        } else if (it.code == 5) {
            it.origin = B;
        } else if (it.code == 6) {
            it.origin = B + (W - X) * u;
        } else {
            continue;
        }
        it.placed = true;
    }
    return true;
}

int32_t text_kind(int ityp, int32_t code) {
    if (ityp == 1) {
        if (code == 71 || code == 72) return 7;
        // The lower texts 11 to 14 are written with the kinds 1 to 4 of the upper ones. Only the
        // placement needs the difference, so it must use code and not kind.
        if (code >= 11 && code <= 14) return code - 10;
        return code;
    }
    if (ityp == 5 && code == 51) return 5;
    return code;
}

// Writes tbtxt: cell 0, then one element per item. false when a cell lies
// past the table.
bool write_text_table(const Placement& p, const DimTextItems& texts, std::vector<PlacedItem>& items,
                      DimTable& tbtxt) {
    int64_t cell = 1;
    // Start of the current text in the common character string. It moves on by the count of each
    // item, so items and characters must be in the same order.
    size_t at = 0;
    for (size_t j = 0; j < items.size(); ++j) {
        PlacedItem& it = items[j];
        const bool tol = tolerance_code(it.code);
        const int64_t length = 10 + (it.n + 7) / 8;
        it.cell = cell;
        const double height = tol ? 0.625 * p.h : p.h, width = tol ? 0.625 * p.w : p.w;
        bool ok = tbtxt.put_ints(cell, it.kind, static_cast<int32_t>(length)) && tbtxt.put_real(cell + 3, height) &&
                  tbtxt.put_real(cell + 4, width) && tbtxt.put_real(cell + 5, it.angle) &&
                  tbtxt.put_real(cell + 6, 0.0) && tbtxt.put_real(cell + 7, 1.25) &&
                  tbtxt.put_chars(cell + 8, "DSUS    ", 8) && tbtxt.put_int_float(cell + 9, it.n, 0.0f);
        // An item without an origin is still written, and its two coordinate cells stay as they
        // were. Leaving the element out would make the table shorter than the length cirdgl
        // reported.
        if (ok && it.placed) ok = tbtxt.put_real(cell + 1, it.origin.x) && tbtxt.put_real(cell + 2, it.origin.y);
        for (int32_t k = 0; ok && 8 * k < it.n; ++k) {
            // The last block may be short: 10 characters fill one cell with 8 and the next with 2,
            // padded by put_chars. The test below refuses to read beyond the gathered characters.
            const int32_t m = it.n - 8 * k < 8 ? it.n - 8 * k : 8;
            ok = at + static_cast<size_t>(8 * k + m) <= texts.chars.size() &&
                 tbtxt.put_chars(cell + 10 + k, texts.chars.data() + at + 8 * k, m);
        }
        if (!ok) return false;
        at += static_cast<size_t>(it.n);
        cell += length;
    }
    // Written last because the final cell number is also the total length: one text of 9
    // characters leaves cell at 13.
    return tbtxt.put_ints(0, static_cast<int32_t>(items.size()), static_cast<int32_t>(cell));
}

}  // namespace

// ---- cirdgv ----

void cirdgv(int32_t, int32_t jdim, DimTable& tbwit, DimTable& tbldl, DimTable& tbcdl, DimTable& tbvdl,
            DimTable& tbsmb, DimTable& tbtxt, int32_t* ier) {
    *ier = 0;
    // The tables must already have their lengths, normally those given by cirdgl. This routine
    // does not size them, and a table that is too short ends in an error.
    const int32_t d = entity_data_offset(jdim);
    if (d < 0) {
        *ier = kMissing;
        return;
    }
    RecordBytes& r = table_record;
    *ier = copy_dim_record(jdim, r);
    if (*ier != 0) return;
    DimLayout layout;
    const int a = analyse_dim_layout(d, r, layout);
    if (a != 0) {
        *ier = a == -2 ? KW_DIM_UNSUPPORTED : (a == -4 ? kMissing : KW_DIM_UNKNOWN);
        return;
    }
    // An empty table still needs its header: no elements and a used length of 1. It must therefore
    // have at least one cell, which matches the + 1 in the lengths of cirdgl.
    if ((layout.nbwit == 0 && !tbwit.put_ints(0, 0, 1)) || (layout.nbldl == 0 && !tbldl.put_ints(0, 0, 1)) ||
        (layout.nbcdl == 0 && !tbcdl.put_ints(0, 0, 1)) || (layout.nbvdl == 0 && !tbvdl.put_ints(0, 0, 1)) ||
        (layout.nbsmb == 0 && !tbsmb.put_ints(0, 0, 1))) {
        *ier = kMissing;
        return;
    }
    int standard = 0, size_index = 0;
    double dim_angle = 0.0, angle2 = 0.0;
    if (!r.u8(4, &standard) || !r.u8(3, &size_index) || !r.f32(16, &dim_angle)) {
        *ier = kMissing;
        return;
    }
    const int ansi = standard != 0 ? 1 : 0;
    static std::vector<double> angles;
    angles.clear();
    int32_t nbldl = layout.nbldl;
    *ier = dim_counts_fit(layout);
    if (*ier != 0) return;
    int b = 0;
    if (layout.ityp == 1) {
        b = build_distance_graphics(layout.nbval, layout.groups, layout.nbwit, layout.nbldl, layout.nbsmb, r, tbwit,
                                    tbldl, tbsmb);
    } else if (layout.ityp == 4) {
        b = build_angle_graphics(layout.nbval, layout.detail, layout.groups, layout.nbwit, layout.nbcdl, layout.nbsmb,
                                 r, tbwit, tbcdl, tbsmb, angles);
        // Only this builder's memory failure gets its own code; the other failures meet in the
        // common test further down.
        if (b == -1) {
            *ier = kNoMemory;
            return;
        }
    } else {
        b = build_radius_graphics(layout.nbval, layout.nbldl, layout.nbsmb, layout.detail, ansi, r, tbldl, tbsmb);
        int32_t count = 0, cells = 0;
        // Takes the count that was really written, which is 1 instead of 2 for the flagged line of
        // kind 4. place_radius picks the text origin by this number.
        if (b == 0 && tbldl.ints(0, &count, &cells)) nbldl = count;
        if ((layout.detail == 3 || layout.detail == 6) && !r.f32(32, &angle2)) {
            *ier = kMissing;
            return;
        }
    }
    if (b != 0) {
        *ier = kMissing;
        return;
    }
    DimTextItems& texts = table_items;
    const int t = read_dim_text_items(layout.ityp, layout.detail, layout.groups, 1, r, texts);
    if (t != 0) {
        *ier = kMissing;
        return;
    }
    // The 336 bytes of the table routine hold heights and widths for the text
    // size indices 0 to 4 only.
    Placement p;
    // The index comes from one unsigned byte, so only the upper limit needs a test. Without it a
    // larger index would read sizes from outside the 336 bytes.
    if (size_index > kMaxTextSize) {
        log_warn("Warning: dimension %d has text size index %d, beyond the sizes 0 to %d of the drafting standard\n",
                 jdim, size_index, kMaxTextSize);
        *ier = kMissing;
        return;
    }
    if (!read_text_size(size_index, &p.h, &p.w)) {
        *ier = kMissing;
        return;
    }
    // Has to run before the items are copied from texts, since the groups and runs of three in the
    // placement depend on the order of neighbouring codes.
    order_value_text_items(layout.ityp, texts);
    p.ityp = layout.ityp;
    p.detail = layout.detail;
    p.ansi = ansi;
    p.angle2 = angle2;
    p.dim_angle = dim_angle;
    static std::vector<PlacedItem> items;
    try {
        // Assigning fresh items also clears the placed flags of the previous dimension, which the
        // reused static vector would otherwise carry over.
        items.assign(texts.codes.size(), PlacedItem{});
    } catch (const std::bad_alloc&) {
        *ier = kNoMemory;
        return;
    }
    for (size_t j = 0; j < items.size(); ++j) {
        items[j].code = texts.codes[j];
        items[j].n = texts.counts[j];
        items[j].kind = text_kind(layout.ityp, texts.codes[j]);
    }
    bool ok = true;
    if (!items.empty()) {
        if (layout.ityp == 1) {
            // Placement comes after the builders, since it reads the finished line or arc back
            // from the tables and, for distances and radii, may lengthen the line.
            ok = place_distance(p, items, texts.positions, tbldl);
        } else if (layout.ityp == 4) {
            ok = place_angle(p, items, angles, tbcdl);
        } else {
            ok = place_radius(p, items, nbldl, tbldl);
        }
    }
    // Runs for a dimension without texts as well, and then writes just the header with 0 elements
    // and length 1.
    if (!ok || !write_text_table(p, texts, items, tbtxt)) *ier = kMissing;
}
