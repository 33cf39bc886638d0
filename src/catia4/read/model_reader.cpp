// Model reading driver (see model_reader.h).
//
// Sections: slot growth; the layer filter; the comment page; get_cat_gco.
#include "catia4/read/model_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/annotations/annotation_symbols.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/elements/segment_merge.h"
#include "catia4/model/block_store.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/project_attributes.h"
#include "catia4/read/workspace_dittos.h"
#include "repair/partial_degeneracy.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/drawings_views.h"
#include "gco/well_known_attributes.h"

namespace {

constexpr int kCommentKey = 11002;        // "CATIA Comment"
constexpr int kViewMaskKey = 1;           // "VIEW ENT VIS BITMASK" of a view
// A comment line is a 9-byte label, one byte that is skipped and 70 bytes of text, together 80.
constexpr int kCommentLine = 80;          // bytes of one comment line
constexpr int32_t kDesignHeId = 10;       // he_id of the design in slot 0

// The slot count for an entity count and the model's entity-number limit.
int64_t slot_count(int32_t count, int32_t limit) {
    // Factor 3 serves models with an entity-number limit of 6000000 or less. With count 1000 that
    // gives 3100 slots; with a limit of 12000000 the factor is 5 and the result 5100.
    int64_t factor = 3;
    const char* env = std::getenv("QOM_KW_COUNT");
    // When QOM_KW_COUNT is set, the limit is not looked at: a value that is not wholly a positive
    // number leaves the factor at 3, even for a very large model.
    if (env) {
        char* end = nullptr;
        const long k = std::strtol(env, &end, 10);
        // A factor too large for any allocation falls to the smaller tries.
        if (end != env && *end == '\0' && k > 0) factor = k < INT32_MAX ? k : INT32_MAX;
    } else if (limit > 15000000) {
        factor = 8;
    } else if (limit > 10000000) {
        factor = 5;
    } else if (limit > 6000000) {
        factor = 4;
    }
    // The product is formed in 64 bits. Even with the factor and the count both at INT32_MAX it
    // fits, so the caller can compare it with its own upper bound instead of getting a wrapped
    // value.
    return factor * count + 100;
}

}  // namespace

// ---- Slot growth ----

void realloc_gco_data(gco_block* block, int32_t n, const DrawingList& drawings) {
    // The table grows to exactly n slots and never shrinks here; any headroom is the caller's
    // choice. Growing replaces block->gco_data, so a gco_data pointer or reference taken before
    // the call must be fetched again afterwards.
    if (block->max_ents >= n) return;
    const int32_t old = block->max_ents;
    auto* slots = static_cast<gco_data*>(gco_realloc(block->gco_data, static_cast<size_t>(n) * sizeof(gco_data)));
    // On failure the block keeps its old table and max_ents. The function returns nothing, so a
    // caller can tell from max_ents whether the slots it needs are there.
    if (!slots) {
        log_error("Error: realloc gco_data failed for %d to %d\n", old, n);
        return;
    }
    // Only the new tail is initialised; slots 0 to old - 1 keep their entities.
    for (int32_t i = old; i < n; ++i) set_unused_slot(slots[i]);
    block->gco_data = slots;
    block->max_ents = n;
    if (get_cat_debug_level() >= 4) log_debug("Debug: realloc gco_data nalloc %d\n", n);
    // The views of the drawings carry one visibility bit per GCO id.
    const size_t bytes = static_cast<size_t>((static_cast<int64_t>(n) + 8) / 8);
    // A mask left at its old length would be too short for the new ids, so the masks are grown
    // together with the table. List entries that are out of range or do not lead to a drawing with
    // data are passed over.
    for (int32_t drawing : drawings.ids) {
        if (drawing < 0 || drawing >= block->num_ents || !block->gco_data[drawing].header ||
            block->gco_data[drawing].header->entity_type != GCO_DRAWING || !block->gco_data[drawing].entity) {
            continue;
        }
        const auto* d = static_cast<const gco_drawing*>(block->gco_data[drawing].entity);
        for (int32_t v = 0; v < d->view_count && d->view_ids; ++v) {
            int32_t view = -1;
            // view_ids holds he_id values, not slot numbers, so the slot is found by a scan over
            // the used slots; the first match wins. A view with no slot yet leaves view at -1 and
            // is skipped.
            for (int32_t id = 0; id < block->num_ents && view < 0; ++id) {
                if (block->gco_data[id].he_id == d->view_ids[v]) view = id;
            }
            if (view < 0 || !block->gco_data[view].attributes) continue;
            // The view's own visibility decides how new ids start: hidden for a view marked 'n',
            // shown for the others, including a view without a header.
            const bool hidden = block->gco_data[view].header && block->gco_data[view].header->visible == 'n';
            gco_attribute_list* list = block->gco_data[view].attributes;
            for (int16_t r = 0; r < list->num_attributes; ++r) {
                gco_attribute& row = list->attributes[r];
                // The row holds a pair: values[0] is the number of ids the mask covers, values[1]
                // the mask itself. A row without both cannot be grown.
                if (row.key != kViewMaskKey || row.num_values < 2 || !row.values) continue;
                const int32_t bits = row.values[0].i;
                // The mask goes through std::realloc, not gco_realloc, so whoever creates it must
                // allocate it with the malloc family. If this fails, the old mask and its old
                // count both stay and still agree.
                auto* mask = static_cast<unsigned char*>(std::realloc(row.values[1].mask, bytes));
                if (!mask) {
                    log_error("Error: realloc view %d vis bit mask failed for %d to %d\n", view, bits, n);
                    continue;
                }
                // Whole bytes are filled, from the end of the old mask. Going from 100 ids to 200,
                // the size goes from (100 + 8) / 8 = 13 bytes to 26, so bytes 13 to 25 are set and
                // bytes 0 to 12 keep the visibility already recorded.
                for (size_t b = static_cast<size_t>((static_cast<int64_t>(bits) + 8) / 8); b < bytes; ++b) {
                    mask[b] = hidden ? 0x00 : 0xFF;
                }
                row.values[1].mask = mask;
                row.values[0].i = n;
            }
        }
    }
}

// ---- The layer filter ----

void dr_cat_filter(int32_t model, int32_t count, int32_t* ier) {
    *ier = 0;
    // A negative state means no layer filter was asked for, and laymask stays as it is.
    if (layer_filter_state < 0) return;
    const char* filter = get_layer_filter_name();
    std::vector<int32_t> flags(KW_LAYER_COUNT, 0);
    std::string name;
    // Only the first 20 characters are compared, and only in all upper or all lower case; any
    // other spelling is looked up as the identifier of a filter entity.
    if (std::strncmp(filter, "CURRENT_LAYER_FILTER", 20) == 0 || std::strncmp(filter, "current_layer_filter", 20) == 0) {
        int32_t entity = 0, filter_class = 0, status = 0;
        circfi(&model, &entity, &filter_class, flags.data(), &status);
        name = "CURRENT WORK SPACE";
    } else {
        // Filter entities are found by their identifier in the workspace.
        int32_t previous = 0, any = 0;
        // The entity count bounds the walk, so it ends even if the end flag never comes.
        for (int32_t step = 0; step < count; ++step) {
            int32_t next = 0, end = 0, status = 0;
            gisetl(&model, &any, nullptr, nullptr, &previous, &next, &end, &status);
            if (status != 0) {
                *ier = status;
                return;
            }
            if (end == 1 || next <= 0) break;
            previous = next;
            char ident[KW_IDENT_TEXT_SIZE];
            int32_t length = 0;
            get_entity_ident(0, &next, &length, ident, &status);
            // The length test is needed because strncmp over 0 characters reports equality, so an
            // entity without an identifier would otherwise match every filter name.
            if (length > 0 && std::strncmp(filter, ident, static_cast<size_t>(length)) == 0) {
                int32_t read = 0;
                read_layer_filter_bits(0, &next, flags.data(), KW_LAYER_COUNT, &read);
                name = ident;
                break;
            }
        }
        // A filter name that is not found is no error: ier stays 0, laymask is unchanged and the
        // model is read without this filter.
        if (name.empty()) return;
    }
    log_info("Layer filter %s applied\n", name.c_str());
    log_info(layer_filter_state != 0 ? "On layers\n" : "Off layers\n");
    int listed = 0;
    for (int32_t layer = 0; layer < KW_LAYER_COUNT; ++layer) {
        if (!flags[static_cast<size_t>(layer)]) continue;
        // Only layers named by the filter are written, with 0 for off or the non-zero state for
        // on. All other layers keep the mask value they had before.
        laymask[layer] = layer_filter_state;
        log_continue("%d ", layer);
        if (++listed % 11 == 0) log_continue(" \n");
    }
    // Closes a row that is not full. For 25 layers the loop breaks after 11 and 22, and this ends
    // the last row of 3; with 0 or 22 layers there is nothing to close.
    if (listed % 11 != 0) log_continue(" \n");
}

// ---- The comment page ----

std::string read_comment_page() {
    const int32_t misc = index_record_word(static_cast<int64_t>(get_model_ira(0)) + 1);
    // A negative word skips the pointer lookup and gives -1, which the test below treats like a
    // missing page: the comment is then empty.
    const int32_t d = misc < 0 ? -1 : get_index_data_pointer(misc * 4);
    std::vector<unsigned char> data;
    int32_t status = 0;
    if (d <= 0 || !get_entity_dra(d, 48, 1, data, &status)) return std::string();
    // The division drops an incomplete last line, so the 80-byte copies below stay inside the
    // data.
    const size_t lines = data.size() / kCommentLine;
    const std::string stars(80, '*');
    const bool show = run_options.show_info != 0;
    if (show) {
        log_info("%s\n", stars.c_str());
        log_info("Info: Catia Comment Page\n");
        log_info("%s\n", stars.c_str());
    }
    std::string comment;
    for (size_t i = 0; i < lines; ++i) {
        char label[10] = {};
        char text[71] = {};
        // Both buffers are one byte longer than what is copied and start zeroed, which terminates
        // the strings.
        std::memcpy(label, data.data() + i * kCommentLine, 9);
        std::memcpy(text, data.data() + i * kCommentLine + 10, 70);
        // Models flagged as MVS hold this text in EBCDIC, so it is translated before it is logged
        // or added to the comment.
        if (get_mvs_flag() == 1) {
            translate_ebcdic_ascii(label, 9, 0);
            translate_ebcdic_ascii(text, 70, 0);
        }
        if (show) log_info("%s %s\n", label, text);
        // The text is collected whether or not it is shown, since the design gets it as an
        // attribute. The labels are only logged.
        comment += text;
        comment += '\n';
    }
    if (show) {
        log_info("%s\n", stars.c_str());
        log_info("%s\n", stars.c_str());
    }
    return comment;
}

// ---- get_cat_gco ----

namespace {

void print_tolerances() {
    // This only reports. For a model dimension of 10000 the recommended values are 0.1 for curves
    // and 0.001 for points; a difference above 1e-5 is marked but the value is still used.
    const double dimension = run_options.catia_model_dimension;
    const double curve = run_options.catia_curve_tol;
    const double point = run_options.catia_point_tol;
    log_info("Model dimension           %-18g\n", dimension);
    log_info("Identical Curve Tolerance %-18g %s\n", curve,
             std::fabs(curve - dimension / 100000.0) > 1e-5 ? "(Non recommended)" : "");
    log_info("Identical Point Tolerance %-18g %s\n", point,
             std::fabs(point - dimension / 10000000.0) > 1e-5 ? "(Non recommended)" : "");
    log_info("\n");
}

void settle_read_settings() {
    // GETCATDEBUG above 20000 is announced and taken as the level less 20000.
    if (run_options.debug_level == 0 && model_environment().catdebug > 20000) {
        const int level = model_environment().catdebug;
        screen_print("Debug: get catia debug level %d\n", level);
        log_debug("Debug: get catia debug level %d\n", level);
        set_model_debug_level(level - 20000);
    }
    clear_face_layer_table();
    const double unit = run_options.units;
    // A negative tolerance stands for one that was not given. It is replaced in run_options
    // itself, so later steps see the settled value.
    if (run_options.cont_tol < 0.0) run_options.cont_tol = continuity_tolerance(run_options.cont_tol, unit);
    // The default is divided by the model unit: 0.001 for a unit of 1, 0.0001 for a unit of 10.
    if (run_options.pdegen && run_options.pdegen_tol < 0.0) run_options.pdegen_tol = 0.001 / unit;
}

// Why a model whose file was cut shorter while it was read is not read.
constexpr const char* kCutShortReason = "its file was cut shorter while it was read";

// A model that cannot be read at all says why, on the console and in the
// progress file, naming the file; the result of the read is then -1.
int not_read(const char* reason) {
    // The read error flag is not raised here; a caller that needs it raises it before returning
    // this result.
    const char* path = get_current_model_file_name();
    screen_error("  Error: the model %s is not read - %s\n", path, reason);
    log_error_progress_only("Error: the model %s is not read - %s\n", path, reason);
    return -1;
}

void close_read_files() {
    close_feature_audit_file();
    close_surface_check_file();
}

// Slot 0: the design with its attributes.
void build_design(gco_block* block, const std::string& comment) {
    std::string path = get_current_model_file_name();
    // split_path takes a writable buffer, so it gets a copy and path stays whole for
    // add_file_attributes. The name may point into this copy, which therefore has to live until
    // the last use of name.
    std::vector<char> copy(path.begin(), path.end());
    copy.push_back('\0');
    char* directory = nullptr;
    char* base = nullptr;
    char* extension = nullptr;
    split_path(copy.data(), &directory, &base, &extension);
    const char* name = base ? base : "";
    gco_data* slot = &block->gco_data[0];
    slot->header = create_entity_header(600, GCO_DESIGN, 0, 'm', 'n', 'n', 'n');
    slot->entity = create_design(900, name, 6, 0, 0, run_options.units);
    read_cat_attributes(1, 0, GCO_DESIGN, slot);
    if (!comment.empty()) attach_text_attribute(block->gco_data, 0, kCommentKey, "CATIA Comment", comment.c_str());
    set_tag_attribute(block->gco_data, 0, name);
    add_file_attributes(path.c_str(), block->gco_data, 0);
    // From here slot 0 counts as used, so entities read later follow the design.
    block->num_ents = 1;
    slot->he_id = kDesignHeId;
}

}  // namespace

int get_cat_gco(gco_block* block) {
    int32_t model = run_options.model;
    if (open_feature_audit_file() == 0 && get_feature_audit_stream()) std::fseek(get_feature_audit_stream(), 0, SEEK_END);
    reset_ditto_state();
    // Each read measures its annotation symbols afresh (the default symbol
    // length), so that a batch of runs reads as single runs.
    reset_annotation_symbols();
    print_tolerances();
    // The comment is read before any slot exists and held until build_design can attach it to slot
    // 0.
    const std::string comment = read_comment_page();
    settle_read_settings();
    int32_t highest = 0;
    const int32_t count = count_ents_catia(&model, &highest);
    release_model_file_pages();   // the count walked the whole model
    // Tested before the count is judged, because a shortened file can also give a count of 0 and
    // would then be reported as holding no entity.
    if (model_file_cut_short(true)) {
        raise_read_error();
        return not_read(kCutShortReason);
    }
    if (get_cat_debug_level() >= 5) log_debug("Debug: count_ents_catia() final count = %d\n", count);
    if (count <= 0) return not_read("it holds no entity to read");
    int32_t ier = 0;
    dr_cat_filter(model, count, &ier);
    if (ier != 0) return not_read("its layer filter cannot be read");
    if (get_cat_debug_level() >= 4) log_debug("Debug: in get_cat_gco after dr_cat_filter()\n");
    int32_t limit = 0;
    get_data_length(&limit);
    // The limit sizes the id map and selects the slot factor, so a negative one is taken as 0.
    if (limit < 0) limit = 0;
    // The id map of positions 0 to limit, entry 0 -limit (read_id_map.h).
    std::unique_ptr<CompactIdMap> gco_ids;
    try {
        gco_ids = std::make_unique<CompactIdMap>(limit);
    } catch (const std::bad_alloc&) {
        screen_print("Memory allocation error for ids array size %d\n", limit);
        log_error("Memory allocation error for ids array size %d\n", limit);
        close_read_files();
        return 0;
    }
    if (get_cat_debug_level() >= 20) log_debug("Malloc: gco_ids %d\n", static_cast<int>((limit + 1) * sizeof(int32_t)));
    // Slots: the full count first, then smaller ones.
    const int64_t wanted = slot_count(count, limit);
    // For a count of 1000 and a small limit the tries are 3100, 1000, 250 and 62 slots. A small
    // table is still usable, as realloc_gco_data can enlarge it.
    const int64_t tries[4] = {wanted, count, count / 4, count / 16};
    gco_data* slots = nullptr;
    int64_t allocated = 0;
    for (int64_t n : tries) {
        // A count below 16 makes the last try 0, which is skipped. The upper bound keeps the slot
        // number well inside the 32 bits of max_ents.
        if (n <= 0 || n > INT32_MAX / 2) continue;
        slots = static_cast<gco_data*>(gco_malloc(static_cast<size_t>(n) * sizeof(gco_data)));
        if (slots) {
            allocated = n;
            break;
        }
    }
    if (!slots) {
        log_error("Error: in memory allocation for gco read - insufficient memory\n");
        return not_read("there is no memory for its entities");
    }
    if (get_cat_debug_level() >= 20) {
        log_debug("Malloc: gco_block->gco_data %d\n", static_cast<int>(allocated * static_cast<int64_t>(sizeof(gco_data))));
    }
    for (int64_t i = 0; i < allocated; ++i) set_unused_slot(slots[i]);
    block->gco_data = slots;
    block->max_ents = static_cast<int32_t>(allocated);
    // build_design writes to slot 0 and then sets the number to 1, so the table must be in the
    // block before it is called.
    block->num_ents = 0;
    build_design(block, comment);
    // The result is not tested: a failed pass has already raised the read error flag, and the
    // entities read so far stay in the block. The id map is lent for this call and freed when this
    // function returns.
    read_cat_gco(model, gco_ids.get(), block, count);
    if (run_options.pdegen) {
        int32_t found = 0;
        fix_partial_degeneracy(block, &found);
        if (found > 0) log_error("Found checking for partial degeneracies ... continuing\n");
    }
    if (get_cat_debug_level() >= 3) {
        log_debug("Debug: in get_cat_gco after read_cat_gco()\n");
        log_debug("Debug: in get_cat_gco gco_block->num_ents %d\n", block->num_ents);
        log_debug("Debug: ***** DEBUG PRINT ***** \n");
        for (int32_t i = 0; i < block->num_ents; ++i) print_gco_data(&block->gco_data[i]);
    }
    trim_gco_block(block);
    close_read_files();
    // What follows the read (the processing and the export) works on the
    // block alone until it asks the model again.
    release_model_file_pages();
    // The second test covers the entity read itself: entities made after the file shrank cannot be
    // relied on, so the whole read counts as failed. The block has been filled by then, so a
    // result of -1 does not mean that it is empty.
    if (model_file_cut_short(true)) {
        raise_read_error();
        return not_read(kCutShortReason);
    }
    return 0;
}
