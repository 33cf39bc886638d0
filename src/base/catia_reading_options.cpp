// Defaults of the CATIA model values of the run options.
#include "base/catia_reading_options.h"

void reset_catia_reading_options(RunOptions& o) {
    o.catia_curve_tol = 0.1;
    o.catia_point_tol = 0.001;
    o.catia_model_dimension = 10000.0;
}
