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
#include <memory>
#include <string>
#include <vector>

#include "gcofile/gco_write_stream.h"
#include "support/test_files.h"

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

// The values of a record body, read in order. Reading past the end fails the
// test and gives 0.
class GcoRecordValues {
public:
    virtual ~GcoRecordValues() = default;
    virtual int64_t i32() = 0;
    virtual double f64() = 0;
    // True when every value has been read.
    virtual bool at_end() const = 0;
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
};

// Binary form: big-endian 32-bit integers and binary64 doubles, no framing.
class GcoBinaryRecordValues : public GcoRecordValues {
public:
    explicit GcoBinaryRecordValues(std::string bytes) : bytes_(std::move(bytes)) {}
    int64_t i32() override {
        const uint64_t raw = take(4);
        return static_cast<int32_t>(static_cast<uint32_t>(raw));
    }
    double f64() override {
        const uint64_t raw = take(8);
        double value;
        static_assert(sizeof value == sizeof raw, "binary64");
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    bool at_end() const override { return at_ == bytes_.size(); }

private:
    uint64_t take(size_t n) {
        if (at_ + n > bytes_.size()) {
            ADD_FAILURE() << "read past the record's " << bytes_.size() << " bytes";
            at_ = bytes_.size();
            return 0;
        }
        uint64_t raw = 0;
        for (size_t i = 0; i < n; ++i) raw = raw << 8 | static_cast<unsigned char>(bytes_[at_++]);
        return raw;
    }
    std::string bytes_;
    size_t at_ = 0;
};

// Text form: the lines joined, comma-separated decimal values.
class GcoTextRecordValues : public GcoRecordValues {
public:
    explicit GcoTextRecordValues(const std::string& body) {
        std::string joined;
        for (const std::string& line : gco_record_text_lines(body)) joined += line;
        std::string value;
        for (char c : joined) {
            if (c == ',') {
                values_.push_back(value);
                value.clear();
            } else {
                value.push_back(c);
            }
        }
        if (!joined.empty()) values_.push_back(value);
    }
    int64_t i32() override {
        const std::string text = take();
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        EXPECT_TRUE(!text.empty() && *end == '\0') << "not an integer: \"" << text << "\"";
        return value;
    }
    double f64() override {
        const std::string text = take();
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        EXPECT_TRUE(!text.empty() && *end == '\0') << "not a number: \"" << text << "\"";
        return value;
    }
    bool at_end() const override { return at_ == values_.size(); }

private:
    std::string take() {
        if (at_ >= values_.size()) {
            ADD_FAILURE() << "read past the record's " << values_.size() << " values";
            return "0";
        }
        return values_[at_++];
    }
    std::vector<std::string> values_;
    size_t at_ = 0;
};

inline std::unique_ptr<GcoRecordValues> gco_record_values(int form, const std::string& body) {
    if (form == GCO_RECORD_TEXT) return std::make_unique<GcoTextRecordValues>(body);
    return std::make_unique<GcoBinaryRecordValues>(body);
}

// Runs write in each form and check on the values it wrote.
inline void gco_record_each_form(const std::function<void(GcoWriteStream&)>& write,
                                 const std::function<void(GcoRecordValues&)>& check) {
    for (int form : {GCO_RECORD_BINARY, GCO_RECORD_TEXT}) {
        SCOPED_TRACE(form == GCO_RECORD_TEXT ? "text form" : "binary form");
        const std::string body = gco_record_body(form, write);
        std::unique_ptr<GcoRecordValues> values = gco_record_values(form, body);
        check(*values);
        EXPECT_TRUE(values->at_end()) << "the record holds more values than expected";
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
