// Stand-ins for the geometry and appearance writers still to come: each says
// at debug level what it did not write.
#include "jt/geometry_writers.h"

#include "base/message_log.h"
#include "jt/primitive_output.h"

namespace {

void not_written(const char* writer, int id) {
    log_debug("%s: not built yet; GCO entity %d not written\n", writer, id);
}

// A B-rep solid left out says so plainly, as an error (the output lacks a
// solid of the model, and the line reaches the console): exact B-rep output
// is not available, and the option that writes the solid as facets.
void solid_not_written(const char* writer, int id) {
    not_written(writer, id);
    log_error("Brep GCO Id %d not written: exact B-rep output is not available (tess_output writes it as facets)\n",
              id);
}

// A surface or primitive solid left out says so on the console too, as a
// B-rep solid does: the output lacks an entity that was read.
void entity_not_written(const char* writer, const char* what, int id) {
    not_written(writer, id);
    log_error("%s GCO Id %d not written: its JT output is not available yet\n", what, id);
}

}  // namespace

JtkRegion* put_surface_jt_brep(gco_block*, int id, JtkRegion*, int, int* status) {
    entity_not_written("put_surface_jt_brep", "Surface", id);
    if (status) *status = -1;
    return nullptr;
}

JtkRegion* put_brep_jt(gco_block*, int id, int, JtkRegion*, int, int* status) {
    solid_not_written("put_brep_jt", id);
    if (status) *status = -1;
    return nullptr;
}

// The primitive becomes its checked B-rep block, whose solid would be written
// as any B-rep solid is; until exact output exists the block is released and
// the primitive reported as not written (tess_output writes it as facets,
// primitive_output.h).
JtkRegion* put_psol_jt_brep(gco_block* block, int id, int, JtkRegion*, int, int* status) {
    PrimitiveBrep brep;
    int converted = 0;
    if (checked_primitive_brep(block, id, &brep, &converted) != 0) {
        if (status) *status = converted;
        return nullptr;
    }
    not_written("put_psol_jt_brep", id);
    log_error("Primitive solid GCO Id %d not written: exact B-rep output is not available (tess_output writes it as "
              "facets)\n",
              id);
    if (status) *status = -1;
    return nullptr;
}

JtkFace* WR_Face_to_JT(gco_block*, int face_id, const int32_t*, int, int) {
    not_written("WR_Face_to_JT", face_id);
    return nullptr;
}

JtkRegion* create_region_from_faces(gco_block*, const int32_t*, const int32_t* faces, int count, int) {
    for (int i = 0; faces && i < count; i++) not_written("create_region_from_faces", faces[i]);
    return nullptr;
}

int put_brep_xt(gco_block*, int id, JtkPart*, int) {
    solid_not_written("put_brep_xt", id);
    return -1;
}

int put_open_solid_xt(gco_block*, int id, JtkPart*) {
    solid_not_written("put_open_solid_xt", id);
    return -1;
}

int put_surface_xt(gco_block*, int id, JtkPart*) {
    entity_not_written("put_surface_xt", "Surface", id);
    return -1;
}

int put_psol_xt(gco_block*, int id, JtkPart*) {
    entity_not_written("put_psol_xt", "Primitive solid", id);
    return -1;
}

int map_solid_faces_edges_to_part(gco_block*, int id, int) {
    log_debug("map_solid_faces_edges_to_part: not built yet; faces and edges of GCO entity %d not mapped\n", id);
    return 0;
}

int addBodyMaterial(gco_block*, JtkUnitHierarchy*) {
    log_debug("addBodyMaterial: not built yet; body materials not written\n");
    return 0;
}
