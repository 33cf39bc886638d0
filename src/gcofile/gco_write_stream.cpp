// The GCO interchange file's output stream: the buffer and line logic of the
// two forms and the value encodings.
#include "gcofile/gco_write_stream.h"

#include <cstdlib>
#include <cstring>

#include "base/message_log.h"

namespace {

constexpr int kTextLine = 80;      // the longest line of the text form
constexpr int kBinaryBlock = 800;  // the block of the binary form
// The file stream's own buffer in the binary form, which gathers the blocks.
constexpr size_t kBinaryFileBuffer = 1 << 16;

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

// Writes the held block of the binary form into the file stream, whose own
// buffer (kBinaryFileBuffer) gathers the blocks: a file that refuses the
// bytes is known at the next write of that buffer, at most that many bytes
// later, and the entity loop stops there. (A flush per block would cost a
// system call every 800 bytes.)
int write_binary_block(GcoWriteStream& stream) {
    if (stream.fill <= 0) return 0;
    if (!stream.file) {
        stream.fill = 0;
        return -1;
    }
    size_t length = static_cast<size_t>(stream.fill);
    stream.fill = 0;
    if (std::fwrite(stream.buffer, 1, length, stream.file) != length) return -1;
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
    size_t block = static_cast<size_t>(stream.block_size);
    if (block == 0 || block > sizeof stream.buffer) block = sizeof stream.buffer;
    int result = 0;
    while (count > 0) {
        size_t room = block - static_cast<size_t>(stream.fill);
        size_t take = count < room ? count : room;
        std::memcpy(stream.buffer + stream.fill, bytes, take);
        stream.fill += static_cast<int>(take);
        bytes += take;
        count -= take;
        if (static_cast<size_t>(stream.fill) == block && write_binary_block(stream) != 0) result = -1;
    }
    return result;
}

// An n-byte big-endian word (n up to 8) in the binary form: straight into the
// block when it has room (the common case, without the general byte loop),
// else through it.
int put_binary_word(GcoWriteStream& stream, uint64_t value, int n) {
    const int block = stream.block_size > 0 && stream.block_size <= static_cast<int>(sizeof stream.buffer)
                          ? stream.block_size
                          : static_cast<int>(sizeof stream.buffer);
    if (stream.fill >= 0 && stream.fill + n <= block) {
        unsigned char* out = stream.buffer + stream.fill;
        for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(value >> (8 * (n - 1 - i)));
        stream.fill += n;
        return stream.fill == block ? write_binary_block(stream) : 0;
    }
    unsigned char bytes[8];
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * (n - 1 - i)));
    return put_binary_bytes(stream, bytes, static_cast<size_t>(n));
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

void big_endian(uint64_t value, unsigned char* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(value >> (8 * (count - 1 - i)));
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
    if (stream.form == 1) {
        if (open_gco_text_file(path, stream) != 0) return -1;
    } else {
        stream.file = path ? std::fopen(path, "wb") : nullptr;
        if (!stream.file) {
            log_error("Error - failure to open binary file for write access\n");
            log_error("File name %s\n", shown_path(path));
            return -1;
        }
        stream.file_buffer.assign(kBinaryFileBuffer, 0);
        std::setvbuf(stream.file, stream.file_buffer.data(), _IOFBF, stream.file_buffer.size());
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
    return put_binary_word(stream, static_cast<uint32_t>(value), 4);
}



int gco_put_char(GcoWriteStream& stream, char value) {
    if (stream.form == 1) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<signed char>(value)));
        return put_text_value(stream, text);
    }
    return gco_put_bytes(stream, &value, 1);
}

int gco_put_f64_general(GcoWriteStream& stream, double value) {
    if (stream.form == 1) {
        char text[40];
        std::snprintf(text, sizeof text, "%.16g", value);
        return put_text_value(stream, text);
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return put_binary_word(stream, bits, 8);
}


int gco_put_id(GcoWriteStream& stream, int32_t id) {
    if (stream.form == 1) {
        char text[24];
        std::snprintf(text, sizeof text, "%c%d", stream.id_marker, id);
        return put_text_value(stream, text);
    }
    unsigned char bytes[4];
    big_endian(static_cast<uint32_t>(id), bytes, 4);
    if (id < 16777216) bytes[0] = static_cast<unsigned char>(stream.id_marker);
    return gco_put_bytes(stream, bytes, 4);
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
    if (!point) {
        *status = -1;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (gco_put_double(stream, point[i]) != 0) {
            *status = -1;
            return;
        }
    }
}

void gco_put_matrix3(GcoWriteStream& stream, const double matrix[9], int32_t* status) {
    if (!status || *status != 0) return;
    if (!matrix) {
        *status = -1;
        return;
    }
    for (int i = 0; i < 9; ++i) {
        if (gco_put_double(stream, matrix[i]) != 0) {
            *status = -1;
            return;
        }
    }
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
    for (int i = 0; i < count; ++i) {
        gco_put_point3(stream, points + 3 * i, status);
        if (*status != 0) return;
    }
}
