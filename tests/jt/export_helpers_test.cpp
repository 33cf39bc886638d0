// Colour conversions, mass-property sums, the temporary directory, part-name
// attributes, the referenced-file lookup and child processes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/colour_helpers.h"
#include "jt/export_helpers.h"
#include "jt/jt_output_test_support.h"
#include "platform/os/process.h"

namespace {

// Checks the export helpers one by one: colours, mass sums, the temporary directory, attributes,
// file lookup and child processes. Tests look at return values and out parameters, and several
// also search the log text that written() gives back. Out parameters start with values no correct
// result would have, or with known ones, to show whether a helper wrote to them. Tests that change
// the environment, the working directory, standard output or the spawn hook put them back, since
// the whole program shares these.
class ExportHelpersTest : public JtOutputTest {};

// One colour and its expected result. The field named is the return value of colour_to_rgb: a code
// such as 10 for white, 0 for a colour without a code, or -1.
struct ColourCase {
    int system;
    int value;
    double red, green, blue;
    int named;
};

TEST_F(ExportHelpersTest, ColourSystemsGiveRgbAndNamedCode) {
    const double third = 128.0 / 255.0;
    // System 100 packs one byte per channel with red highest, so 0x00FFFF is 0, 1, 1 and 0x80
    // gives 128 / 255. The code does not follow from the RGB alone: 1, 0, 1 returns 15 in system
    // 100 but 0 for value 8 of system 0. Values such as 126 and -3 in system 1 give black with 0,
    // while value 0 gives black with -1.
    const ColourCase cases[] = {
        {100, 0xFF00FF, 1, 0, 1, 15},     {100, 0x808080, third, third, third, 0},
        {100, 0xFFFFFF, 1, 1, 1, 10},     {100, 0x000000, 0, 0, 0, 17},
        {100, 0x00FFFF, 0, 1, 1, 16},     {100, 0xFFFF00, 1, 1, 0, 14},
        {100, -1, 1, 1, 1, 10},           // packed values are taken byte by byte
        {1, 20, 0.5, 0.5, 1, 0},          {1, 126, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, -1},              {1, 1, 1, 1, 1, 10},
        {1, 5, 1, 1, 0, 14},              {1, 35, 1, 0, 0, 0},
        {1, 96, 0, 1.0 / 30, 1.0 / 15, 0}, {1, 111, 0, 0.125, 0.05, 0},
        {1, 125, 8.0 / 24, 8.0 / 24, 1, 0}, {1, -3, 0, 0, 0, 0},
        {0, 8, 1, 0, 1, 0},               {0, 1, 1, 1, 1, 10},
        {0, 0, 0, 0, 0, -1},              {0, 4, 0.7451, 0.7451, 0.7451, 0},
        {0, 27, 1, 0.96, 0.7, 0},         {0, 65, 0, 0.569, 0, 0},
        {0, 66, 0, 0, 0, 0},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.system << " value " << c.value);
        // 9 lies outside the 0 to 1 range, so a channel left unwritten fails the checks.
        double rgb[3] = {9, 9, 9};
        EXPECT_EQ(colour_to_rgb(c.system, c.value, rgb), c.named);
        EXPECT_NEAR(rgb[0], c.red, 1e-12);
        EXPECT_NEAR(rgb[1], c.green, 1e-12);
        EXPECT_NEAR(rgb[2], c.blue, 1e-12);
    }
}

TEST_F(ExportHelpersTest, UnsupportedColourSystemWarnsAndLeavesRgbAlone) {
    run_options.warnings = 1;
    double rgb[3] = {0.25, 0.5, 0.75};
    // Here -1 comes with rgb untouched, whereas value 0 of systems 0 and 1 returns -1 and writes
    // black. The return value alone does not tell whether rgb was set.
    EXPECT_EQ(colour_to_rgb(7, 3, rgb), -1);
    EXPECT_EQ(rgb[0], 0.25);
    EXPECT_EQ(rgb[2], 0.75);
    EXPECT_NE(written().find("Warning - colour system currently unsupported\n"), std::string::npos);
    EXPECT_NE(written().find("colour will be ignored\n"), std::string::npos);
}

// A block with MPROPS rows on B-rep solids.
struct MassBlock : TestBlock {
    int32_t solid(double volume, double area, double cx, char usage = 'g') {
        const int32_t id = add(GCO_BREP, nullptr, usage);
        // The row holds volume, area and the centre's x, y and z. With y twice x, a sum that mixes
        // up the two coordinates shows.
        const double values[5] = {volume, area, cx, 2 * cx, 0};
        add_double_arr_attribute_k_u(slots(), id, ATTR_KEY_MPROPS, "MPROPS", 5, values, ATTR_UNKNOWN);
        return id;
    }
};

TEST_F(ExportHelpersTest, DetailMassIsTheVolumeWeightedSum) {
    MassBlock b;
    const int32_t members[2] = {b.solid(1, 10, 0), b.solid(3, 20, 4)};
    const int32_t id = b.add(GCO_DETAIL, create_detail(2700, 2, members));
    double out[5] = {};
    ASSERT_EQ(sum_solid_mass_properties(&b.block, id, out), 0);
    // Volumes add to 1 + 3 = 4 and areas to 10 + 20 = 30. The centre is weighted by volume: x is
    // (1 * 0 + 3 * 4) / 4 = 3 and y is (1 * 0 + 3 * 8) / 4 = 6.
    EXPECT_DOUBLE_EQ(out[0], 4);
    EXPECT_DOUBLE_EQ(out[1], 30);
    EXPECT_DOUBLE_EQ(out[2], 3);
    EXPECT_DOUBLE_EQ(out[3], 6);
}

TEST_F(ExportHelpersTest, DesignWithATopLevelDittoGivesNoSum) {
    MassBlock b;
    const int32_t design_id = b.add(GCO_DESIGN, create_design(-1));
    b.solid(2, 1, 1, 'n');
    // The ditto stands between two solids, so a solid comes first whichever way the slots are
    // walked. The sevens in out then show that no partial sum is left behind.
    b.add(GCO_DITTO, create_ditto(-1));
    b.solid(5, 1, 1, 'n');
    double out[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(sum_solid_mass_properties(&b.block, design_id, out), -1);
    for (double v : out) EXPECT_EQ(v, 7);
}

TEST_F(ExportHelpersTest, DesignSumsStandaloneSolidsOnly) {
    MassBlock b;
    const int32_t design_id = b.add(GCO_DESIGN, create_design(-1));
    b.solid(2, 1, 1, 'n');
    b.solid(100, 1, 1, 'g');   // inside a detail: not the design's own
    b.solid(2, 1, 3, 'n');
    double out[5] = {};
    ASSERT_EQ(sum_solid_mass_properties(&b.block, design_id, out), 0);
    // The two solids with usage 'n' give 2 + 2 = 4 and a centre of (2 * 1 + 2 * 3) / 4 = 2.
    // Counting the 'g' solid as well would give 104.
    EXPECT_DOUBLE_EQ(out[0], 4);
    EXPECT_DOUBLE_EQ(out[2], 2);
}

TEST_F(ExportHelpersTest, NoContributingSolidWritesNothing) {
    MassBlock b;
    const int32_t bare = b.add(GCO_BREP, nullptr, 'g');   // no MPROPS
    const int32_t empty = b.add(GCO_DETAIL, create_detail(0));
    const int32_t holding = b.add(GCO_DETAIL, create_detail(2700, 1, &bare));
    const int32_t zero_volume[2] = {b.solid(0, 1, 5), b.solid(0, 1, 7)};
    const int32_t flat = b.add(GCO_DETAIL, create_detail(2700, 2, zero_volume));
    double out[5] = {7, 7, 7, 7, 7};
    // Four ways to have nothing to sum: a detail without members, a detail whose member has no
    // MPROPS row, that solid asked for directly, and an id the block does not have.
    EXPECT_EQ(sum_solid_mass_properties(&b.block, empty, out), -1);
    EXPECT_EQ(sum_solid_mass_properties(&b.block, holding, out), -1);
    EXPECT_EQ(sum_solid_mass_properties(&b.block, bare, out), -1);
    EXPECT_EQ(sum_solid_mass_properties(&b.block, 99, out), -1);
    for (double v : out) EXPECT_EQ(v, 7);
    // Solids without volume give a finite centre: the first one's.
    ASSERT_EQ(sum_solid_mass_properties(&b.block, flat, out), 0);
    // With a total volume of 0 the weighted centre would be 0 / 0. The result is the first solid's
    // 5, neither the mean 6 nor the last one's 7.
    EXPECT_EQ(out[2], 5);
}

TEST_F(ExportHelpersTest, TempDirFollowsTheVariablesInOrder) {
    // Listed with the strongest first. The test sets them from the last to the first, so each new
    // one has to win over those already set.
    const char* names[] = {"KWC_TEMP_DIR", "TEMP", "TMP", "TMPDIR"};
    std::string saved[4];
    // Kept apart from the text, so that a variable that was set but empty is not restored as
    // unset.
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
        unsetenv(names[i]);
    }
    EXPECT_EQ(get_temp_dir(), "/tmp/");
    // A closing slash is added only where it is missing: /var/tmp gains one, while /t2/ below
    // stays as it is.
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(get_temp_dir(), "/var/tmp/");
    setenv("TMP", "/t2/", 1);
    EXPECT_EQ(get_temp_dir(), "/t2/");
    setenv("TEMP", "/t1", 1);
    EXPECT_EQ(get_temp_dir(), "/t1/");
    setenv("KWC_TEMP_DIR", "x", 1);   // a single character is no directory
    EXPECT_EQ(get_temp_dir(), "/t1/");
    setenv("KWC_TEMP_DIR", "/kw", 1);
    EXPECT_EQ(get_temp_dir(), "/kw/");
    // The checks above are all EXPECTs, so a failed one still gets here and later tests find the
    // environment as it was.
    for (int i = 0; i < 4; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST_F(ExportHelpersTest, PartNameAttributes) {
    TestBlock b;
    const int32_t id = b.add(GCO_DETAIL, create_detail(0));
    // Eight bytes hold seven characters and the terminator, which is why proe_part_name comes back
    // as proe_pa with a success code.
    char text[8];
    EXPECT_EQ(get_altmpartname(b.slots(), id, text, sizeof text), -1);
    add_text_attribute_k_u(b.slots(), id, ATTR_KEY_ALTMPARTNAME, "ALTMPARTNAME", "proe_part_name", ATTR_KNOWN);
    ASSERT_EQ(get_altmpartname(b.slots(), id, text, sizeof text), 0);
    EXPECT_STREQ(text, "proe_pa");   // cut to the buffer

    EXPECT_EQ(add_mpartname_attribute(b.slots(), id, "P1"), 0);
    // A part name is written once: the second call is refused with -2 and P1 stays. The name read
    // back below is a copy that the caller frees.
    EXPECT_EQ(add_mpartname_attribute(b.slots(), id, "P2"), -2);
    char* name = get_mpartname_attribute(b.slots(), id);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "P1");
    std::free(name);
}

TEST_F(ExportHelpersTest, AttributeRowIsLoggedWithItsTypeAndValues) {
    TestBlock b;
    const int32_t id = b.add(GCO_DETAIL, create_detail(0));
    const double values[2] = {1.5, -2};
    add_double_arr_attribute_k_u(b.slots(), id, 77, "LENGTHS", 2, values, ATTR_UNKNOWN);
    add_text_attribute_k_u(b.slots(), id, 78, "NOTE", "a b", ATTR_UNKNOWN);
    // The second argument is put in front of each line logged for the row. Items are numbered from
    // 1 and doubles are printed with six decimals, so 1.5 is logged as 1.500000.
    attribute_type_name(&b.slots()[id].attributes->attributes[0], "> ");
    attribute_type_name(&b.slots()[id].attributes->attributes[1], "");
    const std::string log = written();
    EXPECT_NE(log.find("> Attribute type    77 LENGTHS : double attribute\n"), std::string::npos) << log;
    EXPECT_NE(log.find("> Attribute item 1 \"1.500000\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("> Attribute item 2 \"-2.000000\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Attribute type    78 NOTE : text attribute\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Attribute item 1 \"a b\"\n"), std::string::npos) << log;
}

TEST_F(ExportHelpersTest, ReferencedFileIsFoundInPlaceOrInTheWorkingDirectory) {
    run_options.errors = 1;
    const std::string here = write_file(path("part.jt"), "x");
    EXPECT_EQ(locate_external_file(here.c_str()), here);
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The working directory belongs to the process. Only EXPECTs stand between here and the chdir
    // back, so a failed check cannot leave later tests in this directory.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The given path does not exist, so the bare file name is tried in the working directory and
    // returned in that relative form.
    EXPECT_EQ(locate_external_file("/elsewhere/dir/part.jt"), "part.jt");
    EXPECT_EQ(locate_external_file("/elsewhere/dir/other.jt"), "");
    EXPECT_EQ(locate_external_file("/elsewhere/noext"), "");
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(locate_external_file(nullptr), "");
    const std::string log = written();
    EXPECT_NE(log.find("Unable to locate referenced external file /elsewhere/dir/other.jt\n"), std::string::npos);
    // A name without an extension that is not found gives an empty result but no message, unlike
    // other.jt above.
    EXPECT_EQ(log.find("noext"), std::string::npos);
    EXPECT_NE(log.find("Referenced external file is NULL"), std::string::npos);
}

// Runs argv with the standard output sent to a file; returns what it wrote.
std::string run_capturing(const char* const* argv, const std::string& file, int* result) {
    // Text still in the stdio buffer has to go out before descriptor 1 is switched, or it would
    // end up in the child's file.
    std::fflush(stdout);
    const int saved = dup(1);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child inherits descriptor 1, so pointing it at the file catches the output without any
    // help from run_process_wait. The first descriptor is then no longer needed.
    dup2(fd, 1);
    close(fd);
    *result = run_process_wait(argv);
    // Sends what this process printed during the call to the file as well, before the old standard
    // output comes back.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ExportHelpersTest, ArgumentsReachTheChildUnchanged) {
    // A shell would split, expand or drop several of these arguments, so they arrive intact only
    // if none is involved. printf repeats its format for each remaining argument and turns the
    // backslash and n into a newline itself, giving six lines, the last one [] for the empty
    // argument.
    const char* argv[] = {"printf", "[%s]\\n", "two words", "it's \"quoted\"", "a;b && c", "$HOME", "*", "",
                          nullptr};
    int result = -5;
    const std::string out = run_capturing(argv, path("child.txt"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "[two words]\n[it's \"quoted\"]\n[a;b && c]\n[$HOME]\n[*]\n[]\n");
    const std::string log = written();
    // The logged command is for reading only: arguments are joined without quotes, and the empty
    // one shows just as a second space at the end.
    EXPECT_NE(log.find("Command: printf [%s]\\n two words it's \"quoted\" a;b && c $HOME *  "), std::string::npos)
        << log;
    EXPECT_NE(log.find("Mirafleet process returned exit code 0\n"), std::string::npos);
}

TEST_F(ExportHelpersTest, ChildExitCodeAndStartFailureAreReturned) {
    run_options.errors = 1;
    const char* failing[] = {"false", nullptr};
    // A child that ran and failed gives its own exit code, here 1. A program that could not be
    // started gives -1, as does an empty argument list below.
    EXPECT_EQ(run_process_wait(failing), 1);
    const char* missing[] = {"/nonexistent/program-xyz", "a", nullptr};
    EXPECT_EQ(run_process_wait(missing), -1);
    const std::string log = written();
    EXPECT_NE(log.find("Mirafleet process returned exit code 1\n"), std::string::npos);
    // 2 is ENOENT, the system's error number for a missing program.
    EXPECT_NE(log.find("ERROR: 2 invoking CreateProcess\n"), std::string::npos) << log;
    const char* empty[] = {nullptr};
    EXPECT_EQ(run_process_wait(empty), -1);
}

// Takes the place of the spawn call and fails without starting anything. The error is the return
// value, not errno; EAGAIN is 11 on Linux, the number looked for in the log below.
int refuse_spawn(pid_t*, const char*, char* const[], int, const char*) { return EAGAIN; }

TEST_F(ExportHelpersTest, AsyncChildIsPolledAndAStartFailureReported) {
    run_options.errors = 1;
    const char* argv[] = {"true", nullptr};
    os_process child;
    ASSERT_EQ(run_process_async(&child, argv), &child);
    ASSERT_GT(child.pid, 0);
    // Waiting first makes the poll certain to find the child finished; a poll straight after the
    // start could still find it running. The exit code stays readable in the struct afterwards.
    EXPECT_EQ(os_wait_process(&child), 0);
    EXPECT_EQ(os_poll_process(&child), 1);
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_NE(written().find("Asynchronous process launched OK"), std::string::npos);

    os_spawn_call = refuse_spawn;
    run_process_async(&child, argv);
    // The hook is global, so it is put back before the checks and a failure cannot leave it in
    // place for later tests.
    os_spawn_call = os_default_spawn;
    EXPECT_EQ(child.pid, 0);
    EXPECT_NE(written().find("ERROR: 11 invoking CreateProcess\n"), std::string::npos);
}

}  // namespace
