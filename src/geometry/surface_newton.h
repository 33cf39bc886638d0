// The inner machinery of point inversion onto surfaces: the Newton step that
// turns a target point and an evaluated surface point into a parameter step
// (used by every iterative surface inversion), and, for psurfaces, the
// evaluation of one point with its first derivatives on a span found from a
// hint and the application of a step with damping and limits.
//
// Forms assumed:
//   - evaluation record: 9 doubles for one (u, v): the surface point S, then
//     S_u = dS/du, then S_v = dS/dv;
//   - psurface knots (gco_psurface, gco/objects/psurface.h; stored knots as in
//     math/bspline_basis.h): Ku of ncols + udegree - 1 and Kv of
//     nrows + vdegree - 1 values, the surface's own for form 'n', clamped
//     integer knots for forms 's' and 'z'. For clamped knots the first degree
//     entries equal the range start and the last degree entries its end;
//   - span hint: one per direction, the index of the first control point with
//     a nonzero basis function (the `first` of bspline_basis_derivs), 0 ..
//     count - degree - 1; -1 means none. The stored knot m = hint + degree - 1
//     starts the span: Ku[m] <= u < Ku[m + 1].
//
//         Ku[m + 1 - p]   Ku[m]   u    Ku[m + 1]     Ku[m + p]
//         ------|----------|------*-------|-------------|------
//                          \__ span m __/
//     A step ends at most about 1 % beyond Ku[m + p] or before Ku[m + 1 - p].
//
// The psurface routines (eval_psurface_uv_derivs, apply_surface_step) work
// on the inversion working state: the knot arrays and basis buffers of one
// psurface, set up by psurface_inversion_scope for the length of one
// inversion. Only one scope can be open at a time (the inversion is not
// reentrant); a scope that is left without closing (a signal recovery jump)
// is cleared by reset_surface_inversion_state, which the run start calls.
// Nothing here allocates per evaluation or writes a message.
#ifndef KW_GEOMETRY_SURFACE_NEWTON_H
#define KW_GEOMETRY_SURFACE_NEWTON_H

#include <cstdint>

struct gco_psurface;

// ---- Generic Newton step -------------------------------------------------------------

// Parameter step (du, dv) from the record toward target, its length in space
// (*step_length, compared by the callers with their distance tolerance) and
// *near_parallel (1 only when the tangents are long and short, nearly
// parallel, and the halved projections are not usable; else 0). The step
// solves the tangential part of target - S in the basis S_u, S_v, with the
// step across a tangent more than 50 times shorter than the other damped.
// Returns 0; -1 (outputs other than near_parallel unwritten) when both
// derivatives are shorter than 1e-7. With only one derivative that short the
// step runs along the other and its length is |target - S|.
int surface_newton_step(const double target[3], const double record[9], double* du, double* dv,
                        double* step_length, int32_t* near_parallel);

// Reversal damping shared by the surface inversions: a step (du, dv) that
// reverses the previous one (F = du prev_du + dv prev_dv < 0, with
// c = prev_du^2 + prev_dv^2 above min_previous) is to be scaled by
// -0.5 c / F when F < -c, by 0.5 when -c <= F < -0.5 c and by 0.8 when
// -0.5 c <= F < 0. Returns that factor, or 1 when the step does not reverse.
double reversal_damping_factor(double du, double dv, double prev_du, double prev_dv, double min_previous);

// ---- Span search ----------------------------------------------------------------------

// Finds the span of t in a stored knot array of nknots values (degree p) and
// fills basis ((nderiv + 1) x (p + 1) doubles, bspline_basis_derivs layout)
// there; *hint comes in as a guess (or -1) and goes out as the span found
// (its first control point). A t within 1e-10 of the knot range of the first
// or last knot is evaluated at that knot; a t on an interior knot falls into
// the span ending there unless the hint names the span starting there. t
// outside the knots is evaluated on the end span. Returns 0; -1 with *hint
// unchanged when the array has no span longer than 1e-7 of its range or the
// basis cannot be evaluated.
int find_span_basis_derivs(int32_t nknots, int32_t p, const double* knots, double t, int32_t nderiv,
                           double* basis, int32_t* hint);

// ---- Psurface inversion working state ---------------------------------------------------

// Opens the working state for one psurface: its knot arrays (own or clamped)
// and the basis buffers. ok() is false when the surface's net cannot be read
// or its form is not 'n', 's' or 'z' (nothing is then set up); the state is
// released when the scope ends.
class psurface_inversion_scope {
public:
    explicit psurface_inversion_scope(const gco_psurface* surface);
    ~psurface_inversion_scope();
    psurface_inversion_scope(const psurface_inversion_scope&) = delete;
    psurface_inversion_scope& operator=(const psurface_inversion_scope&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// The knot arrays of the open scope (null pointers and 0 when none is open).
struct psurface_inversion_knots {
    const double* u = nullptr;   // Ku, nu values
    int32_t nu = 0;
    const double* v = nullptr;   // Kv, nv values
    int32_t nv = 0;
};
psurface_inversion_knots inversion_knots();

// Releases the working state and its buffers. Called at the start of each run
// so that no state of an interrupted inversion outlives it, and at its end so
// that the run leaves none of their memory behind.
void reset_surface_inversion_state();

// ---- Psurface evaluation and step --------------------------------------------------------

// Record at (u, v) of the psurface of the open scope. A hint whose span holds
// the parameter is used as it is; otherwise the span is searched
// (find_span_basis_derivs, with the hint when it names a span of the range).
// The hints come back as the spans used, clamped into 0 .. count - degree - 1.
// Returns 0; -1 (record unwritten) when no scope is open for this surface, a
// parameter is not a number or cannot be placed, or a rational point has a
// zero sum of weights.
int eval_psurface_uv_derivs(const double uv[2], const gco_psurface* surface, double record[9], int32_t* u_hint,
                            int32_t* v_hint);

// Moves uv by the step (du, dv) after damping and limiting, for the psurface
// of the open scope:
//   1. a step that reverses the previous one (prev_du, prev_dv: the Newton
//      steps of the previous iteration, 0 in the first) is scaled by
//      E = -0.5 c / F, 0.5 or 0.8 (F = step . previous, c = |previous|^2);
//   2. a step longer than 1.5 knot ranges (Ku[ncols - 1] - Ku[0]) becomes 0.75
//      of a range;
//   3. the value stops about 1 % into the span beyond Ku[m + p] or before
//      Ku[m + 1 - p] (m the span of the hint);
//   4. in the first two iterations (iteration < 2) it stays within the knot
//      range;
//   5. on a closed direction (u_closed or v_closed 1) a value past one end is
//      put on the other end.
// *u_crossed (*v_crossed) is 1 when the undamped step went beyond the
// neighbouring knots of the span or wrapped, else 0. Returns 0; -1 (uv
// unchanged, flags 0) when no scope is open for this surface.
int apply_surface_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_closed,
                       int32_t v_closed, int32_t u_hint, int32_t v_hint, const gco_psurface* surface,
                       int32_t iteration, int32_t* u_crossed, int32_t* v_crossed);

#endif
