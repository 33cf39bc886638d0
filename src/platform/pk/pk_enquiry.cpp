// Enquiries of bodies and their entities: IDCOEN, IDPOFV, ENBYTY, OUBSED,
// OUGEEF, CLPTEN and PK_BODY_ask_type, _faces, _edges, _shells,
// PK_SHELL_ask_oriented_faces. Meanings and codes are in pk_classic.h and
// pk.h.
//
// Everything is read from the graph (pk_topology.h), so Open CASCADE's own
// seams and degenerate edges never show. What needs the edge's range (the
// B-spline of an edge, a fin's ends, the closest point of an edge) reads it
// from the body's completed shape.
//
// Fins and geometry entities are made on demand: a fin (class
// KI_class_fin, children {edge, face, sign}) for each use of an edge in a
// loop, the first time an edge's fins are asked for; a curve or point entity
// for geometry attached to an edge or a vertex when its tag no longer names
// that geometry (or it never had one, having come from an Open CASCADE
// shape). Both are journaled like any entity and found again on the next
// ask, so the same tags come back.
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// --- Walking the graph -----------------------------------------------------------

int class_of_tag(int tag) {
    const TopologyData* data = nullptr;
    return find_topology(tag, &data) == KI_no_errors ? data->cls : 0;
}

// The entities of one class below a topological entity (itself included),
// in graph order: body_entities walks from any topological entity.
std::vector<int> below_of_class(int tag, int cls) {
    std::vector<int> out;
    for (int member : body_entities(tag))
        if (class_of_tag(member) == cls) out.push_back(member);
    return out;
}

// --- Fins ---------------------------------------------------------------------------

// A use of an edge: the face whose loop holds it and its sign there.
struct EdgeUse {
    int edge;
    int face;
    int sign;
    bool operator<(const EdgeUse& other) const {
        return std::tie(edge, face, sign) < std::tie(other.edge, other.face, other.sign);
    }
};

// The fins made so far, by use; checked against the session before use (a
// roll-back or a new session may have taken them away).
std::map<EdgeUse, int>& known_fins() {
    static std::map<EdgeUse, int> fins;
    static unsigned long session_seen = 0;
    if (session_seen != pk_layer_starts()) {
        fins.clear();
        session_seen = pk_layer_starts();
    }
    return fins;
}

bool fin_is(int tag, const EdgeUse& use) {
    const TopologyData* data = nullptr;
    if (find_topology(tag, &data, KI_class_fin) != KI_no_errors) return false;
    const std::vector<int>& children = data->child_tags();
    return children.size() == 3 && children[0] == use.edge && children[1] == use.face && children[2] == use.sign;
}

}  // namespace

int delete_fins(int body) {
    // The map keeps its entries: a roll-back that brings a fin back finds it
    // again under its use.
    for (const auto& known : known_fins()) {
        const TopologyData* fin = nullptr;
        if (find_topology(known.second, &fin, KI_class_fin) != KI_no_errors || fin->body != body) continue;
        if (int code = session().remove(known.second)) return code;
    }
    return KI_no_errors;
}

namespace {

// The uses of the edges among `edges` in the faces below `within` (a body,
// shell, face or loop), in graph order.
std::vector<EdgeUse> uses_in(int within, const std::vector<int>& edges) {
    std::vector<EdgeUse> uses;
    const std::unordered_set<int> wanted(edges.begin(), edges.end());
    const std::vector<int> faces =
        class_of_tag(within) == KI_class_loop ? std::vector<int>{} : below_of_class(within, KI_class_face);
    auto add_loop = [&](int face, int loop) {
        const TopologyData* data = nullptr;
        if (find_topology(loop, &data, KI_class_loop) != KI_no_errors) return;
        for (int signed_edge : data->child_tags()) {
            if (class_of_tag(std::abs(signed_edge)) != KI_class_edge) continue;
            if (wanted.count(std::abs(signed_edge)))
                uses.push_back({std::abs(signed_edge), face, signed_edge > 0 ? 1 : -1});
        }
    };
    if (class_of_tag(within) == KI_class_loop) {
        // The loop's face: the face of its body holding it.
        const TopologyData* loop = nullptr;
        find_topology(within, &loop);
        for (int face : below_of_class(loop->body, KI_class_face)) {
            const TopologyData* data = nullptr;
            find_topology(face, &data);
            const std::vector<int>& loops = data->child_tags();
            if (std::find(loops.begin(), loops.end(), within) != loops.end()) {
                add_loop(face, within);
                break;
            }
        }
        return uses;
    }
    for (int face : faces) {
        const TopologyData* data = nullptr;
        find_topology(face, &data);
        for (int loop : data->child_tags()) add_loop(face, loop);
    }
    return uses;
}

// The fins of the uses, made where none is known. 0 or a code (then the
// fins made by this call are taken away again).
int fins_of(const std::vector<EdgeUse>& uses, int body, std::vector<int>* fins) {
    std::map<EdgeUse, int>& known = known_fins();
    std::vector<int> made;
    for (const EdgeUse& use : uses) {
        auto found = known.find(use);
        if (found != known.end() && fin_is(found->second, use)) {
            fins->push_back(found->second);
            continue;
        }
        TopologyData fin;
        fin.cls = KI_class_fin;
        fin.body = body;
        fin.children = std::make_shared<const std::vector<int>>(std::vector<int>{use.edge, use.face, use.sign});
        int tag = 0;
        if (int code = session().add(std::move(fin), &tag)) {
            for (int undo : made) session().remove(undo);
            return code;
        }
        made.push_back(tag);
        known[use] = tag;
        fins->push_back(tag);
    }
    return KI_no_errors;
}

// --- Geometry entities of attached geometry ---------------------------------------------

// The kernel curve type of a curve taken from an Open CASCADE shape.
int curve_type_of(const CurveData& curve) {
    if (curve.type != 0) return curve.type;
    if (curve.curve.IsNull()) return KI_curve_sp;
    if (curve.curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) return KI_curve_trimmed;
    if (curve.curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) return KI_curve_bspline;
    if (curve.curve->IsKind(STANDARD_TYPE(Geom_Circle))) return KI_curve_circle;
    if (curve.curve->IsKind(STANDARD_TYPE(Geom_Ellipse))) return KI_curve_ellipse;
    return 0;
}

// Whether the live entity of a tag is the geometry attached (the same
// handles, or the same point).
bool names_attached(int tag, const AttachedGeometry& attached) {
    const Entity* entity = session().find(tag);
    if (!entity) return false;
    if (const gp_Pnt* point = std::get_if<gp_Pnt>(&attached.geometry)) {
        const gp_Pnt* live = std::get_if<gp_Pnt>(entity);
        return live && live->IsEqual(*point, 0.0);
    }
    if (const CurveData* curve = std::get_if<CurveData>(&attached.geometry)) {
        const CurveData* live = std::get_if<CurveData>(entity);
        return live && live->curve == curve->curve && live->uv == curve->uv;
    }
    return false;
}

// The tag of the geometry attached to a vertex or an edge: its own tag
// while that names it, else a new entity made from it (remembered on the
// carrier). 0 when nothing is attached.
int attached_entity(int carrier, int* tag) {
    const TopologyData* data = nullptr;
    if (int code = find_topology(carrier, &data)) return code;
    *tag = 0;
    if (!data->geometry) return KI_no_errors;
    const AttachedGeometry& attached = *data->geometry;
    if (attached.tag != 0 && names_attached(attached.tag, attached)) {
        *tag = attached.tag;
        return KI_no_errors;
    }
    Entity made;
    if (const gp_Pnt* point = std::get_if<gp_Pnt>(&attached.geometry)) {
        made = *point;
    } else if (const CurveData* curve = std::get_if<CurveData>(&attached.geometry)) {
        CurveData copy = *curve;
        copy.type = curve_type_of(*curve);
        made = std::move(copy);
    } else {
        return KI_no_errors;
    }
    auto remembered = std::make_shared<AttachedGeometry>(attached);
    TopologyData changed = *data;
    int new_tag = 0;
    if (int code = session().add(std::move(made), &new_tag)) return code;
    remembered->tag = new_tag;
    remembered->made_by_enquiry = true;
    changed.geometry = std::move(remembered);
    if (int code = session().replace(carrier, std::move(changed))) {
        session().remove(new_tag);
        return code;
    }
    *tag = new_tag;
    return KI_no_errors;
}

// --- Lists ----------------------------------------------------------------------------

int give_tag_list(const std::vector<int>& tags, int* list, int* count) {
    ListData made;
    made.type = KI_class_tag_list;
    made.values = tags;
    if (int code = session().add(std::move(made), list)) return code;
    *count = static_cast<int>(tags.size());
    return KI_no_errors;
}

// The constituents IDCOEN gives: of `type` within a topological entity.
int constituents(int entity, int type, std::vector<int>* out) {
    const TopologyData* data = nullptr;
    if (int code = find_topology(entity, &data)) return code;
    switch (type) {
        case KI_class_vertex:
        case KI_class_edge:
        case KI_class_loop:
        case KI_class_face:
        case KI_class_shell:
            *out = below_of_class(entity, type);
            return KI_no_errors;
        case KI_class_body:
            if (data->body != 0) out->push_back(data->body);
            return KI_no_errors;
        case KI_class_fin: {
            if (data->cls == KI_class_fin) {
                out->push_back(entity);
                return KI_no_errors;
            }
            const std::vector<int> edges = below_of_class(entity, KI_class_edge);
            const int within = data->cls == KI_class_edge || data->cls == KI_class_vertex ? data->body : entity;
            return fins_of(uses_in(within, edges), data->body, out);
        }
        case KI_class_curve: {
            std::vector<int> edges;
            if (data->cls == KI_class_fin)
                edges = {data->child_tags().at(0)};
            else
                edges = below_of_class(entity, KI_class_edge);
            for (int edge : edges) {
                int curve = 0;
                if (int code = attached_entity(edge, &curve)) return code;
                if (curve != 0) out->push_back(curve);
            }
            return KI_no_errors;
        }
        default:
            return KI_bad_token;
    }
}

// The bodies in a tag list (IDCOEN of a result list), each once.
int bodies_in_list(const ListData& list, std::vector<int>* out) {
    if (list.type != KI_class_tag_list) return KI_wrong_list_type;
    for (int tag : list.values) {
        const TopologyData* data = nullptr;
        if (find_topology(tag, &data) != KI_no_errors || data->body == 0) continue;
        if (std::find(out->begin(), out->end(), data->body) == out->end()) out->push_back(data->body);
    }
    return KI_no_errors;
}

// --- Edges in the completed shape ---------------------------------------------------------

// An edge's curve and its range on it, from its body's completed shape: the
// 3D curve (millimetres, Open CASCADE's parameter) and the attached curve
// (for kernel parameters). KI_invalid_surface when the edge has no curve.
struct EdgeCurve {
    std::shared_ptr<const CompletedBody> completed;  // keeps the curve's shape alive
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
    const CurveData* attached = nullptr;
};

int edge_curve(int edge, EdgeCurve* out) {
    const TopologyData* data = nullptr;
    if (int code = find_topology(edge, &data, KI_class_edge)) return code;
    out->attached = data->geometry ? std::get_if<CurveData>(&data->geometry->geometry) : nullptr;
    if (!out->attached) return KI_invalid_surface;
    if (int code = complete_body(data->body, &out->completed)) return code;
    const TopoDS_Shape* shape = out->completed->find(edge);
    if (!shape) return KI_invalid_surface;
    out->curve = BRep_Tool::Curve(TopoDS::Edge(*shape), out->first, out->last);
    if (out->curve.IsNull()) return KI_invalid_surface;
    return KI_no_errors;
}

// The curve's kernel parameter of an Open CASCADE parameter of the edge's
// 3D curve (which has the attached curve's own parameter, or an SP curve's).
double kernel_of(const EdgeCurve& edge, double occt) { return kernel_parameter(*edge.attached, occt); }

void to_metres(const gp_Pnt& inside, double* metres) {
    metres[0] = inside.X() / kMillimetresPerMetre;
    metres[1] = inside.Y() / kMillimetresPerMetre;
    metres[2] = inside.Z() / kMillimetresPerMetre;
}

// The closest point of an edge (over its range) to a point.
void closest_on_edge(const EdgeCurve& edge, const gp_Pnt& point, double* occt, double* distance, gp_Pnt* foot) {
    *occt = edge.first;
    *foot = edge.curve->Value(edge.first);
    *distance = foot->Distance(point);
    const gp_Pnt end = edge.curve->Value(edge.last);
    if (end.Distance(point) < *distance) {
        *occt = edge.last;
        *foot = end;
        *distance = end.Distance(point);
    }
    GeomAPI_ProjectPointOnCurve projection(point, edge.curve, edge.first, edge.last);
    if (projection.NbPoints() > 0 && projection.LowerDistance() < *distance) {
        *occt = projection.LowerDistanceParameter();
        *foot = projection.NearestPoint();
        *distance = projection.LowerDistance();
    }
}

// --- PK arrays ----------------------------------------------------------------------------

// A block holding the tags (null when there are none).
int give_tags(const std::vector<int>& tags, int* count, int** array) {
    int* block = nullptr;
    if (array && !tags.empty()) {
        block = static_cast<int*>(allocate_block(tags.size() * sizeof(int)));
        std::copy(tags.begin(), tags.end(), block);
    }
    *count = static_cast<int>(tags.size());
    if (array) *array = block;
    return KI_no_errors;
}

int body_members(int body, int cls, int* count, int** array) {
    if (!count) return KI_null_argument;
    const TopologyData* data = nullptr;
    if (int code = find_body(body, &data)) return code;
    return give_tags(below_of_class(body, cls), count, array);
}

}  // namespace

int delete_enquiry_geometry(const std::vector<int>& tags) {
    std::vector<int> made;
    for (int tag : tags) {
        const TopologyData* entity = nullptr;
        if (find_topology(tag, &entity) != KI_no_errors || !entity->geometry) continue;
        const AttachedGeometry& attached = *entity->geometry;
        if (attached.made_by_enquiry && attached.tag != 0 && names_attached(attached.tag, attached))
            made.push_back(attached.tag);
    }
    for (int tag : made)
        if (session().find(tag))
            if (int code = session().remove(tag)) return code;
    return KI_no_errors;
}

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::kMillimetresPerMetre;
using pk_layer::pk_call;

extern "C" void IDCOEN(const int* entity, const int* type, int* list, int* count, int* ifail) {
    classic_call("IDCOEN", ifail, [&]() -> int {
        if (!entity || !type || !list || !count) return KI_null_argument;
        std::vector<int> found;
        const pk_layer::Entity* named = pk_layer::session().find(*entity);
        if (!named) return KI_bad_tag;
        if (const pk_layer::ListData* tags = std::get_if<pk_layer::ListData>(named)) {
            if (*type != KI_class_body) return KI_wrong_class;
            if (int code = pk_layer::bodies_in_list(*tags, &found)) return code;
        } else if (int code = pk_layer::constituents(*entity, *type, &found)) {
            return code;
        }
        return pk_layer::give_tag_list(found, list, count);
    });
}

extern "C" void IDPOFV(const int* vertex, int* point, int* ifail) {
    classic_call("IDPOFV", ifail, [&]() -> int {
        if (!vertex || !point) return KI_null_argument;
        const pk_layer::TopologyData* data = nullptr;
        if (int code = pk_layer::find_topology(*vertex, &data, KI_class_vertex)) return code;
        return pk_layer::attached_entity(*vertex, point);
    });
}

extern "C" void ENBYTY(const int* body, int* type, int* ifail) {
    classic_call("ENBYTY", ifail, [&]() -> int {
        if (!body || !type) return KI_null_argument;
        const pk_layer::TopologyData* data = nullptr;
        if (int code = pk_layer::find_body(*body, &data)) return code;
        *type = data->extras ? data->extras->body_type : 0;
        return KI_no_errors;
    });
}

extern "C" void OUBSED(const int* edge, const double* tolerance, const int* option, int* dimension, int* order,
                       int* count, int* points, int* knots, int* properties, int* property_count, int* ifail) {
    classic_call("OUBSED", ifail, [&]() -> int {
        if (!edge || !tolerance || !option || !dimension || !order || !count || !points || !knots || !properties ||
            !property_count)
            return KI_null_argument;
        if (!(std::isfinite(*tolerance) && *tolerance > 0.0)) return KI_bad_value;
        if (*option != 0) return KI_bad_token;
        pk_layer::EdgeCurve curve;
        if (int code = pk_layer::edge_curve(*edge, &curve)) return code;
        Handle(Geom_BSplineCurve) bspline =
            GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve.curve, curve.first, curve.last));
        if (bspline.IsNull()) return KI_invalid_geometry;
        if (bspline->IsPeriodic()) bspline->SetNotPeriodic();
        return pk_layer::give_bspline(pk_layer::bspline_out(bspline, *curve.attached), dimension, order, count,
                                      points, knots, properties, property_count);
    });
}

extern "C" void OUGEEF(const int* fin, double* parameters, int* curve_type, int* sense, double* points, int* ifail) {
    classic_call("OUGEEF", ifail, [&]() -> int {
        if (!fin || !parameters || !curve_type || !sense || !points) return KI_null_argument;
        const pk_layer::TopologyData* data = nullptr;
        if (int code = pk_layer::find_topology(*fin, &data, KI_class_fin)) return code;
        const std::vector<int>& children = data->child_tags();
        if (children.size() != 3) return KI_wrong_class;
        pk_layer::EdgeCurve curve;
        if (int code = pk_layer::edge_curve(children[0], &curve)) return code;
        const bool along = children[2] > 0;
        const double start = along ? curve.first : curve.last, end = along ? curve.last : curve.first;
        parameters[0] = pk_layer::kernel_of(curve, start);
        parameters[1] = pk_layer::kernel_of(curve, end);
        *curve_type = pk_layer::curve_type_of(*curve.attached);
        *sense = along ? 1 : 0;
        pk_layer::to_metres(curve.curve->Value(start), points);
        pk_layer::to_metres(curve.curve->Value(end), points + 3);
        return KI_no_errors;
    });
}

extern "C" void CLPTEN(const int* entity, const double* point, double* parameter, double* distance, double* closest,
                       int* ifail) {
    classic_call("CLPTEN", ifail, [&]() -> int {
        if (!entity || !point || !parameter || !distance || !closest) return KI_null_argument;
        gp_Pnt inside;
        if (int code = pk_layer::position_inside(point, &inside)) return code;
        const pk_layer::Entity* named = pk_layer::session().find(*entity);
        if (!named) return KI_bad_tag;
        double t = 0.0, d = 0.0;
        gp_Pnt foot;
        if (const pk_layer::CurveData* curve = std::get_if<pk_layer::CurveData>(named)) {
            if (!pk_layer::nearest_parameter(*curve, inside, &t, &d)) return KI_invalid_geometry;
            foot = pk_layer::curve_point(*curve, t);
        } else {
            const pk_layer::TopologyData* data = std::get_if<pk_layer::TopologyData>(named);
            if (!data) return KI_wrong_class;
            int edge = *entity;
            if (data->cls == KI_class_fin && data->child_tags().size() == 3) edge = data->child_tags()[0];
            else if (data->cls != KI_class_edge) return KI_wrong_class;
            pk_layer::EdgeCurve on_edge;
            if (int code = pk_layer::edge_curve(edge, &on_edge)) return code;
            double occt = 0.0;
            pk_layer::closest_on_edge(on_edge, inside, &occt, &d, &foot);
            t = pk_layer::kernel_of(on_edge, occt);
        }
        *parameter = t;
        *distance = d / kMillimetresPerMetre;
        pk_layer::to_metres(foot, closest);
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_BODY_type_t* type) {
    return pk_call("PK_BODY_ask_type", [&]() -> int {
        if (!type) return KI_null_argument;
        const pk_layer::TopologyData* data = nullptr;
        if (int code = pk_layer::find_body(body, &data)) return code;
        *type = data->extras ? data->extras->body_type : 0;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n_faces, PK_FACE_t** faces) {
    return pk_call("PK_BODY_ask_faces",
                   [&]() -> int { return pk_layer::body_members(body, KI_class_face, n_faces, faces); });
}

extern "C" PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n_edges, PK_EDGE_t** edges) {
    return pk_call("PK_BODY_ask_edges",
                   [&]() -> int { return pk_layer::body_members(body, KI_class_edge, n_edges, edges); });
}

extern "C" PK_ERROR_code_t PK_BODY_ask_shells(PK_BODY_t body, int* n_shells, PK_SHELL_t** shells) {
    return pk_call("PK_BODY_ask_shells",
                   [&]() -> int { return pk_layer::body_members(body, KI_class_shell, n_shells, shells); });
}

extern "C" PK_ERROR_code_t PK_SHELL_ask_oriented_faces(PK_SHELL_t shell, int* n_faces, PK_FACE_t** faces,
                                                       PK_LOGICAL_t** orients) {
    return pk_call("PK_SHELL_ask_oriented_faces", [&]() -> int {
        if (!n_faces) return KI_null_argument;
        const pk_layer::TopologyData* data = nullptr;
        if (int code = pk_layer::find_topology(shell, &data, KI_class_shell)) return code;
        const std::vector<int>& members = data->child_tags();
        int* face_block = nullptr;
        PK_LOGICAL_t* orient_block = nullptr;
        if (!members.empty() && faces)
            face_block = static_cast<int*>(pk_layer::allocate_block(members.size() * sizeof(int)));
        if (!members.empty() && orients) {
            try {
                orient_block =
                    static_cast<PK_LOGICAL_t*>(pk_layer::allocate_block(members.size() * sizeof(PK_LOGICAL_t)));
            } catch (...) {
                pk_layer::release_block(face_block);
                throw;
            }
        }
        if (face_block) std::copy(members.begin(), members.end(), face_block);
        if (orient_block) {
            const std::vector<int> right = pk_layer::shell_face_orients(shell, members);
            std::copy(right.begin(), right.end(), orient_block);
        }
        *n_faces = static_cast<int>(members.size());
        if (faces) *faces = face_block;
        if (orients) *orients = orient_block;
        return KI_no_errors;
    });
}
