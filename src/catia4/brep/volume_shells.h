// Shells, face orientation and surface closure of a volume whose faces share
// their edges: the faces are grouped into shells by edge connectivity and
// oriented so that every shared edge is used in opposite senses; the
// orientation is compared with the domain data the volume stores and the
// first shell is turned outward; the psurface copies of faces cut from one
// CATIA surface are made exactly closed where that surface closes.
//
// Face fields used: ndom, nedges, edgeptr (edge id, or a negated vertex id or
// 0 for a vertex loop), direction (+1 the face runs along the edge from its
// start to its end), dirn (+1 or -1, the face's side of its surface) and
// surfid. The other face of an edge seen from face F is faceid[1] when F is
// faceid[0], else faceid[0]; an edge used by one face only has none.
#ifndef KW_CATIA4_BREP_VOLUME_SHELLS_H
#define KW_CATIA4_BREP_VOLUME_SHELLS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// Groups the faces (GCO ids in the order the volume lists them) into shells
// by edge connectivity and orients each shell from its first face. Several
// shells must stand in the list one after the other. 0 with the shell count
// and the per-shell face counts; -1 when a face is not a face, an edge leads
// outside the list, the shells are interleaved or a shell cannot be oriented.
// Prints nothing of its own.
int util_vol_shell_sort(int32_t nfaces, const int32_t* faces, gco_data* slots, int32_t count, int32_t* nshells,
                        std::vector<int32_t>* shell_counts);

// Propagates dirn breadth-first from first_face (whose dirn stays) across the
// shared edges so that each shared edge is used in opposite senses: 0, or -1
// after "Invalid face number" or a "Topology error in face sort" report. With
// the debug level 100 a conflicting face is reported as a warning and the
// walk goes on.
int orient_shell_faces(int32_t nfaces, int32_t first_face, gco_data* slots, int32_t count);

// Compares the solid's shells and face orientations with the volume's domain
// data (big-endian 16-bit words: shell count, face count per shell, then one
// orientation byte per face from the first 8-byte boundary after the counts),
// `size` bytes long. A shell whose faces all disagree is reversed. 0
// consistent; -1 the shell count differs (or the data are too short to hold
// it, or the solid is not one); -2 a face count differs (or the flags are
// missing); otherwise the GCO id of the first face whose flag disagrees with
// the rest of its shell (that shell is left unchanged).
int check_volume_domains(gco_data* slots, int32_t solid, const unsigned char* data, size_t size);

// Turns the solid's first shell outward by the surface normal at its vertex
// of greatest x: 0 (possibly after negating the dirn of every face of the
// shell); -1 after a reported failure to evaluate an edge curve or a surface
// normal there, or when the solid is not one (nothing reversed).
int check_volume_outward(gco_data* slots, int32_t solid);

// For each pair of listed faces whose surfaces come from one CATIA surface
// (same he_id) and whose first surface is a psurface: closes that psurface's
// net exactly where it closes within 0.001 mm, or within 0.1 mm when at least
// two edges of the first face's outer loop meet the second face, and then the
// second face's psurface where it closes within 0.1 mm. 0; -1 (reported)
// only when there is no memory for the list of faces by surface, and then
// nothing is closed.
int close_shared_surfaces(int32_t nfaces, const int32_t* faces, gco_data* slots);

#endif
