// The session file's identification and directory walk, on sessions of the
// test-only writer: the placements collected with their names and values,
// and damaged files (counts and lengths past the file or their data, rings
// that never close, values that are not numbers) reported without a read
// past the file or a walk without end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/run_status.h"
#include "catia4/model/model_test_support.h"
#include "catia4/read/session_reader.h"
#include "support/catia_session_writer.h"
#include "catia4/read/read_test_support.h"

namespace {

// Checks classify_session_block, which names a file's kind from three six-byte fields, and
// collect_session_occurrences, which walks a session's directory into a flat list with one
// occurrence per placement. Tests describe a session as a CatiaSession, have the writer turn it
// into bytes, and hand those to collect, which saves them and keeps the log. No model files are
// written, since the walk gathers only names and values. The damage tests patch the bytes at
// offsets the writer reports in a CatiaSessionLayout, so the layout must come from the same write
// as the bytes. Failures show in read_status and the log as well as in the result.
CatiaSessionPlacement placement(const std::string& name, std::array<double, 12> values) {
    CatiaSessionPlacement p;
    p.instance_name = name;
    p.values = values;
    return p;
}

// Model "BRACKET" in /models placed twice, model "PIN" by nickname once.
CatiaSession two_models() {
    CatiaSession s;
    CatiaSessionEntry a;
    a.entry_name = "BRACKET ENTRY";
    a.model_name = "BRACKET";
    a.directory = "/models";
    a.placements = {placement("BRACKET.1", kMoved), placement("BRACKET.2", kTurned)};
    CatiaSessionEntry b;
    b.entry_name = "PIN ENTRY";
    b.model_name = "PIN";
    // An entry named by nickname gives no directory, which the collected occurrence shows as
    // has_directory being false.
    b.nickname = true;
    b.placements = {placement("PIN.1", kTurned)};
    s.entries = {a, b};
    return s;
}

class SessionDirectoryTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The reader's failures raise this shared status, so a test that expects 0 must not start
        // with a value left by another.
        read_status = 0;
    }
    void TearDown() override { read_status = 0; }

    // Collects the occurrences of the bytes saved as a file; the log is in log_.
    int collect(const std::vector<unsigned char>& bytes, std::vector<SessionOccurrence>* out) {
        const std::string path = save_model_bytes(bytes, "session");
        LogCapture log;
        // The tests tell three results apart: 1 for a session that was walked, 0 for a model file,
        // and -1 for a file that cannot be opened or is of no known kind.
        const int r = collect_session_occurrences(path.c_str(), out);
        log_ = log.text();
        return r;
    }
    bool logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

    std::string log_;
};

TEST_F(SessionDirectoryTest, IdentificationTable) {
    // Copies exactly six characters without the closing zero, so the text must have at least six;
    // shorter names are padded with blanks.
    auto six = [](const char* t) {
        std::array<unsigned char, 6> a{};
        for (int i = 0; i < 6; ++i) a[static_cast<size_t>(i)] = static_cast<unsigned char>(t[i]);
        return a;
    };
    const std::array<unsigned char, 6> ebcdic_catia = {0xC3, 0xC1, 0xE3, 0xC9, 0xC1, 0x40};
    // The fields stand in the order of the call's arguments. Kind 5 is a session and 0 is no known
    // kind. When A matches only in part, C need match only as far as the group where A failed:
    // "XYZABC" fails at once, so "MO" is enough, while "CAXYZA" gets past "CA", so C must match in
    // its first four bytes. "MODSxx" does and "MxDSES" does not.
    struct Case {
        std::array<unsigned char, 6> a, b, c;
        int kind;
    } cases[] = {
        {six("CATIA "), six("      "), six("xxxxxx"), 1},
        {six("CATIA "), six("      "), six("MODSES"), 5},
        {ebcdic_catia, six("      "), six("xxxxxx"), 3},
        {six("      "), six("SPOOL "), six("MODSES"), 5},
        {six("      "), six("SPOOL "), six("xxxxxx"), 0},
        {six("      "), six("PROJEC"), six("xxxxxx"), 2},
        {six("      "), six("xxxxxx"), six("MODSES"), 0},   // blanks without "SPOOL ": not a session
        {six("XYZABC"), six("      "), six("MOxxxx"), 5},   // A fails in its first group: C compared over it only
        {six("CAXYZA"), six("      "), six("MODSxx"), 5},   // A fails in its second group
        {six("CAXYZA"), six("      "), six("MxDSES"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify_session_block(c.a.data(), c.b.data(), c.c.data()), c.kind)
            << std::string(c.a.begin(), c.a.end()) << "/" << std::string(c.b.begin(), c.b.end()) << "/"
            << std::string(c.c.begin(), c.c.end());
    }
    // The variable overrides the bytes: these fields gave kind 1 in the table and now give 5.
    setenv("QOM_CATIA_FILE_TYPE", "session", 1);
    EXPECT_EQ(classify_session_block(six("CATIA ").data(), six("      ").data(), six("xxxxxx").data()), 5);
    // The override also works the other way, as blanks with "SPOOL " and "MODSES" would be a
    // session by their bytes but come out as 3.
    setenv("QOM_CATIA_FILE_TYPE", "mvs_model", 1);
    EXPECT_EQ(classify_session_block(six("      ").data(), six("SPOOL ").data(), six("MODSES").data()), 3);
    // Left set, the variable would decide the kind of every file that later tests of this process
    // open.
    unsetenv("QOM_CATIA_FILE_TYPE");
}

TEST_F(SessionDirectoryTest, PlacementsOfEveryEntryAreCollectedInOrder) {
    std::vector<SessionOccurrence> occ;
    ASSERT_EQ(collect(write_catia_session(two_models()), &occ), 1) << log_;
    // One occurrence per placement, not per entry: two for BRACKET, then one for PIN, in the order
    // of the session.
    ASSERT_EQ(occ.size(), 3u) << log_;
    EXPECT_EQ(occ[0].model_name, "BRACKET");
    EXPECT_TRUE(occ[0].has_directory);
    EXPECT_EQ(occ[0].directory, "/models");
    EXPECT_EQ(occ[0].entry_name, "BRACKET ENTRY");
    EXPECT_EQ(occ[0].instance_name, "BRACKET.1");
    EXPECT_EQ(occ[1].instance_name, "BRACKET.2");
    EXPECT_EQ(occ[2].model_name, "PIN");
    EXPECT_FALSE(occ[2].has_directory);
    EXPECT_EQ(occ[2].entry_name, "PIN ENTRY");
    EXPECT_EQ(occ[2].instance_name, "PIN.1");
    for (int i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(occ[0].values[i], kMoved[static_cast<size_t>(i)]) << i;
        EXPECT_DOUBLE_EQ(occ[1].values[i], kTurned[static_cast<size_t>(i)]) << i;
        EXPECT_DOUBLE_EQ(occ[2].values[i], kTurned[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(read_status, 0) << log_;
}

TEST_F(SessionDirectoryTest, MvsPlacementsAreDecodedByTheMvsFlag) {
    CatiaSession s = two_models();
    s.form = CatiaForm::mvs;
    store_mvs_flag(1);
    std::vector<SessionOccurrence> occ;
    const int r = collect(write_catia_session(s), &occ);
    // The flag is shared by the process, so it is cleared before the first ASSERT, which would
    // leave the test early and keep it set.
    store_mvs_flag(0);
    ASSERT_EQ(r, 1);
    ASSERT_EQ(occ.size(), 3u) << log_;
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(occ[0].values[i], kMoved[static_cast<size_t>(i)]) << i;
}

TEST_F(SessionDirectoryTest, ModelNameBlanksAndSlashesBecomeFileNameBytes) {
    CatiaSession s;
    CatiaSessionEntry e;
    e.model_name = "A B/C  ";   // trailing blanks are not part of the name
    e.directory = "/d";
    // Occurrences come from placements, so the entry needs one, even a default one, for its name
    // to be seen.
    e.placements = {CatiaSessionPlacement{}};
    s.entries = {e};
    std::vector<SessionOccurrence> occ;
    ASSERT_EQ(collect(write_catia_session(s), &occ), 1);
    ASSERT_EQ(occ.size(), 1u) << log_;
    // A blank becomes byte B1 and a slash B4. The literal is split because B and C are hex digits,
    // and the escapes would otherwise swallow them.
    EXPECT_EQ(occ[0].model_name, std::string("A\xB1" "B\xB4" "C"));
}

TEST_F(SessionDirectoryTest, PlacementWithoutTransformIsTheIdentity) {
    CatiaSession s = two_models();
    // The values still hold kMoved, so the identity expected below cannot be mistaken for them.
    // The placement also keeps its name and its place in the list.
    s.entries[0].placements[0].has_matrix = false;
    std::vector<SessionOccurrence> occ;
    ASSERT_EQ(collect(write_catia_session(s), &occ), 1);
    ASSERT_EQ(occ.size(), 3u) << log_;
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(occ[0].values[i], identity[i]) << i;
    EXPECT_EQ(occ[0].instance_name, "BRACKET.1");
}

TEST_F(SessionDirectoryTest, FilesThatAreNoSessionAreNotRead) {
    // The same list serves all three reads and is checked at the end, so none of them may add to
    // it.
    std::vector<SessionOccurrence> occ;
    // A model file: located as a model, nothing read, no message.
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 2, 3));
    EXPECT_EQ(collect(write_catia_model(m), &occ), 0);
    EXPECT_FALSE(logged("Error")) << log_;
    EXPECT_EQ(read_status, 0);
    // "SPOOL " without "MODSES": no block of a known kind.
    std::vector<unsigned char> bytes = write_catia_session(two_models());
    // One wrong byte is enough here: with "SPOOL " in the second field, the third has to match in
    // full.
    bytes[320] = 'X';
    EXPECT_EQ(collect(bytes, &occ), -1);
    EXPECT_TRUE(logged("Error failed to read CATIA session")) << log_;
    EXPECT_NE(read_status, 0);
    // No file at all.
    read_status = 0;
    // collect would save a file first, so the reader is called directly with a path that does not
    // exist.
    LogCapture log;
    EXPECT_EQ(collect_session_occurrences("/nonexistent/dir/none.session", &occ), -1);
    EXPECT_NE(log.text().find("Error failed to open CATIA session /nonexistent/dir/none.session"), std::string::npos);
    EXPECT_TRUE(occ.empty());
}

// A damaged session: what is changed, how many placements are still
// collected, and the message.
struct SessionDamage {
    const char* name;
    // Patches a freshly written session in place; it may also shorten it.
    std::function<void(std::vector<unsigned char>&, const CatiaSessionLayout&)> change;
    // Out of the three placements of the undamaged session.
    size_t collected;
    // Text the log must contain. Empty means that neither the log nor read_status is checked.
    const char* message;
};

TEST_F(SessionDirectoryTest, DamagedDirectoriesAreReportedAndSkipped) {
    // Goes into value 10 of the 0 to 11, which is the y of the translation, so the check for
    // finite numbers has to reach beyond the 3x3 matrix.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The counts show how far each damage spreads. A bad placement costs itself and leaves 2, a
    // bad name in the first entry costs both BRACKET placements and leaves 1, and one in the
    // second entry costs only PIN.1 and leaves 2.
    const SessionDamage cases[] = {
        {"directory link past the id table",
         [](auto& b, const auto& l) { session_put16(b, l.entry_index_offsets[0] + 42, 0xFFFF); }, 2,
         "Error failed to read record"},
        {"directory ring that never closes",
         [](auto& b, const auto& l) {
             // The second entry points back at itself.
             const int id = static_cast<int>(load_be32(&b[static_cast<size_t>(l.entry_index_offsets[1] + 36)]));
             // The record's own id, read at 36, is written over its link to the next entry at 42.
             // Both entries are still collected once, giving 3, before the walk reports the ring.
             session_put16(b, l.entry_index_offsets[1] + 42, id);
         },
         3, "does not come back to its start"},
        {"placement ring that never closes",
         [](auto& b, const auto& l) {
             // BRACKET.2 is made to follow itself. Placements are linked at 30, not at 42 as the
             // entries are. The walk gives up this ring but goes on to the next entry, so PIN.1 is
             // still among the 3.
             const int64_t p = l.placement_index_offsets[0][1];
             const int id = static_cast<int>(load_be32(&b[static_cast<size_t>(p + 36)]));
             session_put16(b, p + 30, id);
         },
         3, "do not come back to their entry"},
        {"placement that is not a number",
         [nan](auto& b, const auto& l) { writer_encode_ieee(nan, &b[static_cast<size_t>(l.placement_value_offsets[0][0] + 8 * 10)]); },
         2, "is not a finite transform"},
        {"placement of scale 0",
         [](auto& b, const auto& l) {
             // Only the first row of the matrix becomes zero. The other two rows of kTurned
             // remain, so a single empty row has to be enough to refuse the placement.
             for (int i = 0; i < 3; ++i) writer_encode_ieee(0.0, &b[static_cast<size_t>(l.placement_value_offsets[0][1] + 8 * i)]);
         },
         2, "is not a finite transform"},
        {"model name longer than its entry",
         [](auto& b, const auto& l) { session_put16(b, l.entry_directory_offsets[0] + 8 + 22 + 4, 5000); }, 1,
         "reaches past its data"},
        {"directory length longer than its entry",
         [](auto& b, const auto& l) { session_put16(b, l.entry_directory_offsets[0] + 8 + 30 + 4 + 7, 300); }, 1,
         "reaches past its data"},
        {"nickname longer than its entry",
         [](auto& b, const auto& l) { session_put16(b, l.entry_directory_offsets[1] + 6, 0x7FFF); }, 2,
         "reaches past its data"},
        {"Data record length past the file",
         [](auto& b, const auto& l) { session_put32(b, l.entry_data_offsets[0] + 4, 0x7FFFFFFF); }, 0,
         "cannot be read"},
        {"sub-record count larger than the record",
         [](auto& b, const auto& l) { session_put16(b, l.entry_data_offsets[1] + 10, 0xFFFF); }, 3, ""},
        {"Data section longer than the file",
         // The Index section is then looked for past the end of the file.
         [](auto& b, const auto& l) { session_put32(b, l.data_length_record, 0x7FFFFFF0); }, 0,
         "Error reading CATIA session"},
        {"Index section longer than the file",
         [](auto& b, const auto& l) { session_put32(b, l.index_length_record, 0x7FFFFFF0); }, 3,
         "longer than the file"},
        {"Index step of 0",
         [](auto& b, const auto& l) { b[static_cast<size_t>(l.master_index_offset + 1)] = 0; b[static_cast<size_t>(l.master_index_offset + 2)] = 0; },
         0, "Error failed to read record"},
        {"master work space with too few pointers",
         [](auto& b, const auto& l) { b[static_cast<size_t>(l.master_index_offset + 34)] = 1; b[static_cast<size_t>(l.master_index_offset + 33)] = 1; },
         0, "Error < 2 extra ptrs on mwsp record"},
        {"negative Data section length",
         [](auto& b, const auto& l) { session_put32(b, l.data_length_record, -80); }, 0, "Error reading CATIA session"},
        {"file cut inside the Index section",
         [](auto& b, const auto& l) { b.resize(static_cast<size_t>(l.index_start + 48 * 3 + 20)); }, 1,
         "Error failed to read record"},
    };
    for (const SessionDamage& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, a failure reported by an earlier case would satisfy the read_status
        // check of a later one.
        read_status = 0;
        CatiaSessionLayout layout;
        std::vector<unsigned char> bytes = write_catia_session(two_models(), &layout);
        c.change(bytes, layout);
        std::vector<SessionOccurrence> occ;
        // The result is ignored because it differs between the cases. The time limit catches a
        // walk that does end, but only after going round a damaged ring far too long.
        double seconds = seconds_taken([&] { collect(bytes, &occ); });
        EXPECT_LT(seconds, kHangBudgetSeconds);
        EXPECT_EQ(occ.size(), c.collected) << log_;
        // The oversized sub-record count is the case without a message: all three placements must
        // still come out, and nothing is asked of the log.
        if (*c.message) {
            EXPECT_TRUE(logged(c.message)) << log_;
            EXPECT_NE(read_status, 0);
        }
    }
}

// Every prefix of a session (cut at 8-byte steps) is read without a read
// past the file; what is collected is a part of the whole.
TEST_F(SessionDirectoryTest, EveryCutOfTheFileEndsTheReadCleanly) {
    const std::vector<unsigned char> whole = write_catia_session(two_models());
    // Starts with an empty file and stops short of the whole one, which other tests read.
    for (size_t cut = 0; cut < whole.size(); cut += 8) {
        std::vector<unsigned char> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<SessionOccurrence> occ;
        // A cut may or may not spoil the read, so the result is not checked. What counts is that
        // the call returns and adds no more than the three placements of the whole session.
        collect(bytes, &occ);
        EXPECT_LE(occ.size(), 3u) << cut;
    }
}

}  // namespace
