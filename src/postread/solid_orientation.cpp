// Solid orientation (see the header): the walk, the normal vote and the ray
// test.
#include "postread/solid_orientation.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/lines_planes.h"
#include "geometry/model_extents.h"
#include "geometry/psurface_edit.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

// Turns the faces of solids so that their normals point outward, walking from the block's entities
// through details, groups and dittos to each solid. One centre, taken from the box of the whole
// block, is passed down unchanged, and each sampled face votes by whether its normal points away
// from it. A near-even vote falls back to a ray test inside the solid's own box. Either way the
// outcome is all or nothing: the whole solid is reversed or left as it is. Faces that cannot be
// sampled take no part in the decision but are still reversed with the rest.
constexpr int32_t kMaxDepth = 64;

// Gives 0 for an id out of range or a slot without he_id, header or entity, so a match with a type
// constant also means that the entity pointer can be cast and read.
int32_t live_type(const gco_block* block, int32_t id) {
    if (id < 0 || id >= block->num_ents) return 0;
    const gco_data& slot = block->gco_data[id];
    if (slot.he_id < 0 || slot.header == nullptr || slot.entity == nullptr) return 0;
    return slot.header->entity_type;
}

bool is_solid_type(int32_t type) { return type == GCO_BREP || type == GCO_OPEN_SOLID; }

// The face ids of all shells, empty when the solid's counts and arrays do not
// agree.
std::vector<int32_t> solid_faces(const gco_brep* solid) {
    if (solid->nshells <= 0 || solid->nfaces == nullptr) return {};
    // The sum is 64-bit because several valid 32-bit counts could overflow together. The ids are
    // returned as a copy, so callers loop over their own list while they edit faces.
    int64_t total = 0;
    for (int32_t k = 0; k < solid->nshells; ++k) {
        if (solid->nfaces[k] < 0) return {};
        total += solid->nfaces[k];
    }
    if (total > 0 && solid->faceid == nullptr) return {};
    return std::vector<int32_t>(solid->faceid, solid->faceid + total);
}

// The face's sample: the foot point F and unit surface normal N at the middle
// of its parameter box, after its edge data are made again. False when the
// sample cannot be taken.
bool face_sample(gco_block* block, int32_t f, double F[3], double N[3]) {
    if (live_type(block, f) != GCO_FACE) return false;
    generate_face_edge_data(block->gco_data, f);
    const auto* face = static_cast<const gco_face*>(block->gco_data[f].entity);
    if (live_type(block, face->surfid) == 0) {
        log_debug("Orient: face %d has no surface - not counted\n", f);
        return false;
    }
    double box[4];
    if (face_uv_bounds(face, box) != 0) {
        log_debug("Orient: face %d has no parameter box - not counted\n", f);
        return false;
    }
    // The box holds both lower bounds first, then both upper ones: {0, 0, 4, 2} gives the middle
    // (2, 1).
    double uv[2] = {(box[0] + box[2]) / 2.0, (box[1] + box[3]) / 2.0};
    double P[3];
    if (eval_gco_surface(block->gco_data, face->surfid, 1, uv, P) != 0) {
        log_debug("Orient: face %d cannot be evaluated - not counted\n", f);
        return false;
    }
    double record[9];
    if (project_point_to_gco_surface(P, block->gco_data, face->surfid, 1e-5, 1, 1, record, uv) != 0) {
        log_debug("Orient: face %d sample cannot be projected - not counted\n", f);
        return false;
    }
    // After the foot point in record[0..2] come two surface vectors, at 3 and 6, whose cross
    // product is the normal. Where they give no direction the face is left out rather than counted
    // with a meaningless normal.
    if (unit_cross_product(record + 3, record + 6, N, 1e-6) != 0) {
        log_debug("Orient: face %d sample point is a pole - not counted\n", f);
        return false;
    }
    // The face's sense turns the surface normal into the face normal, so that
    // a face already reversed by its sense counts the way it points.
    if (face->dirn < 0) {
        for (int c = 0; c < 3; ++c) N[c] = -N[c];
    }
    F[0] = record[0];
    F[1] = record[1];
    F[2] = record[2];
    return true;
}

// The distance from F along D to the nearest of the box planes met ahead, 0
// when none is.
double ray_distance(const double F[3], const double D[3], const double planes[6][2][3]) {
    double best = -1.0;
    for (int k = 0; k < 6; ++k) {
        double H[3];
        if (line_plane_intersect(F, D, planes[k][0], planes[k][1], H) != 0) continue;
        bool ahead = false;
        for (int c = 0; c < 3; ++c) {
            const double step = H[c] - F[c];
            // The intersection is with the whole line, so hits behind F must be dropped. H - F is
            // a multiple of D, so a component of the same sign as D's means ahead: with D = (1, 0,
            // 0) from x = 0, a plane at x = 10 counts and one at x = -10 does not.
            if (step != 0.0 && D[c] * 100000.0 / step > 0.0) ahead = true;
        }
        if (!ahead) continue;
        const double d = std::sqrt((H[0] - F[0]) * (H[0] - F[0]) + (H[1] - F[1]) * (H[1] - F[1]) +
                                   (H[2] - F[2]) * (H[2] - F[2]));
        if (best < 0.0 || d < best) best = d;
    }
    return best < 0.0 ? 0.0 : best;
}

}  // namespace

// All shells are turned together, which keeps the faces' senses relative to each other. Ids that
// are not live faces are skipped.
void reverse_solid_faces(gco_block* block, int32_t id) {
    if (!is_solid_type(live_type(block, id))) return;
    for (int32_t f : solid_faces(static_cast<const gco_brep*>(block->gco_data[id].entity))) {
        if (live_type(block, f) == GCO_FACE) reverse_face(static_cast<gco_face*>(block->gco_data[f].entity));
    }
}

// Sums, over the sampled faces, the way to the box along the normal and against it; outward
// normals have the shorter way. For a cube from 0 to 100 each outward face gives 10 forward and
// 110 backward, so 60 against 660 keeps it, and the opposite sums reverse it. Returns true only
// when the faces were reversed; equal sums change nothing.
bool orient_solid_by_rays(gco_block* block, int32_t id) {
    if (!is_solid_type(live_type(block, id))) return false;
    const auto* solid = static_cast<const gco_brep*>(block->gco_data[id].entity);
    if (solid->nshells <= 0) return false;
    extents_box box;
    reset_extents_box(&box);
    box_add_solid(block->gco_data, block->num_ents, id, &box);
    // The margin of 10 keeps faces that lie on the solid's extents off the planes, and gives a
    // flat solid a box with thickness.
    const double x0 = box.min[0] - 10, y0 = box.min[1] - 10, z0 = box.min[2] - 10;
    const double x1 = box.max[0] + 10, y1 = box.max[1] + 10, z1 = box.max[2] + 10;
    const double quads[6][4][3] = {
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}},
    };
    double planes[6][2][3];
    for (int k = 0; k < 6; ++k) {
        const double* P0 = quads[k][0];
        const double* P2 = quads[k][2];
        const double* P3 = quads[k][3];
        const double a[3] = {P3[0] - P0[0], P3[1] - P0[1], P3[2] - P0[2]};
        const double b[3] = {P2[0] - P3[0], P2[1] - P3[1], P2[2] - P3[2]};
        for (int c = 0; c < 3; ++c) planes[k][0][c] = P0[c];
        if (unit_cross_product(a, b, planes[k][1], 1e-6) != 0) {
            planes[k][1][0] = planes[k][1][1] = planes[k][1][2] = 0.0;   // no plane: never met
        }
    }
    double forward = 0.0, backward = 0.0;
    for (int32_t f : solid_faces(solid)) {
        double F[3], N[3];
        if (!face_sample(block, f, F, N)) continue;
        const double back[3] = {-N[0], -N[1], -N[2]};
        forward += ray_distance(F, N, planes);
        backward += ray_distance(F, back, planes);
    }
    if (forward > backward) {
        reverse_solid_faces(block, id);
        return true;
    }
    return false;
}

void orient_solid(gco_block* block, int32_t id, const double centre[3]) {
    const int32_t type = live_type(block, id);
    if (!is_solid_type(type)) return;
    const auto* solid = static_cast<const gco_brep*>(block->gco_data[id].entity);
    // A B-rep solid with complet 0 is taken as it stands; open solids are always tested.
    if (type == GCO_BREP && solid->complet == 0) return;
    int32_t outward = 0, inward = 0;
    for (int32_t f : solid_faces(solid)) {
        double F[3], N[3];
        if (!face_sample(block, f, F, N)) continue;
        const double dot = (F[0] - centre[0]) * N[0] + (F[1] - centre[1]) * N[1] + (F[2] - centre[2]) * N[2];
        if (dot >= 0.0) {
            ++outward;
        } else {
            ++inward;
        }
    }
    // The zero test must come first, as it guards the division. A share of 0.45 to 0.55 is too
    // close to call: 52 outward of 100 goes to the rays, 60 of 100 is decided by the vote.
    if (outward + inward == 0 ||
        std::fabs(static_cast<double>(outward) / (outward + inward) - 0.5) <= 0.05) {
        orient_solid_by_rays(block, id);
        return;
    }
    if (outward < inward) reverse_solid_faces(block, id);
}

// Going through a ditto uses two levels of the depth limit when it is met as a member: one added
// by the caller and one here.
void orient_ditto(gco_block* block, int32_t id, const double centre[3], int32_t depth) {
    if (live_type(block, id) != GCO_DITTO) return;
    orient_detail_members(block, static_cast<const ditto*>(block->gco_data[id].entity)->detail_id, centre, depth + 1);
}

void orient_detail_members(gco_block* block, int32_t id, const double centre[3], int32_t depth) {
    const int32_t type = live_type(block, id);
    if (type != GCO_DETAIL && type != GCO_GROUP) return;
    // The limit also ends the recursion when a detail contains itself, directly or through a
    // ditto.
    if (depth > kMaxDepth) {
        log_error("Orient: details nested deeper than %d levels at entity %d - not walked further\n", kMaxDepth, id);
        return;
    }
    // Members are read afresh each time: nothing in the walk changes the lists.
    for (int32_t k = 0;; ++k) {
        const auto* group = static_cast<const detail*>(block->gco_data[id].entity);
        if (group->members == nullptr || k >= group->num_ents) break;
        const int32_t member = group->members[k];
        const int32_t member_type = live_type(block, member);
        if (is_solid_type(member_type)) {
            orient_solid(block, member, centre);
        } else if (member_type == GCO_DETAIL || member_type == GCO_GROUP) {
            orient_detail_members(block, member, centre, depth + 1);
        } else if (member_type == GCO_DITTO) {
            orient_ditto(block, member, centre, depth + 1);
        }
    }
}

// A group is not entered from here, only when the walk meets it as a member or as the target of a
// ditto.
void orient_entity(gco_block* block, int32_t id, const double centre[3]) {
    const int32_t type = live_type(block, id);
    if (type == GCO_DETAIL) {
        orient_detail_members(block, id, centre);
    } else if (type == GCO_DITTO) {
        orient_ditto(block, id, centre);
    } else if (is_solid_type(type)) {
        orient_solid(block, id, centre);
    }
}

int orient_solids(gco_block* block) {
    if (block == nullptr || block->gco_data == nullptr) return 0;
    double centre[3] = {0.0, 0.0, 0.0};
    extents_box box;
    get_block_box_estimate(block->gco_data, block->num_ents, 'm', 0, &box);
    // With an empty box, whose minimum exceeds its maximum, the centre stays at the origin.
    if (box.min[0] <= box.max[0]) {
        for (int c = 0; c < 3; ++c) centre[c] = (box.min[c] + box.max[c]) / 2.0;
    }
    for (int32_t i = 0; i < block->num_ents; ++i) {
        const gco_data& slot = block->gco_data[i];
        if (slot.header == nullptr || slot.header->usage != 'n') continue;
        try {
            orient_entity(block, i, centre);
        } catch (const std::bad_alloc& failure) {
            log_error("%s\n", failure.what());
            return -1;
        }
    }
    return 0;
}
