// Project attributes and set names (see project_attributes.h).
//
// Sections: the attribute table; attributes of one entity; sets.
#include "catia4/read/project_attributes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "gco/attribute_list.h"

namespace {

// ---- The attribute table ----

struct TableEntry {
    // Entities carry only this number; find_entry turns it into the rest of the entry.
    int32_t number = 0;          // attribute number
    int32_t comment_count = 0;   // discrete only
    // Which texts are filled depends on the list: a numeric entry has a unit and keeps its 80-byte
    // text in comment1 with value empty, while the other three lists put that text in value.
    // comment2 is used by discrete entries only.
    std::string added_by, ident, value, unit, comment1, comment2;   // trailing blanks removed
};

// The single instance outlives a model: it is filled by load_table at the first need and then
// serves each later read_cat_attributes call until forget_attribute_table replaces it.
struct AttributeTable {
    int loaded = 0;   // 0 not yet, 1 loaded, -1 failed
    std::vector<TableEntry> discrete, numeric, alphanumeric, binary;
} table;

// Entries of all four lists have this stride, so it both advances the position and bounds the
// counts in parse_table.
constexpr int kEntrySize = 120;

// Makes a string of a fixed-width field. The translation has to come first, because the zero byte
// and the blanks are looked for as ASCII characters; an EBCDIC blank is 0x40 and would not be
// trimmed. A field of blanks only gives an empty string.
std::string text_field(const unsigned char* p, size_t n, bool ebcdic) {
    std::string s(reinterpret_cast<const char*>(p), n);
    if (ebcdic) translate_ebcdic_ascii(&s[0], static_cast<int>(n), 0);
    size_t end = s.find('\0');
    if (end != std::string::npos) s.resize(end);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Parses the table at `at`; every count is bounded by the bytes left.
void parse_table(const std::vector<unsigned char>& d, size_t at, bool ebcdic) {
    // Reads a list's count and steps over its 8 bytes, then cuts the count to the whole entries
    // that fit. With 250 bytes left after the count, a stored 1000 becomes 250 / 120 = 2. With
    // fewer than 8 bytes left, also when the start lies past the end, the position stays put and
    // the list is empty.
    auto count_at = [&](size_t* pos) -> int32_t {
        if (*pos + 8 > d.size()) return 0;
        // The word is taken as signed, so a count with its top bit set turns negative and is
        // raised to 0 below.
        int64_t n = static_cast<int32_t>(load_be32(d.data() + *pos));
        *pos += 8;
        const int64_t room = static_cast<int64_t>((d.size() - *pos) / kEntrySize);
        return static_cast<int32_t>(std::max<int64_t>(0, std::min(n, room)));
    };
    // Appends one list and leaves the position just behind its last entry, where the next list's
    // count stands. The bytes from 16 on depend on the kind: a comment count for discrete (0), a
    // unit for numeric (1), not used for alphanumeric (2) and binary (3).
    auto entries = [&](size_t* pos, int kind, std::vector<TableEntry>* list) {
        const int32_t n = count_at(pos);
        for (int32_t i = 0; i < n; ++i, *pos += kEntrySize) {
            const unsigned char* p = d.data() + *pos;
            TableEntry e;
            e.added_by = text_field(p, 8, ebcdic);
            e.number = static_cast<int32_t>(load_be32(p + 8));
            if (kind == 0) e.comment_count = static_cast<int32_t>(load_be32(p + 16));
            if (kind == 1) e.unit = text_field(p + 16, 8, ebcdic);
            e.ident = text_field(p + 24, 16, ebcdic);
            (kind == 1 ? e.comment1 : e.value) = text_field(p + 40, 80, ebcdic);
            list->push_back(e);
        }
    };
    // The lists carry no offsets of their own: each one starts where the one before it ended, so
    // these four calls must keep this order.
    size_t pos = at;
    entries(&pos, 0, &table.discrete);
    entries(&pos, 1, &table.numeric);
    entries(&pos, 2, &table.alphanumeric);
    entries(&pos, 3, &table.binary);
    // The comments follow the fourth list in the order of the discrete entries, and an entry
    // without comments takes no bytes there. One comment moves the position by 80 bytes, two by
    // 152, so skipping an entry wrongly would shift the comments of those after it.
    for (TableEntry& e : table.discrete) {
        if (e.comment_count <= 0) continue;
        // Data that ends here leaves the remaining comments empty; the entries read so far stay in
        // the table.
        if (pos + 8 + 72 > d.size()) break;
        e.comment1 = text_field(d.data() + pos + 8, 70, ebcdic);
        pos += 8 + 72;
        if (e.comment_count > 1) {
            if (pos + 72 > d.size()) break;
            e.comment2 = text_field(d.data() + pos, 70, ebcdic);
            pos += 72;
        }
    }
}

void list_table() {
    log_info("Info: Attribute read table\n");
    log_info("Info: %d Discrete values\n", static_cast<int>(table.discrete.size()));
    for (size_t i = 0; i < table.discrete.size(); ++i) {
        const TableEntry& e = table.discrete[i];
        log_info("Info: Discrete Attribute %d Number %d\n", static_cast<int>(i), e.number);
        log_info("Info: Discrete Added by %s\n", e.added_by.c_str());
        log_info("Info: Discrete Ident %s\n", e.ident.c_str());
        log_info("Info: Discrete Value %s\n", e.value.c_str());
        log_info("Info: Discrete Attribute comments %d\n", e.comment_count);
        if (e.comment_count > 0) log_info("Info: Discrete Comment 1 %s\n", e.comment1.c_str());
        if (e.comment_count > 1) log_info("Info: Discrete Comment 2 %s\n", e.comment2.c_str());
    }
    log_info("Info: %d Numeric values\n", static_cast<int>(table.numeric.size()));
    for (size_t i = 0; i < table.numeric.size(); ++i) {
        const TableEntry& e = table.numeric[i];
        log_info("Info: Numeric Attribute %d Number %d\n", static_cast<int>(i), e.number);
        log_info("Info: Numeric Added by %s\n", e.added_by.c_str());
        log_info("Info: Numeric Ident %s\n", e.ident.c_str());
        log_info("Info: Numeric Comment %s\n", e.comment1.c_str());
        log_info("Info: Numeric Unit %s\n", e.unit.c_str());
    }
    const char* names[2] = {"Alphanumeric", "Binary"};
    const std::vector<TableEntry>* lists[2] = {&table.alphanumeric, &table.binary};
    for (int k = 0; k < 2; ++k) {
        log_info("Info: %d %s values\n", static_cast<int>(lists[k]->size()), names[k]);
        for (size_t i = 0; i < lists[k]->size(); ++i) {
            const TableEntry& e = (*lists[k])[i];
            log_info("Info: %s Attribute %d Number %d\n", names[k], static_cast<int>(i), e.number);
            log_info("Info: %s Added by %s\n", names[k], e.added_by.c_str());
            log_info("Info: %s Ident %s\n", names[k], e.ident.c_str());
            log_info("Info: %s Value %s\n", names[k], e.value.c_str());
        }
    }
}

// The byte offset of the master workspace's root Index record, or -1.
int32_t root_record_offset() {
    // The record is found as a 4-byte word position, while the index functions used here take byte
    // offsets: word 10 is byte 40.
    const int32_t w = index_record_word(static_cast<int64_t>(get_model_ira(2)) + 1);
    return w < 0 ? -1 : w * 4;
}

// Loads the table on the first call and answers later calls from the stored state. The model's own
// project record comes first; the site file is opened only when that record is absent, of another
// type or unreadable.
bool load_table() {
    if (table.loaded != 0) return table.loaded == 1;
    // Failure is recorded before any work, so each way out below that does not reach the end
    // leaves the table marked as failed and no later call tries again.
    table.loaded = -1;
    bool built = false;
    const int32_t root = root_record_offset();
    const int32_t project = root < 0 ? -1 : index_link6_offset(root);
    std::vector<unsigned char> data;
    int32_t status = 0;
    if (project > 0 && get_entity_type_at(project) == -113 && get_index_data_pointer(project) > 0 &&
        get_entity_dra(get_index_data_pointer(project), 280, 1, data, &status)) {
        // The record belongs to the model, so its texts are EBCDIC when the model is a host one.
        // The site file below is parsed as ASCII whatever the model is.
        parse_table(data, 128, get_mvs_flag() == 1);
        built = true;
    } else if (run_options.read_attr_file && run_options.read_attr_file[0]) {
        const char* path = run_options.read_attr_file;
        log_info("Info: Attribute read failed to locate Proj Model True record\n");
        log_info("      Getting attribute map from defined project site .Attribute.project file\n%s\n", path);
        std::FILE* f = std::fopen(path, "rb");
        if (!f) {
            log_error("Error: Specified attribute file %s doesn't exist\n", path);
        } else {
            std::vector<unsigned char> file;
            unsigned char chunk[4096];
            size_t n = 0;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) file.insert(file.end(), chunk, chunk + n);
            // A read error ends the loop above just as the end of the file does; this test keeps a
            // partly read file from being parsed as a whole one.
            if (std::ferror(f)) {
                log_error("Error: Failed to read attribute file %s\n", path);
            } else {
                parse_table(file, 440, false);
                built = true;
            }
            std::fclose(f);
        }
    } else {
        log_info("Info: Attribute read failed to locate Proj Model True record\n");
        log_info("      and no project site file .Attribute.project defined\n");
    }
    if (!built) {
        log_error("Error: Failed to read attribute table\n");
        return false;
    }
    table.loaded = 1;
    list_table();
    return true;
}

// Linear search in which the first entry wins when a number occurs twice. The pointer refers into
// the table and holds only until the table is replaced.
const TableEntry* find_entry(const std::vector<TableEntry>& list, int32_t number) {
    for (const TableEntry& e : list) {
        if (e.number == number) return &e;
    }
    return nullptr;
}

// ---- Attributes of one entity ----

void add_text(gco_data* slot, const std::string& name, const std::string& text) {
    add_text_attribute_k_u(slot, 0, KW_PROJECT_ATTRIBUTE_KEY, name.substr(0, 80).c_str(), text.c_str(), ATTR_UNKNOWN);
    if (get_cat_debug_level() >= 5) log_info("INFO: Added Attibute %s %s\n", name.c_str(), text.c_str());
}

void add_int(gco_data* slot, const std::string& name, int32_t value) {
    add_int_attribute_k_u(slot, 0, KW_PROJECT_ATTRIBUTE_KEY, name.substr(0, 80).c_str(), value, ATTR_UNKNOWN);
    if (get_cat_debug_level() >= 5) log_info("INFO: Added Attibute %s %d\n", name.c_str(), value);
}

void add_double(gco_data* slot, const std::string& name, double value) {
    add_double_attribute_k_u(slot, 0, KW_PROJECT_ATTRIBUTE_KEY, name.substr(0, 80).c_str(), value, ATTR_UNKNOWN);
    if (get_cat_debug_level() >= 5) log_info("INFO: Added Attibute %s %g\n", name.c_str(), value);
}

// The entity number of the model's root record (0 when it has no data).
int32_t root_entity() {
    // Data records are addressed in units of 8 bytes and entity numbers start at 1, so a data
    // offset of 16 belongs to entity 16 / 8 + 1 = 3.
    const int32_t root = root_record_offset();
    const int32_t d = root < 0 ? -1 : get_index_data_pointer(root);
    return d > 0 ? d / 8 + 1 : 0;
}

}  // namespace

// Looks up the numbers in the entity's four value sub-records and adds the matching table texts to
// the slot. The sub-records are independent: one that cannot be read is passed over and the next
// is still tried. The model and type arguments are not used.
int read_cat_attributes(int32_t, int32_t entity, int32_t, gco_data* slot) {
    if (run_options.read_attr == 0 || !slot || !slot->header) return 0;
    if (!load_table()) {
        // With the option off, later calls return at the first test.
        run_options.read_attr = 0;
        return 0;
    }
    const int32_t jent = entity == 0 ? root_entity() : entity;
    const int32_t d = entity_data_offset(jent);
    if (jent <= 0 || d < 0) return 0;
    std::vector<unsigned char> data;
    int32_t status = 0;
    const bool ebcdic = get_mvs_flag() == 1;
    // Discrete.
    if (get_entity_dra(d, 52, 1, data, &status)) {
        for (size_t at = 0; at + 8 <= data.size(); at += 8) {
            const TableEntry* e = find_entry(table.discrete, static_cast<int32_t>(load_be32(data.data() + at)));
            // A number that the table does not know adds nothing; the loop still moves on by the
            // fixed entry size.
            if (!e) continue;
            add_text(slot, e->ident, e->value);
            // This is the count as stored in the table, which may be above 2, while at most two
            // VALUE texts follow it.
            add_int(slot, e->ident + " : NBVAL", e->comment_count);
            for (int32_t n = 1; n <= e->comment_count && n <= 2; ++n) {
                add_text(slot, e->ident + " : VALUE " + std::to_string(n), n == 1 ? e->comment1 : e->comment2);
            }
        }
    }
    // Numeric.
    if (get_entity_dra(d, 53, 1, data, &status)) {
        for (size_t at = 0; at + 16 <= data.size(); at += 16) {
            const TableEntry* e = find_entry(table.numeric, static_cast<int32_t>(load_be32(data.data() + at)));
            if (!e) continue;
            // The attribute under the plain name holds the table's comment here; the entity's own
            // number goes under the name with VALUE.
            add_text(slot, e->ident, e->comment1);
            add_text(slot, e->ident + " : UNIT", e->unit);
            const uint32_t high = load_be32(data.data() + at + 8), low = load_be32(data.data() + at + 12);
            // The test works on the raw words, so neither of the two empty patterns is decoded as
            // a double.
            const bool none = (high == 0 && low == 0) || (high == 0xFFFFFFFFu && low == 0xFFFFFFFFu);
            add_double(slot, e->ident + " : VALUE", none ? 0.0 : read_buffer_double(data.data() + at + 8));
        }
    }
    // Alphanumeric: each entry advances by its text length.
    if (get_entity_dra(d, 54, 1, data, &status)) {
        for (size_t at = 0; at + 8 <= data.size();) {
            const int32_t number = static_cast<int32_t>(load_be32(data.data() + at));
            // Held in 64 bits so that the bounds test below cannot overflow for a large stored
            // length.
            const int64_t n = static_cast<int32_t>(load_be32(data.data() + at + 4));
            // The next entry's position follows from this length, so a length that does not fit
            // ends the list instead of skipping one entry.
            if (n < 0 || static_cast<int64_t>(at) + 8 + n > static_cast<int64_t>(data.size())) break;
            const TableEntry* e = find_entry(table.alphanumeric, number);
            if (e) {
                add_text(slot, e->ident, e->value);
                add_text(slot, e->ident + " : VALUE", text_field(data.data() + at + 8, static_cast<size_t>(n), ebcdic));
            }
            // The text takes one unit more than its full units, even when it fills them exactly:
            // length 5 advances by 8 + 8 = 16 bytes, length 8 by 8 + 16 = 24. Length 0 still
            // advances by 16, so the loop cannot stand still.
            at += 8 + 8 * static_cast<size_t>((n + 8) / 8);
        }
    }
    // Binary.
    if (get_entity_dra(d, 55, 1, data, &status)) {
        for (size_t at = 0; at + 16 <= data.size(); at += 16) {
            const TableEntry* e = find_entry(table.binary, static_cast<int32_t>(load_be32(data.data() + at)));
            // The entity contributes only the number; the name and the text both come from the
            // table.
            if (e) add_text(slot, e->ident, e->value);
        }
    }
    return 0;
}

// Assigning a fresh table also sets the loaded state back to 0, which clears a recorded failure
// too.
void forget_attribute_table() { table = AttributeTable(); }

// ---- Sets ----

int read_cat_sets(int32_t, gco_block* block, int32_t count) {
    // Two nested walks: link 11 leads from the root record through the set records and back to the
    // root, and from each set record next_index_record leads through its members and back to that
    // record. Members are matched to slots by CATIA entity number.
    const int32_t root = root_record_offset();
    if (root < 0 || !block->gco_data) return 0;
    // Slots by CATIA entity number, for the members.
    std::vector<std::pair<int32_t, int32_t>> by_entity;
    // One CATIA entity may have made several slots, so pairs are kept instead of a single id:
    // entity 7 in slots 3 and 9 gives (7,3) and (7,9), adjacent after the sort.
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (block->gco_data[id].he_id > 0) by_entity.emplace_back(block->gco_data[id].he_id, id);
    }
    std::sort(by_entity.begin(), by_entity.end());
    int32_t limit = 0;
    get_entity_limit(&limit);
    int32_t record = root;
    int sets = 0;
    for (;; ++sets) {
        // Records skipped below for lack of data or a usable name count as well, so the walk ends
        // even if the links never return to the root.
        if (sets >= KW_MAX_SETS) {
            log_error("Error: Exceeded max set\n");
            break;
        }
        const int32_t w = get_index_link(record / 4, 11);
        // get_index_link works in words, hence the division of the byte offset by 4 and the
        // multiplication of its result.
        if (w < 0 || w * 4 == root) break;
        record = w * 4;
        const int32_t d = get_index_data_pointer(record);
        // The record has already been advanced, so skipping this one continues with the set after
        // it.
        if (d <= 0) continue;
        int32_t set_entity = d / 8 + 1;
        char name[KW_IDENT_TEXT_SIZE];
        int32_t length = 0, status = 0;
        get_entity_ident(0, &set_entity, &length, name, &status);
        // The text may end before the reported length. The trailing blanks are then overwritten
        // with zeros, so that the comparison and the attribute see the bare name.
        length = static_cast<int32_t>(strnlen(name, static_cast<size_t>(length)));
        while (length > 0 && name[length - 1] == ' ') name[--length] = '\0';
        // Names of fewer than two characters and the master set give no attribute.
        if (length < 2 || std::strcmp(name, "*MASTER") == 0) continue;
        int32_t member = record;
        // The entity limit is a second bound beside count, so a member ring that never closes
        // still ends.
        for (int32_t step = 0; step < count && step <= limit; ++step) {
            member = next_index_record(member);
            if (member < 0 || member == record) break;
            const int32_t type = get_entity_type_at(member);
            // Type 0 or an unreadable type ends this set's walk, whereas a negative type below
            // only passes over the one record.
            if (type == 0 || type == KW_TYPE_UNREADABLE) break;
            if (type < 0) continue;
            const int32_t md = get_index_data_pointer(member);
            if (md <= 0) continue;
            const int32_t jent = md / 8 + 1;
            // The smallest possible slot id sorts before each real one, so the search lands on the
            // entity's first pair: (7, INT32_MIN) finds (7,3), and the loop then goes on to (7,9).
            auto it = std::lower_bound(by_entity.begin(), by_entity.end(), std::make_pair(jent, INT32_MIN));
            for (; it != by_entity.end() && it->first == jent; ++it) {
                int index = 0;
                // A slot that already has the attribute keeps it, so an entity listed in two sets
                // is named after the one walked first.
                if (find_attribute_by_key(block->gco_data, it->second, KW_SET_ATTRIBUTE_KEY, &index) == 0) continue;
                add_text_attribute_k_u(block->gco_data, it->second, KW_SET_ATTRIBUTE_KEY, "SET", name, ATTR_UNKNOWN);
                log_read("Add entity gco id %d to set name %s\n", it->second, name);
            }
        }
    }
    return 0;
}
