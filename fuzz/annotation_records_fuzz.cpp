// libFuzzer target over the accessors of V4 annotations (type 98) and of the
// members of annotation chains (type -123): every input is taken as a model
// file, opened and walked for both types, and each entity is read through
// every type, chain, count, layout, parameter, value, standard-key, style
// and angle accessor, the dimension text engine with its runs, boxes and
// frame outlines, the attachment points and the text line widths, the
// extension lines, text mask, geometry counts, lines and graphics passes,
// with each debug level at which they log, and through the terminator
// symbol reader, the terminator shape of its owner and the symbol pass
// against a line and an arc piece. Each is read
// once more from a context buffer made of its sub-records 160 to 166, as the
// draw symbol reader hands them over. Whatever the bytes, every accessor
// must end with a status: no crash, no overrun, no hang.
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/annotations/annotation_geometry_counts.h"
#include "catia4/annotations/annotation_graphics.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_lines.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotation_symbol_reader.h"
#include "catia4/annotations/annotation_symbols.h"
#include "catia4/annotations/dim_format.h"
#include "catia4/annotations/annotation_text_items.h"
#include "catia4/annotations/dim_text_angle.h"
#include "catia4/annotations/dim_text_box.h"
#include "catia4/annotations/dim_text_engine.h"
#include "catia4/annotations/dim_text_runs.h"
#include "catia4/annotations/dim_values.h"
#include "catia4/annotations/drafting_descriptions.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/annotations/extension_lines.h"
#include "catia4/annotations/terminator_shape.h"
#include "catia4/annotations/text_frames.h"
#include "catia4/annotations/text_mask_box.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "fuzz_input_file.h"
#include "gco/objects/dimension2.h"

namespace {

const std::string& input_path() {
    static const std::string path = fuzz_input_path("annotation_records_fuzz", "cat");
    return path;
}

// The symbol pass over a line piece and an arc piece of the annotation's
// main points, then the closing pass.
void read_symbol_pass(int32_t entity) {
    const int32_t d = entity_data_offset(entity);
    int32_t count = 0;
    if (annot_symbol_count(d, &count) != 0) count = 2;
    dimension2* dim = create_dimension2(-1);
    if (!dim) return;
    AnnotSymbol first;
    if (read_annot_symbol(d, 1, &first) != 0) first.x = first.y = 0.0;
    const double line[6] = {first.x, first.y, first.x + 10.0, first.y, 0.0, 0.0};
    const double arc[6] = {first.x, first.y, first.x - 5.0, first.y + 5.0, first.x - 5.0, first.y};
    const int32_t g = dr_cat_dim_grapics(0, 0.35, 0, 1, 1, line, &dim->ngraphics, &dim->graphics);
    const int32_t h = dr_cat_dim_grapics(0, 0.35, 0, 1, 2, arc, &dim->ngraphics, &dim->graphics);
    for (int32_t cls : {1, 2}) {
        dr_cat_dim_symbols_v4(0, entity, cls, count, 1, g, dim, 0x112233);
        dr_cat_dim_symbols_v4(0, entity, cls, count, first.component, h, dim, 0x112233);
    }
    dr_cat_dim_symbols_v4(0, entity, 0, count, 0, -1, dim, 0x112233);
    free_dimension2(&dim);
}

void read_annotation(int32_t entity) {
    const int32_t d = entity_data_offset(entity);
    if (d < 0) return;
    int32_t a = 0, b = 0, c = 0, e = 0;
    double x = 0, y = 0, z = 0, w = 0, u = 0, v = 0;
    get_annotation_type(d, &a, &b);
    get_dim_standard(d, &a);
    annot_chain_flag(d, &a);
    annot_kind4_flag(d, &a);
    annot_single_extension_flag(d, &a);
    annot_dual_value_mode(d, &a);
    annot_chain_role(d, &a);
    annot_chain_position(d, &a);
    annot_chain_mode(d, &a);
    DimTextLayout layout;
    get_dim_text_layout(d, &layout);
    get_dim_text_params(d, &x, &y, &z, &a);
    get_dim_text_orientation(d, &a, &b, &x);
    get_dim_text_placement(d, &a, &x, &y, &z);
    int32_t kinds[12];
    annot_text_kinds(d, kinds);
    annot_text_fields(d, &a, &b, &c, &e);
    for (int j : {0, 1, 2, -1}) {
        int32_t s = 0, one = 0;
        get_extension_line_params(d, j, &x, &y, &z, &w, &u, &s, &one);
    }
    double t = 0;
    get_frame_params(d, &a, &b, &c, &e, &t, &a, &b);
    annot_length_graphic_flag(d, &a);
    get_dual_value_line(d, &a, &x, &b, &c);
    ValueTextRuns runs;
    build_value_text_runs(d, &runs);
    for (auto count : {annot_text_count, annot_note_text_count, annot_extension_line_count, annot_line_info,
                       annot_symbol_count, annot_frame_count, annot_mask_count}) {
        int32_t n = 0;
        count(d, &n);
    }
    read_score_params(d, &a, &b, &c, &x, &e, &y, &z, &w);
    read_separator_style(d, &a, &x, &b);
    graphic_arc_params(d, &x, &a, &y, &z, &w, &u);
    DimValues values;
    read_dim_values(d, &values);
    get_dim_value_sign(d, &a);
    double points[6] = {};
    get_dim_attach_points(d, 0, &a, points);
    get_dim_text_angle(d, &x, &y);
    int32_t measure = 0;
    chamfer_measure_type(d, &measure);
    double floats[3];
    int32_t shorts[3], bytes[5];
    get_text_std_params(d, 9, floats, shorts, bytes);
    ValueStdParams std_params;
    get_value_std_params(d, &std_params);
    static const struct {
        const char* key;
        int code, count;
    } keys[] = {{"UNMSTD  ", 18, 1}, {"UPACLN  ", 8, 1}, {"SPTACT  ", 4, 1}, {"SRFDI6  ", 4, 1}, {"SMODO6  ", 4, 1},
                {"SECRIT  ", 4, 1},  {"UFDUAL  ", 4, 1}, {"SMECHA  ", 4, 1}, {"SMESRE  ", 4, 8}, {"SSYLO1  ", 8, 13},
                {"SECHE5  ", 8, 1},  {"SJUSTE  ", 4, 1}};
    for (const auto& k : keys) {
        int32_t success = 0, status = 0;
        util_dim_yrepn(0, entity, k.key, k.code, k.count, "fuzz", &success, &status);
    }
    // Lines, masks, geometry counts and graphics.
    for (int j = 0; j <= 3; ++j) {
        int32_t line = 0, colour = 0, font = 0, plot = 0;
        double thickness = 0;
        read_extension_line(d, j, 30.0, 2.0, 1.0, &line, points, &thickness, &colour);
        read_ext_line_component(d, j, &line, &thickness, &colour, &font, &plot, points);
        dim_line_component component;
        read_chained_dim_line_component(d, j, 1, &component);
    }
    owner_terminator_code(d, &a);
    annot_link_role(d, &a);
    read_extension_line_style(d, &a, &x);
    annot_score_count(d, &a);
    annot_text_graphic_count(d, &a);
    annot_geometry_count(d, &a);
    double mask_u[2], mask_corners[8];
    annot_text_mask_box(d, mask_u, mask_corners);
    for (int k = 1; k <= 4; ++k) {
        int32_t found = 0, status = 0;
        cygamg(0, entity, 1, k, &found, points, &status);
    }
    for (int i = 1; i <= 6; ++i) {
        int32_t kind = 0, colour = 0, font = 0, plot = 0, status = 0;
        double thickness = 0;
        get_annot_graphic(0, entity, i, &kind, &thickness, &colour, &font, &plot, points, &status);
    }
    if (dimension2* dim = create_dimension2(-1)) {
        int32_t counts[4] = {};
        annot_line_info(d, &counts[0]);
        annot_extension_line_count(d, &counts[1]);
        annot_geometry_count(d, &counts[2]);
        annot_mask_count(d, &counts[3]);
        int32_t type = 0, sub = 0;
        get_annotation_type(d, &type, &sub);
        // Bounded: a damaged count asks at most a few components.
        auto cap = [](int32_t n) { return n < 0 ? 0 : n > 8 ? 8 : n; };
        dr_cat_dim_lines_v4(0, entity, cap(counts[0]), cap(counts[1]), 0, counts[3], dim, 0xFFFFFF, type);
        dr_cat_dim_graphics_v4(0, entity, cap(counts[2]), dim, 0xFFFFFF);
        free_dimension2(&dim);
    }
    for (int32_t j : {1, 2, 3, 40000}) {
        AnnotSymbol symbol;
        read_annot_symbol(d, j, &symbol);
    }
    int32_t shape_code = 0, shape_graphics = 0;
    float vertex = 0.0f;
    terminator_shape(d, &shape_code, &shape_graphics, &vertex);
    read_symbol_pass(entity);
    // The dimension text engine over every element (and one past the
    // last), the run placement, the boxes and frame outlines over them, the
    // attachment points of each line component and the text line widths.
    DimTextRuns text_runs;
    const int32_t elements = compose_dim_text_runs(d, &text_runs) == 0 ? text_runs.count : 0;
    for (int32_t k = 0; k <= elements + 1 && k <= 80; ++k) {
        AnnotTextInfo info;
        place_dim_text(d, k, &info);
        DimTextPlacedRun placed;
        place_dim_text_run(d, k, &placed);
    }
    double direction[2] = {}, corners[8] = {};
    get_dim_text_box_simple(d, direction, corners);
    for (int mode : {1, 4, 6})
        for (int selection : {0, 1, 3, 4}) {
            DimTextBox box;
            get_dim_text_box(d, mode, selection, &box);
        }
    FrameOutline outline;
    get_frame_outline(d, 6, 3, &outline);
    for (int component : {1, 2, 3, 101}) annot_attach_point(d, component, component & 1, &a, points);
    get_chain_text_offsets(d, &x, &y, &z);
    double spacing[3] = {};
    int32_t codes[3] = {}, extra[2] = {};
    annot_text_line_params(d, 9, spacing, codes, extra);
    annot_text_line_params(d, 15, spacing, codes, extra);
    annot_score_params(d, &x, &a);
    annot_frame_params(d, &x, &a);
    (void)v;
}

// The entity's sub-records 160 to 166 laid out as a context buffer: eight
// 8-byte entries (length in units at +4), then the data from byte 64.
void read_from_context(int32_t entity) {
    const int32_t d = entity_data_offset(entity);
    if (d < 0) return;
    std::vector<unsigned char> buffer(64, 0);
    for (int t = 160; t <= 166; ++t) {
        std::vector<unsigned char> data;
        int32_t status = 0;
        if (!get_entity_dra(d, t, 1, data, &status)) data.clear();
        data.resize((data.size() + 7) / 8 * 8, 0);
        const uint32_t units = static_cast<uint32_t>(data.size() / 8);
        unsigned char* entry = &buffer[static_cast<size_t>(t - 160) * 8 + 4];
        entry[0] = static_cast<unsigned char>(units >> 24);
        entry[1] = static_cast<unsigned char>(units >> 16);
        entry[2] = static_cast<unsigned char>(units >> 8);
        entry[3] = static_cast<unsigned char>(units);
        buffer.insert(buffer.end(), data.begin(), data.end());
    }
    set_dra_context(98, entity, static_cast<int32_t>(buffer.size() / 8), buffer.data(),
                    static_cast<int64_t>(buffer.size()));
    read_annotation(entity);
    clear_dra_context();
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
        // The debug levels at which the accessors log, and both unit rules.
        static const int levels[] = {0, 10, 20, 4};
        run_options.debug_level = levels[size % 4];
        run_options.pt_assoc = static_cast<int32_t>(size % 2);
        run_options.units = size % 4 < 2 ? 1.0 : 25.4;
        reset_frame_scan_cache();
        reset_annotation_symbols();
        const int32_t types[] = {98, -123};
        int32_t model = 1, entity = 0;
        for (int step = 0; step < 2000 && entity >= 0; ++step) {
            int32_t type = 0, lmat = 0, layer = 0, shown = 0, colour = 0;
            const int status = next_entity_type(&model, &entity, types, 2, &type, &lmat, &layer, &shown, &colour);
            if ((status != 0 && status != 14) || entity <= 0) break;
            read_annotation(entity);
            read_from_context(entity);
        }
        for (int kind = 0; kind <= 6; ++kind) {
            DescriptionTables tables;
            read_description(kind, "FUZZ", &tables);
        }
        run_options.debug_level = 0;
        run_options.pt_assoc = 0;
        run_options.units = 1.0;
    }
    close_cat_model(0);
    return 0;
}
