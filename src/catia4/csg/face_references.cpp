// Faces of face references: not built yet (see face_references.h).
#include "catia4/csg/face_references.h"

#include "catia4/read/unread_entities.h"

int32_t* resolve_face_ref(int32_t, int32_t, int32_t, int32_t* count, int32_t* status) {
    log_reader_not_built("resolve_face_ref");
    *count = 0;
    *status = 2;
    return nullptr;
}

int32_t* get_local_solid_faces(int32_t, int, int32_t* count, int32_t**, int32_t* status) {
    log_reader_not_built("get_local_solid_faces");
    *count = 0;
    *status = 4;
    return nullptr;
}

int32_t* get_operand_local_solid_faces(int32_t, int32_t* count) {
    log_reader_not_built("get_operand_local_solid_faces");
    *count = 0;
    return nullptr;
}
