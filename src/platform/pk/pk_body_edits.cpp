// Changes to a body's graph: NEGENT (the body turned inside out) and PIERCE
// (a face taken out, leaving a hole), and the deletion of a body's graph
// with its attributes (DELENT of a body). Every check and every payload is
// made before the first change to the session; the changes are journaled.
#include "platform/pk/pk_body_edits.h"

#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

int delete_body(int body) {
    const TopologyData* found = nullptr;
    if (int code = find_body(body, &found)) return code;
    if (int code = delete_fins(body)) return code;
    const std::vector<int> entities = body_entities(body);
    if (int code = delete_enquiry_geometry(entities)) return code;
    return delete_with_attributes(entities);
}

namespace {

// A loop's children: whether it is a vertex loop (one vertex).
bool is_vertex_loop(const TopologyData& loop) {
    const std::vector<int>& children = loop.child_tags();
    const TopologyData* first = nullptr;
    return children.size() == 1 && find_topology(std::abs(children[0]), &first) == KI_no_errors &&
           first->cls == KI_class_vertex;
}

// The completed shape of a body turned inside out: the same sub-shapes
// (so the same tags), each the other way round.
std::shared_ptr<const CompletedBody> reversed(const CompletedBody& completed, const TopologyExtras& body_extras) {
    auto turned = std::make_shared<CompletedBody>();
    turned->version = body_extras.version;
    turned->shape_version = body_extras.shape_version;
    turned->shape = completed.shape.Reversed();
    turned->tag_of = completed.tag_of;
    for (const auto& entry : completed.shape_of) turned->shape_of.emplace(entry.first, entry.second.Reversed());
    return turned;
}

int negate_body(int body) {
    Session& s = session();
    const TopologyData* found = nullptr;
    if (int code = find_body(body, &found)) return code;
    std::vector<std::pair<int, TopologyData>> changed;
    for (int tag : body_entities(body)) {
        const TopologyData* entity = nullptr;
        if (find_topology(tag, &entity) != KI_no_errors) continue;
        if (entity->cls == KI_class_face) {
            TopologyData face = *entity;
            face.same_sense = !face.same_sense;
            changed.emplace_back(tag, std::move(face));
        } else if (entity->cls == KI_class_loop && !entity->child_tags().empty() && !is_vertex_loop(*entity)) {
            const std::vector<int>& edges = entity->child_tags();
            auto turned = std::make_shared<std::vector<int>>(edges.rbegin(), edges.rend());
            for (int& edge : *turned) edge = -edge;
            TopologyData loop = *entity;
            loop.children = std::move(turned);
            changed.emplace_back(tag, std::move(loop));
        }
    }
    // The body's new version; a completed shape kept for the version before
    // is turned round for it rather than made again.
    TopologyData turned_body = *found;
    auto extras = found->extras ? std::make_shared<TopologyExtras>(*found->extras) : std::make_shared<TopologyExtras>();
    give_new_version(extras.get());
    extras->completed.reset();
    if (found->extras && found->extras->completed && found->extras->completed->version == found->extras->version)
        extras->completed = reversed(*found->extras->completed, *extras);
    turned_body.extras = std::move(extras);
    changed.emplace_back(body, std::move(turned_body));
    for (auto& entry : changed)
        if (int code = s.replace(entry.first, std::move(entry.second))) return code;
    return KI_no_errors;
}

// PIERCE: the face and its loops go; edges and vertices no other face uses
// go with them; a shell the face held together is split into one shell per
// group of faces still connected by edges.
int pierce_face(int face) {
    Session& s = session();
    const TopologyData* face_data = nullptr;
    if (int code = find_topology(face, &face_data, KI_class_face)) return code;
    const int body = face_data->body;
    const TopologyData* body_data = nullptr;
    if (int code = find_body(body, &body_data)) return code;
    const std::vector<int> face_loops = face_data->child_tags();
    const std::unordered_set<int> pierced_loops(face_loops.begin(), face_loops.end());

    // The shell of the face; the uses of every edge and vertex by what stays.
    int shell = 0;
    std::vector<int> shell_faces;
    std::unordered_map<int, int> uses;  // edge or vertex tag -> uses by loops and edges that stay
    std::vector<int> entities = body_entities(body);
    for (int tag : entities) {
        const TopologyData* entity = nullptr;
        if (find_topology(tag, &entity) != KI_no_errors) continue;
        const std::vector<int>& children = entity->child_tags();
        if (entity->cls == KI_class_shell && std::find(children.begin(), children.end(), face) != children.end()) {
            shell = tag;
            shell_faces = children;
        }
        if (entity->cls == KI_class_loop && !pierced_loops.count(tag))
            for (int child : children) ++uses[std::abs(child)];
    }
    if (shell == 0) return KI_internal_failure;  // a face outside every shell of its body
    // The face's only shell left empty would leave the body without a face.
    if (shell_faces.size() < 2) return KI_bad_value;

    std::vector<int> removed{face};
    removed.insert(removed.end(), face_loops.begin(), face_loops.end());
    std::unordered_set<int> gone_edges;
    std::vector<int> maybe_gone_vertices;
    for (int loop : face_loops) {
        const TopologyData* loop_data = nullptr;
        if (find_topology(loop, &loop_data) != KI_no_errors) continue;
        for (int child : loop_data->child_tags()) {
            const int tag = std::abs(child);
            const TopologyData* entity = nullptr;
            if (find_topology(tag, &entity) != KI_no_errors) continue;
            if (entity->cls == KI_class_vertex) {
                maybe_gone_vertices.push_back(tag);
            } else if (uses[tag] == 0 && gone_edges.insert(tag).second) {
                removed.push_back(tag);
                for (int vertex : entity->child_tags()) maybe_gone_vertices.push_back(vertex);
            }
        }
    }
    // Vertices still at an end of an edge that stays.
    for (int tag : entities) {
        const TopologyData* entity = nullptr;
        if (find_topology(tag, &entity) != KI_no_errors || entity->cls != KI_class_edge || gone_edges.count(tag))
            continue;
        for (int vertex : entity->child_tags()) ++uses[vertex];
    }
    std::unordered_set<int> gone_vertices;
    for (int vertex : maybe_gone_vertices)
        if (uses[vertex] == 0 && gone_vertices.insert(vertex).second) removed.push_back(vertex);

    // The faces that stay in the shell, in groups connected by edges.
    std::vector<int> staying;
    for (int tag : shell_faces)
        if (tag != face) staying.push_back(tag);
    DisjointSets connected(staying.size());
    std::unordered_map<int, std::size_t> first_face_of_edge;
    for (std::size_t i = 0; i < staying.size(); ++i) {
        const TopologyData* f = nullptr;
        if (find_topology(staying[i], &f) != KI_no_errors) continue;
        for (int loop : f->child_tags()) {
            const TopologyData* l = nullptr;
            if (find_topology(loop, &l) != KI_no_errors || is_vertex_loop(*l)) continue;
            for (int edge : l->child_tags()) {
                auto seen = first_face_of_edge.emplace(std::abs(edge), i);
                if (!seen.second) connected.join(i, seen.first->second);
            }
        }
    }
    std::vector<std::vector<int>> groups;
    std::unordered_map<std::size_t, std::size_t> group_of_root;
    for (std::size_t i = 0; i < staying.size(); ++i) {
        auto group = group_of_root.emplace(connected.root(i), groups.size());
        if (group.second) groups.emplace_back();
        groups[group.first->second].push_back(staying[i]);
    }

    // Payloads: the shell with its first group, a new shell for each other
    // group, the body with them after its shell and a sheet's type.
    TopologyData kept_shell;
    {
        const TopologyData* shell_data = nullptr;
        if (int code = find_topology(shell, &shell_data)) return code;
        kept_shell = *shell_data;
    }
    kept_shell.children = std::make_shared<const std::vector<int>>(groups[0]);
    std::vector<TopologyData> new_shells;
    for (std::size_t g = 1; g < groups.size(); ++g) {
        TopologyData split;
        split.cls = KI_class_shell;
        split.body = body;
        split.children = std::make_shared<const std::vector<int>>(groups[g]);
        new_shells.push_back(std::move(split));
    }
    TopologyData new_body = *body_data;
    std::vector<int> body_shells = body_data->child_tags();
    const auto shell_at = std::find(body_shells.begin(), body_shells.end(), shell) - body_shells.begin();
    const int first_new = s.last_tag() + 1;
    for (std::size_t g = 0; g < new_shells.size(); ++g)
        body_shells.insert(body_shells.begin() + shell_at + 1 + static_cast<std::ptrdiff_t>(g),
                           first_new + static_cast<int>(g));
    new_body.children = std::make_shared<const std::vector<int>>(std::move(body_shells));
    if (body_data->extras && body_data->extras->body_type == KI_body_solid) {
        auto extras = std::make_shared<TopologyExtras>(*body_data->extras);
        extras->body_type = KI_body_sheet;
        new_body.extras = std::move(extras);
    }

    for (std::size_t g = 0; g < new_shells.size(); ++g) {
        int tag = 0;
        if (int code = s.add(std::move(new_shells[g]), &tag)) return code;
        if (tag != first_new + static_cast<int>(g)) return KI_internal_failure;
    }
    if (int code = s.replace(shell, std::move(kept_shell))) return code;
    if (int code = s.replace(body, std::move(new_body))) return code;
    if (int code = delete_with_attributes(removed)) return code;
    return touch_body(body);
}

}  // namespace

}  // namespace pk_layer

extern "C" void NEGENT(const int* body, int* ifail) {
    pk_layer::classic_call("NEGENT", ifail, [&]() -> int {
        if (!body) return KI_null_argument;
        return pk_layer::negate_body(*body);
    });
}

extern "C" void PIERCE(const int* face, int* ifail) {
    pk_layer::classic_call("PIERCE", ifail, [&]() -> int {
        if (!face) return KI_null_argument;
        return pk_layer::pierce_face(*face);
    });
}
