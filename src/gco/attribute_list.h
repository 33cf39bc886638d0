// Attribute lists: small tables of keyed, named, typed values that travel with
// an entity. The readers attach the source system's attributes and the
// translator's own bookkeeping rows, processing stages read and change them,
// the JT property writer and the GCO interchange file writer write them out.
//
// A list holds rows in insertion order; several rows may share a key. A row's
// values sit in 8-byte cells whatever the type: 'c' in the first byte, 's' in
// the first two, 'i' and 'f' in the first four, 'd' the whole cell, 't' a
// pointer to an owned NUL-terminated text. Any other type letter is kept as
// given, with no values stored, copied or freed.
//
// Two fixed keys break the one-type-per-row rule:
//   key 1 "VIEW ENT VIS BITMASK" (kind 'k'): cell 0 nbits (32-bit), cell 1 a
//         pointer to the visibility mask of nbits/8 + 1 bytes (bit b in byte
//         b/8, most significant bit first, 0 for an entity erased in the view).
//         Created with type 'i'; a copy has type 't' and its own mask buffer of
//         nbits + 1 bytes. Only cell 1 of a key-1 't' row is freed.
//   key 2 "ENT VIS ATTR" (kind 'k', type 'i', eight cells): cells 2 and 4 hold
//         doubles, the others 32-bit integers.
// Every copy of a row copies whole cells, so mixed cells survive.
//
// Holders are the address of the list pointer (normally &slot.attributes). The
// slot owns its list; functions that take a list from a caller copy it.
//
// Packed lists: the typed adders below give an entity without a list a list
// of one row made as one allocation: the list, its row array, the row's value
// cells and its text lie in the packed_bytes bytes from the list's own
// address. A row array, value array or text inside that range belongs to the
// allocation and is never freed or reallocated by itself; everything else is
// as in any list (rows appended later, values resized and texts replaced get
// allocations of their own). Only the functions of this file free or
// reallocate a list's parts. A visibility-mask row (key 1) is never packed.
//
// create_attributes codes (arguments through "...": characters and shorts
// passed as int, floats as double; counts as int):
//   0, -1  empty list (no rows, no row array).
//   1900   (int n, then per row: int key, int kind, const char* name,
//           int value_type, int m, then m values, one argument each:
//           'c' int, 's' int, 'i' int, 'f' double, 'd' double,
//           't' const char* (copied; null gives an empty text); other types
//           take no value arguments). m < 1 gives no value array.
//   1901   (int n, const gco_attribute* rows): deep copy of n rows.
//   1902   (int n, then per row: int key, int kind, const char* name,
//           int value_type, int m, const void* values), values pointing to m
//           elements of the row's type: char, int16_t, int32_t, float, double or
//           const char* (a null text gives an empty text). The value array is
//           always allocated, also for m = 0.
//   other  gco_error 2 and null.
// For 1900 to 1902 the list has a row array also when n is 0. A name of 80
// characters or more is cut to its first 79; a null name is empty. A row or
// value count above 32767 is refused (gco_error 2, null); a negative count gives
// no rows or values; a null row or value source for a positive count gives
// gco_error 7 and null. No memory: gco_error 6 and null.
//
// modify_attributes codes (one argument after the code):
//   61  (=) gco_attribute_list** other: the list becomes a copy of the other
//       holder's list; when that holder holds none (gco_error 1) the list is
//       left unchanged. The holder may hold no list yet, and may be the other
//       holder itself.
//   99  (c) gco_attribute_list** other: appends copies of the other list's rows
//       (null other list: gco_error 7).
//   101 (e) const gco_attribute* row: appends a copy of the row (null: gco_error 7).
//   103 (g) int key: the list becomes a copy without the rows of that key.
//   other: gco_error 3, unchanged.
// Codes 99, 101 and 103 need a list in the holder (else gco_error 1). A failed
// allocation reports gco_error 6 and leaves the list as it was; so does an
// append past 32767 rows (gco_error 3). Returns the list the holder then holds.
#ifndef KW_GCO_ATTRIBUTE_LIST_H
#define KW_GCO_ATTRIBUTE_LIST_H

#include <cstdint>

#include "gco/gco_block.h"

constexpr char ATTR_KNOWN = 'k';      // a key the translator family defines
constexpr char ATTR_UNKNOWN = 'u';    // any other attribute, such as the source system's
constexpr int GCO_ATTRIBUTE_NAME_SIZE = 80;   // name buffer: at most 79 characters and the NUL

// One 8-byte value cell.
union gco_attribute_value {
    char c;              // 'c' value
    int16_t s;           // 's' value
    int32_t i;           // 'i' value (also nbits of a key-1 row)
    float f;             // 'f' value
    double d;            // 'd' value (also cells 2 and 4 of a key-2 row)
    char* t;             // 't' value: owned text, or null
    unsigned char* mask; // cell 1 of a key-1 row: owned visibility mask
    unsigned char bytes[8];   // the cell as raw bytes
};

struct gco_attribute {
    char kind;                              // ATTR_KNOWN 'k' or ATTR_UNKNOWN 'u'
    int32_t key;                            // numeric key; several rows may share one
    char name[GCO_ATTRIBUTE_NAME_SIZE];     // NUL-terminated name, at most 79 characters
    char value_type;                        // 'c', 's', 'i', 'f', 'd' or 't'
    int16_t num_values;                     // number of values (0 to 32767)
    gco_attribute_value* values;            // owned array of num_values cells; may be null when num_values is 0
};

struct gco_attribute_list {
    int16_t num_attributes;      // number of rows (0 to 32767)
    uint16_t packed_bytes;       // 0, or the length of the one allocation holding the list and its parts (see above)
    gco_attribute* attributes;   // owned row array; null in a list created empty or emptied by deletion
};

// ---- Whole lists ----

// New list by creation code (see above), or null.
gco_attribute_list* create_attributes(int code, ...);

// Changes the list in the holder by modification code (see above); returns the
// list the holder holds afterwards (null for a null holder).
gco_attribute_list* modify_attributes(gco_attribute_list** holder, int code, ...);

// Adds the rows of list to entity id: appended when it has a list, else a copy
// becomes its list. 0 when the rows were added, -1 otherwise. The caller keeps list.
int add_entity_attributes(gco_data* slots, int id, gco_attribute_list* list);

// New list equal to the one in the holder (an empty list when it has no rows),
// or null with gco_error 1 when the holder holds none or the copy fails.
gco_attribute_list* copy_attributes(gco_attribute_list** holder);

// Appends each source row whose key and name are not both those of a row the
// target held before the call. 0, or -1 (gco_error 1) when either holder holds
// no list, -1 (gco_error 6 or 3) when the rows cannot be added (target unchanged).
int merge_attributes(gco_attribute_list** target, gco_attribute_list** source);

// Frees the list in the holder with its rows, values and texts and sets the
// holder to null; an empty holder reports gco_error 1 and changes nothing.
void free_attributes(gco_attribute_list** holder);

// Frees one row's texts and value array (the row itself is the caller's) and
// leaves it with no values; a null row reports gco_error 1. Not for a row of
// an entity's list: delete_attribute removes those.
void free_attribute(gco_attribute* row);

// ---- Rows of one entity (row indexes count from 0) ----
// All return -1 without a message for a null array, a negative id, an entity
// without a list, or a row index that is negative or not below num_attributes.

// First row with the key: 0 and *index, or -1.
int find_attribute_by_key(gco_data* slots, int id, int key, int* index);

// Next row with the key after *index (from row 0 when *index is negative): 0
// and the new *index, or -1 with *index unchanged.
int find_next_attribute_by_key(gco_data* slots, int id, int key, int* index);

// First row with the key that is an 'i' row holding exactly the one value
// `value`: its index, or -1.
int find_int_attribute_row(gco_data* slots, int id, int key, int32_t value);

// Frees row index and moves the later rows down; an emptied list keeps no row array.
int delete_attribute(gco_data* slots, int id, int index);

// 0 and the row's value count in *count, or -1.
int get_attribute_value_count(gco_data* slots, int id, int index, int* count);

// 0 with the row's key, value type letter and value count; -1 (outputs
// unwritten) as above or for a null output.
int get_attribute_row_info(gco_data* slots, int id, int index, int32_t* key, char* value_type, int* count);

// 'i' rows only. *count is the room in values. Room for all values: copies them,
// sets *count to the value count, 0. Less room: copies *count values, -1.
int get_int_attribute_values(gco_data* slots, int id, int index, int* count, int32_t* values);

// As get_int_attribute_values for 't' rows; each text is a new copy the caller
// frees (a null text stays null). -1 also when a copy cannot be allocated (the
// copies of that call are then freed) and for the key-1 mask row.
int get_text_attribute_values(gco_data* slots, int id, int index, int* count, char** texts);

// Replaces the values of a 't' row by copies of n texts (a null text gives an
// empty one; n < 0 counts as 0). 0, or -1 when the row cannot take them (see
// resize_attribute_values; the key-1 mask row is refused) or a buffer cannot be
// allocated.
int set_text_attribute_values(gco_data* slots, int id, int index, int n, const char* const* texts);

// New copy of the first value of the first 't' row with the key (key 1 is not a
// text row), or null.
char* copy_text_attribute_by_key(gco_data* slots, int id, int key);

// Makes room for n values of type value_type in one row. -1 when the row is not
// there or has another type; 0 without change when it has at least n values.
// Otherwise installs a new zeroed array of n cells (texts of a 't' row and the
// old array freed) and returns 0; -1 and the old array kept when memory runs
// out or n exceeds 32767. The row's value count is not changed.
int resize_attribute_values(gco_data* slots, int id, int index, int n, char value_type);

// 'd' rows only, as get_int_attribute_values.
int get_attribute_doubles(gco_data* slots, int id, int index, int* count, double* values);

// Overwrites the first count values of a 'd' row, growing the row (and its
// value count) to count values when it has fewer. 0, or -1 when the row is not
// a 'd' row, cannot grow, or values is null for a positive count.
int set_attribute_doubles(gco_data* slots, int id, int index, int count, const double* values);

// ---- Typed adders: one new row each, kind 'u' or the given kind. ----
// Each returns 0, or -1 when the row could not be made or added. The *_k_u
// adders accept only ATTR_KNOWN and ATTR_UNKNOWN; another kind is logged
// (log_error) and gives -1 without touching the entity.

int attach_text_attribute(gco_data* slots, int id, int key, const char* name, const char* text);
int attach_int_attribute(gco_data* slots, int id, int key, const char* name, int32_t value);
int attach_double_attribute(gco_data* slots, int id, int key, const char* name, int count, const double* values);
// One double value (kind 'u'): the tolerance attributes of edges and vertices.
int add_double_attribute(gco_data* slots, int32_t id, int key, const char* name, double value);
int attach_int_array_attribute(gco_data* slots, int id, int key, const char* name, int count,
                               const int32_t* values);
int add_text_attribute_k_u(gco_data* slots, int id, int key, const char* name, const char* text, char kind);
int add_int_attribute_k_u(gco_data* slots, int id, int key, const char* name, int32_t value, char kind);
int add_double_attribute_k_u(gco_data* slots, int id, int key, const char* name, double value, char kind);
int add_int_arr_attribute_k_u(gco_data* slots, int id, int key, const char* name, int count,
                              const int32_t* values, char kind);
int add_double_arr_attribute_k_u(gco_data* slots, int id, int key, const char* name, int count,
                                 const double* values, char kind);

#endif
