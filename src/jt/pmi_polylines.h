// Stroked PMI polylines, polygons and glyph sets: the graphics of one
// dimension2 as the visual data of its PMI entity.
//
// Lines, arcs and degree-1 pcurves become 3D polylines; facetted solids
// become polygon data, or polygon glyphs gathered in glyph sets of at most
// 26 (drawn as the characters "a" to "z" of a set). Planar graphic points
// (u, v) are placed at Od + u X + v Y, facetted-solid points (x, y, z) at
// Od + x X + y Y + z Z; pcurve points are taken as they are.
//
// Graphics are written in a fixed order of their types (leaders first, the
// frame last: 2, 1, 0, 10, 9, 11, 13, -1, 3, 12, 7, 8, 6, 5, 4; other types
// are never drawn), each type in index order. The buffers of one entity are
// held below a float limit (pmi_float_limit); a graphic that would pass it
// ends the entity, and the next entity resumes at that graphic in the same
// order, so a split annotation writes every graphic exactly once. A graphic
// that does not fit even into an empty entity is left out with the split
// warning.
#ifndef KW_JT_PMI_POLYLINES_H
#define KW_JT_PMI_POLYLINES_H

#include <cstdint>
#include <vector>

class JtkPMIVisualEntity;
struct dim2_arc;
struct gco_block;
struct gco_pcurve;

// JT version code of the export being written (the export driver sets it at
// the start of each export); 19 and above are JT 10.0 and later.
extern int32_t stroked_pmi_jt_version_code;

// Largest number of floats the buffers of one entity may hold: 2,100,000,000
// from JT 10.0 on, else 21,000 with pmi_polygons and 98,301 without.
long pmi_float_limit();

// The placement of one annotation's graphics.
struct PmiStrokeFrame {
    double origin[3];        // data origin Od
    double x[3];             // axis X
    double y[3];             // axis Y
    double z[3];             // axis Z
    double glyph_offset[2];  // (gx, gy) taken off 2D glyph points
};

// Position in the pass order of the graphics; 0 is the start.
// Writes the graphics of dimension2 gco_id of block from position *resume
// on into pmi. Returns (and leaves in *resume) the position the next entity
// must start from, 0 when every graphic was written.
int put_stroked_pmi_geometry(JtkPMIVisualEntity* pmi, gco_block* block, int gco_id, const PmiStrokeFrame& frame,
                             int* resume);

// Most samples one arc is given; a longer sampling takes a wider step.
constexpr int PMI_ARC_MAX_SAMPLES = 10000;

// The sampled angles and points (x, y pairs) of an arc. No samples for an arc
// whose radius or angles are not finite numbers or whose radius is not
// above 0. An arc shorter than one step gives its two ends. Returns the
// number of samples.
int sample_graphic_arc(const dim2_arc& arc, std::vector<double>* angles, std::vector<double>* points);

// The control points of curve plus its origin (x, y, z each). Returns the
// number of points; 0 for a null curve or one without points.
int get_graphic_pcurve_points(const gco_pcurve* curve, std::vector<double>* points);

#endif
