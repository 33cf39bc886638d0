// Test helper: CATIA V4 volumes whose faces do not quite meet, as CAD data
// often comes, for the solid fix (the heal option) through the program and
// its benchmark. Four kinds, each at a placement of its own:
//   - split-top box: the block [0, 10] x [0, 10] x [0, 6] whose top is two
//     plane faces (x below and above 5); the second lies `perturbation`
//     times 0.0005 above the first (its plane moved, its edges with it);
//   - boss plate: the plate [0, 10] x [0, 10] x [0, 3] with a round boss of
//     radius 1.5 and height 2 about (5, 5) on its top (the top face has the
//     boss's circle as a second loop, the level cap plane its circle at
//     height 5), the boss's side (two half-cylinder polynomial surfaces of
//     two patches each) tilted about the x axis halfway up the boss by
//     `perturbation` times 0.0005 rad, so that its foot and its rim move
//     by up to 0.0005 off the plate's and the cap's circles;
//   - filleted block: the block [0, 8] x [0, 6] x [0, 4] whose edge along y
//     at x = 8, z = 4 is rounded by a quarter cylinder of radius 1.5 (a
//     polynomial surface, tangent to both planes), moved by `perturbation`
//     times (0.0003, 0, 0.0003) off its planes;
//   - blend block: a block of the profile (0, 0), (0, 4), (3, 4), a cubic
//     blend to (7.5, 2.598...), a 60 degree arc of radius 3 about (6, 0)
//     down to (9, 0), back to (0, 0), 6 deep in y: a plane top, a
//     polynomial blend surface tangent to the plane and to the cylinder,
//     the cylinder face and the bottom; the blend is moved by
//     `perturbation` times (0, 0, 0.0002) and the cylinder by
//     (0.0003, 0, -0.0002).
// The blocks other than the boss plate are profiles in the x-z plane swept
// along +y: each profile segment gives a side face (a plane for a line, a
// polynomial surface of one patch, cubic in u and linear in v, for a cubic),
// and the two profile faces at y = 0 and at the far end are planes bounded
// by the profile's edges. A moved face keeps its own (u,v) edges, so its
// edges move with it and the neighbours' stay: every gap lies between the
// edges of two faces and between a face and the vertices on it. With a
// perturbation of 0 every solid is closed within the writer's arithmetic.
// Every face's normal points out of its solid ("as its surface" in the
// volume); every edge shares a support ring with the edge of the other face
// along it.
#ifndef KW_TESTS_SUPPORT_CATIA_PERTURBED_SOLIDS_H
#define KW_TESTS_SUPPORT_CATIA_PERTURBED_SOLIDS_H

#include <array>
#include <vector>

#include "support/catia_model_writer.h"

enum class PerturbedSolidKind { split_top_box, boss_plate, filleted_block, blend_block };

// The four kinds in the order above.
inline constexpr std::array<PerturbedSolidKind, 4> kPerturbedSolidKinds = {
    PerturbedSolidKind::split_top_box, PerturbedSolidKind::boss_plate, PerturbedSolidKind::filleted_block,
    PerturbedSolidKind::blend_block};

// Appends the volume of the kind moved by offset, its perturbation scaled by
// perturbation (0 the unperturbed solid, 1 the amounts above). Returns the
// volume's index.
int catia_add_perturbed_solid(CatiaWriterModel& model, PerturbedSolidKind kind, const std::array<double, 3>& offset,
                              double perturbation);

// The volume of the unperturbed solid of the kind as written (its arcs are
// the writer's cubic quarter arcs, its cylinder the boss's four such arcs):
// computed from the profile by Green's theorem, exactly for the cubic
// segments.
double perturbed_solid_nominal_volume(PerturbedSolidKind kind);

// An upper bound of the distance by which the kind's perturbation (at 1)
// moves a face off its neighbours, and so of the largest gap before
// healing: 0.0005 for the box, (1 + 1.5) * 0.0005 for the tilted boss (the
// shift at the foot and rim and the rise at the rim's sides), and so on.
double perturbed_solid_largest_move(PerturbedSolidKind kind);

// A model of `copies` solids of each kind, kind after kind in turn (solid i
// of kind i % 4), each placed at its own offset (20 apart in x, rows of 25
// in y), solid i perturbed by perturbation times a factor between 0.6 and
// 1 of its own.
CatiaWriterModel catia_perturbed_solids_model(int copies, double perturbation);

// The kind and the perturbation factor of solid i of that model.
PerturbedSolidKind perturbed_solid_kind_of(int i);
double perturbed_solid_factor_of(int i);

#endif
