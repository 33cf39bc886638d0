// Facets of a kernel body: a C++ service of the kernel layer for writers that
// draw bodies (it is not a kernel call and takes no part in roll-back). No
// Open CASCADE header reaches this file.
//
// pk_facet_body meshes a copy of the body's completed shape on one thread, so
// the body and its kept shape stay as they were, and gives per face its
// nodes, triangles and normals, in metres like every length that crosses the
// kernel interface.
#ifndef KW_PLATFORM_PK_PK_FACET_H
#define KW_PLATFORM_PK_PK_FACET_H

#include <vector>

namespace pk_layer {

// How finely a body is meshed.
struct FacetOptions {
    // The largest distance between a triangle and its face (metres); 0 or
    // less: max(1e-6 m, 5e-4 x the diagonal of the body's box). A value
    // asked for below 1e-6 m is taken as 1e-6 m.
    double chordal_deviation = 0.0;
    // The largest angle between the normals at the two ends of a triangle's
    // side (radians); 0 or less: 0.35. A value asked for below 0.01 is taken
    // as 0.01.
    double angle = 0.35;
};

// The mesh of one face of a body.
// Every triangle has area (three distinct corners off one line), and every
// node normal lies within 90 degrees of the normal of each triangle the node
// is a corner of.
struct FacetFace {
    int face = 0;                  // the face's tag
    std::vector<double> nodes;     // x, y, z per node (metres)
    std::vector<double> normals;   // x, y, z per node: unit, out of the body's material
    std::vector<int> triangles;    // three node indices each, anticlockwise seen from the normals' side
};

// The mesh of a body: its faces in the order the body lists them
// (PK_BODY_ask_faces), the faces that gave no triangle left out and counted.
// The back of a lamina (a sheet's face without a surface whose loops run
// the other way over a face with one) is drawn by that face: it is neither
// listed nor counted.
struct FacetBody {
    std::vector<FacetFace> faces;
    int unmeshed_faces = 0;  // faces that gave no triangle (no surface, open loops, meshing failed)
    // Of those, the faces not meshed because their edges lie far off their
    // surfaces (farther than the edge's tolerance, ten chordal deviations and
    // a hundredth of the face's box diagonal).
    int off_surface_faces = 0;
};

// Meshes body (a body tag). 0 with *out filled (a body none of whose faces
// meshed answers 0 with no faces: the caller decides what that means; a
// wire or acorn body, which has no faces to mesh, answers 0 with none);
// KI_bad_tag, KI_wrong_class, KI_null_argument, KI_geometry_missing when the
// body cannot be completed, KI_aborted after KABORT, KI_over_time_budget
// past the call's time budget (pk.h); KI_bad_value for an
// option that is not a finite number; KI_invalid_geometry when Open CASCADE
// fails on the body as a whole, KI_out_of_memory, KI_internal_failure. With
// any code *out is left empty. Never throws.
int pk_facet_body(int body, const FacetOptions& options, FacetBody* out);

}  // namespace pk_layer

#endif
