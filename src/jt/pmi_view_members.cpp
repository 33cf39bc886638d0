// Model-view membership (see pmi_views.h): which geometry a view's
// visibility mask shows, as the entities of the view's design group and as
// instance relationships to its model view.
//
// Mask: attribute rows of key 1 on the view_3d, cell 0 nbits, cell 1 the
// mask of nbits / 8 + 1 bytes; bit e (the entity with GCO id e) is bit
// 7 - (e mod 8) of byte e / 8, 1 shown, 0 erased. Of several rows the last
// one whose nbits exceeds e decides. Only GCO ids below the starting entity
// count are scanned or written.
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/well_known_attributes.h"
#include "jt/he_id_part_map.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_views.h"
#include "jt/reference_paths.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

constexpr int kMaskKey = 1;
constexpr int kRelatedFacesKey = 30304;
// The kRef codes tell JT what kind of object an id names, either as the type argument of addEntity
// or through setEntityType. The kRelation codes are the kind passed to addRelationship.
constexpr int kRefDesignGroup = 31;
constexpr int kRefEdge = 48;
constexpr int kRefFace = 49;
constexpr int kRefWire = 52;
constexpr int kRefNode = 55;
constexpr int kRefModelView = 98;
constexpr int kRelationPlain = 10;
constexpr int kRelationInstanceToView = 99;
constexpr int kGroupMemberFlag = 14;
// The path is empty at the starting ditto, so 64 nested dittos are followed and the 65th is
// refused. This bounds the recursion of ditto_items.
constexpr size_t kDeepestDittoChain = 64;   // dittos within dittos followed at most

// Name of a type taken into account, or null ("INVALID").
const char* member_type_name(int type) {
    switch (type) {
        case 2: return "CONIC";
        case 3: return "STRING";
        case 6: return "PCURVE";
        case 7: return "PSURFACE";
        case 8: return "TCYLINDER";
        case 9: return "SREVOLUTION";
        case 10: return "RSURFACE";
        case 24: return "EDGE";
        case 25: return "FACE";
        case 26: return "BREPSOL";
        case 27: return "OPENSOL";
        case 31: return "CYLINDER";
        case 32: return "CONE";
        case 33: return "SPHERE";
        case 34: return "TORUS";
        case 36: return "DITTO";
        default: return nullptr;
    }
}

// Gate for ids that come from the data: a negative id, one past the block or a slot without a
// header gives null. Callers may therefore read the header of a non-null result unchecked.
const gco_data* live(const gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    return block->gco_data[id].header ? &block->gco_data[id] : nullptr;
}

// A negative starting count means the whole block. A count above num_ents is cut down to it, so
// the result can bound a loop over gco_data.
int scan_limit(const gco_block* block) {
    if (!block) return 0;
    if (view_scan_entity_count < 0 || view_scan_entity_count > block->num_ents) return block->num_ents;
    return view_scan_entity_count;
}

// The detail a ditto slot places, or null.
const detail* ditto_detail(const gco_block* block, const gco_data* slot, int* detail_id) {
    if (!slot || slot->header->entity_type != GCO_DITTO || !slot->entity) return nullptr;
    const int id = static_cast<const ditto*>(slot->entity)->detail_id;
    const gco_data* d = live(block, id);
    if (!d || d->header->entity_type != GCO_DETAIL || !d->entity) return nullptr;
    if (detail_id) *detail_id = id;
    return static_cast<const detail*>(d->entity);
}

// The mask rows of one view.
struct MaskRows {
    std::vector<std::pair<int, const unsigned char*>> rows;   // nbits, mask
    explicit MaskRows(const gco_attribute_list* list) {
        if (!list || !list->attributes) return;
        for (int r = 0; r < list->num_attributes; ++r) {
            const gco_attribute& a = list->attributes[r];
            // A mask row is made with type 'i' and copied with type 't'; any
            // other row of the key holds no mask to read.
            if (a.key != kMaskKey || (a.value_type != 'i' && a.value_type != 't') || a.num_values < 2 || !a.values ||
                !a.values[1].mask || a.values[0].i < 0)
                continue;
            rows.emplace_back(a.values[0].i, a.values[1].mask);
        }
    }
    // 1 erased, 0 shown or beyond every mask.
    int erased(int e) const {
        if (e < 0) return 0;
        // Runs from the last row to the first, so a later row overrides an earlier one that also
        // covers e. For e = 10 the test reads byte 1 with 0x80 >> 2 = 0x20; a clear bit there
        // means erased.
        for (size_t r = rows.size(); r-- > 0;)
            if (rows[r].first > e) return (rows[r].second[e / 8] & (0x80u >> (e % 8))) ? 0 : 1;
        return 0;
    }
};

// A detail without a readable tag gives an empty string, so the result can go straight into the
// log messages.
std::string detail_tag(gco_block* block, int detail_id) {
    char text[256];
    if (get_tag_attribute(block->gco_data, detail_id, text, sizeof text) != 0) return std::string();
    return text;
}

// State shared by one walk down nested dittos. len is the nbits of the row being walked, while
// masks holds all rows of the view. Results go to the caller's members, and status is only ever
// lowered to 0, when something hidden is met.
struct Collector {
    gco_block* block;
    const MaskRows& masks;
    int len;
    std::vector<view_member>* members;
    int* status;

    // Walks the detail placed by ditto d and recurses into its dittos. path holds the ditto slots
    // above d and is the same again on return. top is copied into each member as its ditto_id: 0
    // for a view at root level, otherwise the ditto through which the view's detail was reached.
    void ditto_items(int d, int top, std::vector<const gco_data*>& path) {
        const gco_data* slot = live(block, d);
        int detail_id = 0;
        const detail* D = ditto_detail(block, slot, &detail_id);
        if (!D) return;
        // Only the dittos on the current chain are compared, so a detail may be placed many times
        // side by side. Meeting the same slot again on one chain would recurse without end.
        for (const gco_data* on : path)
            if (on == slot) {
                log_warn("Ditto %d places a detail that holds it - not followed in the view\n", d);
                return;
            }
        if (path.size() >= kDeepestDittoChain) {
            log_warn("Ditto %d lies more than %d dittos deep - not followed in the view\n", d,
                     static_cast<int>(kDeepestDittoChain));
            return;
        }
        // Pushed only after both refusals above, so that each push is matched by the pop at the
        // end and the early returns leave path balanced.
        path.push_back(slot);
        const std::string tag = detail_tag(block, detail_id);
        // shallow means the detail holds no live ditto, shown or hidden; all means no examined
        // item is hidden. Together they decide whether d can stand for its whole content.
        bool shallow = true, all = true;
        std::vector<int> local;
        for (int i = 0; i < D->num_ents && D->members; ++i) {
            const int k = D->members[i];
            const gco_data* item = live(block, k);
            if (!item) continue;
            const int type = item->header->entity_type;
            const bool is_ditto = type == GCO_DITTO;
            if (is_ditto) shallow = false;
            const char* name = member_type_name(type);
            if (!name) continue;
            int e = k;
            // A ditto beyond the mask is judged by the bit of the detail it places. With len 100,
            // ditto 120 placing detail 40 is decided by bit 40; if the detail were 130, the ditto
            // would be skipped as neither shown nor hidden.
            if (k >= len && is_ditto) {
                int inner = -1;
                if (!ditto_detail(block, item, &inner)) continue;
                e = inner;
            }
            if (e >= len) continue;
            if (!masks.erased(e)) {
                if (is_ditto) {
                    ditto_items(k, top, path);
                } else {
                    if (run_options.info)
                        log_info("DITTO GCO_ID %d DETAIL %d (%s) Item GCO_ID %d type %s is visible in view\n", d,
                                 detail_id, tag.c_str(), k, name);
                    local.push_back(k);
                }
            } else {
                if (!is_ditto && run_options.info)
                    log_info("DITTO GCO_ID %d DETAIL %d (%s) Item GCO_ID %d type %s is NOT visible in view\n", d,
                             detail_id, tag.c_str(), k, name);
                *status = 0;
                all = false;
            }
        }
        // Each member needs its own copy because path goes on changing. The copy ends with d's
        // slot and points into block->gco_data, so that array must stay in place while the members
        // are used.
        const std::vector<const gco_data*> copied = path;
        // A fully shown detail is recorded as the one ditto d, also when it has no members. With
        // some items hidden, the shown ones are recorded singly. A detail holding a live ditto
        // adds nothing at this level; its nested dittos add their own members in the recursion.
        if (shallow && all) {
            members->push_back(view_member{d, top, copied});
        } else if (shallow) {
            for (int k : local) members->push_back(view_member{k, top, copied});
        }
        path.pop_back();
    }
};

}  // namespace

// Gathers the mask rows afresh on each call. Code that tests many entities of one view does better
// to keep one MaskRows, as collect_visible_view_entities does.
int is_ent_erased_in_view(const gco_attribute_list* list, int e) { return MaskRows(list).erased(e); }

void collect_visible_view_entities(gco_block* block, int view_gco_id, std::vector<view_member>* members,
                                   int* status) {
    std::vector<view_member> found;
    // Stays 1 until a hidden entity is met, so a dead view id or a view without a usable mask
    // counts as showing everything.
    int st = 1;
    const int limit = scan_limit(block);
    log_debug("gco ents (original) [%d]\n", limit);
    log_debug("View 3D id [%d]\n", view_gco_id);
    const gco_data* view = live(block, view_gco_id);
    const gco_attribute_list* list = view ? view->attributes : nullptr;
    if (list && list->attributes) {
        const MaskRows masks(list);
        // Room for what a view with some of its entities shown may hold, so
        // that the list is not moved again and again as it grows.
        if (!masks.rows.empty()) found.reserve(static_cast<size_t>(limit) / 2 + 16);
        for (const auto& row : masks.rows) {
            const int len = row.first;
            Collector c{block, masks, len, &found, &st};
            std::vector<const gco_data*> path;
            // A view with usage 'n' is judged against the block's own 'n' entities. Any other view
            // is taken to lie inside a detail and is judged through a ditto that places that
            // detail.
            if (view->header->usage == 'n') {
                for (int j = 0; j < limit; ++j) {
                    const gco_data* slot = &block->gco_data[j];
                    if (!slot->header || slot->header->usage != 'n') continue;
                    const int type = slot->header->entity_type;
                    const char* name = member_type_name(type);
                    if (!name) continue;
                    const bool is_ditto = type == GCO_DITTO;
                    int e = j;
                    if (j >= len && is_ditto) {
                        int inner = -1;
                        if (!ditto_detail(block, slot, &inner)) continue;
                        e = inner;
                    }
                    if (e >= len) continue;
                    if (!masks.erased(e)) {
                        if (is_ditto) {
                            // Top is 0 here because the view is not seen through a ditto. path is
                            // empty before each such call, since ditto_items restores it.
                            c.ditto_items(j, 0, path);
                        } else {
                            if (run_options.debug)
                                log_debug("GCO_ID %d type %s on root node is visible in view %d\n", j, name,
                                          view_gco_id);
                            found.push_back(view_member{j, 0, {}});
                        }
                    } else {
                        st = 0;
                    }
                }
            } else {
                // Finds the first ditto in slot order whose detail lists the view among its
                // members, and walks only that one. Its id j becomes the ditto_id of the members
                // found, from which addViewMembers finds the subassembly node.
                for (int j = 0; j < limit; ++j) {
                    const detail* D = ditto_detail(block, live(block, j), nullptr);
                    if (!D) continue;
                    bool holds = false;
                    for (int i = 0; i < D->num_ents && D->members && !holds; ++i) holds = D->members[i] == view_gco_id;
                    if (!holds) continue;
                    c.ditto_items(j, j, path);
                    break;
                }
            }
        }
    }
    if (status) *status = st;
    // The partial result is handed over only if something is hidden. Otherwise members is emptied,
    // so an old content can't be mistaken for a result. Both output pointers may be null.
    if (members) {
        members->clear();
        if (st == 0) *members = std::move(found);
    }
}

// Reads a comma-separated list of numbers and keeps the order of first appearance: "12,7,x,12,9"
// gives 12, 7, 9. Pieces that don't start with a number, or are negative or beyond 32 bits, are
// skipped.
std::vector<int> get_related_face_ids(const gco_data* slots, int32_t count, int gco_id) {
    std::vector<int> ids;
    if (!slots || gco_id < 0 || gco_id >= count || !slots[gco_id].attributes) return ids;
    const gco_attribute_list* list = slots[gco_id].attributes;
    for (int r = 0; r < list->num_attributes && list->attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.key != kRelatedFacesKey || a.value_type != 't') continue;
        const char* p = a.num_values >= 1 && a.values ? a.values[0].t : nullptr;
        while (p && *p) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            if (end != p && v >= 0 && v <= 0x7fffffffL) {
                bool seen = false;
                for (int id : ids) seen = seen || id == v;
                if (!seen) ids.push_back(static_cast<int>(v));
            }
            // Moves on from p and not from end, so trailing text after a number is ignored: "3
            // 5,8" gives 3 and 8.
            const char* comma = std::strchr(p, ',');
            p = comma ? comma + 1 : nullptr;
        }
        // Only the first 't' row of the key counts, even when it yields no number.
        break;
    }
    return ids;
}

namespace {

// he_id is the face's he_id, not its GCO id. A null path adds the face with an empty path string.
// A refusal by JT is logged and the caller carries on.
void add_group_face(JtkPMIDesignGroup* group, int he_id, const std::string* path, int view_id) {
    if (path)
        log_debug("associateFaceToModelView --- face %d model View %d path %s\n", he_id, view_id, path->c_str());
    else
        log_debug("associateFaceToModelView --- face %d model View %d\n", he_id, view_id);
    if (group->addEntity(he_id, kRefFace, JtkString(path ? *path : std::string()), kGroupMemberFlag) != 1)
        log_error("Error adding face %d to model View %d\n", he_id, view_id);
}

// Gives 0 both for a null node and for a node that can't report its id; the value is used only in
// log messages.
int node_id(const JtkHierarchy* node) {
    int id = 0;
    return node && node->getId(id) ? id : 0;
}

}  // namespace

// m is the id of the model view, g that of the design group and v the GCO id of the view. The
// group must already be on the part, since it is looked up by id. Without it, or when nothing is
// hidden, the method returns with status 1 and adds nothing.
void ModelViewAssoc::addViewMembers(int m, int g, int v, JtkPMIModelView*, gco_block* block, int* status) {
    if (status) *status = 1;
    if (!part_ || !block) return;
    const int index = find_pmi_entity_index(part_, g);
    auto* group = index < 0 ? nullptr
                            : dynamic_cast<JtkPMIDesignGroup*>(
                                  static_cast<JtkPMIEntity*>(part_->getEntity(JtkPMI_ENTITY, index)));
    std::vector<view_member> members;
    int st = 1;
    collect_visible_view_entities(block, v, &members, &st);
    if (st != 0 || !group) return;
    // Only a successful instance relationship sets this to 0. Entities added to the group leave it
    // at -1, so -1 doesn't mean that the group is empty.
    int result = -1;
    log_info("View 3d geom count [%d]\n", static_cast<int>(members.size()));
    if (members.empty()) log_info("View 3d - has no related GEOM\n");
    const int limit = scan_limit(block);
    const int part_id = node_id(part_);
    for (const view_member& member : members) {
        const int x = member.gco_id;
        // The node is looked up only for a view seen through a ditto (ditto_id 1 or more). It
        // supplies the reference path for the faces of solids below.
        JtkHierarchy* node = member.ditto_id >= 1 ? find_subassembly_node(part_, member.ditto_id) : nullptr;
        // Needed although the root scan stays below limit: items reached through a detail are
        // collected without that check and may have higher ids.
        if (x < 0 || x >= limit) {
            log_warn("Capture Geom Id out of gco block range [%d]\n", x);
            continue;
        }
        const gco_data* slot = live(block, x);
        if (!slot) continue;
        const int type = slot->header->entity_type;
        log_debug("Processing gco_id %d he_id %d type %d - ditto id %d\n", x, slot->he_id, type, member.ditto_id);
        switch (type) {
            case GCO_CONIC:
            case GCO_STRING:
            case GCO_PCURVE:
                // Wires and edges enter the group under their GCO id x, whereas faces enter under
                // their he_id.
                log_debug("associateWireToModelView --- part %d wire %d model View %d\n", part_id, x, m);
                group->addEntity(x, kRefWire, JtkString(), kGroupMemberFlag);
                break;
            case GCO_EDGE:
                log_debug("associateEdgeToModelView --- part %d edge %d model View %d\n", part_id, x, m);
                group->addEntity(x, kRefEdge, JtkString(), kGroupMemberFlag);
                break;
            case GCO_FACE: {
                int32_t holder = 0;
                // The map gives the node that holds the face, and the path text is made from that
                // node. A face missing from the map is left out of the group.
                if (he_id_part_map.lookup(slot->he_id, &holder)) {
                    std::string text;
                    get_node_path_text(holder, &text);
                    add_group_face(group, slot->he_id, &text, m);
                }
                break;
            }
            // Surface types, as named in member_type_name. The surface itself is not added; the
            // faces listed in its attribute stand for it, and their numbers are looked up in the
            // map directly as he_ids.
            case 7: case 8: case 9: case 10: case 31: case 32: case 33: case 34:
                for (int f : get_related_face_ids(block->gco_data, block->num_ents, x)) {
                    log_info("surface [%d] has a related face cad id [%d]\n", x, f);
                    int32_t holder = 0;
                    if (he_id_part_map.lookup(f, &holder)) {
                        std::string text;
                        get_node_path_text(holder, &text);
                        add_group_face(group, f, &text, m);
                    }
                }
                break;
            case GCO_BREP:
            case GCO_OPEN_SOLID: {
                log_debug("Adding visible SOLID gco id %d he_id %d ditto_id %d to model view %d\n", x, slot->he_id,
                          member.ditto_id, m);
                std::string text;
                if (node) make_node_reference_path(node, &text);
                const auto* solid = static_cast<const gco_brep*>(slot->entity);
                // faceid is one flat array over all shells, so position runs on from shell to
                // shell. With nfaces {2, 3}, shell 0 uses entries 0 and 1 and shell 1 entries 2 to
                // 4. Restarting it for each shell would read the first faces again.
                int position = 0;
                for (int s = 0; solid && s < solid->nshells && solid->nfaces && solid->faceid; ++s)
                    for (int f = 0; f < solid->nfaces[s]; ++f, ++position) {
                        const gco_data* face = live(block, solid->faceid[position]);
                        if (face) add_group_face(group, face->he_id, node ? &text : nullptr, m);
                    }
                break;
            }
            case GCO_DITTO: {
                int detail_id = 0;
                // detail_id stays 0 if the detail can't be resolved, and the tag lookup is then
                // skipped.
                ditto_detail(block, slot, &detail_id);
                const std::string tag = detail_id > 0 ? detail_tag(block, detail_id) : std::string();
                if (!tag.empty())
                    log_info("Adding visible DITTO gco id %d (%s) he_id %d ditto_id %d to model view %d\n", x,
                             tag.c_str(), slot->he_id, member.ditto_id, m);
                // A fully shown ditto becomes a relationship between its instance and the model
                // view, not an entity of the group. The member's path ends with the ditto's own
                // slot and gives the chain of placements that tells this instance from others of
                // the same detail.
                JtkPMIReference first, second;
                first.setEntityId(x);
                first.setEntityType(kRefNode);
                add_ditto_chain_links(block->gco_data, block->num_ents, member.path.data(),
                                      static_cast<int>(member.path.size()), part_, &first);
                second.setEntityId(m);
                second.setEntityType(kRefModelView);
                if (part_->addRelationship(kRelationInstanceToView, first, second) == 1)
                    result = 0;
                else
                    log_error("Error associating Part Instance to Model View\n");
                break;
            }
            default:
                log_debug("Default clause when processing DG - entity %d type %d \n", x, type);
                break;
        }
    }
    // The group is tied to the model view only when it holds something; a view showing just whole
    // dittos can leave it empty. A failure here is logged and doesn't change the status.
    if (group->numEntities() > 0) {
        JtkPMIReference first, second;
        first.setEntityId(g);
        first.setEntityType(kRefDesignGroup);
        second.setEntityId(m);
        second.setEntityType(kRefModelView);
        if (part_->addRelationship(kRelationPlain, first, second) != 1)
            log_error("Error associating design group to Model View\n");
    }
    if (status) *status = result;
}
