// Parent edges of fillet and chamfer features (see feature_edges.h).
#include "catia4/csg/feature_edges.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/elements/composite_curves.h"
#include "catia4/elements/conics.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/polynomial_curves.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "math/vector_math.h"

namespace {

// Room the block keeps ahead of the element readers, and the request made
// when that room is missing.
constexpr int32_t kFeatureEdgeRoom = 100;
// A growth is asked for in steps of 500 slots, five times the room kept ahead, so that not every
// curve of a feature has to grow the block again.
constexpr int kFeatureEdgeGrowth = 500;
// Distance given to a vertex pair that is already one vertex.
constexpr double kSameVertexDistance = 1e20;

bool feature_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

// The one tolerance for both the duplicate check and the vertex joins, stated in the units of the
// stored geometry: a unit scale of 10 turns 0.01 into 0.001.
double feature_tolerance() { return 0.01 / brep_unit_scale(); }

double point_distance(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Grows the block until `needed` more slots fit past num_ents; 0 or the
// growth's status.
int ensure_room(gco_block* block, int32_t needed) {
    // The sum is taken in 64 bits so that a large num_ents cannot overflow before the comparison.
    // With max_ents 1000, 997 entities and a need of 3 still fit; 998 make the block grow.
    while (static_cast<int64_t>(block->num_ents) + needed > block->max_ents) {
        const int st = grow_gco_block(block, kFeatureEdgeGrowth);
        if (st != 0) return st;
    }
    return 0;
}

// Frees slots [from, to) and leaves them unused.
void free_slots(gco_block* block, int32_t from, int32_t to) {
    // The range is half open, so equal bounds free nothing. num_ents is not touched here: a caller
    // that rolls back sets it back itself.
    for (int32_t s = from; s < to; ++s) {
        free_gco_entity_slot(block->gco_data, s);
        set_unused_slot(block->gco_data[s]);
    }
}

// Whether a curve kind is read here, the GCO type its single-element reader
// makes (0 for the composite curve, whose members bring their own) and the
// message written when its reader fails.
struct CurveKind {
    // Has to be tested before the other two fields are used, since an unknown type carries no
    // message and no GCO type.
    bool known;
    int gco_type;
    const char* message;
};

CurveKind curve_kind(int32_t type) {
    switch (type) {
        case 2:
            return {true, GCO_STRING, "ERROR  : in reading line data\n"};
        case 3:
            return {true, GCO_PCURVE, "ERROR  : in reading curve data\n"};
        case 20:
            return {true, GCO_CONIC, "ERROR  : in reading circle data\n"};
        case 21:
            return {true, GCO_CONIC, "ERROR  : in reading ellipse data\n"};
        case 22:
            return {true, GCO_CONIC, "ERROR  : in reading parabola data\n"};
        case 23:
            return {true, GCO_CONIC, "ERROR  : in reading hyperbola data\n"};
        case 24:
            return {true, 0, "ERROR  : in reading composite curve data\n"};
        case 103:
            return {true, GCO_CONIC, "ERROR  : in reading conic data\n"};
        default:
            return {false, 0, nullptr};
    }
}

// Reads one curve from its description block into *object. The caller takes a negative result or a
// null object as failure and must look at *object in both cases, since it has to free what was
// stored. Composite curves do not come through here; they fall to -1 like an unknown type.
int read_single_element(int32_t model, int32_t curve, int32_t type, int32_t subtype, const XmatCell* xmat,
                        int32_t cells, void** object) {
    switch (type) {
        case 2:
            return dr_cat_line(xmat, cells, object);
        case 3:
            return dr_cat_curve(subtype == 1 ? 0 : model, curve, xmat, cells, object);
        case 20:
            return dr_cat_arc(xmat, cells, object);
        case 21:
            return dr_cat_ellipse(xmat, cells, object);
        case 22:
            return dr_cat_parabola(xmat, cells, object);
        case 23:
            return dr_cat_hyperbola(xmat, cells, object);
        case 103:
            return dr_cat_conic(xmat, cells, object);
        default:
            return -1;
    }
}

// Appends an id to the feature's edge list; false without memory.
bool append_feature_edge(feature_info* info, int32_t id) {
    // A missing array or a count below 1 is read as an empty list, so the first id goes to place 0
    // and realloc of a null pointer allocates the list.
    const int32_t n = info->n_ids_a > 0 && info->ids_a ? info->n_ids_a : 0;
    void* grown = std::realloc(info->ids_a, sizeof(int32_t) * static_cast<size_t>(n + 1));
    // When realloc fails the old array is still valid and still owned by info, so ids_a and its
    // count are left as they were.
    if (!grown) return false;
    info->ids_a = static_cast<int32_t*>(grown);
    info->ids_a[n] = id;
    info->n_ids_a = n + 1;
    return true;
}

// A slot identity of the feature's own entities.
void set_feature_identity(gco_data& slot, int32_t he_id) {
    slot.he_id = he_id;
    slot.tg_id = -1;
}

// The vertex, vertex and edge of curve entity k at num_ents; 0 or a status.
int32_t wrap_curve_in_edge(gco_block* block, int32_t k, int32_t curve, feature_info* info) {
    // Three slots are secured before anything is created, because the ids below are taken straight
    // from num_ents. This function is called once for each curve entity, and a composite curve can
    // use up more than the room secured before it was read.
    const int room = ensure_room(block, 3);
    if (room != 0) {
        log_error("ERROR  : unable to extend storage - no memory\n");
        return room;
    }
    // The start point takes ends[0..2] and the end point ends[3..5], which is why vertex v below
    // reads from ends + 3 * v.
    double ends[6];
    const int st = gco_curve_end_points(block->gco_data, k, ends);
    if (st != 0) {
        log_error("ERROR  : %d getting ends of curve %d\n", st, curve);
        return st;
    }
    const int32_t start_id = block->num_ents;
    // The edge's id is fixed before the edge exists because both vertices name it in their edge
    // lists. With num_ents 50 the vertices become 50 and 51, the edge 52, and num_ents ends at 53.
    const int32_t edge_id = start_id + 2;
    const int32_t edgelist[1] = {edge_id};
    const int32_t faceid[2] = {-1, -1};
    const int32_t vertid[2] = {start_id, start_id + 1};
    // Fetched after ensure_room, so that a growth there cannot leave this pointer on an earlier
    // slot array.
    gco_data* slots = block->gco_data;
    for (int v = 0; v < 2; ++v) {
        gco_data& slot = slots[start_id + v];
        slot.entity = create_vertex(2300, ends + 3 * v, -1, 1, edgelist);
        slot.header = create_entity_header(600, GCO_VERTEX, 1, 'm', 'y', 'y', KW_USAGE_MEMBER);
    }
    gco_data& edge_slot = slots[edge_id];
    edge_slot.entity = create_edge(2200, k, 0, faceid, vertid);
    edge_slot.header = create_entity_header(600, GCO_EDGE, 1, 'm', 'y', 'y', KW_USAGE_MEMBER);
    // The two vertices and the edge all carry the CATIA curve's number as he_id.
    // chain_feature_edges later overwrites it with -1 on a vertex that a join replaces.
    for (int32_t s = start_id; s <= edge_id; ++s) set_feature_identity(slots[s], curve);
    block->num_ents = edge_id + 1;
    // Memory is checked once all three entities have been attempted, so a single rollback covers
    // whichever of them failed: the three slots are freed and num_ents returns to its value before
    // the call.
    for (int32_t s = start_id; s <= edge_id; ++s) {
        if (!slots[s].entity || !slots[s].header) {
            log_error("ERROR  : unable to extend storage - no memory\n");
            free_slots(block, start_id, edge_id + 1);
            block->num_ents = start_id;
            return KW_FEATURE_EDGES_NO_INFO;
        }
    }
    if (!append_feature_edge(info, edge_id)) {
        log_error("ERROR  : unable to extend storage - no memory\n");
        return KW_FEATURE_EDGES_NO_INFO;
    }
    return 0;
}

// The curve of edge id, or -1 when the slot holds no edge.
int32_t edge_curve(const gco_block* block, int32_t id) {
    // The range test has to come first, since the slot's type is read from gco_data[id]. Ids come
    // from the feature's list and are not assumed to name an edge.
    if (id < 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_EDGE) return -1;
    return static_cast<const gco_edge*>(block->gco_data[id].entity)->curvid;
}

gco_edge* edge_at(const gco_block* block, int32_t id) {
    if (id < 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_EDGE) return nullptr;
    return static_cast<gco_edge*>(block->gco_data[id].entity);
}

const gco_vertex* vertex_at(const gco_block* block, int32_t id) {
    if (id < 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_VERTEX) return nullptr;
    return static_cast<const gco_vertex*>(block->gco_data[id].entity);
}

// The distance of two vertices; kSameVertexDistance for one vertex, and for a
// vertex that cannot be had.
double vertex_distance(const gco_block* block, int32_t a, int32_t b) {
    // The huge value keeps a pair that is already joined from being picked as the nearest one or
    // passing the tolerance test, so a vertex is not merged into itself.
    if (a == b) return kSameVertexDistance;
    const gco_vertex* va = vertex_at(block, a);
    const gco_vertex* vb = vertex_at(block, b);
    if (!va || !vb) return kSameVertexDistance;
    return point_distance(va->org, vb->org);
}

// Start and end points and unit tangents of an edge's curve: point, then
// derivative, per end.
int edge_end_frames(gco_block* block, int32_t edge, double out[12]) {
    // Cleared first so that the positions and tangents have defined values even when the
    // evaluation stores nothing.
    for (int i = 0; i < 12; ++i) out[i] = 0.0;
    const double params[2] = {0.0, 1.0};
    const int32_t curve = edge_curve(block, edge);
    const int st = eval_gco_curve_derivs(block->gco_data, curve, 2, params, 1, out);
    // Only the directions matter to the caller, whose dot product is compared with 1 and -1;
    // without unit length that comparison would depend on the curve's parametrisation.
    normalise_vector(out + 3);
    normalise_vector(out + 9);
    return st;
}

void log_edge_frames(const char* which, int32_t position, const double f[12]) {
    log_debug("<FEAT> : Edge(%s) %d : Start Position : %f %f %f\n", which, position, f[0], f[1], f[2]);
    log_debug("<FEAT> : Edge(%s) %d : Start Slope    : %f %f %f\n", which, position, f[3], f[4], f[5]);
    log_debug("<FEAT> : Edge(%s) %d : End   Position : %f %f %f\n", which, position, f[6], f[7], f[8]);
    log_debug("<FEAT> : Edge(%s) %d : End   Slope    : %f %f %f\n", which, position, f[9], f[10], f[11]);
}

// Gives the labels of a join of positions i and j (see chain_feature_edges).
void join_labels(std::vector<int32_t>& labels, size_t i, size_t j, int32_t* paths) {
    // Label 0 means not yet on a path. Both labels are copied because the renumbering loop below
    // changes the entries they came from.
    const int32_t li = labels[i], lj = labels[j];
    if (li == 0 && lj == 0) {
        ++*paths;
        labels[i] = labels[j] = *paths;
    } else if (li == 0) {
        labels[i] = lj;
    } else if (lj == 0) {
        labels[j] = li;
    } else if (li != lj) {
        // Two paths become one under the lower number, and higher numbers move down so that
        // 1..paths stays without gaps, which the final ordering relies on. Labels 1, 2, 3, 2 with
        // positions 0 and 1 joined become 1, 1, 2, 1, and the path count drops from 3 to 2.
        const int32_t kept = li < lj ? li : lj;
        const int32_t dropped = li < lj ? lj : li;
        for (int32_t& l : labels) {
            if (l == dropped) {
                l = kept;
            } else if (l > dropped) {
                --l;
            }
        }
        --*paths;
    }
}

}  // namespace

// Reads the curve into the block as a trial, then compares its start, middle and end points with
// those of each edge the feature already lists. If one matches, the trial entities are removed
// again and the listed edge stands for the curve; otherwise each new curve entity gets two
// vertices and an edge, and the edge's id joins the feature's list. Failures up to the read leave
// the feature's list unchanged.
void store_feature_edge_curve(int32_t model, int32_t curve, gco_block* block, int32_t gco_id, int32_t* status) {
    *status = 0;
    const double tolerance = feature_tolerance();
    feature_info* info = feature_entity_info(block, gco_id);
    if (!info) {
        log_error("ERROR  : feature %d has no feature information for curve %d\n", gco_id, curve);
        *status = KW_FEATURE_EDGES_NO_INFO;
        return;
    }
    int32_t type = 0, subtype = 0, scratch = 0;
    cirtps(&model, &curve, &type, &subtype, &scratch, status);
    if (*status != 0) {
        log_error("ERROR  : %d getting type for curve %d\n", *status, curve);
        return;
    }
    std::string ident;
    read_ident_sub_record(model, curve, ident, status);
    if (*status != 0) {
        log_error("ERROR  : %d getting ident for curve %d\n ", *status, curve);
        return;
    }
    // The type is settled before the description block is read and before the block is touched, so
    // an unsupported curve leaves no trace in it.
    const CurveKind kind = curve_kind(type);
    if (!kind.known) {
        log_error("ERROR  : curve %d of type %d is not a feature edge curve\n", curve, type);
        *status = KW_FEATURE_CURVE_UNREADABLE;
        return;
    }
    // A composite curve has no description block of its own (the size query
    // gives none): its reader reads its members' data itself.
    std::vector<XmatCell> xmat;
    int32_t cells = 0;
    if (type != 24) {
        cirsiz(model, &curve, &cells, status);
        // A size query that succeeds but finds no cells is turned into an error, so no
        // single-element reader is handed an empty description block.
        if (*status == 0 && cells < 1) *status = KW_XMAT_NO_DATA;
        if (*status != 0) {
            log_error("ERROR  : %d getting description block size for curve %d\n", *status, curve);
            return;
        }
        *status = dr_cat_data_buffer(model, curve, cells, xmat);
        if (*status != 0) {
            log_error("ERROR  : %d getting description block for curve %d\n", *status, curve);
            return;
        }
    }
    // Must precede the read: the single-element path writes directly into the slot at num_ents and
    // holds a reference to it. With 950 entities of 1000 the test gives 1050 and the block grows.
    if (static_cast<int64_t>(block->num_ents) + kFeatureEdgeRoom > block->max_ents) {
        const int st = grow_gco_block(block, kFeatureEdgeGrowth);
        if (st != 0) {
            log_error("ERROR  : unable to extend storage - no memory\n");
            *status = st;
            return;
        }
    }
    // The rollback mark: entities from this slot on belong to the curve being read, so dropping
    // the curve means freeing from here and setting num_ents back to it.
    const int32_t first = block->num_ents;
    if (type == 24) {
        const DrawingList no_drawings;
        // A read that reports success but adds no entity counts as failed too, since the
        // comparison below evaluates the entity at first.
        if (dr_cat_composite_curve(model, curve, 1, 0, KW_USAGE_MEMBER, nullptr, block, no_drawings) != 0 ||
            block->num_ents <= first) {
            // The composite reader frees what it made when it fails.
            log_error("%s", kind.message);
            // If the reader has already set num_ents back, this range is empty and nothing is
            // freed twice.
            free_slots(block, first, block->num_ents);
            block->num_ents = first;
            *status = KW_FEATURE_CURVE_UNREADABLE;
            return;
        }
    } else {
        // This slot lies just past the counted entities; it becomes part of the block when
        // num_ents is raised after a good read.
        gco_data& slot = block->gco_data[first];
        const int r = read_single_element(model, curve, type, subtype, xmat.data(), cells, &slot.entity);
        if (r < 0 || !slot.entity) {
            log_error("%s", kind.message);
            // A reader may have stored an object before it failed: the header
            // lets it be freed by its type.
            if (slot.entity) slot.header = create_entity_header(600, kind.gco_type, 1, 'm', 'y', 'y', KW_USAGE_MEMBER);
            free_slots(block, first, first + 1);
            block->num_ents = first;
            *status = KW_FEATURE_CURVE_UNREADABLE;
            return;
        }
        slot.header = create_entity_header(600, kind.gco_type, 1, 'm', 'y', 'y', KW_USAGE_MEMBER);
        set_feature_identity(slot, curve);
        block->num_ents = first + 1;
        if (!slot.header) {
            log_error("ERROR  : unable to extend storage - no memory\n");
            free_slots(block, first, first + 1);
            block->num_ents = first;
            *status = KW_FEATURE_EDGES_NO_INFO;
            return;
        }
        if (feature_debug()) log_debug("<FEAT> : Read CATIA curve %d gco id %d\n", curve, first);
    }
    // Fixed before any wrapping, because each wrapped curve appends three more entities behind it.
    const int32_t last = block->num_ents - 1;
    // Both curves are sampled at these parameters, so p and r hold start, middle and end as three
    // xyz triples at offsets 0, 3 and 6.
    const double params[3] = {0.0, 0.5, 1.0};
    double p[9];
    *status = eval_gco_curve(block->gco_data, first, 3, params, 1, p);
    if (*status != 0) {
        log_error("ERROR  : evaluating CATIA curve %d points\n", curve);
        return;
    }
    if (feature_debug()) {
        for (int k = 0; k < 3; ++k)
            log_debug("<FEAT> : checking curve %d point %d %g %g %g\n", first, k, p[3 * k], p[3 * k + 1], p[3 * k + 2]);
    }
    const int32_t listed = info->ids_a ? info->n_ids_a : 0;
    for (int32_t e = 0; e < listed; ++e) {
        const int32_t edge = info->ids_a[e];
        const int32_t c = edge_curve(block, edge);
        double r[9];
        // An edge whose curve cannot be evaluated gives no points to compare.
        if (c < 0 || eval_gco_curve(block->gco_data, c, 3, params, 1, r) != 0) continue;
        if (feature_debug()) {
            for (int k = 0; k < 3; ++k)
                log_debug("<FEAT> : reference curve %d point %d %g %g %g\n", c, k, r[3 * k], r[3 * k + 1],
                          r[3 * k + 2]);
        }
        // Ends are compared in both orders, so a curve running from A to B also matches a listed
        // edge running from B to A. The middle point needs no such choice, as parameter 0.5 stays
        // 0.5 when the direction is reversed.
        const bool start_matches = point_distance(p, r) <= tolerance || point_distance(p, r + 6) <= tolerance;
        const bool end_matches = point_distance(p + 6, r) <= tolerance || point_distance(p + 6, r + 6) <= tolerance;
        if (!start_matches || !end_matches) continue;
        // Equal ends do not make equal curves: the two halves of a circle share both ends, yet
        // their middle points lie a diameter apart.
        if (point_distance(p + 3, r + 3) > tolerance) break;
        if (feature_debug())
            log_debug("<FEAT> : CATIA Curve %d already stored as GCO edge %d curve %d\n", curve, edge, c);
        // Removes everything the read appended, not just the compared entity. The feature's list
        // needs no change, since nothing has been added to it yet.
        free_slots(block, first, block->num_ents);
        block->num_ents = first;
        *status = 0;
        return;
    }
    if (feature_debug()) log_debug("<FEAT> : CATIA Curve %d to be stored as GCO edge \n", curve);
    // With curves in slots 40 and 41, the first gets vertices 42 and 43 and edge 44, the second
    // vertices 45 and 46 and edge 47. The bound last keeps the loop off these new entities.
    for (int32_t k = first; k <= last; ++k) {
        *status = wrap_curve_in_edge(block, k, curve, info);
        if (*status != 0) return;
    }
    *status = 0;
}

// Sorts the feature's edges into paths of tangent-continuous edges. Each pair of edges is tested
// once; where their nearest ends coincide and the tangents there are parallel, the two vertices
// become one and the edges share a path label. Afterwards the edge list is reordered so that its
// first places hold one edge of each path.
void chain_feature_edges(gco_block* block, int32_t gco_id, int32_t* status) {
    *status = 0;
    feature_info* info = feature_entity_info(block, gco_id);
    if (!info) {
        *status = KW_FEATURE_EDGES_NO_INFO;
        return;
    }
    const bool debug = feature_debug();
    const int32_t n = info->n_ids_a > 0 && info->ids_a ? info->n_ids_a : 0;
    if (debug) log_debug("<FEAT> : Feature %d : No. of parent edges = %d\n", gco_id, n);
    if (n == 0) return;
    const double tolerance = feature_tolerance();
    // Points into the feature's own list, so the swaps at the end reorder what the feature stores.
    // Despite the name, the entries are edge ids.
    int32_t* curves = info->ids_a;
    std::vector<int32_t> labels(static_cast<size_t>(n), 0);
    // The first edge opens path 1, which also settles a feature with a single edge, for which the
    // loops do not run.
    labels[0] = 1;
    int32_t paths = 1;
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            gco_edge* ei = edge_at(block, curves[i]);
            gco_edge* ej = edge_at(block, curves[j]);
            if (!ei || !ej) continue;
            // Measured afresh for each pair, because an earlier join may have changed the vertex
            // ids of either edge.
            const double d[4] = {vertex_distance(block, ei->vertid[0], ej->vertid[0]),
                                 vertex_distance(block, ei->vertid[0], ej->vertid[1]),
                                 vertex_distance(block, ei->vertid[1], ej->vertid[0]),
                                 vertex_distance(block, ei->vertid[1], ej->vertid[1])};
            int pair = 0;
            for (int k = 1; k < 4; ++k) {
                if (d[k] < d[pair]) pair = k;
            }
            // Written as a negated test so that a distance that is not a number is skipped as
            // well.
            if (!(d[pair] < tolerance)) continue;
            double fi[12], fj[12];
            edge_end_frames(block, curves[i], fi);
            *status = edge_end_frames(block, curves[j], fj);
            if (debug) {
                log_edge_frames("i", i, fi);
                log_edge_frames("j", j, fj);
            }
            // Pair d0 start-start, d1 start-end, d2 end-start, d3 end-end.
            const int end_i = pair / 2;
            const int end_j = pair % 2;
            // The edge earlier in the list keeps its vertex. For pair 2, end_i is 1 and end_j is
            // 0, so the end vertex of i replaces the start vertex of j. The two ids differ here,
            // as one shared vertex would have given 1e20.
            const int32_t kept = ei->vertid[end_i];
            const int32_t deleted = ej->vertid[end_j];
            // Skips to the chosen end's six values and past its position: offset 3 is the start
            // tangent, offset 9 the end tangent.
            const double* ti = fi + 6 * end_i + 3;
            const double* tj = fj + 6 * end_j + 3;
            const double dot = ti[0] * tj[0] + ti[1] * tj[1] + ti[2] * tj[2];
            if (debug)
                log_debug("<FEAT> : Vertex(i) %d : Vertex(j) %d : distance %f : dot %f\n", kept, deleted, d[pair], dot);
            // Either sign counts, because edges are stored in any direction: two that meet start
            // to start on a smooth path have opposite tangents. The limit 0.999 allows about 2.6
            // degrees of bend, and 1.001 leaves room for rounding. Edges meeting at a right angle
            // give 0 and are not joined.
            const bool parallel = (dot > 0.999 && dot < 1.001) || (dot > -1.001 && dot < -0.999);
            if (!parallel) continue;
            join_labels(labels, static_cast<size_t>(i), static_cast<size_t>(j), &paths);
            // The replaced vertex is marked, not freed, and keeps its slot, so the ids of other
            // entities do not shift.
            block->gco_data[deleted].he_id = -1;
            // Every edge of the feature that ends at the deleted vertex (an
            // earlier join may have given it to another edge) now ends at the
            // kept one, so no edge is left on a deleted vertex.
            for (int32_t k = 0; k < n; ++k) {
                gco_edge* ek = edge_at(block, curves[k]);
                if (!ek) continue;
                for (int32_t& v : ek->vertid) {
                    if (v == deleted) v = kept;
                }
            }
            if (debug) log_debug("<FEAT> : Vertex(i) %d saved : Vertex(j) %d : deleted\n", kept, deleted);
        }
        // Edge i has now been tested against each other edge: the earlier ones when they were i,
        // the later ones just now. If it is still unlabelled it forms a path of its own, and a
        // later join can change its number only by renumbering.
        if (labels[static_cast<size_t>(i)] == 0) labels[static_cast<size_t>(i)] = ++paths;
    }
    // The last edge is never i in the loop above, so its missing label is filled in here.
    if (labels[static_cast<size_t>(n - 1)] == 0) labels[static_cast<size_t>(n - 1)] = ++paths;
    // Brings one edge of path p to place p - 1. Labels 1, 1, 2 are in order for p = 1; for p = 2
    // places 1 and 2 are swapped, which gives 1, 2, 1. Places before p - 1 already hold the lower
    // labels, so the search finds its edge further on and does not undo them.
    for (int32_t p = 1; p <= paths && p <= n; ++p) {
        const size_t at = static_cast<size_t>(p - 1);
        if (labels[at] == p) continue;
        for (size_t j = 0; j < labels.size(); ++j) {
            if (labels[j] != p) continue;
            // Label and edge id move together, as both arrays are indexed by the same position.
            std::swap(labels[at], labels[j]);
            std::swap(curves[at], curves[j]);
            if (debug) log_debug("<FEAT> : Swapping edges %d %d\n", p - 1, static_cast<int32_t>(j));
            break;
        }
    }
    if (debug) {
        for (int32_t p = 1; p <= paths; ++p) {
            // The numbers listed are 0-based positions in the reordered edge list, not edge ids.
            log_debug("<FEAT> : Path %d : ", p);
            for (int32_t k = 0; k < n; ++k) {
                if (labels[static_cast<size_t>(k)] == p) log_continue("%d ", k);
            }
            log_continue("\n");
        }
    }
}
