// A CSG solid from model file to output: the built program, told by a mask
// file to read CSG solids, counts the solid (box united with a cylinder,
// less a sphere) with its two operations and its three primitives; and each
// primitive read from the same model, written as facets to a JT file and
// read back through the in-tree reader, is a closed mesh around the volume
// its record holds (the box: 48). A smart solid whose fillet picks an edge
// and whose draft picks a face of its box: the program reads it with
// `smart` and by default without a read error, and the model reader gives
// the fillet the picked box edge and the draft the picked face, and splits
// a fillet of two radii along the edges picked. Contour and surface
// primitives placed by a scaling transform convert into closed blocks of
// their scaled volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/read/read_test_support.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "jt/primitive_output.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_solid_mesh.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_face_pick_writer.h"
#include "support/catia_feature_writer.h"
#include "support/catia_pick_writer.h"
#include "support/catia_primitive_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::RunSettings;
using program_run::build_directory;
using program_run::run_binary;

// The solid (Subtract, (Union box cylinder), sphere) beside a point.
CatiaWriterModel csg_model() {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_box_cylinder_sphere_solid(m, 0, 3, 4, "BLOCK");
    return m;
}

// The volume a primitive's record holds: the box's three lengths, the
// cylinder's radius and height, the sphere's radius.
double record_volume(const psol& p) {
    if (p.subtype == PSOL_BOX) {
        const auto* box = static_cast<const ppipd*>(p.prim.record);
        return box->lengths[0] * box->lengths[1] * box->lengths[2];
    }
    const auto* rot = static_cast<const prot*>(p.prim.record);
    if (p.subtype == PSOL_CYLINDER) return kPi * rot->value2.value * rot->value2.value * rot->value3.value;
    if (p.subtype == PSOL_SPHERE) return 4.0 / 3.0 * kPi * std::pow(rot->value2.value, 3);
    return -1;
}

// The built program run on the model with a mask that reads CSG solids,
// tess_output and the entity listing; the run and its progress file.
void run_with_csg_mask(const CatiaWriterModel& m, BinaryRun* run, std::string* log,
                       const std::vector<std::string>& keywords = {}) {
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << program;
    const std::string dir = config_test::test_directory();
    ASSERT_TRUE(save_catia_file(dir + "/csg.model", write_catia_model(m)));
    write_file(dir + "/csg.mask", "ON CSG\n");
    config_test::make_dir(dir + "/jt");
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    std::vector<std::string> arguments = {dir + "/csg.model", dir + "/jt/out.jt", "mask", dir + "/csg.mask",
                                          "tess_output", "progress_file", dir + "/progress.log"};
    arguments.insert(arguments.end(), keywords.begin(), keywords.end());
    *run = run_binary(program, arguments, dir, settings);
    ASSERT_EQ(run->exit_status, 0) << run->output << run->errors;
    *log = read_file(dir + "/progress.log");
}

TEST(CsgSolidTranslation, ProgramCountsTheSolidItsOperationsAndItsPrimitives) {
    BinaryRun run;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run_with_csg_mask(csg_model(), &run, &log));
    EXPECT_NE(run.output.find("  CSG Solids    1        1       \n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  Primitives    3                    3       \n"), std::string::npos) << run.output;
    EXPECT_NE(log.find("1       CSGsols  -  2   operations each"), std::string::npos) << log;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(run.output.find("Read errors found"), std::string::npos) << run.output;
    // The JT file holds no solid for it, and the console says so.
    EXPECT_NE(run.errors.find("WARNING : CSG solid GCO Id"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("not written: CSG solids are not evaluated into solids"), std::string::npos)
        << run.errors;
}

// The primitives of the model read with the CSG mask, each written as one
// facet set.
class CsgPrimitiveMeshes : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        entmask[MASK_CSG] = 1;
        run_options.tess_output = 1;
        run_options.units = 1.0;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        ReadTest::TearDown();
    }
};

TEST_F(CsgPrimitiveMeshes, EachPrimitiveIsAClosedMeshOfItsVolume) {
    ASSERT_EQ(read_model(csg_model()), 0) << log_text_;
    std::vector<double> volumes;
    JtkPart* part = JtkEntityFactory::createPart("csg_primitives");
    int csols = 0;
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        const int type = slot_entity_type(block_.gco_data, id);
        if (type == GCO_CSOL) ++csols;
        if (type != GCO_PSOL) continue;
        volumes.push_back(record_volume(*static_cast<const psol*>(block_.gco_data[id].entity)));
        ASSERT_EQ(put_psol_jt_facets(&block_, id, part), 0) << log_text_;
    }
    EXPECT_EQ(csols, 1) << log_text_;
    ASSERT_EQ(volumes.size(), 3u) << log_text_;
    EXPECT_DOUBLE_EQ(volumes[0], 48.0);
    EXPECT_NEAR(volumes[1], 90 * kPi, 1e-9);
    EXPECT_NEAR(volumes[2], 256.0 / 3.0 * kPi, 1e-9);
    std::vector<std::vector<MeshTriangle>> meshes;
    ASSERT_NO_FATAL_FAILURE(write_part_to_meshes(part, &meshes));
    ASSERT_EQ(meshes.size(), 3u);
    // Each mesh closes around one primitive's volume: the meshes and the
    // volumes, both in increasing order, pair up.
    std::vector<std::pair<double, size_t>> by_volume;
    for (size_t k = 0; k < meshes.size(); ++k)
        by_volume.emplace_back(check_triangle_mesh(meshes[k], 1e-4).volume, k);
    std::sort(by_volume.begin(), by_volume.end());
    std::vector<double> expected = volumes;
    std::sort(expected.begin(), expected.end());
    // The box's planar faces hold its volume exactly; the facets of the
    // curved ones lie within the chord tolerance inside their surfaces.
    for (size_t k = 0; k < 3; ++k)
        expect_closed_around(meshes[by_volume[k].second], expected[k], k == 0 ? 1e-9 : 0.05,
                             "primitive " + std::to_string(k));
    EXPECT_DOUBLE_EQ(expected[0], 48.0);
}

// The four contour primitives (catia_add_contour_primitive_solids): the
// program reads their CSG solids and primitives without a read error, and
// each primitive read, written as facets to a JT file and read back, closes
// around the volume of its values.
TEST(CsgSolidTranslation, ProgramReadsTheContourPrimitives) {
    CatiaWriterModel m;
    catia_add_contour_primitive_solids(m);
    BinaryRun run;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run_with_csg_mask(m, &run, &log));
    EXPECT_NE(run.output.find("  CSG Solids    4        4       \n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  Primitives    4                    4       \n"), std::string::npos) << run.output;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error reading primitive"), std::string::npos) << log;
}

// A smart solid (Thick, (Chamfer, (Fillet, box, fillet of radius 5),
// chamfer), thickness of offsets 1, 1, 3) read with `smart`: the features
// become feature primitives, and the thickness step is split by its two
// offsets, so that the solid has one operation more than its history.
TEST(CsgSolidTranslation, ProgramReadsTheFeaturesOfASmartSolidAndSplitsTheThickness) {
    CatiaWriterModel m;
    const int box = catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}));
    CatiaFilletItem radius;
    radius.radius = 5;
    const int fillet = catia_add_primitive(m, catia_fillet_primitive({{radius}}));
    const int chamfer = catia_add_primitive(m, catia_chamfer_primitive({{{22, 1, 2}}}));
    const int thickness = catia_add_primitive(m, catia_thickness_primitive({1, 1, 3}));
    // The fillet and the chamfer pick no edge: their pick lists are empty.
    for (int feature : {fillet, chamfer})
        m.entities[static_cast<size_t>(feature)].subrecords.push_back(catia_pick_list_record(0, {}));
    m.entities.push_back(catia_csg_local_solid({csg_operand(1)}));
    catia_add_solid_facets(m.entities.back());
    const int local = static_cast<int>(m.entities.size()) - 1;
    CatiaCsgSolid s;
    s.tokens = {csg_op(28), csg_op(13), csg_op(11), csg_operand(1), csg_operand(2), csg_operand(3), csg_operand(4)};
    s.operands = {box, fillet, chamfer, thickness};
    s.local_solids = {local};
    catia_add_csg_solid_with_facets(m, s);
    BinaryRun run;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run_with_csg_mask(m, &run, &log, {"smart"}));
    EXPECT_NE(run.output.find("  CSG Solids    1        1       \n"), std::string::npos) << run.output;
    // The box, the fillet, the chamfer, the thickness and its copy.
    EXPECT_NE(run.output.find("  Primitives    5                    5       \n"), std::string::npos) << run.output;
    EXPECT_NE(log.find("1       CSGsols  -  4   operations each"), std::string::npos) << log;
    // The summary counts the feature primitives by their kind.
    EXPECT_NE(log.find("1       Primitives  -  Type 'Ppiped'\n"
                       "        1       Primitives  -  Type 'Fillet'\n"
                       "        1       Primitives  -  Type 'Chamfer'\n"
                       "        2       Primitives  -  Type 'Thickness'\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error reading primitive"), std::string::npos) << log;
}

// One primary pick of the fillet: the edge where the top meets the side,
// filleted with the radius.
struct CsgFilletPick {
    int side;
    double radius;
};

// A smart solid (Draft, (Fillet, box, fillet), draft) over a 20 x 10 x 5
// box whose local solid lists the box's six faces (catia_add_pick_box). The
// fillet picks by default the edge between the top and the front face (a
// primary pick of two entries, each naming its face through a relimited
// edge into the box primitive: reference type 1 at the face's place in the
// local solid's list), each pick with a radius of its own; the draft turns
// about the bottom plane and picks the back face the same way. The solid
// carries a facetted form (a small tetrahedron).
struct CsgPickedFeatureModel {
    CatiaWriterModel model;
    PickBox box;
};

CsgPickedFeatureModel csg_picked_feature_model(const std::vector<CsgFilletPick>& picks = {{kPickFront, 2}}) {
    CsgPickedFeatureModel r;
    CatiaWriterModel& m = r.model;
    const int box = catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {20, 0, 0}, {0, 10, 0}, {0, 0, 5}));
    r.box = catia_add_pick_box(m, {0, 0, 0}, {20, 10, 5});
    // The faces belong to the local solids alone, not to the workspace.
    for (size_t k = 0; k < 6; ++k) {
        m.entities[static_cast<size_t>(r.box.faces[k])].ring = -1;
        m.entities[static_cast<size_t>(r.box.planes[k])].ring = -1;
    }
    auto edge_to = [&m, box](int side) {
        m.entities.push_back(catia_relimited_edge(box, 1, side + 1));
        return static_cast<int>(m.entities.size()) - 1;
    };
    std::vector<std::vector<CatiaFilletItem>> radii;
    std::vector<int> pointers;
    std::vector<std::array<int, 3>> entries;
    for (const CsgFilletPick& p : picks) {
        CatiaFilletItem item;
        item.radius = p.radius;
        radii.push_back({item});
        const int number = static_cast<int>(radii.size());
        pointers.push_back(edge_to(kPickTop));
        entries.push_back({2, number, static_cast<int>(pointers.size())});
        pointers.push_back(edge_to(p.side));
        entries.push_back({2, number, static_cast<int>(pointers.size())});
    }
    CatiaPrimitive fillet_record = catia_fillet_primitive(radii);
    fillet_record.elements = pointers;
    const int fillet = catia_add_primitive(m, fillet_record);
    m.entities[static_cast<size_t>(fillet)].subrecords.push_back(
        catia_pick_list_record(static_cast<int>(picks.size()), entries));
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    m.entities.back().ring = -1;
    const int neutral = static_cast<int>(m.entities.size()) - 1;
    const int draft = catia_add_primitive(m, catia_draft_primitive({0, 0, 1}, 3, {neutral, edge_to(kPickBack)}));
    m.entities[static_cast<size_t>(draft)].subrecords.push_back(catia_pick_list_record(1, {{2, 1, 2}}));
    // The box's local solid and that of the filleted box both list the six
    // faces.
    m.entities.push_back(catia_grouped_local_solid({csg_operand(1)}, {r.box.group}));
    const int box_local = static_cast<int>(m.entities.size()) - 1;
    m.entities.push_back(catia_grouped_local_solid({csg_op(11), csg_operand(1), csg_operand(2)}, {r.box.group}));
    const int fillet_local = static_cast<int>(m.entities.size()) - 1;
    CatiaCsgSolid s;
    s.tokens = {csg_op(12), csg_op(11), csg_operand(1), csg_operand(2), csg_operand(3)};
    s.operands = {box, fillet, draft};
    s.local_solids = {box_local, fillet_local};
    s.smart = true;
    catia_add_csg_solid_with_facets(m, s);
    return r;
}

// The message lines of a read that begin with an error or a warning, but
// for the two every read of the model gives: the model has no colour table,
// and the fillet's list of extra edges (the relimited edges in the walked
// form its pointers lead to) ends at its first pointer, a relimited edge in
// the fixed form of a pick.
std::vector<std::string> csg_pick_unexpected_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        std::string lower = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.rfind("error", 0) != 0 && lower.rfind("warning", 0) != 0) continue;
        if (line.rfind("Warning: No colour table saved in model", 0) == 0) continue;
        if (line.rfind("Error: Unrecognised subrecord for trimming relimited edge ", 0) == 0) continue;
        out.push_back(line);
    }
    return out;
}

// The program reads the picked features of the smart solid without a read
// error: one solid, the box, the fillet and the draft. (What the features
// picked is checked on the model reader's block below: the JT file holds no
// CSG solid.)
TEST(CsgSolidTranslation, ProgramReadsTheEdgeAndFacePicksOfASmartSolid) {
    BinaryRun run;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run_with_csg_mask(csg_picked_feature_model().model, &run, &log, {"smart"}));
    EXPECT_NE(run.output.find("  CSG Solids    1        1       \n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  Primitives    3                    3       \n"), std::string::npos) << run.output;
    EXPECT_NE(log.find("1       CSGsols  -  2   operations each"), std::string::npos) << log;
    for (const char* kind : {"Ppiped", "Fillet", "Draft"}) {
        const std::string line = std::string("1       Primitives  -  Type '") + kind + "'\n";
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(run.output.find("Read errors found"), std::string::npos) << run.output;
    EXPECT_EQ(csg_pick_unexpected_lines(log), std::vector<std::string>()) << log;
}

// What a user gets by default (no `smart`, no CSG mask): the solid is read
// in its facetted form alone, without a read error or warning.
TEST(CsgSolidTranslation, ProgramReadsThePickedSmartSolidByDefaultAsItsFacets) {
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << program;
    const std::string dir = config_test::test_directory();
    ASSERT_TRUE(save_catia_file(dir + "/picked.model", write_catia_model(csg_picked_feature_model().model)));
    config_test::make_dir(dir + "/jt");
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    const BinaryRun run = run_binary(
        program, {dir + "/picked.model", dir + "/jt/out.jt", "tess_output", "progress_file", dir + "/progress.log"},
        dir, settings);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = read_file(dir + "/progress.log");
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(run.output.find("Read errors found"), std::string::npos) << run.output;
    // The facetted form stands for the solid; the CSG form is left alone.
    EXPECT_NE(run.output.find("  Fsolids       1        1       \n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("CSG Solids"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Primitives"), std::string::npos) << run.output;
    EXPECT_EQ(csg_pick_unexpected_lines(log), std::vector<std::string>()) << log;
}

// The same model through the model reader with `smart` and the CSG mask:
// the fillet's feature lists one edge, whose curve is the box's line along
// the picked edge from (0, 0, 5) to (20, 0, 5); the draft's face list holds
// the back face alone.
class CsgPickedFeatureRead : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        entmask[MASK_CSG] = 1;
        run_options.smart = 1;
    }
    // The slots of the psols of the kind, in slot order.
    std::vector<int32_t> pf_psols(int32_t subtype) const {
        std::vector<int32_t> out;
        for (int32_t id = 0; id < block_.num_ents; ++id) {
            if (slot_entity_type(block_.gco_data, id) != GCO_PSOL) continue;
            if (static_cast<const psol*>(block_.gco_data[id].entity)->subtype == subtype) out.push_back(id);
        }
        return out;
    }
    // The feature information of the psol of the kind; null when there is
    // not exactly one.
    const feature_info* pf_feature(int32_t subtype) const {
        const std::vector<int32_t> ids = pf_psols(subtype);
        return ids.size() == 1 ? pf_info(ids[0]) : nullptr;
    }
    const feature_info* pf_info(int32_t id) const {
        return *static_cast<feature_info* const*>(static_cast<const psol*>(block_.gco_data[id].entity)->prim.record);
    }
    // The catia entity of the curve of each edge of the feature (0 for an
    // entry that is no edge with a curve).
    std::vector<int32_t> pf_edge_curves(const feature_info* f) const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < f->n_ids_a; ++i) {
            const int32_t id = f->ids_a[i];
            int32_t curve = 0;
            if (id > 0 && id < block_.num_ents && slot_entity_type(block_.gco_data, id) == GCO_EDGE) {
                const int32_t c = static_cast<const gco_edge*>(block_.gco_data[id].entity)->curvid;
                if (c > 0 && c < block_.num_ents) curve = block_.gco_data[c].he_id;
            }
            out.push_back(curve);
        }
        return out;
    }
};

TEST_F(CsgPickedFeatureRead, FilletListsThePickedBoxEdgeAndDraftItsPickedFace) {
    const CsgPickedFeatureModel model = csg_picked_feature_model();
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(model.model, &layout), 0) << log_text_;
    EXPECT_EQ(csg_pick_unexpected_lines(log_text_), std::vector<std::string>()) << log_text_;
    auto number = [&layout](int index) { return layout.entity_numbers.at(static_cast<size_t>(index)); };

    const feature_info* fillet = pf_feature(PSOL_FILLET);
    ASSERT_NE(fillet, nullptr) << log_text_;
    ASSERT_EQ(fillet->n_ids_a, 1) << log_text_;
    const int32_t edge = fillet->ids_a[0];
    ASSERT_GT(edge, 0);
    ASSERT_LT(edge, block_.num_ents);
    ASSERT_EQ(slot_entity_type(block_.gco_data, edge), GCO_EDGE);
    const auto* e = static_cast<const gco_edge*>(block_.gco_data[edge].entity);
    ASSERT_GT(e->curvid, 0);
    ASSERT_LT(e->curvid, block_.num_ents);
    const auto line = model.box.lines.find({{0, 0, 5}, {20, 0, 5}});
    ASSERT_NE(line, model.box.lines.end());
    EXPECT_EQ(block_.gco_data[e->curvid].he_id, number(line->second));
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, e->curvid, ends), 0);
    const double expected[6] = {0, 0, 5, 20, 0, 5};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(ends[k], expected[k], 1e-9) << k;

    const feature_info* draft = pf_feature(PSOL_DRAFT);
    ASSERT_NE(draft, nullptr) << log_text_;
    ASSERT_EQ(draft->n_ids_b, 1) << log_text_;
    const int32_t face = draft->ids_b[0];
    ASSERT_GT(face, 0);
    ASSERT_LT(face, block_.num_ents);
    EXPECT_EQ(slot_entity_type(block_.gco_data, face), GCO_FACE);
    EXPECT_EQ(block_.gco_data[face].he_id, number(model.box.faces[kPickBack]));
}

// Two picks of different radii: the fillet step is split along the edges
// picked. The fillet keeps the larger radius with the back edge, a copy
// applied right after it takes the smaller with the front edge, and the
// draft acts on the copy's result.
TEST_F(CsgPickedFeatureRead, FilletOfTwoRadiiIsSplitAlongItsPickedEdges) {
    const CsgPickedFeatureModel model = csg_picked_feature_model({{kPickFront, 1}, {kPickBack, 3}});
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(model.model, &layout), 0) << log_text_;
    EXPECT_EQ(csg_pick_unexpected_lines(log_text_), std::vector<std::string>()) << log_text_;
    auto line = [&](std::array<double, 3> a, std::array<double, 3> b) {
        const auto it = model.box.lines.find({a, b});
        return it == model.box.lines.end() ? -1 : layout.entity_numbers.at(static_cast<size_t>(it->second));
    };
    const std::vector<int32_t> fillets = pf_psols(PSOL_FILLET);
    ASSERT_EQ(fillets.size(), 2u) << log_text_;
    const std::vector<int32_t> drafts = pf_psols(PSOL_DRAFT);
    ASSERT_EQ(drafts.size(), 1u) << log_text_;
    const auto radius = [&](int32_t id) {
        return static_cast<const pfill*>(static_cast<const psol*>(block_.gco_data[id].entity)->prim.record)
            ->fillet_radius.value;
    };
    EXPECT_EQ(radius(fillets[0]), 3.0);
    EXPECT_EQ(pf_edge_curves(pf_info(fillets[0])), std::vector<int32_t>{line({0, 10, 5}, {20, 10, 5})});
    EXPECT_EQ(radius(fillets[1]), 1.0);
    EXPECT_EQ(pf_edge_curves(pf_info(fillets[1])), std::vector<int32_t>{line({0, 0, 5}, {20, 0, 5})});
    std::vector<std::array<int32_t, 3>> steps;
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        if (slot_entity_type(block_.gco_data, id) != GCO_CSOL) continue;
        const auto* c = static_cast<const csol*>(block_.gco_data[id].entity);
        for (int32_t k = 0; k < c->nops; ++k) steps.push_back({c->ops[k][0], c->ops[k][1], c->ops[k][2]});
    }
    ASSERT_EQ(steps.size(), 3u) << log_text_;
    EXPECT_EQ(steps[0][0], 11);
    EXPECT_EQ(steps[0][2], fillets[0]);
    EXPECT_EQ(steps[1], (std::array<int32_t, 3>{11, -1, fillets[1]}));
    EXPECT_EQ(steps[2], (std::array<int32_t, 3>{12, -2, drafts[0]}));
}

TEST_F(CsgPrimitiveMeshes, ContourPrimitivesAreClosedMeshesOfTheirVolumes) {
    CatiaWriterModel m;
    catia_add_contour_primitive_solids(m);
    ASSERT_EQ(read_model(m), 0) << log_text_;
    JtkPart* part = JtkEntityFactory::createPart("contour_primitives");
    int psols = 0;
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        if (slot_entity_type(block_.gco_data, id) != GCO_PSOL) continue;
        ++psols;
        ASSERT_EQ(put_psol_jt_facets(&block_, id, part), 0) << log_text_;
    }
    ASSERT_EQ(psols, 4) << log_text_;
    std::vector<std::vector<MeshTriangle>> meshes;
    ASSERT_NO_FATAL_FAILURE(write_part_to_meshes(part, &meshes));
    std::vector<double> volumes;
    for (const auto& mesh : meshes) volumes.push_back(check_triangle_mesh(mesh, 1e-4).volume);
    ASSERT_EQ(meshes.size(), 4u);
    // The meshes in increasing volume: the vase, the pyramid, the pipe and
    // the prism. The pyramid's planar faces hold its volume (to the JT
    // file's single precision); the
    // facets of curved faces cut inside them by at most the chord tolerance
    // (0.1) over their area: under 3 % of each volume here.
    std::vector<size_t> order = {0, 1, 2, 3};
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return volumes[a] < volumes[b]; });
    const struct {
        double volume, relative;
        const char* what;
    } expected[] = {{60.0 * kPi, 0.03, "vase"},
                    {200.0, 1e-6, "pyramid"},
                    {4.0 * kPi * (20.0 + 5.0 * kPi), 0.03, "pipe"},
                    {(200.0 - 9.0 * kPi) * 30.0, 0.03, "prism"}};
    for (size_t k = 0; k < 4; ++k)
        expect_closed_around(meshes[order[k]], expected[k].volume, expected[k].relative, expected[k].what);
}

// The contour and surface primitives placed by a turn, a move and a scale of
// 2, read with the CSG mask and with `smart`: every length follows the
// placement (the pipe's radius, the offset's distances and the projected
// face's plane and (u, v) curves as well as the curves, points and
// surfaces), so that each primitive converts into a closed block of 8 times
// its volume.
TEST_F(CsgPrimitiveMeshes, PrimitivesPlacedByAScaleAreClosedMeshesOfTheirScaledVolumes) {
    const CatiaMatrix3x4 placement = catia_matrix({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {7, -3, 2});
    const struct {
        double volume;
        const char* what;
    } expected[] = {{(200.0 - 9.0 * kPi) * 30.0, "prism"}, {200.0, "pyramid"}, {60.0 * kPi, "vase"},
                    {4.0 * kPi * (20.0 + 5.0 * kPi), "pipe"}, {32.0 * kPi, "close"}, {300.0, "offset"},
                    {500.0, "projection"}};
    for (bool smart : {false, true}) {
        SCOPED_TRACE(smart ? "smart" : "CSG mask");
        entmask[MASK_CSG] = smart ? 0 : 1;
        run_options.smart = smart ? 1 : 0;
        CatiaWriterModel m;
        catia_add_contour_primitive_solids(m, placement);
        catia_add_surface_primitive_solids(m, placement);
        ASSERT_EQ(read_model(m), 0) << log_text_;
        std::vector<int32_t> psols;
        for (int32_t id = 0; id < block_.num_ents; ++id)
            if (slot_entity_type(block_.gco_data, id) == GCO_PSOL) psols.push_back(id);
        ASSERT_EQ(psols.size(), 7u) << log_text_;
        run_options.soltol = 0.01;
        for (size_t k = 0; k < psols.size(); ++k) {
            SCOPED_TRACE(expected[k].what);
            gco_data* brep = nullptr;
            int32_t count = 0;
            ASSERT_EQ(primitive_to_brep(block_.gco_data, psols[k], &brep, &count), 0);
            std::vector<MeshTriangle> mesh;
            EXPECT_TRUE(facet_brep_solid(brep, 0, &mesh));
            free_brep_entity_block(&brep, count);
            expect_closed_around(mesh, 8.0 * expected[k].volume, 0.01, expected[k].what);
        }
    }
    entmask[MASK_CSG] = 1;
    run_options.smart = 0;
}

}  // namespace
