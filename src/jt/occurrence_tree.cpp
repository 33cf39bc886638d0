// Occurrence tree manager (see the header).
#include "jt/occurrence_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/string_utils.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "gco/live_entities.h"

namespace {

constexpr int kGrowSmall = 1000;          // slots asked for while the block is small
constexpr int32_t kSmallBlock = 5000;     // entity count up to which kGrowSmall is asked for
constexpr size_t kTagSize = 1024;         // longest TAG text logged

// The path holds detail ids, not ditto ids, because a structure loops when a detail turns up again
// below itself. The callers cap the path near kOccurrenceTreeMaxDepth entries, so a linear search
// is enough.
bool on_path(const std::vector<int32_t>& path, int32_t id) {
    return std::find(path.begin(), path.end(), id) != path.end();
}

// Text values of the rows with key of entity id, as they stand now.
std::vector<std::pair<int, std::string>> text_rows(const gco_data* slots, int32_t id, int key) {
    // The rows are copied out, each with its index in the attribute list, because the callers
    // rewrite or add rows while they walk the result. A pointer into the list could go stale at
    // the first such change, while the index still lets a caller replace the row in place.
    std::vector<std::pair<int, std::string>> rows;
    const gco_attribute_list* list = slots[id].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (row.key != key || row.value_type != 't' || row.num_values < 1 || !row.values || !row.values[0].t) continue;
        rows.emplace_back(r, row.values[0].t);
    }
    return rows;
}

// The members of a live detail as they stand now (empty for anything else).
std::vector<int32_t> member_ids(const gco_block* block, int32_t detail_id) {
    // Returns a copy, not the live array: callers create entities and append members while
    // looping, and either may move the storage behind the detail.
    const detail* object = live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL);
    if (!object || !object->members || object->num_ents <= 0) return {};
    return std::vector<int32_t>(object->members, object->members + object->num_ents);
}

}  // namespace

Generic_GCO_Manager* Generic_GCO_Manager::instance() {
    static Generic_GCO_Manager* manager = new Generic_GCO_Manager;
    return manager;
}

void Generic_GCO_Manager::setBlock(gco_block* new_block) {
    // The manager keeps the pointer without taking ownership. Null is accepted, and flush,
    // printTree and the structure queries then find nothing to do.
    block = new_block;
    log_info("Generic GCO MGR :GCO Block Size - %d\n", block ? block->num_ents : 0);
}

std::string Generic_GCO_Manager::tagOf(int32_t id) const {
    // A dead slot and a failed tag lookup both give an empty string, so callers can log or copy
    // the result without a check but cannot tell the two cases apart.
    char tag[kTagSize] = "";
    if (!live_slot(block->gco_data, block->num_ents, id) || get_tag_attribute(block->gco_data, id, tag, sizeof tag) != 0)
        return std::string();
    return tag;
}

// ---- Structure queries ----

std::vector<int32_t> Generic_GCO_Manager::listDetails() const {
    std::vector<int32_t> details;
    if (!block) return details;
    for (int32_t id = 0; id < block->num_ents; ++id)
        if (live_object<detail>(block->gco_data, block->num_ents, id, GCO_DETAIL)) details.push_back(id);
    return details;
}

bool Generic_GCO_Manager::isSubAssembly(int32_t id) const {
    if (!block) return false;
    const gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    // A ditto is resolved one step to the detail it places, after which both kinds of id share the
    // same test. One live ditto among the members decides it, whatever else the detail holds.
    if (const ditto* placement = live_object<ditto>(slots, n, id, GCO_DITTO)) id = placement->detail_id;
    const detail* object = live_object<detail>(slots, n, id, GCO_DETAIL);
    if (!object) return false;
    for (int32_t k = 0; k < object->num_ents && object->members; ++k)
        if (live_object<ditto>(slots, n, object->members[k], GCO_DITTO)) return true;
    return false;
}

// Gives the depth of the first placement met in slot and member order, which need not be the
// shallowest. Example: top-level ditto 10 places detail 3, and detail 3 holds ditto 11 placing
// detail 4. For detail 4 the search tries 10, pushes detail 3, then matches at 11 with two levels
// on the stack, so the depth is 1.
int Generic_GCO_Manager::detailDepth(int32_t detail_id) const {
    if (!block) return -1;
    const gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    // Depth-first search with an explicit stack. A detail searched once
    // without success is not searched again, which also stops cycles.
    std::vector<char> searched(static_cast<size_t>(n), 0);
    struct Level {
        const detail* object;   // detail whose members are tried; null at the top
        int32_t next;           // next member (or slot at the top) to try
    };
    std::vector<Level> stack{{nullptr, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        // The bottom level has no detail and runs over all slots of the block instead of a member
        // list.
        const int32_t end = level.object ? level.object->num_ents : n;
        if (level.next >= end || (level.object && !level.object->members)) {
            stack.pop_back();
            continue;
        }
        const int32_t id = level.object ? level.object->members[level.next] : level.next;
        // Advanced before a deeper level is pushed, so the walk resumes at the following member
        // after the pop. The push may also move the stack's storage, so the level reference must
        // not be used after it.
        ++level.next;
        const ditto* placement = live_object<ditto>(slots, n, id, GCO_DITTO);
        // The usage test applies to the slot scan alone: there it picks the top-level dittos,
        // while below the top being listed as a member is enough.
        if (!placement || (!level.object && slots[id].header->usage != 'n')) continue;
        // The bottom level is not a ditto level, hence the minus one: a match while scanning slots
        // gives 0.
        const int depth = static_cast<int>(stack.size()) - 1;
        if (placement->detail_id == detail_id) return depth;
        const detail* below = live_object<detail>(slots, n, placement->detail_id, GCO_DETAIL);
        if (!below || searched[static_cast<size_t>(placement->detail_id)]) continue;
        // Marked when it is pushed, not when it is finished, so a detail that places itself is not
        // entered again from inside its own search.
        searched[static_cast<size_t>(placement->detail_id)] = 1;
        stack.push_back(Level{below, 0});
    }
    return -1;
}

// ---- Slots and new entities ----

int Generic_GCO_Manager::growBlock() {
    // The request becomes proportional once the block is large, which keeps the number of
    // reallocations low. The two rules meet without a jump: 5000 entities ask for 1000 slots, 5001
    // also for 1000, and 20000 for 4000.
    const int request = block->num_ents <= kSmallBlock ? kGrowSmall : block->num_ents / 5;
    return grow_gco_block(block, request);
}

int32_t Generic_GCO_Manager::takeSlot() {
    // Once growth or an allocation has failed, each further request in this flush is refused at
    // once, so the error is logged a single time instead of for each remaining placement.
    if (out_of_room) return -1;
    // The count is compared again after growing, so a call that reports success without adding
    // room is still treated as a failure. Growing may move the slot array, so callers must fetch
    // slot pointers and entity addresses again through block afterwards.
    if (block->num_ents >= block->max_ents && (growBlock() != 0 || block->num_ents >= block->max_ents)) {
        log_error("Generic GCO MGR :block cannot grow beyond %d entities, occurrence tree not completed\n",
                  block->num_ents);
        out_of_room = true;
        return -1;
    }
    // The slot is handed out but not yet counted. The caller has to raise num_ents, as storeNew
    // and copyPMI do, before asking for another slot, or it would get the same id again.
    const int32_t id = block->num_ents;
    set_unused_slot(block->gco_data[id]);
    return id;
}

bool Generic_GCO_Manager::storeNew(int32_t id, int type, void* object, int32_t he_id, const char* what) {
    entity_header* header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'g');
    // The object is tested here rather than by the callers, so a failed object and a failed header
    // take the same way out. Only the header is released here.
    if (!object || !header) {
        log_error("Generic GCO MGR :no memory for a new %s\n", what);
        if (header) free_entity_header(&header);
        out_of_room = true;
        return false;
    }
    gco_data& slot = block->gco_data[id];
    slot.he_id = he_id;
    slot.header = header;
    slot.entity = object;
    // Counted last, when header and entity are both in place, so a walk over the block does not
    // meet a half-filled slot. From here on the slot holds the object and the caller must not free
    // it.
    block->num_ents += 1;
    return true;
}

int32_t Generic_GCO_Manager::newDetail(int32_t replaced_detail) {
    const int32_t id = takeSlot();
    if (id < 0) return -1;
    detail* object = create_detail(0);
    if (!storeNew(id, GCO_DETAIL, object, 1, "detail")) {
        free_detail(&object);
        return -1;
    }
    // The tag is read by id after the slot was taken, so it does not depend on where the slots
    // were before growing. A replaced detail without a tag passes on an empty one.
    const std::string tag = tagOf(replaced_detail);
    set_tag_attribute(block->gco_data, id, tag.c_str());
    log_debug("Generic GCO MGR :\t\tNew detail created for %s\n", tag.c_str());
    return id;
}

int32_t Generic_GCO_Manager::copyPMI(int32_t pmi_id) {
    const int32_t id = takeSlot();
    if (id < 0) return -1;
    // The count is raised before the copy, so the target id is already within the block while it
    // is filled. If the copy fails the slot is emptied but stays counted, and out_of_room is left
    // alone, so the flush goes on with the next entity.
    block->num_ents += 1;
    if (copy_gco_entity(block->gco_data, pmi_id, block->gco_data, id) != 0) {
        free_gco_entity_slot(block->gco_data, id);
        log_error("Generic GCO MGR :PMI %d not copied\n", pmi_id);
        return -1;
    }
    return id;
}

int32_t Generic_GCO_Manager::copyDitto(int32_t ditto_id) {
    const ditto* original = live_object<ditto>(block->gco_data, block->num_ents, ditto_id, GCO_DITTO);
    if (!original) return -1;
    const int32_t id = takeSlot();
    if (id < 0) return -1;
    original = static_cast<const ditto*>(block->gco_data[ditto_id].entity);   // the slots may have moved
    // The copy still places the same detail as the original. For a sub-assembly makeNewBranch
    // redirects it afterwards; for a leaf it stays, which adds one more placement of the shared
    // leaf detail.
    ditto* object = create_ditto(2710, original->detail_id, original->scale, original->transform);
    if (!storeNew(id, GCO_DITTO, object, id, "ditto")) {
        free_ditto(&object);
        return -1;
    }
    set_tag_attribute(block->gco_data, id, tagOf(ditto_id).c_str());
    if (block->gco_data[ditto_id].attributes)
        merge_attributes(&block->gco_data[id].attributes, &block->gco_data[ditto_id].attributes);
    add_int_attribute_k_u(block->gco_data, id, ATTR_KEY_ORIG_DITTO_ID, "ORIG_DITTO_ID", ditto_id, ATTR_KNOWN);
    return id;
}

int Generic_GCO_Manager::addItemToDetail(int32_t detail_id, int32_t item_id) {
    // The member id itself is not checked, and adding the same id twice lists it twice. Members
    // keep the order in which they are added.
    detail* object = block ? live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL) : nullptr;
    if (!object) {
        log_error("Generic_GCO_Manager::addItemToDetail - Expected Detail Id %d\n", detail_id);
        return -1;
    }
    if (append_detail_member(object, item_id) != 0) {
        log_error("Generic GCO MGR :no memory to add %d to detail %d\n", item_id, detail_id);
        return -1;
    }
    block->gco_data[detail_id].header->usage = 'g';
    return 0;
}

// ---- PMI copies and views ----

void Generic_GCO_Manager::updateViews(int32_t first_new_slot, const std::vector<int32_t>& originals,
                                      const std::vector<int32_t>& copies, const char* ending) {
    // Scanning stops at the first slot made for the clone, since the views to update existed
    // before it. The originals and copies lists run in parallel: entry k of one belongs to entry k
    // of the other.
    for (int32_t view = 0; view < first_new_slot && view < block->num_ents; ++view) {
        const gco_data* slot = live_slot(block->gco_data, block->num_ents, view);
        if (!slot || slot->header->entity_type != GCO_VIEW_3D || slot->header->usage != 'n' || !slot->attributes)
            continue;
        // The row count is fixed before rows are added, so the rows appended below are not
        // examined in turn. Example: a view showing PMI 50, with 50 copied to 900, ends up listing
        // both 50 and 900.
        const int rows = slot->attributes->num_attributes;
        for (int r = 0; r < rows; ++r) {
            // Looked up afresh for each row, because adding an attribute may move the row array.
            // For the same reason the shown id is copied out before the inner loop adds anything.
            const gco_attribute& row = block->gco_data[view].attributes->attributes[r];
            if (row.key != ATTR_KEY_VIEW_VISIBLE_PMI || row.value_type != 'i' || row.num_values < 1 || !row.values)
                continue;
            const int32_t shown = row.values[0].i;
            for (size_t k = 0; k < originals.size(); ++k) {
                if (originals[k] != shown) continue;
                add_int_attribute_k_u(block->gco_data, view, ATTR_KEY_VIEW_VISIBLE_PMI, "view_visible_pmi", copies[k],
                                      ATTR_KNOWN);
                log_info("Update View [%d] Assoicated to New PMI [%d] - %s\n", view, copies[k], ending);
            }
        }
    }
}

// Puts PMI copies into the clone and nothing else; the member dittos are copied later by
// makeNewBranch. With unique_pmi 0 the clone is returned without PMI.
int32_t Generic_GCO_Manager::cloneBranchDetail(int32_t detail_id) {
    const int32_t clone = newDetail(detail_id);
    if (clone < 0 || !unique_pmi) return clone;
    const std::vector<int32_t> members = member_ids(block, detail_id);
    std::vector<int32_t> originals, copies;
    for (int32_t member : members) {
        // The type is asked for by id on each turn, since the copy made for the previous member
        // may have moved the slots.
        if (live_type(block->gco_data, block->num_ents, member) != GCO_DIMENSION2) continue;
        const int32_t copy = copyPMI(member);
        if (copy < 0) continue;
        addItemToDetail(clone, copy);
        originals.push_back(member);
        copies.push_back(copy);
        log_info("New Detail [%d] has unique PMI [%d]\n", clone, copy);
    }
    updateViews(clone, originals, copies, "Sub Assy Node");
    return clone;
}

// Geometry members are listed in the clone by their existing ids, so both details share those
// entities, while PMI entities are copied. The copying does not depend on unique_pmi; that switch
// decides here only whether the views are told about the copies.
int32_t Generic_GCO_Manager::cloneLeafDetail(int32_t detail_id, int32_t ditto_id) {
    const int32_t clone = newDetail(detail_id);
    if (clone < 0) return -1;
    const std::vector<int32_t> members = member_ids(block, detail_id);
    std::vector<int32_t> originals, copies;
    for (int32_t member : members) {
        if (live_type(block->gco_data, block->num_ents, member) == GCO_DIMENSION2) {
            const int32_t copy = copyPMI(member);
            if (copy >= 0) {
                addItemToDetail(clone, copy);
                originals.push_back(member);
                copies.push_back(copy);
                log_info("New Detail [%d] has unique PMI [%d]\n", clone, copy);
                continue;
            }
        }
        // Also reached by a PMI whose copy failed: the original is then listed instead, so the
        // clone does not lose the member.
        addItemToDetail(clone, member);
    }
    if (unique_pmi && !copies.empty()) updateViews(clone, originals, copies, "Leaf Node");
    // The clone is passed explicitly because the ditto still places the old detail at this moment;
    // flushDetail redirects it after this method returns.
    updatePMIGeomAttrToInstance(ditto_id, clone);
    // Has an effect at the second placement only, as flushDetail clears first_occurrence from the
    // third one on. The -1 selects the detail the first ditto places, which is the shared
    // original.
    if (first_occurrence >= 0) updatePMIGeomAttrToInstance(first_occurrence, -1);
    return clone;
}

int Generic_GCO_Manager::updatePMIGeomAttrToInstance(int32_t ditto_id, int32_t detail_id) {
    log_info("updatePMIGeomAttrToInstance - >>> ditto %d\n", ditto_id);
    const ditto* placement = block ? live_object<ditto>(block->gco_data, block->num_ents, ditto_id, GCO_DITTO) : nullptr;
    if (!placement) return 0;
    if (detail_id < 0) detail_id = placement->detail_id;
    // The prefix uses the he_id the ditto has now; linkPMIToGeometry renumbers the dittos only at
    // the end of the flush.
    const int32_t prefix_id = block->gco_data[ditto_id].he_id;
    log_info("updatePMIGeomAttrToInstance - detail %d\n", detail_id);
    const detail* object = live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL);
    for (int32_t k = 0; object && object->members && k < object->num_ents; ++k) {
        const int32_t pmi = object->members[k];
        if (live_type(block->gco_data, block->num_ents, pmi) != GCO_DIMENSION2) continue;
        log_info("updatePMIGeomAttrToInstance - PMI %d\n", pmi);
        for (const auto& row : text_rows(block->gco_data, pmi, ATTR_KEY_AT_TYPE)) {
            // A row that already names a ditto is left as it is, so a repeated call does not stack
            // prefixes. Example: with he_id 12 the row "EDGE,77" becomes a tab followed by
            // "DITTO,12,EDGE,77", and a second call skips it.
            if (string_contains(row.second.c_str(), "DITTO")) continue;
            char prefix[64];
            std::snprintf(prefix, sizeof prefix, "\tDITTO,%d,", prefix_id);
            const std::string value = prefix + row.second;
            log_info("\torig value AT-ATTR  = %s\n", row.second.c_str());
            const char* texts[1] = {value.c_str()};
            set_text_attribute_values(block->gco_data, pmi, row.first, 1, texts);
            log_info("\tnew value  AT-ATTR  = %s\n", value.c_str());
        }
    }
    log_info("updatePMIGeomAttrToInstance - <<< ditto %d\n", ditto_id);
    return 1;
}

// ---- Geometry search ----

int32_t Generic_GCO_Manager::findGeomParentDitto(int32_t ditto_id, int32_t he_id, bool edge) {
    std::vector<int32_t> path;
    return findGeomParentDittoAt(ditto_id, he_id, edge, &path);
}

int32_t Generic_GCO_Manager::findGeomParentDittoAt(int32_t ditto_id, int32_t he_id, bool edge,
                                                   std::vector<int32_t>* path) {
    log_info("findGeomParentDitto for geom HeId %d\n", he_id);
    // These pointers can be kept for the whole search, recursion included, because nothing here
    // creates entities. The copying methods cannot do this.
    const gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    const ditto* placement = live_object<ditto>(slots, n, ditto_id, GCO_DITTO);
    if (!placement) return -1;
    const detail* object = live_object<detail>(slots, n, placement->detail_id, GCO_DETAIL);
    if (!object || object->num_ents <= 0 || !object->members) return -1;
    // The path holds just the details above the current one, so a detail placed in two separate
    // branches is searched in both, while one that lies below itself ends its branch with -1.
    if (on_path(*path, placement->detail_id) || static_cast<int>(path->size()) >= kOccurrenceTreeMaxDepth) {
        log_error("Generic GCO MGR :detail %d places itself or lies too deep, not searched again\n",
                  placement->detail_id);
        return -1;
    }
    path->push_back(placement->detail_id);
    int32_t found = -1;
    for (int32_t k = 0; k < object->num_ents && found < 0; ++k) {
        const int32_t member = object->members[k];
        const int type = live_type(slots, n, member);
        if (type == GCO_EDGE || type == GCO_FACE) {
            if (slots[member].he_id == he_id) found = ditto_id;
        } else if (type == GCO_DITTO) {
            // The recursive result is passed up unchanged, so the answer is the innermost ditto
            // placing the geometry, not the one the search started from. The first match in member
            // order ends all the loops.
            found = findGeomParentDittoAt(member, he_id, edge, path);
        } else if (type == GCO_BREP || type == GCO_OPEN_SOLID) {
            const gco_brep* solid = live_object<gco_brep>(slots, n, member, type);
            if (!solid || solid->nshells < 1 || !solid->nfaces || !solid->faceid) continue;
            for (int32_t f = 0; f < solid->nfaces[0] && found < 0; ++f) {
                const int32_t face_id = solid->faceid[f];
                if (!edge) {
                    // A face is matched on the he_id of its slot alone, so the face entity need
                    // not be opened unless an edge is wanted.
                    if (live_slot(slots, n, face_id) && slots[face_id].he_id == he_id) found = ditto_id;
                    continue;
                }
                const gco_face* face = live_object<gco_face>(slots, n, face_id, GCO_FACE);
                if (!face || !face->nedges || !face->edgeptr) continue;
                // The edge list of a face is flat across its domains, so its length is the sum of
                // their edge counts. Example: counts 4 and 3 give 7 entries. A negative count adds
                // nothing.
                int32_t uses = 0;
                for (int32_t d = 0; d < face->ndom; ++d) uses += std::max(face->nedges[d], 0);
                for (int32_t u = 0; u < uses && found < 0; ++u) {
                    const int32_t edge_id = face->edgeptr[u];
                    if (edge_id > 0 && live_type(slots, n, edge_id) == GCO_EDGE && slots[edge_id].he_id == he_id)
                        found = ditto_id;
                }
            }
        }
    }
    path->pop_back();
    return found;
}

// ---- The flush ----

int32_t Generic_GCO_Manager::makeNewBranch(int32_t ditto_id, std::vector<int32_t>* path) {
    // Gives the ditto its own copy of everything below it, down to the leaf details, which stay
    // shared. Example: ditto 20 places detail 5, which holds ditto 21 to a sub-assembly and ditto
    // 22 to leaf 7. Ditto 20 gets a clone of 5 with copies of 21 and 22; the copy of 21 gets a
    // branch of its own, and the copy of 22 still places 7.
    ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, ditto_id, GCO_DITTO);
    if (!placement) {
        log_error("Expected parent DITTO !!! %d\n", ditto_id);
        return -1;
    }
    // Kept before the ditto is redirected, since both the members to copy and the loop check refer
    // to the old detail. Clones have new ids and would not reveal a loop.
    const int32_t original = placement->detail_id;
    if (on_path(*path, original) || static_cast<int>(path->size()) >= kOccurrenceTreeMaxDepth) {
        log_error("Generic GCO MGR :detail %d places itself or lies too deep, no branch made for ditto %d\n",
                  original, ditto_id);
        return -1;
    }
    const int32_t clone = cloneBranchDetail(original);
    if (clone < 0) return -1;
    log_info("Generic GCO MGR :NEW: Ditto -> Detail - %d\n", ditto_id);
    // The entity is fetched again because cloning may have moved the slots. Redirecting before the
    // members are copied means that an early stop leaves the ditto on a valid, if shorter, branch.
    static_cast<ditto*>(block->gco_data[ditto_id].entity)->detail_id = clone;

    const std::vector<int32_t> members = member_ids(block, original);
    path->push_back(original);
    for (int32_t member : members) {
        if (!live_object<ditto>(block->gco_data, block->num_ents, member, GCO_DITTO)) continue;
        const bool sub_assembly = isSubAssembly(member);
        const int32_t copy = copyDitto(member);
        // Without a slot no further member can be copied, so the branch ends with the dittos it
        // has received so far.
        if (copy < 0) break;
        const int32_t member_detail = static_cast<const ditto*>(block->gco_data[copy].entity)->detail_id;
        if (sub_assembly) {
            log_info("Generic GCO MGR :NEW:  Ditto %d -> %d\n", clone, copy);
            // Attached before the recursion, so the copy has its place in the tree even when no
            // deeper branch can be made. In that case it goes on placing the shared detail.
            addItemToDetail(clone, copy);
            makeNewBranch(copy, path);
        } else {
            log_info("Generic GCO MGR :NEW: Leaf Ditto %d -> OLD Detail %d    (parent %d)\n", copy, member_detail,
                     ditto_id);
            log_info("Generic GCO MGR :NEW:  Ditto %d -> %d\n", clone, copy);
            addItemToDetail(clone, copy);
        }
    }
    path->pop_back();
    return clone;
}

void Generic_GCO_Manager::flushDetail(int32_t detail_id) {
    first_occurrence = -1;
    int count = 0;
    // Fixed at entry, so dittos created while this detail is being flushed are not visited by this
    // scan. Those made by earlier flushes lie below the limit and do count as placements.
    const int32_t end = block->num_ents;
    for (int32_t id = 0; id < end && !out_of_room; ++id) {
        ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, id, GCO_DITTO);
        if (!placement || placement->detail_id != detail_id) continue;
        ++count;
        // The first ditto in slot order keeps the original detail. Example: dittos 3, 8 and 15
        // place one leaf and leaf cloning is on. Ditto 3 stays, 8 gets a clone with
        // first_occurrence still 3, and 15 gets a clone with first_occurrence back at -1.
        if (count == 1) {
            first_occurrence = id;
            continue;
        }
        if (count >= 3) first_occurrence = -1;
        if (isSubAssembly(detail_id)) {
            log_debug("Generic GCO MGR :---- Multi occurrence %d of det %d at ditto %d\n", count, detail_id, id);
            std::vector<int32_t> path;
            const int32_t branch = makeNewBranch(id, &path);
            if (live_type(block->gco_data, block->num_ents, branch) == GCO_DETAIL) {
                log_debug("Generic GCO MGR :LINK: old ditto %d -> new branch (detail) %d\n", id, branch);
                static_cast<ditto*>(block->gco_data[id].entity)->detail_id = branch;
            } else {
                log_error("Expected new branch DETAIL !!! %d\n", branch);
            }
        } else {
            log_debug("Generic GCO MGR :---- Multi occurrence skip leaf node %d\n", detail_id);
            // With leaf cloning off all placements go on sharing the leaf detail; sub-assemblies
            // get their branches regardless of this switch.
            if (!leaf_cloning) continue;
            const int32_t clone = cloneLeafDetail(detail_id, id);
            if (clone < 0) continue;
            // Written through block, not through the placement pointer from above, as the clone
            // may have moved the slots. When cloning fails this line is not reached and the ditto
            // keeps the shared detail.
            static_cast<ditto*>(block->gco_data[id].entity)->detail_id = clone;
            log_debug("Generic GCO MGR :Leaf Ditto %d -> Detail %d clone\n", id, clone);
        }
    }
}

void Generic_GCO_Manager::linkPMIToGeometry() {
    // All dittos are renumbered before any link is written, because a link names the he_id of the
    // ditto found, and that ditto can lie in a later slot than the one being walked.
    for (int32_t id = 0; id < block->num_ents; ++id)
        if (live_object<ditto>(block->gco_data, block->num_ents, id, GCO_DITTO)) block->gco_data[id].he_id = id;

    for (int32_t id = 0; id < block->num_ents; ++id) {
        const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, id, GCO_DITTO);
        if (!placement) continue;
        const detail* object = live_object<detail>(block->gco_data, block->num_ents, placement->detail_id, GCO_DETAIL);
        if (!object || !object->members) continue;
        // Members and rows are both copied before the loops, since the new AT_TYPE rows go into
        // the same attribute list that is being read.
        const std::vector<int32_t> members(object->members, object->members + object->num_ents);
        for (int32_t pmi : members) {
            if (live_type(block->gco_data, block->num_ents, pmi) != GCO_DIMENSION2 || !block->gco_data[pmi].attributes)
                continue;
            for (const auto& row : text_rows(block->gco_data, pmi, ATTR_KEY_AT_TYPE)) {
                StringList pieces;
                split_string_to_list(row.second.c_str(), &pieces, ',');
                // A kind needs an id after it, so the last piece is not tried as a kind. Writing p
                // + 1 < count also holds for an empty list, where the unsigned count - 1 would
                // wrap round.
                for (uint32_t p = 0; p + 1 < pieces.count; ++p) {
                    const char* piece = pieces.get(p);
                    const bool edge = string_contains(piece, "EDGE") != 0;
                    if (!edge && !string_contains(piece, "FACE")) continue;
                    // Example: a tab and "DITTO,12,EDGE,77" split into four pieces, and the third,
                    // EDGE, takes 77 from the fourth. If the ditto holding that edge is in slot
                    // 340, the row added is "DITTO,340,EDGE,77".
                    const int32_t he_id = leading_integer(pieces.get(p + 1));
                    // The search starts at the ditto whose detail lists the PMI, so geometry
                    // elsewhere in the assembly is not found and gets no link.
                    const int32_t parent = findGeomParentDitto(id, he_id, edge);
                    if (parent < 0) continue;
                    char text[96];
                    std::snprintf(text, sizeof text, "DITTO,%d,%s,%d", block->gco_data[parent].he_id,
                                  edge ? "EDGE" : "FACE", he_id);
                    add_text_attribute_k_u(block->gco_data, pmi, ATTR_KEY_AT_TYPE, "AT_TYPE", text, ATTR_KNOWN);
                }
            }
        }
    }
}

void Generic_GCO_Manager::flush(int32_t leaf_cloning_switch, int32_t unique_pmi_switch) {
    leaf_cloning = leaf_cloning_switch;
    unique_pmi = unique_pmi_switch;
    out_of_room = false;
    if (!block || !block->gco_data) return;
    // Details and depths are recorded before anything is changed, so the clones made below are not
    // flushed themselves and the order does not shift while the tree grows.
    const std::vector<int32_t> details = listDetails();
    std::vector<int> depths;
    depths.reserve(details.size());
    int deepest = 0;
    for (int32_t id : details) {
        depths.push_back(detailDepth(id));
        deepest = std::max(deepest, depths.back());
    }
    // Going from the top down lets a detail see the placements that branches above it have added.
    // Example: detail 2 at depth 0 is placed twice and holds one ditto to leaf 7. Flushing 2 first
    // creates the second placement of 7, which is cloned at depth 1; in the reverse order 7 would
    // have been seen with one placement and stayed shared.
    for (int depth = 0; depth <= deepest && !out_of_room; ++depth) {
        for (size_t k = 0; k < details.size() && !out_of_room; ++k) {
            // Details that no top-level ditto reaches have depth -1, which the loop does not take,
            // so they remain as they are.
            if (depths[k] != depth) continue;
            log_info("Generic GCO MGR :************************* Flush Detail - %s (%d) depth %d\n",
                     tagOf(details[k]).c_str(), details[k], depth);
            flushDetail(details[k]);
        }
    }
    // Runs last because it must see the final dittos and PMI copies, and it runs even when the
    // flush stopped early, so the part that was built is linked too.
    if (unique_pmi) linkPMIToGeometry();
}

// ---- Printing ----

void Generic_GCO_Manager::printBranch(int32_t ditto_id, int level, std::vector<int32_t>* path) {
    const gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    const ditto* placement = live_object<ditto>(slots, n, ditto_id, GCO_DITTO);
    if (!placement) return;
    const detail* object = live_object<detail>(slots, n, placement->detail_id, GCO_DETAIL);
    if (!object || !object->members) return;
    // A detail is printed again for each separate placement and refused only below itself, since
    // its id leaves the path once its members are done.
    if (on_path(*path, placement->detail_id) || level > kOccurrenceTreeMaxDepth) {
        log_error("Generic GCO MGR :detail %d places itself or lies too deep, not printed again\n",
                  placement->detail_id);
        return;
    }
    path->push_back(placement->detail_id);
    const std::string indent(static_cast<size_t>(level) * 4, ' ');
    for (int32_t k = 0; k < object->num_ents; ++k) {
        const int32_t member = object->members[k];
        const ditto* child = live_object<ditto>(slots, n, member, GCO_DITTO);
        if (!child) continue;
        log_info("Generic GCO MGR :%s--%s (%d ->%d)\n%s|\n", indent.c_str(), tagOf(member).c_str(), member,
                 child->detail_id, indent.c_str());
        printBranch(member, level + 1, path);
    }
    path->pop_back();
}

void Generic_GCO_Manager::printTree(const char* title) {
    log_info("Generic GCO MGR :---- %s ----\n", title ? title : "");
    if (!block || !block->gco_data) return;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, id, GCO_DITTO);
        // Dittos with another usage are left to printBranch, which reaches them through the detail
        // that lists them.
        if (!placement || block->gco_data[id].header->usage != 'n') continue;
        // The placed detail may be missing; its he_id is then logged as -1 and printBranch prints
        // nothing below the line.
        const gco_data* target = live_slot(block->gco_data, block->num_ents, placement->detail_id);
        log_info("Generic GCO MGR :%s GCO ID (%d ->%d) he_id (%d ->%d)\n|\n", tagOf(id).c_str(), id,
                 placement->detail_id, block->gco_data[id].he_id, target ? target->he_id : -1);
        std::vector<int32_t> path;
        printBranch(id, 1, &path);
    }
}
