// Construction history of a CATIA V4 CSG solid (see csg_history.h): counting
// the operations of sub-record 11, decoding the prefix token list into steps
// in evaluation order, the side of split operations, and the debug listing
// of a decoded history (one row per primitive operand, with its kind from
// the primitive's characteristics, and one row per step).
#include "catia4/csg/csg_history.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/primitive_characteristics.h"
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

// ---- Debug listing ----

const char kBorder[] = "+------------+----------+-------+-------+-------+-----------+------+--------+\n";

// Label, identifier format and mark of a primitive row, by CSG type.
struct PrimitiveRowKind {
    int32_t type;
    const char* label;
    const char* identifier;   // printf format of the generated identifier (one int)
    char mark;
};

constexpr PrimitiveRowKind kPrimitiveRows[] = {
    {CSG_ISOLATE, "Isolate      ", "$ISOL%-5d", 'F'},
    {CSG_SPLIT_PLANE, "Split plane  ", "$PLN%-5d ", 'F'},
    {CSG_SKIN, "Skin         ", "$SKIN%-5d", 'F'},
    {CSG_CUBOID, "Cuboid       ", "$CUBE%-5d", 'F'},
    {CSG_SPHERE, "Sphere       ", "$SPHE%-5d", 'F'},
    {CSG_CYLINDER, "Cylinder     ", "$CYLN%-5d", 'F'},
    {CSG_CONE, "Cone         ", "$CONE%-5d", 'F'},
    {CSG_TORUS, "Torus        ", "$TORU%-5d", 'F'},
    {CSG_SWEEP, "Sweep        ", "$SWEP%-5d", 'F'},
    {CSG_PRISM, "Prism        ", "$PRSM%-5d", 'F'},
    {CSG_PYRAMID, "Pyramid      ", "$PYRA%-5d", 'F'},
    {CSG_FILLET, "Fillet       ", "$FILL%-5d", 'F'},
    {CSG_DRAFT, "Draft        ", "$DRAF%-5d", 'F'},
    {CSG_CHAMFER, "Chamfer      ", "$CHAM%-5d", 'F'},
    {CSG_SHELL, "Shell        ", "$SHEL%-5d", 'F'},
    {CSG_UNTIL, "Sprt (until) ", "$SPRT%-5d", 'F'},
    {CSG_PIPE, "Pipe         ", "$PIPE%-5d", 'F'},
    {CSG_THICKNESS, "Thickness    ", "$THIC%-5d", 'X'},
    {CSG_TRANSFORM, "Transform    ", "$TRAN%-5d", 'X'},
    {CSG_IMPORT, "Import       ", "          ", 'X'},
    {CSG_VASE, "Vase         ", "$REVO%-5d", 'F'},
    {CSG_LIMIT_TRIM, "Limit trim   ", "$LMTR%-5d", 'X'},
    {CSG_VOLUME, "Volume       ", "$VOLM%-5d", 'F'},
    {CSG_POLYHEDRAL, "Poly surface ", "$PSUR%-5d", 'F'},
    {CSG_PLANAR_FACE, "Planar face  ", "$FACE%-5d", 'F'},
    {CSG_OFFSET, "Offset       ", "$OFFS%-5d", 'F'},
    {CSG_PROJECT, "Project      ", "$PRJN%-5d", 'F'},
    {CSG_CLOSE, "Close        ", "$CLOS%-5d", 'F'},
    {CSG_MACRO, "Macro        ", "$DITT%-5d", 'F'},
};
constexpr PrimitiveRowKind kUnsupportedRow = {-1, "Unsupported  ", "$UNSP%-5d", 'X'};

const PrimitiveRowKind& primitive_row_kind(int32_t type) {
    for (const PrimitiveRowKind& k : kPrimitiveRows) {
        if (k.type == type) return k;
    }
    return kUnsupportedRow;
}

// Name of a step code in the listing's 13-character column.
const char* padded_operation_name(int32_t code) {
    switch (code) {
        case 1: return "Union        ";
        case 2: return "Intersect    ";
        case 3: return "Subtract     ";
        case 4: return "Split+ve     ";
        case 5: return "Split-ve     ";
        case 6: return "Assembly     ";
        case 11: return "Fillet       ";
        case 12: return "Draft        ";
        case 13: return "Chamfer      ";
        case 14: return "Shell        ";
        case 18: return "Sew+ve       ";
        case 19: return "Sew-ve       ";
        case 20: return "Until        ";
        case 21: return "Union trim   ";
        case 22: return "Sub   trim   ";
        case 28: return "Thickness    ";
        case 30: return "Transform    ";
        case 32: return "Limit trim   ";
        default: return "Unknown      ";
    }
}

bool is_boolean_code(int32_t code) {
    return (code >= 0 && code <= 6) || (code >= 100 && code <= 106) || code == 108 || code == 109;
}

// 'F' for the booleans and the fillet, draft and chamfer steps, 'X' otherwise.
char step_mark(int32_t code) { return ((code >= 1 && code <= 6) || (code >= 11 && code <= 13)) ? 'F' : 'X'; }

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
        const auto operands = list.begin() + static_cast<std::ptrdiff_t>(p) + 1;
        list.erase(operands, operands + 2);
    }
}

bool decode_csg_history(const int32_t* model, const int32_t* entities, int32_t count, std::vector<int32_t>& history,
                        int32_t* status) {
    history.clear();
    try {
        history.assign(5 * static_cast<size_t>(std::max(count, 0)) + 2, 0);
    } catch (const std::bad_alloc&) {
        std::vector<int32_t>().swap(history);
        return false;
    }
    read_csg_history(model, entities, count, history.data(), status);
    return true;
}

void get_split_side(int32_t primitive, int32_t* side, int32_t* status) {
    *side = 4;
    if (primitive < 1) {
        *status = kLinkNotFound;
        return;
    }
    DataChainRules rules;
    rules.continuation_below_minus_1 = true;
    *status = search_data_chain(primitive, rules, [&](const SubRecordView& s, bool& fail) {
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

void print_csg_history_table(int32_t model, int32_t solid, int32_t count, const int32_t* history,
                             const int32_t* local_solids) {
    log_info("%s", kBorder);
    int32_t row = 0;
    int32_t primitive_number = 0;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t* step = history + 3 * static_cast<int64_t>(j);
        for (int k = 1; k <= 2; ++k) {
            int32_t operand = step[k];
            if (operand <= 0) continue;
            int32_t type = -1, colour = 0, status = 0;
            unsigned char primitive_transform[96];
            unsigned char parent_transform[96];
            read_prim_characteristics(&model, &solid, &operand, &type, &colour, primitive_transform, parent_transform,
                                      &status);
            const PrimitiveRowKind& kind = primitive_row_kind(type);
            char identifier[32];
            std::snprintf(identifier, sizeof identifier, kind.identifier, ++primitive_number);
            const int32_t entry = local_solids ? local_solids[3 * j + k] : 0;
            if (local_solids) {
                log_info("| %4d : %s %6d primitive %6d             ID= %s %c |\n", ++row, kind.label, operand, entry,
                         identifier, kind.mark);
            } else {
                log_info("| %4d : %s %6d primitive                    ID= %s %c |\n", ++row, kind.label, operand,
                         identifier, kind.mark);
            }
        }
        const int32_t code = step[0];
        if (count == 1 && code == 0) continue;
        const char* kind = is_boolean_code(code) ? "boolean  " : "operation";
        char head[160];
        if (code >= 0 && code <= 32) {
            std::snprintf(head, sizeof head, "| %4d : %s %6d %s (%5d) - %6d %6d ", ++row, padded_operation_name(code),
                          -(j + 1), kind, code, step[1], step[2]);
        } else if (code >= 100 && code <= 106) {
            std::snprintf(head, sizeof head, "| %4d : %s %6d %s (%5d) - %6d %6d ", ++row,
                          padded_operation_name(code - 100), -(j + 1), kind, code, step[1], step[2]);
        } else if (code == 108 || code == 109) {
            std::snprintf(head, sizeof head, "| %4d : Split%cve ASSOC%6d %s (%5d) - %6d %6d ", ++row,
                          code == 108 ? '+' : '-', -(j + 1), kind, code, step[1], step[2]);
        } else {
            std::snprintf(head, sizeof head, "| %4d : %s %6d Operation (%5d) - %6d %6d ", ++row, "Unknown      ",
                          -(j + 1), code, step[1], step[2]);
        }
        if (local_solids) {
            log_info("%s%6d    %c |\n", head, local_solids[3 * j], step_mark(code));
        } else {
            log_info("%s          %c |\n", head, step_mark(code));
        }
    }
    log_info("%s", kBorder);
}
