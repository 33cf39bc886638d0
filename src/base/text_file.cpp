/*
 * Reads text through stdio, either a whole file into one heap string or one length-limited line at
 * a time, and widens Latin-1 bytes to UTF-8. The functions share no state. read_bounded_line
 * leaves the stream after the line it consumed, so repeated calls walk through a file that the
 * caller opens and closes.
 */
#include "base/text_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

char* read_text_file(const char* path) {
    if (!path) return nullptr;
    struct stat st;
    if (stat(path, &st) != 0 || st.st_size <= 0) return nullptr;

    // Room for the whole file plus slack; text mode never delivers more bytes
    // than the file holds, and each read below is bounded by what is left.
    size_t capacity = static_cast<size_t>(st.st_size) + 512;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    if (!buffer) return nullptr;
    buffer[0] = '\0';

    FILE* fp = std::fopen(path, "r");
    if (!fp) return buffer;

    size_t used = 0;
    char line[1024];
    // A piece holds at most 1022 characters; a longer line arrives in several pieces that join up
    // again in the buffer.
    while (std::fgets(line, 1023, fp)) {
        size_t n = std::strlen(line);
        if (used + n + 1 > capacity) {
            // The file grew while we read it: take more room rather than overrun.
            size_t grown = (used + n + 1) * 2;
            char* bigger = static_cast<char*>(std::realloc(buffer, grown));
            // A failed realloc leaves the old block valid, so the text read so far is returned.
            if (!bigger) break;
            buffer = bigger;
            capacity = grown;
        }
        // The terminator is copied too and overwritten by the next piece, so the buffer is a
        // complete string after each pass.
        std::memcpy(buffer + used, line, n + 1);
        used += n;
    }
    std::fclose(fp);
    return buffer;
}

char* latin1_to_utf8(const char* text) {
    if (!text) return nullptr;
    size_t len = std::strlen(text);
    char* out = static_cast<char*>(std::malloc(2 * len + 1));
    if (!out) return nullptr;
    size_t j = 0;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out[j++] = static_cast<char>(c);
        } else {
            // For example 0xE9 becomes 0xC3 0xA9: the top two bits go into the first byte, the low
            // six into the second.
            out[j++] = static_cast<char>(0xC0 | (c >> 6));
            out[j++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out[j] = '\0';
    return out;
}

bool read_bounded_line(FILE* file, size_t max_length, std::string& line, bool* too_long) {
    line.clear();
    *too_long = false;
    // Tells an empty line, which returns true, from the end of the file.
    bool any = false;
    bool after_cr = false;
    int c;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (after_cr) continue;
        if (c == '\r') {
            after_cr = true;
        } else if (line.size() < max_length) {
            line.push_back(static_cast<char>(c));
        } else {
            *too_long = true;
        }
    }
    return any;
}
