// Face surface degeneracy check (see face_surface_degeneracy.h).
#include "catia4/brep/face_surface_degeneracy.h"

void check_face_surface_degeneracy(gco_data*, int32_t, double) {}
void locate_partial_degeneracy(gco_psurface*, double) {}
