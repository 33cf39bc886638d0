// Volume reader (see volume_reader.h).
//
// Sections: records of the volume; discarding an item; the volume read; the
// re-read of a failed volume's faces.
#include "catia4/brep/volume_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/edge_vertex_merge.h"
#include "catia4/brep/face_reader.h"
#include "catia4/brep/standalone_face_reader.h"
#include "catia4/brep/surface_facet_check.h"
#include "catia4/brep/volume_shells.h"
#include "catia4/elements/colours.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/entity_loop.h"
#include "geometry/brep_link_check.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

namespace {

// Keeps a damaged chain of members from being followed without limit, in addition to the test for
// repeated members.
constexpr int kMaxMemberSteps = 50000;   // bound of a volume's member walk
constexpr int32_t kKeepColourIndex = 127;   // a body of this colour takes its solid's colour

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

// The cast to a signed 16-bit type extends the sign: bytes FF FE give -2. Callers test for
// negative counts.
int32_t be16(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1])); }
// Signed as well, but widened to 64 bits, so that later arithmetic on the value does not overflow
// 32 bits.
int64_t be32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | p[3]);
}

constexpr int32_t kMemberRepeated = 1991;   // a member met twice: the walk would cycle

}  // namespace

// Follows the chain from previous = 0, handing back the last member to get the next one. Members
// are appended without clearing the vector, so pass an empty one; after a nonzero result it may
// hold the part walked so far.
int32_t list_volume_members(int32_t model, int32_t volume, std::vector<int32_t>* members) {
    int32_t previous = 0;
    std::unordered_set<int32_t> seen;
    for (int step = 0; step < kMaxMemberSteps; ++step) {
        int32_t member = 0, end = 0, status = 0;
        next_volume_member(model, &volume, &previous, &member, &end, &status);
        if (status != 0) return status;
        if (end != 0) break;
        // insert reports false for a member already seen. Going on from it would repeat the same
        // stretch of the chain.
        if (!seen.insert(member).second) {
            log_error("Error: entity %d lists member %d more than once\n", volume, member);
            return kMemberRepeated;
        }
        members->push_back(member);
        previous = member;
    }
    return 0;
}

namespace {

// The first edge of the faces that only one face uses (0 when every edge
// has two): such faces do not close a volume.
int32_t first_open_edge(const gco_data* slots, const std::vector<int32_t>& faces) {
    for (int32_t id : faces) {
        if (slot_entity_type(slots, id) != GCO_FACE) continue;
        const gco_face* f = static_cast<const gco_face*>(slots[id].entity);
        // Runs on across the loops, because edgeptr lists the edges of all loops in one array.
        int32_t q = 0;
        for (int32_t d = 0; d < f->ndom; ++d)
            for (int32_t k = 0; k < f->nedges[d]; ++k, ++q) {
                const int32_t e = f->edgeptr[q];
                // nface counts the faces using an edge, so a value below 2 means that nothing
                // adjoins on its other side.
                if (e > 0 && slot_entity_type(slots, e) == GCO_EDGE && static_cast<const gco_edge*>(slots[e].entity)->nface < 2)
                    return e;
            }
    }
    return 0;
}

}  // namespace

// ---- Records of the volume ----

void read_volume_shells(int32_t model, int32_t volume, const std::vector<int32_t>& members, VolumeShells* shells,
                        int32_t* status) {
    (void)model;
    *shells = VolumeShells{};
    std::vector<unsigned char> data;
    int32_t st = 0;
    const int32_t d = entity_data_offset(volume);
    if (d < 0) {
        *status = -3;
        return;
    }
    // Record 59 is tried first and record 2 only when it cannot be had; st then describes the
    // second attempt.
    if (!get_entity_dra(d, 59, 1, data, &st) && !get_entity_dra(d, 2, 1, data, &st)) {
        *status = st == -5 || st == -6 ? -2 : -3;
        return;
    }
    if (data.size() < 2) {
        *status = -3;
        return;
    }
    // The record starts with the number of shells n as a halfword, followed by n halfwords with
    // the face count of each shell.
    const int32_t n = be16(data.data());
    if (n < 0 || data.size() < 2 * (static_cast<size_t>(n) + 1)) {
        *status = -3;
        return;
    }
    int64_t total = 0;
    for (int32_t s = 0; s < n; ++s) {
        const int32_t c = be16(data.data() + 2 * (s + 1));
        if (c < 0) {
            *status = -4;
            return;
        }
        // Stored before the totals are verified, so after a failing status the shells may be
        // partly filled and must be thrown away, as RD_volume_CATIA does.
        shells->counts.push_back(c);
        total += c;
    }
    // The side bytes begin at the 8-byte unit after the halfwords, with a whole unit skipped when
    // these end exactly on a boundary: n = 2 uses 6 bytes and starts at 8, n = 3 uses 8 bytes and
    // starts at 16.
    const size_t start = 8 * (static_cast<size_t>(n + 1) / 4) + 8;
    // The record names no faces, only counts, so it can be matched to the member list only if the
    // totals agree.
    if (total != static_cast<int64_t>(members.size())) {
        *status = -4;
        return;
    }
    // The size is compared with start first, because the unsigned subtraction would wrap for a
    // shorter record.
    if (data.size() < start || data.size() - start < static_cast<size_t>(total)) {
        *status = -3;
        return;
    }
    for (int64_t k = 0; k < total; ++k) {
        shells->faces.push_back(members[static_cast<size_t>(k)]);
        // One byte per face in member order: nonzero gives 1, zero gives 2. finish_face turns
        // these into the directions 1 and -1.
        shells->orientations.push_back(data[start + static_cast<size_t>(k)] != 0 ? 1 : 2);
    }
    *status = 0;
}

// Turns the colour groups of a body, each a colour with a list of face positions, into one colour
// per position. A status other than 0 leaves the colours empty, and RD_volume_CATIA then colours
// the faces without groups.
void read_body_face_colours(int32_t model, int32_t body, int32_t* group_count, std::vector<int32_t>* colours,
                            int32_t* status) {
    colours->clear();
    *group_count = 0;
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
    if (entity_info(&model, &body, &type, &subtype, &size, &layer, &shown, &colour, &derived) != 0 || type != -2 ||
        subtype != 0) {
        *status = -1;
        return;
    }
    std::vector<unsigned char> data;
    int32_t st = 0;
    const int32_t d = entity_data_offset(body);
    if (d < 0 || !get_entity_dra(d, 2, 1, data, &st)) {
        *status = st == -5 || st == -6 ? -2 : -3;
        return;
    }
    if (data.size() < 40) {
        *status = -3;
        return;
    }
    const int64_t groups = be32(data.data());
    *group_count = static_cast<int32_t>(groups);
    // The groups follow a 40-byte head. From here on at never passes data.size(), because it
    // advances only after the length test, so the unsigned differences below cannot wrap.
    size_t at = 40;
    struct Group {
        int32_t colour;
        std::vector<int32_t> positions;
    };
    std::vector<Group> list;
    int64_t named = 0;
    for (int64_t g = 0; g < groups; ++g) {
        if (data.size() - at < 16) {
            *status = -3;
            return;
        }
        const int32_t m = be16(data.data() + at + 2);
        // A group takes 16 bytes plus 4 per position, rounded up to 8: m = 3 gives 16 + 16 = 32.
        // The next test checks m for a negative value before the length counts.
        const size_t length = 16 + 8 * static_cast<size_t>((static_cast<int64_t>(m) + 1) / 2);
        if (m < 0 || data.size() - at < length) {
            *status = -3;
            return;
        }
        // With 128 in byte 4 the colour is byte 5 plus 1, so 1 to 256. Otherwise it is 0, which
        // the volume reader takes as no colour of its own.
        Group group{data[at + 4] == 128 ? data[at + 5] + 1 : 0, {}};
        for (int32_t k = 0; k < m; ++k) group.positions.push_back(static_cast<int32_t>(be32(data.data() + at + 16 + 4 * k)));
        named += m;
        list.push_back(std::move(group));
        at += length;
    }
    // The result is as long as the number of positions named in all groups. Positions count from
    // 1: {1,3} with colour 5 and {2} with colour 9 give 5, 9, 5. Positions out of range are
    // ignored, and of two groups naming the same one the later wins.
    colours->assign(static_cast<size_t>(named), 0);
    for (const Group& group : list)
        for (int32_t p : group.positions)
            if (p >= 1 && p <= named) (*colours)[static_cast<size_t>(p - 1)] = group.colour;
    *status = 0;
}

// Resets map entries only; the slots keep their contents. Unlike discard_slots it goes by the
// slots' he_id and does not ask whether the entry names that slot. An entry of -1 lets
// RD_volume_faces_CATIA read the entity again.
void unmark_read_entities(const gco_data* slots, int32_t first, int32_t end, ReadIdMap gco_ids) {
    for (int32_t s = first; s < end; ++s) {
        const int32_t he = slots[s].he_id;
        if (in_id_map(gco_ids, he)) gco_ids[he] = -1;
    }
}

namespace {

// ---- Discarding an item ----

// Frees the slots [from, to) and sets to -1 every map entry that names one
// of them.
void discard_slots(FaceSlots& slots, ReadIdMap gco_ids, int32_t from, int32_t to) {
    if (to <= from) return;
    // Entry 0 of the map holds the negated number of entries. The whole map is scanned, so an
    // entry is found even if its entity differs from the he_id of the slot it names.
    const int32_t n = -gco_ids[0];
    for (int32_t e = 1; e <= n; ++e)
        if (gco_ids[e] >= from && gco_ids[e] < to) gco_ids[e] = -1;
    free_made_slots(slots.block->gco_data, gco_ids, from, to);
}

// ---- The volume read ----

struct VolumeRead {
    int32_t model;
    int32_t volume;
    ReadIdMap gco_ids;
    FaceSlots& slots;
    int32_t solid;        // S, the solid's slot
    int32_t next;         // next free slot
    int debug;
    bool original;        // KW_ORIGINAL_SOLID
    bool check;           // KW_CHECK_CATIA_SOLID, or a shell record that cannot be used
    bool allow_face_failure;
    int32_t layer = 0;    // the volume's layer, which the solid takes
};

// Looked up at each use instead of being kept, because the face reader receives slots by reference
// while the volume is being read.
gco_data* all(VolumeRead& v) { return v.slots.block->gco_data; }

// Colours and orients the faces made by one face read in [first, end).
void finish_face(VolumeRead& v, int32_t first, int32_t end, int32_t orientation, int32_t colour) {
    const int32_t rgb = entity_rgb(colour);
    // One face read may leave several entities, so the whole range it made is searched for faces.
    for (int32_t s = first; s < end; ++s) {
        if (slot_entity_type(all(v), s) != GCO_FACE) continue;
        gco_face* f = static_cast<gco_face*>(all(v)[s].entity);
        // Under KW_ORIGINAL_SOLID the direction set by the face reader stays.
        if (!v.original) f->dirn = orientation == 1 ? 1 : -1;
        set_colour_attribute(all(v), s, 100, rgb);
        if (run_options.face_colours != 0 && f->surfid > 0) update_colour_attribute(all(v), f->surfid, 100, rgb);
    }
}

}  // namespace

// Reads the member faces into the slots after S, sorts them into shells, then fills S with the
// solid. Result 0 is a closed B-rep solid. An open solid is kept with 1 for unmatched edges, 2 for
// a failed shell or skin sort, 3 or 4 for a failed outward test, and -2 when only face reads
// failed. Other negative results mean that no solid was made; *num_ents is then unchanged.
int RD_volume_CATIA(int32_t model, int32_t volume, ReadIdMap gco_ids, int32_t colour, FaceSlots& slots,
                    int32_t* num_ents) {
    const int debug = get_cat_debug_level();
    if (debug == 4) log_debug("Debug: in RD_volume_CATIA()\n");
    const int32_t S = *num_ents;
    // Slot S is reserved before the faces are read, because each face read is told S as its owner.
    if (!slots.block || S < 0 || !in_id_map(gco_ids, volume) || !face_slot_room(slots, static_cast<int64_t>(S) + 1)) {
        log_error("Error: whilst processing volume %d, error %d\n", volume, -1);
        return -1;
    }
    // The faces start at S + 1; S stays empty until the solid is created.
    VolumeRead v{model, volume, gco_ids, slots, S, S + 1, debug, env_set("KW_ORIGINAL_SOLID"),
                 env_set("KW_CHECK_CATIA_SOLID"), env_set("KW_ALLOW_CATIA_FACE_FAILURE")};
    const bool drop_failed_checks = env_set("KW_ALLOW_CATIA_SOLIDE_FAILURE");
    item_start = S;

    char ident[KW_IDENT_TEXT_SIZE] = {0};
    int32_t ident_length = 0, ident_status = 0;
    get_entity_ident(model, &volume, &ident_length, ident, &ident_status);
    int32_t opaque = 1, transparency_status = 0;
    get_entity_transparency(model, volume, &opaque, &transparency_status);
    // Needs a successful read as well as opaque = 0; otherwise the volume counts as opaque.
    const bool transparent = transparency_status == 0 && opaque == 0;

    // The volume's own colour (0 while the face-colour switch is off) and its body colour groups.
    int32_t vtype = 0, vsubtype = 0, vsize = 0, vshown = 0, vcolour = 0, vderived = 0;
    const bool info_ok =
        entity_info(&model, &volume, &vtype, &vsubtype, &vsize, &v.layer, &vshown, &vcolour, &vderived) == 0;
    // Without face colours the volume's own colour is used if it is above 0, else the one passed
    // in.
    int32_t solid_colour = info_ok && vcolour > 0 ? vcolour : colour;
    int32_t face_rule_colour = 0;
    std::vector<int32_t> group_colours;
    bool groups = false;
    if (run_options.face_colours != 0) {
        face_rule_colour = vcolour;
        // The passed colour stands in when the volume has none or cannot be queried, and also for
        // a derived colour when cvm is 2.
        if (!info_ok || vcolour == 0 || (vderived != 0 && run_options.cvm == 2)) face_rule_colour = colour;
        solid_colour = face_rule_colour;
        if (info_ok && vtype == -2) {
            int32_t group_count = 0, status = 0;
            read_body_face_colours(model, volume, &group_count, &group_colours, &status);
            // An unusable group record is no error: the faces then take face_rule_colour.
            groups = status == 0;
        }
    }

    std::vector<int32_t> members;
    const int32_t walk_status = list_volume_members(model, volume, &members);
    if (walk_status != 0) {
        log_error("Error: whilst processing volume %d, error %d\n", volume, walk_status);
        return -1;
    }
    const int32_t M = static_cast<int32_t>(members.size());

    // Shells and sides from the shell record; without a usable record the
    // faces' edges decide, as under KW_CHECK_CATIA_SOLID.
    VolumeShells shells;
    if (!v.original) {
        int32_t status = 0;
        read_volume_shells(model, volume, members, &shells, &status);
        if (status != 0) {
            log_warn("Warning: volume %d shell record not usable (%d), shells taken from the faces' edges\n", volume,
                     status);
            // Setting check makes the single-shell setup and the edge sort below take over, as if
            // the environment variable had been given.
            v.check = true;
            shells = VolumeShells{};
        }
        std::vector<int32_t> kept;
        for (size_t s = 0; s < shells.counts.size(); ++s) {
            // An empty shell owns no entries in faces or orientations, so removing its count keeps
            // these lists aligned: {4, 0, 2} becomes {4, 2} with the same six faces.
            if (shells.counts[s] < 1) {
                log_warn("Warn: volume %d shell %d has 0 faces removing shell\n", volume, static_cast<int>(s));
                continue;
            }
            kept.push_back(shells.counts[s]);
        }
        shells.counts = kept;
    }
    const bool from_walk = v.check || v.original;
    // Starts with one shell holding all members in walk order, facing forward; the sorts below
    // split it up. A record read successfully is overridden here when the check was asked for.
    if (from_walk) {
        shells.counts.assign(1, M);
        shells.faces = members;
        shells.orientations.assign(static_cast<size_t>(M), 1);
    }

    // The faces.
    MassAccumulator accumulator{};
    accumulator.v[1] = 0.0;
    std::vector<int32_t> face_list;
    // Counts only faces that were really made, so its sum always equals the length of face_list.
    std::vector<int32_t> read_per_shell(shells.counts.size(), 0);
    bool failed = false;
    size_t shell = 0;
    // Position at which the current shell ends: with counts {4, 2} it is 4, and at p = 4 the loop
    // moves to shell 1 and raises it to 6.
    int32_t shell_end = shells.counts.empty() ? 0 : shells.counts[0];
    for (int32_t p = 0; p < M && p < static_cast<int32_t>(shells.faces.size()); ++p) {
        while (shell + 1 < shells.counts.size() && p >= shell_end) shell_end += shells.counts[++shell];
        int32_t F = shells.faces[static_cast<size_t>(p)];
        // Each face keeps its own layer; the solid keeps the volume's.
        int32_t ftype = 0, fsubtype = 0, fsize = 0, flayer = 0, fshown = 0, fcolour = 0, fderived = 0;
        if (entity_info(&model, &F, &ftype, &fsubtype, &fsize, &flayer, &fshown, &fcolour, &fderived) != 0) {
            log_error("Error: Volume %d face %d processing failed \n", volume, F);
            // Frees the faces read so far and resets their map entries, so that the caller can
            // read them one by one afterwards.
            discard_slots(slots, gco_ids, S, v.next);
            return -19;
        }
        if (ftype != 6) {
            log_error("Error: volume %d face %d is not face\n", volume, F);
            discard_slots(slots, gco_ids, S, v.next);
            return -20;
        }
        // Remembers where this face's slots begin, both for undoing a failed read and for
        // finishing a good one.
        const int32_t first = v.next;
        int32_t next = v.next;
        const int r = RD_face_CATIA(model, F, fsize, flayer, S, gco_ids, slots, &next, accumulator);
        // Taken over even after a failure, so that a discard also covers what the failed read left
        // behind.
        v.next = next;
        if (r < 0) {
            log_error("Error: whilst reading face %d for volume %d\n", F, volume);
            if (!v.allow_face_failure) {
                discard_slots(slots, gco_ids, S, v.next);
                // Shifted by 100 to tell a face failure from the volume's own codes: -5 becomes
                // -105.
                return r - 100;
            }
            // Marks the face as unread, which is what RD_volume_faces_CATIA looks for.
            if (in_id_map(gco_ids, F)) gco_ids[F] = -1;
            failed = true;
            // The partial slots are freed and used again by the next face. Under KW_ORIGINAL_SOLID
            // they are kept, and next stays behind them.
            if (!v.original) {
                discard_slots(slots, gco_ids, first, v.next);
                v.next = first;
            }
            continue;
        }
        // The read succeeded but the map names no face, so there is nothing to colour or to put in
        // a shell.
        if (!in_id_map(gco_ids, F) || gco_ids[F] <= 0) continue;
        int32_t fc = 0;
        if (run_options.face_colours != 0 && groups) {
            // p is the face's position in member order, which is how the groups number the faces.
            // Faces beyond the list get 0.
            const int32_t g = p < static_cast<int32_t>(group_colours.size()) ? group_colours[static_cast<size_t>(p)] : 0;
            // A body with this colour index ignores its groups and uses the colour passed in.
            if (vcolour == kKeepColourIndex) {
                fc = colour;
            } else {
                fc = g != 0 ? g : face_rule_colour;
            }
        } else {
            // face_rule_colour is 0 while the face-colour switch is off, and the face's own colour
            // applies.
            fc = face_rule_colour > 0 ? face_rule_colour : fcolour;
        }
        if (debug == 4) {
            log_debug("DEBUG: Face %d has colour %d ", F, fc);
            log_continue(" %d\n", entity_rgb(fc));
        }
        finish_face(v, first, v.next, shells.orientations[static_cast<size_t>(p)], fc);
        face_list.push_back(gco_ids[F]);
        ++read_per_shell[shell];
    }
    if (debug == 4) log_debug("Debug: in RD_volume_CATIA() after loop thro faces\n");

    // Shells as read: a face that failed is not counted; a shell left empty goes.
    std::vector<int32_t> counts;
    // The loop over the shells below steps through face_list by these counts, so they must leave
    // out faces that were not made.
    for (int32_t c : read_per_shell)
        if (c > 0) counts.push_back(c);
    const int32_t nf = static_cast<int32_t>(face_list.size());

    int q = 0;
    if (nf == 0) {
        log_error("Error: volume %d has no faces\n", volume);
        discard_slots(slots, gco_ids, S, v.next);
        return -1;
    }
    // Only the single-shell setup needs sorting. The edge sort goes first; if it fails, the faces
    // stay one shell and the shell sort is not tried. After a failed face the edges could not
    // match anyway.
    if (from_walk && !failed) {
        if (util_vol_edge_sort(nf, face_list.data(), all(v), v.next, gco_ids) < 0) {
            q = 1;
            counts.assign(1, nf);
        } else {
            int32_t nshells = 0;
            std::vector<int32_t> sorted;
            if (util_vol_shell_sort(nf, face_list.data(), all(v), v.next, &nshells, &sorted) < 0) {
                q = 2;
            } else {
                counts = sorted;
            }
        }
    }
    // Skins are sorted one by one for shells from the record, or when the sort above was skipped
    // or failed. After a successful shell sort, and under KW_ORIGINAL_SOLID, this is left out.
    if (!v.original && (!v.check || q != 0 || failed)) {
        // Offset of the current shell in face_list: counts {4, 2} give the ranges 0 to 3 and 4 to
        // 5.
        int32_t at = 0;
        for (int32_t c : counts) {
            if (util_skin_sort(c, face_list.data() + at, all(v), v.next) < 0) q = 2;
            at += c;
        }
    }
    if (q == 0 && !failed) {
        // The shell record alone does not make the faces close.
        if (const int32_t open = first_open_edge(all(v), face_list)) {
            log_error("Error: volume %d does not close: edge %d bounds one face only\n", volume, open);
            q = 1;
        }
    }
    if (q == 0 && !failed) {
        // A failure here is only reported and leaves q at 0, so the solid can still become a
        // closed one.
        if (close_shared_surfaces(nf, face_list.data(), all(v)) != 0)
            log_error("Error: in closed face checks - data may be incorrect\n");
        if (debug == 4) log_debug("Debug: in RD_volume_CATIA() after util_vol_sort() \n");
    }

    // The solid.
    gco_brep* brep = create_bsolid(2400, 0, static_cast<int>(counts.size()), counts.data(), face_list.data());
    // Only a volume that passed the sorts and the edge test, with no face lost, starts as a B-rep
    // solid; the outward test may still make it an open one.
    entity_header* header = create_entity_header(600, q == 0 && !failed ? GCO_BREP : GCO_OPEN_SOLID, v.layer, 'm',
                                                 'y', 'y', 'n');
    // One of the two may exist, so both are released before the slots go.
    if (brep == nullptr || header == nullptr) {
        free_bsolid(&brep);
        free_entity_header(&header);
        log_error("Error: no memory for the solid of volume %d\n", volume);
        discard_slots(slots, gco_ids, S, v.next);
        return -1;
    }
    gco_data& slot = all(v)[S];
    slot.header = header;
    slot.entity = brep;
    slot.he_id = volume;
    slot.tg_id = 0;
    // From here on the volume's map entry names the solid, so a later discard has to clear it too;
    // discard_slots does so because S is in its range.
    gco_ids[volume] = S;
    if (debug == 4) log_debug("Debug: in RD_volume_CATIA() after create_bsolid() \n");

    // The face directions are compared with the volume's own data first. A mismatch is only a
    // warning, but it triggers the outward test, whose failure gives 3. Without data the outward
    // test decides alone and gives 4. If the data agrees, no outward test is made.
    if (q == 0 && !failed) {
        std::vector<XmatCell> domain;
        int32_t lmat = 0, dtype = 0, dsub = 0, dlayer = 0, dshown = 0, dcolour = 0, dderived = 0;
        const bool have = entity_info(&model, &volume, &dtype, &dsub, &lmat, &dlayer, &dshown, &dcolour,
                                      &dderived) == 0 &&
                          lmat > 0 && dr_cat_data_buffer(model, volume, lmat, domain) == 0;
        int outward = 0;
        if (have) {
            const int d = check_volume_domains(all(v), S, domain.front().bytes, domain.size() * sizeof(XmatCell));
            if (d != 0) {
                if (d == -1) {
                    log_warn("Warning: VOLUME domain count\n");
                } else if (d == -2) {
                    log_warn("Warning: VOLUME domain face count\n");
                } else {
                    // Any value other than 0, -1 and -2 is the gco id of the face whose direction
                    // differs.
                    log_warn("Warning: VOLUME face normal direction gco id %d\n", d);
                }
                outward = check_volume_outward(all(v), S) != 0 ? 3 : 0;
            }
        } else {
            outward = check_volume_outward(all(v), S) != 0 ? 4 : 0;
        }
        if (outward != 0) {
            q = outward;
            // Only the type in the header changes; shells and faces stay as they are.
            slot.header->entity_type = GCO_OPEN_SOLID;
        }
    } else if (q == 0) {
        // No check found a fault, but at least one face is missing from the open solid.
        q = -2;
    }
    // Drops the solid for failed checks only. The value -2 is not above 0, so a solid that merely
    // lacks faces is kept.
    if (q > 0 && drop_failed_checks) {
        log_debug("DEBUG: KW_ALLOW_CATIA_SOLIDE_FAILURE set\n");
        discard_slots(slots, gco_ids, S, v.next);
        item_start = S;
        return -1;
    }

    // The tag is set only when the identity was read without error and is not empty.
    if (run_options.cnode != 0 && ident_status == 0 && ident[0] != '\0') set_tag_attribute(all(v), S, ident);
    const int32_t rgb = entity_rgb(solid_colour);
    set_colour_attribute(all(v), S, 100, rgb);
    const bool surf_check = run_options.surf_check != 0 || run_options.surf_check_file != nullptr;
    for (int32_t f : face_list) {
        set_colour_attribute(all(v), f, 100, rgb);
        // The material goes onto the faces, not onto the solid.
        if (transparent) add_material_attribute(all(v), f, 100, 100, 6);
        if (surf_check) surf_check_face(model, all(v), f);
    }
    if (env_set("KW_EVAL_CATIA_SOLID")) {
        // A copy of the block record with the count raised to include the new slots; the caller's
        // block keeps its own count. The outcome of the check does not change q.
        gco_block view = *slots.block;
        view.num_ents = v.next;
        check_brep_solid(&view, S);
    }
    if (debug == 4) log_debug("Debug: in RD_volume_CATIA() after util_vol_io() \n");
    *num_ents = v.next;
    // Both the count and item_start move past the solid only now, after the last step that could
    // discard it.
    item_start = v.next;
    return q;
}

// ---- The re-read of a failed volume's faces ----

int RD_volume_faces_CATIA(int32_t model, int32_t volume, ReadIdMap gco_ids, FaceSlots& slots, int32_t* num_ents) {
    if (get_cat_debug_level() == 4) log_debug("Debug: in RD_volume_faces_CATIA()\n");
    item_start = *num_ents;
    int32_t next = *num_ents;
    auto done = [&](int result) {
        *num_ents = next;
        item_start = next;
        return result;
    };
    std::vector<int32_t> members;
    const int32_t walk_status = list_volume_members(model, volume, &members);
    if (walk_status != 0) {
        log_error("Error: whilst processing volume faces %d, error %d\n", volume, walk_status);
        return done(-1);
    }
    for (int32_t F : members) {
        // Only -1 means unread: a positive entry names a slot already made, and 0 marks a face as
        // taken.
        if (!in_id_map(gco_ids, F) || gco_ids[F] != -1) continue;
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
        if (entity_info(&model, &F, &type, &subtype, &size, &layer, &shown, &colour, &derived) != 0) {
            log_error("Error: Volume %d face %d processing failed \n", volume, F);
            return done(-19);
        }
        if (type != 6) {
            log_error("Error: volume %d face %d is not face\n", volume, F);
            return done(-20);
        }
        // next is advanced by the call itself, also after a failure that left standalone surfaces
        // or curves, so the loop can go on with the next face.
        if (process_face_gco(model, F, size, layer, gco_ids, slots, &next) < 0) {
            log_error("Error: whilst reading face %d of volume %d\n", F, volume);
            continue;
        }
        // The entry now names the open solid around the face, so the tag and the colour go onto
        // that solid.
        if (gco_ids[F] > 0) {
            // Fetched after the face read, which works on slots by reference.
            gco_data* s = slots.block->gco_data;
            if (run_options.cnode != 0) {
                char ident[KW_IDENT_TEXT_SIZE] = {0};
                int32_t length = 0, status = 0;
                get_entity_ident(model, &F, &length, ident, &status);
                if (status == 0 && ident[0] != '\0') set_tag_attribute(s, gco_ids[F], ident);
            }
            set_colour_attribute(s, gco_ids[F], 100, entity_rgb(colour));
        }
    }
    return done(0);
}
