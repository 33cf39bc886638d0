// A digest of a kernel body (its graph, geometry and attributes) that two
// states of the session can be compared by, before and after a roll-back;
// shared by the kernel layer's tests and its fuzz target (no test framework
// here). Reads the layer's internal payloads, so it needs Open CASCADE's
// headers.
#ifndef KW_TESTS_PLATFORM_PK_PK_BODY_DIGEST_H
#define KW_TESTS_PLATFORM_PK_PK_BODY_DIGEST_H

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "platform/pk/pk_session.h"
#include "platform/pk/pk_tokens.h"
#include "platform/pk/pk_topology.h"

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

}  // namespace pk_test

#endif
