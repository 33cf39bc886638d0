// Surface redefinition before the constraint step of the solid fix: the
// defining planes and directions of each face's surface are described into
// one record per face, the redefinition step harmonises the records of all
// faces (not here), and the fix operations write each record back into its
// surface, so that neighbouring surfaces share exact generator planes, axis
// and vector directions and plane coefficients.
//
// Surfaces: srevolution (axis a string of one two-point section A0-A1),
// tcylinder (directrix one two-point section D0-D1; a tcylinder point is the
// generator point plus D0 plus a fraction of D1 - D0), plane. Generators
// are pcurves (control points relative to their origin), strings (G0, G1)
// or conics. A plane entry is a x + b y + c z + d = 0 with a unit normal.
//
// The tolerance is the redefinition step's (one tenth of the solid fix's
// healing tolerance). Every change is traced when the solid-fix debug
// switch is on: the fix operations at debug level, the two trace helpers
// at info level.
#ifndef KW_REPAIR_FIXUPS_SURFACE_REDEFINITION_H
#define KW_REPAIR_FIXUPS_SURFACE_REDEFINITION_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_conic;
struct gco_pcurve;
struct gco_string;

// One face's defining elements. The counts are the entries of the arrays
// beside them.
struct surface_definition_record {
    int32_t plane_count = 0;          // plane entries
    int32_t line_count = 0;           // entries of lines; none are made here
    int32_t spare_count = 0;          // entries of spare; none are made here
    int32_t direction_count = 0;      // direction entries
    std::vector<double> planes;       // 7 per plane: unit normal (a, b, c), offset d, a point (x, y, z) on it
    std::vector<double> lines;        // 6 per line
    std::vector<double> spare;        // not used here
    std::vector<double> directions;   // 3 per direction: a unit vector
};

// Generator kinds the describe operations give beside the record.
constexpr int32_t kGeneratorOther = 0;    // not a pcurve, or a pcurve neither planar nor straight
constexpr int32_t kGeneratorPlanar = 1;   // a pcurve whose control points lie in one plane
constexpr int32_t kGeneratorStraight = 2; // a pcurve whose control points lie on one line

// The shape of a pcurve's control net: 2 with out[0..2] its unit direction
// when every point lies within tol of the line from the first point toward
// the middle one; 1 with out = (a, b, c, d) of the plane (d for the points
// with the origin added) when they lie within tol of one plane; 0 when
// neither; -1 when the pcurve has fewer than two points or a direction
// cannot be formed.
int pcurve_plane_or_line(const gco_pcurve* pcurve, double tol, double out[4]);

// Describe operations: they append to the record (planes, then one
// direction where the surface has one) and set *generator_kind. 0; -1 when
// the axis (directrix) is not one two-point section, the generator is of
// another curve type, or a needed normal cannot be formed.
int describe_srev_definition(gco_data* slots, int32_t srev, double tol, surface_definition_record* record,
                             int32_t* generator_kind);
int describe_tcyl_definition(gco_data* slots, int32_t tcyl, double tol, surface_definition_record* record,
                             int32_t* generator_kind);
// The plane of the face's surface: -1 when the face's surface is no plane or
// its uvec and vvec are parallel.
int describe_plane_definition(gco_data* slots, int32_t face, double tol, surface_definition_record* record);

// Fix operations: the record written back into the surface.
//
// The srev's generator goes into the record's first plane (a planar or
// straight pcurve's points are projected; a circle is turned so that its
// plane holds the axis direction, or into the record's plane) and its axis
// takes the record's direction. -1 when the axis is not one two-point
// section, the record holds no plane or the generator is of another type.
int fix_srev_definition(gco_data* slots, int32_t srev, double tol, const surface_definition_record& record,
                        int32_t generator_kind);
// The tcylinder's directrix takes the record's direction (its first point
// and its length kept), its generator goes into the record's first plane.
// -1 when the directrix is not one two-point section or the generator is of
// another type.
int fix_tcyl_definition(gco_data* slots, int32_t tcyl, double tol, const surface_definition_record& record,
                        int32_t generator_kind);
// A record of exactly one plane becomes the plane's coefficients; its origin
// is projected into it and uvec, vvec made orthonormal in it. 0 (nothing
// changed when the record does not hold exactly one plane); -1 when an
// in-plane vector cannot be formed.
int fix_plane_coefficients(gco_data* slots, int32_t plane, const surface_definition_record& record,
                           int32_t generator_kind);

// Change traces. Mode 1 saves the string's two points (6 doubles) or the
// conic's vertex, orient and hmajor (13 doubles) into saved; mode 2, with the
// solid-fix debug switch on and any value moved by more than tol, writes the
// saved and the current values under the label.
void trace_string_change(const gco_string* string, double saved[6], int32_t mode, double tol, const char* label);
void trace_conic_change(const gco_conic* conic, double saved[13], int32_t mode, double tol, const char* label);

#endif
