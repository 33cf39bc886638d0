// Sweep entities (see sweep_entities.h).
//
// Divisions: the transfer array and its checks; the section edges and the
// contour; the primitive solid; dr_cat_str_sweep; dr_cat_gpr_sweep.
#include "catia4/elements/sweep_entities.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/read_context.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"
#include "geometry/finite_values.h"

namespace {

constexpr int32_t kStrFirstVertexCell = 14;  // 'str': cell of vertex 0's x
constexpr int32_t kGprCells = 14;            // type 165: cells of its data
constexpr int32_t kGprSlots = 5;             // four edges and the psol
constexpr double kStrFrameTolerance = 1e-9;  // V = S x U
constexpr double kGprFrameTolerance = 1e-5;  // N = U x V, V = U x N
constexpr double kCatiaPi = 3.1415926536;    // degrees to radians: angle * kCatiaPi / 180

// ---- The transfer array and its checks ----

// The 'str' vertex count: the first four bytes of cell 0 in host byte order.
int32_t str_vertex_count(const XmatCell* xmat, int32_t cells) {
    if (cells < 1) return -1;
    int32_t n = 0;
    std::memcpy(&n, xmat[0].bytes, sizeof n);
    return n;
}

// The largest vertex count that cells of 'str' data hold.
int32_t str_vertex_room(int32_t cells) { return cells < kStrFirstVertexCell ? -1 : (cells - kStrFirstVertexCell) / 2; }

void read_point(const XmatCell* xmat, int32_t cell, double p[3]) {
    for (int k = 0; k < 3; ++k) p[k] = xmat_double(xmat, cell + k);
}

// Fails the reader after its message: status -1 (the entity loop then
// raises the read error flag and maps nothing to the entity).
int refuse(int32_t* status) {
    *status = -1;
    return -1;
}

// Whether the block holds room for the slots; a message naming the entity
// otherwise.
bool has_room(const gco_block* block, int64_t slots, const char* name, int32_t jent) {
    if (block->gco_data != nullptr && static_cast<int64_t>(block->num_ents) + slots <= block->max_ents) return true;
    log_error("Error: no room for the %lld slots of %s sweep %d\n", static_cast<long long>(slots), name, jent);
    return false;
}

// ---- The section edges and the contour ----

// Frees the slots from first to the end of the block and makes them unused.
void drop_slots(gco_block* block, int32_t first) {
    for (int32_t id = first; id < block->num_ents; ++id) {
        free_gco_entity_slot(block->gco_data, id);
        set_unused_slot(block->gco_data[id]);
    }
    block->num_ents = first;
}

// A degree-1 pcurve from a to b in the next slot (usage 'g', he_id jent);
// its id, or -1 with the slot left unused.
int32_t make_edge_pcurve(gco_block* block, const double a[3], const double b[3], int32_t layer, int32_t jent) {
    const double ends[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    gco_string* segment = create_string(303, ends, 304);
    gco_pcurve* curve = nullptr;
    const int r = segment != nullptr ? string_to_pcurve(segment, &curve) : -1;
    free_string(&segment);
    if (r != 0 || curve == nullptr) return -1;
    const int32_t id = block->num_ents;
    gco_data& slot = block->gco_data[id];
    slot.header = create_entity_header(600, GCO_PCURVE, layer, 'm', 'y', 'y', KW_USAGE_MEMBER);
    if (slot.header == nullptr) {
        free_pcurve(&curve);
        return -1;
    }
    slot.entity = curve;
    slot.he_id = jent;
    slot.tg_id = 0;
    block->num_ents += 1;
    return id;
}

// One pcurve per edge of the closed polygon (corner i to corner i + 1, the
// last back to corner 0). All of them, or none: an edge left out would open
// the contour that the primitive calls closed.
bool make_section_edges(gco_block* block, const std::vector<double>& corners, int32_t layer, int32_t jent,
                        std::vector<int32_t>* ids) {
    const size_t n = corners.size() / 3;
    const int32_t first = block->num_ents;
    for (size_t i = 0; i < n; ++i) {
        const int32_t id = make_edge_pcurve(block, &corners[3 * i], &corners[3 * ((i + 1) % n)], layer, jent);
        if (id < 0) {
            drop_slots(block, first);
            ids->clear();
            return false;
        }
        ids->push_back(id);
    }
    return true;
}

// The contour definition of one closed domain of the edges on the section
// plane (origin, first and second direction); null when it cannot be made.
cont_def* make_contour(const std::vector<int32_t>& edges, const double plane[9]) {
    const int count = static_cast<int>(edges.size());
    std::vector<double> values(edges.size(), 0.0);
    std::vector<const char*> texts(edges.size(), "0.0");
    cont_dom* domain = create_cont_dom(2600, count, edges.data(), values.data(), texts.data());
    cont_sol* solution = domain != nullptr ? create_cont_sol(2600, 1, &domain, 1) : nullptr;
    free_cont_dom(&domain);
    cont_def* contour = solution != nullptr ? create_cont_def(2600, 1, &solution, plane) : nullptr;
    free_cont_sol(&solution);
    return contour;
}

// ---- The primitive solid ----

// The psol of the subtype holding record in the next slot, with its header
// (usage 'n', he_id jent), COLOUR and, with cnode or ppoint, TAG; its id, or
// -1 with the record freed and the slot left unused.
int32_t place_sweep_psol(gco_block* block, int subtype, void* record, int32_t layer, int32_t jent, int32_t colour) {
    const int32_t id = block->num_ents;
    gco_data& slot = block->gco_data[id];
    psol* solid = record != nullptr ? create_psol(2600, subtype) : nullptr;
    slot.header =
        solid != nullptr ? create_entity_header(600, GCO_PSOL, layer, 'm', 'y', 'y', KW_USAGE_STANDALONE) : nullptr;
    if (slot.header == nullptr) {
        if (subtype == PSOL_LINEAR_SWEEP) {
            plswp* p = static_cast<plswp*>(record);
            free_plswp(&p);
        } else {
            prswp* p = static_cast<prswp*>(record);
            free_prswp(&p);
        }
        free_psol(&solid);
        set_unused_slot(slot);
        return -1;
    }
    solid->prim.record = record;
    slot.entity = solid;
    slot.he_id = jent;
    slot.tg_id = 0;
    block->num_ents += 1;
    set_colour_attribute(block->gco_data, id, 100, entity_rgb(colour));
    tag_with_identifier(block->gco_data, id, jent);
    return id;
}

// The edges, the contour and the primitive made by make_record from the
// contour; 0, or -1 after a message with nothing made.
template <typename MakeRecord>
int build_sweep(gco_block* block, const std::vector<double>& corners, const double plane[9], int subtype,
                const char* name, int32_t layer, int32_t jent, int32_t colour, MakeRecord make_record) {
    const int32_t first = block->num_ents;
    std::vector<int32_t> edges;
    if (!make_section_edges(block, corners, layer, jent, &edges)) {
        log_error("Error: %s sweep %d: no pcurve could be made of its section\n", name, jent);
        return -1;
    }
    feature_info* info = create_feature_info(0);
    cont_def* contour = info != nullptr ? make_contour(edges, plane) : nullptr;
    void* record = contour != nullptr ? make_record(info, contour) : nullptr;
    free_cont_def(&contour);
    free_feature_info(&info);
    const int32_t id = place_sweep_psol(block, subtype, record, layer, jent, colour);
    if (id < 0) {
        drop_slots(block, first);
        log_error("Error: %s sweep %d: its primitive solid could not be made\n", name, jent);
        return -1;
    }
    print_entity_processed(0, jent, layer, name, id);
    return 0;
}

// The plane record: origin, first and second direction.
void set_plane(double plane[9], const double origin[3], const double u[3], const double v[3]) {
    for (int k = 0; k < 3; ++k) {
        plane[k] = origin[k];
        plane[3 + k] = u[k];
        plane[6 + k] = v[k];
    }
}

// The linear sweep record between the section plane and the end plane,
// length apart along the unit direction.
plswp* make_linear_sweep(const feature_info* info, const cont_def* contour, const double direction[3], double length,
                         const char* length_text, const double plane1[9], const double plane2[9]) {
    return create_plswp(2600, info, contour, direction, 1, 0.0, "0.0", length, length_text, plane1, plane2, 0.0, "0.0",
                        0.0, "0.0", 0.0, "0.0", 0);
}

}  // namespace

// ---- dr_cat_str_sweep ----

int dr_cat_str_sweep(int32_t, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status) {
    *status = 0;
    if (cells < kStrFirstVertexCell) {
        log_error("Error: str sweep %d: data of %d cells, %d needed before its vertices\n", jent, cells,
                  kStrFirstVertexCell);
        return refuse(status);
    }
    const int32_t n = str_vertex_count(xmat, cells);
    const int32_t room = str_vertex_room(cells);
    if (n < 3 || n > room) {
        log_error(
            "Error: str sweep %d: %d vertices, its data of %d cells holds 3 "
            "to %d\n",
            jent, n, cells, room);
        return refuse(status);
    }
    double origin[3], end[3], u[3];
    read_point(xmat, 1, origin);
    read_point(xmat, 4, end);
    read_point(xmat, 7, u);
    double s[3] = {end[0] - origin[0], end[1] - origin[1], end[2] - origin[2]};
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    double v[3] = {0.0, 0.0, 0.0};
    if (!all_finite(origin, 3) || !all_finite(end, 3) || !all_finite(u, 3) || !std::isfinite(length)) {
        log_error("Error: str sweep %d: its plane or sweep vector is not finite\n", jent);
        return refuse(status);
    }
    if (normalise_vector(s) != 0 || normalise_vector(u) != 0 || unit_cross_product(s, u, v, kStrFrameTolerance) != 0) {
        log_error(
            "Error: str sweep %d: its sweep vector or section direction is "
            "zero, or they are parallel\n",
            jent);
        return refuse(status);
    }
    std::vector<double> corners(3 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double x = xmat_double(xmat, kStrFirstVertexCell + 2 * static_cast<int64_t>(i));
        const double y = xmat_double(xmat, kStrFirstVertexCell + 2 * static_cast<int64_t>(i) + 1);
        for (int k = 0; k < 3; ++k) corners[3 * static_cast<size_t>(i) + k] = origin[k] + x * u[k] + y * v[k];
    }
    if (!all_finite(corners.data(), corners.size())) {
        log_error("Error: str sweep %d: a vertex of its section is not finite\n", jent);
        return refuse(status);
    }
    if (!has_room(block, static_cast<int64_t>(n) + 1, "str", jent)) return refuse(status);
    double plane1[9], plane2[9];
    set_plane(plane1, origin, u, v);
    set_plane(plane2, end, u, v);
    char text[32];
    std::snprintf(text, sizeof text, "%10g", length);
    const int r = build_sweep(block, corners, plane1, PSOL_LINEAR_SWEEP, "str", layer, jent, colour,
                              [&](const feature_info* info, const cont_def* contour) -> void* {
                                  return make_linear_sweep(info, contour, s, length, text, plane1, plane2);
                              });
    return r == 0 ? 0 : refuse(status);
}

// ---- dr_cat_gpr_sweep ----

int dr_cat_gpr_sweep(int32_t, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status) {
    *status = 0;
    if (cells < kGprCells) {
        log_error("Error: gpr sweep %d: data of %d cells, %d needed\n", jent, cells, kGprCells);
        return refuse(status);
    }
    const int32_t kind = xmat_word(xmat, 0);
    if (kind != 1 && kind != 2) {
        log_error("Error: gpr sweep %d: unknown sweep kind %d\n", jent, kind);
        return refuse(status);
    }
    double values[13];
    for (int k = 0; k < 13; ++k) values[k] = xmat_double(xmat, 1 + k);
    if (kind == 1) values[12] = 0.0;  // cell 13 is not used by a linear sweep
    if (!all_finite(values, 13)) {
        log_error("Error: gpr sweep %d: its data are not finite\n", jent);
        return refuse(status);
    }
    double origin[3], u[3], second[3];
    std::memcpy(origin, values, sizeof origin);
    std::memcpy(u, values + 3, sizeof u);
    std::memcpy(second, values + 6, sizeof second);
    const double w = values[9], h = values[10], sweep = values[11], c = values[12];
    if (!(w > 0.0) || !(h > 0.0)) {
        log_error(
            "Error: gpr sweep %d: half width %g and half height %g must be "
            "positive\n",
            jent, w, h);
        return refuse(status);
    }
    if (sweep == 0.0) {
        log_error("Error: gpr sweep %d: sweep %s 0\n", jent, kind == 1 ? "length" : "angle");
        return refuse(status);
    }
    // Kind 1: second is V and n = U x V; kind 2: second is N and v = U x N.
    double v[3], n[3];
    bool frame = normalise_vector(u) == 0 && normalise_vector(second) == 0;
    if (kind == 1) {
        std::memcpy(v, second, sizeof v);
        frame = frame && unit_cross_product(u, v, n, kGprFrameTolerance) == 0;
    } else {
        std::memcpy(n, second, sizeof n);
        frame = frame && unit_cross_product(u, n, v, kGprFrameTolerance) == 0;
    }
    if (!frame) {
        log_error("Error: gpr sweep %d: its section directions are zero or parallel\n", jent);
        return refuse(status);
    }
    double centre[3];
    for (int k = 0; k < 3; ++k) centre[k] = kind == 1 ? origin[k] : origin[k] + c * u[k];
    const double steps[4][2] = {{w, -h}, {w, h}, {-w, h}, {-w, -h}};
    std::vector<double> corners(12);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) corners[3 * i + k] = centre[k] + steps[i][0] * u[k] + steps[i][1] * v[k];
    }
    double plane1[9], plane2[9], far_origin[3];
    for (int k = 0; k < 3; ++k) far_origin[k] = origin[k] + sweep * n[k];
    if (!all_finite(corners.data(), corners.size()) || !all_finite(far_origin, 3)) {
        log_error("Error: gpr sweep %d: a corner of its section is not finite\n", jent);
        return refuse(status);
    }
    if (!has_room(block, kGprSlots, "gpr", jent)) return refuse(status);
    set_plane(plane1, origin, u, v);
    set_plane(plane2, far_origin, u, v);
    char text[40];
    std::snprintf(text, sizeof text, "%.16g", sweep);
    int r;
    if (kind == 1) {
        r = build_sweep(block, corners, plane1, PSOL_LINEAR_SWEEP, "gpr", layer, jent, colour,
                        [&](const feature_info* info, const cont_def* contour) -> void* {
                            return make_linear_sweep(info, contour, n, sweep, text, plane1, plane2);
                        });
    } else {
        const double angle = sweep * kCatiaPi / 180.0;
        r = build_sweep(block, corners, plane1, PSOL_ROTATIONAL_SWEEP, "gpr", layer, jent, colour,
                        [&](const feature_info* info, const cont_def* contour) -> void* {
                            return create_prswp(2600, info, contour, origin, v, 0.0, "0.0", angle, text, 0.0, "0.0",
                                                0.0, "0.0");
                        });
    }
    return r == 0 ? 0 : refuse(status);
}

int32_t sweep_slots_needed(int32_t type, const XmatCell* xmat, int32_t cells) {
    if (type == 165) return cells < kGprCells ? 0 : kGprSlots;
    if (type != 18) return 0;
    const int32_t n = str_vertex_count(xmat, cells);
    return n < 3 || n > str_vertex_room(cells) ? 0 : n + 1;
}
