// Pipe surfaces and section curves (see pipe_faces.h).
#include "primitives/pipe_faces.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "geometry/arc_construction.h"
#include "geometry/curve_moves.h"
#include "math/vector_math.h"
#include "primitives/face_builders.h"

namespace {

bool pipe_finite3(const double p[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

const double kPipePi = 4.0 * std::atan(1.0);

} // namespace

int create_pipe_section_plane(const double P[3], double r, const double U[3],
                              const double V[3], gco_plane **plane,
                              gco_conic *halves[2]) {
  if (!pipe_finite3(P) || !pipe_finite3(U) || !pipe_finite3(V) ||
      !std::isfinite(r))
    return -1;
  double N[3];
  if (unit_cross_product(U, V, N, 1e-6) != 0)
    return -1;
  // The section's own axes: U as given, V square to it in the plane.
  double x[3] = {U[0], U[1], U[2]}, y[3];
  if (normalise_vector(x) != 0)
    return -1;
  cross_product(N, x, y);
  gco_conic *upper = nullptr;
  gco_conic *lower = nullptr;
  if (arc_in_frame(P, x, y, r, 0.0, kPipePi, &upper) != 0)
    return -1;
  if (arc_in_frame(P, x, y, r, kPipePi, 2.0 * kPipePi, &lower) != 0) {
    free_conic(&upper);
    return -1;
  }
  gco_plane *made =
      create_plane(2500, N[0], N[1], N[2],
                   -(N[0] * P[0] + N[1] * P[1] + N[2] * P[2]), P, x, y);
  if (!made) {
    free_conic(&upper);
    free_conic(&lower);
    return -1;
  }
  *plane = made;
  halves[0] = upper;
  halves[1] = lower;
  return 0;
}

int create_pipe_start_plane(const double start[6], double r, double u_axis[3],
                            gco_plane **plane, gco_conic *halves[2]) {
  const double *t = start + 3;
  if (!pipe_finite3(start) || !pipe_finite3(t))
    return -1;
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(t[i]) < std::fabs(t[k]))
      k = i;
  const int a = k == 0 ? 1 : 0;
  const int b = k == 2 ? 1 : 2;
  double U[3];
  U[k] = 0.0;
  U[a] = t[b];
  U[b] = -t[a];
  if (normalise_vector(U) != 0)
    return -1;
  double V[3];
  if (unit_cross_product(t, U, V, 0.001) != 0)
    return -1;
  if (create_pipe_section_plane(start, r, U, V, plane, halves) != 0)
    return -1;
  for (int i = 0; i < 3; ++i)
    u_axis[i] = U[i];
  return 0;
}

int create_pipe_straight_srev(const gco_string *piece, const double U[3],
                              double r, double start, double end,
                              gco_srevolution **surface) {
  if (!piece || piece->num_sections < 1 || piece->sections[0].num_points != 2)
    return -1;
  const double *p = piece->sections[0].points;
  const double line[6] = {p[0] + r * U[0], p[1] + r * U[1], p[2] + r * U[2],
                          p[3] + r * U[0], p[4] + r * U[1], p[5] + r * U[2]};
  gco_string *generator = create_string(303, line, 304);
  if (!generator)
    return -1;
  gco_srevolution *made =
      make_revolution_surface(p, p + 3, GCO_STRING, generator, start, end);
  free_string(&generator);
  if (!made)
    return -1;
  *surface = made;
  return 0;
}

int create_pipe_bend_srev(const gco_conic *arc, const gco_conic *section,
                          gco_srevolution **surface) {
  if (!arc || !section)
    return -1;
  double centre[3], normal[3], to[3];
  const double vertex[3] = {arc->vertex.x, arc->vertex.y, arc->vertex.z};
  matrix_times_vector3(vertex, &arc->orient[0][0], centre, nullptr, nullptr,
                       normal);
  for (int i = 0; i < 3; ++i)
    to[i] = centre[i] + normal[i];
  gco_srevolution *made = make_revolution_surface(
      centre, to, GCO_CONIC, const_cast<gco_conic *>(section), 0.0,
      arc->end_angle - arc->start_angle);
  if (!made)
    return -1;
  *surface = made;
  return 0;
}

gco_plane *create_conic_plane(const gco_conic *conic, gco_plane **plane) {
  double centre[3], x[3], y[3], n[3];
  const double vertex[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
  matrix_times_vector3(vertex, &conic->orient[0][0], centre, x, y, n);
  *plane = create_plane(
      2500, n[0], n[1], n[2],
      -(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2]), centre, x, y);
  return *plane;
}
