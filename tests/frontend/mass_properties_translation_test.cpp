// Mass properties through the program: a box volume of 10 x 20 x 30 mm
// translated with mprops gives a JT file whose node carries the volume 6000,
// the area 2200, the centre (5, 10, 15) and the kilogram mass unit, as the
// in-tree reader decodes them; without mprops no mass property is written.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"

namespace {

// The six sides of the box [0, a] x [0, b] x [0, c], each plane's u x v
// pointing out of the box and each loop counter-clockwise about it.
std::vector<CatiaWriterPlanarSide> box_sides(double a, double b, double c) {
    // Each side is one rectangular loop in the plane's own (u, v) coordinates, so lu and lv must
    // be the box lengths along u and v. The corners run counter-clockwise from u towards v, which
    // puts the normal on the u x v side.
    auto side = [](std::array<double, 3> o, std::array<double, 3> u, std::array<double, 3> v, double lu, double lv) {
        CatiaWriterPlanarSide s;
        s.origin = o;
        s.u = u;
        s.v = v;
        s.loops = {{{0, 0}, {lu, 0}, {lu, lv}, {0, lv}}};
        return s;
    };
    // The order of u and v sets the outward direction: at x = 0, z x y gives -x, while at x = a, y
    // x z gives +x. Swapping the two vectors of a side without its lengths would change its size
    // as well as turn it inward.
    return {side({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, c, b), side({a, 0, 0}, {0, 1, 0}, {0, 0, 1}, b, c),
            side({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, a, c), side({0, b, 0}, {0, 0, 1}, {1, 0, 0}, c, a),
            side({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, b, a), side({0, 0, c}, {1, 0, 0}, {0, 1, 0}, a, b)};
}

// The zero defaults stand for a property that was not found, so the counters tell an absent volume
// or unit from one stored as zero.
struct MassFound {
    int volumes = 0, units = 0;
    float volume = 0, area = 0, cog[3] = {0, 0, 0};
    int unit_code = 0;
};

// Scans the property pairs of every object in the file, not of one chosen node. When a key occurs
// more than once the counters grow and the value visited last is kept.
MassFound mass_properties_of(const jtread::File& f) {
    MassFound found;
    for (const auto& [object, pairs] : f.properties) {
        (void)object;
        for (const auto& [key, value] : pairs) {
            const jtread::Atom* k = f.atom(key);
            const jtread::Atom* v = f.atom(value);
            // A pair may refer to an atom the reader did not find; such a pair is skipped before
            // either pointer is used.
            if (!k || !v) continue;
            if (k->text == "JT_PROP_VOLUME") {
                ++found.volumes;
                found.volume = v->floatValue;
            } else if (k->text == "JT_PROP_AREA") {
                found.area = v->floatValue;
            } else if (k->text == "JT_PROP_CG_X") {
                found.cog[0] = v->floatValue;
            } else if (k->text == "JT_PROP_CG_Y") {
                found.cog[1] = v->floatValue;
            } else if (k->text == "JT_PROP_CG_Z") {
                found.cog[2] = v->floatValue;
            } else if (k->text == "JT_PROP_MASS_UNITS") {
                ++found.units;
                found.unit_code = v->intValue;
            }
        }
    }
    return found;
}

// The name suffix gives each call its own directory. The checks here are EXPECT because gtest's
// ASSERT macros need a function returning void; after a failure the function still returns what it
// found, possibly all zeros.
MassFound translate(const std::string& name, const std::vector<std::string>& options) {
    const std::string program = program_run::build_directory() + "/bin/catia4jt";
    EXPECT_TRUE(config_test::exists(program)) << program;
    const std::string dir = config_test::test_directory() + "_" + name;
    config_test::make_dir(dir);
    config_test::make_dir(dir + "/jt");
    CatiaWriterModel m;
    catia_add_planar_volume(m, box_sides(10, 20, 30), std::vector<int>(6, 1));
    const std::string model = dir + "/box.model";
    EXPECT_TRUE(save_catia_file(model, write_catia_model(m)));
    std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
    args.insert(args.end(), options.begin(), options.end());
    const program_run::BinaryRun run = program_run::run_binary(program, args, dir);
    EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
    jtread::File f;
    // An empty string means the read succeeded. This check matters to the test without the option,
    // whose expected zero counts an unread file would also give.
    EXPECT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    return mass_properties_of(f);
}

TEST(MassPropertiesTranslation, ABoxOfTenByTwentyByThirtyCarriesItsVolume) {
    const MassFound found = translate("mprops", {"mprops"});
    // Fatal, since the values below mean nothing if no volume was found.
    ASSERT_GE(found.volumes, 1);
    EXPECT_NEAR(found.volume, 6000.0f, 0.01f);
    // Two of each pair of sides: 2 x (10 x 20 + 10 x 30 + 20 x 30) = 2200.
    EXPECT_NEAR(found.area, 2200.0f, 0.01f);
    EXPECT_NEAR(found.cog[0], 5.0f, 1e-4f);
    EXPECT_NEAR(found.cog[1], 10.0f, 1e-4f);
    EXPECT_NEAR(found.cog[2], 15.0f, 1e-4f);
    EXPECT_GE(found.units, 1);
    EXPECT_EQ(found.unit_code, 4);
}

TEST(MassPropertiesTranslation, WithoutTheOptionNoMassPropertyIsWritten) {
    const MassFound found = translate("plain", {});
    EXPECT_EQ(found.volumes, 0);
    EXPECT_EQ(found.units, 0);
}

}  // namespace
