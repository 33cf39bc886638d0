// Stand-ins of the shared drawing routines that the background-plane search
// and the visibility reader call (drawing_routines.h), until their readers
// join: the classic dimension and draw text general data answer only
// whether the entity lies in the current view, as the plane search needs;
// every other output keeps its caller's value. The line texture mapping is
// complete.
#include <cstdint>

#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_state.h"
#include "catia4/read/unread_entities.h"

namespace {

// 0 when the entity's view word (bytes 6-7 of its Index record) is the
// current view, 14 when it is another, 1994 when its record cannot be read.
int32_t current_view_check(int32_t jent) {
    const int32_t d = entity_data_offset(jent);
    const int32_t a = d >= 16 ? data_pointer_at(d) : -1;
    if (a < 0 || !index_record_inside(a / 4)) return 1994;
    int32_t view = 0;
    get_current_view(&view);
    return entity_index_word6(a) == view ? 0 : 14;
}

}  // namespace

int map_line_texture(int texture) {
    switch (texture) {
        case 1: return 1;
        case 2: return 5;
        case 3: return 2;
        case 4: return 7;
        case 5: return 3;
        case 6: return 8;
        default: return -texture;
    }
}

void cirdig(int32_t, int32_t jdim, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
            int32_t* ier) {
    log_reader_not_built("cirdig");
    *ier = current_view_check(jdim);
}

void cirdtg(int32_t, int32_t jent, int32_t*, int32_t*, int32_t*, int32_t*, double*, double*, int32_t*, double*,
            int32_t*, int32_t*, int32_t* ier) {
    log_reader_not_built("cirdtg");
    *ier = current_view_check(jent);
}
