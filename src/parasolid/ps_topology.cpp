// Topology of a kernel body made from a GCO B-rep solid in one CRTOBY call,
// and the integer and tag lists handed to the kernel.
//
// Every id read from the block (faces of the solid, edges and vertex loops of
// the faces, vertices of the edges) is checked to name a live entity of the
// right type before it is followed; a solid that fails the checks is refused
// with a message naming the entity, before the kernel is called.
#include "parasolid/ps_topology.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk_classic.h"

namespace {

// Children listed per line of the diagnostics before the line is continued.
constexpr int kChildrenPerLine = 10;

// The solid object at id: a live B-rep or open solid, else null.
const gco_brep* solid_at(const gco_block* block, int32_t id) {
    // The type is checked before the cast because the slot's entity pointer carries no type of its
    // own. Both kinds of solid are read through the same gco_brep layout.
    const int type = live_type(block->gco_data, block->num_ents, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return nullptr;
    return static_cast<const gco_brep*>(block->gco_data[id].entity);
}

// Any one of the three options turns the diagnostics on; which form they take is settled by
// entity_trace in the build options.
bool diagnostics_on() {
    return run_options.tolm_diags != 0 || run_options.report_issues != 0 || run_options.validate_XT != 0;
}

// Kernel lists made for one CRTOBY call, deleted together however the build
// ends.
class KernelLists {
public:
    KernelLists() = default;
    // Two holders of the same tags would each delete them, so copying is ruled out.
    KernelLists(const KernelLists&) = delete;
    KernelLists& operator=(const KernelLists&) = delete;
    ~KernelLists() {
        for (int list : lists_) {
            // A local ifail is used here so that the deletions do not overwrite the shared
            // ps_ifail() code, which a caller may still read after a failed build.
            int ifail = 0;
            DELENT(&list, &ifail);
        }
    }
    void keep(int list) {
        // 0 stands for no list and is not kept, so the destructor does not hand it to DELENT.
        if (list != 0) lists_.push_back(list);
    }

private:
    std::vector<int> lists_;
};

// Logs a child list as the diagnostics show it after its line start: the
// children, ten to a line, closed by the parent's number.
void log_children(const std::vector<int>& children, int parent) {
    for (size_t i = 0; i < children.size(); ++i) {
        log_continue(" %d ", children[i]);
        // The break comes after the 10th, 20th and so on child, counted from 1, so ten children
        // are followed by an empty continued line before the closing one.
        if ((i + 1) % kChildrenPerLine == 0) log_continue(" \n        ");
    }
    log_continue(" \n");
    log_continue(" for children of %d\n", parent);
}

// Values per line of the lists handed to the kernel, in the entity trace.
constexpr int kListValuesPerLine = 20;

// The entity trace: one entity's type, its children, its child list and the
// lists handed to the kernel.
void trace_entity_type(int index, const char* name) { log_info("       types[%d] = %s\n", index, name); }

void trace_child_values(const std::vector<int>& children, bool loop) {
    for (size_t i = 0; i < children.size(); ++i) {
        log_continue(loop ? "   chvals[%d] = %d " : "   chvals[%d] = %d", static_cast<int>(i), children[i]);
        if ((i + 1) % kChildrenPerLine == 0) log_continue("\n");
    }
    log_continue("\n");
}

// kind: "", "face ", "edge " or "(vertex) ".
void trace_child_list(const char* kind, const std::vector<int>& children) {
    log_info("    => %d %sints (", static_cast<int>(children.size()), kind);
    for (int c : children) log_continue("%d ", c);
}

// kind: "child", "type" or "id".
void trace_kernel_list(const char* kind, const std::vector<int>& values) {
    log_info("    => writing %d %s tags ", static_cast<int>(values.size()), kind);
    for (size_t i = 0; i < values.size(); ++i) {
        // The last value also ends its line, so 25 values print as lines of 20 and 5. An empty
        // list prints no value and gets its line end separately below.
        const bool line_end = (i + 1) % kListValuesPerLine == 0 || i + 1 == values.size();
        log_continue("%d%c", values[i], line_end ? '\n' : ' ');
    }
    if (values.empty()) log_continue("\n");
}

// One loop as read from its face: signed edge positions in the edge list
// (1-based, the sign the orientation) or one vertex loop's vertex position
// in the vertex-loop list.
struct LoopUses {
    // Positions start at 1 because 0 could not carry a sign: the first edge used backwards is -1.
    // The list stays empty for a vertex loop.
    std::vector<int> edges;   // +-(index + 1) into the edge list
    int vertex_loop = -1;     // index into the vertex-loop vertices, or -1
};

// The sums are 64-bit because they add up 32-bit counts from the model, and they must not wrap
// before the size limit is tested.
struct FaceCounts {
    int64_t faces = 0;
    int64_t loops = 0;
    int64_t uses = 0;
};

// The face at id when it is a live face whose domain arrays are usable:
// ndom not negative, every count not negative, the arrays present where the
// counts need them. Null otherwise; *uses receives the face's edge uses.
const gco_face* checked_face(const gco_block* block, int32_t id, int64_t* uses) {
    const gco_face* face = live_object<gco_face>(block->gco_data, block->num_ents, id, GCO_FACE);
    // A face with ndom 0 is accepted without looking at its arrays; it simply has no loops and
    // later gets no child list.
    if (!face || face->ndom < 0) return nullptr;
    int64_t total = 0;
    if (face->ndom > 0) {
        if (!face->nedges) return nullptr;
        // All counts are tested before any edge use is read, since the walk over the loops steps
        // through edgeptr by these counts and a negative one would move it backwards.
        for (int32_t d = 0; d < face->ndom; ++d) {
            if (face->nedges[d] < 0) return nullptr;
            total += face->nedges[d];
        }
        if (total > 0 && (!face->edgeptr || !face->direction)) return nullptr;
    }
    *uses = total;
    return face;
}

// A new list of the type (integers or tags) holding values; kind names it in
// the fill's error message.
int create_list(int list_type, const int* values, int count, int* list, const char* kind) {
    // The shared ifail is bound by reference, so the code of the last kernel call made here
    // remains readable by the caller.
    int& ifail = ps_ifail();
    int made = 0;
    CRLIST(&list_type, &made, &ifail);
    if (ifail != KI_no_errors) {
        log_error("Error %d in opening list entity\n", ifail);
        return -1;
    }
    // Positions in kernel lists start at 1, so the fill begins at 1 and writes count values in one
    // call.
    int start = 1;
    if (list_type == KI_class_tag_list)
        PTTGLI(&made, &start, &count, values, &ifail);
    else
        PTINLI(&made, &start, &count, values, &ifail);
    if (ifail != KI_no_errors) {
        // DELENT writes its own result into the same ifail. The fill's code is saved before the
        // half-made list is deleted and put back afterwards, so the caller sees why the fill
        // failed.
        const int code = ifail;
        log_error("Error %d in creating %s list entity\n", code, kind);
        DELENT(&made, &ifail);
        ifail = code;
        return -1;
    }
    *list = made;
    return 0;
}

}  // namespace

int create_int_list(const int* values, int count, int* list) {
    return create_list(KI_class_integer_list, values, count, list, "integer");
}

int create_tag_list(const int* tags, int count, int* list) {
    return create_list(KI_class_tag_list, tags, count, list, "tag");
}

int create_ps_topology(gco_block* block, int32_t solid, ps_topology* topology) {
    return create_ps_topology_of_class(block, solid, ps_topology_build{KI_topology_solid}, topology);
}

// The work goes from checking and counting, through collecting edges and vertices and numbering
// every entity, to the kernel lists and the CRTOBY call. *topology is written only after the last
// step has succeeded, so a -1 leaves it as it was. Kernel lists made on the way are dropped by
// KernelLists on every return.
int create_ps_topology_of_class(gco_block* block, int32_t solid, const ps_topology_build& build,
                                ps_topology* topology) {
    if (!block || !topology) return -1;
    gco_data* items = block->gco_data;
    const int32_t num_ents = block->num_ents;
    const gco_brep* brep = solid_at(block, solid);
    if (!brep) {
        log_error("Topology: GCO Id %d is not a B-rep solid\n", solid);
        return -1;
    }
    const int64_t face_total = brep_face_total(brep->nshells, brep->nfaces);
    // A negative total is the sign of unusable counts from brep_face_total. A missing face array
    // matters only when there are faces to read from it.
    if (brep->nshells < 0 || face_total < 0 || (face_total > 0 && !brep->faceid)) {
        log_error("Topology: solid %d has bad shell or face counts (%d shells)\n", solid, brep->nshells);
        return -1;
    }

    // 1. Count and check the faces, loops and edge uses.
    const int shells = brep->nshells;
    // These pointers lead into the block and stand in the same order as brep->faceid, so index f
    // means the same face in both.
    std::vector<const gco_face*> faces(static_cast<size_t>(face_total));
    FaceCounts counts;
    for (int64_t f = 0; f < face_total; ++f) {
        const int32_t face_id = brep->faceid[f];
        int64_t uses = 0;
        faces[static_cast<size_t>(f)] = checked_face(block, face_id, &uses);
        if (!faces[static_cast<size_t>(f)]) {
            log_error("Topology: solid %d face id %d is not a face with usable loops\n", solid, face_id);
            return -1;
        }
        counts.faces += 1;
        counts.loops += faces[static_cast<size_t>(f)]->ndom;
        counts.uses += uses;
    }
    // The number of distinct edges and vertices is not known yet, so the estimate allows one edge
    // and one vertex for each use. A cube has 1 shell, 6 faces, 6 loops and 24 uses, which gives 1
    // + 1 + 6 + 6 + 48 = 62, while 34 entities are really made.
    const int64_t bound64 = 1 + shells + counts.faces + counts.loops + 2 * counts.uses;
    // The limit makes the narrowing of the counts to int below lossless, and half the range leaves
    // room for the sums built from them.
    if (bound64 > INT32_MAX / 2) {
        log_error("Topology: solid %d is too large for one kernel body\n", solid);
        return -1;
    }
    const int nfaces = static_cast<int>(counts.faces);
    const int nloops = static_cast<int>(counts.loops);
    const bool traced = diagnostics_on();
    // At most one of diags and full is true, so an entity is logged in the short form or in the
    // full trace, not in both.
    const bool diags = traced && !build.entity_trace;   // the child lists
    const bool full = traced && build.entity_trace;     // every entity and list
    if (traced) {
        log_info("Initial topology count total %d, faces %d loops %d edges %d\n", static_cast<int>(bound64), nfaces,
                 nloops, static_cast<int>(counts.uses));
    }

    // 2. Walk the loops: edges in order of first use, vertex loops in loop
    // order, each loop's uses signed by the face's and the use's sense.
    std::vector<int32_t> edge_ids;
    // Maps an edge id to its position in edge_ids. An edge met again from a neighbouring face
    // finds its first position here, which is what makes the two faces share one kernel edge.
    std::unordered_map<int32_t, int> edge_index;
    std::vector<int32_t> loop_vertex_ids;
    std::vector<LoopUses> loops;
    loops.reserve(static_cast<size_t>(nloops));
    for (int f = 0; f < nfaces; ++f) {
        const gco_face* face = faces[static_cast<size_t>(f)];
        const int32_t face_id = brep->faceid[f];
        const int face_sign = face->dirn < 0 ? -1 : 1;
        // Offset of the current loop's first entry in edgeptr and direction; the loops of a face
        // lie one after another in these arrays.
        int64_t first_use = 0;
        for (int32_t d = 0; d < face->ndom; ++d) {
            const int32_t n = face->nedges[d];
            LoopUses loop;
            // A loop whose single entry is negative is a vertex loop, and the entry is the negated
            // vertex id: -57 means vertex 57. The n == 1 test comes first, so edgeptr is not read
            // for an empty loop.
            if (n == 1 && face->edgeptr[first_use] < 0) {
                const int32_t use = face->edgeptr[first_use];
                // INT32_MIN has no positive counterpart in 32 bits and negating it would overflow,
                // so it is replaced by -1.
                const int32_t vertex = use == INT32_MIN ? -1 : -use;
                if (!live_object<gco_vertex>(items, num_ents, vertex, GCO_VERTEX)) {
                    log_error("Face %d heid %d: vertex loop id %d is not a vertex\n", face_id,
                              slot_he_id_or_id(items, face_id), vertex);
                    return -1;
                }
                // The position is taken before the push, so it is the index the vertex is about to
                // get.
                loop.vertex_loop = static_cast<int>(loop_vertex_ids.size());
                loop_vertex_ids.push_back(vertex);
            } else {
                for (int32_t k = 0; k < n; ++k) {
                    // A reversed face has its loop walked from the last entry to the first, and
                    // the signs are flipped below to match; doing one without the other would
                    // break the head-to-tail chain of edges. With first_use 4 and n 3 the entries
                    // are read as 6, 5, 4.
                    const int64_t use = first_use + (face_sign < 0 ? n - 1 - k : k);
                    const int32_t edge = face->edgeptr[use];
                    // Entries that name no edge are passed over. Should that leave the loop
                    // without edges, the solid is refused after the loop, as it is for a loop of
                    // zero entries.
                    if (edge <= 0) continue;
                    const gco_edge* object = live_object<gco_edge>(items, num_ents, edge, GCO_EDGE);
                    if (!object) {
                        log_error("Face %d heid %d: edge id %d is not an edge\n", face_id,
                                  slot_he_id_or_id(items, face_id), edge);
                        return -1;
                    }
                    // Both end vertices are checked here, at the use, so the vertex pass below can
                    // follow the edges without testing them again.
                    for (int end = 0; end < 2; ++end) {
                        if (!live_object<gco_vertex>(items, num_ents, object->vertid[end], GCO_VERTEX)) {
                            log_error("Edge %d: vertex id %d is not a vertex (face %d)\n", edge,
                                      object->vertid[end], face_id);
                            return -1;
                        }
                    }
                    auto found = edge_index.find(edge);
                    int index = 0;
                    // A first use appends the edge, so edge numbers follow the order in which the
                    // faces meet them and the same model gives the same numbers; the order of the
                    // hash map plays no part.
                    if (found == edge_index.end()) {
                        index = static_cast<int>(edge_ids.size());
                        edge_index.emplace(edge, index);
                        edge_ids.push_back(edge);
                    } else {
                        index = found->second;
                    }
                    const int use_sign = face->direction[use] >= 1 ? 1 : -1;
                    // The two senses multiply: edge index 4 with direction 1 gives 5 on a forward
                    // face and -5 on a reversed one, and with direction 0 on a reversed face it is
                    // 5 again.
                    loop.edges.push_back((index + 1) * face_sign * use_sign);
                }
                if (loop.edges.empty()) {
                    log_error("Face %d heid %d has no edges !\n", face_id, slot_he_id_or_id(items, face_id));
                    return -1;
                }
            }
            // Exactly one entry is pushed per domain, vertex loop or not, so position l in loops
            // belongs to the kernel number first_loop + l.
            loops.push_back(std::move(loop));
            // The step is the full count n, including entries that were passed over, or the next
            // loop would start in the wrong place.
            first_use += n;
        }
    }

    // 3. Vertices: those of vertex loops first (as they come), then the edge
    // ends in edge order, each at its first use.
    std::vector<int32_t> vertex_ids = loop_vertex_ids;
    std::unordered_map<int32_t, int> vertex_index;
    // emplace does not replace an existing key, so for a vertex named by two vertex loops the map
    // keeps the first position, while both places in vertex_ids remain.
    for (size_t i = 0; i < loop_vertex_ids.size(); ++i) vertex_index.emplace(loop_vertex_ids[i], static_cast<int>(i));
    std::vector<int> edge_vertices;   // two per edge: vertex indexes, the second -1 for a closed edge
    edge_vertices.reserve(2 * edge_ids.size());
    for (int32_t edge : edge_ids) {
        // The cast needs no check: only edges found live during the loop walk were put in
        // edge_ids.
        const gco_edge* object = static_cast<const gco_edge*>(items[edge].entity);
        for (int end = 0; end < 2; ++end) {
            const int32_t vertex = object->vertid[end];
            // An edge that starts and ends at one vertex is marked by -1 as its second entry, so
            // that the vertex is listed once among its children. Repeating it would be a duplicate
            // child to the kernel.
            if (end == 1 && vertex == object->vertid[0]) {
                edge_vertices.push_back(-1);
                continue;
            }
            auto found = vertex_index.find(vertex);
            if (found == vertex_index.end()) {
                // The new position is the size before the push, so the map and vertex_ids must be
                // extended in this order.
                found = vertex_index.emplace(vertex, static_cast<int>(vertex_ids.size())).first;
                vertex_ids.push_back(vertex);
            }
            edge_vertices.push_back(found->second);
        }
    }

    // 4. Numbers: body 1, shells, faces, loops, edges, vertices.
    const int nedges = static_cast<int>(edge_ids.size());
    const int nvertices = static_cast<int>(vertex_ids.size());
    // Numbers run without gaps through the entity kinds in this order. For a cube the shell is 2,
    // faces start at 3, loops at 9, edges at 15 and vertices at 27, and the total is 27 + 8 - 1 =
    // 34.
    const int first_shell = 2;
    const int first_face = first_shell + shells;
    const int first_loop = first_face + nfaces;
    const int first_edge = first_loop + nloops;
    const int first_vertex = first_edge + nedges;
    const int total = first_vertex + nvertices - 1;
    // These optional checks compare the real counts with the estimate of step 1 and refuse the
    // solid when one is exceeded. The entry of a vertex loop is included in counts.uses, so it
    // allows for its own vertex.
    if (build.count_checks) {
        if (nedges > counts.uses) {
            log_error("Error - MALLOC ERROR edges %d alloc %d used\n", static_cast<int>(counts.uses), nedges);
            return -1;
        }
        if (nvertices > counts.uses) {
            log_error("Error ERROR MALLOC verts %d alloced %d used\n", static_cast<int>(counts.uses), nvertices);
            return -1;
        }
        if (total > bound64) {
            log_error("Error MALLOC ERROR %d allocated, %d used\n", static_cast<int>(bound64), total);
            return -1;
        }
    }

    // Declared before the first list is made, so every return from here on, successful or not,
    // deletes the lists kept so far.
    KernelLists made;
    std::vector<int> types(static_cast<size_t>(total));
    // Indexed by entity number less one, like types. An entry left at 0 means no children, as for
    // vertices and for faces without loops.
    std::vector<int> children_lists(static_cast<size_t>(total), 0);
    auto add_children = [&](int number, const std::vector<int>& children) -> int {
        int list = 0;
        if (create_int_list(children.data(), static_cast<int>(children.size()), &list) != 0) return -1;
        // The list is kept as soon as it exists, so a failure on a later entity still gets it
        // deleted.
        made.keep(list);
        children_lists[static_cast<size_t>(number - 1)] = list;
        return 0;
    };

    std::vector<int> children;
    types[0] = kPsBody;
    // The shells have consecutive numbers directly after the body, so the body's children are 2 up
    // to shells + 1.
    for (int s = 0; s < shells; ++s) children.push_back(first_shell + s);
    if (diags) {
        log_info("body 1   shells");
        for (int c : children) log_continue(" %d", c);
        log_continue(" \n");
    }
    if (full) {
        trace_entity_type(0, "BODY");
        log_info("body 1   shells");
        trace_child_values(children, false);
    }
    if (add_children(1, children) != 0) return -1;
    if (full) {
        trace_child_list("", children);
        log_continue(") written to childs[0], Tag %d\n", children_lists[0]);
    }

    // Carried across the shells, because faceid lists the faces shell by shell. With two shells of
    // 6 and 4 faces, first_face is 4, so shell 2 gets faces 4 to 9 and shell 3 gets 10 to 13.
    int face_number = first_face;
    for (int s = 0; s < shells; ++s) {
        const int shell_number = first_shell + s;
        types[static_cast<size_t>(shell_number - 1)] = kPsShell;
        children.clear();
        for (int32_t k = 0; k < brep->nfaces[s]; ++k) children.push_back(face_number + k);
        face_number += brep->nfaces[s];
        if (diags) {
            log_info("shell [%d] faces - ", shell_number);
            log_children(children, shell_number);
        }
        if (full) {
            trace_entity_type(shell_number - 1, "SHELL");
            log_info("shell [%d] faces - ", shell_number);
            log_continue("      ic=%d\n", shell_number - 1);
            trace_child_values(children, false);
            log_info(" for children of %d\n", shell_number);
        }
        if (add_children(shell_number, children) != 0) return -1;
        if (full) {
            trace_child_list("face ", children);
            log_continue(") written to childs[ic=%d],  Tag %d\n", shell_number - 1,
                         children_lists[static_cast<size_t>(shell_number - 1)]);
        }
    }

    // Runs on over the faces in the order in which the loops were collected, so each face claims
    // the next ndom loop numbers. A different order here would hand loops to the wrong face.
    int loop_number = first_loop;
    for (int f = 0; f < nfaces; ++f) {
        const int number = first_face + f;
        types[static_cast<size_t>(number - 1)] = kPsFace;
        const int32_t ndom = faces[static_cast<size_t>(f)]->ndom;
        children.clear();
        for (int32_t d = 0; d < ndom; ++d) children.push_back(loop_number + d);
        loop_number += ndom;
        if (diags) {
            log_info("face [%3d] loops - ", number);
            log_children(children, number);
        }
        if (full) {
            trace_entity_type(number - 1, "FACE");
            log_info("face [%3d] loops - ", number);
            trace_child_values(children, false);
            log_info(" for children of %d\n", number);
        }
        // A face without loops gets no list at all, and its entry in children_lists stays 0.
        if (ndom > 0 && add_children(number, children) != 0) return -1;
        if (full && ndom > 0) {
            trace_child_list("", children);
            log_continue(") written to childs[%d],  Tag %d\n", number - 1,
                         children_lists[static_cast<size_t>(number - 1)]);
        }
    }

    for (int l = 0; l < nloops; ++l) {
        const int number = first_loop + l;
        types[static_cast<size_t>(number - 1)] = kPsLoop;
        const LoopUses& loop = loops[static_cast<size_t>(l)];
        children.clear();
        if (loop.vertex_loop >= 0) {
            // Vertex-loop vertices were placed at the front of vertex_ids, so the index into
            // loop_vertex_ids serves as an index into the whole vertex list too.
            children.push_back(first_vertex + loop.vertex_loop);
        } else {
            // Turns the signed 1-based position into a signed entity number. With first_edge 15, a
            // use of 3 becomes 17, and -3 becomes -(15 + 3 - 1) = -17; the sign tells the kernel
            // the edge runs backwards in the loop.
            for (int use : loop.edges) children.push_back(use > 0 ? first_edge + use - 1 : -(first_edge - use - 1));
        }
        if (diags) {
            log_info("loop [%3d] edges -  ", number);
            log_children(children, number);
        }
        if (full) {
            trace_entity_type(number - 1, "LOOP");
            log_info("loop [%3d] edges -  ", number);
            trace_child_values(children, true);
            log_info(" for children of %d\n", number);
        }
        if (add_children(number, children) != 0) return -1;
        if (full) {
            trace_child_list(loop.vertex_loop >= 0 ? "(vertex) " : "edge ", children);
            log_continue(") written to childs[%d],  Tag %d\n", number - 1,
                         children_lists[static_cast<size_t>(number - 1)]);
        }
    }

    int cursor = first_edge;
    for (int e = 0; e < nedges; ++e, ++cursor) {
        types[static_cast<size_t>(cursor - 1)] = kPsEdge;
        const int start = first_vertex + edge_vertices[static_cast<size_t>(2 * e)];
        const int end_index = edge_vertices[static_cast<size_t>(2 * e + 1)];
        // For a closed edge end repeats start for the log lines only; the child list below keeps
        // the single vertex.
        const int end = end_index >= 0 ? first_vertex + end_index : start;
        children.assign(1, start);
        if (end_index >= 0) children.push_back(end);
        if (diags) log_info("edge [%3d] vertices -   %d %d\n", cursor, start, end);
        if (full) {
            trace_entity_type(cursor - 1, "EDGE");
            log_info("edge [%3d] vertices -   %d %d\n", cursor, start, end);
        }
        if (add_children(cursor, children) != 0) return -1;
        if (full) {
            trace_child_list("", children);
            log_continue(") written to childs[%d],  Tag %d\n", cursor - 1,
                         children_lists[static_cast<size_t>(cursor - 1)]);
        }
    }
    // The cursor must stop exactly where the vertices begin, otherwise the edge numbers and the
    // vertex numbers used as children would overlap or leave a gap.
    if (cursor != first_vertex) {
        log_error("Error in edge-vertex topology %d %d\n", cursor, first_vertex);
        return -1;
    }
    for (int v = 0; v < nvertices; ++v) {
        // Vertices are the lowest level: they get a type, and their child entry keeps its 0.
        types[static_cast<size_t>(first_vertex + v - 1)] = kPsVertex;
        if (full) trace_entity_type(first_vertex + v - 1, "VERTEX");
    }

    // 5. The three lists of CRTOBY.
    std::vector<int> ids(static_cast<size_t>(total));
    // The id of an entity is its number, so index i in the type, id and child lists describes
    // entity i + 1, and the children written above refer to these same ids.
    for (int i = 0; i < total; ++i) ids[static_cast<size_t>(i)] = i + 1;
    int type_list = 0;
    int id_list = 0;
    int child_list = 0;
    if (create_int_list(types.data(), total, &type_list) != 0) return -1;
    made.keep(type_list);
    if (create_int_list(ids.data(), total, &id_list) != 0) return -1;
    made.keep(id_list);
    // The child entries are themselves tags of kernel lists, so this one has to be a tag list,
    // unlike the type and id lists.
    if (create_tag_list(children_lists.data(), total, &child_list) != 0) return -1;
    made.keep(child_list);
    if (full) {
        trace_kernel_list("child", children_lists);
        trace_kernel_list("type", types);
        trace_kernel_list("id", ids);
    }

    // 6. The body.
    int& ifail = ps_ifail();
    int tag_list = 0;
    int state = 0;
    int failing_id = 0;
    // The kernel takes its arguments by address, and build is const, so the class is passed
    // through a local copy.
    int body_class = build.body_class;
    CRTOBY(&body_class, &type_list, &id_list, &child_list, &tag_list, &state, &failing_id, &ifail);
    // A refused call shows in ifail, while a fault in the topology itself shows in state with
    // ifail still clear, so both have to be tested.
    if (ifail != KI_no_errors || state != KI_topology_ok) {
        // first_vertex - 1 is how many entities come before the vertices. Subtracting it from the
        // failing id gives a 1-based place in vertex_ids: for a cube, id 34 less 26 is the 8th
        // vertex.
        report_topology_fault(ifail, state, failing_id, nvertices, vertex_ids.data(), first_vertex - 1, block);
        return -1;
    }
    // The tags are copied out of this list below, so it can go with the others when the function
    // returns.
    made.keep(tag_list);
    std::vector<int> tags(static_cast<size_t>(total));
    int start = 1;
    int count = total;
    GTTGLI(&tag_list, &start, &count, tags.data(), &ifail);
    if (ifail != KI_no_errors) {
        log_error("Error %d in reading list of topology tags\n", ifail);
        return -1;
    }

    // The results are handed over only now. Moving the vectors leaves the local ones spent, which
    // is why the counts come from the ints taken earlier.
    topology->tags = std::move(tags);
    topology->edge_ids = std::move(edge_ids);
    topology->vertex_ids = std::move(vertex_ids);
    topology->shells = shells;
    topology->faces = nfaces;
    topology->loops = nloops;
    topology->edges = nedges;
    topology->vertices = nvertices;
    return 0;
}

namespace {

// The returned text is used as a format with the failing id as its one argument, so a line may
// contain one %d at most and no other conversion. Lines without it simply ignore the id.
const char* topology_state_line(int state) {
    switch (state) {
    case KI_topology_ok:
        return "INFO : ... input is ok, valid topological body created\n";
    case KI_topology_bad_body:
        return "INFO : ... bad body identifier - either it is not the first id, is not the only body id, or is not "
               "present at all\n";
    case KI_topology_duplicate_id:
        return "INFO : ... duplicate entry in 'ids' integer id %d occurs more than once\n";
    case KI_topology_undefined_child:
        return "INFO : ... undefined child: identifier in 'childs' (%d) is not in 'ids'; this includes negative ids "
               "not referring to edges\n";
    case KI_topology_duplicate_child:
        return "INFO : ... duplicate child: entity has an id (%d) repeated in its child list\n";
    case KI_topology_wrong_child_type:
        return "INFO : ... wrong type of children of entity %d \n";
    case KI_topology_too_few_children:
        return "INFO : ... too few children of entity %d\n";
    case KI_topology_too_many_children:
        return "INFO : ... too many children of entity %d\n";
    case KI_topology_wrong_parent_type:
        return "INFO : ... wrong type of parents of entity %d \n";
    case KI_topology_too_few_parents:
        return "INFO : ... too few parents of entity %d\n";
    case KI_topology_too_many_parents:
        return "INFO : ... too many parents of entity %d\n";
    case KI_topology_disconnected_wire:
        return "INFO : ... disconnected wire %d: in a wire with two loops, the loops do not match\n";
    case KI_topology_invalid_loop:
        return "INFO : ... invalid loop %d : the start and end vertices of the edges in a loop, taking sense into "
               "account, do not all match up\n";
    case KI_topology_connected_shells:
        return "INFO : ... connected shells: two faces sharing an edge (%d) are in different shells\n";
    case KI_topology_disjoint_shell:
        return "INFO : ... disjoint shell %d : the faces in a shell are not all connected (by edges)\n";
    default:
        return "INFO : ... unexpected return code\n";
    }
}

// position counts from 1. Anything outside 1 to count gives null, so the report can ask for the
// neighbours of the first or last vertex without testing the range itself.
const gco_vertex* vertex_at(const gco_block* block, int count, const int32_t* vertex_ids, int position) {
    if (!vertex_ids || position < 1 || position > count) return nullptr;
    return live_object<gco_vertex>(block->gco_data, block->num_ents, vertex_ids[position - 1], GCO_VERTEX);
}

// Position of face among the first shell's faces of solid, -1 when absent.
int face_position(const gco_brep* brep, int32_t face) {
    // A null brep is allowed, because the vertex's solid may not name a live solid.
    if (!brep || brep->nshells < 1 || !brep->nfaces || !brep->faceid) return -1;
    for (int32_t i = 0; i < brep->nfaces[0]; ++i)
        if (brep->faceid[i] == face) return i;
    return -1;
}

void report_non_manifold_vertex(int failing_id, int vertex_count, const int32_t* vertex_ids, int entities_before,
                                const gco_block* block) {
    log_error("ERROR: ... non-manifold vertex %d : this will be returned where the edges at a vertex are not all "
              "loop-connected.\n",
              failing_id);
    // The failing id is an entity number; taking off the entities before the vertices gives the
    // 1-based vertex position. An id that belongs to no vertex falls out of range and ends in the
    // message that the coordinates cannot be located.
    const int k = failing_id - entities_before;
    const gco_vertex* vertex = block ? vertex_at(block, vertex_count, vertex_ids, k) : nullptr;
    if (vertex) {
        log_error("INFO : ... Vertex at %f %f %f\n", vertex->org[0], vertex->org[1], vertex->org[2]);
        log_error("INFO : ... Vertex has %d edges\n", vertex->ncurves);
        const gco_brep* brep = solid_at(block, vertex->solid);
        // The null test sits in the loop condition, so a vertex with a count but no edge list
        // prints the count and no edges.
        for (int32_t i = 0; vertex->edgelist && i < vertex->ncurves; ++i) {
            const int32_t edge_id = vertex->edgelist[i];
            const gco_edge* edge = live_object<gco_edge>(block->gco_data, block->num_ents, edge_id, GCO_EDGE);
            // An edge id that is not live is still printed, with -1 for its faces, and
            // face_position then looks for -1.
            const int32_t face0 = edge ? edge->faceid[0] : -1;
            const int32_t face1 = edge ? edge->faceid[1] : -1;
            log_error("INFO : ...  edge %d - faces %d %d, index %d %d\n", edge_id, face0, face1,
                      face_position(brep, face0), face_position(brep, face1));
        }
    } else {
        log_error("INFO : ... Cannot locate vertex coords - failid %d\n", failing_id);
    }
    // Next and last mean neighbours in the order of the vertex list, not neighbours along an edge.
    // They help to place the fault when the vertex itself could not be found.
    if (const gco_vertex* next = block ? vertex_at(block, vertex_count, vertex_ids, k + 1) : nullptr)
        log_error("INFO : ... Next vertex at %f %f %f\n", next->org[0], next->org[1], next->org[2]);
    if (const gco_vertex* last = block ? vertex_at(block, vertex_count, vertex_ids, k - 1) : nullptr)
        log_error("INFO : ... Last vertex at %f %f %f\n", last->org[0], last->org[1], last->org[2]);
    log_error("INFO : ... The body will be created by sewing\n");
}

}  // namespace

int report_topology_fault(int ifail, int state, int failing_id, int vertex_count, const int32_t* vertex_ids,
                          int entities_before, const gco_block* block) {
    // When the call itself failed, only its error code is reported; state and the failing id are
    // not looked at.
    if (ifail != KI_no_errors) {
        log_info("INFO : A problem (%d) has been encountered when creating the topology of the body\n", ifail);
        log_info("INFO : ... The body will be created by sewing\n");
        return 0;
    }
    // This state is handled before the general lines because topology_state_line has no entry for
    // it, and its report needs the block to describe the vertex and its edges.
    if (state == KI_topology_non_manifold_vertex) {
        log_error("INFO : A fault (%d) has been encountered when creating the topology of the body :-\n", state);
        report_non_manifold_vertex(failing_id, vertex_count, vertex_ids, entities_before, block);
        return 0;
    }
    log_info("INFO : A fault (%d) has been encountered when creating the topology of the body :-\n", state);
    log_info(topology_state_line(state), failing_id);
    log_info("INFO : ... The body will be created by sewing\n");
    return 0;
}

std::vector<int32_t> solid_face_ids(const gco_block* block, int32_t solid) {
    // The two solid types are tried in turn, since the lookup accepts one type at a time.
    const auto* brep = live_block_object<gco_brep>(block, solid, GCO_BREP);
    if (brep == nullptr) brep = live_block_object<gco_brep>(block, solid, GCO_OPEN_SOLID);
    if (brep == nullptr || brep->faceid == nullptr) return {};
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    // Covers both a solid without faces and the negative total for bad counts, so the range copied
    // below is not empty or reversed.
    if (total <= 0) return {};
    // The ids are copied, so the caller's list stays usable if the solid's own array changes
    // later.
    return std::vector<int32_t>(brep->faceid, brep->faceid + total);
}

int edge_entity_pair(int edge, int entity_class, int out[2], const char* trace_error, const char* list_error) {
    int list = 0, count = 0, ifail = 0;
    IDCOEN(&edge, &entity_class, &list, &count, &ifail);
    // Exactly two entities are required because out has room for two. An edge with one face, or a
    // closed edge with one vertex, therefore ends here with -1.
    if (ifail != 0 || count != 2) {
        log_error("%s", trace_error);
        // The list exists only if the kernel call succeeded, so with a wrong count it must still
        // be deleted, and after an error there is none.
        if (ifail == 0) ps_delete_entity(list);
        return -1;
    }
    const int start = 1;
    GTTGLI(&list, &start, &count, out, &ifail);
    // Deleted before ifail is examined, so the list goes whether or not it could be read.
    ps_delete_entity(list);
    if (ifail != 0) {
        log_error("%s", list_error);
        return -1;
    }
    return 0;
}
