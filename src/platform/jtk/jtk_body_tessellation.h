// The kernel bodies of a part, and the faces of its JT B-rep, as tri-strip
// sets, made by the file writer at
// each export and dropped after it: the part and its shapes are not changed.
//
// Each body tag of the part is meshed by the kernel layer's facetting
// service (pk_facet.h); an assembly tag stands for the bodies its instances
// place (nested assemblies too), each moved by its instance's
// transformation. The faces of all the part's bodies are grouped by
// appearance, and each group becomes one tri-strip set (greedy strips,
// jtk_tri_strips.h) with a normal per vertex, positions in the part's units:
//   - a face's material attached through the editable bodies
//     (JtkXTFace::attachMaterial), else
//   - a material of the face's kernel colour (SDL/TYSA_COLOUR) and
//     translucency (SDL/TYSA_TRANSLUCENCY), each taken from the face, else
//     from its body; faces of one colour share it; else
//   - the part's material: the set carries no material of its own and takes
//     the part's (or none, when the part has none).
// Each shell of the part's JT B-rep is drawn the same way: each of its faces
// a sheet of the kernel from its surface and (u, v) loops (turned inside out
// for a reversed face), the shell's sheets sewn along the edges they share
// (the body builder's gap, 1e-4 m) and the bodies the sewing gives meshed,
// so that faces meeting at an edge share its points and a closed shell is
// one closed mesh; sheets that do not sew are meshed alone. Everything made
// is deleted again. Each face is drawn in its material (else the part's);
// faces that give no sheet or no triangle are counted in one
// JtkFAULT_TESSELLATION_FAILED warning, "N JT B-rep faces could not be
// tessellated".
// Groups come in the order of their first face (bodies in the part's order,
// faces in the order the kernel lists them), so the same scene gives the
// same shapes.
//
// Faults, each naming the body by its tag, with the part's name as context:
//   - a body that yields no triangle (the facetting service answered a
//     code, or meshed no face; a dead tag; an assembly instance that places
//     no body or assembly; a transformation that cannot be read):
//     JtkFAULT_TESSELLATION_FAILED of severity JtkFAULT_GEOMETRY, "XT body N
//     could not be tessellated";
//   - a body some of whose faces gave no triangle: the same code as a
//     JtkFAULT_WARNING, "XT body N could not be tessellated in full: K faces
//     left out";
//   - a wire or acorn body, which has no faces to draw: an information fault
//     (JtkFAULT_SHAPE_NOT_WRITTEN), "XT body N is a wire or acorn body:
//     nothing to tessellate".
// The other bodies of the part are still drawn.
#ifndef KW_PLATFORM_JTK_JTK_BODY_TESSELLATION_H
#define KW_PLATFORM_JTK_JTK_BODY_TESSELLATION_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/jtk/jtk_shape.h"

class JtkPart;

// How finely bodies are meshed; 0 or less leaves it to the facetting
// service (max(1e-6 m, 5e-4 x the body's box diagonal) and 0.35 rad).
struct JtkBodyTessellationOptions {
  double chordalDeviation = 0.0;  // metres
  double angle = 0.0;             // radians
};

struct JtkBodyTessellationFault {
  int code;             // JtkFaultCode
  int severity;         // JtkFaultSeverity
  std::string message;  // naming the body
};

// What the bodies of one part became.
struct JtkBodyTessellation {
  // The materials made for kernel colours, which the shapes carry (listed
  // first, so they outlive the shapes).
  std::vector<std::unique_ptr<JtkMaterial>> materials;
  std::vector<std::unique_ptr<JtkTriStripSet>> shapes;  // one per appearance group
  std::vector<JtkBodyTessellationFault> faults;         // in the order met
  size_t triangles = 0;                                 // triangles of all shapes
  size_t strips = 0;                                    // strips of all shapes
};

// Tessellates the bodies of part into out (emptied first).
void jtkTessellatePartBodies(const JtkPart& part, const JtkBodyTessellationOptions& options,
                             JtkBodyTessellation& out);

#endif
