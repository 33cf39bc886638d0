// Relation lists: a counted list of small fixed rows that relate an entity to
// other values. A slot owns its list; the lists are copied and freed with the
// entity and written row by row by the GCO interchange file writer. The readers
// create none, so lists exist only as copies of lists a block already carries.
//
// Creation codes (first argument of create_relations; further arguments through
// "...", characters and shorts passed as int):
//   0, -1  empty list (count 0, no rows).
//   1700   (int count, then per row: int rel_value1, int rel_kind, int rel_value2).
//   1701   (int count, const gco_relation* rows): copies of count rows.
//   1703   (int count, int rel_value1, int rel_kind, const int32_t* values):
//          count rows sharing rel_value1 and rel_kind, row i taking values[i]
//          as rel_value2.
//   other  gco_error 2 and null.
// A count of 0 or less gives an empty list; a count above 32767 (the 16-bit
// limit), or a null row source for a positive count, is refused with gco_error 2
// or 7 and null. No memory for the record or the rows: gco_error 6; a list whose
// rows could not be allocated comes back empty (count 0), the record itself
// missing gives null.
#ifndef KW_GCO_RELATIONS_H
#define KW_GCO_RELATIONS_H

#include <cstdint>

struct gco_relation {
    char rel_kind;        // kind of the relation, a character chosen by the creator
    int32_t rel_value1;   // first value
    int32_t rel_value2;   // second value
};

struct gco_relations {
    int16_t num_relations;   // number of rows (0 to 32767)
    gco_relation* rows;      // owned array of num_relations rows; null when the list is empty
};

// New list by creation code (see above), or null.
gco_relations* create_relations(int code, ...);

// New list equal to the one in the holder (address of a slot's relations): an
// empty list when that one has no rows. Null with gco_error 1 when the holder
// holds none.
gco_relations* copy_relations(gco_relations** holder);

// Frees the list in the holder and sets the holder to null; an empty holder
// reports gco_error 1 and changes nothing.
void free_relations(gco_relations** holder);

#endif
