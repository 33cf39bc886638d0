// Exact solid, volume, skin, face and isolated-solid passes (see
// brep_readers.h).
#include "catia4/brep/brep_readers.h"

#include <algorithm>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/brep/skin_reader.h"
#include "catia4/brep/standalone_face_reader.h"
#include "catia4/brep/volume_reader.h"
#include "catia4/model/entity_info.h"
#include "catia4/csg/mass_props.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/model_reader.h"
#include "catia4/read/read_context.h"
#include "facet/degenerate_surfaces.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/well_known_attributes.h"


namespace {

// The next entity of the walk with the drawing mode off, so that only model
// entities are visited.
int next_model_entity(int32_t model, int32_t* jent, EntityRecord* e, EntityWalk* walk) {
    // The drawing mode is a global option, so it is saved and put back straight after the step;
    // later code would otherwise find it switched off.
    const int32_t draft = run_options.draft;
    run_options.draft = 0;
    const int st = next_entity(model, jent, e, walk);
    run_options.draft = draft;
    return st;
}

// Whether the walk's entity is selected and still unread.
bool selected(int32_t model, const EntityRecord& e, ReadIdMap gco_ids) {
    // Element 0 of the map holds the negated highest entity number, so -50 admits entities 1 to
    // 50. The range test comes first because it guards the read of gco_ids[jent], where a negative
    // value marks an entity not read yet. The locals give the mask checks addresses to work on
    // without touching e.
    int32_t jent = e.jent, layer = e.layer;
    if (jent < 1 || jent > -gco_ids[0] || gco_ids[jent] >= 0) return false;
    return gcheck_mask_cat(e.type, e.subtype, &layer, e.shown) > 0 && check_set_mask(&model, &jent) != 0 &&
           check_ent_tag_mask(&model, &jent) != 0;
}

// The walk of one pass over the workspace, bounded by the slots or the
// model's data length, whichever is larger (a block sized small must not cut
// the walk short).
struct PassWalk {
    PassWalk(int32_t m, gco_block* b, const DrawingList& d, bool split)
        : model(m), block(b), drawings(d), split_message(split) {}

    int32_t model;
    gco_block* block;
    // Held by reference, so the caller's list must outlive the walk.
    const DrawingList& drawings;
    bool split_message;   // the walk error's message in two parts
    bool grow = true;               // room for the next item before each step
    bool accept_other_view = false; // status 14 (a drawing entity of another view) is no error
    int64_t bound = -1;             // >= 0: the step bound instead of the slots or data length
    bool trace_faces = false;       // the face pass's debug line per step
    // The position of the walk is kept between calls of next, so that each call goes on after the
    // entity returned last.
    EntityWalk walk;
    int32_t jent = 0;
    int64_t step = 0;
    // Set by next when the block cannot grow and by the passes for a bad item; a pass turns it
    // into the read error at its end.
    bool failed = false;   // an item failed or the block could not grow

    // The next selected, unread entity of one of the two types: 1 with it in
    // e; 0 at the end of the walk; -2 after a walk error (reported, the read
    // error flag raised).
    int next(ReadIdMap gco_ids, int32_t type1, int32_t type2, EntityRecord* e) {
        int32_t data_length = 0;
        get_data_length(&data_length);
        // Worked out anew at each call, because the block can grow between items. The loop test is
        // inclusive and step counts over the whole walk: a limit of 3 permits four steps, 0 to 3.
        const int64_t limit = bound >= 0 ? bound : std::max<int64_t>(block->max_ents, data_length);
        for (; jent >= 0 && step <= limit; ++step) {
            // Room is made before the entity is fetched, so that the item the caller reads next
            // finds its slots. A failure returns 0 like a normal end, and only the failed flag
            // tells the two apart.
            if (grow && !item_slot_headroom(block, drawings)) {
                failed = true;
                return 0;
            }
            note_model_walk_step();
            const int st = next_model_entity(model, &jent, e, &walk);
            if (trace_faces && get_cat_debug_level() == 4) log_debug("Debug: in read_fac_gco_block jent %d\n", jent);
            // A tolerated status must come with a positive entity number; that entity then goes
            // through the same type and selection tests as the others.
            if (st != 0 && !(accept_other_view && st == KW_XMAT_OTHER_VIEW && jent > 0)) {
                if (split_message) {
                    log_error("Error: next entity search error %d", st);
                    log_continue(" entity %d\n", jent);
                } else {
                    log_error("Error: next entity search error %d entity %d\n", st, jent);
                }
                raise_read_error();
                return -2;
            }
            // A negative entity number is the end mark, reached here without an error.
            if (jent < 0) return 0;
            if ((e->type == type1 || e->type == type2) && selected(model, *e, gco_ids)) {
                // The return skips the loop's own increment, so the step is counted here.
                ++step;
                return 1;
            }
        }
        return 0;
    }
};

}  // namespace

// A volume is read into the slots from S on, then gets its tag and mass properties, and last its
// colour, visibility and healing of degenerate surfaces. One that fails does not stop the pass.
int read_volumes_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings) {
    PassWalk pass{model, block, drawings, false};
    bool& failed = pass.failed;
    EntityRecord e;
    int step = 0;
    while ((step = pass.next(gco_ids, 7, 7, &e)) == 1) {
        const int32_t V = e.jent;
        // The slot count before the read is the index the volume's solid takes, and the attributes
        // below are attached there. Comparing num_ents with S afterwards shows whether anything
        // was made.
        const int32_t S = block->num_ents;
        FaceSlots slots{block, &drawings};
        const int r = RD_volume_CATIA(model, V, gco_ids, e.colour, slots, &block->num_ents);
        // A negative result means no solid, and the faces are read separately if the face mask
        // allows. A positive one means an open solid, which keeps its attributes but still counts
        // as failed.
        if (r < 0) {
            log_error("Error: processing body %d\n", V);
            if (entmask[MASK_FACE] > 0) {
                log_error("Re read body %d as separate faces\n", V);
                RD_volume_faces_CATIA(model, V, gco_ids, slots, &block->num_ents);
            }
            failed = true;
        } else {
            if (r > 0) {
                log_error("Error: processing body %d transfering as open solid\n", V);
                failed = true;
            }
            const std::string ident = entity_identifier(model, V);
            if (run_options.cnode != 0 && !ident.empty()) set_tag_attribute(block->gco_data, S, ident.c_str());
            if (run_options.mprops != 0) {
                // The array starts out unset and is read only when status is 0. Missing mass
                // properties give a warning and do not mark the pass as failed.
                double m[11];
                int32_t status = 0;
                read_mass_props(model, &V, m, &status);
                if (status != 0) {
                    log_warn("Warning: No mass props available for volume %s catia id %d\n", ident.c_str(), V);
                } else {
                    // For a volume the five values are volume, surface area (element 10) and
                    // centre of gravity. The skin pass stores summed area and weight in the first
                    // two places instead.
                    const double v[5] = {m[0], m[10], m[1], m[2], m[3]};
                    attach_double_attribute(block->gco_data, S, kMpropsKey, "MPROPS", 5, v);
                    log_read("Mass props for volume %s catia id %d\n", ident.c_str(), V);
                    log_read("    Volume       %g\n", v[0]);
                    log_read("    Surface Area %g\n", v[1]);
                    log_read("    X c.o.g.     %g\n", v[2]);
                    log_read("    Y c.o.g.     %g\n", v[3]);
                    log_read("    Z c.o.g.     %g\n", v[4]);
                }
            }
            log_read("Catia volume %s catia id %d gco entid %d\n", ident.c_str(), V, S);
        }
        if (block->num_ents > S) {
            set_colour_attribute(block->gco_data, S, 100, entity_rgb(e.colour));
            dr_vis_attr(model, block->gco_data, S, S, V, nullptr, 0, 7, drawings);
            if (run_options.heal_degen_surf != 0) {
                // The tolerance is in millimetres, 0.1 unless a positive one is given, and is
                // turned into model units: with a unit of 1000 mm, 0.1 becomes 0.0001. The slot
                // count is passed by address, so the healing can change it, and the next volume
                // takes its S from the new value.
                const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
                const double tol = run_options.heal_degen_surf_value > 0.0 ? run_options.heal_degen_surf_value : 0.1;
                process_degenerate_surface(block->gco_data, S, &block->num_ents, tol / unit);
            }
        }
    }
    if (failed) raise_read_error();
    // Here step is 0 or -2. Failed items show in the read error flag only, not in the returned
    // value.
    return step < 0 ? -2 : 0;
}

// Types 13 and 35 go to different readers, but both fill the same kind of accumulator and share
// the steps that follow. No colour is set here, since the readers are given it.
int read_skins_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings, int) {
    PassWalk pass{model, block, drawings, true};
    bool& failed = pass.failed;
    EntityRecord e;
    int step = 0;
    while ((step = pass.next(gco_ids, 13, 35, &e)) == 1) {
        int32_t K = e.jent;
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
        // Only derived is used from this call; if the call fails it falls back to 0 and the skin
        // is still read.
        if (entity_info(&model, &K, &type, &subtype, &size, &layer, &shown, &colour, &derived) != 0) derived = 0;
        // A new accumulator for each skin keeps the areas of the one before out of its sums.
        MassAccumulator acc;
        const int32_t S = block->num_ents;
        FaceSlots slots{block, &drawings};
        const int r = e.type == 13 ? RD_skin_CATIA(model, K, 0, e.colour, derived, 13, gco_ids, slots, &block->num_ents,
                                                   acc)
                                   : RD_skd_CATIA(model, K, e.colour, derived, gco_ids, slots, &block->num_ents, acc);
        // This result gives up the whole pass. The error is raised here because the return
        // bypasses the check at the end.
        if (r == -5000) {
            raise_read_error();
            return -1;
        }
        if (r < 0) {
            failed = true;
            continue;
        }
        // Unlike in the volume pass, a positive result is passed over without an error. So is a
        // skin that made no slots, as there is then no entity at S to attach anything to.
        if (r > 0 || block->num_ents <= S) continue;
        const std::string ident = entity_identifier(model, K);
        if (run_options.cnode != 0 && !ident.empty()) set_tag_attribute(block->gco_data, S, ident.c_str());
        dr_vis_attr(model, block->gco_data, S, S, K, nullptr, 0, e.type, drawings);
        // The sums are divided in place, so this runs once per skin and only when the option asks
        // for it. A skin without weighted faces gives false and gets no MPROPS.
        if (run_options.mprops != 0 && finish_mass_props(acc)) {
            attach_double_attribute(block->gco_data, S, kMpropsKey, "MPROPS", 5, acc.v);
            log_read("Validation props for skin %s catia id %d\n", ident.c_str(), K);
            log_read("    Surface Area %g\n", acc.v[1]);
            log_read("    X c.o.g.     %g\n", acc.v[2]);
            log_read("    Y c.o.g.     %g\n", acc.v[3]);
            log_read("    Z c.o.g.     %g\n", acc.v[4]);
        }
        log_read("Catia skin %s catia id", ident.c_str());
        log_continue(" %d gco entid %d\n", K, S);
    }
    if (failed) raise_read_error();
    return step < 0 ? -2 : 0;
}

namespace {

// The loose faces of a workspace as one-face open solids. main: the model's
// own workspace (the block grows before each face, status 14 is passed over,
// the wrapping solid's face gets the colour too and both get visibility
// attributes); else a ditto or detail workspace of `count` entities.
int read_loose_faces(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings, bool main,
                     int32_t count) {
    const bool debug = get_cat_debug_level() == 4;
    if (main && debug) log_debug("Debug: in read_fac_gco_block\n");
    PassWalk pass{model, block, drawings, false};
    // Only the main workspace makes room between faces. For the others the step bound is the
    // entity count, and a drawing entity of another view is an error.
    pass.grow = main;
    pass.accept_other_view = main;
    pass.trace_faces = main;
    if (!main) pass.bound = count;
    EntityRecord e;
    int step = 0;
    while ((step = pass.next(gco_ids, 6, 6, &e)) == 1) {
        if (main && debug) log_debug("Debug: in read_fac_gco_block ichk 1\n");
        const int32_t F = e.jent;
        FaceSlots slots{block, &drawings};
        const int r = process_face_gco(model, F, e.lmat, e.layer, gco_ids, slots, &block->num_ents);
        if (r == -5000) {
            raise_read_error();
            return -1;
        }
        if (r < 0) {
            pass.failed = true;
            continue;
        }
        // The entry was negative when the face was selected, so a positive one was set by the
        // reader and is the slot of the new solid. Otherwise the face is passed over without an
        // error.
        const int32_t G = gco_ids[F];
        if (G <= 0) continue;
        // Fetched after the face is read, since the reader works on the block and an earlier
        // pointer might no longer hold.
        gco_data* all = block->gco_data;
        if (run_options.cnode != 0) {
            const std::string ident = entity_identifier(model, F);
            if (!ident.empty()) set_tag_attribute(all, G, ident.c_str());
        }
        const int32_t rgb = entity_rgb(e.colour);
        set_colour_attribute(all, G, 100, rgb);
        if (!main) continue;
        const int32_t type = slot_entity_type(all, G);
        // The cast is valid only for these two types. In the next statement the tests run left to
        // right, so nfaces[0] is read only when there is a shell; a solid without faces gives 0
        // and the steps for the inner face are skipped.
        const gco_brep* b = type == GCO_BREP || type == GCO_OPEN_SOLID ? static_cast<const gco_brep*>(all[G].entity)
                                                                       : nullptr;
        const int32_t face = b != nullptr && b->nshells > 0 && b->nfaces[0] > 0 ? b->faceid[0] : 0;
        if (face > 0) set_colour_attribute(all, face, 100, rgb);
        dr_vis_attr(model, all, G, G, F, nullptr, 0, 6, drawings);
        if (face > 0) dr_vis_attr(model, block->gco_data, face, face, F, nullptr, 0, 6, drawings);
    }
    // A walk that stopped for lack of slots also arrives here, with step 0 and the flag set.
    if (pass.failed) raise_read_error();
    return step < 0 ? -2 : 0;
}

}  // namespace

// The count of 0 has no effect for the main workspace, whose walk is bounded by the slots or the
// data length.
int read_fac_gco_block(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings) {
    return read_loose_faces(model, gco_ids, block, drawings, true, 0);
}

// The count becomes the step bound of the walk. A negative one would bring back the limit from
// slots and data length.
int read_ws_faces_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings, int32_t count) {
    return read_loose_faces(model, gco_ids, block, drawings, false, count);
}

// Does nothing: the passes keep their walk state in a local PassWalk, so none is carried from one
// call to the next.
void reset_solid_reader_flags() {}
