// Conversions to analytic forms (see analytic_conversion.h).
#include "geometry/analytic_conversion.h"

#include "base/message_log.h"

int srevolution_to_analytic(const gco_srevolution* surface, double tol, void** analytic, int32_t* type,
                            int32_t* third) {
    (void)surface;
    (void)analytic;
    (void)type;
    (void)third;
    log_debug("srevolution_to_analytic : not built yet - surface of revolution kept (tol %g)\n", tol);
    return -1;
}

int pcurve_to_arc(const gco_pcurve* curve, double tol, gco_conic** conic) {
    (void)curve;
    (void)conic;
    log_debug("pcurve_to_arc : not built yet - pcurve not converted (tol %g)\n", tol);
    return -1;
}
