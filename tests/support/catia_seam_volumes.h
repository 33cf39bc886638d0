// Test helper: curved volumes for the model writer whose curved sides are
// each one face running across the seam of its surface, the seam edge used
// twice by the face (its two uses share one support ring): a capped
// cylinder, a cone closing to its apex on a plane base, a sphere and a ring
// torus. The surfaces are polynomial surfaces of cubic quarter arcs (four
// patches round the axis), so they close on themselves along the seam.
// Every face points out of its volume ("as its surface" in the volume).
#ifndef KW_TESTS_SUPPORT_CATIA_SEAM_VOLUMES_H
#define KW_TESTS_SUPPORT_CATIA_SEAM_VOLUMES_H

#include <array>
#include <vector>

#include "support/catia_model_writer.h"

// Cylinder of radius r and height h on the base centre, axis +z: the bottom
// and top caps on planes bounded by four quarter arcs each, and one side face
// on a surface of 4 x 1 patches (u round the axis, v the height) whose loop
// runs along the four bottom arcs, up the seam at angle 2 pi, back along the
// four top arcs and down the seam at angle 0. Returns the volume's index;
// face_indexes receives the faces' (bottom, top, side).
int catia_add_seam_cylinder_volume(CatiaWriterModel& model, double r, double h, const std::array<double, 3>& base,
                                   std::vector<int>* face_indexes = nullptr);

// Cone of base radius r on the base centre and apex h above it: the bottom
// cap and one side face on a surface of 4 x 1 patches whose radius is
// r (1 - v), closing to the apex at v = 1; its loop runs along the four
// bottom arcs, up the seam to the apex (the apex side has no edge) and down
// the seam. Returns the volume's index.
int catia_add_seam_cone_volume(CatiaWriterModel& model, double r, double h, const std::array<double, 3>& base,
                               std::vector<int>* face_indexes = nullptr);

// Sphere of radius r about centre as one face on a surface of 4 x 2 bicubic
// patches (u round +z, v from the south pole, 0, to the north pole, 2): its
// loop runs up the seam meridian at angle 2 pi and back down it at angle 0
// (the pole sides have no edge). Returns the volume's index.
int catia_add_seam_sphere_volume(CatiaWriterModel& model, double r, const std::array<double, 3>& centre,
                                 std::vector<int>* face_indexes = nullptr);

// Ring torus of radii R (the tube's centre circle) and r (the tube) about
// centre, axis +z, as one face on a surface of 4 x 4 bicubic patches (u round
// the axis, v round the tube from its outer equator): its loop runs along
// the circle v = 0, up the meridian u = 4, back along the circle v = 4 and
// down the meridian u = 0, each as two edges of half a turn, the two uses of
// each seam edge sharing a support ring.
// Returns the volume's index.
int catia_add_seam_torus_volume(CatiaWriterModel& model, double R, double r, const std::array<double, 3>& centre,
                                std::vector<int>* face_indexes = nullptr);

// The same ring torus with each seam one closed edge starting and ending at
// the face's corner vertex: the loop runs along the whole circle v = 0, up
// the whole meridian u = 4, back along the circle v = 4 and down the
// meridian u = 0, the two uses of each seam circle sharing a support ring.
// Returns the volume's index.
int catia_add_closed_seam_torus_volume(CatiaWriterModel& model, double R, double r, const std::array<double, 3>& centre,
                                       std::vector<int>* face_indexes = nullptr);

#endif
