// Driver of the program's own sewing (see solid_sewing.h): small and sliver
// faces removed, free-edge end vertices matched on a grid and merged, the
// edge and vertex steps run, and the faces collected into new bodies.
//
// Divisions: free slots and dumps; vertex merging; the driver.
#include "postread/solid_sewing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "geometry/entity_deletion.h"
#include "geometry/topology_lists.h"
#include "geometry/vertex_repair.h"
#include "math/vector_math.h"
#include "postread/sewing_support.h"
#include "primitives/short_edges_thin_faces.h"
#include "repair/face_checks.h"
#include "repair/small_features/small_edges.h"

// Takes solids apart into ids and builds new bodies from the faces that survive. sew_solids
// gathers faces, free edges and their end vertices into lists and hands these from step to step,
// looking objects up by id again because a step may release slots whose ids remain listed.
// Vertices must be merged before edges are compared, since edges are paired by equal end vertex
// ids. The slot hint passes through the steps that create entities. The input solids are deleted
// only after the edge and vertex steps have succeeded, and the faces are then gathered by walking
// across edges with two faces.
bool sew_debug = false;

// ---- Free slots and dumps ---------------------------------------------------------------

int32_t next_free_slot(gco_block* block, int32_t* hint, int32_t* end, int32_t extra) {
    int32_t s = std::max(*hint, 0);
    // Both bounds are tested because *end is the caller's value and may lie beyond num_ents, where
    // no slot is examined.
    for (; s < *end && s < block->num_ents; ++s) {
        const gco_data& slot = block->gco_data[s];
        if (!slot.header && (slot.he_id == GCO_SLOT_FREED || slot.he_id == 0)) break;
    }
    // Nothing free was found, so slot *end itself is taken. With hint, end, num_ents and max_ents
    // all 12, a successful growth by at least one slot returns 12 and leaves hint, end and
    // num_ents at 13.
    if (s >= *end || s >= block->num_ents) {
        s = *end;
        if (s >= block->max_ents && grow_gco_block(block, std::max(extra, 1)) != 0) return -1;
        ++*end;
    }
    // Tested again because the slot must lie inside the capacity even after the growth above.
    if (s >= block->max_ents) return -1;
    if (s >= block->num_ents) block->num_ents = s + 1;
    *hint = s + 1;
    return s;
}

void print_face_topology(const gco_face* face) {
    if (!face) return;
    log_info("----------- GCO FACE OBJECT STRUCTURE -----------\n");
    log_info("face->solid  %d\n", face->solid);
    log_info("face->surfid %d\n", face->surfid);
    log_info("face->dirn   %d\n", face->dirn);
    log_info("face->ndom   %d\n", face->ndom);
    const FaceLoops loops = face_loops(face);
    if (loops.ok)
        for (int32_t d = 0; d < face->ndom; ++d) {
            log_info("domain %d\n", d);
            log_info("   face->nedges[%d] %d\n", d, face->nedges[d]);
            // The loops lie one after another in edgeptr and direction, and loops.first holds
            // their start offsets plus the total at the end. Two loops of 4 and 3 edges give 0, 4,
            // 7, so the second covers entries 4 to 6.
            for (int32_t k = loops.first[d]; k < loops.first[d + 1]; ++k) {
                log_info("   edge   %d\n", k - loops.first[d]);
                log_info("     edgeptr %d, direction %d\n", face->edgeptr[k], face->direction[k]);
                if (face->edgeptr[k] == 0) log_info("   null geometry edge\n");
            }
        }
    log_info("---------------------- END ---------------------------\n");
}

namespace {

void dump_slot(const gco_block* block, int32_t id) {
    if (id >= 0 && id < block->num_ents) print_gco_data(&block->gco_data[id]);
}

void dump_edge_list(const gco_block* block, const std::vector<int32_t>& edges, bool live_only) {
    for (const int32_t e : edges) {
        const gco_edge* edge = sew_edge(block, e);
        // The final dump passes live_only because the free-edge list still names edges that
        // merging has released by then.
        if (live_only && !edge) continue;
        log_info("Edge %d\n", e);
        dump_slot(block, e);
        if (edge) dump_slot(block, edge->curvid);
    }
}

void dump_vertex_list(const gco_block* block, const std::vector<int32_t>& vertices) {
    for (const int32_t v : vertices) {
        log_info("Vertex %d\n", v);
        dump_slot(block, v);
    }
}

void dump_faces(const gco_block* block, const std::vector<int32_t>& faces) {
    for (const int32_t f : faces) {
        log_info("FACE %d\n", f);
        print_face_topology(sew_face(block, f));
    }
}

// The number of faces of the solid over all shells, and of its first shell.
int32_t face_total(const gco_brep* solid) { return static_cast<int32_t>(solid_face_ids(solid).size()); }
// A missing solid, one without shells and one without face counts are treated as empty too. Only
// shell 0 decides, even if further shells hold faces.
bool first_shell_empty(const gco_brep* solid) {
    return !solid || solid->nshells < 1 || !solid->nfaces || solid->nfaces[0] <= 0;
}

// Deletes body i of the list and takes it out of the list.
void drop_body(gco_block* block, std::vector<int32_t>& bodies, size_t i) {
    // Erasing closes the gap, so the next body moves to position i. Callers must therefore not
    // advance i after a drop.
    if (sew_solid(block, bodies[i])) delete_gco_entity(block->gco_data, bodies[i]);
    bodies.erase(bodies.begin() + static_cast<long>(i));
}

bool finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The vertex grid of the matching: 100 cells per axis over the vertices' box,
// held as blocks of 100 cell heads (one block per x, y column of cells). A
// column's block is set up when the first node goes into it, from storage
// reserved at the start for as many blocks as there are vertices (or
// columns), so that a call pays for the columns its vertices reach, never
// for the million cells, and allocates nothing once the grid is on.
struct VertexGrid {
    static constexpr int kCells = 100;
    static constexpr size_t kColumns = static_cast<size_t>(kCells) * kCells;
    bool on = false;
    double origin[3] = {0, 0, 0};
    double cell[3] = {0, 0, 0};
    // Holds an offset into heads, not a block number: the first column used gets 0, the second
    // 100, and cell k of that second column is heads[100 + k].
    std::vector<int32_t> block_of;   // per column, its block's first head, -1 none yet
    std::vector<int32_t> heads;      // the blocks: per cell, the newest node, -1 none
    // Nodes of one cell form a chain through next, an index into nodes that ends at -1. rep
    // numbers the representatives and is not a position in the vertex list.
    struct Node { int32_t vertex, rep, next; };
    std::vector<Node> nodes;

    // Reserves the storage of a grid of at most vertices nodes.
    void reserve(size_t vertices) {
        block_of.assign(kColumns, -1);
        heads.reserve(std::min(vertices, kColumns) * kCells);
        nodes.reserve(vertices);
    }
    // The newest node of a cell, -1 none.
    int32_t head(int i, int j, int k) const {
        const int32_t block = block_of[static_cast<size_t>(i) * kCells + j];
        return block < 0 ? -1 : heads[static_cast<size_t>(block) + k];
    }
    // The head of a cell, its column's block set up first when it has none.
    int32_t& head_to_fill(int i, int j, int k) {
        // The column index is i * 100 + j, so i = 3 and j = 7 give column 307. The returned
        // reference points into heads and holds only until another block is added.
        int32_t& block = block_of[static_cast<size_t>(i) * kCells + j];
        if (block < 0) {
            block = static_cast<int32_t>(heads.size());
            heads.insert(heads.end(), kCells, -1);
        }
        return heads[static_cast<size_t>(block) + k];
    }
    int index(int axis, double p) const {
        const double t = std::trunc((p - origin[axis]) / cell[axis]);
        // Clamped while still a double, because converting a value outside the range of int would
        // be undefined. With origin 0 and cell 0.5, p = 1.7 gives cell 3, and points outside the
        // box fall into the border cells.
        return static_cast<int>(std::min(std::max(t, 0.0), static_cast<double>(kCells - 1)));
    }
};

}  // namespace

// ---- Vertex merging ----------------------------------------------------------------------

int merge_sew_vertices(gco_block* block, std::vector<int32_t>& vertices, const std::vector<int32_t>& merged_into,
                       const std::vector<int32_t>& merge_counts) {
    // merged_into and merge_counts are indexed by position in vertices, so the list keeps its
    // length and order until the compaction at the end.
    std::unordered_map<int32_t, std::vector<int32_t>> merged;   // representative position -> merged positions
    for (size_t q = 0; q < vertices.size(); ++q)
        if (merged_into[q] >= 0) merged[merged_into[q]].push_back(static_cast<int32_t>(q));
    for (size_t k = 0; k < vertices.size(); ++k) {
        if (merged_into[k] != -1 || merge_counts[k] <= 0) continue;
        const int32_t w = vertices[k];
        if (!sew_vertex(block, w)) continue;
        for (const int32_t r : merged[static_cast<int32_t>(k)]) {
            const int32_t u = vertices[r];
            gco_vertex* uv = sew_vertex(block, u);
            if (!uv || u == w) continue;
            // The walk runs over a copy of u's edge list, so changes to vertices and edges inside
            // the loop cannot disturb it.
            const std::vector<int32_t> list(uv->edgelist, uv->edgelist + std::max(uv->ncurves, 0));
            for (const int32_t x : list) {
                gco_edge* edge = sew_edge(block, x);
                if (!edge || (edge->vertid[0] != u && edge->vertid[1] != u)) return SEW_BAD_VERTEX_EDGE;
                // Looked up afresh for each edge, because vertex_add_edge changes w's edge list
                // and may move it.
                const gco_vertex* wv = sew_vertex(block, w);
                const bool listed = std::find(wv->edgelist, wv->edgelist + wv->ncurves, x) != wv->edgelist + wv->ncurves;
                const bool closed = edge->vertid[0] == edge->vertid[1];
                // An edge already in w's list is not entered again; just one end that names u is
                // moved to w.
                if (listed) {
                    if (edge->vertid[0] == u) edge->vertid[0] = w;
                    else edge->vertid[1] = w;
                } else {
                    if (vertex_add_edge(block->gco_data, w, x) != 0) return SEW_NO_MEMORY;
                    if (closed && vertex_add_edge(block->gco_data, w, x) != 0) return SEW_NO_MEMORY;
                    if (edge->vertid[0] == u) edge->vertid[0] = w;
                    if (edge->vertid[1] == u) edge->vertid[1] = w;
                }
            }
            // Releasing u clears its slot header, and that is what the compaction below tests. It
            // must come after the edges have been handed over, as no edge should name a released
            // vertex.
            free_gco_entity_slot(block->gco_data, u);
        }
        // Runs once per representative, after its merges, with a fixed 0.001 and not the sewing
        // tolerance.
        repair_vertex_on_surface(block->gco_data, w, 0.001);
    }
    std::vector<int32_t> kept;
    for (const int32_t v : vertices)
        if (v >= 0 && v < block->num_ents && block->gco_data[v].header) kept.push_back(v);
    vertices.swap(kept);
    return SEW_OK;
}

// ---- Driver ---------------------------------------------------------------------------------

int sew_solids(gco_block* block, std::vector<int32_t>& bodies, int32_t* count, double tol) {
    if (!block || !count || *count < 0 || static_cast<size_t>(*count) > bodies.size()) return SEW_BAD_BODY;
    // Entries beyond *count are cut off first, so they are neither checked nor sewn.
    bodies.resize(static_cast<size_t>(*count));
    for (const int32_t b : bodies)
        if (!sew_solid(block, b)) return SEW_BAD_BODY;
    sew_debug = std::getenv("KW_DEBUG_SEW_SOLID") != nullptr;

    // Counted before any removal, so a call that starts with two faces passes even if the steps
    // below leave fewer.
    int64_t faces_given = 0;
    for (const int32_t b : bodies) faces_given += face_total(sew_solid(block, b));
    if (faces_given < 2) return SEW_TOO_FEW_FACES;

    // Small faces.
    for (size_t i = 0; i < bodies.size();) {
        if (delete_solid_short_edges(block->gco_data, block->num_ents, bodies[i], tol) != 0) return -1;
        // The solid is fetched after the removal, since its faces may have changed or the solid
        // itself may be gone. The index advances only when the body stays in the list.
        const gco_brep* solid = sew_solid(block, bodies[i]);
        if (!solid || first_shell_empty(solid)) {
            if (sew_debug) {
                log_info("Body id %d has had small face(s) removed\n", bodies[i]);
                log_info("Body has no faces left - removed from list\n");
            }
            drop_body(block, bodies, i);
            continue;
        }
        ++i;
    }
    // Sliver faces.
    for (size_t i = 0; i < bodies.size();) {
        const int32_t body = bodies[i];
        std::vector<int32_t> faces = solid_face_ids(sew_solid(block, body));
        int32_t K = static_cast<int32_t>(faces.size());
        bool dropped = false;
        for (int32_t p = 0; p < K && p < static_cast<int32_t>(faces.size()); ++p) {
            const int32_t f = faces[p];
            double width = 0.0;
            // The order of the tests matters: width counts only when the measurement returned 0,
            // and the face is changed only when it is narrow enough. With tol 0.01 the limit is
            // 0.0105.
            if (face_sliver_width(block, f, -1, tol, &width) == 0 && width < 1.05 * tol &&
                fix_sliver_face(block, body, f, tol) == 0) {
                // The ids are read again because the repair changes the solid's face list. The
                // loop also tests faces.size(), since K drops by one per repair however many faces
                // went.
                faces = solid_face_ids(sew_solid(block, body));
                if (static_cast<int32_t>(faces.size()) < K) {
                    log_info("Sliver face id %d width %f deleted from body %d for sew process\n", f, width, body);
                    --K;
                }
            }
            const gco_brep* solid = sew_solid(block, body);
            if (!solid || first_shell_empty(solid)) {
                if (sew_debug) {
                    log_info("Body id %d has had sliver face(s) removed\n", body);
                    log_info("Body has no faces left - removed from list\n");
                }
                drop_body(block, bodies, i);
                dropped = true;
                break;
            }
        }
        if (!dropped) ++i;
    }
    // Taken after the removals, this is the upper limit for new bodies: five given and two emptied
    // leave room for three.
    const int32_t room = static_cast<int32_t>(bodies.size());
    if (bodies.empty()) {
        log_info("Removal of small features has left no bodies for sewing\n");
        *count = 0;
        return SEW_OK;
    }

    // Collection of the faces, the free edges and their end vertices.
    std::vector<int32_t> face_list, free_edges, vertices;
    // Keeps each vertex in the list once, although neighbouring free edges share it. Matching
    // needs this, as a vertex listed twice would match itself at distance 0.
    std::unordered_set<int32_t> vertex_seen;
    for (const int32_t b : bodies)
        for (const int32_t f : solid_face_ids(sew_solid(block, b))) {
            face_list.push_back(f);
            const gco_face* face = sew_face(block, f);
            const FaceLoops loops = face_loops(face);
            if (!loops.ok) continue;
            for (int32_t k = 0; k < loops.first.back(); ++k) {
                const int32_t e = face->edgeptr[k];
                // Loop entries of 0 stand for edges without geometry, so only positive ids are
                // looked up.
                const gco_edge* edge = e > 0 ? sew_edge(block, e) : nullptr;
                if (!edge || edge->nface != 1) continue;
                free_edges.push_back(e);
                for (const int32_t v : edge->vertid)
                    if (sew_vertex(block, v) && vertex_seen.insert(v).second) vertices.push_back(v);
            }
        }
    if (sew_debug) {
        log_info("initial face data\n");
        dump_faces(block, face_list);
        log_info("initial vertex list\n");
        dump_vertex_list(block, vertices);
        log_info("initial edge list\n");
        dump_edge_list(block, free_edges, false);
    }

    // Vertex grid over the box of the vertices (positions that are not
    // finite numbers take no part in the matching).
    const size_t nv = vertices.size();
    // These are pointers into the vertex objects, not copies. They must not be used after
    // merge_sew_vertices, which releases some of those vertices.
    std::vector<const double*> position(nv);
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (size_t q = 0; q < nv; ++q) {
        position[q] = sew_vertex(block, vertices[q])->org;
        if (!finite3(position[q])) continue;
        for (int a = 0; a < 3; ++a) {
            if (!any || position[q][a] < lo[a]) lo[a] = position[q][a];
            if (!any || position[q][a] > hi[a]) hi[a] = position[q][a];
        }
        any = true;
    }
    VertexGrid grid;
    grid.on = any;
    for (int a = 0; a < 3 && grid.on; ++a) {
        // The margin keeps the highest vertex inside the last cell. For an extent of 0 to 100 the
        // origin is -0.01 and the cell 1.0002, so a vertex at 100 falls at 99.99 and gets index
        // 99.
        const double margin = (hi[a] - lo[a]) / 10000.0;
        grid.origin[a] = lo[a] - margin;
        grid.cell[a] = (hi[a] + margin - grid.origin[a]) / VertexGrid::kCells;
        // An axis with almost no extent, as when the vertices lie in one coordinate plane, would
        // lead to division by a cell size near zero. The grid is then switched off for all axes
        // and matching uses the linear search. The negated comparison catches NaN as well.
        if (!(std::fabs(grid.cell[a]) >= 1e-5)) grid.on = false;
    }
    if (grid.on) {
        try {
            grid.reserve(nv);
        } catch (const std::bad_alloc&) {
            // Running out of memory here is no failure of the sewing: the linear search does the
            // matching without the grid.
            grid.on = false;
        }
    }

    // Matching.
    std::vector<int32_t> merged_into(nv, -1), merge_counts(nv, 0), rep_position;
    std::vector<double> rep_coords;
    for (size_t q = 0; q < nv; ++q) {
        const double* P = position[q];
        int32_t match = -1;
        const bool finite = finite3(P);
        auto close = [&](const double* R) {
            // The test per axis is a cheap first filter; the distance decides. With tol 1, an
            // offset of (0.8, 0.8, 0) passes the axes but is 1.13 away and does not match. The
            // negated form rejects NaN.
            for (int a = 0; a < 3; ++a)
                if (!(std::fabs(P[a] - R[a]) <= tol)) return false;
            double d = 0.0;
            vector_distance(P, R, &d);
            return d <= tol;
        };
        if (finite && grid.on) {
            int range[3][2];
            for (int a = 0; a < 3; ++a) {
                const int i = grid.index(a, P[a]);
                const double r = (P[a] - grid.origin[a]) - i * grid.cell[a];
                // A representative within tolerance may lie across a cell border, so a vertex near
                // one also searches the neighbour there. With tol 0.01 and cell 1, an offset of
                // 0.015 searches cells i - 1 and i, while 0.5 searches i alone. At most eight
                // cells are visited.
                if (std::fabs(r) < 2.0 * tol && i > 0) range[a][0] = i - 1, range[a][1] = i;
                else if (std::fabs(r - grid.cell[a]) < 2.0 * tol && i < VertexGrid::kCells - 1)
                    range[a][0] = i, range[a][1] = i + 1;
                else range[a][0] = range[a][1] = i;
            }
            for (int i = range[0][0]; i <= range[0][1] && match < 0; ++i)
                for (int j = range[1][0]; j <= range[1][1] && match < 0; ++j)
                    for (int k = range[2][0]; k <= range[2][1] && match < 0; ++k)
                        for (int32_t n = grid.head(i, j, k); n >= 0 && match < 0; n = grid.nodes[n].next) {
                            const int32_t rep = grid.nodes[n].rep;
                            // The first representative found within tolerance is taken, not the
                            // nearest one.
                            if (close(&rep_coords[3 * rep])) match = rep;
                        }
        } else if (finite) {
            for (size_t rep = 0; rep < rep_position.size() && match < 0; ++rep)
                if (close(&rep_coords[3 * rep])) match = static_cast<int32_t>(rep);
        }
        if (match >= 0) {
            const int32_t at = rep_position[match];
            // Points straight at a representative and never at a merged vertex, so merges do not
            // chain. With tol 1 and vertices at 0, 0.8 and 1.6 along a line, the second joins the
            // first, but the third is compared with 0 only and becomes a representative itself.
            merged_into[q] = at;
            ++merge_counts[at];
            if (sew_debug) log_info("Vertex %d matched to vertex %d\n", vertices[q], vertices[at]);
            continue;
        }
        // A vertex with a position that is not finite also arrives here. It becomes a
        // representative that nothing matches, so its merge count stays 0 and the merge step
        // passes it by.
        const int32_t n = static_cast<int32_t>(rep_position.size());
        rep_position.push_back(static_cast<int32_t>(q));
        rep_coords.insert(rep_coords.end(), P, P + 3);
        if (finite && grid.on) {
            int32_t& head = grid.head_to_fill(grid.index(0, P[0]), grid.index(1, P[1]), grid.index(2, P[2]));
            // The new node takes the old head as its next before it becomes the head itself. The
            // reference stays valid because nodes and heads are separate vectors.
            grid.nodes.push_back({vertices[q], n, head});
            head = static_cast<int32_t>(grid.nodes.size() - 1);
        }
    }
    // The grid's storage is given back before the steps that follow need memory.
    grid = VertexGrid{};
    rep_coords.clear();
    if (const int r = merge_sew_vertices(block, vertices, merged_into, merge_counts)) return r;

    // Found after the vertex merge so that the slots just released can be reused. Without a freed
    // slot the search starts at the end of the block.
    int32_t hint = block->num_ents;
    for (int32_t s = 0; s < block->num_ents; ++s)
        if (!block->gco_data[s].header && block->gco_data[s].he_id == GCO_SLOT_FREED) {
            hint = s;
            break;
        }

    if (const int r = split_edges_at_vertices(block, free_edges, vertices, &hint, tol)) return r;
    if (sew_debug) {
        log_info("sorted vertex list\n");
        dump_vertex_list(block, vertices);
        log_info("edge list\n");
        dump_edge_list(block, free_edges, false);
    }

    // Edge groups: free edges between the same two vertices, in list order.
    std::unordered_map<uint64_t, std::vector<size_t>> by_ends;
    auto key_of = [](const gco_edge* e) {
        // Ordering the two ids makes the key independent of direction: an edge from 7 to 3 and one
        // from 3 to 7 share a key.
        const uint32_t a = static_cast<uint32_t>(std::min(e->vertid[0], e->vertid[1]));
        const uint32_t b = static_cast<uint32_t>(std::max(e->vertid[0], e->vertid[1]));
        return (static_cast<uint64_t>(a) << 32) | b;
    };
    for (size_t i = 0; i < free_edges.size(); ++i)
        if (const gco_edge* e = sew_edge(block, free_edges[i])) by_ends[key_of(e)].push_back(i);
    for (size_t i = 0; i < free_edges.size(); ++i) {
        const int32_t id = free_edges[i];
        const gco_edge* e = sew_edge(block, id);
        // The index lists were built before any merge, so an edge may since have been released or
        // gained a second face. Both the leading edge and its partners are therefore tested again.
        if (!e || e->nface != 1) continue;
        std::vector<int32_t> group{id}, dirs{1};
        for (const size_t j : by_ends[key_of(e)]) {
            // Partners are sought only further down the list, as the pairs with earlier edges were
            // handled when those led their group.
            if (j <= i) continue;
            const gco_edge* o = sew_edge(block, free_edges[j]);
            // Comparing ids as well as positions matters because collection adds an edge once per
            // use in a loop, so one id can occur twice and must not be merged with itself.
            if (!o || o->nface != 1 || free_edges[j] == id) continue;
            if (o->vertid[0] == e->vertid[0] && o->vertid[1] == e->vertid[1]) dirs.push_back(1);
            else if (o->vertid[0] == e->vertid[1] && o->vertid[1] == e->vertid[0]) dirs.push_back(-1);
            else continue;
            group.push_back(free_edges[j]);
        }
        if (group.size() < 2) continue;
        int r = SEW_OK;
        if (e->vertid[0] == e->vertid[1]) {
            r = merge_closed_edge_group(block, group, tol);
        } else if (group.size() == 2) {
            double deviation = 0.0;
            r = check_edge_pair_merge(block, group[0], group[1], tol, &deviation);
            // The check answers 1 for a match, which must be replaced by the result of the merge.
            // An answer of 0 stays as SEW_OK, so edges that do not coincide remain separate
            // without ending the run.
            if (r == 1) r = merge_edge_pair(block, group[0], group[1], dirs[0], dirs[1], deviation, tol);
        } else {
            r = merge_edge_group(block, group, dirs, tol);
        }
        // Edges that do not merge are a normal outcome and stay free; other codes end the sewing.
        if (r != SEW_OK && r != SEW_NO_MERGE) return r;
    }

    if (const int r = disconnect_vertices(block, vertices, &hint)) return r;
    if (run_options.merge_sewn_edges)
        if (const int r = join_edges_at_vertices(block, vertices, tol)) return r;

    // From here on the faces are reached through face_list, because the solids that listed them
    // are gone.
    for (const int32_t b : bodies)
        if (sew_solid(block, b)) delete_gco_entity(block->gco_data, b);

    // Bodies: faces connected through edges of two faces.
    std::unordered_map<int32_t, int32_t> body_of;   // face -> new body number
    std::vector<int32_t> made;
    for (const int32_t start : face_list) {
        if (!sew_face(block, start) || body_of.count(start)) continue;
        const int32_t number = static_cast<int32_t>(made.size());
        std::vector<int32_t> members{start};
        body_of[start] = number;
        bool sheet = false;
        if (sew_debug) {
            log_info("face %d\n", start);
            dump_slot(block, start);
            dump_slot(block, sew_face(block, start)->surfid);
        }
        // members grows while it is walked, which makes it the queue of the search. The index and
        // the copy of the id are needed because push_back may move the storage.
        for (size_t m = 0; m < members.size(); ++m) {
            const int32_t F = members[m];
            gco_face* f = sew_face(block, F);
            const FaceLoops loops = face_loops(f);
            if (!loops.ok) continue;
            for (int32_t k = 0; k < loops.first.back(); ++k) {
                const int32_t e = f->edgeptr[k];
                if (e <= 0) continue;
                const gco_edge* edge = sew_edge(block, e);
                // One edge without a second face is enough to make the whole body a sheet. Entries
                // of 0 or below were passed over before and do not count.
                if (!edge || edge->nface <= 1) {
                    sheet = true;
                    continue;
                }
                // The face across the edge is whichever entry is not F. When both entries name F,
                // as on a seam, G is F itself and is found in body_of below.
                const int32_t G = edge->faceid[0] == F ? edge->faceid[1] : edge->faceid[0];
                gco_face* g = sew_face(block, G);
                int32_t loop = -1, position = -1, entry = -1;
                if (!g || loop_find_edge(g, e, &loop, &position, &entry) != 0) return SEW_NO_MERGE;
                if (sew_debug) {
                    log_info("face %d\n", G);
                    dump_slot(block, G);
                    dump_slot(block, g->surfid);
                }
                // Neighbours agree when they run through the shared edge in opposite senses, each
                // sense being the edge direction times the face's dirn. Directions 1 and -1 with
                // both dirn 1 give -1, which agrees; directions 1 and 1 give 1, and turning g
                // makes it -1.
                const int32_t product = g->direction[entry] * f->direction[k] * f->dirn * g->dirn;
                const auto in = body_of.find(G);
                // A face already placed keeps its sense even if this edge disagrees, since turning
                // it could break the agreement with the face it was reached from. A mismatch is
                // logged in debug runs and does not stop the sewing.
                if (in != body_of.end()) {
                    if (product != -1 && sew_debug) {
                        log_error("Error in topology match ");
                        log_error("- adjacent face directions don't match\n");
                    }
                    continue;
                }
                if (sew_debug) log_info("edge %d - %d\n", k, e);
                members.push_back(G);
                // Entered at once and not when its turn comes, so that a second shared edge cannot
                // add the face again.
                body_of[G] = number;
                if (product != -1) {
                    g->dirn = -g->dirn;
                    if (sew_debug) log_info("face %d reversal\n", G);
                }
            }
        }
        // Faces of one input body may fall into unconnected parts. With room for one body, the
        // second part ends the sewing here, after the input solids have been deleted.
        if (static_cast<int32_t>(made.size()) >= room) return SEW_TOO_MANY_BODIES;
        int32_t end = block->num_ents;
        // A full block grows by about a fifth: a capacity of 1000 asks for 201 more slots. The
        // local end can be dropped afterwards because next_free_slot raises num_ents itself.
        const int32_t id = next_free_slot(block, &hint, &end, block->max_ents / 5 + 1);
        if (id < 0) return SEW_NO_MEMORY;
        const int32_t nfaces[1] = {static_cast<int32_t>(members.size())};
        gco_brep* solid = create_bsolid(2400, sheet ? 1 : 0, 1, nfaces, members.data());
        const int type = sheet ? GCO_OPEN_SOLID : GCO_BREP;
        entity_header* header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
        if (!solid || !header) {
            // Either creation can fail alone, so whichever object exists is freed before leaving;
            // neither belongs to a slot yet.
            free_bsolid(&solid);
            if (header) free_entity_header(&header);
            return SEW_NO_MEMORY;
        }
        // The reference is taken after next_free_slot, the call that may grow the block.
        gco_data& slot = block->gco_data[id];
        slot.entity = solid;
        slot.header = header;
        slot.he_id = 1;
        slot.tg_id = 0;
        made.push_back(id);
        // Faces and their end vertices still name the deleted solids and are pointed at the new
        // one here.
        for (const int32_t F : members) {
            gco_face* f = sew_face(block, F);
            f->solid = id;
            const FaceLoops loops = face_loops(f);
            if (!loops.ok) continue;
            for (int32_t k = 0; k < loops.first.back(); ++k)
                if (const gco_edge* edge = f->edgeptr[k] > 0 ? sew_edge(block, f->edgeptr[k]) : nullptr)
                    for (const int32_t v : edge->vertid)
                        if (gco_vertex* vx = sew_vertex(block, v)) vx->solid = id;
        }
        if (sew_debug)
            log_info(sheet ? "sewn sheet body %d - %d faces\n" : "sewn solid body %d - %d faces\n", id, nfaces[0]);
    }

    if (sew_debug) {
        log_info("final face data\n");
        dump_faces(block, face_list);
        log_info("final vertex list\n");
        dump_vertex_list(block, vertices);
        log_info("final edge list\n");
        dump_edge_list(block, free_edges, true);
        log_info("\nfinal body list - %d bodies\n", static_cast<int>(made.size()));
        for (size_t i = 0; i < made.size(); ++i) {
            log_continue("%d ", made[i]);
            if ((i + 1) % 15 == 0) log_continue("\n");
        }
        if (made.size() % 15 != 0) log_continue("\n");
    }
    // The caller's list is replaced only on success. After a failure *count keeps its given value,
    // while bodies may already be shorter from the removals.
    bodies = made;
    *count = static_cast<int32_t>(made.size());
    return SEW_OK;
}
