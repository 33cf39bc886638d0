// Node reference paths and the colour-override pass (see reference_paths.h).
//
// Sections: reference paths; node and PMI searches; the colour-override walk.
#include "jt/reference_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/export_driver.h"
#include "gco/well_known_attributes.h"
#include "jt/materials.h"
#include "jt/plmxml/plmxml_writer.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Parent chains longer than this are taken as broken (no JT tree is nearly
// this deep; the product structure writer stops far sooner).
constexpr int kDeepestChain = 100000;

// Levels of the override walk; deeper nodes are not visited.
constexpr int kDeepestWalk = 10000;

const char* kPathPrefix = "$$NGID<chain>=\"JT_PROP_NAME\"\\0";
const char* kPathEnd = "\\0";

// ".asm" or ".part" for the node, or for an instance for the node it stands
// for; null for any other node.
const char* path_extension(const JtkHierarchy* node) {
    if (node->isOfType(JtkASSEMBLY)) return ".asm";
    if (node->isOfType(JtkPART)) return ".part";
    if (node->isOfType(JtkINSTANCE)) {
        const JtkHierarchy* original = static_cast<const JtkInstance*>(node)->getOriginal();
        if (original && original->isOfType(JtkASSEMBLY)) return ".asm";
        if (original && original->isOfType(JtkPART)) return ".part";
    }
    return nullptr;
}

int node_id_of(const JtkHierarchy* node) {
    int id = 0;
    return node->getId(id) ? id : 0;
}

}  // namespace

// ------------------------------------------------------- reference paths ---

void get_node_ancestor_list(JtkHierarchy* node, JtkEntityList** list) {
    if (!list) return;
    *list = nullptr;
    if (!node) return;
    std::vector<JtkHierarchy*> chain;   // node upwards, the root left out
    for (JtkHierarchy* n = node; n && n->getParent(); n = n->getParent()) {
        if (static_cast<int>(chain.size()) >= kDeepestChain) {
            log_warn("Node %s has a parent chain of more than %d nodes - no path made\n", node->name().c_str(),
                     kDeepestChain);
            return;
        }
        chain.push_back(n);
    }
    *list = JtkEntityFactory::createEntityList(static_cast<int>(chain.size()));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*list)->addEntity(*it);
}

void get_node_path_between(JtkHierarchy* ancestor, JtkHierarchy* descendant, JtkEntityList** list) {
    if (!list) return;
    *list = nullptr;
    if (!ancestor || !descendant) return;
    auto depth = [](JtkHierarchy* n) {
        int d = 0;
        for (; n && d <= kDeepestChain; n = n->getParent()) ++d;
        return d;
    };
    if (depth(ancestor) >= depth(descendant)) {
        log_info("No path to node is possible\n");
        return;
    }
    std::vector<JtkHierarchy*> chain;   // descendant upwards, below the ancestor
    JtkHierarchy* n = descendant;
    for (; n && n != ancestor && static_cast<int>(chain.size()) <= kDeepestChain; n = n->getParent())
        chain.push_back(n);
    if (n != ancestor) return;
    *list = JtkEntityFactory::createEntityList(static_cast<int>(chain.size()));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*list)->addEntity(*it);
}

void format_node_reference_path(const JtkEntityList* list, std::string* text) {
    if (!text) return;
    *text = kPathPrefix;
    for (int i = 0; list && i < list->numEntities(); ++i) {
        JtkEntity* entity = list->getEntity(i);
        if (!entity || !entity->isOfType(JtkHIERARCHY)) continue;
        const JtkHierarchy* node = static_cast<const JtkHierarchy*>(entity);
        if (!node->name().isUTF8Encoded()) log_info("Name of current node is NOT UTF8 encoded \n");
        const char* extension = path_extension(node);
        if (!extension) continue;
        *text += node->name().str();
        *text += extension;
        *text += ";" + std::to_string(node->getNumber()) + ";" + std::to_string(node_id_of(node)) + ":" + kPathEnd;
    }
    *text += kPathEnd;
}

void make_node_reference_path(JtkHierarchy* node, std::string* text) {
    JtkEntityList* list = nullptr;
    get_node_ancestor_list(node, &list);
    format_node_reference_path(list, text);
}

int link_reference_path(const JtkEntityList* list, JtkReference* reference) {
    if (!reference) return 0;
    for (int i = 0; list && i < list->numEntities(); ++i) {
        JtkEntity* entity = list->getEntity(i);
        if (!entity || !entity->isOfType(JtkHIERARCHY)) continue;
        JtkReferenceLink* link = reference->addLink();
        if (link) link->setNode(static_cast<JtkHierarchy*>(entity));
    }
    return reference->numLinks();
}

// --------------------------------------------------- node and PMI searches ---

int find_pmi_entity_index(JtkUnitHierarchy* node, int pmi_id) {
    const int count = node ? node->numEntities(JtkPMI_ENTITY) : 0;
    for (int i = 0; i < count; ++i) {
        JtkEntity* entity = node->getEntity(JtkPMI_ENTITY, i);
        if (entity && static_cast<JtkPMIEntity*>(entity)->getId() == pmi_id) {
            log_debug("Found PMI entity id %d index %d\n", pmi_id, i);
            return i;
        }
    }
    log_debug("Cant find PMI entity id %d \n", pmi_id);
    return -1;
}

namespace {

// Depth-first search for id from start. missing_id is the id of a node
// given none; child_message the report for a child whose name is not UTF-8.
// The stack is explicit, so a deep tree costs no call depth.
JtkHierarchy* search_node(JtkHierarchy* start, int id, int missing_id, const char* child_message) {
    if (!start) return nullptr;
    auto id_of = [missing_id](const JtkHierarchy* n) {
        int value = 0;
        return n->getId(value) ? value : missing_id;
    };
    if (!start->name().isUTF8Encoded()) log_info("Name of current node is NOT UTF8 encoded \n");
    // Each entry: an assembly and the index of its next child to look at.
    std::vector<std::pair<JtkHierarchy*, int>> stack;
    if (id_of(start) == id) return start;
    if (start->isOfType(JtkASSEMBLY)) stack.emplace_back(start, 0);
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second >= top.first->numChildren() || static_cast<int>(stack.size()) > kDeepestWalk) {
            stack.pop_back();
            continue;
        }
        JtkHierarchy* child = top.first->getChild(top.second++);
        if (!child) continue;
        if (!child->name().isUTF8Encoded()) log_info("%s", child_message);
        if (id_of(child) == id) return child;
        if (child->isOfType(JtkASSEMBLY)) stack.emplace_back(child, 0);
    }
    return nullptr;
}

JtkHierarchy* root_node_with_id(int id) {
    JtkHierarchy* found = nullptr;
    find_node_by_id(jt_run_root_node, id, &found);
    return found;
}

}  // namespace

int find_node_by_id(JtkHierarchy* start, int id, JtkHierarchy** found) {
    JtkHierarchy* node = search_node(start, id, 0, "Name of component is NOT UTF8 encoded \n");
    if (found) *found = node;
    return node ? 1 : 0;
}

int get_node_list_by_id(int id, JtkEntityList** list) {
    if (list) *list = nullptr;
    JtkHierarchy* node = root_node_with_id(id);
    if (!node) return 0;
    get_node_ancestor_list(node, list);
    return 1;
}

int get_node_path_text(int id, std::string* text) {
    JtkHierarchy* node = root_node_with_id(id);
    if (!node) {
        if (text) text->clear();
        return 0;
    }
    std::string path;
    make_node_reference_path(node, &path);
    if (!path.empty()) {
        log_debug("Path from ROOT to Part ID %d is \"%s\" \n", id, path.c_str());
        if (text) *text = path;
    }
    return 1;
}

int set_reference_path_by_id(int id, JtkReference* reference) {
    JtkHierarchy* node = root_node_with_id(id);
    if (!node) return 0;
    JtkEntityList* list = nullptr;
    get_node_ancestor_list(node, &list);
    link_reference_path(list, reference);
    return 1;
}

int get_node_path_text_between(int id1, int id2, std::string* text) {
    if (text) text->clear();
    JtkHierarchy* upper = root_node_with_id(id1);
    JtkHierarchy* lower = root_node_with_id(id2);
    if (!upper || !lower) return -1;
    JtkEntityList* list = nullptr;
    get_node_path_between(upper, lower, &list);
    if (list && list->numEntities() > 0) {
        std::string path;
        format_node_reference_path(list, &path);
        log_debug("Path from Part ID %d to Part ID %d is \"%s\" \n", id1, id2, path.c_str());
        if (text) *text = path;
    }
    return 1;
}

JtkHierarchy* find_subassembly_node(JtkHierarchy* node, int id) {
    if (!node) return nullptr;
    if (!node->name().isUTF8Encoded()) log_info("Name of sub assembly node is NOT UTF8 encoded \n");
    JtkString file_name;
    if (node->getFilename(file_name) && !file_name.isUTF8Encoded())
        log_info("File Name of current node is NOT UTF8 encoded \n");
    JtkHierarchy* found = search_node(node, id, -1, "Name of current component is NOT UTF8 encoded \n");
    if (found)
        log_debug("Found Node %p Id %d in sub-assembly node : %s\n", static_cast<void*>(found), id,
                  node->name().c_str());
    else
        log_debug("Unable to find Id %d in sub-assembly node : %s\n", id, node->name().c_str());
    return found;
}

namespace {

// One step of a ditto walk from *current for ditto he_id: 1 and *current
// moved to the match (a link added), or 0.
int ditto_step(const gco_data* entities, int entity_count, int he_id, JtkHierarchy** current,
               JtkReference* reference) {
    JtkHierarchy* c = *current;
    JtkHierarchy* parent = nullptr;
    if (c && c->isOfType(JtkASSEMBLY)) {
        log_debug("CURRENT NODE IS ASSEMBLY Name %s Pointer %p\n", c->name().c_str(), static_cast<void*>(c));
        parent = c;
    } else if (c && c->isOfType(JtkINSTANCE)) {
        log_debug("CURRENT NODE IS INSTANCE Name %s Pointer %p\n", c->name().c_str(), static_cast<void*>(c));
        parent = static_cast<JtkInstance*>(c)->getOriginal();
    }
    if (parent) {
        log_debug("Found assembly %s with %d childern\n", parent->name().c_str(), parent->numChildren());
        for (int i = 0; i < parent->numChildren(); ++i) {
            JtkHierarchy* child = parent->getChild(i);
            if (!child) continue;
            log_debug("CURRENT NODE IS PART Name %s Pointer %p\n", child->name().c_str(), static_cast<void*>(child));
            int k = 0;
            if (!child->getId(k) || !entities || k < 0 || k >= entity_count) continue;
            const gco_data& slot = entities[k];
            if (!slot.header || slot.header->entity_type != GCO_DITTO) continue;
            log_debug("CURRENT-NODE he_id %d part ID %d\n", slot.he_id, he_id);
            if (slot.he_id != he_id) continue;
            JtkReferenceLink* link = reference ? reference->addLink() : nullptr;
            if (link) link->setNode(child);
            *current = child;
            return 1;
        }
    }
    log_debug("CURRENT NODE Pointer %p\n", static_cast<void*>(c));
    return 0;
}

}  // namespace

int add_ditto_path_links(const gco_data* entities, int entity_count, const int* he_ids, int count,
                         JtkHierarchy* start, JtkReference* reference) {
    JtkHierarchy* current = start;
    int result = 0;
    for (int i = 0; he_ids && i < count; ++i)
        result = ditto_step(entities, entity_count, he_ids[i], &current, reference);
    return result;
}

int add_ditto_chain_links(const gco_data* entities, int entity_count, const gco_data* const* path, int count,
                          JtkHierarchy* start, JtkReference* reference) {
    JtkHierarchy* current = start;
    int result = 0;
    for (int i = 0; path && i < count; ++i)
        result = path[i] ? ditto_step(entities, entity_count, path[i]->he_id, &current, reference) : 0;
    return result;
}

// --------------------------------------------------- colour-override walk ---

namespace {

// One pass of the walk.
struct OverrideWalk {
    gco_block* block;            // the run's model
    JtkHierarchy* root;          // carries the override materials
    JtkEntityList* path;         // nodes from below the root to the node visited
};

bool valid_id(const gco_block* block, int id) {
    return block && block->gco_data && id >= 0 && id < block->num_ents;
}

// A material of its own for one override: the colours, shininess, name and
// properties of the table's material. The table's material stays free of
// any path, as parts use it too and later runs find it again.
JtkMaterial* override_copy(const JtkMaterial* from) {
    JtkMaterial* copy = JtkEntityFactory::createMaterial(from->getInheritType());
    if (!copy) return nullptr;
    float rgba[4];
    from->getAmbientColor(rgba);
    copy->setAmbientColor(rgba);
    from->getDiffuseColor(rgba);
    copy->setDiffuseColor(rgba);
    from->getSpecularColor(rgba);
    copy->setSpecularColor(rgba);
    from->getEmissionColor(rgba);
    copy->setEmissionColor(rgba);
    copy->setShininess(from->getShininess());
    copy->setName(from->getName());
    for (JtkProperty* p : from->properties()) copy->attachProperty(p);
    return copy;
}

void set_override(OverrideWalk& walk, JtkHierarchy* node, int level, int gco_id) {
    const int node_id = node_id_of(node);
    char tag[256] = "NULL";
    int32_t system = 0, colour = -1;
    int he_id = -1;
    JtkMaterial* material = nullptr;
    if (valid_id(walk.block, gco_id)) {
        if (get_tag_attribute(walk.block->gco_data, gco_id, tag, sizeof tag) != 0) std::snprintf(tag, sizeof tag, "NULL");
        if (get_colour_attribute(walk.block->gco_data, gco_id, &system, &colour) != 0) colour = -1;
        he_id = walk.block->gco_data[gco_id].he_id;
        // The entity the node stands for: the walk's GCO id, which is the
        // node's id except where the node's id is no GCO id (a library part
        // id, an assembly without members).
        get_jt_material(walk.block, gco_id, nullptr, &material, nullptr);
    }

    std::string text;
    JtkString reference_path;
    {
        const int32_t debug = run_options.debug;
        run_options.debug = 0;
        format_node_reference_path(walk.path, &text);
        JtkPMIReference reference;
        link_reference_path(walk.path, &reference);
        reference.getPath(reference_path);
        run_options.debug = debug;
    }
    const int width = 2 * level;
    log_debug("JTPATH: %*c ID %d GCO ID %d HEID %d, Name %s Colour %d Path %s\n", width, ' ', node_id, gco_id,
              he_id, tag, colour, text.c_str());
    log_debug("JTREFP: %*c ID %d GCO ID %d HEID %d, Name %s Colour %d Path %s\n", width, ' ', node_id, gco_id,
              he_id, tag, colour, reference_path.c_str());

    if (!material) return;
    JtkMaterial* copy = override_copy(material);
    if (!copy || copy->setOverridePath(walk.path) != 1) {
        // An unbound material on the root would colour the whole model.
        log_error("Error setting material override\n");
        return;
    }
    walk.root->attachMaterial(copy);
}

void visit(OverrideWalk& walk, JtkHierarchy* node, int level, int gco_id);

// The children of node paired by position with the ditto members of detail
// (the top-level dittos for -1), as the product structure writer adds them.
void walk_children(OverrideWalk& walk, JtkHierarchy* node, int level, int detail_id) {
    const int children = node->numChildren();
    if (children <= 0) return;
    int count = 0;
    int* ids = nullptr;
    const int32_t info = run_options.info;
    run_options.info = 0;
    const int status = detail_id < 0 ? list_top_level_dittos(walk.block, &count, &ids)
                                     : list_ditto_members(walk.block, detail_id, &count, &ids);
    run_options.info = info;
    if (status != 0 || !ids) count = 0;
    if (!(detail_id < 0 && count == 1 && ids[0] < 0)) {
        const int n = std::min(count, children);
        for (int i = 0; i < n; ++i) {
            JtkHierarchy* child = node->getChild(i);
            if (!child) continue;
            if (!child->name().isUTF8Encoded()) log_info("Name of current component is NOT UTF8 encoded \n");
            if (ids[i] >= 0) visit(walk, child, level + 1, ids[i]);
        }
    }
    std::free(ids);
}

// The node an instance stands for: its children (for an assembly) under the
// detail of the instance's ditto. The node itself is not on the path.
void follow(OverrideWalk& walk, JtkHierarchy* referenced, int level, int ditto_id, int steps) {
    if (!referenced || steps > kDeepestChain) return;
    if (referenced->isOfType(JtkASSEMBLY)) {
        const int detail_id = get_ditto_detail(walk.block, ditto_id);
        if (detail_id >= 0) walk_children(walk, referenced, level, detail_id);
    } else if (referenced->isOfType(JtkINSTANCE)) {
        follow(walk, static_cast<JtkInstance*>(referenced)->getOriginal(), level, ditto_id, steps + 1);
    }
}

void visit(OverrideWalk& walk, JtkHierarchy* node, int level, int gco_id) {
    if (level > kDeepestWalk) {
        log_warn("Colour overrides: the JT tree is deeper than %d levels - the nodes below are left as they are\n",
                 kDeepestWalk);
        return;
    }
    if (!node->name().isUTF8Encoded()) log_info("Name of current node is NOT UTF8 encoded \n");
    if (!node->filename().isUTF8Encoded()) log_info("File Name of current node is NOT UTF8 encoded \n");
    if (level > 0) walk.path->addEntity(node);
    if (node->isOfType(JtkASSEMBLY)) {
        set_override(walk, node, level, gco_id);
        walk_children(walk, node, level, level > 0 ? get_ditto_detail(walk.block, gco_id) : -1);
    } else if (node->isOfType(JtkPART)) {
        set_override(walk, node, level, gco_id);
    } else if (node->isOfType(JtkINSTANCE)) {
        set_override(walk, node, level, gco_id);
        follow(walk, static_cast<JtkInstance*>(node)->getOriginal(), level, node_id_of(node), 0);
    }
    if (level > 0) {
        // The list has no removal: it is made again without its last node.
        std::vector<JtkEntity*> kept;
        for (int i = 0; i + 1 < walk.path->numEntities(); ++i) kept.push_back(walk.path->getEntity(i));
        walk.path->clear();
        for (JtkEntity* e : kept) walk.path->addEntity(e);
    }
}

}  // namespace

int apply_colour_overrides(gco_block* block, JtkHierarchy* root) {
    if (!block || !root) return 0;
    run_options.override_colour_off = 2;
    set_material_table_forced_new_rows(true);
    OverrideWalk walk{block, root, JtkEntityFactory::createEntityList(10)};
    if (!root->name().isUTF8Encoded()) log_info("Name of sub assembly node is NOT UTF8 encoded \n");
    if (walk.path) visit(walk, root, 0, 0);
    set_material_table_forced_new_rows(false);
    return 0;
}
