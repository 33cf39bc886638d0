// Degenerate ends of a pcurve (see pcurve_degenerate_ends.h).
#include "conditioning/pcurve_degenerate_ends.h"

#include "base/message_log.h"

int fix_degen_pcurve_ends(gco_pcurve* pcurve, double tol) {
    (void)pcurve;
    log_debug("fix_degen_pcurve_ends : not built yet - pcurve ends left as they are (tol %g)\n", tol);
    return 0;
}
