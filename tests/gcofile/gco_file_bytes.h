// Test support of the GCO file reader's tests: a GCO interchange file of the
// binary form built byte by byte from its layout (big-endian integers and
// doubles, one-byte fields, strings as a length and their bytes, entity ids
// with '#' in their first byte), so that the reader is checked against the
// layout and not against the program's writer.
#ifndef KW_TESTS_GCOFILE_GCO_FILE_BYTES_H
#define KW_TESTS_GCOFILE_GCO_FILE_BYTES_H

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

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

#endif
