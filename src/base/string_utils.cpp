// String helpers: in-place clean-up, comparison, extraction, UTF-8, integer
// lists and splitting into StringLists.
#include "base/string_utils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/containers/string_list.h"
#include "base/text_file.h"

// Plain range tests are used instead of tolower, so the result does not depend on the locale and
// bytes from 128 up pass through unchanged.
static char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
static char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
static bool is_digit(char c) { return c >= '0' && c <= '9'; }

void replace_char(char* text, char from, char to) {
    if (!text) return;
    for (char* p = text; *p; ++p) {
        if (*p == from) *p = to;
    }
}

void str_to_upper(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p) *p = ascii_upper(*p);
}

void str_to_lower(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p) *p = ascii_lower(*p);
}

// Writes back into the same buffer: out never runs ahead of p, so no byte is overwritten before it
// has been read.
void strip_control_chars(char* text) {
    if (!text) return;
    char* out = text;
    for (const char* p = text; *p; ++p) {
        // The test needs the unsigned value, since a plain char may be negative from 128 up. Byte
        // 127 is kept here, while is_printable stops at 126.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c <= 127) *out++ = *p;
    }
    *out = '\0';
}

void trim_trailing_blanks(char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void strip_extension(char** text) {
    if (!text || !*text || !**text) return;
    // Only the last dot counts, so "a.prt.3" becomes "a.prt". The text is shortened in place and
    // the pointer itself does not change.
    char* dot = std::strrchr(*text, '.');
    if (dot) *dot = '\0';
}

int strings_equal_nocase(const char* a, const char* b) {
    if (!a || !b) return 0;
    for (; *a && *b; ++a, ++b) {
        if (ascii_lower(*a) != ascii_lower(*b)) return 0;
    }
    // The loop stops at the shorter text, so both must have ended here: "ab" against "ABC" leaves
    // 'C' over and gives 0.
    return (*a == '\0' && *b == '\0') ? 1 : 0;
}

// The result gives no order: -1 means different or null, whichever text is greater, so it cannot
// serve as a sort comparison.
int compare_strings_nocase(const char* a, const char* b) { return strings_equal_nocase(a, b) ? 0 : -1; }

int string_ends_with(const char* text, const char* suffix, int case_sensitive) {
    if (!text || !suffix) return 0;
    size_t text_length = std::strlen(text);
    size_t suffix_length = std::strlen(suffix);
    // Besides refusing a text that equals its suffix (".prt" with ".prt" gives 0), this keeps the
    // subtraction below from wrapping.
    if (suffix_length >= text_length) return 0;
    const char* tail = text + (text_length - suffix_length);
    if (case_sensitive) return std::strcmp(tail, suffix) == 0 ? 1 : 0;
    return strings_equal_nocase(tail, suffix);
}

int string_contains(const char* text, const char* part) {
    if (!text || !part || !*text) return 0;
    return std::strstr(text, part) ? 1 : 0;
}

int extract_indexed_token(int index, const int* starts, const int* lengths, const char* line,
                          char* output, size_t output_size) {
    if (!output || output_size == 0) return -1;
    // Terminated before the remaining checks, so each later error return leaves an empty text and
    // not old contents.
    output[0] = '\0';
    if (index < 0 || !starts || !lengths || !line) return -1;
    int start = starts[index];
    int length = lengths[index];
    if (start < 0 || length < 0) return -1;
    size_t line_length = std::strlen(line);
    // Must come before the subtraction, which would wrap for a start past the end. A start exactly
    // at the end passes and copies nothing.
    if (static_cast<size_t>(start) > line_length) return length == 0 ? 0 : -1;
    size_t available = line_length - static_cast<size_t>(start);
    size_t wanted = static_cast<size_t>(length);
    size_t n = wanted;
    if (n > available) n = available;
    // n ends as the smallest of wanted, available and the room before the terminator. With line
    // "ABCDEF", start 4, length 5 and output_size 8, available is 2: output gets "EF" and the
    // result is -1.
    if (n > output_size - 1) n = output_size - 1;
    std::memcpy(output, line + start, n);
    output[n] = '\0';
    return n == wanted ? 0 : -1;
}

// Line made by the last extract_text_line call; released at the next call.
static char* last_text_line = nullptr;

const char* extract_text_line(const char* text, int start, int n, const char* default_text) {
    // The previous result is released before the arguments are read, so neither text nor
    // default_text may point into it. The shared pointer also means that two results cannot be
    // held at once.
    std::free(last_text_line);
    last_text_line = nullptr;
    size_t text_length = text ? std::strlen(text) : 0;
    // A start on the last character already counts as outside: for "ABCDE", start 3 with n 9 gives
    // "DE" and a newline, start 4 gives the default text.
    if (text && n > 0 && start >= 0 && static_cast<size_t>(start) + 1 < text_length) {
        size_t take = text_length - static_cast<size_t>(start);
        if (take > static_cast<size_t>(n)) take = static_cast<size_t>(n);
        // Two extra bytes hold the newline and the terminator.
        last_text_line = static_cast<char*>(std::malloc(take + 2));
        if (!last_text_line) return nullptr;
        std::memcpy(last_text_line, text + start, take);
        last_text_line[take] = '\n';
        last_text_line[take + 1] = '\0';
        return last_text_line;
    }
    // The default is copied as well, so that last_text_line is always a heap block that the next
    // call can free. No newline is added to it.
    const char* fallback = default_text ? default_text : "";
    size_t size = std::strlen(fallback) + 1;
    last_text_line = static_cast<char*>(std::malloc(size));
    if (!last_text_line) return nullptr;
    std::memcpy(last_text_line, fallback, size);
    return last_text_line;
}

// Every byte from 128 up is converted, so a text that is already UTF-8 would be encoded a second
// time; is_utf8_string can tell beforehand.
char* to_utf8(const char* text) { return latin1_to_utf8(text); }

int is_utf8_string(const char* text) {
    if (!text) return 1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char c = *p++;
        int continuation;
        // The limits are tested from the highest down, so the first match gives the number of
        // bytes that must follow. Bytes 195 169 pass, with one following byte in 128 to 191; 195
        // 65 fails.
        if (c >= 240) continuation = 3;
        else if (c >= 224) continuation = 2;
        else if (c >= 192) continuation = 1;
        else if (c >= 128) return 0;   // a continuation byte standing alone
        else continuation = 0;
        for (int k = 0; k < continuation; ++k, ++p) {
            // The terminating zero is below 128, so a cut sequence fails here.
            if (*p < 128 || *p > 191) return 0;
        }
    }
    return 1;
}

int is_utf8_text(const char* text) { return is_utf8_string(text); }

// Reads the run of digits at p, moving p past it. Values too large for any
// flag index saturate, so they are ignored like other numbers out of range.
static long long read_number(const char*& p) {
    const long long cap = 1000000000000LL;
    long long value = 0;
    for (; is_digit(*p); ++p) {
        // Past the cap the digits are still consumed but no longer added, so value stays below ten
        // times the cap and cannot overflow.
        if (value < cap) value = value * 10 + (*p - '0');
    }
    return value;
}

void parse_int_list(const char* text, int n, int32_t* flags) {
    if (!flags || n <= 0) return;
    for (int i = 0; i < n; ++i) flags[i] = 0;
    if (!text) return;

    // Anything before the first digit is skipped, a minus included, so "-3" reads as 3.
    const char* p = text;
    while (*p && !is_digit(*p)) ++p;
    // p stands on a digit at the start of each pass. For "1,3-5" the first pass stops at the comma
    // with first and last 1; the second reads 3, meets the minus and sets last to 5.
    while (*p) {
        long long first = read_number(p);
        while (*p && *p != ' ' && *p != ',' && *p != '-') ++p;
        long long last = first;
        while (*p) {
            if (*p == '-') {
                // A range: its end is the next number.
                ++p;
                while (*p && !is_digit(*p)) ++p;
                // A minus with no number after it leaves last equal to first, so "7-" sets just
                // flag 7.
                if (*p) last = read_number(p);
                break;
            }
            if (*p == ',' || is_digit(*p)) break;   // a single number
            ++p;
        }
        if (first < n && last >= 0) {
            long long lo = first < 0 ? 0 : first;
            // The range is clipped to the array: "2-9" with n 4 sets flags 2 and 3. In a falling
            // range lo exceeds hi and the loop does not run.
            long long hi = last < n ? last : n - 1;
            for (long long i = lo; i <= hi; ++i) flags[i] = 1;
        }
        while (*p && !is_digit(*p)) ++p;
    }
}

// Splits text into list; is_separator decides which bytes separate and
// keep_byte which bytes belong to a piece (others are dropped).
template <class IsSeparator, class KeepByte>
static int split_into_list(const char* text, StringList* list, IsSeparator is_separator,
                           KeepByte keep_byte) {
    if (!list) return -1;
    list->clear();
    if (!text) return 0;
    std::string piece;
    int status = 0;
    try {
        // The terminator is handled like a separator, so the last piece is stored without extra
        // code after the loop. Empty pieces are skipped: "a,,b" split at commas gives "a" and "b".
        for (const char* p = text;; ++p) {
            char c = *p;
            if (c == '\0' || is_separator(c)) {
                // A failed append is remembered in status, but the loop goes on and tries the
                // pieces that follow.
                if (!piece.empty() && !list->append(piece.c_str())) status = -1;
                piece.clear();
                if (c == '\0') break;
            } else if (keep_byte(c)) {
                piece += c;
            }
        }
    } catch (const std::bad_alloc&) {
        status = -1;
    }
    return status;
}

static bool is_printable(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 32 && u <= 126;
}

// The separator must itself be printable. A tab never separates: it is dropped, and the text on
// both sides of it joins into one piece.
int split_string_to_list(const char* text, StringList* list, char separator) {
    return split_into_list(
        text, list, [separator](char c) { return is_printable(c) && c == separator; },
        [](char c) { return is_printable(c); });
}

// Leading and doubled separators leave no entry, so "/usr//lib" gives "usr" and "lib".
int split_path_to_list(const char* path, StringList* list) {
    return split_into_list(
        path, list, [](char c) { return c == '/' || c == '\\'; },
        [](char c) { return is_printable(c); });
}

// A carriage return is kept as part of its piece: "a\r\nb" gives "a\r" and "b".
int split_lines_to_list(const char* text, StringList* list) {
    return split_into_list(
        text, list, [](char c) { return c == '\n'; }, [](char) { return true; });
}

int32_t leading_integer(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text) return 0;
    // strtol saturates at the limits of long, and these tests then narrow to 32 bits: "3000000000"
    // gives 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// In the whole-number test the range comes first, so the cast to int64_t is made only for values
// it can hold, and NaN falls through to the general case. Negative zero goes there too, because
// its integer text would lose the sign of "-0".
int format_g16(double value, char* text, size_t size) {
    if (!text || size == 0) return 0;
    // Whole numbers below 1e15 (feature radii, offsets, record numbers) have
    // the same "%.16g" text as their integer: written without the
    // floating-point conversion, which is the slow part of the general case.
    if (value > -1e15 && value < 1e15 && value == static_cast<double>(static_cast<int64_t>(value)) &&
        !(value == 0 && std::signbit(value))) {
        // to_chars writes no terminator, so one byte of size is held back for it.
        const std::to_chars_result r = std::to_chars(text, text + size - 1, static_cast<int64_t>(value));
        if (r.ec != std::errc()) {
            text[0] = '\0';
            return 0;
        }
        *r.ptr = '\0';
        return static_cast<int>(r.ptr - text);
    }
    const std::to_chars_result r = std::to_chars(text, text + size - 1, value, std::chars_format::general, 16);
    if (r.ec != std::errc()) {
        text[0] = '\0';
        return 0;
    }
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - text);
}
