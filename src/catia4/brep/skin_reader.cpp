// Skin reader (see skin_reader.h).
#include "catia4/brep/skin_reader.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/edge_vertex_merge.h"
#include "catia4/brep/face_reader.h"
#include "catia4/brep/surface_facet_check.h"
#include "catia4/brep/volume_reader.h"
#include "catia4/brep/volume_shells.h"
#include "catia4/elements/colours.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/entity_loop.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

namespace {

// Turns a skin, or a lone face, into an open solid in the caller's slot block. RD_skd_CATIA picks
// the shown skins of an SKD and hands them one by one to RD_skin_CATIA, which takes the member
// faces from get_skin_faces, reads them, merges their edges and vertices and puts one shell around
// them. Slot S is kept for the solid while the faces fill the slots after it. The face reader
// writes to the same id map and block, so *num_ents moves on only at the very end, and a failure
// once face reading has begun goes through discard_skin first.
constexpr double kOffsetLimit = 1e-5;   // an offset beyond this makes a limit-2 offset skin
constexpr int32_t kSkinType = 13;
constexpr int32_t kFaceType = 6;
constexpr int32_t kNoHistory = 4351;
constexpr int32_t kNoShownSkin = 4352;

// The bytes are joined unsigned and cast last, so the sign comes from the top bit: FF FE gives
// 0xFFFE, which is -2.
int16_t be16s(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1])); }

// Frees what a failed skin made and leaves the map without it.
void discard_skin(FaceSlots& slots, ReadIdMap gco_ids, int32_t entity, int32_t from, int32_t to) {
    // Entry 0 of the map holds the highest entity number negated, so real entries run from 1 to n.
    // Entities that got a slot of the failed skin go back to -1, as their numbers would otherwise
    // point at slots the next read fills with something else.
    const int32_t n = -gco_ids[0];
    for (int32_t e = 1; e <= n; ++e)
        if (gco_ids[e] > from && gco_ids[e] <= to) gco_ids[e] = -1;
    free_made_slots(slots.block->gco_data, gco_ids, from, to);
    if (in_id_map(gco_ids, entity)) gco_ids[entity] = 0;
}

}  // namespace

void get_skin_faces(int32_t model, int32_t skin, SkinFaces* out, int32_t* status) {
    *out = SkinFaces{};
    std::vector<unsigned char> data;
    int32_t st = 0;
    const int32_t d = entity_data_offset(skin);
    bool floats = false, bytes = false;
    // Sub-record 31 has precedence; 59 is asked for only when 31 cannot be had.
    if (d >= 0 && get_entity_dra(d, 31, 1, data, &st)) {
        floats = true;
    } else if (d >= 0 && get_entity_dra(d, 59, 1, data, &st)) {
        bytes = true;
    }
    std::vector<int32_t> members;
    *status = list_volume_members(model, skin, &members);
    if (*status != 0) return;
    const double scale = floats && data.size() >= 2 ? be16s(data.data()) : 0.0;
    for (size_t k = 0; k < members.size(); ++k) {
        out->faces.push_back(members[k]);
        if (floats) {
            // A member without its float (the record cut short) keeps side +1 and no offset.
            float v = 1.0f;
            // The float of member k fills bytes 8 + 4k to 11 + 4k, so for k = 2 it lies in bytes
            // 16 to 19 and the record needs at least 20.
            if (data.size() >= 12 + 4 * k) {
                const unsigned char* p = data.data() + 8 + 4 * k;
                v = get_mvs_flag() ? static_cast<float>(ibm_float_to_ieee(p)) : swap_float(p);
            }
            // A NaN compares false with everything, so its offset would slip past the kOffsetLimit
            // test in RD_skin_CATIA.
            if (!std::isfinite(v)) v = 1.0f;
            // Only a value below zero turns the face; zero counts as +1. With scale 2, v = -0.5
            // gives side -1 and offset -1.0, which is beyond kOffsetLimit and makes RD_skin_CATIA
            // skip the skin.
            out->sides.push_back(v < 0.0f ? -1 : 1);
            out->offsets.push_back(static_cast<float>(v * static_cast<float>(scale)));
        } else if (bytes) {
            // A byte of 0 gives side -1 and a byte of 1 gives +1; a missing byte counts as 1. The
            // zero offset pushed with it keeps the vectors equally long.
            const int32_t b = data.size() > 8 + k ? data[8 + k] : 1;
            out->sides.push_back(b * 2 - 1 < 0 ? -1 : 1);
            out->offsets.push_back(0.0f);
        }
    }
}

int RD_skin_CATIA(int32_t model, int32_t entity, int32_t member_flag, int32_t colour, int32_t colour_derived,
                  int32_t type, ReadIdMap gco_ids, FaceSlots& slots, int32_t* num_ents, MassAccumulator& accumulator) {
    const int debug = get_cat_debug_level();
    const int32_t S = *num_ents;
    int32_t next = S + 1;
    item_start = S;
    if (debug == 4) log_debug("Debug: in RD_skin_CATIA()\n");
    // Tested before any slot or map entry is written, so this exit has nothing to undo. The map
    // test also covers the later write to gco_ids[entity].
    if (!slots.block || S < 0 || !in_id_map(gco_ids, entity) || !face_slot_room(slots, static_cast<int64_t>(S) + 1)) {
        log_error("Error Skin %d face %d processing failed\n", entity, 0);
        return -19;
    }

    SkinFaces members;
    if (type == kSkinType) {
        int32_t status = 0;
        get_skin_faces(model, entity, &members, &status);
        // A failed member walk is treated like a skin without faces: it ends in the warning below
        // and returns 0, so an SKD goes on with its next skin.
        if (status != 0) members = SkinFaces{};
        // One offset face is enough to skip the whole skin. This is settled before the first face
        // is read, while there is still nothing to discard.
        for (float w : members.offsets)
            if (std::fabs(w) > kOffsetLimit) {
                log_warn("\n");
                log_continue("Warning: Limit 2 Offset Skin %d not processed\n\n", entity);
                return 0;
            }
    } else if (type == kFaceType) {
        members.faces.push_back(entity);
    }
    if (members.faces.empty()) {
        log_warn("\n");
        log_continue("Warning: SKD %d sub-entity found with no faces\n\n", entity);
        return 0;
    }

    std::vector<int32_t> face_list;
    for (size_t k = 0; k < members.faces.size(); ++k) {
        int32_t F = members.faces[k];
        int32_t ftype = 0, fsub = 0, fsize = 0, flayer = 0, fshown = 0, fcolour = 0, fderived = 0;
        if (entity_info(&model, &F, &ftype, &fsub, &fsize, &flayer, &fshown, &fcolour, &fderived) != 0) {
            log_error("Error Skin %d face %d processing failed\n", entity, F);
            discard_skin(slots, gco_ids, entity, S, next);
            return -19;
        }
        if (ftype != kFaceType) {
            if (member_flag == 1) continue;
            log_error("Error: skin %d face %d is not face\n", entity, F);
            discard_skin(slots, gco_ids, entity, S, next);
            return -20;
        }
        const int r = RD_face_CATIA(model, F, fsize, flayer, S, gco_ids, slots, &next, accumulator);
        if (r < 0) {
            log_error("Error: whilst reading face %d for skin %d\n", F, entity);
            discard_skin(slots, gco_ids, entity, S, next);
            // Moves the face reader's codes away from this function's own -1, -19 and -20: a -3
            // becomes -103.
            return r - 100;
        }
        // The face takes the skin's colour when that colour is not derived, or when the face's own
        // is derived and face_colours is off; otherwise it starts with its own.
        const bool own = colour_derived == 0 || (fderived != 0 && run_options.face_colours == 0);
        const int32_t rgb = entity_rgb(own ? colour : fcolour);
        const int32_t id = in_id_map(gco_ids, F) ? gco_ids[F] : -1;
        if (id > 0 && slot_entity_type(slots.block->gco_data, id) == GCO_FACE) {
            gco_face* f = static_cast<gco_face*>(slots.block->gco_data[id].entity);
            // Indexed by member number k and not by position in face_list: a skipped member adds
            // nothing to face_list but still has its side.
            f->dirn = members.sides.empty() ? 1 : members.sides[k];
            set_colour_attribute(slots.block->gco_data, id, 100, rgb);
            face_list.push_back(id);
        }
    }
    if (debug == 4) log_debug("Debug: in RD_skin_CATIA() after loop thro faces\n");
    // Fetched only now, because the block can grow while faces are read and the array may then
    // move. Inside the loop it is reached through slots.block each time for the same reason.
    gco_data* all = slots.block->gco_data;
    const int32_t nf = static_cast<int32_t>(face_list.size());
    // The variable only has to exist, even with an empty value, to switch the merging off;
    // close_shared_surfaces runs in both cases.
    if (std::getenv("KW_DONT_CHECK_CATIA_SKINS") == nullptr && util_skin_sort(nf, face_list.data(), all, next) < 0) {
        discard_skin(slots, gco_ids, entity, S, next);
        return -1;
    }
    close_shared_surfaces(nf, face_list.data(), all);
    if (debug == 4) log_debug("Debug: in RD_skin_CATIA() after util_skin_sort()\n");

    const int32_t counts[1] = {nf};
    gco_brep* brep = create_bsolid(2400, 1, 1, counts, face_list.data());
    if (debug == 4) log_debug("Debug: in RD_skin_CATIA() after create_bsolid()\n");
    int32_t stype = 0, ssub = 0, ssize = 0, slayer = 0, sshown = 0, scolour = 0, sderived = 0;
    int32_t e = entity;
    entity_info(&model, &e, &stype, &ssub, &ssize, &slayer, &sshown, &scolour, &sderived);
    entity_header* header = create_entity_header(600, GCO_OPEN_SOLID, slayer, 'm', 'y', 'y', 'n');
    // Neither object is in a slot yet, so discard_skin cannot reach them and they are released
    // here. After the assignments below, slot S holds both.
    if (brep == nullptr || header == nullptr) {
        free_bsolid(&brep);
        free_entity_header(&header);
        log_error("Error: no memory for the solid of skin %d\n", entity);
        discard_skin(slots, gco_ids, entity, S, next);
        return -1;
    }
    all[S].header = header;
    all[S].entity = brep;
    all[S].he_id = entity;
    all[S].tg_id = 0;
    gco_ids[entity] = S;
    set_sewing_tolerance_attribute(all, S, run_options.catia_curve_tol);
    if (run_options.cnode != 0) {
        const std::string text = entity_identifier(model, entity);
        if (!text.empty()) set_tag_attribute(all, S, text.c_str());
    }
    if (type == kSkinType && nf == 1) mark_single_face_skin(all, S);
    if (debug == 4) log_debug("Debug: in RD_skin_CATIA() after util_vol_io()\n");

    // A derived colour numbered 1 is looked up as 0, for the solid and for whatever takes its
    // colour in the loop below.
    const int32_t rgb = entity_rgb(colour_derived != 0 && colour == 1 ? 0 : colour);
    const bool keep_face_colours = run_options.face_colours != 0 && colour_derived != 0;
    set_colour_attribute(all, S, 100, rgb);
    // Visits just the slots filled for this skin, S + 1 to next - 1. Unless face colours are kept,
    // the solid's colour is passed on to faces and edges, and to the surface or curve behind them
    // when its id is above 0.
    for (int32_t s = S + 1; s < next; ++s) {
        const int32_t t = slot_entity_type(all, s);
        if (t == GCO_FACE && (run_options.surf_check != 0 || run_options.surf_check_file != nullptr))
            surf_check_face(model, all, s);
        if (t == GCO_FACE && !keep_face_colours) {
            update_colour_attribute(all, s, 100, rgb);
            const gco_face* f = static_cast<const gco_face*>(all[s].entity);
            if (f->surfid > 0) update_colour_attribute(all, f->surfid, 100, rgb);
        } else if (t == GCO_EDGE && !keep_face_colours) {
            update_colour_attribute(all, s, 100, rgb);
            const gco_edge* edge = static_cast<const gco_edge*>(all[s].entity);
            if (edge->gco_type == GCO_EDGE && edge->curvid > 0) update_colour_attribute(all, edge->curvid, 100, rgb);
        }
    }
    *num_ents = next;
    // Up to here a failure left the caller's count at S, so the next skin could use the same slots
    // again.
    item_start = next;
    return 0;
}

int RD_skd_CATIA(int32_t model, int32_t skd, int32_t colour, int32_t colour_derived, ReadIdMap gco_ids,
                 FaceSlots& slots, int32_t* num_ents, MassAccumulator& accumulator) {
    // Stays on for the whole call, so each return below has to switch it off, the early -19
    // included.
    set_skin_reading(1);
    if (get_cat_debug_level() == 4) log_debug("Debug: in RD_skin_CATIA()\n");
    std::vector<int32_t> members, skins;
    int32_t status = list_volume_members(model, skd, &members);
    if (status == 0) {
        for (int32_t m : members) {
            int32_t type = 0, subtype = 0, scratch = 0, st = 0;
            cirtps(&model, &m, &type, &subtype, &scratch, &st);
            int32_t shown = 0, pickable = 0, c = 0, blanked = 0, thickness = 0, line = 0, vs = 0;
            cirvis(&model, &m, &shown, &pickable, &c, &blanked, &thickness, &line, &vs);
            if (st == 0 && type == kSkinType && vs == 0 && shown != 0) skins.push_back(m);
        }
        if (members.empty()) status = kNoHistory;
        else if (skins.empty()) status = kNoShownSkin;
    }
    int read = 0;
    int result = 0;
    for (int32_t K : skins) {
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, c = 0, derived = 0;
        if (entity_info(&model, &K, &type, &subtype, &size, &layer, &shown, &c, &derived) != 0) {
            log_error("Error: Skd %d %d processing failed\n", skd, K);
            set_skin_reading(0);
            return -19;
        }
        // Colour and derived flag are inherited as a pair, since RD_skin_CATIA reads the flag as a
        // statement about the colour it is given.
        if (c == 0) {
            c = colour;
            derived = colour_derived;
        }
        const int r = RD_skin_CATIA(model, K, 1, c, derived, type, gco_ids, slots, num_ents, accumulator);
        if (r != 0) {
            status = r;
            break;
        }
        ++read;
    }
    // One skin read is enough for 0, even if a later one failed and ended the loop; the skins
    // before it stay in the block. With none read, a skin's code such as -20 or -103 comes out as
    // -1.
    if (read > 0) {
        result = 0;
    } else if (status == 0 || status == kNoHistory) {
        log_warn("Warning: SKD found with no history\n");
        result = status;
    } else if (status == kNoShownSkin) {
        log_warn("Warning: SKD found with all subordinate entities in NOSHOW\n");
        result = kNoShownSkin;
    } else {
        result = -1;
    }
    set_skin_reading(0);
    return result;
}
