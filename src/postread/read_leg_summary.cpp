// Read-leg surface-check summary (see the header).
#include "postread/read_leg_summary.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/topology.h"
#include "gco/live_entities.h"

namespace {

// Surface label by the type of a face's surface.
const char* surface_label(int type) {
    // The named labels are filled up to six characters, and the longest string here has seven, so
    // all fit the nine bytes of face_check_record::label. A face without a live surface gives an
    // empty label.
    switch (type) {
        case GCO_PSURFACE: return "PSURF ";
        case GCO_TCYLINDER: return "TCYL  ";
        case GCO_SREVOLUTION: return "SREV  ";
        case GCO_RSURFACE: return "RSURF ";
        case GCO_PLANE: return "PLANE ";
        case GCO_CYLINDER: return "CYL   ";
        case GCO_CONE: return "CONE  ";
        case GCO_SPHERE: return "SPHERE";
        case GCO_TORUS: return "TORUS ";
        default: return type > GCO_TORUS ? "       " : "";
    }
}

// The facet tolerance in use: the option's value, else its default 0.01 / unit.
double facet_tolerance(double* default_value) {
    *default_value = 0.01 / run_options.units;
    // A positive option value wins; zero and negative values mean it is not set. The default is
    // handed back as well, so the summary can say whether the two differ. With units of 25.4 the
    // default is about 0.000394.
    return run_options.edgetol > 0.0 ? run_options.edgetol : *default_value;
}

// Both lines hold complete text and are printed through "%s". The summary also keeps one of them
// as the pending separator between bodies.
const char* const kEmptyBoxLine = "<CHCK>|                                                       |\n";
const char* const kDashLine = "<CHCK>|------------+---------+------------+-------------------+\n";

}  // namespace

int face_check_level() {
    // Both options are needed, and a negative diagnostics value counts as off. Callers can
    // therefore test for 0 alone and treat anything above 1 as the detailed report.
    if (!run_options.surf_check || run_options.surf_check_diags <= 0) return 0;
    return run_options.surf_check_diags;
}

int collect_face_check_points(gco_data* slots, int32_t num_ents, int32_t face_id,
                              std::vector<face_check_group>* groups) {
    const int level = face_check_level();
    if (level == 0 || !groups) return -1;
    const gco_face* face = live_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    if (!face) return -1;
    // Groups are found by the solid's GCO id and not by its he_id, which is -1 for every solid
    // that is not live and would throw such solids together.
    face_check_group* group = nullptr;
    for (face_check_group& candidate : *groups)
        if (candidate.body_id == face->solid) group = &candidate;
    if (!group) {
        const gco_data* body = live_slot(slots, num_ents, face->solid);
        groups->push_back(face_check_group{face->solid, body ? body->he_id : -1, {}, 0.0, -1});
        // The pointer is taken after push_back, because growing the vector may move the groups.
        // For the same reason it must not be kept beyond this call.
        group = &groups->back();
    }
    // The braces set the whole record to zero. That ends the label with a NUL, as strncpy below
    // writes at most eight of the nine bytes, and leaves the pair at the origin when no pair is
    // found.
    face_check_record record{};
    record.face_id = face_id;
    record.face_he_id = slots[face_id].he_id;
    std::strncpy(record.label, surface_label(live_type(slots, num_ents, face->surfid)), sizeof record.label - 1);
    record.distance = KW_FACE_CHECK_NO_DISTANCE;
    std::vector<double> points;
    int count = 0;
    // A failure here does not drop the face: its record is added with the count as it stands, so
    // it still gets a row in the table.
    const int status = get_face_facet_points(slots, num_ents, face_id, &count, &points);
    record.point_count = count;
    // The closest pair is looked for only when the report will use it, at a level above 1, and
    // needs at least two points. Otherwise the distance stays at KW_FACE_CHECK_NO_DISTANCE, which
    // the report takes as no pair.
    if (status == 0 && count > 1 && level > 1) {
        int32_t pair[2] = {-1, -1};
        min_facet_point_distance(count, points.data(), &record.distance, pair);
        // The points lie in one array as x, y, z triples, so point 4 starts at index 12. An index
        // outside the points found is skipped, and that point stays zero.
        for (int k = 0; k < 2; ++k)
            if (pair[k] >= 0 && pair[k] < count) std::memcpy(record.pair[k], &points[3 * static_cast<size_t>(pair[k])], sizeof record.pair[k]);
    }
    group->faces.push_back(record);
    return 0;
}

// Prints the groups in the order collect_face_check_points made them, and stores the widest result
// of each body back into its group. A null groups pointer is accepted and gives the boxes without
// table rows.
int print_read_leg_summary(std::vector<face_check_group>* groups) {
    const int level = face_check_level();
    if (level == 0) return -1;
    log_info("<CHCK>+----------------------------------------------------------------+\n");
    log_info("<CHCK>|                      READ leg Summary                          |\n");
    log_info("<CHCK>|                      ================                          |\n");
    log_info("<CHCK>|                                                                |\n");
    if (read_status != 0)
        log_info("<CHCK>|  READ errors reported  - check progress file for details       |\n");
    else
        log_info("<CHCK>|   NO READ errors have been reported                            |\n");
    log_info("<CHCK>|                                                                |\n");
    log_info("<CHCK>+----------------------------------------------------------------+\n");
    log_info("\n");
    log_info("\n");

    log_info("<CHCK>|-------------------------------------------------------+\n");
    log_info("<CHCK>|                Surface Checking Summary               |\n");
    log_info("<CHCK>|                ========================               |\n");
    log_info("%s", kEmptyBoxLine);
    log_info("<CHCK>| Facetting Tolerance used to generate points           |\n");
    double default_tolerance = 0.0;
    const double tolerance = facet_tolerance(&default_tolerance);
    // The values are compared and not the option itself, so a user who sets exactly the default
    // also gets the default wording. The margin of 1e-8 absorbs rounding.
    if (std::fabs(tolerance - default_tolerance) > 1e-8) {
        log_info("<CHCK>|   facet_tol = %-6.6f                                |\n", tolerance);
        log_info("<CHCK>|  (Note : default = %-6.6f)                          |\n", default_tolerance);
    } else {
        log_info("<CHCK>|   facet_tol = %-6.6f (this is the default value)    |\n", tolerance);
        log_info("<CHCK>|  Use option 'facet_tol  <tol value>' to change this   |\n");
    }
    log_info("<CHCK>|    ***********************************************    |\n");
    log_info("<CHCK>|    *  smaller tol = denser spread of points      *    |\n");
    log_info("<CHCK>|    *              = increased translation times! *    |\n");
    log_info("<CHCK>|    ***********************************************    |\n");

    // Holds the line that separates what was printed last from what follows. It is written at the
    // start of the next body or after the loop, so the table is closed correctly whichever body is
    // the last.
    const char* pending = kEmptyBoxLine;
    bool first = true;
    std::vector<face_check_group> none;
    for (face_check_group& group : groups ? *groups : none) {
        log_info("%s", pending);
        // At level 1 the bodies form one continuous table with a single heading. At higher levels
        // the report after each body breaks the table, so the heading is printed again.
        if (first || level > 1) {
            log_info("%s", kDashLine);
            log_info("<CHCK>| Body Id    | Face Id |  SurfType  |  No. of points    |\n");
            log_info("%s", kDashLine);
        }
        first = false;
        for (const face_check_record& face : group.faces) {
            log_info("<CHCK>|  %-7d   | %-7d | %-10.10s | %7d           |", group.body_he_id, face.face_he_id,
                     face.label, face.point_count);
            log_info("\n");
        }
        // At level 1 the rows of the next body follow directly, with only a dashed line between
        // them. The detailed path replaces this by an empty line further down.
        pending = kDashLine;
        if (level <= 1) continue;
        // Faces without a pair of points take no part in the report.
        const face_check_record* widest = nullptr;
        for (const face_check_record& face : group.faces) {
            // Skips faces without a pair, and also those whose closest points coincide. The
            // negated comparison rejects a distance that is not a number too.
            if (face.point_count < 2 || !(face.distance > 0.0) || face.distance >= KW_FACE_CHECK_NO_DISTANCE) continue;
            // Looks for the largest of the closest-pair distances. For 0.2, 0.5 and 0.5 the second
            // face is reported, since an equal value does not replace the one found first.
            if (!widest || face.distance > widest->distance) widest = &face;
        }
        if (widest) {
            log_info("%s", kEmptyBoxLine);
            log_info("<CHCK>|  Max dist between adjacent points = %-6.6f          |\n", widest->distance);
            log_info("<CHCK>|   Face id = %-7d                                   |\n", widest->face_he_id);
            log_info("<CHCK>|   Coords (%-6.6f %-6.6f %-6.6f)               |\n", widest->pair[0][0],
                     widest->pair[0][1], widest->pair[0][2]);
            log_info("<CHCK>|          (%-6.6f %-6.6f %-6.6f)               |\n", widest->pair[1][0],
                     widest->pair[1][1], widest->pair[1][2]);
            // Written only when a face qualified; otherwise the group keeps the 0 and -1 it was
            // created with, which tells a reader that nothing was reported.
            group.max_distance = widest->distance;
            group.max_face = widest->face_he_id;
        }
        pending = kEmptyBoxLine;
    }
    // Closes the last body, or the heading box when there were no groups. Above level 1 the
    // pending line is an empty one, so the dashed line has to follow separately.
    log_info("%s", pending);
    if (level > 1) log_info("%s", kDashLine);
    log_info("\n");
    return 0;
}
