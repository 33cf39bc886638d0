// The export call: the outcome the run records for the toolkit's answer and
// faults (through the JT layer's fault switch), part_root, the part-export
// callback, and the empty part of a run that read nothing.
#include "jt/jt_export.h"

#include <gtest/gtest.h>

#include <string>

#include "base/output_footer.h"
#include "jt/export_driver.h"
#include "jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_kernel_bodies.h"
#include "support/jt_reader.h"

namespace {

// Small part trees are run through the export call, the pre-export callback and the empty-part
// writer, and the outcome is read from write_status, the captured console, the log and the decoded
// JT file. Much of the input is global: run_options, write_status, the configured directory, the
// part table and the exporter's fault switch. Tests therefore set these before the call, and loops
// that expect failures clear write_status on each pass. Console capture has to start before the
// call and end before its text is checked. The log keeps growing during a test, so some checks cut
// out the part added by one call.
class JtExportCallTest : public JtOutputTest {
protected:
    void TearDown() override {
        // The fault switch is static in the exporter class and outlives the test, so it is turned
        // off here even when a test stops early at a failed assertion.
        JtkCADExporter::setExportFault(JtkCADExporter::JtkFAULT_EXPORT_NONE);
        JtOutputTest::TearDown();
    }
    // An assembly holding one part with a triangle.
    JtkAssembly* small_tree(const char* part_name = "p") {
        // The assembly's name becomes the file name when no other is given: the tests look for
        // root.jt in the output directory.
        JtkAssembly* root = JtkEntityFactory::createAssembly("root");
        JtkPart* part = JtkEntityFactory::createPart(part_name);
        JtkTriStripSet* strips = JtkEntityFactory::createTriStripSet(0, 0, 0);
        const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        // One strip of 3 vertices is 9 floats; the null and 0 pairs leave out the other arrays.
        strips->addPrimitive(vertices, 3, nullptr, 0, nullptr, 0, nullptr, 0);
        part->addShape(strips);
        root->addChild(part);
        return root;
    }
    JtkCADExporter* exporter_in(const std::string& directory) {
        JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
        exporter->setOutputPath(JtkString(directory));
        return exporter;
    }
    static std::string read_jt(const std::string& file) {
        jtread::File decoded;
        // An empty string means that the file was decoded, which is why callers compare with ""
        // and see the returned text when a check fails.
        return jtread::readFile(file, decoded);
    }
};

TEST_F(JtExportCallTest, OutcomeOfTheExport) {
    const struct {
        const char* what;
        int fault;             // JT layer's export fault switch
        int status;            // write status afterwards
        const char* console;   // line on standard error, or null; $ the output directory
        const char* logged;    // error line, or null
        int footer;            // footer status of the JT file
    } cases[] = {
        {"written", JtkCADExporter::JtkFAULT_EXPORT_NONE, 0, nullptr, nullptr, FOOTER_CREATED},
        {"export failed", JtkCADExporter::JtkFAULT_EXPORT_FAIL, -999, "Error : JT Exporter failed : export failed ($)\n",
         "JT Exporter failed : export failed ($)\n", FOOTER_INCOMPLETE},
        {"no tessellation", JtkCADExporter::JtkFAULT_EXPORT_TESSELLATION, -998,
         "Error : JT Exporter failed : export abandoned ($)\nERROR : JT Exporter failed to produce tessellation\n",
         "ERROR : JT Exporter failed to produce tessellation\n", FOOTER_INCOMPLETE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A status left by the previous case would otherwise be mistaken for the result of this
        // one.
        write_status = 0;
        // Each fault code has its own directory, so the root.jt written by the first case cannot
        // be found by the check that a failed export leaves none.
        const std::string out = path(std::to_string(c.fault));
        JtkCADExporter::setExportFault(c.fault);
        // The length of the log before the call marks where this case's own lines begin.
        const std::string before = written();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        export_jt_tree(exporter_in(out), nullptr, small_tree());
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string console = testing::internal::GetCapturedStdout();
        const std::string log = written().substr(before.size());
        // Puts the output directory, known only at run time, in place of the first $. Texts
        // without one, such as the logged tessellation line, pass through unchanged.
        auto with_out = [&](std::string text) {
            const size_t at = text.find('$');
            if (at != std::string::npos) text.replace(at, 1, out);
            return text;
        };
        EXPECT_EQ(write_status, c.status);
        EXPECT_EQ(jt_footer_status(write_status, 0, 0), c.footer);
        EXPECT_NE(console.find("Translation Complete...\n      Exporting Parts and Assembly to JT Files\n\n"),
                  std::string::npos);
        if (c.console) {
            // The failure and its reason on standard error, nothing of it on
            // standard output.
            EXPECT_EQ(errors, with_out(c.console));
            // Leaving off the first letter matches both "Error" and "error".
            EXPECT_EQ(console.find("rror"), std::string::npos) << console;
            EXPECT_NE(log.find(with_out(c.logged)), std::string::npos) << log;
            EXPECT_NE(log.find("Fault Code "), std::string::npos);
            EXPECT_FALSE(exists(out + "/root.jt"));   // nothing left under the final name
        } else {
            EXPECT_EQ(read_jt(out + "/root.jt"), "");
        }
    }
    // The same status 2 gives two footers, and the last argument decides: with 0 the solids are
    // reported open, with 1 the file is incomplete.
    EXPECT_EQ(jt_footer_status(2, 2, 0), FOOTER_OPEN_SOLIDS);
    EXPECT_EQ(jt_footer_status(2, 2, 1), FOOTER_INCOMPLETE);
}

TEST_F(JtExportCallTest, PartRootExportsALonePart) {
    run_options.part_root = 1;
    JtkAssembly* root = small_tree("lone");
    // The lone part is written under the file name set on the assembly, so the result is given.jt
    // and not root.jt or lone.jt.
    root->setFilename("given.jt");
    export_jt_tree(exporter_in(dir_), nullptr, root);
    EXPECT_EQ(write_status, 0);
    EXPECT_NE(written().find("Exported JT as a PART\n"), std::string::npos);
    EXPECT_EQ(read_jt(path("given.jt")), "");

    // A second part makes the option inapplicable: the tree is exported as an assembly and the log
    // says that part_root was ignored.
    JtkAssembly* two = small_tree("first");
    two->addChild(JtkEntityFactory::createPart("second"));
    export_jt_tree(exporter_in(path("two")), nullptr, two);
    EXPECT_NE(written().find("Exported JT as a ASSY - 'part_root' ignored\n"), std::string::npos);
}

TEST_F(JtExportCallTest, CallbackSkipsEmptyAndExternalParts) {
    run_options.no_empty_parts = 0;   // the option given
    JtkPart* bare = JtkEntityFactory::createPart("bare");
    // An empty part is skipped only while no_empty_parts is 0. The same part is written further
    // down, once the option is back at 1.
    EXPECT_EQ(part_export_pre_callback(nullptr, bare, 0, 0), JtkSKIP_PART);
    EXPECT_NE(written().find("omit empty part bare\n"), std::string::npos);

    JtkPart* wire_only = JtkEntityFactory::createPart("wire");
    JtkBrep* brep = JtkEntityFactory::createBrep();
    // A single wire is enough content to keep a part, even with no faces or bodies.
    brep->addWire(JtkEntityFactory::createWire(1));
    wire_only->addBrep(brep);
    EXPECT_EQ(part_export_pre_callback(nullptr, wire_only, 0, 0), JtkWRITE_PART);
    EXPECT_NE(written().find("JT PART JtkWIRE         1\n"), std::string::npos);

    JtkPart* empty_brep = JtkEntityFactory::createPart("hollow");
    // A B-rep object with nothing in it does not count as content, so this part is as empty as the
    // bare one.
    empty_brep->addBrep(JtkEntityFactory::createBrep());
    EXPECT_EQ(part_export_pre_callback(nullptr, empty_brep, 0, 0), JtkSKIP_PART);

    // Kernel bodies are what a solid's part holds in the default B-rep mode:
    // with or without an (empty) JT B-rep beside them the part is written.
    JtkPart* bodies_only = JtkEntityFactory::createPart("bodies");
    // No kernel body is built for the numbers 7 and 8; the part's list of bodies alone decides the
    // answer.
    bodies_only->addXTBody(7);
    EXPECT_EQ(part_export_pre_callback(nullptr, bodies_only, 0, 0), JtkWRITE_PART);
    // Adding a body turns the answer for this same part from skip to write.
    empty_brep->addXTBody(8);
    EXPECT_EQ(part_export_pre_callback(nullptr, empty_brep, 0, 0), JtkWRITE_PART);
    EXPECT_EQ(written().find("omit empty part bodies\n"), std::string::npos);

    // Empty parts are now allowed, so the skip of the external part can come only from its entry
    // in the part table. The bare part, equally empty but not in the table, is written.
    run_options.no_empty_parts = 1;
    run_options.hybrid_jt = 1;
    JtkPartTable* table = JtkEntityFactory::createPartTable();
    jt_export_part_table = table;
    JtkPart* external = JtkEntityFactory::createPart("external");
    table->addPart(external);
    EXPECT_EQ(part_export_pre_callback(nullptr, external, 0, 0), JtkSKIP_PART);
    EXPECT_NE(written().find("PRE CALLBACK Process as External Ref (Skip) [external]\n"), std::string::npos);
    EXPECT_EQ(part_export_pre_callback(nullptr, bare, 0, 0), JtkWRITE_PART);
    // The table is reached through a global pointer, which is cleared so that later exports do not
    // treat parts as external.
    jt_export_part_table = nullptr;
    run_options.hybrid_jt = 0;
}

TEST_F(JtExportCallTest, NoExportReport) {
    testing::internal::CaptureStdout();
    report_no_export();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Translation Complete...\n      No export required\n");
}

// ---- The empty part ----

TEST_F(JtExportCallTest, EmptyPartIsARealJtFile) {
    // The ending .jt is added unless the name already has it. Another ending is kept, so model.xyz
    // becomes model.xyz.jt. The test does not create the directory sub itself.
    const struct { std::string output; std::string file; } cases[] = {
        {path("empty.jt"), path("empty.jt")},
        {path("model.xyz"), path("model.xyz.jt")},
        {path("sub/deeper"), path("sub/deeper.jt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        testing::internal::CaptureStdout();
        put_empty_jt_part(c.output.c_str(), nullptr, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\nNo data read, an empty JT part will be created, this can\n"
                  "be disabled using the  \"no_empty_parts\" option.\n\n");
        EXPECT_EQ(write_status, 0);
        jtread::File decoded;
        ASSERT_EQ(jtread::readFile(c.file, decoded), "");
        // A file can decode without error and still hold no part, so the elements are searched for
        // one.
        bool has_part = false;
        for (const jtread::Element& e : decoded.elements) has_part = has_part || e.kind == jtread::Kind::Part;
        EXPECT_TRUE(has_part);
    }
}

TEST_F(JtExportCallTest, EmptyPartInTheConfiguredDirectory) {
    const std::string common = path("common");
    // The copy comes from strdup because the setting is a plain char pointer, released below with
    // free. It is then set to null, or later tests would use freed memory.
    config_output_directory = strdup(common.c_str());
    testing::internal::CaptureStdout();
    // The plain name has no directory of its own and lands in the configured one. Here an exporter
    // is handed in, where the other empty-part tests pass null.
    put_empty_jt_part("plain", nullptr, JtkEntityFactory::createCADExporter());
    testing::internal::GetCapturedStdout();
    std::free(config_output_directory);
    config_output_directory = nullptr;
    EXPECT_EQ(read_jt(common + "/plain.jt"), "");
}

TEST_F(JtExportCallTest, NoEmptyPartsWritesNothing) {
    // The value 0 means that the option was selected. Writing nothing is then the wanted result,
    // so write_status stays 0 and the message goes to both the console and the log.
    run_options.no_empty_parts = 0;
    testing::internal::CaptureStdout();
    put_empty_jt_part(path("nothing.jt").c_str(), nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nNo data read, and \"no_empty_parts\" option is selected\n"
              "so no output file created.\n\n");
    EXPECT_NE(written().find("so no output file created.\n\n"), std::string::npos);
    EXPECT_FALSE(exists(path("nothing.jt")));
    EXPECT_EQ(write_status, 0);
}

// Outputs that cannot be written: a message, a write problem (confirm code 2)
// and no file under the final name.
TEST_F(JtExportCallTest, EmptyPartThatCannotBeWritten) {
    // A regular file stands where a directory would be needed, so blocker/out cannot be created.
    const std::string blocker = write_file(path("a_file"), "x");
    // The output name "taken" gets its ending and then meets this directory, taken.jt.
    std::filesystem::create_directories(path("taken.jt"));
    const struct { const char* what; std::string output; const char* message; } cases[] = {
        {"rejected character", path("bad:name"), "is not a valid JT file name"},
        {"control character", path("bad\tname"), "is not a valid JT file name"},
        {"directory under the name", path("taken"), "is a directory"},
        {"directory that is a file", blocker + "/out", "Empty JT part not written to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_status = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        put_empty_jt_part(c.output.c_str(), nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(write_status, 1);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_NE(written().find(c.message), std::string::npos);
    }
    EXPECT_FALSE(exists(path("bad:name.jt")));
    // A rejected name must not be written under a substitute either, such as one with the colon
    // replaced by an underscore.
    EXPECT_FALSE(exists(path("bad_name.jt")));
    // The directory that was in the way must survive the failed write.
    EXPECT_TRUE(std::filesystem::is_directory(path("taken.jt")));
}

// A part whose kernel body cannot be tessellated (a face without a
// surface) beside a sound one: the export succeeds and writes the sound
// body, and its first fault, of severity 1, gives write status -998 with the
// error line.
TEST_F(JtExportCallTest, BodyThatCannotBeTessellatedGivesTheTessellationError) {
    pk_layer_reset();
    // The cylinder stands at x = 0.3, well away from the box of size 0.1 at the origin.
    const double origin[3] = {0, 0, 0}, tenth[3] = {0.1, 0.1, 0.1}, up[3] = {0, 0, 1}, base[3] = {0.3, 0, 0};
    const int bad = jtk_kernel_test::kernel_box(origin, tenth, jtk_kernel_test::kTop).body;
    const int sound = jtk_kernel_test::kernel_cylinder(base, up, 0.05, 0.1);
    JtkAssembly* root = JtkEntityFactory::createAssembly("root");
    JtkPart* part = JtkEntityFactory::createPart("solids");
    // The bad body goes in first, so the export has to carry on past its fault to reach the sound
    // one.
    part->addXTBody(bad);
    part->addXTBody(sound);
    root->addChild(part);
    const std::string out = path("bodies");
    const std::string before = written();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    export_jt_tree(exporter_in(out), nullptr, root);
    const std::string errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    const std::string log = written().substr(before.size());
    EXPECT_EQ(write_status, -998);
    // The match is exact: unlike the case with the fault switch, no "JT Exporter failed" line with
    // a reason and directory comes first, because the export itself succeeded.
    EXPECT_EQ(errors, "ERROR : JT Exporter failed to produce tessellation\n");
    // The logged fault names the body by its kernel number and gives the part as context, which
    // tells the two bodies of the part apart.
    EXPECT_NE(log.find("Fault Code 10 (XT body " + std::to_string(bad) + " could not be tessellated) context (solids)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR : JT Exporter failed to produce tessellation\n"), std::string::npos);
    jtread::File file;
    ASSERT_EQ(jtread::readFile(out + "/root.jt", file), "");
    int sets = 0;
    for (const auto& e : file.elements)
        if (e.kind == jtread::Kind::TriStripShape) ++sets;
    // The one strip set is the cylinder's. A count of 0 would mean that the sound body was lost
    // with the bad one.
    EXPECT_EQ(sets, 1);
    pk_layer_reset();
}

}  // namespace
