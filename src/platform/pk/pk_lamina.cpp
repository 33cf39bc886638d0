// Minimal bodies and scribing: CRMINO, SCRIBE.
//
// A minimal body (an acorn) is one vertex in the kernel's own form: body ->
// shell -> face without a surface -> vertex loop -> vertex carrying the
// point. SCRIBE draws edges onto such a body and onto wire bodies, keeping
// the same form (pk_topology.h): the edges lie in the shell's face without a
// surface, each in a loop of its own that runs along it both ways. The first
// edge takes the acorn's vertex loop's place (the acorn's
// vertex stays only where the edge starts or ends on it). When an edge
// closes the body's single open chain (or a whole closed curve is scribed on
// an acorn), the face is divided into two faces without surfaces that share
// the closed loop in opposite senses: the first face's loop runs the way the
// chain was scribed, the second's the other way; the body is then a sheet,
// ready for a surface to be attached to one face.
//
// Every change goes through the session (journaled) and ends with
// touch_body; entities are added before anything existing is changed, and
// taken back when an addition fails, so a failed call changes nothing.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// Points this close (millimetres) are one point: a scribed end on a vertex,
// a curve touching an edge.
constexpr double kJoin = kLinearPrecision * kMillimetresPerMetre;
// Where a contact lies this close to a vertex, it is at the vertex.
constexpr double kAtVertex = 10.0 * kJoin;
// Points of a new edge's inside compared with each existing edge, beyond the
// nearest points found, so that an edge running along another is caught.
constexpr int kOverlapSamples = 8;

// Entities added by a call, taken back (newest first) when the call fails
// before it has changed anything that existed.
class Additions {
public:
    ~Additions() {
        if (kept_) return;
        try {
            while (!tags_.empty()) {
                session().remove(tags_.back());
                tags_.pop_back();
            }
        } catch (...) {
            // Out of memory for the journal while taking back: the call
            // reports its own failure; nothing more can be done here.
        }
    }
    int add(Entity&& entity, int* tag) {
        tags_.reserve(tags_.size() + 1);
        if (int code = session().add(std::move(entity), tag)) return code;
        tags_.push_back(*tag);
        return KI_no_errors;
    }
    void keep() { kept_ = true; }

private:
    std::vector<int> tags_;
    bool kept_ = false;
};

// A topological entity's payload.
TopologyData topology(int cls, int body, std::vector<int> children,
                      std::shared_ptr<const AttachedGeometry> geometry = nullptr) {
    TopologyData data;
    data.cls = cls;
    data.body = body;
    if (!children.empty()) data.children = std::make_shared<const std::vector<int>>(std::move(children));
    data.geometry = std::move(geometry);
    return data;
}

// The payload with other children.
TopologyData with_children(const TopologyData& data, std::vector<int> children) {
    TopologyData changed = data;
    changed.children = children.empty() ? nullptr : std::make_shared<const std::vector<int>>(std::move(children));
    return changed;
}

// The body's payload with another type (its version is changed by
// touch_body afterwards).
TopologyData with_body_type(const TopologyData& body, int body_type) {
    TopologyData changed = body;
    auto extras = body.extras ? std::make_shared<TopologyExtras>(*body.extras) : std::make_shared<TopologyExtras>();
    extras->body_type = body_type;
    extras->completed = nullptr;
    changed.extras = std::move(extras);
    return changed;
}

int body_type(const TopologyData& body) { return body.extras ? body.extras->body_type : 0; }

// A vertex's point, or null for a vertex that has none.
const gp_Pnt* vertex_point(const TopologyData& vertex) {
    return vertex.geometry ? std::get_if<gp_Pnt>(&vertex.geometry->geometry) : nullptr;
}

// --- The lamina as read -------------------------------------------------------

struct LaminaEdge {
    int tag = 0;
    int start = 0, end = 0;  // vertices; equal for a closed edge
    CurveData curve;
};

// An acorn or wire body in the kernel's own form: one shell holding one
// face without a surface.
struct Lamina {
    int body = 0, shell = 0, face = 0;
    TopologyData body_data, shell_data, face_data;
    bool acorn = false;
    int acorn_vertex = 0;  // an acorn's vertex and vertex loop
    int acorn_loop = 0;
    std::vector<LaminaEdge> edges;                 // in the order the face's loops meet them
    std::unordered_map<int, std::size_t> edge_at;  // edge tag -> index in edges
    std::vector<std::pair<int, gp_Pnt>> vertices;  // every vertex with its point
};

// Reads a body that SCRIBE can draw on. KI_wrong_class for any other body
// (a solid, a sheet, a wire body not in the kernel's form) or an entity
// that is no body.
int read_lamina(int tag, Lamina* lamina) {
    const TopologyData* body = nullptr;
    if (int code = find_body(tag, &body)) return code;
    const int type = body_type(*body);
    if (type != KI_body_acorn && type != KI_body_wire) return KI_wrong_class;
    lamina->body = tag;
    lamina->body_data = *body;
    const TopologyData* shell = nullptr;
    const TopologyData* face = nullptr;
    if (body->child_tags().size() != 1) return KI_wrong_class;
    lamina->shell = body->child_tags()[0];
    if (find_topology(lamina->shell, &shell, KI_class_shell) || shell->child_tags().size() != 1) return KI_wrong_class;
    lamina->shell_data = *shell;
    lamina->face = shell->child_tags()[0];
    if (find_topology(lamina->face, &face, KI_class_face) || face->geometry) return KI_wrong_class;
    lamina->face_data = *face;
    std::vector<int> seen_vertices;
    auto note_vertex = [&](int vertex) -> int {
        if (std::find(seen_vertices.begin(), seen_vertices.end(), vertex) != seen_vertices.end()) return 0;
        const TopologyData* data = nullptr;
        if (find_topology(vertex, &data, KI_class_vertex)) return KI_wrong_class;
        const gp_Pnt* point = vertex_point(*data);
        if (!point) return KI_geometry_missing;
        seen_vertices.push_back(vertex);
        lamina->vertices.emplace_back(vertex, *point);
        return 0;
    };
    for (int loop : face->child_tags()) {
        const TopologyData* loop_data = nullptr;
        if (find_topology(loop, &loop_data, KI_class_loop) || loop_data->child_tags().empty()) return KI_wrong_class;
        const std::vector<int>& children = loop_data->child_tags();
        const TopologyData* first = nullptr;
        if (children.size() == 1 && children[0] > 0 && !find_topology(children[0], &first, KI_class_vertex)) {
            // A vertex loop: only an acorn has one, alone.
            if (type != KI_body_acorn || face->child_tags().size() != 1) return KI_wrong_class;
            lamina->acorn = true;
            lamina->acorn_loop = loop;
            lamina->acorn_vertex = children[0];
            if (int code = note_vertex(children[0])) return code;
            continue;
        }
        if (type != KI_body_wire) return KI_wrong_class;
        for (int use : children) {
            const int edge = std::abs(use);
            if (lamina->edge_at.count(edge)) continue;
            const TopologyData* data = nullptr;
            if (use == 0 || find_topology(edge, &data, KI_class_edge)) return KI_wrong_class;
            const std::vector<int>& ends = data->child_tags();
            if (ends.empty() || ends.size() > 2) return KI_wrong_class;
            const CurveData* curve = data->geometry ? std::get_if<CurveData>(&data->geometry->geometry) : nullptr;
            if (!curve || curve->curve.IsNull()) return KI_geometry_missing;
            LaminaEdge read;
            read.tag = edge;
            read.start = ends.front();
            read.end = ends.back();
            read.curve = *curve;
            for (int vertex : ends)
                if (int code = note_vertex(vertex)) return code;
            lamina->edge_at.emplace(edge, lamina->edges.size());
            lamina->edges.push_back(std::move(read));
        }
    }
    if (lamina->acorn != (type == KI_body_acorn) || (type == KI_body_wire && lamina->edges.empty()))
        return KI_wrong_class;
    return KI_no_errors;
}

// --- The edge to scribe -------------------------------------------------------

// The part of the curve a SCRIBE makes an edge of: kernel parameters
// [low, high] along the curve, its end points, and which way the scribing
// ran.
struct Stroke {
    double low = 0.0, high = 0.0;
    gp_Pnt from, to;        // the scribed start and end (on the curve)
    bool reversed = false;  // scribed against the curve: from is at high
    bool closed = false;    // the whole of a closed curve: one vertex
};

// The stroke from p0 to p1 on the curve: KI_not_on_curve when a point lies
// off it; KI_bad_value when the points are one point of a curve that does
// not close there.
int make_stroke(const CurveData& curve, const gp_Pnt& p0, const gp_Pnt& p1, Stroke* stroke) {
    double t0 = 0.0, t1 = 0.0, d0 = 0.0, d1 = 0.0;
    if (!nearest_parameter(curve, p0, &t0, &d0) || !(d0 <= kJoin)) return KI_not_on_curve;
    if (!nearest_parameter(curve, p1, &t1, &d1) || !(d1 <= kJoin)) return KI_not_on_curve;
    const bool same_point = p0.Distance(p1) <= kJoin;
    if (is_closed(curve)) {
        if (same_point || t1 <= t0) t1 += kTwoPi;
        stroke->closed = same_point;
    } else if (same_point) {
        // The whole of a curve whose ends meet at the point.
        double a = 0.0, b = 0.0;
        curve_interval(curve, &a, &b);
        if (curve.type == KI_curve_line || curve_point(curve, a).Distance(curve_point(curve, b)) > kJoin ||
            curve_point(curve, a).Distance(p0) > kJoin)
            return KI_bad_value;
        t0 = a;
        t1 = b;
        stroke->closed = true;
    } else if (t1 < t0) {
        std::swap(t0, t1);
        stroke->reversed = true;
    }
    if (!(t1 > t0)) return KI_bad_value;
    stroke->low = t0;
    stroke->high = t1;
    stroke->from = curve_point(curve, stroke->reversed ? t1 : t0);
    stroke->to = curve_point(curve, stroke->reversed ? t0 : t1);
    return KI_no_errors;
}

// An Open CASCADE edge of the curve between kernel parameters.
TopoDS_Edge edge_shape(const CurveData& curve, double low, double high) {
    return BRepBuilderAPI_MakeEdge(curve.curve, occt_parameter(curve, low), occt_parameter(curve, high));
}

// The parameters of an existing edge, from its vertices' points.
bool edge_range(const LaminaEdge& edge, const gp_Pnt& start, const gp_Pnt& end, double* low, double* high) {
    double d = 0.0;
    if (!nearest_parameter(edge.curve, start, low, &d)) return false;
    if (edge.start == edge.end) {
        if (is_closed(edge.curve)) {
            *high = *low + kTwoPi;
        } else {
            curve_interval(edge.curve, low, high);
        }
        return true;
    }
    if (!nearest_parameter(edge.curve, end, high, &d)) return false;
    if (is_closed(edge.curve) && *high <= *low) *high += kTwoPi;
    return *high > *low;
}

// Where part of a line or a circle can reach: the line's segment, or the
// whole circle (holding any arc of it), and a box holding either. Only for
// passing over what lies too far away to meet: the distance from a point to
// it, and between boxes, is never more than the distance to the curve's part.
struct LaminaReach {
    enum Kind { kNone, kSegment, kCircle } kind = kNone;
    gp_Pnt start, end;  // a segment's ends
    gp_Circ circle;
    Bnd_Box box;

    // The reach of the part [low, high] (kernel parameters) of a line or a
    // circle; kNone for a curve of another kind, which is always measured.
    LaminaReach(const CurveData& curve, double low, double high) {
        Handle(Geom_Curve) basis = curve.curve;
        while (!basis.IsNull() && basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
            basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
        if (basis.IsNull()) return;
        if (basis->IsKind(STANDARD_TYPE(Geom_Line))) {
            kind = kSegment;
            start = basis->Value(occt_parameter(curve, low));
            end = basis->Value(occt_parameter(curve, high));
            box.Add(start);
            box.Add(end);
        } else if (basis->IsKind(STANDARD_TYPE(Geom_Circle))) {
            kind = kCircle;
            circle = Handle(Geom_Circle)::DownCast(basis)->Circ();
            const gp_XYZ centre = circle.Location().XYZ();
            const gp_XYZ normal = circle.Axis().Direction().XYZ();
            gp_XYZ half;
            for (int i = 1; i <= 3; ++i)
                half.SetCoord(i, circle.Radius() * std::sqrt(std::max(0.0, 1.0 - normal.Coord(i) * normal.Coord(i))));
            box.Update(centre.X() - half.X(), centre.Y() - half.Y(), centre.Z() - half.Z(), centre.X() + half.X(),
                       centre.Y() + half.Y(), centre.Z() + half.Z());
        }
    }

    // No more than the distance from p to the curve's part; 0 when unknown.
    double distance_below(const gp_Pnt& p) const {
        if (kind == kSegment) {
            const gp_XYZ along = end.XYZ() - start.XYZ();
            const double squared = along.SquareModulus();
            double s = squared > 0.0 ? (p.XYZ() - start.XYZ()).Dot(along) / squared : 0.0;
            s = std::min(1.0, std::max(0.0, s));
            return p.Distance(gp_Pnt(start.XYZ() + s * along));
        }
        if (kind == kCircle) {
            const gp_XYZ offset = p.XYZ() - circle.Location().XYZ();
            const double height = offset.Dot(circle.Axis().Direction().XYZ());
            const double across = std::sqrt(std::max(0.0, offset.SquareModulus() - height * height));
            return std::hypot(height, across - circle.Radius());
        }
        return 0.0;
    }

    // No more than the distance between the two curves' parts; 0 when unknown.
    double distance_below(const LaminaReach& other) const {
        if (kind == kNone || other.kind == kNone) return 0.0;
        return box.Distance(other.box);
    }
};

// What is farther than this from an edge cannot come within kJoin of it:
// twice kJoin, well beyond any rounding of the distances above.
constexpr double kLaminaBeyondReach = 2.0 * kJoin;

// The least sine of the angle between two straight edges from one vertex for
// which they plainly meet only there: every point of one within kJoin of
// the other then lies within 2 kJoin of the vertex, well inside kAtVertex.
constexpr double kLeastJoinSine = 0.5;

// Whether two straight edges that share a vertex meet nowhere else, plainly:
// the new one (scribed) starts or ends at the shared vertex where it joins
// it (joined: the vertex tag, at: the new edge's end there), both end there,
// both are long beside kAtVertex, and they leave it at an angle whose sine
// is at least kLeastJoinSine (so they are far from running along one line
// either way). Then every closest point the distance measure finds between
// them lies at the vertex, which the crossing test passes over: the measure
// need not run. False when in any doubt.
bool straight_edges_meet_only_at(const LaminaReach& scribed, const LaminaReach& existing, const gp_Pnt& vertex,
                                 const gp_Pnt& at) {
    if (scribed.kind != LaminaReach::kSegment || existing.kind != LaminaReach::kSegment) return false;
    if (at.Distance(vertex) > kJoin) return false;
    auto away = [&](const LaminaReach& segment, gp_XYZ* direction) {
        const bool from_start = segment.start.Distance(vertex) <= kJoin;
        const bool from_end = segment.end.Distance(vertex) <= kJoin;
        if (from_start == from_end) return false;
        const gp_XYZ along = (from_start ? segment.end : segment.start).XYZ() - vertex.XYZ();
        const double length = along.Modulus();
        if (!(length > 100.0 * kAtVertex)) return false;
        *direction = along / length;
        return true;
    };
    gp_XYZ a, b;
    if (!away(scribed, &a) || !away(existing, &b)) return false;
    return a.Crossed(b).Modulus() >= kLeastJoinSine;
}

// Whether the new edge meets the existing edges other than at the vertices
// it joins (start_vertex, end_vertex: 0 for a new vertex): KI_through_vertex
// when it runs through a vertex, KI_edge_crossing when it crosses or
// touches an edge away from a vertex, or runs along one.
int check_crossings(const Lamina& lamina, const CurveData& curve, const Stroke& stroke, int start_vertex,
                    int end_vertex) {
    std::unordered_map<int, gp_Pnt> points;
    for (const auto& vertex : lamina.vertices) points.emplace(vertex.first, vertex.second);
    const TopoDS_Edge scribed = edge_shape(curve, stroke.low, stroke.high);
    const LaminaReach scribed_reach(curve, stroke.low, stroke.high);
    std::vector<gp_Pnt> inside;
    for (int i = 1; i <= kOverlapSamples; ++i)
        inside.push_back(curve_point(curve, stroke.low + (stroke.high - stroke.low) * i / (kOverlapSamples + 1)));
    auto at_vertex = [&](const LaminaEdge& edge, const gp_Pnt& p) -> int {
        for (int vertex : {edge.start, edge.end})
            if (points.at(vertex).Distance(p) <= kAtVertex) return vertex;
        return 0;
    };
    for (const LaminaEdge& edge : lamina.edges) {
        double low = 0.0, high = 0.0;
        if (!edge_range(edge, points.at(edge.start), points.at(edge.end), &low, &high)) return KI_invalid_geometry;
        const TopoDS_Edge existing = edge_shape(edge.curve, low, high);
        // An edge too far away to meet the new one is passed over unmeasured
        // (the measure would find it farther than kJoin).
        const LaminaReach existing_reach(edge.curve, low, high);
        if (scribed_reach.distance_below(existing_reach) > kLaminaBeyondReach) continue;
        // Two straight edges joined at a vertex of both (a polygon's sides)
        // meet only there, unmeasured.
        bool joined_only = false;
        for (int joined : {edge.start, edge.end}) {
            if (joined == 0) continue;
            const gp_Pnt& at = points.at(joined);
            if ((joined == start_vertex && straight_edges_meet_only_at(scribed_reach, existing_reach, at, stroke.from)) ||
                (joined == end_vertex && straight_edges_meet_only_at(scribed_reach, existing_reach, at, stroke.to)))
                joined_only = true;
        }
        if (!joined_only) {
            BRepExtrema_DistShapeShape distance(scribed, existing);
            if (!distance.IsDone()) return KI_invalid_geometry;
            if (distance.Value() > kJoin) continue;
            for (int i = 1; i <= distance.NbSolution(); ++i) {
                const gp_Pnt p = distance.PointOnShape1(i);
                const int vertex = at_vertex(edge, p);
                const bool at_start = p.Distance(stroke.from) <= kAtVertex;
                const bool at_end = p.Distance(stroke.to) <= kAtVertex;
                if (vertex != 0 && ((at_start && vertex == start_vertex) || (at_end && vertex == end_vertex))) continue;
                if (vertex != 0 && !at_start && !at_end) return KI_through_vertex;
                return KI_edge_crossing;
            }
        }
        for (const gp_Pnt& p : inside) {
            if (existing_reach.distance_below(p) > kLaminaBeyondReach) continue;
            BRepExtrema_DistShapeShape to_edge(BRepBuilderAPI_MakeVertex(p).Vertex(), existing);
            if (to_edge.IsDone() && to_edge.Value() <= kJoin)
                return at_vertex(edge, p) ? KI_through_vertex : KI_edge_crossing;
        }
    }
    return KI_no_errors;
}

// The existing vertex at a point (0 for none).
int vertex_at(const Lamina& lamina, const gp_Pnt& p) {
    for (const auto& vertex : lamina.vertices)
        if (vertex.second.Distance(p) <= kJoin) return vertex.first;
    return 0;
}

// The vertices joined to a vertex through the lamina's edges (itself among
// them).
std::vector<int> joined_to(const Lamina& lamina, int vertex) {
    std::vector<int> reached = {vertex};
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (const LaminaEdge& edge : lamina.edges)
            for (int end : {edge.start, edge.end})
                if ((edge.start == reached[i] || edge.end == reached[i]) &&
                    std::find(reached.begin(), reached.end(), end) == reached.end())
                    reached.push_back(end);
    return reached;
}

// The uses of the lamina's edges running from vertex a to vertex b, when its
// edges make one chain whose ends are a and b; empty otherwise.
std::vector<int> only_chain(const Lamina& lamina, int a, int b) {
    std::unordered_map<int, int> degree;
    for (const LaminaEdge& edge : lamina.edges) {
        if (edge.start == edge.end) return {};
        ++degree[edge.start];
        ++degree[edge.end];
    }
    if (a == b || degree[a] != 1 || degree[b] != 1) return {};
    std::vector<int> chain;
    int at = a;
    std::vector<bool> used(lamina.edges.size(), false);
    while (at != b) {
        bool moved = false;
        for (std::size_t i = 0; i < lamina.edges.size() && !moved; ++i) {
            const LaminaEdge& edge = lamina.edges[i];
            if (used[i] || (edge.start != at && edge.end != at)) continue;
            used[i] = true;
            chain.push_back(edge.start == at ? edge.tag : -edge.tag);
            at = edge.start == at ? edge.end : edge.start;
            moved = true;
        }
        if (!moved) return {};
    }
    return chain.size() == lamina.edges.size() ? chain : std::vector<int>{};
}

// The reversed loop: the same edges the other way round.
std::vector<int> reversed_loop(const std::vector<int>& uses) {
    std::vector<int> reversed;
    for (auto use = uses.rbegin(); use != uses.rend(); ++use) reversed.push_back(-*use);
    return reversed;
}

int scribe(int body_tag, int curve_tag, const double* start, const double* end, int* edge_out) {
    Lamina lamina;
    if (int code = read_lamina(body_tag, &lamina)) return code;
    const CurveData* found = nullptr;
    if (int code = find_space_curve(curve_tag, &found)) return code;
    const CurveData curve = *found;
    gp_Pnt p0, p1;
    if (int code = position_inside(start, &p0)) return code;
    if (int code = position_inside(end, &p1)) return code;
    Stroke stroke;
    if (int code = make_stroke(curve, p0, p1, &stroke)) return code;

    // The vertices the edge joins: existing ones where its ends lie on them.
    const int from_vertex = vertex_at(lamina, stroke.from);
    const int to_vertex = stroke.closed ? from_vertex : vertex_at(lamina, stroke.to);
    // What closes: a whole closed curve on an acorn, or an edge between the
    // two ends of the body's only chain (the chain from the scribed end back
    // to the scribed start).
    bool closes = false;
    std::vector<int> chain_back;
    if (lamina.acorn) {
        closes = stroke.closed;
    } else {
        if (stroke.closed) return KI_bad_value;  // a closed edge beside or on chains: not divided here
        if (from_vertex && to_vertex) {
            const std::vector<int> joined = joined_to(lamina, from_vertex);
            if (std::find(joined.begin(), joined.end(), to_vertex) != joined.end()) {
                chain_back = only_chain(lamina, to_vertex, from_vertex);
                if (chain_back.empty()) return KI_bad_value;  // a loop this layer does not divide
                closes = true;
            }
        }
        if (int code = check_crossings(lamina, curve, stroke, from_vertex, to_vertex)) return code;
    }

    // --- New entities first, taken back if one cannot be made.
    Session& s = session();
    Additions additions;
    auto new_vertex = [&](const gp_Pnt& p, int* tag) {
        auto geometry = std::make_shared<AttachedGeometry>();
        geometry->geometry = p;
        return additions.add(topology(KI_class_vertex, body_tag, {}, std::move(geometry)), tag);
    };
    int from = from_vertex, to = to_vertex;
    if (!from)
        if (int code = new_vertex(stroke.from, &from)) return code;
    if (stroke.closed) {
        to = from;
    } else if (!to) {
        if (int code = new_vertex(stroke.to, &to)) return code;
    }
    auto edge_geometry = std::make_shared<AttachedGeometry>();
    edge_geometry->tag = curve_tag;
    edge_geometry->geometry = curve;
    const std::vector<int> edge_vertices = stroke.closed     ? std::vector<int>{from}
                                           : stroke.reversed ? std::vector<int>{to, from}
                                                             : std::vector<int>{from, to};
    int edge = 0;
    if (int code = additions.add(topology(KI_class_edge, body_tag, edge_vertices, std::move(edge_geometry)), &edge))
        return code;
    // The use of the new edge from the scribed start to the scribed end.
    const int out = stroke.reversed ? -edge : edge;

    std::vector<int> face_loops = lamina.face_data.child_tags();
    int changed_loop = 0;  // an existing loop given new uses
    std::vector<int> changed_uses;
    std::vector<int> removed;  // entities deleted
    int second_face = 0;
    if (closes) {
        // The cycle the way it was scribed, in the face's first loop; the
        // other face's loop runs it the other way.
        std::vector<int> cycle = {out};
        cycle.insert(cycle.end(), chain_back.begin(), chain_back.end());
        int other_loop = 0;
        if (int code = additions.add(topology(KI_class_loop, body_tag, reversed_loop(cycle)), &other_loop)) return code;
        if (int code = additions.add(topology(KI_class_face, body_tag, {other_loop}), &second_face)) return code;
        changed_loop = face_loops.front();
        changed_uses = std::move(cycle);
        removed.assign(face_loops.begin() + 1, face_loops.end());
        face_loops.resize(1);
    } else if (lamina.acorn) {
        changed_loop = lamina.acorn_loop;
        changed_uses = {edge, -edge};
    } else {
        int loop = 0;
        if (int code = additions.add(topology(KI_class_loop, body_tag, {edge, -edge}), &loop)) return code;
        face_loops.push_back(loop);
    }
    if (lamina.acorn && from != lamina.acorn_vertex && to != lamina.acorn_vertex)
        removed.push_back(lamina.acorn_vertex);

    // --- Existing entities changed: nothing below fails but for memory.
    additions.keep();
    if (changed_loop) {
        const TopologyData* data = nullptr;
        find_topology(changed_loop, &data, KI_class_loop);
        s.replace(changed_loop, with_children(*data, std::move(changed_uses)));
    }
    if (face_loops != lamina.face_data.child_tags())
        s.replace(lamina.face, with_children(lamina.face_data, face_loops));
    if (second_face) s.replace(lamina.shell, with_children(lamina.shell_data, {lamina.face, second_face}));
    for (int tag : removed) s.remove(tag);
    const int new_type = closes ? KI_body_sheet : KI_body_wire;
    if (new_type != body_type(lamina.body_data)) s.replace(body_tag, with_body_type(lamina.body_data, new_type));
    if (int code = touch_body(body_tag)) return code;
    *edge_out = edge;
    return KI_no_errors;
}

// A minimal body at the point entity's position.
int minimum_body(int point_tag, int* body_out) {
    const Entity* entity = session().find(point_tag);
    if (!entity) return KI_bad_tag;
    const gp_Pnt* point = std::get_if<gp_Pnt>(entity);
    if (!point) return KI_wrong_class;
    auto geometry = std::make_shared<AttachedGeometry>();
    geometry->tag = point_tag;
    geometry->geometry = *point;
    Additions additions;
    int body = 0, vertex = 0, loop = 0, face = 0, shell = 0;
    // The body first, so that its entities can name it; its children after.
    if (int code = additions.add(topology(KI_class_body, 0, {}), &body)) return code;
    if (int code = additions.add(topology(KI_class_vertex, body, {}, std::move(geometry)), &vertex)) return code;
    if (int code = additions.add(topology(KI_class_loop, body, {vertex}), &loop)) return code;
    if (int code = additions.add(topology(KI_class_face, body, {loop}), &face)) return code;
    if (int code = additions.add(topology(KI_class_shell, body, {face}), &shell)) return code;
    TopologyData made = topology(KI_class_body, body, {shell});
    auto extras = std::make_shared<TopologyExtras>();
    extras->body_type = KI_body_acorn;
    give_new_version(extras.get());
    made.extras = std::move(extras);
    if (int code = session().replace(body, std::move(made))) return code;
    additions.keep();
    *body_out = body;
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;

extern "C" void CRMINO(const int* point, int* body, int* ifail) {
    classic_call("CRMINO", ifail, [&]() -> int {
        if (!point || !body) return KI_null_argument;
        return pk_layer::minimum_body(*point, body);
    });
}

extern "C" void SCRIBE(const int* body, const int* curve, const double* start, const double* end, int* edge,
                       int* ifail) {
    classic_call("SCRIBE", ifail, [&]() -> int {
        if (!body || !curve || !start || !end || !edge) return KI_null_argument;
        return pk_layer::scribe(*body, *curve, start, end, edge);
    });
}
