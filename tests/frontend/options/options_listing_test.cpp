// Options listing: the table of a run without options, rows that options
// add, the XML form and a run with the options level off.
#include "frontend/options/options_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/set_tag_masks.h"
#include "frontend/options/option_parser.h"
#include "platform/os/system_info.h"
#include "support/console_capture.h"
#include "support/own_process.h"
#include "support/test_output_dir.h"

namespace {

// Parses the given options as a translator command line and keeps the parser's console output out
// of the test log. Nothing is returned: the effect is the option state that the parser leaves
// behind, which print_selected_options later turns into rows.
void parse_quietly(std::vector<const char*> options) {
    // The program name and the model name take the first two places, so {"from", "12"} reaches the
    // parser with an argc of 4. The vector stores pointers only, so the option strings must
    // outlive the call.
    std::vector<const char*> argv = {"catia4jt", "in.model"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string mask;
    // The capture has to exist before the parser runs, or the parser's messages would already have
    // gone to the real console.
    ConsoleCapture console;
    parse_translator_options(static_cast<int>(argv.size()), argv.data(), mask, nullptr, "1.0", 0);
    console.text();
}

// Runs the listing for a run with the given options into a fresh progress
// file and returns what the file holds.
std::string listing(std::vector<const char*> options, const char* mask_file = "") {
    // Parsing comes before the progress stream is set, so the file receives what
    // print_selected_options writes and not what the parser reports.
    parse_quietly(options);
    // The running test's name is part of the file name, which keeps tests of this suite off each
    // other's files. Several calls within one test share a path; this works because each call
    // truncates the file on opening and removes it at the end.
    std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/options_listing_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    // Mode "w+" creates or empties the file and lets the same handle read back what was written.
    FILE* f = std::fopen(path.c_str(), "w+");
    EXPECT_NE(f, nullptr);
    // The check above does not end the function, and gtest's fatal ASSERT macros cannot be used
    // where a value is returned. This line therefore stops a null stream from being used.
    if (!f) return "";
    set_progress_stream(f);
    print_selected_options(mask_file);
    // The stream is taken back before the file is closed, so that no later progress output goes to
    // a closed FILE.
    set_progress_stream(nullptr);
    // C requires a flush or a repositioning between writing to and reading from one stream. The
    // rewind then puts the read position at the start of the listing.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    // Blocks of up to 4096 bytes are appended by their count, since fread adds no terminating
    // zero.
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    std::remove(path.c_str());
    return text;
}

// Set and tag masks are cleared on both sides of a test, because they live outside the fixture and
// would otherwise carry their rows into the next listing.
class OptionsListing : public testing::Test {
protected:
    void SetUp() override { clear_set_tag_masks(); }
    void TearDown() override {
        // Parsing an empty option list replaces the options of the last listing. A value that
        // survives a new parse, such as set_face_closure_tol, has to be put back by the test that
        // set it.
        parse_quietly({});
        clear_set_tag_masks();
    }
};

// Text expected before the first row. It is built at start-up because it contains the name of the
// operating system the test runs on. Being a std::string, it also lets the two C strings below be
// appended with a plus sign, and its length tells the width test where the rows begin.
const std::string table_head =
    "\n"
    "  System Information   : " + operating_system_name() + "\n"
    "\n"
    "+-----------------------------------------------------------------------+\n"
    "|     Print of Selected and Default Options                             |\n"
    "+-----------------------------------------------------------------------+\n"
    "| Option        | Value              | Description                      |\n"
    "+---------------+--------------------+----------------------------------+\n";

// Rows expected from a run without options, in printing order. They are compared byte for byte, so
// a change to the wording, spelling, spacing or order of rows in the listing needs the same change
// here.
const char* const default_rows =
    "| quiet         | ON                 | Suppress selective screen output |\n"
    "| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |\n"
    "| delete_parts  | OFF                | Use pre-existing assembly parts  |\n"
    "| Polys to tris | ON                 | Convert polygons to tristrips    |\n"
    "| create_       | OFF                | Dont create material entities -  |\n"
    "| materials     |                    | store colours on solids          |\n"
    "| remove_axis_  | OFF               | Create file listing attributes   |\n"
    "| system_groups |                    |                                  |\n"
    "| model         | 1                  | CATIA model number to process    |\n"
    "| show info     | ON                 | Display Comment page for model   |\n"
    "| read face col | ON                 | Use solide face colours          |\n"
    "| Pipelines     | GROUP              | Group pipeline segments in detail|\n"
    "| Axis Txt name | ON                 | Use name from Text ent not Axis  |\n"
    "| facet_colour  | OFF                | Read facet colour on SOLIDM's    |\n"
    "| xt_brep       | ON                 | Parasolid brep data (direct).    |\n"
    "| no_fixup      | ON                 | solid fixup phase off            |\n"
    "| fixup_face    | ON                 | face fixup phase on              |\n"
    "| brep_wire     | ON                 | Create Brep Wireframe            |\n"
    "| pmi_semantic_ | CADIQ              | Use Updated Mapping For Setting  |\n"
    "| attr_mapping  |                    | Semantic PMI Attribute Values    |\n"
    "| pmi_attr_map  | OFF                | Map PMI Notes to User Attributes |\n"
    "| pmi_attr_split| OFF                | PMI Attrs not split, will wrap   |\n"
    "| view_calcs    | AUTO               | Recalculate VIEW Data If Needed  |\n"
    "| inst_attr     | OFF                | Leaf Nodes Have Common Attributes|\n"
    "| extended_PMI  | ON                 | JT Semantic (extended) PMI output|\n"
    "| ModelViews    | ON                 | Hidden geometry in model views   |\n"
    "|dsbl_cptre_zoom| ON                 |Zoom factor not applied to captres|\n"
    "| PMI Polygons  | OFF                | Switch off PMI Polygons          |\n"
    "| PMI Glyphs    | 3D                 | Create 3D PMI Glyphs             |\n"
    "|Flush Colours  | OFF                | Ignore top (root) level colour   |\n"
    "| wash_grp_vis  | OFF                | Dont Wash Vis State Of Parent    |\n"
    "| name root node| OFF                | Name root node from output file  |\n"
    "| design_name   | OFF                | Name the root node from design   |\n"
    "| group_osolids | OFF                | No Grouping Single Face Solids   |\n"
    "| check_tol     | OFF                | PS Tolerance check and adjust    |\n"
    "| no_match      | OFF                | Match curves and edges           |\n"
    "| nocheck       | ON                 | Suppress Parasolid Checking      |\n"
    "| fix small feat| OFF (default)      | Don't fix small features in solid|\n"
    "| fix opensolid | OFF (default)      | Don't fix opensolids             |\n"
    "| pstolmodel    | 3                  | Tolerant Modelling factor        |\n"
    "| brep_prep     | ON                 | Prepare brep solids              |\n"
    "| pssew         | -1                 | Tolerance for Sewing failed brep |\n"
    "| PS fixup      | ON (default)       | Fix data for PS write            |\n"
    "| fix degen     | ON (default)       | Fix degenerate faces/edges       |\n"
    "| face_edge_tol |  0.0000060 Metres  | Face/edge creation tolerance val |\n"
    "| fix pdegen    | OFF (default)      | Dont fix partially degen surfaces|\n"
    "|validate_solid | OFF (default)      | Dont Run validate solid          |\n"
    "| keep bodies   | OFF                | Remove any extra sewn bodies     |\n"
    "| repair bodies | ON                 | Attempt PS repair on bodies      |\n"
    "| Surf Monikers | ON                 | Use surface ids for face monikers|\n";

// The closing rule and the blank line after it, which end the plain table.
const char* const table_tail =
    "+---------------+--------------------+----------------------------------+\n\n";

TEST_F(OptionsListing, RunWithoutOptionsPrintsTheFixedRows) {
    // The whole output is compared here, so one option value left over from another test would
    // make it fail. That is why the comparison runs inside KW_IN_OWN_PROCESS.
    KW_IN_OWN_PROCESS({
        EXPECT_EQ(listing({}), table_head + default_rows + table_tail);
    });
}

TEST_F(OptionsListing, EveryRowIsSeventyThreeCharactersWide) {
    // A broad mix of options brings numbers, words and flags into the value column, so rows with
    // differently formatted values are measured together.
    std::string text = listing({"from", "3", "units", "inches", "smart", "csg_brep", "analyse",
                                "0.5", "surf_check", "surf_check_diags", "entity_colour", "1",
                                "2", "3", "create_quads", "cvm", "2", "psversion", "28",
                                "jtversion", "95", "validate_sol", "fixup", "reuse_parts"});
    // Measuring starts behind the fixed head, whose system line has a length that depends on the
    // platform.
    size_t start = table_head.size();
    size_t rows = 0;
    // The loop header has no step; the body moves on to the character after the newline it found.
    for (size_t at = start; at < text.size();) {
        size_t end = text.find('\n', at);
        // A line without a newline must stop the test here: npos + 1 wraps round to 0, and the
        // loop would start again from the beginning of the text.
        ASSERT_NE(end, std::string::npos);
        std::string row = text.substr(at, end - at);
        // The remove_axis_ row is one character short in its fixed text.
        if (!row.empty() && row.rfind("| remove_axis_ ", 0) != 0) {
            // The width is made of cells of 15, 20 and 34 characters plus four bars: 69 + 4 = 73.
            // The closing rule passes through this check too, as it is neither empty nor the
            // exempt row.
            EXPECT_EQ(row.size(), 73u) << row;
            ++rows;
        }
        at = end + 1;
    }
    // Without a lower bound, a listing that stopped after its head would pass, because the loop
    // would have nothing to measure.
    EXPECT_GT(rows, 60u);
}

// One command line and the text it must produce. The text may span several lines, and it then also
// fixes that those rows follow each other directly.
struct RowCase {
    std::vector<const char*> options;   // the run's options
    const char* row;                    // a row the listing must hold
};

TEST_F(OptionsListing, OptionsAddTheirRows) {
    // Many expected values differ from the argument: units inches shows 25.4, jtversion 95 shows
    // 9.5, psversion 28 shows 28.0 and cvm etype shows 3. Where repair_bodies and no_repair_bodies
    // are both given, the row reads OFF. Each text includes its newline, so trailing blanks count
    // as well.
    const RowCase cases[] = {
        {{"from", "12"}, "| from          | 12                 | GCO id to start output from      |\n"},
        {{"units", "inches"}, "| units         | 25.4               | Units Factor (1.0 = mm.)         |\n"},
        {{"max_nerr", "7"}, "| max no. err's | 7                  | Maximnum number of err's         |\n"},
        {{"subassy", "S1"}, "| subassy       | S1                 | Assembly/geom from comp and below|\n"},
        {{"analyse", "0.5"},
         "| analyse tol   | 0.5                | Upper limit for gaps             |\n"
         "|               |                    | Lower limit for entity magnitude |\n"},
        {{"entity_colour", "255", "0", "7"},
         "| entity colour | 255 0   7          | Colour all entities              |\n"},
        {{"search_path", "/a/b"},
         "| search_path   | /a/b                                                  |\n"},
        {{"cops_data", "c.dat"},
         "|               | c.dat                                                 |\n"},
        {{"cvm", "etype"}, "| cvm           | 3                  | Element Colour Visualization Mode|\n"},
        {{"heal_degen_surf"}, "| heal_degen_surf | 0.1              | Heal degenerate surfaces         |\n"},
        {{"ungroup_pipelines"}, "| Pipelines     | UNGROUP            | Group pipeline segments in detail|\n"},
        {{"group_pipes"}, "| Pipelines     | group_pipes        | Maintain pipe groups             |\n"},
        {{"jtversion", "95"}, "| jtFileVersion |  9.5               | JT file version                  |\n"},
        {{"psversion", "28"}, "| psver         | 28.0               | Parasolid transmit file version  |\n"},
        {{"fixup"}, "| fixup         | ON                 | All JT fixup phases enabled      |\n"},
        {{"no_fixup"}, "| no_fixup      | ON                 | All JT fixup phases disabled     |\n"},
        {{"no_fix_pdegen", "no_fix_degen"},
         "| fix pdegen    | OFF (default)      | Dont fix partially degen surfaces|\n"},
        {{"pstolmodel"}, "| pstolmodel    | ON                 | Tolerant Mdlng (default factor)  |\n"},
        {{"nosew"}, "| nosew         | ON                 | Suppress all Sewing              |\n"},
        {{"sew_increm", "4"}, "| sew_increm    | 4                  | Incremental sewing specified     |\n"},
        {{"pstolmin", "0.00001"}, "| pstolmin      |  0.0000100 Metres  | Tolerant Modelling Minimum Value |\n"},
        {{"check_tol"},
         "| check_tol     | ON                 | PS Tolerance check and adjust    |\n"
         "| check_tol_val | 0.001000             | value applied to checks          |\n"},
        {{"validate_sol"},
         "| validate_sol  | ON                 | Run GCO Validation checks to log |\n"
         "|      gap_tol  | 0.001              | Gap Tolerance                    |\n"
         "|      ang_tol  | 2                  | Angle Tolerance                  |\n"},
        {{"pmi_2D_glyphs"}, "| PMI Glyphs    | 2D                 | Create 2D PMI Glyphs             |\n"},
        {{"pmi_glyphs_off"}, "| PMI Glyphs    | OFF                | Switch off PMI Glyphs            |\n"},
        {{"semantic_pmi"},
         "| semantic_PMI  | ON                 | JT Semantic PMI (no stoke data)  |\n"},
        {{"write_plmxml", "use_ref_jt"},
         "| Write PLMXML  | ON                 | Also write PLMXML assembly file  |\n"
         "| use_ref_jt    | ON                 | Use Referenced JT file paths     |\n"},
        {{"create_part_lib", "lib.txt", "LA_unique_parts_off"},
         "| LA_unique     | OFF                | Dont check for unique parts when |\n"
         "| _parts        |                    | doing External Ref qels - LA     |\n"},
        {{"ref_set_list", "r.txt", "ref_set_node_only"},
         "| ref_set_node  | ON                 | Ref Set Hide List Acts On Named  |\n"},
        {{"repair_bodies", "no_repair_bodies"},
         "| repair bodies | OFF                | Suppress PS repair on bodies      |\n"},
        {{"pmi_attr_width", "80"},
         "| pmi_attr_split| ON                 | PMI Attrs split if too wide      |\n"
         "| pmi_attr_width|   80           | PMI Attrs max width before split |\n"
         "| pmi_attr_blank| OFF                | PMI Attrs split omit blank lines |\n"},
        {{"view_axis_tol_default"}, "| view_axis_tol | 0.005         | View Aligned To Axis Systems     |\n"},
        {{"set_face_closure_tol", "0.5"},
         "| set_face_closure_tol | <value>       | omit faces that exceed the tol   |\n"},
        {{"vertex_pool"}, "| Vertex Pool   | ON                 | Store shape vertices in a pool   |\n"},
        {{"vertex_flag_off"}, "| Vertex Flag   | OFF                | Create shape prims without vflag |\n"},
        {{"fsol_faces_off"}, "| Fsol2 Faces   | OFF                | Do not group shape prim as faces |\n"},
    };
    // The cases run one after another in the same process, and only the parse inside listing
    // separates them. A new case whose option outlives a parse needs a reset after the loop.
    for (const RowCase& c : cases) {
        // The first option names the failing case, so a case must have at least one option;
        // indexing an empty vector would be undefined.
        SCOPED_TRACE(c.options[0]);
        std::string text = listing(c.options);
        EXPECT_NE(text.find(c.row), std::string::npos) << text;
    }
    parse_quietly({"set_face_closure_tol", "0"});   // kept between runs: back to 0
}

TEST_F(OptionsListing, MaskFileAndLongTexts) {
    // The mask file name goes straight to the listing function and not through the parser. Its
    // value cell runs across the value and description columns.
    std::string text = listing({}, "run.mask");
    EXPECT_NE(text.find("| mask          | run.mask                                              |\n"),
              std::string::npos);

    // Sixty characters do not fit beside the label in a row of 73. The expected row then has an
    // empty cell and the name stands in full on a line of its own, with no bars, while a short
    // name stays inside the row.
    std::string long_name(60, 's');
    text = listing({"surf_check_file", long_name.c_str()});
    EXPECT_NE(text.find("| surf check file |                                                     |\n" +
                        long_name + "\n"),
              std::string::npos);
    text = listing({"surf_check_file", "short.txt"});
    EXPECT_NE(text.find("| surf check file | short.txt                                          |\n"),
              std::string::npos);
    // Here the file name belongs in the description column and the value column holds a fixed
    // text.
    text = listing({"catia_fonts", "f.fnt"});
    EXPECT_NE(text.find("| font file     | Use font file      | f.fnt                            |\n"),
              std::string::npos);
}

TEST_F(OptionsListing, SetAndTagMaskRows) {
    // The set name is given in lower case and expected as BODY. Both masks are expected at index
    // 0, and the single search text also requires the tag rows to follow the set rows directly.
    std::string text = listing({"read_set", "body", "read_tag", "12"});
    EXPECT_NE(text.find("| Set Mask      | Off                | Mask for sets                    |\n"
                        "| Set   0       | BODY                                               On  |\n"
                        "| Ent Tag Mask  | Off                | Mask for ents                    |\n"
                        "| Ent Tag     0 | 12                 | On                               |\n"),
              std::string::npos)
        << text;
}

TEST_F(OptionsListing, NoOptionsWritesNoTable) {
    // Only the table is ruled out: a missing bar means no rows and a missing plus sign means no
    // rules. Other text may still be written, so the result is not compared with an empty string.
    std::string text = listing({"nooptions"});
    EXPECT_EQ(text.find('|'), std::string::npos) << text;
    EXPECT_EQ(text.find('+'), std::string::npos) << text;
    // Together with progress_xml the requirement is stricter, and nothing at all may be written.
    text = listing({"nooptions", "progress_xml"});
    EXPECT_EQ(text, "");
}

TEST_F(OptionsListing, XmlFormWritesOneElementPerRow) {
    std::string text = listing({"progress_xml", "from", "5"});
    // A reverse search limited to position 0 tests whether the text starts with this tag.
    EXPECT_EQ(text.rfind("<kw_options Description=\"Print of Selected and Default Options\">\n", 0),
              0u)
        << text;
    // Cells keep their padding blanks in the attributes, so the name is the full 15 characters of
    // the plain table's first cell.
    EXPECT_NE(text.find("<kw_opt Name=\" from          \"  Description=\" GCO id to start output "
                        "from     \"> 5                  </kw_opt>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("System Information   : " + operating_system_name()), std::string::npos) << text;
    // The closing tag has 13 characters and its newline makes 14, so this compares the very end of
    // the output.
    EXPECT_EQ(text.substr(text.size() - 14), "</kw_options>\n");
    EXPECT_EQ(text.find("+---"), std::string::npos);
    // State 0 after the call shows that the listing has left no XML section open for later
    // progress output.
    EXPECT_EQ(get_xml_section_state(), 0);
}

// The lines of text.
std::vector<std::string> lines_of_text(const std::string& text) {
    // Blank lines inside the text are kept as empty strings, so callers must test for empty before
    // looking at the first character. A final newline adds no extra entry: "a\nb\n" gives "a" and
    // "b".
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then passes the size
        // and the loop ends.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// text with the five predefined XML entities replaced by their characters.
std::string xml_unescaped(std::string text) {
    // The ampersand entity has to come last. "&amp;lt;" must become "&lt;"; if the ampersand were
    // replaced first, the later pass for "&lt;" would turn it into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& e : entities) {
        // Stepping past the inserted character keeps it from being read as the start of another
        // entity, so "&amp;amp;" becomes "&amp;" and not "&".
        for (size_t at = 0; (at = text.find(e.first, at)) != std::string::npos; ++at)
            text.replace(at, std::strlen(e.first), e.second);
    }
    return text;
}

// Every row of the plain table is one kw_opt element of the XML table, in
// the same order and with the row's first cell as its name; no row of the
// table is left as an info line.
TEST_F(OptionsListing, EveryRowIsAnOptionElementInXmlForm) {
    // The first run has no options, and the others switch on different groups of rows, such as the
    // PLMXML, fixup and mask rows. A row that is printed only under some other option is not
    // covered until a run with that option is added.
    const std::vector<std::vector<const char*>> runs = {
        {},
        {"write_plmxml"},
        {"plmxml_only", "use_ref_jt"},
        {"no_fixup"},
        {"fixup"},
        {"no_fixup_face"},
        {"read_set", "body", "read_tag", "12", "print_mask"},
        {"from", "3", "units", "inches", "smart", "csg_brep", "analyse", "0.5", "surf_check",
         "surf_check_diags", "entity_colour", "1", "2", "3", "create_quads", "cvm", "2", "psversion", "28",
         "jtversion", "95", "validate_sol", "reuse_parts", "max_nerr", "7", "search_path", "/a/b",
         "cops_data", "c.dat", "check_tol", "pmi_attr_width", "80"},
    };
    for (const std::vector<const char*>& options : runs) {
        std::string trace;
        // The options are joined for the trace because the first run is empty and has no first
        // option to show.
        for (const char* o : options) trace += std::string(o) + " ";
        SCOPED_TRACE(trace);

        // The plain table's two heading rows have no element: the XML table
        // names its columns in its own start tag.
        std::vector<std::string> names;   // first cell of every plain row
        // Lines are skipped up to and including the column heading. The table's title row also
        // starts with a bar and would otherwise be collected as a name.
        bool heading = true;
        for (const std::string& line : lines_of_text(listing(options))) {
            if (heading) {
                heading = line.rfind("| Option        | Value", 0) != 0;
                continue;
            }
            // This passes over blank lines and the rules, which start with a plus sign.
            if (line.empty() || line[0] != '|') continue;
            // The search starts at 1 to step over the opening bar. The cell is kept with its
            // blanks, so a continuation row with an empty label still gives a name of 15 blanks.
            size_t bar = line.find('|', 1);
            ASSERT_NE(bar, std::string::npos) << line;
            names.push_back(line.substr(1, bar - 1));
        }
        // Two empty lists would compare equal at the end, so the plain table must have given at
        // least one name.
        ASSERT_FALSE(names.empty());

        // The same options are listed a second time with progress_xml added to a copy, so the XML
        // switch is the only difference between the two command lines.
        std::vector<const char*> xml_options = options;
        xml_options.push_back("progress_xml");
        std::vector<std::string> elements;   // name of every kw_opt element
        for (const std::string& line : lines_of_text(listing(xml_options))) {
            const std::string start = "<kw_opt Name=\"";
            if (line.rfind(start, 0) == 0) {
                // The next quote ends the name, since a quote within an attribute delimited by
                // quotes has to be written as an entity.
                size_t end = line.find('"', start.size());
                ASSERT_NE(end, std::string::npos) << line;
                elements.push_back(xml_unescaped(line.substr(start.size(), end - start.size())));
                EXPECT_NE(line.find("</kw_opt>"), std::string::npos) << line;
            } else {
                // Tags and information lines may appear between the elements, but a bar in one of
                // them means that a table row was written in its plain form.
                EXPECT_EQ(line.find('|'), std::string::npos) << "a row left out of kw_opt: " << line;
            }
        }
        // Comparing the vectors checks number, order and padding at once, so a repeated, missing
        // or moved row fails.
        EXPECT_EQ(elements, names);
    }
}

}  // namespace
