// Output naming and units: the output JT path, the JT units codes, the
// rescaling of the block to the output unit, and the root named through
// External Detail Naming.
#include "jt/output_naming.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "jt/external_detail_naming.h"
#include "jt/name_sanitizer.h"
#include "jt_output_test_support.h"
#include "support/own_process.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Checks how an output name becomes a JT path, how a unit size becomes a units code and a rescaled
// block, and how the root is renamed from a mapping file. The functions take their input from and
// leave their results in process-wide variables such as run_options, output_jt_path and
// output_units_code, so each test sets what it depends on before the call. For units,
// set_output_units_code runs first and apply_output_units then changes the coordinates. The
// mapping tests run in child processes, so what they load does not reach the other tests.
class OutputNamingTest : public JtOutputTest {};

TEST_F(OutputNamingTest, UnitsCodes) {
    // A unit is the length in millimetres and is matched with a small tolerance: 25.49 is 0.09
    // away from 25.4 and still counts as inches, while 25.5 is 0.1 away and is unknown. An unknown
    // unit gives code 0 and a name, not a null pointer.
    const struct { double unit; int code; const char* name; } cases[] = {
        {1.0, 2, "MILLIMETERS"}, {25.4, 7, "INCHES"}, {10.0, 3, "CENTIMETERS"}, {1000.0, 5, "METERS"},
        {304.8, 8, "FEET"},      {914.4, 9, "YARDS"}, {12.0, 0, "UNKNOWN"},     {25.49, 7, "INCHES"},
        {25.5, 0, "UNKNOWN"},    {1000.05, 5, "METERS"},
    };
    for (const auto& c : cases) {
        // Cleared for every row, so a name left over from the row before cannot pass the check.
        const char* name = nullptr;
        EXPECT_EQ(jt_units_code(c.unit, &name), c.code) << c.unit;
        EXPECT_STREQ(name, c.name) << c.unit;
    }
    // The name is optional: a caller that wants the code alone passes null.
    EXPECT_EQ(jt_units_code(25.4, nullptr), 7);
}

TEST_F(OutputNamingTest, OutputJtPath) {
    // An extension other than jt is kept and ".jt" added after it, while "JT" in any case seen
    // here ends as lower-case ".jt". A name without a directory gets "./", and one with a
    // directory keeps it.
    const struct { const char* output; const char* path; } cases[] = {
        {"model.xyz", "./model.xyz.jt"},
        {"model.JT", "./model.jt"},
        {"model", "./model.jt"},
        {"/out/model.jt", "/out/model.jt"},
        {"out/model.jt", "out/model.jt"},
    };
    for (const auto& c : cases) {
        setup_output_naming(nullptr, nullptr, c.output);
        EXPECT_EQ(output_jt_path, c.path) << c.output;
    }
    // Allocated with strdup because it is released with free below. The pointer is process-wide,
    // so it must be set back to null after the free or later path building would read released
    // memory.
    config_output_directory = strdup("/common");
    setup_output_naming(nullptr, nullptr, "model.xyz");
    std::free(config_output_directory);
    config_output_directory = nullptr;
    EXPECT_EQ(output_jt_path, "/common/model.xyz.jt");
    EXPECT_NE(written().find("Using CommonDir path [/common]\n"), std::string::npos);
}

TEST_F(OutputNamingTest, ExporterSettingsAndSanitisedName) {
    JtkConfig* config = JtkEntityFactory::createConfig();
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->selectOption(45);   // sanitising on
    run_options.verbose = 1;
    run_options.struct_read = 1;
    setup_output_naming(config, exporter, "/out/a:b.model");
    EXPECT_EQ(jt_name_sanitize, 1);
    EXPECT_EQ(jt_update_changed_parts, 0);
    // The colon is replaced by an underscore in the file name, the directory stays as it was, and
    // ".jt" follows the kept ".model".
    EXPECT_EQ(output_jt_path, "/out/a_b.model.jt");
    // The test does not select this option itself, so finding it on shows that the setup did, as a
    // consequence of sanitising.
    EXPECT_EQ(exporter->isOptionSelected(JtkCUSTOM), 1);
    EXPECT_NE(written().find("Setting JtkCUSTOM mode, required to write sanitized JT names\n"), std::string::npos);
    EXPECT_NE(written().find("Name Sanitize       : ON\n"), std::string::npos);
    EXPECT_NE(written().find("Update Change Parts : OFF\n"), std::string::npos);
    EXPECT_EQ(NameSanitizer::instance(0)->update_check_on, 0);
}

// Millimetres written as inches: every coordinate divided by 25.4, the units
// code of inches, and the scaling line under verbose.
TEST_F(OutputNamingTest, MillimetresToInches) {
    TestBlock block;
    block.add(GCO_DESIGN, create_design(-1));
    const int32_t point = block.add(GCO_POINT, create_point(100, 25.4, 50.8, -254.0));
    run_options.units = 1.0;
    run_options.output_units = 25.4;
    run_options.verbose = 1;
    // Saved before the call because apply_output_units divides the scale as well; the old value is
    // needed for the comparison.
    const double scale = run_options.scale;
    EXPECT_EQ(set_output_units_code(&block.block), 7);
    // Capture starts just before the scaling call, so the console text can be compared whole, with
    // its two leading spaces. The log is searched for the same line without them.
    testing::internal::CaptureStdout();
    EXPECT_EQ(apply_output_units(&block.block), 0);
    const std::string console = testing::internal::GetCapturedStdout();
    const gco_point* p = static_cast<gco_point*>(block.slots()[point].entity);
    EXPECT_DOUBLE_EQ(p->x, 1.0);
    EXPECT_DOUBLE_EQ(p->y, 2.0);
    EXPECT_DOUBLE_EQ(p->z, -10.0);
    EXPECT_EQ(output_units_code, 7);
    // The model unit becomes the output unit, so that it describes the coordinates as they now
    // are.
    EXPECT_DOUBLE_EQ(run_options.units, 25.4);
    EXPECT_DOUBLE_EQ(run_options.scale, scale / 25.4);
    EXPECT_EQ(console, "  Scaling Output data from MILLIMETERS to INCHES\n\n");
    EXPECT_NE(written().find("Scaling Output data from MILLIMETERS to INCHES\n\n"), std::string::npos);
}

TEST_F(OutputNamingTest, UnitsThatNeedNoScaling) {
    // An output of -99.0 means no unit was given. 1000.05 is close enough to 1000.0 to count as
    // the same unit, so x stays 3.0. Source 119 without a given unit is written in inches, so
    // there x becomes 3.0 / 25.4 although the model is in millimetres.
    const struct { const char* what; double units; double output; uint32_t source; int code; double x; } cases[] = {
        {"same unit", 1000.0, 1000.05, 1, 5, 3.0},
        {"not given", 1.0, -99.0, 1, 2, 3.0},
        {"not given, source 119", 1.0, -99.0, 119, 7, 3.0 / 25.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestBlock block;
        block.block.source_system = c.source;
        const int32_t point = block.add(GCO_POINT, create_point(100, 3.0, 0.0, 0.0));
        run_options.units = c.units;
        run_options.output_units = c.output;
        run_options.verbose = 0;
        EXPECT_EQ(set_output_units_code(&block.block), c.code);
        // Given again so that apply_output_units starts from the value in the table, whatever the
        // call above left in the option.
        run_options.output_units = c.output;
        EXPECT_EQ(apply_output_units(&block.block), 0);
        EXPECT_EQ(output_units_code, c.code);
        EXPECT_DOUBLE_EQ(static_cast<gco_point*>(block.slots()[point].entity)->x, c.x);
    }
}

// The External Detail Naming object is made once per process, from the first
// file given: each test that loads one runs in a child of its own.
TEST_F(OutputNamingTest, RootNamedThroughExternalDetailNaming) {
    // The file maps "part.model" to "Renamed Part", and the design is looked up by its MPARTNAME
    // text. A match renames the root and replaces the last component of the output path, so
    // /out/model.jt becomes /out/Renamed Part.jt, while the root's own file name has no directory.
    // The path must therefore be set before the call. The second block uses the same loaded
    // mappings and finds none for its name.
    KW_IN_OWN_PROCESS({
        run_options.ext_detail_naming = strdup(write_file(path("names.edn"), "part.model;Renamed Part\n").c_str());
        ASSERT_NE(ExternalDetailNaming::instance(run_options.ext_detail_naming), nullptr);
        TestBlock block;
        const int32_t design = block.add(GCO_DESIGN, create_design(-1));
        attach_text_attribute(block.slots(), design, 21001, "MPARTNAME", "part.model");
        output_jt_path = "/out/model.jt";
        run_options.struct_read = 1;
        JtkAssembly* root = JtkEntityFactory::createAssembly("model");
        rename_root_by_edn(&block.block, root);
        EXPECT_EQ(root->name().str(), "Renamed Part");
        EXPECT_EQ(output_jt_path, "/out/Renamed Part.jt");
        EXPECT_EQ(root->filename().str(), "Renamed Part.jt");

        // A design without a mapping changes nothing.
        TestBlock other;
        const int32_t unknown = other.add(GCO_DESIGN, create_design(-1));
        attach_text_attribute(other.slots(), unknown, 21001, "MPARTNAME", "other.model");
        JtkAssembly* kept = JtkEntityFactory::createAssembly("kept");
        rename_root_by_edn(&other.block, kept);
        EXPECT_EQ(kept->name().str(), "kept");
    });
}

TEST_F(OutputNamingTest, RootCannotBeRenamedWithoutMappings) {
    // The text "AB" holds no pair separated by a semicolon, so there are no mappings. The rename
    // then logs the error and leaves the name alone, and it gets that far even with a null block.
    KW_IN_OWN_PROCESS({
        run_options.ext_detail_naming = strdup(write_file(path("names.edn"), "AB").c_str());
        ExternalDetailNaming::instance(run_options.ext_detail_naming);
        JtkAssembly* root = JtkEntityFactory::createAssembly("model");
        rename_root_by_edn(nullptr, root);
        EXPECT_NE(written().find("External Detail Naming : ERROR : Unable to rename Part Node [model]\n"),
                  std::string::npos);
        EXPECT_EQ(root->name().str(), "model");
    });
}

}  // namespace
