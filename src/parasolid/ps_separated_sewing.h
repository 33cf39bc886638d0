// Sewing of the sheet bodies that the face-separation route made one per
// face: the kernel sews them into solids in up to four passes, setting aside
// sheets of a single face and doubling the sewing tolerance between passes
// (each pass rolled back while a better result is wanted); when several
// solids come out, the smaller ones are taken for voids and subtracted from
// the largest. Shell volumes are reported, and with option mprops the mass
// properties of every body that came out.
#ifndef KW_PARASOLID_PS_SEPARATED_SEWING_H
#define KW_PARASOLID_PS_SEPARATED_SEWING_H

#include <vector>

// What the sheets were made of.
enum ps_separated_kind : int {
    PS_SEPARATED_WHOLE_BREP = 1,    // a B-rep solid whose faces all became bodies
    PS_SEPARATED_PARTIAL_BREP = 2,  // a B-rep solid with failed faces
    PS_SEPARATED_OPEN_SOLID = 3,    // an open solid
};

// Sews bodies (the entries the kernel classed as bodies, each once) and
// replaces *tags by the result: the sewn bodies (the largest solid first
// after a void subtraction), the unsewn bodies, the wire assemblies of
// wires, then the single-face sheets set aside. A failed sewing leaves *tags
// as it was and sets the run's error counter. Every tag of the result is a
// live entity and appears once. 0 when the sewing ran, -1 when it failed.
int sew_separated_face_bodies(const std::vector<int>& bodies, const std::vector<int>& wires,
                              std::vector<int>* tags, int kind);

#endif
