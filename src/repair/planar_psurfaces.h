// Planar psurfaces: a psurface whose control points lie in one plane is
// given to the kernel as that plane. Control point positions are origin plus
// point (weights are ignored); R[i][j] is the point of row i, column j, and
// P00 = R[0][0]. The planes made follow a x + b y + c z + d = 0 with (a, b, c)
// the unit normal, so d = -(normal . org) (create_plane, code 2500); the
// caller owns and frees them.
#ifndef KW_REPAIR_PLANAR_PSURFACES_H
#define KW_REPAIR_PLANAR_PSURFACES_H

struct gco_psurface;
struct gco_plane;

// The plane of the psurface when it is planar within tolerance (a length):
// a bilinear patch (degrees 1, a 2 x 2 net) by its four sides and corners, any
// other net through plane_through_psurface_net. 0 with a new plane in
// *plane; -1, *plane untouched, otherwise (also for a patch with two sides
// shorter than sqrt(0.1) x tolerance).
int psurface_to_plane(const gco_psurface* psurface, gco_plane** plane, double tolerance);

// The general case: the least-squares plane when it holds, else the plane
// through P00 spanned by two directions of the net, which every control
// point must lie within tolerance of. 0 with a new plane; -1.
int plane_through_psurface_net(const gco_psurface* psurface, gco_plane** plane, double tolerance);

// Least-squares plane of the psurface's control points: 0 with a new plane
// in *plane (uvec x vvec the normal) when the points spread no more than 2 x
// tolerance across it; -1, *plane untouched, otherwise.
int fit_plane_to_psurface(const gco_psurface* psurface, gco_plane** plane, double tolerance);

#endif
