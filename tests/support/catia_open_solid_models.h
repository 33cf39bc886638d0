// Test helper: CATIA V4 models whose solids go to the open-solid route of the
// body builder: a skin of the four sides of a box (no bottom, no top), a box
// volume whose faces share no edge (read as an open solid), and a box volume
// whose faces are split over two shells, which the kernel refuses as one
// body, so that the solid is made face by face and sewn; all written with
// the model writer (catia_model_writer.h).
#ifndef KW_TESTS_SUPPORT_CATIA_OPEN_SOLID_MODELS_H
#define KW_TESTS_SUPPORT_CATIA_OPEN_SOLID_MODELS_H

#include <array>
#include <vector>

#include "support/catia_model_writer.h"

// Appends the four sides of the box [0, L]^3 shifted by offset (the sides
// of catia_box_sides without the bottom and the top, z = 0 and z = L) and a
// skin naming them, each face as its surface (outward). Returns the skin's
// index; face_indexes receives the faces' indexes.
int catia_add_four_sided_skin(CatiaWriterModel& model, double L, const std::array<double, 3>& offset = {0, 0, 0},
                              std::vector<int>* face_indexes = nullptr);

// Appends a volume of the four sides of the box [0, L]^3 shifted by offset
// (no bottom, no top): one shell, every face outward, which the reader
// keeps as one open solid of four faces. Returns the volume's index.
int catia_add_four_sided_open_volume(CatiaWriterModel& model, double L,
                                     const std::array<double, 3>& offset = {0, 0, 0});

// Appends the box volume of catia_box_sides(L, offset) whose faces share no
// edge: each side is written with edges of its own (no support ring joins
// them to the neighbouring side's), so that every edge of the volume bounds
// one face only and the kernel refuses the faces as one closed body; sewn,
// they close. Returns the volume's index; face_indexes receives the faces'
// indexes.
int catia_add_box_with_unshared_edges(CatiaWriterModel& model, double L,
                                      const std::array<double, 3>& offset = {0, 0, 0},
                                      std::vector<int>* face_indexes = nullptr);

// Appends the box volume of catia_box_sides(L, offset) whose shell record
// splits its six faces into two shells of three (bottom, top, front; back,
// left, right): the faces are joined across the two shells, which the kernel
// refuses as one body (connected shells, 15114); sewn, the six faces close
// into one solid. Returns the volume's index; face_indexes receives the
// faces' indexes.
int catia_add_box_in_two_shells(CatiaWriterModel& model, double L, const std::array<double, 3>& offset = {0, 0, 0},
                                std::vector<int>* face_indexes = nullptr);

#endif
