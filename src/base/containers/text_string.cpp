// TextString: heap string with its allocated size.
#include "base/containers/text_string.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Makes a buffer of size bytes holding text (size must be strlen(text) + 1).
static char* make_buffer(const char* text, size_t size) {
    char* buffer = static_cast<char*>(std::malloc(size));
    if (buffer) std::memcpy(buffer, text, size);
    return buffer;
}

TextString::TextString() : data(nullptr), size(0) {}

TextString::TextString(const char* text) : data(nullptr), size(0) {
    if (!text) return;
    size_t n = std::strlen(text) + 1;
    // Text whose size would not fit in int32_t leaves the string empty, as a failed malloc does;
    // size is set only once data exists, so the two fields agree.
    if (n > static_cast<size_t>(INT32_MAX)) return;
    data = make_buffer(text, n);
    if (data) size = static_cast<int32_t>(n);
}

// The fields must be empty first, because assign compares size and may free data.
TextString::TextString(const TextString& other) : data(nullptr), size(0) { assign(other); }

TextString::~TextString() {
    std::free(data);
    data = nullptr;
    size = 0;
}

TextString& TextString::operator=(const TextString& other) { return assign(other); }

TextString& TextString::assign(const TextString& other) {
    if (this == &other) return *this;
    // Sizes count the zero, so "abc" over "xyz" (4 and 4) overwrites the buffer in place, while
    // another size frees it and ends pointers taken from c_str.
    if (size != other.size) {
        std::free(data);
        data = nullptr;
        size = 0;
        if (other.size > 0) {
            data = static_cast<char*>(std::malloc(static_cast<size_t>(other.size)));
            if (!data) return *this;   // out of memory: left empty
            size = other.size;
        }
    }
    if (other.data && data) std::memcpy(data, other.data, static_cast<size_t>(size));
    return *this;
}

TextString& TextString::append(const char* text) {
    if (!text) return *this;
    // Size 4 for "abc" gives length 3; appending "de" then needs 3 + 2 + 1 = 6 bytes.
    size_t old_length = (size > 0) ? static_cast<size_t>(size) - 1 : 0;
    size_t add = std::strlen(text);
    size_t new_size = old_length + add + 1;
    if (new_size > static_cast<size_t>(INT32_MAX)) return *this;
    char* buffer = static_cast<char*>(std::malloc(new_size));
    if (!buffer) return *this;   // out of memory: unchanged
    if (old_length) std::memcpy(buffer, data, old_length);
    std::memcpy(buffer + old_length, text, add + 1);
    // Freed only after both copies, so text may point into this string's own data.
    std::free(data);
    data = buffer;
    size = static_cast<int32_t>(new_size);
    return *this;
}

const char* TextString::c_str() const { return data; }

int32_t TextString::length() const { return size > 0 ? size - 1 : 0; }

bool TextString::isEmpty() const { return size == 0; }

void TextString::setToWorkingDirectory() {
    // Ask with a growing buffer so that a deep working directory is neither
    // cut nor overrun.
    // When memory runs out the string is left as it was.
    try {
        std::string directory;
        std::vector<char> buffer(1024);
        while (buffer.size() <= (1u << 20)) {
            if (getcwd(buffer.data(), buffer.size())) {
                directory = buffer.data();
                break;
            }
            // ERANGE means the buffer was too small, so 1024, 2048 and so on up to 1048576 bytes
            // are tried; another error leaves directory empty and the result "/".
            if (errno != ERANGE) break;
            buffer.resize(buffer.size() * 2);
        }
        directory += '/';
        TextString result(directory.c_str());
        // The result has at least the '/', so an empty one means its copy failed, and the current
        // text is kept.
        if (!result.isEmpty()) assign(result);
    } catch (const std::bad_alloc&) {
    }
}
