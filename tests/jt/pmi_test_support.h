// Test support of the PMI writers: the JT output fixture with the toolkit
// set up and the PMI counter and split table at their start, and builders
// of dimension2 annotations with text, graphics and attributes.
#ifndef KW_TESTS_JT_PMI_TEST_SUPPORT_H
#define KW_TESTS_JT_PMI_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/export_driver.h"
#include "jt/jt_output_test_support.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_filter.h"
#include "jt/pmi_polylines.h"
#include "platform/jtk/jtk_entity_factory.h"

class PmiWriterTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        run_options.warnings = 1;
        run_options.errors = 1;
        JtkEntityFactory::init(1, 0, nullptr);
        pmi_id_counter = 0;
        clear_pmi_split_table();
        reset_pmi_attr_filter();
        stroked_pmi_jt_version_code = 0;
        part_ = JtkEntityFactory::createPart("P");
        part_->setId(7);
    }
    void TearDown() override {
        reset_pmi_attr_filter();
        clear_pmi_split_table();
        stroked_pmi_jt_version_code = 0;
        JtkEntityFactory::fini();
        // An export run by a test leaves its root node as the run's root;
        // the entities are gone now, and the searches of the next test must
        // not start from it.
        jt_run_root_node = nullptr;
        JtOutputTest::TearDown();
    }

    // A dimension2 of dim_type with one text block (identity orientation,
    // origin at origin) holding one line of height and colour; ntext 0 when
    // with_text is false.
    static dimension2* make_dimension(int dim_type, bool with_text = true, double height = 2.5,
                                      int32_t colour = 0, dim2_point3 origin = {0, 0, 0}) {
        dimension2* d = create_dimension2(-1);
        d->dim_type = dim_type;
        if (!with_text) return d;
        d->text = static_cast<Gco_char_block2**>(std::calloc(1, sizeof(Gco_char_block2*)));
        Gco_char_block2* block = create_dimension2_text(0);
        for (int k = 0; k < 3; ++k) block->orient[k][k] = 1.0;
        block->origin = origin;
        block->stxt = static_cast<dim2_text_line**>(std::calloc(1, sizeof(dim2_text_line*)));
        block->stxt[0] = create_dimension2_text_line(0);
        block->stxt[0]->params.height = height;
        block->stxt[0]->params.colour = colour;
        block->nstxt = 1;
        d->text[0] = block;
        d->ntext = 1;
        return d;
    }
    static dim2_graphic* add_graphic(dimension2* d, int type, int sub_type) {
        d->graphics = static_cast<dim2_graphic**>(
            std::realloc(d->graphics, sizeof(dim2_graphic*) * static_cast<size_t>(d->ngraphics + 1)));
        dim2_graphic* g = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
        g->type = type;
        g->sub_type = sub_type;
        d->graphics[d->ngraphics++] = g;
        return g;
    }
    static void add_line(dimension2* d, int type, double x0, double y0, double x1, double y1) {
        dim2_graphic* g = add_graphic(d, type, 0);
        g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
    }
    static void add_arc(dimension2* d, int type, double cx, double cy, double r, double a0, double a1) {
        dim2_graphic* g = add_graphic(d, type, 1);
        g->dim_graphics.dim_arc = {{cx, cy}, r, a0, a1};
    }
    // Sets the text of the first line of the first block as UTF-8 (font_id -2).
    static void set_utf8_text(dimension2* d, const std::string& text, int block = 0, int line = 0) {
        dim2_text_line* l = d->text[block]->stxt[line];
        const int cells = static_cast<int>(text.size() / 4 + 1);
        std::free(l->string->chars);
        l->string->chars = static_cast<int32_t*>(std::calloc(static_cast<size_t>(cells), sizeof(int32_t)));
        std::memcpy(l->string->chars, text.data(), text.size());
        l->string->nchars = cells;
        l->params.font_id = -2;
    }
    int32_t add(dimension2* d) { return b.add(GCO_DIMENSION2, d); }
    void tag(int32_t id, const char* text) {
        add_text_attribute_k_u(b.block.gco_data, id, 1001, "TAG", text, ATTR_KNOWN);
    }

    // PMI entity i of the part (kind 117 list), or null.
    JtkPMIVisualEntity* pmi(int index) const {
        return static_cast<JtkPMIVisualEntity*>(part_->getEntity(JtkPMI_ENTITY, index));
    }
    int pmi_count() const { return part_->numEntities(JtkPMI_ENTITY); }
    static std::string property(const JtkPMIEntity* e, const std::string& key) {
        for (const auto& p : e->attrProperties())
            if (p.first.str() == key) return p.second.str();
        return "<absent>";
    }

    TestBlock b;
    JtkPart* part_ = nullptr;
};

#endif
