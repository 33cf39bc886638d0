// The (u, v) box of one domain (loop) of a face from its edge curves.
#ifndef KW_GEOMETRY_FACE_DOMAIN_BOX_H
#define KW_GEOMETRY_FACE_DOMAIN_BOX_H

#include <cstdint>

struct gco_face;

// box = {u_min, v_min, u_max, v_max} of the (u, v) curves of domain d of the
// face: a rational curve by 11 points over its range, any other by its
// control points (origin added). 0; -1 with box unwritten when d is not a
// domain of the face or none of its entries has a curve (or a rational curve
// cannot be evaluated).
int face_domain_uv_box(const gco_face* face, int32_t d, double box[4]);

#endif
