// Geometry of a kernel body whose topology was made from a GCO solid: the
// kernel surface, curve and point of each face, edge and vertex attached to
// its topology entity, the nocheck switch of the kernel's checks around the
// attachment, and the simplification and mass-properties report that close a
// body build. Shared by the builders that make a body from a solid's
// topology (the B-rep solid and the open solid).
#ifndef KW_PARASOLID_PS_BODY_GEOMETRY_H
#define KW_PARASOLID_PS_BODY_GEOMETRY_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// Kernel interface parameters 12 and 10 as nocheck mode switches them for
// the attachment of geometry: apply() reads them and sets 1 and 0 ("Errors in
// applying nocheck requirements for ATTGEO %d %d" when that fails), restore()
// puts the values read back, once ("Errors in resetting nocheck requirements
// for ATTGEO %d %d").
class PsNocheckParameters {
public:
    void apply();
    void restore();

private:
    int relax_ = 0;
    int check_ = 1;
    bool switched_ = false;
};

// The geometry made while a body's geometry is attached, for a clean-up
// after a failure: every kernel geometry made (tag), and for each
// attachment the topology entity it went to, in the order made.
struct PsGeometryRecord {
    std::vector<int> geometry;
    std::vector<int> attached;
};

// How a body's geometry is attached.
struct PsGeometryAttach {
    gco_block* block = nullptr;        // the solid's block (work copy)
    int32_t solid_label = 0;           // the solid's id as the messages name it
    int row = -1;                      // the solid's he_id table row, or -1
    bool refit_psurfaces = false;      // a refused psurface is refitted (plane, closed trim) after a roll-back
    const char* vertex_topology = "solid";   // "Error %d in attachment of vertex to %s topology"
    PsGeometryRecord* record = nullptr;      // null: nothing recorded
};

// Whether a GCO surface type has a kernel surface (plane, quadrics,
// psurface, tcylinder, surface of revolution, rsurface).
bool ps_attachable_surface_type(int type);

// The kernel surface of face face_id attached to its face tag, with the
// face's attributes. For a cylinder, cone, sphere, torus or surface of
// revolution the sense is 1 when the face's dirn is not positive, else 0;
// another surface is turned to the face's side while its kernel surface is
// made (sense 1). A refused attachment runs the kernel surface fixes and
// tries again. 0 (*surface_tag the kernel surface when not null), or -1 after
// "Error in creation of surface id %d for solid %d" or "INFO : A problem (%d)
// occurred attaching surface ...".
int attach_ps_face_geometry(const PsGeometryAttach& how, int32_t face_id, int face_tag, int* surface_tag = nullptr);

// The kernel curve of edge edge_id (sense 1) attached to its edge tag, with
// the edge's attributes; a refused curve is fixed and attached again. 0, or
// -1 after "Error in creation of curve id %d for solid %d" or "INFO : A
// problem (%d) occurred attaching curve ...".
int attach_ps_edge_geometry(const PsGeometryAttach& how, int32_t edge_id, int edge_tag);

// The kernel point of vertex vertex_id attached to its vertex tag, with the
// vertex's attributes. 0, or -1 after "Error in creation of vertex point id
// %d for solid %d" or "Error %d in attachment of vertex to %s topology".
int attach_ps_vertex_geometry(const PsGeometryAttach& how, int32_t vertex_id, int vertex_tag);

// SIMPEN on the body ("Error %d trying to Simplify Body Tag %d", or "%d
// Geometry Items Simplified in Body tag %d" when items were simplified).
void simplify_ps_body(int body);

// MASSPR on the body alone at accuracy 0.95 with the token: 0 with its area
// (m^2), signed volume (m^3) and centre (m), each NaN when it cannot be
// read; else the kernel's code. The result lists are deleted.
int ps_body_mass(int body, int token, double* area, double* volume, double centre[3]);

// MASSPR on the body: its area and volume logged, in mm**2 and mm**3 when
// the area is below 1e-4 m**2 and the volume below 1e-6 m**3, else in m**2
// and m**3.
void report_ps_mass_properties(int body);

#endif
