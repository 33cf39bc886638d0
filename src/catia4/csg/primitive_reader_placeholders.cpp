// Primitive and feature readers not built yet (see
// primitive_reader_placeholders.h).
#include "catia4/csg/primitive_reader_placeholders.h"

#include "catia4/read/unread_entities.h"

namespace {

void not_built(const char* reader, int32_t* status) {
    log_reader_not_built(reader);
    *status = KW_READER_NOT_BUILT;
}

}  // namespace

void read_prim_transform(int32_t, int32_t, int32_t, const double*, const double*, int32_t*, gco_block*, int32_t*,
                         int32_t* status) {
    not_built("read_prim_transform", status);
}

void read_prim_until(int32_t, int32_t, int32_t, const double*, const double*, int32_t*, gco_block*, int32_t*,
                     int32_t* status) {
    not_built("read_prim_until", status);
}

void read_prim_draft(int32_t, int32_t, int32_t, const double*, const double*, int32_t*, gco_block*, int32_t*,
                     int32_t* status) {
    not_built("read_prim_draft", status);
}

void read_prim_shell(int32_t, int32_t, int32_t, const double*, const double*, int32_t*, gco_block*, int32_t*,
                     int32_t* status) {
    not_built("read_prim_shell", status);
}

void read_prim_thickness(int32_t, int32_t, int32_t, const double*, const double*, int32_t*, gco_block*, int32_t*,
                         int32_t* status) {
    not_built("read_prim_thickness", status);
}

void read_prim_skin_data(int32_t, int32_t, int32_t, int32_t* skin, int32_t* kind, int32_t* parameter,
                         int32_t* status) {
    *skin = 0;
    *kind = 0;
    *parameter = 0;
    not_built("read_prim_skin_data", status);
}

void read_prim_until_limits(int32_t, int32_t, int32_t, const unsigned char*, const unsigned char*, int32_t*,
                            gco_block*, int32_t, int32_t* status) {
    not_built("read_prim_until_limits", status);
}
