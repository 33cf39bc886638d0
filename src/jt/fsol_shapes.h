// Facetted solids (fsol, type 28) as JT shapes: plain facets as polygon sets
// of triangles (facets with more points, and holes, cut into triangles
// first), CGR strips as tri-strip sets with vertex normals and, for textured
// data, texture coordinates. Large solids are split into shapes of at most
// the shape size limit (500000 facets, or the option max_shape_size).
#ifndef KW_JT_FSOL_SHAPES_H
#define KW_JT_FSOL_SHAPES_H

#include <cstdint>
#include <vector>

#include "gco/objects/facetted_solids.h"

class JtkMaterial;
class JtkPart;
struct gco_block;

// Facets per shape unless max_shape_size gives a positive limit.
constexpr int FSOL_SHAPE_LIMIT = 500000;

// A facet colour is a packed colour 0xRRGGBB or FSOL_NO_COLOUR; any other
// value is taken as no colour.
bool facet_colour_in_range(int32_t colour);

// Colour runs over the facet colours of a facetted solid, in facet order: a
// colour other than no colour and black (0) that differs from the last
// counted one starts a run.
struct FacetColourRuns {
    int runs = 0;        // runs counted
    int32_t last = -1;   // colour of the last run, -1 without one
    int bad = 0;         // facet colours that are not colours (counted as none)
};

// colour_of(i) gives the packed colour of facet i of count.
template <typename ColourOf>
FacetColourRuns count_facet_colour_runs(int count, ColourOf colour_of) {
    FacetColourRuns found;
    for (int i = 0; i < count; ++i) {
        const int32_t c = colour_of(i);
        if (!facet_colour_in_range(c)) {
            ++found.bad;
            continue;
        }
        if (c == FSOL_NO_COLOUR || c == 0 || c == found.last) continue;
        ++found.runs;
        found.last = c;
    }
    return found;
}

// The colour each facet of a solid passes to its shape once the solid's
// colour runs are known. Without colours bound no facet passes one. With
// them, a facet of no colour (or one that is not a colour) or of the
// solid's colour passes the solid's colour when the solid has one and none
// otherwise; any other facet colour, black included, passes itself.
class FacetColours {
public:
    // bound: colours are bound to the shape; solid: packed colour, or
    // negative for none.
    FacetColours(bool bound, int32_t solid);
    bool bound() const { return bound_; }
    bool has_solid() const { return has_solid_; }
    const float* solid_rgb() const { return solid_rgb_; }
    // Puts the colour of a facet of packed colour c into out: the number
    // of colours passed (0 or 1). own, when given, tells whether it is the
    // facet's own colour rather than the solid's.
    int colour_of(int32_t c, float out[3], bool* own = nullptr) const;

private:
    bool bound_;
    bool has_solid_;
    int32_t solid_;
    float solid_rgb_[3] = {0, 0, 0};
};

// Writes fsol id into part as shapes with the entity's material. 0 when
// written, -1 when the entity is not a facetted solid or part is null.
int put_fsol_jt(gco_block* block, int id, JtkPart* part);

// Writes the shapes of fsol id (solid colour packed, or -1) into part, each
// with material when it is not null. 0, or -1 for a bad entity or part.
int put_fsol_shapes(gco_block* block, int id, int32_t solid_colour, JtkPart* part, JtkMaterial* material);

// Replaces the facets of a plain (kind 0) fsol by triangles. 0 when done or
// when every facet is already a triangle; -1 when memory runs out or a
// polygon cannot be cut (the fsol then keeps its facets). A degenerate
// facet (its points on one line) is dropped; so is a facet whose loops are
// broken (fewer than 3 points, a point index outside the points, a point
// that is not a number), with a warning naming it.
int triangulate_fsol_faces(fsol* object);

// Plane coordinates (x, y per point, every loop in list order) of facet
// index's points. 0, or -1 for a degenerate facet.
int facet_polygon_to_2d(const fsol* object, int index, std::vector<double>& xy);

// Joins the holes of facet index to its outer loop by bridges: xy comes in
// as given by facet_polygon_to_2d and goes out as the one merged polygon,
// indices as its point indices. The outer loop runs counter-clockwise in
// the plane and the holes clockwise. 0, or -1 when a hole has no place to
// bridge to (it lies outside the outer loop).
int merge_facet_polygon_loops(const fsol* object, int index, std::vector<double>& xy,
                              std::vector<int32_t>& indices);

#endif
