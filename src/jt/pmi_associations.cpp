// PMI associations (see pmi_associations.h).
#include "jt/pmi_associations.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/topology.h"
#include "jt/he_id_part_map.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_writers.h"
#include "jt/reference_paths.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

// When an entity has a row with this key, write_pmi_associations takes the targets from text rows
// and does not look at the datum links, even if the text turns out to be null or empty.
constexpr int kAssociationKey = 8884;     // association text row
constexpr int kRelationPlain = 10;        // target without leader, instance path
constexpr int kRelationLeader = 11;       // target through a leader
constexpr int kRefEdge = 48;
constexpr int kRefFace = 49;
// The same number as kRefFace, so with the sphere option a vertex target is related with the
// entity type of a face.
constexpr int kRefVertexSphere = 49;
constexpr int kRefVertexRefPoint = 40;
constexpr int kRefVertex = 50;
constexpr int kRefWire = 52;
constexpr int kRefNode = 55;

// Slot at index id, or null when the index is out of range or the slot has no header. Index 0
// passes, so a caller for which 0 means "none" has to test that itself, as the edge loop of
// build_solid_split_table does.
const gco_data* live_slot(const gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    const gco_data* slot = &block->gco_data[id];
    return slot->header ? slot : nullptr;
}

// Text of the first value of a 't' row, or null.
const char* row_text(const gco_attribute& a) {
    if (a.value_type != 't' || a.num_values < 1 || !a.values) return nullptr;
    return a.values[0].t;
}

// First row of list with key and value type 't', or null.
const gco_attribute* first_text_row(const gco_attribute_list* list, int key) {
    // The match is on the key alone; the value type is tested by row_text, so a row found here can
    // still yield a null text.
    if (!list || !list->attributes) return nullptr;
    for (int r = 0; r < list->num_attributes; ++r)
        if (list->attributes[r].key == key) return &list->attributes[r];
    return nullptr;
}

// The reference point option is tested first and wins when both options are set. The number has to
// suit the form in which the run writes its points, which is why it is chosen per call and not
// fixed like those for edges and faces.
int vertex_entity_type() {
    if (run_options.create_point_as_ref_point) return kRefVertexRefPoint;
    if (run_options.create_point_sphere) return kRefVertexSphere;
    return kRefVertex;
}

// What a target's GCO kind and entity type are, from its TYPE word; false
// for a TYPE that names no target.
bool target_kind(const std::string& type, int* kind, int* entity_type) {
    // The comparison is exact: "face" or " FACE" names no target. On false, both outputs keep what
    // they held.
    if (type == "VERTEX") {
        *kind = GCO_VERTEX;
        *entity_type = vertex_entity_type();
    } else if (type == "EDGE") {
        *kind = GCO_EDGE;
        *entity_type = kRefEdge;
    } else if (type == "FACE") {
        *kind = GCO_FACE;
        *entity_type = kRefFace;
    } else {
        return false;
    }
    return true;
}

// The copies the body builder gave the face or edge he_id while it built
// the bodies written so far (the solid he_id table, whose face and edge
// he_ids make_he_ids_unique made unique), appended to ids unless there.
void append_body_builder_copies(int gco_kind, int he_id, std::vector<int>* ids) {
    for (const solid_he_id_row& row : solid_he_id_table) {
        // A negative gco_id or he_id marks the end of the rows in use, so nothing behind it is
        // read.
        if (row.gco_id < 0 || row.he_id < 0) break;
        // Any kind other than a face reads the edge list. find_split_copies calls this for faces
        // and edges alone, having settled other kinds earlier.
        const std::vector<solid_he_id_entry>& entries = gco_kind == GCO_FACE ? row.faces : row.edges;
        for (const solid_he_id_entry& entry : entries) {
            if (entry.he_id != he_id) continue;
            for (int32_t copy : entry.copies)
                if (std::find(ids->begin(), ids->end(), copy) == ids->end()) ids->push_back(copy);
            // The he_ids are unique across the table, so the first match is the whole answer and
            // the remaining rows need no search.
            return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- the split table ---

std::vector<solid_split_entry>* solid_split_table = nullptr;

void clear_solid_split_table() {
    delete solid_split_table;
    solid_split_table = nullptr;
}

void build_solid_split_table(gco_block* block) {
    // Clearing comes before the early returns, so a block without solids or dimensions leaves the
    // table absent instead of keeping the entries of the previous block.
    clear_solid_split_table();
    if (!block || !block->gco_data) return;
    // A first pass finds out whether the table is needed at all: it takes at least one dimension2
    // and one solid, each with a he_id that is not negative.
    bool has_dimension = false, has_solid = false;
    for (int id = 0; id < block->num_ents; ++id) {
        const gco_data* slot = live_slot(block, id);
        if (!slot || slot->he_id < 0) continue;
        const int type = slot->header->entity_type;
        has_dimension = has_dimension || type == GCO_DIMENSION2;
        has_solid = has_solid || type == GCO_BREP || type == GCO_OPEN_SOLID;
    }
    if (!has_dimension || !has_solid) return;
    auto* table = new std::vector<solid_split_entry>();
    for (int id = 0; id < block->num_ents; ++id) {
        const gco_data* slot = live_slot(block, id);
        if (!slot || slot->he_id < 0 || !slot->entity) continue;
        const int type = slot->header->entity_type;
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        // B-reps and open solids are both read through gco_brep, so the shell and face fields used
        // below must mean the same for either type.
        const auto* solid = static_cast<const gco_brep*>(slot->entity);
        solid_split_entry entry{slot->he_id, {}, {}};
        // faceid is one flat array over all shells, so position runs on from shell to shell. With
        // nfaces {2, 3}, the second shell reads positions 2 to 4. It is advanced in the loop
        // header so that a face skipped by continue still uses up its position.
        int position = 0;
        for (int s = 0; s < solid->nshells && solid->nfaces && solid->faceid; ++s) {
            for (int f = 0; f < solid->nfaces[s]; ++f, ++position) {
                const gco_data* face_slot = live_slot(block, solid->faceid[position]);
                if (!face_slot || face_slot->header->entity_type != GCO_FACE || !face_slot->entity) continue;
                entry.faces.push_back(solid_split_record{face_slot->he_id, {}});
                const auto* face = static_cast<const gco_face*>(face_slot->entity);
                int uses = 0;
                // edgeptr is likewise flat over the domains of the face, so the edge uses are
                // summed first: nedges {4, 1} gives 5 entries to read. Negative counts add
                // nothing.
                for (int d = 0; d < face->ndom && face->nedges; ++d) uses += face->nedges[d] > 0 ? face->nedges[d] : 0;
                for (int u = 0; u < uses && face->edgeptr; ++u) {
                    const gco_data* edge_slot = live_slot(block, face->edgeptr[u]);
                    // Index 0 is refused here although live_slot accepts it; negative indices
                    // already come back as null.
                    if (face->edgeptr[u] <= 0 || !edge_slot || edge_slot->header->entity_type != GCO_EDGE) continue;
                    // An edge shared by two faces of the solid is met once per face but gets one
                    // record. The scan is linear, so its cost grows with the number of edges
                    // already recorded.
                    bool seen = false;
                    for (const solid_split_record& r : entry.edges) seen = seen || r.he_id == edge_slot->he_id;
                    if (!seen) entry.edges.push_back(solid_split_record{edge_slot->he_id, {}});
                }
            }
        }
        table->push_back(std::move(entry));
    }
    // Published when complete. The table can be empty but not null, when the solids seen in the
    // first pass carry no entity data, so readers test for both.
    solid_split_table = table;
}

// The table is searched first, and the block is scanned for an edge that no solid in the table
// uses. ids may be null when just the result matters; otherwise it is emptied first, so it holds
// nothing from an earlier call when 0 is returned.
int find_split_copies(gco_block* block, int gco_kind, int he_id, std::vector<int>* ids) {
    if (ids) ids->clear();
    int found = 0;
    if (solid_split_table && !solid_split_table->empty()) {
        for (const solid_split_entry& entry : *solid_split_table) {
            if (entry.he_id < 0) break;
            // Vertices have no records, so any usable entry in the table counts as found, without
            // checking that the he_id exists. Without a table, a vertex gives 0.
            if (gco_kind != GCO_FACE && gco_kind != GCO_EDGE) {
                found = 1;
                break;
            }
            const std::vector<solid_split_record>& records = gco_kind == GCO_FACE ? entry.faces : entry.edges;
            for (const solid_split_record& r : records)
                if (r.he_id == he_id) {
                    if (ids) {
                        *ids = r.copies;
                        // Appended after the record's own copies, so those keep their order and
                        // come first; an id in both lists appears once.
                        append_body_builder_copies(gco_kind, he_id, ids);
                    }
                    found = 1;
                    break;
                }
            if (found) break;
        }
    }
    if (found == 0 && gco_kind == GCO_EDGE && block && block->gco_data) {
        for (int id = 0; id < block->num_ents; ++id) {
            const gco_data* slot = live_slot(block, id);
            if (!slot || slot->header->entity_type != GCO_EDGE || slot->he_id != he_id || !slot->entity) continue;
            if (ids) *ids = {static_cast<const gco_edge*>(slot->entity)->curvid};
            // The scan goes on after a match, so if several edge slots share the he_id, ids ends
            // up with the curvid of the last one.
            found = -1;
        }
    }
    return found;
}

// ----------------------------------------------------------- the association text ---

std::vector<pmi_assoc_pair> parse_pmi_association_text(const char* text, int* pair_count) {
    std::vector<pmi_assoc_pair> pairs;
    if (pair_count) *pair_count = 0;
    if (!text) return pairs;
    size_t commas = 0;
    for (const char* c = text; *c; ++c) commas += *c == ',';
    // The count comes from the commas and not from the pairs returned. "DITTO,5,FACE,12" has 3
    // commas and gives (3 + 1) / 2 = 2, so DITTO and GROUP pairs count as well; an empty text
    // gives 0.
    if (pair_count) *pair_count = static_cast<int>((commas + 1) / 2 > 0x7fffffff ? 0x7fffffff : (commas + 1) / 2);
    const char* p = text;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        if (!comma) break;   // a pair without a comma ends the parse
        pmi_assoc_pair pair{std::string(p, static_cast<size_t>(comma - p)), 0, false};
        const char* value = comma + 1;
        const char* end = std::strchr(value, ',');
        // The value runs to the next comma or to the end of the text. For "FACE," it is empty, and
        // the pair is still returned, marked unusable.
        const std::string number(value, end ? static_cast<size_t>(end - value) : std::strlen(value));
        if (!number.empty()) {
            char* stop = nullptr;
            // strtod sets errno on a range error but does not reset it on success, so an old value
            // would make a good number look bad. "12.7" becomes 12, while "12 " is refused because
            // the blank stops the conversion before the end.
            errno = 0;
            const double v = std::strtod(number.c_str(), &stop);
            // Only a whole decimal number in the he_id range names something.
            if (stop && *stop == '\0' && errno == 0 && std::isfinite(v) && v >= 0.0 && v < 2147483648.0) {
                pair.value = static_cast<int>(v);
                pair.usable = true;
            }
        }
        pairs.push_back(std::move(pair));
        if (!end) break;
        p = end + 1;
    }
    return pairs;
}

// ---------------------------------------------------------------------- the writers ---

namespace {

// What stays the same for all targets of one PMI entity. The pointers are borrowed for the
// duration of one write_pmi_associations call.
struct AssocContext {
    JtkUnitHierarchy* part;          // part node the relationships go on
    JtkPMIAnnotation* annotation;    // the PMI entity, when it has leaders
    gco_block* block;                // the model
    int cad;                         // the PMI entity's cad type
};

// Adds one relationship from the current PMI entity to the geometry id. pmi_id_counter must still
// be the id of the entity just written, since it is the source of the relationship.
void add_pmi_geometry_reference(const AssocContext& c, const std::vector<int>& path, int entity_type, int id,
                                int leader) {
    JtkPMIReference first;
    first.setEntityId(pmi_id_counter);
    first.setEntityType(c.cad);
    JtkPMIReference second;
    int32_t node_id = 0;
    // Dittos named before the target decide the path. Without them, the part that holds the id is
    // looked up, and if the map does not know the id either, the reference goes out without a
    // path.
    if (!path.empty()) {
        add_ditto_path_links(c.block->gco_data, c.block->num_ents, path.data(), static_cast<int>(path.size()), c.part,
                             &second);
    } else if (he_id_part_map.lookup(id, &node_id)) {
        set_reference_path_by_id(node_id, &second);
    }
    JtkString text;
    second.getPath(text);
    if (!text.isEmpty()) log_debug("DIM2-ASSOC he-id %d JTREFP: %s\n", id, text.c_str());
    second.setEntityId(id);
    second.setEntityType(entity_type);
    c.part->addRelationship(leader >= 0 ? kRelationLeader : kRelationPlain, first, second);
    // The relationship alone does not tie a leader to its target, so the annotation's leader gets
    // the same reference. A negative leader means a plain relationship.
    if (leader >= 0 && c.annotation) c.annotation->setLeaderReference(leader, second, 1);
}

// One target: h itself (unless it is found only as a free edge, whose curve
// is then the one id related, as a wire) and each of its copies, with leader.
void relate_target(const AssocContext& c, const std::vector<int>& path, int found, int entity_type, int h,
                   const std::vector<int>& copies, int leader) {
    // For found 1, h 40 and copies {41, 42}, three relationships are made: to 40, 41 and 42. For
    // found -1 the single curve id in copies is related as a wire, and h itself is left out.
    const int type = found == -1 ? kRefWire : entity_type;
    if (found == 1) add_pmi_geometry_reference(c, path, type, h, leader);
    for (int copy : copies) add_pmi_geometry_reference(c, path, type, copy, leader);
}

void associate_by_text(const AssocContext& c, const char* text) {
    int pairs = 0;
    const std::vector<pmi_assoc_pair> items = parse_pmi_association_text(text, &pairs);
    const int nl = c.annotation ? c.annotation->numLeaders() : 0;
    std::vector<int> path;
    // Counts the targets related so far and serves as the leader index; skipped pairs and targets
    // that are not found do not advance it.
    int n = 0;
    for (const pmi_assoc_pair& item : items) {
        if (item.type == "DITTO" || item.type == "GROUP") {
            if (item.usable) path.push_back(item.value);
            continue;
        }
        int kind = 0, entity_type = 0;
        if (!target_kind(item.type, &kind, &entity_type)) continue;
        if (!item.usable) {
            log_debug("PMI Assocation value of %s is not a he_id - skipped\n", item.type.c_str());
            continue;
        }
        const int h = item.value;
        std::vector<int> copies;
        const int found = find_split_copies(c.block, kind, h, &copies);
        if (found == 0) {
            log_debug("PMI Assocation he_id %d does NOT exist in geometry\n", h);
            continue;
        }
        // Each target found gets a plain relationship first; those through leaders come on top of
        // it.
        relate_target(c, path, found, entity_type, h, copies, -1);
        // With as many leaders as pairs, target n takes leader n. With more leaders than pairs,
        // each target is related through every leader. With fewer, targets take leaders in turn
        // until they run out: "DITTO,5,FACE,12" counts 2 pairs, so a single leader goes to the
        // face.
        if (nl == pairs) {
            relate_target(c, path, found, entity_type, h, copies, n);
        } else if (pairs < nl) {
            for (int leader = 0; leader < nl; ++leader) relate_target(c, path, found, entity_type, h, copies, leader);
        } else if (n < nl) {
            relate_target(c, path, found, entity_type, h, copies, n);
        }
        // The dittos apply to the target just related; the next one starts with an empty path and
        // collects its own.
        path.clear();
        ++n;
    }
}

void associate_by_datums(const AssocContext& c, const dimension2* d) {
    const int nl = c.annotation ? c.annotation->numLeaders() : 0;
    std::vector<int> path;
    int n = 0;
    for (int k = 0; k < d->ndatum && d->datum; ++k) {
        const dim2_datum* datum = d->datum[k];
        if (!datum) continue;
        // Despite its name, the datum's he_id is used as a slot index in the block. The he_id that
        // the references need is read from the slot found there.
        const gco_data* linked = live_slot(c.block, datum->he_id);
        if (datum->type == 10) {
            if (linked) path.push_back(linked->he_id);
            continue;
        }
        int kind = 0, entity_type = 0;
        if (datum->type == 2) target_kind("VERTEX", &kind, &entity_type);
        else if (datum->type == 8) target_kind("EDGE", &kind, &entity_type);
        else if (datum->type == 9) target_kind("FACE", &kind, &entity_type);
        else continue;
        if (!linked) {
            log_debug("PMI Assocation datum %d names no entity of the model - skipped\n", datum->he_id);
            continue;
        }
        const int h = linked->he_id;
        std::vector<int> copies;
        const int found = find_split_copies(c.block, kind, h, &copies);
        if (found == 0) {
            log_debug("PMI Assocation he_id %d does NOT exist in geometry\n", h);
            continue;
        }
        // Unlike the text form, each target gets one set of relationships: through leader n while
        // there are leaders left, plain after that.
        relate_target(c, path, found, entity_type, h, copies, n < nl ? n : -1);
        path.clear();
        ++n;
    }
}

// The items of text split at every comma.
std::vector<std::string> comma_items(const char* text) {
    std::vector<std::string> items;
    const char* p = text;
    // Empty items are kept, so a text with k commas gives k + 1 items and the list has at least
    // one. The caller relies on this when it counts positions from the end.
    for (;;) {
        const char* comma = std::strchr(p, ',');
        items.emplace_back(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
        if (!comma) break;
        p = comma + 1;
    }
    return items;
}

}  // namespace

int associate_pmi_instance_path(JtkUnitHierarchy* part, gco_block*, int gco_id, int cad, const char* text) {
    if (!text || !part) return 0;
    const std::vector<std::string> items = comma_items(text);
    const size_t m = items.size();
    size_t off = 0;
    // off is the distance of the ditto id from the end. "FACE,3,DITTO,7" has DITTO second to last,
    // so off is 1 and the id is 7; "DITTO,7,VERTEX,9" gives off 3 and again 7. An odd item count
    // means a broken pair and no instance path. Case is ignored here, while associate_by_text
    // wants exact capitals.
    if (m > 1 && m % 2 == 0 && strcasecmp(items[m - 2].c_str(), "DITTO") == 0)
        off = 1;
    else if (m > 3 && m % 2 == 0 && strcasecmp(items[m - 4].c_str(), "DITTO") == 0 &&
             strcasecmp(items[m - 2].c_str(), "VERTEX") == 0)
        off = 3;
    if (off == 0) return 0;
    const std::string& number = items[m - off];
    char* stop = nullptr;
    errno = 0;
    // The same number rule as in parse_pmi_association_text; the range is tested before the cast
    // because converting a double that does not fit an int is undefined.
    const double v = std::strtod(number.c_str(), &stop);
    if (number.empty() || !stop || *stop != '\0' || errno != 0 || !std::isfinite(v) || v < 0.0 ||
        v >= 2147483648.0) {
        log_info("PMI-INST (INST PATH) ditto id of PMI Id %d is not a number - no instance path\n", gco_id);
        return 0;
    }
    const int d = static_cast<int>(v);
    log_info("PMI-INST (INST PATH) found for PMI Id %d Inst Ditto Id %d\n", gco_id, d);
    JtkEntityList* list = nullptr;
    get_node_list_by_id(d, &list);
    if (!list) log_info("failed to make JT path for instance\n");
    if (!list || list->numEntities() == 0) {
        log_info("No NG ID path found for ditto %d\n", d);
        return 0;
    }
    std::string path_text;
    const bool has_text = get_node_path_text(d, &path_text) == 1;
    log_info("PMI-INST (INST PATH) NG PATH %s to PMI %d\n", has_text ? path_text.c_str() : "NULL", pmi_id_counter);
    JtkPMIReference first;
    first.setEntityId(pmi_id_counter);
    first.setEntityType(cad);
    JtkPMIReference second;
    // The target is a node and not a piece of geometry, so the reference carries the node path and
    // type but is given no entity id here.
    link_reference_path(list, &second);
    second.setEntityType(kRefNode);
    return part->addRelationship(kRelationPlain, first, second);
}

int write_pmi_associations(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
    const gco_data* slot = live_slot(block, gco_id);
    if (!part || !slot) return -1;
    // The PMI entity must already be on the part, as it is found by the current counter value.
    const int index = find_pmi_entity_index(part, pmi_id_counter);
    if (index < 0) return -1;
    auto* entity = static_cast<JtkPMIEntity*>(part->getEntity(JtkPMI_ENTITY, index));
    if (!entity) return -1;
    // An entity that is not an annotation gives a null pointer here; the writers then count zero
    // leaders and make plain relationships.
    AssocContext c{part, dynamic_cast<JtkPMIAnnotation*>(entity), block, entity->getCadType()};
    const gco_attribute* row = first_text_row(slot->attributes, kAssociationKey);
    if (row) {
        const char* text = row_text(*row);
        if (run_options.pmi_assoc_inst) associate_pmi_instance_path(part, block, gco_id, c.cad, text);
        // With occur_tree, every association row that mentions a DITTO is used, so one annotation
        // can be related in several occurrences, and rows without one are passed over. Otherwise
        // the first row alone counts.
        if (run_options.occur_tree) {
            const gco_attribute_list* list = slot->attributes;
            for (int r = 0; r < list->num_attributes; ++r) {
                const gco_attribute& a = list->attributes[r];
                const char* t = a.key == kAssociationKey ? row_text(a) : nullptr;
                if (t && std::strstr(t, "DITTO")) associate_by_text(c, t);
            }
        } else if (text && *text) {
            associate_by_text(c, text);
        }
        return 0;
    }
    if (slot->header->entity_type == GCO_DIMENSION2 && slot->entity) {
        const auto* d = static_cast<const dimension2*>(slot->entity);
        if (d->ndatum > 0) {
            associate_by_datums(c, d);
            return 0;
        }
    }
    return -1;
}

int put_pmi_associations(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
    return write_pmi_associations(part, block, gco_id);
}
