// Surface check points of split faces: with the run option surf_check a face
// may carry FACET_POINT rows (x, y, z and its u, v on the surface as read).
// Before a face is split their (u, v) are computed on its surface and a copy
// of that surface is kept; after the split every piece takes the points that
// lie inside or on its outer loop.
#ifndef KW_REPAIR_SPLIT_CHECK_POINTS_H
#define KW_REPAIR_SPLIT_CHECK_POINTS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_pcurve;

// Projects every FACET_POINT of the face onto its surface (tolerance 1e-4)
// and stores the u, v (a cylinder's v in [-pi, 0) and a torus's u and v
// there raised by 2 pi). 0 when the option is off or the face has a check
// point; -1 when the entity is not a face or has none.
int face_check_points_uv(gco_data* slots, int32_t face_id);

// Appends copies of the listed entities (ids, headers, lists, objects) to
// target, grown as needed. 0; -1 when the target cannot grow ("Error - Out
// of Memory for gco block processing\n"). An entity of a type not copied
// here is reported and passed over.
int copy_entity_list(gco_data* slots, const int32_t* ids, int32_t count, gco_block* target);

// Hands the check points of list[0] (the face that was split) to it and its
// pieces list[1 .. n - 1], measured on the surface kept in check_block slot
// `slot`. 0; -1 when memory runs out.
int split_face_check_data(gco_data* slots, const int32_t* list, int32_t n, gco_block* check_block, int32_t slot);

// (u, v) polyline along the given (u, v) curves in order: per curve p points
// between consecutive distinct knots. 0; -1 when memory runs out.
int face_outer_loop_polyline(int32_t count, gco_pcurve* const* curves, std::vector<double>* polyline);

// Gives face face_id the pool rows whose (u, v) lie inside or on the
// polyline (a FACET_POINT each); those strictly inside leave the pool.
int apportion_check_points(gco_data* slots, int32_t face_id, std::vector<double>* pool,
                           const std::vector<double>& polyline);

// 1 when the point lies on the closed anticlockwise polyline (n points of
// two doubles), 0 inside, -1 outside.
int point_in_uv_polygon(int32_t n, const double* polyline, const double point[2]);

#endif
