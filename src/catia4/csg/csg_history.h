// Construction history of a CATIA V4 CSG solid: data sub-record 11 of the
// solid holds 16-bit tokens in prefix order (an operation token, code =
// token + 32768, followed by its two operands; an operand token t names link
// t + 11 of the resolving entity's Index record; 0x8007 escapes itself and the
// token after it). The decoded history is 3 n integers for n steps: the
// operation code, then two operands, each an entity number (> 0), 0 for none,
// or -s for the result of step s (1-based). Steps come in evaluation order.
#ifndef KW_CATIA4_CSG_CSG_HISTORY_H
#define KW_CATIA4_CSG_CSG_HISTORY_H

#include <cstdint>
#include <vector>

// Name of an operation code 0..32 ("Union", "Subtract", ...); "Unknown" for
// every other code.
const char* csg_operation_name(int32_t code);

// Number of operations of the history. entities: {entity whose sub-record 11
// is read, resolving entity or 0 for itself}. count 0 when there is no
// readable history; status always 0.
void get_csg_history_length(const int32_t* model, const int32_t* entities, int32_t* count, int32_t* status);

// Decodes count steps into history (3 x count integers, zeroed by the
// caller). status 0; 1991 for count <= 0 or no readable sub-record 11; or the
// status of get_split_side (the split step then keeps code 4).
void read_csg_history(const int32_t* model, const int32_t* entities, int32_t count, int32_t* history,
                      int32_t* status);

// read_csg_history into history, made here: 5 x count + 2 zeroed integers
// (the steps, with room for the readers that extend the array). false, with
// history empty, when there is no memory for it; otherwise true with the
// decoder's status.
bool decode_csg_history(const int32_t* model, const int32_t* entities, int32_t count, std::vector<int32_t>& history,
                        int32_t* status);

// Side of a split primitive (16-bit word at byte 4 of the data of its
// sub-record 14): 4 (Split+ve) for 1, else 5 (Split-ve). status 0, 1991,
// 1992 or 1999; the chain goes on through continuation records of type -2
// and below only.
void get_split_side(int32_t primitive, int32_t* side, int32_t* status);

// Debug listing of a decoded history through the INFO level; local_solids
// may be null (no local solid table).
void print_csg_history_table(int32_t model, int32_t solid, int32_t count, const int32_t* history,
                             const int32_t* local_solids);

#endif
