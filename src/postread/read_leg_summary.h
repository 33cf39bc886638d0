// Read-leg surface-check summary: with the run options surf_check and
// surf_check_diags (or surf_check_diags_all) the entity summary collects, for
// every face, the sample points its FACET_POINT attributes hold, grouped by
// the face's solid, and prints a boxed "READ leg Summary" with a surface
// checking table at INFO level. With the diagnostics level above 1 the closest
// pair of points of each face is found and the face whose closest pair lies
// farthest apart is reported per body.
#ifndef KW_POSTREAD_READ_LEG_SUMMARY_H
#define KW_POSTREAD_READ_LEG_SUMMARY_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

constexpr double KW_FACE_CHECK_NO_DISTANCE = 1000000.0;   // distance of a face without a point pair

struct face_check_record {
    int32_t face_id;        // GCO id of the face
    int32_t face_he_id;     // he_id of the face
    char label[9];          // surface label ("PSURF ", "SREV  ", ...), NUL-terminated
    int32_t point_count;    // facet points found on the face
    double distance;        // closest-pair distance; KW_FACE_CHECK_NO_DISTANCE without a pair
    double pair[2][3];      // the two points of the closest pair
};

struct face_check_group {
    int32_t body_id;         // GCO id of the faces' solid
    int32_t body_he_id;      // he_id of that solid; -1 when it is not a live entity
    std::vector<face_check_record> faces;   // in the order met
    double max_distance;     // largest closest-pair distance reported for the body; 0 before the report
    int32_t max_face;        // face he_id of that distance; -1 before the report
};

// Diagnostics level of the surface checks: 0 when surf_check or
// surf_check_diags is not set, else the surf_check_diags value.
int face_check_level();

// Collects face face_id into the group of its solid (created at the end of
// groups when new). -1 unless both surface-check options are set or when the
// id is not a face; 0 otherwise, also for a face without points (a record
// with point count 0).
int collect_face_check_points(gco_data* slots, int32_t num_ents, int32_t face_id,
                              std::vector<face_check_group>* groups);

// Prints the summary at INFO level. -1 when the surface-check options are not
// both set, else 0.
int print_read_leg_summary(std::vector<face_check_group>* groups);

#endif
