// Test images written and read with libpng directly (not through the
// program's image layer), so that a fault of that layer cannot hide in both
// the making and the checking of a test image.
#ifndef KW_TESTS_SUPPORT_TEST_PNG_IMAGES_H
#define KW_TESTS_SUPPORT_TEST_PNG_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

namespace test_png {

// A decoded PNG as libpng reports it.
struct PngFacts {
    bool ok = false;            // libpng read the whole file
    uint32_t width = 0;         // pixels per row
    uint32_t height = 0;        // rows
    int colour_type = -1;       // PNG_COLOR_TYPE_... of the file
    int bit_depth = 0;          // bits per sample of the file
    int channels = 0;           // samples per pixel of the file
    std::vector<uint8_t> rgb;   // the pixels expanded to 8-bit RGB, rows top to bottom
};

// The colour of palette entry i of the test palettes (256 entries).
void palette_colour(int i, uint8_t rgb[3]);
// The palette index of pixel (x, y) in the test pattern.
uint8_t pattern_index(uint32_t x, uint32_t y);

// Writes an 8-bit palette PNG of the test pattern at the zlib level given;
// true when written.
bool write_palette_png(const std::string& path, uint32_t width, uint32_t height, int compression_level = 6);
// The same pixels as an 8-bit RGB PNG.
bool write_rgb_png(const std::string& path, uint32_t width, uint32_t height, int compression_level = 6);
// The test pattern as RGB triples (what either file decodes to).
std::vector<uint8_t> pattern_rgb(uint32_t width, uint32_t height);

// Reads path with libpng (palette, grey and 16-bit expanded to 8-bit RGB,
// alpha dropped).
PngFacts read_png(const std::string& path);

// The bytes of a file; empty when it cannot be read.
std::string file_bytes(const std::string& path);
// Writes bytes to path; true when written.
bool write_bytes(const std::string& path, const std::string& bytes);

}  // namespace test_png

#endif
