// Tests of the JT node names: the standard rule with its renames, the unique
// rule with its process-wide counts, and names from over-long texts.
#include "jt/node_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/jt_output_test_support.h"
#include "support/own_process.h"

namespace {

// The text is a plain pointer that the row does not own, so a string passed through c_str() has to
// stay alive until add_rows has attached it.
struct Row {
    const char* name;   // row name; "TAG" rows get key 1001
    const char* text;   // first value
};

class NodeNamesTest : public JtOutputTest {
protected:
    // Attaches the rows in the order given. That order matters when a name is repeated, because
    // some rules take the first MPARTNAME and others the last one. MPARTNAME, REFASSYNAME and
    // REFASSYTYPE rows all share key 21001, so only their names tell them apart.
    void add_rows(int32_t id, const std::vector<Row>& rows) {
        for (const Row& row : rows)
            attach_text_attribute(b.slots(), id, std::string(row.name) == "TAG" ? 1001 : 21001, row.name, row.text);
    }
    // A detail with detail_rows and a standalone ditto of it with ditto_rows;
    // the ditto's id.
    int32_t add_placed_detail(const std::vector<Row>& detail_rows, const std::vector<Row>& ditto_rows = {}) {
        const int32_t detail_id = b.add(GCO_DETAIL, create_detail(0), 'g');
        add_rows(detail_id, detail_rows);
        // Three rows of four values: the identity matrix with a zero offset, so the placement
        // itself changes nothing.
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const int32_t ditto_id = b.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), 'n');
        add_rows(ditto_id, ditto_rows);
        return ditto_id;
    }
    // The name starts as a marker text, so a call that leaves its output alone can be told from
    // one that sets an empty name.
    std::string name_of(int32_t ditto_id) {
        std::string name = "<unset>";
        make_node_name(&b.block, ditto_id, name);
        return name;
    }

    TestBlock b;
};

// One row of the rule table. The cases are filled in by position, so the order of the four
// switches here must match the four numbers in each case below.
struct RuleCase {
    const char* what;
    int use_instance_names, cad_extension, hybrid_jt, expand_node_names;
    std::vector<Row> detail_rows;
    std::vector<Row> ditto_rows;
    const char* expected;
};

TEST_F(NodeNamesTest, StandardRuleTriesEachRenameInTurn) {
    const std::vector<RuleCase> cases = {
        {"TAG only", 0, 0, 0, 0, {{"TAG", "BOLT"}}, {}, "BOLT"},
        {"instance names", 1, 0, 0, 0, {{"TAG", "BOLT"}}, {{"TAG", "BOLT.1"}}, "BOLT.1"},
        {"instance names, ditto without TAG", 1, 0, 0, 0, {{"TAG", "BOLT"}}, {}, "<unset>"},
        {"cad extension", 0, 1, 0, 0, {{"TAG", "B"}, {"MPARTNAME", "parts\\bolt.prt"}}, {}, "bolt.prt"},
        {"cad extension, no extension", 0, 1, 0, 0, {{"TAG", "B"}, {"MPARTNAME", "bolt"}}, {}, "bolt"},
        {"cad extension, first MPARTNAME", 0, 1, 0, 0, {{"MPARTNAME", "a.x"}, {"MPARTNAME", "b.y"}}, {}, "a.x"},
        {"cad extension without MPARTNAME", 0, 1, 0, 0, {{"TAG", "B"}}, {}, "B"},
        {"hybrid JT reference", 0, 0, 1, 0,
         {{"TAG", "P"}, {"REFASSYNAME", "c:\\jt\\pump.jt"}, {"REFASSYTYPE", "jt"}}, {}, "pump"},
        {"hybrid, last REFASSYNAME", 0, 0, 1, 0,
         {{"REFASSYNAME", "a/one.jt"}, {"REFASSYNAME", "a/two.jt"}, {"REFASSYTYPE", "jt"}}, {}, "two"},
        {"hybrid, other reference type", 0, 0, 1, 0,
         {{"TAG", "P"}, {"REFASSYNAME", "c:\\jt\\pump.jt"}, {"REFASSYTYPE", "model"}}, {}, "P"},
        {"hybrid, no type", 0, 0, 1, 0, {{"TAG", "P"}, {"REFASSYNAME", "pump.jt"}}, {}, "P"},
        {"expand", 0, 0, 0, 1, {{"TAG", "NUT"}, {"REFASSYNAME", "asm/motor.jt"}}, {}, "NUT_motor"},
        {"expand without reference", 0, 0, 0, 1, {{"TAG", "NUT"}}, {}, "NUT"},
        {"cad extension then expand", 0, 1, 0, 1,
         {{"MPARTNAME", "nut.prt"}, {"REFASSYNAME", "asm/motor.jt"}}, {}, "nut.prt_motor"},
    };
    // All cases run in the same block, but each one adds a detail and ditto of its own, so no
    // attributes carry over from the case before.
    for (const RuleCase& c : cases) {
        // The rows share a single EXPECT_EQ, so this text is what tells which case failed.
        SCOPED_TRACE(c.what);
        // All four switches are set on each pass, zeros included. Otherwise a switch turned on by
        // one case would still be on in the next.
        run_options.use_instance_names = c.use_instance_names;
        run_options.cad_extension = c.cad_extension;
        run_options.hybrid_jt = c.hybrid_jt;
        run_options.expand_node_names = c.expand_node_names;
        EXPECT_EQ(name_of(add_placed_detail(c.detail_rows, c.ditto_rows)), c.expected);
    }
    run_options.cad_extension = 0;
}

TEST_F(NodeNamesTest, MissingMpartnameIsReportedBeforeTheTagRule) {
    run_options.cad_extension = 1;
    // The detail has a TAG but no MPARTNAME, so the option cannot be met: the name falls back to
    // the TAG and the log says so.
    EXPECT_EQ(name_of(add_placed_detail({{"TAG", "B"}})), "B");
    run_options.cad_extension = 0;
    EXPECT_NE(written().find("jt_node_name, failed to get MPARTNAME, will use TAG name"), std::string::npos);
}

// The suffix is the reference without its directory and extension, joined by an underscore. With a
// TAG of 300 characters, 210 more give 300 + 1 + 210 = 511, which is refused, while 209 give 510,
// which is accepted.
TEST_F(NodeNamesTest, ExpandSuffixThatMakesTheNameTooLongIsRefused) {
    run_options.expand_node_names = 1;
    const std::string tag(300, 'N');
    const std::string reference = "asm/" + std::string(210, 'm') + ".jt";
    // A refused suffix is dropped whole, not shortened, and the plain TAG remains as the name.
    EXPECT_EQ(name_of(add_placed_detail({{"TAG", tag.c_str()}, {"REFASSYNAME", reference.c_str()}})), tag);
    EXPECT_EQ(warning_counter, 1);
    EXPECT_NE(written().find("disable ExpandNodeNames option name [" + std::string(210, 'm') + "_"), std::string::npos);
    // One character less and the suffix fits.
    const std::string shorter = "asm/" + std::string(209, 'm') + ".jt";
    // This is a second detail in the same block, so the refusal above has no effect on later
    // names.
    EXPECT_EQ(name_of(add_placed_detail({{"TAG", tag.c_str()}, {"REFASSYNAME", shorter.c_str()}})),
              tag + "_" + std::string(209, 'm'));
}

TEST_F(NodeNamesTest, OverLongTextIsCutAtACharacterBoundary) {
    // 'e' with an acute accent is two bytes: after "x" byte 527 starts one,
    // after "xy" it falls inside one and the cut moves back.
    std::string tag = "x";
    while (tag.size() < 700) tag += "\xC3\xA9";
    // The loop stops at 1 + 350 * 2 = 701 bytes. The 701 "characters" in the log message are
    // therefore bytes, not letters.
    const std::string name = name_of(add_placed_detail({{"TAG", tag.c_str()}}));
    // 527 bytes are the "x" and 263 whole two-byte letters, so the cut needs no correction here.
    EXPECT_EQ(name.size(), 527u);
    EXPECT_EQ(name, tag.substr(0, 527));
    EXPECT_EQ(warning_counter, 1);
    EXPECT_NE(written().find("JT node name of 701 characters cut to 527"), std::string::npos);

    std::string odd = "xy";
    while (odd.size() < 700) odd += "\xC3\xA9";
    // After "xy" there is room for 525 bytes, which is 262 letters and half of another. The half
    // is dropped, leaving 2 + 262 * 2 = 526 bytes.
    EXPECT_EQ(name_of(add_placed_detail({{"TAG", odd.c_str()}})), odd.substr(0, 526));
}

TEST_F(NodeNamesTest, NonUtf8TagIsUsedUnchanged) {
    // The byte FF cannot occur in UTF-8. The name rule passes it through and neither converts nor
    // refuses it. The escape ends before the L, which is not a hex digit.
    EXPECT_EQ(name_of(add_placed_detail({{"TAG", "BO\xFFLT"}})), "BO\xFFLT");
}

TEST_F(NodeNamesTest, DittoThatIsDeletedOrNotADittoLeavesTheName) {
    const int32_t ditto_id = add_placed_detail({{"TAG", "BOLT"}});
    // The slot is changed directly, after the ditto was built with a usable name, so the negative
    // he_id is the only reason for the name to stay unset.
    b.block.gco_data[ditto_id].he_id = -5;
    EXPECT_EQ(name_of(ditto_id), "<unset>");
    // This relies on add_placed_detail adding the detail immediately before its ditto, which makes
    // the two ids neighbours.
    EXPECT_EQ(name_of(ditto_id - 1), "<unset>");   // the detail
    EXPECT_EQ(name_of(1000), "<unset>");
    std::string name = "<unset>";
    // Without a block there is nothing to look the id up in, and the call has to return with the
    // name untouched.
    make_node_name(nullptr, 0, name);
    EXPECT_EQ(name, "<unset>");
}

TEST_F(NodeNamesTest, UniqueNamesCountOverTheWholeProcess) {
    // The counts last as long as the process, so a P1 named by another test would shift the
    // suffixes expected here. The body therefore runs in a process of its own.
    KW_IN_OWN_PROCESS({
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            // The ditto and its detail carry different TAGs. The expected names start with P1,
            // which shows that the unique rule reads the ditto's TAG and not the detail's.
            const int32_t ditto_id = add_placed_detail({{"TAG", "DETAIL"}}, {{"TAG", "P1"}});
            std::string name;
            make_unique_node_name(&b.block, ditto_id, name);
            names.push_back(name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"P1", "P1-1", "P1-2"}));
        EXPECT_NE(written().find("JT node name (unique) [P1] (TAG attr)"), std::string::npos);
        EXPECT_NE(written().find("JT node name (unique) [P1-2] TAG with appended UID"), std::string::npos);

        // The next file of the run: a block of its own, the count goes on.
        TestBlock next;
        const int32_t detail_id = next.add(GCO_DETAIL, create_detail(0), 'g');
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const int32_t ditto_id = next.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), 'n');
        attach_text_attribute(next.slots(), ditto_id, 1001, "TAG", "P1");
        std::string name;
        make_unique_node_name(&next.block, ditto_id, name);
        EXPECT_EQ(name, "P1-3");
    });
}

TEST_F(NodeNamesTest, UniqueNameFallsBackToMpartnameAndLeavesANamelessDitto) {
    // The unique rule takes the last MPARTNAME of the ditto, while the cad extension case above
    // takes the first one of the detail. The second ditto repeats last.prt and gets the suffix -1.
    // The third has a TAG only on its detail, which this rule does not use, so its name stays
    // unset.
    KW_IN_OWN_PROCESS({
        const int32_t first = add_placed_detail({}, {{"MPARTNAME", "m.prt"}, {"MPARTNAME", "last.prt"}});
        const int32_t second = add_placed_detail({}, {{"MPARTNAME", "last.prt"}});
        const int32_t nameless = add_placed_detail({{"TAG", "DETAIL"}});
        std::string a, c = "<unset>", d;
        make_unique_node_name(&b.block, first, a);
        make_unique_node_name(&b.block, second, d);
        make_unique_node_name(&b.block, nameless, c);
        EXPECT_EQ(a, "last.prt");
        EXPECT_EQ(d, "last.prt-1");
        EXPECT_EQ(c, "<unset>");
        EXPECT_NE(written().find("JT node name (unique) [last.prt-1] MPART with appended UID"), std::string::npos);
    });
}

TEST_F(NodeNamesTest, FdnPathGivesTheSuffixWhenTheDetailHasNoReference) {
    // The path /data/engine.model is reduced to "engine" in the same way as a reference. Since the
    // name is kept for the whole process, this body must not share one with other tests.
    KW_IN_OWN_PROCESS({
        run_options.fdn_name = strdup("/data/engine.model");
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "NUT"}})), "NUT_engine");
        // The detail's own reference comes first.
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "NUT"}, {"REFASSYNAME", "m/motor.jt"}})), "NUT_motor");
        // The fdn name is taken once per process.
        run_options.fdn_name = strdup("/data/other.model");
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "NUT"}})), "NUT_engine");
        EXPECT_NE(written().find("t 7 - DETAIL ID NUT_engine"), std::string::npos);
    });
}

TEST_F(NodeNamesTest, ExternalDetailNamingRenamesByReferenceThenMpartname) {
    // Each line of the table is a lookup text, a semicolon and the new name. References are looked
    // up without their directory but with their extension, so x/pump.jt matches pump.jt.
    // x/valve.jt has no line, so the MPARTNAME m-42 is tried next.
    KW_IN_OWN_PROCESS({
        const std::string map = write_file(path("names.txt"), "pump.jt;PUMP_FROM_MAP\nm-42;MPART_FROM_MAP\n");
        run_options.ext_detail_naming = strdup(map.c_str());
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "P"}, {"REFASSYNAME", "x/pump.jt"}})), "PUMP_FROM_MAP");
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "P"}, {"REFASSYNAME", "x/valve.jt"}, {"MPARTNAME", "m-42"}})),
                  "MPART_FROM_MAP");
        // Nothing mapped: the standard rules go on.
        run_options.expand_node_names = 1;
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "P"}, {"REFASSYNAME", "x/valve.jt"}})), "P_valve");
    });
}

TEST_F(NodeNamesTest, EmptyExternalDetailNamingTableIsReportedForEveryNode) {
    // A table holding one blank line has no entries to rename with. The error then comes for a
    // detail with a reference and for one without, and both keep their TAG.
    KW_IN_OWN_PROCESS({
        const std::string map = write_file(path("empty.txt"), "\n");
        run_options.ext_detail_naming = strdup(map.c_str());
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "FIRST"}, {"REFASSYNAME", "x/pump.jt"}})), "FIRST");
        EXPECT_EQ(name_of(add_placed_detail({{"TAG", "SECOND"}})), "SECOND");
        EXPECT_NE(written().find("External Detail Naming : ERROR : Unable to rename assy node [FIRST]"),
                  std::string::npos);
        EXPECT_NE(written().find("External Detail Naming : ERROR : Unable to rename assy node [SECOND]"),
                  std::string::npos);
    });
}

}  // namespace
