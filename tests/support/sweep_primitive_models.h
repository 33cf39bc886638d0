// Test helper: linear-sweep (prism) and rotational-sweep (vase) primitive
// solids built in code in a block of their own, with the contour curves they
// sweep: straight lines as two-point strings or degree-1 pcurves, circular
// arcs as conics or as rational pcurves. Regions are lists of loops, loops
// lists of curve ids in order.
#ifndef KW_TESTS_SUPPORT_SWEEP_PRIMITIVE_MODELS_H
#define KW_TESTS_SUPPORT_SWEEP_PRIMITIVE_MODELS_H

#include <array>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct cont_def;
struct plswp;
struct prswp;

using SweepLoop = std::vector<int32_t>;
using SweepRegion = std::vector<SweepLoop>;

// A contour plane: origin, first and second in-plane direction.
using SweepPlane = std::array<double, 9>;

// The plane z = 0 (axes x, y) and the plane y = 0 (axes x, z: its normal is
// -y).
constexpr SweepPlane kSweepPlaneXY = {0, 0, 0, 1, 0, 0, 0, 1, 0};
constexpr SweepPlane kSweepPlaneXZ = {0, 0, 0, 1, 0, 0, 0, 0, 1};

// A model block (slot 0 holds a point, so that no curve has id 0) with
// builders of contour curves and sweep primitives; freed with the object.
class SweepModel {
public:
    SweepModel();
    ~SweepModel();
    SweepModel(const SweepModel&) = delete;
    SweepModel& operator=(const SweepModel&) = delete;

    gco_block* block() { return &block_; }

    // Curves (model units); their ids.
    int32_t line(const double p[3], const double q[3]);
    int32_t pcurve_line(const double p[3], const double q[3]);
    // A circular arc about centre in the plane of the unit axes x and y from
    // angle start to angle end (radians; counter-clockwise about x cross y).
    int32_t arc(const double centre[3], const double x[3], const double y[3], double radius, double start,
                double end);
    // The same arc (at most a half turn) as a rational quadratic pcurve of
    // one span (three poles); whole circles as four such spans.
    int32_t pcurve_arc(const double centre[3], const double x[3], const double y[3], double radius, double start,
                       double end);
    // A pcurve of the given degree through the poles (x, y, z each, weight 1),
    // on a clamped uniform knot vector.
    int32_t pcurve(int degree, const std::vector<double>& poles);

    // The closed loop of lines through the corners (x, y, z each), in order.
    SweepLoop polygon(const std::vector<double>& corners, bool as_pcurves = false);
    // The rectangle [x0, x1] x [y0, y1] in the plane z (counter-clockwise
    // about +z unless clockwise).
    SweepLoop rectangle(double x0, double y0, double x1, double y1, double z = 0.0, bool clockwise = false);

    // A linear sweep psol: the contour in plane, swept along direction from
    // length1 to length2 (mode 1), or between plane1 and plane2 (another
    // mode). Regions get the flag given. Its id.
    int32_t prism(const std::vector<SweepRegion>& regions, const SweepPlane& plane, const double direction[3],
                  double length1, double length2, int mode = 1, const double* plane1 = nullptr,
                  const double* plane2 = nullptr, int flag = 1);
    // A rotational sweep psol: the contour in plane turned about the axis
    // from angle1 to angle2 (radians); flag 0 for an open profile, 1 closed.
    int32_t vase(const std::vector<SweepRegion>& regions, const SweepPlane& plane, const double axis_point[3],
                 const double axis_dir[3], double angle1, double angle2, int flag);

    // A copy of the slot of a primitive (as the body builder is given it) and
    // its record.
    gco_data slot(int32_t id) const { return block_.gco_data[id]; }
    plswp* prism_record(int32_t id) const;
    prswp* vase_record(int32_t id) const;

private:
    int32_t add(int type, void* object, char usage = 'g');
    cont_def* contour(const std::vector<SweepRegion>& regions, const SweepPlane& plane, int flag);

    gco_block block_{};
};

#endif
