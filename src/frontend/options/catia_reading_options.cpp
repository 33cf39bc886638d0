// Defaults of the CATIA reading block of the run options.
#include "frontend/options/catia_reading_options.h"

void reset_catia_reading_options(RunOptions& o) {
    o.model = 1;
    o.mvs = 0;
    o.csg_entity = 0;
    o.catia_curve_tol = 0.1;
    o.catia_point_tol = 0.001;
    o.catia_model_dimension = 10000.0;
}
