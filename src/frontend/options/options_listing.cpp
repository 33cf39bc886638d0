// Options listing: the opening, the rows in their fixed order and the closing
// of the options table. The row texts are the table's exact text, blanks
// included; the comments name the options a block of rows shows.
#include "frontend/options/options_listing.h"

#include <cstdio>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/set_tag_masks.h"

namespace {

// Tests the pointer and not the text: an empty string counts as set and still gets its row, with a
// blank value. The calls also keep null away from the %s formats and from strlen, so a new row for
// a text option needs the same guard.
bool is_set(const char* text) { return text != nullptr; }
// Stands in for a null pointer where a row is printed without asking is_set first. Handing null to
// %s is undefined behaviour in the C library, whereas an empty string just leaves the padded
// column blank.
const char* or_empty(const char* text) { return text ? text : ""; }
// Both results are three characters wide, "ON " having a trailing blank, so the fixed blanks after
// %s in the row formats keep the next border in the same place for either value. Any non-zero
// value reads as on.
const char* on_off(int32_t value) { return value != 0 ? "ON " : "OFF"; }

// Begins the table in one of two forms chosen by progress_xml: ruled text through log_option, or
// an XML element written straight to the progress stream. close_table makes the same two tests, so
// progress_xml and options must not change between the two calls, or the table would end in a form
// it was not begun in.
void open_table() {
    const RunOptions& o = run_options;
    if (!o.progress_xml) {
        print_system_information();
        log_option("\n");
        log_option("+-----------------------------------------------------------------------+\n");
        log_option("|     Print of Selected and Default Options                             |\n");
        log_option("+-----------------------------------------------------------------------+\n");
        log_option("| Option        | Value              | Description                      |\n");
        log_option("+---------------+--------------------+----------------------------------+\n");
        return;
    }
    // In the XML form a zero options flag leaves before the section state is touched and before
    // the element is opened. The same test in close_table keeps an end tag from appearing without
    // its start tag. The text form does not look at this flag.
    if (!o.options) return;
    // The state is set before the stream is asked for, so it changes even when there is no stream.
    // close_table puts it back to 0 under the same conditions, again without depending on the
    // stream.
    set_xml_section_state(3);
    // A null stream skips just the opening tag; the system information below is still requested.
    // The flush hands the buffered tag on at once instead of leaving it in the stream's buffer.
    if (FILE* stream = get_progress_stream()) {
        std::fputs("<kw_options Description=\"Print of Selected and Default Options\">\n", stream);
        std::fflush(stream);
    }
    // Here the call comes after the opening tag and with the section state already 3, while the
    // text form makes it before the table heading. Moving it above the tag would run it before the
    // section has begun.
    print_system_information();
}

// Undoes open_table in reverse order: the end tag is written first and the section state goes back
// to 0 last. In the text form it is one closing rule followed by a blank line, and the section
// state is not touched.
void close_table() {
    const RunOptions& o = run_options;
    if (!o.progress_xml) {
        log_option("+---------------+--------------------+----------------------------------+\n\n");
        return;
    }
    if (!o.options) return;
    if (FILE* stream = get_progress_stream()) {
        std::fputs("</kw_options>\n", stream);
        std::fflush(stream);
    }
    set_xml_section_state(0);
}

// Selection, run control and the first reader and PMI switches.
void print_selection_rows(const RunOptions& o, const char* mask_file) {
    // A null or empty name gives no row. The width 53 spans the value and description columns
    // together: 18 characters, the 3 of the inner border with its blanks, and 32 more. The other
    // %-53s rows rest on the same sum. A longer text is not cut; it pushes the right border
    // outwards.
    if (mask_file && mask_file[0]) log_option("| mask          | %-53s |\n", mask_file);
    if (o.print_mask != 0) print_mask_table();
    // Zero is a usable id and is listed; a negative value is what suppresses the row. The same
    // holds for the end id below. The value is left-aligned in 7 places and followed by fixed
    // blanks, so a number of 8 or more characters shifts the rest of the row.
    if (o.from >= 0) log_option("| from          | %-7d            | GCO id to start output from      |\n", o.from);
    if (o.to >= 0) log_option("| to            | %-7d            | GCO id to end output at          |\n", o.to);
    // An exact comparison: the row is left out for exactly 1.0 and appears for a value that
    // differs in the last bits. Since %g shows six significant digits, 1.0000001 would be listed
    // as 1. The scale row works the same way against 1000.0.
    if (o.units != 1.0) log_option("| units         | %-7g            | Units Factor (1.0 = mm.)         |\n", o.units);
    if (o.scale != 1000.0) log_option("| scale         | %-7g            | Scale Factor (Default 1000)      |\n", o.scale);
    // The sense is reversed here: the value 0 is the one listed as ON, and a non-zero value prints
    // nothing. Several later rows are built this way, so the comparison has to be read together
    // with the row text before a field is set or a test is changed.
    if (o.assoc == 0) log_option("| assoc         | ON                 | Produce Associative Dimensions   |\n");
    if (o.pt_assoc == 1) log_option("| pt assoc dim  | ON                 | Allow point associative dims     |\n");
    // The back-up row belongs to feature processing and hangs on it: csg_brep equal to 1 has no
    // visible effect in the table unless smart is 1 as well.
    if (o.smart == 1) {
        log_option("| smart solids  | ON                 | Feature processing enabled       |\n");
        if (o.csg_brep == 1) log_option("| Brep back-up  | ON                 | Breps created as back-up for CSG |\n");
    }
    if (o.smart_sketch == 1) log_option("| smart sketch  | ON                 | Use sketches for feature creation|\n");
    if (o.quiet == 1) log_option("| quiet         | ON                 | Suppress selective screen output |\n");
    // Just the exact value 11295 counts as on. Setting the field to 1, as works for its
    // neighbours, would leave the row out. The Parasolid rows further down have more fields of
    // this kind.
    if (o.mprops == 11295) log_option("| mprops        | ON                 | Print Mass Properties            |\n");
    // Stroking everything includes the narrower choice, so with both fields at 1 one row is
    // printed, the one for ALL.
    if (o.stroke_all_pmi == 1) log_option("| Stroke all PMI| ON                 | Stroke ALL PMI data              |\n");
    else if (o.stroke_pmi == 1) log_option("| Stroke PMI    | ON                 | Stroke PMI data                  |\n");
    if (o.pp_pmi == 1) log_option("| PreProc PMI   | ON                 | Pre-process PMI data             |\n");
    if (o.pmi_attr == 1) log_option("| PMI attr      | ON                 | PMI polyline attr processing     |\n");
    if (o.density != 0) log_option("| Density       | ON                 | Exchange Solid Density           |\n");
    if (o.confirm > 0) log_option("| confirm       | ON                 | Create file containing exit code |\n");
    // The value 2 stands for every draft and needs no name; 1 stands for a single draft, whose
    // name is not held in the run options but fetched from the selection masks. Other values give
    // no row.
    if (o.draft == 2) log_option("| draft         | ON                 | Process ALL drafts               |\n");
    else if (o.draft == 1) log_option("| draft         | %-18s | Name of draft to process         |\n", get_mask_draft_name());
    // The component mode and its name are separate fields, so a mode can be set while the name is
    // null. The row is then printed with 18 blanks as its value.
    const char* name = or_empty(o.component_name);
    // One field holds the mode, so these four selections exclude one another and at most one row
    // results. In mode 4 the same name field is shown as that of a file listing the entities, not
    // as a component.
    switch (o.component) {
    case 1: log_option("| component     | %-18s | Geometry from component only     |\n", name); break;
    case 2: log_option("| components    | %-18s | Exploded geom from comp and below|\n", name); break;
    case 3: log_option("| subassy       | %-18s | Assembly/geom from comp and below|\n", name); break;
    case 4: log_option("| entity_list   | %-18s | Entities specified in file only  |\n", name); break;
    default: break;
    }
    if (o.struct_read == 1) log_option("| struct_read   | ON                 | Read structure only (no geometry)|\n");
    if (o.viewer == 1) log_option("| viewer        | ON                 | Processing for Lumivista         |\n");
    // Listed when it differs from 50, so a table without this row means the limit is 50, not that
    // there is no limit.
    if (o.max_nerr != 50) log_option("| max no. err's | %-18d | Maximnum number of err's         |\n", o.max_nerr);
    // A three-way field: 0 and 1 are both listed, and another value, such as -1, prints nothing.
    // That lets the table tell an explicit OFF from a setting that is neither. delete_parts below
    // follows the same pattern.
    if (o.concat_assy == 0) log_option("| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |\n");
    else if (o.concat_assy == 1) log_option("| concat_assy   | ON                 | Assy toplevel name prefixed      |\n");
    if (o.delete_parts == 0) log_option("| delete_parts  | OFF                | Use pre-existing assembly parts  |\n");
    else if (o.delete_parts == 1) log_option("| delete_parts  | ON                 | Delete existing assembly parts   |\n");
    if (is_set(o.search_path)) log_option("| search_path   | %-53s |\n", o.search_path);
    if (is_set(o.map_font_stroked)) log_option("| Stroked map   | %-53s |\n", o.map_font_stroked);
    // Tested by its first character and not by is_set, so here an empty string means no file, and
    // the field must refer to a string even when none was given.
    if (o.env_file[0]) log_option("| env_file      | %-53s |\n", o.env_file);
}

// Checks, surface checks, simplification and the general output switches.
void print_check_rows(const RunOptions& o) {
    // The tolerance is listed under the check it belongs to: with analyse at 0 it stays out of the
    // table whatever its value, and with analyse on it needs to be above 0.
    if (o.analyse != 0) {
        log_option("| analyse option| ON                 | Perform quality checks on solids |\n");
        // One tolerance explained over two rows. The second leaves the name and value columns
        // blank and carries on the description, since the same number limits gaps from above and
        // entity magnitudes from below.
        if (o.analyse_tol > 0) {
            log_option("| analyse tol   | %-7g            | Upper limit for gaps             |\n", o.analyse_tol);
            log_option("|               |                    | Lower limit for entity magnitude |\n");
        }
    }
    // Reports the switched-off state alone; a non-zero value prints nothing, so a missing row
    // means the messages are not turned off.
    if (o.ent_messages == 0) log_option("| ent_messages  | OFF                | No entity conversion messages    |\n");
    if (o.diz == 1) log_option("| DIZ option    | ON                 | B/S/H special processing required|\n");
    // The blank name and value cells make the later rows continuations of the first. They have to
    // stay in this order and directly after one another, because nothing else ties them to the
    // option they describe.
    if (o.map_fig == 1) {
        log_option("| Figure mapping| ON                 | Sub Figures will be mapped to    |\n");
        log_option("|               |                    | target system according to       |\n");
        log_option("|               |                    | mapping file defined by env      |\n");
        log_option("|               |                    | KW_PATTERN_MAP_FILE  or          |\n");
        log_option("|               |                    | KW_EXTREF_MAP_FILE (Plant Design)|\n");
    }
    if (o.map_font == 1) {
        log_option("| Font mapping  | ON                 | Curve fonts will be mapped to    |\n");
        log_option("|               |                    | target system according to       |\n");
        log_option("|               |                    | mapping file defined by env      |\n");
        log_option("|               |                    | KW_FONT_MAP_FILE                 |\n");
    }
    if (o.merge_sewn_edges == 0) log_option("| Merge edges   | OFF                | No merging of sewn edges         |\n");
    // The details of the surface check are nested, so the report level, the tolerance and the
    // plotting of points are left out when the check itself is not 1, even if they hold values.
    if (o.surf_check == 1) {
        log_option("| Surf_Check    | ON                 | Check accuracy of points stored  |\n");
        log_option("|               |                    | on original surfaces against new |\n");
        // Levels above 1 ask for the full report and exactly 1 for the summary; 0 or less adds no
        // row. The two rows share a label and are told apart by their description.
        if (o.surf_check_diags > 1) log_option("|Surf_Check Info| ON                 | Full Surf Check Report           |\n");
        else if (o.surf_check_diags == 1) log_option("|Surf_Check Info| ON                 | Summary Surf Check Report        |\n");
        // Ten significant digits are printed here where most tolerances use the six of plain %g. A
        // tolerance of 0.00012345678 is shown in full, while %g would round it to 0.000123457.
        if (o.surf_check_tol > 0) log_option("| Surf_Check_Tol| %-15.10g    | Surf Checking tolerance          |\n", o.surf_check_tol);
        if (o.plot_surf_check_error_pts) {
            log_option("| Surf Check Pts| ON                 | Plot any points outside of the   |\n");
            log_option("|               |                    | Surf Checking tolerance          |\n");
        }
    }
    if (o.face_feat_attr == 1) log_option("| Face Feat Attr| ON                 | Add feature attributes to faces  |\n");
    if (o.groups_on == 1) log_option("| Hierarchy     | ON                 | Create Group hierarchy           |\n");
    if (o.cycle_layer == 1) log_option("| Cycle Layers  | ON                 | Cycle out of range layers        |\n");
    // Layer 0 is a valid target and is listed; a negative value means that no base layer was
    // chosen.
    if (o.base_layer >= 0) log_option("| Base Layer    | %-18d | Out of range layers to base lay  |\n", o.base_layer);
    if (o.progress_bar > 0) log_option("| Progress Bar  | ON                 | Output progress bar data         |\n");
    // Two rows: the first says that the data is wanted, the second carries the file name. The
    // width is 54 with no blank before the border, which comes to the same total as 53 and a
    // blank.
    if (is_set(o.cops_data)) {
        log_option("| COPS data file| Required           | Create COPS data in defined file |\n");
        log_option("|               | %-54s|\n", o.cops_data);
    }
    if (o.make_face_force > 0) log_option("|make_face_force| ON                 | Force edge calcs to converge     |\n");
    // The three modes are alternatives and go from wide to narrow: 1 simplifies as far as analytic
    // surfaces, 2 as far as surfaces of revolution and Tcyl, 3 to surfaces of revolution alone.
    if (o.simplify_faces == 1) log_option("| simplify_faces| ON                 | Simplify Psurf->Srev->Analytic   |\n");
    else if (o.simplify_faces == 2) log_option("| simplify_faces| ON                 | Simplify Psurf->Srev & Tcyl      |\n");
    else if (o.simplify_faces == 3) log_option("| simplify_faces| ON                 | Simplify Psurf->Srev             |\n");
    // Tests for non-zero instead of repeating the three modes, so the tolerance accompanies
    // whichever mode row was printed. A new mode needs a row of its own above, but no change here.
    if (o.simplify_faces != 0) log_option("| simp_faces_tol| %-7g            | Simplify Faces Tolerance         |\n", o.simplify_faces_tol);
    if (o.simplify_edges) {
        log_option("| simplify_edges| ON                 | Simplify Pcurve->Arc & Lines     |\n");
        log_option("| simp_edges_tol| %-7g            | Simplify Edges Tolerance         |\n", o.simplify_edges_tol);
    }
    // Stands outside both simplification blocks: the statistics row appears even when neither
    // faces nor edges are being simplified.
    if (o.simplify_diags) log_option("| simplify_diags| ON                 | Output simplify statistics       |\n");
    if (o.validate == 1) {
        log_option("| validate      | ON                 | Translation verify/validate      |\n");
        // This tolerance belongs to validation and is hidden without it. The part-file rows have
        // another check_tol row, driven by kernel_check_tol and check_tol_val; the two share a
        // label but not a field.
        if (o.check_tol > 0) log_option("| check_tol     | %-7g            | Validation checking tolerance    |\n", o.check_tol);
    }
    if (o.assy_script == 1) log_option("| assy_script   | ON                 | Produce assy script list and end |\n");
    // The as_ texts from here to the top level name are listed whenever they are set, whether or
    // not assy_script is on, so their presence does not show that a script is produced.
    if (is_set(o.as_command)) log_option("| as_command    | %-53s |\n", o.as_command);
    if (is_set(o.as_out_dir)) log_option("| as_out_dir    | %-53s |\n", o.as_out_dir);
    if (is_set(o.as_out_type)) log_option("| as_out_type   | %-53s |\n", o.as_out_type);
    if (is_set(o.as_leaf_node_args)) log_option("| leaf_node_args| %-53s |\n", o.as_leaf_node_args);
    if (is_set(o.as_top_level_args)) log_option("| top_level_args| %-53s |\n", o.as_top_level_args);
    if (is_set(o.as_update_file)) log_option("| as_update_file| %-53s |\n", o.as_update_file);
    if (is_set(o.as_top_level_name)) log_option("| top_level_name| %-53s |\n", o.as_top_level_name);
    if (o.tess_output == 1) log_option("| tess_output   | ON                 | Tessellate Brep data             |\n");
    if (o.line_tol > 0) log_option("| line_tol      | %-7g            | Line checking tolerance          |\n", o.line_tol);
    if (o.strip_val > 0) log_option("| strip value   | %-7g            | Solid stripping comparison value |\n", o.strip_val);
    if (o.strip_voids == 1) log_option("| strip_voids   | ON                 | Strip out voids in solids        |\n");
    if (o.append_progress_file == 1) {
        log_option("| append_       | ON                 | Open existing progress file and  |\n");
        log_option("| progress_file |                    | append to it.                    |\n");
    }
    if (o.mfclt_check == 1) log_option("| mfclt_check   | ON                 | Special check on faces           |\n");
    // The first component alone decides: a negative value there means that no colour was given,
    // and the other two are then not looked at. Three fields of width 3 keep the row aligned, so
    // 255, 0 and 128 are shown as "255 0   128".
    if (o.entity_colour[0] >= 0)
        log_option("| entity colour | %-3d %-3d %-3d        | Colour all entities              |\n",
                   o.entity_colour[0], o.entity_colour[1], o.entity_colour[2]);
    if (o.mprops_tol > 0) log_option("| Mprops tol    | %-7g            | Mprops calculation tolerance     |\n", o.mprops_tol);
    if (is_set(o.assembly_info_file)) log_option("| assy info file| %-53s |\n", o.assembly_info_file);
    // The value 0 prints the row, so ON here describes the restriction being in force and not the
    // number stored in the field. The label is too long for its 15-character column and is
    // finished on the second row.
    if (o.no_exploded_views == 0) {
        log_option("| no_exploded_  | ON                 | Do not process any exploded view |\n");
        log_option("| views         |                    | data.                            |\n");
    }
    if (o.keep_kw_attrs == 0) log_option("| keep_kw_attrs | ON                 | Keep attrs added by Borvane      |\n");
    // Says that a mapping file is in use without naming it, unlike the file rows that print their
    // path.
    if (is_set(o.material_mapping_file)) {
        log_option("| material_     | ON                 | Use material names to lookup     |\n");
        log_option("| mapping_file  |                    | material values from named file. |\n");
    }
    if (o.generate_bom_property == 1) log_option("|BOM properties | ON                 | Add BOM property attributes      |\n");
    if (o.remove_features == 1) log_option("|remove_features| ON                 | Remove face inner domains        |\n");
    if (o.orient_open_solids == 1) log_option("|orient_open_solids| ON                 | Reorient open solids          |\n");
    // The quad settings matter to this block alone and are shown as a group. Once it is entered,
    // any_quads and beautiful_quads report both states, so the reader sees the full set of choices
    // and not just those switched on.
    if (o.create_quads) {
        log_option("| Create Quads  | ON                 | Create Quads                     |\n");
        log_option("| Feat. Ang     | %-7g            | Quads Feature Angle              |\n", o.quads_feature_angle);
        log_option("| Num. Threads  | %-6d             | Num. threads for tri. to. quads  |\n", o.n_threads);
        if (o.any_quads) log_option("| Any Quads     | ON                 | Any Quads                        |\n");
        else log_option("| Any Quads     | OFF                | Any Quads                        |\n");
        if (o.beautiful_quads) log_option("| Beautiful Quad| ON                 | Beautify quads                   |\n");
        else log_option("| Beautiful Quad| OFF                | Beaufity quads                   |\n");
    }
    if (o.dev_debug == 1) log_option("| Dev Debug     | ON                 | Print current routine            |\n");
    // Another reversed field: 0 turns direct indexing on, which the description puts as vertices
    // not being reused.
    if (o.direct_indexing == 0) log_option("|Direct Indexing| ON                 | Don't reuse vertices             |\n");
    if (o.polys_to_tris_off == 1) log_option("| Polys to tris | ON                 | Convert polygons to tristrips    |\n");
    // This is off_ditto, listed for a non-zero value. The reader rows have a separate field,
    // offditto, listed for the value 0. The names differ by one underscore and the senses are
    // opposite, so take care which of the two is meant when changing either.
    if (o.off_ditto != 0) log_option("| off_ditto     | ON                 | Remove Assembly Structure        |\n");
    // The values 1 and 3 choose between unique holes and all holes; 2 has no row, so testing for
    // non-zero would not be an equal replacement.
    if (o.tag_holes == 1) log_option("| tag_holes     | ON                 | Add pnts to identify unique holes|\n");
    else if (o.tag_holes == 3) log_option("| tag_all_holes | ON                 | Add pnts to identify all holes   |\n");
    // One of the two forms is printed on every call, because the choice decides where colours end
    // up: on material entities that solids refer to, or on the solids themselves.
    if (o.create_materials) {
        log_option("| create_       | ON                 | Create material entities - to be |\n");
        log_option("| materials     |                    | referenced by solids etc         |\n");
    } else {
        log_option("| create_       | OFF                | Dont create material entities -  |\n");
        log_option("| materials     |                    | store colours on solids          |\n");
    }
    if (is_set(o.attributes_file)) {
        log_option("| dump_attribute| ON                 | Create file listing attributes   |\n");
        log_option("| _file         |                    |                                  |\n");
    }
    log_option("| remove_axis_  | %s               | Create file listing attributes   |\n",
               on_off(o.remove_groups_with_axis_systems));
    log_option("| system_groups |                    |                                  |\n");
}

// The CATIA reader options.
void print_reader_rows(const RunOptions& o) {
    // Model numbers count from 1 here: 0 or a negative value means that no particular model was
    // asked for.
    if (o.model > 0) log_option("| model         | %-7d            | CATIA model number to process    |\n", o.model);
    // The switch and its tolerance are separate fields. The switch decides whether there is a row,
    // and the tolerance takes the place of ON in the value column, so even a tolerance of 0 is
    // listed when the check is on.
    if (o.cont) log_option("| cont          | %-7g            | Tolerance for Continuity Checks  |\n", o.cont_tol);
    if (o.debug_level > 0) log_option("| debug_level   | %-7d            | Level of Debugging Messages      |\n", o.debug_level);
    if (o.prim_surf > 0) log_option("| prim_surf     | ON                 | Redefine Primitive Surfaces      |\n");
    // Listed for the value 0, the reverse of off_ditto in the check rows; the two fields are
    // independent, and both rows can appear in one table.
    if (o.offditto == 0) log_option("| offditto      | ON                 | Explode ditto/detail Structure   |\n");
    // One field, one mode: the number in the row is part of the fixed text, so a new mode needs
    // its own case here. A value outside 1 to 4 is passed over silently.
    switch (o.cvm) {
    case 1: log_option("| cvm           | 1                  | Set Colour Visualization Mode    |\n"); break;
    case 2: log_option("| cvm           | 2                  | Layer Colour Visualization Mode  |\n"); break;
    case 3: log_option("| cvm           | 3                  | Element Colour Visualization Mode|\n"); break;
    case 4: log_option("| cvm           | 4                  | View Colour Visualization Mode   |\n"); break;
    default: break;
    }
    if (o.set_read == 1) log_option("| set_read      | ON                 | Process Catia SETS               |\n");
    if (o.heal_degen_surf == 1) log_option("| heal_degen_surf | %-7g          | Heal degenerate surfaces         |\n", o.heal_degen_surf_value);
    if (o.pdegen == 1) log_option("| pdegen        | ON                 | Fix partially degenerate surfaces|\n");
    if (o.show_info == 1) log_option("| show info     | ON                 | Display Comment page for model   |\n");
    if (o.merge_edges == 1) log_option("| merge edges   | ON                 | Merge ill defined edges in volume|\n");
    if (o.face_colours == 1) log_option("| read face col | ON                 | Use solide face colours          |\n");
    if (o.keep_cntr_form == 1) log_option("| keep cntr form| ON                 | Keep contours in original form   |\n");
    if (o.fea_analysis == 1) log_option("| FEA_ANALYSIS  | ON                 | Read FEA Data contained in model |\n");
    // A name of up to 49 characters goes into the row, padded to 50. From 50 on, the row is left
    // blank and the name follows on a line of its own, so a long path stays complete without
    // stretching the border. strlen is reached after the null test.
    if (is_set(o.surf_check_file)) {
        if (std::strlen(o.surf_check_file) < 50)
            log_option("| surf check file | %-50s |\n", o.surf_check_file);
        else
            log_option("| surf check file |                                                     |\n%s\n", o.surf_check_file);
    }
    // The same scheme with a smaller limit, since the name has just the 32-character description
    // column: 31 characters still go into the row, 32 move to the line below.
    if (is_set(o.catia_fonts)) {
        if (std::strlen(o.catia_fonts) < 32)
            log_option("| font file     | Use font file      | %-32s |\n", o.catia_fonts);
        else
            log_option("| font file     | Use font file      |                                  |\n%s\n", o.catia_fonts);
    }
    if (o.only_use_search_path) log_option("| Search path   | Only use           | Use only search path directories |\n");
    // Exactly 2 keeps the pipe groups. Otherwise 1 gives GROUP and any remaining value UNGROUP, so
    // this option is listed in every case. The two trailing blanks make GROUP as wide as the seven
    // letters of UNGROUP.
    if (o.group_pipes == 2) log_option("| Pipelines     | group_pipes        | Maintain pipe groups             |\n");
    else log_option("| Pipelines     | %s            | Group pipeline segments in detail|\n", o.group_pipes == 1 ? "GROUP  " : "UNGROUP");
    if (o.use_axs_txt_name == 1) log_option("| Axis Txt name | ON                 | Use name from Text ent not Axis  |\n");
    else log_option("| Axis Txt name | OFF                | Use name from Axis not Text ent  |\n");
    if (o.pipeline_layer) log_option("| pipeline_layer| ON                 | Use pipeline layer for pipe segs |\n");
    // The file name is subordinate to the switch: a file given without read_attr is not listed.
    // Its row has no label and is right-aligned, because %70s has no minus sign.
    if (o.read_attr) {
        log_option("| Props         | ON                 | Read user properties / attributes|\n");
        if (is_set(o.read_attr_file)) log_option("| %70s |\n", o.read_attr_file);
    }
    log_option("| facet_colour  | %s                | Read facet colour on SOLIDM's    |\n", on_off(o.facet_colour));
    // The two mask printers are called on every listing and without arguments: they are not handed
    // the run options and decide for themselves what to print. Their place here puts the set and
    // tag masks after the reader options and before the JT structure rows.
    print_set_mask();
    print_ent_tag_mask();
}

// JT structure, nodes and geometry.
void print_structure_rows(const RunOptions& o) {
    if (o.solid_nodes == 1) log_option("| solid_nodes   | ON                 | Add structure for each solid     |\n");
    // The value 1 explodes solids into faces, and larger values single out complex faces. Testing
    // the exact 1 first is what keeps the two rows apart.
    if (o.expand_solid == 1) log_option("| expand_solid  | ON                 | Explode Solids into faces        |\n");
    else if (o.expand_solid > 1) log_option("| expand_solid  | SET                | Explode Solids complex faces     |\n");
    if (o.print_face == 0) log_option("| print_face     | ALL                | Print verbose info on all faces  |\n");
    else if (o.print_face > 1) log_option("| print_face    | SINGLE FACE        | Print verbose info on single face|\n");
    if (o.explodepart == 1) log_option("| explodepart   | ON                 | Explode Parts                    |\n");
    if (o.wireframe_off > 0) log_option("| wireframe_off | ON                 | Do not process wireframe         |\n");
    if (o.expand_node_names == 1) log_option("| expand_node_names | ON               | Expand node names                |\n");
    if (o.verbose == 1) log_option("| verbose (-v)  | ON                 | Verbose Reporting                |\n");
    if (o.split_face) log_option("| split_face    | ON                 | Ensure G1 Continues surfaces     |\n");
    // Zero is a real choice here, the JT form of brep data, and not an absent setting. A field
    // left at 0 is therefore listed as ON; a value outside 0 to 2 is needed to print no brep row.
    if (o.jt_brep == 0) log_option("| jt_brep       | ON                 | Output JT brep data.             |\n");
    else if (o.jt_brep == 1) log_option("| jt_xt_brep    | ON                 | Parasolid brep data(from JT Brep)|\n");
    else if (o.jt_brep == 2) log_option("| xt_brep       | ON                 | Parasolid brep data (direct).    |\n");
    if (o.set_face_closure_tol > 0) log_option("| set_face_closure_tol | <value>       | omit faces that exceed the tol   |\n");
    if (o.expand_node_names == 1) log_option("| expand_node_names | ON               | Prefix node names with filenames |\n");
    if (o.split_master_geom > 0) log_option("| split_master_geom | ON               | split _geom node into many nodes |\n");
    if (o.use_instance_names > 0) log_option("| use_instance_names | ON              | Instance names used for JT Nodes |\n");
    if (o.hybrid_jt > 0) log_option("| hybrid        | ON                 | Process assemblies with JT Refs  |\n");
    // Two fields steer two phases. When they agree, one row sums them up: no_fixup 0 with
    // fixup_face 1 is all on, and 1 with 0 is all off. Other pairs are split into a solid row and
    // a face row: with both at 1 the table shows no_fixup and fixup_face, with both at 0 it shows
    // fixup and no_fixup_face.
    if (o.no_fixup == 0 && o.fixup_face == 1) {
        log_option("| fixup         | ON                 | All JT fixup phases enabled      |\n");
    } else if (o.no_fixup == 1 && o.fixup_face == 0) {
        log_option("| no_fixup      | ON                 | All JT fixup phases disabled     |\n");
    } else {
        if (o.no_fixup == 1) log_option("| no_fixup      | ON                 | solid fixup phase off            |\n");
        else log_option("| fixup         | ON                 | solid fixup phase on             |\n");
        // Each row is its own format: the XML form reads a row's cells from
        // the format, so a row passed as an argument would lose them.
        if (o.fixup_face == 1) log_option("| fixup_face    | ON                 | face fixup phase on              |\n");
        else log_option("| no_fixup_face | ON                 | face fixup phase off             |\n");
    }
    // An explicit expand_part makes the automatic trigger pointless, so the solid count is listed
    // when expansion has not been requested outright and the count is above 0.
    if (o.expand_part == 1) log_option("| expand_part   | ON                 | Create an assembly from part     |\n");
    else if (o.auto_expand_part > 0) log_option("| auto_expand_part | %6d         | Solid count to trigger expand part|\n", o.auto_expand_part);
    if (o.reuse_solids == 1) log_option("| reuse_solids  | ON                 | 'expand_part' - reuse sub parts  |\n");
    if (o.is_sub_part == 1) log_option("| is_sub_part   | ON                 | 'expand_part' - this is sub part |\n");
    if (o.disable_scale_mirror == 1) log_option("| disable_scale_mirror |              | Do not duplicate mirrored data   |\n");
    // A set naming source is reported by its presence; the text itself is not shown in the row.
    if (is_set(o.ext_detail_naming)) log_option("| ext_detail_naming |                 | JT node names set by input file  |\n");
    if (o.create_cadid == 1) log_option("| create cadid  | ON                 | ******************************** |\n");
    // Printed without a width, so the right border follows directly after the text and its
    // position varies with the length.
    if (is_set(o.cadid_attr)) log_option("| cadid attr    | %s |\n", o.cadid_attr);
    if (is_set(o.cadid_fname)) log_option("| cadid fname   | %s |\n", o.cadid_fname);
    // Both states are listed, since OFF is not an absence of wireframe but the choice of line
    // segments in place of brep wires.
    if (o.brep_wire == 1) log_option("| brep_wire     | ON                 | Create Brep Wireframe            |\n");
    else log_option("| brep_wire     | OFF                | Create Line Segment Wireframe    |\n");
}

// PMI, views, colours, layers and PLM XML.
void print_pmi_rows(const RunOptions& o) {
    if (o.pmi_semantic_attr_original == 1) log_option("| pmi_semantic_ | CADIQ              | Use Updated Mapping For Setting  |\n");
    else log_option("| pmi_semantic_ | ORIGINAL           | Use Original (Pre R27)  Setting  |\n");
    // Continues the label and the description of whichever row was printed just above, so it
    // stands outside the if and must stay directly behind it.
    log_option("| attr_mapping  |                    | Semantic PMI Attribute Values    |\n");
    if (o.pmi_attr_map) log_option("| pmi_attr_map  | ON                 | Map PMI Notes to User Attributes |\n");
    else log_option("| pmi_attr_map  | OFF                | Map PMI Notes to User Attributes |\n");
    // Width and blank-line handling have a meaning when long attributes are split, so they are
    // listed in that case alone. Without splitting, a single row says that the text will wrap.
    if (o.pmi_attr_split) {
        log_option("| pmi_attr_split| ON                 | PMI Attrs split if too wide      |\n");
        log_option("| pmi_attr_width| %4d           | PMI Attrs max width before split |\n", o.pmi_attr_width);
        if (o.pmi_attr_blank) log_option("| pmi_attr_blank| ON                 | PMI Attrs split include blanks   |\n");
        else log_option("| pmi_attr_blank| OFF                | PMI Attrs split omit blank lines |\n");
    } else {
        log_option("| pmi_attr_split| OFF                | PMI Attrs not split, will wrap   |\n");
    }
    // The values are not in order of strength: 0 never recalculates, 1 does so when needed, and 2
    // forces it. A test such as "greater than 0" would merge the last two.
    if (o.view_calc == 1) log_option("| view_calcs    | AUTO               | Recalculate VIEW Data If Needed  |\n");
    else if (o.view_calc == 0) log_option("| view_calcs    | OFF                | Use VIEW Data From Native CAD    |\n");
    else if (o.view_calc == 2) log_option("| view_calcs    | ON                 | Force VIEW Data Recalculation    |\n");
    // Shows up to five significant digits with no minimum width, so the border after the value
    // moves with the number: 0.001 takes five characters, 0.00125 takes seven.
    if (o.view_axis_tol > 0) log_option("| view_axis_tol | %0.5g         | View Aligned To Axis Systems     |\n", o.view_axis_tol);
    if (o.inst_attrs) log_option("| inst_attr     | ON                 | Leaf Node Instance Attr Supported|\n");
    else log_option("| inst_attr     | OFF                | Leaf Nodes Have Common Attributes|\n");
    if (o.create_point_sphere == 1) log_option("| create_point_sphere  | ON          | Create Sphere's at every Point   |\n");
    if (o.create_point_as_ref_point == 1) log_option("| create_point_as_ref  | ON          | Create Ref Points for each Point |\n");
    if (o.libra == 1) log_option("| Libra         | ON                 | Create Libra Data                |\n");
    if (o.acis_input == 1) log_option("| ACIS Input    | ON                 | Input data is from ACIS          |\n");
    if (o.kw_rwc_5626_instance_output == 1) log_option("|instance_output| ON                 | Duplicate Instances->unique parts|\n");
    else if (o.kw_rwc_5626_instance_output == 666) log_option("|instance_output| NOT YET SUPPORTED  | Duplicate Instances->unique parts|\n");
    // Extended output takes precedence over the semantic row, so with both fields at 1 the
    // extended row alone is printed.
    if (o.extended_pmi == 1) log_option("| extended_PMI  | ON                 | JT Semantic (extended) PMI output|\n");
    else if (o.semantic_pmi == 1) log_option("| semantic_PMI  | ON                 | JT Semantic PMI (no stoke data)  |\n");
    // A separate test and not part of the chain above. With extended_pmi at 0 and semantic_pmi at
    // 1 the table shows two rows: semantic ON, then extended OFF.
    if (o.extended_pmi == 0) log_option("| extended_PMI  | OFF                | No JT Semantic PMI output        |\n");
    if (o.primitives) log_option("| Primitives    | ON                 | Create JT primitive cones/cyls   |\n");
    if (o.modelviews == 1) log_option("| ModelViews    | ON                 | Hidden geometry in model views   |\n");
    else log_option("| ModelViews    | OFF                | No hidden geometry in model views|\n");
    if (o.view_name_fix == 1) log_option("| view_name_fix | ON                 | Dont allow UTF8 Names In Views   |\n");
    if (o.disable_capture_zoom != 0) log_option("|dsbl_cptre_zoom| ON                 |Zoom factor not applied to captres|\n");
    if (is_set(o.gumid_xml_file)) log_option("| GUMID XML file| %s |\n", o.gumid_xml_file);
    if (is_set(o.cad_prop_map_file)) log_option("| Prop Map file | %-53s |\n", o.cad_prop_map_file);
    if (o.pmi_polygons) log_option("| PMI Polygons  | ON                 | Switch on PMI Polygons           |\n");
    else log_option("| PMI Polygons  | OFF                | Switch off PMI Polygons          |\n");
    // The number of dimensions appears in the value and again in the description, so the argument
    // is passed twice; the format has two conversions and dropping one argument would be undefined
    // behaviour. A value of 2 gives "2D" and "Create 2D PMI Glyphs".
    if (o.pmi_glyphs != 0) log_option("| PMI Glyphs    | %-1dD                 | Create %-1dD PMI Glyphs             |\n", o.pmi_glyphs, o.pmi_glyphs);
    else log_option("| PMI Glyphs    | OFF                | Switch off PMI Glyphs            |\n");
    if (o.flush_colours) log_option("|Flush Colours  | ON                 | Flush top (root) colour into geom|\n");
    else log_option("|Flush Colours  | OFF                | Ignore top (root) level colour   |\n");
    if (o.wash_grp_vis) log_option("| wash_grp_vis  | ON                 | Wash Visibility State Of parent  |\n");
    else log_option("| wash_grp_vis  | OFF                | Dont Wash Vis State Of Parent    |\n");
    // Here 0 is listed as OFF: the zero stands for overriding colours not being created, and a
    // non-zero value prints nothing.
    if (o.override_colour_off == 0) log_option("|Override Colour| OFF                | Do not create overriding colours |\n");
    if (o.layer_filter) log_option("| Layer Filter  | ON                 | Write Layers and Filters to JT   |\n");
    if (o.layer_filter_hide_empty) log_option("| Hide Empty    | ON                 | Overide Visibity on Empty nodes  |\n");
    if (is_set(o.default_layer_filter)) log_option("| Def Layer Fltr| %s |\n", o.default_layer_filter);
    // Exporting at creation time is a refinement of the subnode option and is listed beneath it;
    // export_subnodes without subnode leaves no trace in the table.
    if (o.subnode) {
        log_option("| Subnode       | ON                 | Apply SUBNODE attribute to nodes |\n");
        if (o.export_subnodes) log_option("| Export Subnode| ON                 | Export subnode at creation time  |\n");
    }
    // Either field opens the block, and plmxml_only wins when both are set, because writing the
    // assembly file alone excludes writing it as an addition. The path choice for JT files is
    // shown in both cases, and not at all when no PLM XML is requested.
    if (o.write_plmxml || o.plmxml_only) {
        if (o.plmxml_only) log_option("| PLMXML Only   | ON                 | Write PLMXML assy file           |\n");
        else log_option("| Write PLMXML  | ON                 | Also write PLMXML assembly file  |\n");
        if (o.use_ref_jt == 1) log_option("| use_ref_jt    | ON                 | Use Referenced JT file paths     |\n");
        else log_option("| use_ref_jt    | OFF                | Use local relative JT files      |\n");
    }
    if (o.write_stepbom == 1) log_option("| STEP BOM ED1  | ON                 | Write STEP AP 242 BOM Edition 1  |\n");
    else if (o.write_stepbom == 2) log_option("| STEP BOM ED2  | ON                 | Write STEP AP 242 BOM Edition 2  |\n");
    if (is_set(o.plmxml_prop_map_file)) log_option("| PLMXML Prp Map| %-53s |\n", o.plmxml_prop_map_file);
    // The version is held as ten times its value and taken apart by division and remainder: 105
    // becomes 10 and 5, printed as 10.5, and 95 becomes " 9.5". Zero means that no version was
    // chosen.
    if (o.jtversion != 0) log_option("| jtFileVersion | %2d.%1d               | JT file version                  |\n", o.jtversion / 10, o.jtversion % 10);
    if (is_set(o.saved_views_name)) log_option("|SavedViews Name| %-53s |\n", o.saved_views_name);
    if (is_set(o.annotation_planes_name)) log_option("|AnnotPlnes Name| %-53s |\n", o.annotation_planes_name);
    if (is_set(o.general_views_name)) log_option("| GenViews Name | %-53s |\n", o.general_views_name);
    if (o.max_shape_size > 0) log_option("| Max Shape Size| %-8d           | Max JT Shape size (in triangles) |\n", o.max_shape_size);
    // Two independent choices about the root node's name, each listed in both states. The table
    // does not say which one wins when both are ON.
    if (o.name_root_node) log_option("| name root node| ON                 | Name the root node from input    |\n");
    else log_option("| name root node| OFF                | Name root node from output file  |\n");
    if (o.design_name) log_option("| design_name   | ON                 | Name the root node from design   |\n");
    else log_option("| design_name   | OFF                | Name the root node from design   |\n");
    if (o.plmxml_part) log_option("| PLMXML Parts  | ON                 | Produce PLMXML for single parts  |\n");
    if (o.vertex_pool) log_option("| Vertex Pool   | ON                 | Store shape vertices in a pool   |\n");
    // For vertex_flag, and for fsol_faces and body_colour below, the table mentions the
    // switched-off state alone. No row means that the field is not 0.
    if (o.vertex_flag == 0) log_option("| Vertex Flag   | OFF                | Create shape prims without vflag |\n");
    if (o.fsol_faces == 0) log_option("| Fsol2 Faces   | OFF                | Do not group shape prim as faces |\n");
    // Shown when it differs from 8, so a missing row stands for a limit of 8 processes.
    if (o.max_processes != 8) log_option("| Max Processes | %-8d           | Max number of sub-processes      |\n", o.max_processes);
    if (o.body_colour == 0) log_option("| Body Colour   | OFF                | Dont Apply Materials to Faces    |\n");
    // use_part and use_parts are different fields for opposite ends of the structure, the output
    // part as root and the child parts as leaves. Both rows may appear together.
    if (o.use_part) log_option("| Use part      | ON                 | Use the output part as the root  |\n");
    if (o.use_parts) log_option("| Use parts     | ON                 | Use the child parts as the leaf  |\n");
}

// Part files, reuse, libraries and the JT export driver's switches.
void print_part_file_rows(const RunOptions& o) {
    if (o.fts_off == 0) log_option("| FST_OFF       | ON                 | Disable PMI Text/Non Text groups |\n");
    if (o.wr_sub_assy) log_option("| wr_sub_assy   | ON                 | ASSEMBLY_ONLY wr sub assy files  |\n");
    if (o.pdn24_images) log_option("| pdn24_images  | ON                 | convert pdn-8 images to pdn-24   |\n");
    if (o.resolve_ext_refs) {
        log_option("| resolve_ext_  | ON                 | expand externally referenced     |\n");
        log_option("| refs          |                    | qel file                         |\n");
    }
    // Each detail depends on the one before: the date is listed when parts are reused, and the
    // time when there is also a date. A time given without a date does not show.
    if (o.reuse_parts) {
        log_option("| reuse_parts   | ON                 | Use existing in date parts       |\n");
        if (is_set(o.reuse_date)) {
            log_option("| reuse_date    | %s         | Create parts after fixed date    |\n", o.reuse_date);
            if (is_set(o.reuse_time)) log_option("| reuse_time    | %s           | Create parts after fixed time    |\n", o.reuse_time);
        }
    }
    // A library file has to be named before these rows are considered. create_part_lib then
    // decides whether the run is shown as adding to the library or as using it, and instance
    // support is listed in either case.
    if (is_set(o.library_parts)) {
        if (o.create_part_lib) {
            log_option("| create_part   | ON                 | Add part file and JT file to     |\n");
            log_option("| _lib          |                    | parts lib file - used in assy    |\n");
        } else {
            log_option("| library_parts | ON                 | Use Library Parts In Assy        |\n");
        }
        if (o.lib_instances) log_option("| lib_instances | ON                 | Support Inst. Parts in Lib file  |\n");
    }
    if (o.group_osolids) log_option("| group_osolids | ON                 | Group Single Face Solids Together|\n");
    else log_option("| group_osolids | OFF                | No Grouping Single Face Solids   |\n");
    // The value 0 means that the check for unique parts is off. The wording depends on
    // create_part_lib, which is tested here without asking whether a library file was named,
    // unlike in the block above.
    if (o.LA_unique_parts_off == 0) {
        if (o.create_part_lib) {
            log_option("| LA_unique     | OFF                | Dont check for unique parts when |\n");
            log_option("| _parts        |                    | doing External Ref qels - LA     |\n");
        } else {
            log_option("| LA_unique_parts | OFF                | Dont check for unique parts - LA |\n");
        }
    }
    if (o.print_dim2 == 1) log_option("| print_dim2    | ON                 | Print Dimension 2 data to log    |\n");
    if (o.validate_XT == 1) log_option("| validate_XT   | ON                 | Run PS Validation Checks to log  |\n");
    // The gap and angle limits are indented beneath the check and printed without testing their
    // values, so a limit of 0 is listed too.
    if (o.validate_sol == 1) {
        log_option("| validate_sol  | ON                 | Run GCO Validation checks to log |\n");
        log_option("|      gap_tol  | %0.7g              | Gap Tolerance                    |\n", o.validate_sol_tol);
        log_option("|      ang_tol  | %0.7g                  | Angle Tolerance                  |\n", o.validate_sol_ang);
    }
    if (o.group_and_sew) log_option("| group_and_sew | ON                 | Group Single Face Solids & Sew   |\n");
    // Tells that a part was named but not which one, while export_parts below is a plain switch
    // for exporting every named part. The two are tested independently.
    if (is_set(o.export_part)) log_option("| export_part   | ON                 | Export named part from assembly  |\n");
    if (o.export_parts) log_option("| export_parts  | ON                 | Export all named parts in assy   |\n");
    if (o.part_root) log_option("| part_root     | ON                 | JT root is a part node not assy  |\n");
    if (o.PARAMETER_TOPNODE_PATH == 1) {
        log_option("| PARAMETER_    | ON                 | Do not shorten PARAM attribute   |\n");
        log_option("| TOPNODE_PATH  |                    | values.                          |\n");
    }
    if (o.pmi_assoc_inst) log_option("| pmi_assoc_inst| ON                 | Support PMI-Instance Geom Assoc  |\n");
    if (o.show_top_geom == 1) log_option("| show_top_geom | ON                 |top _geom node in visible Layer   |\n");
    if (is_set(o.plmxml_author)) log_option("| plmxml_author | ON                 | PLMXML Author String Specified   |\n");
    if (o.osol_2_brep == 1) log_option("| osol_2_brep   | ON                 | Read OSOL as BREP - diag option  |\n");
    // The kernel's tolerance check, separate from the validation tolerance in the check rows. The
    // value is printed with %f, so six decimals are shown: 0.00001 appears as 0.000010, and
    // 0.0000001 appears as 0.000000 although it is not zero.
    if (o.kernel_check_tol) {
        log_option("| check_tol     | ON                 | PS Tolerance check and adjust    |\n");
        log_option("| check_tol_val | %f             | value applied to checks          |\n", o.check_tol_val);
    } else {
        log_option("| check_tol     | OFF                | PS Tolerance check and adjust    |\n");
    }
    if (o.inst_colour_off == 0) log_option("| int_colour    | OFF                | Dont write colours On Instances  |\n");
    if (o.pmi_scale == 1) log_option("| pmi_scale     | ON                 | Siemantic PMI Scaled By Units    |\n");
    // A list of names takes the place of the general set for hidden nodes: ref_set_hidden is
    // looked at when no list is given. The node-only row is tied to the list and appears for the
    // value 0, when child nodes are not affected.
    if (is_set(o.ref_set_list)) {
        log_option("| ref_set_list  | ON                 | Ref Set Hide List Provided       |\n");
        if (o.ref_set_node_only == 0) {
            log_option("| ref_set_node  | ON                 | Ref Set Hide List Acts On Named  |\n");
            log_option("| _only         |                    | Node Only, And Not Child Nodes   |\n");
        }
    } else if (o.ref_set_hidden == 1) {
        log_option("| ref_set_hidden| ON                 | Ref Set for Hidden Nodes Created |\n");
    }
    // Outside the chain above, so a set name is reported with a list, with the hidden-node set, or
    // with neither.
    if (is_set(o.ref_set_name)) log_option("| ref_set_name  | ON                 | Ref Set Hide - Node Name Set     |\n");
    if (o.occur_tree == 1) log_option("| occur_tree    | ON                 | Process Data As Occurrence Tree  |\n");
}

// Parasolid body building and repair.
void print_kernel_rows(const RunOptions& o) {
    if (o.no_match) log_option("| no match      | ON                 | Omit matching edges and curves   |\n");
    else log_option("| no_match      | OFF                | Match curves and edges           |\n");
    if (o.nocheck) log_option("| nocheck       | ON                 | Suppress Parasolid Checking      |\n");
    else log_option("| check         | ON                 | Parasolid Checking ON            |\n");
    if (o.ps_use2d == 1) log_option("| use_2D curves | ON                 | Use native 2D edge curves for PS |\n");
    // The word (default) is part of the fixed text and is not worked out from anything. If the
    // initial value of one of these fields changes, the row texts have to be changed by hand. A
    // value other than 0 or 1 prints no row.
    if (o.ps_fix_small == 1) log_option("| fix small feat| ON                 | Fix small features in solid      |\n");
    else if (o.ps_fix_small == 0) log_option("| fix small feat| OFF (default)      | Don't fix small features in solid|\n");
    if (o.ps_fix_osol == 1) log_option("| fix opensolid | ON                 | Fix opensolids                   |\n");
    else if (o.ps_fix_osol == 0) log_option("| fix opensolid | OFF (default)      | Don't fix opensolids             |\n");
    if (o.filefail == 1) log_option("| filefail      | ON                 | File Failed Booleans             |\n");
    // The switch decides and the tolerance is shown in place of ON. The simplify and heal rows are
    // built the same way, while csg_shift between them has no switch and is listed when the
    // distance itself is above 0.
    if (o.csg_prep == 1) log_option("| csg_prep      | %-7g            | Tolerance for CSG Preparation    |\n", o.csg_prep_tol);
    if (o.csg_shift > 0) log_option("| csg_shift     | %-7g            | Distance for CSG Shift           |\n", o.csg_shift);
    if (o.simplify == 1) log_option("| simplify      | %-7g            | Tol. for simplify (Borvane)      |\n", o.simplify_tol);
    if (o.heal == 1) log_option("| heal          | %-7g            | Tolerance for Healing            |\n", o.heal_tol);
    // One field serves as switch and factor: 0 suppresses tolerant modelling, 1 turns it on with
    // the default factor, and a larger number is the factor itself, so 10 is listed as 10. A
    // negative value gives no row.
    if (o.pstolmodel == 0) log_option("| pstolmodel    | OFF                | Suppress Tolerant Modelling      |\n");
    else if (o.pstolmodel == 1) log_option("| pstolmodel    | ON                 | Tolerant Mdlng (default factor)  |\n");
    else if (o.pstolmodel > 1) log_option("| pstolmodel    | %-7d            | Tolerant Modelling factor        |\n", o.pstolmodel);
    if (o.tolm_diags == 1) log_option("| tolm_diags    | ON                 | Print Tolerant Mdlng diagnostics |\n");
    // The usual value 0.000005 is recognised by a narrow band and not by equality, so rounding in
    // a converted or computed number does not bring up the row. From 0.0000049 to 0.0000051
    // nothing is printed; 0.00001 is listed as 0.0000100 metres.
    if (o.pstolmin > 0.0000051 || o.pstolmin < 0.0000049) log_option("| pstolmin      | %10.7f Metres  | Tolerant Modelling Minimum Value |\n", o.pstolmin);
    if (o.split_brep == 1) log_option("| split_brep    | ON                 | Split Breps to Faces             |\n");
    if (o.create_osol_topol == 1) log_option("| osol_topology | ON                 | Create opensolid topology if poss|\n");
    // Zero is listed as OFF and values from 2 on are shown as numbers. The value 1 falls between
    // the two tests and prints nothing.
    if (o.sew_increm == 0) log_option("| sew_increm    | OFF                | No incremental sewing            |\n");
    else if (o.sew_increm > 1) log_option("| sew_increm    | %-7d            | Incremental sewing specified     |\n", o.sew_increm);
    // Preparation is suppressed by the exact value 1111 alone. Anything else, 1 included, is
    // listed as brep_prep ON, so this option has a row in every table.
    if (o.no_brep_prep == 1111) log_option("| no_brep_prep  | ON                 | Do not prepare brep solids       |\n");
    else log_option("| brep_prep     | ON                 | Prepare brep solids              |\n");
    // For csgfix, create_wire and ps_assy a single particular number switches the row on. The
    // numbers differ from field to field, and whatever sets these fields must use the same ones,
    // as another non-zero value is passed over.
    if (o.csgfix == 2496) log_option("| csgfix        | ON                 | Fix CSG primitives               |\n");
    if (o.create_wire == 1505) log_option("| create_wire   | ON                 | Create wire bodies               |\n");
    if (o.ps_assy == 100397) log_option("| ps_assy       | ON                 | Create Parasolid Assemblies      |\n");
    // Held as ten times the version, like the JT file version: 245 is printed as 24.5. The test is
    // for values above 0, so a negative number is never split into digits.
    if (o.psversion > 0) log_option("| psver         | %2d.%1d               | Parasolid transmit file version  |\n", o.psversion / 10, o.psversion % 10);
    // Three outcomes from one field: 260198 means sewing with the tolerance held in pssew_tol, 0
    // means that all sewing is suppressed, and any other value prints neither row.
    if (o.pssew == 260198) log_option("| pssew         | %-7g            | Tolerance for Sewing failed brep |\n", o.pssew_tol);
    else if (o.pssew == 0) log_option("| nosew         | ON                 | Suppress all Sewing              |\n");
    if (o.pssimp == 140598) log_option("| pssimp        | ON                 | Simplify Brep Solids (SIMPEN)    |\n");
    if (o.pstrim == 1) log_option("| pstrim        | ON                 | Trim circles in Parasolid        |\n");
    if (o.mergen == 0) log_option("| mergen        | OFF                | Dont run MERGEN on created bodies|\n");
    if (o.vertex_check == 1) log_option("| vertex_check  | ON                 | Additional vertex tolerance calcs|\n");
    if (o.fsol_fix == 0) log_option("| fsol_fix      | OFF                | Do not fix facetted solids       |\n");
    // In this row and the next pair the default is ON, while the fix pdegen and validate_solid
    // pairs name OFF as theirs. Compare the texts before copying one pair for a new option.
    if (o.ps_fixup == 1) log_option("| PS fixup      | ON (default)       | Fix data for PS write            |\n");
    else if (o.ps_fixup == 0) log_option("| PS fixup      | OFF                | Don't Fix data for PS write      |\n");
    if (o.fix_degen == 1) log_option("| fix degen     | ON (default)       | Fix degenerate faces/edges       |\n");
    else if (o.fix_degen == 0) log_option("| fix degen     | OFF                | Don't fix degenerate faces/edges |\n");
    // Seven decimals are shown, so a positive tolerance below 0.00000005 passes the test but is
    // listed as 0.0000000.
    if (o.face_edge_tol > 0) log_option("| face_edge_tol | %10.7f Metres  | Face/edge creation tolerance val |\n", o.face_edge_tol);
    if (o.fix_pdegen == 1) log_option("| fix pdegen    | ON                 | Fix partially degen surfaces     |\n");
    else if (o.fix_pdegen == 0) log_option("| fix pdegen    | OFF (default)      | Dont fix partially degen surfaces|\n");
    if (o.validate_solid == 1) log_option("|validate_solid | ON                 | Run validate solid               |\n");
    else if (o.validate_solid == 0) log_option("|validate_solid | OFF (default)      | Dont Run validate solid          |\n");
    // Listed in both states, as is repair_bodies below, so the table states what happens to extra
    // sewn bodies even when nothing was selected.
    if (o.keep_bodies) log_option("| keep bodies   | ON                 | Keep all extra sewn bodies       |\n");
    else log_option("| keep bodies   | OFF                | Remove any extra sewn bodies     |\n");
    if (o.repair_bodies) log_option("| repair bodies | ON                 | Attempt PS repair on bodies      |\n");
    else log_option("| repair bodies | OFF                | Suppress PS repair on bodies      |\n");
    if (is_set(o.timing_file)) log_option("| Timing file   | %-53s |\n", o.timing_file);
    if (o.surface_monikers) log_option("| Surf Monikers | ON                 | Use surface ids for face monikers|\n");
    if (o.isolate_face > 0) log_option("| isolate_face  | ON                 | Debug option process single face |\n");
    if (o.report_issues == 1) log_option("| report_issues | ON                 | Report Issues Writing Into PS    |\n");
    if (o.gco_tag_map == 1) log_option("| gco_tag_map   | ON                 | GCO_TAG_MAP lines added to log   |\n");
}

}  // namespace

// Reads the options as they stand at the moment of the call, so they must be final by then. The
// order of the calls is the order of the table, and the groups have to stay between open_table and
// close_table. They run even when open_table returned early, as the XML form does with options at
// 0, so a row function must not count on an open element.
void print_selected_options(const char* mask_file) {
    const RunOptions& o = run_options;
    open_table();
    // The mask file name is passed by the caller and not read from the run options, which is why
    // this group alone has a second parameter. It may be null.
    print_selection_rows(o, mask_file);
    print_check_rows(o);
    print_reader_rows(o);
    print_structure_rows(o);
    print_pmi_rows(o);
    print_part_file_rows(o);
    print_kernel_rows(o);
    close_table();
}
