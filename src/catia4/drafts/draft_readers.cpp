// Draft reader services: not built yet (see draft_readers.h).
#include "catia4/drafts/draft_readers.h"

#include "base/message_log.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/unread_entities.h"

int read_drafts_gco(int32_t, int32_t, ReadIdMap, gco_block*, DrawingList* drawings) {
    log_reader_not_built("read_drafts_gco");
    drawings->ids.clear();
    log_warn("Warning: drafts not yet read\n");
    raise_read_error();
    return 0;
}

int read_draw_annotations_gco(int32_t model, int32_t, ReadIdMap gco_ids, gco_block*) {
    log_reader_not_built("read_draw_annotations_gco");
    const int32_t types[] = {91, 98, 99, 100, 102};
    report_unread_entities(model, types, 5, gco_ids, "annotation");
    return 0;
}

int entity_bpln(int32_t, int32_t, int32_t, int32_t, int32_t* plane) {
    *plane = 0;
    return 1;
}

bool is_required_bpln(int32_t plane, const gco_data*, int32_t) { return plane == 0; }

bool find_drawing_by_bpln(const gco_data*, int32_t, int32_t) { return false; }

int get_bpln_transform(int32_t, int32_t, double transform[12]) {
    log_reader_not_built("get_bpln_transform");
    for (int i = 0; i < 12; ++i) transform[i] = 0.0;
    return -1;
}

int RD_dditto_CATIA(int32_t, int32_t, int32_t, gco_block*, ReadIdMap, int32_t, const DrawingList&) {
    log_reader_not_built("RD_dditto_CATIA");
    return KW_READER_NOT_BUILT;
}

int RD_dsymbol_CATIA(int32_t, int32_t, int32_t, int32_t, int32_t, gco_block*, ReadIdMap, int32_t, const DrawingList&) {
    log_reader_not_built("RD_dsymbol_CATIA");
    return KW_READER_NOT_BUILT;
}

int dr_vis_attr(int32_t, gco_data*, int32_t, int32_t, int32_t, const XmatCell*, int32_t, int32_t,
                const DrawingList& drawings) {
    // Views exist only through the draft pass; with no drawing there is no
    // view visibility to attach.
    if (!drawings.ids.empty()) log_reader_not_built("dr_vis_attr");
    return 0;
}
