// Direct fit of string edge (u, v) curves (see the header).
#include "geometry/edge_uv_string_fit.h"

#include "base/message_log.h"

int make_string_edge_uv_curve_fit(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                                  gco_pcurve** out) {
    (void)slots;
    (void)ends;
    (void)out;
    log_debug("make_string_edge_uv_curve_fit : not built yet - string %d on surface %d (sense %d) takes the general "
              "route\n",
              curve, surf, sense);
    return -1;
}
