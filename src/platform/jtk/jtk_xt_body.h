// Kernel bodies of a part opened for editing: each body's regions, shells
// and faces as the kernel lists them, each face with its entity identifier,
// and materials attached to faces.
//
// A region is the material a body's shells bound. The kernel keeps no
// regions of its own, so a body (solid or sheet, and a wire or acorn body
// too) has one region holding all its shells, in the order
// PK_BODY_ask_shells gives them; a shell's faces are those of
// PK_SHELL_ask_oriented_faces, in its order. An editable body is a picture
// of the kernel body when it was opened: a body changed afterwards is
// opened again (JtkPart::getXTBodiesForEditing).
//
// A material attached to a face is kept by the face's kernel tag in the
// part, not in the editable body: it outlives the editable bodies, and the
// file writer gives the face's triangles that material.
#ifndef KW_PLATFORM_JTK_JTK_XT_BODY_H
#define KW_PLATFORM_JTK_JTK_XT_BODY_H

#include <unordered_map>
#include <vector>

#include "platform/jtk/jtk_entity.h"

class JtkPart;

// The entity identifier of a kernel entity: the first integer of its last
// "XT_ENTITY_ID" attribute, -1 when it has none (or the kernel cannot
// answer: a dead tag, no such definition).
int jtkXTEntityId(int entity);

class JtkXTFace {
 public:
  JtkXTFace(JtkPart* part, int tag, int entityId) : part_(part), tag_(tag), entityId_(entityId) {}
  int getTag() const { return tag_; }            // the kernel face
  int getEntityId() const { return entityId_; }  // as jtkXTEntityId, read when the body was opened
  // Attaches a material to the face (kept in the part by the face's tag; a
  // later one replaces it). 1, or 0 for null.
  int attachMaterial(JtkMaterial* material);
  JtkMaterial* getMaterial() const;  // the face's material in the part, null when none

 private:
  JtkPart* part_;  // the part whose body it is
  int tag_;        // kernel tag of the face
  int entityId_;   // its entity identifier, -1 when none
};

class JtkXTShell {
 public:
  explicit JtkXTShell(int tag) : tag_(tag) {}
  int getTag() const { return tag_; }
  int numFaces() const { return static_cast<int>(faces_.size()); }
  JtkXTFace* getFace(int index);  // null outside 0 .. numFaces() - 1
  void addFace(const JtkXTFace& face) { faces_.push_back(face); }

 private:
  int tag_;                       // kernel tag of the shell
  std::vector<JtkXTFace> faces_;  // in the kernel's order
};

class JtkXTRegion {
 public:
  int numShells() const { return static_cast<int>(shells_.size()); }
  JtkXTShell* getShell(int index);  // null outside 0 .. numShells() - 1
  void addShell(JtkXTShell shell) { shells_.push_back(std::move(shell)); }

 private:
  std::vector<JtkXTShell> shells_;  // in the kernel's order
};

class JtkXTBody {
 public:
  explicit JtkXTBody(int tag) : tag_(tag) {}
  int getTag() const { return tag_; }
  int numRegions() const { return static_cast<int>(regions_.size()); }
  JtkXTRegion* getRegion(int index);  // null outside 0 .. numRegions() - 1
  void addRegion(JtkXTRegion region) { regions_.push_back(std::move(region)); }

 private:
  int tag_;                          // kernel tag of the body
  std::vector<JtkXTRegion> regions_;  // one (see above)
};

// Opens a kernel body for editing: 0 with *body filled, or the kernel's
// code (KI_bad_tag for a dead tag, KI_wrong_class for a tag that is not a
// body, such as an assembly) and *body left empty.
int jtkOpenXTBody(JtkPart* part, int tag, JtkXTBody* body);

// What a part keeps of its editable bodies and face materials.
struct JtkXTBodyEdits {
  std::vector<JtkXTBody> bodies;  // by the part's body index (empty slot on failure)
  std::vector<int> errors;        // 0, or the kernel's code, by body index
  bool opened = false;            // getXTBodiesForEditing was called
  std::unordered_map<int, JtkMaterial*> faceMaterials;  // kernel face tag -> material
};

#endif
