// Option parser: defaults, keyword groups, values and their consumption, and
// the option error messages.
#include "frontend/options/option_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "parasolid/ps_attributes.h"
#include "base/selection_masks.h"
#include "catia4/model/set_tag_masks.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_newton.h"
#include "support/test_output_dir.h"

namespace {

// Result of one parser run. The two streams are kept apart so that a test can check an option
// message without the ordinary output mixed in.
struct ParseResult {
    int32_t result;        // parser result
    std::string console;   // what it printed on standard error (option messages)
    std::string output;    // what it printed on standard output
};

// Runs the parser over "catia4jt in.model" followed by options, without a
// configuration.
ParseResult parse(std::vector<const char*> options, std::string* mask = nullptr) {
    // Two fixed arguments come first, so the options start at index 2. For example, {"from", "3"}
    // gives an argument count of 4.
    std::vector<const char*> argv = {"catia4jt", "in.model"};
    argv.insert(argv.end(), options.begin(), options.end());
    // Stands in for the caller's mask string when a test does not ask for it, since the parser
    // needs a string to write to.
    std::string mask_file;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int32_t r = parse_translator_options(static_cast<int>(argv.size()), argv.data(),
                                         mask ? *mask : mask_file, nullptr, "1.0", 0);
    // Both captures end before the function returns. A test must not hold a capture of its own
    // open while calling this, because gtest allows only one per stream.
    std::string errors = testing::internal::GetCapturedStderr();
    return {r, errors, testing::internal::GetCapturedStdout()};
}

// Puts the options that carry over between runs back to their values at
// program start.
void restore_kept_options() {
    // A plain parser run leaves these fields as the previous run set them, so a test that changes
    // one would otherwise affect the tests after it. An option that is made to carry over needs a
    // line here too.
    RunOptions& o = run_options;
    // A freshly initialised record supplies the starting values, so none of them has to be
    // repeated here.
    const RunOptions initial{};
    o.noshow = initial.noshow;
    o.read_attr = initial.read_attr;
    o.add_refassyname = initial.add_refassyname;
    o.no_empty_parts = initial.no_empty_parts;
    o.split_master_geom = initial.split_master_geom;
    o.expand_node_names = initial.expand_node_names;
    // The name is a heap string owned by the record, so it is freed before the pointer is cleared.
    // Freeing a null pointer does nothing, which covers runs that never set it.
    std::free(o.fdn_name);
    o.fdn_name = nullptr;
    o.hybrid_jt = initial.hybrid_jt;
    o.collapse_hierarchy = initial.collapse_hierarchy;
    o.remove_fsol = initial.remove_fsol;
    o.min_memory_off = initial.min_memory_off;
    o.reduce_face_knots = initial.reduce_face_knots;
    o.fixup_face = initial.fixup_face;
    o.cad_extension = initial.cad_extension;
    o.shine_setting = initial.shine_setting;
    o.enhance_colour = initial.enhance_colour;
    o.disable_multi_line_attribs = initial.disable_multi_line_attribs;
    o.inst_attrs = initial.inst_attrs;
    o.pmi_if_level = initial.pmi_if_level;
    o.set_face_closure_tol = initial.set_face_closure_tol;
    o.split_face = initial.split_face;
    o.speed_ups = initial.speed_ups;
    o.start_brep_range = initial.start_brep_range;
    o.start_osolid_range = initial.start_osolid_range;
    o.end_brep_range = initial.end_brep_range;
}

// Gives each test a record at its defaults. The parser works on process-wide state, so both ends
// of a test have to clean up.
class OptionParser : public testing::Test {
protected:
    // The run without options resets the ordinary fields only. Options that carry over are at
    // their starting values here because the previous test's TearDown restored them.
    void SetUp() override {
        clear_set_tag_masks();
        parse({});
    }
    void TearDown() override {
        // The parser run resets the ordinary options, and the next call restores those that such a
        // run leaves alone. Neither is enough without the other.
        parse({});   // leave the process-wide record at its defaults
        restore_kept_options();
        clear_set_tag_masks();
    }
    // This is a reference to the live record, not a copy, so each parse changes what is read
    // through it.
    RunOptions& o = run_options;
};

// ---- Defaults ----------------------------------------------------------------

struct IntDefault {
    // Used for the failure trace, because a member pointer does not print as a field name.
    const char* name;              // field
    // The member pointer lets one loop check fields that otherwise have nothing in common.
    int32_t RunOptions::*field;    // the field
    int32_t value;                 // its default
};

TEST_F(OptionParser, RunWithoutOptionsHasEveryIntegerDefault) {
    // Most of these defaults are not 0, so a record that was merely zeroed would fail. Note that
    // off_ditto and offditto are separate fields with opposite defaults, 0 and 1.
    const IntDefault defaults[] = {
        {"from", &RunOptions::from, -1},           {"to", &RunOptions::to, -1},
        {"component", &RunOptions::component, 0},  {"struct_read", &RunOptions::struct_read, 0},
        {"draft", &RunOptions::draft, -1},         {"model", &RunOptions::model, 1},
        {"off_ditto", &RunOptions::off_ditto, 0},  {"offditto", &RunOptions::offditto, 1},
        {"prop", &RunOptions::prop, 36902},        {"show_info", &RunOptions::show_info, 1},
        {"face_colours", &RunOptions::face_colours, 1},
        {"group_pipes", &RunOptions::group_pipes, 1},
        {"use_axs_txt_name", &RunOptions::use_axs_txt_name, 1},
        {"gvp_dont_subtract", &RunOptions::gvp_dont_subtract, 1},
        {"jt_brep", &RunOptions::jt_brep, 2},      {"brep_wire", &RunOptions::brep_wire, 1},
        {"no_fixup", &RunOptions::no_fixup, 1},
        {"enable_standalone_psurf_omit", &RunOptions::enable_standalone_psurf_omit, 1},
        {"max_shape_size", &RunOptions::max_shape_size, -1},
        {"vertex_flag", &RunOptions::vertex_flag, 1}, {"fsol_faces", &RunOptions::fsol_faces, 1},
        {"n_threads", &RunOptions::n_threads, 1},  {"beautiful_quads", &RunOptions::beautiful_quads, 1},
        {"direct_indexing", &RunOptions::direct_indexing, 1},
        {"polys_to_tris_off", &RunOptions::polys_to_tris_off, 1},
        {"body_colour", &RunOptions::body_colour, 1},
        {"override_colour_off", &RunOptions::override_colour_off, 1},
        {"inst_colour_off", &RunOptions::inst_colour_off, 1},
        {"base_layer", &RunOptions::base_layer, -1}, {"keep_kw_attrs", &RunOptions::keep_kw_attrs, 1},
        {"ref_set_node_only", &RunOptions::ref_set_node_only, 1},
        {"assoc", &RunOptions::assoc, 25497},
        {"no_exploded_views", &RunOptions::no_exploded_views, 1},
        {"extended_pmi", &RunOptions::extended_pmi, 1}, {"modelviews", &RunOptions::modelviews, 1},
        {"disable_capture_zoom", &RunOptions::disable_capture_zoom, 1},
        {"fts_off", &RunOptions::fts_off, 1},      {"view_calc", &RunOptions::view_calc, 1},
        {"pmi_attr_width", &RunOptions::pmi_attr_width, 1024},
        {"pmi_glyphs", &RunOptions::pmi_glyphs, 3},
        {"pmi_semantic_attr_original", &RunOptions::pmi_semantic_attr_original, 1},
        {"max_processes", &RunOptions::max_processes, 8},
        {"LA_unique_parts_off", &RunOptions::LA_unique_parts_off, 1},
        {"merge_sewn_edges", &RunOptions::merge_sewn_edges, 1}, {"force", &RunOptions::force, 1},
        {"nocheck", &RunOptions::nocheck, 1},      {"pstolmodel", &RunOptions::pstolmodel, 3},
        {"pssew", &RunOptions::pssew, 260198},     {"sew_increm", &RunOptions::sew_increm, -1},
        {"mergen", &RunOptions::mergen, 1},        {"fsol_fix", &RunOptions::fsol_fix, 1},
        {"ps_fixup", &RunOptions::ps_fixup, 1},    {"fix_degen", &RunOptions::fix_degen, 1},
        {"repair_bodies", &RunOptions::repair_bodies, 1},
        {"surface_monikers", &RunOptions::surface_monikers, 1},
        {"isolate_face", &RunOptions::isolate_face, -1}, {"quiet", &RunOptions::quiet, 1},
        {"options", &RunOptions::options, 1},      {"print_face", &RunOptions::print_face, -1},
    };
    for (const IntDefault& d : defaults) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(o.*(d.field), d.value);
    }
    EXPECT_DOUBLE_EQ(o.output_units, -99.0);
    EXPECT_DOUBLE_EQ(o.point_sphere_radius, 1.0);
    EXPECT_DOUBLE_EQ(o.heal_degen_surf_value, 0.1);
    // The value -1 means that no tolerance is in force. A cont option with a refused value leaves
    // cont_tol at this same -1.
    EXPECT_DOUBLE_EQ(o.cont_tol, -1.0);
    EXPECT_DOUBLE_EQ(o.view_axis_tol, -1.0);
    EXPECT_DOUBLE_EQ(o.validate_sol_tol, 0.001);
    EXPECT_DOUBLE_EQ(o.validate_sol_ang, 2.0);
    EXPECT_DOUBLE_EQ(o.check_tol_val, 0.001);
    EXPECT_DOUBLE_EQ(o.pstolmin, 0.000005);
    EXPECT_DOUBLE_EQ(o.face_edge_tol, 0.000006);
    // The value -1 lies outside the 0 to 255 range of a colour component, so it can mark a colour
    // that was not given.
    EXPECT_EQ(o.entity_colour[0], -1);
    EXPECT_EQ(o.entity_colour[2], -1);
}

TEST_F(OptionParser, DefaultsComeBackAfterARunThatSetOptions) {
    // The record after a plain run, byte for byte.
    std::vector<unsigned char> before(sizeof(RunOptions));
    // The copy holds the text fields as pointers, not as their characters. The later comparison
    // therefore needs the same pointer values again, not just equal texts.
    std::memcpy(before.data(), &run_options, sizeof(RunOptions));

    // A run that changes options of every group, texts included, but none of
    // the options that carry over between runs.
    parse({"units",       "inches",      "scale",       "2",           "confirm",
           "3",           "-o",          "out.jt",      "search_path", "a;b",
           "from",        "4",           "to",          "9",           "component",
           "c1",          "draft",       "smart_sketch", "map_font_stroked", "f.map",
           "cvm",         "layer",       "cont",        "0.5",         "gvp_outfile",
           "g.out",       "jt_brep",     "output_units", "m",          "cadid_attr",
           "CAD",         "ext_detail_naming", "n.txt", "entity_colour", "1",
           "2",           "3",           "default_layer_filter", "LF", "semantic_pmi",
           "view_axis_tol", "0.2",       "as_command",  "cmd",         "create_part_lib",
           "lib.txt",     "plmxml_only", "plmxml_author", "me",        "analyse",
           "0.5",         "simplify_solids", "2",       "surf_check_file", "sc.txt",
           "cops_data",   "cops.txt",    "tag_all_holes", "nocheck",    "check",
           "pstolmodel",  "5",           "psversion",   "28",          "nosew",
           "timing_file", "t.txt",       "soltol",      "0.1",         "noforce",
           "noinfo",      "info",        "debug_level", "3",           "print_face",
           "0",           "verbose",     "use_parts",   "check_tol"});
    // These two checks prove that the long option list took effect. Without them, the comparison
    // below would also pass if the parser had ignored everything.
    EXPECT_DOUBLE_EQ(run_options.units, 25.4);
    EXPECT_NE(run_options.cadid_attr, nullptr);

    parse({});
    // Comparing the whole record also catches a changed field that the reset misses and that no
    // test names. A new option must therefore be reset by the parser, or be treated as one that
    // carries over and kept out of the list above.
    EXPECT_EQ(std::memcmp(before.data(), &run_options, sizeof(RunOptions)), 0);
    // Equal bytes only show that the pointers match the earlier ones. These checks add that the
    // texts really are absent after the reset.
    EXPECT_EQ(run_options.output_file, nullptr);
    EXPECT_EQ(run_options.library_parts, nullptr);
    EXPECT_EQ(run_options.component_name, nullptr);
}

TEST_F(OptionParser, KeptOptionsCarryOverToTheNextRun) {
    // Sets each option that carries over to something the next run can be checked against. The
    // fields are those that restore_kept_options puts back, so the two lists have to change
    // together.
    parse({"noshow", "read_attr", "add_refassyname", "no_empty_parts", "split_master_geom", "4",
           "fdn", "pre", "hybrid_jt", "collapse_hierarchy_toPart", "remove_fsol",
           "min_memory_off", "no_reduce_face_knots", "no_fixup_face", "cad_extension",
           "shine_setting", "12", "enhance_colour_off", "disable_multi_line_attribs",
           "inst_attrs", "pmi_if_level", "2", "set_face_closure_tol", "0.25", "split_face",
           "speed_ups", "start_brep_range", "3", "start_osolid_range", "4", "end_brep_range",
           "5"});
    // The run without options is the one that would reset ordinary fields. All values below have
    // to survive it.
    parse({});
    EXPECT_EQ(o.noshow, 1);
    EXPECT_EQ(o.read_attr, 1);
    EXPECT_EQ(o.add_refassyname, 1);
    // This keyword stores 0 in the field of the same name. The keywords min_memory_off and
    // disable_multi_line_attribs do likewise, so a 0 there means that the option was given.
    EXPECT_EQ(o.no_empty_parts, 0);
    EXPECT_EQ(o.split_master_geom, 4);
    // The option fdn does two things: it switches this field on and stores the text that follows
    // it. Both have to carry over.
    EXPECT_EQ(o.expand_node_names, 1);
    ASSERT_NE(o.fdn_name, nullptr);
    EXPECT_STREQ(o.fdn_name, "pre");
    EXPECT_EQ(o.hybrid_jt, 1);
    // The ending of the keyword picks the number: toPart stores 3, while expandPart stores 6 in
    // KeywordsStoreTheirValues.
    EXPECT_EQ(o.collapse_hierarchy, 3);
    EXPECT_EQ(o.remove_fsol, 1);
    EXPECT_EQ(o.min_memory_off, 0);
    EXPECT_EQ(o.reduce_face_knots, 0);
    EXPECT_EQ(o.fixup_face, 0);
    EXPECT_EQ(o.cad_extension, 1);
    EXPECT_EQ(o.shine_setting, 12);
    EXPECT_EQ(o.enhance_colour, 0);
    EXPECT_EQ(o.disable_multi_line_attribs, 0);
    EXPECT_EQ(o.inst_attrs, 1);
    EXPECT_EQ(o.pmi_if_level, 2);
    EXPECT_FLOAT_EQ(o.set_face_closure_tol, 0.25f);
    EXPECT_EQ(o.split_face, 1);
    EXPECT_EQ(o.speed_ups, 1);
    EXPECT_EQ(o.start_brep_range, 3);
    EXPECT_EQ(o.start_osolid_range, 4);
    EXPECT_EQ(o.end_brep_range, 5);
    // The project attribute file is not kept, the switch is.
    EXPECT_EQ(o.read_attr_file, nullptr);

}

TEST_F(OptionParser, ResetClearsRunStatusAndSelection) {
    // These four values live outside the options record, so comparing the record cannot cover
    // them. Each is set to something other than its reset value, so the checks pass only if the
    // parser really resets it.
    read_status = 1;
    write_status = -999;
    entmask[MASK_CSG] = 1;
    laymask[7] = 0;
    parse({});
    EXPECT_EQ(read_status, 0);
    EXPECT_EQ(write_status, 0);
    EXPECT_EQ(entmask[MASK_CSG], 0);
    EXPECT_EQ(laymask[7], 1);
}

TEST_F(OptionParser, ResetClearsASurfaceInversionStateLeftOpen) {
    // A psurface inversion that never returned (as after a signal recovery
    // jump) leaves its working state open; the next run starts without it.
    gco_psurface* s = create_psurface(-1);
    // Allocated with new so that no destructor runs before the next parse. A local scope object in
    // an inner block would close the state by itself, and the test would show nothing.
    auto* interrupted = new psurface_inversion_scope(s);
    ASSERT_TRUE(interrupted->ok());
    // Confirms that the working state is open before the run. Otherwise the null check after the
    // run would prove nothing.
    ASSERT_NE(inversion_knots().u, nullptr);
    parse({});
    EXPECT_EQ(inversion_knots().u, nullptr);
    // The scope object is destroyed after the parser has already cleared its state, so its
    // destructor has to cope with that. It goes before the surface it was built on.
    delete interrupted;
    free_psurface(&s);
}

// ---- Help and the bare command line ----------------------------------------

TEST_F(OptionParser, HelpAnywhereStopsBeforeAnyOptionTakesEffect) {
    // Makes sure that debug is 0 before the help runs, so the later check can tell whether the
    // debug keyword acted.
    parse({});
    // The debug keyword stands before -help on purpose. It must have no effect, so help has to be
    // found before any option is applied in order.
    std::vector<const char*> argv = {"catia4jt", "in.model", "debug", "-help"};
    std::string mask = "keep.mask";
    EXPECT_EQ(parse_translator_options(4, argv.data(), mask, nullptr, "1.0", 0), 1);
    EXPECT_EQ(o.debug, 0);
    // A normal run without a mask option empties this string. Its old text shows that the help
    // request returned before that reset.
    EXPECT_EQ(mask, "keep.mask");
    // The short spelling replaces the long one in the same argument list and must give the same
    // result.
    argv[3] = "-h";
    EXPECT_EQ(parse_translator_options(4, argv.data(), mask, nullptr, "1.0", 0), 1);
}

TEST_F(OptionParser, OnlyTheProgramNamePrintsUsageUnlessAsked) {
    std::vector<const char*> argv = {"catia4jt"};
    std::string mask;
    // With nothing but the program name, the result 1 tells the caller to stop, as it does for
    // help. A last argument of 1 turns this into an ordinary result of 0.
    EXPECT_EQ(parse_translator_options(1, argv.data(), mask, nullptr, "1.0", 0), 1);
    EXPECT_EQ(parse_translator_options(1, argv.data(), mask, nullptr, "1.0", 1), 0);
}

TEST_F(OptionParser, PrintArgsListsTheOriginalArguments) {
    ParseResult r = parse({"PRINT_ARGS"});
    // The listing counts from 0 and includes the program name and the model, so the first option
    // has index 2. It goes to standard output, which is why the console text stays empty.
    EXPECT_EQ(r.output,
              "ORIGINAL ARG[0] = catia4jt\nORIGINAL ARG[1] = in.model\n"
              "ORIGINAL ARG[2] = PRINT_ARGS\n");
    EXPECT_EQ(r.console, "");
}

// ---- Switches and modes ----------------------------------------------------

struct SwitchCase {
    // A case may hold several options when their combined effect or their order matters.
    std::vector<const char*> args;   // options
    int32_t RunOptions::*field;      // field they set
    // The value is read after the whole list has been scanned, so it is the outcome of the last
    // keyword that wrote the field.
    int32_t value;                   // value it ends with
};

TEST_F(OptionParser, KeywordsStoreTheirValues) {
    // Some keywords match by their beginning: cnode_whatever acts as a cnode keyword. Spelling can
    // also decide the value, as map_fonts stores 0 while MAP_FONT stores 1. A keyword is listed
    // twice when it sets two fields, such as TAG_ALL_HOLES, which stores 3 in tag_holes and 1 in
    // remove_features. The last case shows that unknown words change nothing, with quiet still at
    // its default 1.
    const SwitchCase cases[] = {
        {{"jt_xt_brep", "xt_brep2"}, &RunOptions::jt_brep, 2},
        {{"JT_BREP"}, &RunOptions::jt_brep, 0},
        {{"mprops"}, &RunOptions::mprops, 11295},
        {{"non_assoc", "ASSOC"}, &RunOptions::assoc, 0},
        {{"cnode_whatever"}, &RunOptions::cnode, 51095},
        {{"PPOINT"}, &RunOptions::cnode, 61095},
        {{"primsurf"}, &RunOptions::prim_surf, 230597},
        {{"dim_view_realm"}, &RunOptions::dim_view_realm, 231097},
        {{"no_brep_prep"}, &RunOptions::no_brep_prep, 1111},
        {{"csgfix"}, &RunOptions::csgfix, 2496},
        {{"create_wire"}, &RunOptions::create_wire, 1505},
        {{"create_assembly"}, &RunOptions::ps_assy, 100397},
        {{"pssimp"}, &RunOptions::pssimp, 140598},
        {{"instance_output"}, &RunOptions::kw_rwc_5626_instance_output, 666},
        {{"collapse_hierarchy_expandPart"}, &RunOptions::collapse_hierarchy, 6},
        {{"group_pipes"}, &RunOptions::group_pipes, 2},
        {{"ungroup_pipelines"}, &RunOptions::group_pipes, 0},
        {{"use_axs_name"}, &RunOptions::use_axs_txt_name, 0},
        {{"no_facet_colours"}, &RunOptions::facet_colour, 0},
        {{"facet_colour"}, &RunOptions::facet_colour, 1},
        {{"map_figures"}, &RunOptions::map_fig, 1},
        {{"map_fonts"}, &RunOptions::map_font, 0},
        {{"MAP_FONT"}, &RunOptions::map_font, 1},
        {{"order_domains"}, &RunOptions::order_domain, 1},
        {{"print_mask_layer"}, &RunOptions::print_mask, 2},
        {{"progress_bar_wr"}, &RunOptions::progress_bar, 21},
        {{"view_calc_ON"}, &RunOptions::view_calc, 2},
        {{"pmi_2D_glyphs"}, &RunOptions::pmi_glyphs, 2},
        {{"vyr"}, &RunOptions::vyr, 1},
        {{"VYR"}, &RunOptions::vyr, 1},
        {{"write_stepbom_ed2"}, &RunOptions::write_stepbom, 2},
        {{"tag_holes_xml"}, &RunOptions::tag_holes, 2},
        {{"TAG_ALL_HOLES"}, &RunOptions::tag_holes, 3},
        {{"TAG_ALL_HOLES"}, &RunOptions::remove_features, 1},
        {{"remove_features"}, &RunOptions::remove_features, 2},
        {{"simplify_faces_srev"}, &RunOptions::simplify_faces, 3},
        {{"surf_check_diags", "surf_chck_diags_all"}, &RunOptions::surf_check_diags, 3},
        {{"gvp_dont_subtract"}, &RunOptions::gvp_dont_subtract, 0},
        {{"gvp_dont_subtract"}, &RunOptions::gvp, 1},
        {{"solid_colour"}, &RunOptions::face_colours, 0},
        {{"nooptions"}, &RunOptions::options, 0},
        {{"no_level0_msg"}, &RunOptions::no_level0_msg, 0},
        {{"Dev_Debug"}, &RunOptions::dev_debug, 1},
        {{"face_monikers"}, &RunOptions::surface_monikers, 0},
        {{"no_fix_degen"}, &RunOptions::fix_degen, 0},
        {{"keep_sets"}, &RunOptions::set_read, 1},
        {{"assy_only"}, &RunOptions::struct_read, 1},
        {{"layer_filter_hide_empty"}, &RunOptions::wash_grp_vis, 1},
        {{"Inherit_Parent_Hidestate"}, &RunOptions::wash_grp_vis, 1},
        {{"keep_kw_attrs"}, &RunOptions::keep_kw_attrs, 0},
        {{"LA_unique_parts_off"}, &RunOptions::LA_unique_parts_off, 0},
        {{"enable_standalone_psurf_omit"}, &RunOptions::enable_standalone_psurf_omit, 2},
        {{"any_quads"}, &RunOptions::beautiful_quads, 0},
        {{"bq"}, &RunOptions::any_quads, 0},
        {{"-unknown", "whatever"}, &RunOptions::quiet, 1},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Each case starts from the defaults, apart from options that carry over. The 6 stored in
        // collapse_hierarchy therefore stays for the rest of the loop, until TearDown restores it.
        parse(c.args);
        EXPECT_EQ(o.*(c.field), c.value);
    }
}

TEST_F(OptionParser, FixupSwitchesBothPhases) {
    // One keyword controls two fields of opposite sense: no_fixup goes to 0 and fixup_face goes to
    // 1.
    parse({"fixup"});
    EXPECT_EQ(o.no_fixup, 0);
    EXPECT_EQ(o.fixup_face, 1);
    // The later keyword switches off the face phase alone, so the general fixup stays on.
    parse({"fixup", "no_fixup_face"});
    EXPECT_EQ(o.no_fixup, 0);
    EXPECT_EQ(o.fixup_face, 0);
    parse({"no_fixup"});
    EXPECT_EQ(o.no_fixup, 1);
    // The field was already 0 from the run before, because fixup_face carries over between runs.
    EXPECT_EQ(o.fixup_face, 0);
}

TEST_F(OptionParser, MessageLevelGroups) {
    // The two keywords touch the same field, so the last one wins. With debug last the field ends
    // at 1, and in the reverse order below it ends at 0.
    parse({"summary", "debug"});
    EXPECT_EQ(o.debug, 1);
    EXPECT_EQ(o.header, 1);
    EXPECT_EQ(o.warnings, 0);
    parse({"debug", "summary"});
    EXPECT_EQ(o.debug, 0);
    // This keyword silences a group of message kinds at once, errors included.
    parse({"noprogress"});
    EXPECT_EQ(o.header, 0);
    EXPECT_EQ(o.options, 0);
    EXPECT_EQ(o.errors, 0);
    parse({"ent_messages"});
    EXPECT_EQ(o.readents, 1);
    EXPECT_EQ(o.writeents, 1);
    // The group keyword comes after the single one and clears it again, so both entity message
    // fields end at 0.
    parse({"readents", "no_ent_messages"});
    EXPECT_EQ(o.ent_messages, 0);
    EXPECT_EQ(o.readents, 0);
    EXPECT_EQ(o.writeents, 0);
}

TEST_F(OptionParser, PmiStrokeKeywords) {
    // Asking for all PMI to be stroked also switches on the general stroke field.
    parse({"stroke_all_pmi"});
    EXPECT_EQ(o.stroke_pmi, 1);
    EXPECT_EQ(o.stroke_all_pmi, 1);
    // After these three keywords the general stroke and write fields are 0, but stroke_all_pmi
    // keeps its 1. Clearing the group does not undo every field that the first keyword set.
    parse({"stroke_all_pmi", "write_stroked_pmi", "write_non_stroked_pmi"});
    EXPECT_EQ(o.stroke_pmi, 0);
    EXPECT_EQ(o.pp_pmi, 0);
    EXPECT_EQ(o.write_stroked_pmi, 0);
    EXPECT_EQ(o.stroke_all_pmi, 1);
    // With extended_pmi last, the earlier semantic_pmi request is cancelled.
    parse({"semantic_pmi", "extended_pmi"});
    EXPECT_EQ(o.extended_pmi, 1);
    EXPECT_EQ(o.semantic_pmi, 0);
}

// ---- Keywords of two groups ------------------------------------------------

TEST_F(OptionParser, KeywordsThatActInTwoGroups) {
    // The scan must not stop at the first group that knows the word. Here one group clears quiet
    // and another sets verbose, and -v has to do both as well.
    parse({"verbose"});
    EXPECT_EQ(o.quiet, 0);
    EXPECT_EQ(o.verbose, 1);
    parse({"-v"});
    EXPECT_EQ(o.quiet, 0);
    EXPECT_EQ(o.verbose, 1);
    // The exact lower-case spelling reaches both groups and sets both fields. The mixed-case form
    // below reaches only the one that ignores case, so offditto keeps its default 1.
    parse({"off_ditto"});
    EXPECT_EQ(o.off_ditto, 1);
    EXPECT_EQ(o.offditto, 0);
    parse({"Off_Ditto"});   // any case only in the general group
    EXPECT_EQ(o.off_ditto, 1);
    EXPECT_EQ(o.offditto, 1);
    // The later use_parts cancels delete_parts, so the two are not both on after the run.
    parse({"delete_parts", "use_parts"});
    EXPECT_EQ(o.delete_parts, 0);
    EXPECT_EQ(o.use_parts, 1);
    // A value in range is stored as a tolerance, and the kernel check stays off.
    parse({"check_tol", "0.5"});
    EXPECT_DOUBLE_EQ(o.check_tol, 0.5);
    EXPECT_EQ(o.kernel_check_tol, 0);
    // The number 20 is not accepted as a tolerance. The keyword then acts as a plain switch:
    // check_tol stays at -1 and the kernel check goes on, just as when no value follows.
    parse({"check_tol", "20"});
    EXPECT_DOUBLE_EQ(o.check_tol, -1.0);
    EXPECT_EQ(o.kernel_check_tol, 1);
    parse({"check_tol"});
    EXPECT_EQ(o.kernel_check_tol, 1);
}

// ---- Values and their consumption ------------------------------------------

TEST_F(OptionParser, UnitsAndScale) {
    struct Case {
        std::vector<const char*> args;   // options
        double units;                    // factor afterwards
        const char* console;             // message printed
    };
    // Each factor is the number of millimetres in one unit. A foot is 12 times 25.4, which is
    // 304.8, and a yard is 36 times 25.4, which is 914.4. A plain number is used as the factor
    // itself. Zero, an unknown name, nan and 1e999, which is too large for a double, are refused
    // and leave the factor at 1.
    const Case cases[] = {
        {{"units", "inches"}, 25.4, ""},
        {{"unit", "m"}, 1000.0, ""},
        {{"UNITS", "METRES"}, 1000.0, ""},
        {{"units", "FEET"}, 304.8, ""},
        {{"units", "yards"}, 914.4, ""},
        {{"units", "2.5"}, 2.5, ""},
        {{"units", "0"}, 1.0, "Error - Units value invalid - 0\n"},
        {{"units", "parsecs"}, 1.0, "Error - Units value invalid - parsecs\n"},
        {{"units", "nan"}, 1.0, "Error - Units value invalid - nan\n"},
        {{"units", "1e999"}, 1.0, "Error - Units value invalid - 1e999\n"},
    };
    for (const Case& c : cases) {
        // Traces the value, since the keyword is much the same in each case.
        SCOPED_TRACE(c.args[1]);
        ParseResult r = parse(c.args);
        EXPECT_DOUBLE_EQ(o.units, c.units);
        EXPECT_EQ(r.console, c.console);
        // A refused value prints a message but does not set the read status. A units option with
        // no value at all does set it, as the message table shows.
        EXPECT_EQ(read_status, 0);
    }
    // Output units understand the same unit names but have their own field, which is -99 until it
    // is set.
    parse({"output_units", "inches"});
    EXPECT_DOUBLE_EQ(o.output_units, 25.4);
    // A negative scale is not refused as 0 is. Here -3 gives the factor 1000.
    parse({"scale", "-3"});
    EXPECT_DOUBLE_EQ(o.scale, 1000.0);
}

TEST_F(OptionParser, RefusedNumberIsExaminedOnItsOwn) {
    // "units 0 quiet": 0 is refused and matches nothing; quiet still acts.
    parse({"noinfo", "units", "0", "info"});
    // The opening noinfo ensures that info has something to change, so the 1 shows that scanning
    // went on after the refused value.
    EXPECT_EQ(o.info, 1);
    // A consumed value is never examined as a keyword.
    parse({"component", "cnode_part"});
    // The number records which keyword supplied the name: component stores 1 and subassy stores 3,
    // as the last case here shows.
    EXPECT_EQ(o.component, 1);
    ASSERT_NE(o.component_name, nullptr);
    EXPECT_STREQ(o.component_name, "cnode_part");
    // Taken as a keyword, cnode_part would match by its beginning and store 51095, as
    // cnode_whatever does in the keyword table.
    EXPECT_EQ(o.cnode, 0);
    // Both keywords write the same two fields, so the later one replaces the kind as well as the
    // name.
    parse({"component", "c1", "subassy", "s2"});
    EXPECT_EQ(o.component, 3);
    EXPECT_STREQ(o.component_name, "s2");
}

TEST_F(OptionParser, OptionalValues) {
    parse({"analyse", "0.5"});
    EXPECT_EQ(o.analyse, 1);
    EXPECT_DOUBLE_EQ(o.analyse_tol, 0.5);
    // The word after analyse is not a number, so it is not taken. The tolerance stays at -1 and
    // info is then examined as an option of its own.
    parse({"noinfo", "analyse", "info"});
    EXPECT_EQ(o.analyse, 1);
    EXPECT_DOUBLE_EQ(o.analyse_tol, -1.0);
    EXPECT_EQ(o.info, 1);

    parse({"confirm", "quiet"});   // confirm takes whatever follows
    EXPECT_EQ(o.confirm, 1);
    // Here verbose has set quiet to 0. It stays 0 because confirm takes the word quiet as its
    // value, so that word never acts as a keyword.
    parse({"verbose", "confirm", "quiet"});
    EXPECT_EQ(o.quiet, 0);
    parse({"confirm", "3"});
    EXPECT_EQ(o.confirm, 3);
    // Whatever is not a whole number of 1 or more falls back to 1, the same as giving no value.
    parse({"confirm", "-2"});
    EXPECT_EQ(o.confirm, 1);
    parse({"confirm"});
    EXPECT_EQ(o.confirm, 1);
    parse({"max_nerr", "12"});
    EXPECT_EQ(o.max_nerr, 12);

    // Model numbers start at 1, so 0 gives the default model.
    parse({"model", "0"});
    EXPECT_EQ(o.model, 1);
    parse({"model", "3"});
    EXPECT_EQ(o.model, 3);

    // The option takes either the word layer, which stores 2, or a small number. A number out of
    // range, such as 7, stores 0 and is not cut down to the nearest limit.
    parse({"cvm", "layer"});
    EXPECT_EQ(o.cvm, 2);
    parse({"cvm", "7"});
    EXPECT_EQ(o.cvm, 0);
    parse({"cvm", "3"});
    EXPECT_EQ(o.cvm, 3);

    parse({"properties", "12"});
    EXPECT_EQ(o.prop, 12);
    // Text that is not a number is stored as 0. It does not bring back the default 36902.
    parse({"prop", "abc"});
    EXPECT_EQ(o.prop, 0);
    // Despite its similar spelling, props is a different option. It switches on read_attr and
    // leaves prop at its default.
    parse({"props"});
    EXPECT_EQ(o.read_attr, 1);
    EXPECT_EQ(o.prop, 36902);

    // The option itself is switched on even when its value is refused, so 0 leaves cont at 1 with
    // no tolerance.
    parse({"cont", "0"});
    EXPECT_EQ(o.cont, 1);
    EXPECT_DOUBLE_EQ(o.cont_tol, -1.0);
    parse({"cont", "0.01"});
    EXPECT_DOUBLE_EQ(o.cont_tol, 0.01);
    // A value of 0 keeps the default 0.1.
    parse({"heal_degen_surf", "0"});
    EXPECT_DOUBLE_EQ(o.heal_degen_surf_value, 0.1);
    parse({"heal_degen_surf", "0.3"});
    EXPECT_DOUBLE_EQ(o.heal_degen_surf_value, 0.3);
    // The value 2 is too large for this option and is not stored, while 1 in the next case is
    // accepted. That case also shows that the keyword matches by its beginning and in any case.
    parse({"pdegen", "2"});
    EXPECT_EQ(o.pdegen, 1);
    EXPECT_DOUBLE_EQ(o.pdegen_tol, -1.0);
    parse({"PDEGEN_X", "1"});
    EXPECT_DOUBLE_EQ(o.pdegen_tol, 1.0);
    // Here 0 is the result of a refused number as well as the value given, so the second case with
    // 7 shows that the option works.
    parse({"csg_entity", "0"});
    EXPECT_EQ(o.csg_entity, 0);
    parse({"csg_entity", "7"});
    EXPECT_EQ(o.csg_entity, 7);
}

TEST_F(OptionParser, ReadAttrTakesOnlyAnExistingFile) {
    // The file is left empty because only its existence decides whether the name is taken.
    std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/option_parser_attr_file.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    parse({"read_attr", path.c_str()});
    ASSERT_NE(o.read_attr_file, nullptr);
    EXPECT_STREQ(o.read_attr_file, path.c_str());
    // A name with no file behind it is not taken as the value. The scan then carries on, and the
    // info after it still acts.
    parse({"noinfo", "read_attr", "no_such_file_xyz", "info"});
    EXPECT_EQ(o.read_attr_file, nullptr);
    EXPECT_EQ(o.info, 1);
    std::remove(path.c_str());
}

TEST_F(OptionParser, SimplifyAndKernelNumbers) {
    // One number sets both tolerances, the edge tolerance being a tenth of the face tolerance: 2
    // gives 2.0 and 0.2.
    parse({"simplify_solids", "2"});
    EXPECT_EQ(o.simplify_faces, 1);
    EXPECT_EQ(o.simplify_edges, 1);
    EXPECT_DOUBLE_EQ(o.simplify_faces_tol, 2.0);
    EXPECT_DOUBLE_EQ(o.simplify_edges_tol, 0.2);
    // A value of 12 is out of range, so both tolerances stay at -1, but the simplification itself
    // is still switched on.
    parse({"simplify_solids", "12"});
    EXPECT_EQ(o.simplify_faces, 1);
    EXPECT_DOUBLE_EQ(o.simplify_faces_tol, -1.0);
    EXPECT_DOUBLE_EQ(o.simplify_edges_tol, -1.0);

    // A value of 0 stores 1 here, not the default 3. The trailing info shows that the scan goes on
    // correctly afterwards.
    parse({"noinfo", "pstolmodel", "0", "info"});
    EXPECT_EQ(o.pstolmodel, 1);
    EXPECT_EQ(o.info, 1);
    parse({"pstolmodel", "5"});
    EXPECT_EQ(o.pstolmodel, 5);
    // Three outcomes have to be told apart: 4 is stored as given, 1 is turned into 0, and a
    // missing value keeps the default -1.
    parse({"sew_increm", "4"});
    EXPECT_EQ(o.sew_increm, 4);
    parse({"sew_increm", "1"});
    EXPECT_EQ(o.sew_increm, 0);
    parse({"sew_increm"});
    EXPECT_EQ(o.sew_increm, -1);
    // The later nosew clears the switch but leaves the tolerance in place, so code that reads the
    // tolerance must look at pssew first.
    parse({"pssew", "0.5", "nosew"});
    EXPECT_EQ(o.pssew, 0);
    EXPECT_DOUBLE_EQ(o.pssew_tol, 0.5);
    // Switching off issue reports also clears the diagnostics asked for by the keyword before it.
    parse({"tolm_diags", "report_issues_off"});
    EXPECT_EQ(o.tolm_diags, 0);
    EXPECT_EQ(o.report_issues, 0);
    // This single keyword stands for a group and switches on three separate fields.
    parse({"validate_XT"});
    EXPECT_EQ(o.info, 1);
    EXPECT_EQ(o.writeents, 1);
    EXPECT_EQ(o.tolm_diags, 1);
    parse({"isolate_face", "4"});
    EXPECT_EQ(o.isolate_face, 4);
}

TEST_F(OptionParser, Versions) {
    struct Case {
        std::vector<const char*> args;   // options
        int32_t RunOptions::*field;      // version field
        int32_t value;                   // stored version
        const char* console;             // message
    };
    // Versions are stored in tenths. A small number is multiplied by ten after its fraction is
    // dropped, so 9.5 becomes 90 and 28 becomes 280. A large one is taken as tenths already, so 95
    // and 99 stay as they are. Numbers that are too low or too big for the field leave 0 and print
    // a message, while -9 leaves 0 silently.
    const Case cases[] = {
        {{"jtversion", "9.5"}, &RunOptions::jtversion, 90, ""},
        {{"jtversion", "95"}, &RunOptions::jtversion, 95, ""},
        {{"JTVER", "100"}, &RunOptions::jtversion, 100, ""},
        {{"jtversion", "5"}, &RunOptions::jtversion, 0, " INVALID JT version supplied - ignored"},
        {{"jtversion", "1e300"}, &RunOptions::jtversion, 0, " INVALID JT version supplied - ignored"},
        {{"jtversion", "-9"}, &RunOptions::jtversion, 0, ""},
        {{"psversion", "28"}, &RunOptions::psversion, 280, ""},
        {{"psver", "99"}, &RunOptions::psversion, 99, ""},
        {{"psversion", "6"}, &RunOptions::psversion, 0, " INVALID Parasolid version supplied - ignored"},
    };
    for (const Case& c : cases) {
        // The trace joins keyword and value, because several cases share a keyword.
        SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1]);
        ParseResult r = parse(c.args);
        EXPECT_EQ(o.*(c.field), c.value);
        EXPECT_EQ(r.console, c.console);
    }
}

TEST_F(OptionParser, PmiFidelityAndAttributeWidth) {
    // Levels above 2 are lowered to 2 with a message, so the option still takes effect.
    ParseResult r = parse({"pmi_if_level", "3"});
    EXPECT_EQ(o.pmi_if_level, 2);
    EXPECT_EQ(r.console,
              "PMI fidelity levels above 2 are not yet supported. Fidelity level set to 2\n");
    // A value of 0 is not ignored but replaced by level 1, which overrides the 2 left by the run
    // before.
    r = parse({"pmi_if_level", "0"});
    EXPECT_EQ(o.pmi_if_level, 1);
    EXPECT_EQ(r.console, "pmi_if_level specified without a valid value - level 1 used\n");
    r = parse({"pmi_if_level", "2"});
    EXPECT_EQ(o.pmi_if_level, 2);
    // Level 2 is already in place from the previous run, because this option carries over. No
    // value is needed here and no message is printed.
    r = parse({"pmi_if_level"});
    EXPECT_EQ(o.pmi_if_level, 2);
    EXPECT_EQ(r.console, "");

    // Widths of 0 and 2000 both end at the default 1024. Only an accepted width such as 80 also
    // switches on splitting.
    parse({"pmi_attr_width", "0"});
    EXPECT_EQ(o.pmi_attr_width, 1024);
    EXPECT_EQ(o.pmi_attr_split, 0);
    parse({"pmi_attr_width", "2000"});
    EXPECT_EQ(o.pmi_attr_width, 1024);
    parse({"pmi_attr_width", "80"});
    EXPECT_EQ(o.pmi_attr_width, 80);
    EXPECT_EQ(o.pmi_attr_split, 1);
    // This spelling needs no value and sets a fixed tolerance of its own, unlike view_axis_tol,
    // which reports a missing value.
    parse({"view_axis_tol_default"});
    EXPECT_DOUBLE_EQ(o.view_axis_tol, 0.005);
}

TEST_F(OptionParser, TextsAndSideEffects) {
    // Naming a parts library also switches on structure reading, which no other option here asks
    // for.
    parse({"create_part_lib", "lib.txt"});
    EXPECT_EQ(o.struct_read, 1);
    EXPECT_EQ(o.create_part_lib, 1);
    ASSERT_NE(o.library_parts, nullptr);
    EXPECT_STREQ(o.library_parts, "lib.txt");
    // Without a name the filter stays off altogether. With one, the next case switches on both
    // layer_filter and wash_grp_vis.
    parse({"default_layer_filter"});
    EXPECT_EQ(o.default_layer_filter, nullptr);
    EXPECT_EQ(o.layer_filter, 0);
    parse({"default_layer_filter", "F1"});
    EXPECT_EQ(o.layer_filter, 1);
    EXPECT_EQ(o.wash_grp_vis, 1);
    parse({"entity_colour", "255", "0", "0"});
    EXPECT_EQ(o.entity_colour[0], 255);
    EXPECT_EQ(o.entity_colour[1], 0);
    EXPECT_EQ(o.entity_colour[2], 0);
    // Naming a stroked font map also turns ordinary font mapping off.
    parse({"map_font_stroked", "s.map"});
    EXPECT_EQ(o.map_font, 0);
    EXPECT_STREQ(o.map_font_stroked, "s.map");
    // A repeated search path replaces the earlier one; the two are not joined.
    parse({"search_path", "a", "search_path", "b"});
    EXPECT_STREQ(o.search_path, "b");
    parse({"surf_check_file", "s.txt"});
    EXPECT_EQ(o.surf_check, 1);
    // This option takes no value of its own. The text comes from the model argument, the second
    // entry of the command line.
    parse({"equip_id"});
    EXPECT_STREQ(o.equip_id, "in.model");
    // The same name is stored in two fields, and both must hold it after the run.
    parse({"opts", "a.config"});
    EXPECT_STREQ(o.opts, "a.config");
    EXPECT_STREQ(o.opts_config, "a.config");
    parse({"plmxml_only"});
    EXPECT_EQ(o.write_plmxml, 1);
    parse({"smart_sketch"});
    EXPECT_EQ(o.smart, 1);
}

TEST_F(OptionParser, MaskFileAndSelection) {
    // The old name shows that the parser replaces the caller's string, and the run after it shows
    // that a missing mask option empties it.
    std::string mask = "old.mask";
    parse({"mask", "run.mask"}, &mask);
    EXPECT_EQ(mask, "run.mask");
    parse({}, &mask);
    EXPECT_EQ(mask, "");
    parse({"read_pmi_all"});
    EXPECT_EQ(entmask[MASK_TEXT], 1);
    // The selection is reset on each run, so text entities read for one model are off again for
    // the next.
    parse({});
    EXPECT_EQ(entmask[MASK_TEXT], 0);

    // Naming one set changes the default for all other sets to 0, so only the named ones are read.
    // The name is stored in upper case: body1 becomes BODY1.
    parse({"read_set", "body1"});
    EXPECT_EQ(get_set_mask_default(), 0);
    // This must stop the test if the list is empty, because the lines below read its first
    // element.
    ASSERT_EQ(get_set_mask_list().size(), 1u);
    EXPECT_EQ(get_set_mask_list()[0].name, "BODY1");
    EXPECT_EQ(get_set_mask_list()[0].state, 1);
    parse({"read_tag", "t7"});
    // Tags follow the same rule as sets but have a default and a list of their own.
    EXPECT_EQ(get_ent_tag_mask_default(), 0);
    EXPECT_EQ(get_ent_tag_mask_list()[0].name, "T7");
}

TEST_F(OptionParser, DataSourceAndFixedTexts) {
    // The data source is set by hand at both ends of this part, because neither the fixture nor
    // restore_kept_options names this field.
    std::strcpy(o.data_source, "CATIA");
    ParseResult r = parse({"data_source", "ABCDEFGHIJKLMNOPQRS"});   // 19 characters
    EXPECT_STREQ(o.data_source, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(r.console, "");
    r = parse({"data_source", "ABCDEFGHIJKLMNOPQRST"});   // 20 characters
    // A text of 20 characters is refused as a whole, not cut to fit, so the 19 characters accepted
    // before are still there.
    EXPECT_STREQ(o.data_source, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(r.console, "data_source specified ls too long\n");
    std::strcpy(o.data_source, "CATIA");

    // Keeps the current name so that the last line of the test can put it back after the cases
    // have changed it.
    std::string saved = o.progress_file;
    // Far longer than the field can hold, so the name must be refused and the old one kept.
    std::string long_name(40000, 'p');
    r = parse({"progress_file", long_name.c_str()});
    EXPECT_EQ(std::string(o.progress_file), saved);
    EXPECT_EQ(r.console, "Error - 'progress_file' file name too long - ignored\n");
    std::string equip(300, 'e');
    // The parser is called directly because the helper always passes in.model, and this case needs
    // a very long model name.
    std::vector<const char*> argv = {"catia4jt", equip.c_str(), "equip_id"};
    std::string mask;
    parse_translator_options(3, argv.data(), mask, nullptr, "1.0", 0);
    // Unlike the data source, this text is cut to fit: 300 characters become 255.
    EXPECT_EQ(std::strlen(o.equip_id), 255u);

    // The append form sets the file name and the append switch together, so progress_file is not
    // needed as well.
    parse({"append_progress_file", "p.log"});
    EXPECT_STREQ(o.progress_file, "p.log");
    EXPECT_EQ(o.append_progress_file, 1);
    // The size limit keeps the copy inside the field, and the "%s" format keeps a percent sign in
    // the name from being read as a format.
    std::snprintf(o.progress_file, sizeof o.progress_file, "%s", saved.c_str());
}

// ---- Messages ----------------------------------------------------------------

struct MessageCase {
    std::vector<const char*> args;   // options
    // Compared character by character. Some messages end without a line break, and that is part of
    // what is checked.
    const char* console;             // exact console output
    int32_t read_status;             // read status afterwards
};

TEST_F(OptionParser, OptionErrorMessages) {
    // A missing value sets the read status to 1 for some options, such as from, units and scale.
    // Others only print a message and leave it at 0, and so does a value that is present but
    // refused. For confirm, leading digits still count: 7x gives 7 along with a warning, while abc
    // and 0 give 1.
    const MessageCase cases[] = {
        {{"mask"}, "MASK option specified with no file defined\n", 0},
        {{"from"}, "Error - FROM option specified but no value supplied\n", 1},
        {{"from", "-3"}, "Error - FROM parameter invalid - -3\n", 0},
        {{"to"}, "Error - TO option specified but no value supplied\n", 1},
        {{"TO", "-1"}, "Error - TO parameter invalid - -1\n", 0},
        {{"progress_file"}, "Error - 'progress_file' option specified but no filename supplied\n", 1},
        {{"env_file"}, "Error - 'env_file' option specified but no filename supplied\n", 1},
        {{"units"}, "Error - Units option specified but no value supplied\n", 1},
        {{"output_units"}, "Error - Units option specified but no value supplied\n", 1},
        {{"output_units", "x"}, "Error - Units value invalid - x\n", 0},
        {{"scale"}, "Error - Scale option specified but no value supplied\n", 1},
        {{"scale", "0"}, "Error - Scale value invalid - 0\n", 0},
        {{"component"}, "COMPONENT command line argument specified with no name - ignored", 0},
        {{"components"}, "COMPONENTS command line argument specified with no name - ignored", 0},
        {{"subassy"}, "SUBASSY command line argument specified with no name - ignored", 0},
        {{"entity_list"}, "ENTITY_LIST command line argument specified with no name - ignored", 0},
        {{"search_path"}, "  No search path given\n", 0},
        {{"alt_messages_dir"}, "ALT_MESSAGES_DIR argument specified with no name - ignored\n", 0},
        {{"map_font_stroked"}, "  No 'map_font_stroked' filename given\n", 0},
        {{"surf_check_tol"}, "Error - surf_check_tol option specified but no value supplied\n", 1},
        {{"base_layer"}, "Error - base_layer option specified but no value supplied\n", 1},
        {{"base_layer", "-2"}, "Error - base_layer invalid - -2\n", 0},
        {{"append_progress_file"},
         "Error - 'append_progress_file' option specified but no filename supplied\n", 1},
        {{"entity_colour", "1", "2"},
         "ENTITY_COLOUR command line argument specified requires 3 integer args [0-255] - ignored",
         0},
        {{"model"}, "  MODEL option specified with no model number\n  Default model 1 assumed\n", 0},
        {{"debug_level"},
         "  DEBUG_LEVEL option specified with no number\n  Default level 10 assumed\n", 0},
        {{"cvm"}, "  CVM option specified with no argument\n  Default level 0 - assumed\n", 0},
        {{"read_set"}, "  No set name given\n", 0},
        {{"read_tag"}, "  No tag name given\n", 0},
        {{"surf_check_file"}, "  No surf check file given\n", 0},
        {{"catia_fonts"}, "  No font file given\n", 0},
        {{"gvp_repfile"}, "  No gvp report file given\n", 0},
        {{"gvp_outfile"}, "  No output model file given\n", 0},
        {{"shine_setting"}, "shine_control specified with no value\n", 0},
        {{"split_master_geom"}, "split_master_geom specified with no value\n", 0},
        {{"data_source"}, "data_source specified with no value\n", 0},
        {{"opts"}, "config options file specified with no value\n", 0},
        {{"-z"}, "config options file specified with no value\n", 0},
        {{"-o"}, "-o option specified with no value\n", 0},
        {{"-output_file"}, "-o option specified with no value\n", 0},
        {{"set_face_closure_tol"}, "face_closure_tol option specified with no value\n", 0},
        {{"cadid_attr"}, "Error - cadid_attr <value> missing\n", 0},
        {{"cadid_fname"}, "Error - cadid_fname <value> missing\n", 0},
        {{"ext_detail_naming"}, "Error - ext_detail_name <value> missing - STOP TRANSLATION\n", 0},
        {{"point_sphere_radius", "0"}, "Error - point_sphere_radius value invalid - 0\n", 0},
        {{"point_sphere_radius"},
         "Error - point_sphere_radius option specified but no value supplied\n", 1},
        {{"plmxml_author"}, "plmxml_author specified with no value\n", 0},
        {{"ref_set_list"}, "ref_set_hide_list specified with no value\n", 0},
        {{"REF_SET_NAME"}, "ref_set_hide_name specified with no value\n", 0},
        {{"view_axis_tol", "-1"}, "Error - view_axis_tol value invalid - -1\n", 0},
        {{"view_axis_tol"}, "Error - view_axis_tol option specified but no value supplied\n", 1},
        {{"pstolmin"}, "pstolmin value not defined\n", 0},
        {{"pstolmin", "0"}, "pstolmin value not defined\n", 0},
        {{"soltol"}, "SOLTOL option specified with no tolerance value\n", 0},
        {{"sol_tol", "-1"}, "Invalid SOLTOL supplied\n", 0},
        {{"facet_tol"}, "EDGETOL option specified with no tolerance value\n", 0},
        {{"curvetol", "0"}, "Invalid EDGE_TOL supplied\n", 0},
        {{"-unknown_option", "also_unknown"}, "", 0},
        {{"confirm", "abc"}, "Warning - confirm value abc is not a whole number of 1 or more - kw_confirm1 used\n", 0},
        {{"confirm", "0"}, "Warning - confirm value 0 is not a whole number of 1 or more - kw_confirm1 used\n", 0},
        {{"confirm", "7x"}, "Warning - confirm value 7x is not a whole number of 1 or more - kw_confirm7 used\n", 0},
        {{"confirm", "7"}, "", 0},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ParseResult r = parse(c.args);
        // The parser returns 0 even when it reports an error. A caller has to look at the read
        // status and at fields such as ext_detail_stop to learn of the problem.
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.console, c.console);
        // Each run clears the status first, so a 1 left by one case cannot show up in the next.
        EXPECT_EQ(read_status, c.read_status);
    }
}

// The keyword probe knows every group's keywords, whole, by their beginning
// and in the tables, and sets and prints nothing.
TEST_F(OptionParser, KeywordProbeKnowsTheKeywordsAndActsOnNothing) {
    struct ProbeCase {
        const char* word;
        bool keyword;
    };
    // The list mixes words matched whole with words matched by their beginning, such as pdegen2.
    // The last four are ordinary names or empty and must not be taken for options.
    const ProbeCase cases[] = {
        {"verbose", true},      {"confirm", true},        {"tess_output", true},
        {"jt_brep", true},      {"-o", true},             {"collapse_hierarchy_toPart", true},
        {"pdegen2", true},      {"PRINT_ARGS", true},     {"soldiags", true},
        {"progress_file", true}, {"result", false},       {"bracket", false},
        {"out_1", false},       {"", false},
    };
    // The value 4 differs from the 1 that confirm stores on its own, so a probe that acted on the
    // word would be noticed.
    parse({"confirm", "4"});
    const int32_t confirm = o.confirm;
    const int32_t brep = o.jt_brep;
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.word);
        // A new capture for each word ties any unexpected output to the word in the trace.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(is_option_keyword(c.word), c.keyword);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // A null pointer is a valid question and gets the answer no.
    EXPECT_EQ(is_option_keyword(nullptr), false);
    EXPECT_EQ(o.confirm, confirm);
    EXPECT_EQ(o.jt_brep, brep);
    EXPECT_EQ(o.tess_output, 0);
    // The probe leaves the parser as it was: the next scan acts as before.
    parse({"tess_output"});
    EXPECT_EQ(o.tess_output, 1);
}

TEST_F(OptionParser, MissingValueKeepsTheOption) {
    // The second from has no value. The 3 stored by the first one must remain, although the read
    // status reports the error.
    parse({"from", "3", "from"});
    EXPECT_EQ(o.from, 3);
    EXPECT_EQ(read_status, 1);
    parse({"component"});
    EXPECT_EQ(o.component, 0);
    parse({"ext_detail_naming"});
    // The parser only records here that the translation should stop; its own result stays 0, as
    // the message table shows.
    EXPECT_EQ(o.ext_detail_stop, 1);
    // Two numbers are not enough for a colour, and none is stored: the first component keeps its
    // -1.
    parse({"entity_colour", "1", "2"});
    EXPECT_EQ(o.entity_colour[0], -1);
    parse({"debug_level"});
    EXPECT_EQ(o.debug_level, 10);
    // A level of 0 also gives the default 10, so the option cannot be used to switch debugging
    // off.
    parse({"debug_level", "0"});
    EXPECT_EQ(o.debug_level, 10);
    EXPECT_EQ(o.debug, 1);
}

}  // namespace

// Each run looks the kernel attribute definitions up again in its session.
TEST_F(OptionParser, ARunForgetsTheKernelAttributeDefinitions) {
    // These definitions are kept outside the options record. Values other than 0 are needed here,
    // so that the zeros after the run show a real reset.
    ps_attribute_defs().colour = 12;
    ps_attribute_defs().id = 34;
    ps_attribute_defs().guid_table = 56;
    parse({});
    EXPECT_EQ(ps_attribute_defs().colour, 0);
    EXPECT_EQ(ps_attribute_defs().id, 0);
    EXPECT_EQ(ps_attribute_defs().guid_table, 0);
}
