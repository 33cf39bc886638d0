// Test support of the GCO file reader's tests: a GCO interchange file of the
// binary form built byte by byte from its layout (big-endian integers and
// doubles, one-byte fields, strings as a length and their bytes, entity ids
// with '#' in their first byte), so that the reader is checked against the
// layout and not against the program's writer.
#ifndef KW_TESTS_GCOFILE_GCO_FILE_BYTES_H
#define KW_TESTS_GCOFILE_GCO_FILE_BYTES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "gco/gco_block.h"
#include "support/gco_file_reader.h"
#include "support/test_files.h"

struct GcoBytes {
    std::string bytes = "kwc gco ";
    GcoBytes& i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((u >> shift) & 0xff));
        return *this;
    }
    GcoBytes& f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((u >> shift) & 0xff));
        return *this;
    }
    GcoBytes& byte(char c) {
        bytes.push_back(c);
        return *this;
    }
    GcoBytes& str(const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        bytes += s;
        return *this;
    }
    GcoBytes& doubles(std::initializer_list<double> values) {
        for (double v : values) f64(v);
        return *this;
    }
    GcoBytes& id(int32_t v) {
        i32(v);
        bytes[bytes.size() - 4] = '#';
        return *this;
    }
    // The frame of slot id: he_id 0, tg_id 0, the header of the type, no
    // relations and no attributes.
    GcoBytes& frame(int32_t slot, int type) {
        id(slot).i32(0).i32(0);
        i32(2).byte(static_cast<char>(type)).i32(0).byte('m').i32(0).byte('y').byte('y').byte('g');
        return i32(10).i32(0).i32(1).i32(0);
    }
};

// Reads every cut of whole (its first `from` to all but its last byte),
// written to path, back with the reader. Each cut is refused with a message
// naming where it stopped (`where`: "byte offset" or "line") and leaves the
// block empty; with cuts_may_read a cut may also read as a whole file (a cut
// inside the last number), which is freed again.
inline void expect_every_cut_refused(const std::string& path, const std::string& whole, size_t from,
                                     const char* where, bool cuts_may_read = false) {
    for (size_t size = from; size < whole.size(); ++size) {
        write_file(path, whole.substr(0, size));
        gco_block block{};
        std::string error;
        const int result = read_gco_file(path, &block, &error);
        if (cuts_may_read && result == 0) {
            free_gco_block(&block);
            continue;
        }
        ASSERT_EQ(result, -1) << size;
        EXPECT_NE(error.find(where), std::string::npos) << size << ": " << error;
        if (cuts_may_read) continue;
        EXPECT_EQ(block.gco_data, nullptr);
        EXPECT_EQ(block.num_ents, 0);
    }
}

#endif
