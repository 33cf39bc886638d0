// Geometric tests of the edge and face searches of smart CSG solid features
// (see pick_geometry.h).
#include "catia4/csg/pick_geometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/brep/face_reader.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

constexpr int32_t kFaceType = 6;
constexpr int32_t kSurfaceType = 5;
constexpr int32_t kPlaneType = 4;
constexpr int32_t kFaceBoxRecord = 180;
constexpr int32_t kSurfaceBoxRecord = 2;
// Stands in when a sub-record read fails without a status of its own. get_face_box tests for
// exactly this value before it turns to the child element, so any other failure ends the lookup
// there.
constexpr int32_t kNoSubRecord = -5;
constexpr size_t kBoxOffset = 8;
// With the offset of 8, a sub-record needs at least 32 bytes to hold a box.
constexpr size_t kBoxBytes = 24;

// Room kept free beyond the slots in use before a face is read, and the step
// the block grows by when there is less.
constexpr int32_t kFreeSlotsWanted = 500;
// Growing by more than the room wanted spreads the cost over several face reads. With max_ents
// 3000 and 2600 slots in use, 400 are free, which is under 500, so the block grows by 2500.
constexpr int32_t kGrowSlots = 2500;

// Used when the variable is set but its text is not a finite number. An unset variable gives -1
// instead, which skips the direction test.
constexpr double kDefaultAngleTolerance = 0.1;

// The Index type of an entity; 0 when it has no record.
int32_t index_type_of(int32_t entity) {
    // Entity numbers start at 1, so zero and negative numbers never reach the record lookup.
    const int32_t w = entity > 0 ? entity_record(entity) : -1;
    return w < 0 ? 0 : get_entity_type(w);
}

// One stored single-precision float of the model's form.
double stored_float(const unsigned char* p) {
    return get_mvs_flag() ? ibm_float_to_ieee(p) : static_cast<double>(swap_float(p));
}

// The box in the first sub-record t of the entity; the status as get_face_box.
int32_t box_from_sub_record(int32_t entity, int t, double box[6]) {
    std::vector<unsigned char> data;
    int32_t status = 0;
    // Entity numbers become byte offsets of 8 per entity, counted from zero: entity 6 gives 40.
    if (!get_entity_dra((entity - 1) * 8, t, 1, data, &status)) return status != 0 ? status : kNoSubRecord;
    if (data.size() < kBoxOffset + kBoxBytes) return KW_FACE_BOX_SHORT;
    // The six values are gathered here first, so a non-finite value found late, say in the fifth
    // place, leaves the caller's box as it was.
    double read[6];
    for (int k = 0; k < 6; ++k) {
        read[k] = stored_float(&data[kBoxOffset + 4 * static_cast<size_t>(k)]);
        if (!std::isfinite(read[k])) return KW_FACE_BOX_NOT_FINITE;
    }
    std::memcpy(box, read, sizeof read);
    return 0;
}

// The box of an element by its Index type (no child lookup).
int32_t element_box(int32_t entity, double box[6]) {
    switch (index_type_of(entity)) {
        case kPlaneType:
            // A failure status on purpose: find_candidate_faces keeps a face whose box cannot be
            // read, so faces on planes stay in the search.
            return KW_FACE_BOX_PLANE;
        case kSurfaceType:
            return box_from_sub_record(entity, kSurfaceBoxRecord, box);
        case kFaceType:
            return box_from_sub_record(entity, kFaceBoxRecord, box);
        default:
            return KW_FACE_BOX_NO_ENTITY;
    }
}

// Whether range [a0, a1] overlaps [b0, b1], ends included.
bool ranges_overlap(double a0, double a1, double b0, double b1) { return a0 <= b1 && a1 >= b0; }

// The child element of a face; 0 when it has none.
int32_t child_element(int32_t model, int32_t face) {
    int32_t child = 0, child_type = 0, status = 0;
    get_entity_child(model, &face, &child, &child_type, &status);
    return status == 0 ? child : 0;
}

double distance3(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Distance of P from its projection onto the surface; false when the
// projection fails.
bool distance_to_surface(const double P[3], int32_t surface, double tol, gco_data* slots, double* distance) {
    // The first three values of the record are the projected point, which is what the distance is
    // measured to.
    double record[9], uv[2] = {0.0, 0.0};
    if (project_point_to_gco_surface(P, slots, surface, tol, 0, 0, record, uv) != 0) return false;
    *distance = distance3(P, record);
    return std::isfinite(*distance);
}

// Distance to the surface, taken as infinite when the projection fails.
double distance_or_far(const double P[3], int32_t surface, double tol, gco_data* slots) {
    double d = 0.0;
    // An infinite distance fails a "d < tol" test, so classify_edge_ends counts a point that does
    // not project as off the surface. edge_on_surface calls distance_to_surface itself and passes
    // over such points instead.
    return distance_to_surface(P, surface, tol, slots, &d) ? d : HUGE_VAL;
}

const gco_vertex* vertex_at(gco_data* slots, int32_t id) {
    // The slot's type is checked before the cast, so an id that names something other than a
    // vertex gives null.
    return slot_entity_type(slots, id) == GCO_VERTEX ? static_cast<const gco_vertex*>(slots[id].entity) : nullptr;
}

// The angle tolerance of the tangency test, from the environment; a negative
// value when the variable is not set.
double angle_tolerance() {
    // A negative number in the variable comes back unchanged and has the same effect as leaving it
    // unset: check_curves_tangential then accepts curves that merely meet.
    const char* text = std::getenv("KW_CHECK_CURVES_ARE_TANGENTIAL");
    if (!text) return -1.0;
    char* end = nullptr;
    const double g = std::strtod(text, &end);
    if (end == text || !std::isfinite(g)) return kDefaultAngleTolerance;
    return g;
}

}  // namespace

gco_face* read_pick_face(int32_t model, int32_t entity, gco_block* block, ReadIdMap gco_ids, int32_t* counter,
                         int32_t* surface_slot, int32_t* status) {
    *surface_slot = 0;
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
    *status = entity_info(&model, &entity, &type, &subtype, &size, &layer, &shown, &colour, &derived);
    // An entity with no data gives null while the status stays 0, so a caller cannot take status 0
    // alone to mean that something was read.
    if (*status != 0 || size <= 0) return nullptr;
    // The map is indexed by the entity number further down, so the number has to be inside it
    // before the reader runs.
    if (block == nullptr || counter == nullptr || *counter < 0 || !in_id_map(gco_ids, entity)) {
        *status = -1;
        return nullptr;
    }
    // The scratch counter may already run past num_ents: keep the room beyond
    // whichever is further.
    const int64_t used = *counter > block->num_ents ? *counter : block->num_ents;
    // The subtraction is done in 64 bits. The room has to be there before the read starts, and the
    // slots are reached through the block again afterwards, not through a pointer taken before the
    // growth.
    if (static_cast<int64_t>(block->max_ents) - used < kFreeSlotsWanted) {
        const int r = grow_gco_block(block, kGrowSlots);
        if (r != 0) {
            log_error("ERROR  : unable to extend storage - no memory\n");
            *status = r;
            return nullptr;
        }
    }
    FaceSlots slots{block, nullptr};
    if (type == kFaceType) {
        const int32_t start = *counter;
        MassAccumulator accumulator;
        // The face reader needs an accumulator to add to; its totals are dropped when this
        // function returns.
        for (double& v : accumulator.v) v = 0.0;
        *status = RD_face_CATIA(model, entity, size, layer, 0, gco_ids, slots, counter, accumulator);
        if (*status != 0) return nullptr;
        const int32_t id = gco_ids[entity];
        // The map entry must name a slot filled by this very call. If the read began at slot 100
        // and left the counter at 140, only 100 to 139 are accepted; a lower id would be an entry
        // from an earlier read.
        if (id < start || id >= *counter || slot_entity_type(block->gco_data, id) != GCO_FACE) {
            *status = -1;
            return nullptr;
        }
        auto* face = static_cast<gco_face*>(block->gco_data[id].entity);
        *surface_slot = face->surfid;
        return face;
    }
    if (type == kSurfaceType) {
        // util_face_srf takes the CATIA entity number in this variable and leaves the slot in it,
        // hence the copy of the parameter.
        int32_t surface = entity;
        *status = util_face_srf(model, &surface, layer, gco_ids, slots, counter);
        if (*status == 0) *surface_slot = surface;
    }
    // Null is also the normal result for a surface, where the caller goes by *surface_slot.
    return nullptr;
}

void release_pick_slots(gco_block* block, ReadIdMap gco_ids, int32_t from, int32_t to) {
    if (block == nullptr || block->gco_data == nullptr) return;
    // Both ends are clamped to the block, and an empty or reversed range releases nothing.
    if (from < 0) from = 0;
    if (to > block->max_ents) to = block->max_ents;
    if (from < to) free_made_slots(block->gco_data, gco_ids, from, to);
}

PickScratchMap::PickScratchMap(ReadIdMap gco_ids) : original_(gco_ids) {
    // Element 0 of the map holds its highest entity number negated. A map without that negative
    // header is not copied, and ids() then returns the original.
    if (gco_ids == nullptr || gco_ids[0] >= 0) return;
    try {
        if (gco_ids.compact()) {
            compact_copy_ = std::make_unique<CompactIdMap>(*gco_ids.compact());
            return;
        }
        // The header element counts too: a first value of -100 means 101 elements to copy.
        const int64_t size = 1 - static_cast<int64_t>(gco_ids[0]);
        copy_.assign(gco_ids.plain(), gco_ids.plain() + size);
    } catch (const std::bad_alloc&) {
        // Both copies are emptied so that ids() and release() agree on falling back to the
        // caller's map.
        copy_.clear();
        compact_copy_.reset();
    }
}

void PickScratchMap::release(gco_block* block, int32_t from, int32_t to) {
    // Without a copy the caller's own map was used for the reads, so there are no earlier values
    // to put back.
    if (copy_.empty() && !compact_copy_) {
        release_pick_slots(block, original_, from, to);
        return;
    }
    if (block == nullptr || block->gco_data == nullptr) return;
    const ReadIdMap copy = ids();
    // The entities have to be collected before the slots are released, because their numbers are
    // read from the slots' headers.
    std::vector<int32_t> entities;
    const int32_t end = to < block->max_ents ? to : block->max_ents;
    for (int32_t s = from < 0 ? 0 : from; s < end; ++s) {
        const int32_t he = block->gco_data[s].he_id;
        // Only an entity whose entry still points at this slot is noted; one that the map places
        // elsewhere keeps its entry.
        if (in_id_map(copy, he) && copy[he] == s) entities.push_back(he);
    }
    release_pick_slots(block, copy, from, to);
    // Putting back the original value, instead of the -1 left by the release, lets later reads
    // through the copy find entities that the caller had already read for good.
    for (int32_t he : entities) copy[he] = original_[he];
}

void get_face_box(int32_t entity, double box[6], int32_t* status) {
    *status = element_box(entity, box);
    // Only a face whose box sub-record is absent goes on to its child. A damaged box keeps its own
    // status, and the child is looked up one level deep, since element_box does not descend
    // further.
    if (*status != kNoSubRecord || index_type_of(entity) != kFaceType) return;
    const int32_t child = child_element(0, entity);
    *status = child > 0 ? element_box(child, box) : KW_FACE_BOX_NO_ENTITY;
}

bool face_boxes_overlap(const double a[6], const double b[6]) {
    // The ranges must overlap on all three axes. For example, x ranges 0 to 10 and 10 to 20
    // overlap, but the boxes are still apart if their z ranges are 0 to 1 and 2 to 3.
    for (int axis = 0; axis < 3; ++axis)
        if (!ranges_overlap(a[2 * axis], a[2 * axis + 1], b[2 * axis], b[2 * axis + 1])) return false;
    return true;
}

// *status is written only when a box read fails, and a later good read does not reset it, so the
// caller has to initialise it. A null face list is treated as an empty one.
int32_t* find_candidate_faces(int32_t model, int32_t nfaces, const int32_t* faces, const double box[6], int32_t c1,
                              int32_t c2, int32_t* count, int32_t* status) {
    *count = 0;
    const int debug = get_cat_debug_level();
    // Positions in the face list are kept, not entity numbers, because the debug output names
    // faces by their place in the list.
    std::vector<int32_t> positions;
    try {
        for (int32_t k = 0; faces != nullptr && k < nfaces; ++k) {
            double face_box[6];
            int32_t box_status = 0;
            get_face_box(faces[k], face_box, &box_status);
            if (box_status != 0) {
                *status = box_status;
                positions.push_back(k);
            } else if (face_boxes_overlap(face_box, box)) {
                positions.push_back(k);
            }
        }
        if (positions.empty()) return nullptr;
        if (debug == KW_FEATURE_DEBUG_LEVEL) {
            log_debug("<DEBUG>: surface for face 1 %d\n", c1);
            log_debug("<DEBUG>: surface for face 2 %d\n", c2);
            log_debug("<DEBUG>: Nfaces %d\n", static_cast<int>(positions.size()));
        }
        if (std::getenv("KW_USE_UNDERLYING_SURFACE") != nullptr) {
            std::vector<int32_t> on_base;
            for (size_t i = 0; i < positions.size(); ++i) {
                const int32_t f = faces[positions[i]];
                const int32_t child = child_element(model, f);
                if (debug == KW_FEATURE_DEBUG_LEVEL)
                    log_debug("<DEBUG>: surface for face %d %d %d\n", static_cast<int>(i), f, child);
                if (child > 0 && (child == c1 || child == c2)) on_base.push_back(positions[i]);
            }
            // The narrower list replaces the first one only if it holds something, so the filter
            // cannot turn a found result into none.
            if (!on_base.empty()) positions.swap(on_base);
        }
        if (debug == KW_FEATURE_DEBUG_LEVEL) {
            log_debug("<DEBUG>: local solide\n");
            for (size_t i = 0; i < positions.size(); ++i)
                log_debug("<DEBUG>: %d *FAC%d\n", static_cast<int>(i), positions[i] + 1);
        }
        auto* result = new int32_t[positions.size()];
        for (size_t i = 0; i < positions.size(); ++i) result[i] = faces[positions[i]];
        *count = static_cast<int32_t>(positions.size());
        return result;
    } catch (const std::bad_alloc&) {
        *count = 0;
        return nullptr;
    }
}

int edge_on_surface(int32_t edge, int32_t surface, double tol, gco_data* slots) {
    if (slot_entity_type(slots, edge) != GCO_EDGE) return 0;
    const auto* e = static_cast<const gco_edge*>(slots[edge].entity);
    bool end_projected = false;
    for (int s = 0; s < 2; ++s) {
        const gco_vertex* v = vertex_at(slots, e->vertid[s]);
        double d = 0.0;
        // A missing vertex or a failed projection is no evidence against the edge, so the test
        // moves on to the next point.
        if (v == nullptr || !distance_to_surface(v->org, surface, tol, slots, &d)) continue;
        if (d > tol) return 0;
        if (s == 1) end_projected = true;
    }
    if (!end_projected) return 1;
    // Interior points are needed because both ends can touch a surface while the edge leaves it. A
    // straight chord across 90 degrees of a cylinder of radius 10 has its ends on it, but its
    // middle lies about 2.93 inside.
    const double params[3] = {0.25, 0.5, 0.75};
    double points[9];
    if (eval_gco_curve(slots, e->curvid, 3, params, 1, points) != 0) return 0;
    for (int k = 0; k < 3; ++k) {
        double d = 0.0;
        if (distance_to_surface(points + 3 * k, surface, tol, slots, &d) && d > tol) return 0;
    }
    return 1;
}

int classify_edge_ends(int32_t curve, int32_t n, const int32_t* surfaces, double tol, gco_data* slots) {
    const double params[3] = {0.0, 0.5, 1.0};
    double points[9];
    if (surfaces == nullptr || eval_gco_curve(slots, curve, 3, params, 1, points) != 0) return 0;
    const double* start = points;
    const double* middle = points + 3;
    const double* end = points + 6;
    int result = 0, last_off = 0;
    // The loop stops as soon as the curve is known to be bounded; a negative result is still open
    // and can be completed by a later trim.
    for (int32_t i = 0; i < n && result <= 0; ++i) {
        if (surfaces[i] < 1) continue;
        const double d0 = distance_or_far(start, surfaces[i], tol, slots);
        const double d1 = distance_or_far(end, surfaces[i], tol, slots);
        const bool on0 = d0 < tol, on1 = d1 < tol;
        if (!on0 && !on1) {
            // Remembers which end was nearer to the latest trim that neither end lies on: -1 the
            // start, -2 the end. The codes match those of result so that the two can be compared
            // after the loop.
            last_off = d0 < d1 ? -1 : -2;
        } else if (on0 && on1) {
            const double dm = distance_or_far(middle, surfaces[i], tol, slots);
            if (dm > tol) {
                // Both ends lie on the trim but the middle does not, so the curve spans from one
                // part of the trim to another and is bounded by it alone.
                result = 1;
            } else if (n <= 2) {
                // Lying wholly on a trim: both ends close the chain on it.
                // With a single trim that bounds the curve (below).
                result = -3;
            }
        } else if (on0) {
            // The start completes the curve if an earlier trim already held its end. With the
            // start on trim 1 and the end on trim 2, result goes from 0 to -1 and then to 1.
            result = (result == -2 || result == -3) ? 1 : -1;
        } else {
            result = (result == -1 || result == -3) ? 1 : -2;
        }
    }
    // A half-closed chain is dropped when the trim that missed both ends was nearer to the end
    // already closed. With result -1 and distances 2 from the start and 5 from the end, last_off
    // is -1 and the result becomes 0; with 5 and 2 it stays -1.
    if (result < 0 && result == last_off) result = 0;
    // With one trim there is no second one to close the other end, so touching it is enough. This
    // follows the reset above, so a curve that misses the trim stays 0.
    if (result < 0 && n == 1) result = 1;
    return result;
}

// Only the end of curve a, at parameter 1, is compared; a caller interested in its start has to
// arrange that itself.
int check_curves_tangential(int32_t a, int32_t b, double tol, gco_data* slots) {
    const double one = 1.0;
    const double ends[2] = {0.0, 1.0};
    double E[3], SF[6];
    if (eval_gco_curve(slots, a, 1, &one, 1, E) != 0 || eval_gco_curve(slots, b, 2, ends, 1, SF) != 0) return 0;
    double b_at = 0.0;
    // SF holds the start of b followed by its end. The start is tried first, so it is the one used
    // when b is closed and both match.
    if (distance3(E, SF) <= tol) {
        b_at = 0.0;
    } else if (distance3(E, SF + 3) <= tol) {
        b_at = 1.0;
    } else {
        return 0;
    }
    const bool debug = get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL;
    if (debug) log_debug("<FEAT> : Curves meet ");
    const double g = angle_tolerance();
    if (g < 0.0) {
        if (debug) log_continue("\n");
        return 1;
    }
    double da[6], db[6];
    if (eval_gco_curve_derivs(slots, a, 1, &one, 1, da) != 0 || eval_gco_curve_derivs(slots, b, 1, &b_at, 1, db) != 0) {
        if (debug) log_continue("but cannot be evaluated\n");
        return 0;
    }
    // Each result holds the point and then the derivative, so the direction begins at the fourth
    // value. Both must have unit length for their dot product to be the cosine.
    normalise_vector(da + 3);
    normalise_vector(db + 3);
    // The absolute value makes opposite directions count as tangential, since b may be met at
    // either end. The tolerance applies to 1 - |cos|, not to an angle: with 0.1, a 20 degree turn
    // gives 0.060 and passes, while 30 degrees gives 0.134 and fails.
    const double deviation = 1.0 - std::fabs(da[3] * db[3] + da[4] * db[4] + da[5] * db[5]);
    if (std::fabs(deviation) < g) {
        if (debug) log_continue("and are tangential %g < %g\n", deviation, g);
        return 1;
    }
    if (debug) log_continue("but are not tangential %g > %g\n", deviation, g);
    return 0;
}
