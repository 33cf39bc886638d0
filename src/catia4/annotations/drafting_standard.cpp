// Drafting-standard parameters (key table and buffer in drafting_standard.h).
//
// Sections: key requests; chamfer measure type; text and value parameters.
#include "catia4/annotations/drafting_standard.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/message_log.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_values.h"
#include "catia4/model/block_store.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"

namespace {

// The one failure status of the key path: get_dim_std_param and util_dim_yrepn report either 0 or
// this, whatever went wrong underneath.
constexpr int32_t kNoParameter = 1994;

// Format codes that chamfer_measure_type counts as angular; every other code falls to its
// non-angular choice.
bool angular_code(int code) { return code == 6 || code == 7 || code == 8 || code == 9 || code == 12 || code == 13; }

// The index counts 4-byte units from the buffer start, not 16-byte slots, and memcpy spares any
// alignment need. There is no bounds check, so callers keep i below count.
void put_int(unsigned char* buffer, int i, int32_t v) { std::memcpy(buffer + 4 * i, &v, 4); }
void put_double(unsigned char* buffer, int i, double v) { std::memcpy(buffer + 8 * i, &v, 8); }

// A name must stay below 16 characters to leave its slot a closing zero, and below 9 to survive
// the cut at character 8 made in util_dim_yrepn.
const char* standard_name(int standard) {
    switch (standard) {
        case 1: return "ISO";
        case 2: return "ANSI";
        case 3: return "DIN";
        case 4: return "JIS";
        case 5: return "ASME";
        default: return "UNKNOWN";
    }
}

}  // namespace

// ---- Key requests ----

std::vector<unsigned char> util_dim_yrepn(int model, int32_t entity, const char* key, int type_code, int count,
                                          const char* description, int32_t* success, int32_t* status) {
    *status = 0;
    std::vector<unsigned char> buffer;
    // Widened before multiplying so that a large count cannot overflow int. A count of 0 or less
    // gives an empty buffer, which get_dim_std_param then refuses.
    const int64_t bytes = count > 0 ? 16 * static_cast<int64_t>(count) : 0;
    try {
        buffer.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        if (get_cat_debug_level() == 20) log_warn("Warning: mallocing memory in util_dim_yrepn\n");
        *status = kNoParameter;
        return {};
    }
    // *success is written only when the status comes back 0, so a failed request leaves the
    // caller's value as it was.
    get_dim_std_param(model, entity, key, type_code, count, buffer.data(), success, status);
    if (*status == 0) {
        // Ends each text at its nominal length: code 18 means 8 characters, so with two values the
        // zeros go to bytes 8 and 24. The test against 16 keeps the zero inside its own slot.
        if (type_code > 10 && type_code - 10 < 16)
            for (int i = 0; i < count; ++i) buffer[static_cast<size_t>(16 * i + type_code - 10)] = 0;
        return buffer;
    }
    if (get_cat_debug_level() == 20)
        log_warn("Warning: %d getting %s parameter for %s\n", *status, key ? key : "", description ? description : "");
    return {};
}

namespace {
// Declared ahead because the memo below compares the epoch, while the override state it comes from
// is defined further down.
uint64_t standard_override_epoch();
}  // namespace

namespace {

// What the parameter keys of one annotation read from its sub-records, kept
// while the same annotation is asked again (one key after another) and the
// model, the override and the data-record context are unchanged: its type,
// standard, dual mode and value parameters, each read at its first use.
struct AnnotStdMemo {
    // False until the first request, so the initial field values can never pass for a remembered
    // annotation.
    bool valid = false;
    int32_t d = -1;
    uint64_t generation = 0, epoch = 0;
    const unsigned char* context = nullptr;   // the data-record context's buffer, if any
    int64_t context_bytes = 0;
    int type_status = 0;
    int32_t type = 0, sub = 0;
    // Each flag means that the read was tried, not that it succeeded; the status beside it tells
    // that. A failed read is therefore not repeated for the next key.
    bool have_standard = false, have_dual = false, have_value = false;
    int standard_status = 0, dual_status = 0;
    int32_t standard = 0, dual = 0;
    ValueStdParams value;
};
// A single entry: std_memo_of hands out a reference to it, and a request for another annotation
// overwrites what that reference shows.
AnnotStdMemo annot_std_memo;

AnnotStdMemo& std_memo_of(int32_t d) {
    int32_t ignored = 0;
    // Called for its side effect. It reads the variable again if the model changed or a reset was
    // asked, which moves the epoch; without it the comparison below could accept values read under
    // an earlier override.
    dim_standard_override(&ignored);
    int32_t ctype = 0, centity = 0, clength = 0;
    const unsigned char* cbuffer = nullptr;
    get_dra_context(&ctype, &centity, &clength, &cbuffer);
    const int64_t cbytes = get_dra_context_bytes();
    AnnotStdMemo& m = annot_std_memo;
    // The context is compared by buffer address and byte count, not by content.
    if (!(m.valid && m.d == d && m.generation == model_generation() && m.epoch == standard_override_epoch() &&
          m.context == cbuffer && m.context_bytes == cbytes)) {
        // Starting from a fresh memo clears the have flags too, so dual mode, standard and value
        // parameters of the previous annotation cannot leak into this one.
        m = AnnotStdMemo();
        m.valid = true;
        m.d = d;
        m.generation = model_generation();
        m.epoch = standard_override_epoch();
        m.context = cbuffer;
        m.context_bytes = cbytes;
        // The type is read at once because every request looks at it; the other values wait for a
        // key that needs them. A negative d stands for no data and is never looked up.
        m.type_status = d < 0 ? -1 : get_annotation_type(d, &m.type, &m.sub);
    }
    return m;
}

}  // namespace

void get_dim_std_param(int /*model*/, int32_t entity, const char* key, int type_code, int count,
                       unsigned char* buffer, int32_t* success, int32_t* status) {
    *status = 0;
    const int32_t d = entity_data_offset(entity);
    AnnotStdMemo& memo = std_memo_of(d);
    // An unreadable type becomes 0, which matches none of the types tested below, so the keys give
    // their general defaults instead of failing.
    const int32_t type = memo.type_status == 0 ? memo.type : 0;
    // Leaves *standard untouched on failure and returns the remembered status, so each key chooses
    // its own fallback: 0 for the name, 1 for SPTACT.
    auto standard_of = [&](int32_t* standard) {
        if (!memo.have_standard) {
            memo.have_standard = true;
            memo.standard_status = get_dim_standard(d, &memo.standard);
        }
        if (memo.standard_status == 0) *standard = memo.standard;
        return memo.standard_status;
    };
    double floats[3] = {};
    int32_t shorts[3] = {}, bytes[5] = {};
    const bool text_type = type == 9 || type == 15;
    // Runs before the key is looked at, so for types 9 and 15 a failure here fails every key, even
    // one that needs no text parameter. The code below may still fill the buffer, but nothing sets
    // the status back to 0.
    if (text_type && get_text_std_params(d, type, floats, shorts, bytes) != 0) *status = kNoParameter;
    if (count <= 0 || !buffer || !key) {
        *status = kNoParameter;
        return;
    }
    // Keys are compared whole, trailing blanks included: "UNMSTD" without its two blanks is an
    // unknown key.
    const std::string k(key);
    auto fill_ints = [&](int32_t v) {
        for (int i = 0; i < count; ++i) put_int(buffer, i, v);
    };
    auto fill_doubles = [&](double v) {
        for (int i = 0; i < count; ++i) put_double(buffer, i, v);
    };
    bool known = true;
    if (type_code == 18) {
        if (k == "UNMSTD  ") {
            int32_t standard = 0;
            // An entity without data or with an unreadable standard still succeeds, with the text
            // UNKNOWN.
            if (d < 0 || standard_of(&standard) != 0) standard = 0;
            const char* name = standard_name(standard);
            for (int i = 0; i < count; ++i) {
                // Clearing the whole slot first supplies the zero after the name, since only the
                // letters are copied.
                std::memset(buffer + 16 * i, 0, 16);
                std::memcpy(buffer + 16 * i, name, std::strlen(name));
            }
        } else {
            known = false;
        }
    } else if (type_code == 8) {
        if (k == "UPACLN  ") {
            fill_doubles(1.4);
        } else if (k == "SSYLO1  " || k == "SECHE5  ") {
            // A failure leaves the parameters at 0, which are handed out.
            if (!memo.have_value) {
                // Set before the read, so a failure is not retried. The returned status is dropped
                // on purpose of the key's result: SSYLO1 and SECHE5 then hand out whatever the
                // memo holds.
                memo.have_value = true;
                get_value_std_params(d, &memo.value);
            }
            const ValueStdParams& v = memo.value;
            if (k == "SECHE5  ") {
                fill_doubles(v.scale);
            } else if (v.codes[0] > 0) {
                fill_doubles(v.length);
            } else {
                // Without a positive first symbol code only value 0 carries the length. For count
                // 2 and length 3.5, code 1 gives 3.5 and 3.5, while code 0 gives 3.5 and 0.
                fill_doubles(0.0);
                put_double(buffer, 0, v.length);
            }
        } else {
            known = false;
        }
    } else if (type_code == 4) {
        if (k == "SPTACT  ") {
            // Only type 9 takes its own byte here; type 15 goes by the standard like the rest.
            // Standard 2 gives 3, any other or an unreadable one gives 5.
            if (type == 9) {
                fill_ints(bytes[0]);
            } else {
                int32_t standard = 1;
                if (standard_of(&standard) != 0) standard = 1;
                fill_ints(standard == 2 ? 3 : 5);
            }
        } else if (k == "SRFDI6  ") {
            fill_ints(text_type ? bytes[1] : 0);
        } else if (k == "SMODO6  ") {
            fill_ints(text_type ? bytes[2] : 5);
        } else if (k == "SECRIT  ") {
            fill_ints(text_type ? bytes[3] : 1);
        } else if (k == "UFDUAL  ") {
            if (!memo.have_dual) {
                memo.have_dual = true;
                memo.dual_status = annot_dual_value_mode(d, &memo.dual);
            }
            // Only a dual mode of exactly 1 gives 2; a failed read counts as not dual.
            fill_ints(memo.dual_status == 0 && memo.dual == 1 ? 2 : 1);
        } else if (k == "SMECHA  ") {
            // The measure type goes into value 0 and the others stay 0. An annotation that is not
            // of type 6 succeeds with all zeros.
            fill_ints(0);
            if (type == 6) {
                int32_t m = 0;
                // chamfer_measure_type can return 0 without setting a measure, which leaves m at
                // 0; hence the second test.
                if (chamfer_measure_type(d, &m) != 0 || m <= 0) *status = kNoParameter;
                else put_int(buffer, 0, m);
            }
        } else if (k == "SMESRE  ") {
            fill_ints(0);
            if (type == 6) {
                int32_t m = 0, lines = 0, symbols = 0;
                // The measure type serves as a position below, so m must lie in 1 to count or
                // put_int would write outside the asked values.
                if (chamfer_measure_type(d, &m) != 0 || m <= 0 || m > count || annot_line_info(d, &lines) != 0 ||
                    annot_symbol_count(d, &symbols) != 0 || lines < 1 || lines > 2) {
                    *status = kNoParameter;
                } else if (symbols == 1) {
                    // The value lands at the place of the measure type: count 4, measure 3, one
                    // symbol and two lines give 0, 0, 2, 0.
                    put_int(buffer, m - 1, lines);
                } else if (symbols == 2 && lines == 1) {
                    // Two symbols on one line have their own value 3; two symbols on two lines are
                    // refused.
                    put_int(buffer, m - 1, 3);
                } else {
                    *status = kNoParameter;
                }
            }
        } else {
            known = false;
        }
    }
    if (!known) *status = kNoParameter;
    // The only place that sets *success, reached with status 0 after a known key was filled.
    if (*status == 0) *success = 2;
}

// ---- Chamfer measure type ----

int chamfer_measure_type(int32_t d, int32_t* measure) {
    // Sorts a type 6 annotation by how many values it has and which are angular. The returned
    // codes keep the failing step apart: -2 and -3 for the type, an offset of 10 for the values
    // and 20 for the dual mode.
    int32_t type = 0, sub = 0;
    if (get_annotation_type(d, &type, &sub) != 0) return -2;
    if (type != 6) return -3;
    DimValues values;
    int status = read_dim_values(d, &values);
    if (status != 0) return status - 10;
    int n = values.value_count;
    if (n == 2) {
        int32_t dual = 0;
        status = annot_dual_value_mode(d, &dual);
        if (status != 0) return status - 20;
        // In dual mode two values count as one, so the result is measure 1 whatever their format
        // codes are.
        if (dual) n = 1;
    }
    if (n == 1) {
        *measure = 1;
    } else if (n == 2 || n == 4) {
        // An angular first value gives 4. Otherwise the second one decides, at index 1 of two
        // values or index 2 of four: codes 1 and 6 give 3, codes 1 and 1 give 2.
        if (angular_code(values.format_codes[0])) *measure = 4;
        else *measure = angular_code(values.format_codes[n == 2 ? 1 : 2]) ? 3 : 2;
    }
    // With any other number of values *measure is left as it was, so callers set it to 0
    // beforehand and treat 0 as no answer.
    return 0;
}

// ---- Text and value parameters ----

namespace {

// The one remembered override reading.
struct StandardOverride {
    bool read = false;
    uint64_t generation = 0;
    // Kept apart from the value because 0 is a possible override and must not look like an unset
    // variable.
    bool set = false;
    int32_t value = 0;
    uint64_t epoch = 0;   // counts the readings, for the memos that depend on them
};
// The epoch survives a reset and only grows, so a memo stamped with an older reading never matches
// again.
StandardOverride standard_override;

// The one remembered answer of get_text_std_params.
struct TextStdMemo {
    bool valid = false;
    int32_t d = 0;
    int type = 0;
    uint64_t generation = 0, epoch = 0;
    int status = 0;
    double floats[3] = {};
    int32_t shorts[3] = {}, bytes[5] = {};
};
TextStdMemo text_std_memo;

int text_std_params(int32_t d, int type, double floats[3], int32_t shorts[3], int32_t bytes[5]);

}  // namespace

bool dim_standard_override(int32_t* standard) {
    StandardOverride& o = standard_override;
    // A new model generation or a reset leads to a new reading; otherwise the environment is not
    // consulted.
    if (!o.read || o.generation != model_generation()) {
        o.read = true;
        o.generation = model_generation();
        // Moves with every reading, even when the value turns out the same, which costs the memos
        // one extra read at most.
        ++o.epoch;
        const char* env = std::getenv("KW_CATIA4_DIM_STD");
        o.set = env != nullptr;
        if (env) {
            // Read as a decimal integer, atoi-like: a word gives 0.
            const long v = std::strtol(env, nullptr, 10);
            o.value = (v > INT32_MAX || v < INT32_MIN) ? 0 : static_cast<int32_t>(v);
        }
    }
    if (o.set) *standard = o.value;
    return o.set;
}

namespace {
uint64_t standard_override_epoch() { return standard_override.epoch; }
}  // namespace

void reset_dim_standard_override() {
    // The epoch is not touched here: the next reading raises it, and that makes annot_std_memo
    // stale as well.
    standard_override.read = false;
    text_std_memo.valid = false;
}

int get_text_std_params(int32_t d, int type, double floats[3], int32_t shorts[3], int32_t bytes[5]) {
    int32_t ignored = 0;
    // Brings the override up to date before its epoch is compared below.
    dim_standard_override(&ignored);
    TextStdMemo& m = text_std_memo;
    if (!(m.valid && m.d == d && m.type == type && m.generation == model_generation() &&
          m.epoch == standard_override.epoch)) {
        // Zeroes the arrays first, so a read that stops halfway leaves zeros after the stop and
        // not values of the previous annotation.
        m = TextStdMemo();
        m.status = text_std_params(d, type, m.floats, m.shorts, m.bytes);
        m.valid = true;
        m.d = d;
        m.type = type;
        m.generation = model_generation();
        m.epoch = standard_override.epoch;
    }
    // Copied on failure too, so the caller's arrays are always overwritten and the status alone
    // tells whether they are complete.
    for (int i = 0; i < 3; ++i) {
        floats[i] = m.floats[i];
        shorts[i] = m.shorts[i];
    }
    for (int i = 0; i < 5; ++i) bytes[i] = m.bytes[i];
    return m.status;
}

namespace {

// The parameters read afresh: what get_text_std_params remembers. The
// outputs as far as they were read before a failure.
int text_std_params(int32_t d, int type, double floats[3], int32_t shorts[3], int32_t bytes[5]) {
    AnnotParams p;
    if (!p.load(d)) return -2;
    int32_t frame = 0, shape = 0, second = 0, symbol = 0;
    int status = scan_frame_graphics(d, type, 0, 0, &frame, &shape, &second, &symbol);
    if (status != 0) return status - 10;
    int32_t standard = 0;
    status = get_dim_standard(d, &standard);
    if (status != 0) return status - 20;
    // Float and short indexes (-1 none) and the byte base by frame flags.
    int fi[3], si[3], base;
    // The positions depend on which optional parts the annotation has, so each of the four flag
    // combinations has its own row. An index of -1 means that the value does not exist there and
    // stays 0.
    if (frame && second) {
        fi[0] = 11; fi[1] = 3; fi[2] = 2; si[0] = 3; si[1] = 0; si[2] = 2; base = 13;
    } else if (frame) {
        fi[0] = 10; fi[1] = -1; fi[2] = 2; si[0] = 1; si[1] = -1; si[2] = 0; base = 10;
    } else if (second) {
        fi[0] = 7; fi[1] = 0; fi[2] = -1; si[0] = 2; si[1] = 0; si[2] = -1; base = 12;
    } else {
        fi[0] = 6; fi[1] = -1; fi[2] = -1; si[0] = 0; si[1] = -1; si[2] = -1; base = 9;
    }
    // The standard moves all five byte positions together. With neither flag set, standard 2 and
    // type 9, base 9 becomes 7 and the bytes come from 7, 8, 4, 11 and 6. The smallest base is 7,
    // so the offset -3 never goes below 0.
    if (standard == 2) base -= 2;
    if (standard == 3) base += 1;
    for (int i = 0; i < 3; ++i) {
        floats[i] = 0.0;
        shorts[i] = 0;
        int s = 0;
        if (fi[i] >= 0 && !p.flt(fi[i], &floats[i])) return KW_ANNOT_BAD_INDEX;
        if (si[i] >= 0) {
            if (!p.shr(si[i], &s)) return KW_ANNOT_BAD_INDEX;
            shorts[i] = s;
        }
    }
    const int offsets[5] = {0, 1, -3, type == 15 ? 5 : 4, -1};
    for (int i = 0; i < 5; ++i) {
        int b = 0;
        if (!p.byt(base + offsets[i], &b)) return KW_ANNOT_BAD_INDEX;
        bytes[i] = b;
    }
    return 0;
}

}  // namespace

namespace {

// A symbol code outside 0 to 13 becomes `outside`; gives its class.
int bound_symbol_code(int32_t* code, int outside) {
    // Changes the caller's code as well as classifying it: 20 with outside 1 becomes 1 and gives
    // class 2, while with outside 9 it becomes 9 and gives class 3.
    if (*code < 0 || *code > 13) *code = outside;
    const int c = *code;
    if (c == 0) return 0;
    if (c == 1 || c == 12 || c == 13) return 2;
    if ((c >= 2 && c <= 4) || (c >= 9 && c <= 11)) return 3;
    return 1;
}

}  // namespace

int get_value_std_params(int32_t d, ValueStdParams* out) {
    // The parameters sit at positions that move with the annotation's layout. The code computes a
    // short index s and float indexes f and t from the layout counts, then reads around them.
    // Outputs are written as they are read, so a late failure can leave earlier ones filled.
    AnnotParams p;
    if (!p.load(d)) return -2;
    DimTextLayout L;
    int status = get_dim_text_layout(d, &L);
    if (status != 0) return status - 10;
    int32_t type = 0, sub = 0, standard = 0;
    status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 20;
    status = get_dim_standard(d, &standard);
    if (status != 0) return status - 30;
    const int A = standard == 2 ? 1 : 0;
    const int Lv = L.T, D = L.D, F = L.F, G = L.S, K1 = L.M, K2 = L.U, V = L.C, C = L.H;
    // A single extra place however many of K1 and K2 there are; their per-item share is added
    // separately in Bf.
    const int P = (K1 > 0 || K2 > 0) ? 1 : 0;
    // Type 6 has no Lv share in any of the sums, and each D counts 7 floats instead of 5 in Bf.
    const int N = type != 6 ? 1 : 0;
    const int Bs = F + P + 2 * G + 2 * D + Lv * N;
    const int Bf = P + (G + 4 * F + 8 * V + 5 * D - 2 * V * A) + 2 * K1 + 2 * K2 + 2 * D * (1 - N) + Lv * N;
    // With F, G and Lv at 1, the other counts 0, type 1 and standard 1: Bs is 4, Bf 6 and Bt 5, so
    // s is 7, f 19 and t 30. Setting C to 1 as well adds 8 to t.
    const int Bt = Bf + C * (5 * Lv * N + 3) - Lv * N;
    int s = Bs + 3, f = 0, t = 0;
    // Constant part of the positions for each type; standard 2 has t one lower. A type without a
    // case, such as 9, ends with -4 before f and t are used.
    switch (type) {
        case 1: case 2: f = Bf + 13; t = Bt + (A ? 24 : 25); break;
        case 3: f = Bf + 12; t = Bt + (A ? 23 : 24); break;
        case 4: f = Bf + 15; t = Bt + (A ? 26 : 27); break;
        case 5: f = Bf + 16; t = Bt + (A ? 27 : 28); break;
        case 6: f = Bf + 15; t = Bt + (A ? 26 : 27); break;
        case 15: f = Bf + 2; t = Bt + (A ? 13 : 14); break;
        default: return -4;
    }
    if (type == 4) {
        if (p.w1 == 2) {
            s = Bs + 4;
            f = Bf + 18;
            t = Bt + (A ? 29 : 30);
        }
        int32_t k4 = 0;
        if (annot_kind4_flag(d, &k4) != 0) return -5;
        // Added on top of either type 4 layout: with w1 at 2 and the flag set, s is Bs + 6 and f
        // is Bf + 24.
        if (k4) {
            s += 2;
            f += 6;
            t += 6;
        }
    } else if (type == 5 && sub == 6) {
        // Tested before w1, so sub 6 takes this layout whatever w1 is. A nonzero D moves f and t
        // by 2 more.
        s = Bs + 4;
        f = D ? Bf + 21 : Bf + 19;
        t = Bt + (D ? (A ? 32 : 33) : (A ? 30 : 31));
    } else if (type == 5 && p.w1 == 2) {
        s = Bs + 4;
        f = Bf + 19;
        t = Bt + (A ? 30 : 31);
    }
    int v = 0;
    if (!p.shr(s, &v)) return KW_ANNOT_BAD_INDEX;
    out->codes[0] = v;
    out->codes[1] = 0;
    out->codes[2] = 0;
    if (type == 6) {
        out->codes[1] = v;
    } else if (Lv) {
        // The second code lies three places before the first; type 6 has none of its own and
        // repeats the first.
        if (!p.shr(s - 3, &v)) return KW_ANNOT_BAD_INDEX;
        out->codes[1] = v;
    }
    if (C) {
        if (!p.shr(s + 1, &v)) return KW_ANNOT_BAD_INDEX;
        out->codes[2] = v;
    }
    // A third code takes the place right after the first and pushes the fourth value one further.
    if (!p.shr(C ? s + 2 : s + 1, &v)) return KW_ANNOT_BAD_INDEX;
    out->fourth = v;
    if (!p.flt(f, &out->scale) || !p.flt(t - 1, &out->length) || !p.flt(t, &out->after[0]) ||
        !p.flt(t + 1, &out->after[1]))
        return KW_ANNOT_BAD_INDEX;
    // Done after all reads, and it may replace the codes. An out-of-range first code becomes 1,
    // which is positive and so counts as a symbol for SSYLO1.
    out->classes[0] = bound_symbol_code(&out->codes[0], 1);
    out->classes[1] = Lv ? bound_symbol_code(&out->codes[1], 1) : 0;
    out->classes[2] = C ? bound_symbol_code(&out->codes[2], 9) : 0;
    out->one = 1;
    return 0;
}

bool dim_std_int(int32_t model, int32_t annotation, const char* key, int count, int index, const char* description,
                 int32_t* value) {
    int32_t success = 0, status = 0;
    std::vector<unsigned char> b = util_dim_yrepn(model, annotation, key, 4, count, description, &success, &status);
    // Guards the read against the buffer's end only. The buffer has 16 bytes per value, so callers
    // must keep index below count themselves: with count 1, indexes 1 to 3 would give zeros.
    if (status != 0 || index < 0 || b.size() < static_cast<size_t>(4) * static_cast<size_t>(index + 1)) return false;
    std::memcpy(value, b.data() + 4 * static_cast<size_t>(index), 4);
    return true;
}

bool dim_std_double(int32_t model, int32_t annotation, const char* key, const char* description, double* value) {
    int32_t success = 0, status = 0;
    // Asks for a single value, so SSYLO1 gives the length here whatever the first symbol code is.
    std::vector<unsigned char> b = util_dim_yrepn(model, annotation, key, 8, 1, description, &success, &status);
    if (status != 0 || b.size() < 8) return false;
    std::memcpy(value, b.data(), 8);
    return true;
}
