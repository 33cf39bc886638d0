#include "geometry/curve_simplification.h"

#include "base/message_log.h"

int pcurve_to_string(const gco_pcurve* curve, double tolerance, gco_string** result) {
    (void)curve;
    (void)result;
    log_debug("pcurve_to_string : not built yet - the pcurve is kept (tolerance %g)\n", tolerance);
    return -1;
}
