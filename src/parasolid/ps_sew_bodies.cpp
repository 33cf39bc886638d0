// Sewing of sheet bodies and the body report (see the header): not built yet.
#include "parasolid/ps_sew_bodies.h"

#include "base/message_log.h"

int sew_ps_bodies(int, int, std::vector<int>* tags, int*, double) {
    log_debug("sew_ps_bodies: not built yet; %d entities left unsewn\n", tags ? static_cast<int>(tags->size()) : 0);
    return tags && !tags->empty() ? 0 : -1;
}

int report_ps_bodies(int n, const int* tags, std::vector<ps_body_record>* records) {
    log_debug("report_ps_bodies: not built yet; every body kept\n");
    if (!records) return -1;
    records->assign(n > 0 ? n : 0, ps_body_record{});
    for (int i = 0; i < n; ++i) {
        (*records)[i].tag = tags ? tags[i] : 0;
        (*records)[i].keep = 1;
    }
    return 0;
}
