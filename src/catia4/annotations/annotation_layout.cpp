// Layout of a V4 annotation (counts and notation in annotation_layout.h,
// sub-record layouts in annotation_records.h).
//
// Sections: helpers (text items, leader blocks); token scan; text kinds;
// text layout; option bytes; text parameters; extension parameters; frames
// and dual lines; counts; value text runs; score and separator styles;
// graphic arcs.
#include "catia4/annotations/annotation_layout.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_format.h"
#include "catia4/annotations/dim_values.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/model/block_store.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"

namespace {

// Rounded to nine decimals, so a quarter turn made from it is 1.570796327 and its cosine is a tiny
// nonzero number, about -2e-10. Compare angles built from it with a tolerance.
constexpr double kPi = 3.141592654;

int flag(bool b) { return b ? 1 : 0; }

// ---- Helpers ----


// The parameter record, layout counts, type and standard that most readers
// of sub-record 161 start from.
struct ParamView {
    AnnotParams p;
    DimTextLayout L;
    int32_t type = 0, sub = 0, standard = 0;
    // 1 when the standard is 2. It stays 0 until a reader has called get_dim_standard and set it,
    // and Bf subtracts 2 * C * A, so Bf must be called after that.
    int A = 0;   // ANSI
    int P() const { return flag(L.M > 0 || L.U > 0); }
    // The type starts at 0, which makes N 1. Bs and Bf therefore give the offsets of type 6 only
    // once get_annotation_type has filled the type.
    int N() const { return flag(type != 6); }
    // Base of the shr indexes in get_extension_line_params; each optional part that is present
    // pushes the later values back. With F, M, D and T 1, the rest 0 and a type other than 6, it
    // is 1 + 1 + 2 + 1 = 5.
    int Bs() const { return L.F + P() + 2 * L.S + 2 * L.D + L.T * N(); }
    // Base of the flt indexes, a separate numbering from that of Bs. With F, M, D and T 1, the
    // rest 0 and a type other than 6, it is 4 + 5 + 1 + 2 + 1 = 13.
    int Bf() const {
        return L.S + 4 * L.F + 8 * L.C + 5 * L.D - 2 * L.C * A + P() + 2 * L.M + 2 * L.U + 2 * L.D * (1 - N()) +
               L.T * N();
    }
};

// ---- Token scan ----

// The one remembered scan: keyed by the data address and by the model's
// generation, so that another model (or a changed one) is scanned afresh.
struct FrameScanEntry {
    int32_t address = 0;
    uint64_t generation = 0;
    int32_t frame_flag = 0, frame_shape = 0, second_frame = 0, symbol = 0;
};
FrameScanEntry last_scan;

// Bits above the fifth are ignored: 0x16 gives 3, and so does 0x36.
int bit_count5(int v) {
    int c = 0;
    for (int i = 0; i < 5; ++i) c += (v >> i) & 1;
    return c;
}

}  // namespace

// Address 0 differs from that of a real annotation, so the next call for a nonzero d walks its
// tokens again, even in the same model generation.
void reset_frame_scan_cache() { last_scan = FrameScanEntry{0, model_generation(), 0, 0, 0, 0}; }

// Walks the variable-length tokens of sub-record 166 and collects whether a frame token, a
// second-frame token and a symbol occur. A remembered answer is matched by d and the model
// generation only, so type, sub_type and dual must be the ones that belong to d. *frame_shape is
// written only when a frame is found; callers start it at 0.
int scan_frame_graphics(int32_t d, int type, int sub_type, int dual, int32_t* frame_flag, int32_t* frame_shape,
                        int32_t* second_frame, int32_t* symbol) {
    if (d == last_scan.address && last_scan.generation == model_generation()) {
        *frame_flag = last_scan.frame_flag;
        *frame_shape = last_scan.frame_shape;
        *second_frame = last_scan.second_frame;
        *symbol = last_scan.symbol;
        return 0;
    }
    RecordBytes values, tokens;
    if (!read_annot_record(d, 164, &values) || !read_annot_record(d, 166, &tokens)) return -2;
    int32_t standard = 0;
    if (get_dim_standard(d, &standard) != 0) return -5;
    const int A = flag(standard == 2);
    const int D = dual;
    int v = 0;
    // Only type 6 has a value mode here. For the other types v stays 0, so the step rules that
    // test v == 2 cannot apply to them.
    if (type == 6) values.s16(2, &v);
    int options = 0, count = 0;
    tokens.s16(6, &options);
    tokens.u8(3, &count);
    // The low five bits of the options form the first group and the next seven the second, of
    // which only the low five are counted. Options 0x00E7 give 7 for both groups.
    const int group1 = options & 0x1F, group2 = (options >> 5) & 0x7F;
    const int c1 = bit_count5(group1), c2 = bit_count5(group2 & 0x1F);
    const int b1 = (group1 >> 2) & 1, b2 = (group2 >> 2) & 1;
    const int q = 4 * D + 4;
    // The number of set bits is rounded up to even and added to q; an odd count that includes bit
    // 2 takes 2 off again. Group 7 without a dual value has c1 = 3 and b1 = 1, so h1 is 4 + 4 - 2
    // = 6; group 3 also gives 2 + 4 = 6.
    const int h1 = (c1 + 1) / 2 * 2 + q - 2 * b1 * (c1 % 2);
    const int h2 = (c2 + 1) / 2 * 2 + q - 2 * b2 * (c2 % 2);
    int status = 0;
    int f_flag = 0, g_flag = 0, sym = 0, kind = -1;
    // Positions count 16-bit words, hence the factor 2 in the byte offsets. The first token starts
    // at word 5, which puts its head at byte 10 and its parameter at byte 13.
    int64_t word = 5;
    const bool text_type = type == 9 || type == 15;
    // The walk ends as soon as all three answers are known, so tokens behind that point are not
    // examined and an unknown one there does not matter.
    for (int i = 0; i < count && !(f_flag && g_flag && sym); ++i) {
        int head = 0, param = 0;
        if (!tokens.s16(2 * word, &head) || !tokens.u8(2 * word + 3, &param)) {
            status = KW_ANNOT_BAD_INDEX;
            break;
        }
        // The head packs an opcode in the high byte and two nibbles in the low one. Head 0x1382
        // splits into O = 19, Z = 8 and K = 2.
        const int O = (head >> 8) & 0xFF, Z = (head >> 4) & 0xF, K = head & 0xF, p = param;
        if (Z == 8) g_flag = 1;
        // The frame codes of types 9 and 15 are 1, 2 and 4; all other types use the same codes
        // plus 8. If several tokens match before the walk stops, the last one decides the shape.
        if ((text_type && (K == 1 || K == 2 || K == 4)) || (!text_type && (K == 9 || K == 10 || K == 12))) {
            f_flag = 1;
            kind = K;
        }
        // The step must be exact for every token: a wrong length would make the next read take the
        // middle of a token for its head, and everything after it would be misread.
        int step = -1;
        bool sized = true;   // the Z/4 part is added
        if ((O >= 1 && O <= 4) || O == 20 || O == 23) {
            step = 8;
        } else if (O == 5 || (O >= 13 && O <= 18) || O == 24 || (O >= 32 && O <= 37)) {
            sized = false;
            // The parameter adds whole pairs only, so p = 3 lengthens the token by 2 and p = 1 by
            // nothing.
            step = 8 + (text_type ? 2 * (p / 2) : 0);
        } else if (O == 6) {
            if (type >= 4 && type <= 6) {
                step = p != 0 ? 12 : 8;
                if (A && ((type == 4 && sub_type == 3) || (type == 6 && p == 2))) step -= 2;
            } else {
                step = 12;
            }
        } else if (O == 7) {
            step = 8 + (((type == 4 && (sub_type == 1 || sub_type == 2)) || (type == 5 && sub_type == 1) || type == 3)
                            ? 4 : 0);
        } else if (O == 8) {
            step = 10;
        } else if (O == 9) {
            step = type != 6 ? 8 : (p == 5 ? 12 : p == 1 ? 8 : 10);
        } else if (O == 10 || O == 29) {
            step = p == 4 ? 12 : 10;
        } else if (O == 19) {
            // The order of these tests matters. The dual curvilinear case and the two fixed steps
            // of 6 come first; h1 then serves what is left, except type 6, which takes 4 * D + 4
            // for p == 1 and 8 or 10 when the value is dual.
            if (D && type == 2 && sub_type == 2) step = 10;
            else if ((type == 4 && p == 3) || (type == 6 && v == 2 && !D)) step = 6;
            else if (type != 6 || D != 1) step = (type == 6 && p == 1) ? 4 * D + 4 : h1;
            else step = v == 2 ? 8 : 10;
        } else if (O == 28) {
            step = p == 5 ? 12 : 8;
        } else if (O == 38) {
            step = type != 6 ? h2 : (p == 2 ? 10 : 8);
        } else if (O == 39) {
            // For the text types the length p + 3 is rounded up to an even number: p = 4 and p = 5
            // both give 8.
            step = text_type ? p + 3 + (p % 2 == 0 ? 1 : 0) : 6;
        } else {
            // Without a known length the start of the next token cannot be found, so an unknown
            // opcode has to end the walk.
            status = -4;
            break;
        }
        // A nonzero Z can make the token longer by Z / 4 words, so Z = 8 adds 2, unless its opcode
        // cleared sized.
        word += step + (sized ? Z / 4 : 0);
        if (Z != 0 && sym == 0) {
            int s = 0;
            // The symbol is the second byte of the word three before the token's end, so word must
            // already be advanced. A token at word 5 with O = 1 and Z = 8 moves word to 15, and
            // the symbol is read from byte 25. The first nonzero symbol is kept.
            if (!tokens.u8(2 * (word - 3) + 1, &s)) {
                status = KW_ANNOT_BAD_INDEX;
                break;
            }
            sym = s;
        }
    }
    *frame_flag = f_flag;
    *second_frame = g_flag;
    *symbol = sym;
    if (kind == 1 || kind == 9) *frame_shape = 3;
    else if (kind == 2 || kind == 10) *frame_shape = 2;
    else if (kind == 4 || kind == 12) *frame_shape = 1;
    last_scan = FrameScanEntry{d, model_generation(), f_flag, *frame_shape, g_flag, sym};
    return status;
}

// ---- Text kinds ----

int annot_text_kinds(int32_t d, int32_t flags[12]) {
    for (int i = 0; i < 12; ++i) flags[i] = 1;
    RecordBytes r;
    if (!read_annot_record(d, 165, &r)) return -2;
    // The order is part of the result: dim_text_layout_read adds the first five to M and the next
    // five to U, and leaves the last two out of both counts.
    static const int kinds[12] = {3, 4, 6, 2, 5, 14, 15, 17, 13, 16, 10, 11};
    walk_text_items(r, [&](int kind) {
        for (int i = 0; i < 12; ++i)
            if (kinds[i] == kind) flags[i] = 2;
    });
    return 0;
}

// ---- Text layout ----

namespace {

// The one remembered answer of get_dim_text_layout: asked many times for one
// annotation in a row, by every parameter reader; keyed by d, the model's
// generation, the standard override and the data-record context.
struct LayoutMemo {
    bool valid = false;
    int32_t d = -1;
    uint64_t generation = 0;
    int32_t standard = 0;
    bool overridden = false;
    const unsigned char* context = nullptr;
    int64_t context_bytes = 0;
    // A failed read is remembered with its status as well, so asking again under the same key
    // returns the same code without reading the sub-records again.
    int status = 0;
    DimTextLayout layout;
};
LayoutMemo layout_memo;

int dim_text_layout_read(int32_t d, DimTextLayout* out);

}  // namespace

// Answers from layout_memo when the whole key matches, otherwise clears it, reads through
// dim_text_layout_read and stores the new key. *out is filled in both cases, also on failure, and
// may then hold only the counts read before the failing step.
int get_dim_text_layout(int32_t d, DimTextLayout* out) {
    int32_t ctype = 0, centity = 0, clength = 0, standard = 0;
    const unsigned char* cbuffer = nullptr;
    get_dra_context(&ctype, &centity, &clength, &cbuffer);
    const int64_t cbytes = get_dra_context_bytes();
    const bool overridden = dim_standard_override(&standard);
    LayoutMemo& m = layout_memo;
    // Everything that can change the answer for the same d has to be compared here. If
    // dim_text_layout_read comes to depend on something new, that must join both this test and the
    // assignments below.
    if (!(m.valid && m.d == d && m.generation == model_generation() && m.overridden == overridden &&
          m.standard == standard && m.context == cbuffer && m.context_bytes == cbytes)) {
        m = LayoutMemo();
        m.status = dim_text_layout_read(d, &m.layout);
        m.valid = true;
        m.d = d;
        m.generation = model_generation();
        m.overridden = overridden;
        m.standard = standard;
        m.context = cbuffer;
        m.context_bytes = cbytes;
    }
    *out = m.layout;
    return m.status;
}

namespace {

// Fills the counts that the parameter readers turn into offsets. The dual mode comes first because
// scan_frame_graphics needs it for its token lengths. The failing step shows in the status: dual
// mode from -10, text kinds from -20, token scan from -30, chain flag from -40.
int dim_text_layout_read(int32_t d, DimTextLayout* out) {
    *out = DimTextLayout{};
    int32_t dual = 0;
    int status = annot_dual_value_mode(d, &dual);
    if (status != 0) return status - 10;
    out->D = dual;
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -2;
    int32_t type = 0, sub = 0;
    if (get_annotation_type(d, &type, &sub) != 0) return -4;
    // Types 0 to 6 and 15 have a layout. Type 9, which the token scan can handle, is refused here.
    if (type < 0 || (type > 6 && type != 15)) return -5;
    int code = 0;
    if (!r.u8(type == 6 ? 70 : 4, &code)) return -2;
    out->T = flag(code == 2);
    int32_t frame = 0, shape = 0, second = 0, symbol = 0;
    status = scan_frame_graphics(d, type, sub, dual, &frame, &shape, &second, &symbol);
    if (status != 0) return status - 30;
    out->F = frame;
    out->S = second;
    int32_t kinds[12];
    status = annot_text_kinds(d, kinds);
    if (status != 0) return status - 20;
    for (int i = 0; i < 5; ++i) out->M += kinds[i] - 1;
    for (int i = 5; i < 10; ++i) out->U += kinds[i] - 1;
    out->C = flag(type == 2 && sub == 2);
    // H can become 1 for types 1 and 3 only; for the others it stays 0, and with it every chain
    // term in the offset sums.
    if (type == 1 || type == 3) {
        int32_t chain = 0;
        status = annot_chain_flag(d, &chain);
        if (status != 0) return status - 40;
        out->H = chain;
    }
    return 0;
}

}  // namespace

// ---- Option bytes ----

int annot_text_fields(int32_t d, int32_t* first, int32_t* second, int32_t* third, int32_t* fourth) {
    *fourth = 0;
    ParamView v;
    if (!v.p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v.L);
    if (status != 0) return status - 10;
    if (v.L.H != 1) return -3;
    status = get_annotation_type(d, &v.type, &v.sub);
    if (status != 0) return status - 20;
    if (v.type != 1 && v.type != 3) return -4;
    status = get_dim_standard(d, &v.standard);
    if (status != 0) return status - 30;
    v.A = flag(v.standard == 2);
    const DimTextLayout& L = v.L;
    // Sum of the optional bytes that lie before the options. With F, D and M 1, the rest 0 and a
    // standard other than 2, it is 1 + 6 + 1 + 2 = 10, which puts the four bytes at 52, 53, 55 and
    // 60.
    const int base = 3 * L.S + L.F + 6 * L.D + flag(L.F && L.D) + 2 * L.M + 2 * L.U + 11 * L.T -
                     flag(v.A && L.D == 1);
    const int at4 = base + (v.A ? 35 : 42), at2 = base + (v.A ? 36 : 43), at1 = base + (v.A ? 38 : 45),
              at3 = base + (v.A ? 43 : 50);
    // The starting values of b1 and b3 are the answers when their byte is not read: the first
    // field is 3 when T is set, and the third is 2 when the first field is 1.
    int b4 = 0, b2 = 0, b1 = 3, b3 = 2;
    if (!v.p.byt(at4, &b4) || !v.p.byt(at2, &b2)) return KW_ANNOT_BAD_INDEX;
    if (!L.T && !v.p.byt(at1, &b1)) return KW_ANNOT_BAD_INDEX;
    if (b1 != 1 && !v.p.byt(at3, &b3)) return KW_ANNOT_BAD_INDEX;
    *first = b1;
    *second = b2;
    *third = b3;
    *fourth = b4;
    return 0;
}

// ---- Text parameters ----

namespace {

// Sub-record 161, layout, type and standard in that order, with the
// offsets of the text parameter readers.
int load_text_params(int32_t d, ParamView* v) {
    if (!v->p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v->L);
    if (status != 0) return status - 10;
    status = get_annotation_type(d, &v->type, &v->sub);
    if (status != 0) return status - 20;
    status = get_dim_standard(d, &v->standard);
    if (status != 0) return status - 30;
    v->A = flag(v->standard == 2);
    return 0;
}

}  // namespace

// Builds byte indexes (code, chain1) and float indexes (gap2, gap, shift) from the layout counts,
// corrects them for types 4 and 5, then reads. Byte and float indexes count separately, so an
// optional part has a different weight in each sum.
int get_dim_text_params(int32_t d, double* text_gap, double* prefix_gap, double* text_shift, int32_t* shift_code) {
    ParamView v;
    int status = load_text_params(d, &v);
    if (status != 0) return status;
    const DimTextLayout& L = v.L;
    const int t = v.type, A = v.A;
    if (t < 1 || t > 6) return -4;
    const int not6 = flag(t != 6), is6 = flag(t == 6);
    const int Asum = 3 * L.S + L.F + 2 * L.C + 2 * L.M + 6 * L.D + 2 * L.U + 2 * L.D * is6;
    // Byte base, while G and E below are float bases. For type 1 with F and T 1, the rest 0 and a
    // standard other than 2, B is 7, G is 4 and E is 5; code is then 45, gap2 11, gap 19 and shift
    // 24.
    const int B = Asum + flag(L.D && L.F) + 6 * L.T * not6 + 2 * L.H + 5 * flag(L.T && L.H) - flag(A && L.D == 1);
    const int Bc = B + 2 * L.T * not6;
    const int G = L.S + 4 * L.F + 8 * L.C - 2 * L.C * A;
    const int E = G + 5 * L.D + flag(L.M > 0 || L.U > 0) + 2 * L.M + 2 * L.U + 2 * L.D * is6 + L.T * not6 + 4 * L.H;
    int gap2 = 0, gap = 0, code = 0, shift = 0, chain1 = 0;
    // code and shift are needed only in these cases; for the others the function returns with a
    // shift of 0 before using them.
    const bool coded = t == 6 || L.T == 1;
    switch (t) {
        case 1:
        case 2:
        case 3: {
            const int three = flag(t == 3);
            gap2 = G + 7;
            gap = E + 14 - three;
            if (coded) {
                code = B + (A ? 31 : 38);
                shift = E + (A ? 18 : 19) - three;
            }
            if (L.H == 1) chain1 = Bc + (A ? 34 : 41);
            break;
        }
        case 4:
            gap2 = G + 9;
            gap = E + 16;
            if (coded) {
                code = B + (A ? 33 : 36);
                shift = E + (A ? 20 : 21);
            }
            break;
        case 5:
            gap2 = G + 9;
            gap = E + 17;
            if (coded) {
                code = B + (A ? 33 : 40);
                shift = E + (A ? 21 : 22);
            }
            break;
        default:
            gap2 = G + 7;
            gap = G + 16;
            code = B + (A ? 24 : 31);
            shift = E + (A ? 20 : 21);
            break;
    }
    if (t == 4) {
        int32_t k4 = 0;
        if (annot_kind4_flag(d, &k4) != 0) return -6;
        if (k4) {
            gap += 6;
            shift += 6;
            if (A) chain1 += 2;
            else code += 2;
        }
        if (v.p.w1 == 2) {
            code += 1;
            gap2 += 6 * k4 + 5 + 5 * L.D + 2 * L.U;
            gap += 3;
            shift += 3;
        }
    } else if (t == 5) {
        if (v.sub == 6) {
            code += 1;
            gap2 += 6;
            gap += 3;
            shift += 3;
            if (L.D == 1) {
                gap += 2;
                shift += 2;
            }
        } else if (v.p.w1 == 2) {
            code += 1;
            gap2 += 5 * L.D + 6 + 2 * L.U;
            gap += 3;
            shift += 3;
        }
    }
    double value = 0.0;
    if (!v.p.flt(gap2, &value)) return KW_ANNOT_BAD_INDEX;
    *prefix_gap = value;
    if (A) {
        *text_gap = 0.0;
    } else {
        if (!v.p.flt(gap, &value)) return KW_ANNOT_BAD_INDEX;
        *text_gap = value;
    }
    // A dual value fixes the gap at 1.0, whatever was read and also under standard 2. The read
    // above must still succeed first when the standard is not 2.
    if (L.D == 1) *text_gap = 1.0;
    // This exit leaves *shift_code untouched, so the caller must give it a value beforehand if it
    // reads it for such a text.
    if (L.T == 0 && t != 6) {
        *text_shift = 0.0;
        return 0;
    }
    int32_t n = 0;
    status = annot_line_info(d, &n);
    if (status != 0) return status - 40;
    int sc = 0;
    if (L.H == 1 && L.T == 0) {
        int c1 = 0, c2 = 0;
        if (!v.p.byt(chain1, &c1)) return KW_ANNOT_BAD_INDEX;
        if (c1 == 2) {
            if (!v.p.byt(chain1 + 4, &c2)) return KW_ANNOT_BAD_INDEX;
            sc = c2 == 3 ? 2 : 1;
        }
    }
    if (sc == 0) {
        // With one line the code byte of type 6 lies one place earlier.
        if (t == 6 && n == 1) code -= 1;
        if (!v.p.byt(code, &sc)) return KW_ANNOT_BAD_INDEX;
    }
    *shift_code = sc;
    int k = 0;
    // Four shifts lie side by side. Type 6 groups them by code and then by line count, the other
    // types by line count and then by code. Two lines with code 2 therefore pick entry 1 for type
    // 6 and entry 2 otherwise.
    if (t == 6) k = n == 2 ? (sc == 2 ? 1 : 3) : (sc == 2 ? 0 : 2);
    else k = n == 2 ? (sc == 2 ? 2 : 3) : (sc == 2 ? 0 : 1);
    if (!v.p.flt(shift + k, &value)) return KW_ANNOT_BAD_INDEX;
    *text_shift = value;
    return 0;
}

// Finds the mode byte from the layout counts; the reference byte follows four places later and the
// angle is a double with an index of its own. The three outputs are written only when all three
// reads succeed.
int get_dim_text_orientation(int32_t d, int32_t* mode, int32_t* reference, double* angle) {
    ParamView v;
    int status = load_text_params(d, &v);
    if (status != 0) return status;
    const DimTextLayout& L = v.L;
    const int t = v.type, A = v.A;
    if (t < 1 || t > 6) return -4;
    const int P = 2 * L.D * flag(t == 6) + 3 * L.S + L.F + 2 * L.C + 6 * L.D + flag(L.D && L.F) + 2 * L.M +
                  2 * L.U + L.H - flag(A && L.D == 1);
    int m = 0, dv = 5;
    if (t <= 3) {
        m = P + (A ? 8 : 14);
    } else if (t == 4) {
        // For type 4 both corrections can apply: with w1 2, k4 set and a standard other than 2,
        // the mode is byte P + 15 and the reference byte P + 19.
        m = P + (A ? 10 : 12);
        if (v.p.w1 == 2) m += 1;
        int32_t k4 = 0;
        if (annot_kind4_flag(d, &k4) != 0) return -6;
        if (k4) m += 2;
    } else if (t == 5) {
        m = P + (A ? 10 : 16);
        if (v.sub == 6) {
            m += 1;
            // Sub type 6 of type 5 has its angle one double later than the rest.
            dv = 6;
        } else if (v.p.w1 == 2) {
            m += 1;
        }
    } else {
        m = P + (A ? 14 : 20);
    }
    int b_mode = 0, b_ref = 0;
    double a = 0.0;
    if (!v.p.byt(m, &b_mode) || !v.p.byt(m + 4, &b_ref) || !v.p.dbl(dv, &a)) return KW_ANNOT_BAD_INDEX;
    *mode = b_mode;
    *reference = b_ref;
    *angle = a;
    return 0;
}

// Works for chain annotations of type 1 or 3 only. One byte chooses between two pairs of
// placements, 1 or 2 and 3 or 4, and a second byte chooses within the pair; each placement has its
// own float for the position.
int get_dim_text_placement(int32_t d, int32_t* placement, double* position, double* offset, double* angle) {
    ParamView v;
    if (!v.p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v.L);
    if (status != 0) return status - 10;
    if (v.L.H == 0) return -3;
    status = get_annotation_type(d, &v.type, &v.sub);
    if (status != 0) return status - 20;
    if (v.type != 1 && v.type != 3) return -4;
    status = get_dim_standard(d, &v.standard);
    if (status != 0) return status - 30;
    const int A = flag(v.standard == 2);
    const DimTextLayout& L = v.L;
    const int Q = 3 * L.S + L.F + 6 * L.D + flag(L.F && L.D) + 2 * L.M + 2 * L.U + 11 * L.T - flag(A && L.D == 1);
    int R = L.S + 4 * L.F + 5 * L.D + flag(L.M > 0 || L.U > 0) + 2 * L.M + 2 * L.U + 5 * L.T;
    int R2 = R + 3 * L.T;
    if (v.type == 3) {
        // Type 3 has one float fewer ahead of these values. The byte base Q is not affected.
        --R;
        --R2;
    }
    const int ia = Q + (A ? 38 : 45), iangle = Q + (A ? 39 : 46), ib = Q + (A ? 41 : 48), ic = Q + (A ? 42 : 49);
    const int p1 = R + (A ? 24 : 25), p2 = R + (A ? 25 : 26), p3 = R + (A ? 22 : 23), p4 = R + (A ? 23 : 24);
    const int off2 = R2 + (A ? 36 : 38);
    int ba = 0, bangle = 0;
    if (!v.p.byt(ia, &ba) || !v.p.byt(iangle, &bangle)) return KW_ANNOT_BAD_INDEX;
    double value = 0.0;
    if (ba == 2) {
        int bc = 0;
        if (!v.p.byt(ic, &bc)) return KW_ANNOT_BAD_INDEX;
        if (bc == 3) {
            if (!v.p.flt(p1, &value)) return KW_ANNOT_BAD_INDEX;
            int32_t k = 0;
            status = annot_extension_line_count(d, &k);
            if (status != 0) return status - 40;
            double length = 0, extension = 0, threshold = 0, zero = 0, a = 0;
            int32_t s = 0, one = 0;
            // The stored value includes the extension of the last extension line, which is taken
            // off for placement 1: a value of 10 with an extension of 2.5 gives position 7.5. The
            // count k is passed as a positive number, so this is the first mode of the call.
            status = get_extension_line_params(d, k, &length, &extension, &threshold, &zero, &a, &s, &one);
            if (status != 0) return status - 50;
            *placement = 1;
            *position = value - extension;
        } else {
            if (!v.p.flt(p2, &value)) return KW_ANNOT_BAD_INDEX;
            *placement = 2;
            *position = value;
        }
        if (A) {
            *offset = 0.0;
        } else {
            if (!v.p.flt(R2 + 35, &value)) return KW_ANNOT_BAD_INDEX;
            *offset = value;
        }
    } else {
        int bb = 0;
        if (!v.p.byt(ib, &bb)) return KW_ANNOT_BAD_INDEX;
        if (!v.p.flt(bb == 3 ? p3 : p4, &value)) return KW_ANNOT_BAD_INDEX;
        *placement = bb == 3 ? 3 : 4;
        *position = value;
        if (!v.p.flt(off2, &value)) return KW_ANNOT_BAD_INDEX;
        *offset = value;
    }
    if (bangle == 2) {
        *angle = kPi / 2.0;
    } else if (bangle == 3) {
        if (!v.p.dbl(6, &value)) return KW_ANNOT_BAD_INDEX;
        *angle = value;
    } else {
        *angle = 0.0;
    }
    // Must come after the choice above, because it replaces placement 3 or 4 by 5 while keeping
    // the position and offset read for them.
    if (L.T == 1 && ba != 2) *placement = 5;
    return 0;
}

// ---- Extension parameters ----

int get_extension_line_params(int32_t d, int j, double* length, double* extension, double* threshold,
                              double* zero, double* angle_value, int32_t* short_value, int32_t* one) {
    // A negative j asks for the second mode of line -j, in which the fixed base of 5.6 stands in
    // for the stored one when the extension is worked out from the text size.
    bool second = j < 0;
    if (second) j = -j;
    // If the test below does not clear it, this status is returned at the end with the outputs
    // filled, and it also keeps the chain adjustment from running.
    int status = second ? -12345 : 0;
    double base = 5.6;
    ParamView v;
    if (!v.p.load(d)) return -2;
    // The second mode works only on the entity's own data record: while the
    // sub-records come from a context buffer the lookup leaves the status.
    int32_t context_length = 0;
    const unsigned char* context_buffer = nullptr;
    if (second && !dra_context_holds(98, &context_length, &context_buffer)) status = 0;
    int s = get_dim_text_layout(d, &v.L);
    if (s != 0) return s - 10;
    s = get_annotation_type(d, &v.type, &v.sub);
    if (s != 0) return s - 20;
    s = get_dim_standard(d, &v.standard);
    if (s != 0) return s - 30;
    v.A = flag(v.standard == 2);
    const int A = v.A;
    // In the counts' notation: L value position, G second frame, K1, K2,
    // V curvilinear, C chain.
    const int Lf = v.L.T, G = v.L.S, F = v.L.F, D = v.L.D, K1 = v.L.M, K2 = v.L.U, C = v.L.H;
    const int E = G + 4 * F;
    const int Bs = v.Bs(), Bf = v.Bf();
    const int db = 3 * G + F + 6 * D + flag(F && D) + 2 * K1 + 2 * K2 + Lf * (3 * C + 8) - flag(A && D == 1);
    int a = 0, e = 0, c = 0, x = 0, y = 0, z = 0;
    // Sets a, the float index of the angle value, and e, the index of the short value. For type 1
    // with F, M, D and T 1, the rest 0 and a standard other than 2, Bf is 13 and Bs 5, so a is 24
    // and e is 6.
    switch (v.type) {
        case 1:
        case 2:
        case 3:
            a = Bf + (v.type == 3 ? 10 : 11);
            e = Bs + 1;
            if (C) {
                c = db + (A ? 40 : 47);
                x = a + 4 * Lf + (A ? 13 : 14);
                y = a + 5 * Lf + (A ? 19 : 20);
                z = a + 7 * Lf + (A ? 23 : 25);
            }
            break;
        case 4: {
            a = Bf + 13;
            e = Bs + 1;
            if (v.p.w1 == 2) {
                a += 3;
                e = Bs + 2;
            }
            int32_t k4 = 0;
            if (annot_kind4_flag(d, &k4) != 0) return -6;
            // Adds to the shift for w1 2: with both, a is Bf + 22 and e is Bs + 4.
            if (k4) {
                a += 6;
                e += 2;
            }
            break;
        }
        case 5:
            a = Bf + 14;
            e = Bs + 1;
            if (v.sub == 6) {
                e = Bs + 2;
                a = D == 1 ? Bf + 19 : Bf + 17;
            } else if (v.p.w1 == 2) {
                e = Bs + 2;
                a = Bf + 17;
            }
            break;
        case 6:
            a = Bf + 13;
            e = Bs + 1;
            break;
        case 15:
            a = Bf + 11;
            e = Bs + 1;
            break;
        default:
            return -4;
    }
    double dlen = 0, thr = 0, p = 0, af = 0;
    int sv = 0;
    if (!v.p.dbl(1, &dlen) || !v.p.flt(E, &thr) || !v.p.flt(E + 1, &p) || !v.p.flt(a, &af) || !v.p.shr(e, &sv))
        return KW_ANNOT_BAD_INDEX;
    *length = dlen;
    *threshold = thr;
    *zero = 0.0;
    *angle_value = af;
    *short_value = sv;
    *one = 1;
    // Only the first line of a chain can get a longer extension. j is already positive here, so -1
    // takes this path too.
    if (C && j == 1) {
        int32_t kind = 0;
        s = annot_chain_role(d, &kind);
        if (s != 0) {
            *extension = p;
            return s - 40;
        }
        if (kind == 3 || kind == 4) {
            int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
            // A second field of 1 turns roles 3 and 4 into a case that is adjusted. If the option
            // bytes cannot be read, the role stays and the stored extension is not lengthened for
            // the text.
            if (annot_text_fields(d, &f1, &f2, &f3, &f4) == 0 && f2 == 1) kind = 0;
        }
        double L2 = 0.0;
        int u = 0, vb = 0;
        if (kind < 3 && status == 0) {
            if (!v.p.byt(c, &u) || !v.p.byt(c + 1, &vb)) return KW_ANNOT_BAD_INDEX;
        }
        if (kind < 3 && status == 0 && (u == 2 || (u == 1 && Lf))) {
            if (vb == 3) {
                double r = 0.0;
                if (!second && !v.p.flt(x, &base)) return KW_ANNOT_BAD_INDEX;
                if (!v.p.flt(z, &r)) return KW_ANNOT_BAD_INDEX;
                int before = 0;
                double angle = 0.0;
                // The byte just before the pair gives the text direction: 1 along, 2 a quarter
                // turn, anything else the stored angle.
                if (!v.p.byt(c - 1, &before)) return KW_ANNOT_BAD_INDEX;
                if (before == 1) angle = 0.0;
                else if (before == 2) angle = kPi / 2.0;
                else if (!v.p.dbl(6, &angle)) return KW_ANNOT_BAD_INDEX;
                double W = 0, H = 0;
                s = get_value_text_size(d, &W, &H);
                if (s != 0) {
                    *extension = p;
                    return s - 50;
                }
                // The extent of the turned text box along the line plus two gaps; the second
                // cosine acts as the sine of the angle. A text 20 wide and 5 high with base 5.6
                // and r 1 gives 26.6 at angle 0 and about 11.6 at a quarter turn.
                L2 = W * std::fabs(std::cos(angle)) + H * std::fabs(std::cos(kPi / 2.0 - angle)) + base + r;
            } else if (!second) {
                if (!v.p.flt(y, &L2)) return KW_ANNOT_BAD_INDEX;
            } else {
                // The second mode has no text-based length in this case. With second cleared, the
                // test below turns -1 into 0 when T is 0 and leaves it at -1 when T is 1.
                p = -1.0;
                second = false;
            }
        }
        // The extension is only ever raised here. A stored 3 against an L2 of 26.6 becomes 26.6
        // when T is 0 or in the second mode, but stays 3 in the first mode with T 1 and vb 3. When
        // no case has set L2 it is 0, which lifts a negative p to 0 under the same conditions.
        if (p < L2 && (second || !Lf || (vb != 3 && p > 0.0))) p = L2;
    }
    *extension = p;
    return status;
}

// ---- Frames and dual lines ----

int get_frame_params(int32_t d, int32_t* kind, int32_t* end1, int32_t* end2, int32_t* chamfer_mode,
                     double* thickness, int32_t* contour, int32_t* interior) {
    ParamView v;
    if (!v.p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v.L);
    if (status != 0) return status - 10;
    if (get_annotation_type(d, &v.type, &v.sub) != 0) return -4;
    int32_t frame = 0, shape = 0, second = 0, symbol = 0;
    status = scan_frame_graphics(d, v.type, v.sub, v.L.D, &frame, &shape, &second, &symbol);
    if (status != 0) return status - 20;
    status = get_dim_standard(d, &v.standard);
    if (status != 0) return status - 30;
    // The frame bytes follow each other from here. The second is read only for a dual value and
    // the third only for type 6 in the value modes tested below; a byte that is not read is
    // reported as 0.
    const int c = (v.standard == 2 ? 3 : 5) + v.L.F;
    int b1 = 0, b2 = 0, b3 = 0;
    if (!v.p.byt(c, &b1)) return KW_ANNOT_BAD_INDEX;
    if (v.L.D && !v.p.byt(c + 1, &b2)) return KW_ANNOT_BAD_INDEX;
    if (v.type == 6) {
        RecordBytes values;
        int vm = 0;
        if (!read_annot_record(d, 164, &values) || !values.s16(2, &vm)) return -2;
        if ((vm == 4 || (vm == 2 && b2 == 0)) && !v.p.byt(c + 2, &b3)) return KW_ANNOT_BAD_INDEX;
    }
    double t = 0.0;
    int s0 = 0, s1 = 0;
    // The thickness is float 0 without a frame and float 2 with one.
    if (!v.p.flt(2 * v.L.F, &t) || !v.p.shr(0, &s0) || !v.p.shr(1, &s1)) return KW_ANNOT_BAD_INDEX;
    *kind = symbol;
    *end1 = b1;
    *end2 = b2;
    *chamfer_mode = b3;
    *thickness = t;
    *contour = s0;
    *interior = s1;
    return 0;
}

// Gives 0 without a second frame. Otherwise it starts from one outline, or two when the second end
// byte is 2, and type 6 may multiply that by the number of its parts.
int annot_frame_count(int32_t d, int32_t* count) {
    int32_t type = 0, sub = 0, dual = 0;
    if (get_annotation_type(d, &type, &sub) != 0) return -2;
    if (annot_dual_value_mode(d, &dual) != 0) return -3;
    int32_t frame = 0, shape = 0, second = 0, symbol = 0;
    if (scan_frame_graphics(d, type, sub, dual, &frame, &shape, &second, &symbol) != 0) return -10;
    if (!second) {
        *count = 0;
        return 0;
    }
    int32_t kind = 0, T = 0, R = 0, S = 0, contour = 0, interior = 0;
    double thickness = 0.0;
    int status = get_frame_params(d, &kind, &T, &R, &S, &thickness, &contour, &interior);
    if (status != 0) return status;
    int n = R == 2 ? 2 : 1;
    if (type == 6) {
        RecordBytes values;
        int vm = 0;
        if (!read_annot_record(d, 164, &values) || !values.s16(2, &vm)) return -2;
        // The same condition under which get_frame_params reads the third byte, so S has a stored
        // value behind it exactly here.
        if (vm == 4 || (vm == 2 && R == 0)) {
            if (S == 1) {
                // With S 1, a first end byte other than 3 triples the count, so T = 1 and R = 2
                // give 2 * 3 = 6. With T 3 it doubles unless R is 1.
                if (T != 3) n *= 3;
                else if (R != 1) n *= 2;
            } else if (T != 3) {
                n *= 2;
            }
        }
    }
    *count = n;
    return 0;
}

int annot_mask_count(int32_t d, int32_t* count) {
    int32_t standard = 0;
    const int status = get_dim_standard(d, &standard);
    if (status != 0) return status;
    *count = standard == 2 ? 1 : 0;
    return 0;
}

int annot_length_graphic_flag(int32_t d, int32_t* out) {
    *out = 0;
    ParamView v;
    if (get_annotation_type(d, &v.type, &v.sub) != 0) return -20;
    // Only type 2 with sub type 2 carries this byte; any other annotation gets 0 with status 0 and
    // its parameter record is not loaded.
    if (v.type != 2 || v.sub != 2) return 0;
    if (!v.p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v.L);
    if (status != 0) return status - 30;
    if (get_dim_standard(d, &v.standard) != 0) return -10;
    int b = 0;
    // With F and S 1 and a standard other than 2 this is byte 5 + 1 + 3 = 9.
    if (!v.p.byt((v.standard == 2 ? 3 : 5) + v.L.F + 3 * v.L.S, &b)) return KW_ANNOT_BAD_INDEX;
    *out = flag(b == 2);
    return 0;
}

// Reads a first byte that tells whether there are details, then the mode and the shown byte behind
// it, and only for a shown line its length and short value. *mode is written only when the first
// byte is 1 or 2, so the caller has to preset it.
int get_dual_value_line(int32_t d, int32_t* present, double* length, int32_t* value, int32_t* mode) {
    *present = 0;
    *length = 0.0;
    *value = 0;
    ParamView v;
    if (!v.p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v.L);
    if (status != 0) return status - 10;
    const DimTextLayout& L = v.L;
    if (L.D == 1) {
        if (get_annotation_type(d, &v.type, &v.sub) != 0) return -20;
        status = get_dim_standard(d, &v.standard);
        if (status != 0) return status - 30;
        v.A = flag(v.standard == 2);
    }
    const int A = v.A, t = v.type;
    int32_t k4 = 0;
    if (t == 4) {
        status = annot_kind4_flag(d, &k4);
        if (status != 0) return status - 40;
    }
    // F counts twice, which equals the L.F + flag(L.F && L.D) of the other readers when the value
    // is dual. Type 5 with sub type 6, F 1, S and C 0 and a standard other than 2 gives 13 + 3 =
    // 16, with the shown byte at 17 and the mode at 18.
    int b = L.F + 3 * L.S + 2 * L.C + 10 + L.F + 1;
    if (t == 4) b += (A ? 4 : 0) - (k4 ? 0 : 2);
    else if (t == 5) b += v.sub == 6 ? 3 : 2;
    else if (t == 6) b += 6;
    if (A) b -= 7;
    int bb = 0;
    if (!v.p.byt(b, &bb)) return KW_ANNOT_BAD_INDEX;
    if (bb == 1) {
        int m = 0, shown = 0;
        if (!v.p.byt(b + 2, &m) || !v.p.byt(b + 1, &shown)) return KW_ANNOT_BAD_INDEX;
        *mode = m;
        if (shown == 2) {
            const int LN = L.T * v.N();
            // Float index of the length, with the index of the short value below it. For type 1
            // with D and F 1, the rest 0 and a standard other than 2, they are 4 + 5 + 12 = 21 and
            // 1 + 2 + 2 = 5. The type corrections that follow move the two by different amounts.
            int f = v.P() + (L.S + 4 * L.F + 8 * L.C + 5 * L.D + 2 * L.M + 2 * L.U + 12) + LN;
            int s = v.P() + L.F + 2 * L.S + 2 * L.D + 2 + LN;
            if (A && L.C) f -= 2;
            if (t == 3) f -= 1;
            if (t == 4) {
                if (v.p.w1 == 2) {
                    f += 5;
                    s += 1;
                } else {
                    f += 2;
                }
                if (k4) {
                    f += 6;
                    s += 2;
                }
            } else if (t == 5) {
                if (v.sub == 6) {
                    f += 8;
                    s += 1;
                } else if (v.p.w1 == 2) {
                    f += 6;
                    s += 1;
                } else {
                    f += 3;
                }
            } else if (t == 6) {
                f += 6;
            }
            double fl = 0.0;
            int sh = 0;
            if (!v.p.flt(f, &fl) || !v.p.shr(s, &sh)) return KW_ANNOT_BAD_INDEX;
            *present = 1;
            *length = fl;
            *value = sh;
        }
    } else if (bb == 2) {
        *mode = 2;
    }
    return 0;
}
