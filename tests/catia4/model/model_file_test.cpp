// Model file open: section lengths, the open messages, input kinds, files of
// both forms from the test-only writer, several models in one file, the title
// banner and the close.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "base/run_status.h"
#include "catia4/model/block_store.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_sequencer.h"
#include "model_test_support.h"

namespace {

// Builds small models in memory with the test writer, damages some of them at known offsets, saves
// them and checks what opening makes of them: status codes, exact screen and log text, and the
// contents of the Model, Data and Index blocks. The writer's layout supplies the offsets at which
// a test patches a length record or compares a section. An open fills process-wide state that the
// getters and the block store then read, so tests that go through several files usually call
// reset_model_state between them. The remaining tests cover the probe that tells the kinds of
// input apart and the title banner.
struct SectionCase {
    int32_t length;     // word 0
    uint32_t filler;    // words 1-19 (one of them replaced by `odd` when non-zero)
    uint32_t odd;       // a word placed at word 7 when not 0
    int status;         // expected status
    int32_t records;    // expected record count
};

TEST(SectionLength, Table) {
    // The record count is the length divided by 80 and rounded up: 84 gives 2 and 1280 gives 16.
    // The sign is tested first, then divisibility by 4, then the filler, so -3 with text in the
    // filler gives 4001 and 6 with the same text gives 4002. Filler words may be 0 or 0x40404040,
    // even mixed in one record.
    const SectionCase cases[] = {
        {80, 0x40404040u, 0, 0, 1},       {84, 0x40404040u, 0, 0, 2},        {0, 0x40404040u, 0, 0, 0},
        {160, 0, 0, 0, 2},                {1280, 0, 0x40404040u, 0, 16},     {-4, 0, 0, 4001, 0},
        {82, 0, 0, 4002, 0},              {80, 0x40404040u, 0x41424344u, 4003, 0},
        {-3, 0, 0x41424344u, 4001, 0},    {6, 0, 0x41424344u, 4002, 0},
    };
    for (const SectionCase& c : cases) {
        unsigned char record[80];
        // Starts at word 1 because word 0 holds the length, which is written last.
        for (int k = 1; k < 20; ++k) writer_store_be32(record + 4 * k, c.filler);
        if (c.odd) writer_store_be32(record + 28, c.odd);
        writer_store_be32(record, c.length);
        // A start value that no case expects proves that the count is also written, as 0, when the
        // length is refused.
        int32_t n = -1;
        EXPECT_EQ(check_section_length(record, &n), c.status) << c.length;
        EXPECT_EQ(n, c.records) << c.length;
    }
}

CatiaWriterModel small_model(CatiaForm form) {
    CatiaWriterModel m;
    // The numbers differ from one another, so a getter that reads the wrong field gives a wrong
    // value and not a lucky match.
    m.form = form;
    m.title = "BRACKET-12 (REV B)";
    m.unit = 25.4;
    m.curve_tolerance = 0.25;
    m.point_tolerance = 0.0625;
    m.dimension = 5000.0;
    m.current_layer = 7;
    m.current_view = 3;
    m.entities.push_back(catia_point(1, 2, 3));
    m.entities.push_back(catia_line({0, 0, 0}, {10, 0, 0}));
    return m;
}

class ModelOpen : public ModelTest {};

TEST_F(ModelOpen, BothFormsGiveTitleToleranceUnitAndLengths) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        // The second form is opened in the same test, so the state left by the first has to go.
        reset_model_state();
        CatiaWriterLayout layout;
        path_ = save_model_bytes(write_catia_model(small_model(form), &layout));
        // Room for the 80 characters of a stored title and the closing zero.
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 1), 0);
        EXPECT_EQ(get_mvs_flag(), form == CatiaForm::mvs ? 1 : 0);
        EXPECT_DOUBLE_EQ(run_options.units, 25.4);
        EXPECT_DOUBLE_EQ(run_options.catia_curve_tol, 0.25);
        EXPECT_DOUBLE_EQ(run_options.catia_point_tol, 0.0625);
        EXPECT_DOUBLE_EQ(run_options.catia_model_dimension, 5000.0);
        // Trims and translates the title in place, so the plain comparison that follows holds only
        // after this call.
        print_catia_title(title);
        EXPECT_STREQ(title, "BRACKET-12 (REV B)");
        int32_t v = 0;
        get_data_length(&v);
        EXPECT_EQ(v, layout.data_length);
        get_index_length(&v);
        EXPECT_EQ(v, layout.index_length);
        get_entity_limit(&v);
        // The entity limit is not stored but derived from the index length, one entity for every
        // 5.
        EXPECT_EQ(v, layout.index_length / 5);
        get_model_root_record(&v);
        EXPECT_EQ(v, layout.root_record);
        get_current_layer(&v);
        EXPECT_EQ(v, 7);
        get_current_view(&v);
        EXPECT_EQ(v, 3);
        // Stored addresses count from 1 and the ira counts from 0, hence the difference of one.
        EXPECT_EQ(get_model_ira(2), layout.root_record - 1);
        EXPECT_STREQ(get_current_model_file_name(), path_.c_str());
    }
}

TEST_F(ModelOpen, IdentificationOverridesTheMvsOption) {
    // The option is set against the form of the file, here and for the second open, so a flag that
    // merely copied the option would fail.
    run_options.mvs = 1;
    ASSERT_EQ(open_written(small_model(CatiaForm::aix)), 0);
    EXPECT_EQ(get_mvs_flag(), 0);
    reset_model_state();
    run_options.mvs = 0;
    ASSERT_EQ(open_written(small_model(CatiaForm::mvs)), 0);
    EXPECT_EQ(get_mvs_flag(), 1);
}

TEST_F(ModelOpen, UnrecognisedIdentificationKeepsTheFlag) {
    CatiaWriterLayout layout;
    std::vector<unsigned char> bytes = write_catia_model(small_model(CatiaForm::mvs), &layout);
    // "CATIA" is found by the model search, but the record is neither form.
    std::memcpy(&bytes[static_cast<size_t>(layout.title_offset + 80)], "CATIAXYZ", 8);
    path_ = save_model_bytes(bytes);
    // With no recognised identification the option stands, so it has to name the form the bytes
    // were written in; the unit read below as 25.4 depends on it.
    run_options.mvs = 1;
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    EXPECT_EQ(get_mvs_flag(), 1);
    EXPECT_DOUBLE_EQ(run_options.units, 25.4);
}

TEST_F(ModelOpen, CloseResetsTheState) {
    ASSERT_EQ(open_written(small_model(CatiaForm::aix)), 0);
    close_cat_model(0);
    int32_t v = -1;
    get_model_root_record(&v);
    // The root record after a close is 11, not 0, so it cannot serve as a sign that no model is
    // open; the absent blocks can.
    EXPECT_EQ(v, 11);
    get_entity_limit(&v);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(block_exists(KW_DATA_BLOCK));
    char title[81];
    get_model_title(title);
    // A closed model has a title of one blank, not an empty one.
    EXPECT_STREQ(title, " ");
    // The file is already closed, and a second close reports that with 99999.
    EXPECT_EQ(close_model_file(), 99999);
}

TEST_F(ModelOpen, InvalidIraKind) {
    LogCapture log;
    EXPECT_EQ(get_model_ira(9), -1);
    // The result -1 is also what a stored address below 1 gives, so only the log line tells an
    // invalid kind from that.
    EXPECT_EQ(log.text(), "Error: Invalid ira type 9\n");
}

TEST_F(ModelOpen, IraOfStoredAddressesBelowOne) {
    // The workspace ring's address (Model byte 872) as stored; an address
    // below 1 names no record, down to the smallest 32-bit value.
    struct Case {
        int64_t stored;     // the stored word
        int32_t ira;        // get_model_ira(1)
    };
    // The ira is the address less one: 1 gives 0 and 7 gives 6. For INT32_MIN a 32-bit subtraction
    // of 1 would overflow, so an address below 1 has to be recognised before that step or the step
    // done in a wider type.
    const Case cases[] = {{1, 0}, {7, 6}, {0, -1}, {-5, -1}, {INT32_MIN, -1}};
    for (const Case& c : cases) {
        CatiaWriterLayout layout;
        std::vector<unsigned char> bytes = write_catia_model(small_model(CatiaForm::aix), &layout);
        // The section offset is that of the first section, the Model section, and the word is
        // stored big-endian like the other words of the file.
        writer_store_be32(&bytes[static_cast<size_t>(layout.section_offsets[0]) + 872], c.stored);
        path_ = save_model_bytes(bytes);
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
        EXPECT_EQ(get_model_ira(1), c.ira) << c.stored;
        if (c.ira < 0) {
            // The workspace walk then has no start.
            int32_t model = 1, previous = 0, workspace = 0, end = 0, status = 0;
            next_workspace(&model, &previous, &workspace, &end, &status);
            EXPECT_EQ(status, 1992) << c.stored;
        }
        // Each round opens a new file, so the model of this one is dropped first.
        reset_model_state();
    }
}

// ---- Several models in one file ----

TEST_F(ModelOpen, SecondModelAndBackToTheFirst) {
    CatiaWriterModel a = small_model(CatiaForm::aix);
    a.title = "FIRST";
    a.unit = 1.0;
    CatiaWriterModel b = small_model(CatiaForm::mvs);
    b.title = "SECOND";
    b.unit = 1000.0;
    // The two models have different forms, so the flag and the decoding of numbers have to follow
    // the model being read and not the file.
    path_ = save_model_bytes(write_catia_models({a, b}));
    char title[81] = "";
    run_options.model = 2;
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    print_catia_title(title);
    EXPECT_STREQ(title, "SECOND");
    EXPECT_DOUBLE_EQ(run_options.units, 1000.0);
    int64_t start = 0;
    // The model index here counts from 0, whereas run_options.model and the first argument of
    // cat_model_read count from 1.
    get_model_start_record(&start, 0);
    EXPECT_EQ(start, 0);
    get_model_start_record(&start, 1);
    EXPECT_GT(start, 0);

    int32_t status = -1;
    char t2[81];
    cat_model_read(1, path_.c_str(), t2, 0, 0, &status);
    EXPECT_EQ(status, 0);
    // Only the first five characters are compared, as the title has not been through
    // print_catia_title and may still carry its filling.
    EXPECT_EQ(std::string(t2, 5), "FIRST");
    EXPECT_EQ(get_mvs_flag(), 0);

    // The file holds two models. Asking for the third gives 217 and leaves model 1 current, while
    // numbers below 1 are refused with a status of their own, 220.
    cat_model_read(3, path_.c_str(), t2, 0, 0, &status);
    EXPECT_EQ(status, 217);
    int32_t current = 0;
    get_current_model_number(&current);
    EXPECT_EQ(current, 1);
    cat_model_read(-1, path_.c_str(), t2, 0, 0, &status);
    EXPECT_EQ(status, 220);
    cat_model_read(0, path_.c_str(), t2, 0, 0, &status);
    EXPECT_EQ(status, 220);
}

TEST_F(ModelOpen, SequencerPhases) {
    ASSERT_EQ(open_written(small_model(CatiaForm::aix)), 0);
    int32_t status = 0;
    // The open has already run the whole sequence, so each further step comes out of order and is
    // refused. The four codes share the ending 1994, and the leading digit, 1 to 4, tells which
    // call refused.
    model_sequence_step(1, 1, path_.c_str(), &status);
    EXPECT_EQ(status, 11994);
    model_sequence_step(2, 2, path_.c_str(), &status);
    EXPECT_EQ(status, 21994);
    model_sequence_step(1, 7, path_.c_str(), &status);
    EXPECT_EQ(status, 31994);
    int64_t p = 0;
    read_model_section(4, &p, &status);
    EXPECT_EQ(status, 41994);
}

// ---- Open failures and their messages ----

struct OpenFailureCase {
    const char* name;    // what is damaged
    int status;          // status the load gives
    const char* screen;  // screen text after the common lines
    const char* log;     // log text after the common lines
};

TEST_F(ModelOpen, FailureMessagesCharacterForCharacter) {
    // The four statuses from 4001 to 4004 share the screen line about an invalid CATIA file and
    // the FTP note in the log. Statuses 203 and 204 print a single line of their own in both
    // places.
    const OpenFailureCase cases[] = {
        {"negative", 4001, "  The binary file is not a valid CATIA file\n  Internal pointer not positive\n",
         "Error: Internal pointer not positive\n\n\nNote : This can be caused by ascii FTP to a PC\n"},
        {"odd", 4002, "  The binary file is not a valid CATIA file\n  Internal pointer not divisible by 4\n",
         "Error: Internal pointer not divisible by 4\n\n\nNote : This can be caused by ascii FTP to a PC\n"},
        {"text", 4003, "  The binary file is not a valid CATIA file\n  Invalid character in pointer record\n",
         "Error: Invalid character in pointer record\n\n\nNote : This can be caused by ascii FTP to a PC\n"},
        {"eof", 4004, "  The binary file is not a valid CATIA file\n  Unexpected end of file found\n",
         "Error: Unexpected end of file found\n\n\nNote : This can be caused by ascii FTP to a PC\n"},
        {"data", 203, "  Model data too big\n", "Error: Model data too big\n"},
        {"index", 204, "  Model index too big\n", "Error: Model index too big\n"},
    };
    for (const OpenFailureCase& c : cases) {
        reset_model_state();
        CatiaWriterLayout layout;
        std::vector<unsigned char> bytes = write_catia_model(small_model(CatiaForm::aix), &layout);
        // Start of the length record of section 1; the first three kinds of damage go into this
        // record.
        size_t l1 = static_cast<size_t>(layout.length_record_offsets[0]);
        std::string which = c.name;
        if (which == "negative") writer_store_be32(&bytes[l1], -4);
        // 82 is positive but leaves 2 when divided by 4, so it passes the sign test and fails the
        // next one.
        if (which == "odd") writer_store_be32(&bytes[l1], 82);
        // Byte 40 lies in the filler after the length word, which itself stays valid.
        if (which == "text") std::memcpy(&bytes[l1 + 40], "ABCD", 4);
        // The file ends where the length record of section 2 should begin, so section 1 is
        // complete and the result is 4004. The next two cuts fall 80 bytes into a section instead,
        // which gives 203 for Data and 204 for Index.
        if (which == "eof") bytes.resize(static_cast<size_t>(layout.length_record_offsets[1]));
        if (which == "data") bytes.resize(static_cast<size_t>(layout.section_offsets[1] + 80));
        if (which == "index") bytes.resize(static_cast<size_t>(layout.section_offsets[2] + 80));
        path_ = save_model_bytes(bytes, c.name);

        char title[81] = "";
        // The file is read twice: load_cat_model returns the status itself, while open_cat_model
        // further down turns every one of these into -1 and reports the reason as text.
        EXPECT_EQ(load_cat_model("MODEL   ", title, path_.c_str(), 1), c.status) << c.name;
        reset_model_state();

        run_options.screenprint = 1;
        // Cleared after the direct load, so that the 1 expected at the end comes from
        // open_cat_model.
        read_status = 0;
        LogCapture log;
        testing::internal::CaptureStderr();
        char title2[81] = "";
        EXPECT_EQ(open_cat_model(title2, path_.c_str(), 0, 1), -1);
        std::string screen = testing::internal::GetCapturedStderr();
        run_options.screenprint = 0;
        std::string expected_screen = std::string("  Error opening the required CATIA model file\n   ") + path_ + "\n" +
                                      c.screen;
        // The log begins with a line that the screen does not get, and it indents the path by four
        // blanks where the screen has three.
        std::string expected_log = std::string("ERROR: Reading the model file\nError: opening the required CATIA "
                                               "model file\n    ") + path_ + "\n" + c.log;
        EXPECT_EQ(screen, expected_screen) << c.name;
        EXPECT_EQ(log.text(), expected_log) << c.name;
        EXPECT_EQ(read_status, 1) << c.name;
    }
}

TEST_F(ModelOpen, OtherStatusPrintsTheCode) {
    // A file that ends inside section 1: the read's end-of-file status -1.
    CatiaWriterLayout layout;
    std::vector<unsigned char> bytes = write_catia_model(small_model(CatiaForm::aix), &layout);
    // Cuts the file 160 bytes, two records, into section 1. This status has no text of its own,
    // unlike cuts in the other two sections, so the messages give the bare number.
    bytes.resize(static_cast<size_t>(layout.section_offsets[0] + 160));
    path_ = save_model_bytes(bytes);
    run_options.screenprint = 1;
    LogCapture log;
    testing::internal::CaptureStderr();
    char title[81] = "";
    EXPECT_EQ(open_cat_model(title, path_.c_str(), 0, 1), -1);
    std::string screen = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen, "  Error opening the required CATIA model file\n   " + path_ + "\n  Error code -1\n");
    EXPECT_NE(log.text().find("Error: code -1\n"), std::string::npos);
}

TEST_F(ModelOpen, MissingFileAndSilentFailure) {
    run_options.screenprint = 1;
    LogCapture log;
    testing::internal::CaptureStderr();
    char title[81] = "";
    // A missing file is noticed before any reading, so the message is the one about file access
    // and the line about opening the required model does not appear.
    EXPECT_EQ(open_cat_model(title, "/nonexistent/model.cat", 0, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "  Error in accessing file - check file name\n");
    EXPECT_EQ(log.text(), "Error: in accessing file - check file name\n/nonexistent/model.cat\n");

    testing::internal::CaptureStderr();
    // The last argument 0 silences the messages even though screenprint is still on; the result
    // stays -1, so the caller can still tell.
    EXPECT_EQ(open_cat_model(title, "/nonexistent/model.cat", 0, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ModelOpen, NotAModelReports4003) {
    // Read as a length record, the first word is 0x78787878, which is positive and divisible by 4.
    // It passes the first two tests, and the filler of the same letters then fails with 4003.
    std::vector<unsigned char> bytes(2000, 'x');
    path_ = save_model_bytes(bytes);
    char title[81] = "";
    EXPECT_EQ(load_cat_model("MODEL   ", title, path_.c_str(), 1), 4003);
}

// ---- Input kinds ----

struct KindCase {
    const char* name;                      // what the file holds
    std::vector<std::pair<int, std::string>> marks;   // (offset, text) written into a blank file
    int32_t word32;                        // big-endian word at byte 32
    size_t size;                           // file size
    int kind;                              // expected kind
};

TEST_F(ModelOpen, InputKinds) {
    // The word at byte 32 plus 56 says where the assembly mark is looked for: 100 + 56 = 156. A
    // word of 500 still finds the mark at 156, so the word is capped at 100. In the 64-byte file
    // the word is 0 and a nine-character mark at 56 would end at byte 65, past the end, so the
    // kind is 0. A file that can be probed but has no mark counts as a model, -1.
    const KindCase cases[] = {
        {"assembly", {{100 + 56, "CATMPMAss"}}, 100, 400, 1},
        {"assembly limited", {{156, "CATMPMAss"}}, 500, 400, 1},
        {"assembly at 56", {{56, "CATMPMAss"}}, 0, 400, 1},
        {"spool", {{136, "SPOOL"}}, 0, 400, 2},
        {"modses", {{320, "MODSES  "}}, 0, 400, 2},
        {"model", {}, 0, 400, -1},
        {"short model", {}, 0, 100, -1},
        {"too short", {}, 0, 64, 0},
        {"negative word", {}, -1000, 400, 0},
        {"no word", {}, 0, 20, 0},
    };
    for (const KindCase& c : cases) {
        std::vector<unsigned char> bytes(c.size, ' ');
        // The word takes up bytes 32 to 35, so a file needs 36 bytes to hold it; the 20-byte case
        // goes without and is unreadable.
        if (c.size >= 36) writer_store_be32(&bytes[32], c.word32);
        for (const auto& m : c.marks) std::memcpy(&bytes[static_cast<size_t>(m.first)], m.second.data(), m.second.size());
        std::string path = save_model_bytes(bytes, "kind");
        EXPECT_EQ(get_cat_file_kind(path.c_str(), 0), c.kind) << c.name;
    }
    LogCapture log;
    // A null name gives 0 like a missing file, and the two are told apart only by their messages.
    EXPECT_EQ(get_cat_file_kind(nullptr, 1), 0);
    EXPECT_EQ(get_cat_file_kind("/nonexistent/x.cat", 1), 0);
    EXPECT_EQ(log.text(), "Error NULL file name passed\n  Error in accessing file - check file name /nonexistent/x.cat\n");
    ASSERT_EQ(open_written(small_model(CatiaForm::aix)), 0);
    EXPECT_EQ(get_cat_file_kind(path_.c_str(), 1), -1);
}

struct UnreadableCase {
    const char* name;           // what the input is
    std::string bytes;          // its content ("" with directory: none)
    bool directory;             // a directory instead of a file
    std::string screen;         // standard error, $P the path
    std::string log;            // message log, $P the path
};

// Replaces every "$P" in text by path.
std::string with_path(std::string text, const std::string& path) {
    // Each search starts again at the beginning of the text, so the path must not contain the
    // placeholder itself or the loop would not end.
    for (size_t at; (at = text.find("$P")) != std::string::npos;) text.replace(at, 2, path);
    return text;
}

TEST_F(ModelOpen, EveryUnreadableInputSaysWhy) {
    std::string negative(400, ' ');
    writer_store_be32(reinterpret_cast<unsigned char*>(&negative[32]), -1000);
    std::string short_probe(100, ' ');
    // The probe would start at 50 + 56 = 106, beyond the 100 bytes of this input, although the
    // word itself can be read.
    writer_store_be32(reinterpret_cast<unsigned char*>(&short_probe[32]), 50);
    const std::string not_catia_eof =
        "  Error opening the required CATIA model file\n   $P\n"
        "  The binary file is not a valid CATIA file\n  Unexpected end of file found\n";
    const std::string not_catia_eof_log =
        "Error: opening the required CATIA model file\n    $P\n"
        "Error: Unexpected end of file found\n\n\nNote : This can be caused by ascii FTP to a PC\n";
    // The first two file cases fail on the word at byte 32 and so begin with a line about the
    // failed read. In the two probe cases the word is read and only the place it leads to is bad,
    // so that line is missing. The directory fails earlier still, when it is opened, and gives one
    // message.
    const UnreadableCase cases[] = {
        {"directory", "", true, "  Error in opening file - check file name $P\n",
         "  Error in opening file - check file name $P\n"},
        {"empty file", "", false, "  Error failed to read\n" + not_catia_eof,
         "  Error failed to read\n" + not_catia_eof_log},
        {"no word at byte 32", std::string(20, 'x'), false, "  Error failed to read\n" + not_catia_eof,
         "  Error failed to read\n" + not_catia_eof_log},
        {"probe past the end", short_probe, false, not_catia_eof, not_catia_eof_log},
        {"probe before the start", negative, false,
         "  Error opening the required CATIA model file\n   $P\n"
         "  The binary file is not a valid CATIA file\n  Internal pointer not positive\n",
         "Error: opening the required CATIA model file\n    $P\n"
         "Error: Internal pointer not positive\n\n\nNote : This can be caused by ascii FTP to a PC\n"},
    };
    run_options.screenprint = 1;
    for (const UnreadableCase& c : cases) {
        std::string path = model_test_path(c.name);
        if (c.directory) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        } else {
            std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
            ASSERT_TRUE(save_catia_file(path, bytes));
        }
        LogCapture log;
        // Standard output is captured as well, to show that the reasons go to standard error only.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_cat_file_kind(path.c_str(), 1), KW_CAT_KIND_UNREADABLE) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), with_path(c.screen, path)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(log.text(), with_path(c.log, path)) << c.name;
        // Without the verbose flag only the unread word at byte 32 is reported.
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_cat_file_kind(path.c_str(), 0), KW_CAT_KIND_UNREADABLE) << c.name;
        std::string quiet = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(quiet.empty() || quiet == "  Error failed to read\n") << c.name << ": " << quiet;
        // The mkdir above fails on a directory that already exists, so leaving this one behind
        // could break a later run.
        if (c.directory) rmdir(path.c_str());
    }
}

// ---- Title banner ----

struct TitleCase {
    std::string stored;   // title as stored
    int mvs;              // MVS flag
    std::string kept;     // title after trimming and translation
    std::string printed;  // screen output
};

TEST_F(ModelOpen, TitleBanner) {
    // One character more than fits behind the label: a title of 56 stays on the label's line, one
    // of 57 moves to an indented line of its own.
    const std::string long57(57, 'A');
    // Trailing blanks of either form are cut from the kept title. A title with nothing left prints
    // no banner at all, neither the label nor the blank line after it.
    const TitleCase cases[] = {
        {"\xC2\xD9\xC1\xC3\xD2\xC5\x40\x40\x40", 1, "BRACKE", "    CATIA title   : BRACKE\n \n"},
        {"X" + std::string(79, ' '), 0, "X", "    CATIA title   : X\n \n"},
        {long57 + "   ", 0, long57, "    CATIA title   : \n    " + long57 + "\n \n"},
        {std::string(56, 'B'), 0, std::string(56, 'B'), "    CATIA title   : " + std::string(56, 'B') + "\n \n"},
        {std::string(80, ' '), 0, "", ""},
        {"\x40\x40\x20", 1, "", ""},
        // Each title is translated when its bytes are EBCDIC text and kept
        // when they are printable ASCII, whatever the model's form.
        {"\xC2\xD9\xC1\xC3\xD2\xC5\x40\x40\x40", 0, "BRACKE", "    CATIA title   : BRACKE\n \n"},
        {"\xC2\xD9\xC1\xC3\xD2\xC5\xE3\x60\xF1\xF2\x40\x4D\xD9\xC5\xE5\x40\xC2\x5D", 0,
         "BRACKET-12 (REV B)", "    CATIA title   : BRACKET-12 (REV B)\n \n"},
        {"\x82\x99\x81\x83\x92\x85\xa3\x4B\xF1", 0, "bracket.1", "    CATIA title   : bracket.1\n \n"},
        {"BRACKET-12 (REV B)", 1, "BRACKET-12 (REV B)", "    CATIA title   : BRACKET-12 (REV B)\n \n"},
        {"part@home", 1, "part@home", "    CATIA title   : part@home\n \n"},
        // Neither form: the model's form decides.
        {"\xC2\x8A\xC1", 0, "\xC2\x8A\xC1", "    CATIA title   : \xC2\x8A\xC1\n \n"},
        {"\xC2\x8A\xC1", 1, "B A", "    CATIA title   : B A\n \n"},
    };
    for (const TitleCase& c : cases) {
        // No model is open in this test, so the flag that an open would set is stored directly.
        store_mvs_flag(c.mvs);
        char title[81] = {};
        // The buffer is zeroed and at most 80 of its 81 bytes are filled, so a title of full
        // length is still terminated.
        std::memcpy(title, c.stored.data(), std::min<size_t>(c.stored.size(), 80));
        run_options.screenprint = 1;
        run_options.info = 1;
        LogCapture log;
        testing::internal::CaptureStdout();
        print_catia_title(title);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(log.text(), c.printed);
        EXPECT_EQ(std::string(title), c.kept);
    }
    // The flag was stored by hand in the loop, so it is put back by hand.
    store_mvs_flag(0);
}

TEST_F(ModelOpen, TitlesOfEitherFormPrintInBothModelForms) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        // Together with the outer loop this covers four combinations of model form and title form,
        // and the banner must read the same in all of them.
        for (bool other : {false, true}) {
            SCOPED_TRACE(std::string(form == CatiaForm::mvs ? "MVS" : "AIX") + (other ? ", other form" : ""));
            reset_model_state();
            CatiaWriterModel m = small_model(form);
            m.title = "Pump housing 7-B (left)";
            m.title_in_other_form = other;
            path_ = save_model_bytes(write_catia_model(m));
            char title[81] = "";
            ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
            // The flag follows the form of the model, even when the title is written in the other
            // one.
            EXPECT_EQ(get_mvs_flag(), form == CatiaForm::mvs ? 1 : 0);
            run_options.screenprint = 1;
            testing::internal::CaptureStdout();
            print_catia_title(title);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "    CATIA title   : Pump housing 7-B (left)\n \n");
            run_options.screenprint = 0;
        }
    }
}

// ---- Block store ----

TEST_F(ModelOpen, BlockWriteGrowthAndReadMessages) {
    ASSERT_EQ(open_written(small_model(CatiaForm::aix)), 0);
    int64_t size = get_block_size(KW_INDEX_BLOCK);
    // Indexes count elements of the given size, here 4 bytes, so this is the first word past the
    // end of the block.
    int64_t e = size / 4;
    std::vector<int32_t> words(201, 0x01020304);
    // A write at the end can extend the block by 800 bytes. 201 words need 804, so the write is
    // refused with 3 and the size stays as it was; 200 words fit exactly.
    EXPECT_EQ(block_write(KW_INDEX_BLOCK, 4, e, 201, words.data()), 3);
    EXPECT_EQ(get_block_size(KW_INDEX_BLOCK), size);
    EXPECT_EQ(block_write(KW_INDEX_BLOCK, 4, e, 200, words.data()), 0);
    EXPECT_EQ(get_block_size(KW_INDEX_BLOCK), size + 800);
    EXPECT_EQ(block_read_one(KW_INDEX_BLOCK, 4, e + 199), 0x01020304);
    EXPECT_EQ(block_write(KW_INDEX_BLOCK, 4, -1, 1, words.data()), 3);

    // The refused reads below are expected to leave messages in the log at this debug level.
    run_options.debug_level = 4;
    LogCapture log;
    e = get_block_size(KW_DATA_BLOCK) / 4;
    int32_t out[4];
    // All four reads return 3, but only two of them are logged: starting exactly at the end is a
    // warning and starting one element further an error. A start inside the block with too many
    // elements, or with a negative count, is refused without a message.
    EXPECT_EQ(block_read(KW_DATA_BLOCK, 4, e, 1, out), 3);
    EXPECT_EQ(block_read(KW_DATA_BLOCK, 4, e + 1, 1, out), 3);
    EXPECT_EQ(block_read(KW_DATA_BLOCK, 4, e - 1, 2, out), 3);
    EXPECT_EQ(block_read(KW_DATA_BLOCK, 4, e - 1, -5, out), 3);
    EXPECT_EQ(log.text(), "Warning: Invalid index for Data block " + std::to_string(e) + " size 1\nError: Invalid index for Data block " +
                              std::to_string(e + 1) + " size 1\n");
    // This function returns the value itself, so a failed read looks the same as a stored -1.
    // Where the difference matters, block_read with its separate status has to be used.
    EXPECT_EQ(block_read_one(KW_DATA_BLOCK, 4, e), -1);
    // The codes depend on the function called: block_read gives 4 for a block number that does not
    // exist and 3 for a bad range, while model_block_read reports a range past the end as -2.
    EXPECT_EQ(block_read(7, 4, 0, 1, out), 4);
    EXPECT_EQ(model_block_read(0, KW_DATA_BLOCK, get_block_size(KW_DATA_BLOCK), 1, out), -2);
    EXPECT_EQ(read_data_bytes(8, 4, out), -3);
    run_options.debug_level = 0;
}

TEST_F(ModelOpen, BlocksHoldTheSectionsAsStoredAndWritesStayInMemory) {
    CatiaWriterLayout layout;
    const std::vector<unsigned char> file = write_catia_model(small_model(CatiaForm::mvs), &layout);
    path_ = save_model_bytes(file);
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    // Each block is its section's records, byte for byte as in the file.
    const int blocks[3] = {KW_MODEL_BLOCK, KW_DATA_BLOCK, KW_INDEX_BLOCK};
    for (int k = 0; k < 3; ++k) {
        const int64_t size = get_block_size(blocks[k]);
        ASSERT_GT(size, 0);
        const size_t from = static_cast<size_t>(layout.section_offsets[static_cast<size_t>(k)]);
        // Checked before the comparison, since memcmp would otherwise read beyond the bytes of the
        // file.
        ASSERT_LE(from + static_cast<size_t>(size), file.size());
        const unsigned char* bytes = block_bytes_at(blocks[k], 0, size);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::memcmp(bytes, &file[from], static_cast<size_t>(size)), 0) << blocks[k];
        // One byte too many makes the whole request fail; the range is not shortened to what the
        // block holds.
        EXPECT_EQ(block_bytes_at(blocks[k], 0, size + 1), nullptr);
        EXPECT_EQ(block_bytes_at(blocks[k], size, 1), nullptr);
    }
    // A write inside the Data block, a write that grows the Index block and
    // a reservation that grows the Model block: the blocks change, keep
    // their other bytes, and the file does not change.
    const int64_t data_size = get_block_size(KW_DATA_BLOCK);
    // Four equal bytes read the same in either byte order, so the marker compares equal however
    // the block stores its words.
    const int32_t marker = 0x5A5A5A5A;
    ASSERT_EQ(block_write(KW_DATA_BLOCK, 4, 5, 1, &marker), 0);
    EXPECT_EQ(block_read_one(KW_DATA_BLOCK, 4, 5), marker);
    EXPECT_EQ(get_block_size(KW_DATA_BLOCK), data_size);
    const size_t data_from = static_cast<size_t>(layout.section_offsets[1]);
    // Word 5 covers bytes 20 to 23, so the bytes before 20 and from 24 onwards must still equal
    // the file.
    EXPECT_EQ(std::memcmp(block_bytes_at(KW_DATA_BLOCK, 0, 20), &file[data_from], 20), 0);
    EXPECT_EQ(std::memcmp(block_bytes_at(KW_DATA_BLOCK, 24, data_size - 24), &file[data_from + 24],
                          static_cast<size_t>(data_size - 24)),
              0);
    const int64_t index_size = get_block_size(KW_INDEX_BLOCK);
    ASSERT_EQ(block_write(KW_INDEX_BLOCK, 4, index_size / 4, 1, &marker), 0);
    // Growth starts from the last whole word, which is why the size is divided and multiplied by
    // 4. One written word adds a full growth step, and the words after it read as 0.
    EXPECT_EQ(get_block_size(KW_INDEX_BLOCK), index_size / 4 * 4 + KW_BLOCK_GROWTH);
    EXPECT_EQ(block_read_one(KW_INDEX_BLOCK, 4, index_size / 4), marker);
    EXPECT_EQ(block_read_one(KW_INDEX_BLOCK, 4, index_size / 4 + 1), 0);
    const size_t index_from = static_cast<size_t>(layout.section_offsets[2]);
    EXPECT_EQ(std::memcmp(block_bytes_at(KW_INDEX_BLOCK, 0, index_size), &file[index_from],
                          static_cast<size_t>(index_size)),
              0);
    const int64_t model_size = get_block_size(KW_MODEL_BLOCK);
    // Unlike a write past the end, a reservation gives exactly the size asked for. The 16 new
    // bytes are four words, and the last of them, at offset 3, reads as 0.
    ASSERT_EQ(reserve_block_bytes(KW_MODEL_BLOCK, model_size + 16), 0);
    EXPECT_EQ(get_block_size(KW_MODEL_BLOCK), model_size + 16);
    EXPECT_EQ(block_read_one(KW_MODEL_BLOCK, 4, model_size / 4 + 3), 0);
    const size_t model_from = static_cast<size_t>(layout.section_offsets[0]);
    EXPECT_EQ(std::memcmp(block_bytes_at(KW_MODEL_BLOCK, 0, model_size), &file[model_from],
                          static_cast<size_t>(model_size)),
              0);
    // The model is closed before the file is read back, so a write held back until the close would
    // be noticed too.
    reset_model_state();
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte larger than the file, so that a file that had grown would give a longer read count
    // and fail the check.
    std::vector<unsigned char> after(file.size() + 1);
    EXPECT_EQ(std::fread(after.data(), 1, after.size(), f), file.size());
    std::fclose(f);
    after.resize(file.size());
    EXPECT_TRUE(after == file);
    // Opened again, the model is as written.
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    EXPECT_NE(block_read_one(KW_DATA_BLOCK, 4, 5), marker);
    EXPECT_EQ(get_block_size(KW_INDEX_BLOCK), index_size);
}

TEST_F(ModelOpen, ReleasedPagesReadAgainAsStoredAndWrittenBlocksKeepTheirWrites) {
    CatiaWriterLayout layout;
    const std::vector<unsigned char> file = write_catia_model(small_model(CatiaForm::aix), &layout);
    path_ = save_model_bytes(file);
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    const int blocks[3] = {KW_MODEL_BLOCK, KW_DATA_BLOCK, KW_INDEX_BLOCK};
    const unsigned char* before[3] = {};
    // Taken before the write and the releases, to compare the addresses afterwards.
    for (int k = 0; k < 3; ++k) before[k] = block_bytes_at(blocks[k], 0, get_block_size(blocks[k]));
    // A write makes the Data block a copy of its own; the release leaves
    // that copy alone.
    const int32_t marker = 0x5A5A5A5A;
    ASSERT_EQ(block_write(KW_DATA_BLOCK, 4, 5, 1, &marker), 0);
    // Taken after the write, so only the releases lie between this value and the comparisons.
    const uint64_t generation = model_generation();
    // Repeated so that pages are released again after the comparisons below have read them back
    // in.
    for (int round = 0; round < 3; ++round) {
        release_model_file_pages();
        // The release changes nothing the memos of the model depend on.
        EXPECT_EQ(model_generation(), generation);
        for (int k = 0; k < 3; ++k) {
            const int64_t size = get_block_size(blocks[k]);
            const unsigned char* bytes = block_bytes_at(blocks[k], 0, size);
            ASSERT_NE(bytes, nullptr);
            if (blocks[k] != KW_DATA_BLOCK) {
                // A block without writes keeps its address through a release, so pointers obtained
                // earlier stay usable. The Data block is left out because its write gave it a
                // separate copy.
                EXPECT_EQ(bytes, before[k]) << blocks[k];
            }
            const size_t from = static_cast<size_t>(layout.section_offsets[static_cast<size_t>(k)]);
            if (blocks[k] == KW_DATA_BLOCK) {
                EXPECT_EQ(block_read_one(KW_DATA_BLOCK, 4, 5), marker);
                EXPECT_EQ(std::memcmp(bytes, &file[from], 20), 0);
                EXPECT_EQ(std::memcmp(bytes + 24, &file[from + 24], static_cast<size_t>(size - 24)), 0);
            } else {
                EXPECT_EQ(std::memcmp(bytes, &file[from], static_cast<size_t>(size)), 0) << blocks[k];
            }
        }
        int32_t length = 0;
        // The getters must go on working after a release, not only direct access to the blocks.
        get_data_length(&length);
        EXPECT_GT(length, 0);
    }
    // With no model open the release does nothing.
    reset_model_state();
    release_model_file_pages();
    EXPECT_FALSE(block_exists(KW_DATA_BLOCK));
}

TEST_F(ModelOpen, CheckedViewsRefuseEveryRangeOutsideTheBlock) {
    path_ = save_model_bytes(write_catia_model(small_model(CatiaForm::aix)));
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    const int blocks[3] = {KW_MODEL_BLOCK, KW_DATA_BLOCK, KW_INDEX_BLOCK};
    for (int block : blocks) {
        const int64_t size = get_block_size(block);
        ASSERT_GT(size, 8);
        // A range of length 0 at the start is valid and gives the block's address, so a null
        // result always means refusal here.
        const unsigned char* start = block_bytes_at(block, 0, 0);
        ASSERT_NE(start, nullptr);
        // The view points into the block itself and is not a copy, which is why the addresses can
        // be compared.
        EXPECT_EQ(block_bytes_at(block, 8, size - 8), start + 8);
        EXPECT_EQ(block_bytes_at(block, size, 0), start + size);   // the empty range at the end
        EXPECT_EQ(block_bytes_at(block, size - 4, 4), start + size - 4);
        // Negative, huge and wrapping offsets and lengths.
        const int64_t refused[][2] = {
            {-1, 1},         {-1, 0},        {-8, 16},          {0, -1},         {4, -4},
            {size, 1},       {size + 1, 0},  {size - 4, 5},     {1, size},       {INT64_MIN, 0},
            {INT64_MIN, 8},  {INT64_MAX, 0}, {INT64_MAX, 1},    {0, INT64_MAX},  {8, INT64_MAX},
            {0, INT64_MIN},  {size, INT64_MIN}, {-size, size},  {-size, 2 * size},
        };
        for (const auto& r : refused) {
            EXPECT_EQ(block_bytes_at(block, r[0], r[1]), nullptr) << block << ": " << r[0] << ", " << r[1];
        }
    }
    // Block numbers that name no block.
    for (int block : {0, 4, -1}) EXPECT_EQ(block_bytes_at(block, 0, 0), nullptr) << block;
    // Closed: every block is absent, every range refused.
    reset_model_state();
    for (int block : blocks) {
        EXPECT_FALSE(block_exists(block));
        // Even the empty range at 0, accepted while the model was open, is refused now.
        EXPECT_EQ(block_bytes_at(block, 0, 0), nullptr);
        EXPECT_EQ(block_bytes_at(block, 0, 1), nullptr);
    }
}

TEST_F(ModelOpen, ZeroLengthSectionGivesAnEmptyBlock) {
    // A model whose Data section is empty opens; every Data access is out of range.
    CatiaWriterModel m;
    CatiaWriterLayout layout;
    std::vector<unsigned char> bytes = write_catia_model(m, &layout);
    // Rewrite: move nothing, just claim section 2 has 0 bytes and drop its records.
    size_t l2 = static_cast<size_t>(layout.length_record_offsets[1]);
    size_t s3 = static_cast<size_t>(layout.length_record_offsets[2]);
    std::vector<unsigned char> out(bytes.begin(), bytes.begin() + static_cast<long>(l2 + 80));
    // A length of 0 means no data records, so the reader expects the length record of section 3
    // right after this one. That is what the insertion below puts there.
    writer_store_be32(&out[l2], 0);
    out.insert(out.end(), bytes.begin() + static_cast<long>(s3), bytes.end());
    path_ = save_model_bytes(out);
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    // An empty block still exists, which sets it apart from the blocks of a closed model.
    EXPECT_TRUE(block_exists(KW_DATA_BLOCK));
    EXPECT_EQ(get_block_size(KW_DATA_BLOCK), 0);
    // With size 0 even the first byte is out of range, so the read gives its failure value.
    EXPECT_EQ(block_read_one(KW_DATA_BLOCK, 1, 0), -1);
    int32_t v = 0;
    get_data_length(&v);
    EXPECT_EQ(v, 1);   // cut to the empty block
}

}  // namespace
