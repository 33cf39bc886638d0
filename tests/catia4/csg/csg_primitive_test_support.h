// Shared fixture of the CSG primitive reader tests: a model written with the
// primitive writer, holding a stand-in CSG solid (the layer and entity
// number source of what the readers make), opened with an id map and a block
// to read into.
#ifndef KW_TESTS_CATIA4_CSG_CSG_PRIMITIVE_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_CSG_CSG_PRIMITIVE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/run_options.h"
#include "catia4/brep/brep_read_test_support.h"
#include "catia4/csg/primitive_dispatch.h"
#include "gco/entity_header.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "support/catia_primitive_writer.h"

constexpr int kCsgSolidLayer = 7;

// Three coordinates of a point or vector, each within 1e-12.
inline void expect_xyz(const double* p, double x, double y, double z) {
    EXPECT_NEAR(p[0], x, 1e-12);
    EXPECT_NEAR(p[1], y, 1e-12);
    EXPECT_NEAR(p[2], z, 1e-12);
}

class CsgPrimitiveTest : public BrepTest {
protected:
    void SetUp() override {
        BrepTest::SetUp();
        run_options.smart = 0;
        run_options.cnode = 0;
        unsetenv("KW_ALLOW_CATIA_POL_ENT");
        unsetenv("KW_CATIA_VAR_FILL");
        refresh_model_environment();
    }
    void TearDown() override {
        unsetenv("KW_ALLOW_CATIA_POL_ENT");
        refresh_model_environment();
        BrepTest::TearDown();
    }

    // Entity 0 of the model: the CSG solid stand-in (type byte 17 on no
    // ring, layer kCsgSolidLayer).
    static CatiaWriterModel model_with_solid() {
        CatiaWriterModel m;
        CatiaWriterEntity solid;
        solid.type_byte = 17;
        solid.ring = -1;
        solid.layer = kCsgSolidLayer;
        m.entities.push_back(solid);
        return m;
    }
    // A model of the stand-in solid and one primitive (at index 1).
    bool open_primitive(const CatiaPrimitive& p) {
        CatiaWriterModel m = model_with_solid();
        catia_add_primitive(m, p);
        return open_model(m);
    }
    int32_t solid() const { return number(0); }

    // read_csg_primitive of the entity at the index; the log in log_.
    int32_t dispatch(int index, int32_t gco_id_in = 0) {
        LogCapture log;
        type_ = -99;
        gco_id_ = gco_id_in;
        status_ = -99;
        const int32_t masks[1] = {0};
        read_csg_primitive(1, solid(), number(index), 0, masks, ids_.data(), &block_, &next_, &type_, &gco_id_,
                           &status_);
        block_.num_ents = next_;
        log_ = log.text();
        return status_;
    }
    bool logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

    const psol* psol_at(int32_t id) { return static_cast<const psol*>(all()[id].entity); }
    const prot* prot_at(int32_t id) { return static_cast<const prot*>(psol_at(id)->prim.record); }
    const ppipd* ppipd_at(int32_t id) { return static_cast<const ppipd*>(psol_at(id)->prim.record); }

    std::string log_;
    int32_t type_ = 0, gco_id_ = 0, status_ = 0;
};

#endif
