// Test support of the semantic PMI writers: text lines of GCO codes, the
// settings an entity recorded, and a part's PMI written as a JT PMI element
// and read back with the test reader.
#ifndef KW_TESTS_JT_PMI_SEMANTIC_TEST_SUPPORT_H
#define KW_TESTS_JT_PMI_SEMANTIC_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jt/pmi_semantic_common.h"
#include "jt/pmi_test_support.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "support/jt_pmi_reader.h"

class PmiSemanticTest : public PmiWriterTest {
protected:
    // Replaces the characters of a line with codes.
    static void set_codes(dim2_text_line* l, const std::vector<int32_t>& codes) {
        std::free(l->string->chars);
        l->string->chars = nullptr;
        l->string->nchars = static_cast<int32_t>(codes.size());
        if (codes.empty()) return;
        l->string->chars = static_cast<int32_t*>(std::calloc(codes.size(), sizeof(int32_t)));
        for (size_t i = 0; i < codes.size(); ++i) l->string->chars[i] = codes[i];
    }
    static std::vector<int32_t> ascii(const std::string& s) { return std::vector<int32_t>(s.begin(), s.end()); }
    // Appends a line of codes on line number nline to text block index
    // block (made when it is the next one, identity orientation).
    static dim2_text_line* add_text_line(dimension2* d, int block, int nline, const std::vector<int32_t>& codes) {
        if (block >= d->ntext) {
            d->text = static_cast<Gco_char_block2**>(
                std::realloc(d->text, sizeof(Gco_char_block2*) * static_cast<size_t>(d->ntext + 1)));
            Gco_char_block2* b = create_dimension2_text(0);
            for (int k = 0; k < 3; ++k) b->orient[k][k] = 1.0;
            d->text[d->ntext++] = b;
        }
        Gco_char_block2* b = d->text[block];
        b->stxt = static_cast<dim2_text_line**>(
            std::realloc(b->stxt, sizeof(dim2_text_line*) * static_cast<size_t>(b->nstxt + 1)));
        dim2_text_line* l = create_dimension2_text_line(0);
        l->nline = nline;
        l->params.height = 2.5;
        l->params.width = 2.0;
        set_codes(l, codes);
        b->stxt[b->nstxt++] = l;
        return l;
    }
    // A dimension2 of dim_type without text blocks.
    static dimension2* bare(int dim_type) { return make_dimension(dim_type, false); }

    // Every setting of that name the entity recorded, in call order.
    static std::vector<JtkPMISetting> settings(const JtkPMIEntity* e, const std::string& name) {
        std::vector<JtkPMISetting> out;
        if (!e) return out;
        for (const JtkPMISetting& s : e->settings())
            if (s.name == name) out.push_back(s);
        return out;
    }
    static size_t count(const JtkPMIEntity* e, const std::string& name) { return settings(e, name).size(); }

    // The part's PMI through the JT PMI element and the test reader.
    jtread::PmiManager read_back() {
        JtBytes bytes;
        jtPmiElement(*part_, bytes, nullptr, nullptr);
        jtread::PmiManager m;
        const std::vector<uint8_t>& data = bytes.data();
        const std::string problem = jtread::readPmiSegment(data.data(), data.size(), m);
        EXPECT_EQ(problem, "");
        return m;
    }
    // The values of every property of key of generic entity index.
    static std::vector<std::string> file_properties(const jtread::PmiManager& m, size_t index, const std::string& key) {
        std::vector<std::string> out;
        if (index >= m.generic.size()) return out;
        for (const jtread::PmiProperty& p : m.generic[index].properties)
            if (p.key == key) out.push_back(p.value);
        return out;
    }
};

#endif
