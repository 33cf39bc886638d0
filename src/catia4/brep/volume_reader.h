// Volume reader: one CATIA volume (type 7) or solid body (type -2) into one
// GCO B-rep solid. Every face is read by the face reader, coloured and given
// its side within the volume; the faces' edges and vertices are shared, the
// faces grouped into shells and checked against the volume's own domain data
// and turned outward. A volume that does not close becomes an open solid
// (type 27) and says which check failed through its result; a volume that
// cannot be read leaves nothing behind, so that its faces can be read again
// one by one (RD_volume_faces_CATIA).
//
// Slots: the solid takes the slot at the block's count at entry (S); the
// faces' entities follow from S + 1 on. The block grows as the faces need.
//
// Shell record of a volume (its first data sub-record 59, else 2): big-endian
// 16-bit words, word 0 the shell count n, words 1..n the face count of each
// shell, then from byte 8 ((n + 1) / 4) + 8 one orientation byte per face in
// member order (non-zero: the face's normal is its surface's).
//
// Environment variables, tested for being set at every call:
//   KW_ORIGINAL_SOLID              shells and sides only from the faces' edges
//   KW_CHECK_CATIA_SOLID           strict edge sort and shell sort
//   KW_ALLOW_CATIA_FACE_FAILURE    a face that fails is left out (result -2)
//   KW_ALLOW_CATIA_SOLIDE_FAILURE  a volume that fails a check is dropped (-1)
//   KW_EVAL_CATIA_SOLID            the solid's links are checked
#ifndef KW_CATIA4_BREP_VOLUME_READER_H
#define KW_CATIA4_BREP_VOLUME_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "catia4/brep/face_entities.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// Reads volume `volume` into the block from slot *num_ents on; colour is the
// caller's colour index (the solid's for a body, the volume's own for a
// volume). Results:
//    0        closed solid (type 26)
//    1 to 4   open solid (type 27): 1 the faces do not close (an edge with
//             one face) or the strict edge sort failed, 2 a shell
//             sort failed, 3 the outward check failed after the domain
//             check, 4 the outward check failed without domain data
//   -2        open solid without the faces that failed to read
//   -1        member walk error, or a failed check while failures drop the volume
//   -19, -20  a member's information cannot be read / a member is not a face
//   r - 100   the face reader's result r for a face that failed
// On 0 to 4 and -2 *num_ents moves past the new entities; on every other
// result what the call made is freed, its gco_ids entries are -1 again and
// *num_ents is unchanged.
int RD_volume_CATIA(int32_t model, int32_t volume, ReadIdMap gco_ids, int32_t colour, FaceSlots& slots,
                    int32_t* num_ents);

// Reads the volume's faces whose gco_ids entry is -1 as one-face open
// solids. 0; -1 a member walk error; -19, -20 as RD_volume_CATIA. The
// entities made stay counted in *num_ents on every return.
int RD_volume_faces_CATIA(int32_t model, int32_t volume, ReadIdMap gco_ids, FaceSlots& slots, int32_t* num_ents);

// The members of a volume, skin, face or body in pointer order (at most
// 50000): 0, or the walk's status; a member met twice (the walk would go
// round the same members) is reported and ends the walk with status 1991.
int32_t list_volume_members(int32_t model, int32_t entity, std::vector<int32_t>* members);

// Sets gco_ids[he_id] = -1 for every slot from `first` to before `end` whose
// he_id names an entity of the map.
void unmark_read_entities(const gco_data* slots, int32_t first, int32_t end, ReadIdMap gco_ids);

// The volume's shell record (see above) with the face numbers taken from its
// members, one per orientation byte. status 0; -2 no record; -3 it cannot be
// read or is too short for its counts; -4 its face total differs from the
// member count or is negative. Orientations are 1 (as the surface) or 2.
struct VolumeShells {
    std::vector<int32_t> counts;         // faces per shell
    std::vector<int32_t> faces;          // face entity numbers in member order
    std::vector<int32_t> orientations;   // 1 or 2 per face
};
void read_volume_shells(int32_t model, int32_t volume, const std::vector<int32_t>& members, VolumeShells* shells,
                        int32_t* status);

// The per-face colours of a solid body's colour groups (its first data
// sub-record 2): one entry per face position named by the groups, the
// group's colour byte + 1 where its flag is 128, else 0. status 0; -1 the
// entity is not a body (type -2, subtype 0); -2 no record; -3 it cannot be
// read or is too short for its groups.
void read_body_face_colours(int32_t model, int32_t body, int32_t* group_count, std::vector<int32_t>* colours,
                            int32_t* status);

#endif
