// Edge picks of fillets and chamfers (see edge_picks.h).
#include "catia4/csg/edge_picks.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/face_references.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"

namespace {

// Reader debug level of the pick dumps; above the feature level the
// consistency warnings of the pick lists are written too.
constexpr int kPickDumpLevel = 22;
constexpr int kFeatureLevel = 21;

// Signed big-endian words of a sub-record; the caller has checked that they
// lie inside it.
int32_t pick_be16(const std::vector<unsigned char>& data, size_t at) {
    // The cast keeps the sign, so bytes FF FE read as -2 and not 65534. Counts and pointer numbers
    // taken through here can be negative, which is why read_edge_picks tests them against a lower
    // bound as well.
    return static_cast<int16_t>(load_be16(&data[at]));
}
int32_t pick_be32(const std::vector<unsigned char>& data, size_t at) {
    return static_cast<int32_t>(load_be32(&data[at]));
}

// Fills the reference's face list with resolve_face_ref; its status.
int32_t resolve_pick_face(face_ref* ref) {
    int32_t count = 0, status = 0;
    int32_t* faces = resolve_face_ref(ref->type, ref->pos, ref->prim, &count, &status);
    delete[] ref->faces;
    ref->faces = faces;
    // The new list belongs to the reference from here on. A null result forces the count to 0, so
    // loops over nface never index a missing list.
    ref->nface = faces ? count : 0;
    return status;
}

// Only the three stored values are compared, not the face lists, so a reference can be matched
// before it is resolved.
bool same_reference(const face_ref& a, const face_ref& b) {
    return a.type == b.type && a.pos == b.pos && a.prim == b.prim;
}

// A new record of the kind with the two references, or null without memory.
edge_pick* new_edge_pick(int32_t kind) {
    edge_pick* pick = new (std::nothrow) edge_pick;
    if (pick) pick->kind = kind;
    return pick;
}

// The walk of sub-record 190 at level 22: one line per 8-byte 1-entry and
// per 16-byte block, as 16-bit words.
void log_walk_words(const std::vector<unsigned char>& data, size_t at, size_t length) {
    if (!pick_dump_on()) return;
    if (length == 8) {
        log_info("Info: %6d %6d %6d %6d\n", pick_be16(data, at), pick_be16(data, at + 2), pick_be16(data, at + 4),
                 pick_be16(data, at + 6));
    } else {
        log_info("Info: %6d %6d %6d %6d %6d %6d %6d %6d\n", pick_be16(data, at), pick_be16(data, at + 2),
                 pick_be16(data, at + 4), pick_be16(data, at + 6), pick_be16(data, at + 8), pick_be16(data, at + 10),
                 pick_be16(data, at + 12), pick_be16(data, at + 14));
    }
}

constexpr const char* kTrimIndent = "                          ";

}  // namespace

void log_face_ref_dump(const face_ref& ref, bool head_as_info, bool indented, int new_line_over) {
    const char* indent = indented ? kTrimIndent : "";
    if (head_as_info) {
        // An Index address counts bytes in steps of 8 and record numbers start at 1, so prim 16 is
        // printed as record 3.
        log_info("%stype %3d pos %3d prim %6d nface %3d", indent, ref.type, ref.pos, ref.prim / 8 + 1, ref.nface);
    } else {
        log_continue("%stype %3d pos %3d prim %6d nface %3d", indent, ref.type, ref.pos, ref.prim / 8 + 1, ref.nface);
    }
    for (int32_t i = 0; i < ref.nface && ref.faces; ++i) {
        // With 12 faces and new_line_over 2, line breaks come before faces 0 and 10. With exactly
        // 2 faces the test fails and both numbers stay on the head line.
        if (ref.nface > new_line_over && i % 10 == 0) {
            log_continue("\n");
            log_debug("Debug: Faces ");
        }
        log_continue("%6d ", ref.faces[i]);
    }
    log_continue("\n");
}

// Works by elimination: record type, then sub-record 190, then one of two fixed layouts, then
// pointer 2. The outputs are assigned only after the last check, so a caller's preset values
// survive every failure.
void read_relimited_edge(int32_t a, int32_t* type, int32_t* pos, int32_t* prim, int32_t* status) {
    *status = 0;
    const int32_t record = a / 8 + 1;
    const int32_t record_type = get_entity_type_at(a);
    const int32_t record_subtype = get_entity_subtype_at(a);
    if (a < 0 || record_type != 36 || record_subtype != 0) {
        *status = 1;
        log_error("Error: Failed to get relimited edge from entity %d type %d %d\n", record, record_type,
                  record_subtype);
        return;
    }
    const int32_t d = get_index_data_pointer(a);
    std::vector<unsigned char> data;
    int32_t read_status = 0;
    // The test of d comes first, so the sub-record lookup is not tried without a Data address.
    if (d <= 0 || !get_entity_dra(d, 190, 1, data, &read_status)) {
        *status = 2;
        log_error("Error: Failed to get subrecord for relimited edge %d\n", record);
        return;
    }
    // The fixed forms: the data length and the unit count at +2 agree.
    const int units = data.size() >= 4 ? static_cast<int16_t>(load_be16(&data[2])) : 0;
    size_t type_at = 0;
    // Both sizes follow 8 + 8 * units: 4 units give 40 bytes and 6 give 56. In each form the
    // position is the last word, for instance bytes 36 to 39 of 40, so the reads below stay inside
    // the data.
    if (data.size() == 40 && units == 4) {
        type_at = 28;
    } else if (data.size() == 56 && units == 6) {
        type_at = 44;
    } else {
        *status = 3;
        log_error("Error: Unrecognized subrecord for relimited edge %d type %d %d\n", record, 36, 0);
        return;
    }
    const int32_t primitive = index_pointer_n(a, 2);
    if (primitive <= 0) {
        *status = 3;
        log_error("Error: Relimited edge %d has no primitive pointer\n", record);
        return;
    }
    *type = static_cast<int32_t>(load_be32(&data[type_at]));
    *pos = static_cast<int32_t>(load_be32(&data[type_at + 8]));
    *prim = primitive;
}

// Type, pos and prim are left as they were. Clearing the pointer and the count makes a second call
// on the same reference harmless.
void free_face_ref(face_ref* ref) {
    if (!ref) return;
    delete[] ref->faces;
    ref->faces = nullptr;
    ref->nface = 0;
}

void free_edge_pick(edge_pick* pick) {
    if (!pick) return;
    // face_ref has no destructor, so deleting the trims array would not release the face lists.
    // Each one is freed first, while ntrims still matches the array.
    for (int32_t i = 0; i < pick->ntrims; ++i) free_face_ref(&pick->trims[i]);
    delete[] pick->trims;
    free_face_ref(&pick->face1);
    free_face_ref(&pick->face2);
    delete pick;
}

// The copy is completed before the target is touched: when memory runs out, *to keeps its old
// contents. The target must already be initialised, because its present face list is freed.
bool copy_face_ref(const face_ref& from, face_ref* to) {
    face_ref copy = from;
    copy.faces = nullptr;
    if (from.nface > 0 && from.faces) {
        copy.faces = new (std::nothrow) int32_t[static_cast<size_t>(from.nface)];
        if (!copy.faces) return false;
        std::copy(from.faces, from.faces + from.nface, copy.faces);
    } else {
        copy.nface = 0;
    }
    free_face_ref(to);
    *to = copy;
    return true;
}

// Checks the record, walks the sub-record block by block to collect the references, and resolves
// them only when the whole walk has succeeded. The caller has to look at both results: null with
// status 0 means the record is no extra edge, and a record with a non-zero status holds unresolved
// faces and still has to be freed.
edge_pick* read_trimmed_edge(int functional, int32_t a, int32_t* status) {
    *status = 0;
    const int32_t record = a / 8 + 1;
    const int32_t record_type = get_entity_type_at(a);
    const int32_t record_subtype = get_entity_subtype_at(a);
    if (a < 0 || record_type != 36 || record_subtype != 0) {
        *status = 1;
        log_error("Error: Failed to get trimming edge from entity %6d type %6d %6d\n", record, record_type,
                  record_subtype);
        return nullptr;
    }
    const int32_t d = get_index_data_pointer(a);
    std::vector<unsigned char> data;
    int32_t read_status = 0;
    if (d <= 0 || !get_entity_dra(d, 190, 1, data, &read_status)) {
        *status = 2;
        log_error("Error: Failed to get subrecord for trimming relimited edge %6d\n", record);
        return nullptr;
    }
    // Data shorter than 8 bytes gives -1, which ends in status 3 below. Past that point the first
    // 8 bytes are known to exist, so the unit count can be read without another size test.
    const int kind = data.size() >= 8 ? data[7] : -1;
    // Kind 251 is turned away without a message; in read_edge_picks its status simply ends the run
    // of extra edges.
    if (kind == 251) {
        *status = 4;
        return nullptr;
    }
    if (kind != 7 && kind != 250) {
        *status = 3;
        log_error("Error: Unrecognised subrecord for trimming relimited edge %6d\n", record);
        return nullptr;
    }
    const int32_t units = pick_be16(data, 2);
    // A functional edge of 6 units names only its second face.
    bool second_face_only = false;
    if (kind == 250) {
        // Units 7 to 11 are accepted whatever the flag says, and 6 units only when functional is
        // set. Other counts, such as 4 or 12, return null with status 0, so the caller skips the
        // record and goes on.
        const bool is_functional = (units > 6 && units < 12) || (units == 6 && functional);
        if (!is_functional) {
            log_debug("<HERE>: FOUND EDGE %d\n", record);
            return nullptr;
        }
        log_debug("<HERE>: FOUND FUNCTIONAL EDGE %d\n", record);
        second_face_only = units < 7;
    }
    // The 1-entries, the head block, then the reference blocks.
    size_t at = 8;
    // Each 1-entry takes 8 bytes and starts with the word 1. The first entry starting with another
    // word is taken as the 16-byte head block, so the number of 1-entries needs no stored count.
    while (at + 8 <= data.size() && pick_be16(data, at) == 1) {
        log_walk_words(data, at, 8);
        at += 8;
    }
    const size_t references = second_face_only ? 1 : 2;
    // Covers the head block and the required references in one test. After two 1-entries at is 24,
    // so two references need 24 + 16 + 32 = 72 bytes. The trims are optional and are tested one at
    // a time later.
    if (at + 16 + 16 * references > data.size()) {
        *status = 3;
        log_error("Error: Subrecord for trimming relimited edge %6d ends before its face references\n", record);
        return nullptr;
    }
    log_walk_words(data, at, 16);
    at += 16;
    // The deleter frees a partly filled record on each early return below; only release() at the
    // end hands it to the caller.
    std::unique_ptr<edge_pick, void (*)(edge_pick*)> pick(new_edge_pick(2), free_edge_pick);
    if (!pick) {
        *status = 3;
        return nullptr;
    }
    // Reference block n takes pointer n + 2 of the record as its primitive.
    int pointer = 2;
    bool pointers_ok = true;
    auto take = [&](size_t block, face_ref* ref) {
        log_walk_words(data, block, 16);
        const int32_t prim = index_pointer_n(a, pointer);
        // A missing pointer does not stop the walk. It is reported once, and the flag rejects the
        // whole record after the trims have been read.
        if (prim <= 0) {
            if (pointers_ok)
                log_error("Error: Trimming relimited edge %6d has no primitive pointer %d\n", record, pointer);
            pointers_ok = false;
        }
        ++pointer;
        ref->type = pick_be32(data, block + 4);
        ref->pos = pick_be32(data, block + 12);
        ref->prim = prim;
    };
    if (second_face_only) {
        // The absent first face becomes (0, 0, 0). read_relimited_edge rejects a primitive address
        // of 0 or less, so no pick reference can equal it, and such an extra edge never covers a
        // pick.
        pick->face1.type = pick->face1.pos = pick->face1.prim = 0;
        take(at, &pick->face2);
        at += 16;
    } else {
        take(at, &pick->face1);
        take(at + 16, &pick->face2);
        at += 32;
    }
    std::vector<face_ref> trims;
    // The word at +4 is the upper half of the block's type, so the run of trims lasts while types
    // lie between 0 and 65535. Type 5, stored as 00 00 00 05, continues it; a non-zero upper half
    // or fewer than 16 remaining bytes ends it.
    while (kind == 7 && at + 16 <= data.size() && pick_be16(data, at + 4) == 0) {
        face_ref trim;
        take(at, &trim);
        // Copying the struct is allowed here because no face list has been attached yet. After
        // resolution a plain copy would leave two owners of one list.
        trims.push_back(trim);
        at += 16;
    }
    if (!pointers_ok) {
        *status = 3;
        return nullptr;
    }
    if (!trims.empty()) {
        pick->trims = new (std::nothrow) face_ref[trims.size()];
        if (!pick->trims) {
            *status = 3;
            return nullptr;
        }
        pick->ntrims = static_cast<int32_t>(trims.size());
        std::copy(trims.begin(), trims.end(), pick->trims);
    }
    // Every reference resolved at once; the first failure is the status.
    auto resolve = [&](face_ref* ref) {
        const int32_t st = resolve_pick_face(ref);
        if (*status == 0) *status = st;
    };
    if (!second_face_only) resolve(&pick->face1);
    resolve(&pick->face2);
    for (int32_t i = 0; i < pick->ntrims; ++i) resolve(&pick->trims[i]);
    if (pick_dump_on()) {
        if (!second_face_only) log_face_ref_dump(pick->face1, true, false, 2);
        log_face_ref_dump(pick->face2, true, true, 5);
        for (int32_t i = 0; i < pick->ntrims; ++i) log_face_ref_dump(pick->trims[i], true, true, 2);
    }
    return pick.release();
}

namespace {

// Index type of a feature primitive: -1, or 200 + its subtype for a
// primitive record of type byte 232, the form every other primitive reader
// of the CSG solid reader takes.
bool is_feature_primitive(int32_t type, int32_t subtype) { return type == -1 || type == 200 + subtype; }

// The references of the relimited edges named by two pointer numbers of
// the primitive's Index record; the status of the first that fails.
int32_t read_pick_reference(int32_t a, int32_t pointer, face_ref* ref) {
    int32_t status = 0;
    read_relimited_edge(index_pointer_n(a, pointer), &ref->type, &ref->pos, &ref->prim, &status);
    return status;
}

// The order of the two faces does not matter: an extra edge (A, B) covers a pick (B, A). Trims
// play no part in the comparison.
bool covered_by(const edge_pick& extra, const face_ref& face1, const face_ref& face2) {
    return (same_reference(extra.face1, face1) && same_reference(extra.face2, face2)) ||
           (same_reference(extra.face1, face2) && same_reference(extra.face2, face1));
}

}  // namespace

// Collects the extra edges first, because the picks are checked against them, then walks the pick
// list and copies both into one array. A relimited edge that stops the pick list gives a non-zero
// status together with a valid array, so the caller must free the array whatever the status is.
edge_pick** read_edge_picks(int32_t primitive, int functional, int32_t* count, int32_t* status) {
    *count = 0;
    *status = 0;
    // Entity 1 lies at address 0 and entity 5 at 32. A number of 0 or less leads to a = -2, which
    // the test of a below rejects.
    const int32_t d = primitive > 0 ? (primitive - 1) * 8 : -1;
    const int32_t a = d >= 0 ? data_pointer_at(d) : -2;
    const int32_t type = get_entity_type_at(a);
    const int32_t subtype = get_entity_subtype_at(a);
    if (a < 0 || (subtype != 26 && subtype != 30) || !is_feature_primitive(type, subtype)) {
        *status = 1;
        log_error("ERROR  : Failed to get primitive edges for entity %6d type %6d %6d\n", primitive, type, subtype);
        return nullptr;
    }
    std::vector<unsigned char> data;
    int32_t read_status = 0;
    if (!get_entity_dra(d, 224, 1, data, &read_status)) {
        *status = 2;
        log_error("ERROR  : Failed to get subrecord for primitive %6d\n", primitive);
        return nullptr;
    }
    std::vector<edge_pick*> records;
    auto free_records = [&records]() {
        for (edge_pick* r : records) free_edge_pick(r);
    };

    // The extra edges: the relimited edges the primitive's pointers lead to,
    // up to the first that is none.
    log_debug("\n");
    for (int32_t k = 1; k <= index_word_count(a); ++k) {
        const int32_t p = index_pointer_n(a, k);
        if (pick_dump_on()) log_continue("Debug: xtra %6d %6d ", k - 1, p / 8 + 1);
        int32_t st = 0;
        edge_pick* extra = read_trimmed_edge(functional, p, &st);
        if (st != 0 && extra) {
            // Its faces cannot be resolved: this edge alone is left out.
            log_error("ERROR  : Failed to resolve the faces of extra edge %6d (status %d)\n", p / 8 + 1, st);
            free_edge_pick(extra);
            continue;
        }
        // No record and a non-zero status ends the extra edges. Null with status 0 passes both
        // tests, and the loop moves on to the next pointer.
        if (st != 0) break;
        if (extra) records.push_back(extra);
    }
    log_continue("\n");
    // Fixed before picks are appended to the same vector: the covering test looks at the extra
    // edges only, so two equal picks do not cancel each other.
    const size_t extras = records.size();
    const int32_t primary_kind = extras > 0 ? 3 : 2;

    // The picks: pairs of 6-byte entries from +24, as many as the data holds.
    int32_t highest = 0, entries = 0;
    // With less than 8 bytes both values stay 0, and the result is the extra edges alone with
    // status 0.
    if (data.size() >= 8) {
        highest = pick_be16(data, 4);
        entries = pick_be16(data, 6);
    }
    if (entries < 0) entries = 0;
    if (entries % 2 != 0) log_warn("WARNING: Check sr 224 %6d type %6d %6d\n", primitive, type, subtype);
    // Halving drops an unpaired last entry: 5 entries give 2 picks.
    int64_t npick = entries / 2;
    // A pick is two 6-byte entries, so 60 bytes hold (60 - 24) / 12 = 3 picks. Capping npick at
    // this keeps the reads in the loop inside the data.
    const int64_t fitting = data.size() >= 24 ? static_cast<int64_t>((data.size() - 24) / 12) : 0;
    if (npick > fitting) {
        log_warn("WARNING: Pick list of primitive %6d counts %d picks and holds %d\n", primitive,
                 static_cast<int>(npick), static_cast<int>(fitting));
        npick = fitting;
    }
    const int32_t pointers = index_word_count(a);
    bool gap = false;
    int32_t previous = 0;
    for (int64_t i = 0; i < npick; ++i) {
        const size_t at = 24 + 12 * static_cast<size_t>(i);
        const int32_t type1 = pick_be16(data, at), number1 = pick_be16(data, at + 2),
                      pointer1 = pick_be16(data, at + 4);
        const int32_t type2 = pick_be16(data, at + 6), number2 = pick_be16(data, at + 8);
        const int32_t pointer2 = pick_be16(data, at + 10);
        // From the third pick on, a number more than one above its predecessor marks a gap: 1, 2,
        // 5 sets it at 5. It stays set for the rest of the list. This runs before the skips below,
        // so skipped picks count as predecessors too.
        if (i >= 2 && !gap && number1 > previous + 1) gap = true;
        previous = number1;
        if (number1 > highest) {
            if (pick_warnings_on()) log_warn("WARNING: Exceeded pick num\n");
            continue;
        }
        if (type1 != 2 && type1 != 3) continue;
        if (pointer1 < 1 || pointer1 > pointers || pointer2 < 1 || pointer2 > pointers) {
            log_error("ERROR  : Pick %d of primitive %6d names pointers %d and %d of %d\n", static_cast<int>(i),
                      primitive, pointer1, pointer2, pointers);
            continue;
        }
        face_ref face1, face2;
        *status = read_pick_reference(a, pointer1, &face1);
        // Neither local reference owns a face list yet, so leaving the loop here loses nothing.
        if (*status != 0) break;
        if (pick_warnings_on()) {
            if (type2 != type1) log_warn("WARNING: Non matching pick type\n");
            if (number2 != number1) log_warn("WARNING: Non matching pick num\n");
        }
        *status = read_pick_reference(a, pointer2, &face2);
        if (*status != 0) break;
        bool covered = false;
        for (size_t e = 0; e < extras && !covered; ++e) covered = covered_by(*records[e], face1, face2);
        // A covered pick is dropped only if it is primary and no gap has been seen; secondary
        // picks, and all picks from a gap onwards, are kept even when an extra edge names the same
        // faces.
        if (covered && type1 != 3 && !gap) continue;
        // Once any extra edge was read, primary picks are also filed as kind 3; without extra
        // edges they keep kind 2.
        edge_pick* pick = new_edge_pick(type1 == 2 ? primary_kind : 3);
        if (!pick) continue;
        pick->face1 = face1;
        pick->face2 = face2;
        const int32_t status1 = resolve_pick_face(&pick->face1);
        const int32_t status2 = resolve_pick_face(&pick->face2);
        if (pick_dump_on()) {
            log_debug("Debug: xtra %6d %6d ", static_cast<int>(i), index_pointer_n(a, pointer1) / 8 + 1);
            log_face_ref_dump(pick->face1, false, false, 2);
            log_debug("Debug: xtra %6d %6d ", static_cast<int>(i), index_pointer_n(a, pointer2) / 8 + 1);
            log_face_ref_dump(pick->face2, false, false, 2);
        }
        if (status1 != 0 || status2 != 0) {
            log_error("ERROR  : Failed to resolve the faces of pick %d of primitive %6d (status %d)\n",
                      static_cast<int>(i), primitive, status1 != 0 ? status1 : status2);
            free_edge_pick(pick);
            continue;
        }
        records.push_back(pick);
    }
    // At least one element is allocated, so an empty list is still a non-null array with count 0,
    // and null is left to mean failure.
    edge_pick** array = new (std::nothrow) edge_pick*[records.empty() ? 1 : records.size()];
    if (!array) {
        free_records();
        *status = 2;
        log_error("ERROR  : Failed to malloc memory for primitive %6d\n", primitive);
        return nullptr;
    }
    std::copy(records.begin(), records.end(), array);
    *count = static_cast<int32_t>(records.size());
    return array;
}

// The dump needs exactly level 22, whereas the warnings start at 22 and go on above it: level 23
// gives warnings without dumps.
bool pick_dump_on() { return get_cat_debug_level() == kPickDumpLevel; }
bool pick_warnings_on() { return get_cat_debug_level() > kFeatureLevel; }
