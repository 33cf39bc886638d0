// Assembly files read with every file they reference: details, dittos and
// their attributes, the exploded read, missing and damaged leaves, and bad
// input (cycles of files, counts and lengths past the end, non-finite
// placements).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "base/signal_recovery.h"
#include "catia4/read/assembly_reader.h"
#include "catia4/read/read_test_support.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "support/catia_assembly_writer.h"
#include "support/test_output_dir.h"

namespace {

// Writes assembly files and their models to disk, reads them back through get_catasm_gco and
// checks the details, dittos, members and attributes in the resulting entity block. Files are
// mostly built bottom up, because an occurrence holds the path of the file it refers to. The
// fixture's read empties block_ and replaces log_text_, so the helpers that search the block see
// the last read alone. Damage tests patch the written bytes at offsets that the writer reports in
// a CatiaAssemblyLayout.
constexpr int kRefAssyName = 21101;
constexpr int kPartName = 21001;
constexpr int kMtime = 20010904;

// Point i lies at x0 + i on the x axis, so tests can recognise a model, and a shift applied to it,
// from x alone: points_model(3, 10.0) gives 10, 11 and 12.
CatiaWriterModel points_model(int n, double x0) {
    CatiaWriterModel m;
    for (int i = 0; i < n; ++i) m.entities.push_back(catia_point(x0 + i, 0.0, 0.0));
    return m;
}

CatiaAssemblyOccurrence occurrence(const std::string& instance, const std::string& product, const std::string& file,
                                   const std::string& code = "", double dx = 0.0) {
    CatiaAssemblyOccurrence o;
    o.instance_name = instance;
    o.product_name = product;
    o.file_name = file;
    o.code = code;
    // The placement holds nine direction values and then three of translation, so entry 9 is the
    // shift in x. The other entries keep the writer's defaults.
    o.rows[9] = dx;
    return o;
}

class AssemblyReadTest : public ReadTest {
protected:
    std::string save_model(const CatiaWriterModel& m, const std::string& stem = "model") {
        return save_model_bytes(write_catia_model(m), stem);
    }
    std::string save_assembly(const CatiaAssemblyFile& f, CatiaAssemblyLayout* layout = nullptr) {
        return save_model_bytes(write_catia_assembly(f, layout), "asm");
    }
    int read(const std::string& path) {
        free_gco_block(&block_);
        block_ = gco_block{nullptr, 0, 0, 1};
        LogCapture log;
        const int r = get_catasm_gco(path.c_str(), &block_);
        log_text_ = log.text();
        return r;
    }
    // Gives ids in ascending order. Slots with a negative he_id or without a header are passed
    // over, so the ids may have gaps and the result can be shorter than num_ents.
    std::vector<int32_t> live_of_type(int type) const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            const gco_data& s = block_.gco_data[i];
            if (s.he_id >= 0 && s.header && s.header->entity_type == type) out.push_back(i);
        }
        return out;
    }
    std::string tag(int32_t id) const {
        // Starts terminated, so a lookup that writes nothing still leaves a string that can be
        // returned.
        char text[256] = "";
        get_tag_attribute(block_.gco_data, id, text, sizeof text);
        return text;
    }
    std::string text_attribute(int32_t id, int key) const {
        char* text = copy_text_attribute_by_key(block_.gco_data, id, key);
        const std::string out = text ? text : "<none>";
        std::free(text);
        return out;
    }
    // The cast checks nothing: the id must belong to a slot whose header type is GCO_DETAIL, as
    // those from live_of_type do. The same holds for ditto_of with GCO_DITTO.
    const detail* detail_of(int32_t id) const { return static_cast<const detail*>(block_.gco_data[id].entity); }
    const ditto* ditto_of(int32_t id) const { return static_cast<const ditto*>(block_.gco_data[id].entity); }
    // Points reached through the detail, directly or through nested dittos.
    int points_under(int32_t detail_id, int depth = 0) const {
        // Details that reach themselves through dittos would recurse without end. Past 16 levels a
        // large negative number is returned instead, so the expected count fails.
        if (depth > 16) return -1000;
        int n = 0;
        const detail* d = detail_of(detail_id);
        for (int32_t k = 0; k < d->num_ents; ++k) {
            const int32_t m = d->members[k];
            const int type = block_.gco_data[m].header->entity_type;
            if (type == GCO_POINT) ++n;
            // A detail's points are counted once for each ditto that places it, not once for the
            // detail.
            if (type == GCO_DITTO) n += points_under(ditto_of(m)->detail_id, depth + 1);
        }
        return n;
    }
};

// Top: SUB (an assembly of M1 twice and M2) placed twice, M1 placed once.
TEST_F(AssemblyReadTest, AnAssemblyOfAssembliesResolvesEveryLevel) {
    const std::string m1 = save_model(points_model(3, 0.0), "m1");
    const std::string m2 = save_model(points_model(2, 10.0), "m2");
    CatiaAssemblyFile sub;
    sub.code = "SUBCODE";
    sub.occurrences = {occurrence("S.1", "P1", m1, "", 1.0), occurrence("S.2", "P1", m1, "", 2.0),
                       occurrence("S.3", "P2", m2)};
    const std::string sub_path = save_assembly(sub);
    CatiaAssemblyFile top;
    top.code = "TOPCODE";
    top.occurrences = {occurrence("T.1", "SUB", sub_path, "SUBCODE", 100.0),
                       occurrence("T.2", "SUB", sub_path, "SUBCODE", 200.0), occurrence("T.3", "P1", m1, "", 5.0)};
    const int64_t opens = leaf_model_open_count();
    ASSERT_EQ(read(save_assembly(top)), 0);
    // M1 serves S.1, S.2 and T.3, and M2 serves S.3, so four placements of models need two opens.
    EXPECT_EQ(leaf_model_open_count(), opens + 2);   // each model once

    std::map<std::string, int32_t> details;
    for (int32_t id : live_of_type(GCO_DETAIL)) {
        // Checked before the map entry is set, since a second detail of the same product would
        // silently replace the first one there.
        EXPECT_EQ(details.count(tag(id)), 0u) << "two details of " << tag(id);
        details[tag(id)] = id;
    }
    ASSERT_EQ(details.size(), 3u) << log_text_;
    ASSERT_TRUE(details.count("P1") && details.count("P2") && details.count("SUB"));
    EXPECT_EQ(points_under(details["P1"]), 3);
    EXPECT_EQ(points_under(details["P2"]), 2);
    // Three points through S.1, three through S.2 and two through S.3.
    EXPECT_EQ(points_under(details["SUB"]), 8);
    EXPECT_EQ(detail_of(details["SUB"])->num_ents, 3);   // its three dittos
    for (const char* product : {"P1", "P2"}) {
        const int32_t id = details[product];
        // Both P1 dittos share one detail, so the path is that of the model file itself and not of
        // an assembly that places it.
        EXPECT_EQ(text_attribute(id, kRefAssyName), product == std::string("P1") ? m1 : m2);
        const std::string stem = text_attribute(id, kPartName);
        EXPECT_NE(stem.find("_m"), std::string::npos) << stem;
        EXPECT_EQ(stem.find(".cat"), std::string::npos) << stem;
        EXPECT_NE(text_attribute(id, kMtime), "<none>");
    }

    std::map<std::string, int32_t> dittos;
    for (int32_t id : live_of_type(GCO_DITTO)) dittos[tag(id)] = id;
    // Three top dittos and the three of SUB. SUB is placed twice but its contents exist once,
    // otherwise there would be 3 + 2 * 3 = 9. The map size below shows that the six tags differ.
    ASSERT_EQ(live_of_type(GCO_DITTO).size(), 6u);
    ASSERT_EQ(dittos.size(), 6u);
    EXPECT_EQ(ditto_of(dittos["T.1"])->detail_id, details["SUB"]);
    EXPECT_EQ(ditto_of(dittos["T.2"])->transform[9], 200.0);
    EXPECT_EQ(ditto_of(dittos["T.3"])->detail_id, details["P1"]);
    EXPECT_EQ(ditto_of(dittos["S.2"])->detail_id, details["P1"]);
    EXPECT_EQ(ditto_of(dittos["S.3"])->detail_id, details["P2"]);
    // Top-level dittos stand alone; the others belong to the sub-assembly.
    for (const char* t : {"T.1", "T.2", "T.3"}) EXPECT_EQ(block_.gco_data[dittos[t]].header->usage, 'n') << t;
    for (const char* t : {"S.1", "S.2", "S.3"}) EXPECT_EQ(block_.gco_data[dittos[t]].header->usage, 'g') << t;
    // Nothing but the top dittos stands alone: model entities belong to their details.
    int standalone = 0;
    for (int32_t i = 0; i < block_.num_ents; ++i) {
        const gco_data& s = block_.gco_data[i];
        if (s.he_id >= 0 && s.header && s.header->usage == 'n') ++standalone;
    }
    EXPECT_EQ(standalone, 3);
}

TEST_F(AssemblyReadTest, ASinglePartSubAssemblyBecomesTheDetailOfItsModel) {
    const std::string m1 = save_model(points_model(4, 0.0), "part");
    CatiaAssemblyFile part;
    part.code = "PARTCODE";
    // With a product and a model in place of occurrences, this file describes one part and has no
    // dittos of its own.
    part.part_product = "WHEEL";
    part.part_model = m1;
    const std::string part_path = save_assembly(part);
    CatiaAssemblyFile top;
    top.occurrences = {occurrence("W.1", "WHEEL", part_path, "PARTCODE", 1.0),
                       occurrence("W.2", "WHEEL", part_path, "PARTCODE", 2.0)};
    ASSERT_EQ(read(save_assembly(top)), 0);
    const std::vector<int32_t> details = live_of_type(GCO_DETAIL);
    // The occurrences and the part file both say WHEEL, and the points hang directly under that
    // one detail: the part file adds no level of its own.
    ASSERT_EQ(details.size(), 1u) << log_text_;
    EXPECT_EQ(tag(details[0]), "WHEEL");
    EXPECT_EQ(points_under(details[0]), 4);
    // The attribute names the model that holds the geometry, not the part file through which it
    // was reached.
    EXPECT_EQ(text_attribute(details[0], kRefAssyName), m1);
    EXPECT_NE(text_attribute(details[0], kMtime), "<none>");
    EXPECT_EQ(live_of_type(GCO_DITTO).size(), 2u);
}

// Unlike the case above, no occurrence places the part here, so there is no detail to own the
// points and they must stand alone with usage 'n'.
TEST_F(AssemblyReadTest, ASinglePartTopFileGivesTheModelWithoutStructure) {
    CatiaAssemblyFile part;
    part.part_product = "WHEEL";
    part.part_model = save_model(points_model(4, 0.0));
    ASSERT_EQ(read(save_assembly(part)), 0);
    EXPECT_TRUE(live_of_type(GCO_DETAIL).empty());
    EXPECT_TRUE(live_of_type(GCO_DITTO).empty());
    EXPECT_EQ(live_of_type(GCO_POINT).size(), 4u);
    for (int32_t id : live_of_type(GCO_POINT)) EXPECT_EQ(block_.gco_data[id].header->usage, 'n');
}

TEST_F(AssemblyReadTest, WithoutKeepStructureTheDetailsAreExplodedAtTheEnd) {
    const std::string m1 = save_model(points_model(2, 0.0));
    CatiaAssemblyFile top;
    top.occurrences = {occurrence("A", "P1", m1, "", 100.0), occurrence("B", "P1", m1, "", 200.0),
                       occurrence("C", "P1", m1, "", 300.0)};
    run_options.offditto = 0;
    ASSERT_EQ(read(save_assembly(top)), 0);
    // Whatever the read does with this option on its way, the caller must find it as it was set.
    EXPECT_EQ(run_options.offditto, 0);
    EXPECT_TRUE(live_of_type(GCO_DITTO).empty());
    std::vector<double> xs;
    for (int32_t id : live_of_type(GCO_POINT)) {
        // Only standalone points are the exploded copies. Points with another usage may still be
        // live as members of a detail and would add their unplaced x values.
        if (block_.gco_data[id].header->usage == 'n') xs.push_back(static_cast<const gco_point*>(block_.gco_data[id].entity)->x);
    }
    std::sort(xs.begin(), xs.end());
    // The model's points at 0 and 1 are shifted by 100, 200 and 300. They are sorted first because
    // the order of the copies in the block is not part of the check.
    EXPECT_EQ(xs, (std::vector<double>{100, 101, 200, 201, 300, 301}));
}

TEST_F(AssemblyReadTest, AScaledFirstRowGivesTheScaleAndAUnitRow) {
    CatiaAssemblyOccurrence o = occurrence("A", "P1", save_model(points_model(1, 0.0)));
    // The first row (0, 2, 0) has length 2, which becomes the scale. All nine direction values are
    // divided by it, so -2 becomes -1, while the translation 1, 2, 3 stays as written.
    o.rows = {0, 2, 0, -2, 0, 0, 0, 0, 2, 1, 2, 3};
    CatiaAssemblyFile top;
    top.occurrences = {o};
    ASSERT_EQ(read(save_assembly(top)), 0);
    ASSERT_EQ(live_of_type(GCO_DITTO).size(), 1u);
    const ditto* d = ditto_of(live_of_type(GCO_DITTO)[0]);
    EXPECT_DOUBLE_EQ(d->scale, 2.0);
    const double expected[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(d->transform[i], expected[i]) << i;
}

TEST_F(AssemblyReadTest, AMissingLeafIsReportedAndTheRestIsRead) {
    const std::string m1 = save_model(points_model(2, 0.0));
    CatiaAssemblyFile top;
    top.occurrences = {occurrence("A", "GONE", std::string(KW_TEST_OUTPUT_DIR) + "/no_such_dir/absent_model.cat"),
                       occurrence("B", "P1", m1)};
    // A leaf that cannot be found is not a failure of the assembly: the status stays 0, and the
    // log alone tells of it, naming the file without its directories.
    ASSERT_EQ(read(save_assembly(top)), 0);
    EXPECT_NE(log_text_.find("Error: Failed to locate catia model absent_model.cat\n"), std::string::npos) << log_text_;
    EXPECT_EQ(live_of_type(GCO_POINT).size(), 2u);
    EXPECT_EQ(live_of_type(GCO_DITTO).size(), 2u);   // the missing one keeps its place with an empty detail
    const int32_t gone = find_detail_by_name(&block_, "GONE");
    // The lookup gives -1 when there is no such detail, which must not reach detail_of as an
    // index.
    ASSERT_GE(gone, 0);
    EXPECT_EQ(detail_of(gone)->num_ents, 0);
}

TEST_F(AssemblyReadTest, ADamagedLeafCostsOnlyThatLeaf) {
    std::vector<unsigned char> bytes = write_catia_model(points_model(3, 0.0));
    // Half a model still begins like a good one, so the read gets some way before it fails. The
    // noise below has no valid beginning at all.
    bytes.resize(bytes.size() / 2);
    const std::string damaged = save_model_bytes(bytes, "damaged");
    std::vector<unsigned char> noise(2400, 0x5A);
    const std::string noisy = save_model_bytes(noise, "noise");
    CatiaAssemblyFile top;
    top.occurrences = {occurrence("A", "BAD", damaged), occurrence("B", "NOISE", noisy),
                       occurrence("C", "P1", save_model(points_model(3, 0.0)))};
    ASSERT_EQ(read(save_assembly(top)), 0);
    EXPECT_EQ(live_of_type(GCO_POINT).size(), 3u);
    EXPECT_EQ(points_under(find_detail_by_name(&block_, "P1")), 3);
    // Recovery levels opened during the read must be closed again on the failing paths too, or
    // they would still be in force for whatever runs next.
    EXPECT_EQ(recovery_depth(), 0);
}

TEST_F(AssemblyReadTest, ACodeThatDiffersStopsTheCandidates) {
    CatiaAssemblyFile sub;
    sub.code = "REALCODE";
    sub.occurrences = {occurrence("S", "P1", save_model(points_model(1, 0.0)))};
    CatiaAssemblyFile top;
    // The occurrence asks for WRONGCODE while the file carries REALCODE. The file is found but
    // refused, so its point is missing from the block although the top read returns 0.
    top.occurrences = {occurrence("T", "SUB", save_assembly(sub), "WRONGCODE")};
    ASSERT_EQ(read(save_assembly(top)), 0);
    EXPECT_NE(log_text_.find("Error: Failed to match code in assembly file"), std::string::npos);
    EXPECT_TRUE(live_of_type(GCO_POINT).empty());
}

TEST_F(AssemblyReadTest, FilesThatNameThemselvesAreReadOnce) {
    // A names itself; B and C name each other.
    const std::string a = model_test_path("self");
    // The paths are chosen before any file is written, because files that name each other need
    // both names in advance.
    const std::string b = model_test_path("b"), c = model_test_path("c");
    CatiaAssemblyFile fa;
    fa.code = "ACODE";
    fa.occurrences = {occurrence("A.1", "A", a, "ACODE"), occurrence("A.2", "P1", save_model(points_model(1, 0.0)))};
    ASSERT_TRUE(save_catia_file(a, write_catia_assembly(fa)));
    CatiaAssemblyFile fb, fc;
    fb.code = "BCODE";
    fb.occurrences = {occurrence("B.1", "C", c, "CCODE")};
    fc.code = "CCODE";
    fc.occurrences = {occurrence("C.1", "B", b, "BCODE")};
    ASSERT_TRUE(save_catia_file(b, write_catia_assembly(fb)));
    ASSERT_TRUE(save_catia_file(c, write_catia_assembly(fc)));
    // Starting from b also covers c, which leads back to b.
    for (const std::string& path : {a, b}) {
        const double took = seconds_taken([&] { EXPECT_EQ(read(path), 0); });
        EXPECT_LT(took, kHangBudgetSeconds);
        // The status is 0 in both cases: the repeated reference is reported and left out, and the
        // read itself counts as done.
        EXPECT_NE(log_text_.find("references itself"), std::string::npos) << path << log_text_;
    }
}

// Damage applied to one written occurrence; the other occurrence is read.
struct Damage {
    // More than a label: the test compares this text to find the case in which nothing can be
    // read, so the wording there and in the table must stay the same.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture. What they need comes
    // in through the bytes and the layout.
    void (*apply)(std::vector<unsigned char>& bytes, const CatiaAssemblyLayout& layout);
    bool first_kept;   // the damaged occurrence still gives a ditto
};

// Overwrites two bytes in place, high byte first. The file keeps its size, so the other offsets in
// the layout stay valid.
void put16(std::vector<unsigned char>& b, size_t at, int v) { writer_store_be16(&b[at], v); }

TEST_F(AssemblyReadTest, BadEntriesAreReportedAndSkipped) {
    const std::string m1 = save_model(points_model(1, 0.0));
    CatiaAssemblyFile top;
    // The damage aimed at a single entry uses index 0 of the layout, which is FIRST. SECOND is
    // left intact and shows that the read goes on after a bad entry.
    top.occurrences = {occurrence("FIRST", "P1", m1), occurrence("SECOND", "P2", save_model(points_model(1, 5.0)))};
    const Damage cases[] = {
        {"value count past the end", [](std::vector<unsigned char>& b, const CatiaAssemblyLayout& l) { put16(b, l.values[0], 0xFFFF); }, false},
        {"non-finite placement",
         [](std::vector<unsigned char>& b, const CatiaAssemblyLayout& l) {
             // Two bytes of count come first, then nine bytes per value: one that is skipped and
             // eight of the double. The double of value 4 is therefore at 2 + 36 + 1 = 39.
             writer_encode_ieee(std::numeric_limits<double>::quiet_NaN(), &b[l.values[0] + 2 + 9 * 4 + 1]);
         },
         false},
        {"infinite translation",
         [](std::vector<unsigned char>& b, const CatiaAssemblyLayout& l) {
             // Value 10 is the second of the three translation values, so this case passes through
             // the translation and not through the direction rows.
             writer_encode_ieee(std::numeric_limits<double>::infinity(), &b[l.values[0] + 2 + 9 * 10 + 1]);
         },
         false},
        {"zero first row",
         [](std::vector<unsigned char>& b, const CatiaAssemblyLayout& l) {
             // Values 0 to 2 form the first row. Its length gives the scale, and with length zero
             // there is nothing to divide the rows by.
             for (int i = 0; i < 3; ++i) writer_encode_ieee(0.0, &b[l.values[0] + 2 + 9 * i + 1]);
         },
         false},
        {"instance name past the end", [](std::vector<unsigned char>& b, const CatiaAssemblyLayout& l) { put16(b, l.instance_length[0], 0xFFFF); }, false},
        {"location past the end", [](std::vector<unsigned char>& b, const CatiaAssemblyLayout& l) { put16(b, l.location_length[0], 0xFFF0); }, false},
        {"directory offset past the end",
         [](std::vector<unsigned char>& b, const CatiaAssemblyLayout& l) {
             // Entries are 16 bytes long with the offset at byte 4. Each entry up to the end of
             // the file is changed, so SECOND is lost as well.
             for (size_t at = l.directory; at + 16 <= b.size(); at += 16) writer_store_be32(&b[at + 4], 0x7FFFFFF0);
         },
         false},
    };
    for (const Damage& d : cases) {
        CatiaAssemblyLayout layout;
        // Written anew for each case, so the damage of one does not carry over into the next.
        std::vector<unsigned char> bytes = write_catia_assembly(top, &layout);
        d.apply(bytes, layout);
        const std::string path = save_model_bytes(bytes, "bad");
        const bool nothing_left = std::string(d.what) == "directory offset past the end";
        // One bad entry out of two still gives 0. Only when no entry can be reached does the read
        // return -1.
        EXPECT_EQ(read(path), nothing_left ? -1 : 0) << d.what;
        bool first = false, second = false;
        for (int32_t id : live_of_type(GCO_DITTO)) {
            first = first || tag(id) == "FIRST";
            second = second || tag(id) == "SECOND";
        }
        EXPECT_EQ(first, d.first_kept) << d.what;
        EXPECT_EQ(second, std::string(d.what) != "directory offset past the end") << d.what << log_text_;
        EXPECT_NE(log_text_.find("Error"), std::string::npos) << d.what;
    }
}

TEST_F(AssemblyReadTest, TruncatedOrCorruptFilesNeverReadPastTheirBytes) {
    CatiaAssemblyFile top;
    top.occurrences = {occurrence("FIRST", "P1", save_model(points_model(1, 0.0)))};
    CatiaAssemblyLayout layout;
    const std::vector<unsigned char> whole = write_catia_assembly(top, &layout);
    for (size_t size = 60; size < whole.size(); size += 7) {
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        // Cleared before each read, because a 1 left by an earlier failure would make a later -1
        // look properly reported.
        read_status = 0;
        const int r = read(save_model_bytes(cut, "cut"));
        // A cut file may still give what could be read, or fail. A failure has to come with both
        // signs, -1 and read_status 1.
        EXPECT_TRUE(r == 0 || (r == -1 && read_status == 1)) << size;
    }
    // The entity area length past the end of the file.
    std::vector<unsigned char> bytes = whole;
    writer_store_be32(&bytes[layout.e_offset], 0x7FFFFFFF);
    EXPECT_EQ(read(save_model_bytes(bytes, "e")), -1);
    EXPECT_NE(log_text_.find("does not fit in the file"), std::string::npos);
    // The length is refused before any entity is made, so the block is still empty.
    EXPECT_EQ(block_.num_ents, 0);
    // Every byte of the stream flipped in turn.
    for (size_t at = layout.base + 61; at < layout.directory; at += 3) {
        // Restored first, so that a single byte differs from the good file each time. The loop
        // takes every third byte up to the directory.
        bytes = whole;
        bytes[at] ^= 0xFF;
        // The status is not checked, since some flips do no harm and others ruin the file. What
        // counts is that each read returns.
        read(save_model_bytes(bytes, "flip"));
    }
}

TEST_F(AssemblyReadTest, OnlyTheSearchPathWithoutDirectoriesFindsNoModel) {
    CatiaAssemblyFile top;
    top.occurrences = {occurrence("A", "P1", save_model(points_model(1, 0.0)))};
    const std::string path = save_assembly(top);
    // The full path stored in the occurrence would lead straight to the model. This option keeps
    // the read from using it.
    run_options.only_use_search_path = 1;
    // The three variables are removed because the environment the tests run in may define them and
    // so supply a directory.
    unsetenv("KW_CATIA_SEARCH_PATH");
    unsetenv("KW_SEARCH_PATH");
    unsetenv("PDN_PATH");
    ASSERT_EQ(read(path), 0);
    EXPECT_TRUE(live_of_type(GCO_POINT).empty());
    EXPECT_NE(log_text_.find("Error: Failed to locate catia model"), std::string::npos);
    // With the model's directory on the search path it is found by its last part.
    const std::string dir = std::string(KW_TEST_OUTPUT_DIR);
    // Two directories separated by a semicolon. The first does not exist and must be passed over
    // for the second to be tried.
    setenv("KW_CATIA_SEARCH_PATH", (std::string("/nonexistent;") + dir).c_str(), 1);
    ASSERT_EQ(read(path), 0);
    // The environment belongs to the whole process, so the value would otherwise reach the tests
    // that follow.
    unsetenv("KW_CATIA_SEARCH_PATH");
    EXPECT_EQ(live_of_type(GCO_POINT).size(), 1u);
}

TEST_F(AssemblyReadTest, AComponentSelectionReadsThatComponentAlonePlaced) {
    const std::string m1 = save_model(points_model(2, 0.0)), m2 = save_model(points_model(3, 10.0));
    CatiaAssemblyFile sub;
    sub.code = "SUB";
    sub.occurrences = {occurrence("S.1", "P2", m2, "", 5.0), occurrence("S.2", "P1", m1)};
    CatiaAssemblyFile top;
    top.occurrences = {occurrence("A", "P1", m1), occurrence("B", "SUB", save_assembly(sub), "SUB", 100.0),
                       occurrence("C", "P1", m1)};
    char name[] = "P2";
    run_options.component = 1;
    run_options.component_name = name;
    const int64_t opens = leaf_model_open_count();
    ASSERT_EQ(read(save_assembly(top)), 0);
    // The option points into the local array above, which ends with this test, so the pointer is
    // cleared first.
    run_options.component_name = nullptr;
    // Only the model of P2 is opened. M1 is placed three times in these files but is not part of
    // the selection.
    EXPECT_EQ(leaf_model_open_count(), opens + 1) << log_text_;
    EXPECT_TRUE(live_of_type(GCO_DETAIL).empty());
    EXPECT_TRUE(live_of_type(GCO_DITTO).empty());
    std::vector<double> xs;
    // The model's x values 10, 11 and 12 gain the 5 of S.1 and give 15, 16 and 17. The 100 by
    // which B places the sub-assembly is not added.
    for (int32_t id : live_of_type(GCO_POINT)) xs.push_back(static_cast<const gco_point*>(block_.gco_data[id].entity)->x);
    std::sort(xs.begin(), xs.end());
    // Placed by its own occurrence inside the sub-assembly.
    EXPECT_EQ(xs, (std::vector<double>{15, 16, 17}));
}

TEST_F(AssemblyReadTest, ManyOccurrencesOpenEachModelOnce) {
    std::vector<std::string> models;
    for (int i = 0; i < 50; ++i) models.push_back(save_model(points_model(2, i), "many"));
    CatiaAssemblyFile top;
    for (int i = 0; i < 1000; ++i) {
        // Product name and model use the same index, so each of the 50 products has one model and
        // 20 occurrences. Occurrence 57, for example, is P7 with model 7, shifted by 57.
        top.occurrences.push_back(occurrence("I" + std::to_string(i), "P" + std::to_string(i % 50), models[i % 50], "", i));
    }
    run_options.readents = 0;
    const int64_t opens = leaf_model_open_count();
    ASSERT_EQ(read(save_assembly(top)), 0);
    // One open per model and not one per occurrence, which would be 1000. The dittos below still
    // number 1000, since each placement is kept.
    EXPECT_EQ(leaf_model_open_count(), opens + 50);
    EXPECT_EQ(live_of_type(GCO_DETAIL).size(), 50u);
    EXPECT_EQ(live_of_type(GCO_DITTO).size(), 1000u);
}

}  // namespace
