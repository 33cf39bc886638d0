// Shared by the tests of the calls that rework whole bodies (repairs,
// merging, simplification, splitting): bodies made from Open CASCADE shapes,
// an integer identity attribute on their entities, and what a body's
// completed shape holds.
#ifndef KW_TESTS_PLATFORM_PK_PK_REWORK_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_REWORK_TEST_SUPPORT_H

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pnt.hxx>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "pk_body_test_support.h"
#include "platform/pk/pk_rework.h"

namespace pk_test {

// A body imported from a shape (0 when the import fails the test).
inline int body_from(const TopoDS_Shape& shape, int type) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, type, nullptr, &body), KI_no_errors);
    return body;
}

// The completed shape of a body (null when it cannot be completed).
inline std::shared_ptr<const pk_layer::CompletedBody> completed(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> made;
    EXPECT_EQ(pk_layer::complete_body(body, &made), KI_no_errors);
    return made;
}

// The tag of an entity of a body's completed shape.
inline int tag_in(int body, const TopoDS_Shape& shape) {
    auto body_shape = completed(body);
    return body_shape && body_shape->tag_of.IsBound(shape) ? body_shape->tag_of.Find(shape) : 0;
}

// A planar face bounded by the polygon through points.
inline TopoDS_Face polygon_face(const std::vector<gp_Pnt>& points) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& point : points) polygon.Add(point);
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
}

// The solid that faces sewn together close.
inline TopoDS_Shape solid_of_faces(const std::vector<TopoDS_Face>& faces) {
    BRepBuilderAPI_Sewing sewing(1e-4);
    for (const TopoDS_Face& face : faces) sewing.Add(face);
    sewing.Perform();
    TopExp_Explorer shell(sewing.SewedShape(), TopAbs_SHELL);
    EXPECT_TRUE(shell.More());
    TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(TopoDS::Shell(shell.Current())).Solid();
    BRepLib::OrientClosedSolid(solid);
    return solid;
}

// Defines the integer identity attribute the body builder puts on faces,
// edges and vertices; its definition's tag.
inline int define_entity_id() {
    const std::string name = "XT_ENTITY_ID";
    const int lists[3] = {list_of(KI_class_integer_list, {KI_attribute_class_1}),
                          list_of(KI_class_integer_list, {KI_class_face, KI_class_edge, KI_class_vertex}),
                          list_of(KI_class_integer_list, {KI_attribute_field_integer})};
    const int tokens[3] = {KI_attdef_class, KI_attdef_owner_types, KI_attdef_field_types};
    const int length = static_cast<int>(name.size());
    const int count = 3;
    int definition = 0, ifail = -1;
    CRATDF(&length, name.data(), &count, tokens, lists, &definition, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    for (int list : lists) EXPECT_EQ(delent(list), KI_no_errors);
    return definition;
}

// Puts an identity attribute of that value on an entity.
inline void put_entity_id(int entity, int definition, int value) {
    const int n_ints = 1, none = 0;
    int ifail = -1;
    CREATT(&entity, &definition, &n_ints, &value, &none, nullptr, &none, nullptr, &none, nullptr, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
}

// The integer values of an entity's attributes, in order.
inline std::vector<int> attribute_values(int entity) {
    std::vector<int> values;
    const pk_layer::TopologyData* topology = nullptr;
    if (pk_layer::find_topology(entity, &topology) != KI_no_errors || !topology->extras) return values;
    for (int attribute : topology->extras->attributes) {
        const pk_layer::Entity* payload = pk_layer::session().find(attribute);
        const pk_layer::AttributeData* data = payload ? std::get_if<pk_layer::AttributeData>(payload) : nullptr;
        if (data && data->attribute) values.insert(values.end(), data->attribute->ints.begin(), data->attribute->ints.end());
    }
    return values;
}

}  // namespace pk_test

#endif
