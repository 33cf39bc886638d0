// Exact solid, volume, skin, face and isolated-solid readers: not built yet
// (see brep_readers.h).
#include "catia4/brep/brep_readers.h"

#include "catia4/read/unread_entities.h"

int read_solide_gco(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&) {
    log_reader_not_built("read_solide_gco");
    const int32_t types[] = {7};
    report_unread_entities(model, types, 1, gco_ids, "exact solid");
    return 0;
}

int read_volumes_gco(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&) {
    log_reader_not_built("read_volumes_gco");
    const int32_t types[] = {317};
    report_unread_entities(model, types, 1, gco_ids, "volume");
    return 0;
}

int read_skins_gco(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&, int) {
    log_reader_not_built("read_skins_gco");
    const int32_t types[] = {13, 35};
    report_unread_entities(model, types, 2, gco_ids, "skin");
    return 0;
}

int read_fac_gco_block(int32_t model, int32_t* gco_ids, gco_block*, const DrawingList&) {
    log_reader_not_built("read_fac_gco_block");
    const int32_t types[] = {6};
    report_unread_entities(model, types, 1, gco_ids, "face");
    return 0;
}

int RD_isol_CATIA(int32_t, int32_t, gco_data*, int32_t*, int32_t*) {
    log_reader_not_built("RD_isol_CATIA");
    return KW_READER_NOT_BUILT;
}

void reset_solid_reader_flags() {}
void clear_face_layer_table() {}
void close_surface_check_file() {}
