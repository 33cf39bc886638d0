// Entity walks over a CATIA V4 model in the manner of the CATIA V4
// interface: the next entity of given types, workspaces, sets and their
// members, volume members, children, backplanes, and the routines that make
// a workspace or backplane current. Every argument is passed by address and
// the status (CATIA-style error number) comes last.
//
// Ring structure: the root record (the master workspace, Model byte 648, or
// the workspace made current) heads a chain of ring heads linked through
// link 11; each ring head (Index record of type 0) heads a ring of entity
// records linked through link 7 that comes back to a type-0 record.
// Backplanes are records of type 83, subtype 128 or 129, on the root ring.
//
// Error numbers: 0 success; 406 negative type count; 1991 a walk reached its
// step bound; 1992 a link could not be followed; 1997 no members or wrong
// kind; 1999 no entity found and the walk did not end; 2061 previous volume
// member not in the member list.
//
// Every walk is bounded by the entity limit. A walk continued call after
// call (each call starting from the entity the previous one gave) is also
// bounded as a whole: it cannot visit more records than the Index block
// holds, so a ring made cyclic by damage ends with a status instead of
// giving the same entities forever. That count belongs to the walk (an
// EntityWalk held by its caller), so that a walk nested between two of its
// calls, such as the walk of a ditto's workspace, does not restart it.
#ifndef KW_CATIA4_MODEL_ENTITY_WALKS_H
#define KW_CATIA4_MODEL_ENTITY_WALKS_H

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int KW_ENTITY_TYPE_LIST_SIZE = 59;   // entries of default_entity_types

// Member walk mode of gisetl: entity E (0 = off) and the next pointer k.
void set_member_walk(int32_t entity, int32_t next_pointer);

// A set of Index records, as one bit per word of the Index: marking costs a
// bit test, and clearing costs only the words that were marked.
class IndexRecordMarks {
public:
    // Marks record w (its first word, >= 0); false when it was marked already.
    bool mark(int32_t w) {
        const std::size_t word = static_cast<std::size_t>(w) >> 6;
        const uint64_t bit = uint64_t{1} << (w & 63);
        if (word >= bits_.size()) bits_.resize(word + 1 > 2 * bits_.size() ? word + 1 : 2 * bits_.size(), 0);
        uint64_t& held = bits_[word];
        if (held & bit) return false;
        if (held == 0) used_.push_back(word);
        held |= bit;
        return true;
    }
    void clear() {
        for (std::size_t word : used_) bits_[word] = 0;
        used_.clear();
    }

private:
    std::vector<uint64_t> bits_;
    std::vector<std::size_t> used_;   // the words of bits_ that are not zero
};

// The state of one entity walk continued call after call.
struct EntityWalk {
    int32_t last_entity = 0;   // entity the walk's last call gave; 0 none (the next call starts a new count)
    int64_t visits = 0;        // records visited since the walk began
    // The Index records that gave an entity since the walk began: a ring
    // that comes round to one of them again loops without its head.
    IndexRecordMarks given;
};

// The next entity after `previous` (0 = first) whose type is in the list
// (any type when the count is 0): next entity, end flag, status. walk: the
// caller's walk; null for the one walk kept here for callers that hold none
// (right only while no other walk runs between two calls).
void gisetl(const int32_t* model, const int32_t* type_count, const int32_t* types, const int32_t* ignored,
            const int32_t* previous, int32_t* next, int32_t* end, int32_t* status, EntityWalk* walk = nullptr);
// gisetl, then entity_info of the entity found. entity in/out (0 = first,
// -1 at the end); result the status. walk as for gisetl.
int next_entity_type(const int32_t* model, int32_t* entity, const int32_t* types, int type_count, int32_t* type,
                     int32_t* size, int32_t* layer, int32_t* shown, int32_t* colour, EntityWalk* walk = nullptr);
// The next workspace (record of type -5 on the workspace ring).
void next_workspace(const int32_t* model, int32_t* previous, int32_t* workspace, int32_t* end, int32_t* status);
// The next set along link 11 from the previous set (or the root record).
void next_set_record(const int32_t* model, const int32_t* previous, int32_t* set, int32_t* end, int32_t* status);
// The next member of a set along link 7.
void next_set_member(int handle, const int32_t* set, const int32_t* previous, int32_t* member, int32_t* end,
                     int32_t* status);
// The next member of a volume, skin or solid from its pointer list.
void next_volume_member(int handle, const int32_t* entity, const int32_t* previous, int32_t* member, int32_t* end,
                        int32_t* status);
// The child of a face: its link 10, link 12, then link 10 while the type is negative.
void get_entity_child(int handle, const int32_t* entity, int32_t* child, int32_t* child_type, int32_t* status);
// The member of an entity reached through link 11: kind 0 none, 1 member, 2 of type 24.
void cirmnp(const int32_t* model, const int32_t* entity, int32_t* member, int32_t* kind, int32_t* status);
// One step along an edge's support ring (the ring of link 11 that holds the
// edges sharing one geometric support and the support itself), from the
// record of `start` (0: of the edge): connector records (negative type) are
// passed by link 10, or by link 13 when link 10 leads back to the start
// record; a link 13 that names the record itself ends the ring (end 1,
// nothing found). The first record of type >= 0 is the member: next its
// entity number, end 1 when it is the edge or the start record, else
// is_edge 1 for an edge (type 12). Status 1992 for a missing link, 1991
// when the step bound runs out.
void cisedg(const int32_t* model, const int32_t* edge, const int32_t* start, int32_t* next, int32_t* is_edge,
            int32_t* end, int32_t* status);
// The next backplane number after `previous` (0 = first) on the root ring.
void cisbpl(const int32_t* model, const int32_t* previous, int32_t* next, int32_t* end, int32_t* status);
// The view of a workspace: the first type-83 record on its ring, 0 when none.
void find_workspace_view(int32_t workspace_record, int32_t* view);
// Makes a backplane the current view.
void cicbpl(const int32_t* model, const int32_t* backplane, int32_t* status);
// The root record becomes the master workspace (Model byte 648).
void set_master_wsp(const int32_t* model, int32_t* status);
// The root record becomes the workspace record; its view becomes current.
void set_current_wsp(const int32_t* model, const int32_t* workspace_record, int32_t* status);
// The fixed list of entity types of a full read (drawing types when the
// switch is above 0): the count, 28 or 49; every flag and later entry 0.
int default_entity_types(int drawing, int32_t* types, int32_t* flags);

#endif
