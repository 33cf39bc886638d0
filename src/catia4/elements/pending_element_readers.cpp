// Element readers not built yet (see pending_element_readers.h).
#include "catia4/elements/pending_element_readers.h"

#include "catia4/read/unread_entities.h"

namespace {

int not_built(const char* reader) {
    log_reader_not_built(reader);
    return KW_READER_NOT_BUILT;
}

int not_built_status(const char* reader, int32_t* status) {
    *status = KW_READER_NOT_BUILT;
    return not_built(reader);
}

}  // namespace

int dr_cat_dpoint(const XmatCell*, int32_t, void**) { return not_built("dr_cat_dpoint"); }
int dr_cat_dline(const XmatCell*, int32_t, void**) { return not_built("dr_cat_dline"); }
int dr_cat_dcircle(const XmatCell*, int32_t, void**) { return not_built("dr_cat_dcircle"); }
int dr_cat_dellipse(const XmatCell*, int32_t, void**) { return not_built("dr_cat_dellipse"); }
int dr_cat_dparabola(const XmatCell*, int32_t, void**) { return not_built("dr_cat_dparabola"); }
int dr_cat_dhyperbola(const XmatCell*, int32_t, void**) { return not_built("dr_cat_dhyperbola"); }
int dr_cat_dcrv(const XmatCell*, int32_t, void**) { return not_built("dr_cat_dcrv"); }

int dr_cat_space_text(int32_t, int32_t, int32_t, int32_t, gco_block*, int32_t, const DrawingList&) {
    log_reader_not_built("dr_cat_space_text");
    return 0;
}

int dr_cat_composite_curve(int32_t, int32_t, int32_t, int32_t, int, int32_t*, gco_block*) {
    return not_built("dr_cat_composite_curve");
}

int dr_cat_axis(int32_t, int32_t, const XmatCell*, int32_t, int32_t, int, gco_data*) {
    return not_built("dr_cat_axis");
}

int dr_cat_str_sweep(int32_t, const XmatCell*, int32_t, int32_t, int32_t, int32_t, gco_block*, int32_t* status) {
    return not_built_status("dr_cat_str_sweep", status);
}

int dr_cat_gpr_sweep(int32_t, const XmatCell*, int32_t, int32_t, int32_t, int32_t, gco_block*, int32_t* status) {
    return not_built_status("dr_cat_gpr_sweep", status);
}
