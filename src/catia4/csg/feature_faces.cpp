// The face list of drafts, shells, thicknesses and untils (see
// feature_faces.h and feature_helpers.h).
#include "catia4/csg/feature_faces.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/brep/face_reader.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/pick_geometry.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/topology.h"

namespace {

// Shell pick list in sub-record 14.
constexpr size_t kShellCountAt = 42;
// The shell list holds bare 4-byte pointers from this offset, with no type or number beside them.
// A 60-byte record has room for (60 - 48) / 4 = 3 of them.
constexpr size_t kShellPointersAt = 48;
// Pick list in sub-record 224.
constexpr size_t kPickHighestAt = 4;
constexpr size_t kPickCountAt = 6;
// Entries follow each other without gaps from here, so entry 1 starts at 24 + 6 = 30.
constexpr size_t kPickEntriesAt = 24;
// Three big-endian 16-bit values make up an entry: the type at +0, the pick number at +2 and the
// pointer at +4.
constexpr size_t kPickEntry = 6;
// Slots kept free beyond num_ents before a face is read, and the growth.
constexpr int32_t kFaceRoom = 500;
constexpr int32_t kFaceGrowth = 2500;

// Sign-extends the value: the bytes FF FE give -2, not 65534. The sign must survive, because a
// negative pointer names a face and a positive one a relimited edge. Nothing is checked here, so
// the caller must know that at + 2 lies within the data.
int32_t face_be16(const std::vector<unsigned char>& data, size_t at) {
    return static_cast<int16_t>(load_be16(&data[at]));
}

// Drafts and shells take the default branch. Shell entries carry no type in the record and get
// type 2 from face_pick_entries, so they always pass.
bool pick_type_accepted(int32_t subtype, int32_t type) {
    switch (subtype) {
        case KW_CATIA_UNTIL_SUBTYPE:
            return type == 4;
        case KW_CATIA_THICKNESS_SUBTYPE:
            return type == 2 || type == 3 || type == 10;
        default:
            return type == 2 || type == 3;
    }
}

// One entry of a pick list.
struct FaceListEntry {
    // The pointer's sign selects its meaning in read_face_picks: above 0 it is the index pointer
    // of a relimited edge, below 0 it names a face through index pointer -2 * pointer, and 0 is
    // rejected there.
    int32_t type, number, pointer;
    int32_t next_number;  // the next entry's pick number (sub-record 224), else the entry's own
};

// The entries of the primitive's pick list and the highest valid pick
// number; false when the list cannot be had. Counts running past the data
// are cut to what it holds, with a warning.
bool face_pick_entries(int32_t d, int32_t subtype, int32_t primitive, std::vector<FaceListEntry>* entries,
                       int32_t* highest) {
    std::vector<unsigned char> data;
    int32_t read_status = 0;
    const bool shell = subtype == KW_CATIA_SHELL_SUBTYPE;
    // Only the shell keeps its list in the feature sub-record. The offsets and the stride chosen
    // below must match this choice.
    if (!get_entity_dra(d, shell ? KW_FEATURE_RECORD_SUBRECORD : 224, 1, data, &read_status)) return false;
    const size_t count_at = shell ? kShellCountAt : kPickCountAt;
    const size_t first = shell ? kShellPointersAt : kPickEntriesAt;
    const size_t stride = shell ? 4 : kPickEntry;
    // A record too short to hold the count, or a negative count, gives an empty list. That is
    // still a success, unlike a sub-record that cannot be read.
    int32_t counted = data.size() >= count_at + 2 ? face_be16(data, count_at) : 0;
    if (counted < 0) counted = 0;
    // Counts whole entries only: 41 bytes with first 24 and stride 6 give 17 / 6 = 2. The size
    // test comes first because the subtraction is unsigned and would wrap for a shorter record.
    const int64_t fitting = data.size() >= first ? static_cast<int64_t>((data.size() - first) / stride) : 0;
    int64_t n = counted;
    if (n > fitting) {
        log_warn("WARNING: Pick list of primitive %6d counts %d entries and holds %d\n", primitive, counted,
                 static_cast<int>(fitting));
        n = fitting;
    }
    *highest = shell ? counted : (data.size() >= kPickHighestAt + 2 ? face_be16(data, kPickHighestAt) : 0);
    for (int64_t o = 0; o < n; ++o) {
        const size_t at = first + stride * static_cast<size_t>(o);
        if (shell) {
            const int32_t v = static_cast<int32_t>(load_be32(&data[at]));
            // The numbers run from 0 to n - 1 and the highest number is the count, so the caller's
            // test against the highest number drops no shell entry. The entry's own number as
            // next_number keeps the mismatch warning quiet.
            entries->push_back({2, static_cast<int32_t>(o), v, static_cast<int32_t>(o)});
        } else {
            const int32_t number = face_be16(data, at + 2);
            // The next entry's number sits at at + stride + 2 and needs two bytes, hence the + 4
            // in the test: for the entry at 24 it is read at 32 and needs 34 bytes. It serves only
            // a warning in read_face_picks.
            const int32_t next = at + stride + 4 <= data.size() ? face_be16(data, at + stride + 2) : number;
            entries->push_back({face_be16(data, at), number, face_be16(data, at + 4), next});
        }
    }
    return true;
}

// Appends a face id (and a flag of 0 beside it) to the feature's face list;
// false without memory.
bool append_feature_face(feature_info* info, int32_t id) {
    // A negative count is treated as an empty list, so the first append writes slot 0.
    const int32_t n = info->n_ids_b > 0 ? info->n_ids_b : 0;
    auto* ids = static_cast<int32_t*>(gco_realloc(info->ids_b, static_cast<size_t>(n + 1) * sizeof(int32_t)));
    if (!ids) return false;
    // Each resized array is stored before the next step that can fail, so info does not keep a
    // pointer to an array already given up. If the flags then fail, ids_b merely has one spare
    // slot.
    info->ids_b = ids;
    auto* flags = static_cast<int32_t*>(gco_realloc(info->values_b, static_cast<size_t>(n + 1) * sizeof(int32_t)));
    if (!flags) return false;
    info->values_b = flags;
    ids[n] = id;
    flags[n] = 0;
    // The count is raised last, once both arrays hold the new entry, so a failed append leaves the
    // list with its old length.
    info->n_ids_b = n + 1;
    return true;
}

// The child element (base element) of a face; 0 when it has none.
int32_t face_child_element(int32_t face) {
    // get_entity_child takes the entity by address, so it is given a copy.
    int32_t entity = face, child = 0, child_type = 0, status = 0;
    get_entity_child(0, &entity, &child, &child_type, &status);
    return status == 0 ? child : 0;
}

// True when every edge of every domain of the face (one domain after
// another in its edge list) lies on the surface.
bool face_edges_on_surface(const gco_face* face, int32_t surface, double tolerance, gco_data* slots) {
    // Sums the edge counts of the domains to get the length of edgeptr: domains of 4 and 3 edges
    // give 7 entries to test. A face without edges passes, since there is nothing to contradict
    // it.
    int64_t uses = 0;
    for (int32_t k = 0; k < face->ndom && face->nedges; ++k) uses += face->nedges[k] > 0 ? face->nedges[k] : 0;
    for (int64_t i = 0; i < uses && face->edgeptr; ++i) {
        const int32_t edge = face->edgeptr[i];
        // A vertex-only loop has no edge to test.
        if (edge <= 0) continue;
        if (!edge_on_surface(edge, surface, tolerance, slots)) return false;
    }
    return true;
}

// The pick tolerance: 0.01 mm in model units.
double face_pick_tolerance() {
    // A unit scale of 10 gives 0.001 model units. A scale of zero or below cannot be divided by
    // sensibly, so 0.01 is used as it is.
    const double scale = brep_unit_scale();
    return scale > 0.0 ? 0.01 / scale : 0.01;
}

}  // namespace

// Turns the pick list into records that each hold their resolved faces. The caller owns the
// result: each record goes to free_edge_pick and the array to delete[]. A null result means
// failure, while an array with count 0 means that no pick was usable. The status can be nonzero
// beside a valid array, when a relimited edge could not be read and the picks before it are
// returned.
edge_pick** read_face_picks(int32_t primitive, int32_t* count, int32_t* status) {
    *count = 0;
    *status = 0;
    // Entity numbers start at 1 and their data positions are 8 apart: primitive 5 is at 32. A
    // number of 0 or below leads to a = -2 and is refused below.
    const int32_t d = primitive > 0 ? (primitive - 1) * 8 : -1;
    const int32_t a = d >= 0 ? data_pointer_at(d) : -2;
    const int32_t type = get_entity_type_at(a);
    const int32_t subtype = get_entity_subtype_at(a);
    const bool face_feature = subtype == KW_CATIA_DRAFT_SUBTYPE || subtype == KW_CATIA_SHELL_SUBTYPE ||
                              subtype == KW_CATIA_UNTIL_SUBTYPE || subtype == KW_CATIA_THICKNESS_SUBTYPE;
    // A primitive record of type byte 232 has the type 200 + its subtype.
    if (a < 0 || !face_feature || (type != -1 && type != 200 + subtype)) {
        *status = 1;
        log_error("ERROR  : Failed to get primitive faces for entity %6d type %6d %6d\n", primitive, type, subtype);
        return nullptr;
    }
    std::vector<FaceListEntry> entries;
    int32_t highest = 0;
    if (!face_pick_entries(d, subtype, primitive, &entries, &highest)) {
        *status = 2;
        log_error("ERROR  : Failed to get subrecord for primitive %6d\n", primitive);
        return nullptr;
    }
    const int32_t pointers = index_word_count(a);
    std::vector<edge_pick*> records;
    for (size_t o = 0; o < entries.size(); ++o) {
        const FaceListEntry& e = entries[o];
        if (e.number > highest) {
            if (pick_warnings_on()) log_warn("WARNING: Exceeded pick num\n");
            continue;
        }
        if (!pick_type_accepted(subtype, e.type)) continue;
        // The pointer the face (v <= 0) or its relimited edge (v > 0) is named by.
        const int32_t pointer = e.pointer > 0 ? e.pointer : -2 * e.pointer;
        // Checked before index_pointer_n is called, since the value comes straight from the model.
        // A pointer of -3 becomes 6 and is refused when the entity has only 5 index words. A bad
        // entry is skipped without touching the status.
        if (pointer < 1 || pointer > pointers) {
            log_error("ERROR  : Pick %d of primitive %6d names pointer %d of %d\n", static_cast<int>(o), primitive,
                      e.pointer, pointers);
            continue;
        }
        const int32_t p = index_pointer_n(a, pointer);
        face_ref face;
        if (e.pointer > 0) {
            read_relimited_edge(p, &face.type, &face.pos, &face.prim, status);
            // Ends the list but not the call: the picks collected so far are still returned, with
            // this status beside them.
            if (*status != 0) break;
            if (pick_warnings_on()) {
                if (e.type != 2 && e.type != 3) log_warn("WARNING: Unknown pick type\n");
                if (e.number != e.next_number) log_warn("WARNING: Non matching pick num\n");
            }
            int32_t n = 0, resolution = 0;
            face.faces = resolve_face_ref(face.type, face.pos, face.prim, &n, &resolution);
            // Tied to the array, so that a record does not claim faces it has no storage for.
            face.nface = face.faces ? n : 0;
            if (resolution != 0) {
                log_error("ERROR  : Failed to resolve the face of pick %d of primitive %6d (status %d)\n",
                          static_cast<int>(o), primitive, resolution);
                free_face_ref(&face);
                continue;
            }
        } else {
            const int32_t face_data = p > 0 ? get_index_data_pointer(p) : -1;
            if (face_data <= 0) {
                log_error("ERROR  : Pick %d of primitive %6d names pointer %d of %d\n", static_cast<int>(o), primitive,
                          e.pointer, pointers);
                continue;
            }
            face.type = 10;
            face.pos = pointer;
            face.prim = p;
            // The inverse of the position formula above: data position 32 is entity 32 / 8 + 1 =
            // 5. Without memory the pick stays in the list with no faces, and read_feature_faces
            // then reports -10 for it.
            face.faces = new (std::nothrow) int32_t[1]{face_data / 8 + 1};
            face.nface = face.faces ? 1 : 0;
        }
        if (pick_dump_on()) {
            log_debug("Debug: xtra %6d %6d ", static_cast<int>(o), p / 8 + 1);
            log_face_ref_dump(face, false, false, 2);
        }
        edge_pick* pick = new (std::nothrow) edge_pick;
        if (!pick) {
            // No record has taken over the face yet, so its array must be released here.
            free_face_ref(&face);
            continue;
        }
        pick->kind = e.type;
        pick->face1 = face;
        records.push_back(pick);
    }
    // Room for one pointer even when nothing was kept, so an empty list gives a real array and
    // null is left to mean failure.
    edge_pick** array = new (std::nothrow) edge_pick*[records.empty() ? 1 : records.size()];
    if (!array) {
        for (edge_pick* r : records) free_edge_pick(r);
        *status = 2;
        log_error("ERROR  : Failed to malloc memory for primitive %6d\n", primitive);
        return nullptr;
    }
    std::copy(records.begin(), records.end(), array);
    *count = static_cast<int32_t>(records.size());
    return array;
}

// Finds the faces of the local solid that lie on the picked faces. Candidates are narrowed by box,
// then by base element, and finally decided by testing their edges against the picked surface. The
// caller frees the result with delete[]. Null means that nothing matched or that a step failed,
// and the count is then 0.
int32_t* find_pick_faces(int32_t model, int32_t subtype, const edge_pick* pick, ReadIdMap gco_ids, gco_block* block,
                         int32_t* count, int32_t* status) {
    *count = 0;
    *status = 0;
    const face_ref& picked = pick->face1;
    if (feature_debug_on()) {
        log_debug("<DEBUG>: Face 1 ");
        log_face_ref_dump(picked, false, false, 2);
    }
    int32_t nlocal = 0;
    // Owned by this function and released after the loop, so the loop must be left by continue or
    // break, not by return.
    int32_t* local = get_operand_local_solid_faces(subtype, &nlocal);
    if (!local) {
        log_error("<Error>: Failed to get faces for local solid\n");
        return nullptr;
    }
    const double tolerance = face_pick_tolerance();
    // The faces are read only for the test: on a copy of the map, so that
    // releasing them leaves the entries of entities read for good alone.
    PickScratchMap map(gco_ids);
    std::vector<int32_t> result;
    for (int32_t k = 0; k < picked.nface && picked.faces; ++k) {
        const int32_t f = picked.faces[k];
        const int32_t start = block->num_ents;
        // The counter starts at the block's next free slot and moves on as the read fills slots.
        // The range from start to counter is what has to be released afterwards.
        int32_t counter = start, surface = 0, st = 0;
        const gco_face* face_object = read_pick_face(model, f, block, map.ids(), &counter, &surface, &st);
        if (st != 0 || surface <= 0) {
            log_error("ERROR  : Failed to read picked face %d (status %d)\n", f, st);
            map.release(block, start, counter);
            continue;
        }
        // The picked face's box widened by the tolerance; without a box
        // every local-solid face is a candidate.
        double box[6] = {0, 0, 0, 0, 0, 0};
        int32_t box_status = 0;
        get_face_box(f, box, &box_status);
        // Even positions hold the minima and odd ones the maxima: with a tolerance of 0.01, an
        // extent of 0 to 10 becomes -0.01 to 10.01. Faces that only touch the box are thus not
        // lost to rounding.
        for (int i = 0; i < 6; ++i) box[i] += i % 2 == 0 ? -tolerance : tolerance;
        std::vector<size_t> kept;
        for (int32_t i = 0; i < nlocal; ++i) {
            double face_box[6];
            int32_t face_status = 0;
            get_face_box(local[i], face_box, &face_status);
            if (box_status != 0 || face_status != 0 || face_boxes_overlap(face_box, box))
                kept.push_back(static_cast<size_t>(i));
        }
        if (!kept.empty()) {
            // When the read gave a surface but no face object, the picked entity is itself
            // compared with the base elements of the local faces.
            const int32_t base_element = face_object ? face_child_element(f) : f;
            std::vector<size_t> selected;
            for (size_t i : kept) {
                if (face_child_element(local[i]) == base_element) selected.push_back(i);
            }
            // The base element is a preference, not a condition. If the box keeps faces 2, 5 and 7
            // and only 5 shares the element, just 5 is tested; if none shares it, all three are.
            if (selected.empty()) selected = kept;
            if (feature_debug_on()) {
                log_debug("<DEBUG>: local solide \n");
                for (size_t j = 0; j < selected.size(); ++j)
                    log_debug("<DEBUG>: %d *FAC%d\n", static_cast<int>(j), static_cast<int>(selected[j] + 1));
            }
            // Candidates are read behind the picked face's slots. The picked surface must stay in
            // the block until the last candidate has been tested against it.
            const int32_t base = counter;
            for (size_t i : selected) {
                const int32_t g = local[i];
                int32_t next = base, g_surface = 0, g_status = 0;
                const gco_face* g_face = read_pick_face(model, g, block, map.ids(), &next, &g_surface, &g_status);
                // The test runs one way: the local face's edges against the picked surface.
                // Several local faces can therefore match one picked face, for example when it has
                // been split into pieces.
                if (g_status == 0 && g_face && face_edges_on_surface(g_face, surface, tolerance, block->gco_data))
                    result.push_back(g);
                // Done for accepted and rejected candidates alike, so that each one starts again
                // at base. Only the CATIA face number is kept.
                map.release(block, base, next);
            }
        }
        map.release(block, start, counter);
    }
    delete[] local;
    if (result.empty()) return nullptr;
    int32_t* faces = new (std::nothrow) int32_t[result.size()];
    if (!faces) return nullptr;
    std::copy(result.begin(), result.end(), faces);
    *count = static_cast<int32_t>(result.size());
    return faces;
}

// Resolves the picks to CATIA faces, reads those faces into the block for good and appends their
// slot numbers to the feature's face list. Unlike the trial reads in find_pick_faces, these use
// the caller's own id map. Faces appended before a failure stay in the list.
void read_feature_faces(int32_t model, int32_t subtype, int32_t primitive, int32_t gco_id, ReadIdMap gco_ids,
                        gco_block* block, int32_t* status) {
    *status = 0;
    int32_t n = 0;
    edge_pick** records = read_face_picks(primitive, &n, status);
    feature_info* info = feature_entity_info(block, gco_id);
    bool read_picks = records != nullptr;
    // A missing feature information is an error only when there are picks to store. The records
    // are still released at the end.
    if (!info && records && n > 0) {
        log_error("ERROR  : Feature entity %d holds no face list for primitive %d\n", gco_id, primitive);
        *status = -1;
        read_picks = false;
    }
    MassAccumulator accumulator;
    bool stop = false;
    // Each pick is handled in turn, also those read before a relimited edge
    // that stopped the pick list (its status stays unless a later step sets
    // one); a pick that yields no face leaves -10.
    for (int32_t r = 0; read_picks && r < n && !stop; ++r) {
        edge_pick* pick = records[r];
        std::vector<int32_t> faces;
        if (subtype == KW_CATIA_UNTIL_SUBTYPE) {
            // An until takes just the first face of its pick, directly as resolved, without a
            // search through the local solid.
            if (pick->face1.nface > 0 && pick->face1.faces) faces.push_back(pick->face1.faces[0]);
        } else {
            int32_t count = 0, st = 0;
            int32_t* found = find_pick_faces(model, subtype, pick, gco_ids, block, &count, &st);
            // Copied so that the array can be freed at once; from here on both branches supply
            // their faces in the same vector.
            if (found) faces.assign(found, found + count);
            delete[] found;
            if (found && feature_debug_on()) {
                log_info("<FEAT> : Found %d faces ", count);
                for (int32_t i = 0; i < count; ++i) {
                    log_continue("%d ", faces[static_cast<size_t>(i)]);
                    if (i % 8 == 7) {
                        log_continue("\n");
                        log_info("%s", "");
                    }
                }
                log_info("\n");
                log_info("\n");
            }
        }
        // This does not stop the loop. Later picks are still read, and their success does not
        // clear the status.
        if (faces.empty()) *status = -10;
        for (int32_t f : faces) {
            int32_t type = 0, sub = 0, size = 0, layer = 0, shown = 0, colour = 0, from_mode = 0;
            const int r_info = entity_info(&model, &f, &type, &sub, &size, &layer, &shown, &colour, &from_mode);
            if (r_info < 0) {
                log_error("ERROR  : whilst reading info for face %d \n", f);
                *status = r_info;
                stop = true;
                break;
            }
            // Tested before every face, as each read uses up slots. With 10000 slots and 9600 in
            // use, 400 are free and the block grows; with 9500 in use, exactly 500 are free and it
            // does not.
            if (block->max_ents - block->num_ents < kFaceRoom) {
                const int grown = grow_gco_block(block, kFaceGrowth);
                if (grown != 0) {
                    log_error("ERROR  : unable to extend storage - no memory\n");
                    *status = grown;
                    stop = true;
                    break;
                }
            }
            FaceSlots slots{block, nullptr};
            // Taken after any growth and before the read, so the search below looks only at slots
            // this face has filled.
            int32_t first = block->num_ents;
            int32_t id = -1;
            if (type == 6) {
                const int read = RD_face_CATIA(model, f, size, layer, 0, gco_ids, slots, &block->num_ents, accumulator);
                if (read < 0) {
                    log_error("ERROR  : whilst reading face %d\n", f);
                    // Leaves the remaining faces of this pick but not the whole list: stop is
                    // still false, so the next pick is handled.
                    break;
                }
                // The read may fill several slots, so the face is found by its type. If none is
                // found, id stays -1 and nothing is appended.
                for (int32_t s = first; s < block->num_ents; ++s) {
                    if (slot_entity_type(block->gco_data, s) == GCO_FACE) {
                        id = s;
                        break;
                    }
                }
            } else {
                // A copy, because util_face_srf takes the entity by address and f must keep its
                // value for the error message.
                int32_t surface = f;
                if (util_face_srf(model, &surface, layer, gco_ids, slots, &block->num_ents) != 0) {
                    log_error("ERROR  : whilst reading surface %d\n", f);
                    break;
                }
                // The surface is taken from the last slot filled, so this relies on util_face_srf
                // storing it after anything else it makes.
                id = block->num_ents - 1;
            }
            if (id < 0) continue;
            if (!append_feature_face(info, id)) {
                log_error("ERROR  : unable to extend storage - no memory\n");
                *status = -1;
                stop = true;
                break;
            }
        }
    }
    // Every early exit above is a break or a flag, so control always reaches this release. It
    // covers records whose picks were never handled.
    for (int32_t r = 0; records && r < n; ++r) free_edge_pick(records[r]);
    delete[] records;
}
