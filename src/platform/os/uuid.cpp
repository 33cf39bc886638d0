// Random UUIDs (see uuid.h).
#include "platform/os/uuid.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

// Reads length bytes of /dev/urandom: 0 or an error number.
int read_urandom(unsigned char* buffer, size_t length) {
    FILE* file = std::fopen("/dev/urandom", "rb");
    // EIO stands in for an unset errno, since returning 0 would report success.
    if (file == nullptr) return errno != 0 ? errno : EIO;
    const size_t got = std::fread(buffer, 1, length, file);
    std::fclose(file);
    return got == length ? 0 : EIO;
}

// SplitMix64 step: spreads the bits of a counter over the whole word.
uint64_t mix(uint64_t x) {
    // Each step can be undone (odd multipliers, xor with a right shift), so different inputs give
    // different results.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::atomic<uint64_t> fallback_counter{0};

}  // namespace

os_random_function os_random_call = os_default_random;

int os_default_random(void* buffer, size_t length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        // getrandom may deliver fewer bytes than asked, so the loop requests the rest behind those
        // already written.
        const ssize_t got = getrandom(bytes + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // A kernel without this call: only the part still to be filled is read from the
            // device.
            if (errno == ENOSYS) return read_urandom(bytes + done, length - done);
            return errno != 0 ? errno : EIO;
        }
        done += static_cast<size_t>(got);
    }
    return 0;
}

int os_new_uuid(std::string* text) {
    unsigned char bytes[16];
    // A null random call counts as a failure and leads to the fallback too.
    const int status = os_random_call ? os_random_call(bytes, sizeof bytes) : EINVAL;
    if (status != 0) {
        // Distinct within the process through the counter, and between
        // processes through the id and the clock.
        const uint64_t count = fallback_counter.fetch_add(1) + 1;
        const uint64_t clock = static_cast<uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
        // The process id goes into the upper 32 bits, away from the fastest changing bits of the
        // clock.
        const uint64_t high = mix(clock ^ (static_cast<uint64_t>(getpid()) << 32));
        const uint64_t low = mix(high ^ count) ^ count;
        for (int k = 0; k < 8; ++k) {
            // Lowest byte first, whatever the machine's byte order: a high of 0x0102030405060708
            // puts 0x08 into bytes[0].
            bytes[k] = static_cast<unsigned char>(high >> (8 * k));
            bytes[8 + k] = static_cast<unsigned char>(low >> (8 * k));
        }
    }
    // Applied to random and fallback bytes alike; 0xab becomes 0x0b | 0x40 = 0x4b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);   // version 4
    // The top two bits become 10, so 0xff turns into 0xbf and the text's fourth group starts with
    // 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);   // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminating null.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    if (text != nullptr) *text = out;
    return status;
}
