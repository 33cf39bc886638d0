// CATIA V4 assembly files read into one gco_block: the per-model read, the
// detail lookup, the structure build and the entry point get_catasm_gco.
//
// Sections: the per-model read; detail lookup; the structure build; one
// assembly file; get_catasm_gco.
#include "catia4/read/assembly_reader.h"

#include <sys/stat.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/signal_recovery.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_file.h"
#include "catia4/read/assembly_stream.h"
#include "catia4/read/read_context.h"
#include "gco/attribute_list.h"
#include "blockops/block_copy.h"
#include "blockops/detail_explosion.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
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
    if (result == 0 && get_cat_debug_level() > 0) list_gco_entities(local.gco_data, local.num_ents);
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
    // Only regular files are model files: a device or a pipe named by an
    // assembly could block the read.
    struct stat st {};
    if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        log_error("Error: %s is not a model file\n", name.c_str());
        return -1;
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

// ---- The structure build ----

namespace {

constexpr int kAssemblyDepthLimit = 64;   // assembly files read inside one another at most

// State of one get_catasm_gco read.
struct AssemblyRead {
    SearchPathList search{0, 0, nullptr};
    std::vector<std::string> open_files;                    // assembly files being read, outermost first
    std::unordered_map<std::string, int32_t> product_details;   // product name -> its detail
    // Component selection (run option component 1 to 3 with a name): the
    // occurrences are searched for the component, whose subtree alone is read.
    int selection = 0;
    std::string component;
    bool searching = true;   // the component has not been met yet
    bool inside = false;     // the component's subtree is being read
};

AssemblyRead* current_read = nullptr;

int debug_level() { return get_cat_debug_level(); }

// Initialises new slots as the reader wants them: unused, ids -1.
bool ensure_free_slots(gco_block* block, int32_t wanted) {
    if (block->max_ents - block->num_ents >= wanted) return true;
    return grow_gco_block(block, 1000 > wanted ? 1000 : wanted) == 0 && block->max_ents - block->num_ents >= wanted;
}

// The last part of a path, after its last '/' or '\'.
std::string last_part(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string without_extension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The paths to try for a file an occurrence names: as given (unless only
// the search path is used, or always for an assembly file), each search
// directory with the name's last part, and the last part alone.
std::vector<std::string> candidates(const std::string& name, bool assembly) {
    std::vector<std::string> out;
    const bool only_search = run_options.only_use_search_path != 0;
    if (assembly || !only_search) out.push_back(name);
    const std::string part = last_part(name);
    if (current_read) {
        for (int32_t i = 0; i < current_read->search.count; ++i) {
            std::string dir = current_read->search.items[i] ? current_read->search.items[i] : "";
            if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
            out.push_back(dir + part);
        }
    }
    if (!only_search && part != name) out.push_back(part);
    return out;
}

// Places a structure object in the next free slot; its id, or -1.
int32_t place_structure(gco_block* block, void* object, int type, char usage, int32_t he_id) {
    // Without a free slot the placing frees the object and reports it.
    if (!ensure_free_slots(block, 1)) log_error("Error in memory allocation for CATASM read - insufficient memory\n");
    return place_structure_slot(block, object, type, usage, he_id);
}

// Gives a detail that stands for a model file its file attributes: the
// modification time, the path (REFASSYNAME) and the file name without
// extension (MPARTNAME).
void add_model_attributes(gco_block* block, int32_t id, const std::string& model_path, const char* name) {
    const std::string mtime = file_mtime_text(model_path.c_str());
    if (!mtime.empty()) add_mtime_attribute(block->gco_data, id, mtime.c_str());
    if (add_text_attribute_k_u(block->gco_data, id, 21101, "REFASSYNAME", model_path.c_str(), ATTR_UNKNOWN) != 0)
        log_read("Error creating REFASSYNAME attribute for detail %s\n", name);
    const std::string part = without_extension(last_part(model_path));
    if (add_text_attribute_k_u(block->gco_data, id, 21001, "MPARTNAME", part.c_str(), ATTR_UNKNOWN) != 0)
        log_read("Error creating MPARTNAME attribute for detail %s\n", name);
    if (debug_level() > 0) log_debug("DEBUG: Added attribute %s\n", part.c_str());
}

// A detail of the members, tagged; its id or -1.
int32_t make_detail(gco_block* block, const std::vector<int32_t>& members, int32_t he_id, const char* tag) {
    detail* object = create_detail(2700, static_cast<int>(members.size()), members.empty() ? nullptr : members.data());
    const int32_t id = place_structure(block, object, GCO_DETAIL, KW_USAGE_MEMBER, he_id);
    if (id >= 0) set_tag_attribute(block->gco_data, id, tag);
    return id;
}

// Reads the model file an occurrence names. For a single part, the model's
// entities join the file's members; otherwise they become the members of a
// detail of the product (returned), or stay standalone without structure.
int32_t read_model_occurrence(const CatasmOccurrence& record, const char* code, int32_t first, gco_block* block,
                              std::vector<int32_t>* file_members, std::string* model_path) {
    const bool keep = run_options.offditto != 0;
    log_read(" Leaf node %s %s\n", record.product_name.c_str(), record.file_name.c_str());
    const bool located_only = run_options.struct_read && !run_options.add_refassyname;
    std::vector<int32_t> own_members;
    std::string found;
    if (!located_only) {
        for (const std::string& path : candidates(record.file_name, false)) {
            int32_t count = 0;
            const char* leaf_code = record.single_part ? code : (keep ? "" : nullptr);
            // A model's own workspaces are not searched for the component.
            const int selection = run_options.component;
            run_options.component = 0;
            std::vector<int32_t>* list = record.single_part ? file_members : &own_members;
            const int status = read_leaf_model(leaf_code, path.c_str(), &count, list, block);
            run_options.component = selection;
            if (debug_level() > 0) log_debug("Info: Iret : %d %s\n", status, path.c_str());
            if (status == 0) {
                found = path;
                break;
            }
        }
        if (found.empty()) {
            const std::string part = last_part(record.file_name);
            log_error("Error: Failed to locate catia model %s\n", part.c_str());
            screen_print("    Error Locating: %s\n", part.c_str());
            return -1;
        }
        if (debug_level() > 0) screen_print("    CATIA MODEL   : %s\n", found.c_str());
    } else {
        found = record.file_name;
    }
    if (record.single_part) {
        *model_path = found;
        return -1;
    }
    if (!keep) return -1;
    const int32_t id = make_detail(block, own_members, first + 1, record.product_name.c_str());
    if (id >= 0) add_model_attributes(block, id, found, record.product_name.c_str());
    return id;
}

// Reads the assembly file an occurrence names; the detail made for it or -1.
int32_t read_assembly_occurrence(const CatasmOccurrence& record, int index, gco_block* block) {
    if (debug_level() > 0) log_debug("DEBUG: Leaf node %s\n", record.product_name.c_str());
    bool any_found = false;
    for (const std::string& path : candidates(record.file_name, true)) {
        log_read("%d %s\n", index, path.c_str());
        const int status = read_catasm_file(record.code.c_str(), path.c_str(), record.product_name.c_str(), false, block);
        if (debug_level() > 0) log_debug("Info: detail : %d %s\n", status, path.c_str());
        if (status == -2 || status == -3 || status == -4) {
            if (status == -2) log_error("Error: Failed to locate DS_ExternalLocation in assembly file %s\n", path.c_str());
            if (status == -3) log_error("Error: Failed to match code in assembly file %s\n", path.c_str());
            screen_print("    Error Reading : %s\n", path.c_str());
            return -1;
        }
        if (status > 0) {
            screen_print("    CATIA ASM     : %s\n", path.c_str());
            return status;
        }
        if (status == 0) any_found = true;
        if (status == 0) break;
    }
    if (!any_found) {
        log_error("Error: Failed to locate assembly file %s\n", record.file_name.c_str());
        screen_print("    Error Locating: %s\n", record.file_name.c_str());
    }
    return -1;
}

// The ditto of an occurrence; its id or -1.
int32_t place_occurrence(const CatasmOccurrence& record, int32_t detail_id, bool top, int32_t first, gco_block* block) {
    const double* r = record.rows;
    log_read("%s %d %d %s from file %s\n", "Add ditto", block->num_ents, detail_id, record.instance_name.c_str(),
             record.file_name.c_str());
    if (debug_level() > 0) {
        for (int i = 0; i < 4; ++i) log_debug("%lf %lf %lf\n", r[3 * i], r[3 * i + 1], r[3 * i + 2]);
    }
    const double scale = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        log_error("Error: the placement of %s has no scale - occurrence skipped\n", record.instance_name.c_str());
        return -1;
    }
    double transform[12];
    for (int i = 0; i < 9; ++i) transform[i] = r[i] / scale;
    for (int i = 9; i < 12; ++i) transform[i] = r[i];
    ditto* object = create_ditto(2710, detail_id, scale, transform);
    const int32_t id = place_structure(block, object, GCO_DITTO, top ? KW_USAGE_STANDALONE : KW_USAGE_MEMBER, first + 1);
    if (id >= 0) set_tag_attribute(block->gco_data, id, record.instance_name.c_str());
    return id;
}

// Moves the entities added since first by the occurrence's placement, for an
// occurrence read without structure. False when the placement is not usable.
bool place_entities(const CatasmOccurrence& record, int32_t first, gco_block* block) {
    if (first >= block->num_ents) return true;
    const double* r = record.rows;
    const double scale = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (!(scale > 0.0) || !std::isfinite(scale)) return false;
    log_read("%s %d %d %s from file %s\n", "Explode detail", block->num_ents, -1, record.instance_name.c_str(),
             record.file_name.c_str());
    const gco_transform transform = transform_from_values(r);
    transform_entity_range(block->gco_data, block->num_ents, first, block->num_ents, &transform);
    return true;
}

int32_t build_catasm_structure(const char* code, const char* path, std::vector<CatasmOccurrence>& records,
                               const char* parent_name, gco_block* block) {
    AssemblyRead& read = *current_read;
    const bool keep = run_options.offditto != 0;
    const bool selecting = read.selection != 0;
    // The selected component's own file is not wrapped in a detail: what it
    // holds stands alone.
    const bool structured = code != nullptr && keep && !(selecting && read.component == parent_name);
    std::vector<int32_t> members;
    std::string model_path;
    int32_t first = block->num_ents;
    for (size_t i = 0; i < records.size(); ++i) {
        if (selecting && !read.searching && !read.inside) break;
        CatasmOccurrence& record = records[i];
        if (!ensure_free_slots(block, 500)) {
            log_error("Error in memory allocation for CATASM read - insufficient memory\n");
            break;
        }
        first = block->num_ents;
        const bool is_component = selecting && record.product_name == read.component;
        if (is_component && read.searching) {
            read.searching = false;
            read.inside = true;
        }
        const bool active = !selecting || read.inside;
        int32_t detail_id = -1;
        if (keep && !record.single_part) {
            const auto known = read.product_details.find(record.product_name);
            if (known != read.product_details.end()) detail_id = known->second;
        }
        if (detail_id < 0) {
            if (!record.has_code) {
                if (debug_level() > 0) log_debug("DEBUG: no code\n");
                if (active) {
                    detail_id = read_model_occurrence(record, structured ? code : nullptr, first, block, &members,
                                                      &model_path);
                }
            } else if (read.selection != 1 || read.searching || is_component) {
                detail_id = read_assembly_occurrence(record, static_cast<int>(i), block);
            }
        }
        const bool placed_by_ditto = keep && !is_component;
        if (!record.single_part && active) {
            if (detail_id < 0 && placed_by_ditto) {
                if (debug_level() > 0) log_debug("DEBUG: Detail not found\n");
                const std::string part = without_extension(last_part(record.file_name));
                log_read("Add empty detail %s %d %s\n", record.product_name.c_str(), block->num_ents, part.c_str());
                detail_id = make_detail(block, {}, first + 1, record.product_name.c_str());
            }
            if (placed_by_ditto && detail_id >= 0) {
                read.product_details.emplace(record.product_name, detail_id);
                const int32_t ditto_id = place_occurrence(record, detail_id, !structured, first, block);
                if (ditto_id >= 0) members.push_back(ditto_id);
            } else if (placed_by_ditto) {
                log_error("Error: Failed to create ditto %s\n", record.product_name.c_str());
            } else if (!place_entities(record, first, block)) {
                log_error("Error: Failed to place %s\n", record.product_name.c_str());
            }
        }
        if (is_component && !read.searching) read.inside = false;
    }
    if (!structured) return 0;
    const std::string own = without_extension(last_part(path ? path : ""));
    log_read("Add detail %s %d %s\n", parent_name, block->num_ents, own.c_str());
    log_read("   containing %d entities\n", static_cast<int>(members.size()));
    const int32_t id = make_detail(block, members, first + 1, parent_name);
    if (id < 0) return 0;
    if (debug_level() > 0) log_debug("DEBUG: Created detail %d\n", id);
    if (!model_path.empty()) add_model_attributes(block, id, model_path, parent_name);
    return id;
}

}  // namespace

// ---- One assembly file ----

int read_catasm_file(const char* code, const char* path, const char* parent_name, bool top_file, gco_block* block) {
    if (!path || !block || !current_read) return -1;
    CatasmFile file;
    file.path = path;
    if (load_file_bytes(path, top_file, &file.bytes) != 0) return -1;
    // The same file inside itself would be read without end.
    char* resolved = realpath(path, nullptr);
    const std::string identity = resolved ? resolved : path;
    std::free(resolved);
    for (const std::string& open : current_read->open_files) {
        if (open == identity) {
            log_error("Error: assembly file %s references itself - not read again\n", path);
            return -4;
        }
    }
    if (static_cast<int>(current_read->open_files.size()) >= kAssemblyDepthLimit) {
        log_error("Error: assembly file %s lies deeper than %d assembly levels - not read\n", path, kAssemblyDepthLimit);
        return -4;
    }
    if (top_file && current_read->search.count == 0) build_search_path("KW_CATIA_SEARCH_PATH", &current_read->search);
    if (read_catasm_header(&file, debug_level()) != 0) return -1;
    // The code an occurrence names must begin with the file's own code.
    if (code && (std::strlen(code) < file.code.size() || std::memcmp(code, file.code.data(), file.code.size()) != 0))
        return -3;
    std::vector<CatasmOccurrence> records;
    const int status = scan_catasm_entities(file, &records, debug_level());
    file.bytes.clear();
    file.bytes.shrink_to_fit();
    file.keys.clear();
    if (status == -10) return -2;
    if (status != 0) return -1;
    current_read->open_files.push_back(identity);
    const int32_t id = build_catasm_structure(code, path, records, parent_name ? parent_name : "", block);
    current_read->open_files.pop_back();
    return id;
}

// ---- get_catasm_gco ----

int get_catasm_gco(const char* path, gco_block* block) {
    if (!block) return 0;
    const int keep = run_options.offditto;
    AssemblyRead state;
    const int selection = run_options.component;
    if (selection >= 1 && selection <= 3 && run_options.component_name) {
        // One component (or its components) alone, without structure; a
        // sub-assembly with its structure, located only.
        state.selection = selection;
        state.component = run_options.component_name;
        run_options.offditto = selection == 3 ? 1 : 0;
        run_options.struct_read = selection == 3 ? 1 : 0;
    }
    if (!ensure_free_slots(block, 1000)) {
        log_error("Error in memory allocation for CATASM read - insufficient memory\n");
        return 0;
    }
    AssemblyRead* outer = current_read;
    current_read = &state;
    if (!keep) run_options.offditto = 1;
    const int status = read_catasm_file(nullptr, path, "", true, block);
    current_read = outer;
    clear_search_path(&state.search);
    if (status < 0) {
        // The top file itself gave nothing: a failed read, not an empty success.
        screen_error("  Error: the assembly file %s is not read\n", path ? path : "");
        read_status = 1;
        if (!keep) run_options.offditto = 0;
        return -1;
    }
    if (keep) return 0;
    run_options.offditto = 0;
    if (explode_details(block) != 0) log_error("Error in Exploding structure\n");
    return 0;
}
