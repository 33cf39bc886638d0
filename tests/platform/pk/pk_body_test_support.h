// Shared by the kernel layer's body tests: a digest of a body (its graph,
// geometry and attributes) that two states of the session can be compared
// by, before and after a roll-back.
#ifndef KW_TESTS_PLATFORM_PK_PK_BODY_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_BODY_TEST_SUPPORT_H

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepTools_History.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/pk/pk_topology.h"
#include "pk_test_support.h"

namespace pk_test {

// A parameter inside [first, last] (either may be infinite), near at.
inline double parameter_near(double at, double first, double last) {
    if (std::isfinite(first) && at < first) at = first;
    if (std::isfinite(last) && at > last) at = last;
    return at;
}

inline std::string point_text(const gp_Pnt& point) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g %.9g %.9g)", point.X(), point.Y(), point.Z());
    return text;
}

// The geometry a topological entity carries, as text: its kind, type,
// geometry tag and a point or two of it.
inline std::string geometry_text(const pk_layer::AttachedGeometry& attached) {
    std::string text = " g" + std::to_string(attached.tag);
    if (const gp_Pnt* point = std::get_if<gp_Pnt>(&attached.geometry)) return text + " p" + point_text(*point);
    if (const pk_layer::CurveData* curve = std::get_if<pk_layer::CurveData>(&attached.geometry)) {
        text += " c" + std::to_string(curve->type);
        if (!curve->curve.IsNull()) {
            const double first = curve->curve->FirstParameter(), last = curve->curve->LastParameter();
            text += point_text(curve->curve->Value(parameter_near(0.37, first, last)));
            text += point_text(curve->curve->Value(parameter_near(1.13, first, last)));
        }
        return text;
    }
    if (const pk_layer::SurfaceData* surface = std::get_if<pk_layer::SurfaceData>(&attached.geometry)) {
        text += " s" + std::to_string(surface->type);
        if (!surface->surface.IsNull()) {
            double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
            surface->surface->Bounds(u1, u2, v1, v2);
            text += point_text(surface->surface->Value(parameter_near(0.37, u1, u2), parameter_near(0.41, v1, v2)));
        }
        return text;
    }
    return text + " none";
}

// A digest of a body: each entity of its graph in walk order with its
// class, children, sense, geometry and attributes (definition and values);
// the body's type. Empty for a tag that names no body.
inline std::string body_digest(int body) {
    const pk_layer::TopologyData* found = nullptr;
    if (pk_layer::find_body(body, &found) != KI_no_errors) return std::string();
    std::string digest = "type " + std::to_string(found->extras ? found->extras->body_type : 0) + "\n";
    for (int tag : pk_layer::body_entities(body)) {
        const pk_layer::TopologyData* entity = nullptr;
        if (pk_layer::find_topology(tag, &entity) != KI_no_errors) continue;
        digest += std::to_string(tag) + ":" + std::to_string(entity->cls) + (entity->same_sense ? "+" : "-") + " [";
        for (int child : entity->child_tags()) digest += " " + std::to_string(child);
        digest += " ]";
        if (entity->geometry) digest += geometry_text(*entity->geometry);
        if (entity->extras) {
            for (int attribute : entity->extras->attributes) {
                const pk_layer::Entity* payload = pk_layer::session().find(attribute);
                const pk_layer::AttributeData* data = payload ? std::get_if<pk_layer::AttributeData>(payload) : nullptr;
                digest += " a" + std::to_string(attribute);
                if (!data || !data->attribute) continue;
                digest += "/d" + std::to_string(data->attribute->definition);
                for (int value : data->attribute->ints) digest += " i" + std::to_string(value);
                for (double value : data->attribute->reals) digest += " r" + std::to_string(value);
                for (const std::string& value : data->attribute->strings) digest += " s" + value;
            }
        }
        digest += "\n";
    }
    return digest;
}

// The number of entities of each class in a body's graph.
inline std::map<int, int> class_counts(int body) {
    std::map<int, int> counts;
    for (int tag : pk_layer::body_entities(body)) {
        const pk_layer::TopologyData* entity = nullptr;
        if (pk_layer::find_topology(tag, &entity) == KI_no_errors) ++counts[entity->cls];
    }
    return counts;
}

// The volume (cubic metres) of a body's completed shape.
inline double volume_of(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    if (!completed) return 0.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(completed->shape, props);
    return props.Mass() / 1e9;
}

// The entities of one class in a body's graph, in graph order.
inline std::vector<int> entities_of(int body, int cls) {
    std::vector<int> found;
    for (int tag : pk_layer::body_entities(body)) {
        const pk_layer::TopologyData* entity = nullptr;
        if (pk_layer::find_topology(tag, &entity, cls) == KI_no_errors) found.push_back(tag);
    }
    return found;
}

// An entity's constituents of one class, as IDCOEN lists them.
inline std::vector<int> constituents(int entity, int type) {
    int list = 0, count = 0, ifail = -1;
    IDCOEN(&entity, &type, &list, &count, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    std::vector<int> tags = values_of(list);
    DELENT(&list, &ifail);
    return tags;
}

// Moves a body's completed shape by a translation and imports the result
// into the body with the tags the move's history keeps (an operation that
// modifies every entity of a body). 0 or a code.
inline int move_keeping_tags(int body, const gp_Vec& by) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    if (int code = pk_layer::complete_body(body, &completed)) return code;
    gp_Trsf move;
    move.SetTranslation(by);
    BRepBuilderAPI_Transform transform(completed->shape, move, true);
    TopTools_ListOfShape arguments;
    arguments.Append(completed->shape);
    BRepTools_History history(arguments, transform);
    pk_layer::KeptTags kept;
    pk_layer::keep_tags(*completed, &history, &kept);
    int same = body;
    return pk_layer::import_shape(transform.Shape(), KI_body_solid, &kept, &same);
}

}  // namespace pk_test

#endif
