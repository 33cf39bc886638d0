// CATIA V4 assembly files read into one gco_block: the per-model read, the
// detail lookup, the structure build and the entry point get_catasm_gco.
//
// Sections: the per-model read; detail lookup; the structure build; one
// assembly file; get_catasm_gco.
#include "catia4/read/assembly_reader.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/signal_recovery.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_file.h"
#include "catia4/read/read_context.h"
#include "gco/attribute_list.h"
#include "gco/blockops/block_copy.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "postread/entity_listing.h"

// ---- The per-model read ----

namespace {

int64_t leaf_opens = 0;

// The file's modification time in seconds since 1970 as decimal text; empty
// when the file cannot be examined.
std::string file_mtime_text(const char* path) {
    struct stat st {};
    if (!path || stat(path, &st) != 0) return std::string();
    return std::to_string(static_cast<long long>(st.st_mtime));
}

// Tells of a fault that ended a model read, on the console and in the log.
void report_leaf_fault(int signal_number) {
    screen_print(" *******************************************\n");
    log_error(" ******************************************* \n");
    std::printf("*** unknown signal error\n");
    log_error("*** unknown signal error\n");
    screen_print("***  Signal %d Error Occured - EXITING\n", signal_number);
    log_error("***  Signal %d Error Occured - EXITING\n", signal_number);
    std::printf(" ******************************************* \n\n");
    log_error(" ******************************************* \n\n");
}

// The model's entities, read into a local block, appended to block. The
// status of the read or of the copy.
int read_and_copy_model(const char* code, const char* path, int32_t* member_count, std::vector<int32_t>* members,
                        gco_block* block) {
    char title[81] = "";
    const int verbose = get_cat_debug_level() > 0 ? 1 : 0;
    const int opened = open_cat_model(title, path, 0, verbose);
    if (opened != 0) {
        if (get_cat_debug_level() > 0) log_warn("Warning unable to open catia file\n%s\n", path);
        return opened;
    }
    ++leaf_opens;
    print_catia_title(title);
    gco_block local{nullptr, 0, 0, 1};
    int result = 0;
    if (!run_options.add_refassyname) result = get_cat_gco(&local);
    close_cat_model(0);
    if (run_options.struct_read) {
        free_gco_block(&local);
        return result;
    }
    if (result == 0 && get_cat_debug_level() > 0) list_gco_entities(local.gco_data, &local.num_ents);
    if (result == 0 && local.num_ents > 0) {
        const std::string mtime = file_mtime_text(path);
        const int32_t first = block->num_ents;
        result = copy_gco_block(&local, block);
        free_gco_block(&local);
        if (member_count) *member_count = 0;
        if (members) members->clear();
        if (result == 0 && code && run_options.offditto) {
            for (int32_t id = first; id < block->num_ents; ++id) {
                gco_data& slot = block->gco_data[id];
                if (slot.he_id < 0 || !slot.header) continue;
                if (slot.header->entity_type == GCO_DETAIL && !mtime.empty()) {
                    add_mtime_attribute(block->gco_data, id, mtime.c_str());
                    if (get_cat_debug_level() > 0) log_debug("DEBUG: set mtime %s for %s:%s\n", mtime.c_str(), code, path);
                }
                if (slot.header->usage == KW_USAGE_STANDALONE) {
                    if (members) members->push_back(id);
                    slot.header->usage = KW_USAGE_MEMBER;
                }
            }
            if (member_count && members) *member_count = static_cast<int32_t>(members->size());
        }
    } else {
        free_gco_block(&local);
    }
    return result;
}

}  // namespace

int64_t leaf_model_open_count() { return leaf_opens; }

int read_leaf_model(const char* code, const char* path, int32_t* member_count, std::vector<int32_t>* members,
                    gco_block* block) {
    if (!path || !block) return -1;
    const bool debug = get_cat_debug_level() > 0;
    if (debug) screen_print("%s\n", path);
    // Names written on the host keep a code-page blank after the last '\'.
    std::string name = path;
    if (!file_exists(name.c_str())) {
        const size_t slash = name.find_last_of('\\');
        for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < name.size(); ++i) {
            if (name[i] == ' ') name[i] = static_cast<char>(0xB1);
        }
        if (debug) screen_print("%s\n", name.c_str());
    }
    volatile int result = 0;
    if (push_recovery_point() != 0) return read_and_copy_model(code, name.c_str(), member_count, members, block);
    if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
        // The handler has removed the point already. The model state of the
        // interrupted read is dropped so that the next model opens afresh.
        close_cat_model(0);
        report_leaf_fault(last_recovery_signal());
        return KW_LEAF_FAULT;
    }
    result = read_and_copy_model(code, name.c_str(), member_count, members, block);
    pop_recovery_point();
    return result;
}

// ---- Detail lookup ----

int find_detail_by_name(const gco_block* block, const char* name) {
    if (!block || !block->gco_data || !name) return -1;
    std::string tag(std::strlen(name) + 2, '\0');
    for (int32_t id = 0; id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || !slot.header || slot.header->entity_type != GCO_DETAIL) continue;
        if (get_tag_attribute(block->gco_data, id, &tag[0], tag.size()) != 0) continue;
        if (std::strcmp(tag.c_str(), name) == 0) return id;
    }
    return -1;
}
