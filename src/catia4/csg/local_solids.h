// Local solids of a smart CATIA V4 CSG solid: the intermediate solids of its
// construction, recorded per position of the decoded history (see
// csg_history.h). Entry 3i of the table is the local solid whose history ends
// at step i, entries 3i + 1 and 3i + 2 those of operands 1 and 2; 0 for none.
// Records {operand value, local solid, history position} tie operands to the
// local solids that replace them.
//
// The table, its records and the CSG step state (the history position 3i of
// the step whose primitive is being read and the operand number 1 or 2) are
// process-wide: one solid is read at a time.
#ifndef KW_CATIA4_CSG_LOCAL_SOLIDS_H
#define KW_CATIA4_CSG_LOCAL_SOLIDS_H

#include <cstdint>
#include <memory>

// Builds the table of the solid's model entry (5n + 2 zeroed integers for n
// steps) and its records. *table receives the table (owned by the cache,
// valid until free_local_solid_tables); *history_updated 0 when the solid
// holds sub-record 202, 1 when the lookup reports it missing, else unchanged.
// status 0; 2001 when the solid is not a smart solid (table all zeros, no
// records); or a status of the history reads.
void build_local_solid_table(int32_t model, int32_t solid, int32_t** table, int32_t* history_updated,
                             int32_t* status);

// Frees every entry's tables and the entries.
void free_local_solid_tables();

// The table of the current model's entry, or null when it has none.
int32_t* current_local_solid_table();

// The local solid of an operand. value > 0: by the first record of that
// operand value (*position its history position q; *step_local_solid the
// table entry of the step's operation slot); without a record, the record
// behind pointer 1 of the value's Index record when its type is 13.
// value <= 0: by the CSG step state. *type: entity type of the record behind
// pointer 1 of the local solid's (or, without one, the value's) Index record.
// 0 when nothing is found or the model has no table; all outputs 0 first.
int32_t get_local_solid(int32_t value, int32_t* position, int32_t* step_local_solid, int32_t* type);

// Local-solid lookup of the feature readers (all outputs 0 first), on the
// table of get_local_solid. a > 0: the local solid get_local_solid gives for
// a, *lookup_type its type; when a record of a gave it (history position p,
// row word r = 3 (p / 3)), *operation table word r and *partner word
// r + 3 - p mod 3, the local solid recorded at the other operand of that
// row. a <= 0 (the operand being read, at row word r and slot s): the result
// is word r + 3 - s (the other operand's), *operation word r and *partner
// word r + s (its own); *lookup_type stays 0. 0 when nothing is found.
int32_t find_local_solid(int32_t a, int32_t* partner, int32_t* operation, int32_t* lookup_type);

// Keeps the tables, records and CSG step state of the solid being read
// across a nested read of other CSG solids (the workspace of a macro
// primitive), which builds and frees tables of its own: the nested read
// starts from none, and on destruction everything kept comes back as it
// was, tables at the same addresses.
class LocalSolidStateKeeper {
public:
    LocalSolidStateKeeper();
    ~LocalSolidStateKeeper();
    LocalSolidStateKeeper(const LocalSolidStateKeeper&) = delete;
    LocalSolidStateKeeper& operator=(const LocalSolidStateKeeper&) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// CSG step state, set by the solid reader before each primitive read.
void set_csg_step_state(int32_t position, int32_t operand);
void get_csg_step_state(int32_t* position, int32_t* operand);

#endif
