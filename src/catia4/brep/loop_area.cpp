// Loop-area term and pcurve reversal (see loop_area.h).
#include "catia4/brep/loop_area.h"

#include "geometry/pcurve_edit.h"
#include "gco/objects/pcurve.h"

int pcurve_loop_area(gco_pcurve* curve, double* area) {
    (void)curve;
    (void)area;
    return -1;
}

int reverse_edge_pcurve(gco_pcurve** holder) {
    reverse_pcurve(holder);
    return 0;
}
