/*
 * Cuts a face on a surface closed in u, v or both along the minimum, middle and maximum lines of
 * its range and rebuilds it as faces that each keep to one cell between those lines.
 * sort_split_seam_face_edges gives each entry a cell and links its ends to a neighbour or to a
 * grid line. create_seam_split_faces traces the links into loops, fills gaps with new grid edges,
 * and adds remaining cells and inner loops. SeamWork holds the shared state, above all the table
 * through which two faces find their common edge. Old entities are saved before assembly edits
 * them, so a failure can be undone.
 */
#include "repair/seam_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/degenerate_surfaces.h"
#include "geometry/curve_entity_length.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_iso_curve.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_trimming.h"
#include "geometry/topology_lists.h"
#include "repair/seam_split.h"
#include "repair/slot_snapshot.h"
#include "repair/split_face_vertex_merge.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool curve_ends(const gco_pcurve* c, double out[6]) {
    if (!c || pcurve_end_points(c, out) != 0) return false;
    for (int k = 0; k < 6; ++k)
        if (!std::isfinite(out[k])) return false;
    return true;
}

// Grid lines are coded 1 to 6: odd codes are u = min, mid, max and even codes v = min, mid, max.
// The grid array is stored in the same order, so grid[code - 1] is the line's fixed coordinate;
// code 5 reads grid[4], the u maximum.
bool is_u_line(int32_t code) { return code == 1 || code == 3 || code == 5; }

// Grid line indices of a point: u 0 min, 1 mid, 2 max (-1 none), v likewise.
void line_indices(const double grid[6], int32_t closed_u, int32_t closed_v, double u, double v, int32_t* iu,
                  int32_t* iv) {
    *iu = *iv = -1;
    // A direction that is not closed has no grid lines, so its index stays -1 even for a point at
    // the end of the range. The tolerance follows the period: 6.283 gives 6.3e-5.
    if (closed_u == 1) {
        const double tol = 1e-5 * (grid[4] - grid[0]);
        for (int32_t k = 0; k < 3 && *iu < 0; ++k)
            if (std::fabs(u - grid[2 * k]) < tol) *iu = k;
    }
    if (closed_v == 1) {
        const double tol = 1e-5 * (grid[5] - grid[1]);
        for (int32_t k = 0; k < 3 && *iv < 0; ++k)
            if (std::fabs(v - grid[2 * k + 1]) < tol) *iv = k;
    }
}

// Corner links: u index, v index, cell (0 any), start code and grid index of
// its coordinate, end code and grid index.
struct CornerLink {
    // For an entry's start the link names the line by which the cell's boundary arrives at the
    // corner; for an entry's end, the line by which it leaves.
    int32_t iu, iv, cell, start_code, start_value, end_code, end_value;
};
const CornerLink kCornerLinks[] = {
    {0, 0, 0, 1, 1, 2, 0}, {0, 1, 1, 4, 0, 1, 3}, {0, 1, 3, 1, 3, 4, 0}, {0, 2, 0, 6, 0, 1, 5},
    {1, 0, 1, 2, 2, 3, 1}, {1, 0, 2, 3, 1, 2, 2}, {1, 1, 1, 3, 3, 4, 2}, {1, 1, 2, 4, 2, 3, 3},
    {1, 1, 3, 4, 2, 3, 3}, {1, 1, 4, 3, 3, 4, 2}, {1, 2, 3, 3, 5, 6, 2}, {1, 2, 4, 6, 2, 3, 5},
    {2, 0, 0, 2, 4, 5, 1}, {2, 1, 2, 5, 3, 4, 4}, {2, 1, 4, 4, 4, 5, 3}, {2, 2, 0, 5, 5, 6, 4},
};

// Direction of travel along a line for the cell's counter-clockwise boundary.
int32_t travel_direction(int32_t line, int32_t cell) {
    switch (line) {
        case 1: case 6: return -1;
        case 2: case 5: return 1;
        case 4: return cell <= 2 ? -1 : 1;
        case 3: return (cell == 1 || cell == 3) ? 1 : -1;
        default: return 0;
    }
}

// Where the cell's boundary goes on after leaving the line (doubly closed):
// the next line and the grid index of the start coordinate on it.
bool turn_corner(int32_t line, int32_t cell, int32_t* next, int32_t* value) {
    struct Turn { int32_t line, cell, next, value; };
    static const Turn turns[] = {
        {1, 1, 2, 0}, {1, 3, 4, 0}, {2, 1, 3, 1}, {2, 2, 5, 1}, {3, 1, 4, 2}, {3, 4, 4, 2}, {3, 2, 2, 2},
        {3, 3, 6, 2}, {4, 1, 1, 3}, {4, 2, 3, 3}, {4, 3, 3, 3}, {4, 4, 5, 3}, {5, 2, 4, 4}, {5, 4, 6, 4},
        {6, 3, 1, 5}, {6, 4, 3, 5},
    };
    for (const Turn& t : turns)
        if (t.line == line && t.cell == cell) {
            *next = t.next;
            *value = t.value;
            return true;
        }
    return false;
}

// The corner where the cell's counter-clockwise boundary leaves the line:
// grid index of its coordinate on the line, next line, grid index of its
// coordinate there, corner slot.
struct NextCorner { int32_t line, cell, on_line, next, on_next, slot; };
const NextCorner kNextCorners[] = {
    {1, 1, 1, 2, 0, 0}, {1, 3, 3, 4, 0, 2}, {2, 1, 2, 3, 1, 1}, {2, 2, 4, 5, 1, 0}, {3, 1, 3, 4, 2, 3},
    {3, 4, 3, 4, 2, 3}, {3, 2, 1, 2, 2, 1}, {3, 3, 5, 6, 2, 1}, {4, 1, 0, 1, 3, 2}, {4, 2, 2, 3, 3, 3},
    {4, 3, 2, 3, 3, 3}, {4, 4, 4, 5, 3, 2}, {5, 2, 3, 4, 4, 2}, {5, 4, 5, 6, 4, 0}, {6, 3, 0, 1, 5, 0},
    {6, 4, 2, 3, 5, 1},
};

const NextCorner* next_cell_corner(int32_t line, int32_t cell) {
    for (const NextCorner& c : kNextCorners)
        if (c.line == line && c.cell == cell) return &c;
    return nullptr;
}

// One grid edge from vertex a to vertex b along a line. The sense is 1 when the coordinate grows
// from a to b and -1 when it falls, and becomes 0 once a second face has taken the edge. An edge
// of 0 marks a side that create_free_edge_faces has planned and fill_free_edge_face has still to
// make.
struct Row {
    int32_t a, b, sense, edge, line;
};

// A finished face not yet in its slot. SeamWork owns it until create_seam_split_faces hands it
// over and sets the pointer to null. The shift is what must be subtracted from its (u, v) curves
// to suit the trimmed surface.
struct Made {
    int32_t id = 0;
    gco_face* face = nullptr;
    int32_t cell = 1;
    double shift[2] = {0, 0};
};

// The state of one split. A positive link is a grid line code, and the matching coordinate says
// where on the line the end lies. A link of zero or less is minus the index of the neighbouring
// entry, so 0 means entry 0 and not an unset link; tests for an open end must therefore ask for
// more than 0.
struct SeamWork {
    gco_block* block = nullptr;
    int32_t face_id = 0;
    gco_face* old = nullptr;
    int32_t surface = 0;
    int32_t* next_id = nullptr;
    int32_t first_new = 0;
    int32_t closed_u = 0, closed_v = 0;
    double grid[6] = {0, 0, 0, 0, 0, 0};
    double P[2] = {0, 0};
    int32_t n = 0;
    std::vector<int32_t> cell, start_link, end_link, used;
    std::vector<double> start_coord, end_coord;
    std::vector<Row> rows;
    int32_t corner[4] = {-1, -1, -1, -1};
    std::vector<Made> made;
    std::map<int32_t, int> seam_uses;  // seams the split face uses twice: their uses passed on so far
    SlotSnapshot snapshot;  // the old entities the assembly edits
    bool snapshot_ok = true;

    gco_data* slots() { return block->gco_data; }
    bool both() const { return closed_u == 1 && closed_v == 1; }
    // Frees the faces that were not handed over, which is what cleans up after an early error
    // return.
    ~SeamWork() {
        for (Made& m : made) free_face(&m.face);
    }
    // A new slot at the counter, the block grown when full.
    int32_t new_slot() {
        // Growing the block can move the slot array. A slot pointer or reference taken before this
        // call may be stale afterwards, which is why the callers fetch slots() again.
        if (*next_id >= block->max_ents && grow_gco_block(block, std::max(64, block->max_ents / 4)) != 0) return -1;
        if (*next_id >= block->max_ents) return -1;
        set_unused_slot(block->gco_data[*next_id]);
        return (*next_id)++;
    }
    void keep(int32_t id) {
        // Entities made by this split need no saving, as their slots are emptied on failure. A
        // failed save is only remembered here; create_seam_split_faces checks it before it
        // replaces the old face.
        if (id > 0 && id < first_new) snapshot_ok = snapshot.keep(slots(), id) && snapshot_ok;
    }
    int layer_of(int32_t id) {
        return id >= 0 && slots()[id].header ? slots()[id].header->layer_number : 0;
    }
};

// A use of edge J passes from the split face to made face `face`: the edge
// names the made face where it named the split face. A seam that the split
// face uses twice names it in both places; each of its two uses takes one of
// them in turn, so that the made faces on its two sides are both named.
void pass_edge_use(SeamWork& w, int32_t J, int32_t face) {
    // The first made face keeps the split face's id, so after its turn a seam edge can still name
    // the split face twice. The names alone would not show which use comes next; the count in
    // seam_uses does.
    auto* edge = static_cast<gco_edge*>(w.slots()[J].entity);
    auto seam = w.seam_uses.find(J);
    if (seam == w.seam_uses.end() && edge->faceid[0] == w.face_id && edge->faceid[1] == w.face_id)
        seam = w.seam_uses.emplace(J, 0).first;
    if (seam != w.seam_uses.end()) {
        if (seam->second < 2) edge->faceid[seam->second] = face;
        ++seam->second;
        return;
    }
    // On an edge that is no seam, the split face is named in one place only, so the search can
    // replace it wherever it stands.
    for (int k = 0; k < 2; ++k)
        if (edge->faceid[k] == w.face_id) edge->faceid[k] = face;
}

int32_t& start_of(SeamWork& w, int32_t k) { return w.start_link[static_cast<std::size_t>(k)]; }
int32_t& end_of(SeamWork& w, int32_t k) { return w.end_link[static_cast<std::size_t>(k)]; }

// Vertex of an entry end: sense -1 the start, +1 the end (by the entry's
// direction); a vertex loop's vertex; 0 for a degenerate entry.
int32_t face_edge_end_vertex(gco_data* slots, const gco_face* f, int32_t e, int32_t sense) {
    // For an entry that runs against its edge (direction -1) the end is the edge's first vertex: 1
    // * -1 is below 1 and gives vertid[0].
    const int32_t id = f->edgeptr[e];
    if (id < 0) return -id;
    if (id == 0 || slot_entity_type(slots, id) != 24) return 0;
    const auto* edge = static_cast<const gco_edge*>(slots[id].entity);
    return sense * f->direction[e] < 1 ? edge->vertid[0] : edge->vertid[1];
}

// A new vertex at the surface point (u, v) with the given solid.
int32_t create_surface_vertex(SeamWork& w, double u, double v, int32_t solid, int layer, int32_t he) {
    const double uv[2] = {u, v};
    double P[3];
    if (eval_gco_surface(w.slots(), w.surface, 1, uv, P) != 0) {
        log_error("Error in evaluation of vertex coordinates\n");
        return -1;
    }
    // A failure further down can leave this slot half filled. It lies at or above first_new, so
    // the clean-up in sort_split_seam_face_edges empties it.
    const int32_t id = w.new_slot();
    if (id < 0) return -1;
    gco_data& s = w.slots()[id];
    s.entity = create_vertex(2300, P, static_cast<int>(solid), 0, nullptr);
    s.header = create_entity_header(600, 23, layer, 'm', 'y', 'y', 'g');
    s.he_id = he;
    s.tg_id = 0;
    if (!s.entity || !s.header) return -1;
    return id;
}

// The point of a grid line at coordinate c.
void line_point(const double grid[6], int32_t code, double c, double* u, double* v) {
    if (is_u_line(code)) {
        *u = grid[code - 1];
        *v = c;
    } else {
        *u = c;
        *v = grid[code - 1];
    }
}

// Makes the edge in three steps: the surface's iso curve on the line, its trim to the part between
// a and b, and an edge over it that is entered at both vertices. The curve is turned round when a
// is above b, so the edge runs from va to vb whichever way the boundary goes.
int create_grid_edge(SeamWork& w, double a, double b, int32_t code, int32_t face, int32_t va, int32_t vb,
                     int32_t* edge_id) {
    int32_t type = 0;
    void* curve = nullptr;
    const int32_t direction = is_u_line(code) ? 1 : 2;
    if (gco_surface_iso_curve(w.slots(), w.surface, direction, w.grid[code - 1], 0, &type, &curve) != 0 || !curve) {
        log_error("Error in generation of surface edge curve\n");
        return -1;
    }
    // The freeing routine works on a slot, so the loose curve is wrapped in a temporary one. This
    // is needed only while the curve has no slot in the block.
    auto drop_curve = [&] {
        gco_data tmp;
        set_unused_slot(tmp);
        tmp.entity = curve;
        tmp.header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'g');
        free_gco_entity(&tmp, 0);
        if (tmp.header) free_entity_header(&tmp.header);
    };
    const int32_t stype = slot_entity_type(w.slots(), w.surface);
    const bool generator_line = (stype == GCO_CYLINDER || stype == GCO_CONE) && direction == 2;
    if (generator_line) {
        // The generator line at the value: its iso curve is the unit segment
        // from u = 0 to u = 1, and the surface's u range is unbounded, so
        // neither fractions of that range nor the vertices' projections onto
        // the segment reach a line outside it. The segment between the
        // line's own ends is made instead (u runs linearly along it).
        const double uv[4] = {std::fmin(a, b), w.grid[code - 1], std::fmax(a, b), w.grid[code - 1]};
        double ends[6];
        gco_string* seg = nullptr;
        if (eval_gco_surface(w.slots(), w.surface, 2, uv, ends) == 0) seg = create_string(301, 2, ends, 304);
        drop_curve();
        if (!seg) {
            log_error("Error in generation of surface edge curve\n");
            return -1;
        }
        curve = seg;
        type = GCO_STRING;
    }
    const int32_t c = w.new_slot();
    if (c < 0) {
        drop_curve();
        return -1;
    }
    const int layer = w.layer_of(w.surface);
    gco_data* slots = w.slots();
    slots[c].entity = curve;
    slots[c].header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
    slots[c].he_id = 0;
    slots[c].tg_id = 0;
    if (!slots[c].header) return -1;
    double lo = std::fmin(a, b), hi = std::fmax(a, b);
    // The segment was cut to the piece when it was made, so its whole parameter range is wanted.
    if (generator_line) {
        lo = 0.0;
        hi = 1.0;
    } else if (type == GCO_STRING) {
        // A string runs over [0, 1] along the other direction's range.
        const int k = direction == 1 ? 1 : 0;
        // A u line runs along v, so its range is grid[1] to grid[5]. With v from 0 to 10 the piece
        // from 5 to 7.5 becomes 0.5 to 0.75 of the string.
        const double r0 = w.grid[k], r1 = w.grid[k + 4];
        if (r1 > r0) {
            lo = (lo - r0) / (r1 - r0);
            hi = (hi - r0) / (r1 - r0);
        }
    }
    if (set_gco_curve_extents(slots, c, lo, hi) != 0) {
        log_error("Error in trim of surface edge curve\n");
        return -1;
    }
    if (a > b) reverse_gco_curve(&slots[c]);
    // The second side stays -1 until another face takes the edge and enters itself there.
    const int32_t faces[2] = {face, -1};
    const int32_t verts[2] = {va, vb};
    const int32_t e = w.new_slot();
    if (e < 0) return -1;
    slots = w.slots();
    slots[e].entity = create_edge(2200, static_cast<int>(c), 1, faces, verts);
    slots[e].header = create_entity_header(600, 24, layer, 'm', 'y', 'y', 'g');
    slots[e].he_id = 1;
    slots[e].tg_id = 0;
    if (!slots[e].entity || !slots[e].header) return -1;
    // The end vertices can be older than the split, so they are saved before their edge lists
    // change. An edge closed on one vertex is entered in that vertex's list once.
    w.keep(va);
    w.keep(vb);
    if (vertex_add_edge(slots, va, e) != 0 || (vb != va && vertex_add_edge(slots, vb, e) != 0)) return -1;
    *edge_id = e;
    return 0;
}

// The entries of the face being made.
struct NewEntries {
    std::vector<int32_t> edgeptr, direction;
    std::vector<gco_pcurve*> curves;
    // Frees the curves that did not reach a face. Whoever moves a curve into a face must set the
    // entry here to null, or the curve would be freed twice.
    ~NewEntries() {
        for (gco_pcurve*& c : curves)
            if (c) free_pcurve(&c);
    }
};

// One grid edge piece from a to b on line code, from vertex s to vertex e
// (e >= 0 a vertex id; e < 0 minus one plus a corner slot: -1 - slot).
int create_grid_edge_piece(SeamWork& w, double a, double b, int32_t code, int32_t s, int32_t e, int32_t face,
                           int layer, NewEntries* out, int32_t* end_vertex) {
    double u0, v0, u1, v1;
    line_point(w.grid, code, a, &u0, &v0);
    line_point(w.grid, code, b, &u1, &v1);
    gco_pcurve* uv = nullptr;
    if (!create_uv_line(u0, v0, u1, v1, &uv)) return -1;
    // The list takes the curve at once, so it is released with the list if a later step fails.
    out->curves.push_back(uv);
    // Codes -1 to -4 stand for corner slots 0 to 3. The vertex of a slot is made by the first
    // piece that needs it and then shared, so faces meeting at the corner get the same vertex.
    if (e < 0) {
        const int32_t slot = -1 - e;
        if (w.corner[slot] < 0) {
            const int32_t id = create_surface_vertex(w, u1, v1, w.old->solid, layer, 0);
            if (id < 0) return -1;
            w.corner[slot] = id;
        }
        e = w.corner[slot];
    }
    *end_vertex = e;
    // A neighbouring face may already have made this piece in the opposite direction. Its row then
    // runs from e to s with the contrary sense, and the edge is taken from it with direction -1
    // instead of making a second edge in the same place.
    for (Row& r : w.rows) {
        if (r.a != e || r.b != s || r.sense == 0) continue;
        if (!((r.sense == 1 && a >= b) || (r.sense == -1 && a < b))) continue;
        // Codes that differ by 2 are a border and a middle line, which are different curves even
        // when they share both end vertices, like two meridians between the same poles. Codes that
        // differ by 4 are the two images of one seam and may match.
        if (std::abs(r.line - code) == 2) continue;
        out->edgeptr.push_back(r.edge);
        out->direction.push_back(-1);
        auto* edge = static_cast<gco_edge*>(w.slots()[r.edge].entity);
        edge->faceid[1] = face;
        edge->nface = 2;
        r.sense = 0;
        return 0;
    }
    int32_t edge_id = 0;
    if (create_grid_edge(w, a, b, code, face, s, e, &edge_id) != 0) return -1;
    out->edgeptr.push_back(edge_id);
    out->direction.push_back(1);
    // The row is left open with sense 1 or -1, so that the face on the other side can find the
    // edge.
    w.rows.push_back({s, e, a < b ? 1 : -1, edge_id, code});
    return 0;
}

// Starts of entries of other cells on the line (or its periodic twin) that
// lie strictly between a and b (farther than m from both), nearest first.
std::vector<int32_t> starts_between(SeamWork& w, int32_t line, int32_t cell, double a, double b, double m) {
    // Where an entry of another cell starts on the line, that cell's boundary meets the line in a
    // vertex. A grid edge running past it could not be shared piece by piece with the face over
    // there, so the edge has to be broken at these points.
    std::vector<std::pair<double, int32_t>> found;
    const double dir = b >= a ? 1.0 : -1.0;
    for (int32_t k = 0; k < w.n; ++k) {
        const int32_t L = start_of(w, k);
        if (L <= 0 || w.cell[static_cast<std::size_t>(k)] == cell || w.old->edgeptr[k] < 0) continue;
        if (L != line && std::abs(L - line) != 4) continue;
        // Distance is counted in the direction of travel: going from 5 to 1, a start at 4 has d =
        // 1. Points behind a or too close to either end fall out.
        const double d = (w.start_coord[static_cast<std::size_t>(k)] - a) * dir;
        if (d > m && d < std::fabs(b - a) - m) found.push_back({d, k});
    }
    std::sort(found.begin(), found.end());
    std::vector<int32_t> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

int create_grid_boundary_edges(SeamWork& w, double a, int32_t L, int32_t s, double b, int32_t T, int32_t e,
                               int32_t cell, int32_t face, int layer, NewEntries* out) {
    const double m = 1e-5 * std::max(w.P[0], w.P[1]);
    // Different lines mean that the boundary turns at least one corner. On one and the same line
    // it may still have to go all the way round the cell, which the next test finds.
    bool corners = L != T;
    if (!corners && w.both()) {
        const NextCorner* nc = next_cell_corner(L, cell);
        if (nc && (w.grid[nc->on_line] - a) * (b - a) <= 0) corners = true;
    }
    // A full round takes four turns. The limit stops a walk whose target line does not border this
    // cell.
    for (int turns = 0; corners; ++turns) {
        const NextCorner* nc = next_cell_corner(L, cell);
        if (!nc || turns > 4) {
            log_error("Error in split face assembly - unlinked gap in boundary\n");
            return -1;
        }
        const double target = w.grid[nc->on_line];
        for (int32_t k : starts_between(w, L, cell, a, target, m)) {
            const int32_t v = face_edge_end_vertex(w.slots(), w.old, k, -1);
            const double c = w.start_coord[static_cast<std::size_t>(k)];
            int32_t end = 0;
            if (v > 0 && create_grid_edge_piece(w, a, c, L, s, v, face, layer, out, &end) != 0) return -1;
            if (v > 0) {
                s = end;
                a = c;
            }
        }
        int32_t end = 0;
        // The target vertex is passed as a corner slot, since no vertex may exist there yet. The
        // walk then goes on from the vertex that comes back.
        if (create_grid_edge_piece(w, a, target, L, s, -1 - nc->slot, face, layer, out, &end) != 0) return -1;
        s = end;
        a = w.grid[nc->on_next];
        L = nc->next;
        corners = L != T;
    }
    for (int32_t k : starts_between(w, L, cell, a, b, m)) {
        const int32_t v = face_edge_end_vertex(w.slots(), w.old, k, -1);
        // A start whose vertex the walk already stands on would give an edge that returns to its
        // own vertex.
        if (v <= 0 || v == s) continue;
        const double c = w.start_coord[static_cast<std::size_t>(k)];
        int32_t end = 0;
        if (create_grid_edge_piece(w, a, c, L, s, v, face, layer, out, &end) != 0) return -1;
        s = end;
        a = c;
    }
    int32_t end = 0;
    return create_grid_edge_piece(w, a, b, L, s, e, face, layer, out, &end);
}

// The next entry on the grid from the open end (line L, coordinate x, cell
// c): *next and the number of grid edges the gap needs.
int find_next_edge_on_grid(SeamWork& w, int32_t L, double x, int32_t c, int32_t* next, int32_t* edges) {
    // Twice the larger period is more than the distance between two points of the grid, so it
    // serves as a starting value for the nearest search.
    const double span = 2 * std::max(w.P[0], w.P[1]);
    // A very large u range must not set the tolerance: 1e6 would give 1e-5 * 2e6 = 20, more than a
    // whole v period of 6.283. The v period alone then gives 6.3e-5.
    const double tol = w.P[0] > 10000 ? 1e-5 * w.P[1] : 1e-5 * span;
    int32_t coincident = -1, count = 0;
    // Four lines bound a cell. The fifth step comes back to the first line, to find an entry lying
    // behind the open end. With one closed direction there are no corners to turn, so only the
    // line itself is searched.
    const int lines = w.both() ? 5 : 1;
    for (int step = 0; step < lines; ++step) {
        const int32_t dir = travel_direction(L, c);
        double best = span;
        int32_t found = -1;
        for (int32_t k = 0; k < w.n; ++k) {
            if (w.cell[static_cast<std::size_t>(k)] != c || start_of(w, k) != L) continue;
            const double sc = w.start_coord[static_cast<std::size_t>(k)];
            const double d = (sc - x) * dir;
            // A start at the open end itself is only remembered. It is used when no other start
            // lies ahead, because taking it at once would close the loop past entries that belong
            // to it.
            if (std::fabs(sc - x) <= tol && coincident < 0) coincident = k;
            if (d > 1e-4 * tol && d < best) {
                best = d;
                found = k;
            }
        }
        if (found >= 0) {
            *next = found;
            *edges = count + 1;
            return 0;
        }
        // The boundary leaves this line without meeting a start, so the search goes on at the
        // beginning of the next side. Each corner turned adds one grid edge to the count.
        int32_t nl = 0, value = 0;
        if (!w.both() || !turn_corner(L, c, &nl, &value)) break;
        ++count;
        L = nl;
        x = w.grid[value];
    }
    if (coincident >= 0) {
        *next = coincident;
        *edges = 0;
        return 0;
    }
    log_error("Error in split face assembly - unlinked gap in boundary\n");
    return -1;
}

int trace_split_face_loop(SeamWork& w, int32_t start, std::vector<int32_t>* list) {
    list->assign(1, start);
    ++w.used[static_cast<std::size_t>(start)];
    int32_t cur = start;
    for (int32_t step = 0; step < w.n; ++step) {
        int32_t next = -1;
        // Zero counts as a link here, to entry 0.
        if (end_of(w, cur) <= 0) {
            next = -end_of(w, cur);
        } else {
            int32_t edges = 0;
            if (find_next_edge_on_grid(w, end_of(w, cur), w.end_coord[static_cast<std::size_t>(cur)],
                                       w.cell[static_cast<std::size_t>(cur)], &next, &edges) != 0)
                return -1;
            // The two ends meet, so the open ends become a direct link. assemble_seam_split_face
            // then sees no positive end code and makes no grid edge of zero length.
            if (edges == 0) {
                end_of(w, cur) = -next;
                start_of(w, next) = -cur;
            }
        }
        if (next < 0 || next >= w.n) break;
        if (next == start) return 0;
        list->push_back(next);
        ++w.used[static_cast<std::size_t>(next)];
        cur = next;
    }
    // Reached when the links lead out of the entry list, or when n steps have not come back to the
    // start, as with links that run into a circle beside it.
    log_error("Error in split face assembly - face not closed\n");
    return -1;
}

// A copy of the surface trimmed to the cell, in a new slot.
int copy_cell_surface(SeamWork& w, int32_t cell, int32_t* surface, double shift[2]) {
    const int32_t type = slot_entity_type(w.slots(), w.surface);
    const int32_t id = w.new_slot();
    if (id < 0) return -1;
    if (copy_gco_entity(w.slots(), w.surface, w.slots(), id) != 0) {
        log_error("Failure to copy surface %d for split surface process (type %d)\n", w.surface, type);
        return -1;
    }
    w.slots()[id].tg_id = 0;
    // Undoes cu + 2 * (cv - 1): cell 3 gives cu = 0 and cv = 1, the low half in u and the high
    // half in v.
    const int32_t cu = (cell - 1) % 2, cv = (cell - 1) / 2;
    const double u0 = cu == 0 ? w.grid[0] : w.grid[2], u1 = cu == 0 ? w.grid[2] : w.grid[4];
    const double v0 = cv == 0 ? w.grid[1] : w.grid[3], v1 = cv == 0 ? w.grid[3] : w.grid[5];
    int status = 0;
    // Only a closed direction is cut; in the other the surface keeps its range. The v trim is not
    // tried after a failed u trim.
    if (w.closed_u == 1) status |= trim_surface_u_by_type(w.slots(), id, u0, u1);
    if (w.closed_v == 1 && status == 0) status |= trim_surface_v_by_type(w.slots(), id, v0, v1);
    if (status != 0) {
        log_error("Error in trimming of split surface\n");
        return -1;
    }
    shift[0] = shift[1] = 0;
    if (type == GCO_PSURFACE) {
        // The (u, v) curves follow the trimmed surface's own parameters.
        int32_t pu = 0, pv = 0;
        double range[4] = {u0, v0, u1, v1};
        surface_param_range(w.slots(), id, &pu, &pv, range);
        // If the cell begins at u = 0.5 and the trimmed surface counts from 0, the shift is 0.5.
        // It is applied at the end of create_seam_split_faces, because the code in between works
        // in the old parameters.
        if (w.closed_u == 1) shift[0] = u0 - range[0];
        if (w.closed_v == 1) shift[1] = v0 - range[1];
    }
    *surface = id;
    return 0;
}

int assemble_seam_split_face(SeamWork& w, int32_t start) {
    std::vector<int32_t> list;
    if (trace_split_face_loop(w, start, &list) != 0) return -1;
    Made mf;
    mf.cell = w.cell[static_cast<std::size_t>(start)];
    // The first face takes over the split face's id, so what refers to that id still finds a face;
    // the others get new slots.
    if (w.made.empty()) {
        mf.id = w.face_id;
    } else {
        mf.id = w.new_slot();
        if (mf.id < 0) return -1;
    }
    int32_t surface = 0;
    if (copy_cell_surface(w, mf.cell, &surface, mf.shift) != 0) return -1;
    const int layer = w.layer_of(w.face_id);
    NewEntries entries;
    gco_data* slots = w.slots();
    const int32_t L = static_cast<int32_t>(list.size());
    // The vertex at an entry end; a degenerate entry takes its neighbour's.
    // A degenerate entry (a point in space) ends where the entry before it
    // ends and starts where the one after it starts; failing those, a new
    // vertex at the surface point of its first (u, v) point.
    auto vertex_at = [&](int32_t pos, int32_t sense) -> int32_t {
        for (int32_t step = 0; step < 3 && step < L; ++step) {
            // Steps back for an end and forward for a start; adding L before the second remainder
            // keeps the index from going negative. Only degenerate entries are stepped over, and
            // at most two neighbours are tried.
            const int32_t q = ((pos - sense * step) % L + L) % L;
            const int32_t e = list[static_cast<std::size_t>(q)];
            const int32_t v = face_edge_end_vertex(w.slots(), w.old, e, sense);
            if (v > 0) return v;
            if (w.old->edgeptr[e] != 0) break;
        }
        const int32_t e = list[static_cast<std::size_t>(pos)];
        double p[6];
        if (!curve_ends(w.old->curvelist[e], p)) return -1;
        return create_surface_vertex(w, p[0], p[1], w.old->solid, w.layer_of(w.surface), w.slots()[w.surface].he_id);
    };
    for (int32_t pos = 0; pos < L; ++pos) {
        const int32_t e = list[static_cast<std::size_t>(pos)];
        // The old face keeps its curves until the whole split has succeeded, so the new face gets
        // copies.
        gco_pcurve* copy = w.old->curvelist[e] ? copy_pcurve(&w.old->curvelist[e]) : nullptr;
        if (w.old->curvelist[e] && !copy) return -1;
        entries.curves.push_back(copy);
        entries.edgeptr.push_back(w.old->edgeptr[e] < 0 ? 0 : w.old->edgeptr[e]);
        entries.direction.push_back(w.old->direction[e]);
        const int32_t J = w.old->edgeptr[e];
        slots = w.slots();
        if (J > 0 && slot_entity_type(slots, J) == 24) {
            w.keep(J);
            pass_edge_use(w, J, mf.id);
        }
        // Links made by the trace are no longer positive, so what is left here is a real gap,
        // filled with grid edges up to the start of the next entry. In a loop of one entry, the
        // next entry is the same one.
        if (end_of(w, e) > 0) {
            const int32_t nxt = (pos + 1) % L;
            const int32_t f = list[static_cast<std::size_t>(nxt)];
            const int32_t a = vertex_at(pos, 1), b = vertex_at(nxt, -1);
            if (a <= 0 || b <= 0) return -1;
            if (create_grid_boundary_edges(w, w.end_coord[static_cast<std::size_t>(e)], end_of(w, e), a,
                                           w.start_coord[static_cast<std::size_t>(f)], start_of(w, f), b, mf.cell,
                                           mf.id, layer, &entries) != 0)
                return -1;
        }
    }
    const int32_t total = static_cast<int32_t>(entries.curves.size());
    gco_face* face = create_face(2100, static_cast<int>(w.old->solid), static_cast<int>(surface), 1,
                                 static_cast<int>(total), static_cast<int>(w.old->dirn));
    if (!face) return -1;
    face->nedges[0] = total;
    for (int32_t k = 0; k < total; ++k) {
        face->edgeptr[k] = entries.edgeptr[static_cast<std::size_t>(k)];
        face->direction[k] = entries.direction[static_cast<std::size_t>(k)];
        face->curvelist[k] = entries.curves[static_cast<std::size_t>(k)];
        // The face owns the curve from here on; the null keeps the list from freeing it as well.
        entries.curves[static_cast<std::size_t>(k)] = nullptr;
    }
    mf.face = face;
    w.made.push_back(mf);
    return 0;
}

// Point-in-loop by the winding of the outer loop of the face round (u, v).
bool outer_loop_holds(const gco_face* f, double u, double v) {
    // The angle swept round (u, v) adds up to about 2 pi in size for a point inside and about 0
    // outside, so pi separates the two. The sum runs over the stored points of the curves, joined
    // by straight lines.
    double sum = 0, prev = 0;
    bool first = true;
    for (int32_t e = 0; e < f->nedges[0]; ++e) {
        const gco_pcurve* c = f->curvelist[e];
        if (!c || !c->points) continue;
        // Later curves skip their first point, which repeats the end of the curve before.
        for (int32_t i = first ? 0 : 1; i < c->npoints; ++i) {
            const double a = std::atan2(c->points[4 * i + 1] + c->origin[1] - v, c->points[4 * i] + c->origin[0] - u);
            if (first) {
                prev = a;
                first = false;
                continue;
            }
            double da = a - prev;
            // The angle jumps where it passes pi: from 3.1 to -3.1 the raw step is -6.2, and
            // adding 2 pi gives the true 0.083.
            if (da > kPi) da -= 2 * kPi;
            else if (da < -kPi) da += 2 * kPi;
            sum += da;
            prev = a;
        }
    }
    return std::fabs(sum) > kPi;
}

// A closed loop of entries that no grid line reaches becomes an inner loop of
// the made face of its cell around it.
int assemble_internal_domain(SeamWork& w, int32_t j) {
    std::vector<int32_t> loop;
    int32_t c = j;
    bool closed = false;
    for (int32_t step = 0; step < w.n; ++step) {
        // An open end belongs to a loop that touches the grid, so this is not an inner loop and
        // the function reports an error.
        if (end_of(w, c) > 0 || start_of(w, c) > 0) break;
        loop.push_back(c);
        ++w.used[static_cast<std::size_t>(c)];
        const int32_t next = -end_of(w, c);
        if (next == j) {
            closed = true;
            break;
        }
        if (next < 0 || next >= w.n) break;
        c = next;
    }
    double p[6];
    if (!closed || !curve_ends(w.old->curvelist[j], p)) {
        log_error("Error in close of internal domain for split face\n");
        return -1;
    }
    for (Made& mf : w.made) {
        // Cells are compared first, then the start point of entry j is tested against the outer
        // loop. Both are still in the old face's parameters, so this has to run before the shifts
        // are applied.
        if (mf.cell != w.cell[static_cast<std::size_t>(j)] || !outer_loop_holds(mf.face, p[0], p[1])) continue;
        gco_face* f = mf.face;
        int32_t total = 0;
        for (int32_t l = 0; l < f->ndom; ++l) total += f->nedges[l];
        const int32_t L = static_cast<int32_t>(loop.size());
        // The arrays of a face are sized when it is created, so one more domain needs a new face.
        // The curves move over and are set to null in the old one, which can then be freed without
        // them.
        gco_face* g = create_face(2100, static_cast<int>(f->solid), static_cast<int>(f->surfid),
                                  static_cast<int>(f->ndom + 1), static_cast<int>(total + L), static_cast<int>(f->dirn));
        if (!g) return -1;
        for (int32_t l = 0; l < f->ndom; ++l) g->nedges[l] = f->nedges[l];
        g->nedges[f->ndom] = L;
        for (int32_t e = 0; e < total; ++e) {
            g->edgeptr[e] = f->edgeptr[e];
            g->direction[e] = f->direction[e];
            g->curvelist[e] = f->curvelist[e];
            f->curvelist[e] = nullptr;
        }
        for (int32_t i = 0; i < L; ++i) {
            const int32_t e = loop[static_cast<std::size_t>(i)];
            g->curvelist[total + i] = w.old->curvelist[e] ? copy_pcurve(&w.old->curvelist[e]) : nullptr;
            // The entry keeps its sign here, so a vertex loop stays a vertex loop; in an outer
            // loop its entry becomes 0.
            g->edgeptr[total + i] = w.old->edgeptr[e];
            g->direction[total + i] = w.old->direction[e];
            const int32_t J = w.old->edgeptr[e];
            if (J > 0 && slot_entity_type(w.slots(), J) == 24) {
                w.keep(J);
                pass_edge_use(w, J, mf.id);
            }
        }
        free_face(&mf.face);
        mf.face = g;
        return 0;
    }
    log_error("Error in locating split face external domain for internal domain\n");
    return -1;
}

// Corner slot of a point on two grid lines: 0 (min or max, min or max),
// 1 (mid, min or max), 2 (min or max, mid), 3 (mid, mid); -1 off a corner.
int32_t corner_slot_of(const double grid[6], double u, double v) {
    int32_t iu = -1, iv = -1;
    // Both directions are passed as closed, so that all three lines of each are tested.
    line_indices(grid, 1, 1, u, v, &iu, &iv);
    if (iu < 0 || iv < 0) return -1;
    // The point (u mid, v max) has indices 1 and 2 and gives slot 1, the same as (u mid, v min).
    return (iu == 1 ? 1 : 0) + (iv == 1 ? 2 : 0);
}

// The corner vertices the face's entries already have: every open entry end
// that sits on a grid corner gives its vertex to that corner's slot.
void find_grid_corner_vertices(SeamWork& w) {
    for (int32_t k = 0; k < w.n; ++k) {
        double p[6];
        if (!curve_ends(w.old->curvelist[k], p)) continue;
        for (int32_t end = 0; end < 2; ++end) {
            if ((end == 0 ? start_of(w, k) : end_of(w, k)) <= 0) continue;
            const int32_t slot = corner_slot_of(w.grid, p[3 * end], p[3 * end + 1]);
            // The first vertex found for a slot stays. Without this step a new vertex would be
            // made on top of one the face already has.
            if (slot < 0 || w.corner[slot] >= 0) continue;
            const int32_t v = face_edge_end_vertex(w.slots(), w.old, k, end == 0 ? -1 : 1);
            if (v > 0) w.corner[slot] = v;
        }
    }
}

// A new vertex for every corner slot not yet set.
int create_cell_corner_vertices(SeamWork& w, int layer) {
    // In slot order; the minimum stands for the maximum too, as both are one place on the closed
    // surface.
    const double uv[4][2] = {{w.grid[0], w.grid[1]}, {w.grid[2], w.grid[1]}, {w.grid[0], w.grid[3]},
                             {w.grid[2], w.grid[3]}};
    for (int32_t s = 0; s < 4; ++s) {
        if (w.corner[s] >= 0) continue;
        const int32_t id = create_surface_vertex(w, uv[s][0], uv[s][1], w.old->solid, layer, 0);
        if (id < 0) {
            log_error("Error in evaluation of surface for vertex definition\n");
            return -1;
        }
        w.corner[s] = id;
    }
    return 0;
}

// The face of cell 1 of a doubly closed face none of whose entries reaches a
// grid line: bounded by the four grid sides of the cell, counter-clockwise.
// The face's former loops become inner loops of the made faces afterwards.
int create_full_cell_face(SeamWork& w) {
    Made mf;
    mf.id = w.face_id;
    mf.cell = 1;
    int32_t surface = 0;
    if (copy_cell_surface(w, 1, &surface, mf.shift) != 0) return -1;
    const int layer = w.layer_of(w.face_id);
    // The corners come first, since the sides below name their vertices directly and not by slot
    // code.
    if (create_cell_corner_vertices(w, w.layer_of(w.surface)) != 0) return -1;
    NewEntries entries;
    struct Side { double a, b; int32_t code, from, to; };
    const Side sides[4] = {{w.grid[0], w.grid[2], 2, 0, 1}, {w.grid[1], w.grid[3], 3, 1, 3},
                           {w.grid[2], w.grid[0], 4, 3, 2}, {w.grid[3], w.grid[1], 1, 2, 0}};
    for (const Side& s : sides) {
        int32_t end = 0;
        if (create_grid_edge_piece(w, s.a, s.b, s.code, w.corner[s.from], w.corner[s.to], mf.id, layer, &entries,
                                   &end) != 0)
            return -1;
    }
    gco_face* face = create_face(2100, static_cast<int>(w.old->solid), static_cast<int>(surface), 1, 4,
                                 static_cast<int>(w.old->dirn));
    if (!face) return -1;
    face->nedges[0] = 4;
    for (int32_t k = 0; k < 4; ++k) {
        face->edgeptr[k] = entries.edgeptr[static_cast<std::size_t>(k)];
        face->direction[k] = entries.direction[static_cast<std::size_t>(k)];
        face->curvelist[k] = entries.curves[static_cast<std::size_t>(k)];
        entries.curves[static_cast<std::size_t>(k)] = nullptr;
    }
    mf.face = face;
    w.made.push_back(mf);
    return 0;
}

// The sides of the cells: from corner slot, to corner slot, sense, line,
// grid indices of the from and to coordinates, the cell on the left, and the
// next corner, line and sense counter-clockwise round that cell.
struct CellSide { int32_t from, to, sense, line, a, b, cell, next, next_line, next_sense; };
const CellSide kCellSides[] = {
    {0, 1, 1, 2, 0, 2, 1, 3, 3, 1},    {0, 2, 1, 5, 1, 3, 2, 3, 4, -1},  {1, 0, 1, 2, 2, 4, 2, 2, 5, 1},
    {1, 3, 1, 3, 1, 3, 1, 2, 4, -1},   {2, 0, 1, 5, 3, 5, 4, 1, 6, -1},  {2, 3, 1, 4, 0, 2, 3, 1, 3, 1},
    {3, 1, 1, 3, 3, 5, 3, 0, 6, -1},   {3, 2, 1, 4, 2, 4, 4, 0, 5, 1},   {0, 1, -1, 6, 4, 2, 4, 3, 3, -1},
    {0, 2, -1, 1, 5, 3, 3, 3, 4, 1},   {1, 0, -1, 6, 2, 0, 3, 2, 1, -1}, {1, 3, -1, 3, 5, 3, 4, 2, 4, 1},
    {2, 0, -1, 1, 3, 1, 1, 1, 2, 1},   {2, 3, -1, 4, 4, 2, 2, 1, 3, -1}, {3, 1, -1, 3, 3, 1, 2, 0, 2, 1},
    {3, 2, -1, 4, 2, 0, 1, 0, 1, -1},
};

const CellSide* free_edge_corner_step(int32_t from, int32_t to, int32_t sense) {
    // Only neighbouring corners have rows; a diagonal pair such as 0 and 3, or a corner paired
    // with itself, ends in the message.
    for (const CellSide& s : kCellSides)
        if (s.from == from && s.to == to && s.sense == sense) return &s;
    log_error("Error in corner trace for free edge\n");
    return nullptr;
}

int32_t corner_of_vertex(const SeamWork& w, int32_t v) {
    for (int32_t s = 0; s < 4; ++s)
        if (w.corner[s] == v && v > 0) return s;
    return -1;
}

bool same_parity(int32_t a, int32_t b) { return is_u_line(a) == is_u_line(b); }

// The chain of free rows through row r, from the corner where its forward
// end stops (initial) to the corner where its backward end stops (final),
// running against the rows' own direction.
int trace_free_edge_to_corners(SeamWork& w, int32_t r, std::vector<int32_t>* chain, int32_t* initial,
                               int32_t* final_corner) {
    // A side of a cell can consist of several rows, broken where entries of other cells meet the
    // line. Both searches follow rows of the same sense and line direction from vertex to vertex
    // until a grid corner is reached.
    const Row row = w.rows[static_cast<std::size_t>(r)];
    const int32_t R = static_cast<int32_t>(w.rows.size());
    std::vector<int32_t> forward;
    int32_t v = row.b;
    // The step limit ends the search when rows form a ring that holds no corner.
    for (int32_t step = 0; step <= R && corner_of_vertex(w, v) < 0; ++step) {
        int32_t found = -1;
        for (int32_t k = 0; k < R && found < 0; ++k) {
            const Row& q = w.rows[static_cast<std::size_t>(k)];
            if (k != r && q.a == v && q.sense == row.sense && same_parity(q.line, row.line)) found = k;
        }
        if (found < 0) break;
        forward.push_back(found);
        v = w.rows[static_cast<std::size_t>(found)].b;
    }
    *initial = corner_of_vertex(w, v);
    if (*initial < 0) {
        log_error("Error in trace of free edge - no initial corner located\n");
        return -1;
    }
    // The far cell walks the side the other way, so the rows are listed last to first. If rows p
    // from corner 0 to x and q from x to corner 1 are traced from p, the chain is q, p, with
    // initial corner 1 and final corner 0.
    chain->assign(forward.rbegin(), forward.rend());
    chain->push_back(r);
    v = row.a;
    for (int32_t step = 0; step <= R && corner_of_vertex(w, v) < 0; ++step) {
        int32_t found = -1;
        for (int32_t k = 0; k < R && found < 0; ++k) {
            const Row& q = w.rows[static_cast<std::size_t>(k)];
            if (k != r && q.b == v && q.sense == row.sense && same_parity(q.line, row.line)) found = k;
        }
        if (found < 0) break;
        chain->push_back(found);
        v = w.rows[static_cast<std::size_t>(found)].a;
    }
    *final_corner = corner_of_vertex(w, v);
    if (*final_corner < 0) {
        log_error("Error in trace of free edge - no final corner located\n");
        return -1;
    }
    return 0;
}

// The free rows making up the side from corner `from` to corner `to` in the
// sense (rows made the other way by the neighbouring faces); *count 0 when
// the side has none.
int trace_free_edges_between_corners(SeamWork& w, int32_t from, int32_t to, int32_t sense, int32_t line,
                                     std::vector<int32_t>* chain, int32_t* count) {
    const int32_t R = static_cast<int32_t>(w.rows.size());
    int32_t v = w.corner[from];
    *count = 0;
    // The first step is taken regardless, so that a side whose two corners have the same vertex is
    // still searched.
    for (int32_t step = 0; step < R && (step == 0 || v != w.corner[to]); ++step) {
        int32_t found = -1;
        for (int32_t k = 0; k < R && found < 0; ++k) {
            const Row& q = w.rows[static_cast<std::size_t>(k)];
            // Rows already shared by two faces have sense 0 and cannot match, as the wanted sense
            // is 1 or -1.
            if (q.b == v && q.sense == -sense && same_parity(q.line, line)) found = k;
        }
        if (found < 0) break;
        chain->push_back(found);
        ++*count;
        v = w.rows[static_cast<std::size_t>(found)].a;
    }
    // Finding nothing is a valid answer, a side still to be made. A trace that begins and breaks
    // off before the corner is an error, because a full new side would overlap the rows already
    // there.
    if (*count > 0 && v != w.corner[to]) {
        log_error("Error in trace of free edge - incomplete trace\n");
        return -1;
    }
    return 0;
}

const Made* made_face(const SeamWork& w, int32_t id) {
    for (const Made& m : w.made)
        if (m.id == id) return &m;
    return nullptr;
}

// The line and coordinates of a row from its corner vertices and sense.
const CellSide* locate_free_edge(const SeamWork& w, const Row& row) {
    const int32_t a = corner_of_vertex(w, row.a);
    int32_t b = -1;
    // Corner a is passed over, in case two slots hold the same vertex.
    for (int32_t s = 0; s < 4 && b < 0; ++s)
        if (w.corner[s] == row.b && s != a) b = s;
    if (b < 0 && row.a == row.b) b = a;
    if (a < 0 || b < 0) {
        log_error("Error in definition of free edge\n");
        return nullptr;
    }
    for (const CellSide& s : kCellSides)
        if (s.from == a && s.to == b && s.sense == row.sense) return &s;
    log_error("Error in edge location for free edge\n");
    return nullptr;
}

// The face of the cell bounded by the chain's rows: rows with an edge are
// taken from the face that made them in the opposite sense, the others get
// new grid edges (left free for the next cell).
int fill_free_edge_face(SeamWork& w, const std::vector<int32_t>& chain, Made* mf, int32_t surface) {
    const int32_t L = static_cast<int32_t>(chain.size());
    NewEntries entries;
    for (int32_t r : chain) {
        Row& row = w.rows[static_cast<std::size_t>(r)];
        if (row.edge > 0) {
            if (slot_entity_type(w.slots(), row.edge) != 24) return -1;
            auto* edge = static_cast<gco_edge*>(w.slots()[row.edge].entity);
            // create_grid_edge enters the face it works for in the first place, so faceid[0] leads
            // to the face holding the (u, v) curve to copy.
            const Made* owner = made_face(w, edge->faceid[0]);
            if (!owner || !owner->face) return -1;
            gco_pcurve* copy = nullptr;
            int32_t total = 0;
            for (int32_t l = 0; l < owner->face->ndom; ++l) total += owner->face->nedges[l];
            for (int32_t e = 0; e < total && !copy; ++e)
                if (owner->face->edgeptr[e] == row.edge && owner->face->curvelist[e])
                    copy = copy_pcurve(&owner->face->curvelist[e]);
            if (!copy || !copy->points || copy->npoints < 1) {
                if (copy) free_pcurve(&copy);
                return -1;
            }
            // The new face uses the edge in the opposite direction, so its curve is turned round
            // to match direction -1.
            reverse_pcurve(&copy);
            const int c = is_u_line(row.line) ? 0 : 1;
            const double first = copy->points[c] + copy->origin[c];
            double by = 0;
            // On a border line the neighbouring cell lies across the seam, so the curve goes to
            // the other image of the line: at u = 0 with a period of 6.283 it moves to u = 6.283,
            // and from there back to 0. A curve on a middle line stays, since both cells share
            // that line as it is.
            if (std::fabs(first - w.grid[c]) < 0.001) by = w.P[c];
            else if (std::fabs(first - w.grid[c + 4]) < 0.001) by = -w.P[c];
            for (int32_t i = 0; i < copy->npoints; ++i) copy->points[4 * i + c] += by;
            entries.curves.push_back(copy);
            entries.edgeptr.push_back(row.edge);
            entries.direction.push_back(-1);
            edge->faceid[1] = mf->id;
            edge->nface = 2;
            // Both sides are taken; the row is closed and create_free_edge_faces passes over it.
            row.sense = 0;
            continue;
        }
        const CellSide* side = locate_free_edge(w, row);
        double u0, v0, u1, v1;
        int32_t edge_id = 0;
        gco_pcurve* uv = nullptr;
        if (side) {
            line_point(w.grid, side->line, w.grid[side->a], &u0, &v0);
            line_point(w.grid, side->line, w.grid[side->b], &u1, &v1);
        }
        if (!side || !create_uv_line(u0, v0, u1, v1, &uv)) {
            log_error("Failure to fill in free edge face\n");
            return -1;
        }
        entries.curves.push_back(uv);
        const Row copy = row;
        if (create_grid_edge(w, w.grid[side->a], w.grid[side->b], side->line, mf->id, copy.a, copy.b, &edge_id) !=
            0) {
            log_error("Failure to fill in free edge face\n");
            return -1;
        }
        // The row gets its edge but keeps its sense, so the outer loop comes to it later and
        // builds the cell beyond.
        w.rows[static_cast<std::size_t>(r)].edge = edge_id;
        entries.edgeptr.push_back(edge_id);
        entries.direction.push_back(1);
    }
    gco_face* face = create_face(2100, static_cast<int>(w.old->solid), static_cast<int>(surface), 1,
                                 static_cast<int>(L), static_cast<int>(w.old->dirn));
    if (!face) return -1;
    face->nedges[0] = L;
    for (int32_t k = 0; k < L; ++k) {
        face->edgeptr[k] = entries.edgeptr[static_cast<std::size_t>(k)];
        face->direction[k] = entries.direction[static_cast<std::size_t>(k)];
        face->curvelist[k] = entries.curves[static_cast<std::size_t>(k)];
        entries.curves[static_cast<std::size_t>(k)] = nullptr;
    }
    mf->face = face;
    return 0;
}

// The faces of the cells on the far side of grid edges used by one face so
// far, until every grid edge has two faces. Rows appended on the way are
// visited too.
int create_free_edge_faces(SeamWork& w) {
    for (std::size_t r = 0; r < w.rows.size(); ++r) {
        if (w.rows[r].sense == 0) continue;
        std::vector<int32_t> chain;
        int32_t initial = -1, final_corner = -1;
        if (trace_free_edge_to_corners(w, static_cast<int32_t>(r), &chain, &initial, &final_corner) != 0)
            return -1;
        // The far cell walks the row the other way, so the corners come from the reversed chain
        // and the sense is negated.
        int32_t from = initial, to = final_corner, sense = -w.rows[r].sense;
        int32_t cell = 0;
        for (int32_t side = 2; side <= 4; ++side) {
            const CellSide* step = free_edge_corner_step(from, to, sense);
            if (!step) return -1;
            if (side == 2) cell = step->cell;
            from = to;
            to = step->next;
            sense = step->next_sense;
            int32_t count = 0;
            if (trace_free_edges_between_corners(w, from, to, sense, step->next_line, &chain, &count) != 0)
                return -1;
            if (count > 0) continue;
            // The third side, opposite the starting row, has to exist already; only the second and
            // fourth may be planned anew.
            if (side == 3) {
                log_error("Failure to locate edges for free edge face\n");
                return -1;
            }
            // A planned side: the corner vertices and sense are known, and the edge is made in
            // fill_free_edge_face.
            w.rows.push_back({w.corner[from], w.corner[to], sense, 0, step->next_line});
            chain.push_back(static_cast<int32_t>(w.rows.size()) - 1);
        }
        // After four sides the walk must stand on the corner it began with.
        if (to != initial) {
            log_error("Failure to trace edges of free edge face\n");
            return -1;
        }
        Made mf;
        mf.id = w.new_slot();
        if (mf.id < 0) return -1;
        mf.cell = cell;
        int32_t surface = 0;
        if (copy_cell_surface(w, cell, &surface, mf.shift) != 0) return -1;
        if (fill_free_edge_face(w, chain, &mf, surface) != 0) {
            // The face is not in the list yet, so the destructor of SeamWork would not free it.
            free_face(&mf.face);
            return -1;
        }
        w.made.push_back(mf);
    }
    return 0;
}

int create_seam_split_faces(SeamWork& w, int32_t* added, int32_t** added_ids) {
    // Has to run before the first assembly, which makes a new vertex for any corner slot still
    // empty.
    if (w.both()) find_grid_corner_vertices(w);
    auto open = [&](int32_t k) { return start_of(w, k) > 0 || end_of(w, k) > 0; };
    int32_t start = -1;
    for (int32_t k = 0; k < w.n && start < 0; ++k)
        if (open(k)) start = k;
    if (start < 0 && w.both() && create_full_cell_face(w) != 0) return -1;
    // Each round takes an unused entry with an open end as the start of another face. The bound on
    // the number of faces ends the loop if entries were never used up.
    while (start >= 0 && static_cast<int32_t>(w.made.size()) < 2 * w.n) {
        if (assemble_seam_split_face(w, start) != 0) return -1;
        start = -1;
        for (int32_t k = 0; k < w.n && start < 0; ++k)
            if (w.used[static_cast<std::size_t>(k)] == 0 && open(k)) start = k;
    }
    if (w.made.empty()) return -1;
    // Only the rows made up to here go into the table for remove_single_use_small_edges; those
    // added for free edge faces are left out.
    const std::size_t assembled_rows = w.rows.size();
    if (w.both() && create_free_edge_faces(w) != 0) return -1;
    // What is still unused are closed loops away from the grid. They come last because the face
    // around such a loop may be one that create_free_edge_faces has only just made.
    for (int32_t k = 0; k < w.n; ++k)
        if (w.used[static_cast<std::size_t>(k)] == 0 && assemble_internal_domain(w, k) != 0) return -1;
    if (!w.snapshot_ok) return -1;
    gco_data* slots = w.slots();
    for (Made& mf : w.made) {
        // Applied once the loops are complete, as the tests and copies above compare curves of
        // different faces in the old parameters.
        if (mf.shift[0] == 0 && mf.shift[1] == 0) continue;
        int32_t total = 0;
        for (int32_t l = 0; l < mf.face->ndom; ++l) total += mf.face->nedges[l];
        for (int32_t e = 0; e < total; ++e) {
            gco_pcurve* cv = mf.face->curvelist[e];
            if (!cv || !cv->points) continue;
            for (int32_t i = 0; i < cv->npoints; ++i) {
                cv->points[4 * i] -= mf.shift[0];
                cv->points[4 * i + 1] -= mf.shift[1];
            }
        }
    }
    const int layer = w.layer_of(w.face_id);
    const int32_t he = slots[w.face_id].he_id >= 1 ? slots[w.face_id].he_id : slots[w.surface].he_id;
    int32_t* ids = nullptr;
    const int32_t k_new = static_cast<int32_t>(w.made.size()) - 1;
    if (k_new > 0) {
        ids = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<std::size_t>(k_new)));
        if (!ids) return -1;
    }
    // The headers are made for the new faces before any face is handed over. An error return here
    // still finds the faces owned by SeamWork and the old face in place.
    for (int32_t k = 1; k <= k_new; ++k) {
        gco_data& s = slots[w.made[static_cast<std::size_t>(k)].id];
        s.header = create_entity_header(600, 25, layer, 'm', 'y', 'y', 'g');
        if (!s.header) {
            std::free(ids);
            return -1;
        }
        if (slots[w.face_id].attributes) s.attributes = copy_attributes(&slots[w.face_id].attributes);
        s.he_id = he;
        s.tg_id = 0;
    }
    // From here on nothing returns an error, so the old face can be given up. Each pointer is set
    // to null as its slot takes the face, which keeps the destructor away from it.
    for (int32_t k = 1; k <= k_new; ++k) {
        Made& mf = w.made[static_cast<std::size_t>(k)];
        slots[mf.id].entity = mf.face;
        mf.face = nullptr;
        ids[k - 1] = mf.id;
    }
    auto* old = static_cast<gco_face*>(slots[w.face_id].entity);
    free_face(&old);
    slots[w.face_id].entity = w.made[0].face;
    w.made[0].face = nullptr;
    w.old = nullptr;
    *added = k_new;
    *added_ids = ids;
    std::vector<int32_t> table;
    for (std::size_t r = 0; r < assembled_rows; ++r) {
        const Row& row = w.rows[r];
        table.insert(table.end(), {row.a, row.b, row.sense, row.edge, row.line});
    }
    // The tidying steps look the new entities up by id: the block's count
    // covers them while they run (the caller takes the count from *next_id).
    const int32_t saved_count = w.block->num_ents;
    if (*w.next_id > saved_count && *w.next_id <= w.block->max_ents) w.block->num_ents = *w.next_id;
    remove_single_use_small_edges(w.block, table.data(), static_cast<int32_t>(assembled_rows));
    // Vertices that the split left side by side at one place become one; a
    // failed merge only ends the merging.
    const double tol = split_face_merge_tolerance(run_options.units);
    // The split face comes first and the new ones follow only if that merge succeeded. The result
    // does not alter the status, since the split itself is complete.
    if (merge_split_face_vertices(w.block, w.face_id, tol) == 0)
        for (int32_t k = 0; k < k_new; ++k)
            if (merge_split_face_vertices(w.block, ids[k], tol) != 0) break;
    w.block->num_ents = saved_count;
    return 0;
}

}  // namespace

// Works on a flat table of five numbers to a row: start vertex, end vertex, sense, edge id and
// line. A sense of 0 marks an edge with two faces, which is kept; of the rest, only edges that
// start and end at one vertex and are shorter than the tolerance go.
void remove_single_use_small_edges(gco_block* block, const int32_t* rows, int32_t count) {
    if (!block || !rows) return;
    // Units of 2 give 0.005; units of zero or less fall back to 0.1.
    const double tol = run_options.units > 0.0 ? 0.01 / run_options.units : 0.1;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t sense = rows[5 * r + 2], id = rows[5 * r + 3];
        if (sense == 0 || id <= 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != 24) continue;
        const auto* edge = static_cast<const gco_edge*>(block->gco_data[id].entity);
        if (edge->vertid[0] != edge->vertid[1]) continue;
        double length = 0;
        // The negated comparison also keeps an edge whose length came out as NaN.
        if (gco_curve_length(block->gco_data, edge->curvid, &length) != 0 || !(length < tol)) continue;
        delete_short_edge(block->gco_data, block->num_ents, id, tol);
    }
}

// Returns 1 for the lower half of the period and 2 for the upper one, in u for d = 1 and in v for
// d = 2. A curve lying wholly on a border line may be moved by a period, so the caller must run
// this before it reads the curve's end points.
int32_t classify_curve_cell(gco_pcurve* curve, const double grid[6], int32_t d) {
    if (!curve || !curve->points || curve->npoints < 1 || (d != 1 && d != 2)) return 1;
    const int c = d - 1, o = 2 - d;
    const double lo = grid[c], mid = grid[c + 2], hi = grid[c + 4], P = hi - lo, t = 5e-6 * P;
    auto coord = [&](int32_t i) { return curve->points[4 * i + c] + curve->origin[c]; };
    auto other = [&](int32_t i) { return curve->points[4 * i + o] + curve->origin[o]; };
    const double s = coord(0);
    double line = 0;
    if (s >= lo + t && s < mid - t) return 1;
    // The start is on a line or outside the range, so it cannot decide by itself. The first point
    // that leaves the line does.
    if (s < lo + t) line = lo;
    else if (s < mid + t) line = mid;
    else if (s < hi - t) return 2;
    else line = hi;
    for (int32_t i = 1; i < curve->npoints; ++i) {
        const double x = coord(i);
        if (std::fabs(x - line) > t) return mid > 0.5 * (line + x) ? 1 : 2;
    }
    // The whole curve lies on the line: its cell is on its left.
    const double rise = other(curve->npoints - 1) - other(0);
    auto move = [&](double by) {
        for (int32_t i = 0; i < curve->npoints; ++i) curve->points[4 * i + c] += by;
    };
    // Going up a u line has lower u on the left; along a v line lower v is on the left when u
    // falls.
    const bool up = d == 1 ? rise > 0 : rise < 0;  // in v the sense is mirrored
    // Upwards on the minimum line the left side lies beyond the seam, in the upper half. The curve
    // moves one period to the maximum line, where that half borders it. Downwards on the maximum
    // line is the mirror case.
    if (line == lo) {
        if (!up) return 1;
        move(P);
        return 2;
    }
    if (line == mid) return up ? 1 : 2;
    if (!up) {
        move(-P);
        return 1;
    }
    return 2;
}

// Compares the chord over the last two spans of one curve with that over the first two of the
// next, or over a single span when there are just two points. From (1, 0) into (0, -1) the cross
// product is 1 * -1 - 0 * 0 = -1, a clockwise turn. Differences within one curve do not depend on
// its origin.
int32_t joint_turns_clockwise(const gco_pcurve* before, const gco_pcurve* after) {
    if (!before || !after || before->npoints < 2 || after->npoints < 2) return 0;
    const int32_t n = before->npoints, m = after->npoints;
    const int32_t b0 = n >= 3 ? n - 3 : n - 2, a1 = m >= 3 ? 2 : 1;
    const double ex = before->points[4 * (n - 1)] - before->points[4 * b0];
    const double ey = before->points[4 * (n - 1) + 1] - before->points[4 * b0 + 1];
    const double sx = after->points[4 * a1] - after->points[0];
    const double sy = after->points[4 * a1 + 1] - after->points[1];
    return ex * sy - ey * sx < 0 ? 1 : 0;
}

int32_t grid_end_link(const double grid[6], int32_t closed_u, int32_t closed_v, double u, double v, int32_t cell,
                      int32_t end, double* coordinate) {
    int32_t iu = -1, iv = -1;
    line_indices(grid, closed_u, closed_v, u, v, &iu, &iv);
    if (iu >= 0 && iv < 0) {
        *coordinate = v;
        return 2 * iu + 1;
    }
    if (iv >= 0 && iu < 0) {
        *coordinate = u;
        return 2 * iv + 2;
    }
    // Off all lines; a point that passes this test is on a corner, where the cell and the kind of
    // end choose the line.
    if (iu < 0) return -1;
    for (const CornerLink& c : kCornerLinks) {
        if (c.iu != iu || c.iv != iv || (c.cell != 0 && c.cell != cell)) continue;
        *coordinate = grid[end == 1 ? c.start_value : c.end_value];
        return end == 1 ? c.start_code : c.end_code;
    }
    return -1;
}

int sort_split_seam_face_edges(gco_block* block, int32_t face_id, int32_t* next_id, int32_t closed_u,
                               int32_t closed_v, const double range[4], int32_t* added, int32_t** added_ids) {
    if (!block || !next_id || !range || !added || !added_ids) return -1;
    *added = 0;
    *added_ids = nullptr;
    gco_data* slots = block->gco_data;
    if (face_id < 0 || face_id >= block->num_ents || slot_entity_type(slots, face_id) != 25) return -1;
    SeamWork w;
    w.block = block;
    w.face_id = face_id;
    w.old = static_cast<gco_face*>(slots[face_id].entity);
    w.surface = w.old->surfid;
    w.next_id = next_id;
    w.first_new = *next_id;
    w.closed_u = closed_u;
    w.closed_v = closed_v;
    make_seam_grid(range, w.grid);
    w.P[0] = range[2] - range[0];
    w.P[1] = range[3] - range[1];
    for (int32_t l = 0; l < w.old->ndom; ++l) w.n += w.old->nedges[l];
    const std::size_t n = static_cast<std::size_t>(w.n);
    w.cell.assign(n, 1);
    w.start_link.assign(n, 0);
    w.end_link.assign(n, 0);
    w.used.assign(n, 0);
    w.start_coord.assign(n, 0);
    w.end_coord.assign(n, 0);
    // The cells come first, since classifying can move curves by a period and the joints below
    // must see them where they end up. Halves 2 in u and 2 in v make cell 4.
    for (int32_t e = 0; e < w.n; ++e) {
        int32_t cu = 1, cv = 1;
        if (closed_u == 1) cu = classify_curve_cell(w.old->curvelist[e], w.grid, 1);
        if (closed_v == 1) cv = classify_curve_cell(w.old->curvelist[e], w.grid, 2);
        w.cell[static_cast<std::size_t>(e)] = cu + 2 * (cv - 1);
    }
    // A bad joint is noted and the walk goes on, so one run reports the other bad joints as well
    // before it fails.
    bool failed = false, open_pair = false;
    int32_t base = 0;
    for (int32_t l = 0; l < w.old->ndom; ++l) {
        const int32_t m = w.old->nedges[l];
        double prev[6];
        if (m < 1) continue;
        if (!curve_ends(w.old->curvelist[base + m - 1], prev)) {
            log_error("Error in sort of split seam face edges\n");
            failed = true;
            base += m;
            continue;
        }
        double pe[2] = {prev[3], prev[4]};
        for (int32_t k = 0; k < m; ++k) {
            // Entry j is the one before i in the loop; for k = 0 it is the last one, which brings
            // in the closing joint.
            const int32_t i = base + k, j = base + (k + m - 1) % m;
            double p[6];
            if (!curve_ends(w.old->curvelist[i], p)) {
                log_error("Error in sort of split seam face edges\n");
                failed = true;
                continue;
            }
            const double du = p[0] - pe[0], dv = p[1] - pe[1], d2 = du * du + dv * dv;
            int32_t iu = -1, iv = -1;
            line_indices(w.grid, closed_u, closed_v, p[0], p[1], &iu, &iv);
            const bool on_line = iu >= 0 || iv >= 0;
            const bool same = w.cell[static_cast<std::size_t>(i)] == w.cell[static_cast<std::size_t>(j)];
            auto link = [&] {
                start_of(w, i) = -j;
                end_of(w, j) = -i;
            };
            // Ends closer than 1e-4 in one cell are joined directly, unless the loop turns
            // clockwise on a grid line. The face then fills more than half a turn at that point,
            // which a cell on one side of the line cannot hold, so the boundary has to go on along
            // the line.
            if (d2 < 1e-8 && same &&
                (!on_line || !joint_turns_clockwise(w.old->curvelist[j], w.old->curvelist[i]))) {
                link();
            } else if (!on_line) {
                // Away from the lines no grid edge can fill a gap, so a wider one of up to 0.01 is
                // still accepted as a joint. A larger gap or a change of cell is an error there.
                if (d2 < 1e-4 && same) {
                    link();
                } else {
                    log_error("Error in sort of split seam face edges\n");
                    failed = true;
                }
            } else {
                double sc = 0, ec = 0;
                const int32_t sl = grid_end_link(w.grid, closed_u, closed_v, p[0], p[1],
                                                 w.cell[static_cast<std::size_t>(i)], 1, &sc);
                const int32_t el = grid_end_link(w.grid, closed_u, closed_v, pe[0], pe[1],
                                                 w.cell[static_cast<std::size_t>(j)], 2, &ec);
                if (sl < 0 || el < 0) {
                    log_error("Error in sort of split seam face edges\n");
                    failed = true;
                } else {
                    open_pair = true;
                    start_of(w, i) = sl;
                    end_of(w, j) = el;
                    // Nearly equal coordinates are made the same, so that find_next_edge_on_grid
                    // sees the two ends as meeting and not as a tiny gap.
                    if (std::fabs(sc - ec) < 1e-4) sc = ec = 0.5 * (sc + ec);
                    w.start_coord[static_cast<std::size_t>(i)] = sc;
                    w.end_coord[static_cast<std::size_t>(j)] = ec;
                }
            }
            pe[0] = p[3];
            pe[1] = p[4];
        }
        base += m;
    }
    if (failed) return -1;
    // No loop touches a grid line, so there is nothing to cut. An empty first domain goes on all
    // the same, because it stands for a face without an outer loop.
    if (!open_pair && w.old->ndom > 0 && w.old->nedges[0] > 0) return 0;
    // Faces still held by SeamWork after a failure are freed by its destructor, separately from
    // the slots emptied below.
    const int status = create_seam_split_faces(w, added, added_ids);
    if (status != 0) {
        // Nothing half-made stays: the edited entities go back and the new
        // slots are emptied.
        w.snapshot.restore(block->gco_data);
        clear_new_slots(block->gco_data, w.first_new, *next_id);
        *next_id = w.first_new;
        return -1;
    }
    return 0;
}
