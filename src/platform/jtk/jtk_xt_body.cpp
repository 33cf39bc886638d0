// Editable kernel bodies (see jtk_xt_body.h).
#include "platform/jtk/jtk_xt_body.h"

#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_pk_array.h"
#include "platform/pk/pk.h"

int jtkXTEntityId(int entity) {
  PK_ATTDEF_t definition = 0;
  if (PK_ATTDEF_find("XT_ENTITY_ID", &definition) != KI_no_errors || definition == 0) return -1;
  JtkPkArray<PK_ATTRIB_t> attributes;
  if (PK_ENTITY_ask_attribs(entity, definition, &attributes.count, &attributes.items) != KI_no_errors ||
      attributes.count == 0)
    return -1;
  JtkPkArray<int> values;
  if (PK_ATTRIB_ask_ints(attributes.items[attributes.count - 1], 0, &values.count, &values.items) != KI_no_errors ||
      values.count == 0)
    return -1;
  return values.items[0];
}

int JtkXTFace::attachMaterial(JtkMaterial* material) { return part_->attachXTFaceMaterial(tag_, material); }

JtkMaterial* JtkXTFace::getMaterial() const { return part_->getXTFaceMaterial(tag_); }

JtkXTFace* JtkXTShell::getFace(int index) {
  if (index < 0 || index >= numFaces()) return nullptr;
  return &faces_[static_cast<size_t>(index)];
}

JtkXTShell* JtkXTRegion::getShell(int index) {
  if (index < 0 || index >= numShells()) return nullptr;
  return &shells_[static_cast<size_t>(index)];
}

JtkXTRegion* JtkXTBody::getRegion(int index) {
  if (index < 0 || index >= numRegions()) return nullptr;
  return &regions_[static_cast<size_t>(index)];
}

int jtkOpenXTBody(JtkPart* part, int tag, JtkXTBody* body) {
  PK_CLASS_t cls = 0;
  if (int code = PK_ENTITY_ask_class(tag, &cls)) return code;
  if (cls != KI_class_body) return KI_wrong_class;
  JtkPkArray<PK_SHELL_t> shells;
  if (int code = PK_BODY_ask_shells(tag, &shells.count, &shells.items)) return code;
  JtkXTBody opened(tag);
  JtkXTRegion region;
  for (int s = 0; s < shells.count; ++s) {
    JtkXTShell shell(shells.items[s]);
    JtkPkArray<PK_FACE_t> faces;
    if (int code = PK_SHELL_ask_oriented_faces(shells.items[s], &faces.count, &faces.items, nullptr))
      return code;
    for (int f = 0; f < faces.count; ++f)
      shell.addFace(JtkXTFace(part, faces.items[f], jtkXTEntityId(faces.items[f])));
    region.addShell(std::move(shell));
  }
  opened.addRegion(std::move(region));
  *body = std::move(opened);
  return 0;
}
