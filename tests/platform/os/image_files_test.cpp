// Image files: PNG and JPEG decoding (palette, RGB, damaged and foreign
// files), the encoders by MIME type, conversion between the formats, and the
// exclusive file copy. Test images are made and checked with libpng itself.
#include "platform/os/image_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_output_dir.h"
#include "support/test_png_images.h"

namespace {

// Gives each test a directory of its own, named after the test and the process id, so tests can
// reuse short names such as p.png without meeting each other's files.
class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/image_files_" + info->name() + "_" + std::to_string(getpid());
        // Process ids are reused, so a run that died before its TearDown may have left this
        // directory behind. Old files would upset the tests that expect an output not to exist.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(ImageFilesTest, EncodersByMimeType) {
    struct Case {
        const char* type;
        int index;
    };
    // The type is matched exactly, case included: "IMAGE/PNG" is as unknown as an empty or null
    // type.
    const Case cases[] = {{"image/png", 0}, {"image/jpeg", 1}, {"image/gif", -1}, {"IMAGE/PNG", -1}, {"", -1},
                          {nullptr, -1}};
    for (const Case& c : cases) {
        // A value that is neither positive nor zero shows whether the call touched the id: an
        // unknown type must leave -7 in place, a known one must replace it with a positive id.
        int id = -7;
        EXPECT_EQ(c.index, find_image_encoder(c.type, &id)) << (c.type ? c.type : "null");
        if (c.index < 0) EXPECT_EQ(-7, id);
        else EXPECT_GT(id, 0);
    }
}

TEST_F(ImageFilesTest, PalettePngDecodesToItsColours) {
    ASSERT_TRUE(test_png::write_palette_png(path("p.png"), 37, 11));
    os_image image;
    std::string why;
    ASSERT_EQ(1, os_read_image(path("p.png").c_str(), &image, &why)) << why;
    EXPECT_EQ(37u, image.width);
    EXPECT_EQ(11u, image.height);
    // Rows must be packed without padding. At 37 pixels a row takes 111 bytes, which is not a
    // multiple of four, so rows padded to a four-byte boundary would fail this comparison.
    EXPECT_EQ(test_png::pattern_rgb(37, 11), image.rgb);
    EXPECT_EQ(1, os_image_file_decodes(path("p.png").c_str(), nullptr));
}

TEST_F(ImageFilesTest, PaletteToPngWritesEightBitRgb) {
    ASSERT_TRUE(test_png::write_palette_png(path("p.png"), 64, 40));
    ASSERT_EQ(1, convert_image_file(path("p.png").c_str(), path("rgb.png").c_str(), "image/png"));
    const test_png::PngFacts facts = test_png::read_png(path("rgb.png"));
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(2, facts.colour_type);   // PNG_COLOR_TYPE_RGB
    EXPECT_EQ(8, facts.bit_depth);
    EXPECT_EQ(3, facts.channels);
    EXPECT_EQ(test_png::pattern_rgb(64, 40), facts.rgb);
}

TEST_F(ImageFilesTest, JpegRoundTripKeepsSizeAndNearColours) {
    ASSERT_TRUE(test_png::write_rgb_png(path("rgb.png"), 48, 32));
    ASSERT_EQ(1, convert_image_file(path("rgb.png").c_str(), path("a.jpg").c_str(), "image/jpeg"));
    // A JPEG starts with the marker FF D8, followed by the FF of the next marker. This proves the
    // format from the content, since the file's name says nothing about how it was encoded.
    EXPECT_EQ("\xFF\xD8\xFF", test_png::file_bytes(path("a.jpg")).substr(0, 3));
    os_image image;
    std::string why;
    ASSERT_EQ(1, os_read_image(path("a.jpg").c_str(), &image, &why)) << why;
    EXPECT_EQ(48u, image.width);
    EXPECT_EQ(32u, image.height);
    // This must stop the test on a mismatch, because the loop below indexes the decoded pixels by
    // the length of the expected ones, 4608 bytes.
    ASSERT_EQ(48u * 32 * 3, image.rgb.size());
    // The pattern is noisy, so only the mean error is small.
    const std::vector<uint8_t> want = test_png::pattern_rgb(48, 32);
    double sum = 0;
    // The casts to int keep the difference signed before its absolute value is taken. Expected 200
    // against decoded 230 adds 30, and the sum is averaged over colour samples, not pixels.
    for (size_t i = 0; i < want.size(); ++i) sum += std::abs(int(want[i]) - int(image.rgb[i]));
    EXPECT_LT(sum / want.size(), 40.0);
}

// Each case damages a good file in one way; every damaged file fails with a
// reason and leaves no image.
TEST_F(ImageFilesTest, DamagedOrForeignFilesFailWithAReason) {
    // The good files come first because the cut and altered cases below are made from their bytes;
    // if either could not be made, those cases would prove nothing.
    ASSERT_TRUE(test_png::write_palette_png(path("good.png"), 50, 50));
    ASSERT_EQ(1, convert_image_file(path("good.png").c_str(), path("good.jpg").c_str(), "image/jpeg"));
    const std::string png = test_png::file_bytes(path("good.png"));
    const std::string jpeg = test_png::file_bytes(path("good.jpg"));
    std::string png_bad_crc = png;
    // A chunk's CRC covers its type and data, so changing a byte there without rewriting the CRC
    // makes the two disagree.
    png_bad_crc[40] = static_cast<char>(png_bad_crc[40] ^ 0x55);   // inside the palette chunk
    // A whole, valid PNG one pixel wider than the limit.
    ASSERT_TRUE(test_png::write_palette_png(path("wide.png"), OS_IMAGE_MAX_SIDE + 1, 1));
    const std::string png_wide = test_png::file_bytes(path("wide.png"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The PNG signature takes 8 bytes and the header chunk 25, so a cut at 40 keeps the whole
    // header and seven bytes of what follows. The size can then be read although no pixels can.
    const Case cases[] = {
        {"PNG cut after its header", png.substr(0, 40)},
        {"PNG cut in its image data", png.substr(0, png.size() / 2)},
        {"PNG with a damaged chunk", png_bad_crc},
        {"PNG wider than the limit", png_wide},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"JPEG cut after its markers", jpeg.substr(0, 4)},
        {"PNG signature alone", png.substr(0, 8)},
        {"text", "not an image at all\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        // Every case reuses one name without an extension, so the outcome can depend only on the
        // bytes.
        ASSERT_TRUE(test_png::write_bytes(path("bad"), c.bytes));
        os_image image;
        // A width left over from earlier use makes the zero expected below proof that a failed
        // read resets the image.
        image.width = 3;
        std::string why;
        EXPECT_EQ(0, os_read_image(path("bad").c_str(), &image, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(0u, image.width) << c.what;
        EXPECT_TRUE(image.rgb.empty()) << c.what;
        EXPECT_EQ(0, convert_image_file(path("bad").c_str(), path("out.png").c_str(), "image/png")) << c.what;
        // A failed conversion must not leave a partial output. As every round uses the same output
        // name, a file left by one case would also fail the cases after it.
        EXPECT_FALSE(std::filesystem::exists(path("out.png"))) << c.what;
    }
    os_image image;
    EXPECT_EQ(0, os_read_image(path("missing.png").c_str(), &image, nullptr));
    // A directory exists but holds no image bytes, so it must fail just as the missing file does,
    // here with no place to put a reason.
    EXPECT_EQ(0, os_read_image(dir_.c_str(), &image, nullptr));
}

TEST_F(ImageFilesTest, ConversionArgumentsAreChecked) {
    ASSERT_TRUE(test_png::write_palette_png(path("p.png"), 4, 4));
    const std::string p = path("p.png"), out = path("out.png");
    // Each call spoils one argument and keeps the other two good, so the failure can be put down
    // to that argument.
    EXPECT_EQ(0, convert_image_file(nullptr, out.c_str(), "image/png"));
    EXPECT_EQ(0, convert_image_file(p.c_str(), nullptr, "image/png"));
    EXPECT_EQ(0, convert_image_file(p.c_str(), out.c_str(), nullptr));
    EXPECT_EQ(0, convert_image_file(p.c_str(), out.c_str(), "image/bmp"));
    EXPECT_FALSE(std::filesystem::exists(out));
    // A default image has no pixels, so the writer must refuse it before creating the output.
    os_image empty;
    std::string why;
    EXPECT_EQ(0, os_write_image(out.c_str(), empty, "image/png", false, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ImageFilesTest, ExclusiveWritesRefuseExistingNamesAndLinks) {
    ASSERT_TRUE(test_png::write_palette_png(path("p.png"), 8, 8));
    ASSERT_TRUE(test_png::write_bytes(path("taken.png"), "mine"));
    // The link's target does not exist. A check that follows links would take the name for free,
    // and writing through it would create target.txt, which the checks below look for.
    ASSERT_EQ(0, symlink(path("target.txt").c_str(), path("link.png").c_str()));
    std::string why;
    EXPECT_EQ(0, convert_image_file_exclusive(path("p.png").c_str(), path("taken.png").c_str(), "image/png", &why));
    // A return of 0 is not enough: the old content must survive, which rules out opening the file
    // for truncation before refusing.
    EXPECT_EQ("mine", test_png::file_bytes(path("taken.png")));
    EXPECT_EQ(0, convert_image_file_exclusive(path("p.png").c_str(), path("link.png").c_str(), "image/png", &why));
    EXPECT_FALSE(std::filesystem::exists(path("target.txt")));
    EXPECT_EQ(0, os_copy_file_exclusive(path("p.png").c_str(), path("taken.png").c_str(), &why));
    EXPECT_EQ(0, os_copy_file_exclusive(path("p.png").c_str(), path("link.png").c_str(), &why));
    EXPECT_FALSE(std::filesystem::exists(path("target.txt")));
    EXPECT_EQ("mine", test_png::file_bytes(path("taken.png")));
    // A new name is created, for its owner alone.
    ASSERT_EQ(1, convert_image_file_exclusive(path("p.png").c_str(), path("new.png").c_str(), "image/png", &why)) << why;
    struct stat st;
    ASSERT_EQ(0, stat(path("new.png").c_str(), &st));
    // The mask drops the file type bits and keeps the permissions. Under a common umask of 022, a
    // file created with mode 0666 would end up as 0644 and fail here.
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(ImageFilesTest, ExclusiveCopyCopiesEveryByte) {
    std::string bytes;
    // As 31 is odd, the bytes run through all 256 values before repeating, starting with 0, 31,
    // 62. A copy that stopped at a zero byte or translated line ends would differ.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 31) & 0xFF);
    ASSERT_TRUE(test_png::write_bytes(path("src.bin"), bytes));
    std::string why;
    ASSERT_EQ(1, os_copy_file_exclusive(path("src.bin").c_str(), path("dst.bin").c_str(), &why)) << why;
    EXPECT_EQ(bytes, test_png::file_bytes(path("dst.bin")));
    EXPECT_EQ(0, os_copy_file_exclusive(path("none.bin").c_str(), path("dst2.bin").c_str(), &why));
    // Neither a missing source nor a directory may leave an empty destination behind.
    EXPECT_EQ(0, os_copy_file_exclusive(dir_.c_str(), path("dst3.bin").c_str(), &why));
    EXPECT_FALSE(std::filesystem::exists(path("dst2.bin")));
    EXPECT_FALSE(std::filesystem::exists(path("dst3.bin")));
}

}  // namespace
