// Exact solid reader (see solide_reader.h; read_solide_gco in brep_readers.h).
#include "catia4/brep/solide_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/brep/face_entities.h"
#include "catia4/brep/volume_reader.h"
#include "catia4/csg/mass_props.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/space_texts.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/model_reader.h"
#include "catia4/read/project_attributes.h"
#include "facet/degenerate_surfaces.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

namespace {

// Reads the bodies of the selected SOLIDE entities into the slot block and gives each its
// attributes. read_solide_gco works in two passes: a bounded walk fills a table with one BodyRow
// per body, found by list_solide_bodies through Index record links, and then each row is read by
// RD_volume_CATIA. The table is complete before the first body is read, so the number of bodies
// per solid is known when mass properties are handled. In the id map 0 marks an entity as dealt
// with, and set_nosolide_gco uses this to hold back the parts of solids that were not selected.
// report_solid_face_features logs which primitives the faces of each solid name.
constexpr int kMaxSteps = 50000;   // bound of the SOLIDE walk and of a member walk
constexpr int32_t kSolideType = 317;
constexpr int32_t kBodyType = -2;

// Links 10 to 2L - 1 of Index record w resolved to records, in link order;
// empty (and false) when 2L is below 11.
bool record_links(int32_t w, std::vector<int32_t>* out) {
    out->clear();
    // w counts units of 4 bytes, and L is the 16-bit value at the start of the record.
    const unsigned char* p = w >= 0 ? block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w), 2) : nullptr;
    if (p == nullptr) return false;
    const int32_t last = 2 * static_cast<int32_t>(load_be16(p)) - 1;
    // With L = 6, last is 11 and links 10 and 11 are resolved; with L = 5, last is 9 and there is
    // no link 10.
    if (last + 1 < 11) return false;
    for (int32_t n = 10; n <= last; ++n) {
        const int32_t r = get_index_link(w, n);
        if (r >= 0) out->push_back(r);
    }
    return true;
}

// One body of the call's body table.
struct BodyRow {
    // A body without it is still read, but its slots are dropped at the end of its turn and only
    // its marks in the id map remain.
    bool tag_selected = false;
    int32_t body = 0;
    int32_t solide = 0;
    // Holds the colour number until the body pass replaces it with the result of entity_rgb, so
    // code after that point must not convert it again.
    int32_t colour = 0;
    int32_t transparency = 255;
    bool colour_derived = false;
    int32_t layer = 0;
};

}  // namespace

int32_t list_solide_bodies(int32_t solide, std::vector<int32_t>* bodies) {
    bodies->clear();
    const int32_t w = entity_record(solide);
    std::vector<int32_t> links;
    // -1 says that the links could not be followed, 0 that the container names no body.
    // read_solide_gco gives up on the first and goes on after the second.
    if (w < 0 || !record_links(w, &links)) return -1;
    int32_t container = -1;
    // The way to the bodies has two steps: the first linked record of type -2 and subtype 1 is the
    // container, and the container's links of type -2 and subtype 0 lead to the bodies. The same
    // vector serves both steps, which works because record_links clears it.
    for (int32_t r : links)
        if (get_entity_type(r) == kBodyType && get_entity_subtype(r) == 1) {
            container = r;
            break;
        }
    if (container < 0 || !record_links(container, &links)) return -1;
    for (int32_t r : links) {
        if (get_entity_type(r) != kBodyType || get_entity_subtype(r) != 0) continue;
        const int32_t body = record_entity(r);
        // Leaves out records without an entity number and links that lead back to the solid, which
        // would otherwise be listed as a body of itself.
        if (body > 0 && body != solide) bodies->push_back(body);
    }
    return static_cast<int32_t>(bodies->size());
}

int32_t count_solide_bodies(int32_t solide) {
    std::vector<int32_t> bodies;
    return list_solide_bodies(solide, &bodies);
}

int set_nosolide_gco(int32_t model, int32_t solide, ReadIdMap gco_ids) {
    if (get_cat_debug_level() == 4) log_debug("Debug: in set_nosolide_gco\n");
    std::vector<int32_t> bodies;
    // An unreadable solid (-1) is passed over just like one without bodies.
    if (list_solide_bodies(solide, &bodies) <= 0) return 0;
    const int32_t n = -gco_ids[0];
    // Numbers outside 1 to n are ignored. Entry 0 above all must stay as it is, since it holds the
    // size of the map.
    auto take = [&](int32_t e) {
        if (e >= 1 && e <= n) gco_ids[e] = 0;
    };
    for (int32_t body : bodies) {
        std::vector<int32_t> faces, edges;
        list_volume_members(model, body, &faces);
        // For each face this takes the face, its child entity and, through its edges, the elements
        // that cirmnp reports with kind 1.
        for (int32_t face : faces) {
            take(face);
            int32_t child = 0, child_type = 0, status = 0;
            get_entity_child(model, &face, &child, &child_type, &status);
            if (status == 0 && child > 0) take(child);
            list_volume_members(model, face, &edges);
            for (int32_t edge : edges) {
                int32_t element = 0, kind = 0;
                cirmnp(&model, &edge, &element, &kind, &status);
                if (status == 0 && kind == 1) take(element);
            }
        }
    }
    return 0;
}

int read_solide_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings) {
    const int debug = get_cat_debug_level();
    if (debug == 4) log_debug("Debug: in read_solide_gco\n");
    if (entmask[MASK_SOLID] == 0 && entmask[MASK_CSG] == 0 && entmask[MASK_BREP] == 0) return 0;
    if (debug == 4) log_debug("Debug: in read_solide_gco MASK_SOLID or MASK_CSG set to 1\n");
    const int32_t limit = -gco_ids[0];

    // The body table.
    std::vector<BodyRow> rows;
    EntityWalk walk;
    int32_t previous = 0;
    const int32_t types[1] = {kSolideType};
    const int32_t type_count = 1;
    // gisetl continues from previous; a step that returns the same entity again is skipped, so its
    // bodies are not entered twice. The step limit ends the walk even if the end is never
    // reported.
    for (int step = 0; step < kMaxSteps; ++step) {
        int32_t E = 0, end = 0, status = 0;
        gisetl(&model, &type_count, types, nullptr, &previous, &E, &end, &status, &walk);
        if (status != 0 || end != 0) break;
        if (E == previous) continue;
        previous = E;
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
        if (entity_info(&model, &E, &type, &subtype, &size, &layer, &shown, &colour, &derived) != 0) {
            if (debug == 4) log_debug("Debug: in read_solide_gco entity_info error\n");
            // An entity whose information cannot be read is not dropped: it goes on to the mask
            // tests as a shown SOLIDE on layer 1.
            type = kSolideType;
            layer = 1;
            shown = 1;
        }
        // Has to come before the mask test and the set_nosolide_gco test, which both look at type.
        if (type == 17 && subtype == 2) type = kSolideType;
        if (E < 1 || E > limit) continue;
        int32_t mask_layer = layer;
        const bool tag_selected = check_ent_tag_mask(&model, &E) != 0;
        // A map entry of 0 or more means the entity has been dealt with, and only csg_brep lets it
        // through again. The tag mask is not part of this test; it decides at the end of the body
        // pass whether the solid stays.
        const bool selected = gcheck_mask_cat(type, subtype, &mask_layer, shown) > 0 &&
                              check_set_mask(&model, &E) != 0 && (gco_ids[E] < 0 || run_options.csg_brep != 0);
        if (debug == 4) log_debug("Debug: in read_solide_gco ichk %d\n", selected ? 1 : 0);
        if (!selected) {
            if (type == kSolideType && entmask[MASK_CSG] == 1) set_nosolide_gco(model, E, gco_ids);
            continue;
        }
        log_read("Solide %s brep evaluation.\n", entity_identifier(model, E).c_str());
        int32_t opaque = 1, transparency_status = 0;
        get_entity_transparency(model, E, &opaque, &transparency_status);
        std::vector<int32_t> bodies;
        const int32_t count = list_solide_bodies(E, &bodies);
        // Ends the call before any body is read, so the rows gathered so far are dropped too.
        if (count < 0) {
            log_error("Error: counting number of bodies in solid\n");
            return -1;
        }
        if (count > 0) {
            log_read("Solide contains %d bodies\n", count);
            for (int32_t body : bodies) {
                BodyRow row;
                row.tag_selected = tag_selected;
                row.body = body;
                row.solide = E;
                row.colour = colour;
                // 100 stands for a transparent solid and leads to a material on each face later.
                // When the transparency cannot be read, the solid counts as opaque.
                row.transparency = transparency_status == 0 && opaque == 0 ? 100 : 255;
                row.colour_derived = derived != 0;
                row.layer = layer;
                rows.push_back(row);
            }
        }
        // Also done for a solid without bodies, which leaves no row.
        gco_ids[E] = 0;
    }

    // The bodies.
    bool warned_mass = false;
    for (size_t s = 0; s < rows.size(); ++s) {
        BodyRow& row = rows[s];
        const auto same = [&](const BodyRow& r) { return r.solide == row.solide; };
        // The mass properties are stored for the SOLIDE as a whole, so they fit a body only when
        // it is the only one, that is when B is 1.
        const int64_t B = std::count_if(rows.begin(), rows.end(), same);
        if (debug == 4) log_debug("Debug: in read_solide_gco processing SOL/VOL %d\n", row.body);
        log_read("Processing body number %d\n", static_cast<int>(s + 1));
        item_slot_headroom(block, drawings);   // the volume reader makes room for its own slots too
        // Taken before the read, which moves num_ents on: the new solid is found at S afterwards.
        const int32_t S = block->num_ents;
        FaceSlots slots{block, &drawings};
        const int r = RD_volume_CATIA(model, row.body, gco_ids, row.colour, slots, &block->num_ents);
        // A negative result costs this body only, and the loop goes on with the next row. A
        // positive one is reported as an error further down, but the body is kept and gets its
        // attributes like the others.
        if (r < 0) {
            log_error("Error: processing body %d\n", row.body);
            if (row.tag_selected) {
                log_info("Re read body %d as separate faces\n", row.body);
                RD_volume_faces_CATIA(model, row.body, gco_ids, slots, &block->num_ents);
            }
            raise_read_error();
            continue;
        }
        // Must follow the read, because the array can move when the block grows.
        gco_data* all = block->gco_data;
        row.colour = entity_rgb(row.colour);
        if (r > 0) {
            log_error("Error: processing body %d transfering as open solid\n", row.solide);
            raise_read_error();
        }
        int32_t ident_status = 0;
        const std::string ident = entity_identifier(model, row.solide, &ident_status);
        if (debug == 4) log_debug("Debug: in read_solide_cat get_ident ier %d\n", ident_status);
        log_read("Catia solid %s catia id %d gco entid %d layer %d\n", ident.c_str(), row.solide, S, row.layer);
        // Names the SOLIDE and not the body, so all bodies of one solid carry the same he_id.
        all[S].he_id = row.solide;
        if (all[S].header != nullptr) {
            all[S].header->layer_number = row.layer;
            dr_vis_attr(model, all, S, S, row.solide, nullptr, 0, kSolideType, drawings);
            dr_cat_space_text(model, row.solide, row.layer, row.colour, block, kSolideType, drawings);
            // The text reader was given the block itself and may have made it grow, so the pointer
            // is fetched again before the address of slot S is passed on.
            all = block->gco_data;
            read_cat_attributes(model, row.solide, kSolideType, &all[S]);
            if (run_options.mprops != 0) {
                if (B == 1) {
                    double m[11];
                    int32_t status = 0;
                    read_mass_props(model, &row.solide, m, &status);
                    if (status != 0) {
                        log_warn("Warning: No mass props available for solid %s\ncatia id %d\n", ident.c_str(),
                                 row.solide);
                    } else {
                        // Puts the values in the order of the attribute: volume, surface area (the
                        // last of the eleven), then the centre of gravity.
                        const double v[5] = {m[0], m[10], m[1], m[2], m[3]};
                        attach_double_attribute(all, S, kMpropsKey, "MPROPS", 5, v);
                        log_read("Validation props for solid %s catia id %d\n", ident.c_str(), row.solide);
                        log_read("    Volume       %g\n", v[0]);
                        log_read("    Surface Area %g\n", v[1]);
                        log_read("    X c.o.g.     %g\n", v[2]);
                        log_read("    Y c.o.g.     %g\n", v[3]);
                        log_read("    Z c.o.g.     %g\n", v[4]);
                    }
                } else if (!warned_mass) {
                    // One warning stands for the whole call, so later solids with several bodies
                    // are passed over in silence.
                    warned_mass = true;
                    log_warn("Warning: Unable to read mass props for solid %s\ncatia id %d as consists of more than 1 "
                             "volume\n",
                             ident.c_str(), row.solide);
                }
            }
        }
        if (run_options.cnode != 0) {
            // Counts the earlier rows of the same solid, which keeps the tags apart: three bodies
            // of a solid A get A, A#1 and A#2.
            int k = 0;
            for (size_t t = 0; t < s; ++t) k += rows[t].solide == row.solide ? 1 : 0;
            const std::string tag = k == 0 ? ident : ident + "#" + std::to_string(k);
            char existing[8];
            // A result of 0 means the slot has a tag already, and that one is kept.
            if (get_tag_attribute(all, S, existing, sizeof existing) != 0) set_tag_attribute(all, S, tag.c_str());
        }
        update_colour_attribute(all, S, 100, row.colour);
        const gco_brep* b = slot_entity_type(all, S) == GCO_BREP || slot_entity_type(all, S) == GCO_OPEN_SOLID
                                ? static_cast<const gco_brep*>(all[S].entity)
                                : nullptr;
        int32_t total = 0;
        // faceid lists the faces of all shells one after the other: shells with 6 and 2 faces give
        // a total of 8 and indexes 0 to 7. When slot S holds no solid, b is null, total stays 0
        // and the loop below does nothing.
        for (int32_t k = 0; b != nullptr && k < b->nshells; ++k) total += b->nfaces[k];
        for (int32_t i = 0; i < total; ++i) {
            if (!(run_options.face_colours != 0 && row.colour_derived))
                update_colour_attribute(all, b->faceid[i], 100, row.colour);
            if (row.transparency == 100) add_material_attribute(all, b->faceid[i], 100, 100, 6);
        }
        if (run_options.heal_degen_surf != 0) {
            // The tolerance is divided by the model's units: 0.1 with units of 25.4 becomes about
            // 0.0039. Settings of zero or below fall back to 1 and 0.1, which also rules out a
            // division by zero.
            const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
            const double tol = run_options.heal_degen_surf_value > 0.0 ? run_options.heal_degen_surf_value : 0.1;
            process_degenerate_surface(all, S, &block->num_ents, tol / unit);
        }
        if (!row.tag_selected) {
            // Read only to keep its faces taken: the solid goes, its faces stay marked.
            for (int32_t e = 1; e <= limit; ++e)
                if (gco_ids[e] >= S && gco_ids[e] < block->num_ents) gco_ids[e] = 0;
            // The map had to be cleared before this. The loop above needs num_ents as its upper
            // end, and an entry left in place would point into slots that the next body fills once
            // the count is back at S.
            free_made_slots(block->gco_data, gco_ids, S, block->num_ents);
            block->num_ents = S;
            item_start = S;
        }
    }
    if (run_options.face_feat_attr != 0 && debug == 21) report_solid_face_features(block->gco_data, block->num_ents, 1);
    return 0;
}

namespace {

// One primitive named by face feature attributes.
struct FeaturePrimitive {
    // The slot number of the primitive as it stands in the face attribute; it is what tells two
    // primitives apart, not the tag.
    int32_t id;
    std::string tag;
    // Sort key taken from the tag by primitive_number; a negative one leaves the primitive
    // unsorted at the front.
    int32_t number;
    std::vector<int32_t> faces;
};

// Digits from position i as a number, held to the 32-bit range.
int32_t digits_value(const std::string& text, size_t i, size_t end) {
    // Cut back after each digit, so v never exceeds INT32_MAX before the next multiplication and
    // the 64-bit sum cannot overflow: 99999999999 gives 2147483647. An empty range gives 0.
    int64_t v = 0;
    for (; i < end; ++i) v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(v);
}

// The primitive's number from its tag text: the integer after the last "("
// when the text holds both brackets, -1 with a ")" but no "(", else the
// trailing digits (0 when none).
int32_t primitive_number(const std::string& text) {
    // The last bracket counts, so "HOLE(2)(7)" gives 7. Without any ")" the brackets play no part,
    // and "BOX(12" gives 12 from its trailing digits.
    const size_t open = text.rfind('(');
    const bool closes = text.find(')') != std::string::npos;
    if (closes && open == std::string::npos) return -1;
    if (closes) {
        size_t i = open + 1;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        // One sign is accepted after the blanks: "BOX( -3)" gives -3. Negating cannot overflow,
        // because digits_value stops at INT32_MAX.
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        // The cast matters, since isdigit is undefined for negative char values such as accented
        // letters can have.
        size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
        const int32_t v = digits_value(text, i, end);
        return negative ? -v : v;
    }
    // Moves back over the digits at the end: for "PAD12" start goes from 5 to 3 and the result is
    // 12. For "PAD" it stays at the end and the empty range gives 0.
    size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])) != 0) --start;
    return digits_value(text, start, text.size());
}

void list_feature_primitives(int32_t solid, const char* stage, const std::vector<FeaturePrimitive>& prims) {
    log_debug("<FEAT> : Solid %d : Feature attribute information (%s): %d primitives stored \n", solid, stage,
              static_cast<int>(prims.size()));
    for (const FeaturePrimitive& p : prims) {
        std::string line = "<FEAT> : Primitive gco id : " + std::to_string(p.id) + " (" + p.tag + ") : Faces :";
        for (int32_t f : p.faces) line += " " + std::to_string(f);
        log_debug("%s\n", line.c_str());
    }
}

}  // namespace

// Gathers the primitives of each solid from the attributes of its faces, sorts them by number and
// logs them before and after sorting when print is not 0. The list lives only for one solid, and
// slot_count is returned unchanged.
int32_t report_solid_face_features(gco_data* slots, int32_t slot_count, int print) {
    if (slots == nullptr) return slot_count;
    // The tag text of a named entity; an id outside the block has none.
    const auto tag_of = [&](int32_t id) {
        char text[256] = "";
        if (id < 0 || id >= slot_count || get_tag_attribute(slots, id, text, sizeof text) != 0) text[0] = '\0';
        return std::string(text);
    };
    for (int32_t s = 0; s < slot_count; ++s) {
        // Open solids are passed over as well, because only GCO_BREP is accepted.
        if (slots[s].he_id < 0 || slot_entity_type(slots, s) != GCO_BREP) continue;
        const gco_brep* b = static_cast<const gco_brep*>(slots[s].entity);
        int64_t total = 0;
        for (int32_t k = 0; k < b->nshells; ++k) total += b->nfaces[k];
        std::vector<FeaturePrimitive> prims;
        for (int64_t i = 0; i < total; ++i) {
            const int32_t f = b->faceid[i];
            int row = 0;
            // Faces without the feature attribute are normal and skipped without a message; only
            // an attribute that is there but cannot be read is logged as an error.
            if (f < 0 || f >= slot_count || find_attribute_by_key(slots, f, kFaceFeatureKey, &row) != 0) continue;
            const int32_t owner =
                slot_entity_type(slots, f) == GCO_FACE ? static_cast<const gco_face*>(slots[f].entity)->solid : -1;
            int count = 0;
            if (get_attribute_value_count(slots, f, row, &count) != 0 || count < 0) {
                log_error("<ERROR> : Face id %d Solid %d : Feature Attributes Size Error\n", f, owner);
                continue;
            }
            std::vector<int32_t> values(static_cast<size_t>(count));
            int room = count;
            // With a count of 0 there is nothing to fetch; the face then has an empty feature line
            // and adds no primitive.
            if (count > 0 && get_int_attribute_values(slots, f, row, &room, values.data()) != 0) {
                log_error("<ERROR> : Face id %d Solid %d : Feature Attribute Array Error\n", f, owner);
                continue;
            }
            if (print != 0) {
                std::string line = "<FEAT> : Face id " + std::to_string(f) + " Solid " + std::to_string(owner) +
                                   " Feature(s) :";
                for (int32_t v : values) line += " " + std::to_string(v) + " (" + tag_of(v) + ")";
                log_debug("%s\n", line.c_str());
            }
            // A face that names two primitives is entered under both, and a primitive gets its
            // record the first time a face names it.
            for (int32_t v : values) {
                auto it = std::find_if(prims.begin(), prims.end(), [&](const FeaturePrimitive& p) { return p.id == v; });
                if (it == prims.end()) {
                    const std::string tag = tag_of(v);
                    prims.push_back(FeaturePrimitive{v, tag, primitive_number(tag), {}});
                    // push_back may move the records and make the old iterator invalid, so it is
                    // set again from the new end.
                    it = prims.end() - 1;
                }
                it->faces.push_back(f);
            }
        }
        if (print != 0) list_feature_primitives(s, "pre-sort", prims);
        // Smallest number first: the largest unsorted record moves behind the
        // others, until only negative numbers remain unsorted.
        for (size_t unsorted = prims.size(); prims.size() > 1 && unsorted > 1; --unsorted) {
            // Numbers 3, -1, 7, 2 become 3, -1, 2, 7 in the first round and -1, 2, 3, 7 in the
            // second. max_element returns the first of several equal records, so primitives with
            // the same number end up in reverse order.
            const auto largest = std::max_element(prims.begin(), prims.begin() + static_cast<std::ptrdiff_t>(unsorted),
                                                  [](const FeaturePrimitive& a, const FeaturePrimitive& c) {
                                                      return a.number < c.number;
                                                  });
            // If the largest one left is negative, all the others are too, and they stay at the
            // front in the order they have.
            if (largest->number < 0) break;
            std::rotate(largest, largest + 1, prims.begin() + static_cast<std::ptrdiff_t>(unsorted));
        }
        if (print != 0) list_feature_primitives(s, "post-sort", prims);
    }
    return slot_count;
}
