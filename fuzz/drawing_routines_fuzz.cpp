// libFuzzer target over the shared routines of the drawing readers: every
// input is taken as a model file, opened and walked for classic dimensions
// (type 91), draw texts (99), draw arrows (100) and draw areas (102). Each
// is read with its entity's own plane as the current view: a dimension
// through every classic dimension data routine for every value and parent
// its counts claim, a draw text through its general data, every piece, its
// note geometry and the model's text visualisation record, arrows and areas
// from their extracted data. Each dimension and text is read once more from
// a copy of its record handed over as the data-record context, as the draw
// symbol reader does. Each dimension's graphic tables are sized by cirdgl
// and filled by cirdgv at exactly those sizes, and its text table carried
// into a dimension2: cirdgv must never ask to write past the sizes cirdgl
// gave (the target aborts when it does), and also runs once on tables too
// short by a cell. Whatever the bytes, every routine must end with an
// error number: no crash, no overrun, no hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "catia4/model/xmat.h"
#include "fuzz_input_file.h"

namespace {

const std::string& input_path() {
    static const std::string path = fuzz_input_path("drawing_routines_fuzz", "cat");
    return path;
}

// Parents and values asked for at most: the counts are bytes, so this
// covers every claim.
constexpr int kMaxAsked = 260;

// Table lengths beyond any a dimension of a 64 KB input can claim.
constexpr int32_t kMaxCells = 1 << 20;

// The dimension's graphic tables at the sizes cirdgl gives (less `shorter`
// cells each), filled by cirdgv; its text table into a dimension2.
void draw_dimension(int32_t jdim, int32_t shorter) {
    int32_t n[6] = {0, 0, 0, 0, 0, 0}, len[6] = {0, 0, 0, 0, 0, 0}, ier = 0;
    cirdgl(0, jdim, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &len[0], &len[1], &len[2], &len[3], &len[4], &len[5],
           &ier);
    if (ier != 0) return;
    for (int32_t l : len) {
        if (l < 1 || l > kMaxCells) {
            std::fprintf(stderr, "cirdgl gave a table length of %d cells\n", l);
            std::abort();
        }
    }
    DimTable t[6];
    for (int k = 0; k < 6; ++k) t[k] = DimTable(len[k] - shorter);
    cirdgv(0, jdim, t[0], t[1], t[2], t[3], t[4], t[5], &ier);
    bool refused = false;
    for (const DimTable& table : t) refused = refused || table.refused;
    if (shorter == 0 && refused) {
        std::fprintf(stderr, "cirdgv wrote past the sizes cirdgl gave (error %d)\n", ier);
        std::abort();
    }
    if (refused && ier == 0) {
        std::fprintf(stderr, "cirdgv refused a write and reported success\n");
        std::abort();
    }
    if (ier != 0) return;
    dimension2* dim = create_dimension2(-1);
    if (!dim) return;
    add_dim_texts(dim, 3, t[5], len[5]);
    free_dimension2(&dim);
}

void read_dimension(int32_t jdim) {
    int32_t ityp = 0, nbval = 0, nbtxt = 0, nbpar = 0, nbwit = 0, iwitns = 0, itolm[2] = {0, 0}, ier = 0;
    cirdig(0, jdim, &ityp, &nbval, &nbtxt, &nbpar, &nbwit, &iwitns, itolm, &ier);
    int32_t istand = 0, ifram = 0, itprec = 0, unit[2] = {0, 0};
    double preci[2] = {0, 0};
    cirdis(0, jdim, &istand, &ifram, preci, &itprec, unit, &ier);
    double dimpt[2] = {0, 0}, angle = 0, other = 0, xlen1 = 0, xlen2 = 0, ang2 = 0;
    cirddl(0, jdim, dimpt, &angle, &other, &ier);
    cirdan(0, jdim, dimpt, &angle, &other, &ier);
    int32_t ityprd = 0, icir = 0;
    cirdrd(0, jdim, &ityprd, &icir, dimpt, &angle, &xlen1, &xlen2, &ang2, &ier);
    const int32_t parents = nbpar < kMaxAsked ? nbpar + 1 : kMaxAsked;
    for (int32_t n = 0; n <= parents; ++n) {
        int32_t jpar = 0;
        cirdie(0, jdim, n, &jpar, &ier);
    }
    const int32_t values = nbval < kMaxAsked ? nbval + 1 : kMaxAsked;
    for (int32_t i = 0; i <= values; ++i) {
        double value = 0, lower = 0, upper = 0;
        cirdiv(0, jdim, i, &value, &ier);
        cirdit(0, jdim, i, &lower, &upper, &ier);
    }
    draw_dimension(jdim, 0);
    draw_dimension(jdim, 1);
}

void read_text(int32_t jent) {
    int32_t ityptx = 0, iboxed = 0, nstext = 0, ipar = 0, istand = 0, iustv = 0, iusth = 0, ier = 0;
    double pt[2] = {0, 0}, ang = 0, xlinsp = 0;
    cirdtg(0, jent, &ityptx, &iboxed, &nstext, &ipar, pt, &ang, &istand, &xlinsp, &iustv, &iusth, &ier);
    for (int32_t l = 0; l <= 129; ++l) {
        int32_t numlin = 0, nbchar = 0, icset1 = 0;
        char text[KW_TEXT_PIECE_CAPACITY];
        double pt1[2] = {0, 0}, size[2] = {0, 0}, cspa1 = 0, slant = 0;
        cirdts(0, jent, l, &numlin, &nbchar, text, pt1, &ang, &icset1, size, &cspa1, &slant, &ier);
        if (ier != 0 && l > 1) break;
    }
    for (double scale : {1.0, 0.5, 0.0}) {
        int32_t isymb = 0, naleft = 0, naright = 0;
        double left[2] = {0, 0}, right[2] = {0, 0};
        std::vector<double> ends;
        read_note_geometry(0, jent, scale, &isymb, left, right, &naleft, &naright, ends, &ier);
    }
}

// The entity's first sub-record 2 as a context buffer of the type, then the read.
template <typename Read>
void read_from_context(int32_t type, int32_t jent, Read&& read) {
    std::vector<unsigned char> data;
    int32_t status = 0;
    if (!get_entity_dra(entity_data_offset(jent), 2, 1, data, &status) || data.empty()) return;
    // Once with the true length, once claiming one word more than it holds.
    for (int32_t extra : {0, 1}) {
        set_dra_context(type, jent, static_cast<int32_t>(data.size() / 8) + extra, data.data(),
                        static_cast<int64_t>(data.size()));
        read(jent);
        clear_dra_context();
    }
}

void read_arrow_or_area(int32_t type, int32_t jent, int32_t subtype) {
    int32_t lmat = 0, ier = 0;
    cirsiz(0, &jent, &lmat, &ier);
    if (ier != 0 || lmat <= 0 || lmat > (1 << 20)) return;
    std::vector<XmatCell> cells(static_cast<size_t>(lmat));
    dr_cat_data(0, &jent, &lmat, cells.data(), &ier);
    if (ier != 0) return;
    for (double scale : {1.0, 2.0, 0.0}) {
        if (type == 100) {
            dimension2* d = nullptr;
            read_draw_arrow(0, subtype, 1, scale, 0.0, cells.data(), lmat, 5, &d);
            if (d) free_dimension2(&d);
        } else {
            gco_xhatch* x = nullptr;
            read_draw_area(0, subtype, 1, scale, 0.0, cells.data(), lmat, 5, &x);
            if (x) free_xhatch(&x);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    open_fuzz_message_sinks();
    run_options.screenprint = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!write_fuzz_input(input_path(), data, size)) return 0;
    char title[81] = "";
    if (open_cat_model(title, input_path().c_str(), 0, 0) == 0) {
        // Both debug levels at which the routines log.
        run_options.debug_level = size % 2 ? 10 : 21;
        run_options.pt_assoc = static_cast<int32_t>(size % 3 == 0);
        dim_decimal_separator_code = size % 4 == 1 ? 2 : 0;
        char fonts[16];
        int32_t ivisu = 0, ier = 0;
        double symang = 0, symlen = 0;
        cinrgc(0, fonts, &ivisu, &symang, &symlen, &ier);
        const int32_t types[] = {91, 99, 100, 102};
        int32_t model = 1, entity = 0;
        for (int step = 0; step < 2000 && entity >= 0; ++step) {
            int32_t type = 0, lmat = 0, layer = 0, shown = 0, colour = 0;
            const int status = next_entity_type(&model, &entity, types, 4, &type, &lmat, &layer, &shown, &colour);
            if ((status != 0 && status != 14) || entity <= 0) break;
            const int32_t d = entity_data_offset(entity);
            const int32_t a = d < 0 ? -1 : data_pointer_at(d);
            if (a < 0) continue;
            set_current_view(entity_index_word6(a));
            if (type == 91) {
                read_dimension(entity);
                read_from_context(91, entity, read_dimension);
            } else if (type == 99) {
                read_text(entity);
                read_from_context(99, entity, read_text);
            } else {
                read_arrow_or_area(type, entity, get_entity_subtype_at(a));
            }
        }
        run_options.debug_level = 0;
        run_options.pt_assoc = 0;
        dim_decimal_separator_code = 0;
    }
    close_cat_model(0);
    return 0;
}
