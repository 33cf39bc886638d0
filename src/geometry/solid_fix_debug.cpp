// Debug switch of the solid fix (see solid_fix_debug.h).
#include "geometry/solid_fix_debug.h"

int fix_solid_debug = 0;
