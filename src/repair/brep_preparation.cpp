// Preparation and fixing of a B-rep solid before the kernel (see
// brep_preparation.h): the solid fix is in solid_fix, the small-feature fix
// loop in small_features/analysis_fix_loop, the closed-face trim in
// closed_face_trim; the bow-tie trim, the tolerances and the plane fit
// are in bow_tie_surfaces, kernel_tolerances and planar_psurfaces.
#include "repair/brep_preparation.h"
