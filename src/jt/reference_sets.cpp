// Reference sets (see the header).
#include "jt/reference_sets.h"

#include <fstream>
#include <iterator>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Lines this long or longer are reported; they are still compared whole.
constexpr size_t REF_SET_LONG_LINE = 512;

// The node's name, or empty with false when it has none.
bool node_name(JtkHierarchy* node, std::string* name) {
    name->clear();
    if (!node) return false;
    JtkString text;
    if (node->getName(text) != 1 || text.isEmpty()) return false;
    *name = text.c_str();
    return true;
}

std::string set_name(JtkReferenceSet* set) {
    JtkString text;
    if (!set || set->getName(text) != 1) return std::string();
    return text.c_str();
}

const char* or_null(const std::string& text, bool present) { return present ? text.c_str() : "NULL"; }

}  // namespace

std::vector<std::string> parse_ref_set_list(const char* data, size_t size) {
    std::vector<std::string> names;
    std::string line;
    size_t raw_length = 0;
    auto finish = [&]() {
        if (raw_length >= REF_SET_LONG_LINE) log_info("Refset List file line too long !\n");
        if (!line.empty()) names.push_back(line);
        line.clear();
        raw_length = 0;
    };
    for (size_t i = 0; data && i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '\n') {
            finish();
            continue;
        }
        ++raw_length;
        if (c >= 32) line += static_cast<char>(c);
    }
    if (raw_length > 0 || !line.empty()) finish();
    return names;
}

RefSetStore* RefSetStore::instance(JtkHierarchy* root) {
    static RefSetStore* store = nullptr;
    static unsigned long made_in = 0;
    // The store's sets and manager belong to the toolkit: once the toolkit
    // has released its objects the store names freed ones and is dropped.
    if (store && made_in != JtkEntityFactory::generation()) {
        delete store;
        store = nullptr;
    }
    if (!store && root) {
        store = new RefSetStore(JtkEntityFactory::getReferenceSetManager(), root);
        made_in = JtkEntityFactory::generation();
    }
    return store;
}

RefSetStore::RefSetStore(JtkReferenceSetManager* manager, JtkHierarchy* root) : manager_(manager), root_(root) {}

JtkReferenceSet* RefSetStore::lookupRefSet(const char* full_name) {
    if (!full_name) return nullptr;
    for (size_t i = 0; i < full_names_.size(); ++i) {
        if (full_names_[i] != full_name) continue;
        log_info("lookupRefSet %s already exists %p - re-use\n", full_name, static_cast<void*>(sets_[i]));
        return sets_[i];
    }
    return nullptr;
}

int RefSetStore::storeRefSet(const char* full_name, JtkReferenceSet* set) {
    if (!full_name || !set) return 0;
    for (const std::string& stored : full_names_)
        if (stored == full_name) return 0;
    full_names_.push_back(full_name);
    sets_.push_back(set);
    return 1;
}

JtkReferenceSet* RefSetStore::createRefSet(const char* set_name_text, JtkHierarchy* node, int row) {
    (void)row;
    if (!set_name_text || !node) return nullptr;
    std::string node_text;
    node_name(node, &node_text);
    const std::string full_name = std::string(set_name_text) + "-" + node_text;
    JtkReferenceSet* set = lookupRefSet(full_name.c_str());
    if (!set && manager_) {
        set = manager_->createReferenceSet(JtkString(set_name_text), node);
        if (set) {
            log_debug("RefSet-store refset node full name %s [%p]\n", set_name_text, static_cast<void*>(set));
            storeRefSet(full_name.c_str(), set);
        }
    }
    log_debug("CreateRefset full-name %s [%p]\n", full_name.c_str(), static_cast<void*>(set));
    return set;
}

void RefSetStore::showRefSet(const char* name) {
    if (!manager_ || !name) return;
    for (size_t i = 0; i < full_names_.size(); ++i) {
        if (full_names_[i] == name) {
            sets_[i]->show(1);
            return;
        }
    }
    // The driver asks by the bare set name: every node's set of that name is shown.
    const std::string prefix = std::string(name) + "-";
    for (size_t i = 0; i < full_names_.size(); ++i)
        if (full_names_[i].compare(0, prefix.size(), prefix) == 0) sets_[i]->show(1);
}

const std::vector<std::string>& RefSetStore::listNames() {
    if (list_loaded_) return list_names_;
    list_loaded_ = true;
    const char* path = run_options.ref_set_list;
    if (!path || !file_exists(path)) return list_names_;
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    list_names_ = parse_ref_set_list(data.data(), data.size());
    return list_names_;
}

void add_part_to_ref_set(RefSetStore* store, JtkReferenceSet* set, JtkHierarchy* part) {
    (void)store;
    std::string part_text;
    const bool has_part_name = node_name(part, &part_text);
    if (!set) {
        if (part)
            log_info("RefSet RefSet Ptr NULL (Part %s)\n", or_null(part_text, has_part_name));
        else
            log_info("RefSet RefSet Ptr NULL (NULL Part)\n");
        return;
    }
    if (!part) {
        log_info("RefSet Part Ptr NULL\n");
        return;
    }
    std::string set_text = set_name(set);
    const bool has_set_name = !set_text.empty();
    const int before = set->numMembers();
    const int added = set->addNode(part);
    const int after = set->numMembers();
    if (after == before)
        log_debug("RefSet Name %s - add-part name %s *** FAILED ! (count %d) ***\n", or_null(set_text, has_set_name),
                  or_null(part_text, has_part_name), after);
    else if (added == 1)
        log_debug("RefSet Name %s - add-part name %s SUCCESSFUL  (count %d)\n", or_null(set_text, has_set_name),
                  or_null(part_text, has_part_name), after);
    else
        log_debug("RefSet Name %s - add-part name %s count %d -> %d\n", or_null(set_text, has_set_name),
                  or_null(part_text, has_part_name), before, after);
}

int apply_ref_set_list_file(RefSetStore* store, JtkHierarchy* assembly, JtkHierarchy* leaf) {
    std::string leaf_text, assembly_text;
    const bool has_leaf = node_name(leaf, &leaf_text);
    const bool has_assembly = node_name(assembly, &assembly_text);
    if (run_options.ref_set_hidden) {
        if (has_leaf || has_assembly)
            log_debug("RefSet Node Found %s %s - hide All invisible nodes\n", or_null(assembly_text, has_assembly),
                      or_null(leaf_text, has_leaf));
        else
            log_debug("RefSet Node Found (UNKNOWN NAMES) - hide All invisible nodes\n");
        return 1;
    }
    if (!store) return 0;
    const std::vector<std::string>& names = store->listNames();
    if (!has_leaf && !has_assembly) return 0;
    for (const std::string& line : names) {
        if ((has_leaf && line == leaf_text) || (has_assembly && line == assembly_text)) {
            log_debug("RefSet Node Found %s %s - hide IF invisible\n", or_null(assembly_text, has_assembly),
                      or_null(leaf_text, has_leaf));
            return 1;
        }
    }
    return 0;
}
