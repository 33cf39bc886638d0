// Run options chosen by a fuzz input: an input may end with the marker
// "KWOPT" and up to kFuzzOptionBytes option bytes after it. The bytes before
// the marker are the input proper (a model file, say); the option bytes say
// which options the target switches on. An input without the marker (a model
// file as it is, a regression input) is the input proper alone and runs with
// every option at its default.
#ifndef KW_FUZZ_FUZZ_OPTIONS_H
#define KW_FUZZ_FUZZ_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr char kFuzzOptionMarker[] = "KWOPT";
constexpr size_t kFuzzOptionMarkerSize = sizeof kFuzzOptionMarker - 1;
constexpr size_t kFuzzOptionBytes = 16;

struct FuzzOptions {
    size_t size = 0;              // bytes of the input proper
    std::vector<uint8_t> bytes;   // the option bytes; empty: every option at its default

    // Option byte k, or fallback when the input gave none.
    uint8_t byte(size_t k, uint8_t fallback) const { return k < bytes.size() ? bytes[k] : fallback; }
    // Bit b of option byte k, or fallback when the input gave no byte k.
    bool bit(size_t k, int b, bool fallback) const { return k < bytes.size() ? ((bytes[k] >> b) & 1) != 0 : fallback; }
};

// Splits an input into the input proper and its option bytes: the last
// marker within the last kFuzzOptionBytes bytes after it.
inline FuzzOptions split_fuzz_options(const uint8_t* data, size_t size) {
    FuzzOptions o;
    o.size = size;
    const size_t window = kFuzzOptionMarkerSize + kFuzzOptionBytes;
    const size_t first = size > window ? size - window : 0;
    for (size_t at = size >= kFuzzOptionMarkerSize ? size - kFuzzOptionMarkerSize + 1 : 0; at-- > first;) {
        if (std::memcmp(data + at, kFuzzOptionMarker, kFuzzOptionMarkerSize) != 0) continue;
        o.size = at;
        o.bytes.assign(data + at + kFuzzOptionMarkerSize, data + size);
        break;
    }
    return o;
}

// The input proper followed by the marker and the option bytes (for seeds).
inline std::vector<unsigned char> with_fuzz_options(std::vector<unsigned char> input,
                                                    const std::vector<uint8_t>& options) {
    input.insert(input.end(), kFuzzOptionMarker, kFuzzOptionMarker + kFuzzOptionMarkerSize);
    input.insert(input.end(), options.begin(), options.end());
    return input;
}

#endif
