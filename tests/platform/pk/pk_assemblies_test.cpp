// Assemblies and transmit files: an assembly of a sheet and wire bodies as
// the one-face route builds it, read back as the product-structure writer
// reads it; instances that would make a cycle; deletion and roll-back; and
// GETMOD's least behaviour with its test hook.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pk_body_test_support.h"
#include "pk_test_support.h"
#include "support/test_output_dir.h"

using namespace pk_test;

namespace {

class PkAssembliesTest : public PkTest {};

int creass(int* assembly) {
    const int assembly_class = KI_assembly_collective;
    int ifail = -1;
    CREASS(&assembly_class, assembly, &ifail);
    return ifail;
}

int creins(int assembly, int part, int* instance, int transform = 0) {
    const int instance_class = KI_instance_positioning;
    int ifail = -1;
    CREINS(&assembly, &part, &instance_class, &transform, instance, &ifail);
    return ifail;
}

int import(const TopoDS_Shape& shape, int type) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, type, nullptr, &body), KI_no_errors);
    return body;
}

int sheet_body() { return import(BRepPrimAPI_MakeBox(10, 20, 30).BottomFace(), KI_body_sheet); }

int wire_body(double x) {
    return import(BRepBuilderAPI_MakeEdge(gp_Pnt(x, 0, 0), gp_Pnt(x, 10, 0)).Edge(), KI_body_wire);
}

// The instances of an assembly (empty on any failure).
std::vector<int> instances_of(int assembly) {
    int n = 0;
    PK_INSTANCE_t* instances = nullptr;
    if (PK_ASSEMBLY_ask_instances(assembly, &n, &instances) != KI_no_errors) return {};
    std::vector<int> tags(instances, instances + n);
    EXPECT_EQ(PK_MEMORY_free(instances), KI_no_errors);
    return tags;
}

// The parts of an assembly's instances, in order.
std::vector<int> parts_of(int assembly) {
    std::vector<int> parts;
    for (int instance : instances_of(assembly)) {
        PK_INSTANCE_sf_t description;
        EXPECT_EQ(PK_INSTANCE_ask(instance, &description), KI_no_errors);
        parts.push_back(description.part);
    }
    return parts;
}

// The one-face route's assembly: a sheet and a wire body per edge, read back
// as the JT writer walks an assembly (class, instances, each part's class);
// a nested assembly is an instance whose part is not a body.
TEST_F(PkAssembliesTest, AnAssemblyListsItsInstancesAndTheirPartsInOrder) {
    int assembly = 0;
    ASSERT_EQ(creass(&assembly), KI_no_errors);
    EXPECT_EQ(class_of(assembly), KI_class_assembly);
    int codes[KI_max_entity_codes] = {};
    int count = 0, ifail = -1;
    ENENTY(&assembly, codes, &count, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(codes[0], KI_category_topology);
    EXPECT_EQ(codes[1], KI_class_assembly);
    EXPECT_TRUE(instances_of(assembly).empty());

    const std::vector<int> bodies = {sheet_body(), wire_body(0), wire_body(1), wire_body(2)};
    std::vector<int> instances;
    for (int body : bodies) {
        int instance = 0;
        ASSERT_EQ(creins(assembly, body, &instance), KI_no_errors);
        EXPECT_EQ(class_of(instance), KI_class_instance);
        instances.push_back(instance);
    }
    int inner = 0;
    ASSERT_EQ(creass(&inner), KI_no_errors);
    int nested = 0;
    ASSERT_EQ(creins(assembly, inner, &nested), KI_no_errors);
    instances.push_back(nested);

    EXPECT_EQ(instances_of(assembly), instances);
    std::vector<int> expected = bodies;
    expected.push_back(inner);
    EXPECT_EQ(parts_of(assembly), expected);
    std::vector<int> classes;
    for (int part : parts_of(assembly)) classes.push_back(class_of(part));
    EXPECT_EQ(classes, (std::vector<int>{KI_class_body, KI_class_body, KI_class_body, KI_class_body,
                                         KI_class_assembly}));
    PK_INSTANCE_sf_t description = {};
    ASSERT_EQ(PK_INSTANCE_ask(instances[1], &description), KI_no_errors);
    EXPECT_EQ(description.assembly, assembly);
    EXPECT_EQ(description.transform, 0);

    // A placed instance keeps its transformation's tag; one body may be placed twice.
    const double direction[3] = {1, 0, 0};
    const double distance = 0.5;
    int move = 0;
    CRETRA(direction, &distance, &move, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    int placed = 0;
    ASSERT_EQ(creins(inner, bodies[0], &placed, move), KI_no_errors);
    ASSERT_EQ(PK_INSTANCE_ask(placed, &description), KI_no_errors);
    EXPECT_EQ(description.assembly, inner);
    EXPECT_EQ(description.part, bodies[0]);
    EXPECT_EQ(description.transform, move);
    EXPECT_EQ(parts_of(inner), std::vector<int>{bodies[0]});
}

TEST_F(PkAssembliesTest, BadAssembliesAndInstancesGiveCodesAndMakeNothing) {
    int outer = 0, inner = 0, innermost = 0;
    ASSERT_EQ(creass(&outer), KI_no_errors);
    ASSERT_EQ(creass(&inner), KI_no_errors);
    ASSERT_EQ(creass(&innermost), KI_no_errors);
    int instance = 0;
    ASSERT_EQ(creins(outer, inner, &instance), KI_no_errors);
    ASSERT_EQ(creins(inner, innermost, &instance), KI_no_errors);
    const int body = wire_body(0);
    int point = 0, dead = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    ASSERT_EQ(crcapo(1e-3, 0, 0, &dead), KI_no_errors);
    ASSERT_EQ(delent(dead), KI_no_errors);
    int face = 0;
    for (int tag : pk_layer::body_entities(body)) {
        const pk_layer::TopologyData* found = nullptr;
        if (pk_layer::find_topology(tag, &found, KI_class_face) == KI_no_errors) face = tag;
    }
    ASSERT_NE(face, 0);

    struct Row {
        const char* what;
        int assembly, part, instance_class, transform;
        int code;
    };
    const Row rows[] = {
        {"a dead assembly", dead, body, KI_instance_positioning, 0, KI_bad_tag},
        {"a body for the assembly", body, body, KI_instance_positioning, 0, KI_wrong_class},
        {"a dead part", outer, dead, KI_instance_positioning, 0, KI_bad_tag},
        {"a point for the part", outer, point, KI_instance_positioning, 0, KI_wrong_class},
        {"a face for the part", outer, face, KI_instance_positioning, 0, KI_wrong_class},
        {"class 5072", outer, body, 5072, 0, KI_bad_token},
        {"a dead transform", outer, body, KI_instance_positioning, dead, KI_bad_tag},
        {"a point for the transform", outer, body, KI_instance_positioning, point, KI_wrong_class},
        {"the assembly in itself", outer, outer, KI_instance_positioning, 0, KI_assembly_cycle},
        {"an assembly in what it holds", innermost, outer, KI_instance_positioning, 0, KI_assembly_cycle},
        {"an assembly in its own part", inner, outer, KI_instance_positioning, 0, KI_assembly_cycle},
    };
    const std::vector<int> outer_instances = instances_of(outer);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const long entities = pk_layer_live_entities();
        int made = -1, ifail = -1;
        CREINS(&row.assembly, &row.part, &row.instance_class, &row.transform, &made, &ifail);
        EXPECT_EQ(ifail, row.code);
        EXPECT_EQ(made, -1);
        EXPECT_EQ(pk_layer_live_entities(), entities);
        EXPECT_EQ(instances_of(outer), outer_instances);
    }
    const int zero = 0;
    int made = -1, ifail = -1;
    CREINS(&outer, &body, nullptr, &zero, &made, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    const int other_class = 5052;
    CREASS(&other_class, &made, &ifail);
    EXPECT_EQ(ifail, KI_bad_token);
    CREASS(nullptr, &made, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(made, -1);

    int n = 0;
    PK_INSTANCE_t* instances = nullptr;
    EXPECT_EQ(PK_ASSEMBLY_ask_instances(body, &n, &instances), KI_wrong_class);
    EXPECT_EQ(PK_ASSEMBLY_ask_instances(dead, &n, &instances), KI_bad_tag);
    EXPECT_EQ(PK_ASSEMBLY_ask_instances(outer, nullptr, &instances), KI_null_argument);
    PK_INSTANCE_sf_t description;
    EXPECT_EQ(PK_INSTANCE_ask(outer, &description), KI_wrong_class);
    EXPECT_EQ(PK_INSTANCE_ask(dead, &description), KI_bad_tag);
    EXPECT_EQ(PK_INSTANCE_ask(instance, nullptr), KI_null_argument);
}

// DELENT of an assembly takes its instances with it and leaves the bodies;
// DELENT of an instance takes it out of its assembly; a roll-back puts back
// both, and undoes instances made after the mark.
TEST_F(PkAssembliesTest, DeletionAndRollBackOfAssembliesAndInstances) {
    int assembly = 0;
    ASSERT_EQ(creass(&assembly), KI_no_errors);
    const std::vector<int> bodies = {wire_body(0), wire_body(1), wire_body(2)};
    std::vector<int> instances(3);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(creins(assembly, bodies[i], &instances[i]), KI_no_errors);
    std::vector<std::string> digests;
    for (int body : bodies) digests.push_back(body_digest(body));

    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    int extra = 0, later = 0;
    ASSERT_EQ(creins(assembly, bodies[0], &extra), KI_no_errors);
    ASSERT_EQ(creass(&later), KI_no_errors);
    ASSERT_EQ(delent(instances[1]), KI_no_errors);
    EXPECT_EQ(instances_of(assembly), (std::vector<int>{instances[0], instances[2], extra}));
    EXPECT_EQ(class_of(bodies[1]), KI_class_body);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(instances_of(assembly), instances);
    EXPECT_EQ(class_of(extra), KI_bad_tag);
    EXPECT_EQ(class_of(later), KI_bad_tag);

    ASSERT_EQ(delent(assembly), KI_no_errors);
    for (int instance : instances) EXPECT_EQ(class_of(instance), KI_bad_tag);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(body_digest(bodies[i]), digests[i]);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(instances_of(assembly), instances);
    EXPECT_EQ(parts_of(assembly), bodies);

    // A part deleted later leaves its instance naming the dead tag.
    int inner = 0, placed = 0;
    ASSERT_EQ(creass(&inner), KI_no_errors);
    ASSERT_EQ(creins(assembly, inner, &placed), KI_no_errors);
    ASSERT_EQ(delent(inner), KI_no_errors);
    PK_INSTANCE_sf_t description;
    ASSERT_EQ(PK_INSTANCE_ask(placed, &description), KI_no_errors);
    EXPECT_EQ(description.part, inner);
    EXPECT_EQ(class_of(description.part), KI_bad_tag);
}

// --- Transmit files -------------------------------------------------------------------

// A fresh directory for one test under the test output directory.
std::string test_dir(const std::string& name) {
    const std::string dir = std::string(KW_TEST_OUTPUT_DIR) + "/pk_" + name + "_" +
                            std::to_string(static_cast<int>(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void write_file(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**\n";
}

int getmod(const std::string& name, int* part) {
    const int length = static_cast<int>(name.size());
    int ifail = -1;
    GETMOD(&length, name.data(), part, &ifail);
    return ifail;
}

// A missing file gives 58 and an existing one 9001, by the extensions of the
// transmit form in force; the name is read for its length only.
TEST_F(PkAssembliesTest, GetmodFindsTheFileOfTheFormInForceAndReadsNone) {
    const std::string dir = test_dir("getmod");
    write_file(dir + "/text.x_t");
    write_file(dir + "/long.xmt_txt");
    write_file(dir + "/binary.x_b");
    write_file(dir + "/longbin.xmt_bin");
    std::filesystem::create_directories(dir + "/folder.x_t");
    struct Row {
        const char* name;
        int form;
        int code;
    };
    const Row rows[] = {
        {"text", 1, KI_transmit_unsupported},  {"long", 1, KI_transmit_unsupported},
        {"binary", 1, KI_file_not_found},      {"missing", 1, KI_file_not_found},
        {"folder", 1, KI_file_not_found},      {"text.x_t", 1, KI_file_not_found},
        {"binary", 2, KI_transmit_unsupported}, {"longbin", 2, KI_transmit_unsupported},
        {"text", 2, KI_file_not_found},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " form " + std::to_string(row.form));
        ASSERT_EQ(seintp(KI_param_transmit_form, row.form, static_cast<double>(row.form)), KI_no_errors);
        const long entities = pk_layer_live_entities();
        int part = -1;
        EXPECT_EQ(getmod(dir + "/" + row.name, &part), row.code);
        EXPECT_EQ(part, -1);
        EXPECT_EQ(pk_layer_live_entities(), entities);
    }
    ASSERT_EQ(seintp(KI_param_transmit_form, 1, 1.0), KI_no_errors);

    // Only name_length characters are read: a longer buffer's rest is not
    // part of the name, and a buffer without a NUL is not read past.
    const std::string name = dir + "/text";
    const std::string longer = name + "XYZ";
    const int length = static_cast<int>(name.size());
    int part = -1, ifail = -1;
    GETMOD(&length, longer.data(), &part, &ifail);
    EXPECT_EQ(ifail, KI_transmit_unsupported);
    const std::vector<char> exact(name.begin(), name.end());
    GETMOD(&length, exact.data(), &part, &ifail);
    EXPECT_EQ(ifail, KI_transmit_unsupported);
    const std::string with_nul = name + std::string(1, '\0');
    const int nul_length = static_cast<int>(with_nul.size());
    GETMOD(&nul_length, with_nul.data(), &part, &ifail);
    EXPECT_EQ(ifail, KI_file_not_found);

    const int negative = -1, too_long = KI_max_file_name + 1;
    const std::string huge(KI_max_file_name + 1, 'a');
    GETMOD(&negative, name.data(), &part, &ifail);
    EXPECT_EQ(ifail, KI_bad_count);
    GETMOD(&too_long, huge.data(), &part, &ifail);
    EXPECT_EQ(ifail, KI_bad_name);
    GETMOD(&length, nullptr, &part, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    GETMOD(&length, name.data(), nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(part, -1);
    std::filesystem::remove_all(dir);
}

// The extensions are tried in either case: a file written with an upper-case
// extension is found in its form, and only in its form.
TEST_F(PkAssembliesTest, GetmodFindsUpperCaseExtensions) {
    const std::string dir = test_dir("getmod_case");
    write_file(dir + "/upper.X_T");
    write_file(dir + "/longupper.XMT_TXT");
    write_file(dir + "/binupper.X_B");
    write_file(dir + "/longbinupper.XMT_BIN");
    struct Row {
        const char* name;
        int form;
        int code;
    };
    const Row rows[] = {
        {"upper", 1, KI_transmit_unsupported},   {"longupper", 1, KI_transmit_unsupported},
        {"binupper", 1, KI_file_not_found},      {"binupper", 2, KI_transmit_unsupported},
        {"longbinupper", 2, KI_transmit_unsupported}, {"upper", 2, KI_file_not_found},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " form " + std::to_string(row.form));
        ASSERT_EQ(seintp(KI_param_transmit_form, row.form, static_cast<double>(row.form)), KI_no_errors);
        int part = -1;
        EXPECT_EQ(getmod(dir + "/" + row.name, &part), row.code);
        EXPECT_EQ(part, -1);
    }
    ASSERT_EQ(seintp(KI_param_transmit_form, 1, 1.0), KI_no_errors);
    std::filesystem::remove_all(dir);
}

// With the version hook on, a file found fails the version check while the
// check is on (interface parameter 8 at 1, its default) and is read as
// usual with it off; a missing file is still 58; off, or in a new session,
// the hook does nothing.
TEST_F(PkAssembliesTest, TransmitVersionHookFailsTheCheckWhileItIsOn) {
    const std::string dir = test_dir("getmod_version");
    write_file(dir + "/part.x_t");
    const std::string present = dir + "/part", missing = dir + "/none";
    const int body = wire_body(0);
    ASSERT_EQ(pk_layer_set_transmit_version_failure(1), KI_no_errors);
    ASSERT_EQ(pk_layer_set_transmit_part(body), KI_no_errors);
    int part = -1;
    EXPECT_EQ(getmod(missing, &part), KI_file_not_found);
    EXPECT_EQ(getmod(present, &part), KI_transmit_version_failed);
    EXPECT_EQ(part, -1);
    ASSERT_EQ(seintp(KI_param_transmit_check, 0, 0.0), KI_no_errors);
    EXPECT_EQ(getmod(present, &part), KI_no_errors);  // the part was not used up by the failed check
    EXPECT_EQ(part, body);
    ASSERT_EQ(seintp(KI_param_transmit_check, 1, 1.0), KI_no_errors);
    ASSERT_EQ(pk_layer_set_transmit_version_failure(0), KI_no_errors);
    EXPECT_EQ(getmod(present, &part), KI_transmit_unsupported);
    ASSERT_EQ(pk_layer_set_transmit_version_failure(1), KI_no_errors);
    ASSERT_EQ(pk_layer_reset(), KI_no_errors);
    EXPECT_EQ(getmod(present, &part), KI_transmit_unsupported);
    std::filesystem::remove_all(dir);
}

// The hook hands a part of the session to the next GETMOD that finds its
// file, once; a missing file does not use it up; a new session forgets it.
TEST_F(PkAssembliesTest, TransmitPartHookGivesAPartOnce) {
    const std::string dir = test_dir("getmod_hook");
    write_file(dir + "/part.x_t");
    const std::string present = dir + "/part", missing = dir + "/none";
    int assembly = 0;
    ASSERT_EQ(creass(&assembly), KI_no_errors);
    const int body = wire_body(0);
    int instance = 0;
    ASSERT_EQ(creins(assembly, body, &instance), KI_no_errors);

    ASSERT_EQ(pk_layer_set_transmit_part(assembly), KI_no_errors);
    int part = -1;
    EXPECT_EQ(getmod(missing, &part), KI_file_not_found);
    EXPECT_EQ(getmod(present, &part), KI_no_errors);
    EXPECT_EQ(part, assembly);
    EXPECT_EQ(parts_of(part), std::vector<int>{body});
    part = -1;
    EXPECT_EQ(getmod(present, &part), KI_transmit_unsupported);
    EXPECT_EQ(part, -1);

    ASSERT_EQ(pk_layer_set_transmit_part(body), KI_no_errors);
    EXPECT_EQ(getmod(present, &part), KI_no_errors);
    EXPECT_EQ(part, body);
    // Cleared by 0; refused for what is not a live body or assembly.
    ASSERT_EQ(pk_layer_set_transmit_part(body), KI_no_errors);
    ASSERT_EQ(pk_layer_set_transmit_part(0), KI_no_errors);
    EXPECT_EQ(getmod(present, &part), KI_transmit_unsupported);
    EXPECT_EQ(pk_layer_set_transmit_part(instance), KI_wrong_class);
    EXPECT_EQ(pk_layer_set_transmit_part(99999), KI_bad_tag);
    // A part deleted after it was set is not handed out.
    ASSERT_EQ(pk_layer_set_transmit_part(assembly), KI_no_errors);
    ASSERT_EQ(delent(assembly), KI_no_errors);
    part = -1;
    EXPECT_EQ(getmod(present, &part), KI_transmit_unsupported);
    EXPECT_EQ(part, -1);
    // A new session does not see a part of the old one.
    ASSERT_EQ(pk_layer_set_transmit_part(body), KI_no_errors);
    ASSERT_EQ(pk_layer_reset(), KI_no_errors);
    EXPECT_EQ(getmod(present, &part), KI_transmit_unsupported);
    std::filesystem::remove_all(dir);
}

}  // namespace
