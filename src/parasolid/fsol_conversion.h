// Facetted solid to B-rep conversion of the body builder: a GCO facetted solid
// (points and planar facets bounded by loops of point indices) as a new array
// of B-rep entities: one B-rep solid, a plane and a face per facet, an edge
// on a two-point string per distinct facet edge (fsol_edge_list.h) and a
// vertex per point. Each face is bounded by straight degree-1 pcurves in its
// plane's (u, v) space; a facet's colour becomes its face's COLOUR attribute.
//
// Slots of the array, E the number of edges and F = 2 nfac + 1:
//   0                  the solid (26), usage 'n', every other slot usage 'g'
//   2i + 1, 2i + 2     plane (22) and face (25) of facet i
//   F + e, F + E + e   edge e (24) and its string (3)
//   F + 2E + p         vertex (23) of point p
// Every slot has he_id 0, no relations, and a header of its own with the
// layer, realm, realm id, status and visibility of the facetted solid. Every
// id stored in the objects is an index into the same array.
#ifndef KW_PARASOLID_FSOL_CONVERSION_H
#define KW_PARASOLID_FSOL_CONVERSION_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct fsol;
struct fsol_facet;
struct gco_plane;

// Converts the facetted solid in slot (a copy of its block slot) into a new
// array of entities (*entities, slot 0 the B-rep solid, *count of them),
// which the caller frees (free_brep_entity_block). 0 on success; -1 with
// nothing made, after an error line, otherwise; the facetted solid is never
// changed.
int convert_fsol_to_brep(const gco_data* slot, gco_data** entities, int32_t* count);

// The plane of facet over points: unit normal from the stored normal, origin
// at the start A of the longest edge of the first loop (the closing edge
// first, the first met winning a tie), u along that edge, v = n x u; the (u,
// v) values of every loop point of the facet, loop by loop, into u and v
// (*npoints of them). When the first loop runs clockwise about n, the normal,
// d, v and every v value are negated, so that the first loop runs
// counter-clockwise about the plane's normal. *dirn is 1. 0; -1 after
// "Error - Facet normal too small" (|n|^2 below 1e-5), or when the plane
// cannot be made.
int create_facet_plane(const fsol_facet& facet, const double (*points)[3], gco_plane** plane,
                       std::vector<double>* u, std::vector<double>* v, int32_t* npoints, int32_t* dirn);

// The faces of the nfac facets (faces at slots first_face, first_face + 2,
// ...) grouped into shells breadth first across shared edges, the first shell
// seeded by the first facet that uses the point of least x. edge_faces holds
// for edge e (slot first_edge + e) its face count and two face slots, three
// ints per edge. *faces gets the face slots shell by shell, *shell_start the
// face count of each shell; *nshells their number. 0; -1 after "Error in sort
// of faces for shells" when not every face was placed.
int sort_facet_faces_into_shells(const gco_data& slot, const gco_data* entities, int32_t first_edge,
                                 int32_t first_face, int32_t nfac, const std::vector<int32_t>& edge_faces,
                                 int32_t* nshells, std::vector<int32_t>* faces, std::vector<int32_t>* shell_start);

#endif
