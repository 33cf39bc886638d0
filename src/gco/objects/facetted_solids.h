// Facetted solids: bodies given as polygons over a shared point list instead
// of exact surfaces, in two forms.
//
// fsol (type 28): points and facet groups, each group with one normal, a colour
// and its polygons. The CATIA reader of facetted solids creates it with its
// final counts and fills points, normals, polygon lists and colours in place.
// fsol2 (type 47): points with a normal per point, facets, and an optional
// grouping of facets into faces; no reader of this system makes one.
//
// A polygon list holds its polygons one after another, each as its vertex
// count k followed by k point indices (0-based into points); its length is the
// sum of k + 1 over the polygons.
//
// The fsol's point array has one of three layouts, the fsol kind, read from the
// entity's attributes by check_cgr_texture_attributes:
//   0  npts positions;
//   1  npts/2 positions, then as many normals (CGR data);
//   2  npts/3 positions, then as many normals, then as many texture
//      coordinates (integer divisions).
//
// create_fsol / create_fsol2 codes (taken as 16-bit values):
//   0, -1        empty object: counts 0, no arrays.
//   2851 / 2861  (npts, nfac): both counts set and the arrays allocated, all
//                values zero; fsol facet groups get npoly 0, no polys and colour
//                FSOL_NO_COLOUR; fsol2 facets get ftype -1, npoly 0, both
//                further words -1, no polys and colour FSOL_NO_COLOUR, nfaces 0
//                and ffac null. A negative count: gco_error 2 and null.
//   other        gco_error 2; the empty object comes back.
// No memory: gco_error 6 and null.
#ifndef KW_GCO_OBJECTS_FACETTED_SOLIDS_H
#define KW_GCO_OBJECTS_FACETTED_SOLIDS_H

#include <cstdint>

#include "gco/gco_block.h"

using Avector = double[3];   // x, y, z

constexpr int32_t FSOL_NO_COLOUR = 16777216;   // 0x1000000: the facet has no colour

constexpr int ATTR_KEY_CGR_FLAG = 46238;     // text "CGR" marks an fsol of kind 1
constexpr int ATTR_KEY_TEXTURE_UV = 46239;   // text row marks an fsol of kind 2

struct fsol_facet {
    double normal[3];   // common normal of the group's polygons, set by the producer
    int32_t npoly;      // number of polygons in polys; 0 on creation
    int32_t* polys;     // owned polygon list (k, k indices, ...); null until the producer sets it
    int32_t colour;     // colour of the group; FSOL_NO_COLOUR for none (the creation value)
};

struct fsol {
    int32_t type;          // always 28 (GCO_FSOL)
    int32_t npts;          // number of 3-vectors in points
    int32_t nfac;          // number of facet groups
    Avector* points;       // owned array of npts vectors, laid out by the fsol kind; null when npts is 0
    fsol_facet* facets;    // owned array of nfac facet groups; null when nfac is 0
};

struct Facet2 {
    int32_t ftype;      // facet kind, -1 on creation; the JT writer closes a kind-3 facet
    int32_t npoly;      // number of polygons in polys, 0 on creation
    int32_t word3;      // producer's value, -1 on creation; copied and written, never interpreted
    int32_t word4;      // producer's value, -1 on creation; copied and written, never interpreted
    int32_t* polys;     // owned polygon list as in fsol_facet; null on creation
    int32_t colour;     // FSOL_NO_COLOUR for none (the creation value)
};

struct Face_facets {
    int32_t value;      // producer's value; copied and written, never interpreted
    int32_t count;      // number of facets of the face
    int32_t* facets;    // owned array of count indices into the fsol2's facets; null when count <= 0
};

struct fsol2 {
    int32_t type;          // always 47 (GCO_FSOL2)
    int32_t npts;          // number of points
    int32_t nfac;          // number of facets
    Avector* points;       // owned array of npts positions; null when npts is 0
    Avector* normals;      // owned array of npts normals, one per point; null when npts is 0
    Facet2* facets;        // owned array of nfac facets; null when nfac is 0
    int32_t nfaces;        // number of faces grouping the facets; 0 for no grouping
    Face_facets** ffac;    // owned array of nfaces owned records; null when nfaces <= 0
};

// New object by creation code (see above), or null.
fsol* create_fsol(int code, int npts = 0, int nfac = 0);
fsol2* create_fsol2(int code, int npts = 0, int nfac = 0);

// Deep copies of the object in the holder, or null with gco_error 1 when the
// holder holds none, a count does not match its array, a polygon list is
// malformed (a negative vertex count) or memory runs out; nothing is left
// allocated on failure. A polygon list is measured by walking |npoly|
// polygons (fsol) or npoly polygons (fsol2, none when npoly <= 0).
fsol* copy_fsol(fsol** holder);
fsol2* copy_fsol2(fsol2** holder);

// Free the object with everything it owns and set the holder to null; an
// empty holder reports gco_error 1 and changes nothing.
void free_fsol(fsol** holder);
void free_fsol2(fsol2** holder);

// Dumps through log_info. print_fsol takes the entity's slot (the fsol kind
// comes from its attributes); a slot or object that is null prints nothing.
void print_fsol(const gco_data* slot);
void print_fsol2(const fsol2* object);

// Set the colour of every facet group (fsol) or facet (fsol2): 0, or -1 for a
// null object.
int set_fsol_colour(fsol* object, int32_t colour);
int set_fsol2_colour(fsol2* object, int32_t colour);

// The fsol kind of an entity from its attributes: a text row of key 46238
// named "CGR_FLAG" whose first value is "CGR" gives 1 (unless the kind is
// already 1 or more), a text row of key 46239 named "TEXTURE_UV" gives 2; no
// such row (or no attributes) gives 0.
int check_cgr_texture_attributes(gco_data slot);

#endif
