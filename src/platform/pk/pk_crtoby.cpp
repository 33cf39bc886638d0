// CRTOBY: a body's whole topology (body, shells, faces, loops, edges,
// vertices) made in one call from integer lists, without geometry.
//
// The graph is checked in full before anything is made, in passes over the
// lists, each near-linear in the number of entities and child references:
//   1. the body: the first entity, and the only one (15102);
//   2. the identifiers: each once (15103);
//   3. the child lists, parent by parent in list order: too many children
//      for the parent's class (15108) before its list is walked, then per
//      child: defined (15104), of the class the parent takes (15106),
//      not repeated (15105), not over its parents' limit (15111);
//   4. too few children (15107);
//   5. parents: every entity but the body has one (15110; an edge of a
//      solid has two), of one kind (15109);
//   6. loops chain head to tail, with the edges' senses (15113);
//   7. wires of a general body: an edge in both senses in one face makes
//      it a wire face, whose every edge must be so (15112);
//   8. faces sharing an edge lie in one shell (15114);
//   9. each shell's faces are connected by edges (15115);
//  10. the edges at each vertex are connected through the loops (15116).
// Walking a child list stops at the first fault, and every child's class
// has a bound on its parents (a shell, face or loop one, an edge two, a
// vertex as many as its edges allow), so a list shared by many parents is
// not walked again and again: the passes stay linear however the lists
// are given.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pk/pk_body_edits.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

constexpr int kNone = -1;

// The live list a tag names, of the wanted type: 0 or a code.
int find_input_list(int tag, int type, const ListData** list) {
    const Entity* entity = session().find(tag);
    if (!entity) return KI_bad_tag;
    *list = std::get_if<ListData>(entity);
    if (!*list) return KI_wrong_class;
    return (*list)->type == type ? KI_no_errors : KI_wrong_list_type;
}

// The class a parent's children must have (a loop's may also be one vertex).
int child_class_of(int parent_class) {
    switch (parent_class) {
        case KI_class_body: return KI_class_shell;
        case KI_class_shell: return KI_class_face;
        case KI_class_face: return KI_class_loop;
        case KI_class_loop: return KI_class_edge;
        case KI_class_edge: return KI_class_vertex;
        default: return 0;
    }
}

bool is_topology_class(int cls) { return cls >= KI_class_vertex && cls <= KI_class_body; }

// The graph as given, by position in the lists, and what the checks find.
class Graph {
public:
    int body_class = 0;
    std::vector<int> type, id;
    std::vector<const ListData*> lists;  // each entity's child list, null for none

    // Filled by the checks.
    std::vector<std::size_t> first_child;  // into child / sign, per entity
    std::vector<int> child;                // child positions, parent by parent
    std::vector<signed char> sign;         // +1, or -1 for an edge a loop runs against
    std::vector<int> parent;               // the (last) parent's position, kNone for none
    std::vector<int> uses;                 // child references to the entity
    std::vector<int> loop_uses;            // a vertex: vertex loops on it
    std::vector<int> use_loop[2];          // an edge: the loops using it, in order
    std::vector<signed char> use_sign[2];  // ... and their senses
    std::vector<char> wire_face;           // a face of a general body that is a wire

    std::size_t size() const { return type.size(); }
    std::size_t children(std::size_t i) const { return first_child[i + 1] - first_child[i]; }

    // Runs every check: 15101, or the state of the first fault with its
    // identifier in *failing.
    int check(int* failing) {
        *failing = 0;
        for (auto pass : {&Graph::check_body, &Graph::check_ids, &Graph::check_children, &Graph::check_child_counts,
                          &Graph::check_parents, &Graph::check_loops, &Graph::check_wires, &Graph::check_shells,
                          &Graph::check_connected_shells, &Graph::check_vertices}) {
            const int state = (this->*pass)(failing);
            if (state != KI_topology_ok) return state;
        }
        return KI_topology_ok;
    }

    // The body type the graph makes (after the checks passed).
    int body_type() const {
        if (body_class == KI_topology_solid) return KI_body_solid;
        if (body_class == KI_topology_sheet) return KI_body_sheet;
        std::size_t loops = 0, wire_loops = 0, vertex_loops = 0;
        for (std::size_t i = 0; i < size(); ++i) {
            if (type[i] != KI_class_loop) continue;
            ++loops;
            if (wire_face[static_cast<std::size_t>(parent[i])]) ++wire_loops;
            if (children(i) == 1 && type[static_cast<std::size_t>(child[first_child[i]])] == KI_class_vertex)
                ++vertex_loops;
        }
        if (loops == 1 && vertex_loops == 1) return KI_body_acorn;
        if (loops > 0 && wire_loops == loops) return KI_body_wire;
        return KI_body_sheet;
    }

private:
    std::unordered_map<int, int> position_;  // id -> position

    int fail(int state, int failing_id, int* failing) {
        *failing = failing_id;
        return state;
    }

    int check_body(int* failing) {
        if (size() == 0) return fail(KI_topology_bad_body, 0, failing);
        if (type[0] != KI_class_body) return fail(KI_topology_bad_body, id[0], failing);
        for (std::size_t i = 1; i < size(); ++i)
            if (type[i] == KI_class_body) return fail(KI_topology_bad_body, id[i], failing);
        return KI_topology_ok;
    }

    int check_ids(int* failing) {
        position_.reserve(size());
        for (std::size_t i = 0; i < size(); ++i)
            if (!position_.emplace(id[i], static_cast<int>(i)).second)
                return fail(KI_topology_duplicate_id, id[i], failing);
        return KI_topology_ok;
    }

    int position_of(std::int64_t identifier) const {
        if (identifier <= 0 || identifier > std::numeric_limits<int>::max()) return kNone;
        auto found = position_.find(static_cast<int>(identifier));
        return found == position_.end() ? kNone : found->second;
    }

    // The most parents (child references) an entity of a class may have:
    // vertices are bounded by their edges' and loops' child counts instead.
    static int parent_limit(int cls) {
        if (cls == KI_class_edge) return 2;
        if (cls == KI_class_vertex) return std::numeric_limits<int>::max();
        return 1;
    }

    int check_children(int* failing) {
        const std::size_t n = size();
        first_child.assign(n + 1, 0);
        parent.assign(n, kNone);
        uses.assign(n, 0);
        loop_uses.assign(n, 0);
        for (auto& loops : use_loop) loops.assign(n, kNone);
        for (auto& signs : use_sign) signs.assign(n, 0);
        // The parent whose list last named an entity in each sense, to find
        // a child repeated in one list.
        std::vector<int> seen_plus(n, kNone), seen_minus(n, kNone);
        for (std::size_t i = 0; i < n; ++i) {
            first_child[i] = child.size();
            const ListData* list = lists[i];
            const std::size_t count = list ? list->values.size() : 0;
            const int cls = type[i];
            if ((cls == KI_class_vertex && count > 0) || (cls == KI_class_edge && count > 2))
                return fail(KI_topology_too_many_children, id[i], failing);
            for (std::size_t k = 0; k < count; ++k) {
                const std::int64_t value = list->values[k];
                const bool negative = value < 0;
                const int at = position_of(negative ? -value : value);
                if (at == kNone) return fail(KI_topology_undefined_child, list->values[k], failing);
                const std::size_t c = static_cast<std::size_t>(at);
                const int child_cls = type[c];
                // Only a loop names an edge against its sense; any other
                // negative identifier names nothing.
                if (negative && !(cls == KI_class_loop && child_cls == KI_class_edge))
                    return fail(KI_topology_undefined_child, list->values[k], failing);
                const bool vertex_loop = cls == KI_class_loop && child_cls == KI_class_vertex;
                if (child_cls != child_class_of(cls) && !vertex_loop)
                    return fail(KI_topology_wrong_child_type, id[i], failing);
                if (vertex_loop && count > 1) return fail(KI_topology_too_many_children, id[i], failing);
                std::vector<int>& seen = negative ? seen_minus : seen_plus;
                if (seen[c] == static_cast<int>(i)) return fail(KI_topology_duplicate_child, id[c], failing);
                seen[c] = static_cast<int>(i);
                if (vertex_loop) ++loop_uses[c];
                if (uses[c] >= parent_limit(child_cls) || loop_uses[c] > 1)
                    return fail(KI_topology_too_many_parents, id[c], failing);
                if (child_cls == KI_class_edge) {
                    use_loop[uses[c]][c] = static_cast<int>(i);
                    use_sign[uses[c]][c] = negative ? -1 : 1;
                }
                ++uses[c];
                parent[c] = static_cast<int>(i);
                child.push_back(at);
                sign.push_back(negative ? -1 : 1);
            }
        }
        first_child[n] = child.size();
        return KI_topology_ok;
    }

    // A body needs a shell, a shell a face, a loop an edge or a vertex. A
    // face may have no loop (a whole closed surface), an edge no vertex (a
    // ring).
    int check_child_counts(int* failing) {
        for (std::size_t i = 0; i < size(); ++i) {
            const int cls = type[i];
            if ((cls == KI_class_body || cls == KI_class_shell || cls == KI_class_loop) && children(i) == 0)
                return fail(KI_topology_too_few_children, id[i], failing);
        }
        return KI_topology_ok;
    }

    // Every entity but the body has a parent; an edge of a solid bounds two
    // faces. A vertex is the vertex of a vertex loop or an end of edges, not
    // both; an edge's two uses run in opposite senses.
    int check_parents(int* failing) {
        for (std::size_t i = 1; i < size(); ++i) {
            if (uses[i] == 0) return fail(KI_topology_too_few_parents, id[i], failing);
            if (type[i] == KI_class_vertex && loop_uses[i] > 0 && uses[i] > loop_uses[i])
                return fail(KI_topology_wrong_parent_type, id[i], failing);
            if (type[i] != KI_class_edge) continue;
            if (body_class == KI_topology_solid && uses[i] < 2)
                return fail(KI_topology_too_few_parents, id[i], failing);
            if (uses[i] == 2 && use_sign[0][i] == use_sign[1][i])
                return fail(KI_topology_wrong_parent_type, id[i], failing);
        }
        return KI_topology_ok;
    }

    // The vertices an edge runs from and to in a sense (kNone for a ring).
    int start_of(std::size_t edge, int sense) const {
        const std::size_t n = children(edge);
        if (n == 0) return kNone;
        const std::size_t first = first_child[edge];
        return child[first + (sense > 0 || n == 1 ? 0 : 1)];
    }
    int end_of(std::size_t edge, int sense) const {
        const std::size_t n = children(edge);
        if (n == 0) return kNone;
        const std::size_t first = first_child[edge];
        return child[first + (sense < 0 || n == 1 ? 0 : 1)];
    }

    // Calls turn(loop, a, b) at each place a loop of edges passes from the
    // edge use at a (into child / sign) to the next one at b (the first
    // after the last), loop by loop in list order, until it answers false:
    // then the loop's position, otherwise kNone.
    template <class Turn>
    int find_turn(Turn turn) const {
        for (std::size_t i = 0; i < size(); ++i) {
            if (type[i] != KI_class_loop) continue;
            const std::size_t first = first_child[i], n = children(i);
            if (type[static_cast<std::size_t>(child[first])] == KI_class_vertex) continue;
            for (std::size_t k = 0; k < n; ++k)
                if (!turn(i, first + k, first + (k + 1) % n)) return static_cast<int>(i);
        }
        return kNone;
    }

    std::size_t edge_at(std::size_t use) const { return static_cast<std::size_t>(child[use]); }

    // Each edge of a loop starts where the one before it ends (the last
    // before the first); a ring edge (no vertex) makes a loop by itself, or
    // with itself the other way.
    int check_loops(int* failing) {
        const int bad = find_turn([this](std::size_t, std::size_t a, std::size_t b) {
            const std::size_t ea = edge_at(a), eb = edge_at(b);
            if (children(ea) == 0 || children(eb) == 0) return ea == eb;
            return end_of(ea, sign[a]) == start_of(eb, sign[b]);
        });
        if (bad != kNone) return fail(KI_topology_invalid_loop, id[static_cast<std::size_t>(bad)], failing);
        return KI_topology_ok;
    }

    std::size_t face_of_use(std::size_t edge, int use) const {
        return static_cast<std::size_t>(parent[static_cast<std::size_t>(use_loop[use][edge])]);
    }

    // In a general body, a face that runs along an edge both ways is a
    // wire; every edge of a wire face is run both ways in it (a wire of two
    // loops has each loop the other reversed).
    int check_wires(int* failing) {
        wire_face.assign(size(), 0);
        if (body_class != KI_topology_general) return KI_topology_ok;
        for (std::size_t e = 0; e < size(); ++e)
            if (type[e] == KI_class_edge && uses[e] == 2 && face_of_use(e, 0) == face_of_use(e, 1))
                wire_face[face_of_use(e, 0)] = 1;
        for (std::size_t e = 0; e < size(); ++e) {
            if (type[e] != KI_class_edge) continue;
            for (int u = 0; u < uses[e]; ++u) {
                if (!wire_face[face_of_use(e, u)]) continue;
                if (uses[e] < 2 || face_of_use(e, 0) != face_of_use(e, 1))
                    return fail(KI_topology_disconnected_wire, id[static_cast<std::size_t>(use_loop[u][e])], failing);
            }
        }
        return KI_topology_ok;
    }

    int shell_of_face(std::size_t face) const { return parent[face]; }

    int check_shells(int* failing) {
        for (std::size_t e = 0; e < size(); ++e)
            if (type[e] == KI_class_edge && uses[e] == 2 &&
                shell_of_face(face_of_use(e, 0)) != shell_of_face(face_of_use(e, 1)))
                return fail(KI_topology_connected_shells, id[e], failing);
        return KI_topology_ok;
    }

    int check_connected_shells(int* failing) {
        DisjointSets faces(size());
        for (std::size_t e = 0; e < size(); ++e)
            if (type[e] == KI_class_edge && uses[e] == 2) faces.join(face_of_use(e, 0), face_of_use(e, 1));
        std::vector<int> shell_root(size(), kNone);
        for (std::size_t f = 0; f < size(); ++f) {
            if (type[f] != KI_class_face) continue;
            const std::size_t shell = static_cast<std::size_t>(parent[f]);
            const int root = static_cast<int>(faces.root(f));
            if (shell_root[shell] == kNone) shell_root[shell] = root;
            else if (shell_root[shell] != root) return fail(KI_topology_disjoint_shell, id[shell], failing);
        }
        return KI_topology_ok;
    }

    // Each edge has two ends (2e its start, 2e + 1 its end; both at the one
    // vertex of a closed edge, which runs through it, so they are joined).
    // Where a loop passes a vertex from one edge to the next, their ends
    // there are joined; the ends at each vertex must then all be joined.
    int check_vertices(int* failing) {
        const std::size_t n = size();
        DisjointSets ends(2 * n);
        auto end_node = [](std::size_t edge, int sense, bool at_end) {
            return 2 * edge + ((sense > 0) == at_end ? 1 : 0);
        };
        for (std::size_t i = 0; i < n; ++i)
            if (type[i] == KI_class_edge && children(i) == 1) ends.join(2 * i, 2 * i + 1);
        find_turn([&](std::size_t, std::size_t a, std::size_t b) {
            if (children(edge_at(a)) > 0)  // a ring touches no vertex
                ends.join(end_node(edge_at(a), sign[a], true), end_node(edge_at(b), sign[b], false));
            return true;
        });
        std::vector<std::size_t> vertex_root(n, 2 * n);
        std::vector<char> bad(n, 0);
        for (std::size_t e = 0; e < n; ++e) {
            if (type[e] != KI_class_edge || children(e) == 0) continue;
            for (int at_end = 0; at_end < 2; ++at_end) {
                const std::size_t v = static_cast<std::size_t>(at_end ? end_of(e, 1) : start_of(e, 1));
                const std::size_t root = ends.root(2 * e + static_cast<std::size_t>(at_end));
                if (vertex_root[v] == 2 * n) vertex_root[v] = root;
                else if (vertex_root[v] != root) bad[v] = 1;
            }
        }
        for (std::size_t v = 0; v < n; ++v)
            if (bad[v]) return fail(KI_topology_non_manifold_vertex, id[v], failing);
        return KI_topology_ok;
    }
};

// Reads and checks the argument lists into the graph: 0 or a code.
int read_graph(int body_class, int types_tag, int ids_tag, int children_tag, Graph* graph) {
    if (body_class != KI_topology_solid && body_class != KI_topology_sheet && body_class != KI_topology_general)
        return KI_bad_token;
    const ListData *types = nullptr, *ids = nullptr, *children = nullptr;
    if (int code = find_input_list(types_tag, KI_class_integer_list, &types)) return code;
    if (int code = find_input_list(ids_tag, KI_class_integer_list, &ids)) return code;
    if (int code = find_input_list(children_tag, KI_class_tag_list, &children)) return code;
    const std::size_t n = types->values.size();
    if (ids->values.size() != n || children->values.size() != n) return KI_out_of_range;
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_topology_class(types->values[i])) return KI_bad_token;
        if (ids->values[i] <= 0) return KI_bad_value;
    }
    graph->body_class = body_class;
    graph->type = types->values;
    graph->id = ids->values;
    graph->lists.assign(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const int tag = children->values[i];
        if (tag == 0) continue;
        if (int code = find_input_list(tag, KI_class_integer_list, &graph->lists[i])) return code;
    }
    return KI_no_errors;
}

// Makes the entities of a checked graph, with tags from `first` on in list
// order, and the tag list of them: 0 or a code, nothing left made then.
int make_graph(const Graph& graph, int* tags) {
    Session& s = session();
    const std::size_t n = graph.size();
    const std::int64_t first = static_cast<std::int64_t>(s.last_tag()) + 1;
    if (first + static_cast<std::int64_t>(n) > std::numeric_limits<int>::max()) return KI_tags_exhausted;
    const int body = static_cast<int>(first);
    // Every payload is made before the first entity, so that running out
    // of memory leaves nothing behind.
    std::vector<TopologyData> made(n);
    ListData list;
    list.type = KI_class_tag_list;
    list.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        TopologyData& entity = made[i];
        entity.cls = graph.type[i];
        entity.body = body;
        list.values[i] = static_cast<int>(first + static_cast<std::int64_t>(i));
        const std::size_t count = graph.children(i);
        if (count > 0) {
            auto children = std::make_shared<std::vector<int>>(count);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t at = graph.first_child[i] + k;
                (*children)[k] = graph.sign[at] * static_cast<int>(first + graph.child[at]);
            }
            entity.children = std::move(children);
        }
    }
    auto extras = std::make_shared<TopologyExtras>();
    extras->body_type = graph.body_type();
    give_new_version(extras.get());
    made[0].extras = std::move(extras);

    int added = 0;
    // Out of memory part way: what was made goes again (as far as the
    // journal lets it).
    auto undo = [&]() {
        try {
            for (int k = added - 1; k >= 0; --k) s.remove(body + k);
        } catch (...) {
        }
    };
    try {
        for (std::size_t i = 0; i < n; ++i) {
            int tag = 0;
            if (int code = s.add(std::move(made[i]), &tag)) {
                undo();
                return code;
            }
            ++added;
            if (tag != body + static_cast<int>(i)) {
                undo();
                return KI_internal_failure;
            }
        }
        int list_tag = 0;
        if (int code = s.add(std::move(list), &list_tag)) {
            undo();
            return code;
        }
        *tags = list_tag;
    } catch (...) {
        undo();
        throw;
    }
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

extern "C" void CRTOBY(const int* body_class, const int* types, const int* ids, const int* children, int* tags,
                       int* state, int* failing_id, int* ifail) {
    pk_layer::classic_call("CRTOBY", ifail, [&]() -> int {
        if (!body_class || !types || !ids || !children || !tags || !state || !failing_id) return KI_null_argument;
        pk_layer::Graph graph;
        if (int code = pk_layer::read_graph(*body_class, *types, *ids, *children, &graph)) return code;
        int failing = 0;
        const int checked = graph.check(&failing);
        if (checked != KI_topology_ok) {
            *tags = 0;
            *state = checked;
            *failing_id = failing;
            return KI_no_errors;
        }
        int made = 0;
        if (int code = pk_layer::make_graph(graph, &made)) return code;
        *tags = made;
        *state = KI_topology_ok;
        *failing_id = 0;
        return KI_no_errors;
    });
}
