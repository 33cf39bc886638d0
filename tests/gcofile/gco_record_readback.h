// Test support of the record writers: a stream of either form on a file of
// its own, and a reader of the values the file holds behind its magic, in the
// encodings of that form, read with plain file reading.
#ifndef KW_TESTS_GCOFILE_GCO_RECORD_READBACK_H
#define KW_TESTS_GCOFILE_GCO_RECORD_READBACK_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "gcofile/gco_write_stream.h"
#include "support/test_files.h"

// The values of a record file behind its 8-byte magic. Binary: big-endian
// 32-bit integers, bytes, big-endian binary64 doubles, strings as a length
// and their bytes. Text: the lines joined, comma-separated decimal values, a
// string as its length and then exactly that many bytes.
class GcoRecordReadback {
public:
    GcoRecordReadback(std::string body, int form) : body_(std::move(body)), text_(form == 1) {
        if (text_) {
            std::string joined;
            for (char c : body_)
                if (c != '\n') joined.push_back(c);
            body_ = joined;
        }
    }

    int32_t i32() {
        if (text_) return static_cast<int32_t>(std::strtol(token().c_str(), nullptr, 10));
        uint32_t value = 0;
        for (int k = 0; k < 4; ++k) value = (value << 8) | raw();
        return static_cast<int32_t>(value);
    }
    // A one-byte field, as a signed char.
    int byte() {
        if (text_) return static_cast<int>(std::strtol(token().c_str(), nullptr, 10));
        return static_cast<signed char>(raw());
    }
    double f64() {
        if (text_) return std::strtod(token().c_str(), nullptr);
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = (bits << 8) | raw();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string str() {
        int32_t length = i32();
        if (length < 0 || at_ + static_cast<size_t>(length) + (text_ ? 1 : 0) > body_.size()) {
            overrun_ = true;
            at_ = body_.size();
            return "";
        }
        if (text_) ++at_;   // the separator between the length and the bytes
        std::string value = body_.substr(at_, static_cast<size_t>(length));
        at_ += static_cast<size_t>(length);
        return value;
    }
    // Reads n 32-bit integers and compares them with the expected ones.
    void expect_ints(std::initializer_list<int32_t> expected) {
        for (int32_t value : expected) EXPECT_EQ(i32(), value);
    }
    void expect_doubles(std::initializer_list<double> expected) {
        for (double value : expected) EXPECT_DOUBLE_EQ(f64(), value);
    }
    bool at_end() const { return at_ >= body_.size(); }
    bool overrun() const { return overrun_; }
    const std::string& body() const { return body_; }

private:
    unsigned raw() {
        if (at_ >= body_.size()) {
            overrun_ = true;
            return 0;
        }
        return static_cast<unsigned char>(body_[at_++]);
    }
    std::string token() {
        if (at_ < body_.size() && body_[at_] == ',') ++at_;
        if (at_ >= body_.size()) {
            overrun_ = true;
            return "";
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
    bool overrun_ = false;
};

// Writes with write into a stream of the form on a file named after the
// test and gives the file's bytes behind the magic.
inline std::string gco_readback_body(const std::string& name, int form,
                                   const std::function<void(GcoWriteStream&)>& write) {
    const std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/gco_record_" + name + (form == 1 ? ".txt" : ".bin");
    unsetenv("KW_APPEND_TO_CONFIRM_FILE");
    std::remove(path.c_str());
    GcoWriteStream stream;
    EXPECT_EQ(open_gco_file(path.c_str(), form, stream), 0);
    write(stream);
    EXPECT_EQ(close_gco_file(stream), 0);
    const std::string all = read_file(path);
    EXPECT_GE(all.size(), 8u);
    return all.size() >= 8 ? all.substr(8) : std::string();
}

// Writes the record in the binary and then the text form and checks each
// file's values with check (which reads them from the reader it is given);
// every value must be read and none beyond the file.
inline void gco_readback_both_forms(const std::string& name, const std::function<void(GcoWriteStream&)>& write,
                                  const std::function<void(GcoRecordReadback&)>& check) {
    for (int form : {0, 1}) {
        SCOPED_TRACE(form == 1 ? "text form" : "binary form");
        GcoRecordReadback values(gco_readback_body(name, form, write), form);
        check(values);
        EXPECT_FALSE(values.overrun()) << "the record holds fewer values than expected";
        EXPECT_TRUE(values.at_end()) << "the record holds more values than expected";
    }
}

#endif
