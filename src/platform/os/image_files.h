// Image files: PNG and JPEG read into 8-bit RGB pixels and written back,
// through libpng and libjpeg-turbo.
//
// What the texture writer needs of an image library, and no more: whether a
// file is an image that decodes whole, its conversion into the format of a
// named encoder, and the copy of a file to a new name that must not exist yet
// (temporary files in a shared directory). Every image is decoded to 8 bits
// per channel, three channels: palette, grey and 16-bit images are expanded
// or reduced, and an alpha channel is dropped (a 24-bit image has none).
//
// Damaged input (a truncated file, a file that is not an image, sizes past
// the limits below) fails with a message; nothing is left half written under
// the target name only when the caller writes to a temporary name first.
#ifndef KW_PLATFORM_OS_IMAGE_FILES_H
#define KW_PLATFORM_OS_IMAGE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

// Largest width and height read, and largest pixel count (a texture of
// 16384 x 16384 at most: 768 MB of RGB would be past any use).
constexpr uint32_t OS_IMAGE_MAX_SIDE = 16384;
constexpr uint64_t OS_IMAGE_MAX_PIXELS = 64ull * 1024 * 1024;

// zlib compression level of every PNG written (zlib's default).
constexpr int OS_PNG_COMPRESSION_LEVEL = 6;
// Quality of every JPEG written (0 to 100).
constexpr int OS_JPEG_QUALITY = 90;

// An image in memory: rows top to bottom, each width RGB triples.
struct os_image {
    uint32_t width = 0;            // pixels per row; 0 for no image
    uint32_t height = 0;           // rows
    std::vector<uint8_t> rgb;      // width * height * 3 bytes
};

// The encoders, by MIME type: "image/png" and "image/jpeg".
// Index of the encoder of mime_type with its class id (*class_id, may be
// null: the index itself); -1 when there is none (a null type included).
int find_image_encoder(const char* mime_type, int* class_id);

// Reads a PNG or JPEG file (told by its first bytes) into image. 1 on
// success; 0 with *error (may be null) set to why not.
int os_read_image(const char* path, os_image* image, std::string* error);

// Writes image to path with the encoder of mime_type. With exclusive the
// file is created only when no file (nor link) of that name exists. 1 on
// success; 0 with *error set, and no file left behind that this call made.
int os_write_image(const char* path, const os_image& image, const char* mime_type, bool exclusive,
                   std::string* error);

// Loads the source image and saves it at target in the format of the
// encoder of mime_type (replacing a target that exists; with exclusive only
// when none exists). 1 on success, 0 on any failure (a null argument, a
// source that is no file or no image, an unknown type, a write that fails).
int convert_image_file(const char* source, const char* target, const char* mime_type);
int convert_image_file_exclusive(const char* source, const char* target, const char* mime_type,
                                 std::string* error);

// 1 when path is a PNG or JPEG file that decodes whole, else 0 (*error set).
int os_image_file_decodes(const char* path, std::string* error);

// Copies source to target through the file system; target is created new
// (no file nor link of that name may exist) with the owner's permissions
// only. 1 on success; 0 with *error set, and no partial target left.
int os_copy_file_exclusive(const char* source, const char* target, std::string* error);

#endif
