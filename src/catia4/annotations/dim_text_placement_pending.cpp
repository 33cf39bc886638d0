// The run placement and the simple text box of the dimension text engine,
// not built yet: they report so at debug level and fail, so that a text box
// asked of them is refused instead of made up.
#include "base/message_log.h"
#include "catia4/annotations/dim_text_box.h"

int place_dim_text_run(int32_t /*d*/, int /*run*/, DimTextPlacedRun* /*out*/) {
    log_debug("Debug: place_dim_text_run not built yet\n");
    return -1;
}

int get_dim_text_box_simple(int32_t /*d*/, double* /*direction*/, double* /*corners*/) {
    log_debug("Debug: get_dim_text_box_simple not built yet\n");
    return -1;
}
