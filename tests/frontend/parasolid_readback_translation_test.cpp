// A detail that names a Parasolid transmit file, from a CATIA V4 model
// written in code through the program's reader and JT export driver, the
// JT file read back through the in-tree reader.
//
// No CATIA V4 record carries the reference (attribute 21002 is the part
// name of data that came from another system), so the detail is given it
// between the read and the export. The kernel layer reads no transmit
// form: a missing file and an existing one each log their messages and the
// detail's own entities (three points) are written; with the kernel layer's
// test hook handing out a sphere made in the session, the part gets that
// body and none of the detail's points.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/read/read_test_support.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "jt/export_driver.h"
#include "jt/export_helpers.h"
#include "jt/product_structure.h"
#include "parasolid/ps_attributes.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/test_dirs.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ParasolidReadbackTranslation : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), 0);
        ps_attribute_defs() = PsAttributeDefs{};
        JtkEntityFactory::init(0, 0, nullptr);
        DetailNodeCache::instance().clear();
        dir_ = fresh_test_dir("xt_readback_run_");
        saved_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);

        // A leaf detail of three points, placed once.
        CatiaWriterModel m;
        const int leaf = catia_add_workspace(m, catia_points(3, 20.0), "POINTS");
        m.entities.push_back(catia_space_ditto(leaf, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
        ASSERT_EQ(read_model(m), 0) << log_text_;
        for (int i = 0; i < block_.num_ents; ++i)
            if (slot_entity_type(block_.gco_data, i) == GCO_DETAIL) detail_ = i;
        ASSERT_GE(detail_, 0);
    }
    void TearDown() override {
        std::filesystem::current_path(saved_dir_);
        DetailNodeCache::instance().clear();
        JtkEntityFactory::fini();
        pk_layer_reset();
        ps_attribute_defs() = PsAttributeDefs{};
        std::filesystem::remove_all(dir_);
        ReadTest::TearDown();
    }

    void name_file(const char* text) {
        ASSERT_EQ(add_text_attribute_k_u(block_.gco_data, detail_, ATTR_KEY_ALTMPARTNAME, "ALTMPARTNAME", text,
                                         ATTR_KNOWN),
                  0);
    }
    // The block through the export driver into dir/out.jt, read back; the
    // progress of the export in log_.
    void export_block(jtread::File& file) {
        run_options.errors = 1;
        run_options.info = 1;
        run_options.screenprint = 0;
        write_status = 0;
        JtkConfig* config = nullptr;
        JtkCADExporter* exporter = nullptr;
        ASSERT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), 0);
        ASSERT_NE(exporter, nullptr);
        int32_t status = 0;
        {
            LogCapture capture;
            put_gco_block_dmtk(&block_, (dir_ + "/out.jt").c_str(), config, exporter, &status, 0);
            log_ = capture.text();
        }
        exporter->unref();
        ASSERT_FALSE(recorded_output_path.empty()) << log_;
        ASSERT_EQ(jtread::readFile(recorded_output_path, file), "") << recorded_output_path;
    }
    static int elements_of(const jtread::File& file, jtread::Kind kind) {
        int n = 0;
        for (const auto& e : file.elements) n += e.kind == kind;
        return n;
    }

    int detail_ = -1;
    std::string dir_;
    std::filesystem::path saved_dir_;
    std::string log_;
};

// A file that is not there: reported, and the detail's points are written.
TEST_F(ParasolidReadbackTranslation, MissingFileWritesTheDetailsOwnEntities) {
    name_file("missing.x_t");
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(export_block(file));
    EXPECT_THAT(log_, HasSubstr("Unable to locate referenced external file missing.x_t\n"));
    EXPECT_THAT(log_, Not(HasSubstr("Imported")));
    EXPECT_EQ(elements_of(file, jtread::Kind::PointShape), 1);
    EXPECT_EQ(elements_of(file, jtread::Kind::TriStripShape), 0);
    EXPECT_EQ(write_status, 0);
}

// A file that is there, which the kernel layer does not read: its two
// lines, and the detail's points are written.
TEST_F(ParasolidReadbackTranslation, UnsupportedFileWritesTheDetailsOwnEntities) {
    std::ofstream("part.x_t") << "**PART1;\n";
    name_file("part.x_t");
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(export_block(file));
    EXPECT_THAT(log_, HasSubstr("Error 9001 in read of Parasolid file part.x_t\n"
                                "Transmit files are not supported by this translator\n"));
    EXPECT_THAT(log_, Not(HasSubstr("Imported")));
    EXPECT_EQ(elements_of(file, jtread::Kind::PointShape), 1);
    EXPECT_EQ(elements_of(file, jtread::Kind::TriStripShape), 0);
    EXPECT_EQ(write_status, 0);
}

// With the hook, the part gets the body the file stands for, tessellated
// into a shape, and none of the detail's own points.
TEST_F(ParasolidReadbackTranslation, BodyReadPutsItOnThePartInsteadOfTheEntities) {
    std::ofstream("part.x_t") << "**PART1;\n";
    name_file("part.x_t");
    const double centre[3] = {0, 0, 0}, radius = 0.01;
    int body = 0, ifail = 0;
    CRSPSO(centre, &radius, &body, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(pk_layer_set_transmit_part(body), 0);
    jtread::File file;
    ASSERT_NO_FATAL_FAILURE(export_block(file));
    EXPECT_THAT(log_, HasSubstr("Imported BODY from Parasolid File part.x_t.x_t\n"));
    EXPECT_EQ(elements_of(file, jtread::Kind::PointShape), 0);
    EXPECT_GE(elements_of(file, jtread::Kind::TriStripShape), 1);
    EXPECT_EQ(write_status, 0);
}

}  // namespace
