// The GCO interchange file's output stream: the buffer and line logic of the
// two forms and the value encodings.
#include "gcofile/gco_write_stream.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/message_log.h"

namespace {

constexpr int kTextLine = 80;      // the longest line of the text form
constexpr int kBinaryBlock = 800;  // the block of the binary form
// The binary form's buffer, written to the file when full: 64 KiB at first,
// so that a file that refuses bytes is known early, then 1 MiB once the file
// has taken a whole buffer (the file system's cost per byte falls with the
// size of the writes). Both are whole pages, so that every write but the last
// covers whole pages of the file (writes that end inside a page cost the file
// system about twice as much per byte).
constexpr int kBinaryBuffer = 1 << 16;
constexpr int kLargestBinaryBuffer = 1 << 20;

const char* shown_path(const char* path) { return path ? path : ""; }

// Writes the held line with its line feed and flushes the file stream at once.
// The buffer is emptied whether or not the file took the line.
int write_text_line(GcoWriteStream& stream) {
    if (stream.fill <= 0) return 0;
    if (!stream.file) {
        stream.fill = 0;
        return -1;
    }
    // The buffer is 800 bytes and a line at most 80: there is room for the
    // line feed behind the line.
    stream.buffer[stream.fill] = '\n';
    size_t length = static_cast<size_t>(stream.fill) + 1;
    stream.fill = 0;
    if (std::fwrite(stream.buffer, 1, length, stream.file) != length) return -1;
    if (std::fflush(stream.file) != 0) return -1;
    return 0;
}

// The binary form's bytes: the open's buffer, else the 800-byte block.
unsigned char* binary_base(GcoWriteStream& stream) {
    return stream.capacity > 0 && stream.binary_buffer ? stream.binary_buffer.get() : stream.buffer;
}

size_t binary_limit(const GcoWriteStream& stream) {
    if (stream.capacity > 0 && stream.binary_buffer) return static_cast<size_t>(stream.capacity);
    const size_t block = static_cast<size_t>(stream.block_size);
    return block == 0 || block > sizeof stream.buffer ? sizeof stream.buffer : block;
}

// Writes the held bytes of the binary form to the file stream. The buffer is
// emptied whether or not the file took them.
int write_binary_block(GcoWriteStream& stream) {
    if (stream.fill <= 0) return 0;
    if (!stream.file) {
        stream.fill = 0;
        return -1;
    }
    size_t length = static_cast<size_t>(stream.fill);
    stream.fill = 0;
    if (std::fwrite(binary_base(stream), 1, length, stream.file) != length) return -1;
    // The file took a whole buffer: the next ones are larger (the buffer is
    // empty now; without the memory the stream keeps the buffer it has).
    if (stream.capacity > 0 && stream.capacity < kLargestBinaryBuffer &&
        length == static_cast<size_t>(stream.capacity)) {
        std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[kLargestBinaryBuffer]);
        if (larger) {
            stream.binary_buffer = std::move(larger);
            stream.capacity = kLargestBinaryBuffer;
        }
    }
    return 0;
}

// Copies count bytes into the text line at the fill, a carriage return or
// line feed becoming a blank in the copy (the caller's bytes stay as they are).
void copy_into_line(GcoWriteStream& stream, const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = bytes[i];
        stream.buffer[stream.fill + static_cast<int>(i)] = (c == '\r' || c == '\n') ? ' ' : c;
    }
    stream.fill += static_cast<int>(count);
}

// One piece of the text form: a piece that does not fit into the current line
// ends that line first; a piece longer than a line is cut into lines of their
// own, the rest starting a new line.
int put_text_piece(GcoWriteStream& stream, const unsigned char* bytes, size_t count) {
    size_t line = static_cast<size_t>(stream.block_size);
    if (line == 0 || line > static_cast<size_t>(kTextLine)) line = kTextLine;
    int result = 0;
    if (stream.fill > 0 && static_cast<size_t>(stream.fill) + count > line) {
        if (write_text_line(stream) != 0) result = -1;
    }
    while (count > line) {
        copy_into_line(stream, bytes, line);
        if (write_text_line(stream) != 0) result = -1;
        bytes += line;
        count -= line;
    }
    copy_into_line(stream, bytes, count);
    return result;
}

int put_binary_bytes(GcoWriteStream& stream, const unsigned char* bytes, size_t count) {
    if (stream.fill < 0 || static_cast<size_t>(stream.fill) > binary_limit(stream)) stream.fill = 0;
    int result = 0;
    while (count > 0) {
        // Taken anew for each piece: a full buffer written may be replaced
        // by a larger one.
        unsigned char* base = binary_base(stream);
        const size_t limit = binary_limit(stream);
        size_t room = limit - static_cast<size_t>(stream.fill);
        size_t take = count < room ? count : room;
        std::memcpy(base + stream.fill, bytes, take);
        stream.fill += static_cast<int>(take);
        bytes += take;
        count -= take;
        if (static_cast<size_t>(stream.fill) == limit && write_binary_block(stream) != 0) result = -1;
    }
    return result;
}

// The separator of the text form: "," in front of a value when the line
// already holds something.
int put_separator(GcoWriteStream& stream) {
    if (stream.form != 1 || stream.fill == 0) return 0;
    return gco_put_bytes(stream, ",", 1);
}

int put_text_value(GcoWriteStream& stream, const char* text) {
    int result = put_separator(stream);
    if (gco_put_bytes(stream, text, std::strlen(text)) != 0) result = -1;
    return result;
}

}  // namespace

int open_gco_text_file(const char* path, GcoWriteStream& stream) {
    const char* mode = std::getenv("KW_APPEND_TO_CONFIRM_FILE") ? "a" : "w";
    stream.file = path ? std::fopen(path, mode) : nullptr;
    if (!stream.file) {
        progress_line("Error - failure to open text file for write access\n");
        progress_line("File name %s\n", shown_path(path));
        return -1;
    }
    return 0;
}

int open_gco_file(const char* path, int form, GcoWriteStream& stream) {
    stream.form = form == 1 ? 1 : 0;
    stream.block_size = stream.form == 1 ? kTextLine : kBinaryBlock;
    stream.fill = 0;
    stream.id_marker = '#';
    stream.file = nullptr;
    stream.binary_buffer.reset();
    stream.capacity = 0;
    if (stream.form == 1) {
        if (open_gco_text_file(path, stream) != 0) return -1;
    } else {
        stream.file = path ? std::fopen(path, "wb") : nullptr;
        if (!stream.file) {
            log_error("Error - failure to open binary file for write access\n");
            log_error("File name %s\n", shown_path(path));
            return -1;
        }
        // The stream's own buffer gathers the bytes; the file stream passes
        // each full buffer straight to the file.
        std::setvbuf(stream.file, nullptr, _IONBF, 0);
        stream.binary_buffer.reset(new unsigned char[kBinaryBuffer]);
        stream.capacity = kBinaryBuffer;
    }
    const char* magic = stream.form == 1 ? "KWC GCO " : "kwc gco ";
    if (gco_put_bytes(stream, magic, 8) != 0) {
        log_error("Error - failure to write file header\n");
        return -1;
    }
    return 0;
}

int close_gco_file(GcoWriteStream& stream) {
    if (!stream.file) {
        stream.fill = 0;
        return -1;
    }
    int result = gco_flush(stream);
    if (std::fclose(stream.file) != 0) result = -1;
    stream.file = nullptr;
    if (result != 0) log_error("Error in close of gco file\n");
    return result;
}

int gco_put_bytes(GcoWriteStream& stream, const void* bytes, size_t count) {
    if (count == 0) return 0;
    if (!bytes) return -1;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    return stream.form == 1 ? put_text_piece(stream, data, count) : put_binary_bytes(stream, data, count);
}

int gco_flush(GcoWriteStream& stream) {
    return stream.form == 1 ? write_text_line(stream) : write_binary_block(stream);
}

int gco_put_int_general(GcoWriteStream& stream, int32_t value) {
    if (stream.form == 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        return put_text_value(stream, text);
    }
    unsigned char bytes[4];
    gco_store_be32(bytes, static_cast<uint32_t>(value));
    return put_binary_bytes(stream, bytes, sizeof bytes);
}

int gco_put_char_general(GcoWriteStream& stream, char value) {
    if (stream.form == 1) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<signed char>(value)));
        return put_text_value(stream, text);
    }
    const unsigned char byte = static_cast<unsigned char>(value);
    return put_binary_bytes(stream, &byte, 1);
}

int gco_put_f64_general(GcoWriteStream& stream, double value) {
    if (stream.form == 1) {
        char text[40];
        std::snprintf(text, sizeof text, "%.16g", value);
        return put_text_value(stream, text);
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    gco_store_be64(bytes, bits);
    return put_binary_bytes(stream, bytes, sizeof bytes);
}

int gco_put_id_general(GcoWriteStream& stream, int32_t id) {
    if (stream.form == 1) {
        char text[24];
        std::snprintf(text, sizeof text, "%c%d", stream.id_marker, id);
        return put_text_value(stream, text);
    }
    unsigned char bytes[4];
    gco_store_be32(bytes, static_cast<uint32_t>(id));
    if (id < 16777216) bytes[0] = static_cast<unsigned char>(stream.id_marker);
    return put_binary_bytes(stream, bytes, sizeof bytes);
}

namespace {

// The number of whole values of size bytes that fit the binary buffer with a
// byte to spare (0 in the text form and without the buffer).
size_t binary_run(const GcoWriteStream& stream, size_t size) {
    if (stream.fill < 0 || stream.capacity <= stream.fill) return 0;
    return static_cast<size_t>(stream.capacity - stream.fill - 1) / size;
}

}  // namespace

int gco_put_f64_array_general(GcoWriteStream& stream, const double* values, size_t count) {
    if (count == 0) return 0;
    if (!values) return -1;
    size_t i = 0;
    while (i < count) {
        // A run of whole values straight into the buffer; the value that
        // fills it or crosses its end goes through the general writer.
        size_t run = binary_run(stream, 8);
        if (run > count - i) run = count - i;
        if (run > 0) {
            unsigned char* out = stream.binary_buffer.get() + stream.fill;
            const double* from = values + i;
            size_t k = 0;
            // Four at a time: the loop's own steps are a third of its work
            // one value at a time.
            for (; k + 4 <= run; k += 4) {
                uint64_t bits[4];
                std::memcpy(bits, from + k, sizeof bits);
                gco_store_be64(out + 8 * k, bits[0]);
                gco_store_be64(out + 8 * k + 8, bits[1]);
                gco_store_be64(out + 8 * k + 16, bits[2]);
                gco_store_be64(out + 8 * k + 24, bits[3]);
            }
            for (; k < run; ++k) {
                uint64_t bits = 0;
                std::memcpy(&bits, from + k, sizeof bits);
                gco_store_be64(out + 8 * k, bits);
            }
            stream.fill += static_cast<int>(8 * run);
            i += run;
            continue;
        }
        if (gco_put_f64_general(stream, values[i]) != 0) return -1;
        ++i;
    }
    return 0;
}

int gco_put_int_array_general(GcoWriteStream& stream, const int32_t* values, size_t count) {
    if (count == 0) return 0;
    if (!values) return -1;
    size_t i = 0;
    while (i < count) {
        size_t run = binary_run(stream, 4);
        if (run > count - i) run = count - i;
        if (run > 0) {
            unsigned char* out = stream.binary_buffer.get() + stream.fill;
            for (size_t k = 0; k < run; ++k) gco_store_be32(out + 4 * k, static_cast<uint32_t>(values[i + k]));
            stream.fill += static_cast<int>(4 * run);
            i += run;
            continue;
        }
        if (gco_put_int_general(stream, values[i]) != 0) return -1;
        ++i;
    }
    return 0;
}

int gco_put_str(GcoWriteStream& stream, const char* text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    // A length beyond a 32-bit count cannot be announced; such a text is not
    // written rather than written with a length that disagrees with its bytes.
    if (length > 0x7fffffffu) return -1;
    int result = gco_put_int(stream, static_cast<int32_t>(length));
    if (put_separator(stream) != 0) result = -1;
    if (gco_put_bytes(stream, text, length) != 0) result = -1;
    return result;
}

void gco_put_point3(GcoWriteStream& stream, const double point[3], int32_t* status) {
    if (!status || *status != 0) return;
    if (!point || gco_put_f64_array(stream, point, 3) != 0) *status = -1;
}

void gco_put_matrix3(GcoWriteStream& stream, const double matrix[9], int32_t* status) {
    if (!status || *status != 0) return;
    if (!matrix || gco_put_f64_array(stream, matrix, 9) != 0) *status = -1;
}

void gco_put_point_list(GcoWriteStream& stream, int16_t count, const double* points, int32_t* status) {
    if (!status || *status != 0) return;
    // Points announced but absent: nothing is written and the status fails,
    // so that no reader is promised points the file does not hold.
    if (count > 0 && !points) {
        *status = -1;
        return;
    }
    if (gco_put_short(stream, count) != 0) {
        *status = -1;
        return;
    }
    if (count > 0 && gco_put_f64_array(stream, points, 3 * static_cast<size_t>(count)) != 0) *status = -1;
}
