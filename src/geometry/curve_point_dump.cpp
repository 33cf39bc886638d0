// The point listing of a curve entity for debug dumps (see curve_point_dump.h).
#include "geometry/curve_point_dump.h"

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"

// Writes a curve's points to the log, choosing the listing by the type of the slot's entity. A
// conic stores no points, so it is evaluated first; a string's stored points are read directly,
// and a pcurve is handed to print_pcurve_points. Nothing is changed and no status is returned.
static const char* const kEndLine = "---------------------- END ---------------------------\n";

void print_gco_curve_points(const gco_data* slots, int id) {
    const void* object = (slots && id >= 0) ? slots[id].entity : nullptr;
    switch (slot_entity_type(slots, id)) {
        case GCO_CONIC: {
            // Five points at 0, 0.05, 0.5, 0.95 and 1 of the normalised range.
            static const double fractions[5] = {0.0, 0.05, 0.5, 0.95, 1.0};
            // Room for five points of three doubles, filled by the single eval_conic call.
            double points[15];
            int status = eval_conic(static_cast<const gco_conic*>(object), 5, fractions, 1, points);
            log_info("----------- GCO CONIC EVALUATED POINTS ------------\n");
            // When the evaluation fails the heading still appears, but no coordinates follow, as
            // points would not hold usable values.
            for (int i = 0; status == 0 && i < 5; ++i)
                log_info("     X %.9f Y %.9f Z %.9f,\n", points[3 * i], points[3 * i + 1], points[3 * i + 2]);
            break;
        }
        case GCO_STRING: {
            auto string = static_cast<const gco_string*>(object);
            log_info("----------- GCO STRING CONTROL POINTS   -----------\n");
            // A null section array, or a section with null points, prints no coordinates.
            for (int s = 0; string->sections && s < string->num_sections; ++s) {
                const gco_string_section& section = string->sections[s];
                for (int i = 0; section.points && i < section.num_points; ++i)
                    log_info("     X %.9f Y %.9f Z %.9f,\n", section.points[3 * i], section.points[3 * i + 1],
                             section.points[3 * i + 2]);
                // A blank line closes each section, so breaks between sections stay visible.
                log_info(" \n");
            }
            log_info("%s", kEndLine);
            break;
        }
        case GCO_PCURVE:
            print_pcurve_points(static_cast<const gco_pcurve*>(object));
            break;
        default:
            break;
    }
}
