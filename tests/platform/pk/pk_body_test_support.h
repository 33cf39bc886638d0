// Shared by the kernel layer's body tests: the classes, volume, entities and
// constituents of a body, and a move that keeps its tags (the body digest is
// pk_body_digest.h's, shared with the fuzz target).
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
#include "platform/pk/pk_body_digest.h"
#include "platform/pk/pk_topology_graphs.h"
#include "pk_test_support.h"

namespace pk_test {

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
