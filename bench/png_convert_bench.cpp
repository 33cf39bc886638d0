// PNG texture rewrite as 24-bit images: convert_png_to_24bit on a 2048 x
// 2048 palette PNG (decode, encode to a temporary file, backup copy, the new
// file moved into place, backup removed) beside libpng alone decoding the
// same file to RGB and encoding it as an RGB PNG at the same zlib level.
// Before anything is timed both outputs are decoded and checked equal to
// each other and to the image's own colours.
//
// Run pinned to one core, CPU time medians:
//   taskset -c 3 build-rel/bench/png_convert_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "jt/texture_images.h"
#include "platform/os/image_files.h"
#include "support/test_png_images.h"

namespace {

constexpr uint32_t kSide = 2048;

const std::string& work_dir() {
    static const std::string dir = [] {
        std::string d = std::filesystem::temp_directory_path().string() + "/png_convert_bench_" +
                        std::to_string(getpid());
        std::filesystem::create_directories(d);
        // Removed at exit (its name outlives the static strings).
        static const std::string* const kept = new std::string(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*kept, ignored);
        });
        return d;
    }();
    return dir;
}

const std::string& palette_file() {
    static const std::string file = [] {
        const std::string f = work_dir() + "/palette.png";
        test_png::write_palette_png(f, kSide, kSide, OS_PNG_COMPRESSION_LEVEL);
        return f;
    }();
    return file;
}

// libpng alone: decode to RGB, encode as RGB at the same level.
bool libpng_convert(const std::string& source, const std::string& target) {
    png_image in;
    std::memset(&in, 0, sizeof in);
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, source.c_str())) return false;
    in.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, nullptr)) return false;
    FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(in.height);
    for (uint32_t y = 0; y < in.height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * in.width * 3;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, OS_PNG_COMPRESSION_LEVEL);
    png_set_IHDR(png, info, in.width, in.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void restore(const std::string& target) {
    std::filesystem::copy_file(palette_file(), target, std::filesystem::copy_options::overwrite_existing);
}

std::string check_sides() {
    const std::string ours = work_dir() + "/ours.png", theirs = work_dir() + "/libpng.png";
    restore(ours);
    if (convert_png_to_24bit(ours.c_str()) != 0) return "convert_png_to_24bit failed";
    if (!libpng_convert(palette_file(), theirs)) return "libpng conversion failed";
    const test_png::PngFacts a = test_png::read_png(ours), b = test_png::read_png(theirs);
    if (!a.ok || !b.ok) return "an output does not decode";
    if (a.colour_type != PNG_COLOR_TYPE_RGB || a.bit_depth != 8) return "our output is not 8-bit RGB";
    if (a.rgb != b.rgb) return "the two outputs differ";
    if (a.rgb != test_png::pattern_rgb(kSide, kSide)) return "the outputs are not the image's colours";
    return "";
}

void BM_Ours_ConvertPngTo24Bit(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    const std::string file = work_dir() + "/ours.png";
    for (auto _ : state) {
        state.PauseTiming();
        restore(file);
        state.ResumeTiming();
        benchmark::DoNotOptimize(convert_png_to_24bit(file.c_str()));
    }
}
BENCHMARK(BM_Ours_ConvertPngTo24Bit)->Unit(benchmark::kMillisecond);

void BM_Reference_LibpngDecodeEncode(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    const std::string file = work_dir() + "/libpng.png";
    for (auto _ : state) benchmark::DoNotOptimize(libpng_convert(palette_file(), file));
}
BENCHMARK(BM_Reference_LibpngDecodeEncode)->Unit(benchmark::kMillisecond);

}  // namespace
