// Image files through libpng and libjpeg-turbo (see image_files.h).
//
// Sections: the encoders; opening files for writing; PNG read and write;
// JPEG read and write; the calls of the header.
//
// Both libraries report a fatal error by a long jump back to the function
// that set it up. Those functions keep everything that must outlive the jump
// either set before the jump point and never changed after it, or behind a
// pointer (the caller's image, the error text), so that nothing of theirs is
// indeterminate after a jump, and no C++ object with a destructor lies
// between the jump and its target.
#include "platform/os/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

// ================================================================ encoders

namespace {

struct ImageEncoder {
    const char* mime_type;   // the encoder's MIME type
    int class_id;            // its identifier
};

constexpr ImageEncoder kEncoders[] = {{"image/png", 1}, {"image/jpeg", 2}};
constexpr int kPngClass = 1;
constexpr int kJpegClass = 2;

void set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// ============================================================ file opening

// The file for writing: created new with the owner's permissions only when
// exclusive (no file and no link of that name may exist), else created or
// emptied. Null with *error set when it cannot be opened.
FILE* open_for_writing(const char* path, bool exclusive, std::string* error) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    flags |= exclusive ? (O_EXCL | O_NOFOLLOW) : O_TRUNC;
    const int fd = open(path, flags, exclusive ? 0600 : 0666);
    if (fd < 0) {
        set_error(error, std::string("cannot create ") + path + ": " + std::strerror(errno));
        return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        set_error(error, std::string("cannot open ") + path + ": " + std::strerror(errno));
        close(fd);
    }
    return file;
}

// Closes a written file; on failure (or when ok is false already) removes it.
bool finish_writing(FILE* file, const char* path, bool ok, std::string* error) {
    if (std::fflush(file) != 0 && ok) {
        set_error(error, std::string("cannot write ") + path + ": " + std::strerror(errno));
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        set_error(error, std::string("cannot write ") + path + ": " + std::strerror(errno));
        ok = false;
    }
    if (!ok) unlink(path);
    return ok;
}

bool sizes_allowed(uint64_t width, uint64_t height, std::string* error) {
    if (width == 0 || height == 0 || width > OS_IMAGE_MAX_SIDE || height > OS_IMAGE_MAX_SIDE ||
        width * height > OS_IMAGE_MAX_PIXELS) {
        set_error(error, "image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is outside the sizes read (1 to " + std::to_string(OS_IMAGE_MAX_SIDE) +
                             " a side, " + std::to_string(OS_IMAGE_MAX_PIXELS) + " pixels)");
        return false;
    }
    return true;
}

// ================================================================ PNG

// The simplified reading interface of libpng does its own error recovery:
// every failure is a zero return with the reason in the control structure.
bool read_png(const char* path, os_image* image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) {
        set_error(error, std::string("not a readable PNG image: ") + png.message);
        return false;
    }
    if (!sizes_allowed(png.width, png.height, error)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image->width = png.width;
    image->height = png.height;
    image->rgb.assign(static_cast<size_t>(PNG_IMAGE_SIZE(png)), 0);
    if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
        set_error(error, std::string("damaged PNG image: ") + png.message);
        png_image_free(&png);
        *image = os_image();
        return false;
    }
    png_image_free(&png);
    return true;
}

struct PngErrorState {
    std::jmp_buf jump;        // back to write_png
    std::string* error;       // where the message goes
};

void png_error_to_jump(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    set_error(state->error, std::string("PNG write failed: ") + message);
    std::longjmp(state->jump, 1);
}

void png_warning_ignored(png_structp, png_const_charp) {}

// Writes image to file as an 8-bit RGB PNG at the fixed compression level.
bool write_png(FILE* file, const os_image& image, std::string* error) {
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.rgb.data()) + static_cast<size_t>(y) * image.width * 3;
    PngErrorState state;
    state.error = error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, png_error_to_jump, png_warning_ignored);
    if (!png) {
        set_error(error, "PNG write failed: no memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(state.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (!info) set_error(error, "PNG write failed: no memory");
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, OS_PNG_COMPRESSION_LEVEL);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ================================================================ JPEG

struct JpegErrorState {
    jpeg_error_mgr manager;   // libjpeg's part; first, so that the library's pointer is ours
    std::jmp_buf jump;        // back to the reading or writing function
};

void jpeg_error_to_jump(j_common_ptr cinfo) {
    auto* state = reinterpret_cast<JpegErrorState*>(cinfo->err);
    std::longjmp(state->jump, 1);
}

// Warnings are counted by the library (a truncated file gives one); they are
// not printed.
void jpeg_message_ignored(j_common_ptr) {}

std::string jpeg_message(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX] = {0};
    cinfo->err->format_message(cinfo, text);
    return text;
}

// A JPEG whose decoding warned (data that ends early or is corrupt, which
// the library fills in with grey) counts as damaged.
bool read_jpeg(FILE* file, os_image* image, std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegErrorState state;
    cinfo.err = jpeg_std_error(&state.manager);
    state.manager.error_exit = jpeg_error_to_jump;
    state.manager.output_message = jpeg_message_ignored;
    if (setjmp(state.jump)) {
        set_error(error, "damaged JPEG image: " + jpeg_message(reinterpret_cast<j_common_ptr>(&cinfo)));
        jpeg_destroy_decompress(&cinfo);
        *image = os_image();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (!sizes_allowed(cinfo.image_width, cinfo.image_height, error)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        set_error(error, "JPEG image does not decode to three channels");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    image->width = cinfo.output_width;
    image->height = cinfo.output_height;
    image->rgb.assign(static_cast<size_t>(image->width) * image->height * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->rgb.data() + static_cast<size_t>(cinfo.output_scanline) * image->width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const long warnings = state.manager.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    if (warnings > 0) {
        set_error(error, "damaged JPEG image: the data is truncated or corrupt");
        *image = os_image();
        return false;
    }
    return true;
}

bool write_jpeg(FILE* file, const os_image& image, std::string* error) {
    jpeg_compress_struct cinfo;
    JpegErrorState state;
    cinfo.err = jpeg_std_error(&state.manager);
    state.manager.error_exit = jpeg_error_to_jump;
    state.manager.output_message = jpeg_message_ignored;
    if (setjmp(state.jump)) {
        set_error(error, "JPEG write failed: " + jpeg_message(reinterpret_cast<j_common_ptr>(&cinfo)));
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, OS_JPEG_QUALITY, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.rgb.data()) + static_cast<size_t>(cinfo.next_scanline) * image.width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

// ============================================================ the calls

int find_image_encoder(const char* mime_type, int* class_id) {
    if (!mime_type) return -1;
    for (int i = 0; i < static_cast<int>(sizeof kEncoders / sizeof kEncoders[0]); ++i) {
        if (std::strcmp(kEncoders[i].mime_type, mime_type) != 0) continue;
        if (class_id) *class_id = kEncoders[i].class_id;
        return i;
    }
    return -1;
}

int os_read_image(const char* path, os_image* image, std::string* error) {
    if (!path || !image) {
        set_error(error, "no image file named");
        return 0;
    }
    *image = os_image();
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        set_error(error, std::string("cannot open ") + path + ": " + std::strerror(errno));
        return 0;
    }
    unsigned char head[8] = {0};
    const size_t got = std::fread(head, 1, sizeof head, file);
    bool ok;
    if (got == sizeof head && png_sig_cmp(head, 0, sizeof head) == 0) {
        std::fclose(file);
        ok = read_png(path, image, error);
    } else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        std::rewind(file);
        ok = read_jpeg(file, image, error);
        std::fclose(file);
    } else {
        std::fclose(file);
        set_error(error, std::string(path) + " is neither a PNG nor a JPEG image");
        ok = false;
    }
    return ok ? 1 : 0;
}

int os_write_image(const char* path, const os_image& image, const char* mime_type, bool exclusive,
                   std::string* error) {
    int class_id = 0;
    if (!path || find_image_encoder(mime_type, &class_id) < 0) {
        set_error(error, std::string("no image encoder for ") + (mime_type ? mime_type : "(none)"));
        return 0;
    }
    if (image.width == 0 || image.height == 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
        set_error(error, "no image to write");
        return 0;
    }
    FILE* file = open_for_writing(path, exclusive, error);
    if (!file) return 0;
    bool ok = class_id == kPngClass ? write_png(file, image, error) : class_id == kJpegClass && write_jpeg(file, image, error);
    return finish_writing(file, path, ok, error) ? 1 : 0;
}

int convert_image_file_exclusive(const char* source, const char* target, const char* mime_type,
                                 std::string* error) {
    if (!source || !target || !mime_type) {
        set_error(error, "image conversion without a source, a target or a type");
        return 0;
    }
    os_image image;
    if (!os_read_image(source, &image, error)) return 0;
    return os_write_image(target, image, mime_type, true, error);
}

int convert_image_file(const char* source, const char* target, const char* mime_type) {
    if (!source || !target || !mime_type) return 0;
    os_image image;
    if (!os_read_image(source, &image, nullptr)) return 0;
    return os_write_image(target, image, mime_type, false, nullptr);
}

int os_image_file_decodes(const char* path, std::string* error) {
    os_image image;
    return os_read_image(path, &image, error);
}

int os_copy_file_exclusive(const char* source, const char* target, std::string* error) {
    if (!source || !target) {
        set_error(error, "file copy without a source or a target");
        return 0;
    }
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        set_error(error, std::string("cannot open ") + source + ": " + std::strerror(errno));
        return 0;
    }
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        set_error(error, std::string(source) + " is not a file");
        close(in);
        return 0;
    }
    const int out = open(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        set_error(error, std::string("cannot create ") + target + ": " + std::strerror(errno));
        close(in);
        return 0;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += w;
        }
        if (!ok) break;
    }
    if (!ok) set_error(error, std::string("cannot copy ") + source + " to " + target + ": " + std::strerror(errno));
    if (close(out) != 0 && ok) {
        set_error(error, std::string("cannot write ") + target + ": " + std::strerror(errno));
        ok = false;
    }
    close(in);
    if (!ok) unlink(target);
    return ok ? 1 : 0;
}
