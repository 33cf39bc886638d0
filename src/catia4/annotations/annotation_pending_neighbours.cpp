// Readers of the annotation reader not built yet: the run placement and the
// simple text box of the dimension text engine, and the line, score and
// frame parameters of the text routines. Each reports so at debug level and
// fails, so that what is asked of them is refused instead of made up.
#include "base/message_log.h"
#include "catia4/annotations/annotation_text_items.h"
#include "catia4/annotations/dim_text_box.h"

int place_dim_text_run(int32_t /*d*/, int /*run*/, DimTextPlacedRun* /*out*/) {
    log_debug("Debug: place_dim_text_run not built yet\n");
    return -1;
}

int get_dim_text_box_simple(int32_t /*d*/, double* /*direction*/, double* /*corners*/) {
    log_debug("Debug: get_dim_text_box_simple not built yet\n");
    return -1;
}

int annot_text_line_params(int32_t /*d*/, int /*type*/, double* /*spacing*/, int32_t* /*codes*/, int32_t* /*extra*/) {
    log_debug("Debug: annot_text_line_params not built yet\n");
    return -1;
}

int annot_score_params(int32_t /*d*/, double* /*distance*/, int32_t* /*code*/) {
    log_debug("Debug: annot_score_params not built yet\n");
    return -1;
}

int annot_frame_params(int32_t /*d*/, double* /*distance*/, int32_t* /*code*/) {
    log_debug("Debug: annot_frame_params not built yet\n");
    return -1;
}
