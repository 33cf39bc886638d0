// Conditioning of the contours of prism, pyramid, rotational-sweep and pipe
// primitives. After the contour curves are read they are GCO entities in the
// model's coordinates, in the order and direction the CATIA contour lists
// them, with small gaps between neighbours. The primitive builders need a
// clean profile: every curve a pcurve (or a string), placed by the primitive's
// two transforms, chained end to start in one direction, with coincident
// joints and lying exactly in the contour plane.
//
// Forms assumed:
//   - curve ids: GCO ids of one contour in list order, rewritten in place when
//     curves are reordered or dropped;
//   - closed flag: 1 for a closed contour (its last curve ends where the first
//     begins), anything else for an open one;
//   - plane axes and plane frame as in geometry/contour_planes.h;
//   - traspa, trasfc: the primitive transform and the parent transform,
//     twelve doubles each in the column order of primitive_characteristics.h.
//     Curves are moved by traspa first and trasfc second, the contour plane by
//     trasfc alone;
//   - joint points: six doubles, start x, y, z then end x, y, z of one curve
//     in traversal direction.
//
// The joint tolerance is 0.1 mm in model units (0.1 / unit scale when the unit
// scale is above 0.1, else 0.1). "<FEAT> : " lines are written at the
// reader debug level 21. Statuses: 0 success, -1 failure after a message.
#ifndef KW_CATIA4_CSG_CONTOUR_CONDITIONING_H
#define KW_CATIA4_CSG_CONTOUR_CONDITIONING_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_pcurve;
struct gco_string;

// Conditions one contour of a prism, pyramid or rotational sweep: conics
// become pcurves and strings line pcurves (both unless the run option
// keep_cntr_form is set), trimmed pcurves are cut to their extents, every
// curve is moved by traspa and then trasfc, and frame receives the contour
// plane of the axes moved by trasfc. Curves whose chord is below a tenth of
// the tolerance are dropped (while more than one is listed), the rest are
// chained (order_contour_curves, reversing those run backwards), every joint
// (and the closing joint of a closed contour) within the tolerance is moved to
// its midpoint, and the pcurves and strings are fitted into the plane. *count
// receives the count left. -1 on a gap above the tolerance ("Error: gap in
// contour - non joined elements\n"), a degenerate plane, a failed conversion,
// trim or transform, or a contour left without curves; what was done by then
// stays done.
int prepare_contour(gco_data* slots, int32_t* ids, int32_t* count, int32_t closed, const double axes[9],
                    const double traspa[12], const double trasfc[12], double frame[12]);

// Conditions the centre line of a pipe: every conic becomes a pcurve and every
// string a line pcurve whatever keep_cntr_form says, a trimmed pcurve is cut
// to its extents, every curve is moved by traspa and then trasfc, the curves
// are chained, and every joint (and the closing joint of a closed centre line)
// becomes the midpoint of its two ends without a gap test; the end control
// points of each pcurve move there. -1 on a failed conversion, trim,
// transform or evaluation.
int prepare_centre_line(gco_data* slots, int32_t* ids, int32_t count, int32_t closed, const double traspa[12],
                        const double trasfc[12]);

// Cuts the single curve of every one-curve contour into two halves, so that
// the chain has two joints. curve_ids holds the curves of all contours one
// after another (curve_counts: one count per contour); it is rebuilt with,
// after each such curve, the new slot *num_ents (the block grown as needed)
// that split_curve_copy fills with the second half; the contour's count
// becomes 2 and *num_ents grows by one. A curve that cannot be split
// (split_curve_copy fails, or the block cannot grow) leaves its contour of
// one curve and no slot taken. A list shorter than its counts, or a negative
// count, is reported ("Error: contour curve list does not match its
// counts\n") and nothing changes. model is not used.
void split_single_curve_contours(int32_t model, int32_t ncontours, int32_t* curve_counts,
                                 std::vector<int32_t>* curve_ids, gco_block* block, int32_t* num_ents);

// Splits the conic or pcurve of the source slot at the middle of its
// parameter range: the free slot (no header, no object) receives a copy of the
// header, the source's he_id and tg_id and a copy of the curve that starts at
// the middle; the source then ends there. An untrimmed pcurve becomes trimmed
// to (first knot, middle) and the copy to (middle, last knot). -1, both slots
// unchanged, when the copy cannot be made, the free slot is not free, or the
// type is another (log_info "Split curve for unsupported curve - type %d\n").
int split_curve_copy(gco_data* source, gco_data* free_slot);

// Replaces the string of the slot by the degree-1 pcurve from the first to the
// second point of its first section (origin the first point; knots and
// extents 0 and 1; iges_type 1); the header's entity_type becomes 6 and the
// string is freed. -1, the slot unchanged, when it holds no string of at least
// two points in its first section or the pcurve cannot be made.
int string_to_line_pcurve(gco_data* slot);

// Fits a one-section string into the plane: its first point becomes the start
// joint and its last the end joint, then every point is projected onto the
// plane; log_warn "Warning: contour curve not in defined plane- error %f\n"
// with the largest distance moved when that exceeds 0.1. -1, unchanged, for a
// string of more than one section (or none, or a section without points).
int fit_string_to_plane(gco_string* string, const double joints[6], const double frame[12]);

// Fits a pcurve into the plane: its origin becomes the start joint projected
// onto the plane, its first control point (0, 0, 0), its last the end joint,
// and every control point after the first is projected onto the plane (all
// relative to the new origin; weights kept). Returns 0.
int fit_pcurve_to_plane(gco_pcurve* curve, const double joints[6], const double frame[12]);

#endif
