// Faces of face references of smart CSG solids (see face_references.h).
#include "catia4/csg/face_references.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/edge_picks.h"
#include "catia4/csg/local_solids.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"

namespace {

// Relimited edges whose reference is again of type 61 are followed this deep;
// a deeper chain is taken for a loop of links in a damaged model.
constexpr int kRelimitedEdgeDepth = 16;

constexpr int32_t kPositionBound = 1 << 30;

constexpr int32_t kStatusNoLocalSolid = 2;
constexpr int32_t kStatusNoFaces = 4;
constexpr int32_t kStatusTooFewFaces = 5;
constexpr int32_t kStatusTooFewOwnFaces = 10;
constexpr int32_t kStatusChainTooLong = 1991;


// The entity number of the record at Index address a (its Data address / 8
// + 1); 0 when the record cannot be read or has no Data record.
int32_t address_entity(int32_t a) {
    if (a <= 0) return 0;
    const int32_t d = get_index_data_pointer(a);
    return d > 0 ? d / 8 + 1 : 0;
}

// The Index address of an entity's record; -1 when it has none.
int32_t entity_address(int32_t entity) {
    const int32_t w = entity > 0 ? entity_record(entity) : -1;
    return w < 0 ? -1 : 4 * w;
}

// The Data address of the record at Index address a; -1 when it has none.
int32_t address_data(int32_t a) {
    const int32_t d = a > 0 ? get_index_data_pointer(a) : -1;
    return d > 0 ? d : -1;
}

// A face list of get_local_solid_faces held here: faces (Index addresses)
// and their face numbers.
struct FaceList {
    std::vector<int32_t> faces;
    std::vector<int32_t> numbers;
    bool present = false;  // a list came back (possibly of no face)
};

FaceList local_solid_faces(int32_t local_solid, int sort, int32_t* status) {
    FaceList list;
    int32_t count = 0;
    int32_t* numbers = nullptr;
    int32_t* faces = get_local_solid_faces(local_solid, sort, &count, &numbers, status);
    if (faces) {
        list.present = true;
        list.faces.assign(faces, faces + count);
        if (numbers) list.numbers.assign(numbers, numbers + count);
    }
    delete[] faces;
    delete[] numbers;
    return list;
}

// The child element of a face (its base element) and its Index type; 0 and
// 0 when the lookup fails, whose status then goes to *status.
int32_t face_child(int32_t face_address, int32_t* child_type, int32_t* status) {
    int32_t entity = address_entity(face_address);
    int32_t child = 0, type = 0, child_status = 0;
    get_entity_child(0, &entity, &child, &type, &child_status);
    *child_type = 0;
    if (child_status != 0) {
        *status = child_status;
        return 0;
    }
    *child_type = type;
    return child;
}

// Takes from own the faces that the other operand's local solid also holds;
// when fewer than all of those went, also every remaining face on the same
// child element as one of the other operand's faces.
void subtract_partner_faces(std::vector<int32_t>& own, const FaceList& partner, int32_t* status) {
    if (!partner.present) return;
    size_t dropped = 0;
    std::vector<int32_t> kept;
    for (int32_t f : own) {
        bool shared = false;
        for (int32_t g : partner.faces) shared = shared || f == g;
        if (shared) {
            ++dropped;
        } else {
            kept.push_back(f);
        }
    }
    if (dropped < partner.faces.size()) {
        std::vector<int32_t> partner_children;
        int32_t type = 0;
        for (int32_t g : partner.faces) partner_children.push_back(face_child(g, &type, status));
        std::vector<int32_t> remaining;
        for (int32_t f : kept) {
            const int32_t child = face_child(f, &type, status);
            bool same = false;
            for (int32_t c : partner_children) same = same || c == child;
            if (!same) remaining.push_back(f);
        }
        kept.swap(remaining);
    }
    own.swap(kept);
}

// The data of the first sub-record t of the primitive at Index address prim;
// empty when it has none.
std::vector<unsigned char> primitive_sub_record(int32_t prim, int t) {
    std::vector<unsigned char> data;
    int32_t status = 0;
    const int32_t d = address_data(prim);
    if (d < 0 || !get_entity_dra(d, t, 1, data, &status)) data.clear();
    return data;
}

int be16_at(const std::vector<unsigned char>& data, size_t at) { return static_cast<int16_t>(load_be16(&data[at])); }

// The single face at 1-based position pos of a list, as an entity number.
void take_face(const std::vector<int32_t>& faces, int64_t pos, std::vector<int32_t>& result) {
    if (pos < 1 || pos > static_cast<int64_t>(faces.size())) return;
    const int32_t e = address_entity(faces[static_cast<size_t>(pos - 1)]);
    if (e > 0) result.push_back(e);
}

// The local solid of the reference's primitive, with its partner and the
// operation's; 0 with status 2 and the message in the progress file when
// there is none.
int32_t reference_local_solid(int32_t entity, int32_t* partner, int32_t* operation, int32_t* lookup_type,
                              const char* message, int32_t* status) {
    const int32_t local_solid = find_local_solid(entity, partner, operation, lookup_type);
    if (local_solid > 0) return local_solid;
    *status = kStatusNoLocalSolid;
    progress_line("%s", message);
    return 0;
}

bool known_type(int32_t type) {
    if ((type >= 1 && type <= 7) || (type >= 10 && type <= 16) || (type >= 70 && type <= 73)) return true;
    switch (type) {
        case 21:
        case 30:
        case 41:
        case 52:
        case 60:
        case 61:
        case 80:
            return true;
        default:
            return false;
    }
}

// Faces of a transformation (type 80): those of its local solid that the
// other operand does not hold.
void transformation_faces(int32_t entity, int32_t pos, std::vector<int32_t>& result, int32_t* status) {
    int32_t partner = 0, operation = 0, lookup_type = 0;
    const int32_t local_solid = reference_local_solid(entity, &partner, &operation, &lookup_type,
                                                      "Error: Failed to find local solid for transformation\n", status);
    if (local_solid == 0) return;
    FaceList own = local_solid_faces(local_solid, 0, status);
    if (!own.present) return;
    int32_t partner_status = 0;
    FaceList other = local_solid_faces(partner, 0, &partner_status);
    subtract_partner_faces(own.faces, other, status);
    if (static_cast<int64_t>(own.faces.size()) < pos) {
        *status = kStatusTooFewOwnFaces;
        return;
    }
    take_face(own.faces, pos, result);
}

// Faces made by a fillet or chamfer (types 14, 15, 16, 72, 73): its local
// solid's faces in face-number order (less the other operand's when the
// local solid is the operation's), picked through the primitive's pick list.
void fillet_faces(int32_t type, int32_t pos, int32_t prim, int32_t entity, std::vector<int32_t>& result,
                  int32_t* status) {
    int32_t partner = 0, operation = 0, lookup_type = 0;
    const int32_t local_solid = reference_local_solid(entity, &partner, &operation, &lookup_type,
                                                      "ERROR  : Failed to find local solid\n", status);
    if (local_solid == 0) return;
    FaceList own = local_solid_faces(local_solid, 1, status);
    if (!own.present) return;
    if (local_solid == operation) {
        int32_t partner_status = 0;
        subtract_partner_faces(own.faces, local_solid_faces(partner, 0, &partner_status), status);
    }
    // The pick list: H entries of 6 bytes from +24 in pairs, one pair a pick.
    const std::vector<unsigned char> picks = primitive_sub_record(prim, 224);
    if (picks.size() < 8) return;
    int64_t npick = be16_at(picks, 6) / 2;
    const int64_t fitting = picks.size() >= 24 ? static_cast<int64_t>((picks.size() - 24) / 12) : 0;
    if (npick > fitting) npick = fitting;
    if (npick < 0) npick = 0;
    if (type == 16) {
        take_face(own.faces, npick + pos, result);
        return;
    }
    int32_t secondary = 0;
    for (int64_t i = 0; i < npick; ++i) {
        const size_t at = 24 + 12 * static_cast<size_t>(i);
        const int pick_type = be16_at(picks, at);
        const int pick_number = be16_at(picks, at + 2);
        if ((type == 14 || type == 72) && pick_type == 2 && pick_number == pos) {
            take_face(own.faces, i + 1, result);
            return;
        }
        if ((type == 15 || type == 73) && pick_type == 3 && ++secondary == pos) {
            take_face(own.faces, i + 1, result);
            return;
        }
    }
}

// The debug dump of a type-41 reference: its position and the face numbers.
void dump_face_numbers(int32_t type, int32_t pos, const FaceList& list) {
    progress_line("<DEBUG> : %d %d\n", type, pos);
    const size_t n = list.numbers.size();
    for (size_t i = 0; i < n; ++i) {
        if (i % 5 == 0) progress_line("<DEBUG> : ");
        progress_line("%5d %5d ", static_cast<int>(i + 1), list.numbers[i]);
        if (i % 5 == 4 || i + 1 == n) progress_line("\n");
    }
}

// The general types: the face at the position, or the group of faces on the
// pos-th base element.
void general_faces(int32_t type, int32_t pos, int32_t prim, int32_t entity, std::vector<int32_t>& result,
                   int32_t* status) {
    int32_t partner = 0, operation = 0, lookup_type = 0;
    const int32_t local_solid = reference_local_solid(entity, &partner, &operation, &lookup_type,
                                                      "ERROR  : Failed to find local solid\n", status);
    if (local_solid == 0) return;
    if (type == 5) {
        // Not a full turn between the angles: the two end faces come first.
        const std::vector<unsigned char> block = primitive_sub_record(prim, 14);
        if (block.size() >= 88) {
            const double a = read_buffer_double(&block[72]);
            const double b = read_buffer_double(&block[80]);
            if (std::abs(std::abs(b - a) - 6.283185307179586) > 0.001) pos += 2;
        }
    }
    const bool sorted = type == 7 || type == 10 || type == 13 || type == 21 || type == 41 || type == 52;
    bool renumbered = false;
    const std::vector<unsigned char> renumbering = primitive_sub_record(prim, 206);
    if (renumbering.size() > 8) {
        if (type == 2 || type == 6 || type == 7) pos -= 2;
        int64_t n = be16_at(renumbering, 2);
        const int64_t fitting = static_cast<int64_t>((renumbering.size() - 8) / 6);
        if (n > fitting) n = fitting;
        for (int64_t i = 0; i < n; ++i) {
            const size_t at = 8 + 6 * static_cast<size_t>(i);
            if (be16_at(renumbering, at) == type && be16_at(renumbering, at + 2) == pos) {
                pos = be16_at(renumbering, at + 4);
                renumbered = true;
                break;
            }
        }
    }
    *status = 0;
    const FaceList list = local_solid_faces(local_solid, sorted ? 1 : 0, status);
    if (type == 41 && get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL) dump_face_numbers(type, pos, list);
    if (*status != 0) return;
    const int64_t count = static_cast<int64_t>(list.faces.size());
    if (list.present && pos > 0 && pos <= count) {
        if (lookup_type == 13 || renumbered || type == 41) {
            take_face(list.faces, pos, result);
            return;
        }
        // Faces on one base element form a group; type 10 counts the groups
        // on planes only.
        int32_t group = 0, element = 0;
        for (int32_t f : list.faces) {
            int32_t child_type = 0;
            const int32_t child = face_child(f, &child_type, status);
            if ((group == 0 || child != element) && (type != 10 || child_type == 4)) {
                ++group;
                element = child;
            }
            if (group == pos && child == element) {
                const int32_t e = address_entity(f);
                if (e > 0) result.push_back(e);
            }
        }
        return;
    }
    if (list.present && count > 0 && count < pos) {
        *status = kStatusTooFewFaces;
        progress_line("ERROR  : Local solid %d has %d faces wanted face %d\n", local_solid, static_cast<int>(count),
                      pos);
    } else if (!list.present) {
        *status = kStatusNoFaces;
        progress_line("ERROR  : Failed to get faces for local solid %d\n", local_solid);
    }
}

void resolve(int32_t type, int32_t pos, int32_t prim, int depth, std::vector<int32_t>& result, int32_t* status) {
    // Positions this far out name no face; bounding them keeps the shifts
    // below from overflowing.
    if (pos > kPositionBound) pos = kPositionBound;
    if (pos < -kPositionBound) pos = -kPositionBound;
    if (type == 2 || type == 6 || type == 7) pos += 2;
    const bool known = known_type(type);
    if (!known) progress_line("Error: Unknown type %d for relimited edge %d\n", type, prim);
    const int32_t entity = address_entity(prim);
    if (entity <= 0) {
        // Without a readable primitive record no local solid can be found
        // (an entity number 0 would stand for the operand being read).
        *status = kStatusNoLocalSolid;
        progress_line("ERROR  : Failed to find local solid\n");
        return;
    }
    if (get_entity_subtype_at(prim) == 106) {
        // A skin primitive: pointer pos of the record behind its pointer 1.
        const int32_t skin = index_pointer_n(prim, 1);
        if (skin > 0 && pos >= 1) {
            const int32_t face = address_entity(index_pointer_n(skin, pos));
            if (face > 0) result.push_back(face);
        }
        return;
    }
    if (type == 30) {
        const int32_t face = address_entity(index_pointer_n(prim, 1));
        if (face > 0) result.push_back(face);
        return;
    }
    if (type == 61) {
        if (pos < 1) return;
        const int32_t pointers = index_word_count(prim);
        for (int32_t k = pos; k <= pointers; ++k) {
            const int32_t edge = index_pointer_n(prim, k);
            if (edge <= 0 || get_entity_type_at(edge) != 36) continue;
            int32_t edge_type = 0, edge_pos = 0, edge_prim = 0;
            read_relimited_edge(edge, &edge_type, &edge_pos, &edge_prim, status);
            if (*status != 0) return;
            if (depth >= kRelimitedEdgeDepth) {
                *status = kStatusChainTooLong;
                log_error("ERROR  : Relimited edge %d leads through more than %d relimited edges\n", edge / 8 + 1,
                          kRelimitedEdgeDepth);
                return;
            }
            resolve(edge_type, edge_pos, edge_prim, depth + 1, result, status);
            return;
        }
        return;
    }
    if (type == 80) {
        transformation_faces(entity, pos, result, status);
        return;
    }
    if (type == 14 || type == 15 || type == 16 || type == 72 || type == 73) {
        fillet_faces(type, pos, prim, entity, result, status);
        return;
    }
    general_faces(type, pos, prim, entity, result, status);
}

// A new array of the numbers (delete[] by the caller), or null when there are none.
int32_t* new_array(const std::vector<int32_t>& values, int32_t* count) {
    *count = 0;
    if (values.empty()) return nullptr;
    int32_t* out = new (std::nothrow) int32_t[values.size()];
    if (!out) return nullptr;
    for (size_t i = 0; i < values.size(); ++i) out[i] = values[i];
    *count = static_cast<int32_t>(values.size());
    return out;
}

// Gives the faces of a face group (pointers 3 on) their face numbers from
// sub-record 2; entries that do not fit the sub-record end the reading.
void read_face_numbers(int32_t group, std::vector<int32_t>& numbers, size_t first, size_t count, int32_t* status) {
    std::vector<unsigned char> data;
    int32_t read_status = 0;
    const int32_t d = address_data(group);
    if (d < 0 || !get_entity_dra(d, 2, 1, data, &read_status)) {
        *status = d < 0 ? 1992 : read_status;
        return;
    }
    if (data.size() < 4) {
        *status = 3;
        report_model_damage(KW_DATA_BLOCK, d, "face numbers of face group %d have no entry count", group / 8 + 1);
        return;
    }
    const int64_t entries = static_cast<int32_t>(load_be32(&data[0]));
    size_t at = 40;
    for (int64_t i = 0; i < entries; ++i) {
        const int k = at + 16 <= data.size() ? static_cast<int16_t>(load_be16(&data[at + 2])) : -1;
        if (k < 0 || at + 16 + 4 * static_cast<size_t>(k) > data.size()) {
            *status = 3;
            report_model_damage(KW_DATA_BLOCK, d, "face numbers of face group %d: entry %d runs past its data",
                                group / 8 + 1, static_cast<int>(i + 1));
            return;
        }
        const int32_t number = static_cast<int16_t>(load_be16(&data[at + 10]));
        for (int j = 0; j < k; ++j) {
            const int64_t p = static_cast<int32_t>(load_be32(&data[at + 16 + 4 * static_cast<size_t>(j)]));
            if (p >= 1 && p <= static_cast<int64_t>(count)) numbers[first + static_cast<size_t>(p - 1)] = number;
        }
        at += 16 + (4 * static_cast<size_t>(k) + 7) / 8 * 8;
    }
}

}  // namespace

int32_t* resolve_face_ref(int32_t type, int32_t pos, int32_t prim, int32_t* count, int32_t* status) {
    *count = 0;
    *status = 0;
    std::vector<int32_t> result;
    try {
        resolve(type, pos, prim, 0, result, status);
    } catch (const std::bad_alloc&) {
        *status = kStatusNoFaces;
        return nullptr;
    }
    return new_array(result, count);
}

int32_t* get_local_solid_faces(int32_t local_solid, int sort, int32_t* count, int32_t** face_numbers, int32_t* status) {
    *count = 0;
    *status = 0;
    if (local_solid <= 0) return nullptr;
    const int32_t a = entity_address(local_solid);
    if (a < 0) {
        *status = 1992;
        return nullptr;
    }
    std::vector<int32_t> faces, numbers;
    const int32_t pointers = index_word_count(a);
    const bool solid = get_entity_type_at(a) == 13;
    try {
        if (solid) {
            for (int32_t k = 1; k <= pointers; ++k) {
                const int32_t face = index_pointer_n(a, k);
                if (face == -2) break;
                faces.push_back(face);
                numbers.push_back(k - 1);
            }
        } else {
            for (int32_t k = 3; k <= pointers; ++k) {
                const int32_t group = index_pointer_n(a, k);
                if (group == -2) break;
                const int32_t group_type = get_entity_type_at(group);
                const int32_t group_subtype = get_entity_subtype_at(group);
                if (group <= 0 || (group_type != -2 && group_type != -3) || group_subtype != 0) {
                    *status = 2;
                    log_error("ERROR  : Invalid local solid %d type %d %d\n", group / 8 + 1, group_type, group_subtype);
                    continue;
                }
                const int32_t group_pointers = index_word_count(group);
                if (group_pointers < 3) {
                    *status = 3;
                    log_error("ERROR  : Invalid number of xtra pointers for local solid %d\n", group / 8 + 1);
                    continue;
                }
                const size_t first = faces.size();
                for (int32_t j = 3; j <= group_pointers; ++j) {
                    const int32_t face = index_pointer_n(group, j);
                    if (face == -2) break;
                    faces.push_back(face);
                    numbers.push_back(0);
                }
                read_face_numbers(group, numbers, first, faces.size() - first, status);
            }
        }
    } catch (const std::bad_alloc&) {
        *status = 4;
        log_error("ERROR  : Failed to malloc face array size %d\n", static_cast<int>(faces.size()));
        return nullptr;
    }
    if (sort && !solid) {
        // Selection sort by face number: the first smallest of the rest moves
        // into each place in turn.
        for (size_t i = 0; i < faces.size(); ++i) {
            size_t smallest = i;
            for (size_t j = i + 1; j < faces.size(); ++j)
                if (numbers[j] < numbers[smallest]) smallest = j;
            std::swap(faces[i], faces[smallest]);
            std::swap(numbers[i], numbers[smallest]);
        }
    }
    delete[] * face_numbers;
    *face_numbers = nullptr;
    int32_t number_count = 0;
    *face_numbers = new_array(numbers, &number_count);
    int32_t* out = new_array(faces, count);
    if (!faces.empty() && (!out || !*face_numbers)) {
        delete[] out;
        delete[] * face_numbers;
        *face_numbers = nullptr;
        *count = 0;
        *status = 4;
        log_error("ERROR  : Failed to malloc face array size %d\n", static_cast<int>(faces.size()));
        return nullptr;
    }
    return out;
}

int32_t* get_operand_local_solid_faces(int32_t sub_type, int32_t* count) {
    *count = 0;
    int32_t partner = 0, operation = 0, lookup_type = 0;
    const int32_t other = find_local_solid(0, &partner, &operation, &lookup_type);
    const int32_t local_solid = sub_type == 36 ? operation : other;
    if (local_solid <= 0) {
        log_error("ERROR  : Verify that solid is smart and updated\n");
        return nullptr;
    }
    int32_t status = 0;
    std::vector<int32_t> entities;
    try {
        for (int32_t f : local_solid_faces(local_solid, 0, &status).faces) {
            const int32_t e = address_entity(f);
            if (e > 0) entities.push_back(e);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return new_array(entities, count);
}
