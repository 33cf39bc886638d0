// Index and data records: type remapping, links, pointers, the sub-record
// search with its continuation, and the in-memory entity creation and
// data-address repair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_creation.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_state.h"
#include "catia4/model/xmat.h"
#include "model_test_support.h"

namespace {

// Each test builds a small model, has the fixture write and open it, and then checks the record
// accessors against the positions that the writer reported in CatiaWriterLayout. Those positions
// are 1-based counts of eight-byte units, while the accessors take either a four-byte word number
// or a byte address, so most expectations convert: position 4 is word (4 - 1) * 2 = 6 and byte 24.
// word_of makes the word number of an Index record, and Data addresses are worked out in place
// from entity_numbers. Links name entities by their place in m.entities, so the order of that list
// matters.
class Records : public ModelTest {
protected:
    int32_t word_of(const CatiaWriterLayout& layout, size_t i) { return (layout.index_records[i] - 1) * 2; }
};

// Starts from a point and overwrites its type fields, so the entity still carries the point's own
// contents; tests that need it without sub-records clear them. A ring of -1 puts it on no ring.
CatiaWriterEntity typed(int type_byte, int subtype) {
    CatiaWriterEntity e = catia_point(0, 0, 0);
    e.type_byte = type_byte;
    e.subtype = subtype;
    e.ring = -1;
    return e;
}

struct RemapCase {
    int type_byte, subtype;   // stored
    int32_t type;             // remapped
};

TEST_F(Records, TypeRemapping) {
    // The phase checks below pick cases 15, 17, 18 and 19 by number, so a new case belongs at the
    // end. Several high type bytes come out as signed values, such as 200 - 256 = -56 and 253 -
    // 256 = -3, but 128 stays 128.
    const RemapCase cases[] = {
        {12, 0, 24},   {14, 2, 15},   {14, 1, 14},   {16, 0, 16},   {21, 103, 164}, {22, 101, 165},
        {23, 0, -23},  {24, 5, -24},  {82, 0, 182},  {86, 0, 186},  {88, 0, 188},   {200, 0, -56},
        {128, 0, 128}, {129, 0, -127}, {232, 200, 144}, {232, 7, 207}, {249, 0, 12}, {253, 0, -3},
        {253, 52, -3}, {254, 0, -2},  {1, 0, 1},     {0, 0, 0},
    };
    CatiaWriterModel m;
    for (const RemapCase& c : cases) m.entities.push_back(typed(c.type_byte, c.subtype));
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(get_entity_type(word_of(layout, i)), cases[i].type) << cases[i].type_byte << "/" << cases[i].subtype;
        EXPECT_EQ(get_entity_type_at(word_of(layout, i) * 4), cases[i].type);
    }
    // Reader phases.
    const size_t skin = 18, csg_zero = 17, aux_zero = 19;
    // While a skin is read, 253 with subtype 52 answers 13 and not its usual -3. The flag must be
    // off again before the csg_entity checks, which expect -3 for the same record.
    set_skin_reading(1);
    EXPECT_EQ(get_entity_type(word_of(layout, skin)), 13);
    set_skin_reading(0);
    // With csg_entity at 4, subtype 0 decides: 253/0 turns from -3 into 13 and 254/0 from -2 into
    // 7, while 253/52 is left alone.
    run_options.csg_entity = 4;
    EXPECT_EQ(get_entity_type(word_of(layout, csg_zero)), 13);
    EXPECT_EQ(get_entity_type(word_of(layout, skin)), -3);   // 253 subtype 52 without a skin
    EXPECT_EQ(get_entity_type(word_of(layout, aux_zero)), 7);
    run_options.csg_entity = 0;
    // This flag turns 232/7 from 207 into 7.
    set_csg_solid_reading(1);
    EXPECT_EQ(get_entity_type(word_of(layout, 15)), 7);   // 232 subtype 7
    set_csg_solid_reading(0);
    // Positions outside the block give marker values: a byte address before its start, then word
    // 2^28, which is byte 2^30.
    EXPECT_EQ(get_entity_subtype_at(-4), -9999);
    EXPECT_EQ(get_entity_type(1 << 28), KW_TYPE_UNREADABLE);
}

TEST_F(Records, EveryTypeByteGivesTheRemappedAnswer) {
    // The inline type reads pass only some bytes to the remapping: for every
    // type byte, with subtypes that the rules look at, the answer is the
    // remapping's own, in every reader phase.
    CatiaWriterModel m;
    const int subtypes[] = {0, 1, 2, 5, 7, 16, 52, 101, 103, 200};
    // Makes 256 * 10 = 2560 entities, every type byte with each subtype of the list.
    for (int b = 0; b < 256; ++b) {
        for (int s : subtypes) m.entities.push_back(typed(b, s));
    }
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    // Phase 0 has no special reading, 1 reads a skin, 2 a CSG solid, and 3 has csg_entity at 4.
    // The model is opened once for the four, so an answer carried over from an earlier phase would
    // show wherever the phases differ.
    for (int phase = 0; phase < 4; ++phase) {
        set_skin_reading(phase == 1);
        set_csg_solid_reading(phase == 2);
        run_options.csg_entity = phase == 3 ? 4 : 0;
        for (size_t i = 0; i < m.entities.size(); ++i) {
            const int32_t w = word_of(layout, i);
            const int32_t remapped = index_records_detail::remapped_type(w);
            EXPECT_EQ(get_entity_type(w), remapped) << m.entities[i].type_byte << "/" << m.entities[i].subtype;
            const unsigned char* p = index_record_bytes(w, 8);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(entity_type_of(w, p), remapped) << m.entities[i].type_byte << "/" << phase;
        }
    }
    set_skin_reading(0);
    set_csg_solid_reading(0);
}

TEST_F(Records, OneCheckOfARecordGivesTheAccessorsAnswers) {
    // The walk reads a record's type, subtype and links from its first bytes
    // once they are checked. At every word of an Index block, intact and then
    // overwritten with random words, those reads agree with the accessors,
    // and the check refuses exactly the records that run past the block.
    CatiaWriterModel m;
    for (int i = 0; i < 12; ++i) {
        CatiaWriterEntity e = i % 3 == 0 ? catia_point(i, 0, 0) : catia_line({0, 0, 0}, {1.0 * i, 0, 0});
        e.ring = i % 2;
        m.entities.push_back(e);
    }
    m.rings = 2;
    ASSERT_EQ(open_written(m), 0);
    std::srand(99);
    // Round 0 sees the block as it was written. The words stored at the end of a round stay in
    // place, so rounds 1 to 5 meet more and more damage.
    for (int round = 0; round < 6; ++round) {
        const int64_t size = get_block_size(KW_INDEX_BLOCK);
        ASSERT_GT(size, 64);
        // Runs from three words before the block to three words past its end, so that the check
        // has to refuse on both sides.
        for (int32_t w = -3; 4 * static_cast<int64_t>(w) < size + 12; ++w) {
            const unsigned char* p = index_record_bytes(w, 32);
            // In a block of 1000 bytes, word 242 is the last one accepted, as 4 * 242 + 32 = 1000;
            // word 243 would need four bytes more.
            EXPECT_EQ(p != nullptr, w >= 0 && 4 * static_cast<int64_t>(w) + 32 <= size) << w;
            if (!p) continue;
            EXPECT_EQ(entity_type_of(w, p), get_entity_type(w)) << w;
            EXPECT_EQ(p[5], get_entity_subtype(w)) << w;
            for (int n = 0; n < 8; ++n) {
                // Link 5 points into the Data block and get_index_link has a rule of its own for
                // its top byte, so the raw word is compared below instead.
                if (n == 5) continue;
                EXPECT_EQ(index_link_of(p, n), get_index_link(w, n)) << w << " link " << n;
            }
            int32_t word5 = 0;
            ASSERT_TRUE(index_word(w, 5, &word5));
            EXPECT_EQ(static_cast<int32_t>(load_be32(p + 20)), word5) << w;
        }
        // Random words, with small record lengths and links to records
        // inside and outside the block, over part of the block.
        for (int k = 0; k < 40; ++k) {
            const int64_t at = std::rand() % (size / 4);
            uint32_t word = static_cast<uint32_t>(std::rand());
            if (k % 3 == 0) word = static_cast<uint32_t>(std::rand() % 8) << 16;
            // Links count eight-byte units from 1. A block of 1000 bytes has 125 of them, and the
            // remainder runs from 0 to 128: 1 to 125 fall inside, 126 to 128 past the end, and 0
            // names no record.
            if (k % 3 == 1) word = static_cast<uint32_t>(std::rand() % (size / 8 + 4));
            unsigned char stored[4];
            store_be32(stored, word);
            // block_write takes an int32_t, so the big-endian bytes are copied into one unchanged;
            // passing the value of word would store it in the host's byte order.
            int32_t as_written = 0;
            std::memcpy(&as_written, stored, 4);
            ASSERT_EQ(block_write(KW_INDEX_BLOCK, 4, at, 1, &as_written), 0);
        }
    }
}

TEST_F(Records, TypeSeventeenFollowsLinksTenAndEleven) {
    CatiaWriterModel m;
    CatiaWriterEntity self = typed(17, 0);
    self.links = {{10, 0}};
    CatiaWriterEntity direct = typed(17, 0);
    direct.links = {{10, 4}};
    CatiaWriterEntity second = typed(17, 0);
    second.links = {{10, 5}, {11, 4}};
    CatiaWriterEntity loop_a = typed(17, 0);
    loop_a.links = {{10, 7}};
    CatiaWriterEntity aux1 = typed(254, 1);
    CatiaWriterEntity aux0 = typed(254, 0);
    CatiaWriterEntity plain = typed(17, 0);
    CatiaWriterEntity loop_b = typed(17, 0);
    loop_b.links = {{10, 3}};
    // The links above use these places: aux1 is 4, aux0 is 5 and loop_b is 7. Reaching 254 with
    // subtype 1 gives 317, by link 10 directly or, when link 10 leads to subtype 0, by link 11. A
    // record that names itself, has no links or sits in a loop gives 117, so the search must end
    // on circular links.
    m.entities = {self, direct, second, loop_a, aux1, aux0, plain, loop_b};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    EXPECT_EQ(get_entity_type(word_of(layout, 0)), 117);
    EXPECT_EQ(get_entity_type(word_of(layout, 1)), 317);
    EXPECT_EQ(get_entity_type(word_of(layout, 2)), 317);
    EXPECT_EQ(get_entity_type(word_of(layout, 3)), 117);   // two type-17 records naming each other
    EXPECT_EQ(get_entity_type(word_of(layout, 6)), 117);
}

TEST_F(Records, LinksAndPointers) {
    CatiaWriterModel m;
    CatiaWriterEntity e = typed(1, 0);
    // Each link is given as its number, the target's place in m.entities and a key. Pointers 1, 2
    // and 3 of the record are links 10, 11 and 12.
    e.links = {{10, 1, 122}, {11, 2, 122}, {12, 1, 5}};
    CatiaWriterEntity big = typed(1, 0);
    big.links = {{5, 0x7FFFFF, 0x12, CatiaLinkTarget::value}};
    m.entities = {e, big, typed(2, 0)};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t w = word_of(layout, 0);
    int32_t a = w * 4;
    EXPECT_EQ(get_index_link(w, 10), word_of(layout, 1));
    EXPECT_EQ(get_index_link(w, 12), word_of(layout, 1));
    EXPECT_EQ(get_index_link(w, 13), -1);   // L = 7: links 1 to 13 ... word 13 is 0
    EXPECT_EQ(get_index_link(w, 14), -1);   // beyond the record
    EXPECT_EQ(get_index_link(w, 5), (layout.entity_numbers[0] - 1) * 2);
    EXPECT_EQ(index_word_count(a), 3);
    EXPECT_EQ(index_pointer_n(a, 1), (layout.index_records[1] - 1) * 8);
    EXPECT_EQ(index_pointer_n(a, 4), -1);
    int32_t key = 0;
    EXPECT_EQ(index_pointer_with_key(a, 2, &key), (layout.index_records[2] - 1) * 8);
    EXPECT_EQ(key, 122);
    // The number counts only pointers with the given key: the second with key 122 is link 11, and
    // the first with key 5 is link 12, the record's third pointer. Asking for more than there are
    // gives -1, asking for number 0 gives 0.
    EXPECT_EQ(find_nth_member_of_type(a, 122, 2), (layout.index_records[2] - 1) * 8);
    EXPECT_EQ(find_nth_member_of_type(a, 5, 1), (layout.index_records[1] - 1) * 8);
    EXPECT_EQ(find_nth_member_of_type(a, 122, 3), -1);
    EXPECT_EQ(find_nth_member_of_type(a, 122, 0), 0);
    EXPECT_EQ(index_link_with_key(w, 122, 2), word_of(layout, 2));
    EXPECT_EQ(index_link_with_key(w, 9, 1), -1);
    // The usual conversion applied to a zero link: (0 - 1) * 8 = -8.
    EXPECT_EQ(next_index_record(a), -8);   // not on a ring: link 7 is 0
    EXPECT_EQ(get_index_data_pointer(a), (layout.entity_numbers[0] - 1) * 8);
    EXPECT_EQ(data_pointer_at((layout.entity_numbers[0] - 1) * 8), a);
    // Link 5 with its top byte set: invalid whole, the low 24 bits with KW_QOM_FULL_DRA.
    int32_t wb = word_of(layout, 1);
    EXPECT_EQ(get_index_link(wb, 5), -1);
    setenv("KW_QOM_FULL_DRA", "1", 1);
    // The refresh follows each change of the variable, including its removal below, so that the
    // model code takes up the new setting.
    refresh_model_environment();
    EXPECT_EQ(get_index_link(wb, 5), -1);   // 0x7FFFFF is beyond the Data length
    // Unlike get_index_link, this call does not hold the pointer against the Data length: it gives
    // (8388607 - 1) * 8 = 67108848.
    EXPECT_EQ(get_index_data_pointer(wb * 4), 0x7FFFFF * 8 - 8);
    unsetenv("KW_QOM_FULL_DRA");
    refresh_model_environment();
    int32_t t = 0, s = 0, v = 0;
    EXPECT_EQ(get_index_type_fields(a, &t, &s, &v), 0);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(get_index_type_fields(1 << 29, &t, &s, &v), -2);
}

// An entity of type 2 whose second key-122 pointer names a -10 member: its
// identifiers, one in each record.
CatiaWriterModel continuation_model() {
    CatiaWriterModel m;
    CatiaWriterEntity owner = catia_line({0, 0, 0}, {1, 0, 0});
    catia_set_identifier(owner, "OWNER");
    owner.links = {{10, 1, 122}, {11, 1, 122}};
    CatiaWriterEntity member;
    // Stored as an unsigned byte: 246 - 256 = -10.
    member.type_byte = 246;   // -10
    member.ring = -1;
    CatiaWriterSubRecord ident;
    ident.type = 1;
    ident.add_text("MEMBER").pad_to_cell();
    CatiaWriterSubRecord s75;
    s75.type = 75;
    s75.add_raw({0x05, 0x00}).add_zeros(14);
    member.subrecords = {ident, s75};
    // Copied after the links were set, so this entity has the owner's two key-122 pointers but no
    // sub-records of its own.
    CatiaWriterEntity empty_owner = owner;
    empty_owner.subrecords.clear();
    m.entities = {owner, member, empty_owner};
    return m;
}

TEST_F(Records, SubRecordSearchAndContinuation) {
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(continuation_model(), &layout), 0);
    int32_t d = (layout.entity_numbers[0] - 1) * 8;
    std::vector<unsigned char> data;
    int32_t status = 0;
    ASSERT_TRUE(get_entity_dra(d, 1, 1, data, &status));
    EXPECT_EQ(std::string(data.begin(), data.begin() + 5), "OWNER");
    // The count runs on into the continuation: the owner holds one sub-record of type 1, so the
    // second is the member's. Asking for a third gives -6, while a type found in neither record
    // gives -5.
    ASSERT_TRUE(get_entity_dra(d, 1, 2, data, &status));
    EXPECT_EQ(std::string(data.begin(), data.begin() + 6), "MEMBER");
    EXPECT_FALSE(get_entity_dra(d, 1, 3, data, &status));
    EXPECT_EQ(status, -6);
    EXPECT_FALSE(get_entity_dra(d, 99, 1, data, &status));
    EXPECT_EQ(status, -5);
    int32_t address = 0, length = 0;
    EXPECT_EQ(find_sub_record(-8, 1, 1, &address, &length), -3);
    EXPECT_EQ(find_sub_record(d, 1, 0, &address, &length), -4);
    EXPECT_EQ(find_continuation_record(d), (layout.entity_numbers[1] - 1) * 8);
    // A record without sub-records goes straight to the continuation.
    int32_t d2 = (layout.entity_numbers[2] - 1) * 8;
    ASSERT_TRUE(get_entity_dra(d2, 1, 1, data, &status));
    EXPECT_EQ(std::string(data.begin(), data.begin() + 6), "MEMBER");
    // Sub-record 75 count: stored 05 00 in 16 bytes is taken as 5.
    int32_t count = -1;
    // Read as a big-endian half-word, the two bytes would give 1280.
    get_sub75_count(0, layout.entity_numbers[1], &count, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 5);
    std::string ident;
    read_ident_sub_record(0, layout.entity_numbers[0], ident, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ident.substr(0, 5), "OWNER");
    unsigned char small[4];
    read_sub_record_into(&d, 0, 1, small, sizeof small, &status);
    EXPECT_EQ(status, -2);   // eight bytes do not fit in four
}

TEST_F(Records, DataRecordContext) {
    // 88 bytes, or 11 units of eight: a 64-byte head with the sub-record lengths, then one unit
    // for 160 at byte 64 and two units for 161 at bytes 72 to 87. Address 0 in the lookups below
    // selects this buffer.
    std::vector<unsigned char> buffer(64 + 24, 0);
    writer_store_be32(&buffer[4], 1);        // sub-record 160: one unit
    writer_store_be32(&buffer[12], 2);       // 161: two units
    buffer[64] = 0xA0;
    buffer[72] = 0xA1;
    set_dra_context(98, 5, 12, buffer.data(), static_cast<int64_t>(buffer.size()));
    std::vector<unsigned char> data;
    int32_t status = 77;
    ASSERT_TRUE(get_entity_dra(0, 161, 1, data, &status));
    EXPECT_EQ(data.size(), 16u);
    EXPECT_EQ(data[0], 0xA1);
    // A successful lookup leaves the status as the caller set it.
    EXPECT_EQ(status, 77);
    // The context claims 12 units: more than the buffer holds.
    EXPECT_FALSE(get_entity_dra(0, 3, 1, data, &status));
    clear_dra_context();
    int32_t t, e, l;
    const unsigned char* b;
    get_dra_context(&t, &e, &l, &b);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, nullptr);
}

TEST_F(Records, CurveDataKind) {
    CatiaWriterSegment seg{{0, 1}, {0, 0}, {0, 0}};
    CatiaWriterModel m;
    m.entities = {catia_curve({seg}), catia_conic({1, 2, 3, 4, 5, 6, 7}, 0), typed(3, 0)};
    // Without sub-records there is no curve data to look at, and the kind is 0.
    m.entities[2].subrecords.clear();
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    EXPECT_EQ(get_curve_data_kind(word_of(layout, 0)), 3);
    EXPECT_EQ(get_curve_data_kind(word_of(layout, 1)), 103);
    EXPECT_EQ(get_curve_data_kind(word_of(layout, 2)), 0);
}

TEST_F(Records, EntityFromSubCurve) {
    CatiaWriterModel m = continuation_model();
    m.entities[1].colour = 9;
    m.entities[1].layer = 30;
    CatiaWriterEntity nine;
    nine.type_byte = 247;   // -9 without curve data
    nine.ring = -1;
    nine.subrecords.push_back(CatiaWriterSubRecord{});
    m.entities.push_back(nine);
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    // The lengths before the call are also the 1-based positions at which the next records will
    // start, so they predict the new entity's number and the place of its Index record.
    int32_t d0 = 0, i0 = 0, limit0 = 0;
    get_data_length(&d0);
    get_index_length(&i0);
    get_entity_limit(&limit0);
    int32_t member = word_of(layout, 1);
    int32_t entity = 0, status = -1;
    make_entity_from_sub_curve(&member, &entity, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(entity, d0);
    make_entity_from_sub_curve(&member, &entity, &status);
    // A Data record made here takes four units, so the second entity comes four after the first.
    // Two Index records add 12 units, six for each.
    EXPECT_EQ(entity, d0 + 4);
    int32_t v = 0;
    get_index_length(&v);
    EXPECT_EQ(v, i0 + 12);
    get_entity_limit(&v);
    EXPECT_EQ(v, limit0 + 2);
    int32_t w = (i0 - 1) * 2;
    EXPECT_EQ(get_entity_type(w), 2);
    EXPECT_EQ(get_entity_subtype(w), 0);
    // The new entity's identifier is its own blanks; the member's is found
    // through the key-122 pointers.
    std::vector<unsigned char> data;
    ASSERT_TRUE(get_entity_dra((d0 - 1) * 8, 1, 1, data, &status));
    EXPECT_EQ(std::string(data.begin(), data.end()), "        ");
    ASSERT_TRUE(get_entity_dra((d0 - 1) * 8, 1, 2, data, &status));
    EXPECT_EQ(std::string(data.begin(), data.begin() + 6), "MEMBER");
    int32_t model = 1, layer = -1, shown, pickable, colour, blanked, thick, line;
    int32_t e = d0;
    cirvis(&model, &e, &shown, &pickable, &colour, &blanked, &thick, &line, &status);
    // The colour is taken over from the member, but its layer 30 is not: the new entity lies on
    // layer 0.
    EXPECT_EQ(colour, 9);
    EXPECT_EQ(thick, 2);
    int32_t st = 0;
    cirlay(&model, &e, &layer, &st);
    EXPECT_EQ(layer, 0);
    // Wrong kind and -9 without curve data.
    int32_t other = word_of(layout, 0);
    make_entity_from_sub_curve(&other, &entity, &status);
    EXPECT_EQ(status, 1997);
    int32_t nine_w = word_of(layout, 3);
    make_entity_from_sub_curve(&nine_w, &entity, &status);
    EXPECT_EQ(status, 1998);
    // Two entities of four units each were made, and the two refused calls added nothing.
    get_data_length(&v);
    EXPECT_EQ(v, d0 + 8);
}

TEST_F(Records, DataAddressRepair) {
    CatiaWriterModel m;
    CatiaWriterEntity solid = typed(232, 7);
    // Written without a Data record, so the solid has no Data address of its own to store in link
    // 5.
    solid.has_data = false;
    solid.links = {{11, 1}};
    CatiaWriterEntity related = typed(254, 0);
    m.entities = {solid, related};
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t w = word_of(layout, 0);
    // After opening, link 5 holds the Data address of the entity that link 11 names.
    EXPECT_EQ(get_index_link(w, 5), (layout.entity_numbers[1] - 1) * 2);
    EXPECT_EQ(entity_index_word6(w * 4), 157);
    EXPECT_EQ(entity_index_word6(word_of(layout, 1) * 4), 239);
}

}  // namespace
