// Reworking a whole body with Open CASCADE's shape healing and upgrade
// tools: the repairs (pk_repairs.cpp) and the merging, simplification and
// splitting calls (pk_simplify.cpp). Internal to src/platform/pk/.
//
// The body's completed shape is shared with its older versions and never
// changes, so a tool that changes shapes in place works on a copy:
//
//   BodyCopy copy;
//   if (int code = copy_body(body, &copy)) return code;
//   ... a tool changes copy.shape, or makes a new shape with a history
//       (from copy.shape's sub-shapes) ...
//   return import_reworked(copy, result, &tool_history, tracking);
//
// import_reworked keeps the tags of the entities the tool kept, changed or
// split (the first piece; the others get copies of its attributes) and makes
// the result the body's new form.
#ifndef KW_PLATFORM_PK_PK_REWORK_H
#define KW_PLATFORM_PK_PK_REWORK_H

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>

#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

// A copy of a body's completed shape and the history from the body's
// entities to their copies.
struct BodyCopy {
    int body = 0;
    int type = 0;  // the body's type (KI_body_solid, ...)
    std::shared_ptr<const CompletedBody> before;
    TopoDS_Shape shape;
    BRepTools_History history;

    // The copy of one of the body's entities (null when it has none).
    TopoDS_Shape copy_of(int tag) const;
};

// Copies a solid or sheet body's completed shape. KI_bad_tag,
// KI_wrong_class (another class, or a wire or acorn body), or the
// completion's code.
int copy_body(int body, BodyCopy* copy);

// True when a face of shape has a loop that only runs out and back along
// one edge (enclosing nothing) or two loops that share an edge (damaged
// input). Open CASCADE's wire orientation fix runs into a
// replacement cycle on such a face that recurses until the stack runs out, so
// the repairs and heals refuse them. An edge used twice within a loop that
// has other edges (a seam; the two seams of a torus's one loop) is allowed.
bool has_degenerate_loops(const TopoDS_Shape& shape);

// Whether Open CASCADE's checker finds a shape valid as a body of that type
// (KI_body_solid, _sheet): each shell (and each face in no shell) on its
// own, its faces oriented alike; a solid body's shape holds solids, their
// shells closed and their volumes positive.
bool shape_valid(const TopoDS_Shape& shape, int body_type);
// The same for a completed body's shape, through its shell checks.
bool shape_valid(const CompletedBody& completed, int body_type);

// Makes result (the copy reworked; rework the history from the copy's
// sub-shapes to result's, null when the tool changed the copy in place) the
// body's new form, with the tags kept as above. When tracking is not null,
// fills it with what was deleted and made (pk.h); it must be empty.
// Journaled; 0 or a code, the session unchanged then.
int import_reworked(const BodyCopy& copy, const TopoDS_Shape& result, const BRepTools_History* rework,
                    PK_TOPOL_track_r_t* tracking = nullptr);

}  // namespace pk_layer

#endif
