/*
 * Manages the heap arrays of facet sets and converts a solid's facetting records to and from
 * attributes on its entities. Joining two sets moves the polygon lists from the block's set to the
 * face's set and shifts their point indices. The put functions write a header and edge list on the
 * solid, loop data on its faces and curve data on its edges; init_ogl_fsurfs reads the same keys
 * back and checks counts and indices against the model. Writer and reader must therefore agree on
 * the order and number of values. What init_ogl_fsurfs hands out is released by free_ogl_fsurfs.
 */
#include "facet/facet_records.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"

namespace {

// n counts elements, not bytes. Added elements are uninitialised, and on null the old block is
// still valid and still the caller's. T must be a type that can be moved by copying its bytes.
template <typename T>
T* realloc_array(T* old, int64_t n) {
    return static_cast<T*>(std::realloc(old, sizeof(T) * static_cast<size_t>(n)));
}

}  // namespace

// ---- Facet sets ----

int grow_facet_set(facet_set* set, int a, int b) {
    // a and b are increments to the capacities, not new totals, and the counts in use are not
    // touched.
    if (!set) return -1;
    if (a < 0 || b < 0) {
        log_error("Facet set cannot grow by %d points and %d facets\n", a, b);
        return -1;
    }
    if (a == 0 && b == 0) return 0;
    // The sums are formed in 64 bits so that the limit test below sees the true value and not a
    // wrapped one.
    const int64_t np = static_cast<int64_t>(set->alloc_points) + a;
    const int64_t nf = static_cast<int64_t>(set->alloc_facets) + b;
    if (np > INT32_MAX || nf > INT32_MAX) {
        log_error("Facet set cannot grow to %lld points and %lld facets\n", static_cast<long long>(np),
                  static_cast<long long>(nf));
        return -1;
    }
    bool ok = true;
    if (a > 0) {
        // Each pointer is stored as soon as its realloc succeeds, because the old block is then
        // gone. If only one of the two arrays grows, alloc_points keeps the old value, which both
        // arrays still satisfy.
        if (double* p = realloc_array(set->points, 3 * np)) set->points = p; else ok = false;
        if (double* q = realloc_array(set->uv, 2 * np)) set->uv = q; else ok = false;
        if (ok) set->alloc_points = static_cast<int32_t>(np);
    }
    if (b > 0) {
        if (facet_record* f = realloc_array(set->facets, nf)) {
            set->facets = f;
            set->alloc_facets = static_cast<int32_t>(nf);
        } else {
            ok = false;
        }
    }
    // Besides a failed realloc, this catches a set that claims capacity while an array is null,
    // for example when only facets were asked for.
    if (!ok || (set->alloc_points > 0 && (!set->points || !set->uv)) || (set->alloc_facets > 0 && !set->facets)) {
        log_error("Memory allocation error - cannot allocate additional memory");
        log_error(" for ogl facetted surface points update\n");
        return -1;
    }
    return 0;
}

int append_facet_set(facet_set* block_set, facet_set* face_set) {
    if (!block_set || !face_set) return -1;
    // A block without facets adds nothing, and its points are left out as well.
    if (block_set->num_facets <= 0) return 0;
    // Point k of the block becomes point base + k of the face, so base must be taken before
    // num_points changes.
    const int32_t base = face_set->num_points;
    const int64_t more_points = static_cast<int64_t>(face_set->num_points) + block_set->num_points;
    const int64_t more_facets = static_cast<int64_t>(face_set->num_facets) + block_set->num_facets;
    // Growth is by the block's full count, even if some room is left: with 80 of 100 points used
    // and 30 to add, the capacity becomes 130.
    const int extra_points = more_points > face_set->alloc_points ? block_set->num_points : 0;
    const int extra_facets = more_facets > face_set->alloc_facets ? block_set->num_facets : 0;
    // All growth happens before the first copy, so on failure no facet has changed owner.
    if ((extra_points > 0 || extra_facets > 0) && grow_facet_set(face_set, extra_points, extra_facets) != 0) return -1;
    if (block_set->num_points > 0) {
        std::memcpy(face_set->points + 3 * static_cast<size_t>(base), block_set->points,
                    sizeof(double) * 3 * static_cast<size_t>(block_set->num_points));
        std::memcpy(face_set->uv + 2 * static_cast<size_t>(base), block_set->uv,
                    sizeof(double) * 2 * static_cast<size_t>(block_set->num_points));
    }
    for (int32_t i = 0; i < block_set->num_facets; ++i) {
        facet_record& from = block_set->facets[i];
        facet_record& to = face_set->facets[face_set->num_facets + i];
        // The record is copied with its pointers and the block's pointers are then cleared. The
        // face set now owns the lists, and freeing the block set later does not release them a
        // second time.
        to = from;
        from.vertices = nullptr;
        from.vertex_normals = nullptr;
        // Every polygon's indices move with the points (a triangle is one polygon).
        if (to.vertices) {
            int64_t at = 0;
            for (int32_t p = 0; p < to.npoly; ++p) {
                const int32_t k = to.vertices[at];
                if (k < 0) break;
                // Only the point numbers move, not the counts: with base 80 the list 3, 0, 1, 2
                // becomes 3, 80, 81, 82.
                for (int32_t j = 1; j <= k; ++j) to.vertices[at + j] += base;
                at += 1 + k;
            }
        }
    }
    // Raised after the loop, because the loop uses the old num_facets to place each record.
    face_set->num_points += block_set->num_points;
    face_set->num_facets += block_set->num_facets;
    return 0;
}

void free_face_facets(facet_set* set) {
    if (!set) return;
    if (set->facets) {
        // Lists that were moved away by append_facet_set are null here, which free ignores.
        for (int32_t i = 0; i < set->num_facets && i < set->alloc_facets; ++i) {
            std::free(set->facets[i].vertices);
            std::free(set->facets[i].vertex_normals);
        }
    }
    std::free(set->facets);
    std::free(set->points);
    std::free(set->uv);
    // Null pointers and zero counts make a second call harmless. The set structure itself is not
    // freed and stays the caller's.
    set->facets = nullptr;
    set->points = nullptr;
    set->uv = nullptr;
    set->num_points = set->num_facets = 0;
    set->alloc_points = set->alloc_facets = set->alloc_step = 0;
}

int init_facet_set_points(facet_set* set, int n) {
    if (!set) return -1;
    // The old pointers are overwritten without being freed, so a set that still owns arrays must
    // go through free_face_facets first.
    set->num_points = set->num_facets = set->alloc_facets = 0;
    set->facets = nullptr;
    set->points = nullptr;
    set->uv = nullptr;
    set->alloc_points = 0;
    set->alloc_step = 0;
    // A negative n allocates nothing and ends in the failure branch below. For n of 0 one element
    // is requested, so that a null pointer can only mean failure.
    if (n >= 0) {
        set->points = static_cast<double*>(std::malloc(sizeof(double) * 3 * static_cast<size_t>(n > 0 ? n : 1)));
        set->uv = static_cast<double*>(std::malloc(sizeof(double) * 2 * static_cast<size_t>(n > 0 ? n : 1)));
    }
    if (!set->points || !set->uv) {
        std::free(set->points);
        std::free(set->uv);
        set->points = set->uv = nullptr;
        log_error("Memory allocation error - cannot allocate initial memory");
        log_error(" for ogl facetted surface points creation\n");
        return -1;
    }
    set->alloc_points = n;
    // A quarter of the initial size: 1000 points give a step of 250, and fewer than 4 give 0.
    set->alloc_step = n / 4;
    return 0;
}

void facet_set_box(facet_set* set) {
    if (!set || set->num_points <= 0 || !set->points) return;
    // Starting from point 0 rather than from zeros keeps the origin out of the box unless the
    // points reach it. An empty set returns earlier with its box unchanged.
    for (int k = 0; k < 3; ++k) set->box_min[k] = set->box_max[k] = set->points[k];
    for (int32_t i = 1; i < set->num_points; ++i) {
        const double* p = set->points + 3 * static_cast<size_t>(i);
        for (int k = 0; k < 3; ++k) {
            // One test can exclude the other because box_min never exceeds box_max: a value below
            // the minimum cannot also be above the maximum.
            if (p[k] < set->box_min[k]) set->box_min[k] = p[k];
            else if (p[k] > set->box_max[k]) set->box_max[k] = p[k];
        }
    }
}

// ---- Surface-block and edge records ----

namespace {

template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    // The cast rests on this test alone, so T must be the structure that belongs to type.
    if (slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// The int values of the first row with the key into a new list of exactly
// `expected` values (expected < 0: whatever the row holds, count in *got).
// Null when the row is missing, has another count or type, or memory runs out.
int32_t* read_ints(gco_data* slots, int id, int key, int expected, int* got) {
    int row = -1, count = 0;
    if (find_attribute_by_key(slots, id, key, &row) != 0) return nullptr;
    if (get_attribute_value_count(slots, id, row, &count) != 0) return nullptr;
    if (expected >= 0 && count != expected) {
        log_error("OGL fsurf re-initialisation - attribute %d of entity %d holds %d values, %d expected\n", key, id,
                  count, expected);
        return nullptr;
    }
    // An empty row still gets a one-element block, so null means failure and not an empty list.
    // The caller frees the result.
    auto* v = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(count > 0 ? count : 1)));
    if (!v) return nullptr;
    // room goes in as the capacity and is compared afterwards with the count, so a short read is
    // refused.
    int room = count;
    if (get_int_attribute_values(slots, id, row, &room, v) != 0 || room != count) {
        std::free(v);
        return nullptr;
    }
    if (got) *got = count;
    return v;
}

// The double values of the first row with the key into values, which has room
// for exactly n; false unless the row holds exactly n doubles.
bool read_doubles(gco_data* slots, int id, int key, int n, double* values) {
    int row = -1, count = 0;
    if (find_attribute_by_key(slots, id, key, &row) != 0) return false;
    if (get_attribute_value_count(slots, id, row, &count) != 0) return false;
    if (count != n) {
        log_error("OGL fsurf re-initialisation - attribute %d of entity %d holds %d values, %d expected\n", key, id,
                  count, n);
        return false;
    }
    int room = n;
    return get_attribute_doubles(slots, id, row, &room, values) == 0 && room == n;
}

// Reports stored facetting data that disagrees with the model.
int bad_records(int id, const char* what) {
    log_error("OGL fsurf re-initialisation - %s of entity %d do not match the model\n", what, id);
    // The fixed -1 lets a loader report and fail in one return statement.
    return -1;
}

// Fills edge record e from edge entity id. 0 or -1.
int load_edge_record(gco_data* slots, int id, int num_blocks, facet_edge_record& e) {
    gco_edge* edge = object_of<gco_edge>(slots, id, GCO_EDGE);
    if (!edge) return bad_records(id, "edge list");
    e.curvid = edge->curvid;
    for (int k = 0; k < 2; ++k) {
        e.vertid[k] = edge->vertid[k];
        // Places beyond the edge's face count get -1, so no unused face id is taken over.
        e.faceid[k] = k < edge->nface ? edge->faceid[k] : -1;
    }
    int32_t* data = read_ints(slots, id, kOglEdgeDataKey, 6, nullptr);
    if (!data) return -1;
    // The order of these six values must match the data array in put_edge_ogl_attributes.
    e.npts = data[0];
    e.edge_data_2 = data[1];
    e.edge_data_3 = data[2];
    e.edge_data_4 = data[3];
    e.face_block[0] = data[4];
    e.face_block[1] = data[5];
    std::free(data);
    // uv holds 4 values per point, and this limit keeps 4 * npts within 32 bits: 536870911 points
    // give 2147483644 values.
    if (e.npts < 0 || e.npts > INT32_MAX / 4) return bad_records(id, "edge point counts");
    for (int k = 0; k < 2; ++k) {
        // -1 is accepted as no block; other values must index the blocks array of num_blocks
        // entries.
        if (e.face_block[k] < -1 || e.face_block[k] >= num_blocks) return bad_records(id, "face blocks");
    }
    const size_t n = static_cast<size_t>(e.npts > 0 ? e.npts : 1);
    e.t = static_cast<double*>(std::malloc(sizeof(double) * n));
    e.uv = static_cast<double*>(std::malloc(sizeof(double) * 4 * n));
    // Failures from here on leave a partly filled record. Nothing is freed here, because
    // init_ogl_fsurfs releases all records together.
    if (!e.t || !e.uv) return -1;
    if (!read_doubles(slots, id, kOglEdgeCurveTKey, e.npts, e.t)) return -1;
    // Four values per point: a u and v pair for each of two faces.
    if (!read_doubles(slots, id, kOglEdgeUvKey, 4 * e.npts, e.uv)) return -1;
    if (!read_doubles(slots, id, kOglEdgeTptKey, 10, e.tpt)) return -1;
    e.ipts = read_ints(slots, id, kOglEdgeIptsKey, e.npts, nullptr);
    if (!e.ipts) return -1;
    e.alloc_pts = e.npts;
    return 0;
}

// Fills surface block b from face entity id. 0 or -1.
int load_surface_block(gco_data* slots, int id, int num_edges, facet_surface_block& b) {
    gco_face* face = object_of<gco_face>(slots, id, GCO_FACE);
    if (!face) return bad_records(id, "face list");
    b.surfid = face->surfid;
    b.surface_type = slot_entity_type(slots, face->surfid);
    b.dirn = face->dirn;
    b.ndom = face->ndom;
    // No grid values are stored in the attributes. Zero counts tell free_ogl_fsurfs that uvals and
    // vvals own nothing.
    b.nuvals = b.nvvals = 0;
    if (b.ndom < 0) return bad_records(id, "loop counts");
    b.nedges = read_ints(slots, id, kOglFaceNedgesKey, b.ndom, nullptr);
    if (!b.nedges) return -1;
    int64_t total = 0;
    for (int32_t d = 0; d < b.ndom; ++d) {
        if (b.nedges[d] < 0) return bad_records(id, "loop counts");
        total += b.nedges[d];
    }
    // The edge list holds two values per edge, so twice the total has to fit the int count. Loops
    // of 4 and 3 edges give a total of 7 and a list of 14.
    if (2 * total > INT32_MAX) return bad_records(id, "loop counts");
    b.edges = read_ints(slots, id, kOglFaceEdgeListKey, static_cast<int>(2 * total), nullptr);
    if (!b.edges) return -1;
    for (int64_t j = 0; j < total; ++j) {
        // The second half of the list holds indices of edge records, which must lie within the
        // records being loaded. With a total of 7 these are entries 7 to 13.
        const int32_t r = b.edges[total + j];
        if (r < 0 || r >= num_edges) return bad_records(id, "edge record indices");
    }
    return 0;
}

}  // namespace

int init_ogl_fsurfs(gco_data* slots, int solid_id, facet_surface_block** blocks, facet_edge_record** edges,
                    int* num_blocks, int* num_edges) {
    if (!blocks || !edges || !num_blocks || !num_edges) return -1;
    *blocks = nullptr;
    *edges = nullptr;
    *num_blocks = *num_edges = 0;
    const int type = slot_entity_type(slots, solid_id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    const gco_brep* solid = static_cast<const gco_brep*>(slots[solid_id].entity);

    int32_t* header = read_ints(slots, solid_id, kOglSolidHeaderKey, 2, nullptr);
    if (!header) return -1;
    const int nb = header[0], ne = header[1];
    std::free(header);
    int64_t solid_faces = 0;
    // Shells with a negative face count add nothing, so they cannot lower the sum.
    for (int32_t s = 0; s < solid->nshells && solid->nfaces; ++s) solid_faces += solid->nfaces[s] > 0 ? solid->nfaces[s] : 0;
    // Block i is read from faceid[i], so there may be no more blocks than the solid has faces.
    if (nb < 0 || ne < 0 || nb > solid_faces || (nb > 0 && !solid->faceid)) return bad_records(solid_id, "face and edge counts");
    int32_t* edge_ids = read_ints(slots, solid_id, kOglSolidEdgeListKey, ne, nullptr);
    if (!edge_ids) return -1;

    // Zeroed memory matters: if loading stops half way, free_ogl_fsurfs meets null pointers in the
    // records not yet reached.
    auto* b = static_cast<facet_surface_block*>(std::calloc(static_cast<size_t>(nb > 0 ? nb : 1), sizeof(facet_surface_block)));
    auto* e = static_cast<facet_edge_record*>(std::calloc(static_cast<size_t>(ne > 0 ? ne : 1), sizeof(facet_edge_record)));
    if (!b || !e) {
        std::free(b);
        std::free(e);
        std::free(edge_ids);
        log_error("OGL fsurf re-initialisation - memory allocation failure\n");
        return -1;
    }
    int result = 0;
    // The first failure ends this loop and also keeps the next one from starting. nb is passed so
    // that the face blocks of an edge can be checked before the blocks themselves are loaded.
    for (int i = 0; i < ne && result == 0; ++i) result = load_edge_record(slots, edge_ids[i], nb, e[i]);
    for (int i = 0; i < nb && result == 0; ++i) result = load_surface_block(slots, solid->faceid[i], ne, b[i]);
    std::free(edge_ids);
    if (result != 0) {
        // The output pointers are set only after full success, so on failure the caller has
        // nothing to free.
        free_ogl_fsurfs(b, e, nb, ne);
        return -1;
    }
    *blocks = b;
    *edges = e;
    *num_blocks = nb;
    *num_edges = ne;
    return 0;
}

void free_ogl_fsurfs(facet_surface_block* blocks, facet_edge_record* edges, int num_blocks, int num_edges) {
    if (edges) {
        // The counts must be those the arrays were created with, since they alone bound these
        // loops.
        for (int i = 0; i < num_edges; ++i) {
            std::free(edges[i].t);
            std::free(edges[i].ipts);
            std::free(edges[i].uv);
        }
    }
    if (blocks) {
        for (int i = 0; i < num_blocks; ++i) {
            std::free(blocks[i].nedges);
            std::free(blocks[i].edges);
            // The grid values are freed only when their count is positive, so whoever fills uvals
            // or vvals must set the count too.
            if (blocks[i].nuvals > 0) std::free(blocks[i].uvals);
            if (blocks[i].nvvals > 0) std::free(blocks[i].vvals);
        }
    }
    std::free(blocks);
    std::free(edges);
}

// ---- Writing the facetting attributes ----

namespace {

// Deletes every row of the key on entity id; false when a delete fails.
bool delete_key(gco_data* slots, int id, int key) {
    int row = -1;
    // The search runs again after each delete and the loop ends when no row is found, so
    // duplicates of the key go as well.
    while (find_attribute_by_key(slots, id, key, &row) == 0) {
        if (delete_attribute(slots, id, row) != 0) return false;
    }
    return true;
}

// A one-row list of kind 'u' holding n values of the type from an array.
gco_attribute_list* array_row(int key, const char* name, char type, int n, const void* values) {
    // type must describe the elements behind values, 'i' for 32-bit integers and 'd' for doubles,
    // because the pointer itself carries no type.
    return create_attributes(1902, 1, key, static_cast<int>(ATTR_UNKNOWN), name, static_cast<int>(type), n, values);
}

// Replaces the key's row on entity id by the row of list, which is freed.
int replace_row(gco_data* slots, int id, int key, gco_attribute_list* list) {
    // A list that could not be created ends the call before the old row is deleted.
    if (!list) return -1;
    // Old rows go first, and the new one is added only if all of them could be deleted. The list
    // is freed in either case, so the caller must not use it again.
    const int r = delete_key(slots, id, key) ? add_entity_attributes(slots, id, list) : -1;
    free_attributes(&list);
    return r;
}

// Inline rows (a handful of values) are created with the values in the call,
// the others from an array.
int put_ints(gco_data* slots, int id, int key, const char* name, int n, const int32_t* values) {
    const int u = static_cast<int>(ATTR_UNKNOWN), i = static_cast<int>('i');
    // Both the count and the key have to match; any other combination falls through to the array
    // form below.
    if (n == 2 && key == kOglSolidHeaderKey)
        return replace_row(slots, id, key, create_attributes(1900, 1, key, u, name, i, 2, values[0], values[1]));
    if (n == 6 && key == kOglEdgeDataKey)
        return replace_row(slots, id, key, create_attributes(1900, 1, key, u, name, i, 6, values[0], values[1],
                                                             values[2], values[3], values[4], values[5]));
    return replace_row(slots, id, key, array_row(key, name, 'i', n, values));
}

// Works like put_ints for doubles: the ten values under kOglEdgeTptKey are passed one by one,
// everything else as an array.
int put_doubles(gco_data* slots, int id, int key, const char* name, int n, const double* values) {
    if (n == 10 && key == kOglEdgeTptKey)
        return replace_row(slots, id, key,
                           create_attributes(1900, 1, key, static_cast<int>(ATTR_UNKNOWN), name, static_cast<int>('d'),
                                             10, values[0], values[1], values[2], values[3], values[4], values[5],
                                             values[6], values[7], values[8], values[9]));
    return replace_row(slots, id, key, array_row(key, name, 'd', n, values));
}

}  // namespace

int put_solid_ogl_attributes(gco_data* slots, int solid_id, int num_blocks, int num_edges, const int32_t* edge_ids) {
    if (num_blocks < 0 || num_edges < 0 || (num_edges > 0 && !edge_ids)) return -1;
    // Blocks first, then edges, the order in which init_ogl_fsurfs takes nb and ne.
    const int32_t header[2] = {num_blocks, num_edges};
    if (put_ints(slots, solid_id, kOglSolidHeaderKey, "BREP_SOL_OGL_DATA_HEADER", 2, header) != 0) return -1;
    // Written for zero edges too, because init_ogl_fsurfs treats a missing edge list as a failure.
    return put_ints(slots, solid_id, kOglSolidEdgeListKey, "BREP_SOL_OGL_EDGE_LIST", num_edges, edge_ids);
}

int put_face_ogl_attributes(gco_data* slots, const int32_t* face_ids, const facet_surface_block* blocks,
                            int num_blocks) {
    // With no blocks the pointers may be null, and the call succeeds without writing anything.
    if (num_blocks > 0 && (!face_ids || !blocks)) return -1;
    for (int i = 0; i < num_blocks; ++i) {
        const facet_surface_block& b = blocks[i];
        int64_t total = 0;
        for (int32_t d = 0; d < b.ndom; ++d) total += b.nedges[d];
        // The same limit as in load_surface_block, so that the doubled total can be cast to int
        // below.
        if (b.ndom < 0 || total < 0 || 2 * total > INT32_MAX) return -1;
        // The loader pairs block i with the solid's faceid[i], so face_ids must follow that order
        // for the records to come back in their places.
        if (put_ints(slots, face_ids[i], kOglFaceNedgesKey, "BREP_FACE_OGL_NEDGES_LIST", b.ndom, b.nedges) != 0) return -1;
        if (put_ints(slots, face_ids[i], kOglFaceEdgeListKey, "BREP_FACE_OGL_EDGE_LIST", static_cast<int>(2 * total),
                     b.edges) != 0)
            return -1;
    }
    return 0;
}

int put_edge_ogl_attributes(gco_data* slots, const int32_t* edge_ids, const facet_edge_record* edges, int num_edges) {
    if (num_edges > 0 && (!edge_ids || !edges)) return -1;
    for (int i = 0; i < num_edges; ++i) {
        const facet_edge_record& e = edges[i];
        const int id = edge_ids[i];
        // Checked before anything is written for this edge; edges handled earlier in the loop keep
        // their new attributes.
        if (e.npts < 0 || e.npts > INT32_MAX / 4) return -1;
        // load_edge_record reads these by position, so a change of order here needs the same
        // change there.
        const int32_t data[6] = {e.npts, e.edge_data_2, e.edge_data_3, e.edge_data_4, e.face_block[0], e.face_block[1]};
        if (put_ints(slots, id, kOglEdgeDataKey, "BREP_EDGE_OGL_DATA", 6, data) != 0) return -1;
        if (put_doubles(slots, id, kOglEdgeCurveTKey, "BREP_FACE_OGL_EDGE_CURVE_T", e.npts, e.t) != 0) return -1;
        // The second face's pairs follow the first face's npts pairs.
        if (put_doubles(slots, id, kOglEdgeUvKey, "BREP_FACE_OGL_EDGE_UV", 4 * e.npts, e.uv) != 0) return -1;
        // tpt has a fixed size of ten values, independent of npts.
        if (put_doubles(slots, id, kOglEdgeTptKey, "BREP_FACE_OGL_EDGE_TPT", 10, e.tpt) != 0) return -1;
        if (put_ints(slots, id, kOglEdgeIptsKey, "BREP_FACE_OGL_EDGE_IPTS", e.npts, e.ipts) != 0) return -1;
    }
    return 0;
}
