// The Parasolid read-back of a detail: the referenced file located as given
// or in the working directory, the bodies of a body or assembly file put on
// the JT part, and every way of reading nothing (-1, so the detail's own
// entities are written).
//
// The kernel layer reads no transmit form: a file it finds is "not
// supported" (9001) unless its test hook hands out a part made here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/export_helpers.h"
#include "jt/node_writers.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/postread_test_support.h"
#include "support/test_dirs.h"
#include "support/test_progress_file.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ParasolidPartReadbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pk_layer_reset(), 0);
        reset_run_options(run_options);
        run_options.errors = 1;
        run_options.info = 1;
        run_options.debug = 0;
        run_options.screenprint = 0;
        JtkEntityFactory::init(0, 0, nullptr);
        dir_ = fresh_test_dir("xt_readback_");
        std::filesystem::create_directories(dir_ + "/work");
        saved_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_ + "/work");
        ASSERT_TRUE(log_.open("xt_readback_"));
        part_ = JtkEntityFactory::createPart("DETAIL");
        detail_ = block_.add(GCO_DETAIL, create_detail(0));
    }
    void TearDown() override {
        log_.close();
        std::filesystem::current_path(saved_dir_);
        JtkEntityFactory::fini();
        pk_layer_reset();
        reset_run_options(run_options);
        std::filesystem::remove_all(dir_);
    }

    void name_file(int32_t id, const char* text) {
        ASSERT_EQ(add_text_attribute_k_u(block_.slots(), id, ATTR_KEY_ALTMPARTNAME, "ALTMPARTNAME", text, ATTR_KNOWN),
                  0);
    }
    // A file in the working directory (relative name) or anywhere.
    static void touch(const std::string& path) { std::ofstream(path) << "**PART1;\n"; }
    static int sphere(double radius = 0.01) {
        const double centre[3] = {0, 0, 0};
        int body = 0, ifail = 0;
        CRSPSO(centre, &radius, &body, &ifail);
        EXPECT_EQ(ifail, 0);
        return body;
    }
    static int assembly() {
        const int cls = KI_assembly_collective;
        int made = 0, ifail = 0;
        CREASS(&cls, &made, &ifail);
        EXPECT_EQ(ifail, 0);
        return made;
    }
    static void place(int in, int part) {
        const int cls = KI_instance_positioning, none = 0;
        int instance = 0, ifail = 0;
        CREINS(&in, &part, &cls, &none, &instance, &ifail);
        ASSERT_EQ(ifail, 0);
    }
    int read() { return read_parasolid_part(&block_.block, detail_, part_); }

    TestBlock block_;
    int32_t detail_ = -1;
    JtkPart* part_ = nullptr;
    std::string dir_;
    std::filesystem::path saved_dir_;
    TestProgressFile log_;
};

// part.x_t in the working directory holding one body: one XT body on the
// part, its tag returned, and the name shown with ".x_t" once more.
TEST_F(ParasolidPartReadbackTest, BodyFileInTheWorkingDirectoryPutsOneBody) {
    touch("part.x_t");
    name_file(detail_, "part.x_t");
    const int body = sphere();
    ASSERT_EQ(pk_layer_set_transmit_part(body), 0);
    EXPECT_EQ(read(), body);
    ASSERT_EQ(part_->numXTBodies(), 1);
    EXPECT_EQ(part_->getXTBody(0), body);
    EXPECT_THAT(log_.written(), HasSubstr("Imported BODY from Parasolid File part.x_t.x_t\n"));
}

// A path elsewhere that is not there is tried by its last component in the
// working directory.
TEST_F(ParasolidPartReadbackTest, MissingPathIsTriedByItsNameInTheWorkingDirectory) {
    touch("part.x_t");
    const std::string elsewhere = dir_ + "/gone/part.x_t";
    name_file(detail_, elsewhere.c_str());
    const int body = sphere();
    ASSERT_EQ(pk_layer_set_transmit_part(body), 0);
    EXPECT_EQ(read(), body);
    EXPECT_EQ(part_->numXTBodies(), 1);
    EXPECT_THAT(log_.written(), HasSubstr("Imported BODY from Parasolid File " + elsewhere + ".x_t\n"));
}

// An assembly of three instances, one of which places another assembly:
// its two bodies on the part in order, one "not a body" line, a count of 3
// and the assembly's tag.
TEST_F(ParasolidPartReadbackTest, AssemblyPutsTheBodiesOfItsInstances) {
    touch("assy.x_t");
    name_file(detail_, "assy.x_t");
    const int first = sphere(0.01), inner = assembly(), second = sphere(0.02);
    const int top = assembly();
    place(top, first);
    place(top, inner);
    place(top, second);
    ASSERT_EQ(pk_layer_set_transmit_part(top), 0);
    EXPECT_EQ(read(), top);
    ASSERT_EQ(part_->numXTBodies(), 2);
    EXPECT_EQ(part_->getXTBody(0), first);
    EXPECT_EQ(part_->getXTBody(1), second);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error - instance is not a body \n"));
    EXPECT_THAT(log, HasSubstr("Imported 3 BODIES from Parasolid File assy.x_t.x_t\n"));
    EXPECT_EQ(pk_layer_live_blocks(), 0);
}

// An instance whose part cannot be asked ends the read at once with -1;
// the bodies put on the part before it stay there.
TEST_F(ParasolidPartReadbackTest, UnrecognisedInstanceEndsTheRead) {
    touch("assy.x_t");
    name_file(detail_, "assy.x_t");
    const int first = sphere(0.01), gone = sphere(0.02), last = sphere(0.03);
    const int top = assembly();
    place(top, first);
    place(top, gone);
    place(top, last);
    int ifail = 0;
    DELENT(&gone, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(pk_layer_set_transmit_part(top), 0);
    EXPECT_EQ(read(), -1);
    ASSERT_EQ(part_->numXTBodies(), 1);
    EXPECT_EQ(part_->getXTBody(0), first);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error - unrecognised data in instance\n"));
    EXPECT_THAT(log, Not(HasSubstr("Imported")));
    EXPECT_EQ(pk_layer_live_blocks(), 0);
}

// An assembly that places no body puts nothing on the part: -1, so that the
// detail's own entities are written rather than lost.
TEST_F(ParasolidPartReadbackTest, AssemblyWithoutBodiesReadsNothing) {
    touch("assy.x_t");
    name_file(detail_, "assy.x_t");
    const int top = assembly(), inner = assembly();
    place(top, inner);
    ASSERT_EQ(pk_layer_set_transmit_part(top), 0);
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(part_->numXTBodies(), 0);
    EXPECT_THAT(log_.written(), HasSubstr("Imported 1 BODIES from Parasolid File assy.x_t.x_t\n"));
}

// The file is there but the kernel reads no transmit form: the kernel's
// failure lines and -1, nothing on the part.
TEST_F(ParasolidPartReadbackTest, UnsupportedFileReadsNothing) {
    touch("part.x_t");
    name_file(detail_, "part.x_t");
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(part_->numXTBodies(), 0);
    const std::string log = log_.written();
    EXPECT_THAT(log, HasSubstr("Error 9001 in read of Parasolid file part.x_t\n"
                               "Transmit files are not supported by this translator\n"));
    EXPECT_THAT(log, Not(HasSubstr("Imported")));
}

// What cannot be located: a name with an extension is reported, a name
// without one gives -1 silently, a null text is reported; none reaches the
// kernel.
TEST_F(ParasolidPartReadbackTest, FilesThatCannotBeLocated) {
    name_file(detail_, "missing.x_t");
    EXPECT_EQ(read(), -1);
    EXPECT_THAT(log_.written(), HasSubstr("Unable to locate referenced external file missing.x_t\n"));

    const int32_t bare = block_.add(GCO_DETAIL, create_detail(0));
    name_file(bare, "noextension");
    const std::string before = log_.written();
    EXPECT_EQ(read_parasolid_part(&block_.block, bare, part_), -1);
    EXPECT_EQ(log_.written(), before);

    std::string located = "x";
    EXPECT_EQ(locate_referenced_part_file(nullptr, &located), nullptr);
    EXPECT_THAT(log_.written(), HasSubstr("ERROR: Referenced external file is NULL\n"));
    // A directory of that name is not a file.
    std::filesystem::create_directories("folder.x_t");
    EXPECT_EQ(locate_referenced_part_file("folder.x_t", &located), nullptr);
    touch("here.x_t");
    ASSERT_NE(locate_referenced_part_file("here.x_t", &located), nullptr);
    EXPECT_EQ(located, "here.x_t");
    ASSERT_NE(locate_referenced_part_file("C:\\models\\here.x_t", &located), nullptr);
    EXPECT_EQ(located, "here.x_t");
    EXPECT_EQ(part_->numXTBodies(), 0);
}

// Only a live detail with a text row of key 21002 is read, and only onto a
// JT part; a row without a value is a null name.
TEST_F(ParasolidPartReadbackTest, OnlyLiveDetailsWithTheAttributeAreRead) {
    touch("part.x_t");
    const int body = sphere();
    ASSERT_EQ(pk_layer_set_transmit_part(body), 0);
    EXPECT_EQ(read(), -1);  // no attribute
    const int32_t group = block_.add(GCO_DITTO, create_ditto(-1));
    name_file(group, "part.x_t");
    EXPECT_EQ(read_parasolid_part(&block_.block, group, part_), -1);
    const int32_t dead = block_.add(GCO_DETAIL, create_detail(0));
    name_file(dead, "part.x_t");
    block_.slots()[dead].he_id = -1;
    EXPECT_EQ(read_parasolid_part(&block_.block, dead, part_), -1);
    const int32_t numbered = block_.add(GCO_DETAIL, create_detail(0));
    ASSERT_EQ(add_int_attribute_k_u(block_.slots(), numbered, ATTR_KEY_ALTMPARTNAME, "ALTMPARTNAME", 7, ATTR_KNOWN),
              0);
    EXPECT_EQ(read_parasolid_part(&block_.block, numbered, part_), -1);
    EXPECT_EQ(read_parasolid_part(nullptr, detail_, part_), -1);
    EXPECT_EQ(read_parasolid_part(&block_.block, 9999, part_), -1);
    EXPECT_EQ(read_parasolid_part(&block_.block, -1, part_), -1);
    name_file(detail_, "part.x_t");
    JtkAssembly* not_a_part = JtkEntityFactory::createAssembly("ASSY");
    EXPECT_EQ(read_parasolid_part(&block_.block, detail_, not_a_part), -1);
    EXPECT_EQ(read_parasolid_part(&block_.block, detail_, nullptr), -1);
    EXPECT_EQ(part_->numXTBodies(), 0);
    EXPECT_THAT(log_.written(), Not(HasSubstr("Error")));
    // The hook is still there for the one read that qualifies.
    EXPECT_EQ(read(), body);
    EXPECT_EQ(part_->numXTBodies(), 1);
}

}  // namespace
