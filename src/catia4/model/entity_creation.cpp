// In-memory entity creation and data-address repair (layouts in entity_creation.h).
#include "catia4/model/entity_creation.h"

#include <cstring>
#include <vector>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_state.h"

// Writes 32-bit big-endian words into a block at a word index; the block is
// first made long enough for them, so that a record that straddles the end
// of the loaded bytes is not lost.
static int write_words(int block, int64_t first_word, const std::vector<uint32_t>& words) {
    // Success is 0; a negative index gives 3, and a failed reservation passes on its own code
    // before anything is written.
    if (first_word < 0) return 3;
    int r = reserve_block_bytes(block, (first_word + static_cast<int64_t>(words.size())) * 4);
    if (r != 0) return r;
    std::vector<unsigned char> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) store_be32(&bytes[i * 4], words[i]);
    return block_write(block, 4, first_word, static_cast<int64_t>(words.size()), bytes.data());
}

// Both lengths serve as the numbers of the next free records and move on only after both writes
// succeed. A failure therefore leaves its bytes beyond the lengths, where the next call overwrites
// them.
void make_entity_from_sub_curve(const int32_t* m, int32_t* entity, int32_t* status) {
    *status = 0;
    int32_t d = 0;
    int32_t i = 0;
    get_data_length(&d);
    get_index_length(&i);
    const uint32_t blanks = 0x20202020u;
    std::vector<uint32_t> data_words = {static_cast<uint32_t>(i), 4u, 0x00010001u, 0u, 0x00010001u, 2u, blanks, blanks};
    // Record numbers start at 1 and a record unit is two words, so d = 101 gives word 200, byte
    // 800.
    if (d < 1 || i < 1 || write_words(KW_DATA_BLOCK, (static_cast<int64_t>(d) - 1) * 2, data_words) != 0) {
        *status = 1992;
        return;
    }
    if (!index_record_inside(*m)) {
        *status = 1997;
        return;
    }
    int32_t t = get_entity_type(*m);
    if (t != -8 && t != -9 && t != -10) {
        *status = 1997;
        return;
    }
    if (t == -9) {
        std::vector<unsigned char> curve;
        int32_t r = 0;
        int32_t member_data = get_index_data_pointer(*m * 4);
        // Only a -9 member is tested for curve data; fewer than four bytes, or two leading 16-bit
        // zeros, count as none.
        if (!get_entity_dra(member_data, 3, 1, curve, &r) || curve.size() < 4 ||
            (load_be16(&curve[0]) == 0 && load_be16(&curve[2]) == 0)) {
            *status = 1998;
            return;
        }
    }
    const unsigned char* member = block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(*m), 16);
    if (!member) {
        *status = 1992;
        return;
    }
    uint32_t type_word = t == -10 ? 0x02000000u : 0x030D0000u;
    // The member's bytes are copied here, before the Index write below, which may enlarge the
    // block and so move what member points to.
    uint32_t display = (static_cast<uint32_t>(member[12]) << 24) | (static_cast<uint32_t>(member[13]) << 16) | 0x0200u;
    // Turns the word index back into a record number, the reverse of (r - 1) * 2: word 10 gives
    // record 6. The key takes the top byte, the number the low 24 bits.
    uint32_t pointer = (122u << 24) | (static_cast<uint32_t>((*m + 2) / 2) & 0xFFFFFFu);
    std::vector<uint32_t> index_words = {0x000600BFu, type_word, 0u, display, 0x01000004u, static_cast<uint32_t>(d),
                                         0u,          0u,        0x00020000u, static_cast<uint32_t>(i), pointer, pointer};
    if (write_words(KW_INDEX_BLOCK, (static_cast<int64_t>(i) - 1) * 2, index_words) != 0) {
        *status = 1992;
        return;
    }
    *entity = d;
    // Lengths count 8-byte units: 32 bytes of data add 4, the 48-byte Index record adds 6.
    set_data_length(d + 4);
    set_index_length(i + 6);
    int32_t limit = 0;
    get_entity_limit(&limit);
    set_entity_limit(limit + 1);
}

static void write_view_word(int32_t w, int value) {
    unsigned char b[2];
    store_be16(b, static_cast<uint16_t>(value));
    // The index counts 16-bit items: w = 10 gives item 23, byte 46, which is offset 6 of the
    // record.
    block_write(KW_INDEX_BLOCK, 2, 2 * static_cast<int64_t>(w) + 3, 1, b);
}

int64_t repair_data_address(int32_t w) {
    int32_t t = get_entity_type(w);
    const unsigned char* p = block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w), 2);
    if (!p) return 0;
    int length = static_cast<int16_t>(load_be16(p));
    if (t > 200) {
        write_view_word(w, 157);
        // Word 11 ends at byte 48, so only a record of at least 6 units holds it. The view word
        // above is set even when no address is found.
        if (length <= 5) return 0;
        int32_t word = 0;
        if (!index_word(w, 11, &word)) return 0;
        int64_t r = (static_cast<uint32_t>(word) & 0xFFFFFFu);
        int64_t rw = (r - 1) * 2;
        // The partner must have a negative type; its view word then becomes, for t = 203, 235.
        if (r < 1 || !index_record_inside(rw) || get_entity_type(static_cast<int32_t>(rw)) >= 0) return 0;
        write_view_word(static_cast<int32_t>(rw), 232 + (t - 200));
        int32_t link5 = 0;
        return index_word(static_cast<int32_t>(rw), 5, &link5) ? link5 : 0;
    }
    if (t == -99) {
        if (length <= 5) return 0;
        int32_t word = 0;
        if (!index_word(w, 11, &word)) return 0;
        int64_t r = (static_cast<uint32_t>(word) & 0xFFFFFFu);
        int64_t rw = (r - 1) * 2;
        // The reverse direction: a -99 record borrows link 5 from a partner of type above 200, and
        // nothing is written.
        if (r < 1 || !index_record_inside(rw) || get_entity_type(static_cast<int32_t>(rw)) <= 200) return 0;
        int32_t link5 = 0;
        return index_word(static_cast<int32_t>(rw), 5, &link5) ? link5 : 0;
    }
    return 0;
}
