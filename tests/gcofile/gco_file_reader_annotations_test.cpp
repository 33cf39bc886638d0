// The test reader of the GCO interchange file on the annotation, view,
// assembly and material records, from files made by hand after the layout
// (binary bytes and text lines), not by the program's writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/materials.h"
#include "gco/objects/sketch_objects.h"
#include "gcofile/gco_file_bytes.h"
#include "support/gco_file_reader.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace {


std::string annotation_file(const std::string& name) {
    return std::string(KW_TEST_OUTPUT_DIR) + "/gco_file_reader_annotations_" + name;
}

// A text of two lines (the second empty) whose font name is cut to its field,
// a detail, a ditto placing it and a group without members.
TEST(GcoFileReaderAnnotations, ReadsATextADetailADittoAndAnEmptyGroup) {
    GcoBytes b;
    b.i32(9).i32(4).f64(1.0);
    b.frame(0, GCO_TEXT).i32(1);
    b.i32(2).i32(2).i32(72).i32(105).i32(0);
    b.doubles({1, 2, 3}).byte('c').byte('m').byte('y').byte('n');
    b.doubles({5, 1, 0.5, 3, 0.25, 1.5, 0.1});
    b.doubles({0, 1, 0, -1, 0, 0, 0, 0, 1}).i32(7).str("a_font_name_of_24_chars");
    b.frame(1, GCO_DETAIL).i32(3).i32(2).i32(0).i32(2);
    b.frame(2, GCO_DITTO).i32(3).i32(1).f64(2.0).doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30});
    b.frame(3, GCO_GROUP).i32(3).i32(0);
    const std::string path = annotation_file("text.bin");
    write_file(path, b.bytes);
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), 0) << error;
    ASSERT_EQ(block.num_ents, 4);

    auto text = static_cast<const Gco_char_block*>(block.gco_data[0].entity);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, GCO_TEXT);
    ASSERT_EQ(text->nlines, 2);
    ASSERT_EQ(text->string[0].nchars, 2);
    EXPECT_EQ(text->string[0].gco_chars[1], 105);
    EXPECT_EQ(text->string[1].nchars, 0);
    EXPECT_EQ(text->origin.z, 3.0);
    EXPECT_EQ(text->params.justification, 'c');
    EXPECT_EQ(text->params.mirror, 'n');
    EXPECT_EQ(text->params.height, 5.0);
    EXPECT_EQ(text->params.inter_char_spacing, 0.1);
    EXPECT_EQ(text->orient[1][0], -1.0);
    EXPECT_EQ(text->font_id, 7);
    EXPECT_STREQ(text->font_name, "a_font_name_of_24_c");

    auto members = static_cast<const detail*>(block.gco_data[1].entity);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->type, GCO_DETAIL);
    ASSERT_EQ(members->num_ents, 2);
    EXPECT_EQ(members->members[1], 2);
    auto placement = static_cast<const ditto*>(block.gco_data[2].entity);
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->detail_id, 1);
    EXPECT_EQ(placement->scale, 2.0);
    EXPECT_EQ(placement->transform[8], 1.0);
    EXPECT_EQ(placement->transform[9], 10.0);   // the translation after the matrix
    EXPECT_EQ(placement->transform[11], 30.0);
    auto group = static_cast<const detail*>(block.gco_data[3].entity);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, GCO_GROUP);
    EXPECT_EQ(group->num_ents, 0);
    EXPECT_EQ(group->members, nullptr);
    free_gco_block(&block);
}

// A view whose layer mask count -17 carries two words (its magnitude counts)
// and whose entity mask count -17 carries none: the type-0 slot after it is
// only found when the words are counted so.
TEST(GcoFileReaderAnnotations, ReadsAViewsMaskWordsByTheirCounts) {
    GcoBytes b;
    b.i32(9).i32(2).f64(1.0);
    b.frame(0, GCO_VIEW).i32(3).str("FRONT").i32(4).i32(0);
    b.doubles({0, 0, 100, 50, -10, 10, 0.5, 0.5, 3, 4});
    b.doubles({1, 0, 0, 0, 0, 1, 0, -1, 0});
    b.i32(-17).i32(0x1234).i32(0xfffe);
    b.i32(-17);
    b.i32(1).doubles({0.5, 6, 7});
    b.i32(1).i32(255).i32(2).i32(3).f64(0.7).i32(0).i32(-1).i32(-1).i32(-1).f64(0).i32(1).i32(0).i32(1);
    b.i32(1).i32(2).i32(-1);
    b.frame(1, 0);
    const std::string path = annotation_file("view.bin");
    write_file(path, b.bytes);
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), 0) << error;
    ASSERT_EQ(block.num_ents, 2);
    auto view = static_cast<const gco_view*>(block.gco_data[0].entity);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->name, "FRONT");
    EXPECT_EQ(view->extents.max_extent.y, 50.0);
    EXPECT_EQ(view->model_origin.y, 4.0);
    EXPECT_EQ(view->model_to_draw[2][1], -1.0);
    EXPECT_EQ(view->layer_mask_count, -17);
    ASSERT_NE(view->layer_mask, nullptr);
    // The word written as 0x1234 is held as the bytes 12 34.
    auto bytes = reinterpret_cast<const unsigned char*>(view->layer_mask);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0xff);
    EXPECT_EQ(bytes[3], 0xfe);
    EXPECT_EQ(view->entity_mask_count, -17);
    EXPECT_EQ(view->entity_mask, nullptr);
    EXPECT_EQ(view->draw_data, 1);
    EXPECT_EQ(view->draw_tr[1], 7.0);
    ASSERT_NE(view->parms, nullptr);
    EXPECT_EQ(view->parms->hidden_line_colour, 255);
    EXPECT_EQ(view->parms->hidden_line_width, 0.7);
    EXPECT_EQ(view->parms->smooth_edge_font, -1);
    EXPECT_EQ(view->parms->section_xhatch, 1);
    EXPECT_EQ(view->view_type, 1);
    EXPECT_EQ(view->section_line, -1);
    EXPECT_EQ(block.gco_data[1].header->entity_type, 0);
    free_gco_block(&block);
}

// A dimension2 with a dual value format (five doubles per value), a text
// block of a font -2 sub-text (three UTF-8 bytes) and a sub-text of 32-bit
// codes, a line graphic (end y before end x), a pcurve graphic, a terminator
// symbol and a datum.
std::string binary_dimension2_file() {
    GcoBytes b;
    b.i32(9).i32(1).f64(1.0);
    b.frame(0, GCO_DIMENSION2).i32(8).i32(2).i32(0);
    b.i32(1).i32(1).i32(1).i32(2);
    b.i32(1).i32(1).i32(2).i32(1).i32(0).byte('d').byte('.').byte('y').byte('y').i32(1).i32(2).str("MM");
    b.i32(1).i32(1).i32(3).i32(2).i32(0).byte('d').byte(',').byte('n').byte('y').i32(4).i32(3).str("IN");
    b.i32(0).i32(0).i32(1).f64(0.5);
    b.i32(3).i32(1).f64(1.0).doubles({10, -0.1, 0.2, -0.004, 0.008});
    b.i32(1).i32(1).i32(2).i32(2);
    // Sub-text of font -2: nchars 3, then its three bytes.
    b.i32(1).i32(1).i32(3).byte('\xc3').byte('\xa9').byte('x');
    b.i32(0).doubles({1, 2, 0, 3.5, 0, 2.5, 1.5, 0}).i32(5).i32(-2).str("utf").i32(1).f64(0.35);
    b.i32(1).i32(0).doubles({20, 6, 1}).i32(5).i32(6).i32(1).i32(2).f64(0.25).i32(1).i32(0);
    b.i32(0);
    // Sub-text of 32-bit codes.
    b.i32(2).i32(1).i32(2).i32(65).i32(66);
    b.i32(1).doubles({1, -2, 0, 3.5, 0, 2.5, 1.5, 0}).i32(5).i32(3).str("std").i32(1).f64(0.35);
    b.i32(0);
    b.i32(1).i32(0).i32(9).f64(0.5).i32(1).i32(2).f64(0.13).i32(1);
    // The block after its sub-texts.
    b.doubles({40, 30, 0}).byte('c').byte('m').byte('l').byte('y').byte('n').byte('r').f64(0.0);
    b.doubles({1, 0, 0, 0, 1, 0, 0, 0, 1}).i32(3).i32(1).f64(2.0).i32(0).i32(0);
    b.doubles({0.0, 90.0}).byte('y');
    b.i32(2);
    b.i32(0).i32(0).doubles({1, 2, 4, 3}).byte('y').i32(5).i32(1).i32(1).f64(0.35).i32(1).i32(0);
    b.i32(2).i32(3).i32(7).byte('n').i32(5).i32(1).i32(1).f64(0.35).i32(0);
    b.i32(1);
    b.i32(1).i32(1).i32(0).i32(2).byte('y').doubles({3, 1, 30}).i32(0).i32(5).i32(5).i32(1).i32(1);
    b.doubles({0.35, 3, 4}).i32(1).i32(0);
    b.i32(1).i32(77).i32(3).i32(8).i32(1);
    return b.bytes;
}

TEST(GcoFileReaderAnnotations, ReadsADimension2WithAByteSubTextAndItsGraphics) {
    const std::string path = annotation_file("dimension2.bin");
    write_file(path, binary_dimension2_file());
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), 0) << error;
    auto d = static_cast<const dimension2*>(block.gco_data[0].entity);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dim_type, 2);
    ASSERT_NE(d->appearance, nullptr);
    ASSERT_NE(d->appearance->first_value, nullptr);
    EXPECT_EQ(d->appearance->first_value->suppress_trailing_zeros, 'y');
    EXPECT_STREQ(d->appearance->first_value->units, "MM");
    ASSERT_NE(d->appearance->dual_value, nullptr);
    EXPECT_EQ(d->appearance->dual_value->decimal_separator, ',');
    EXPECT_EQ(d->appearance->dual_value->tolerance_site, 3);
    EXPECT_EQ(d->appearance->text_pos, 1);
    EXPECT_EQ(d->appearance->break_pos, 0.5);
    ASSERT_EQ(d->nvals, 1);
    EXPECT_EQ(d->value[0], 10.0);
    EXPECT_EQ(d->lower_tol_value[0], -0.1);   // lower before upper
    EXPECT_EQ(d->upper_tol_value[0], 0.2);
    ASSERT_NE(d->dual_lower_tol_value, nullptr);
    EXPECT_EQ(d->dual_lower_tol_value[0], -0.004);
    EXPECT_EQ(d->dual_upper_tol_value[0], 0.008);

    ASSERT_EQ(d->ntext, 1);
    const Gco_char_block2* text = d->text[0];
    ASSERT_EQ(text->nstxt, 2);
    const dim2_text_line* utf8 = text->stxt[0];
    EXPECT_EQ(utf8->params.font_id, -2);
    ASSERT_NE(utf8->string, nullptr);
    ASSERT_EQ(utf8->string->nchars, 3);
    const unsigned char expected[12] = {0xc3, 0xa9, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(utf8->string->chars, expected, sizeof expected), 0);
    EXPECT_EQ(utf8->params.text_width, 0.35);
    ASSERT_NE(utf8->frame, nullptr);
    EXPECT_EQ(utf8->frame->line_width, 0.25);
    ASSERT_EQ(utf8->frame->ngraphics, 1);
    EXPECT_EQ(utf8->score, nullptr);
    const dim2_text_line* codes = text->stxt[1];
    ASSERT_EQ(codes->string->nchars, 2);
    EXPECT_EQ(codes->string->chars[1], 66);
    EXPECT_STREQ(codes->params.font_name, "std");
    EXPECT_EQ(codes->frame, nullptr);
    ASSERT_NE(codes->score, nullptr);
    EXPECT_EQ(codes->score->line_width, 0.13);
    EXPECT_EQ(text->params.direction, 'r');
    EXPECT_EQ(text->text_to_dim_line_dist, 2.0);

    EXPECT_EQ(d->proj_angle, 90.0);
    EXPECT_EQ(d->associative, 'y');
    ASSERT_EQ(d->ngraphics, 2);
    const dim2_line& line = d->graphics[0]->dim_graphics.dim_line;
    EXPECT_EQ(line.start.x, 1.0);
    EXPECT_EQ(line.start.y, 2.0);
    EXPECT_EQ(line.end.x, 3.0);
    EXPECT_EQ(line.end.y, 4.0);
    ASSERT_EQ(d->graphics[0]->nsymbols, 1);
    EXPECT_EQ(d->graphics[1]->dim_graphics.dim_pcurve, 7);
    EXPECT_EQ(d->graphics[1]->visible, 'n');
    ASSERT_EQ(d->nsymbols, 1);
    EXPECT_EQ(d->term_symbols[0]->angle, 30.0);
    EXPECT_EQ(d->term_symbols[0]->position.y, 4.0);
    ASSERT_EQ(d->term_symbols[0]->ngraphics, 1);
    ASSERT_EQ(d->ndatum, 1);
    EXPECT_EQ(d->datum[0]->he_id, 77);
    EXPECT_EQ(d->datum[0]->dim_point, 1);
    free_gco_block(&block);
}

// Every cut of the dimension2 file is refused with a byte offset, leaving
// the block empty, without reading past the data or leaking a partial record.
TEST(GcoFileReaderAnnotations, RefusesEveryTruncationOfADimension2) {
    const std::string whole = binary_dimension2_file();
    expect_every_cut_refused(annotation_file("dimension2_cut.bin"), whole, 8, "byte offset");
}

// The text form of a material (a text parameter of two items, one holding a
// comma, a missing parameter, a float and an unknown format without items),
// the absent forms of a 3D view and a ditto, a cst point with two vector
// constraints and a curve constraint (code 112), and a cst without a record.
TEST(GcoFileReaderAnnotations, ReadsAMaterialACstAndAbsentRecordsInTextForm) {
    const std::string file = "KWC GCO ,9,5,1\n"
                             "#0,0,0,2,48,0,109,0,121,121,103,10,0,1,0\n"
                             "4,5,steel,5,metal,3,2,117,7,4,dens,116,2,2,ab,3,c,d,-1,2,\n"
                             "117,8,5,shine,102,1,0.5,117,9,1,x,120,3\n"
                             "#1,0,0,2,46,0,109,0,121,121,103,10,0,1,0\n"
                             "4,-1\n"
                             "#2,0,0,2,36,0,109,0,121,121,103,10,0,1,0\n"
                             "3,-1\n"
                             "#3,0,0,2,39,0,109,0,121,121,103,10,0,1,0\n"
                             "1,1,0,1,2,3,0,112,0.1,0.2,0.3,0.4,0.5,0.6,9.5\n"
                             "#4,0,0,2,39,0,109,0,121,121,103,10,0,1,0\n";
    const std::string path = annotation_file("material.txt");
    write_file(path, file);
    gco_block block{};
    std::string error;
    ASSERT_EQ(read_gco_file(path, &block, &error), 0) << error;
    ASSERT_EQ(block.num_ents, 5);
    auto m = static_cast<const material*>(block.gco_data[0].entity);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "steel");
    EXPECT_STREQ(m->family, "metal");
    EXPECT_EQ(m->type, 3);
    ASSERT_EQ(m->num_analysis_parameters, 2);
    const material_parameter* density = m->analysis[0];
    ASSERT_NE(density, nullptr);
    EXPECT_EQ(density->unknown, 'u');
    EXPECT_EQ(density->type, 7);
    EXPECT_STREQ(density->ctype, "dens");
    EXPECT_EQ(density->format, 't');
    ASSERT_EQ(density->numitems, 2);
    EXPECT_STREQ(density->item[0].text_value, "ab");
    EXPECT_STREQ(density->item[1].text_value, "c,d");
    EXPECT_EQ(m->analysis[1], nullptr);
    ASSERT_EQ(m->num_render_parameters, 2);
    EXPECT_EQ(m->render[0]->item[0].float_value, 0.5f);
    EXPECT_EQ(m->render[1]->format, 'x');
    EXPECT_EQ(m->render[1]->numitems, 3);
    EXPECT_EQ(block.gco_data[1].entity, nullptr);
    EXPECT_EQ(block.gco_data[2].entity, nullptr);
    auto cst = static_cast<const gco_cst*>(block.gco_data[3].entity);
    ASSERT_NE(cst, nullptr);
    ASSERT_EQ(cst->num_points, 1);
    const cst_point_block& point = cst->cst_pt_blk[0];
    EXPECT_EQ(point.cst_pt[2], 3.0);
    EXPECT_EQ(point.constraints, 112);
    ASSERT_NE(point.cst_vec, nullptr);
    EXPECT_EQ(point.cst_vec[1].i, 0.4);
    EXPECT_EQ(point.cst_vec[1].k, 0.6);
    ASSERT_NE(point.cst_crv, nullptr);
    EXPECT_EQ(*point.cst_crv, 9.5);
    EXPECT_EQ(block.gco_data[4].entity, nullptr);
    free_gco_block(&block);
}

}  // namespace
