// Test images through libpng (see test_png_images.h).
#include "support/test_png_images.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace test_png {

// Red equals i, so no two of the 256 entries share a colour. Entry 37 is (37, 3, 218): 37 * 7 =
// 259, which wraps to 3.
void palette_colour(int i, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(i);
    rgb[1] = static_cast<uint8_t>((i * 7) & 0xFF);
    rgb[2] = static_cast<uint8_t>(255 - i);
}

// Pixel (10, 4) gives 3 + 20 + 14 = 37; the mask wraps larger sums into the 256 palette entries.
uint8_t pattern_index(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x / 3 + y * 5 + (x ^ y)) & 0xFF); }

// Goes through the same index and colour functions as the palette writer, so both kinds of file
// can be compared with this one array.
std::vector<uint8_t> pattern_rgb(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) palette_colour(pattern_index(x, y), &out[(static_cast<size_t>(y) * width + x) * 3]);
    return out;
}

namespace {

// False when the file cannot be opened, libpng reports an error or the final close fails.
bool write_png(const std::string& path, uint32_t width, uint32_t height, bool palette, int level) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Both vectors are filled before the setjmp below: a libpng error jumps back there, and locals
    // changed after that point would have indeterminate values.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows(height);
    if (palette) {
        pixels.resize(static_cast<size_t>(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pattern_index(x, y);
        // The rows point into pixels, which must not be resized from here on.
        for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width;
    } else {
        pixels = pattern_rgb(width, height);
        for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 3;
    }
    // info is also null when png is, so this one test covers both failed creations and keeps
    // setjmp off a null png. Later libpng errors land here a second time, with a nonzero result.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    if (palette) {
        for (int i = 0; i < 256; ++i) {
            uint8_t c[3];
            palette_colour(i, c);
            colours[i].red = c[0];
            colours[i].green = c[1];
            colours[i].blue = c[2];
        }
        png_set_PLTE(png, info, colours, 256);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so a full disk may show only here.
    return std::fclose(file) == 0;
}

}  // namespace

bool write_palette_png(const std::string& path, uint32_t width, uint32_t height, int level) {
    return write_png(path, width, height, true, level);
}

bool write_rgb_png(const std::string& path, uint32_t width, uint32_t height, int level) {
    return write_png(path, width, height, false, level);
}

namespace {

// The decoding proper; everything it changes after the jump point lies
// behind its arguments, which it does not change.
bool decode(png_structp png, png_infop info, FILE* file, PngFacts* out, std::vector<png_bytep>* rows) {
    // An error in any libpng call below returns here. The buffers belong to read_png, whose
    // destructors still run normally.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    // These facts are taken before the conversions are set up, so they describe the file and not
    // the converted pixels.
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colour_type = png_get_color_type(png, info);
    out->bit_depth = png_get_bit_depth(png, info);
    out->channels = png_get_channels(png, info);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    // Must follow the conversion requests and precede the reading: it puts them into effect,
    // giving the three bytes per pixel that the buffer size below counts on.
    png_read_update_info(png, info);
    out->rgb.resize(static_cast<size_t>(out->width) * out->height * 3);
    rows->resize(out->height);
    // Taken after the resize, which may move the buffer.
    for (uint32_t y = 0; y < out->height; ++y) (*rows)[y] = out->rgb.data() + static_cast<size_t>(y) * out->width * 3;
    png_read_image(png, rows->data());
    // Reads on to the end chunk, so a file cut off after its pixels fails too.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

PngFacts read_png(const std::string& path) {
    PngFacts facts;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return facts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    // Short-circuits when either structure could not be made, so decode gets only valid ones.
    const bool ok = info && decode(png, info, file, &facts, &rows);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(file);
    // Drops what a failed decode had already filled in, so a caller sees either full facts or the
    // defaults.
    if (!ok) return PngFacts();
    facts.ok = true;
    return facts;
}

// A missing file and an empty one give the same result.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace test_png
