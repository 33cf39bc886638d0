// The test reader of the GCO interchange file, on files made by hand after
// the layout (binary bytes and text lines), not by the program's writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/relations.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "gcofile/gco_file_bytes.h"
#include "support/gco_file_reader.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace {


std::string reader_file(const std::string& name) { return std::string(KW_TEST_OUTPUT_DIR) + "/gco_file_reader_" + name; }

// A binary file of one point entity with a relation and two attributes (a
// text holding a line feed, and the key-1 bit mask).
std::string binary_point_file() {
    GcoBytes b;
    b.i32(9).i32(1).f64(25.4);
    b.id(0).i32(7).i32(0);
    b.i32(2).byte(1).i32(3).byte('m').i32(0).byte('y').byte('n').byte('g');
    b.i32(10).i32(1).byte('r').i32(5).i32(-6);
    b.i32(1).i32(2);
    b.byte('u').i32(1000).str("NAME").byte('t').i32(1).str("a,b\nc");
    b.byte('k').i32(1).str("VIEW ENT VIS BITMASK").byte('i').i32(2).i32(9).i32(-128).i32(0x40);
    b.i32(1).f64(1.5).f64(-2.0).f64(3e-5);
    return b.bytes;
}

TEST(GcoFileReader, ReadsABinaryPointEntityWithItsFrame) {
    const std::string path = reader_file("point.bin");
    write_file(path, binary_point_file());
    gco_block block{};
    std::string error;
    GcoFileInfo info;
    ASSERT_EQ(read_gco_file(path, &block, &error, &info), 0) << error;
    EXPECT_FALSE(info.text);
    EXPECT_EQ(info.version, 9);
    EXPECT_EQ(info.unit, 25.4);
    ASSERT_EQ(block.num_ents, 1);
    const gco_data& slot = block.gco_data[0];
    EXPECT_EQ(slot.he_id, 7);
    EXPECT_EQ(slot.tg_id, 0);
    ASSERT_NE(slot.header, nullptr);
    EXPECT_EQ(slot.header->entity_type, GCO_POINT);
    EXPECT_EQ(slot.header->layer_number, 3);
    EXPECT_EQ(slot.header->realm, 'm');
    EXPECT_EQ(slot.header->visible, 'n');
    EXPECT_EQ(slot.header->usage, 'g');
    ASSERT_NE(slot.relations, nullptr);
    ASSERT_EQ(slot.relations->num_relations, 1);
    EXPECT_EQ(slot.relations->rows[0].rel_kind, 'r');
    EXPECT_EQ(slot.relations->rows[0].rel_value1, 5);
    EXPECT_EQ(slot.relations->rows[0].rel_value2, -6);
    ASSERT_NE(slot.attributes, nullptr);
    ASSERT_EQ(slot.attributes->num_attributes, 2);
    const gco_attribute& text = slot.attributes->attributes[0];
    EXPECT_STREQ(text.name, "NAME");
    ASSERT_EQ(text.num_values, 1);
    EXPECT_STREQ(text.values[0].t, "a,b\nc");   // the binary form keeps the line feed
    const gco_attribute& mask = slot.attributes->attributes[1];
    EXPECT_EQ(mask.kind, 'k');
    EXPECT_EQ(mask.values[0].i, 9);   // 9 bits: (9 + 8) / 8 = 2 bytes
    EXPECT_EQ(mask.values[1].mask[0], 0x80);
    EXPECT_EQ(mask.values[1].mask[1], 0x40);
    auto point = static_cast<const gco_point*>(slot.entity);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x, 1.5);
    EXPECT_EQ(point->y, -2.0);
    EXPECT_EQ(point->z, 3e-5);
    free_gco_block(&block);
}

// The text form of a point entity whose attribute text of 90 bytes holds
// commas (also first and last) and spans two lines; an empty name is "0," and
// then the next value's separator.
TEST(GcoFileReader, ReadsATextPointEntityWithACommaStringAcrossLines) {
    const std::string value = ",x,y" + std::string(81, 'a') + ",b,c,";   // 90 bytes
    ASSERT_EQ(value.size(), 90u);
    const std::string file = "KWC GCO ,9,1,1\n"
                             "#0,7,-1,2,1,3,100,4,121,121,110,10,0,1,2,117,1000,4,NAME,116,1,90,\n" +
                             value.substr(0, 80) + "\n" + value.substr(80) +
                             ",117,5,0,,105,2,-1,4\n"
                             "1,1.5,-2,3.000000000000001e-05\n";
    const std::string path = reader_file("point.txt");
    write_file(path, file);
    gco_block block{};
    std::string error;
    GcoFileInfo info;
    ASSERT_EQ(read_gco_file(path, &block, &error, &info), 0) << error;
    EXPECT_TRUE(info.text);
    EXPECT_EQ(info.unit, 1.0);
    ASSERT_EQ(block.num_ents, 1);
    const gco_data& slot = block.gco_data[0];
    EXPECT_EQ(slot.tg_id, -1);
    EXPECT_EQ(slot.header->realm, 'd');
    EXPECT_EQ(slot.header->realm_id, 4);
    EXPECT_EQ(slot.relations, nullptr);
    ASSERT_NE(slot.attributes, nullptr);
    ASSERT_EQ(slot.attributes->num_attributes, 2);
    EXPECT_EQ(std::string(slot.attributes->attributes[0].values[0].t), value);
    const gco_attribute& ints = slot.attributes->attributes[1];
    EXPECT_EQ(ints.key, 5);
    EXPECT_STREQ(ints.name, "");
    ASSERT_EQ(ints.num_values, 2);
    EXPECT_EQ(ints.values[0].i, -1);
    EXPECT_EQ(ints.values[1].i, 4);
    auto point = static_cast<const gco_point*>(slot.entity);
    EXPECT_EQ(point->y, -2.0);
    EXPECT_EQ(point->z, 3.000000000000001e-05);
    free_gco_block(&block);
}

// A type-0 slot (frame only) and a face of two domains (2 and 1 edge uses)
// with its three edge curves: Bezier, NURBS, B-spline.
TEST(GcoFileReader, ReadsAFaceWithItsDomainsAndEdgeCurves) {
    const std::string file = "KWC GCO ,9,2,1\n"
                             "#0,-1,-1,2,0,0,109,0,121,121,103,10,0,1,0\n"
                             "#1,12,0,2,25,0,109,0,121,121,103,10,0,1,0\n"
                             "1,9,4,2,2,1,24,-30,0,1,-1,1,1,\n"
                             "1,122,1,2,0,0,0,1,1,0,0,1,\n"
                             "1,110,1,2,0,1,0,1,2,1,0,0.5,0,1,0,0,0,1,0.25,0.75,0,1,0,3,1,\n"
                             "1,115,1,2,1,1,0,1,0,0,0,1,-1\n";
    const std::string path = reader_file("face.txt");
    write_file(path, file);
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), 0) << error;
    ASSERT_EQ(block.num_ents, 2);
    EXPECT_EQ(block.gco_data[0].header->entity_type, 0);
    EXPECT_EQ(block.gco_data[0].entity, nullptr);
    auto face = static_cast<const gco_face*>(block.gco_data[1].entity);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->solid, 9);
    EXPECT_EQ(face->surfid, 4);
    ASSERT_EQ(face->ndom, 2);
    EXPECT_EQ(face->nedges[0], 2);
    EXPECT_EQ(face->nedges[1], 1);
    EXPECT_EQ(face->edgeptr[0], 24);
    EXPECT_EQ(face->edgeptr[1], -30);   // a vertex loop
    EXPECT_EQ(face->edgeptr[2], 0);
    EXPECT_EQ(face->direction[0], 1);
    EXPECT_EQ(face->direction[1], -1);
    EXPECT_EQ(face->direction[2], 1);
    EXPECT_EQ(face->dirn, -1);
    ASSERT_NE(face->curvelist[0], nullptr);
    EXPECT_EQ(face->curvelist[0]->type, 'z');
    EXPECT_EQ(face->curvelist[0]->points[4], 1.0);   // second point's x
    const gco_pcurve* nurbs = face->curvelist[1];
    ASSERT_NE(nurbs, nullptr);
    EXPECT_EQ(nurbs->type, 'n');
    EXPECT_EQ(nurbs->points[7], 0.5);   // second point's weight
    EXPECT_EQ(nurbs->knots[0], 0.0);
    EXPECT_EQ(nurbs->knots[1], 1.0);
    EXPECT_EQ(nurbs->trim_flag, 1);
    EXPECT_EQ(nurbs->extents[0], 0.25);
    EXPECT_EQ(nurbs->extents[1], 0.75);
    EXPECT_EQ(nurbs->rational, 1);
    EXPECT_EQ(nurbs->iges_type, 3);
    EXPECT_EQ(nurbs->planar, 1);
    ASSERT_NE(face->curvelist[2], nullptr);
    EXPECT_EQ(face->curvelist[2]->type, 's');
    free_gco_block(&block);
}

// The assembly structure: a design, a detail of two members, a ditto of it,
// a ditto slot without object (-1 and then the next entity) and a group
// without members.
TEST(GcoFileReader, ReadsTheDesignDetailsDittosAndGroups) {
    GcoBytes b;
    b.i32(9).i32(5).f64(1.0);
    auto frame = [&b](int32_t id, char type) {
        b.id(id).i32(id + 1).i32(0);
        b.i32(2).byte(type).i32(0).byte('m').i32(0).byte('y').byte('y').byte(type == GCO_DITTO ? 'n' : 'g');
        b.i32(10).i32(0);
        b.i32(1).i32(0);
    };
    frame(0, GCO_DESIGN);
    b.i32(1).str("ASSY").byte(6).i32(1000).i32(2000).f64(25.4);
    frame(1, GCO_DETAIL);
    b.i32(3).i32(2).i32(2).i32(4);
    frame(2, GCO_DITTO);
    b.i32(3).i32(1).f64(2.0);
    for (int i = 0; i < 12; ++i) b.f64(i + 0.5);
    frame(3, GCO_DITTO);
    b.i32(3).i32(-1);
    frame(4, GCO_GROUP);
    b.i32(3).i32(0);
    const std::string path = reader_file("assembly.bin");
    write_file(path, b.bytes);
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), 0) << error;
    ASSERT_EQ(block.num_ents, 5);
    auto d = static_cast<const design*>(block.gco_data[0].entity);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "ASSY");
    EXPECT_EQ(d->design_kind, 6);
    EXPECT_EQ(d->creation_date, 1000);
    EXPECT_EQ(d->last_modification_date, 2000);
    EXPECT_EQ(d->units, 25.4);
    auto det = static_cast<const detail*>(block.gco_data[1].entity);
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(det->type, GCO_DETAIL);
    ASSERT_EQ(det->num_ents, 2);
    EXPECT_EQ(det->members[0], 2);
    EXPECT_EQ(det->members[1], 4);
    auto dit = static_cast<const ditto*>(block.gco_data[2].entity);
    ASSERT_NE(dit, nullptr);
    EXPECT_EQ(dit->detail_id, 1);
    EXPECT_EQ(dit->scale, 2.0);
    EXPECT_EQ(dit->transform[0], 0.5);
    EXPECT_EQ(dit->transform[11], 11.5);
    EXPECT_EQ(block.gco_data[3].entity, nullptr);
    auto group = static_cast<const detail*>(block.gco_data[4].entity);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, GCO_GROUP);
    EXPECT_EQ(group->num_ents, 0);
    free_gco_block(&block);

    // Every cut is refused or read without reading past the data or leaking.
    expect_every_cut_refused(path, b.bytes, 8, "byte offset", true);
}

// A shell psol whose two thickness bodies take their counts from their own
// feature headers (2 and 0), a psol slot without a record, a reference psol.
TEST(GcoFileReader, ReadsPsolShellThicknessesAndAnAbsentRecord) {
    const std::string file = "KWC GCO ,9,3,1\n"
                             "#0,1,0,2,29,0,109,0,121,121,110,10,0,1,0\n"
                             "8,26,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.5,4,off1,0,0,,2,\n"
                             "5,0,2,11,12,21,22,0,0,0,0,0,0,0,0,0,0,0,1.5,2.5,1,a,3,b,c,\n"
                             "6,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
                             "#1,2,0,2,29,0,109,0,121,121,110,10,0,1,0\n"
                             "#2,3,0,2,29,0,109,0,121,121,110,10,0,1,0\n"
                             "8,15,42\n";
    const std::string path = reader_file("psol.txt");
    write_file(path, file);
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), 0) << error;
    ASSERT_EQ(block.num_ents, 3);
    auto shell_psol = static_cast<const psol*>(block.gco_data[0].entity);
    ASSERT_NE(shell_psol, nullptr);
    ASSERT_EQ(shell_psol->subtype, PSOL_SHELL);
    auto shell = static_cast<const pshll*>(shell_psol->prim.record);
    EXPECT_EQ(shell->offset1.value, 0.5);
    EXPECT_STREQ(shell->offset1.expr, "off1");
    EXPECT_STREQ(shell->offset2.expr, "");
    ASSERT_EQ(shell->nthick, 2);
    const pthck* first = shell->thick[0];
    EXPECT_EQ(first->finfo->info_word, 5);
    ASSERT_EQ(first->finfo->n_ids_b, 2);
    EXPECT_EQ(first->finfo->ids_b[1], 12);
    EXPECT_EQ(first->finfo->values_b[0], 21);
    EXPECT_EQ(first->thicknesses[1], 2.5);
    EXPECT_STREQ(first->thickness_exprs[0], "a");
    EXPECT_STREQ(first->thickness_exprs[1], "b,c");
    EXPECT_EQ(shell->thick[1]->finfo->info_word, 6);
    EXPECT_EQ(shell->thick[1]->thicknesses, nullptr);
    EXPECT_EQ(block.gco_data[1].entity, nullptr);
    auto reference = static_cast<const psol*>(block.gco_data[2].entity);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->subtype, PSOL_FSOL);
    EXPECT_EQ(reference->prim.id, 42);
    free_gco_block(&block);

    // Every cut of it is read or refused without a leak of the partial records
    // (a cut inside the last number can still be a whole file).
    expect_every_cut_refused(path, file, 8, "line", true);
}

// Every cut of a good binary file fails with a message naming a byte offset,
// without reading past the data (AddressSanitizer) or leaking what it built.
TEST(GcoFileReader, RefusesEveryTruncationOfABinaryFile) {
    const std::string whole = binary_point_file();
    const std::string path = reader_file("truncated.bin");
    expect_every_cut_refused(path, whole, 0, "byte offset");
    // Cut inside the point record: the message names where z starts.
    write_file(path, whole.substr(0, whole.size() - 3));
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), -1);
    EXPECT_NE(error.find("byte offset " + std::to_string(whole.size() - 8)), std::string::npos) << error;
    EXPECT_NE(error.find("point z"), std::string::npos) << error;
}

TEST(GcoFileReader, RefusesCountsLargerThanTheFile) {
    const std::string path = reader_file("counts.bin");
    gco_block block{};
    std::string error;

    GcoBytes entities;
    entities.i32(9).i32(2000000000).f64(1.0);
    write_file(path, entities.bytes);
    ASSERT_EQ(read_gco_file(path, &block, &error), -1);
    EXPECT_NE(error.find("byte offset 12"), std::string::npos) << error;
    EXPECT_NE(error.find("entity count"), std::string::npos) << error;

    // A string entity announcing 30000 sections, then a 1000000-point section.
    for (int32_t sections : {30000, 1}) {
        GcoBytes b;
        b.i32(9).i32(1).f64(1.0).id(0).i32(0).i32(0);
        b.i32(2).byte(GCO_STRING).i32(0).byte('m').i32(0).byte('y').byte('y').byte('n');
        b.i32(10).i32(0).i32(1).i32(0);
        b.i32(1).i32(sections).i32(1000000).f64(0).f64(0).f64(0);
        write_file(path, b.bytes);
        ASSERT_EQ(read_gco_file(path, &block, &error), -1) << sections;
        EXPECT_NE(error.find(sections > 1 ? "section count" : "point count"), std::string::npos) << error;
        EXPECT_EQ(block.gco_data, nullptr);
    }

    // The text form: a string length beyond the end, named by its line.
    write_file(path, "KWC GCO ,9,1,1\n#0,0,0,2,0,0,109,0,121,121,110,10,0,1,1,117,9,4,NAME,116,1,500,abc\n");
    ASSERT_EQ(read_gco_file(path, &block, &error), -1);
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_NE(error.find("500 bytes"), std::string::npos) << error;
}

}  // namespace
