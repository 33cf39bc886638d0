// Tolerances and limits of the edge (u, v) curve routines, in one place. All
// are absolute unless a comment names what they are a fraction or factor of.
#ifndef KW_GEOMETRY_EDGE_UV_TOLERANCES_H
#define KW_GEOMETRY_EDGE_UV_TOLERANCES_H

#include <cstdint>

namespace uv_tol {

// ---- Projection of curve samples (edge_uv_projection.h) ---------------------

// A start guess moves on from the previous sample only while the previous step
// stayed below this fraction of the range width (a larger one crossed a seam).
constexpr double kGuessStepFraction = 0.25;
// The margins widen the range by this fraction of its width on each side.
constexpr double kMarginFraction = 0.05;
// Sheet jump: a distance above kJumpFar times the reference and above
// kJumpFarMin, or above kJumpNear times it and above kJumpNearMin.
constexpr double kJumpFar = 1e4;
constexpr double kJumpFarMin = 1e-6;
constexpr double kJumpNear = 100.0;
constexpr double kJumpNearMin = 0.01;
// A flipped normal makes the distance this many reference distances (1.0 when
// the reference is below kTinyDistance).
constexpr double kFlipFactor = 1e5;
constexpr double kTinyDistance = 1e-9;
// Extrapolation ratio: steps shorter than this (squared) give no ratio, and
// the ratio never exceeds kMaxRatio.
constexpr double kMinStepSquared = 1e-7;
constexpr double kMaxRatio = 2.0;

// ---- Seams and pole ends (edge_uv_seams.h) ----------------------------------

// Within this of the iso value the three samples of an iso run agree.
constexpr double kIsoRunSpread = 0.001;
// Fewest samples for which an iso run at a pole end is looked for (exclusive).
constexpr int32_t kIsoRunMinSamples = 9;
// Unwrapping: a step above half a period is a seam crossing; a shifted sample
// within 0.4 period of its successor ends the shift.
constexpr double kFitsNext = 0.4;

// A string's end at a pole takes its free coordinate on the line through the
// next two samples only when they differ by more than this in the fixed one.
constexpr double kPoleLineStep = 1e-7;

// ---- (u, v) tangents (edge_uv_tangents.h) -----------------------------------

// A partial shorter than this vanishes; the unit normal needs this much.
constexpr double kVanishing = 1e-7;
// Ill-conditioned parametrisation: |eu . ev| above kNearlyParallel, or one
// partial more than kStretch times the other.
constexpr double kNearlyParallel = 0.95;
constexpr double kStretch = 100.0;
// Iso-side correction: samples within kOnSide of a side, moving more than
// kAlongSide along it.
constexpr double kOnSide = 1e-5;
constexpr double kAlongSide = 0.001;
// Singular ends: the side tolerance as a fraction of the range width, and how
// much farther the step must go in one direction than in the other.
constexpr double kSingularSide = 1e-5;
constexpr double kMostly = 10.0;

// ---- Plane and iso-line curves (edge_uv_plane_iso.h) ------------------------

// Two (u, v) values agree within this.
constexpr double kAgree = 1e-5;
// Samples of a line between ends must hold its value within this.
constexpr double kHeldSpread = 0.01;
// Samples of a line at a value must hold it within this.
constexpr double kValueSpread = 0.1;
// A last sample this near a u pole side is not checked.
constexpr double kPoleSide = 1e-4;
// The pole line is checked at kChecks + 1 points, the end ones kInset steps in.
constexpr int kChecks = 10;
constexpr double kInset = 0.2;
// Inversions of the pole line run with this fraction of its tolerance.
constexpr double kPoleInversion = 0.01;

// ---- Direct fit of string curves (edge_uv_string_fit.h) --------------------

// Passes: the first with pieces of kStringFirstPiece samples and one piece,
// then kStringPassStep, 2 kStringPassStep, ... pieces of kStringPiece while
// below kStringPassEnd.
constexpr int32_t kStringFirstPiece = 20;
constexpr int32_t kStringPiece = 10;
constexpr int32_t kStringPassStep = 5;
constexpr int32_t kStringPassEnd = 50;
// A string whose ends lie within this of each other closes on itself.
constexpr double kStringClosedChord = 1e-6;
// Projection tolerance: kStringShortFraction of the chord below
// kStringShortChord, else kStringProjection.
constexpr double kStringShortChord = 0.001;
constexpr double kStringShortFraction = 0.01;
constexpr double kStringProjection = 1e-5;
// Samples farther from the surface than this fraction of the string's length:
// the string is not on the surface.
constexpr double kStringOffSurface = 0.01;
// A pass whose samples' polygon is shorter than the string by more than this
// fraction of the string's length is not fitted (its samples miss detail).
constexpr double kStringShortfall = 0.01;
// Snap onto the range sides: this fraction of the range width (on a cylinder
// or cone in u: this value itself).
constexpr double kStringSnap = 1e-5;
// Piece fits: at most kStringFitCorrections Bezier fits while the last
// parameter correction exceeds kStringFitParameterStep; breaks and joints at
// kStringFitTolerance (in (u, v)).
constexpr int kStringFitCorrections = 3;
constexpr double kStringFitParameterStep = 1e-4;
constexpr double kStringFitTolerance = 1e-4;

}  // namespace uv_tol

#endif
