// The GCO interchange file's entry: the file layout, the entity frame, types
// without a record, the failure rules and the end-of-write report.
#include "gcofile/gco_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/relations.h"
#include "gcofile/gco_records.h"
#include "support/console_capture.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"
#include "support/test_progress_file.h"

namespace {

// A file of the test output directory, removed so that each test starts it
// anew. (The tests that write to /dev/full name it directly: it is never
// removed.)
std::string gco_file_test_path(const std::string& name) {
    // All paths share one directory and prefix, so two tests using the same name would delete each
    // other's file. The result of remove is ignored because a path that does not exist yet is the
    // normal case.
    std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/gco_file_" + name;
    std::remove(path.c_str());
    return path;
}

// The whole text file that write makes on a fresh text stream, the magic's
// line ended first (as the file header does before the first entity).
std::string text_file_written(const std::string& name, const std::function<void(GcoWriteStream&)>& write) {
    // Failures here are reported with EXPECT rather than ASSERT, since ASSERT can only be used in
    // functions that return void. The file is read only after the close, when all output has
    // reached it.
    GcoWriteStream s;
    const std::string path = gco_file_test_path(name);
    EXPECT_EQ(open_gco_file(path.c_str(), 1, s), 0);
    // The flush ends the line that holds the magic, so whatever write puts out begins on the
    // second line of the file.
    EXPECT_EQ(gco_flush(s), 0);
    write(s);
    EXPECT_EQ(close_gco_file(s), 0);
    return read_file(path);
}

// Takes ints so that a value such as 0xFF can be listed without a narrowing error. Bytes are
// appended one by one because a string built from a literal would stop at the first zero byte, and
// the binary frames are full of them.
std::string raw_bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// The file's bytes with the line feeds taken out: the text form's line
// breaks carry no meaning inside a record.
std::string joined_lines(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\n') out.push_back(c);
    return out;
}

// A header of the type for a slot that the test owns (not freed by it).
entity_header model_header(int type) { return entity_header{static_cast<uint8_t>(type), 4, 'm', 0, 'y', 'y', 'n'}; }

// n slots of the test's own: unused ids, no pointers, then he_id i + 100 and
// tg_id 0 as the readers leave them.
std::vector<gco_data> test_slots(int n) {
    // The ids run from 100, so an id in a written frame cannot be mistaken for the slot index:
    // slot 1 is written as "#1,101,0".
    std::vector<gco_data> slots(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        set_unused_slot(slots[static_cast<size_t>(i)]);
        slots[static_cast<size_t>(i)].he_id = 100 + i;
        slots[static_cast<size_t>(i)].tg_id = 0;
    }
    return slots;
}

// Frees the headers write_gco_file attached; the test's own are put back
// to null first by the caller.
void free_attached_headers(std::vector<gco_data>& slots) {
    // Call this only when each header still attached came from write_gco_file. A header that is a
    // local variable of the test would otherwise be handed to free_entity_header.
    for (gco_data& slot : slots)
        if (slot.header) free_entity_header(&slot.header);
}

// The writer reads process-wide state: run_options, write_status and two environment variables.
// The fixture resets these on both sides of each test, so neither an earlier test nor the shell
// that starts the run can change a result.
class GcoFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        // The footer is printed only when quiet is off, and many tests look for its text.
        run_options.quiet = 0;
        write_status = 0;
        unsetenv("KW_APPEND_TO_CONFIRM_FILE");
        unsetenv("PUTGCODEBUG");
        // An ASSERT that fails in SetUp keeps the test body from running, so no test searches a
        // progress file that was not opened.
        ASSERT_TRUE(progress_.open("gco_file_"));
    }
    void TearDown() override {
        progress_.close();
        reset_run_options(run_options);
        write_status = 0;
        unsetenv("KW_APPEND_TO_CONFIRM_FILE");
        unsetenv("PUTGCODEBUG");
    }
    // write_gco_file with the console captured into console_.
    int write(const std::string& path, int form, gco_data* slots, int n) {
        // The capture lives only for this call, and its text is taken before it goes out of scope.
        // console_ is replaced each time, so a test that writes twice sees the output of the last
        // call only.
        ConsoleCapture capture;
        int result = write_gco_file(path.c_str(), form, slots, n);
        console_ = capture.text();
        return result;
    }
    TestProgressFile progress_;
    std::string console_;
};

TEST_F(GcoFileTest, TheFirstTextLineIsTheMagicVersionCountAndUnit) {
    // A unit other than the default 1 shows that the last field comes from run_options.units.
    run_options.units = 25.4;
    std::vector<gco_data> slots = test_slots(2);
    entity_header h0 = model_header(0), h1 = model_header(0);
    slots[0].header = &h0;
    slots[1].header = &h1;
    std::string path = gco_file_test_path("first_line.txt");
    EXPECT_EQ(write(path, 1, slots.data(), 2), 0);
    std::string all = read_file(path);
    // The substring includes the line feed. If the file had none, npos + 1 would wrap to 0, the
    // substring would be empty and the comparison would fail.
    EXPECT_EQ(all.substr(0, all.find('\n') + 1), "KWC GCO ,9,2,25.4\n");
    EXPECT_EQ(write_status, 0);
    EXPECT_NE(console_.find("QEL file successfully created"), std::string::npos) << console_;
}

TEST_F(GcoFileTest, ABinaryFileHoldsTheHeaderAndEachFrameInOrder) {
    std::vector<gco_data> slots = test_slots(1);
    // Each field gets a value of its own, so swapped fields would show in the bytes. The negative
    // layer checks the sign: -2 is written as FF FF FF FE.
    entity_header header{0, -2, 'd', 7, 'n', 'y', 'g'};
    slots[0].header = &header;
    slots[0].tg_id = 3;
    // 0x01020304 makes the byte order visible: it must come out as 1, 2, 3, 4, most significant
    // byte first.
    gco_relation rows[2] = {{'p', 1, -1}, {'q', 0x01020304, 2}};
    gco_relations relations{2, rows};
    slots[0].relations = &relations;
    std::string path = gco_file_test_path("frame.bin");
    ASSERT_EQ(write(path, 0, slots.data(), 1), 0);
    // After the magic come version 9, the count 1 and the unit 1.0 as an eight-byte double (3F F0
    // and six zeros). The frame then opens with '#' (0x23), the slot index 0, he_id 100 and tg_id
    // 3, each integer in four bytes.
    std::string expected = "kwc gco " + raw_bytes({0, 0, 0, 9, 0, 0, 0, 1, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}) +
                           raw_bytes({0x23, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 3}) +
                           // header: version 2, type, layer, realm, realm id, status, visible, usage
                           raw_bytes({0, 0, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFE, 'd', 0, 0, 0, 7, 'n', 'y', 'g'}) +
                           // relations: version 10, count, then code and two integers per row
                           raw_bytes({0, 0, 0, 10, 0, 0, 0, 2, 'p', 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'q', 1, 2, 3, 4, 0,
                                      0, 0, 2}) +
                           // attributes: version 1, none
                           raw_bytes({0, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(read_file(path), expected);
}

TEST_F(GcoFileTest, ASlotWithoutHeaderGetsTheTypeZeroHeaderAndKeepsIt) {
    std::vector<gco_data> slots = test_slots(1);
    std::string path = gco_file_test_path("no_header.txt");
    ASSERT_EQ(write(path, 1, slots.data(), 1), 0);
    // In the text form single characters are written as decimal codes. After "#0,100,0" come
    // header version 2, type 0, layer 0, 109 for 'm', realm id 0, 121 twice for 'y' and 103 for
    // 'g', then relations version 10 with none and attributes version 1 with none.
    EXPECT_EQ(read_file(path), "KWC GCO ,9,1,1\n#0,100,0,2,0,0,109,0,121,121,103,10,0,1,0\n");
    // This has to be an ASSERT, because the lines after it read through the pointer.
    ASSERT_NE(slots[0].header, nullptr);
    EXPECT_EQ(slots[0].header->entity_type, 0);
    EXPECT_EQ(slots[0].header->layer_number, 0);
    EXPECT_EQ(slots[0].header->realm, 'm');
    EXPECT_EQ(slots[0].header->realm_id, 0);
    EXPECT_EQ(slots[0].header->status, 'y');
    EXPECT_EQ(slots[0].header->visible, 'y');
    EXPECT_EQ(slots[0].header->usage, 'g');
    EXPECT_EQ(console_.find("Write errors found"), std::string::npos) << "a type-0 slot is no omission";
    free_attached_headers(slots);
}

TEST_F(GcoFileTest, AnUnsupportedTypeIsWrittenAsTypeZeroAndCountsAsAnOmission) {
    std::vector<gco_data> slots = test_slots(3);
    // Type 0 sits beside the two unsupported types to show the difference: it is written the same
    // way but is neither logged nor counted as an omission.
    entity_header h0 = model_header(0), h1 = model_header(12), h2 = model_header(5);
    slots[0].header = &h0;
    slots[1].header = &h1;
    slots[2].header = &h2;
    int object = 0;
    slots[1].entity = &object;  // never handed to a record writer
    std::string path = gco_file_test_path("unsupported.txt");
    // Omissions leave the return value at 0, so a caller learns of them only from the console and
    // the progress file.
    EXPECT_EQ(write(path, 1, slots.data(), 3), 0);
    // The type is changed in the caller's own header, not in a copy, so the block no longer holds
    // 12 or 5 after the write.
    EXPECT_EQ(h1.entity_type, 0);
    EXPECT_EQ(h2.entity_type, 0);
    std::string log = progress_.written();
    EXPECT_NE(log.find("Unsupported entity id 1 - Complex"), std::string::npos) << log;
    EXPECT_NE(log.find("Unsupported entity id 2 - Design Instance"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unsupported entity id 0"), std::string::npos) << log;
    std::string all = read_file(path);
    // Only the type is replaced. The frame keeps the header's layer 4 and its usage 'n' (110), and
    // he_id 101 is that of slot 1.
    EXPECT_NE(all.find("#1,101,0,2,0,4,109,0,121,121,110,10,0,1,0\n"), std::string::npos) << all;
    EXPECT_NE(console_.find("Write errors found - see progress file"), std::string::npos) << console_;
    EXPECT_NE(console_.find("Incomplete QEL file created"), std::string::npos) << console_;
    EXPECT_EQ(write_status, 0) << "omissions are no write failure";
}

TEST_F(GcoFileTest, TheSupportedTypesAreThoseWithARecord) {
    std::vector<int> supported;
    // The range covers each value an 8-bit entity_type can hold. Header and slot are built anew
    // for each type, so nothing a call may change in them carries over to the next.
    for (int type = 0; type <= 255; ++type) {
        entity_header header = model_header(type);
        gco_data slot;
        set_unused_slot(slot);
        slot.header = &header;
        if (gco_check_supported(&slot, 0)) supported.push_back(type);
    }
    std::vector<int> expected;
    // Of the 48 types, eight are left out: 5, 12, the five from 17 to 21, and 43. That leaves 40.
    // Type 0 is not in the list either, although a slot of that type is written without complaint.
    // A new record writer means a change to this condition.
    for (int type = 1; type <= 48; ++type)
        if (type != 5 && type != 12 && (type < 17 || type > 21) && type != 43) expected.push_back(type);
    EXPECT_EQ(supported, expected);
    std::string log = progress_.written();
    // Types 43 and 49 are logged by number, unlike 12 and 5, which are logged by name. The id is 0
    // throughout because it is the index passed in, not the type.
    EXPECT_NE(log.find("Unsupported entity id 0 - type 43"), std::string::npos);
    EXPECT_NE(log.find("Unsupported entity id 0 - type 49"), std::string::npos);
    EXPECT_EQ(gco_check_supported(nullptr, 0), 0);
}

TEST_F(GcoFileTest, AnEmptyBlockWritesNoEntityAndReportsNoData) {
    std::string path = gco_file_test_path("empty.txt");
    std::vector<gco_data> slots = test_slots(1);
    // The block has a slot, but the count of 0 decides.
    EXPECT_EQ(write(path, 1, slots.data(), 0), -1);
    EXPECT_EQ(write_status, 1);
    EXPECT_NE(console_.find("No data written to QEL file"), std::string::npos) << console_;
    EXPECT_EQ(slots[0].header, nullptr) << "no slot is touched";
    EXPECT_EQ(read_file(path), "KWC GCO \n") << "the file is closed with what it holds";

    // Cleared so that the check after the next call cannot be met by the value left from the
    // first.
    write_status = 0;
    // The opposite case: a count of 3 with no slots to go with it is also an empty block.
    EXPECT_EQ(write(path, 0, nullptr, 3), -1);
    EXPECT_EQ(write_status, 1);
}

TEST_F(GcoFileTest, AnEmptyBlockInViewerModeIsAFailureToWriteEntities) {
    run_options.viewer = 1;
    std::string path = gco_file_test_path("empty_viewer.bin");
    EXPECT_EQ(write(path, 0, nullptr, 0), -1);
    // The same empty block that gives the "No data written" footer in normal mode gives this
    // message and the failure line in viewer mode.
    EXPECT_NE(console_.find(" \n  Write errors found - see progress file\n \n"), std::string::npos) << console_;
    EXPECT_NE(console_.find("  Failure to write entities to QEL file\n"), std::string::npos) << console_;
    EXPECT_EQ(console_.find("No data written"), std::string::npos) << console_;
    EXPECT_NE(progress_.written().find("Failure to write entities to QEL file"), std::string::npos);
}

TEST_F(GcoFileTest, AFileThatCannotBeOpenedFailsTheCall) {
    std::vector<gco_data> slots = test_slots(1);
    // The directory does not exist, so the open itself fails. The slot's header staying null shows
    // that no slot was reached.
    EXPECT_EQ(write("/nonexistent-dir/x.gco", 0, slots.data(), 1), -1);
    EXPECT_EQ(write_status, 1);
    std::string log = progress_.written();
    EXPECT_NE(log.find("Error - failure to open binary file for write access"), std::string::npos) << log;
    EXPECT_NE(log.find("File name /nonexistent-dir/x.gco"), std::string::npos) << log;
    EXPECT_NE(console_.find("No data written to QEL file"), std::string::npos) << console_;
    EXPECT_EQ(slots[0].header, nullptr);
}

// A refused write stops the loop at the next slot and leaves the slots
// behind alone. The binary form gathers its bytes in a buffer of 64 KiB, whose write
// meets the refusal: 20,000 slots of 45 bytes make 900 KB, and the loop
// stops after the first 64 KB.
TEST_F(GcoFileTest, AWriteThatFailsPartWayStopsTheLoop) {
    std::vector<gco_data> slots = test_slots(20000);
    // On Linux, writes to /dev/full fail with "no space left on device" although the open
    // succeeds, which gives a failure in the middle of the output.
    EXPECT_EQ(write("/dev/full", 0, slots.data(), 20000), -1);
    EXPECT_EQ(write_status, 1);
    EXPECT_NE(slots[0].header, nullptr);
    // The buffer fills after roughly 1,400 slots. Slot 1000 therefore got its header before the
    // refusal and slot 3000 must not have one. A different buffer or frame size would move these
    // two bounds.
    EXPECT_NE(slots[1000].header, nullptr);
    EXPECT_EQ(slots[3000].header, nullptr) << "the loop went on after the failure";
    EXPECT_EQ(slots[19999].header, nullptr);
    EXPECT_NE(console_.find("Write errors found - see progress file"), std::string::npos) << console_;
    EXPECT_NE(console_.find("Incomplete QEL file created"), std::string::npos) << console_;
    // Only the slots reached before the stop have a header; the helper skips the null ones.
    free_attached_headers(slots);
}

TEST_F(GcoFileTest, AFailedWriteInViewerModeSaysNotAllOfThePartWasOutput) {
    run_options.viewer = 1;
    std::vector<gco_data> slots = test_slots(20000);
    EXPECT_EQ(write("/dev/full", 0, slots.data(), 20000), -1);
    EXPECT_NE(console_.find("  QEL write failure during part output\n"), std::string::npos) << console_;
    EXPECT_NE(console_.find("  Not all of part has been output\n"), std::string::npos) << console_;
    free_attached_headers(slots);
}

// In the text form the very first line is refused: no slot is attempted.
TEST_F(GcoFileTest, ATextFileRefusedAtItsFirstLineAttemptsNoSlot) {
    std::vector<gco_data> slots = test_slots(2);
    // Same target as the binary case but a different report: with nothing of the block written the
    // footer says "No data written" rather than "Incomplete QEL file created".
    EXPECT_EQ(write("/dev/full", 1, slots.data(), 2), -1);
    EXPECT_EQ(slots[0].header, nullptr);
    EXPECT_NE(console_.find("No data written to QEL file"), std::string::npos) << console_;
}

TEST_F(GcoFileTest, TheQuietSwitchKeepsTheFooterOff) {
    run_options.quiet = 1;
    std::string path = gco_file_test_path("quiet.bin");
    // An empty block normally brings up both the footer and the error notice, so one call shows
    // that quiet silences the first and leaves the second.
    EXPECT_EQ(write(path, 0, nullptr, 0), -1);
    EXPECT_EQ(console_.find("No data written"), std::string::npos) << console_;
    EXPECT_NE(console_.find("Write errors found"), std::string::npos) << console_;
}

TEST_F(GcoFileTest, AGoodWriteInViewerModePrintsTheBox) {
    run_options.viewer = 1;
    std::vector<gco_data> slots = test_slots(1);
    entity_header h0 = model_header(0);
    slots[0].header = &h0;
    std::string path = gco_file_test_path("viewer.bin");
    EXPECT_EQ(write(path, 0, slots.data(), 1), 0);
    EXPECT_NE(console_.find("  *******************************************\n"
                            "  *   Model successfully processed          *\n"
                            "  *******************************************\n"),
              std::string::npos)
        << console_;
    EXPECT_EQ(console_.find("Write errors"), std::string::npos) << console_;
    EXPECT_EQ(console_.find("QEL file"), std::string::npos) << "viewer mode has no translator footer";
    // The box goes to the progress file as well as the console.
    EXPECT_NE(progress_.written().find("  *   Model successfully processed          *"), std::string::npos);
}

TEST_F(GcoFileTest, OmissionsInViewerModeChangeTheBoxsMiddleLine) {
    run_options.viewer = 1;
    std::vector<gco_data> slots = test_slots(1);
    // Type 21 is the upper end of the unsupported range from 17 to 21.
    entity_header h0 = model_header(21);
    slots[0].header = &h0;
    std::string path = gco_file_test_path("viewer_omission.bin");
    EXPECT_EQ(write(path, 0, slots.data(), 1), 0);
    EXPECT_NE(console_.find("Write errors found - see progress file"), std::string::npos) << console_;
    // The blanks differ between the two places: two after "processed" on the console, one in the
    // progress file. Both lines have the same width, so the box's right edge stays aligned.
    EXPECT_NE(console_.find("  *       Model processed  with omissions   *\n"), std::string::npos) << console_;
    std::string log = progress_.written();
    EXPECT_NE(log.find("  *       Model processed with omissions    *"), std::string::npos) << log;
}

TEST_F(GcoFileTest, BitArrayAttributesWriteOneByteMoreThanTheirWholeBytes) {
    // The number of bytes is bits / 8 + 1: 8 bits give two bytes and 7 bits give one. The mask
    // must be that long, which is why mask8 has a second byte that no bit needs.
    unsigned char mask8[2] = {0x81, 0x7F};
    unsigned char mask7[1] = {0xFE};
    gco_attribute_value cells8[2], cells7[2];
    // Cell 0 holds the number of bits and cell 1 points to the mask.
    cells8[0].i = 8;
    cells8[1].mask = mask8;
    cells7[0].i = 7;
    cells7[1].mask = mask7;
    gco_attribute rows[2] = {};
    rows[0] = gco_attribute{'k', 1, "VIEW ENT VIS BITMASK", 'i', 2, cells8};
    // The type letter 't' does not turn this into a text value: it is written as 116, and the bit
    // count and mask bytes follow just as for 'i'.
    rows[1] = gco_attribute{'k', 1, "VIEW ENT VIS BITMASK", 't', 2, cells7};
    gco_attribute_list list{2, 0, rows};

    int32_t status = 0;
    const std::string written = text_file_written("bits.txt", [&](GcoWriteStream& s) {
        gco_put_attributes(s, &list, &status);
    });
    EXPECT_EQ(status, 0);
    // Each byte sign-extended: 0x81 is -127, 0xFE is -2.
    EXPECT_EQ(joined_lines(written), "KWC GCO 1,2,107,1,20,VIEW ENT VIS BITMASK,105,2,8,-127,127,"
                                             "107,1,20,VIEW ENT VIS BITMASK,116,2,7,-2");
}

TEST_F(GcoFileTest, AnAttributeWithTooFewCellsIsWrittenWithZerosNotReadBeyond) {
    gco_attribute_value one_cell[1];
    one_cell[0].i = 16;  // three mask bytes announced, but no mask cell
    gco_attribute rows[3] = {};
    // The name differs from the one in the bit array test but the output has the same form, so the
    // pair 'k', 1 selects it and not the name. 16 / 8 + 1 gives the three zeros.
    rows[0] = gco_attribute{'k', 1, "BITS", 'i', 1, one_cell};
    rows[1] = gco_attribute{'k', 2, "ENT VIS ATTR", 'i', 1, one_cell};
    // Two cells are announced with no array behind them. The count 2 is still written, followed by
    // two zeros, so a reader finds as many values as it was told to expect.
    rows[2] = gco_attribute{'u', 7, "N", 'i', 2, nullptr};
    gco_attribute_list list{3, 0, rows};
    int32_t status = 0;
    const std::string written = text_file_written("few_cells.txt", [&](GcoWriteStream& s) {
        gco_put_attributes(s, &list, &status);
    });
    // In the second row the cell that exists is written as 16 and the seven absent ones as 0,
    // while the count field stays at the 1 the row gives.
    EXPECT_EQ(joined_lines(written), "KWC GCO 1,3,107,1,4,BITS,105,1,16,0,0,0,"
                                             "107,2,12,ENT VIS ATTR,105,1,16,0,0,0,0,0,0,0,"
                                             "117,7,1,N,105,2,0,0");
}

TEST_F(GcoFileTest, VisibilityAttributesWriteEightCellsOfFixedTypes) {
    gco_attribute_value cells[8];
    std::memset(cells, 0, sizeof cells);
    cells[0].i = 1;
    cells[1].i = 2;
    cells[2].d = 0.5;
    cells[3].i = 3;
    cells[4].d = -2.25;
    cells[5].i = 4;
    cells[6].i = 5;
    cells[7].i = 6;
    gco_attribute rows[1] = {};
    // The type letter 'i' does not describe all the cells: the third and fifth are doubles, here
    // 0.5 and -2.25, and the other six are integers.
    rows[0] = gco_attribute{'k', 2, "ENT VIS ATTR", 'i', 8, cells};
    gco_attribute_list list{1, 0, rows};
    int32_t status = 0;
    const std::string written = text_file_written("vis.txt", [&](GcoWriteStream& s) {
        gco_put_attributes(s, &list, &status);
    });
    EXPECT_EQ(written, "KWC GCO \n1,1,107,2,12,ENT VIS ATTR,105,8,1,2,0.5,3,-2.25,4,5,6\n");
}

TEST_F(GcoFileTest, AttributeValuesAreWrittenByTheirType) {
    gco_attribute_value c[1], sh[1], in[2], fl[1], d[1], other[1];
    c[0].c = 'x';
    sh[0].s = -3;
    in[0].i = 70000;
    // 70000 is 0x00011170, so its bytes are 0, 1, 0x11 and 0x70.
    in[1].i = -1;
    fl[0].f = 0.25f;
    d[0].d = 1e10;
    other[0].i = 99;
    gco_attribute rows[6] = {};
    rows[0] = gco_attribute{'u', 10, "C", 'c', 1, c};
    // A short takes four bytes in the file, like an integer: -3 becomes FF FF FF FD.
    rows[1] = gco_attribute{'u', 11, "S", 's', 1, sh};
    rows[2] = gco_attribute{'u', 12, "I", 'i', 2, in};
    rows[3] = gco_attribute{'u', 13, "F", 'f', 1, fl};
    rows[4] = gco_attribute{'u', 14, "D", 'd', 1, d};
    rows[5] = gco_attribute{'u', 15, "X", 'z', 1, other};
    gco_attribute_list list{6, 0, rows};
    // The stream is opened by hand because text_file_written makes only the text form, and here
    // the width of each value matters.
    GcoWriteStream s;
    std::string path = gco_file_test_path("typed.bin");
    ASSERT_EQ(open_gco_file(path.c_str(), 0, s), 0);
    int32_t status = 0;
    gco_put_attributes(s, &list, &status);
    ASSERT_EQ(close_gco_file(s), 0);
    std::string expected = "kwc gco " + raw_bytes({0, 0, 0, 1, 0, 0, 0, 6}) +
                           raw_bytes({'u', 0, 0, 0, 10, 0, 0, 0, 1, 'C', 'c', 0, 0, 0, 1, 'x'}) +
                           raw_bytes({'u', 0, 0, 0, 11, 0, 0, 0, 1, 'S', 's', 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFD}) +
                           raw_bytes({'u', 0, 0, 0, 12, 0, 0, 0, 1, 'I', 'i', 0, 0, 0, 2, 0, 1, 0x11, 0x70, 0xFF, 0xFF,
                                      0xFF, 0xFF}) +
                           // the float widened to a double
                           raw_bytes({'u', 0, 0, 0, 13, 0, 0, 0, 1, 'F', 'f', 0, 0, 0, 1, 0x3F, 0xD0, 0, 0, 0, 0, 0, 0}) +
                           raw_bytes({'u', 0, 0, 0, 14, 0, 0, 0, 1, 'D', 'd', 0, 0, 0, 1, 0x42, 0x02, 0xA0, 0x5F, 0x20,
                                      0, 0, 0}) +
                           // an unknown type writes no values
                           raw_bytes({'u', 0, 0, 0, 15, 0, 0, 0, 1, 'X', 'z', 0, 0, 0, 1});
    EXPECT_EQ(read_file(path), expected);
}

// A text value with a line feed: a blank in the text form, kept in the binary
// form, and the block's own text is not changed by either.
TEST_F(GcoFileTest, ALineFeedInATextAttributeIsABlankInTextAndTheBlockKeepsIt) {
    char note[] = "two\nlines";
    gco_attribute_value cells[1];
    cells[0].t = note;
    gco_attribute rows[1] = {};
    rows[0] = gco_attribute{'u', 50, "NOTE", 't', 1, cells};
    gco_attribute_list list{1, 0, rows};
    std::vector<gco_data> slots = test_slots(1);
    entity_header h0 = model_header(0);
    slots[0].header = &h0;
    slots[0].attributes = &list;

    std::string text_path = gco_file_test_path("lf.txt");
    ASSERT_EQ(write(text_path, 1, slots.data(), 1), 0);
    // The length field is 9 in both forms, since the blank takes the place of the line feed one
    // for one. 117 is 'u', 116 is 't', and the 1 before the 9 is the number of cells.
    EXPECT_NE(read_file(text_path).find(",1,1,117,50,4,NOTE,116,1,9,two lines\n"), std::string::npos)
        << read_file(text_path);
    EXPECT_STREQ(note, "two\nlines");

    std::string binary_path = gco_file_test_path("lf.bin");
    ASSERT_EQ(write(binary_path, 0, slots.data(), 1), 0);
    EXPECT_NE(read_file(binary_path).find(raw_bytes({0, 0, 0, 9}) + "two\nlines"), std::string::npos);
    EXPECT_STREQ(note, "two\nlines");
}

TEST_F(GcoFileTest, EmptyOrNegativeListsAreWrittenAsNone) {
    gco_relations no_rows{3, nullptr};
    gco_relation row{'a', 1, 2};
    gco_relations negative{-1, &row};
    gco_attribute_list no_attributes{2, 0, nullptr};
    int32_t status = 0;
    const std::string written = text_file_written("lists.txt", [&](GcoWriteStream& s) {
        gco_put_relations(s, nullptr, &status);
        gco_put_relations(s, &no_rows, &status);
        gco_put_relations(s, &negative, &status);
        gco_put_attributes(s, nullptr, &status);
        gco_put_attributes(s, &no_attributes, &status);
    });
    // The three relation lists each give version 10 and count 0, and the two attribute lists
    // version 1 and count 0. A count of 3 without rows must not reach the file, or a reader would
    // look for three rows.
    EXPECT_EQ(written, "KWC GCO \n10,0,10,0,10,0,1,0,1,0\n");
}

TEST_F(GcoFileTest, TheFrameWritersWriteNothingWhileTheStatusIsSet) {
    entity_header h = model_header(1);
    GcoWriteStream s;
    std::string path = gco_file_test_path("status_set.bin");
    ASSERT_EQ(open_gco_file(path.c_str(), 0, s), 0);
    // Any earlier failure is stood for by a status other than 0. The writers leave the value as it
    // is, so the first error code reaches the end of a sequence of calls that does not check in
    // between.
    int32_t status = 10;
    gco_put_header(s, &h, &status);
    gco_put_relations(s, nullptr, &status);
    gco_put_attributes(s, nullptr, &status);
    gco_put_type_record(s, 1, nullptr, &status);
    ASSERT_EQ(close_gco_file(s), 0);
    EXPECT_EQ(status, 10);
    EXPECT_EQ(read_file(path), "kwc gco ");
}

TEST_F(GcoFileTest, AppendingToTheConfirmFileAddsASecondWholeFile) {
    std::vector<gco_data> slots = test_slots(1);
    entity_header h0 = model_header(0);
    slots[0].header = &h0;
    std::string path = gco_file_test_path("append.txt");
    // The path helper has already removed the file, so the first call starts from nothing and only
    // the second has something to append to. TearDown clears the variable.
    setenv("KW_APPEND_TO_CONFIRM_FILE", "1", 1);
    ASSERT_EQ(write_gco_file(path.c_str(), 1, slots.data(), 1), 0);
    ASSERT_EQ(write_gco_file(path.c_str(), 1, slots.data(), 1), 0);
    const std::string one = "KWC GCO ,9,1,1\n#0,100,0,2,0,4,109,0,121,121,110,10,0,1,0\n";
    EXPECT_EQ(read_file(path), one + one);
}

TEST_F(GcoFileTest, PutGcoDebugSetsTheDrawingDebugLevelForOneCall) {
    std::vector<gco_data> slots = test_slots(1);
    entity_header h0 = model_header(0);
    slots[0].header = &h0;
    std::string path = gco_file_test_path("debug.bin");
    setenv("PUTGCODEBUG", "20005", 1);
    ASSERT_EQ(write(path, 0, slots.data(), 1), 0);
    // The level is the variable's value less 20000, so 20005 gives 5 and 20000 gives 0.
    EXPECT_EQ(gco_drawing_debug_level(), 5);
    EXPECT_NE(console_.find("DEBUG put gco debug level 20005"), std::string::npos) << console_;
    setenv("PUTGCODEBUG", "20000", 1);
    ASSERT_EQ(write(path, 0, slots.data(), 1), 0);
    EXPECT_EQ(gco_drawing_debug_level(), 0);
    // Leaves a level other than 0 behind. Without this step the 0 from the call before would
    // satisfy the last check even if the level were never reset.
    setenv("PUTGCODEBUG", "20003", 1);
    ASSERT_EQ(write(path, 0, slots.data(), 1), 0);
    unsetenv("PUTGCODEBUG");
    ASSERT_EQ(write(path, 0, slots.data(), 1), 0);
    EXPECT_EQ(gco_drawing_debug_level(), 0) << "every call resets the level";
}

}  // namespace
