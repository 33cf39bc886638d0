// Construction history of a CATIA V4 CSG solid (see csg_history.h): counting
// the operations of sub-record 11, decoding the prefix token list into steps
// in evaluation order, and the side of split operations.
#include "catia4/csg/csg_history.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_chain.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/xmat.h"

namespace {

constexpr int32_t kEscapeToken = -32761;      // 0x8007: this token and the next are no part of the history
constexpr int32_t kOperationLimit = -32000;   // tokens below are operations (0x8000 + code)
constexpr int32_t kHistoryUnreadable = 1991;
constexpr int32_t kLinkNotFound = 1992;

// The token list of the entity's first sub-record 11: word 0 (e) and the
// e - 1 tokens. false when the entity has none; also, after a damage report
// naming the entity, when word 0 is not a count of words the sub-record
// holds.
bool read_history_words(int32_t entity, std::vector<int32_t>& words) {
    const int32_t d = entity_data_offset(entity);
    if (d < 0) return false;
    std::vector<unsigned char> data;
    int32_t status = 0;
    if (!get_entity_dra(d, 11, 1, data, &status)) return false;
    const int32_t e = data.size() >= 2 ? static_cast<int16_t>(load_be16(data.data())) : 0;
    if (e < 1 || 2 * static_cast<size_t>(e) > data.size()) {
        report_model_damage(KW_DATA_BLOCK, d, "history of CSG solid %d claims %d words in %d bytes", entity, e,
                            static_cast<int>(data.size()));
        return false;
    }
    words.resize(static_cast<size_t>(e));
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int16_t>(load_be16(&data[2 * i]));
    return true;
}

// Operations of a token list: one for a list of a single operand, else the
// operation tokens of words 1 to e - 2 that no escape covers.
int32_t count_operations(const std::vector<int32_t>& words) {
    const size_t e = words.size();
    if (e == 2) return 1;
    int32_t count = 0;
    for (size_t i = 1; i + 1 < e; ++i) {
        if (words[i] == kEscapeToken) {
            ++i;
        } else if (words[i] < kOperationLimit) {
            ++count;
        }
    }
    return count;
}

// The entity number that operand token t (> 0) names through link t + 11
// of the resolving Index record; 0 (after a damage report naming the solid)
// when a link is missing or leads outside the model.
int32_t resolve_operand(int32_t solid, int32_t resolver, int32_t t) {
    const int32_t primitive = resolver >= 0 ? get_index_link(resolver, t + 11) : -1;
    const int32_t data = primitive >= 0 ? get_index_link(primitive, 5) : -1;
    if (data < 0) {
        report_model_damage(KW_INDEX_BLOCK, resolver < 0 ? 0 : 4 * static_cast<int64_t>(resolver),
                            "CSG solid %d: operand token %d names no primitive (link %d)", solid, t, t + 11);
        return 0;
    }
    return (data + 2) / 2;
}

// One entry of the working list of the decoding.
struct HistoryToken {
    enum Kind { operation, operand, result, foreign } kind;
    int32_t value;   // operation: the code; operand: the token (0 none); result: -s for step s
};

bool is_operand(const HistoryToken& t) { return t.kind == HistoryToken::operand || t.kind == HistoryToken::result; }

}  // namespace

const char* csg_operation_name(int32_t code) {
    static const char* const names[33] = {
        "Unknown", "Union",   "Intersect", "Subtract", "Split+ve", "Split-ve", "Assembly", "Unknown", "Unknown",
        "Unknown", "Unknown", "Fillet",    "Draft",    "Chamfer",  "Shell",    "Unknown",  "Unknown", "Unknown",
        "Sew+ve",  "Sew-ve",  "Until",     "Unknown",  "Unknown",  "Unknown",  "Unknown",  "Unknown", "Unknown",
        "Unknown", "Thick",   "Unknown",   "Transform", "Unknown", "Limit trim"};
    return (code >= 0 && code <= 32) ? names[code] : "Unknown";
}

void get_csg_history_length(const int32_t* /*model*/, const int32_t* entities, int32_t* count, int32_t* status) {
    *count = 0;
    *status = 0;
    std::vector<int32_t> words;
    if (read_history_words(entities[0], words)) *count = count_operations(words);
}

void read_csg_history(const int32_t* /*model*/, const int32_t* entities, int32_t count, int32_t* history,
                      int32_t* status) {
    *status = 0;
    if (count <= 0) {
        *status = kHistoryUnreadable;
        return;
    }
    const int32_t solid = entities[0];
    const int32_t resolver = entity_record(entities[1] != 0 ? entities[1] : solid);
    std::vector<int32_t> words;
    if (resolver < 0 || !read_history_words(solid, words)) {
        *status = kHistoryUnreadable;
        return;
    }
    const int32_t e = static_cast<int32_t>(words.size());
    auto operand_value = [&](const HistoryToken& t) -> int32_t {
        if (t.kind == HistoryToken::result || t.value <= 0) return t.value;
        const int32_t entity = resolve_operand(solid, resolver, t.value);
        if (entity == 0 && *status == 0) *status = kLinkNotFound;
        return entity;
    };

    if (e == 2) {
        // One primitive: its operand token alone.
        if (words[1] <= 0) {
            report_model_damage(KW_DATA_BLOCK, entity_data_offset(solid),
                                "history of CSG solid %d holds no primitive", solid);
            *status = kHistoryUnreadable;
            return;
        }
        history[0] = 0;
        history[1] = operand_value({HistoryToken::operand, words[1]});
        history[2] = 0;
        return;
    }

    // Working list without the escape pairs. A word between the operations
    // and the operands (-32000 to -1) is neither: kept as a foreign token, so
    // that no step is formed over it and no file word passes for a reference
    // to a step.
    std::vector<HistoryToken> list;
    list.reserve(static_cast<size_t>(e));
    for (int32_t i = 1; i < e; ++i) {
        const int32_t w = words[static_cast<size_t>(i)];
        if (w == kEscapeToken) {
            ++i;
        } else if (w < kOperationLimit) {
            list.push_back({HistoryToken::operation, w + 32768});
        } else {
            list.push_back({w >= 0 ? HistoryToken::operand : HistoryToken::foreign, w});
        }
    }

    for (int32_t j = 1; j <= count; ++j) {
        // The first operation followed by two operands, within the part of
        // the list that count operations can span.
        const int64_t limit = std::min<int64_t>(static_cast<int64_t>(e - 1) - 2 * static_cast<int64_t>(j - 1),
                                                2 * static_cast<int64_t>(count) + 1);
        size_t p = 0;
        bool found = false;
        for (; static_cast<int64_t>(p) < limit && p + 2 < list.size(); ++p) {
            if (list[p].kind == HistoryToken::operation && is_operand(list[p + 1]) && is_operand(list[p + 2])) {
                found = true;
                break;
            }
        }
        if (!found) {
            report_model_damage(KW_DATA_BLOCK, entity_data_offset(solid),
                                "history of CSG solid %d forms %d of its %d steps", solid, j - 1, count);
            if (*status == 0) *status = kHistoryUnreadable;
            return;
        }
        int32_t* step = history + 3 * static_cast<int64_t>(j - 1);
        int32_t code = list[p].value;
        step[1] = operand_value(list[p + 1]);
        step[2] = operand_value(list[p + 2]);
        if (code == 4) {
            int32_t side = 4;
            int32_t side_status = 0;
            get_split_side(step[1], &side, &side_status);
            if (side_status == 0) {
                code = side;
            } else if (*status == 0) {
                *status = side_status;
            }
        } else if (code == 8) {
            code = 4;
        } else if (code == 9) {
            code = 5;
        }
        step[0] = code;
        list[p] = {HistoryToken::result, -j};
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(p) + 1, list.begin() + static_cast<std::ptrdiff_t>(p) + 3);
    }
}

void get_split_side(int32_t primitive, int32_t* side, int32_t* status) {
    *side = 4;
    if (primitive < 1) {
        *status = kLinkNotFound;
        return;
    }
    const int32_t first_record = entity_record(primitive);
    *status = search_data_chain(primitive, DataChainRules{}, [&](const SubRecordView& s, bool& fail) {
        // A continuation record of type -1 ends the search as one of type 0
        // or above does (the chain goes on through records of type -2 and below).
        if (s.index_record / 4 != first_record && get_entity_type(s.index_record / 4) == -1) {
            fail = true;
            return false;
        }
        if (s.type != 14) return false;
        const unsigned char* p = s.short_bytes >= 6 ? block_bytes_at(KW_DATA_BLOCK, s.data + 4, 2) : nullptr;
        if (!p) {
            fail = true;
            return false;
        }
        *side = static_cast<int16_t>(load_be16(p)) == 1 ? 4 : 5;
        return true;
    });
}
