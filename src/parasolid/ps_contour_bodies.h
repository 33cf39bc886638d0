// Contour face bodies: the planar face body of one region (cont_sol) of a
// sweep primitive's contour, which the sweep drivers (ps_sweep_bodies.h)
// sweep or swing into a solid. Two methods, each with a linear form (prisms)
// and a rotational form (vases, which first close an open profile to the
// axis):
//   method 1, topology: kernel curves and points of the region's curves and
//     one CRTOBY body of a shell, the contour face and a second "rubber" face
//     along the same edges the other way, which is then pierced away; the
//     plane, curves and points are attached after;
//   method 2, scribing: the region's single loop scribed on a minimum body,
//     the plane attached to the face the closed loop encloses.
//
// The contour plane is nine reals: origin, first and second in-plane
// direction; its normal is their unit cross product. Loops run as the model
// gives them; the contour face is made so that its normal is the plane's
// (method 1 turns a loop round where it winds the other way: the outer loop
// counter-clockwise about the normal, holes clockwise; method 2 attaches the
// plane against the face's normal when the loop winds clockwise), so that
// the sweep gives a solid of positive volume whichever way the model's loops
// run.
//
// Lengths handed to the kernel are model lengths divided by the kernel
// scale. Every builder returns 0 with the face body's tag, or -1 (or the
// kernel code where stated) with 0 written as the tag after the reason was
// logged as an error; a builder that fails deletes the body it was making.
// The curves, points and planes made on the way are deleted once the body
// holds its copies of them, so a builder leaves nothing in the kernel but its
// body.
#ifndef KW_PARASOLID_PS_CONTOUR_BODIES_H
#define KW_PARASOLID_PS_CONTOUR_BODIES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct cont_sol;
struct gco_pcurve;
struct gco_string;

// Kernel curves and vertex points of the curves of a region, loop by loop,
// with the model points sampled along each curve (for the loop checks). Owns
// the kernel curves and points: they are deleted with the record.
struct contour_kernel_curves {
    std::vector<int> curves;          // kernel curve of each curve, in loop order
    std::vector<int> points;          // kernel point at the start of each curve
    std::vector<int32_t> ids;         // GCO id of each curve; 0 for a closing line made here
    std::vector<int> loop_sizes;      // curves per loop, in order
    std::vector<double> samples;      // model points (x, y, z) sampled along the curves, curve after curve
    std::vector<std::size_t> first_sample;  // index into samples (in points) of each curve's first sample
    std::vector<std::size_t> sample_count;  // points sampled along each curve (2 or more)

    contour_kernel_curves() = default;
    contour_kernel_curves(const contour_kernel_curves&) = delete;
    contour_kernel_curves& operator=(const contour_kernel_curves&) = delete;
    ~contour_kernel_curves();

    // Appends one curve (its kernel curve and start point, owned from now
    // on) with its sampled model points (count >= 2).
    void add(int curve, int point, int32_t id, const double* model_points, std::size_t count);
};

// Method 1, linear: the face body of the region's loops (all of them).
int contour_face_body_topology(const cont_sol* region, gco_block* block, const double plane[9], int* body);

// Method 2, linear: -1 at once for a region of other than one loop.
int contour_face_body_scribed(const cont_sol* region, gco_block* block, const double plane[9], int* body);

// Method 1, rotational: a closed profile (flag not 0) as the linear form; an
// open one (flag 0) closed to the axis through axis_point along axis_dir
// first.
int vase_face_body_topology(const cont_sol* region, const double axis_point[3], const double axis_dir[3],
                            gco_block* block, const double plane[9], int* body);

// Method 2, rotational: -1 at once for a region of other than one loop. An
// open profile swung less than 6.28318 is closed to the axis; swung further it
// stays a wire body, with no plane.
int vase_face_body_scribed(const cont_sol* region, double sweep_angle, const double axis_point[3],
                           const double axis_dir[3], gco_block* block, const double plane[9], int* body);

// The method-1 kernel curve and the kernel point at the start of each of
// the n curves (GCO ids) of a loop, appended to *out as one loop. 0 or -1.
int contour_curves_and_vertices(int n, const int32_t* curve_ids, gco_block* block, contour_kernel_curves* out);

// The graph CRTOBY is given for a contour face of loops of the given sizes
// (curves per loop): entities numbered 1 to M = 2 (L + N) + 4 for L loops of
// N curves in all: 1 the body, 2 its shell, 3 the contour face, 4 the rubber
// face, 5 .. 4 + L the loops of face 3, 5 + L .. 4 + 2L those of face 4,
// then one edge per curve in order, then one vertex per curve (vertex k at
// the start of curve k). Loop i of face 3 runs along its edges in order (in
// reverse, each negated, when reversed[i]); loop i of face 4 the other way.
// Edge k runs from vertex k to the next vertex of its loop (the loop's first
// for its last edge).
struct contour_face_graph {
    std::vector<int> types;                  // class of entity i + 1
    std::vector<std::vector<int>> children;  // children (identifiers) of entity i + 1
};
contour_face_graph make_contour_face_graph(const std::vector<int>& loop_sizes, const std::vector<bool>& reversed);

// The face body by topology of the loops in curves (closed loops, each
// curve starting where the one before it ends). 0 or -1.
int build_contour_face_body(const contour_kernel_curves& curves, const double plane[9], int* body);

// The n curves scribed in order on a new minimum body: its tag in *body and
// *copy. 0 or -1 (the body deleted).
int scribed_contour_body(int n, const int32_t* curve_ids, gco_block* block, int* body, int* copy);

// Scribes the lines that close an open profile of n curves to the axis onto
// body: from its end down to the axis, along the axis, and up to its start.
// 0, the sum of the failing line statuses, or the first failing SCRIBE code.
int close_vase_profile_to_axis(int n, const int32_t* curve_ids, const double axis_point[3],
                               const double axis_dir[3], gco_block* block, int body);

// The method-1 kernel curve of the curve in slot (sense +1): a pcurve that is
// a circular arc within 0.01 / unit as that conic, anything else as its edge
// curve. 0 or non-zero.
int contour_curve_to_kernel(gco_data* slot, int sense, int* curve_tag);

// The method-2 kernel curve of the curve in slot: straight curves as lines,
// a pcurve arc as its whole circle, a conic too large for the kernel as its
// NURBS form, anything else as its edge curve. 0 or non-zero.
int scribe_curve_to_kernel(gco_data* slot, int sense, int* curve_tag);

// Kernel lines of a two-point string and of a degree-1 pcurve of two control
// points: from the first point to the second for sense 1 or more, else the
// other way. 0, -1 for another form, or the kernel's code.
int string_line_to_kernel(const gco_string* string, int sense, int* curve_tag);
int pcurve_line_to_kernel(const gco_pcurve* pcurve, int sense, int* curve_tag);

// The scribing loop: each of the n curves scribed onto body from the end of
// the one before. 0, -1 after "Error - contour self intersects", or the
// failing call's status.
int scribe_contour_curves(int body, int n, const int32_t* curve_ids, gco_block* block);

// Whether slot id of block holds a curve a contour may use (a conic, string
// or pcurve).
bool is_contour_curve(const gco_block* block, int32_t id);

// The points sampled along a contour curve, from its start to its end (33
// points, model units). 0, or -1 for a slot that holds no contour curve or a
// curve that cannot be evaluated.
int sample_contour_curve(gco_block* block, int32_t id, std::vector<double>* points);

// Whether the loops of curves (model samples) cross each other or
// themselves, seen in the plane whose normal is given; closed: the loops are
// closed (their last curve runs back to their first).
bool contour_loops_cross(const contour_kernel_curves& curves, const double normal[3], bool closed);

#endif
