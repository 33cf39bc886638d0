// Sessions read whole through get_catses_gco: the models they list are read
// from disk once each into details, their placements become dittos (or, with
// the structure exploded, moved copies), a model that cannot be found is
// reported while the rest is read, and a file that is no session leaves the
// block empty.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/read/assembly_reader.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "support/catia_session_writer.h"

namespace {

// Checks the block that get_catses_gco builds, using real model files in two scratch directories
// and a session written beside them. A test first calls two_models, which writes the model files
// and sets the search path, and then passes the session's bytes to read_session_bytes, which fills
// block_ and log_text_. That order matters because the reader opens the models while it reads the
// session. The small lookup helpers then pick slots, texts and points out of block_. The two
// models differ in point count and start x, so a point's x tells which model it came from.
CatiaWriterModel session_points_model(int n, double x0) {
    CatiaWriterModel m;
    for (int i = 0; i < n; ++i) m.entities.push_back(catia_point(x0 + i, 1, 2));
    return m;
}

class SessionBuildTest : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        const std::string base = model_test_path("dirs");
        dir_a_ = base + "_a";
        dir_b_ = base + "_b";
        mkdir(dir_a_.c_str(), 0755);
        mkdir(dir_b_.c_str(), 0755);
        // A search path inherited from the caller's environment could lead the nickname lookup to
        // some other PIN file, so each test starts without one.
        unsetenv("KW_CATIA_SEARCH_PATH");
    }
    void TearDown() override {
        unsetenv("KW_CATIA_SEARCH_PATH");
        // These options are shared by the whole process, and later tests would inherit them.
        // component_name must go back to null because a test points it at its own local string,
        // which is gone by now.
        run_options.offditto = 1;
        run_options.component = 0;
        run_options.component_name = nullptr;
        ReadTest::TearDown();
    }

    // BRACKET (5 points from x = 0) in directory a, placed twice; PIN (2
    // points from x = 100) named by nickname and found in directory b
    // through the search path, placed once.
    CatiaSession two_models(bool with_pin_file = true) {
        EXPECT_TRUE(save_catia_file(dir_a_ + "/BRACKET.model", write_catia_model(session_points_model(5, 0))));
        if (with_pin_file) {
            EXPECT_TRUE(save_catia_file(dir_b_ + "/PIN.model", write_catia_model(session_points_model(2, 100))));
        }
        // The path is set even when PIN.model was not written, so the missing-model test still
        // searches directory b and finds nothing there.
        setenv("KW_CATIA_SEARCH_PATH", dir_b_.c_str(), 1);
        CatiaSession s;
        CatiaSessionEntry a;
        a.entry_name = "BRACKET ENTRY";
        a.model_name = "BRACKET";
        a.directory = dir_a_;
        CatiaSessionPlacement p;
        p.instance_name = "BRACKET.1";
        p.values = kMoved;
        a.placements.push_back(p);
        p.instance_name = "BRACKET.2";
        p.values = kTurned;
        a.placements.push_back(p);
        CatiaSessionEntry b;
        b.entry_name = "PIN ENTRY";
        b.model_name = "PIN";
        b.nickname = true;
        // By nickname, with no directory given: the search path is then the only way to the file.
        p.instance_name = "PIN.1";
        // Only the name of p was changed, so PIN.1 still carries kTurned from BRACKET.2. The
        // expected values in the tests below rely on this.
        b.placements.push_back(p);
        s.entries = {a, b};
        return s;
    }

    // Saves the bytes as a file and reads it into a fresh block, so entities of an earlier read
    // cannot be counted again. The log is copied out because the capture ends with this call. The
    // result is that of get_catses_gco.
    int read_session_bytes(const std::vector<unsigned char>& bytes) {
        const std::string path = save_model_bytes(bytes, "session");
        free_gco_block(&block_);
        block_ = gco_block{nullptr, 0, 0, 1};
        LogCapture log;
        const int r = get_catses_gco(path.c_str(), &block_);
        log_text_ = log.text();
        return r;
    }

    // Lists slots in ascending order, passing over those with a negative he_id or no header. The
    // tests use the order: details[0] is the model of the session's first entry.
    std::vector<int> slots_of_type(int type) const {
        std::vector<int> ids;
        for (int i = 0; i < block_.num_ents; ++i) {
            const entity_header* h = block_.gco_data[i].header;
            if (block_.gco_data[i].he_id >= 0 && h && h->entity_type == type) ids.push_back(i);
        }
        return ids;
    }
    std::string text(int id, int key) {
        char* t = copy_text_attribute_by_key(block_.gco_data, id, key);
        std::string out = t ? t : "<none>";
        std::free(t);
        return out;
    }
    // The cast is unchecked, so pass only slots whose entity type is GCO_POINT.
    const gco_point* point_at(int id) const { return static_cast<const gco_point*>(block_.gco_data[id].entity); }

    std::string dir_a_, dir_b_;
};

TEST_F(SessionBuildTest, TwoModelsOnePlacedTwiceGiveTwoDetailsAndThreeDittos) {
    // The counter runs on across tests, so only the difference counts. BRACKET is placed twice but
    // adds one open: 2 in all for three placements.
    const int64_t opens = leaf_model_open_count();
    ASSERT_EQ(read_session_bytes(write_catia_session(two_models())), 0);
    EXPECT_EQ(leaf_model_open_count(), opens + 2) << "each model is read once";
    const std::vector<int> details = slots_of_type(GCO_DETAIL);
    const std::vector<int> dittos = slots_of_type(GCO_DITTO);
    ASSERT_EQ(details.size(), 2u) << log_text_;
    ASSERT_EQ(dittos.size(), 3u) << log_text_;

    const char* names[2] = {"BRACKET", "PIN"};
    const std::string paths[2] = {dir_a_ + "/BRACKET.model", dir_b_ + "/PIN.model"};
    const int point_counts[2] = {5, 2};
    for (int k = 0; k < 2; ++k) {
        const int d = details[static_cast<size_t>(k)];
        EXPECT_EQ(block_.gco_data[d].header->usage, 'g');
        EXPECT_EQ(text(d, 1001), names[k]);
        EXPECT_EQ(text(d, 21101), paths[k]);
        EXPECT_EQ(text(d, 21001), names[k]);
        // The attribute holds the file's modification time as decimal seconds, so the expected
        // text is taken from the file itself.
        struct stat st {};
        ASSERT_EQ(stat(paths[k].c_str(), &st), 0);
        EXPECT_EQ(text(d, ATTR_KEY_MTIME), std::to_string(static_cast<long long>(st.st_mtime)));
        const auto* det = static_cast<const detail*>(block_.gco_data[d].entity);
        int points = 0;
        for (int i = 0; i < det->num_ents; ++i) {
            const gco_data& m = block_.gco_data[det->members[i]];
            EXPECT_EQ(m.header->usage, 'g');
            if (m.header->entity_type == GCO_POINT) {
                // Members stay in the coordinates of their own model: BRACKET gives x = 0 to 4 and
                // PIN gives 100 and 101. The placement is held by the dittos alone.
                EXPECT_DOUBLE_EQ(point_at(det->members[i])->x, (k == 0 ? 0.0 : 100.0) + points) << "not moved";
                ++points;
            }
        }
        EXPECT_EQ(points, point_counts[k]);
    }
    // The detail's he_id is one more than the entity count before its model was read.
    EXPECT_EQ(block_.gco_data[details[0]].he_id, 1);

    const char* instances[3] = {"BRACKET.1", "BRACKET.2", "PIN.1"};
    const int owners[3] = {details[0], details[0], details[1]};
    const std::array<double, 12>* values[3] = {&kMoved, &kTurned, &kTurned};
    // The scale is split off the matrix but not off the translation. For kMoved the diagonal 2, 2,
    // 2 becomes scale 2 with a diagonal of 1, while the shift stays 10, 20, 30.
    const double scales[3] = {2, 1, 1};
    for (int k = 0; k < 3; ++k) {
        const int id = dittos[static_cast<size_t>(k)];
        EXPECT_EQ(block_.gco_data[id].header->usage, 'n');
        EXPECT_EQ(text(id, 1001), instances[k]);
        const auto* dt = static_cast<const ditto*>(block_.gco_data[id].entity);
        EXPECT_EQ(dt->detail_id, owners[k]);
        EXPECT_DOUBLE_EQ(dt->scale, scales[k]);
        for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(dt->transform[i], (*values[k])[static_cast<size_t>(i)] / scales[k]);
        for (int i = 9; i < 12; ++i) EXPECT_DOUBLE_EQ(dt->transform[i], (*values[k])[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(count("Add detail"), 2) << log_text_;
    EXPECT_EQ(count("Add ditto"), 3) << log_text_;
    EXPECT_EQ(read_status, 0) << log_text_;
}

TEST_F(SessionBuildTest, WithoutStructureTheDetailsAreExploded) {
    run_options.offditto = 0;
    ASSERT_EQ(read_session_bytes(write_catia_session(two_models())), 0);
    EXPECT_EQ(run_options.offditto, 0) << "the setting is restored";
    EXPECT_TRUE(slots_of_type(GCO_DETAIL).empty()) << log_text_;
    EXPECT_TRUE(slots_of_type(GCO_DITTO).empty());
    std::vector<std::array<double, 3>> got;
    for (int id : slots_of_type(GCO_POINT)) got.push_back({point_at(id)->x, point_at(id)->y, point_at(id)->z});
    // Five BRACKET points placed twice and two PIN points placed once: 5 * 2 + 2 = 12.
    ASSERT_EQ(got.size(), 12u) << log_text_;
    // Every placed point p M + t of the three placements is there.
    auto place = [](const std::array<double, 12>& v, double x, double y, double z) {
        // The point is a row vector. (1, 1, 2) goes to (12, 22, 34) under kMoved and to (4, 1, 2)
        // under kTurned.
        return std::array<double, 3>{x * v[0] + y * v[3] + z * v[6] + v[9], x * v[1] + y * v[4] + z * v[7] + v[10],
                                     x * v[2] + y * v[5] + z * v[8] + v[11]};
    };
    std::vector<std::array<double, 3>> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(place(kMoved, i, 1, 2));
    for (int i = 0; i < 5; ++i) expected.push_back(place(kTurned, i, 1, 2));
    for (int i = 0; i < 2; ++i) expected.push_back(place(kTurned, 100 + i, 1, 2));
    // The order of the copies is left open. The 12 expected points all differ, so finding each of
    // them among exactly 12 also rules out extra or doubled copies.
    for (const auto& e : expected) {
        bool found = false;
        for (const auto& g : got) found = found || (std::abs(g[0] - e[0]) < 1e-9 && std::abs(g[1] - e[1]) < 1e-9 &&
                                                    std::abs(g[2] - e[2]) < 1e-9);
        EXPECT_TRUE(found) << e[0] << " " << e[1] << " " << e[2];
    }
}

TEST_F(SessionBuildTest, AMissingModelIsReportedAndTheRestIsRead) {
    // A missing model does not fail the call: the result is still 0, and the failure shows in
    // read_status and the log.
    ASSERT_EQ(read_session_bytes(write_catia_session(two_models(false))), 0);
    EXPECT_EQ(count("Error: Failed to locate catia model"), 1) << log_text_;
    EXPECT_NE(read_status, 0);
    const std::vector<int> details = slots_of_type(GCO_DETAIL);
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(text(details[0], 1001), "BRACKET");
    const auto* bracket = static_cast<const detail*>(block_.gco_data[details[0]].entity);
    int points = 0;
    for (int i = 0; i < bracket->num_ents; ++i) {
        if (block_.gco_data[bracket->members[i]].header->entity_type == GCO_POINT) ++points;
    }
    EXPECT_EQ(points, 5);
    EXPECT_EQ(slots_of_type(GCO_POINT).size(), 5u);
    // The model that is missing keeps its place in the structure, empty.
    for (int d : details) {
        if (text(d, 1001) == "PIN") {
            EXPECT_EQ(static_cast<const detail*>(block_.gco_data[d].entity)->num_ents, 0);
            // Key 21101 holds the path of the file that was read, so a model without a file has
            // none.
            EXPECT_EQ(text(d, 21101), "<none>");
        }
    }
}

TEST_F(SessionBuildTest, TheSelectedComponentIsReadAlone) {
    CatiaSession s = two_models();
    // component_name is a plain char pointer into this string, which therefore has to outlive the
    // read. The name matches the model name, not the entry name "PIN ENTRY" or the instance name
    // "PIN.1".
    std::string name = "PIN";
    run_options.component = 1;
    run_options.component_name = &name[0];
    ASSERT_EQ(read_session_bytes(write_catia_session(s)), 0);
    EXPECT_TRUE(slots_of_type(GCO_DETAIL).empty()) << log_text_;
    EXPECT_TRUE(slots_of_type(GCO_DITTO).empty());
    const std::vector<int> points = slots_of_type(GCO_POINT);
    ASSERT_EQ(points.size(), 2u) << log_text_;
    // The component comes in its own coordinates. Under its placement kTurned the point (100, 1,
    // 2) would have x = -1 + 5 = 4.
    EXPECT_DOUBLE_EQ(point_at(points[0])->x, 100.0);
}

TEST_F(SessionBuildTest, AModelFileLeavesTheBlockEmpty) {
    // A file of another kind counts as nothing to read rather than as a failure, hence result 0
    // and no error.
    ASSERT_EQ(read_session_bytes(write_catia_model(session_points_model(3, 0))), 0);
    EXPECT_EQ(block_.num_ents, 0);
    EXPECT_EQ(count("Error"), 0) << log_text_;
    EXPECT_EQ(read_status, 0);
}

TEST_F(SessionBuildTest, ASessionThatCannotBeOpenedIsAFailedRead) {
    // read_session_bytes would create the file first, so the block is reset and the reader called
    // directly here.
    free_gco_block(&block_);
    block_ = gco_block{nullptr, 0, 0, 1};
    LogCapture log;
    EXPECT_EQ(get_catses_gco("/nonexistent/dir/none.session", &block_), -1);
    EXPECT_EQ(block_.num_ents, 0);
    EXPECT_EQ(read_status, 1);
    EXPECT_NE(log.text().find("Error failed to open CATIA session"), std::string::npos);
}

}  // namespace
