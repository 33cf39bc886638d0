// Exact solid, volume, skin, face and isolated-solid readers: not built yet
// (see brep_readers.h).
#include "catia4/brep/brep_readers.h"

#include <initializer_list>

#include "catia4/read/unread_entities.h"

namespace {

// A pass not built yet: every selected entity of its types is reported.
int unread_pass(const char* reader, int32_t model, const int32_t* gco_ids, std::initializer_list<int32_t> types,
                const char* name) {
    log_reader_not_built(reader);
    report_unread_entities(model, types.begin(), static_cast<int>(types.size()), gco_ids, name);
    return 0;
}

}  // namespace

int read_solide_gco(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&) {
    return unread_pass("read_solide_gco", model, gco_ids, {7}, "exact solid");
}

int read_volumes_gco(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&) {
    return unread_pass("read_volumes_gco", model, gco_ids, {317}, "volume");
}

int read_skins_gco(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&, int) {
    return unread_pass("read_skins_gco", model, gco_ids, {13, 35}, "skin");
}

int read_fac_gco_block(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&) {
    return unread_pass("read_fac_gco_block", model, gco_ids, {6}, "face");
}

int read_ws_faces_gco(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&, int32_t) {
    return unread_pass("read_ws_faces_gco", model, gco_ids, {6}, "face");
}

void reset_solid_reader_flags() {}
