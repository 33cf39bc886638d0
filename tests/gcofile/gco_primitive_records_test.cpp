// The psol record of the GCO interchange file: each record is written through
// a stream on a temporary file, in the binary and in the text form, and the
// bytes after the magic are read back value by value against the expected
// sequence (32-bit integers, doubles, strings), which must use them all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/fillet_point.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gcofile/gco_records.h"
#include "gcofile/gco_write_stream.h"
#include "support/test_files.h"

namespace psol_record_test {

// One expected value of a record.
struct Value {
    // Tells which of the three fields below counts; the builders in Record leave the other two at
    // zero or empty. It also fixes the size that binary_holds reads: 8 bytes for kDouble, 4 for
    // kInt, and 4 for the length that opens a kText.
    enum Kind { kInt, kDouble, kText } kind;
    int32_t integer = 0;
    double real = 0;
    std::string text;
};

// The values a record should hold, in order.
class Record {
public:
    // Each builder appends and returns the same Record, so an expectation reads as one chain in
    // file order. A chain on a temporary, such as Record().i(8).i(32), lives until the end of the
    // full expression, long enough for the expect_psol_writes call that takes it.
    Record& i(int32_t v) { return add({Value::kInt, v, 0, {}}); }
    Record& d(double v) { return add({Value::kDouble, 0, v, {}}); }
    Record& s(const std::string& v) { return add({Value::kText, 0, 0, v}); }
    Record& pair(double v, const std::string& text) { return d(v).s(text); }
    Record& ds(std::initializer_list<double> values) {
        for (double v : values) d(v);
        return *this;
    }
    Record& is(std::initializer_list<int32_t> values) {
        for (int32_t v : values) i(v);
        return *this;
    }
    // The header of make_info (below) with its count b.
    Record& header(int32_t b = 2) {
        // A list is given as its count followed by its items, so {2, 11, 12} is list a, {1, 41} is
        // list c and the closing 0 is the empty list d.
        i(7).is({2, 11, 12}).i(b);
        // The ids and the values go as two runs behind one count, not interleaved: b = 2 gives 2,
        // 21, 22, 31, 32, and b = 0 gives just the 0.
        for (int k = 0; k < b; ++k) i(21 + k);
        for (int k = 0; k < b; ++k) i(31 + k);
        return ds({1, 2, 3, 4, 5, 6, 7, 8, 9}).is({1, 41}).i(0);
    }
    const std::vector<Value>& values() const { return values_; }

private:
    Record& add(const Value& v) {
        values_.push_back(v);
        return *this;
    }
    std::vector<Value> values_;
};

// The header every record here is made with: word 7, ids a {11, 12}, b faces
// 21, 22, ... with values 31, 32, ..., the vectors 1 to 9, ids c {41}, no ids d.
feature_info* make_info(int b = 2) {
    // The arrays for b hold three entries, so b must stay within 0 to 3. The numbers have to match
    // Record::header, which spells out the same header as expected values.
    const int32_t a[2] = {11, 12};
    const int32_t ids_b[3] = {21, 22, 23};
    const int32_t values_b[3] = {31, 32, 33};
    const double va[3] = {1, 2, 3};
    const double vb[3] = {4, 5, 6};
    const double vc[3] = {7, 8, 9};
    const int32_t c[1] = {41};
    return create_feature_info(2600, 7, 2, a, b, ids_b, values_b, va, vb, vc, 1, c, 0, nullptr);
}

// The record goes in as void*, so nothing here checks that it is of the kind the subtype names;
// the caller must pair them. Tests that damage a record keep their own typed pointer to it for
// that reason.
psol* make_psol(int subtype, void* record) {
    psol* solid = create_psol(2600, subtype);
    solid->prim.record = record;
    return solid;
}

// What one gco_put_psol call wrote after the magic, and the status after it.
struct Written {
    // The bytes exclude the 8-byte magic, so offset 0 is the first byte of the record itself.
    std::string bytes;
    int32_t status;
};

// Form 0 is binary and form 1 is text. The status given goes into gco_put_psol through a pointer
// and comes back in the result, so a caller can start from a non-zero status and see whether it is
// kept.
Written write_psol(int form, const psol* solid, int32_t status = 0) {
    static int serial = 0;
    // The process id keeps test processes running side by side apart, and the serial number keeps
    // the calls within one process apart, so no call reads what another wrote.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kw_psol_record_" + std::to_string(getpid()) + "_" + std::to_string(++serial)))
                                 .string();
    GcoWriteStream stream;
    Written result{{}, status};
    if (open_gco_file(path.c_str(), form, stream) != 0) {
        ADD_FAILURE() << "cannot open " << path;
        return result;
    }
    // The stream is closed before the file is read back, so that everything written has reached
    // the file by then.
    gco_put_psol(stream, solid, &result.status);
    EXPECT_EQ(close_gco_file(stream), 0);
    std::string file = read_file(path);
    std::filesystem::remove(path);
    // The two forms differ in the case of the magic, so this check also catches a stream opened in
    // the wrong form.
    const std::string magic = form == 1 ? "KWC GCO " : "kwc gco ";
    EXPECT_EQ(file.substr(0, 8), magic);
    // The size is tested first because substr throws when its start lies past the end. A file with
    // nothing but the magic gives an empty string, which is what an empty Record expects.
    result.bytes = file.size() > 8 ? file.substr(8) : std::string();
    return result;
}

// Reads the expected values from the binary form's bytes.
::testing::AssertionResult binary_holds(const std::string& bytes, const Record& record) {
    size_t at = 0;
    // Gathers n bytes, most significant first, by shifting, so the result does not depend on the
    // byte order of the machine: 00 00 00 2a gives 42. With fewer than n bytes left it returns
    // false and moves nothing.
    auto take = [&](size_t n, uint64_t* out) {
        if (at + n > bytes.size()) return false;
        uint64_t v = 0;
        for (size_t k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
        at += n;
        *out = v;
        return true;
    };
    size_t index = 0;
    for (const Value& want : record.values()) {
        uint64_t raw = 0;
        if (!take(want.kind == Value::kDouble ? 8 : 4, &raw))
            return ::testing::AssertionFailure() << "the record ends before value " << index;
        // The raw value is narrowed to 32 unsigned bits and then read as signed, so ff ff ff fe
        // compares as -2, the negative count one of the tests expects.
        if (want.kind == Value::kInt && static_cast<int32_t>(static_cast<uint32_t>(raw)) != want.integer)
            return ::testing::AssertionFailure() << "value " << index << " is "
                                                 << static_cast<int32_t>(static_cast<uint32_t>(raw))
                                                 << ", expected " << want.integer;
        if (want.kind == Value::kDouble) {
            double got = 0;
            // The 64 bits are copied into the double unchanged, and the comparison is exact: a
            // value such as 0.01 must come back to the last bit.
            std::memcpy(&got, &raw, sizeof got);
            if (got != want.real)
                return ::testing::AssertionFailure()
                       << "value " << index << " is " << got << ", expected " << want.real;
        }
        // For a text, raw was only the length. A negative length is refused before it is cast to
        // size_t, and the end is checked before the bytes are compared. An empty text is just the
        // length 0 and passes even at the very end of the record.
        if (want.kind == Value::kText) {
            const auto length = static_cast<int32_t>(static_cast<uint32_t>(raw));
            if (length < 0 || at + static_cast<size_t>(length) > bytes.size() ||
                bytes.compare(at, static_cast<size_t>(length), want.text) != 0 ||
                static_cast<size_t>(length) != want.text.size())
                return ::testing::AssertionFailure() << "value " << index << " is not the text \"" << want.text
                                                     << "\"";
            at += static_cast<size_t>(length);
        }
        ++index;
    }
    // Reaching the end of the expected values is not enough: a writer that adds a field, or goes
    // on after a failure, leaves bytes here.
    if (at != bytes.size())
        return ::testing::AssertionFailure() << bytes.size() - at << " bytes follow the expected values";
    return ::testing::AssertionSuccess();
}

// Reads the expected values from the text form: the lines joined, each value
// behind a comma (the magic starts the line), a string as its length and
// then exactly that many bytes.
::testing::AssertionResult text_holds(const std::string& written, const Record& record) {
    // Newlines are dropped wherever they fall, so a value or string broken across two lines is
    // whole again and the checks do not depend on where lines wrap.
    std::string text;
    for (char c : written)
        if (c != '\n') text += c;
    size_t at = 0;
    // Expects at to stand on the comma before a value and leaves it on the next comma or at the
    // end. For ",8,32" the first call gives "8" with at = 2, the second "32" with at = 5, and a
    // third returns false.
    auto token = [&](std::string* out) {
        if (at >= text.size() || text[at] != ',') return false;
        const size_t end = text.find(',', at + 1);
        *out = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        at = end == std::string::npos ? text.size() : end;
        return true;
    };
    size_t index = 0;
    for (const Value& want : record.values()) {
        std::string got;
        if (!token(&got)) return ::testing::AssertionFailure() << "no value " << index << " in \"" << text << "\"";
        // Integers are compared as text, so their spelling must match too: "08" would not pass for
        // 8. Doubles are parsed first, because their spelling is left open, and must then be
        // exactly equal.
        if (want.kind == Value::kInt && got != std::to_string(want.integer))
            return ::testing::AssertionFailure() << "value " << index << " is " << got << ", expected "
                                                 << want.integer;
        if (want.kind == Value::kDouble && std::strtod(got.c_str(), nullptr) != want.real)
            return ::testing::AssertionFailure() << "value " << index << " is " << got << ", expected "
                                                 << want.real;
        if (want.kind == Value::kText) {
            // The length went as its own value; the bytes follow their comma.
            if (got != std::to_string(want.text.size()))
                return ::testing::AssertionFailure() << "value " << index << " has length " << got;
            // The string is found by its length and not by searching for a comma, so it may
            // contain commas itself. For ",2,bc" the token was "2", at stands on the second comma,
            // and the step below moves 3: the comma and two bytes. An empty string still has its
            // comma and moves 1.
            if (at >= text.size() || text[at] != ',' || text.compare(at + 1, want.text.size(), want.text) != 0)
                return ::testing::AssertionFailure() << "value " << index << " is not the text \"" << want.text
                                                     << "\" in \"" << text << "\"";
            at += 1 + want.text.size();
        }
        ++index;
    }
    if (at != text.size())
        return ::testing::AssertionFailure() << "\"" << text.substr(at) << "\" follows the expected values";
    return ::testing::AssertionSuccess();
}

// Writes the psol in both forms under the status given before the call and
// checks each against the record and the status after the call.
void expect_psol_writes(const psol* solid, const Record& record, int32_t status = 0, int32_t status_before = 0) {
    // The forms are written to separate files, each from the same starting status. The checks are
    // EXPECTs, so a fault in one form does not hide the result of the other. Note the parameter
    // order: the status expected after the call comes before the one set ahead of it.
    const Written binary = write_psol(0, solid, status_before);
    EXPECT_EQ(binary.status, status) << "binary form";
    EXPECT_TRUE(binary_holds(binary.bytes, record)) << "binary form";
    const Written text = write_psol(1, solid, status_before);
    EXPECT_EQ(text.status, status) << "text form";
    EXPECT_TRUE(text_holds(text.bytes, record)) << "text form";
}

// Builds one contour with one loop of two element lists, of 2 and 1 elements, so that nested
// counts differ and a mixed-up count shows. The pieces are freed here; the caller frees the
// returned contour with free_cont_def.
cont_def* make_contour() {
    const int32_t ids1[2] = {101, 102};
    const double values1[2] = {0.5, 1.5};
    const char* exprs1[2] = {"a", "bc"};
    const int32_t ids2[1] = {103};
    const double values2[1] = {2.5};
    const char* exprs2[1] = {"0.0"};
    cont_dom* dom1 = create_cont_dom(2600, 2, ids1, values1, exprs1);
    cont_dom* dom2 = create_cont_dom(2600, 1, ids2, values2, exprs2);
    const cont_dom* doms[2] = {dom1, dom2};
    // The last argument, 1, belongs to the loop and is written after its element lists, not beside
    // their count.
    cont_sol* sol = create_cont_sol(2600, 2, doms, 1);
    const cont_sol* sols[1] = {sol};
    const double frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    cont_def* def = create_cont_def(2600, 1, sols, frame);
    free_cont_sol(&sol);
    free_cont_dom(&dom2);
    free_cont_dom(&dom1);
    return def;
}

// Must be kept in step with make_contour. The order is the loop count 1, the list count 2, the two
// lists, the loop's own 1 and then the nine frame values. Within a list the ids, the values and
// the texts each go as a run behind one count.
Record& contour_of_make_contour(Record& r) {
    r.i(1).i(2);
    r.i(2).is({101, 102}).ds({0.5, 1.5}).s("a").s("bc");
    r.i(1).i(103).d(2.5).s("0.0");
    r.i(1);
    return r.ds({0, 0, 1, 1, 0, 0, 0, 1, 0});
}

// ------------------------------------------------------------------ tests

TEST(GcoPsolRecord, SubtypeAboveTheKindsWritesOnlyVersionAndSubtype) {
    // 32 is past the last kind (31, thickness): no body, and whatever the
    // record pointer holds is not read.
    int32_t not_a_record[1] = {12345};
    // Subtype 32 still gives status 0 and the two leading integers. Were the array taken for a
    // record, further values or another status would show up.
    psol* solid = make_psol(32, not_a_record);
    expect_psol_writes(solid, Record().i(8).i(32));
    // The array lives on the stack, so the pointer is cleared before the solid is handed to
    // free_psol.
    solid->prim.record = nullptr;
    free_psol(&solid);
}

TEST(GcoPsolRecord, SubtypeZeroOrNegativeWritesOnlyVersionAndSubtype) {
    // These solids have no record, yet the status stays 0. For a subtype that does have a body, a
    // null record gives -1, as MissingPrimitiveFailsAfterVersionAndSubtype expects.
    for (int subtype : {0, -1, 1000}) {
        SCOPED_TRACE(subtype);
        psol* solid = make_psol(subtype, nullptr);
        expect_psol_writes(solid, Record().i(8).i(subtype));
        free_psol(&solid);
    }
}

TEST(GcoPsolRecord, BodyReferencesWriteTheSolidIdAsAPlainInteger) {
    for (int subtype : {PSOL_BREP, PSOL_FSOL}) {
        SCOPED_TRACE(subtype);
        psol* solid = create_psol(2600, subtype);
        solid->prim.id = 42;
        // In the binary form this is 12 bytes, three integers of 4. The check after it skips the
        // first 8 and compares the last 4 with 42, hex 2a; the explicit length 4 is needed because
        // the literal starts with zero bytes.
        expect_psol_writes(solid, Record().i(8).i(subtype).i(42));
        // An integer, not the entity-id encoding: no '#' in either form.
        EXPECT_EQ(write_psol(0, solid).bytes.substr(8), std::string("\0\0\0\x2a", 4));
        EXPECT_EQ(write_psol(1, solid).bytes.find('#'), std::string::npos);
        free_psol(&solid);
    }
}

TEST(GcoPsolRecord, NoPsolWritesNothingAndKeepsTheStatus) {
    // The empty Record demands that nothing at all follows the magic, not even the version that
    // opens the other records.
    expect_psol_writes(nullptr, Record());
}

TEST(GcoPsolRecord, NonZeroStatusWritesNothingAndIsKept) {
    feature_info* info = make_info();
    const double centre[3] = {1, 2, 3};
    const double axis[3] = {0, 0, 1};
    // The solid is complete and would be written under status 0, so an empty file can come only
    // from the status set before the call.
    psol* solid = make_psol(PSOL_SPHERE, create_prot(2600, info, centre, axis, 0, "0", 5, "r", 1, "1"));
    for (int32_t status : {-1, 10}) {
        SCOPED_TRACE(status);
        expect_psol_writes(solid, Record(), status, status);
    }
    free_psol(&solid);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, SphereWritesHeaderTwoPointsAndThreePairs) {
    feature_info* info = make_info();
    const double centre[3] = {1, 2, 3};
    const double axis[3] = {0, 0, 1};
    // The third pair has an empty text on purpose: it must still be written, as the value 1 and a
    // length of 0, and not be left out.
    psol* solid = make_psol(PSOL_SPHERE, create_prot(2600, info, centre, axis, 0.5, "ri", 5, "r", 1, ""));
    Record r;
    r.i(8).i(1).header().ds({1, 2, 3, 0, 0, 1}).pair(0.5, "ri").pair(5, "r").pair(1, "");
    expect_psol_writes(solid, r);
    free_psol(&solid);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, BoxWritesFiveTriplesThreeLengthTextsAndAPair) {
    feature_info* info = make_info();
    const double origin[3] = {1, 2, 3};
    const double e1[3] = {1, 0, 0};
    const double e2[3] = {0, 1, 0};
    const double e3[3] = {0, 0, 1};
    const double lengths[3] = {10, 20, 30};
    const char* texts[3] = {"L1", "L2=2*L1", "L3"};
    // The lengths and their texts are not written as pairs: the fifteen doubles, ending in 10, 20,
    // 30, go first and the three texts follow together. Only the last value, 0.25, has its text
    // right behind it.
    psol* solid = make_psol(PSOL_BOX, create_ppipd(2600, info, origin, e1, e2, e3, lengths, texts, 0.25, "v"));
    Record r;
    r.i(8).i(2).header().ds({1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30});
    r.s("L1").s("L2=2*L1").s("L3").pair(0.25, "v");
    expect_psol_writes(solid, r);
    free_psol(&solid);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, PrismWritesItsContourLoopsAndElementLists) {
    feature_info* info = make_info();
    cont_def* contour = make_contour();
    const double dir[3] = {0, 0, 1};
    const double p1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double p2[9] = {0, 0, 5, 1, 0, 0, 0, 1, 0};
    psol* solid = make_psol(PSOL_LINEAR_SWEEP, create_plswp(2600, info, contour, dir, 1, 2, "l1", 3, "l2", p1, p2,
                                                            4, "v3", 5, "v4", 6, "v5", 9));
    Record r;
    r.i(8).i(8).header();
    // The contour sits between the header and the direction, so a wrong count inside it would
    // shift everything checked after it.
    contour_of_make_contour(r);
    r.ds({0, 0, 1}).i(1).pair(2, "l1").pair(3, "l2");
    r.ds({0, 0, 0, 1, 0, 0, 0, 1, 0}).ds({0, 0, 5, 1, 0, 0, 0, 1, 0});
    r.pair(4, "v3").pair(5, "v4").pair(6, "v5").i(9);
    expect_psol_writes(solid, r);
    free_psol(&solid);
    free_cont_def(&contour);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, PlaneWritesThirteenDoublesWithoutHeader) {
    const double org[3] = {1, 2, 3};
    const double u[3] = {1, 0, 0};
    const double v[3] = {0, 1, 0};
    // The 2500 passed here does not reach the record, which opens with 8 as the others do. The
    // body is the four plane values 0, 0, 1, 3 and then the three triples, 4 + 9 = 13 doubles.
    psol* solid = make_psol(PSOL_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 3.0, org, u, v));
    expect_psol_writes(solid, Record().i(8).i(10).ds({0, 0, 1, 3, 1, 2, 3, 1, 0, 0, 0, 1, 0}));
    free_psol(&solid);
}

TEST(GcoPsolRecord, CloseAndUserFeatureWriteOnlyTheHeader) {
    feature_info* info = make_info();
    // The 77 given here and the 78 below are absent from the expected records: what is stored
    // beside the header is not written for these two kinds.
    psol* closed = make_psol(PSOL_CLOSED_SURFACE, create_pclos(2600, info, 77));
    expect_psol_writes(closed, Record().i(8).i(11).header());
    psol* user = make_psol(PSOL_USER_FEATURE, create_puser(2600, info, 78));
    expect_psol_writes(user, Record().i(8).i(22).header());
    free_psol(&user);
    free_psol(&closed);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, KindsSharingABodyWriteTheSameShape) {
    feature_info* info = make_info();
    psol* slot = make_psol(PSOL_SLOT, create_pslot(2600, info, 3, 1, "a", 2, "b", 3, "c", 4, 5, "d", 6, "e", 7,
                                                   "f", 8, "g"));
    Record slot_record;
    slot_record.i(8).i(17).header().i(3).pair(1, "a").pair(2, "b").pair(3, "c").i(4);
    // The slot's last value, 8, goes without its text "g". In the same way the chamfer below drops
    // "c" and the draft drops "angle", so these are single doubles and not pairs.
    slot_record.pair(5, "d").pair(6, "e").pair(7, "f").d(8);
    expect_psol_writes(slot, slot_record);
    psol* chamfer = make_psol(PSOL_CHAMFER, create_pchmf(2600, info, 2, 1, "a", 2, "b", 3, "c"));
    expect_psol_writes(chamfer, Record().i(8).i(25).header().i(2).pair(1, "a").pair(2, "b").d(3));
    psol* draft = make_psol(PSOL_DRAFT, create_pdrft(2600, info, 0.125, "angle"));
    expect_psol_writes(draft, Record().i(8).i(24).header().d(0.125));
    free_psol(&draft);
    free_psol(&chamfer);
    free_psol(&slot);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, VariableFilletWritesEachFilletBlockWithItsRadiusEntries) {
    feature_info* info = make_info();
    fillet_point* p1 = create_fillet_point(2600, 1.0, "r1", 0.0, 1, 0.5);
    fillet_point* p2 = create_fillet_point(2600, 2.0, "r2", 1.0, 2, 0.75);
    const fillet_point* points[2] = {p1, p2};
    const int32_t e1_ints[3] = {4, 5, 6};
    const int32_t e2_ints[3] = {7, 8, 9};
    fillet_edge* e1 = create_fillet_edge(2600, e1_ints, 1.5, "x", 2.5, "y", 2, points);
    fillet_edge* e2 = create_fillet_edge(2600, e2_ints, 3.5, "z", 4.5, "w", 0, nullptr);
    const fillet_edge* edges[2] = {e1, e2};
    const int32_t ints[5] = {1, 2, 3, 4, 5};
    // The first edge has two radius entries and the second has none, with a null array. The second
    // must still write its block, ending in the count 0, and that is no failure.
    psol* solid = make_psol(PSOL_VARIABLE_FILLET, create_pvfll(2600, info, ints, 0.01, 2, edges));
    Record r;
    r.i(8).i(30).header().is({1, 2, 3, 4, 5}).d(0.01).i(2);
    r.is({4, 5, 6}).pair(1.5, "x").pair(2.5, "y").i(2);
    r.d(1.0).s("r1").d(0.0).i(1).d(0.5);
    r.d(2.0).s("r2").d(1.0).i(2).d(0.75);
    r.is({7, 8, 9}).pair(3.5, "z").pair(4.5, "w").i(0);
    expect_psol_writes(solid, r);
    free_psol(&solid);
    free_fillet_edge(&e2);
    free_fillet_edge(&e1);
    free_fillet_point(&p2);
    free_fillet_point(&p1);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, FailedRadiusEntryEndsTheBlockAndTheRecord) {
    feature_info* info = make_info();
    fillet_point* p1 = create_fillet_point(2600, 1.0, "r1", 0.0, 1, 0.5);
    const fillet_point* points[2] = {p1, p1};
    const int32_t e_ints[3] = {4, 5, 6};
    fillet_edge* e1 = create_fillet_edge(2600, e_ints, 1.5, "x", 2.5, "y", 2, points);
    const fillet_edge* edges[2] = {e1, e1};
    const int32_t ints[5] = {1, 2, 3, 4, 5};
    auto* record = create_pvfll(2600, info, ints, 0.01, 2, edges);
    // The local pointer keeps the record's type, which is lost in the solid, so the test can reach
    // into its edges.
    psol* solid = make_psol(PSOL_VARIABLE_FILLET, record);
    // The first block loses its first radius entry.
    fillet_point* lost = record->fedges[0]->fpoints[0];
    record->fedges[0]->fpoints[0] = nullptr;
    Record r;
    // Counts go out ahead of the items they count, so both the edge count 2 and the entry count 2
    // are in the file although no entry follows. The intact second entry and the second edge must
    // not be written either, and the status becomes -1.
    r.i(8).i(30).header().is({1, 2, 3, 4, 5}).d(0.01).i(2);
    r.is({4, 5, 6}).pair(1.5, "x").pair(2.5, "y").i(2);
    expect_psol_writes(solid, r, -1);
    // The entry is put back so that free_psol gets the record as it was created.
    record->fedges[0]->fpoints[0] = lost;
    free_psol(&solid);
    free_fillet_edge(&e1);
    free_fillet_point(&p1);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, ThicknessCountOfTheHeaderDrivesItsDoublesAndTexts) {
    const double values[3] = {0.5, 1.5, 2.5};
    const char* texts[3] = {"t1", "t2", "t3"};
    for (int b : {3, 1, 0}) {
        SCOPED_TRACE(b);
        feature_info* info = make_info(b);
        // The thickness gets no count of its own; b in its header decides how much of the two
        // arrays is written. Both always hold three entries here, so b = 1 must give only 0.5 and
        // "t1", and b = 0 must end after the header.
        psol* solid = make_psol(PSOL_THICKNESS, create_pthck(2600, info, values, texts));
        Record r;
        r.i(8).i(31).header(b);
        for (int k = 0; k < b; ++k) r.d(values[k]);
        for (int k = 0; k < b; ++k) r.s(texts[k]);
        expect_psol_writes(solid, r);
        free_psol(&solid);
        free_feature_info(&info);
    }
}

TEST(GcoPsolRecord, NegativeHeaderCountWritesNoListsAndNoThicknesses) {
    feature_info* info = make_info(0);
    info->n_ids_b = -2;
    psol* solid = make_psol(PSOL_THICKNESS, create_pthck(2600, info, nullptr, nullptr));
    // Without a header the write would fail for another reason, so the test makes sure there is
    // one before it looks at the negative count. The -2 itself is written as it stands, the lists
    // it governs are empty and the status stays 0.
    ASSERT_NE(static_cast<pthck*>(solid->prim.record)->finfo, nullptr);
    Record r;
    r.i(8).i(31).i(7).is({2, 11, 12}).i(-2).ds({1, 2, 3, 4, 5, 6, 7, 8, 9}).is({1, 41}).i(0);
    expect_psol_writes(solid, r);
    free_psol(&solid);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, ShellWritesEachThicknessWithItsOwnHeader) {
    feature_info* info = make_info();
    feature_info* one = make_info(1);
    const double values[2] = {0.5, 1.5};
    const char* texts[2] = {"t1", "t2"};
    pthck* t1 = create_pthck(2600, info, values, texts);
    pthck* t2 = create_pthck(2600, one, values, texts);
    const pthck* thick[2] = {t1, t2};
    // The two thicknesses have headers with b = 2 and b = 1 over the same arrays, so each must
    // follow its own header: two doubles and two texts for the first, one of each for the second.
    // The 2 ahead of them counts the thicknesses.
    psol* solid = make_psol(PSOL_SHELL, create_pshll(2600, info, 1, "o1", 2, "o2", 2, thick));
    Record r;
    r.i(8).i(26).header().pair(1, "o1").pair(2, "o2").i(2);
    r.header(2).ds({0.5, 1.5}).s("t1").s("t2");
    r.header(1).d(0.5).s("t1");
    expect_psol_writes(solid, r);
    free_psol(&solid);
    free_pthck(&t2);
    free_pthck(&t1);
    free_feature_info(&one);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, MissingThicknessOfAShellFailsAfterTheCount) {
    feature_info* info = make_info(1);
    const double values[1] = {0.5};
    const char* texts[1] = {"t1"};
    pthck* t1 = create_pthck(2600, info, values, texts);
    const pthck* thick[2] = {t1, t1};
    auto* record = create_pshll(2600, info, 1, "o1", 2, "o2", 2, thick);
    psol* solid = make_psol(PSOL_SHELL, record);
    pthck* second = record->thick[1];
    // Only the second thickness is removed, so the first must appear in full, header included,
    // before the status turns to -1. The count 2 has already been written by then.
    record->thick[1] = nullptr;
    Record r;
    r.i(8).i(26).header(1).pair(1, "o1").pair(2, "o2").i(2).header(1).d(0.5).s("t1");
    expect_psol_writes(solid, r, -1);
    record->thick[1] = second;
    free_psol(&solid);
    free_pthck(&t1);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, MissingPrimitiveFailsAfterVersionAndSubtype) {
    for (int subtype : {PSOL_SPHERE, PSOL_BOX, PSOL_PLANE, PSOL_CLOSED_SURFACE, PSOL_THICKNESS}) {
        SCOPED_TRACE(subtype);
        psol* solid = make_psol(subtype, nullptr);
        // Version and subtype go out before the record is looked at, so a failed solid still
        // leaves these two integers in the file.
        expect_psol_writes(solid, Record().i(8).i(subtype), -1);
        free_psol(&solid);
    }
}

TEST(GcoPsolRecord, MissingFeatureHeaderFailsWithNothingAfter) {
    // The empty records of the creation functions carry no header.
    psol* sphere = make_psol(PSOL_CYLINDER, create_prot(0));
    expect_psol_writes(sphere, Record().i(8).i(3), -1);
    psol* thickness = make_psol(PSOL_THICKNESS, create_pthck(0));
    // A thickness takes its count from the header, so without one there is no count to go by, and
    // the write has to stop before any value.
    expect_psol_writes(thickness, Record().i(8).i(31), -1);
    psol* fillet = make_psol(PSOL_FILLET, create_pfill(0));
    expect_psol_writes(fillet, Record().i(8).i(23), -1);
    free_psol(&fillet);
    free_psol(&thickness);
    free_psol(&sphere);
}

TEST(GcoPsolRecord, MissingContourFailsAfterTheHeader) {
    feature_info* info = make_info();
    const double point[3] = {0, 0, 0};
    const double axis[3] = {0, 0, 1};
    cont_def* contour = make_contour();
    auto* record = create_prswp(2600, info, contour, point, axis, 0, "a1", 1, "a2", 0, "", 0, "");
    psol* solid = make_psol(PSOL_ROTATIONAL_SWEEP, record);
    cont_def* kept = record->contour;
    record->contour = nullptr;
    // The header precedes the contour and is therefore complete in the file; the point, axis and
    // angles after it must not appear.
    expect_psol_writes(solid, Record().i(8).i(6).header(), -1);
    record->contour = kept;
    free_psol(&solid);
    free_cont_def(&contour);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, MissingContourLoopOrElementListFails) {
    feature_info* info = make_info();
    cont_def* contour = make_contour();
    const int32_t curves[1] = {5};
    auto* record = create_pswgd(2600, info, contour, 1, "a", 2, "b", 3, "c", 1, curves, 6, 7);
    psol* solid = make_psol(PSOL_GUIDED_SWEEP, record);
    cont_sol* loop = record->contour->sols[0];
    // A loop without its second element list: the first list is written.
    cont_dom* items = loop->doms[1];
    // The list count 2 and the whole first list are already out when the gap is met. The loop's
    // closing 1 and the frame must not follow.
    loop->doms[1] = nullptr;
    Record r;
    r.i(8).i(27).header().i(1).i(2).i(2).is({101, 102}).ds({0.5, 1.5}).s("a").s("bc");
    expect_psol_writes(solid, r, -1);
    loop->doms[1] = items;
    // A loop whose list array is gone with its count left at 2.
    cont_dom** lists = loop->doms;
    // Here even the list count is missing from the expected values: only the loop count 1 remains.
    // The array has to be checked before its count is written, unlike the case above, where a
    // single entry was lost.
    loop->doms = nullptr;
    expect_psol_writes(solid, Record().i(8).i(27).header().i(1), -1);
    loop->doms = lists;
    // A contour without its loop.
    record->contour->sols[0] = nullptr;
    // A missing loop leaves the same bytes as a loop without its array, since in both cases
    // nothing of the loop itself is written.
    expect_psol_writes(solid, Record().i(8).i(27).header().i(1), -1);
    record->contour->sols[0] = loop;
    // Whole again, the record is complete.
    Record whole;
    // This final write shows that the failures above came from the removed parts alone and that
    // everything has been put back before the frees.
    whole.i(8).i(27).header();
    contour_of_make_contour(whole);
    whole.pair(1, "a").pair(2, "b").pair(3, "c").i(1).i(5).i(6).i(7);
    expect_psol_writes(solid, whole);
    free_psol(&solid);
    free_cont_def(&contour);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, PositiveCountWithoutItsArrayFailsWithoutReadingIt) {
    feature_info* info = make_info();
    const int32_t curves[2] = {5, 6};
    auto* record = create_ppipe(2600, info, 2, curves, 1, "r", 0, "ri", 0.1);
    psol* solid = make_psol(PSOL_PIPE, record);
    // The intact record is written first, as a baseline for the three damaged versions that
    // follow.
    expect_psol_writes(solid, Record().i(8).i(7).header().is({2, 5, 6}).pair(1, "r").pair(0, "ri").d(0.1));
    // Curve list gone with its count left at 2.
    int32_t* kept = record->curves;
    record->curves = nullptr;
    // The curve count 2 is not written either, so the file never announces items that do not
    // follow.
    expect_psol_writes(solid, Record().i(8).i(7).header(), -1);
    record->curves = kept;
    // Header face values gone with count b left at 2.
    int32_t* values_b = record->finfo->values_b;
    record->finfo->values_b = nullptr;
    // Not even the header's first field, 7, is expected, so the arrays counted by b are checked
    // before anything of the header goes out. List a, tested next, is checked only after that
    // field.
    expect_psol_writes(solid, Record().i(8).i(7), -1);
    record->finfo->values_b = values_b;
    // Header list a gone with its count left at 2: only the first field is written.
    int32_t* ids_a = record->finfo->ids_a;
    record->finfo->ids_a = nullptr;
    expect_psol_writes(solid, Record().i(8).i(7).i(7), -1);
    record->finfo->ids_a = ids_a;
    free_psol(&solid);
    free_feature_info(&info);
}

TEST(GcoPsolRecord, ThicknessValuesMissingForAPositiveCountFail) {
    feature_info* info = make_info(2);
    const double values[2] = {0.5, 1.5};
    const char* texts[2] = {"t1", "t2"};
    auto* record = create_pthck(2600, info, values, texts);
    psol* solid = make_psol(PSOL_THICKNESS, record);
    char** kept = record->thickness_exprs;
    // Only the texts are removed while the doubles stay in place. No double is expected after the
    // header, so both arrays must be checked before the first thickness is written.
    record->thickness_exprs = nullptr;
    expect_psol_writes(solid, Record().i(8).i(31).header(2), -1);
    record->thickness_exprs = kept;
    free_psol(&solid);
    free_feature_info(&info);
}

}  // namespace psol_record_test
