#include "repair/fixups/psurface_edge_refit.h"

#include "base/message_log.h"

int fix_psurf_edge_string(gco_psurface*, int32_t form, const gco_string*, int32_t, double, const double*,
                          const double*, int32_t, const double*) {
    log_debug("fix_psurf_edge_string: not built yet (side %d left to the corner shift)\n", form);
    return -1;
}

int fix_psurf_edge_conic(gco_data*, gco_psurface*, int32_t form, void**, int32_t*, int32_t, double, const double*,
                         const double*, int32_t, int32_t, const double*, const double*) {
    log_debug("fix_psurf_edge_conic: not built yet (side %d left to the corner shift)\n", form);
    return -1;
}

int fix_psurf_edge_pcurve(gco_data*, gco_psurface*, int32_t form, gco_pcurve**, int32_t, double, const double*,
                          const double*, int32_t, int32_t, const double*, const double*) {
    log_debug("fix_psurf_edge_pcurve: not built yet (side %d left to the corner shift)\n", form);
    return -1;
}
