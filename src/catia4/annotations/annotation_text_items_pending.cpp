// Text item routines whose item reader is not built yet: they report so at
// debug level and fail, so that a text asked of them is skipped, not made up.
#include "base/message_log.h"
#include "catia4/annotations/note_text_engine.h"

int get_text_item_string(int32_t, int, int, int32_t*, std::string*) {
    log_debug("Debug: get_text_item_string not built yet\n");
    return -4;
}

int get_text_item_details(int32_t, int, int, AnnotItemDetails*) {
    log_debug("Debug: get_text_item_details not built yet\n");
    return -4;
}

int get_note_text_lines(int32_t, int, std::vector<int32_t>*, std::vector<int32_t>*, std::vector<int32_t>*) {
    log_debug("Debug: get_note_text_lines not built yet\n");
    return -4;
}
