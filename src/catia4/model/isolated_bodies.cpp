// Bodies of an isolated solid (see isolated_bodies.h).
#include "catia4/model/isolated_bodies.h"

#include <new>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_chain.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/repacked_data.h"

namespace {

constexpr int32_t kBodyNotFound = 4001;
constexpr int32_t kChainEnded = 4002;

struct Body {
    const unsigned char* data = nullptr;
    int64_t bytes = 0;
    int64_t offset = 0;        // Data byte offset of the data
    int32_t words = 0;         // measured size
};

// The body check; the measured size in words, or -1 for an invalid body.
int64_t measured_words(const unsigned char* d, int64_t bytes) {
    if (bytes < 8) return -1;
    const int64_t v = static_cast<int16_t>(load_be16(d));
    const int64_t f = static_cast<int16_t>(load_be16(d + 2));
    const int64_t e = static_cast<int16_t>(load_be16(d + 4));
    const int64_t words = bytes / 4;
    if (v < 4 || f < 1 || e < 6 || words <= 6 * v + 11) return -1;
    int64_t size = 10 + 6 * v + 2 * ((3 * e + 3) / 4);
    int64_t at = 40 + 24 * v;
    for (int64_t k = 0; k < f && at + 2 <= bytes; ++k) {
        const int64_t units = load_be16(d + at) & 0x7FFF;
        size += 2 * units;
        at += 8 * units;
    }
    return size <= words ? size : -1;
}

// Walks the chain for body n (0: count them all). status as the search.
int32_t walk_bodies(int32_t solid, int32_t n, int32_t* count, Body* found) {
    DataChainRules rules;
    rules.zero_count_continues = true;
    rules.stop_at_minus_99 = true;
    *count = 0;
    return search_data_chain(solid, rules, [&](const SubRecordView& s, bool&) {
        if (s.type != 2 || s.short_bytes <= 0) return false;
        const unsigned char* d = block_bytes_at(KW_DATA_BLOCK, s.data, s.short_bytes);
        if (d == nullptr) return false;
        const int64_t size = measured_words(d, s.short_bytes);
        if (size < 0) return false;
        ++*count;
        if (n > 0 && *count == n) {
            found->data = d;
            found->bytes = s.short_bytes;
            found->offset = s.data;
            found->words = static_cast<int32_t>(size);
            return true;
        }
        return false;
    });
}

// Finds body n: 0, or the status of the walkers.
int32_t find_body(int32_t solid, int32_t n, Body* body) {
    int32_t count = 0;
    const int32_t r = walk_bodies(solid, n, &count, body);
    if (r == 0 && body->data != nullptr) return 0;
    if (r == KW_XMAT_BAD_CONTINUATION) return r;
    if (r == KW_XMAT_LIMIT) return kBodyNotFound;
    return kChainEnded;
}

}  // namespace

void count_isol_bodies(const int32_t*, const int32_t* solid, int32_t* bodies, int32_t* status) {
    Body unused;
    int32_t count = 0;
    const int32_t r = solid != nullptr ? walk_bodies(*solid, 0, &count, &unused) : KW_XMAT_NOT_FOUND;
    *bodies = count;
    // The walk ends when the chain does (1992): every body was counted.
    *status = (r == KW_XMAT_LIMIT || r == KW_XMAT_BAD_CONTINUATION) ? r : 0;
}

void get_isol_body_size(int32_t, int32_t solid, int32_t body, int32_t* words, int32_t* status) {
    Body b;
    *words = 0;
    *status = body >= 1 ? find_body(solid, body, &b) : kChainEnded;
    if (*status == 0) *words = b.words;
}

void read_isol_body_data(int32_t, int32_t solid, int32_t body, int32_t* cells, std::vector<XmatCell>& xmat,
                         int32_t* status) {
    Body b;
    *cells = 0;
    *status = body >= 1 ? find_body(solid, body, &b) : kChainEnded;
    if (*status == kBodyNotFound) *status = KW_XMAT_LIMIT;
    if (*status != 0) return;
    try {
        xmat.assign(static_cast<size_t>((b.bytes + 7) / 8), XmatCell{});
    } catch (const std::bad_alloc&) {
        *status = KW_FSOL_BAD_DATA;
        return;
    }
    int32_t lmat = static_cast<int32_t>(xmat.size());
    repack_fsol_bytes(b.data, b.bytes, xmat.data(), &lmat, status);
    if (*status != 0) {
        report_model_damage(KW_DATA_BLOCK, b.offset, "isolated solid %d body %d: counts or facets do not fit its %lld bytes",
                            solid, body, static_cast<long long>(b.bytes));
        *status = KW_FSOL_BAD_DATA;
        return;
    }
    *cells = lmat;
}
