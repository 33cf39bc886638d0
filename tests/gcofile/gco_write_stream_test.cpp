// The GCO interchange file's stream: the bytes of each value in both forms,
// the text form's separators and 80-byte lines, the binary buffer.
#include "gcofile/gco_write_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace {

// Each test passes a file name of its own, so the tests can share one output directory without
// overwriting each other's files.
std::string stream_test_path(const std::string& name) {
    return std::string(KW_TEST_OUTPUT_DIR) + "/gco_stream_" + name;
}

// Builds the expected bytes from integers. Each is narrowed to char, so 0xFF becomes the single
// byte FF, and push_back keeps zero bytes, at which a string made from a plain literal would end.
std::string bytes_of(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Opens a stream of the form on a fresh file; the magic is already written.
class StreamFile {
public:
    // Append mode is switched off and an old file removed before opening, so the bytes read back
    // come from this stream alone. The result of the open is kept in opened_ for the test to
    // check, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    StreamFile(const std::string& name, int form) : path_(stream_test_path(name)) {
        unsetenv("KW_APPEND_TO_CONFIRM_FILE");
        std::remove(path_.c_str());
        opened_ = open_gco_file(path_.c_str(), form, stream_);
    }
    GcoWriteStream& stream() { return stream_; }
    int opened() const { return opened_; }
    // Closes the stream and gives the file's bytes behind the 8-byte magic.
    std::string close_and_read_body() {
        // The close has to come before the read: it writes out what the stream still holds, such
        // as an unfinished text line. EXPECT is used because ASSERT needs a function returning
        // void.
        EXPECT_EQ(close_gco_file(stream_), 0);
        std::string all = read_file(path_);
        // substr(8) throws on a string shorter than 8 bytes. The marker text returned instead
        // makes the caller's comparison fail and shows what the file held. In the text form the
        // magic shares its line with the first values, so the body starts with their separator, as
        // in ",5".
        return all.size() >= 8 ? all.substr(8) : std::string("<short file: ") + all + ">";
    }
    // For tests that compare the magic as well, or that need every line from its true start.
    std::string close_and_read_all() {
        EXPECT_EQ(close_gco_file(stream_), 0);
        return read_file(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    GcoWriteStream stream_;
    int opened_ = -1;
};

TEST(GcoWriteStream, OpenSetsUpEachFormAndWritesItsMagic) {
    StreamFile text("magic.txt", 1);
    ASSERT_EQ(text.opened(), 0);
    EXPECT_EQ(text.stream().form, 1);
    EXPECT_EQ(text.stream().block_size, 80);
    // The line feed is not part of the magic. The close ends the unfinished line, so the file is 8
    // + 1 = 9 bytes long; the binary form below gets no such ending and stays at 8.
    EXPECT_EQ(text.close_and_read_all(), "KWC GCO \n");

    // Any form other than 1 is the binary form.
    StreamFile binary("magic.bin", 7);
    ASSERT_EQ(binary.opened(), 0);
    EXPECT_EQ(binary.stream().form, 0);
    EXPECT_EQ(binary.stream().block_size, 800);
    EXPECT_EQ(binary.close_and_read_all(), "kwc gco ");
}

// A failed open must leave the file pointer null in both forms, and a null path is refused with
// the same -1 instead of being passed on.
TEST(GcoWriteStream, OpenFailsForAFileThatCannotBeCreated) {
    GcoWriteStream text;
    EXPECT_EQ(open_gco_file("/nonexistent-dir/x.gco", 1, text), -1);
    EXPECT_EQ(text.file, nullptr);
    GcoWriteStream binary;
    EXPECT_EQ(open_gco_file("/nonexistent-dir/x.gco", 0, binary), -1);
    EXPECT_EQ(binary.file, nullptr);
    GcoWriteStream no_path;
    EXPECT_EQ(open_gco_file(nullptr, 0, no_path), -1);
}

TEST(GcoWriteStream, IdsBelowTwoToTheTwentyFourStartWithTheMarkerInBinary) {
    StreamFile f("ids.bin", 0);
    gco_put_id(f.stream(), 5);
    gco_put_id(f.stream(), 0);
    gco_put_id(f.stream(), 16777215);
    gco_put_id(f.stream(), 16777216);
    gco_put_id(f.stream(), 0x12345678);
    // Trace of the limit: 16777215 is 2^24 - 1, the largest value three bytes hold, so it is
    // written as 23 FF FF FF. 16777216 needs the fourth byte and is written as a plain big-endian
    // word, 01 00 00 00, without the marker. Both layouts take four bytes.
    EXPECT_EQ(f.close_and_read_body(),
              bytes_of({0x23, 0, 0, 5, 0x23, 0, 0, 0, 0x23, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}));
}

// The limit of the binary form does not apply here: 16777216 carries the marker just as 5 does.
TEST(GcoWriteStream, IdsInTextAreTheMarkerAndTheNumber) {
    StreamFile f("ids.txt", 1);
    gco_put_id(f.stream(), 5);
    gco_put_id(f.stream(), 16777216);
    EXPECT_EQ(f.close_and_read_body(), ",#5,#16777216\n");
}

TEST(GcoWriteStream, IntegersAreBigEndianTwosComplementInBinary) {
    StreamFile f("ints.bin", 0);
    gco_put_int(f.stream(), -1);
    gco_put_int(f.stream(), 0x01020304);
    gco_put_short(f.stream(), -2);       // sign-extended
    gco_put_u16(f.stream(), 0xFFFE);     // zero-extended
    gco_put_char(f.stream(), 'm');       // one byte, never a word
    gco_put_char(f.stream(), static_cast<char>(0xE9));
    // The short and the unsigned 16-bit value are each widened to a four-byte word, which is where
    // the extension shows: -2 gives FF FF FF FE, but 0xFFFE gives 00 00 FF FE. With the two single
    // characters the body is 4 * 4 + 2 = 18 bytes.
    EXPECT_EQ(f.close_and_read_body(), bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0,
                                                 0xFF, 0xFE, 'm', 0xE9}));
}

TEST(GcoWriteStream, IntegersAndCharactersAreDecimalInText) {
    StreamFile f("ints.txt", 1);
    gco_put_int(f.stream(), -1);
    gco_put_short(f.stream(), -2);
    gco_put_u16(f.stream(), 0xFFFE);
    gco_put_char(f.stream(), 'm');
    gco_put_char(f.stream(), static_cast<char>(0xE9));  // read as a signed char
    // 0xE9 is 233 unsigned, and read as a signed char it is 233 - 256 = -23. The unsigned 16-bit
    // value 0xFFFE stays positive, 65534.
    EXPECT_EQ(f.close_and_read_body(), ",-1,-2,65534,109,-23\n");
}

TEST(GcoWriteStream, DoublesAreTheirBitPatternBigEndianInBinary) {
    StreamFile f("doubles.bin", 0);
    gco_put_double(f.stream(), 1.0);
    gco_put_f64(f.stream(), -2.5);
    // -2.5 is -1.25 * 2^1: the sign bit and the biased exponent 1024 give C00, and the fraction
    // 0.25 gives the next digit 4, hence C0 04 and six zero bytes. Both double writers use the
    // same layout.
    EXPECT_EQ(f.close_and_read_body(),
              bytes_of({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0x04, 0, 0, 0, 0, 0, 0}));
}

TEST(GcoWriteStream, DoublesAreSixteenSignificantDigitsInText) {
    StreamFile f("doubles.txt", 1);
    gco_put_double(f.stream(), 1.0);
    gco_put_double(f.stream(), 0.1);
    gco_put_double(f.stream(), -1.5e-300);
    // Sixteen digits print 0.1 as "0.1", where seventeen would give 0.10000000000000001. Trailing
    // zeros are dropped, so 1.0 is written as "1".
    EXPECT_EQ(f.close_and_read_body(), ",1,0.1,-1.5e-300\n");
}

TEST(GcoWriteStream, StringsAreTheirLengthThenTheirBytesInBinary) {
    StreamFile f("strings.bin", 0);
    gco_put_str(f.stream(), "abc");
    gco_put_str(f.stream(), "");
    gco_put_str(f.stream(), nullptr);  // an absent text is the empty string
    // The length is a four-byte big-endian word and no terminating zero follows the bytes. The
    // empty and the absent string are therefore the same four zero bytes.
    EXPECT_EQ(f.close_and_read_body(), bytes_of({0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GcoWriteStream, StringsInTextAreTheLengthACommaAndTheBytes) {
    GcoWriteStream s;
    std::string path = stream_test_path("strings.txt");
    unsetenv("KW_APPEND_TO_CONFIRM_FILE");
    ASSERT_EQ(open_gco_file(path.c_str(), 1, s), 0);
    ASSERT_EQ(gco_flush(s), 0);  // the magic's line ends: the next value starts a line
    gco_put_str(s, "abc");       // starts the line: no separator in front
    gco_put_str(s, "abc");       // mid-line: a separator in front
    ASSERT_EQ(gco_flush(s), 0);
    gco_put_str(s, "");
    ASSERT_EQ(gco_flush(s), 0);
    gco_put_str(s, nullptr);
    ASSERT_EQ(close_gco_file(s), 0);
    // Whether a separator is written depends on the position in the line, so the same "abc"
    // appears once without and once with a comma in front. The comma after the length belongs to
    // the string and stays even when no bytes follow, as in "0,".
    EXPECT_EQ(read_file(path), "KWC GCO \n3,abc,3,abc\n0,\n0,\n");
}

// The first flush ends the magic's line and the second finds nothing held. Neither the second
// flush nor the close may add an empty line.
TEST(GcoWriteStream, FlushWithNothingHeldWritesNothing) {
    StreamFile f("flush.txt", 1);
    EXPECT_EQ(gco_flush(f.stream()), 0);
    EXPECT_EQ(gco_flush(f.stream()), 0);
    EXPECT_EQ(f.close_and_read_all(), "KWC GCO \n");
}

// A line holding 78 bytes gets the separator at byte 79; the 5-byte number
// does not fit and starts the next line.
TEST(GcoWriteStream, ANumberThatDoesNotFitStartsTheNextLine) {
    StreamFile f("line78.txt", 1);
    std::string fill(70, 'x');  // 8 magic bytes + 70 = 78
    // gco_put_bytes adds no separator of its own, so the fill can be set to an exact count before
    // the number is written.
    ASSERT_EQ(gco_put_bytes(f.stream(), fill.data(), fill.size()), 0);
    ASSERT_EQ(f.stream().fill, 78);
    gco_put_int(f.stream(), 12345);
    EXPECT_EQ(f.close_and_read_body(), fill + ",\n12345\n");
}

// A line of exactly 80 bytes: the separator of the next value begins the
// next line.
TEST(GcoWriteStream, AFullLineSendsTheSeparatorToTheNextLine) {
    StreamFile f("line80.txt", 1);
    std::string fill(72, 'y');
    ASSERT_EQ(gco_put_bytes(f.stream(), fill.data(), fill.size()), 0);
    // A full line is held, not written at once: the fill stays at 80 until the next value needs
    // room. Then the line goes out and the comma opens the new one.
    ASSERT_EQ(f.stream().fill, 80);
    gco_put_int(f.stream(), 7);
    EXPECT_EQ(f.close_and_read_body(), fill + "\n,7\n");
}

TEST(GcoWriteStream, ALongStringIsCutIntoLinesOfEightyBytes) {
    StreamFile f("long.txt", 1);
    std::string text;
    for (int i = 0; i < 200; ++i) text.push_back(static_cast<char>('a' + i % 26));
    gco_put_str(f.stream(), text.c_str());
    gco_put_int(f.stream(), 9);
    // The length and its comma stay on the magic's line, which then holds 8 + 5 = 13 bytes. The
    // string does not use up the rest of that line but starts a new one and is cut at 80, 160 and
    // 200. The last piece has 40 bytes, so its line stays open and takes ",9".
    std::string expected = ",200,\n" + text.substr(0, 80) + "\n" + text.substr(80, 80) + "\n" + text.substr(160) +
                           ",9\n";
    EXPECT_EQ(f.close_and_read_body(), expected);
}

TEST(GcoWriteStream, NoTextLineIsLongerThanEightyBytes) {
    StreamFile f("lines.txt", 1);
    // The mix gives numbers of changing width and strings of 0 to 96 bytes, some longer than a
    // line, so that line ends fall at many different places within a value.
    for (int i = 0; i < 300; ++i) {
        gco_put_double(f.stream(), 1.0 / (i + 3));
        gco_put_id(f.stream(), i * 1000);
        gco_put_str(f.stream(), std::string(static_cast<size_t>(i % 97), 'q').c_str());
    }
    std::string all = f.close_and_read_all();
    size_t start = 0;
    int lines = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // This has to be an ASSERT. With no line feed found, end is npos, end + 1 wraps to 0, and
        // the loop would start again at the first line without end.
        ASSERT_NE(end, std::string::npos) << "the last line has no line feed";
        EXPECT_LE(end - start, 80u) << "line " << lines;
        start = end + 1;
        ++lines;
    }
    // Guards against a loop that checked next to nothing. The strings alone add up to 14004 bytes,
    // which need at least 176 lines of 80.
    EXPECT_GT(lines, 100);
}

TEST(GcoWriteStream, LineBreaksBecomeBlanksInTextOnlyAndTheCallersTextIsKept) {
    char text[] = "a\nb\rc";
    {
        StreamFile f("crlf.txt", 1);
        gco_put_str(f.stream(), text);
        // Each line break is replaced by one blank, so the written length 5 still matches the
        // bytes that follow. The binary form below keeps the breaks, since it has no lines to
        // protect.
        EXPECT_EQ(f.close_and_read_body(), ",5,a b c\n");
    }
    // The array is writable, so a writer that replaced the breaks in place would be caught here.
    // It would also spoil the input of the binary half that follows.
    EXPECT_STREQ(text, "a\nb\rc");
    {
        StreamFile f("crlf.bin", 0);
        gco_put_str(f.stream(), text);
        EXPECT_EQ(f.close_and_read_body(), bytes_of({0, 0, 0, 5, 'a', '\n', 'b', '\r', 'c'}));
    }
    EXPECT_STREQ(text, "a\nb\rc");
}

TEST(GcoWriteStream, BinaryBytesPassTheBufferWholeAndInOrder) {
    StreamFile f("buffer.bin", 0);
    std::string expected;
    // 2000 bytes in pieces of varying size, then pieces that cross the
    // 64 KiB buffer twice.
    for (int i = 0; i < 500; ++i) {
        gco_put_int(f.stream(), i);
        // The largest value is 499, or 0x01F3, so the two upper bytes are zero for the whole loop.
        expected += bytes_of({0, 0, (i >> 8) & 0xFF, i & 0xFF});
    }
    std::string big(1700, 'z');
    gco_put_bytes(f.stream(), big.data(), big.size());
    expected += big;
    // One piece of 70000 bytes is larger than the whole 65536-byte buffer, so a writer that merely
    // emptied the buffer and then copied the piece in would overrun it. The single byte after each
    // piece shows that the order is kept once the buffer has been passed.
    std::string bigger(70000, 'y');
    for (int i = 0; i < 2; ++i) {
        gco_put_bytes(f.stream(), bigger.data(), bigger.size());
        expected += bigger;
        gco_put_char(f.stream(), static_cast<char>(i));
        expected += bytes_of({i});
    }
    EXPECT_LT(f.stream().fill, f.stream().capacity);
    EXPECT_EQ(f.close_and_read_body(), expected);
}

TEST(GcoWriteStream, PointsMatricesAndPointLists) {
    StreamFile f("points.txt", 1);
    int32_t status = 0;
    double point[3] = {1, 2, 3};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double list[6] = {0.5, 0, 0, 0, -0.5, 0};
    gco_put_point3(f.stream(), point, &status);
    gco_put_matrix3(f.stream(), matrix, &status);
    gco_put_point_list(f.stream(), 2, list, &status);
    // A null list is accepted when the count is 0: the count is still written and the status stays
    // 0. With a count above 0 it is an error.
    gco_put_point_list(f.stream(), 0, nullptr, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.close_and_read_body(), ",1,2,3,1,0,0,0,1,0,0,0,1,2,0.5,0,0,0,-0.5,0,0\n");
}

TEST(GcoWriteStream, CompositeWritersWriteNothingWhileTheStatusIsSet) {
    StreamFile f("status.bin", 0);
    int32_t status = 10;
    double point[3] = {1, 2, 3};
    gco_put_point3(f.stream(), point, &status);
    gco_put_matrix3(f.stream(), point, &status);  // not read while the status is set
    gco_put_point_list(f.stream(), 1, point, &status);
    // The status set by the caller is left at 10, not replaced by the writers' own -1, so the
    // first error is the one that is reported.
    EXPECT_EQ(status, 10);
    EXPECT_EQ(f.close_and_read_body(), "");
}

TEST(GcoWriteStream, AbsentPointsFailTheStatusAndWriteNothing) {
    StreamFile f("absent.bin", 0);
    int32_t status = 0;
    gco_put_point_list(f.stream(), 3, nullptr, &status);
    EXPECT_EQ(status, -1);
    // The status must be cleared before each call. Left at -1, it would make the next writer
    // return at once, and the test would pass without reaching the null check.
    status = 0;
    gco_put_point3(f.stream(), nullptr, &status);
    EXPECT_EQ(status, -1);
    status = 0;
    gco_put_matrix3(f.stream(), nullptr, &status);
    EXPECT_EQ(status, -1);
    // The count 3 is missing from the file too, so the pointer is checked before the first byte of
    // the list is written.
    EXPECT_EQ(f.close_and_read_body(), "");
}

TEST(GcoWriteStream, AFileThatRefusesTheBytesFailsTheWrites) {
    GcoWriteStream text;
    unsetenv("KW_APPEND_TO_CONFIRM_FILE");
    // /dev/full is a Linux device that can be opened but refuses each write as if the disk were
    // full. The open still succeeds because the magic is only held in the stream at that point.
    ASSERT_EQ(open_gco_file("/dev/full", 1, text), 0);
    EXPECT_EQ(gco_flush(text), -1);  // the magic's line is refused
    // The refused line is dropped, not kept for another try, so the stream does not go on holding
    // it.
    EXPECT_EQ(text.fill, 0);
    std::string line(100, 'w');
    // 100 bytes are more than one line holds, so this call has to write a line and meets the
    // refusal itself instead of leaving it to the close.
    EXPECT_EQ(gco_put_bytes(text, line.data(), line.size()), -1);
    EXPECT_EQ(close_gco_file(text), -1);

    // The binary blocks gather in the stream's buffer of 64 KiB: the
    // refusal comes with the block that fills it, and every put after it
    // fails too.
    GcoWriteStream binary;
    ASSERT_EQ(open_gco_file("/dev/full", 0, binary), 0);
    std::string block(800, 'b');
    int refused_at = -1;
    for (int k = 0; k < 100 && refused_at < 0; ++k)
        if (gco_put_bytes(binary, block.data(), block.size()) != 0) refused_at = k;
    EXPECT_GE(refused_at, 0) << "no block was refused";
    // The magic and 81 blocks make 8 + 64800 = 64808 bytes, which still fit in 65536. The next
    // block, at k = 81, would bring them to 65608 and is the first that can be refused. The bound
    // leaves one block of slack.
    EXPECT_LE(refused_at, 82);
    int32_t status = 0;
    double point[3] = {1, 2, 3};
    gco_put_point3(binary, point, &status);
    EXPECT_EQ(close_gco_file(binary), -1);  // the held point is refused at the close
}

TEST(GcoWriteStream, AppendModeAddsASecondFileBehindTheFirst) {
    std::string path = stream_test_path("append.txt");
    std::remove(path.c_str());
    setenv("KW_APPEND_TO_CONFIRM_FILE", "", 1);  // set to anything, even empty
    for (int i = 0; i < 2; ++i) {
        GcoWriteStream s;
        ASSERT_EQ(open_gco_file(path.c_str(), 1, s), 0);
        gco_put_int(s, i);
        ASSERT_EQ(close_gco_file(s), 0);
    }
    unsetenv("KW_APPEND_TO_CONFIRM_FILE");
    // The second open adds its own magic behind the first file's last line feed, so the result is
    // two complete files in a row, not one file with more values.
    EXPECT_EQ(read_file(path), "KWC GCO ,0\nKWC GCO ,1\n");
    // Without the variable a write starts the file anew.
    GcoWriteStream s;
    ASSERT_EQ(open_gco_file(path.c_str(), 1, s), 0);
    ASSERT_EQ(close_gco_file(s), 0);
    EXPECT_EQ(read_file(path), "KWC GCO \n");
}

}  // namespace
