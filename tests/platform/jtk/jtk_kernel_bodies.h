// Kernel bodies for the toolkit's tests, made through the kernel's public
// calls only: a box made by the topology call with its geometry attached
// (its faces known by place), cylinders and spheres by the primitive calls,
// attributes on faces and bodies, an assembly placing bodies.
#ifndef KW_TESTS_PLATFORM_JTK_JTK_KERNEL_BODIES_H
#define KW_TESTS_PLATFORM_JTK_JTK_KERNEL_BODIES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology_graphs.h"

namespace jtk_kernel_test {

// A list of integers or tags with values.
inline int list_of(int type, const std::vector<int>& values) {
  int list = 0, ifail = -1;
  CRLIST(&type, &list, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  int start = 1, count = static_cast<int>(values.size());
  if (count > 0) {
    if (type == KI_class_tag_list) PTTGLI(&list, &start, &count, values.data(), &ifail);
    else PTINLI(&list, &start, &count, values.data(), &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
  }
  return list;
}

inline void delete_entity(int entity) {
  int ifail = -1;
  DELENT(&entity, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
}

inline int plane(const double origin[3], const double normal[3]) {
  int surface = 0, ifail = -1;
  CRPLSU(origin, normal, &surface, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  return surface;
}

inline void attach(int entity, int geometry) {
  int sense = 1, ifail = -1;
  ATTGEO(&entity, &geometry, &sense, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
}

// A box made by the topology call from the unit box's graph, its corners
// moved to low + size: its tags and its faces by place.
struct Box {
  int body = 0;
  int shell = 0;
  std::vector<int> faces;  // bottom (z low), top, front (y low), right (x high), back, left
};
enum BoxFace { kBottom = 0, kTop = 1, kFront = 2, kRight = 3, kBack = 4, kLeft = 5 };

// The box; the face at place bare (one of BoxFace, or -1 for none) gets no
// surface.
inline Box kernel_box(const double low[3], const double size[3], int bare = -1) {
  using namespace pk_crtoby_test;
  const Graph g = number_topology(unit_box());
  const int type_list = list_of(KI_class_integer_list, g.types);
  const int id_list = list_of(KI_class_integer_list, g.ids);
  std::vector<int> child_lists;
  for (const auto& kids : g.children) child_lists.push_back(kids.empty() ? 0 : list_of(KI_class_integer_list, kids));
  const int children_list = list_of(KI_class_tag_list, child_lists);
  int body_class = KI_topology_solid, tags_list = 0, state = 0, failing = 0, ifail = -1;
  CRTOBY(&body_class, &type_list, &id_list, &children_list, &tags_list, &state, &failing, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  EXPECT_EQ(state, KI_topology_ok);
  int count = 0;
  COLIST(&tags_list, &count, &ifail);
  std::vector<int> tags(static_cast<size_t>(count));
  int start = 1;
  GTTGLI(&tags_list, &start, &count, tags.data(), &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  for (int list : child_lists)
    if (list) delete_entity(list);
  for (int list : {type_list, id_list, children_list, tags_list}) delete_entity(list);

  // Entity ids: body 1, shell 2, faces 3 to 8, loops 9 to 14, edges 15 to
  // 26, vertices 27 to 34 (the tag of id k is tags[k - 1]).
  Box box;
  box.body = tags[0];
  box.shell = tags[1];
  auto corner = [&](int vertex_id, double xyz[3]) {
    unit_box_vertex(g.vertex_ids[static_cast<size_t>(vertex_id - 27)], xyz);
    for (int k = 0; k < 3; ++k) xyz[k] = low[k] + xyz[k] * size[k];
  };
  const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    const int face = tags[static_cast<size_t>(2 + f)];
    box.faces.push_back(face);
    if (f == bare) continue;
    double origin[3];
    for (int k = 0; k < 3; ++k) origin[k] = low[k] + (normals[f][k] > 0 ? size[k] : 0.0);
    attach(face, plane(origin, normals[f]));
  }
  for (int e = 15; e <= 26; ++e) {
    const std::vector<int>& ends = g.children[static_cast<size_t>(e - 1)];
    double a[3], b[3], d[3];
    corner(ends[0], a);
    corner(ends[1], b);
    for (int k = 0; k < 3; ++k) d[k] = b[k] - a[k];
    int line = 0;
    CRLICU(a, d, &line, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    attach(tags[static_cast<size_t>(e - 1)], line);
  }
  for (int v = 27; v <= 34; ++v) {
    double p[3];
    corner(v, p);
    int point = 0;
    CRCAPO(p, &point, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    attach(tags[static_cast<size_t>(v - 1)], point);
  }
  return box;
}

// A solid cylinder: base centre, axis (unit), radius and height (metres).
inline int kernel_cylinder(const double base[3], const double axis[3], double radius, double height) {
  int body = 0, ifail = -1;
  CRCYSO(base, axis, &radius, &height, &body, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  return body;
}

inline int kernel_sphere(const double centre[3], double radius) {
  int body = 0, ifail = -1;
  CRSPSO(centre, &radius, &body, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  return body;
}

// The definition of a name, made with one integer field on faces, edges and
// vertices when there is none.
inline int integer_definition(const std::string& name) {
  PK_ATTDEF_t found = 0;
  EXPECT_EQ(PK_ATTDEF_find(name.c_str(), &found), KI_no_errors);
  if (found) return found;
  const int kinds = list_of(KI_class_integer_list, {KI_attribute_class_1});
  const int owners = list_of(KI_class_integer_list, {KI_class_face, KI_class_edge, KI_class_vertex});
  const int fields = list_of(KI_class_integer_list, {KI_attribute_field_integer});
  const int tokens[3] = {KI_attdef_class, KI_attdef_owner_types, KI_attdef_field_types};
  const int lists[3] = {kinds, owners, fields};
  const int length = static_cast<int>(name.size()), count = 3;
  int definition = 0, ifail = -1;
  CRATDF(&length, name.c_str(), &count, tokens, lists, &definition, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  for (int list : lists) delete_entity(list);
  return definition;
}

// An XT_ENTITY_ID attribute of value id on entity.
inline void give_entity_id(int entity, int id) {
  const int definition = integer_definition("XT_ENTITY_ID");
  const int one = 1, none = 0;
  int ifail = -1;
  CREATT(&entity, &definition, &one, &id, &none, nullptr, &none, nullptr, &none, nullptr, nullptr, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
}

// A kernel colour attribute on entity: SDL/TYSA_COLOUR (three reals) or
// SDL/TYSA_TRANSLUCENCY (one), the kernel's standard definitions.
inline void give_reals(int entity, const char* definition_name, const std::vector<double>& reals) {
  PK_ATTDEF_t definition = 0;
  ASSERT_EQ(PK_ATTDEF_find(definition_name, &definition), KI_no_errors);
  ASSERT_NE(definition, 0);
  const int n = static_cast<int>(reals.size()), none = 0;
  int ifail = -1;
  CREATT(&entity, &definition, &none, nullptr, &n, reals.data(), &none, nullptr, &none, nullptr, nullptr, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
}

// An assembly placing parts, each moved by a translation (metres; all zero:
// no transformation).
inline int kernel_assembly(const std::vector<int>& parts, const std::vector<std::vector<double>>& moves) {
  int assembly_class = KI_assembly_collective, assembly = 0, ifail = -1;
  CREASS(&assembly_class, &assembly, &ifail);
  EXPECT_EQ(ifail, KI_no_errors);
  for (size_t k = 0; k < parts.size(); ++k) {
    int transform = 0;
    const std::vector<double>& m = moves[k];
    const double length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (length > 0) {
      CRETRA(m.data(), &length, &transform, &ifail);
      EXPECT_EQ(ifail, KI_no_errors);
    }
    int instance_class = KI_instance_positioning, instance = 0;
    CREINS(&assembly, &parts[k], &instance_class, &transform, &instance, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
  }
  return assembly;
}

}  // namespace jtk_kernel_test

#endif
