// Entity summary after reading (see the header).
//
// Sections: the rows and how entities are sorted into them; the listing
// level; the counting pass; the table; the stages; the entry points.
#include "postread/entity_listing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "postread/attribute_listing.h"
#include "postread/bom_list.h"
#include "postread/colour_change.h"
#include "postread/detail_listing.h"
#include "gco/live_entities.h"
#include "postread/part_analysis.h"
#include "postread/feature_removal.h"
#include "postread/psurface_simplification.h"
#include "postread/solid_orientation.h"
#include "postread/read_leg_summary.h"

namespace {

// ---- Rows ------------------------------------------------------------------------

// The rows of the summary in the order they are printed.
enum Row {
    // The number of a row is also its index in kRowNames and in the counters of listing_counts. A
    // new row needs its name at the same place in kRowNames, and ROW_COUNT has to stay last
    // because it sizes those arrays.
    ROW_POINTS, ROW_ARCS, ROW_CONICS, ROW_LINES, ROW_STRINGS, ROW_CURVES, ROW_SURFACES, ROW_CONES,
    ROW_CYLINDERS, ROW_SPHERES, ROW_TORUS, ROW_SREVS, ROW_TCYLS, ROW_RSURFS, ROW_PLANES, ROW_CST, ROW_FACES,
    ROW_EDGES, ROW_VERTICES, ROW_BSOLIDS, ROW_FSOLIDS, ROW_FSOLIDS2, ROW_PRIMITIVES, ROW_CSG_SOLIDS,
    ROW_OPEN_SOLIDS, ROW_AXIS_SYSTEMS, ROW_DETAILS, ROW_DITTOS, ROW_DRAWINGS, ROW_VIEWS, ROW_DIMENSIONS,
    ROW_TEXTS, ROW_SYMBOLS, ROW_GDT, ROW_ROUGHNESS, ROW_DATUM, ROW_CROSS_HATCH, ROW_ANALYSES, ROW_SKETCHES,
    ROW_CONSTRAINTS, ROW_EXPRESSIONS, ROW_COMP_CRVS, ROW_GROUPS, ROW_3D_VIEWS, ROW_MATERIALS, ROW_COUNT
};

const char* const kRowNames[ROW_COUNT] = {
    "Points", "Arcs", "Conics", "Lines", "Strings", "Curves", "Surfaces", "Cones", "Cylinders", "Spheres",
    "Torus", "Srevs", "Tcyls", "Rsurfs", "Planes", "CST", "Faces", "Edges", "Vertices", "Bsolids", "Fsolids",
    "Fsolids2", "Primitives", "CSG Solids", "Open solids", "Axis systems", "Details", "Dittos", "Drawings",
    "Views", "Dimensions", "Texts", "Symbols", "GDT", "Roughness", "Datum", "Cross Hatch", "Analyses",
    "Sketches", "Constraints", "Expressions", "Comp_crvs", "Groups", "3D Views", "Materials"};

constexpr int kNoRow = -1;
constexpr int kAnalysisType = 43;          // analysis entities carry this type and no object
constexpr int kUncountedFsolKey = 40003;   // an fsol with an integer row of this key is not counted

// The row of a dimension2 by its annotation kind (dim_type).
int dimension2_row(const dimension2* object) {
    if (!object) return ROW_SYMBOLS;
    const int32_t kind = object->dim_type;
    if ((kind >= 0 && kind <= 8) || kind == 16 || kind == 24) return ROW_DIMENSIONS;
    if (kind == 9 || kind == 23) return ROW_TEXTS;
    if (kind == 10) return ROW_GDT;
    if (kind == 14) return ROW_ROUGHNESS;
    if (kind == 11 || kind == 12) return ROW_DATUM;
    return ROW_SYMBOLS;
}

// A string of one section of exactly two points is a line.
bool is_line(const gco_string* string) {
    return string && string->num_sections == 1 && string->sections && string->sections[0].num_points == 2;
}

bool is_uncounted_fsol(gco_data* slots, int32_t id) {
    int row = -1;
    // row is both the place to search on from and the result, so starting at -1 the loop visits
    // the rows of this key in turn. Rows of another value type do not count, and one integer row
    // is enough.
    while (find_next_attribute_by_key(slots, id, kUncountedFsolKey, &row) == 0)
        if (slots[id].attributes->attributes[row].value_type == 'i') return true;
    return false;
}

// The row of a live slot, kNoRow for uncounted types. *split says whether its
// subordinate entities are counted apart.
int row_of(gco_data* slots, int32_t id, bool* split) {
    const gco_data& slot = slots[id];
    *split = true;
    switch (slot.header->entity_type) {
        case GCO_POINT: return ROW_POINTS;
        case GCO_CONIC: {
            const gco_conic* conic = static_cast<const gco_conic*>(slot.entity);
            return (conic && conic->type == 'a') ? ROW_ARCS : ROW_CONICS;
        }
        case GCO_STRING: return is_line(static_cast<const gco_string*>(slot.entity)) ? ROW_LINES : ROW_STRINGS;
        case GCO_PCURVE: return ROW_CURVES;
        case GCO_PSURFACE: return ROW_SURFACES;
        case GCO_CONE: return ROW_CONES;
        case GCO_CYLINDER: return ROW_CYLINDERS;
        case GCO_SPHERE: return ROW_SPHERES;
        case GCO_TORUS: return ROW_TORUS;
        case GCO_SREVOLUTION: return ROW_SREVS;
        case GCO_TCYLINDER: return ROW_TCYLS;
        case GCO_RSURFACE: return ROW_RSURFS;
        case GCO_PLANE: return ROW_PLANES;
        case GCO_FACE: return ROW_FACES;
        case GCO_EDGE: return ROW_EDGES;
        case GCO_VERTEX: return ROW_VERTICES;
        case GCO_BREP: return ROW_BSOLIDS;
        case GCO_FSOL: return ROW_FSOLIDS;
        case GCO_FSOL2: return ROW_FSOLIDS2;
        case GCO_PSOL: return ROW_PRIMITIVES;
        case GCO_CSOL: return ROW_CSG_SOLIDS;
        case GCO_OPEN_SOLID: return ROW_OPEN_SOLIDS;
        case GCO_ESPACE: return ROW_AXIS_SYSTEMS;
        case GCO_DITTO: return ROW_DITTOS;
        case GCO_DIMENSION2: return dimension2_row(static_cast<const dimension2*>(slot.entity));
        case GCO_SKETCH: return ROW_SKETCHES;
        case GCO_CONSTRAINT: return ROW_CONSTRAINTS;
        case GCO_EXPRESSION: return ROW_EXPRESSIONS;
        case GCO_COMP_CRV: return ROW_COMP_CRVS;
        case GCO_GROUP: return ROW_GROUPS;
        case GCO_VIEW_3D: return ROW_3D_VIEWS;
        case GCO_MATERIAL: return ROW_MATERIALS;
        default: break;
    }
    *split = false;
    // Types here keep no subordinate count, so their entities with usage 'g' appear as standalone.
    // Dimensions and Texts are fed from both switches: 3 GCO_TEXT entities and 2 dimension2 of
    // kind 9 with usage 'g' give Texts a total of 5 with 2 subordinate, whatever the usage of the
    // three.
    switch (slot.header->entity_type) {
        case GCO_CST: return ROW_CST;
        case GCO_DETAIL: return ROW_DETAILS;
        case GCO_DRAWING: return ROW_DRAWINGS;
        case GCO_VIEW: return ROW_VIEWS;
        case GCO_DIMENSION: return ROW_DIMENSIONS;
        case GCO_TEXT: return ROW_TEXTS;
        case GCO_XHATCH: return ROW_CROSS_HATCH;
        case kAnalysisType: return ROW_ANALYSES;
        default: return kNoRow;
    }
}

// ---- Counting pass ------------------------------------------------------------------

struct listing_counts {
    // Both arrays are indexed by Row. subordinate never exceeds total, and print_row relies on
    // that when it subtracts the two.
    int32_t total[ROW_COUNT] = {};
    int32_t subordinate[ROW_COUNT] = {};
    std::vector<listed_solid> solids;     // solids, newest first
    std::vector<int32_t> instances;       // instances, newest first
    std::vector<face_check_group> face_checks;
    bool any() const {
        return std::any_of(std::begin(total), std::end(total), [](int32_t n) { return n > 0; });
    }
};

// These are the types that print_row_details has a listing for; a type added here needs a case
// there as well.
bool is_listed_solid(int type) {
    return type == GCO_BREP || type == GCO_OPEN_SOLID || type == GCO_FSOL || type == GCO_PSOL ||
           type == GCO_CSOL || type == GCO_FSOL2;
}

// One pass over the slots in rising id order fills the counters, notes ids for the detail
// listings, collects face check points and recolours. A null slots pointer or a count of zero or
// less leaves everything empty.
void count_entities(gco_data* slots, int32_t count, int level, listing_counts* counts) {
    const bool checking_faces = face_check_level() > 0;
    for (int32_t id = 0; slots && id < count; ++id) {
        const gco_data* slot = live_slot(slots, count, id);
        if (!slot) continue;
        const int type = slot->header->entity_type;
        // Such an fsol is neither counted nor listed among the solids, but the recolouring below
        // still reaches it.
        const bool skipped = type == GCO_FSOL && is_uncounted_fsol(slots, id);
        if (!skipped) {
            bool split = false;
            const int row = row_of(slots, id, &split);
            if (row != kNoRow) {
                if (counts->total[row] < INT32_MAX) ++counts->total[row];
                if (split && slot->header->usage == 'g' && counts->subordinate[row] < INT32_MAX)
                    ++counts->subordinate[row];
            }
            if (level >= 1 && is_listed_solid(type)) counts->solids.push_back(listed_solid{type, id});
            if (level >= 1 && type == GCO_DITTO) counts->instances.push_back(id);
            if (type == GCO_FACE && checking_faces) collect_face_check_points(slots, count, id, &counts->face_checks);
        }
        // The option is tested again for each entity because apply_colour_change sets red to -1
        // when green or blue is negative, and the remaining entities are then skipped.
        if (run_options.entity_colour[0] >= 0) apply_colour_change(slots, count, id);
    }
    // The lists run from the highest GCO id to the lowest.
    std::reverse(counts->solids.begin(), counts->solids.end());
    std::reverse(counts->instances.begin(), counts->instances.end());
}

// ---- Table ----------------------------------------------------------------------------

const char* const kRule = "  -----------  -------  ----------  -----------\n";

// The standalone number is not stored but follows from the other two: 10 in total with 4
// subordinate prints 10, 6 and 4. With none subordinate the last column is left out, and with all
// subordinate the standalone column stays blank.
void print_row(int row, int32_t total, int32_t subordinate) {
    const char* name = kRowNames[row];
    if (row == ROW_DETAILS) {
        KW_LIST_LINE("  Details       %-8d\n", total);
        return;
    }
    if (subordinate == 0) {
        screen_print("  %-14s%-8d %-8d\n", name, total, total);
        if (row == ROW_DITTOS) log_list("  %-14s%-8d %-8d \n", name, total, total);
        else log_list("  %-14s%-8d %-8d\n", name, total, total);
    } else if (subordinate == total) {
        screen_print("  %-14s%-8d             %-8d\n", name, total, subordinate);
        log_list("  %-14s%-8d             %-8d\n", row == ROW_ROUGHNESS ? "Rougnness" : name, total, subordinate);
    } else {
        KW_LIST_LINE("  %-14s%-8d %-8d    %-8d\n", name, total, total - subordinate, subordinate);
    }
}

// The detail listing that follows a row, when the level asks for one.
void print_row_details(gco_data* slots, int32_t count, int row, int level, const listing_counts& counts) {
    if (level < 1) return;
    switch (row) {
        case ROW_BSOLIDS:
            list_brep_solid_details(slots, count, counts.solids, GCO_BREP, level, counts.total[ROW_VERTICES]);
            break;
        case ROW_OPEN_SOLIDS:
            list_brep_solid_details(slots, count, counts.solids, GCO_OPEN_SOLID, level, counts.total[ROW_VERTICES]);
            break;
        case ROW_FSOLIDS: list_fsol_details(slots, count, counts.solids, GCO_FSOL, level); break;
        case ROW_FSOLIDS2: list_fsol2_details(slots, count, counts.solids, level); break;
        case ROW_PRIMITIVES: list_primitive_details(slots, count, counts.solids); break;
        case ROW_CSG_SOLIDS: list_csg_solid_details(slots, count, counts.solids, level); break;
        case ROW_DITTOS: list_ditto_details(slots, count, counts.instances, level); break;
        default: break;
    }
}

// Decides both the opening and the closing tag in print_table, so the two stay paired as long as
// the options and the stream do not change in between.
bool xml_list_open() { return run_options.progress_xml && run_options.listents && get_progress_stream(); }

// Prints the table of the counted rows. The count is the size of the caller's
// block and stays as it is: the caller frees that many slots.
void print_table(gco_data* slots, int32_t count, int level, const listing_counts& counts) {
    screen_print(" \n");
    if (read_status == 1) screen_print("  Read errors found - see progress file\n \n");
    else if (read_warning_status) screen_print("  Read Warnings found - see progress file\n \n");
    const char* const heading[4] = {"  List of gco entities :-\n", "  -----------------------\n",
                                    "  Type         Total    Standalone  Subordinate\n", kRule};
    for (const char* line : heading) screen_print("%s", line);
    // With progress_xml the plain heading is kept out of the log, and the XML element takes its
    // place when xml_list_open allows it.
    if (!run_options.progress_xml) {
        log_list(" \n");
        for (const char* line : heading) log_list("%s", line);
    } else if (xml_list_open()) {
        std::fputs("<kw_entities Description=\"List of gco entities\">\n", get_progress_stream());
    }

    for (int row = 0; row < ROW_COUNT; ++row) {
        if (counts.total[row] <= 0) continue;
        print_row(row, counts.total[row], counts.subordinate[row]);
        print_row_details(slots, count, row, level, counts);
    }

    // Tested first: a negative count leaves all counters at zero, so it would otherwise be
    // reported as a model without entities.
    if (count < 0) {
        KW_LIST_LINE("  Error in reading model\n");
    } else if (!counts.any()) {
        log_list("No entities found\n");
        screen_print("  No entities found\n");
    }

    screen_print("%s", kRule);
    screen_print("  \n");
    if (!run_options.progress_xml) {
        log_list("%s", kRule);
        log_list("  \n");
    } else if (xml_list_open()) {
        std::fputs("</kw_entities>\n", get_progress_stream());
        std::fflush(get_progress_stream());
    }
    std::fflush(stdout);
}

// ---- Stages ----------------------------------------------------------------------------

// Once-per-process guards; a batch of runs performs each stage only in the
// first listing that reaches it.
bool bom_listed_by_listing = false;
// The two entry points have their own guards, so the BOM list can run twice in a process, once for
// each of them.
bool bom_listed_by_relisting = false;
bool features_removed = false;

// Declared ahead because the calls form a ring: run_listing, run_stages, run_simplification and
// back to run_listing.
bool run_listing(gco_block* block, int32_t count, bool relisting);

// Simplifies the block and, when something changed, lists it again with all stages. The nested
// listing runs inside the outer run_stages, so its BOM list, feature removal and attribute listing
// come before the outer ones, and a guard it has set already holds when the outer stages reach
// theirs.
void run_simplification(gco_block* block, int32_t count, bool relisting) {
    const int32_t faces_mode = run_options.simplify_faces;
    const int32_t edges_switch = run_options.simplify_edges;
    if (faces_mode == 0 && edges_switch == 0) return;
    double faces_tolerance = run_options.simplify_faces_tol;
    // A tolerance of zero or less means the default, which depends on the unit: at a
    // run_unit_scale of 0.001 it becomes 0.1 for faces, and 0.01 for edges below. It stays local,
    // so the option keeps its value and the default is worked out anew at the next call.
    if (faces_mode != 0 && faces_tolerance <= 0.0) faces_tolerance = 0.0001 / run_unit_scale();
    double edges_tolerance = run_options.simplify_edges_tol;
    if (edges_switch != 0 && edges_tolerance <= 0.0) edges_tolerance = 0.00001 / run_unit_scale();
    if (simplify_psurfaces(block, count, faces_tolerance, edges_tolerance) > 0) {
        log_info("Following simplification:-\n");
        screen_print("  Following simplification:-\n");
        // With both options at 0 the nested run_simplification returns at once, which ends the
        // recursion after one level. The saved values are put back afterwards for later listings.
        run_options.simplify_faces = 0;
        run_options.simplify_edges = 0;
        run_listing(block, count, relisting);
        run_options.simplify_faces = faces_mode;
        run_options.simplify_edges = edges_switch;
    } else {
        log_info("No entities have been simplified\n");
        screen_print("  No entities have been simplified\n");
    }
}

// count: the entities the stages look at, 0 when nothing was listed.
void run_stages(gco_block* block, int32_t count, bool relisting, listing_counts* counts) {
    // A negative count gets here unchanged from run_listing, so the tests in this function ask for
    // a count above 0 and not merely for one other than 0.
    if (face_check_level() > 0 && count >= 1) print_read_leg_summary(&counts->face_checks);
    counts->face_checks.clear();
    counts->solids.clear();
    counts->instances.clear();

    if (run_options.analyse) {
        // Only a negative tolerance asks for the default; zero is kept. At a scale of 0.001 the
        // default is 1.0. Unlike the simplification tolerances it is written back to the option,
        // so later listings find it there.
        if (run_options.analyse_tol < 0.0) run_options.analyse_tol = 0.001 / run_unit_scale();
        analyse_part(block, run_options.analyse_tol, -1);
    }
    run_simplification(block, count, relisting);

    bool& bom_listed = relisting ? bom_listed_by_relisting : bom_listed_by_listing;
    // The guard is set only when the stage ran; a listing that counted nothing leaves it for a
    // later one.
    if (count > 0 && run_options.generate_bom_property && !bom_listed) {
        list_ditto_occurrences(block);
        bom_listed = true;
    }
    if (relisting && count > 0) {
        // Removal comes before orientation, so orient_solids works on what is left. Removal runs
        // once in a process, orientation at every relisting that counted something, the nested one
        // after a simplification included.
        if (run_options.remove_features != 0 && !features_removed) {
            remove_block_features(block);
            features_removed = true;
        }
        if (run_options.orient_open_solids) orient_solids(block);
    }
    // Comes last, so that the listing is written after the stages above have made their changes.
    if (run_options.attributes_file) write_attribute_listing(block);
}

// The listing and its stages; true when the table counted something.
bool run_listing(gco_block* block, int32_t count, bool relisting) {
    // The level is read once and governs both the collecting and the printing. Counting has to be
    // complete before the table is printed, and the stages come after it because they clear the
    // lists that the detail listings read.
    const int level = entity_listing_level();
    listing_counts counts;
    count_entities(block->gco_data, count, level, &counts);
    print_table(block->gco_data, count, level, counts);
    const bool listed = counts.any();
    // The condition groups as (listed || count < 0): 100 slots without a counted entity pass 0,
    // while a count of -1 is passed on as -1.
    run_stages(block, listed || count < 0 ? count : 0, relisting, &counts);
    return listed;
}

}  // namespace

// ---- Entry points ----------------------------------------------------------------------

int entity_listing_level() {
    // Unset gives 0, set but empty gives 2, and digits give their value. Any other character, such
    // as the sign in -1 or a trailing space, makes the level 0.
    const char* text = std::getenv("LIST_ENTITIES");
    if (!text) return 0;
    if (!*text) return 2;
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        // Clamped after each digit, so that value is within 32 bits before the next multiplication
        // and a long row of digits cannot overflow the 64-bit number.
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int>(value);
}

bool list_gco_entities(gco_data* slots, int32_t entity_count) {
    // The stages take the listed slots as a block of their own.
    gco_block view{slots, entity_count, entity_count, 1};
    // The view lives for this call only but points at the caller's slots, so changes to the slots
    // reach the caller, while changes to the view's own fields are lost on return. Passing false
    // keeps feature removal and orientation out.
    return run_listing(&view, entity_count, false);
}

// Works on the caller's block itself and adds feature removal and orientation when the options ask
// for them. A null block gives false and no output. num_ents is read once, before the stages run.
bool relist_gco_entities(gco_block* block) {
    if (!block) return false;
    return run_listing(block, block->num_ents, true);
}
