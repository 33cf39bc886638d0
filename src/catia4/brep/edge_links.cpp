// Links of a face edge's (u,v) curve (see edge_links.h).
#include "catia4/brep/edge_links.h"

#include "gco/objects/pcurve.h"

void edge_set_links(gco_pcurve* curve, int which, int32_t value) {
    // A rejected call leaves the stored link as it was; a value of 0 clears it.
    if (curve == nullptr || value < 0 || (which != 1 && which != 2)) return;
    const uint16_t low = static_cast<uint16_t>(value % 65536);
    // The largest value, 2^31 - 1, gives 32767 here, which still fits the signed half; 200000
    // splits into low 3392 and high 3.
    const int16_t high = static_cast<int16_t>(value > 65535 ? value / 65536 : 0);
    if (which == 1) {
        curve->link1_low = low;
        curve->link1_high = high;
    } else {
        curve->link2_low = low;
        curve->link2_high = high;
    }
}

void edge_get_links(const gco_pcurve* curve, int32_t* link1, int32_t* link2) {
    int32_t a = 0, b = 0;
    if (curve != nullptr) {
        // Widened before the sum: 3392 + 3 * 65536 gives back 200000.
        a = static_cast<int32_t>(curve->link1_low) + static_cast<int32_t>(curve->link1_high) * 65536;
        b = static_cast<int32_t>(curve->link2_low) + static_cast<int32_t>(curve->link2_high) * 65536;
    }
    // Either output may be null when the caller wants only one link.
    if (link1 != nullptr) *link1 = a;
    if (link2 != nullptr) *link2 = b;
}
