// Free, copy and print by type for the geometry and topology objects: every
// type goes through the dispatchers without leak or double free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

// Each row pairs a type code with a way to build one object of that type. The makers capture
// nothing, so they convert to plain function pointers, and they return void pointers because a
// slot holds its entity that way.
struct TypeCase {
    int type;
    void* (*make)();
    const char* dump_head;   // first line of the object's dump; null when the type has none
    bool copied;             // copy_gco_entity copies the type
};

// Fills the arrays by hand after creation so the face owns an allocated curve. Copying and freeing
// the face then has to follow curvelist too, which a face without curves would not exercise.
gco_face* face_with_pcurve() {
    gco_face* face = create_face(2100, 1, 2, 1, 1, 1);
    face->nedges[0] = 1;
    face->edgeptr[0] = 3;
    face->curvelist[0] = create_uv_line(0, 0, 1, 1, nullptr);
    return face;
}

// Inputs shared by the makers below. The largest count passed along with the id arrays is 2, so a
// row that needs a larger count needs longer arrays.
const double zero3[3] = {0, 0, 0};
const int32_t two_ids[2] = {1, 2};
const int32_t one_face_each[2] = {1, 1};

// GCO_BREP and GCO_OPEN_SOLID both come from create_bsolid, differ in its second argument (0 or 1)
// and print under the same heading. They are the two rows that expect the copy to be refused.
const TypeCase type_cases[] = {
    {GCO_POINT, [] { return static_cast<void*>(create_point(100, 1.0, 2.0, 3.0)); },
     "----------- GCO POINT OBJECT STRUCTURE -----------\n", true},
    {GCO_CONIC, [] { return static_cast<void*>(create_conic(-1)); },
     "----------- GCO CONIC OBJECT STRUCTURE -----------\n", true},
    {GCO_STRING, [] { return static_cast<void*>(create_string(-1)); },
     "----------- GCO STRING OBJECT STRUCTURE -----------\n", true},
    {GCO_PCURVE, [] { return static_cast<void*>(create_uv_line(0, 0, 1, 1, nullptr)); },
     "----------- GCO PCURVE OBJECT STRUCTURE -----------\n", true},
    {GCO_PSURFACE, [] { return static_cast<void*>(create_psurface(-1)); },
     "----------- GCO PSURFACE OBJECT STRUCTURE -----------\n", true},
    {GCO_TCYLINDER, [] { return static_cast<void*>(create_tcylinder(-1)); },
     "----------- GCO TCYL OBJECT STRUCTURE -----------\n \n", true},
    {GCO_SREVOLUTION, [] { return static_cast<void*>(create_srevolution(-1)); },
     "----------- GCO SREV OBJECT STRUCTURE -----------\n", true},
    {GCO_RSURFACE, [] { return static_cast<void*>(create_rsurface(-1)); }, nullptr, true},
    {GCO_PLANE, [] { return static_cast<void*>(create_plane(-1)); },
     "----------- GCO PLANE OBJECT STRUCTURE -----------\n", true},
    {GCO_VERTEX, [] { return static_cast<void*>(create_vertex(2300, zero3, 5, 2, two_ids)); },
     "----------- GCO VERTEX OBJECT STRUCTURE -----------\n", true},
    {GCO_EDGE, [] { return static_cast<void*>(create_edge(2200, 4, 2, two_ids, two_ids)); },
     "----------- GCO EDGE OBJECT STRUCTURE -----------\n", true},
    {GCO_FACE, [] { return static_cast<void*>(face_with_pcurve()); },
     "----------- GCO FACE OBJECT STRUCTURE -----------\n", true},
    {GCO_BREP, [] { return static_cast<void*>(create_bsolid(2400, 0, 2, one_face_each, two_ids)); },
     "----------- GCO BREP OBJECT STRUCTURE -----------\n", false},
    {GCO_OPEN_SOLID, [] { return static_cast<void*>(create_bsolid(2400, 1, 1, one_face_each, two_ids)); },
     "----------- GCO BREP OBJECT STRUCTURE -----------\n", false},
    {GCO_CYLINDER, [] { return static_cast<void*>(create_cylinder(-1)); },
     "----------- GCO CYLINDER OBJECT STRUCTURE -------\n", true},
    {GCO_CONE, [] { return static_cast<void*>(create_cone(-1)); },
     "----------- GCO CONE OBJECT STRUCTURE -----------\n", true},
    {GCO_SPHERE, [] { return static_cast<void*>(create_sphere(-1)); },
     "----------- GCO SPHERE   OBJECT STRUCTURE -------\n", true},
    {GCO_TORUS, [] { return static_cast<void*>(create_torus(-1)); },
     "----------- GCO TORUS    OBJECT STRUCTURE -------\n", true},
    {GCO_COMP_CRV, [] { return static_cast<void*>(create_comp_crv(3700, 2, two_ids, two_ids, two_ids, 0, 0.1)); },
     "--------- GCO COMP_CRV OBJECT STRUCTURE ---------\n", true},
};

}   // namespace

TEST(ObjectDispatch, CopyPrintAndFreeEveryType) {
    for (const TypeCase& c : type_cases) {
        // Zeroed slots give the target a null entity and he_id 0, so the checks after the copy can
        // tell what the copy wrote.
        gco_data slots[2] = {};
        // The header gets the same type code as the object the maker builds; the two have to
        // agree, because the entity pointer itself carries no type.
        slots[0].header = create_entity_header(601, c.type);
        slots[0].entity = c.make();
        slots[0].he_id = 77;
        ASSERT_NE(slots[0].entity, nullptr) << c.type;

        int status = 0;
        std::string log;
        {
            // The inner block ends this capture before the checks run and before the second
            // capture starts, so the copy messages and the dump stay apart.
            ProgressCapture capture;
            status = copy_gco_entity(slots, 0, slots, 1);
            log = capture.text();
        }
        if (c.copied) {
            EXPECT_EQ(status, 0) << c.type;
            ASSERT_NE(slots[1].entity, nullptr) << c.type;
            EXPECT_NE(slots[1].entity, slots[0].entity) << c.type;
            EXPECT_EQ(log, "") << c.type;
        } else {
            // A refused type returns -1, leaves the target entity null and logs its type number.
            EXPECT_EQ(status, -1) << c.type;
            EXPECT_EQ(slots[1].entity, nullptr) << c.type;
            EXPECT_EQ(log, "Error in copy gco_data entity - unsupported type " + std::to_string(c.type) + "\n");
        }
        // Checked for both outcomes: the id 77 reaches the target slot even when the entity is
        // refused, so a failed copy still changes the slot.
        EXPECT_EQ(slots[1].he_id, 77);

        std::string dump;
        {
            ProgressCapture capture;
            print_gco_data(&slots[0]);
            dump = capture.text();
        }
        // The dump begins with the header and the object follows. The usage line is part of the
        // marker so that an END line alone does not match.
        const std::string header_end = "<char>\t hd->usage = n\n---------------------- END ---------------------------\n";
        size_t object_start = dump.find(header_end);
        ASSERT_NE(object_start, std::string::npos) << c.type;
        std::string object_dump = dump.substr(object_start + header_end.size());
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test. A type without a heading must print nothing after its header.
        if (c.dump_head)
            EXPECT_EQ(object_dump.rfind(c.dump_head, 0), 0u) << c.type << "\n" << object_dump;
        else
            EXPECT_EQ(object_dump, "") << c.type;

        // Slot 1 goes through the same calls when its copy was refused, so freeing has to accept a
        // null entity. The entity goes first, while the header with its type code still exists.
        for (int i = 0; i < 2; ++i) {
            free_gco_entity(slots, i);
            EXPECT_EQ(slots[i].entity, nullptr) << c.type;
            free_entity_header(&slots[i].header);
        }
    }
}

// The source is freed before the copy is read. If the two faces shared the curve, the reads would
// touch freed memory and the second free would release it twice.
TEST(ObjectDispatch, CopiedSlotsAreIndependentOfTheirSource) {
    gco_data slots[2] = {};
    slots[0].header = create_entity_header(601, GCO_FACE);
    slots[0].entity = face_with_pcurve();
    ASSERT_EQ(copy_gco_entity(slots, 0, slots, 1), 0);
    free_gco_entity(slots, 0);
    auto copy = static_cast<gco_face*>(slots[1].entity);
    ASSERT_NE(copy->curvelist[0], nullptr);
    // A uv line has two control points, so this reads real content from the nested curve.
    EXPECT_EQ(copy->curvelist[0]->npoints, 2);
    free_gco_entity(slots, 1);
    for (auto& slot : slots) free_entity_header(&slot.header);
}
