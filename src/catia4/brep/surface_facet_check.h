// Surface facet check (option surf_check or surf_check_file): a face just
// read is facetted, a spread of its facets is sampled, and each facet's
// centre is projected onto the face's surface. Every sample is stored on the
// face as a FACET_POINT attribute (point, u, v) and, when a check file is
// named, written to it. Neither routine changes the face's geometry.
//
// The facet tolerance is process-wide: the solid tolerance option (-1 when
// not given), settled on the first check to KWL_SURF_FACET_TOL or 0.01 mm.
// The check file is opened ("wb") by the first check that finds a file name
// and no file open; close_surface_check_file (brep_readers.h) closes it at
// the end of a model read. KWL_DEBUG (any value) adds debug lines,
// KWL_MAX_FACETS bounds the number of samples.
#ifndef KW_CATIA4_BREP_SURFACE_FACET_CHECK_H
#define KW_CATIA4_BREP_SURFACE_FACET_CHECK_H

#include <cstdint>

#include "facet/facet_records.h"
#include "gco/gco_block.h"

// Checks one face: the result of the last surface projection (0 when nothing
// was sampled); -1 when the sample arrays cannot be had.
int surf_check_face(int32_t model, gco_data* slots, int32_t face);

// Samples the facets of the face's facet set (see above).
int surf_check_points(int32_t model, gco_data* slots, int32_t face, const facet_set* facets);

// The settled facet tolerance (negative before the first check).
double surface_check_facet_tol();

#endif
