/*
 * Holds one global label buffer that is checked and rewritten in place.
 */
#include "facet/source_id_label.h"

#include <cstdio>
#include <cstring>

char source_id_label[kSourceIdLabelSize] = "CATIA id";

void settle_source_id_label() {
    // An unterminated buffer counts as 64 here, so it is replaced too.
    const size_t n = strnlen(source_id_label, sizeof(source_id_label));
    if (n == 0 || n >= 20) std::snprintf(source_id_label, sizeof(source_id_label), "%s", "orig id");
}
