// Type records of the GCO interchange file for the boundary representation
// (vertex, edge, face, B-rep and open solid), the two facetted-solid forms and
// the CSG solid. References between these records are GCO ids written as
// plain 32-bit integers (a face's edge uses may be negated vertex ids).
//
// Counts drive every loop: a count of 0 or below is written as the object
// holds it and is followed by no elements (a negative domain or shell count
// adds nothing to the number of uses or faces that follow). An array that is
// missing although its count is above 0 is written as none, with the count
// that announces it written as 0. A slot without an object writes the type's
// empty object, except the facetted solids (no record) and the CSG solid
// (status -1, nothing written).
#include <cstdint>
#include <limits>

#include "gco/objects/brep_solid.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "gcofile/gco_record_values.h"
#include "gcofile/gco_records.h"

namespace {

constexpr int32_t BREP_RECORD_VERSION = 666999666;
constexpr int32_t FSOL_RECORD_VERSION = 666999667;

// Sum of the counts above 0 among the first n entries of counts, or -1 when
// it passes 32 bits.
int64_t positive_count_sum(const int32_t* counts, int32_t n) {
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (counts[i] > 0) sum += counts[i];
        if (sum > std::numeric_limits<int32_t>::max()) return -1;
    }
    return sum;
}

// A polygon list of npoly polygons, each its point count k and k point
// indices; none when npoly is 0 or below.
void put_polygons(GcoWriteStream& s, const int32_t* polys, int32_t npoly, int32_t* status) {
    int64_t at = 0;
    for (int32_t i = 0; i < npoly && *status == 0; ++i) {
        const int32_t k = polys[at++];
        gco_record_int(s, k, status);
        gco_record_ints(s, polys + at, k, status);
        if (k > 0) at += k;
    }
}

}  // namespace

void gco_put_vertex(GcoWriteStream& s, const gco_vertex* vertex, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_vertex empty{};
    empty.gco_type = 23;
    const gco_vertex& v = vertex != nullptr ? *vertex : empty;
    const int32_t ncurves = gco_record_held_count(v.ncurves, v.edgelist);
    gco_record_int(s, 1, status);
    gco_record_doubles(s, v.org, 3, status);
    gco_record_int(s, v.solid, status);
    gco_record_int(s, ncurves, status);
    gco_record_ints(s, v.edgelist, ncurves, status);
}

void gco_put_edge(GcoWriteStream& s, const gco_edge* edge, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_edge empty{};
    empty.gco_type = 24;
    const gco_edge& e = edge != nullptr ? *edge : empty;
    gco_record_int(s, 1, status);
    gco_record_int(s, e.curvid, status);
    gco_record_int(s, e.nface, status);
    gco_record_ints(s, e.faceid, 2, status);
    gco_record_ints(s, e.vertid, 2, status);
    gco_record_ints(s, e.reserved, 4, status);
}

void gco_put_face(GcoWriteStream& s, const gco_face* face, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_face empty{};
    empty.gco_type = 25;
    empty.dirn = 1;
    const gco_face& f = face != nullptr ? *face : empty;

    // S, the number of edge uses, from the domain counts. Domains whose
    // counts or edge uses are missing are written as none.
    int32_t ndom = gco_record_held_count(f.ndom, f.nedges);
    int64_t uses = ndom > 0 ? positive_count_sum(f.nedges, ndom) : 0;
    if (uses < 0 || (uses > 0 && (f.edgeptr == nullptr || f.direction == nullptr))) {
        ndom = 0;
        uses = 0;
    }

    // The edge curves go all or none: one missing (or unwritable) curve
    // writes flag 0 and no curve.
    bool all_curves = uses > 0 && f.curvelist != nullptr;
    for (int64_t i = 0; i < uses && all_curves; ++i) all_curves = gco_pcurve_writable(f.curvelist[i]);

    // Version, solid, surface, domain count, the domain counts, the uses'
    // edges and directions, the curve flag: in one go when the binary buffer
    // has room for them, else value by value.
    const size_t domains = ndom > 0 ? static_cast<size_t>(ndom) : 0;
    const size_t edge_uses = static_cast<size_t>(uses);
    if (unsigned char* at = gco_binary_reserve(s, 20 + 4 * domains + 8 * edge_uses)) {
        at = gco_at_int(at, 1);
        at = gco_at_int(at, f.solid);
        at = gco_at_int(at, f.surfid);
        at = gco_at_int(at, ndom);
        at = gco_at_ints(at, f.nedges, domains);
        at = gco_at_ints(at, f.edgeptr, edge_uses);
        at = gco_at_ints(at, f.direction, edge_uses);
        at = gco_at_int(at, all_curves ? 1 : 0);
        gco_binary_commit(s, at);
    } else {
        gco_record_int(s, 1, status);
        gco_record_int(s, f.solid, status);
        gco_record_int(s, f.surfid, status);
        gco_record_int(s, ndom, status);
        gco_record_ints(s, f.nedges, ndom, status);
        gco_record_ints(s, f.edgeptr, uses, status);
        gco_record_ints(s, f.direction, uses, status);
        gco_record_int(s, all_curves ? 1 : 0, status);
    }
    if (all_curves)
        for (int64_t i = 0; i < uses && *status == 0; ++i) gco_put_pcurve(s, f.curvelist[i], status);
    gco_record_int(s, f.dirn, status);
}

void gco_put_solid(GcoWriteStream& s, const gco_brep* solid, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    gco_brep empty{};
    empty.gco_type = 26;
    const gco_brep& b = solid != nullptr ? *solid : empty;

    // Shells whose face counts or face ids are missing are written as none.
    int32_t nshells = gco_record_held_count(b.nshells, b.nfaces);
    int64_t faces = nshells > 0 ? positive_count_sum(b.nfaces, nshells) : 0;
    if (faces < 0 || (faces > 0 && b.faceid == nullptr)) {
        nshells = 0;
        faces = 0;
    }

    gco_record_int(s, BREP_RECORD_VERSION, status);
    gco_record_int(s, b.complet, status);
    gco_record_int(s, nshells, status);
    gco_record_ints(s, b.nfaces, nshells, status);
    gco_record_ints(s, b.faceid, faces, status);
}

namespace {

// The points of a facetted solid, a line each.
void put_point_rows(GcoWriteStream& s, const Avector* points, int32_t npts, int32_t* status) {
    for (int32_t i = 0; i < npts && *status == 0; ++i) {
        gco_record_line_end(s, status);
        gco_put_point3(s, points[i], status);
    }
}

}  // namespace

void gco_put_fsol(GcoWriteStream& s, const fsol* solid, int32_t* status) {
    if (status == nullptr || *status != 0 || solid == nullptr) return;
    const int32_t npts = gco_record_held_count(solid->npts, solid->points);
    const int32_t nfac = gco_record_held_count(solid->nfac, solid->facets);
    gco_record_int(s, FSOL_RECORD_VERSION, status);
    gco_record_int(s, npts, status);
    gco_record_int(s, nfac, status);
    put_point_rows(s, solid->points, npts, status);
    for (int32_t i = 0; i < nfac && *status == 0; ++i) {
        const fsol_facet& facet = solid->facets[i];
        const int32_t npoly = gco_record_held_count(facet.npoly, facet.polys);
        gco_record_line_end(s, status);
        gco_record_int(s, npoly, status);
        gco_record_doubles(s, facet.normal, 3, status);
        put_polygons(s, facet.polys, npoly, status);
        gco_record_int(s, facet.colour, status);
    }
}

void gco_put_fsol2(GcoWriteStream& s, const fsol2* solid, int32_t* status) {
    if (status == nullptr || *status != 0 || solid == nullptr) return;
    const bool points_missing = solid->points == nullptr || solid->normals == nullptr;
    const int32_t npts = solid->npts > 0 && points_missing ? 0 : solid->npts;
    const int32_t nfac = gco_record_held_count(solid->nfac, solid->facets);
    const int32_t nfaces = gco_record_held_count(solid->nfaces, solid->ffac);
    gco_record_int(s, FSOL_RECORD_VERSION, status);
    gco_record_int(s, npts, status);
    gco_record_int(s, nfac, status);
    put_point_rows(s, solid->points, npts, status);
    for (int32_t i = 0; i < npts && *status == 0; ++i) {
        gco_record_line_end(s, status);
        gco_record_doubles(s, solid->normals[i], 3, status);
    }
    for (int32_t i = 0; i < nfac && *status == 0; ++i) {
        const Facet2& facet = solid->facets[i];
        const int32_t npoly = gco_record_held_count(facet.npoly, facet.polys);
        gco_record_line_end(s, status);
        gco_record_int(s, facet.ftype, status);
        gco_record_int(s, npoly, status);
        gco_record_int(s, facet.word3, status);
        gco_record_int(s, facet.word4, status);
        put_polygons(s, facet.polys, npoly, status);
        gco_record_int(s, facet.colour, status);
    }
    gco_record_int(s, nfaces, status);
    for (int32_t i = 0; i < nfaces && *status == 0; ++i) {
        gco_record_line_end(s, status);
        // A missing face group is written as an empty one.
        const Face_facets* group = solid->ffac[i];
        const int32_t value = group != nullptr ? group->value : 0;
        int32_t count = group != nullptr ? group->count : 0;
        if (count > 0 && group->facets == nullptr) count = 0;
        gco_record_int(s, value, status);
        gco_record_int(s, count, status);
        if (group != nullptr) gco_record_ints(s, group->facets, count, status);
    }
}

void gco_put_csol(GcoWriteStream& s, const csol* solid, int32_t* status) {
    if (status == nullptr || *status != 0) return;
    if (solid == nullptr) {
        *status = -1;
        return;
    }
    const int32_t nops = solid->nops > 0 && (solid->ops == nullptr || solid->op_state == nullptr) ? 0 : solid->nops;
    const int32_t nrefs = gco_record_held_count(solid->nrefs, solid->refs);
    gco_record_int(s, 4, status);
    gco_record_int(s, nops, status);
    for (int32_t i = 0; i < nops && *status == 0; ++i) gco_record_ints(s, solid->ops[i], 3, status);
    gco_record_ints(s, solid->op_state, nops, status);
    gco_record_int(s, nrefs, status);
    gco_record_ints(s, solid->refs, nrefs, status);
}
