// Feature control frames and welds through the export driver: a block built
// in code holding one frame or one weld goes through put_gco_block_dmtk with
// PMI interface level 2, and the JT file written is read back with the test
// reader: the entity's kind, its semantic properties and its summary text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "jt/export_driver.h"
#include "jt/pmi_semantic_test_support.h"
#include "support/jt_reader.h"

namespace {

// A block with a single annotation is exported to real JT files in the test's directory, and the
// checks run on what the reader finds there, not on toolkit objects in memory. export_block does
// the whole round trip: it creates the exporter, runs the driver, releases the exporter, then
// gathers the generic PMI entities of the files. The annotation has to be in b, and the interface
// level set, before it is called. driver_properties then picks the values of one key from an
// entity.
class PmiExportDriverTest : public PmiSemanticTest {
protected:
    void SetUp() override {
        PmiSemanticTest::SetUp();
        run_options.pmi_if_level = 2;
    }
    // The block through the export driver; every generic PMI entity of the
    // JT files written in this test's directory.
    std::vector<jtread::PmiGenericEntity> export_block() {
        std::vector<jtread::PmiGenericEntity> out;
        JtkConfig* config = nullptr;
        JtkCADExporter* exporter = nullptr;
        EXPECT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), 0);
        // EXPECT_EQ does not end the function, and the ASSERT forms cannot be used where a value
        // is returned, so a missing exporter is caught by hand before it is dereferenced.
        if (!exporter) return out;
        int32_t status = 0;
        put_gco_block_dmtk(&b.block, path("pmi.jt").c_str(), config, exporter, &status, 0);
        exporter->unref();
        // Without this check, an export that recorded no output would only show up later as an
        // empty list.
        EXPECT_FALSE(recorded_output_path.empty());
        // Subdirectories are walked too. The order of the walk is unspecified, so the tests expect
        // exactly one entity instead of relying on positions.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            if (entry.path().extension() != ".jt") continue;
            jtread::File file;
            const std::string problem = jtread::readFile(entry.path().string(), file);
            // The reader reports success as an empty text; otherwise the text names the problem
            // and appears in the failure message.
            EXPECT_EQ(problem, "") << entry.path();
            for (const auto& manager : file.pmi)
                out.insert(out.end(), manager.second.generic.begin(), manager.second.generic.end());
        }
        return out;
    }
    // A key may occur several times in one entity, as the datum labels do, so all values are
    // returned in file order. An absent key gives an empty list.
    static std::vector<std::string> driver_properties(const jtread::PmiGenericEntity& e, const std::string& key) {
        std::vector<std::string> out;
        for (const jtread::PmiProperty& p : e.properties)
            if (p.key == key) out.push_back(p.value);
        return out;
    }
};

TEST_F(PmiExportDriverTest, AFeatureControlFrameReachesTheFileWithItsCompartment) {
    dimension2* d = bare(10);
    // One text line per cell of the frame: the characteristic, the tolerance, then three datums.
    // The lone code 160 is read back as characteristic 3, and the second line as "0,0.1", with the
    // codes around the digits gone. The three letters give three datum label properties.
    add_text_line(d, 0, 1, {160});
    add_text_line(d, 0, 1, {131, '0', '.', '1', 167});
    add_text_line(d, 0, 1, ascii("A"));
    add_text_line(d, 0, 1, ascii("B"));
    add_text_line(d, 0, 1, ascii("C"));
    add(d);
    const std::vector<jtread::PmiGenericEntity> generic = export_block();
    ASSERT_EQ(generic.size(), 1u) << written();
    const jtread::PmiGenericEntity& e = generic[0];
    EXPECT_EQ(e.type, 0x0081);
    EXPECT_EQ(driver_properties(e, "Characteristic"), std::vector<std::string>{"3"});
    EXPECT_EQ(driver_properties(e, "ToleranceCompartmentValue"), std::vector<std::string>{"0,0.1"});
    EXPECT_EQ(driver_properties(e, "ToleranceCompartmentDatumLabel").size(), 3u);
    const std::vector<std::string> summary = driver_properties(e, "CAD_PMI_STRING");
    ASSERT_EQ(summary.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(summary[0].rfind("FCF", 0), 0u) << summary[0];
    EXPECT_NE(written().find("PMI FCF entity validity 1\n"), std::string::npos);
}

TEST_F(PmiExportDriverTest, ASpotWeldReachesTheFileWithItsStrokesAndSummary) {
    dimension2* d = create_dimension2(-1);
    d->dim_type = 15;
    d->picture_number = 110;
    d->value_factor = 1.0;
    // The three arrays below must each hold nvals doubles. calloc zeroes them, so only the
    // component that is 1 in each direction has to be set.
    d->nvals = 3;
    d->value = static_cast<double*>(std::calloc(3, sizeof(double)));
    d->lower_tol_value = static_cast<double*>(std::calloc(3, sizeof(double)));
    d->upper_tol_value = static_cast<double*>(std::calloc(3, sizeof(double)));
    d->lower_tol_value[2] = 1.0;   // normal along z
    d->upper_tol_value[0] = 1.0;   // approach along x
    const int32_t id = add(d);
    tag(id, "AB");
    const std::vector<jtread::PmiGenericEntity> generic = export_block();
    ASSERT_EQ(generic.size(), 1u) << written();
    const jtread::PmiGenericEntity& e = generic[0];
    EXPECT_EQ(e.type, 0x0004);
    EXPECT_EQ(driver_properties(e, "Name"), std::vector<std::string>{"AB"});
    EXPECT_EQ(driver_properties(e, "PMI_PROP_APPROACH_DIR"), std::vector<std::string>{"1.000000 0.000000 0.000000"});
    EXPECT_EQ(driver_properties(e, "CAD_PMI_STRING"), std::vector<std::string>{"WLD"});
    // The test adds no lines to the weld, so these polylines are drawn by the exporter itself.
    EXPECT_GT(e.data.polylines.count(), 10u);
}

}  // namespace
