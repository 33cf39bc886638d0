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
