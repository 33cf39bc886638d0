#pragma once

// Writing type records of the GCO interchange file into a fresh file of
// either form and reading their values back: the record tests check the
// values a record writes, in order, the same way for both forms.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "gcofile/gco_write_stream.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

constexpr int GCO_RECORD_BINARY = 0;
constexpr int GCO_RECORD_TEXT = 1;

// A file of the output directory of its own for the running test and form.
inline std::string gco_record_file_path(int form) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(KW_TEST_OUTPUT_DIR) + "/gco_record_" + info->test_suite_name() + "_" + info->name() +
           (form == GCO_RECORD_TEXT ? ".txt" : ".bin") + "." + std::to_string(getpid());
}

// Opens a stream of the form on a fresh file, ends the magic's line (as the
// file header does before the first entity), runs write on the stream and
// closes it. Gives the file's bytes behind the 8-byte magic; the text form's
// body thus starts with the line feed that ends the magic's line.
inline std::string gco_record_body(int form, const std::function<void(GcoWriteStream&)>& write) {
    const std::string path = gco_record_file_path(form);
    unsetenv("KW_APPEND_TO_CONFIRM_FILE");
    std::remove(path.c_str());
    GcoWriteStream stream;
    EXPECT_EQ(open_gco_file(path.c_str(), form, stream), 0);
    if (stream.file == nullptr) return "<not opened>";
    if (form == GCO_RECORD_TEXT) {
        EXPECT_EQ(gco_flush(stream), 0);
    }
    write(stream);
    EXPECT_EQ(close_gco_file(stream), 0);
    const std::string all = read_file(path);
    std::remove(path.c_str());
    return all.size() >= 8 ? all.substr(8) : "<short file: " + all + ">";
}

// The lines of a text body (the line feed that ends the magic's line dropped).
inline std::vector<std::string> gco_record_text_lines(const std::string& body) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : body.substr(body.empty() ? 0 : 1)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line + "<no line feed>");
    return lines;
}

// The values of a record body, read in order, in the encodings of its form.
// Binary: big-endian 32-bit integers, bytes, big-endian binary64 doubles,
// strings as a length and their bytes, no framing. Text: the lines joined,
// comma-separated decimal values, a string as its length, a comma and then
// exactly that many bytes. Reading past the end, or a text value that is not
// a number, fails the test and gives 0.
class GcoRecordValues {
public:
    GcoRecordValues(int form, const std::string& body) : text_(form == GCO_RECORD_TEXT) {
        if (!text_) {
            body_ = body;
            return;
        }
        for (const std::string& line : gco_record_text_lines(body)) body_ += line;
    }

    int64_t i32() {
        if (text_) return text_integer();
        const uint64_t raw = take(4);
        return static_cast<int32_t>(static_cast<uint32_t>(raw));
    }
    // A one-byte field, as a signed char.
    int byte() {
        if (text_) return static_cast<int>(text_integer());
        return static_cast<signed char>(static_cast<unsigned char>(take(1)));
    }
    double f64() {
        if (text_) {
            const std::string text = token();
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            EXPECT_TRUE(!text.empty() && *end == '\0') << "not a number: \"" << text << "\"";
            return value;
        }
        const uint64_t raw = take(8);
        double value;
        static_assert(sizeof value == sizeof raw, "binary64");
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    std::string str() {
        const int64_t length = i32();
        const size_t separator = text_ ? 1 : 0;
        if (length < 0 || at_ + separator + static_cast<size_t>(length) > body_.size()) {
            ADD_FAILURE() << "a string of " << length << " bytes runs past the record's " << body_.size() << " bytes";
            at_ = body_.size();
            return "";
        }
        at_ += separator;
        std::string value = body_.substr(at_, static_cast<size_t>(length));
        at_ += static_cast<size_t>(length);
        return value;
    }
    std::vector<int64_t> i32s(int n) {
        std::vector<int64_t> v;
        for (int i = 0; i < n; ++i) v.push_back(i32());
        return v;
    }
    std::vector<double> f64s(int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(f64());
        return v;
    }
    void expect_ints(std::initializer_list<int64_t> expected) {
        for (int64_t value : expected) EXPECT_EQ(i32(), value);
    }
    void expect_doubles(std::initializer_list<double> expected) {
        for (double value : expected) EXPECT_DOUBLE_EQ(f64(), value);
    }
    // True when every value has been read.
    bool at_end() const { return at_ >= body_.size(); }

private:
    uint64_t take(size_t n) {
        if (at_ + n > body_.size()) {
            ADD_FAILURE() << "read past the record's " << body_.size() << " bytes";
            at_ = body_.size();
            return 0;
        }
        uint64_t raw = 0;
        for (size_t i = 0; i < n; ++i) raw = raw << 8 | static_cast<unsigned char>(body_[at_++]);
        return raw;
    }
    int64_t text_integer() {
        const std::string text = token();
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        EXPECT_TRUE(!text.empty() && *end == '\0') << "not an integer: \"" << text << "\"";
        return value;
    }
    // The next comma-separated text value.
    std::string token() {
        if (at_ > 0 && at_ < body_.size() && body_[at_] == ',') ++at_;
        if (at_ >= body_.size()) {
            ADD_FAILURE() << "read past the record's " << body_.size() << " bytes";
            return "0";
        }
        size_t end = body_.find(',', at_);
        if (end == std::string::npos) end = body_.size();
        std::string value = body_.substr(at_, end - at_);
        at_ = end;
        return value;
    }

    std::string body_;
    bool text_;
    size_t at_ = 0;
};

// Runs write in each form and check on the values it wrote.
inline void gco_record_each_form(const std::function<void(GcoWriteStream&)>& write,
                                 const std::function<void(GcoRecordValues&)>& check) {
    for (int form : {GCO_RECORD_BINARY, GCO_RECORD_TEXT}) {
        SCOPED_TRACE(form == GCO_RECORD_TEXT ? "text form" : "binary form");
        const std::string body = gco_record_body(form, write);
        GcoRecordValues values(form, body);
        check(values);
        EXPECT_TRUE(values.at_end()) << "the record holds more values than expected";
    }
}

// True when the body holds no record: no byte in the binary form, nothing
// but the magic's line end in the text form.
inline bool gco_record_body_empty(int form, const std::string& body) {
    return form == GCO_RECORD_TEXT ? body == "\n" : body.empty();
}

// /dev/full opened for writing (every write of a block is refused), or null
// when the machine has no such device.
inline std::FILE* gco_record_open_full_device() {
    struct stat info;
    if (stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode)) return nullptr;
    return std::fopen("/dev/full", "wb");
}
