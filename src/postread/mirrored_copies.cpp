// Mirrored and scaled detail copies (see the header).
#include "postread/mirrored_copies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "blockops/block_copy.h"
#include "blockops/detail_explosion.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"
#include "geometry/entity_deletion.h"

namespace {

constexpr double FACTOR_TOLERANCE = 1e-5;   // factors this close to 1 are rigid
constexpr double ZERO_FACTOR = 1e-6;        // factors this close to 0 are degenerate

bool in_block(const gco_block* block, int id) { return id >= 0 && id < block->num_ents; }

// Looks at the header only and not at he_id, so a detail that carries DETAIL_ORPHAN_MARK is still
// found as a detail. Matching against earlier copies and the final removal both depend on that.
// The result is 0 for an id out of range or a slot without header.
int type_of(const gco_block* block, int id) {
    if (!in_block(block, id) || !block->gco_data[id].header) return 0;
    return block->gco_data[id].header->entity_type;
}

// Checks id and type before the cast. The result is also null when the slot has no entity, so one
// null test covers every case.
ditto* ditto_object(gco_block* block, int id) {
    if (type_of(block, id) != GCO_DITTO) return nullptr;
    return static_cast<ditto*>(block->gco_data[id].entity);
}

detail* detail_object(gco_block* block, int id) {
    if (type_of(block, id) != GCO_DETAIL) return nullptr;
    return static_cast<detail*>(block->gco_data[id].entity);
}

// Returns a copy of the list, not a view of it. Callers append slots, recurse and delete entities
// while they walk the members, and the copy stays valid through all of that. It is empty for
// anything that is no detail.
std::vector<int32_t> members_of(gco_block* block, int id) {
    std::vector<int32_t> members;
    const detail* object = detail_object(block, id);
    if (object && object->members && object->num_ents > 0)
        members.assign(object->members, object->members + object->num_ents);
    return members;
}

// Taken over the first nine values, the 3 x 3 part of the placement. It is negative when the
// matrix mirrors.
double determinant(const ditto* placement) {
    const double* m = placement->transform;
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Combines the matrix and the separate scale into one signed number. A rotation with scale 2 gives
// 2, and a mirror matrix such as diag(-1, 1, 1) with scale 1 gives -1.
double instance_factor(const ditto* placement) { return determinant(placement) * placement->scale; }

// A pure mirror is caught by the same test as a scale: for -1 the distance to 1 is 2, far above
// the tolerance.
bool mirrors_or_scales(double factor) { return std::fabs(factor - 1) > FACTOR_TOLERANCE; }

// True when every value of the placement is finite and its factor is not degenerate.
bool placement_usable(const ditto* placement) {
    // Covers the translation values as well as the matrix, since one non-finite number anywhere
    // would spread into the copied geometry.
    for (double v : placement->transform)
        if (!std::isfinite(v)) return false;
    const double factor = instance_factor(placement);
    return std::isfinite(placement->scale) && std::isfinite(factor) && std::fabs(factor) > ZERO_FACTOR;
}

// Divides the matrix by r and makes the scale 1.
void make_rigid(ditto* placement, double r) {
    // Only the nine matrix values are divided; the translation at 9 to 11 is left alone. Dividing
    // diag(-1, 1, 1) by -1 gives diag(1, -1, -1), a plain rotation, and the sign then has to be
    // carried by the geometry of the detail. Callers pass an r worked out from the old scale,
    // which is overwritten here.
    for (int k = 0; k < 9; ++k) placement->transform[k] /= r;
    placement->scale = 1.0;
}

// True when a slot other than skip holds a ditto (by header type) of detail id.
bool detail_used_elsewhere(gco_block* block, int detail_id, int skip) {
    // The skip slot is the ditto being redirected or removed, so the answer tells whether the
    // detail is still needed without it. The whole block is scanned on each call.
    for (int j = 0; j < block->num_ents; ++j) {
        if (j == skip) continue;
        const gco_data& slot = block->gco_data[j];
        if (!slot.header || slot.header->entity_type != GCO_DITTO || !slot.entity) continue;
        if (static_cast<const ditto*>(slot.entity)->detail_id == detail_id) return true;
    }
    return false;
}

std::string tag_of(gco_block* block, int id) {
    // The text belongs to the caller and is freed here after being copied. A missing tag gives an
    // empty string.
    char* text = get_text_attribute(block->gco_data, id);
    std::string tag = text ? text : "";
    std::free(text);
    return tag;
}

// Sets the first TAG row of entity id to name, or adds one.
void set_tag(gco_block* block, int id, const std::string& name) {
    int index = 0;
    if (find_attribute_by_key(block->gco_data, id, ATTR_KEY_TAG, &index) == 0) {
        const gco_attribute& row = block->gco_data[id].attributes->attributes[index];
        // A row that already holds this name is left untouched. If the values cannot be replaced,
        // the row is deleted and the tag is added afresh below.
        if (row.value_type == 't' && row.num_values > 0 && row.values && row.values[0].t && name == row.values[0].t)
            return;
        const char* texts[1] = {name.c_str()};
        if (set_text_attribute_values(block->gco_data, id, index, 1, texts) == 0) return;
        delete_attribute(block->gco_data, id, index);
    }
    set_tag_attribute(block->gco_data, id, name.c_str());
}

// Factor text of |l|: "%.6f", trailing zeros cut, the first two characters kept.
std::string factor_text(double magnitude) {
    // 2.5 prints as 2.500000 and becomes "2.5"; 3 becomes "3." because the cut stops at the point.
    // A text ending in 999 is printed again slightly larger, so 1.999999 turns into 2.000000 and
    // then "2.".
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", magnitude);
    size_t length = std::strlen(text);
    if (length > 4 && std::strcmp(text + length - 3, "999") == 0) {
        std::snprintf(text, sizeof text, "%.6f", magnitude + 1.1e-6);
        length = std::strlen(text);
    }
    while (length > 2 && text[length - 1] == '0') --length;
    return std::string(text, length);
}

// Appends a slot to the block; its id, or -1 when the block cannot grow.
int append_slot(gco_block* block, int growth) {
    // The block may grow here, so references to slots must be taken after this call and not held
    // across it. The new slot is set to unused before its id is returned.
    if (block->num_ents >= block->max_ents && grow_gco_block(block, growth) != 0) return -1;
    const int id = block->num_ents++;
    set_unused_slot(block->gco_data[id]);
    return id;
}

}  // namespace

// Copies the contents of the source into a separate block, scales them there by factor, appends
// them to the main block and wraps them in a new detail. The placement of ditto_id is made rigid
// here, but its detail_id is switched by the caller.
int make_scaled_detail_copy(gco_block* block, int source_id, const char* name, int ditto_id, double factor,
                            double parent_factor, int* new_id) {
    if (new_id) *new_id = -1;
    ditto* placement = ditto_object(block, ditto_id);
    if (!placement || !detail_object(block, source_id)) return -1;
    gco_block copy{nullptr, 0, 0, 0};
    if (copy_detail_block(block->gco_data, block->num_ents, source_id, &copy) != 0) {
        log_error("Error in processing copy of detail - gco id %d\n", source_id);
        return -1;
    }
    // Slot 0 of the copy holds the copied detail itself. Its type is cleared because a new detail
    // is built further down from the copied members.
    if (copy.num_ents > 0 && copy.gco_data[0].header && copy.gco_data[0].header->entity_type == GCO_DETAIL)
        copy.gco_data[0].header->entity_type = 0;

    // With factor = parent x determinant x scale, the divisor comes out as the determinant. For
    // parent 1, determinant -1 and scale 2 the factor is -2 and the divisor -2 / (1 x 2) = -1.
    // Scaling the geometry by -2 and negating the matrix leaves the placed result where it was.
    make_rigid(placement, factor / (parent_factor * placement->scale));

    gco_transform scaling = identity_transform();
    // A uniform scaling about the origin of the detail. A negative factor also mirrors: with -1
    // the point (1, 2, 3) becomes (-1, -2, -3).
    scaling.matrix[0] = scaling.matrix[4] = scaling.matrix[8] = factor;
    transform_gco_block(&copy, &scaling);

    int status = 0;
    // Everything from this id on belongs to the new detail. The member search below starts here,
    // so nothing may be appended for another purpose in between.
    const int first_new = block->num_ents;
    if (copy_gco_block(&copy, block) != 0) {
        log_error("Error in return copy detail - gco id %d\n", source_id);
        status = -1;
    }
    free_gco_block(&copy);

    // The copy places what the source placed: its member dittos are duplicated.
    for (int32_t member : members_of(block, source_id)) {
        if (!ditto_object(block, member)) continue;
        const int id = append_slot(block, 1);
        if (id < 0) {
            status = -1;
            break;
        }
        // Both references are bound only after append_slot, which may have grown the block.
        gco_data& from = block->gco_data[member];
        gco_data& to = block->gco_data[id];
        // A negative he_id, such as a deletion mark, is not passed on, so the duplicate starts out
        // live.
        to.he_id = from.he_id < 0 ? 0 : from.he_id;
        to.tg_id = from.tg_id;
        ditto* holder = static_cast<ditto*>(from.entity);
        if (copy_slot_frame(from, to) != 0 || !(to.entity = copy_ditto(&holder))) {
            delete_gco_entity(block->gco_data, id);
            continue;
        }
        // Set to 'n' so that the loop below picks the duplicate up as a member. Its placement is
        // still the unscaled one; split_ditto_detail corrects it when it walks the members of the
        // copy.
        to.header->usage = 'n';
    }

    std::vector<int32_t> members;
    for (int id = first_new; id < block->num_ents; ++id) {
        gco_data& slot = block->gco_data[id];
        // Usage 'n' picks the entities that nothing else in the copied set owns, such as a solid
        // but not its subordinate parts. They become the members and are switched to 'g' in the
        // same step.
        if (!slot.header || slot.header->usage != 'n' || !slot.entity || slot.he_id < 0) continue;
        members.push_back(id);
        slot.header->usage = 'g';
    }

    detail* object = create_detail(2700, static_cast<int>(members.size()), members.data());
    const int layer = block->gco_data[source_id].header->layer_number;
    entity_header* header = object ? create_entity_header(600, GCO_DETAIL, layer, 'm', 'y', 'y', 'g') : nullptr;
    const int id = header ? append_slot(block, 200) : -1;
    // Reached when the detail, its header or the slot could not be made. Nothing has been attached
    // to the block yet, so the objects are freed here.
    if (id < 0) {
        free_detail(&object);
        if (header) free_entity_header(&header);
        log_error("Error in processing copy of detail - gco id %d\n", source_id);
        return -1;
    }
    gco_data& slot = block->gco_data[id];
    // The source may be marked deleted already, yet the new detail has to be live, so a negative
    // he_id is replaced by 0.
    slot.he_id = block->gco_data[source_id].he_id < 0 ? 0 : block->gco_data[source_id].he_id;
    slot.tg_id = 0;
    slot.header = header;
    slot.entity = object;
    if (new_id) *new_id = id;

    const double magnitude = std::fabs(factor);
    // make_rigid has set the scale to 1, so the sign tested is that of factor itself.
    const bool mirrored = factor / placement->scale < 0;
    std::string text;
    // A factor of size 1 leaves the text empty, so a pure mirror copy never gets a scale suffix.
    if (std::fabs(magnitude - 1) > ZERO_FACTOR) text = factor_text(magnitude);
    std::string copy_name = std::string(name ? name : "") + (mirrored ? "-mirrored" : "");

    double recorded = 0;
    bool has_recorded = false;
    // Walks every scale row of the source; the last readable value is the one compared below.
    for (int index = -1; find_next_attribute_by_key(block->gco_data, source_id, ATTR_KEY_DETAIL_SCALE, &index) == 0;) {
        int count = 1;
        double value = 0;
        if (get_attribute_doubles(block->gco_data, source_id, index, &count, &value) == 0 && count >= 1) {
            recorded = value;
            has_recorded = true;
        }
    }
    // The first copy records its size on the source and gets no scale suffix. Later copies get one
    // only when their size differs from the recorded one: after a first copy at 2, a copy of
    // detail A at 2.5 is named A-scale2.5, and one at -2 is named A-mirrored.
    if (has_recorded) {
        if (!text.empty() && std::fabs(recorded - magnitude) >= 1e-4) copy_name += "-scale" + text;
    } else {
        add_double_attribute_k_u(block->gco_data, source_id, ATTR_KEY_DETAIL_SCALE, "DETAIL_SCALE", magnitude,
                                 ATTR_KNOWN);
    }
    set_tag(block, id, copy_name);
    // This can be -1 although *new_id is set, when part of the copying failed and the detail was
    // built from what arrived.
    return status;
}

// Walks the placement tree from one ditto downwards. When the factor accumulated from the parent
// differs from 1, the ditto is pointed at a scaled copy, reused or new, and the walk goes on
// inside the new copy with that factor. Otherwise the detail itself is kept and its members are
// visited with parent factor 1.
int split_ditto_detail(gco_block* block, double parent_factor, int ditto_id, detail_copy_table* table) {
    ditto* placement = ditto_object(block, ditto_id);
    if (!placement || !table) return 0;
    int d = placement->detail_id;
    if (!detail_object(block, d)) {
        log_error("Ditto %d places %d that is not a detail - left as it is\n", ditto_id, d);
        return 0;
    }
    const double f = instance_factor(placement);
    double p = parent_factor;
    // The geometry around this ditto has been scaled by the parent factor, so its offset has to
    // follow: an offset of 10 under a parent of 2 becomes 20. Members of a kept detail are visited
    // with 1.0, so reaching a shared detail several times does not move them again.
    for (int k = 9; k < 12; ++k) placement->transform[k] *= p;
    log_debug("Parent ditto %d detail %d parent det %f ditto det %f\n", ditto_id, d, p, f);
    // Stops a detail that places itself, directly or through others, from recursing without end.
    // The ditto is logged and the walk continues elsewhere with status 0.
    if (std::find(table->path.begin(), table->path.end(), d) != table->path.end()) {
        log_error("Ditto %d places detail %d that holds it - not followed\n", ditto_id, d);
        return 0;
    }
    // Tested before any division by the factor. The ditto keeps its matrix, while the dittos below
    // it are still handled as if their parent were unscaled.
    if (!placement_usable(placement)) {
        log_error("Ditto %d has a placement with zero or non-finite scale - left as it is\n", ditto_id);
        table->path.push_back(d);
        int status = 0;
        for (int32_t member : members_of(block, d))
            if (ditto_object(block, member) && split_ditto_detail(block, 1.0, member, table) != 0) status = -1;
        table->path.pop_back();
        return status;
    }
    double l = p * f;

    if (mirrors_or_scales(l) && std::fabs(l) > ZERO_FACTOR) {
        for (const detail_copy_entry& entry : table->entries) {
            // The detail may itself be a copy made earlier. It is traced back to its source and
            // the factor of that copy is folded in: if d is a copy of 5 at 2 and l is 3, the
            // search goes on for detail 5 at 6. Multiplying p as well keeps the matrix divisor l /
            // (p x scale) unchanged.
            if (entry.new_id != d) continue;
            d = entry.source_id;
            l *= entry.factor;
            p *= entry.factor;
        }
        for (const detail_copy_entry& entry : table->entries) {
            // Source and signed factor must both agree, so copies at 2 and -2 stay separate
            // details.
            if (entry.source_id != d || std::fabs(entry.factor - l) >= FACTOR_TOLERANCE) continue;
            placement->detail_id = entry.new_id;
            make_rigid(placement, l / (p * placement->scale));
            log_info("Match previous new detail %d old detail %d and scale %f\n", entry.new_id, d, entry.factor);
            // detail_id was switched just above and this ditto is skipped as well, so the source
            // is marked only when no other ditto places it. Nothing is deleted yet.
            if (!detail_used_elsewhere(block, d, ditto_id)) block->gco_data[d].he_id = DETAIL_ORPHAN_MARK;
            return 0;
        }
        // Found out before copying and recursion add or redirect dittos; the answer is used after
        // the copy has taken over this placement.
        const bool shared = detail_used_elsewhere(block, d, ditto_id);
        const std::string source_name = tag_of(block, d);
        int copy_id = -1;
        if (make_scaled_detail_copy(block, d, source_name.c_str(), ditto_id, l, p, &copy_id) != 0) return -1;
        // Saved as a separate string, because the attributes that hold the new name are freed and
        // replaced just below.
        char* copy_tag = get_text_attribute(block->gco_data, copy_id);
        if (!copy_tag) log_error("Error - getting tag_name of new mirror/scale detail\n");
        if (block->gco_data[d].attributes) {
            gco_data& copy_slot = block->gco_data[copy_id];
            if (copy_slot.attributes) free_attributes(&copy_slot.attributes);
            // The copy takes over the full attribute list of the source, which brings the source's
            // tag with it. The name made for the copy is therefore set again afterwards.
            copy_slot.attributes = copy_attributes(&block->gco_data[d].attributes);
            if (copy_tag) set_tag(block, copy_id, copy_tag);
        }
        // Entered before the members are walked, so dittos further down can already be matched
        // with this copy.
        table->entries.push_back(detail_copy_entry{copy_id, d, l});
        placement->detail_id = copy_id;
        if (copy_tag) log_info("New detail id %d (old %d) created with name %s\n", copy_id, d, copy_tag);
        std::free(copy_tag);
        if (!shared) block->gco_data[d].he_id = DETAIL_ORPHAN_MARK;
        // Both ids go on the path: the duplicated member dittos still name original details, so a
        // loop can lead back to the source as well as to the copy.
        table->path.push_back(d);
        table->path.push_back(copy_id);
        int status = 0;
        // The members are those of the copy, so the dittos changed here are the duplicates and the
        // source keeps its own placements for other users.
        for (int32_t member : members_of(block, copy_id))
            if (ditto_object(block, member) && split_ditto_detail(block, l, member, table) != 0) {
                status = -1;
                break;
            }
        // Runs after success and failure alike, so the path is again what it was before this
        // ditto.
        table->path.resize(table->path.size() - 2);
        if (status != 0) return -1;
        // Done once the dittos below the copy point at their final details, since the dimensions
        // are collected through them.
        if (!std::getenv("KW_NO_ADJUST_PMI_ATTRS")) relink_view_pmi_attributes(block, d, copy_id);
        return 0;
    }

    // Reached when parent and ditto cancel out, for example a parent of 0.5 and a ditto of 2. The
    // original detail has the right size, so only the matrix and the scale are made rigid.
    if (mirrors_or_scales(f) && std::fabs(f) > ZERO_FACTOR) {
        log_info("Multi use => det %f pdet %f\n", f, p);
        make_rigid(placement, f / placement->scale);
    }
    table->path.push_back(d);
    int status = 0;
    // The detail is used at its own size here, so its members start again from a parent factor of
    // 1.
    for (int32_t member : members_of(block, d))
        if (ditto_object(block, member) && split_ditto_detail(block, 1.0, member, table) != 0) {
            status = -1;
            break;
        }
    table->path.pop_back();
    return status;
}

namespace {

// Depth first: the details placed by member dittos go before the ditto, and the detail itself goes
// last. The list of ids being removed stops a cycle of details from recursing for ever.
void remove_orphan_detail_at(gco_block* block, int detail_id, std::vector<int32_t>* removing) {
    if (std::find(removing->begin(), removing->end(), detail_id) != removing->end()) return;
    removing->push_back(detail_id);
    for (int32_t member : members_of(block, detail_id)) {
        const ditto* placement = ditto_object(block, member);
        if (!placement) continue;
        // Read before the ditto is deleted. The inner detail is removed only if no ditto other
        // than this member places it, so details shared with the rest of the model stay.
        const int inner = placement->detail_id;
        if (detail_object(block, inner) && !detail_used_elsewhere(block, inner, member))
            remove_orphan_detail_at(block, inner, removing);
        delete_gco_entity(block->gco_data, member);
        log_info("Orphan detail ditto %d removed\n", member);
    }
    delete_gco_entity(block->gco_data, detail_id);
    log_info("Orphan detail %d removed\n", detail_id);
}

// One dimension2 tg_id with the GCO ids that carry it.
struct PmiRecord {
    int32_t tg_id;
    std::vector<int32_t> ids;
};

// Collects the dimension2 entities below detail id, through member dittos.
void collect_dimensions(gco_block* block, int id, std::vector<PmiRecord>* records, std::vector<int32_t>* seen) {
    // Each detail is searched once per collection, which ends cycles and keeps a detail placed by
    // several dittos from adding its dimensions twice.
    if (std::find(seen->begin(), seen->end(), id) != seen->end()) return;
    seen->push_back(id);
    for (int32_t member : members_of(block, id)) {
        const int type = type_of(block, member);
        // Dimensions with a negative tg_id are left out, as the links are looked up by that
        // number.
        if (type == GCO_DIMENSION2 && block->gco_data[member].tg_id >= 0) {
            records->push_back(PmiRecord{block->gco_data[member].tg_id, {member}});
        } else if (type == GCO_DITTO) {
            const ditto* placement = ditto_object(block, member);
            if (placement) collect_dimensions(block, placement->detail_id, records, seen);
        }
    }
}

}  // namespace

void remove_orphan_detail(gco_block* block, int detail_id) {
    // Does nothing for an id that is no detail, which includes one whose slot has been emptied by
    // an earlier removal.
    if (!block || !detail_object(block, detail_id)) return;
    std::vector<int32_t> removing;
    remove_orphan_detail_at(block, detail_id, &removing);
}

// The rows copied with the views still name dimensions by tg_id. Each one found below the copy is
// replaced by the slot id of the dimension, and the row in that dimension pointing back to the
// view is changed from the view's tg_id to its slot id.
void relink_view_pmi_attributes(gco_block* block, int source_id, int copy_id) {
    if (!block || members_of(block, source_id).empty()) return;
    const std::vector<int32_t> members = members_of(block, copy_id);
    if (members.empty()) return;
    std::vector<std::pair<int32_t, int32_t>> views;   // (tg_id, id)
    for (int32_t member : members)
        if (type_of(block, member) == GCO_VIEW_3D) views.emplace_back(block->gco_data[member].tg_id, member);
    std::vector<PmiRecord> records;
    std::vector<int32_t> seen;
    collect_dimensions(block, copy_id, &records, &seen);
    if (views.empty() || records.empty()) return;

    // Sorting brings equal tg_ids together for the merge below and gives the order that the binary
    // search relies on.
    std::stable_sort(records.begin(), records.end(),
                     [](const PmiRecord& a, const PmiRecord& b) { return a.tg_id < b.tg_id; });
    std::vector<PmiRecord> merged;
    for (PmiRecord& record : records) {
        if (!merged.empty() && merged.back().tg_id == record.tg_id)
            merged.back().ids.insert(merged.back().ids.end(), record.ids.begin(), record.ids.end());
        else
            merged.push_back(record);
    }
    // Ascending ids are needed where one of several candidates is chosen further down.
    for (PmiRecord& record : merged) std::sort(record.ids.begin(), record.ids.end());

    for (const auto& view : views) {
        const int32_t t = view.first;
        const int32_t b = view.second;
        for (int index = -1; find_next_attribute_by_key(block->gco_data, b, ATTR_KEY_VIEW_VISIBLE_PMI, &index) == 0;) {
            gco_attribute& row = block->gco_data[b].attributes->attributes[index];
            // Only integer rows with a value are links that can be changed; other rows are passed
            // over.
            if (row.value_type != 'i' || row.num_values < 1 || !row.values) continue;
            const int32_t value = row.values[0].i;
            auto found = std::lower_bound(merged.begin(), merged.end(), value,
                                          [](const PmiRecord& r, int32_t v) { return r.tg_id < v; });
            if (found == merged.end() || found->tg_id != value) continue;
            int32_t chosen = -1;
            if (found->ids.size() == 1) {
                chosen = found->ids[0];
            } else {
                // Several dimensions share the tg_id, so the nearest one before the view is taken.
                // With ids 40, 55 and 90 and a view at 60, the loop ends on 55. If all of them lie
                // behind the view, the row stays as it is.
                for (int32_t id : found->ids)
                    if (id < b) chosen = id;
            }
            if (chosen < 0) continue;
            row.values[0].i = chosen;
            for (int back = -1;
                 find_next_attribute_by_key(block->gco_data, chosen, ATTR_KEY_VIEW_VISIBLE_PMI, &back) == 0;) {
                gco_attribute& link = block->gco_data[chosen].attributes->attributes[back];
                // Looks for the row that names this view by its tg_id. Only the first such row is
                // changed, so links to other views are kept.
                if (link.value_type != 'i' || link.num_values < 1 || !link.values || link.values[0].i != t) continue;
                link.values[0].i = b;
                break;
            }
        }
    }
}

// Counts first, and leaves the block untouched when no live ditto mirrors or scales or when there
// is no detail. Otherwise it walks down from each standalone ditto and removes the orphaned
// sources at the end. A failure returns -1 before that removal.
int split_scaled_mirrored_details(gco_block* block) {
    if (!block || !block->gco_data) return 0;
    int scaling = 0;
    int details = 0;
    for (int id = 0; id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || slot.he_id < 0 || !slot.entity) continue;
        if (slot.header->entity_type == GCO_DITTO &&
            mirrors_or_scales(instance_factor(static_cast<const ditto*>(slot.entity))))
            ++scaling;
        if (slot.header->entity_type == GCO_DETAIL) ++details;
    }
    if (scaling == 0 || details == 0) return 0;
    detail_copy_table table;
    table.entries.reserve(static_cast<size_t>(scaling + 1) * static_cast<size_t>(details));
    // Slots appended during the walk lie behind this limit. The dittos among them are members of
    // copies and are reached through the recursion, not as starting points.
    const int end = block->num_ents;
    for (int id = 0; id < end; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || slot.he_id < 0 || !slot.entity || slot.header->entity_type != GCO_DITTO ||
            slot.header->usage != 'n')
            continue;
        if (split_ditto_detail(block, 1.0, id, &table) != 0) return -1;
    }
    // Removal waits until every ditto is done, since a later ditto may be traced from a copy back
    // to a marked source and need its geometry for another copy.
    for (int id = 0; id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id == DETAIL_ORPHAN_MARK && slot.header && slot.header->entity_type == GCO_DETAIL && slot.entity)
            remove_orphan_detail(block, id);
    }
    return 0;
}
