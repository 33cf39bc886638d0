// What the calls that sew faces share (CRSOFA, PK_BODY_sew_bodies).
// Internal to src/platform/pk/.
#ifndef KW_PLATFORM_PK_PK_SEWING_H
#define KW_PLATFORM_PK_PK_SEWING_H

#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>

#include <vector>

namespace pk_layer {

// The shells of a sewn shape, each marked closed or not (BRep_Tool::
// IsClosed): its shells, then each face in no shell as a shell of its own.
// Defined with the sewing of bodies.
std::vector<TopoDS_Shell> sewn_shells(const TopoDS_Shape& sewn);

}  // namespace pk_layer

#endif
