// Test reader of the GCO interchange file (see the header). The file is held
// in memory; an Input reads one value at a time in the file's form and throws
// ReadError at the first value it cannot take, and the record readers build
// each object under an owner that frees it when a later value fails.
#include "support/gco_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/relations.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/contours.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/fillet_point.h"
#include "gco/objects/generator.h"
#include "gco/objects/materials.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

// Carries the finished message that read_gco_file hands to its caller. Input::fail_at puts a line
// number or byte offset in front of it; no_memory has no Input at hand, so its message has no
// position.
struct ReadError {
    std::string message;
};

// ------------------------------------------------------------------ input

class Input {
public:
    // Reading starts behind the 8-byte magic, which the caller has already looked at, so data must
    // hold at least 8 bytes. From there on pos_ stays at or below data_.size(), and the unsigned
    // subtractions data_.size() - pos_ in this class rely on that: with a larger pos_ they would
    // wrap to a huge rest.
    Input(std::vector<unsigned char> data, bool text) : data_(std::move(data)), text_(text), pos_(8) {}

    // Needed by read_sub_text, the one record reader whose steps differ between the two forms; the
    // others call the value readers below and do not care which form they are in.
    bool text() const { return text_; }

    [[noreturn]] void fail_at(size_t at, const std::string& what) const {
        char where[64];
        if (text_) {
            size_t line = 1;
            for (size_t i = 0; i < at && i < data_.size(); ++i)
                if (data_[i] == '\n') ++line;
            std::snprintf(where, sizeof where, "line %zu: ", line);
        } else {
            std::snprintf(where, sizeof where, "byte offset %zu: ", at);
        }
        throw ReadError{where + what};
    }
    // Reports the start of the value read last, not the read position, which has usually moved
    // past it by the time a caller finds the value wrong. A range check after i32 therefore points
    // at the number itself.
    [[noreturn]] void fail(const std::string& what) const { fail_at(value_start_, what); }

    // The binary form is four bytes, highest first, put together by shifts so that the host's byte
    // order does not matter: 00 00 01 02 gives 258. The bytes are widened to uint32_t before
    // shifting, because a byte of 80 or more shifted by 24 as an int would run into the sign bit.
    int32_t i32(const char* what) {
        if (!text_) {
            const unsigned char* b = take(4, what);
            return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) |
                                        uint32_t(b[3]));
        }
        std::string token = text_token(what);
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so a value left by an
        // earlier call would make a good number look bad.
        errno = 0;
        long long value = std::strtoll(token.c_str(), &end, 10);
        // An empty token comes from two commas in a row: in "5,,6" the separator takes one comma
        // and the token ends at once at the next. The test of *end refuses trailing characters
        // such as "12x", and the range test is needed because long long is wider than the result.
        if (token.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
            fail(std::string("expected ") + what + " (a 32-bit integer), found '" + token + "'");
        return static_cast<int32_t>(value);
    }

    // A 16-bit value widened to 32 bits: signed, or unsigned for the mask words.
    int32_t i16(const char* what, bool is_unsigned = false) {
        // A 16-bit value takes a full 32-bit word in the binary form too, so it counts as 4 bytes
        // in the size checks of the callers. The range test runs on the wide value; without it
        // 65537 would narrow to 1 in a caller's int16_t.
        int32_t value = i32(what);
        const int32_t low = is_unsigned ? 0 : INT16_MIN;
        const int32_t high = is_unsigned ? UINT16_MAX : INT16_MAX;
        if (value < low || value > high)
            fail(std::string("expected ") + what + " (a 16-bit value), found " + std::to_string(value));
        return value;
    }

    // One raw byte in the binary form, but a decimal number in the text form, where -1 stands for
    // the byte FF. Callers that want 0 to 255 convert the result to an unsigned type themselves,
    // as read_header and read_design do.
    char byte(const char* what) {
        if (!text_) return static_cast<char>(*take(1, what));
        int32_t value = i32(what);
        if (value < -128 || value > 127)
            fail(std::string("expected ") + what + " (a byte, -128 to 127), found " + std::to_string(value));
        return static_cast<char>(value);
    }

    // The eight bytes, highest first, are gathered in an integer and copied bit for bit into the
    // double, so negative zero and NaN bits arrive unchanged. The copy goes through memcpy since
    // reading the integer through a double pointer would break the aliasing rules.
    double f64(const char* what) {
        if (!text_) {
            const unsigned char* b = take(8, what);
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits = (bits << 8) | b[i];
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        std::string token = text_token(what);
        char* end = nullptr;
        double value = std::strtod(token.c_str(), &end);
        // Only the shape of the token is tested here, not errno, so a number too small for a
        // double is taken as strtod rounds it.
        if (token.empty() || *end != '\0')
            fail(std::string("expected ") + what + " (a double), found '" + token + "'");
        return value;
    }

    // An entity id starts with '#' in both forms. In binary the mark takes the first of the four
    // bytes and leaves 24 bits for the id, so 23 00 01 02 is id 258; with another first byte the
    // four bytes together are the id. In text the digits follow the mark, as in "#258".
    int32_t id(const char* what) {
        if (!text_) {
            const unsigned char* b = take(4, what);
            if (b[0] == '#') return static_cast<int32_t>((uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
            return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) |
                                        uint32_t(b[3]));
        }
        std::string token = text_token(what);
        char* end = nullptr;
        errno = 0;
        // The digits start after the '#', so the conversion runs only when the token has more than
        // one character. For shorter tokens `end` stays null, and the size test in front of *end
        // in the next condition keeps it from being dereferenced.
        long long value = token.size() > 1 ? std::strtoll(token.c_str() + 1, &end, 10) : 0;
        if (token.size() < 2 || token[0] != '#' || *end != '\0' || errno != 0 || value < INT32_MIN ||
            value > INT32_MAX)
            fail(std::string("expected ") + what + " ('#' and an id), found '" + token + "'");
        return static_cast<int32_t>(value);
    }

    // A string is its length followed by that many bytes. Since the bytes are counted and not
    // delimited, a comma inside a text string is part of it. The length is the number of bytes
    // without the line breaks that the text form may put between them.
    std::string str(const char* what) {
        const int32_t length = i32(what);
        if (length < 0) fail(std::string("expected the length of ") + what + ", found " + std::to_string(length));
        if (!text_) {
            // Compared with the rest of the file before the string is built, so a damaged length
            // is reported and does not lead to a huge allocation. The text form cannot be tested
            // this way up front because of its line breaks; its loop stops at the end of the data.
            if (static_cast<size_t>(length) > data_.size() - pos_)
                fail(std::string("expected ") + std::to_string(length) + " bytes of " + what + ", the file has " +
                     std::to_string(data_.size() - pos_) + " left");
            std::string value(reinterpret_cast<const char*>(&data_[pos_]), static_cast<size_t>(length));
            pos_ += static_cast<size_t>(length);
            return value;
        }
        // The bytes are one piece after their own separator; line breaks inside
        // them only cut the piece into lines and are not part of the text. An
        // empty string is its length and the comma of its empty bytes: the
        // line break after that comma belongs to the next value (which may
        // start the next line, or the file may end there).
        if (length == 0) {
            bytes_separator(what);
            return std::string();
        }
        separator(what);
        std::string value;
        while (value.size() < static_cast<size_t>(length)) {
            if (pos_ >= data_.size())
                fail(std::string("expected ") + std::to_string(length) + " bytes of " + what +
                     ", the file ends after " + std::to_string(value.size()));
            if (data_[pos_] != '\n') value.push_back(static_cast<char>(data_[pos_]));
            ++pos_;
        }
        return value;
    }

    // A count of elements each needing at least `values` values (`bytes` bytes
    // in the binary form): refused when negative, above max, or when the rest
    // of the file cannot hold that many.
    int32_t count(const char* what, int64_t values, int64_t bytes, int32_t max = INT32_MAX) {
        // The count is read first and then judged against what is left behind it. A binary list of
        // 24-byte points with 100 bytes left can have at most 4 entries, so a count of 5 is
        // refused before the caller allocates anything.
        const int32_t n = i32(what);
        check_count(n, what, values, bytes, max);
        return n;
    }
    // Also called directly for sizes that are computed and not read, such as products and sums; n
    // is 64 bits wide so that these arrive without overflow. A failure is reported at the value
    // read last, which is usually the count itself.
    void check_count(int64_t n, const char* what, int64_t values, int64_t bytes, int64_t max = INT32_MAX) const {
        if (n < 0 || n > max) fail(std::string("expected ") + what + " (0 to " + std::to_string(max) + "), found " +
                                   std::to_string(n));
        // The test asks for a lower bound only: in text each value is taken as at least one byte,
        // so passing does not promise that the list is complete. The readers still fail at the
        // value where the data ends. A `per` of 0 turns the size test off and leaves the range
        // test.
        const int64_t rest = static_cast<int64_t>(data_.size() - pos_);
        const int64_t per = text_ ? values : bytes;
        if (per > 0 && n > rest / per)
            fail(std::string(what) + " " + std::to_string(n) + " is more than the rest of the file (" +
                 std::to_string(rest) + " bytes) can hold");
    }

    // The version word opens most records and must match exactly, since the layout read after it
    // is fixed. It also catches a reader that took too many or too few values in the record
    // before, as the next word then hardly ever has the expected value.
    void version(int32_t expected, const char* record) {
        const int32_t value = i32("a version word");
        if (value != expected)
            fail(std::string("expected version ") + std::to_string(expected) + " of the " + record + " record, found " +
                 std::to_string(value));
    }

    // True when the next value is an entity id or the data ends: a record
    // that may be absent is absent.
    bool at_next_entity_or_end() const {
        // Works on a copy of the position, so the record that is present can still be read from
        // its start. In binary the mark '#' is the byte 23, while the version words that open the
        // optional records start with another byte: version 8 starts with 00, and 666999667 with
        // 27.
        size_t p = pos_;
        if (text_)
            while (p < data_.size() && (data_[p] == '\n' || data_[p] == ',')) ++p;
        return p >= data_.size() || data_[p] == '#';
    }

    // The binary 32-bit word that starts `ahead` bytes after the read
    // position, when the data holds it: a look ahead that reads nothing.
    bool word_ahead(size_t ahead, int32_t* value) const {
        // The order of the tests matters: `ahead` is compared with the rest first, and only then
        // subtracted from it. The other way round the unsigned subtraction would wrap for an
        // `ahead` beyond the end and the test would pass.
        if (text_ || ahead > data_.size() - pos_ || data_.size() - pos_ - ahead < 4) return false;
        const unsigned char* b = &data_[pos_ + ahead];
        *value = static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) |
                                      uint32_t(b[3]));
        return true;
    }

    // True when the next value is the 32-bit integer -1 (binary: FF FF FF FF;
    // text: the token "-1"), without reading it.
    bool next_is_minus_one() const {
        // Callers use this where -1 takes the place of a length or a whole record. They must still
        // consume the mark with i32 after a true result, because nothing is read here.
        if (!text_) {
            int32_t value = 0;
            return word_ahead(0, &value) && value == -1;
        }
        size_t p = pos_;
        while (p < data_.size() && data_[p] == '\n') ++p;
        if (p < data_.size() && data_[p] == ',') ++p;
        while (p < data_.size() && data_[p] == '\n') ++p;
        // The character after "-1" has to end the token, otherwise "-12" or "-1.5" would count as
        // the mark. p never exceeds the size, so the subtraction cannot wrap.
        return data_.size() - p >= 2 && data_[p] == '-' && data_[p + 1] == '1' &&
               (p + 2 == data_.size() || data_[p + 2] == ',' || data_[p + 2] == '\n');
    }

    // At the end of the data (the text form may end in line feeds).
    bool at_end() const {
        // The binary form has no filler, so there a single byte left over means that the file was
        // not read completely. read_entities asks this after the last entity.
        size_t p = pos_;
        if (text_)
            while (p < data_.size() && data_[p] == '\n') ++p;
        return p >= data_.size();
    }
    size_t position() const { return pos_; }

private:
    const unsigned char* take(size_t n, const char* what) {
        // Noted before the size test so that both a short file and a later range error are
        // reported at the start of this value.
        value_start_ = pos_;
        if (data_.size() - pos_ < n)
            fail(std::string("expected ") + what + " (" + std::to_string(n) + " bytes), the file has " +
                 std::to_string(data_.size() - pos_) + " left");
        const unsigned char* b = &data_[pos_];
        pos_ += n;
        return b;
    }

    // Skips the separator in front of a value: line feeds, at most one comma,
    // line feeds. A value must be set off by one or the other.
    void separator(const char* what) {
        // Set once here for the errors about the separator itself and again at the end, so that
        // errors about the value point at its first byte and not at the comma or line feed before
        // it.
        value_start_ = pos_;
        bool seen = false;
        while (pos_ < data_.size() && data_[pos_] == '\n') ++pos_, seen = true;
        // One comma only: a second one is left in place and makes the next token empty, which the
        // number readers refuse. Line feeds after the comma are skipped as well, so a line may end
        // in a comma and the value may start the next line.
        if (pos_ < data_.size() && data_[pos_] == ',') {
            ++pos_;
            seen = true;
            while (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        }
        if (pos_ >= data_.size()) fail(std::string("expected ") + what + ", the file ends");
        // Catches a value that starts directly behind the previous one, as when a string's counted
        // bytes end before its text does. The first value after the magic needs a separator too.
        if (!seen) fail(std::string("expected ',' or a line break before ") + what);
        value_start_ = pos_;
    }

    // The separator in front of the bytes of an empty string: line feeds and
    // the comma, nothing after it.
    void bytes_separator(const char* what) {
        // With "0,", a line feed and "5", this stops right behind the comma, and the line feed
        // then serves as the separator in front of 5. If separator() were used here, it would take
        // the line feed as well and the 5 would fail for want of a separator.
        value_start_ = pos_;
        while (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        if (pos_ >= data_.size() || data_[pos_] != ',')
            fail(std::string("expected ',' before the empty bytes of ") + what);
        ++pos_;
    }

    // A token runs to the next comma, line feed or the end of the data and may be empty. The
    // delimiter is left unread, because the separator of the following value needs to find it.
    std::string text_token(const char* what) {
        separator(what);
        size_t end = pos_;
        while (end < data_.size() && data_[end] != ',' && data_[end] != '\n') ++end;
        std::string token(reinterpret_cast<const char*>(&data_[pos_]), end - pos_);
        pos_ = end;
        return token;
    }

    // Holds the whole file including the magic, so pos_ is at the same time the offset in the file
    // that error messages report.
    std::vector<unsigned char> data_;
    bool text_;
    // Next byte to read. In the text form it rests on the delimiter behind the last token, not on
    // the start of the next one, so position() there points at a comma or line feed.
    size_t pos_;
    // Start of the value read last, used by fail(). For a string it is moved on from the length to
    // the bytes once their separator has been read in the text form.
    size_t value_start_ = 0;
};

// ------------------------------------------------------------ ownership

// Owns an object under construction and frees it with its library function
// unless it is released to its holder.
template <typename T, void (*Free)(T**)>
class Owned {
public:
    // Takes over the object at once, so it should be constructed directly around the call that
    // creates the object, with nothing that can throw in between. A null pointer is allowed and is
    // then not freed.
    explicit Owned(T* object) : p_(object) {}
    ~Owned() {
        if (p_) Free(&p_);
    }
    // Two owners of one object would both free it, so copying is ruled out. Ownership leaves only
    // through release().
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Called last in a reader, when no later read can fail. The owner forgets the pointer, so its
    // destructor does nothing, and from then on the caller has to free the object or attach it to
    // its holder.
    T* release() {
        T* object = p_;
        p_ = nullptr;
        return object;
    }

private:
    T* p_;
};

// Gives free_plain_object, which takes a void**, the T** form that Owned expects. The pointer goes
// through a void* variable because a T** may not simply be treated as a void**. It suits records
// that own no further memory at the moment of failure.
template <typename T>
void free_plain(T** holder) {
    void* object = *holder;
    free_plain_object(&object);
    *holder = nullptr;
}

// Turns a failed allocation into the same exception as bad input, so the owners further up unwind
// in the same way and read_gco_file has one kind of failure to handle.
[[noreturn]] void no_memory() { throw ReadError{"out of memory"}; }

// The memory is zeroed, so pointers not yet read are null and counts are 0 when the object is
// freed half built. T must be a plain struct that begins with its type code, since the code is
// copied over the first four bytes without naming a member.
template <typename T>
T* new_object(int32_t type_code) {
    auto object = static_cast<T*>(gco_calloc(1, sizeof(T)));
    if (!object) no_memory();
    std::memcpy(object, &type_code, sizeof type_code);   // every object starts with its 32-bit type code
    return object;
}

// Zeroed like new_object, which the list readers rely on: entries not reached before a failure are
// null. A size of 0 still allocates one element, so a null result can only mean that memory ran
// out. Use int_array or double_array where an empty list should be a null pointer.
template <typename T>
T* new_array(size_t n) {
    auto array = static_cast<T*>(gco_calloc(n ? n : 1, sizeof(T)));
    if (!array) no_memory();
    return array;
}

// The create functions of the library answer null when they do not take the values. This turns the
// null into a ReadError at the value read last, so that a reader using it does not return null for
// a refused object.
template <typename T>
T* checked(T* object, Input& in, const char* what) {
    if (!object) in.fail(std::string("values the library accepts for ") + what);
    return object;
}

char* new_text(const std::string& value) {
    // One byte more than the text, and the zeroed array supplies the terminating NUL. An empty
    // string therefore becomes a one-byte text and not a null pointer. A NUL inside the value is
    // copied too, but C string functions will stop at it.
    char* text = new_array<char>(value.size() + 1);
    std::memcpy(text, value.data(), value.size());
    return text;
}

// Non-null data pointer of a vector, also when it is empty.
template <typename T>
const T* data_of(const std::vector<T>& values) {
    // data() of an empty vector may be null, and a null argument could be taken for a missing list
    // and not for an empty one. The shared zero element gives the caller a valid address; the
    // count passed along with it is still 0.
    static const T none{};
    return values.empty() ? &none : values.data();
}

// The count is tested against the rest of the file before the vector is sized, so a damaged count
// cannot ask for gigabytes. n is 64 bits wide to let callers pass a product or a sum; a negative
// one is refused here too.
std::vector<double> doubles(Input& in, int64_t n, const char* what) {
    in.check_count(n, what, 1, 8);
    std::vector<double> values(static_cast<size_t>(n));
    for (auto& v : values) v = in.f64(what);
    return values;
}

// Same order as doubles(): test, allocate, read. Callers can therefore pass a total they have
// added up themselves, as read_solid does, without testing it first.
std::vector<int32_t> ints(Input& in, int64_t n, const char* what) {
    in.check_count(n, what, 1, 4);
    std::vector<int32_t> values(static_cast<size_t>(n));
    for (auto& v : values) v = in.i32(what);
    return values;
}

// Fills an array that already exists, mostly a fixed one inside a struct, so there is no count to
// test. An n of 0 touches nothing, and out may then be null, as for a string section without
// points.
void read_doubles(Input& in, double* out, int n, const char* what) {
    for (int i = 0; i < n; ++i) out[i] = in.f64(what);
}

// ------------------------------------------------------------- geometry

gco_point* read_point(Input& in) {
    // The point shows the pattern of most readers below: test the version, create the object under
    // its owner, fill the fields in file order, release. The order of the in calls is the file
    // format itself, so swapping two of them misreads the record without an error when both have
    // the same type.
    in.version(1, "point");
    Owned<gco_point, free_point> point(new_object<gco_point>(GCO_POINT));
    point->x = in.f64("point x");
    point->y = in.f64("point y");
    point->z = in.f64("point z");
    return point.release();
}

gco_conic* read_conic(Input& in) {
    in.version(1, "conic");
    Owned<gco_conic, free_conic> conic(new_object<gco_conic>(GCO_CONIC));
    const int32_t kind = in.i32("the conic kind");
    // The letter arrives as a 32-bit integer and is tested before it is narrowed. Otherwise 353,
    // which is 'a' + 256, would become 'a' in the char. A kind of 0 is accepted as well, although
    // the message lists only the letters.
    if (kind != 0 && kind != 'a' && kind != 'e' && kind != 'h' && kind != 'p')
        in.fail("expected the conic kind 'a', 'e', 'h' or 'p', found " + std::to_string(kind));
    conic->type = static_cast<char>(kind);
    conic->vertex.x = in.f64("conic vertex");
    conic->vertex.y = in.f64("conic vertex");
    conic->vertex.z = in.f64("conic vertex");
    conic->theta = in.f64("conic theta");
    conic->hmajor = in.f64("conic hmajor");
    conic->hminor = in.f64("conic hminor");
    conic->start_angle = in.f64("conic start angle");
    conic->end_angle = in.f64("conic end angle");
    // The 3 by 3 matrix lies in memory as nine doubles in a row, so one call fills it row by row:
    // the fourth value goes to orient[1][0]. The other matrices in this file are read in the same
    // way.
    read_doubles(in, &conic->orient[0][0], 9, "conic orientation");
    return conic.release();
}

gco_string* read_string(Input& in) {
    in.version(1, "string");
    Owned<gco_string, free_string> string(new_object<gco_string>(GCO_STRING));
    const int32_t nsections = in.i16("the section count");
    // The count was already read through i16, which allows negative values; this call refuses
    // those and tests the size. A section needs at least its own point count, hence 1 value or 4
    // bytes each.
    in.check_count(nsections, "the section count", 1, 4, INT16_MAX);
    if (nsections > 0) {
        string->sections = new_array<gco_string_section>(static_cast<size_t>(nsections));
        // Set together with the array and before the sections are filled. If a later section
        // fails, the free function finds an array of matching length whose unread sections have
        // null points.
        string->num_sections = static_cast<int16_t>(nsections);
    }
    for (int s = 0; s < nsections; ++s) {
        gco_string_section& section = string->sections[s];
        const int32_t npoints = in.i16("the point count of a section");
        in.check_count(npoints, "the point count of a section", 3, 24, INT16_MAX);
        // Three doubles per point, so a section of 5 points gets 15. A section without points
        // keeps a null pointer, and the read below then runs zero times.
        if (npoints > 0) section.points = new_array<double>(static_cast<size_t>(npoints) * 3);
        section.num_points = static_cast<int16_t>(npoints);
        read_doubles(in, section.points, npoints * 3, "a string point");
    }
    return string.release();
}

gco_pcurve* read_pcurve(Input& in) {
    in.version(1, "pcurve");
    const int32_t kind = in.i32("the pcurve kind");
    const int32_t degree = in.i16("the pcurve degree");
    const int32_t npoints = in.i16("the pcurve point count");
    in.check_count(npoints, "the pcurve point count", 4, 32, INT16_MAX);
    // Four doubles per control point. They are read before the kind decides anything, because in
    // the file they stand in front of the data that only the kind 'n' has.
    std::vector<double> points = doubles(in, int64_t(npoints) * 4, "a pcurve control point");
    gco_pcurve* curve = nullptr;
    if (kind == 'z' || kind == 's') {
        curve = create_pcurve(kind == 'z' ? 701 : 700, degree, npoints, data_of(points));
    } else if (kind == 'n') {
        // The knot count is not in the file but follows from points and degree: 4 points of degree
        // 3 give 4 + 3 - 1 = 6 knots. A combination that would give a negative count is refused by
        // doubles().
        std::vector<double> knots = doubles(in, int64_t(npoints) + degree - 1, "a pcurve knot");
        double origin[3];
        read_doubles(in, origin, 3, "the pcurve origin");
        const int32_t trim = in.i16("the pcurve trim flag");
        double extents[2];
        read_doubles(in, extents, 2, "a pcurve extent");
        int32_t flags[5];
        const char* names[5] = {"pcurve uniform", "pcurve rational", "pcurve closed", "pcurve iges type",
                                "pcurve planar"};
        // Five 16-bit flags in the order of the names, which exist for the error messages only.
        // They go to create_pcurve one by one in the same order.
        for (int i = 0; i < 5; ++i) flags[i] = in.i16(names[i]);
        curve = create_pcurve(702, degree, npoints, data_of(points), data_of(knots), origin, trim, extents, flags[0],
                              flags[1], flags[2], flags[3], flags[4]);
        if (curve) {
            // The file carries the extents whatever the trim flag.
            curve->trim_flag = static_cast<int16_t>(trim);
            curve->extents[0] = extents[0];
            curve->extents[1] = extents[1];
        }
    } else if (kind == 0 && npoints == 0) {
        // The empty curve: kind 0 is taken only together with no points. Kind 0 with points falls
        // through to the error, since there would be no type to give the points to.
        curve = create_pcurve(0);
    } else {
        in.fail("expected the pcurve kind 'z', 's' or 'n', found " + std::to_string(kind));
    }
    return checked(curve, in, "a pcurve");
}

gco_psurface* read_psurface(Input& in) {
    in.version(1, "psurface");
    const int32_t kind = in.i32("the psurface kind");
    const int32_t udegree = in.i16("the psurface u degree");
    const int32_t vdegree = in.i16("the psurface v degree");
    const int32_t ncols = in.i16("the psurface column count");
    const int32_t nrows = in.i16("the psurface row count");
    const double spare = in.f64("the psurface's further double");
    // Each count is tested alone before the product is formed. Without this, -2 columns and -3
    // rows would multiply to a positive 6 and pass. The two zeros switch off the size test, which
    // is made for the product instead.
    in.check_count(ncols, "the psurface column count", 0, 0, INT16_MAX);
    in.check_count(nrows, "the psurface row count", 0, 0, INT16_MAX);
    // The product is formed in 64 bits, because 32767 by 32767 points with 4 doubles each are
    // 4294705156 values, too many for an int. doubles() then compares the product with the rest of
    // the file.
    std::vector<double> points = doubles(in, int64_t(ncols) * nrows * 4, "a psurface control point");
    gco_psurface* surface = nullptr;
    if (kind == 'z' || kind == 's') {
        surface = create_psurface(kind == 'z' ? 801 : 800, udegree, vdegree, ncols, nrows, data_of(points), spare);
    } else if (kind == 'n') {
        // The same rule as for a pcurve knot list, applied in each direction: 5 columns of u
        // degree 3 give 7 u knots. The u knots come first in the file.
        std::vector<double> uknots = doubles(in, int64_t(ncols) + udegree - 1, "a psurface u knot");
        std::vector<double> vknots = doubles(in, int64_t(nrows) + vdegree - 1, "a psurface v knot");
        double origin[3];
        read_doubles(in, origin, 3, "the psurface origin");
        int32_t flags[7];
        for (auto& flag : flags) flag = in.i16("a psurface flag");
        surface = create_psurface(802, udegree, vdegree, ncols, nrows, data_of(points), spare, data_of(uknots),
                                  data_of(vknots), origin, flags[0], flags[1], flags[2], flags[3], flags[4], flags[5],
                                  flags[6]);
    } else if (kind == 0 && ncols == 0 && nrows == 0) {
        surface = create_psurface(0);
        // An empty surface is created without the further double, so it is stored afterwards. It
        // was read in front of the kind's data and would otherwise be lost for this kind.
        if (surface) surface->spare = spare;
    } else {
        in.fail("expected the psurface kind 'z', 's' or 'n', found " + std::to_string(kind));
    }
    return checked(surface, in, "a psurface");
}

// Reads the curve or surface nested in a generator. Each nested record starts with its own version
// word, just like a record of that type in a slot. A kind outside the five cases reads nothing and
// gives null; read_generator tests the kind before it calls this.
void* read_generator_object(Input& in, int kind) {
    switch (kind) {
    case GCO_POINT: return read_point(in);
    case GCO_CONIC: return read_conic(in);
    case GCO_STRING: return read_string(in);
    case GCO_PCURVE: return read_pcurve(in);
    case GCO_PSURFACE: return read_psurface(in);
    default: return nullptr;
    }
}

gco_generator* read_generator(Input& in) {
    in.version(1, "generator");
    const int32_t kind = in.i32("the generator curve kind");
    if (!is_generator_kind(kind))
        in.fail("expected the generator curve kind 1, 2, 3, 6 or 7, found " + std::to_string(kind));
    auto generator = new_object<gco_generator>(GCO_STRUCT_GENERATOR);
    // The kind is stored before the nested object is read. If that read fails, the generator is
    // freed with its kind set and a null object. The narrowing to 8 bits is harmless since the
    // kind has passed the test above.
    generator->kind = static_cast<int8_t>(kind);
    Owned<gco_generator, free_generator> owner(generator);
    generator->object = read_generator_object(in, kind);
    return owner.release();
}

gco_tcylinder* read_tcylinder(Input& in) {
    in.version(1, "tcylinder");
    Owned<gco_tcylinder, free_tcylinder> surface(new_object<gco_tcylinder>(GCO_TCYLINDER));
    surface->low_bound = in.f64("the tcylinder low bound");
    surface->high_bound = in.f64("the tcylinder high bound");
    // The directrix precedes the generator in the file. Each is attached to the surface as soon as
    // it is read, so when the second one fails, the first is freed with the surface.
    surface->directrix = read_generator(in);
    surface->generator = read_generator(in);
    return surface.release();
}

gco_srevolution* read_srevolution(Input& in) {
    in.version(1, "srevolution");
    Owned<gco_srevolution, free_srevolution> surface(new_object<gco_srevolution>(GCO_SREVOLUTION));
    surface->axis = read_string(in);
    surface->start_angle = in.f64("the srevolution start angle");
    surface->end_angle = in.f64("the srevolution end angle");
    surface->generator = read_generator(in);
    return surface.release();
}

gco_rsurface* read_rsurface(Input& in) {
    in.version(1, "rsurface");
    Owned<gco_rsurface, free_rsurface> surface(new_object<gco_rsurface>(GCO_RSURFACE));
    surface->jdir = in.i32("the rsurface jdir");
    surface->pform = in.i32("the rsurface pform");
    surface->Vstart = in.f64("the rsurface Vstart");
    surface->Vend = in.f64("the rsurface Vend");
    surface->string = read_string(in);
    // The array for the two curves is attached before either is read. A failure in the second
    // leaves curves[0] set and curves[1] null, and the surface's free function gets both.
    surface->curves = new_array<gco_generator*>(2);
    surface->curves[0] = read_generator(in);
    surface->curves[1] = read_generator(in);
    return surface.release();
}

// The plane without a version word. It is kept apart from read_plane because a primitive solid of
// the plane subtype holds the same values directly behind its subtype, without a version of their
// own.
gco_plane* read_plane_values(Input& in) {
    auto plane = new_object<gco_plane>(GCO_PLANE);
    Owned<gco_plane, free_plain<gco_plane>> owner(plane);
    plane->a = in.f64("plane a");
    plane->b = in.f64("plane b");
    plane->c = in.f64("plane c");
    plane->d = in.f64("plane d");
    read_doubles(in, plane->org, 3, "the plane origin");
    read_doubles(in, plane->uvec, 3, "the plane u vector");
    read_doubles(in, plane->vvec, 3, "the plane v vector");
    return owner.release();
}

gco_plane* read_plane(Input& in) {
    in.version(1, "plane");
    return read_plane_values(in);
}

// Cylinder and sphere (one radius), cone and torus (two values): the same
// frame of centre point, reference axis and centre vector after them.
template <typename T, void (*Free)(T**)>
T* read_analytic(Input& in, double* values, int nvalues, T* object) {
    // Ownership of object passes to this function with the call, so a caller must not free it
    // after a failure. values may point into the object itself, as for the cylinder's radius, or
    // to a local array that the caller copies afterwards.
    Owned<T, Free> owner(object);
    read_doubles(in, values, nvalues, "a radius or angle");
    read_doubles(in, object->centre_point, 3, "the centre point");
    read_doubles(in, object->reference_axis, 3, "the reference axis");
    read_doubles(in, object->centre_vector, 3, "the centre vector");
    return owner.release();
}

void* read_cylinder_shape(Input& in, int type) {
    if (type == GCO_CYLINDER) {
        in.version(1, "cylinder");
        auto object = new_object<gco_cylinder>(GCO_CYLINDER);
        return read_analytic<gco_cylinder, free_cylinder>(in, &object->radius, 1, object);
    }
    in.version(1, "sphere");
    auto object = new_object<gco_sphere>(GCO_SPHERE);
    return read_analytic<gco_sphere, free_sphere>(in, &object->radius, 1, object);
}

void* read_cone_shape(Input& in, int type) {
    if (type == GCO_CONE) {
        in.version(1, "cone");
        auto object = new_object<gco_cone>(GCO_CONE);
        // The two values are read into a local array and not through the address of the first
        // field, since that would assume that the two fields lie next to each other. They are
        // stored after read_analytic has returned the cone, when nothing more can fail.
        double values[2];
        auto cone = read_analytic<gco_cone, free_cone>(in, values, 2, object);
        cone->radius = values[0];
        cone->cone_angle = values[1];
        return cone;
    }
    in.version(1, "torus");
    auto object = new_object<gco_torus>(GCO_TORUS);
    double values[2];
    auto torus = read_analytic<gco_torus, free_torus>(in, values, 2, object);
    torus->major_radius = values[0];
    torus->minor_radius = values[1];
    return torus;
}

gco_comp_crv* read_comp_crv(Input& in) {
    in.version(9, "composite curve");
    // Three parallel lists follow, each with n entries: ids, then directions, then continuity
    // codes. That makes at least 3 values or 12 bytes per curve, so this one test covers the three
    // lists.
    const int32_t n = in.count("the composite curve's curve count", 3, 12);
    std::vector<int32_t> ids = ints(in, n, "a curve id");
    std::vector<int32_t> directions = ints(in, n, "a curve direction");
    std::vector<int32_t> continuity = ints(in, n, "a continuity code");
    const int32_t closed = in.i32("the closed flag");
    const double tolerance = in.f64("the tolerance");
    return checked(create_comp_crv(3700, n, data_of(ids), data_of(directions), data_of(continuity), closed, tolerance),
                   in, "a composite curve");
}

// ------------------------------------------------------------- topology

gco_vertex* read_vertex(Input& in) {
    in.version(1, "vertex");
    double org[3];
    read_doubles(in, org, 3, "the vertex position");
    const int32_t solid = in.i32("the vertex solid");
    // The edges stand last in the record, behind the solid. An n of 0 is a vertex without edges,
    // for which data_of passes a valid address and not null.
    const int32_t n = in.count("the vertex edge count", 1, 4);
    std::vector<int32_t> edges = ints(in, n, "an edge id");
    return checked(create_vertex(2300, org, solid, n, data_of(edges)), in, "a vertex");
}

gco_edge* read_edge(Input& in) {
    in.version(1, "edge");
    Owned<gco_edge, free_plain<gco_edge>> edge(new_object<gco_edge>(GCO_EDGE));
    edge->curvid = in.i32("the edge curve");
    edge->nface = in.i32("the edge face count");
    // Both face and both vertex places are in the file whatever the face count says, so nface does
    // not steer the reading. Making these reads depend on it would shift the values that follow.
    edge->faceid[0] = in.i32("an edge face");
    edge->faceid[1] = in.i32("an edge face");
    edge->vertid[0] = in.i32("an edge vertex");
    edge->vertid[1] = in.i32("an edge vertex");
    for (auto& word : edge->reserved) word = in.i32("a further edge field");
    return edge.release();
}

gco_face* read_face(Input& in) {
    in.version(1, "face");
    const int32_t solid = in.i32("the face solid");
    const int32_t surface = in.i32("the face surface");
    const int32_t ndom = in.count("the face domain count", 1, 4);
    std::vector<int32_t> nedges = ints(in, ndom, "a domain edge count");
    // Summed in 64 bits, since the single counts are not yet limited and a few large ones would
    // overflow an int. Negative counts have to be refused one by one: 5 and -2 would otherwise
    // pass as a total of 3.
    int64_t total = 0;
    for (int32_t n : nedges) {
        if (n < 0) in.fail("expected a domain edge count of 0 or more, found " + std::to_string(n));
        total += n;
    }
    // An edge use has an id and a direction, hence 2 values or 8 bytes. After this test the total
    // is also known to fit the int that create_face takes.
    in.check_count(total, "the face's edge use total", 2, 8);
    std::vector<int32_t> edges = ints(in, total, "an edge use");
    std::vector<int32_t> directions = ints(in, total, "an edge use direction");
    // create_face is given the sizes and the loops below fill the arrays. The edge uses of the
    // domains follow one another in a single list: domains of 4 and 3 edges use entries 0 to 3 and
    // 4 to 6, and only nedges tells where one ends.
    Owned<gco_face, free_face> face(
        checked(create_face(2100, solid, surface, ndom, static_cast<int>(total), 1), in, "a face"));
    for (int d = 0; d < ndom; ++d) face->nedges[d] = nedges[static_cast<size_t>(d)];
    for (int64_t i = 0; i < total; ++i) {
        face->edgeptr[i] = edges[static_cast<size_t>(i)];
        face->direction[i] = directions[static_cast<size_t>(i)];
    }
    // With flag 1 one pcurve follows for each edge use, in the order of the edge list; with 0
    // there are none. A face without edge uses must have 0, because there would be nothing for the
    // curves to belong to.
    const int32_t flag = in.i32("the edge-curve flag");
    if (flag != 0 && flag != 1) in.fail("expected the edge-curve flag 0 or 1, found " + std::to_string(flag));
    if (flag == 1 && total == 0) in.fail("expected the edge-curve flag 0 for a face without edge uses, found 1");
    if (flag == 1)
        for (int64_t i = 0; i < total; ++i) face->curvelist[i] = read_pcurve(in);
    face->dirn = in.i32("the face direction");
    return face.release();
}

gco_brep* read_solid(Input& in) {
    in.version(666999666, "solid");
    const int32_t complet = in.i32("the solid's complet flag");
    const int32_t nshells = in.count("the shell count", 1, 4);
    std::vector<int32_t> nfaces = ints(in, nshells, "a shell face count");
    // The faces of the shells form one list, cut by nfaces: shells of 6 and 4 faces take entries 0
    // to 5 and 6 to 9. The total is not stored in the file, and ints() tests it against the rest
    // before it allocates.
    int64_t total = 0;
    for (int32_t n : nfaces) {
        if (n < 0) in.fail("expected a shell face count of 0 or more, found " + std::to_string(n));
        total += n;
    }
    std::vector<int32_t> faces = ints(in, total, "a face id");
    return checked(create_bsolid(2400, complet, nshells, data_of(nfaces), data_of(faces)), in, "a solid");
}

// Polygons of a facet: each a point count k and k point indices, gathered as
// the polygon list holds them.
int32_t* read_polygons(Input& in, int32_t npoly) {
    // A count of 0 or below means no polygons and a null list, with no error; the caller keeps the
    // count as it was read.
    if (npoly <= 0) return nullptr;
    in.check_count(npoly, "the polygon count", 1, 4);
    // The full length is known only after the last polygon, so the list grows in a vector first. A
    // triangle and a quadrilateral give 3, three indices, 4, four indices: 9 entries. The library
    // array is made at the end, when no read can fail any more, so it needs no owner.
    std::vector<int32_t> list;
    for (int p = 0; p < npoly; ++p) {
        const int32_t k = in.count("a polygon's point count", 1, 4);
        list.push_back(k);
        for (int i = 0; i < k; ++i) list.push_back(in.i32("a polygon point index"));
    }
    int32_t* polys = new_array<int32_t>(list.size());
    std::memcpy(polys, list.data(), list.size() * sizeof(int32_t));
    return polys;
}

fsol* read_fsol(Input& in) {
    in.version(666999667, "facetted solid");
    const int32_t npts = in.count("the point count", 3, 24);
    // The smallest facet is a polygon count, three doubles and a colour, which makes 5 values or 4
    // + 24 + 4 = 32 bytes. The polygon list adds to that only when the count is above 0.
    const int32_t nfac = in.count("the facet count", 5, 32);
    Owned<fsol, free_fsol> solid(checked(create_fsol(2851, npts, nfac), in, "a facetted solid"));
    for (int i = 0; i < npts; ++i) read_doubles(in, solid->points[i], 3, "a point");
    for (int f = 0; f < nfac; ++f) {
        fsol_facet& facet = solid->facets[f];
        facet.npoly = in.i32("the facet's polygon count");
        read_doubles(in, facet.normal, 3, "the facet vector");
        // The list goes straight into the facet, which the solid already owns, so a failure in a
        // later facet frees the earlier lists too.
        facet.polys = read_polygons(in, facet.npoly);
        facet.colour = in.i32("the facet colour");
    }
    return solid.release();
}

fsol2* read_fsol2(Input& in) {
    in.version(666999667, "facetted solid (second form)");
    const int32_t npts = in.count("the point count", 6, 48);
    const int32_t nfac = in.count("the facet count", 5, 20);
    Owned<fsol2, free_fsol2> solid(checked(create_fsol2(2861, npts, nfac), in, "a facetted solid"));
    // First the positions of the points, then their normals as a second run. They are not
    // interleaved, although the count above treats a point as 6 values.
    for (int i = 0; i < npts; ++i) read_doubles(in, solid->points[i], 3, "a point");
    for (int i = 0; i < npts; ++i) read_doubles(in, solid->normals[i], 3, "a normal");
    for (int f = 0; f < nfac; ++f) {
        Facet2& facet = solid->facets[f];
        facet.ftype = in.i32("the facet's first field");
        facet.npoly = in.i32("the facet's polygon count");
        facet.word3 = in.i32("the facet's third field");
        facet.word4 = in.i32("the facet's fourth field");
        facet.polys = read_polygons(in, facet.npoly);
        facet.colour = in.i32("the facet colour");
    }
    const int32_t nfaces = in.count("the face group count", 2, 8);
    if (nfaces > 0) {
        // nfaces is set only once the array exists. Each group is stored in its place before its
        // fields are read, so a group that fails half way is already reachable from the solid and
        // is freed with it.
        solid->ffac = new_array<Face_facets*>(static_cast<size_t>(nfaces));
        solid->nfaces = nfaces;
    }
    for (int g = 0; g < nfaces; ++g) {
        auto group = new_array<Face_facets>(1);
        solid->ffac[g] = group;
        group->value = in.i32("the face group's first field");
        group->count = in.count("the face group's facet count", 1, 4);
        if (group->count > 0) {
            group->facets = new_array<int32_t>(static_cast<size_t>(group->count));
            for (int i = 0; i < group->count; ++i) group->facets[i] = in.i32("a facet index");
        }
    }
    return solid.release();
}

csol* read_csol(Input& in) {
    in.version(4, "CSG solid");
    const int32_t nops = in.count("the operation count", 4, 16);
    // The table has three values per operation and is followed by one further value for each,
    // which explains the 4 values or 16 bytes in the count above.
    std::vector<int32_t> table = ints(in, int64_t(nops) * 3, "an operation table value");
    std::vector<int32_t> states = ints(in, nops, "an operation's further value");
    const int32_t nrefs = in.count("the closing list's count", 1, 4);
    std::vector<int32_t> refs = ints(in, nrefs, "a closing list value");
    std::vector<int32_t> rows(table);
    // The table handed over has one row of zeros more than there are operations: 2 operations give
    // 6 values read and 9 passed. It also means that rows is not empty when nops is 0, so data()
    // has an address to give. The cast then presents the flat values as rows of three.
    rows.resize(static_cast<size_t>(nops + 1) * 3);
    return checked(create_csol(2800, nops, reinterpret_cast<const int32_t(*)[3]>(rows.data()), data_of(states), nrefs,
                               data_of(refs)),
                   in, "a CSG solid");
}


// ------------------------------------------------- primitive and feature solids

int32_t* int_array(const std::vector<int32_t>& values) {
    if (values.empty()) return nullptr;
    int32_t* array = new_array<int32_t>(values.size());
    std::memcpy(array, values.data(), values.size() * sizeof(int32_t));
    return array;
}

double* double_array(const std::vector<double>& values) {
    if (values.empty()) return nullptr;
    double* array = new_array<double>(values.size());
    std::memcpy(array, values.data(), values.size() * sizeof(double));
    return array;
}

void read_pair(Input& in, prim_value& pair) {
    // A parameter is a number and the text of its expression. The text is stored even when it is
    // empty, so after this call expr is not null; a value that has no text in the file is read
    // without this function and keeps a null expr.
    pair.value = in.f64("a parameter value");
    pair.expr = new_text(in.str("a parameter expression"));
}

void read_pairs(Input& in, prim_value* pairs, int n) {
    for (int i = 0; i < n; ++i) read_pair(in, pairs[i]);
}

feature_info* read_feature_info(Input& in) {
    Owned<feature_info, free_feature_info> info(new_array<feature_info>(1));
    info->info_word = in.i32("the feature header's first field");
    info->n_ids_a = in.count("the feature header's first list count", 1, 4);
    info->ids_a = int_array(ints(in, info->n_ids_a, "a feature header value"));
    // One count serves two lists of the same length, read one after the other. read_thickness
    // later uses this count, n_ids_b, for the length of its own lists, so it must be stored as it
    // was read.
    const int32_t b = in.count("the feature header's second list count", 2, 8);
    info->n_ids_b = b;
    info->ids_b = int_array(ints(in, b, "a feature header value"));
    info->values_b = int_array(ints(in, b, "a feature header value"));
    read_doubles(in, info->vector_a, 3, "a feature header double");
    read_doubles(in, info->vector_b, 3, "a feature header double");
    read_doubles(in, info->vector_c, 3, "a feature header double");
    info->n_ids_c = in.count("the feature header's third list count", 1, 4);
    info->ids_c = int_array(ints(in, info->n_ids_c, "a feature header value"));
    info->n_ids_d = in.count("the feature header's fourth list count", 1, 4);
    info->ids_d = int_array(ints(in, info->n_ids_d, "a feature header value"));
    return info.release();
}

cont_dom* read_contour_items(Input& in) {
    Owned<cont_dom, free_cont_dom> dom(new_array<cont_dom>(1));
    const int32_t k = in.count("the contour element count", 3, 16);
    // The elements are stored by column: the integers of the contour elements first, then their
    // doubles, then their texts. With k = 2 the order is i1 i2 d1 d2 t1 t2, which gives a minimum
    // of 4 + 8 + 4 = 16 bytes per element.
    dom->curves = int_array(ints(in, k, "a contour element value"));
    dom->curve_values = double_array(doubles(in, k, "a contour element double"));
    if (k > 0) dom->curve_exprs = new_array<char*>(static_cast<size_t>(k));
    // Set before the texts are read. If the second of three texts fails, the array has one text
    // and two nulls and its count says 3, which is consistent for the free function.
    dom->curve_count = k;
    for (int i = 0; i < k; ++i) dom->curve_exprs[i] = new_text(in.str("a contour element text"));
    return dom.release();
}

cont_sol* read_contour_loop(Input& in) {
    Owned<cont_sol, free_cont_sol> loop(new_array<cont_sol>(1));
    const int32_t m = in.count("the contour loop's list count", 1, 4);
    if (m > 0) loop->doms = new_array<cont_dom*>(static_cast<size_t>(m));
    loop->ndoms = m;
    // Each list is attached to the loop as soon as it is complete; a list that fails half way is
    // freed by its own owner in read_contour_items, and its place here stays null.
    for (int i = 0; i < m; ++i) loop->doms[i] = read_contour_items(in);
    loop->flag = in.i32("the contour loop's value");
    return loop.release();
}

cont_def* read_contour(Input& in) {
    Owned<cont_def, free_cont_def> contour(new_array<cont_def>(1));
    // A loop needs at least the count of its lists and its closing value, so 2 values or 8 bytes.
    // The nine doubles of the frame stand behind the loops and belong to the contour as a whole.
    const int32_t n = in.count("the contour loop count", 2, 8);
    if (n > 0) contour->sols = new_array<cont_sol*>(static_cast<size_t>(n));
    contour->nsols = n;
    for (int i = 0; i < n; ++i) contour->sols[i] = read_contour_loop(in);
    read_doubles(in, contour->frame, 9, "a contour double");
    return contour.release();
}

// The thickness body: its feature header, then as many doubles and texts as
// the header's second list count.
pthck* read_thickness(Input& in) {
    Owned<pthck, free_pthck> thickness(new_array<pthck>(1));
    thickness->finfo = read_feature_info(in);
    const int32_t b = thickness->finfo->n_ids_b;
    if (b > 0) {
        // The doubles come as one run and the texts as a second one, not in pairs like the
        // parameters of the primitive solids. A header whose second list is empty ends the body
        // right there.
        thickness->thicknesses = double_array(doubles(in, b, "a thickness"));
        in.check_count(b, "the thickness text count", 1, 4);
        thickness->thickness_exprs = new_array<char*>(static_cast<size_t>(b));
        for (int i = 0; i < b; ++i) thickness->thickness_exprs[i] = new_text(in.str("a thickness text"));
    }
    return thickness.release();
}

fillet_point* read_fillet_radius(Input& in) {
    Owned<fillet_point, free_fillet_point> point(new_array<fillet_point>(1));
    point->radius = in.f64("a fillet radius");
    point->radius_expression = new_text(in.str("a fillet radius text"));
    point->lambda = in.f64("a fillet radius position");
    point->tangency_type = in.i32("a fillet tangency type");
    point->tangency_value = in.f64("a fillet tangency value");
    return point.release();
}

fillet_edge* read_fillet_block(Input& in) {
    Owned<fillet_edge, free_fillet_edge> block(new_array<fillet_edge>(1));
    // The length of this run is the size of the array in the struct; it is not stored in the file.
    // Changing the array in the library's header would change how many words are read here.
    for (auto& value : block->ints) value = in.i32("a fillet block value");
    read_pair(in, block->value1);
    read_pair(in, block->value2);
    const int32_t r = in.count("the fillet radius count", 5, 28);
    if (r > 0) block->fpoints = new_array<fillet_point*>(static_cast<size_t>(r));
    block->point_count = r;
    for (int i = 0; i < r; ++i) block->fpoints[i] = read_fillet_radius(in);
    return block.release();
}

// A new zeroed record of the subtype's kind, stored in the psol at once so
// that the psol frees it whatever fails later.
template <typename T>
T* new_record(psol* solid) {
    T* record = new_array<T>(1);
    solid->prim.record = record;
    return record;
}

// Reads what follows the subtype. Except for the plane, the thickness and the solids given by id,
// each case puts an empty record into the psol and fills it from there, so there is no owner in
// this function: a failure unwinds to read_psol, whose owner frees the psol with its record.
void read_psol_body(Input& in, psol* solid) {
    const int subtype = solid->subtype;
    switch (subtype) {
    case PSOL_SPHERE:
    case PSOL_CYLINDER:
    case PSOL_CONE:
    case PSOL_TORUS: {
        auto r = new_record<prot>(solid);
        r->finfo = read_feature_info(in);
        read_doubles(in, r->point1, 3, "a point");
        read_doubles(in, r->point2, 3, "a vector");
        read_pair(in, r->value1);
        read_pair(in, r->value2);
        read_pair(in, r->value3);
        return;
    }
    case PSOL_BOX: {
        auto r = new_record<ppipd>(solid);
        r->finfo = read_feature_info(in);
        read_doubles(in, r->origin, 3, "the corner");
        read_doubles(in, r->edge1, 3, "an edge direction");
        read_doubles(in, r->edge2, 3, "an edge direction");
        read_doubles(in, r->edge3, 3, "an edge direction");
        // The three lengths stand together as doubles and their three texts follow, unlike the
        // pairs of most other subtypes, where each value has its text directly behind it.
        read_doubles(in, r->lengths, 3, "a length");
        for (auto& text : r->length_exprs) text = new_text(in.str("a length text"));
        read_pair(in, r->value);
        return;
    }
    case PSOL_ROTATIONAL_SWEEP: {
        auto r = new_record<prswp>(solid);
        r->finfo = read_feature_info(in);
        r->contour = read_contour(in);
        read_doubles(in, r->axis_point, 3, "the axis point");
        read_doubles(in, r->axis_dir, 3, "the axis direction");
        read_pair(in, r->angle1);
        read_pair(in, r->angle2);
        read_pair(in, r->value3);
        read_pair(in, r->value4);
        return;
    }
    case PSOL_PIPE: {
        auto r = new_record<ppipe>(solid);
        r->finfo = read_feature_info(in);
        const int32_t n = in.count("the curve count", 1, 4);
        r->curves = int_array(ints(in, n, "a curve id"));
        r->curve_count = n;
        // In the pipe the parameters follow the curve list, whereas the sweep subtypes start with
        // their contour. The position of a list among the other fields differs from case to case,
        // so a case should not be changed by copying from a similar one.
        read_pair(in, r->radius);
        read_pair(in, r->inner_radius);
        r->value3 = in.f64("the pipe's double");
        return;
    }
    case PSOL_LINEAR_SWEEP: {
        auto r = new_record<plswp>(solid);
        r->finfo = read_feature_info(in);
        r->contour = read_contour(in);
        read_doubles(in, r->direction, 3, "the sweep direction");
        r->mode = in.i32("the sweep mode");
        read_pair(in, r->length1);
        read_pair(in, r->length2);
        read_doubles(in, r->plane1, 9, "a limit plane");
        read_doubles(in, r->plane2, 9, "a limit plane");
        read_pair(in, r->value3);
        read_pair(in, r->value4);
        read_pair(in, r->value5);
        r->flag = in.i32("the sweep flag");
        return;
    }
    case PSOL_PYRAMID: {
        auto r = new_record<pprmd>(solid);
        r->finfo = read_feature_info(in);
        const int32_t n = in.count("the curve count", 1, 4);
        r->curves = int_array(ints(in, n, "a curve id"));
        r->curve_count = n;
        read_doubles(in, r->frame, 9, "the base plane");
        read_doubles(in, r->apex, 3, "the apex");
        return;
    }
    // No new_record here, since read_plane_values builds and guards its own object and hands it
    // over when it is complete. The thickness case below works in the same way.
    case PSOL_PLANE: solid->prim.record = read_plane_values(in); return;
    case PSOL_CLOSED_SURFACE: new_record<pclos>(solid)->finfo = read_feature_info(in); return;
    case PSOL_USER_FEATURE: new_record<puser>(solid)->finfo = read_feature_info(in); return;
    case PSOL_OFFSET: {
        auto r = new_record<pofst>(solid);
        r->finfo = read_feature_info(in);
        r->entity = in.i32("the offset entity");
        read_pair(in, r->offset1);
        r->offset2.value = in.f64("the second offset");
        return;
    }
    case PSOL_PROJECTION: {
        auto r = new_record<pproj>(solid);
        r->finfo = read_feature_info(in);
        r->entity = in.i32("the projected entity");
        read_doubles(in, r->direction, 3, "the projection direction");
        read_doubles(in, r->plane, 9, "the target plane");
        return;
    }
    case PSOL_BREP:
    // These subtypes only refer to another solid. The id goes into prim.id, and there is no record
    // and no feature header to read.
    case PSOL_FSOL: solid->prim.id = in.i32("the id of the solid"); return;
    case PSOL_HOLE:
    case PSOL_SLOT: {
        auto r = new_record<phole>(solid);
        r->finfo = read_feature_info(in);
        r->option = in.i32("the option");
        // Three complete pairs and, after the second option, three more. The value that closes the
        // record has no text in the file, so only its number is read and its expr stays null. The
        // groove, pocket, boss, pad and instance cases end in the same way.
        read_pairs(in, r->values, 3);
        r->option2 = in.i32("the second option");
        read_pairs(in, r->values2, 3);
        r->values2[3].value = in.f64("the last value");
        return;
    }
    case PSOL_GROOVE:
    case PSOL_CHAMFER: {
        auto r = new_record<pgrve>(solid);
        r->finfo = read_feature_info(in);
        r->option = in.i32("the option");
        read_pairs(in, r->values, 2);
        r->values[2].value = in.f64("the last value");
        return;
    }
    case PSOL_POCKET: {
        auto r = new_record<ppock>(solid);
        r->finfo = read_feature_info(in);
        r->option = in.i32("the option");
        // Six of the seven values come with a text; index 6 is the closing number alone. Raising
        // the 6 here without care would read the closing double's place as a pair and take its
        // following bytes for a length.
        read_pairs(in, r->values, 6);
        r->values[6].value = in.f64("the last value");
        return;
    }
    case PSOL_BOSS: {
        auto r = new_record<pboss>(solid);
        r->finfo = read_feature_info(in);
        read_pairs(in, r->values, 2);
        r->values[2].value = in.f64("the last value");
        return;
    }
    case PSOL_PAD: {
        auto r = new_record<ppad>(solid);
        r->finfo = read_feature_info(in);
        r->option = in.i32("the option");
        read_pairs(in, r->values, 4);
        r->values[4].value = in.f64("the last value");
        return;
    }
    case PSOL_FILLET: {
        auto r = new_record<pfill>(solid);
        r->finfo = read_feature_info(in);
        r->fillet_radius.value = in.f64("the fillet radius");
        return;
    }
    case PSOL_DRAFT: {
        auto r = new_record<pdrft>(solid);
        r->finfo = read_feature_info(in);
        r->value.value = in.f64("the draft value");
        return;
    }
    case PSOL_SHELL: {
        auto r = new_record<pshll>(solid);
        r->finfo = read_feature_info(in);
        read_pair(in, r->offset1);
        read_pair(in, r->offset2);
        const int32_t n = in.count("the thickness count", 15, 48);
        // The array is attached and nthick set before the first thickness is read, so the finished
        // ones are freed with the record when a later one fails.
        if (n > 0) r->thick = new_array<pthck*>(static_cast<size_t>(n));
        r->nthick = n;
        for (int i = 0; i < n; ++i) r->thick[i] = read_thickness(in);
        return;
    }
    case PSOL_GUIDED_SWEEP: {
        auto r = new_record<pswgd>(solid);
        r->finfo = read_feature_info(in);
        r->contour = read_contour(in);
        read_pairs(in, r->values, 3);
        const int32_t n = in.count("the curve count", 1, 4);
        r->curves = int_array(ints(in, n, "a curve id"));
        r->curve_count = n;
        r->guide1 = in.i32("the first guide");
        r->guide2 = in.i32("the second guide");
        return;
    }
    case PSOL_INSTANCE: {
        auto r = new_record<pinst>(solid);
        r->finfo = read_feature_info(in);
        r->option = in.i32("the option");
        // The integer parameters are pairs too, an integer and its text, and as many as the array
        // in the record has places. read_pair cannot serve here because it reads a double.
        for (auto& value : r->ivalues) {
            value.value = in.i32("an integer parameter");
            value.expr = new_text(in.str("an integer parameter's text"));
        }
        read_pairs(in, r->values, 3);
        r->values[3].value = in.f64("the last value");
        return;
    }
    case PSOL_TRANSFORMATION: {
        auto r = new_record<ptransf>(solid);
        r->finfo = read_feature_info(in);
        r->option = in.i32("the option");
        r->ivalue.value = in.i32("the integer parameter");
        r->ivalue.expr = new_text(in.str("the integer parameter's text"));
        read_pair(in, r->value);
        read_doubles(in, r->matrix, 12, "the transform");
        return;
    }
    case PSOL_VARIABLE_FILLET: {
        auto r = new_record<pvfll>(solid);
        r->finfo = read_feature_info(in);
        for (auto& value : r->ints) value = in.i32("a fillet value");
        r->value = in.f64("the fillet double");
        const int32_t n = in.count("the fillet block count", 8, 40);
        if (n > 0) r->fedges = new_array<fillet_edge*>(static_cast<size_t>(n));
        r->nfedges = n;
        for (int i = 0; i < n; ++i) r->fedges[i] = read_fillet_block(in);
        return;
    }
    case PSOL_THICKNESS: solid->prim.record = read_thickness(in); return;
    default: return;   // an unknown subtype has only its version and subtype
    }
}

psol* read_psol(Input& in) {
    in.version(8, "primitive solid");
    const int32_t subtype = in.i32("the psol subtype");
    // Created with subtype 0 and then given the one from the file, so an unknown subtype is not
    // refused at creation. The subtype has to be set before read_psol_body runs, because that
    // function switches on it.
    Owned<psol, free_psol> solid(checked(create_psol(2600, 0), in, "a psol"));
    solid->subtype = subtype;
    read_psol_body(in, solid.get());
    return solid.release();
}

// ------------------------------------------------------------- annotations

// A string into a fixed, NUL-terminated field of size bytes: cut to fit.
void copy_name(char* field, size_t size, const std::string& value) {
    // size must be at least 1 to leave room for the NUL. A 10-byte name in an 8-byte field keeps
    // its first 7 bytes. The cut counts bytes, so it can fall inside a character that takes
    // several.
    const size_t length = std::min(value.size(), size - 1);
    std::memcpy(field, value.data(), length);
    field[length] = '\0';
}

// A presence word: 0 absent, 1 present.
bool present(Input& in, const char* what) {
    // Other values are refused and not taken as true. A wrong word here usually means that the
    // reader has lost its place, and going on would report the error much later.
    const int32_t word = in.i32(what);
    if (word != 0 && word != 1)
        in.fail(std::string("expected ") + what + " (0 or 1), found " + std::to_string(word));
    return word == 1;
}

// A counted id list: the count, then that many 32-bit values.
int32_t* read_id_list(Input& in, int32_t* count, const char* count_what, const char* what) {
    const int32_t n = in.count(count_what, 1, 4);
    // Null when the count is 0. The count is handed out only after the list has been read, so when
    // a read fails the holder still has count 0 and a null list.
    int32_t* ids = int_array(ints(in, n, what));
    *count = n;
    return ids;
}

// Text body of a text and of the texts of a dimension.
void read_text_body(Input& in, Gco_char_block* text) {
    const int32_t nlines = in.count("the text's line count", 1, 4);
    if (nlines > 0) text->string = new_array<gco_text_string>(static_cast<size_t>(nlines));
    // Set as soon as the array of lines exists and before they are filled. Lines not yet read have
    // zero characters and a null pointer, and an empty line ends up the same way.
    text->nlines = nlines;
    for (int l = 0; l < nlines; ++l) {
        gco_text_string& line = text->string[l];
        const int32_t nchars = in.count("a text line's character count", 1, 4);
        line.gco_chars = int_array(ints(in, nchars, "a character code"));
        line.nchars = nchars;
    }
    text->origin.x = in.f64("the text origin");
    text->origin.y = in.f64("the text origin");
    text->origin.z = in.f64("the text origin");
    // The four flags are single bytes in the binary form, so the doubles that follow do not start
    // at a multiple of four bytes. That is no problem, as the doubles are put together byte by
    // byte.
    text->params.justification = in.byte("the justification");
    text->params.vjustification = in.byte("the vertical justification");
    text->params.proportional = in.byte("the proportional flag");
    text->params.mirror = in.byte("the mirror flag");
    text->params.height = in.f64("the text height");
    text->params.thickness = in.f64("the text thickness");
    text->params.slant = in.f64("the text slant");
    text->params.width = in.f64("the text width");
    text->params.base_angle = in.f64("the base angle");
    text->params.line_spacing = in.f64("the line spacing");
    text->params.inter_char_spacing = in.f64("the character spacing");
    read_doubles(in, &text->orient[0][0], 9, "the text orientation");
    text->font_id = in.i32("the font id");
    copy_name(text->font_name, sizeof text->font_name, in.str("the font name"));
}

Gco_char_block* read_text_object(Input& in) {
    // A text body without a version word, as it stands inside a dimension. read_text puts the
    // version of a separate text entity in front of it.
    Owned<Gco_char_block, free_text> text(checked(create_text(0), in, "a text"));
    read_text_body(in, text.get());
    return text.release();
}

Gco_char_block* read_text(Input& in) {
    in.version(1, "text");
    return read_text_object(in);
}

// Entries that are each 0 (none) or 1 and a text body.
void fill_text_list(Input& in, Gco_char_block** list, int64_t entries, const char* what) {
    // An absent entry leaves the null that new_array put there, so the list keeps its full length
    // and the place of each text. The caller must pass a list with at least `entries` places.
    for (int64_t i = 0; i < entries; ++i)
        if (present(in, what)) list[i] = read_text_object(in);
}

dimension_line* read_dim_line(Input& in) {
    auto line = new_array<dimension_line>(1);
    Owned<dimension_line, free_plain<dimension_line>> owner(line);
    line->visible = in.byte("a line's visible flag");
    line->start_arrow = in.byte("a line's start arrow");
    line->end_arrow = in.byte("a line's end arrow");
    line->start.x = in.f64("a line start");
    line->start.y = in.f64("a line start");
    line->end.x = in.f64("a line end");
    line->end.y = in.f64("a line end");
    return owner.release();
}

dimension_arc* read_dim_arc(Input& in) {
    auto arc = new_array<dimension_arc>(1);
    Owned<dimension_arc, free_plain<dimension_arc>> owner(arc);
    arc->visible = in.byte("an arc's visible flag");
    arc->start_arrow = in.byte("an arc's start arrow");
    arc->end_arrow = in.byte("an arc's end arrow");
    arc->origin.x = in.f64("an arc centre");
    arc->origin.y = in.f64("an arc centre");
    arc->radius = in.f64("an arc radius");
    arc->start_angle = in.f64("an arc start angle");
    arc->end_angle = in.f64("an arc end angle");
    return owner.release();
}

// A counted list of records made by read_one; the count is set with the
// array so that the holder's free function sees them all.
template <typename T, typename ReadOne>
void read_records(Input& in, int32_t* count, T*** array, const char* what, int64_t values, int64_t bytes,
                  ReadOne read_one) {
    // values and bytes describe the smallest record that read_one can take. A visible dimension
    // line has three bytes and four doubles, which gives the 7 values and 35 bytes that
    // read_dimension passes.
    const int32_t n = in.count(what, values, bytes);
    if (n > 0) *array = new_array<T*>(static_cast<size_t>(n));
    *count = n;
    // read_one may return null, as read_material_parameter does for a missing parameter, and the
    // null keeps its place in the list. Users of such a list have to test each entry.
    for (int i = 0; i < n; ++i) (*array)[i] = read_one(in);
}

dim2_datum* read_datum(Input& in) {
    auto datum = new_array<dim2_datum>(1);
    Owned<dim2_datum, free_plain<dim2_datum>> owner(datum);
    datum->he_id = in.i32("a datum's he_id");
    datum->picture = in.i32("a datum's picture");
    datum->type = in.i32("a datum's type");
    datum->dim_point = in.i32("a datum's point");
    return owner.release();
}

gco_dimension* read_dimension(Input& in) {
    in.version(1, "dimension");
    Owned<gco_dimension, free_dimension> d(new_object<gco_dimension>(GCO_DIMENSION));
    d->dim_type = in.i32("the dimension type");
    d->sub_type = in.i32("the dimension sub type");
    // Attached to the dimension in the same statement that creates it, so a failure in one of the
    // fields below frees it with d and no second owner is needed.
    dimension_appearance* a = d->appearance = new_array<dimension_appearance>(1);
    a->standard = in.i32("the standard");
    a->value_show = in.byte("the value show flag");
    a->prefix_show = in.byte("the prefix show flag");
    a->suffix_show = in.byte("the suffix show flag");
    a->text_show = in.byte("the text show flag");
    a->linear_precision = in.i32("the linear precision");
    a->toler_precision = in.i32("the tolerance precision");
    a->angular_precision = in.byte("the angular precision");
    a->decimal_separator = in.byte("the decimal separator");
    a->tolerance_show = in.byte("the tolerance show flag");
    copy_name(a->tolerance_type, sizeof a->tolerance_type, in.str("the tolerance type"));
    a->dual_mode = in.byte("the dual mode");
    copy_name(a->first_mode, sizeof a->first_mode, in.str("the first mode"));
    copy_name(a->second_mode, sizeof a->second_mode, in.str("the second mode"));
    a->arrow_type = in.i32("the arrow type");
    a->arrows_in = in.byte("the arrows-in flag");
    a->arrow_diam = in.f64("the arrow diameter");
    a->arrow_length = in.f64("the arrow length");
    d->picture_number = in.i32("the picture number");
    // Each value has three doubles and 20 text entries of one value at least.
    const int32_t nvals = in.count("the value count", 23, 104);
    d->value_factor = in.f64("the value factor");
    // Stored by column: the nominal values of the dimension first, then the upper and then the
    // lower tolerances. read_dimension2 has a different layout, value by value and with the lower
    // tolerance first.
    d->value = double_array(doubles(in, nvals, "a value"));
    d->upper_tol_value = double_array(doubles(in, nvals, "an upper tolerance"));
    d->lower_tol_value = double_array(doubles(in, nvals, "a lower tolerance"));
    // Four text places per value in each of the five lists, so 2 values give lists of 8. These 5
    // times 4 presence words are the 20 text entries in the count above.
    const int64_t entries = 4 * int64_t(nvals);
    if (nvals > 0) {
        d->value_text = new_array<Gco_char_block*>(static_cast<size_t>(entries));
        d->upper_tol_text = new_array<Gco_char_block*>(static_cast<size_t>(entries));
        d->lower_tol_text = new_array<Gco_char_block*>(static_cast<size_t>(entries));
        d->prefix = new_array<Gco_char_block*>(static_cast<size_t>(entries));
        d->suffix = new_array<Gco_char_block*>(static_cast<size_t>(entries));
    }
    // Set after the lists are allocated and before the texts are read: from here on the lists have
    // the length that nvals promises, even if only some of their texts exist.
    d->nvals = nvals;
    if (nvals > 0) {
        fill_text_list(in, d->value_text, entries, "a value text's presence word");
        fill_text_list(in, d->upper_tol_text, entries, "an upper tolerance text's presence word");
        fill_text_list(in, d->lower_tol_text, entries, "a lower tolerance text's presence word");
        fill_text_list(in, d->prefix, entries, "a prefix's presence word");
        fill_text_list(in, d->suffix, entries, "a suffix's presence word");
    }
    // This list has a fixed length and is not tied to nvals, so it is allocated and read for a
    // dimension without values too.
    d->text = new_array<Gco_char_block*>(GCO_DIMENSION_FREE_TEXTS);
    fill_text_list(in, d->text, GCO_DIMENSION_FREE_TEXTS, "a free text's presence word");
    d->dim_angle = in.f64("the dimension angle");
    d->proj_angle = in.f64("the projection angle");
    d->associative = in.byte("the associative flag");
    // The four lists follow one another, each with its own count: dimension lines, extension
    // lines, arcs, data. The two kinds of line share one reader and one layout.
    read_records(in, &d->ndimline, &d->dimline, "the dimension line count", 7, 35, read_dim_line);
    read_records(in, &d->nextline, &d->extline, "the extension line count", 7, 35, read_dim_line);
    read_records(in, &d->ndimarc, &d->dimarc, "the dimension arc count", 8, 43, read_dim_arc);
    read_records(in, &d->ndatum, &d->datum, "the datum count", 4, 16, read_datum);
    return d.release();
}

dim2_value_format* read_value_format(Input& in) {
    auto f = new_array<dim2_value_format>(1);
    Owned<dim2_value_format, free_plain<dim2_value_format>> owner(f);
    f->value_show = in.i32("the value show code");
    f->linear_precision = in.i32("the linear precision");
    f->toler_precision = in.i32("the tolerance precision");
    f->fraction_denominator = in.i32("the fraction denominator");
    f->angular_precision = in.byte("the angular precision");
    f->decimal_separator = in.byte("the decimal separator");
    f->suppress_trailing_zeros = in.byte("the trailing zeros flag");
    f->tolerance_show = in.byte("the tolerance show flag");
    f->tolerance_type = in.i32("the tolerance type");
    f->tolerance_site = in.i32("the tolerance site");
    copy_name(f->units, sizeof f->units, in.str("the units"));
    return owner.release();
}

// The appearance is attached to d before its parts are read, so a failure
// frees it with the dimension2.
void read_dim2_appearance(Input& in, dimension2* d) {
    dim2_appearance* a = d->appearance = new_array<dim2_appearance>(1);
    a->standard = in.i32("the standard");
    a->dual_mode_display = in.i32("the dual mode display");
    a->dual_mode_position = in.i32("the dual mode position");
    // Either format may be absent and then stays null. Whether the dual format is there also
    // decides the layout of the values that read_dimension2 reads later.
    if (present(in, "the first value format's presence word")) a->first_value = read_value_format(in);
    if (present(in, "the dual value format's presence word")) a->dual_value = read_value_format(in);
    a->presentation_type = in.i32("the presentation type");
    a->folded = in.i32("the folded code");
    a->text_pos = in.i32("the text position");
    a->break_pos = in.f64("the break position");
}

dim2_frame* read_frame(Input& in) {
    auto frame = new_array<dim2_frame>(1);
    // This owner releases only the frame itself. While it is in charge, the frame must not hold
    // another allocation, which is why the graphic ids come at the end.
    Owned<dim2_frame, free_plain<dim2_frame>> owner(frame);
    frame->type = in.i32("the frame type");
    frame->length = in.f64("the frame length");
    frame->height = in.f64("the frame height");
    frame->end_size = in.f64("the frame end size");
    frame->colour = in.i32("the frame colour");
    frame->int_colour = in.i32("the frame's second colour");
    frame->line_font = in.i32("the frame line font");
    frame->line_density = in.i32("the frame line density");
    frame->line_width = in.f64("the frame line width");
    const int32_t n = in.count("the frame's graphic count", 1, 4);
    frame->graphics = int_array(ints(in, n, "a frame graphic id"));   // last: nothing can fail after it
    frame->ngraphics = n;
    return owner.release();
}

dim2_score* read_score(Input& in) {
    auto score = new_array<dim2_score>(1);
    Owned<dim2_score, free_plain<dim2_score>> owner(score);
    score->type = in.i32("the score type");
    score->colour = in.i32("the score colour");
    score->dist = in.f64("the score distance");
    score->line_font = in.i32("the score line font");
    score->line_density = in.i32("the score line density");
    score->line_width = in.f64("the score line width");
    score->graphics = in.i32("the score graphic");
    return owner.release();
}

// Sub-text (a line of a dimension2 text block). Its string holds 32-bit
// character codes, or, when the line's font id (read after the string) is -2,
// its nchars bytes: the text form tells them apart once the font id is read
// (every value of a byte string must fit a byte), the binary form looks ahead
// to the font id the bytes would place 72 bytes after them.
dim2_text_line* read_sub_text(Input& in) {
    auto line = new_array<dim2_text_line>(1);
    Owned<dim2_text_line, free_plain<dim2_text_line>> guard(line);
    // The parts are freed here on failure; the line only owns them once whole.
    struct Parts {
        dim2_string* string = nullptr;
        dim2_frame* frame = nullptr;
        dim2_score* score = nullptr;
        ~Parts() {
            if (string) std::free(string->chars);
            std::free(string);
            if (frame) std::free(frame->graphics);
            std::free(frame);
            std::free(score);
        }
    } parts;
    line->nline = in.i32("the sub-text's line number");
    bool bytes = false;
    std::vector<int32_t> values;
    if (present(in, "the sub-text string's presence word")) {
        parts.string = new_array<dim2_string>(1);
        // The smallest character is one byte, because it is not yet known which of the two forms
        // the string has. If it turns out to hold 32-bit codes, ints() repeats the test with 4
        // bytes each.
        const int32_t nchars = in.count("the sub-text's character count", 1, 1);
        int32_t font = 0;
        // The 72 bytes are the fields between the string and the font id: the origin code 4, the
        // origin 16, the radius 8, five doubles 40 and the colour 4. If the word found there is
        // -2, the characters are bytes. A change to the fields read below must change this number
        // too.
        bytes = !in.text() && in.word_ahead(size_t(nchars) + 72, &font) && font == -2;
        if (bytes) {
            // Goes through unsigned char so that the values of a byte string are 0 to 255; a plain
            // signed char would turn the byte C3 into -61.
            for (int i = 0; i < nchars; ++i) values.push_back(static_cast<unsigned char>(in.byte("a UTF-8 byte")));
        } else {
            values = ints(in, nchars, "a character code");
        }
        parts.string->nchars = nchars;
    }
    line->origin_in_use = in.i32("the origin-in-use code");
    line->origin.x = in.f64("the sub-text origin");
    line->origin.y = in.f64("the sub-text origin");
    line->radius = in.f64("the sub-text radius");
    line->params.height = in.f64("the sub-text height");
    line->params.slant = in.f64("the sub-text slant");
    line->params.width = in.f64("the sub-text width");
    line->params.line_spacing = in.f64("the sub-text line spacing");
    line->params.inter_char_spacing = in.f64("the sub-text character spacing");
    line->params.colour = in.i32("the sub-text colour");
    line->params.font_id = in.i32("the sub-text font id");
    if (parts.string && line->params.font_id == -2) {
        // Reached in the binary form when the look ahead did not find -2 but the font id read in
        // its place is -2. The string was then taken as 32-bit codes, which such a font does not
        // allow.
        if (!in.text() && !bytes) in.fail("a font -2 sub-text whose string is bytes, found 32-bit codes");
        // In the text form a byte may be written signed or unsigned, so -61 and 195 both stand for
        // C3. This range test is the only check the text form makes of a byte string.
        for (int32_t v : values)
            if (v < -128 || v > 255) in.fail("a font -2 sub-text whose string is bytes, found " + std::to_string(v));
        bytes = true;
    }
    if (parts.string && !values.empty()) {
        // One 32-bit cell per character in both forms. Byte strings are packed at the start of the
        // cells: 5 bytes fill the first 5 of 20 and the zeroed rest follows them, so they are also
        // terminated by zeros.
        int32_t* cells = new_array<int32_t>(values.size());
        if (bytes) {
            auto b = reinterpret_cast<unsigned char*>(cells);
            for (size_t i = 0; i < values.size(); ++i) b[i] = static_cast<unsigned char>(values[i]);
        } else {
            std::memcpy(cells, values.data(), values.size() * sizeof(int32_t));
        }
        parts.string->chars = cells;
    }
    copy_name(line->params.font_name, sizeof line->params.font_name, in.str("the sub-text font name"));
    line->params.text_density = in.i32("the sub-text density");
    line->params.text_width = in.f64("the sub-text line width");
    if (present(in, "the sub-text frame's presence word")) parts.frame = read_frame(in);
    if (present(in, "the sub-text score's presence word")) parts.score = read_score(in);
    // The parts move to the line only here, after the last value that can fail. The pointers in
    // parts are then cleared, otherwise its destructor would free on return what the line now
    // refers to.
    line->string = parts.string;
    line->frame = parts.frame;
    line->score = parts.score;
    parts.string = nullptr;
    parts.frame = nullptr;
    parts.score = nullptr;
    return guard.release();
}

Gco_char_block2* read_dim2_text(Input& in) {
    Owned<Gco_char_block2, free_dimension2_text> block(new_array<Gco_char_block2>(1));
    block->text_type = in.i32("the text type");
    // The line count is a value of its own and does not size an array; the number of sub-texts
    // that follow is the next field.
    block->nlines = in.i32("the text's line count");
    // The smallest sub-text has no string, frame or score and an empty font name: 18 values, which
    // take 108 bytes in the binary form.
    const int32_t n = in.count("the sub-text count", 18, 108);
    if (n > 0) block->stxt = new_array<dim2_text_line*>(static_cast<size_t>(n));
    block->nstxt = n;
    for (int i = 0; i < n; ++i) block->stxt[i] = read_sub_text(in);
    block->origin.x = in.f64("the text block origin");
    block->origin.y = in.f64("the text block origin");
    block->origin.z = in.f64("the text block origin");
    block->params.justification = in.byte("the justification");
    block->params.vjustification = in.byte("the vertical justification");
    block->params.horiz_just = in.byte("the line justification");
    block->params.proportional = in.byte("the proportional flag");
    block->params.mirror = in.byte("the mirror flag");
    block->params.direction = in.byte("the direction");
    block->params.base_angle = in.f64("the base angle");
    read_doubles(in, &block->orient[0][0], 9, "the text block orientation");
    block->orientation_relative_to = in.i32("the orientation reference");
    block->text_orientation = in.i32("the text orientation");
    block->text_to_dim_line_dist = in.f64("the distance to the dimension line");
    if (present(in, "the text block frame's presence word")) block->frame = read_frame(in);
    if (present(in, "the text block score's presence word")) block->score = read_score(in);
    return block.release();
}

dim2_graphic* read_graphic(Input& in) {
    Owned<dim2_graphic, free_dim2_graphic> g(new_array<dim2_graphic>(1));
    g->type = in.i32("the graphic type");
    g->sub_type = in.i32("the graphic sub type");
    // The sub type selects the geometry: a line or an arc is stored inside the graphic, while the
    // sub types 2 to 4 hold the id of another entity. Any other sub type has no geometry in the
    // file, and reading goes on with the visible flag.
    switch (g->sub_type) {
    case 0: {
        dim2_line& line = g->dim_graphics.dim_line;
        line.start.x = in.f64("a graphic line start x");
        line.start.y = in.f64("a graphic line start y");
        line.end.y = in.f64("a graphic line end y");   // the end y comes before the end x
        line.end.x = in.f64("a graphic line end x");
        break;
    }
    case 1: {
        dim2_arc& arc = g->dim_graphics.dim_arc;
        arc.origin.x = in.f64("a graphic arc centre");
        arc.origin.y = in.f64("a graphic arc centre");
        arc.radius = in.f64("a graphic arc radius");
        arc.start_angle = in.f64("a graphic arc start angle");
        arc.end_angle = in.f64("a graphic arc end angle");
        break;
    }
    case 2: g->dim_graphics.dim_conic = in.i32("the graphic's conic id"); break;
    case 3: g->dim_graphics.dim_pcurve = in.i32("the graphic's pcurve id"); break;
    case 4: g->dim_graphics.dim_fsol = in.i32("the graphic's fsol id"); break;
    default: break;
    }
    g->visible = in.byte("the graphic's visible flag");
    g->colour = in.i32("the graphic colour");
    g->line_font = in.i32("the graphic line font");
    g->line_density = in.i32("the graphic line density");
    g->line_width = in.f64("the graphic line width");
    const int32_t n = in.count("the graphic's symbol count", 1, 4);
    g->term_symbols = int_array(ints(in, n, "a terminator symbol id"));
    g->nsymbols = n;
    return g.release();
}

dim2_term_symbol* read_term_symbol(Input& in) {
    auto s = new_array<dim2_term_symbol>(1);
    // As for the frame, the owner frees only the symbol itself, so the id list may be attached
    // only after the last read.
    Owned<dim2_term_symbol, free_plain<dim2_term_symbol>> owner(s);
    s->type = in.i32("the symbol type");
    s->sub_type = in.i32("the symbol sub type");
    s->assoc_graphics = in.i32("the symbol's graphic");
    s->location = in.i32("the symbol location");
    s->visible = in.byte("the symbol's visible flag");
    s->length = in.f64("the symbol length");
    s->diam = in.f64("the symbol diameter");
    s->angle = in.f64("the symbol angle");
    s->symbol_in = in.i32("the symbol in-out code");
    s->colour = in.i32("the symbol colour");
    s->int_colour = in.i32("the symbol's second colour");
    s->line_font = in.i32("the symbol line font");
    s->line_density = in.i32("the symbol line density");
    s->line_width = in.f64("the symbol line width");
    s->position.x = in.f64("the symbol position");
    s->position.y = in.f64("the symbol position");
    const int32_t n = in.count("the symbol's graphic count", 1, 4);
    std::vector<int32_t> ids = ints(in, n, "a symbol graphic id");
    s->graphics = int_array(ids);   // last: nothing can fail after it
    s->ngraphics = n;
    return owner.release();
}

dimension2* read_dimension2(Input& in) {
    in.version(8, "dimension2");
    Owned<dimension2, free_dimension2> d(new_object<dimension2>(GCO_DIMENSION2));
    d->dim_type = in.i32("the dimension type");
    d->sub_type = in.i32("the dimension sub type");
    if (present(in, "the appearance's presence word")) read_dim2_appearance(in, d.get());
    d->picture_number = in.i32("the picture number");
    // Decided by the appearance, which therefore has to be read first. With a dual format each
    // value has two tolerances more, so its smallest size grows from 3 doubles or 24 bytes to 5
    // doubles or 40 bytes.
    const bool dual = d->appearance && d->appearance->dual_value;
    const int32_t nvals = in.count("the value count", dual ? 5 : 3, dual ? 40 : 24);
    d->value_factor = in.f64("the value factor");
    if (nvals > 0) {
        d->value = new_array<double>(static_cast<size_t>(nvals));
        d->lower_tol_value = new_array<double>(static_cast<size_t>(nvals));
        d->upper_tol_value = new_array<double>(static_cast<size_t>(nvals));
        if (dual) {
            d->dual_lower_tol_value = new_array<double>(static_cast<size_t>(nvals));
            d->dual_upper_tol_value = new_array<double>(static_cast<size_t>(nvals));
        }
    }
    // The arrays exist at this point, the two dual ones only for a dual dimension. Without a dual
    // format those pointers stay null although nvals is above 0, so users must test them.
    d->nvals = nvals;
    for (int i = 0; i < nvals; ++i) {
        d->value[i] = in.f64("a value");
        // The lower tolerance comes before the upper one, and the numbers of one value stand
        // together: with dual tolerances value 0 takes the first five doubles and value 1 the next
        // five.
        d->lower_tol_value[i] = in.f64("a lower tolerance");
        d->upper_tol_value[i] = in.f64("an upper tolerance");
        if (dual) {
            d->dual_lower_tol_value[i] = in.f64("a dual lower tolerance");
            d->dual_upper_tol_value[i] = in.f64("a dual upper tolerance");
        }
    }
    // The smallest text block, without sub-texts, frame or score, has 27 values. In binary that is
    // 146 bytes, six of its values being single bytes.
    read_records(in, &d->ntext, &d->text, "the text block count", 27, 146, read_dim2_text);
    d->dim_angle = in.f64("the dimension angle");
    d->proj_angle = in.f64("the projection angle");
    d->associative = in.byte("the associative flag");
    read_records(in, &d->ngraphics, &d->graphics, "the graphic count", 8, 33, read_graphic);
    read_records(in, &d->nsymbols, &d->term_symbols, "the symbol count", 17, 89, read_term_symbol);
    read_records(in, &d->ndatum, &d->datum, "the datum count", 4, 16, read_datum);
    return d.release();
}

xhatch_line* read_hatch_line(Input& in) {
    auto line = new_array<xhatch_line>(1);
    Owned<xhatch_line, free_plain<xhatch_line>> owner(line);
    line->start.x = in.f64("a hatch line start");
    line->start.y = in.f64("a hatch line start");
    line->end.x = in.f64("a hatch line end");
    line->end.y = in.f64("a hatch line end");
    return owner.release();
}

gco_xhatch* read_xhatch(Input& in) {
    in.version(1, "cross-hatch");
    // The record repeats its own type code behind the version. It carries nothing new but has to
    // be read, and a difference from the slot's type shows that the record is not what the header
    // says.
    const int32_t code = in.i32("the cross-hatch's type code");
    if (code != GCO_XHATCH) in.fail("expected the cross-hatch's type code 38, found " + std::to_string(code));
    Owned<gco_xhatch, free_xhatch> x(new_object<gco_xhatch>(GCO_XHATCH));
    x->hatch_type = in.i32("the hatch type");
    // One number per boundary: how many graphics belong to it. The graphics of the boundaries then
    // follow as a single list with its own count, read by the same function as those of a
    // dimension2.
    x->nbnd_graphics = read_id_list(in, &x->nbnds, "the boundary count", "a boundary's graphic count");
    read_records(in, &x->ngraphics, &x->graphics, "the graphic count", 8, 33, read_graphic);
    x->ent_list = read_id_list(in, &x->nents, "the entity count", "an entity id");
    x->angle = in.f64("the hatch angle");
    x->offset = in.f64("the hatch offset");
    x->tolerance = in.f64("the hatch tolerance");
    read_records(in, &x->nlines, &x->lines, "the hatch line count", 4, 32, read_hatch_line);
    return x.release();
}

// ------------------------------------------- drawings, views and assembly

design* read_design(Input& in) {
    in.version(1, "design");
    const std::string name = in.str("the design name");
    // Converted to unsigned first, so a flag byte of FF becomes 255 and not -1 on platforms where
    // char is signed.
    const int kind = static_cast<unsigned char>(in.byte("the design flag"));
    const int32_t created = in.i32("the creation time");
    const int32_t modified = in.i32("the modification time");
    const double units = in.f64("the design double");
    return checked(create_design(900, name.c_str(), kind, created, modified, units), in, "a design");
}

// Mask words of a mask of `bits` bits: (bits + 15) / 16 words, none for 0
// or below. Each is an unsigned 16-bit value whose high byte is the first
// byte of the word in memory.
uint16_t* read_mask(Input& in, int64_t bits, const char* what) {
    // Rounds up to whole words: 16 bits need 1 word and 17 need 2. bits is 64 bits wide, so the
    // addition cannot overflow for counts that come from a 32-bit field.
    const int64_t words = bits > 0 ? (bits + 15) / 16 : 0;
    in.check_count(words, what, 1, 4, INT32_MAX);
    if (words == 0) return nullptr;
    std::vector<uint16_t> mask(static_cast<size_t>(words));
    for (auto& word : mask) {
        const int32_t value = in.i16(what, true);
        // The word is stored high byte first on any host: 0x1234 becomes the bytes 12 34 in
        // memory. On a little-endian machine the uint16_t itself then reads 0x3412, so the mask
        // should be compared by bytes and not by word value.
        const unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value & 0xff)};
        std::memcpy(&word, b, sizeof word);
    }
    uint16_t* array = new_array<uint16_t>(mask.size());
    std::memcpy(array, mask.data(), mask.size() * sizeof(uint16_t));
    return array;
}

gco_drawing* read_drawing(Input& in) {
    in.version(1, "drawing");
    Owned<gco_drawing, free_drawing> d(new_object<gco_drawing>(GCO_DRAWING));
    d->name = new_text(in.str("the drawing name"));
    d->number = in.i32("the drawing number");
    d->units = in.f64("the drawing units");
    d->extents.min_extent.x = in.f64("the drawing extents");
    d->extents.min_extent.y = in.f64("the drawing extents");
    d->extents.max_extent.x = in.f64("the drawing extents");
    d->extents.max_extent.y = in.f64("the drawing extents");
    d->scale = in.f64("the drawing scale");
    // A count of 0 or below has no ids (and no mask words).
    d->view_count = in.i32("the view count");
    // The count is kept in the drawing as it was read, even when it is negative, and only the
    // length of the list is raised to 0. Passing a negative count to ints() would fail the whole
    // file.
    d->view_ids = int_array(ints(in, std::max(d->view_count, 0), "a view id"));
    d->layer_mask_count = in.i32("the layer mask count");
    d->layer_mask = read_mask(in, d->layer_mask_count, "a layer mask word");
    d->entity_mask_count = in.i32("the entity mask count");
    d->entity_mask = read_mask(in, d->entity_mask_count, "an entity mask word");
    d->creation_date = in.i32("the creation date");
    d->last_modification_date = in.i32("the modification date");
    return d.release();
}

gco_view* read_view(Input& in) {
    in.version(3, "view");
    Owned<gco_view, free_view> v(new_object<gco_view>(GCO_VIEW));
    v->name = new_text(in.str("the view name"));
    v->number = in.i32("the view number");
    v->drawing_id = in.i32("the drawing id");
    v->extents.min_extent.x = in.f64("the view extents");
    v->extents.min_extent.y = in.f64("the view extents");
    v->extents.max_extent.x = in.f64("the view extents");
    v->extents.max_extent.y = in.f64("the view extents");
    v->zmin = in.f64("the view zmin");
    v->zmax = in.f64("the view zmax");
    v->scale.x = in.f64("the view scale");
    v->scale.y = in.f64("the view scale");
    v->model_origin.x = in.f64("the model origin");
    v->model_origin.y = in.f64("the model origin");
    read_doubles(in, &v->model_to_draw[0][0], 9, "the model-to-drawing matrix");
    // The layer mask's words follow from the count's magnitude, the entity
    // mask's from the count itself.
    v->layer_mask_count = in.i32("the layer mask count");
    // Widened to 64 bits before abs, since the smallest 32-bit integer has no positive counterpart
    // in 32 bits. A layer count of -20 gives 2 words here, while an entity count of -20 below
    // gives none.
    v->layer_mask = read_mask(in, std::abs(int64_t(v->layer_mask_count)), "a layer mask word");
    v->entity_mask_count = in.i32("the entity mask count");
    v->entity_mask = read_mask(in, v->entity_mask_count, "an entity mask word");
    v->draw_data = in.i32("the draw data flag");
    v->draw_angle = in.f64("the draw angle");
    v->draw_tr[0] = in.f64("the draw translation");
    v->draw_tr[1] = in.f64("the draw translation");
    // Allocated for each view and attached at once, so a failure in one of its fields frees it
    // with the view.
    view_parms* p = v->parms = new_array<view_parms>(1);
    p->hidden_line = in.i32("the hidden-line code");
    p->hidden_line_colour = in.i32("the hidden-line colour");
    p->hidden_line_font = in.i32("the hidden-line font");
    p->hidden_line_density = in.i32("the hidden-line density");
    p->hidden_line_width = in.f64("the hidden-line width");
    p->smooth_edges = in.i32("the smooth-edge code");
    p->smooth_edge_colour = in.i32("the smooth-edge colour");
    p->smooth_edge_font = in.i32("the smooth-edge font");
    p->smooth_edge_density = in.i32("the smooth-edge density");
    p->smooth_edge_width = in.f64("the smooth-edge width");
    p->silhouettes = in.i32("the silhouette code");
    p->section_background = in.i32("the section background code");
    p->section_xhatch = in.i32("the section cross-hatch code");
    v->view_type = in.i32("the view type");
    v->parent_view = in.i32("the parent view");
    v->section_line = in.i32("the section line");
    return v.release();
}

gco_espace* read_espace(Input& in) {
    in.version(3, "axis system");
    Owned<gco_espace, free_espace> e(new_object<gco_espace>(GCO_ESPACE));
    e->name = new_text(in.str("the axis system name"));
    read_doubles(in, e->offset, 3, "the axis system offset");
    read_doubles(in, e->scale, 3, "the axis system scale");
    read_doubles(in, &e->mapping[0][0], 9, "the axis system mapping");
    return e.release();
}

// Detail and group: a member count of 0 gives an empty object of the slot's
// type (the file does not tell it from a slot without an object).
detail* read_detail(Input& in, int type) {
    in.version(3, type == GCO_GROUP ? "group" : "detail");
    // Both types use the same struct; only the type code written by new_object differs. The caller
    // must pass one of the two, as the code is taken over without a test.
    Owned<detail, free_detail> d(new_object<detail>(type));
    d->members = read_id_list(in, &d->num_ents, "the member count", "a member id");
    return d.release();
}

// A detail id of -1 followed by the next entity (or the end) is a slot
// without an object; otherwise -1 is the detail id of a whole record.
ditto* read_ditto(Input& in) {
    in.version(3, "ditto");
    const int32_t detail_id = in.i32("the detail id");
    // The id has already been read when the decision is made, so the look ahead starts at the
    // scale. For an absent ditto nothing more is consumed and the next entity starts at the right
    // place.
    if (detail_id == -1 && in.at_next_entity_or_end()) return nullptr;
    Owned<ditto, free_ditto> d(new_object<ditto>(GCO_DITTO));
    d->detail_id = detail_id;
    d->scale = in.f64("the ditto scale");
    read_doubles(in, d->transform, 12, "the ditto placement");
    return d.release();
}

// The vector constraints and whether a curve constraint follows, from a
// point's constraint code c: above 99 one vector (c - 100 remains), a rest
// above 9 one more (rest - 10 remains), a final rest above 0 a curve value.
int cst_vectors(int c, bool* curve) {
    int vectors = 0;
    // Code 111 gives one vector and leaves 11, gives a second and leaves 1, and so asks for a
    // curve value too. Code 100 is one vector alone, 5 only a curve value, and 0 or below nothing.
    // There are at most two vectors, because each step is taken once.
    if (c > 99) ++vectors, c -= 100;
    if (c > 9) ++vectors, c -= 10;
    *curve = c > 0;
    return vectors;
}

gco_cst* read_cst(Input& in) {
    in.version(1, "constraint points");
    Owned<gco_cst, free_cst> cst(new_object<gco_cst>(GCO_CST));
    const int32_t n = in.i16("the point count");
    // Three doubles and two 16-bit values in 32-bit words make the 5 values or 32 bytes of a point
    // without constraints; vectors and the curve value add to that.
    in.check_count(n, "the point count", 5, 32, INT16_MAX);
    cst->inv_dir = static_cast<int16_t>(in.i16("the inverse direction flag"));
    if (n > 0) cst->cst_pt_blk = new_array<cst_point_block>(static_cast<size_t>(n));
    cst->num_points = static_cast<int16_t>(n);
    for (int p = 0; p < n; ++p) {
        cst_point_block& block = cst->cst_pt_blk[p];
        read_doubles(in, block.cst_pt, 3, "a constraint point");
        block.pt_lock_con = static_cast<int16_t>(in.i16("the point lock condition"));
        block.constraints = static_cast<int16_t>(in.i16("the constraint code"));
        bool curve = false;
        // The block does not store how many vectors it has. Code that uses cst_vec has to derive
        // the number from the constraint code by the same rule, so the two must stay in step.
        const int vectors = cst_vectors(block.constraints, &curve);
        if (vectors > 0) block.cst_vec = new_array<cst_vector>(static_cast<size_t>(vectors));
        for (int v = 0; v < vectors; ++v) {
            block.cst_vec[v].i = in.f64("a constraint vector");
            block.cst_vec[v].j = in.f64("a constraint vector");
            block.cst_vec[v].k = in.f64("a constraint vector");
        }
        if (curve) {
            // A single double in memory of its own: a null pointer says that the point has no
            // curve constraint, which a value of 0.0 could not express.
            block.cst_crv = new_array<double>(1);
            *block.cst_crv = in.f64("the curve constraint");
        }
    }
    return cst.release();
}

gco_constraint* read_constraint(Input& in) {
    in.version(8, "constraint");
    Owned<gco_constraint, free_constraint> c(new_object<gco_constraint>(GCO_CONSTRAINT));
    c->constraint_type = in.i32("the constraint's leading value");
    // The reader of one geometry is given as a lambda because nothing else needs it. Its smallest
    // record is four integers and four doubles, so 8 values or 48 bytes.
    read_records(in, &c->ngeometry, &c->geometry, "the geometry count", 8, 48, [](Input& input) {
        auto g = new_array<constraint_geometry>(1);
        Owned<constraint_geometry, free_plain<constraint_geometry>> owner(g);
        g->entity_id = input.i32("a geometry's entity id");
        g->geometry_code_1 = input.i32("a geometry code");
        g->geometry_code_2 = input.i32("a geometry code");
        g->geometry_code_3 = input.i32("a geometry code");
        read_doubles(input, g->geometry_point, 3, "a geometry point");
        g->geometry_value = input.f64("a geometry value");
        return owner.release();
    });
    return c.release();
}

gco_sketch* read_sketch(Input& in) {
    in.version(8, "sketch");
    Owned<gco_sketch, free_sketch> s(new_object<gco_sketch>(GCO_SKETCH));
    read_doubles(in, s->sketch_plane, 9, "the sketch plane");
    s->id_list_1 = read_id_list(in, &s->n_id_list_1, "the first id list's count", "an id of the first list");
    s->id_list_2 = read_id_list(in, &s->n_id_list_2, "the second id list's count", "an id of the second list");
    const int32_t npairs = in.count("the pair count", 2, 8);
    // The pairs are stored as two lists, first the n first ids and then the n second ids. Entry i
    // of one belongs to entry i of the other, and one count covers both.
    s->id_pairs_first = int_array(ints(in, npairs, "a pair's first id"));
    s->id_pairs_second = int_array(ints(in, npairs, "a pair's second id"));
    s->n_id_pairs = npairs;
    s->id_list_3 = read_id_list(in, &s->n_id_list_3, "the last id list's count", "an id of the last list");
    return s.release();
}

// Gives free_named_record the typed form that Owned needs, as free_plain does for plain records.
// The expression needs this variant because it owns its text; free_view_3d does the same for a
// record that owns its name.
void free_expression(gco_expression** holder) {
    void* object = *holder;
    free_named_record(&object);
    *holder = nullptr;
}

gco_expression* read_expression(Input& in) {
    in.version(8, "expression");
    Owned<gco_expression, free_expression> e(new_object<gco_expression>(GCO_EXPRESSION));
    e->expression_code = in.i32("the expression's leading value");
    e->expression_text = new_text(in.str("the expression text"));
    read_doubles(in, e->expression_values, 3, "an expression value");
    return e.release();
}

void free_view_3d(gco_view_3d** holder) {
    void* object = *holder;
    free_named_record(&object);
    *holder = nullptr;
}

// The name's length -1 (never a length) marks a slot without an object.
gco_view_3d* read_view_3d(Input& in) {
    in.version(4, "3D view");
    // Tested after the version word, which an absent 3D view still has. The mark must be consumed
    // before returning, or the next entity would start four bytes early.
    if (in.next_is_minus_one()) {
        in.i32("the 3D view's absence mark");
        return nullptr;
    }
    Owned<gco_view_3d, free_view_3d> v(new_object<gco_view_3d>(GCO_VIEW_3D));
    v->name = new_text(in.str("the 3D view name"));
    read_doubles(in, v->origin, 3, "the 3D view origin");
    read_doubles(in, v->xvec, 3, "the 3D view x vector");
    read_doubles(in, v->yvec, 3, "the 3D view y vector");
    v->autofit = in.i32("the autofit flag");
    v->scale = in.f64("the 3D view scale");
    v->zclip = in.i32("the z clip flag");
    v->zmin = in.f64("the 3D view zmin");
    v->zmax = in.f64("the 3D view zmax");
    v->perspective = in.i32("the perspective flag");
    v->pdist = in.f64("the perspective distance");
    v->xmin = in.f64("the 3D view window");
    v->xmax = in.f64("the 3D view window");
    v->ymin = in.f64("the 3D view window");
    v->ymax = in.f64("the 3D view window");
    return v.release();
}

// A material parameter, or null for the value -1 that stands for a missing
// one (a parameter whose first fields would read as -1 is taken as missing).
material_parameter* read_material_parameter(Input& in) {
    if (in.next_is_minus_one()) {
        in.i32("a missing parameter's mark");
        return nullptr;
    }
    auto p = new_array<material_parameter>(1);
    Owned<material_parameter, free_material_parameter> owner(p);
    p->unknown = in.byte("the parameter kind");
    p->type = in.i32("the parameter type");
    p->ctype = new_text(in.str("the parameter name"));
    const char format = in.byte("the parameter format");
    // One value or byte per item is the least any format takes. For an unknown format the items
    // are not in the file at all, yet the count still has to pass this test.
    const int32_t n = in.i16("the item count");
    in.check_count(n, "the item count", 1, 1, INT16_MAX);
    // The format is set with the items so that free_material_parameter frees
    // the texts of a 't' parameter read so far.
    const bool known = format == 'c' || format == 's' || format == 'i' || format == 'f' || format == 'd' ||
                       format == 't';
    p->numitems = static_cast<int16_t>(n);
    if (n > 0) p->item = new_array<material_value>(static_cast<size_t>(n));
    p->format = format;
    // A parameter of an unknown format keeps its count and as many zeroed items, and nothing more
    // is read for it. The next parameter follows directly in the file.
    if (!known) return owner.release();
    for (int i = 0; i < n; ++i) {
        material_value& item = p->item[i];
        switch (format) {
        case 'c': item.char_value = in.byte("a byte item"); break;
        case 's': item.short_value = static_cast<int16_t>(in.i16("a 16-bit item")); break;
        case 'i': item.int_value = in.i32("an integer item"); break;
        // The file has no 32-bit floating-point form: a float item is written as a double and
        // narrowed here.
        case 'f': item.float_value = static_cast<float>(in.f64("a float item")); break;
        case 'd': item.double_value = in.f64("a double item"); break;
        // The format has been tested above, so this branch can only be 't', the one whose items
        // own memory.
        default: item.text_value = new_text(in.str("a text item")); break;
        }
    }
    return owner.release();
}

// The name's length -1 (never a length) marks a slot without an object.
material* read_material(Input& in) {
    in.version(4, "material");
    if (in.next_is_minus_one()) {
        in.i32("the material's absence mark");
        return nullptr;
    }
    Owned<material, free_material> m(new_object<material>(GCO_MATERIAL));
    m->name = new_text(in.str("the material name"));
    m->family = new_text(in.str("the material family"));
    m->type = static_cast<int16_t>(in.i16("the material type"));
    // The smallest parameter is the lone mark of a missing one, 1 value or 4 bytes, so the size
    // test has to allow for that and not for a complete parameter.
    read_records(in, &m->num_analysis_parameters, &m->analysis, "the analysis parameter count", 1, 4,
                 read_material_parameter);
    read_records(in, &m->num_render_parameters, &m->render, "the render parameter count", 1, 4,
                 read_material_parameter);
    return m.release();
}

// ---------------------------------------------------------------- frame

entity_header* read_header(Input& in) {
    in.version(2, "header");
    auto header = create_entity_header(0);
    if (!header) no_memory();
    Owned<entity_header, free_entity_header> owner(header);
    // The type is a single byte and is made unsigned, so that types above 127 stay positive when
    // read_object switches on them.
    header->entity_type = static_cast<uint8_t>(in.byte("the entity type"));
    header->layer_number = in.i32("the layer number");
    header->realm = in.byte("the realm");
    header->realm_id = in.i32("the realm id");
    header->status = in.byte("the status");
    header->visible = in.byte("the visible flag");
    header->usage = in.byte("the usage");
    return owner.release();
}

gco_relations* read_relations(Input& in) {
    in.version(10, "relations");
    const int32_t n = in.count("the relation count", 3, 9, INT16_MAX);
    // An empty list is no object at all: the slot keeps a null pointer. The version and the count
    // are in the file nevertheless. read_attributes treats an empty list in the same way.
    if (n == 0) return nullptr;
    std::vector<gco_relation> rows(static_cast<size_t>(n));
    for (auto& row : rows) {
        row.rel_kind = in.byte("the relation code");
        row.rel_value1 = in.i32("the relation's first value");
        row.rel_value2 = in.i32("the relation's second value");
    }
    return checked(create_relations(1701, n, rows.data()), in, "a relation list");
}

void read_attribute_row(Input& in, gco_attribute& row) {
    row.kind = in.byte("the attribute kind");
    if (row.kind != ATTR_KNOWN && row.kind != ATTR_UNKNOWN)
        in.fail("expected the attribute kind 'k' or 'u', found " + std::to_string(int(row.kind)));
    row.key = in.i32("the attribute key");
    std::string name = in.str("the attribute name");
    // Cut to leave one place for the NUL. The full name has been read at this point, so cutting it
    // does not disturb the values that follow.
    if (name.size() >= GCO_ATTRIBUTE_NAME_SIZE) name.resize(GCO_ATTRIBUTE_NAME_SIZE - 1);
    std::memcpy(row.name, name.data(), name.size());
    row.name[name.size()] = '\0';
    const char type = in.byte("the attribute value type");
    // The smallest value is a single byte, hence 1 and 1. The upper limit is that of the 16-bit
    // num_values, into which the count is narrowed below.
    const int32_t count = in.count("the attribute value count", 1, 1, INT16_MAX);
    row.value_type = type;
    if (row.key == 1) {
        const int32_t bits = in.i32("the bit count");
        const int32_t nbytes = (bits + 8) / 8 > 0 ? (bits + 8) / 8 : 0;
        in.check_count(nbytes, "the bit array's byte count", 1, 4);
        const size_t room = std::max<size_t>(nbytes, bits >= 0 ? size_t(bits) / 8 + 1 : 1);
        // A key-1 attribute needs two cells whatever count the file gives: cell 0 holds the number
        // of bits and cell 1 the pointer to the bit array. With a count of 0 or 1 there would be
        // no place for the pointer.
        const int cells = std::max(count, 2);
        if (type != 'i' && type != 't') row.value_type = 'i';
        row.values = new_array<gco_attribute_value>(static_cast<size_t>(cells));
        row.num_values = static_cast<int16_t>(cells);
        row.values[0].i = bits;
        row.values[1].mask = new_array<unsigned char>(room);
        for (int i = 0; i < nbytes; ++i) {
            const int32_t value = in.i32("a bit array byte");
            if (value < -128 || value > 127)
                in.fail("expected a bit array byte (-128 to 127), found " + std::to_string(value));
            row.values[1].mask[i] = static_cast<unsigned char>(value);
        }
        return;
    }
    if (row.key == 2) {
        // The cells of key 2 hold plain integers and doubles, while value type 't' stands for text
        // pointers. A row with that type would present these numbers as pointers, so it is refused
        // before the cells exist.
        if (type == 't') in.fail("expected a key-2 attribute of a value type other than 't'");
        // Eight values are read whatever the count says, so the array has at least eight cells.
        // num_values keeps the count of the file, which may be smaller or larger than eight.
        row.values = new_array<gco_attribute_value>(static_cast<size_t>(std::max(count, 8)));
        row.num_values = static_cast<int16_t>(count);
        for (int i = 0; i < 8; ++i) {
            // In file order the eight values are integer, integer, double, integer, double and
            // three integers. In binary that makes 6 times 4 and 2 times 8, so 40 bytes.
            if (i == 2 || i == 4)
                row.values[i].d = in.f64("a key-2 attribute double");
            else
                row.values[i].i = in.i32("a key-2 attribute integer");
        }
        return;
    }
    // A value type that is not known keeps its count but has no cells: values stays null. None of
    // its values are read, so the next attribute starts right behind the count.
    if (type != 'c' && type != 's' && type != 'i' && type != 'f' && type != 'd' && type != 't') {
        row.num_values = static_cast<int16_t>(count);
        return;
    }
    row.values = new_array<gco_attribute_value>(static_cast<size_t>(count));
    row.num_values = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        gco_attribute_value& cell = row.values[i];
        switch (type) {
        case 'c': cell.c = in.byte("an attribute byte"); break;
        case 's': cell.s = static_cast<int16_t>(in.i16("an attribute short")); break;
        case 'i': cell.i = in.i32("an attribute integer"); break;
        case 'f': cell.f = static_cast<float>(in.f64("an attribute float")); break;
        case 'd': cell.d = in.f64("an attribute double"); break;
        // Only 't' gets here, as the other unknown types have returned above. Each text is a
        // separate allocation that goes into its cell at once, so the list's owner can free those
        // read so far.
        default: cell.t = new_text(in.str("an attribute text")); break;
        }
    }
}

gco_attribute_list* read_attributes(Input& in) {
    in.version(1, "attributes");
    const int32_t n = in.count("the attribute count", 5, 14, INT16_MAX);
    if (n == 0) return nullptr;
    auto list = new_array<gco_attribute_list>(1);
    Owned<gco_attribute_list, free_attributes> owner(list);
    list->attributes = new_array<gco_attribute>(static_cast<size_t>(n));
    // Set before the rows are read. read_attribute_row fills the row in place, and a row that
    // fails half way is part of the list that the owner frees.
    list->num_attributes = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) read_attribute_row(in, list->attributes[i]);
    return owner.release();
}

// The record of the slot's type; null for type 0 and for the records that
// may be absent and are.
void* read_object(Input& in, int type) {
    // Only some records may be left out, and they mark it in different ways: the two facetted
    // solids, the psol and the constraint points by the next entity following directly, the ditto,
    // 3D view and material by a -1 inside the record. For the other types a missing record is an
    // error.
    switch (type) {
    case 0: return nullptr;
    case GCO_POINT: return read_point(in);
    case GCO_CONIC: return read_conic(in);
    case GCO_STRING: return read_string(in);
    case GCO_PCURVE: return read_pcurve(in);
    case GCO_PSURFACE: return read_psurface(in);
    case GCO_TCYLINDER: return read_tcylinder(in);
    case GCO_SREVOLUTION: return read_srevolution(in);
    case GCO_RSURFACE: return read_rsurface(in);
    case GCO_PLANE: return read_plane(in);
    case GCO_CYLINDER:
    case GCO_SPHERE: return read_cylinder_shape(in, type);
    case GCO_CONE:
    case GCO_TORUS: return read_cone_shape(in, type);
    case GCO_COMP_CRV: return read_comp_crv(in);
    case GCO_VERTEX: return read_vertex(in);
    case GCO_EDGE: return read_edge(in);
    case GCO_FACE: return read_face(in);
    case GCO_BREP:
    case GCO_OPEN_SOLID: return read_solid(in);
    case GCO_FSOL: return in.at_next_entity_or_end() ? nullptr : read_fsol(in);
    case GCO_FSOL2: return in.at_next_entity_or_end() ? nullptr : read_fsol2(in);
    case GCO_CSOL: return read_csol(in);
    case GCO_PSOL: return in.at_next_entity_or_end() ? nullptr : read_psol(in);
    case GCO_TEXT: return read_text(in);
    case GCO_DIMENSION: return read_dimension(in);
    case GCO_DESIGN: return read_design(in);
    case GCO_DRAWING: return read_drawing(in);
    case GCO_VIEW: return read_view(in);
    case GCO_ESPACE: return read_espace(in);
    case GCO_DETAIL:
    case GCO_GROUP: return read_detail(in, type);
    case GCO_DITTO: return read_ditto(in);
    case GCO_DIMENSION2: return read_dimension2(in);
    case GCO_XHATCH: return read_xhatch(in);
    case GCO_CST: return in.at_next_entity_or_end() ? nullptr : read_cst(in);
    case GCO_CONSTRAINT: return read_constraint(in);
    case GCO_SKETCH: return read_sketch(in);
    case GCO_EXPRESSION: return read_expression(in);
    case GCO_VIEW_3D: return read_view_3d(in);
    case GCO_MATERIAL: return read_material(in);
    // The file does not store how long a record is, so a type without a reader cannot be skipped:
    // the start of the next entity would be unknown. The call does not return, which is why no
    // value follows.
    default: in.fail("record of type " + std::to_string(type) + " not read");
    }
}

void read_entities(Input& in, gco_block* block, GcoFileInfo* info) {
    info->version = in.i32("the format version");
    if (info->version != 9) in.fail("expected the format version 9, found " + std::to_string(info->version));
    // Kept because the unit is read before the slot array is allocated, and fail() would then
    // report the unit's place and not that of the count that caused the failure.
    const size_t count_at = in.position();
    // The smallest frame: id, he_id, tg_id, header (8 values, 17 bytes), two
    // empty lists (2 values, 8 bytes each).
    info->count = in.count("the entity count", 15, 41);
    info->unit = in.f64("the unit");
    // Skipped for a file without entities, where the block stays as empty as it came.
    if (info->count > 0 && grow_gco_block(block, info->count) != 0)
        in.fail_at(count_at, "a slot array for " + std::to_string(info->count) + " entities: out of memory");
    for (int32_t i = 0; i < info->count; ++i) {
        gco_data& slot = block->gco_data[i];
        // Raised before the slot is filled, so when a record fails, free_gco_block also covers the
        // slot being read. Each result below goes straight into the slot, which makes the block
        // the owner of what has been read so far.
        block->num_ents = i + 1;
        const int32_t id = in.id("the entity id");
        // Ids must be 0, 1, 2 and so on without gaps, since the id is also the index of the slot.
        // The mark in front of each id serves as a check too: a record read too short or too long
        // usually fails here.
        if (id != i) in.fail("expected the entity id " + std::to_string(i) + ", found " + std::to_string(id));
        slot.he_id = in.i32("the he_id");
        slot.tg_id = in.i32("the tg_id");
        slot.header = read_header(in);
        slot.relations = read_relations(in);
        slot.attributes = read_attributes(in);
        // The header has to be read first, as its type byte selects the record. The relations and
        // attributes stand between the two in the file.
        slot.entity = read_object(in, slot.header->entity_type);
    }
    if (!in.at_end()) in.fail_at(in.position(), "the end of the file after " + std::to_string(info->count) + " entities");
}

}  // namespace

// Returns 0 on success and -1 on failure. Both out pointers may be null; error is written only on
// failure and info only on success. The block has to be empty on entry, and after a ReadError it
// has been passed to free_gco_block, so no half-read entities stay in it.
int read_gco_file(const std::string& path, gco_block* block, std::string* error, GcoFileInfo* info) {
    auto report = [error](const std::string& message) {
        if (error) *error = message;
        return -1;
    };
    if (!block) return report("no block given");
    // Refused because a failure later frees the whole block, which would take entities of the
    // caller with it.
    if (block->gco_data || block->num_ents != 0) return report("the block is not empty");
    std::ifstream file(path, std::ios::binary);
    if (!file) return report("cannot open " + path);
    // The whole file in one read: files of a large model run to many megabytes.
    std::vector<unsigned char> data;
    file.seekg(0, std::ios::end);
    // The position at the end of the file is its size. tellg gives -1 when the stream cannot be
    // positioned, and this is tested before the value is converted to an unsigned size.
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0) return report("cannot read " + path);
    data.resize(static_cast<size_t>(size));
    if (size > 0 && !file.read(reinterpret_cast<char*>(data.data()), size)) return report("cannot read " + path);
    // An empty file skips the read above and ends here. The test also gives Input the 8 bytes that
    // its starting position assumes.
    if (data.size() < 8) return report("byte offset 0: expected the magic \"KWC GCO \" or \"kwc gco \"");
    // The case of the letters tells the forms apart: capitals for text, small letters for binary.
    // The trailing space is part of the 8 bytes.
    const std::string magic(data.begin(), data.begin() + 8);
    bool text;
    if (magic == "KWC GCO ")
        text = true;
    else if (magic == "kwc gco ")
        text = false;
    else
        return report("byte offset 0: expected the magic \"KWC GCO \" or \"kwc gco \"");
    GcoFileInfo head;
    head.text = text;
    // The bytes are moved, not copied, since a large file would otherwise be in memory twice. data
    // must not be used after this line.
    Input in(std::move(data), text);
    try {
        // Information is gathered in the local head and copied to the caller only after the last
        // entity, so a failed read leaves the caller's info as it was.
        read_entities(in, block, &head);
    } catch (const ReadError& failure) {
        free_gco_block(block);
        return report(failure.message);
    }
    if (info) *info = head;
    return 0;
}
