// Well-known attributes: the attribute rows with fixed keys in which the
// translator keeps its own facts about entities (tag, colour, model file
// owner, size and times, sewing tolerance, facet sample points, detail member
// counts, mass properties, render-material values, ...), and the functions that
// set and read them. The rows are ordinary attribute rows (gco/attribute_list.h)
// and are stored, copied and written like any other.
//
// Keys, names, kinds and value layouts:
//   1001      "TAG"               k t 1  name or tag of the entity in the source model
//   1002      "COLOUR"            u i 2  value 0 the source colour number (100 for a colour given
//                                        as red, green, blue); value 1 the colour packed as
//                                        r * 65536 + g * 256 + b; a negative value 1 is no colour
//   20010904  "MTIME"             u t 1  model file modification time, decimal seconds since 1970
//   33300000  "FILEOWNER"         u t 1  account name of the model file's owner
//   33300001  "FILESAVETIME"      u t 1  model file modification time as text
//   33300005  "FILENAME"          u t 1  model file path as given
//   33300006  "FILESIZE"          u i 1  model file size in bytes (0 when it cannot be read)
//   70904     "SEWING_TOLERANCE"  k d 1  sewing tolerance of a B-rep or open solid
//   60904     "SINGLE_FACE_SKIN"  k i 1  marker (value 0) on an open solid made from a one-face skin
//   241103    "FACET_POINT"       k d 5  sample point x, y, z and its two surface parameters; many rows
//   50704     "NUM_ALLOC"         k i 1  member count of a detail or group
//   80001     "MPROPS"            u d 5  volume, surface area, centre of gravity x, y, z
//   40005     "ORIGINAL_LEAF"     u i 1  detail that was a leaf of the source assembly (value 1)
//   21001     "MPARTNAME"         k t 1  model part name of an assembly detail
//   444445    (no name)             d 8  text box of an annotation: four corners as x, y pairs
//   99991001 to 99991015              k i/d 2  render-material values (see set_material_attribute)
//
// The functions take the block's slot array and the entity's GCO id and work on
// the attribute list of that slot; an entity without a list has no rows. A null
// slot array or a negative id is answered like an entity without the row
// (getters) or with -1 (setters), without a message.
#ifndef KW_GCO_WELL_KNOWN_ATTRIBUTES_H
#define KW_GCO_WELL_KNOWN_ATTRIBUTES_H

#include <cstddef>
#include <cstdint>

#include "gco/attribute_list.h"
#include "gco/gco_block.h"

constexpr int ATTR_KEY_TAG = 1001;
constexpr int ATTR_KEY_COLOUR = 1002;
constexpr int ATTR_KEY_MTIME = 20010904;
constexpr int ATTR_KEY_FILEOWNER = 33300000;
constexpr int ATTR_KEY_FILESAVETIME = 33300001;
constexpr int ATTR_KEY_FILENAME = 33300005;
constexpr int ATTR_KEY_FILESIZE = 33300006;
constexpr int ATTR_KEY_SEWING_TOLERANCE = 70904;
constexpr int ATTR_KEY_SINGLE_FACE_SKIN = 60904;
constexpr int ATTR_KEY_FACET_POINT = 241103;
constexpr int ATTR_KEY_NUM_ALLOC = 50704;
constexpr int ATTR_KEY_MPROPS = 80001;
constexpr int ATTR_KEY_ORIGINAL_LEAF = 40005;
constexpr int ATTR_KEY_MPARTNAME = 21001;
constexpr int ATTR_KEY_TEXT_BOX = 444445;
constexpr int ATTR_KEY_MATERIAL_BASE = 99991000;   // render-material key = base + code 1 to 15

// Render-material codes (key = ATTR_KEY_MATERIAL_BASE + code). Codes 1 to 4 and
// 10 are colours ('i' rows: caller's integer, packed colour); the others are
// 'd' rows (caller's integer as a double, value).
constexpr int MATERIAL_AMBIENT_COLOUR = 1;
constexpr int MATERIAL_DIFFUSE_COLOUR = 2;
constexpr int MATERIAL_SPECULAR_COLOUR = 3;
constexpr int MATERIAL_EMISSIVE_COLOUR = 4;
constexpr int MATERIAL_SHININESS = 5;            // expected in 0.0 to 1.0
constexpr int MATERIAL_OPACITY = 6;
constexpr int MATERIAL_AMBIENT_COEFF = 7;
constexpr int MATERIAL_DIFFUSE_COEFF = 8;
constexpr int MATERIAL_SPECULAR_COEFF = 9;
constexpr int MATERIAL_TRANSPARENCY_COLOUR = 10;
constexpr int MATERIAL_BUMP_INTENSITY = 11;
constexpr int MATERIAL_BUMP_SOFTNESS = 12;
constexpr int MATERIAL_REFLECTION = 13;
constexpr int MATERIAL_REFRACTION_VALUE = 14;
constexpr int MATERIAL_EMISSIVE_COEFF = 15;

// ---- Tag and colour ----

// -2 (nothing changed) when the entity already has a key-1001 row; otherwise
// adds "TAG" with a copy of text: 0, or -1 when it cannot be added.
int set_tag_attribute(gco_data* slots, int id, const char* text);

// Copies the text of the first key-1001 text row into text (buffer_size bytes,
// NUL-terminated, cut to buffer_size - 1 characters when longer): 0; -1 when
// there is none, the entity has no list, or the buffer is null or empty.
int get_tag_attribute(gco_data* slots, int id, char* text, size_t buffer_size);

// New copy of the same text (the caller frees it), or null.
char* get_text_attribute(gco_data* slots, int id);

// -2 when a key-1002 row exists; otherwise adds "COLOUR" with the two values:
// 0, or -1 when it cannot be added.
int set_colour_attribute(gco_data* slots, int id, int32_t value0, int32_t value1);

// Overwrites both values of the first key-1002 'i' row with at least two
// values and returns 0; without such a row it is set_colour_attribute.
int update_colour_attribute(gco_data* slots, int id, int32_t value0, int32_t value1);

// The two values of the first key-1002 'i' row and 0; -1 when there is none,
// it has fewer than two values, the entity has no list or the id is negative.
int get_colour_attribute(gco_data* slots, int id, int32_t* value0, int32_t* value1);

// ---- File attributes ----

// -2 when a key-20010904 row exists; otherwise adds "MTIME" with the text: 0,
// or -1 when it cannot be added.
int add_mtime_attribute(gco_data* slots, int id, const char* text);

// Adds the attributes of the model file at path to the entity: "FILEOWNER"
// (left out without a message when the owner cannot be found), "FILESAVETIME"
// (local modification time formatted with the format in the environment
// variable KW_TIME_DATE when it is set and the result fits in 39 characters,
// else the classic 24-character date text), "FILENAME", "FILESIZE" and
// "MTIME" (unless present). When the entity already carries "FILEOWNER" or
// "FILESAVETIME" only a missing "MTIME" is added and the result is 0. Returns
// 1 after adding them; -1 when the path is null, its status cannot be read,
// the slot array is null or the id negative.
int add_file_attributes(const char* path, gco_data* slots, int id);

// ---- Solid, facet, detail and mass-property markers ----

// Only for entities of type 26 or 27: overwrites the first value of the first
// key-70904 row, or adds "SEWING_TOLERANCE". 0 when set; -1 when nothing was
// done (no header, another type, a row that is not a 'd' row, no memory).
int set_sewing_tolerance_attribute(gco_data* slots, int id, double tolerance);

// Only for entities of type 27: adds "SINGLE_FACE_SKIN" (value 0) unless a
// key-60904 row exists. 0 when the entity carries the marker afterwards, -1
// when nothing was done (no header, another type, no memory).
int mark_single_face_skin(gco_data* slots, int id);

// Appends a "FACET_POINT" row with point[0..2] and extra[0..1]: 0, or -1 for a
// null point or extra or when the row cannot be added. Walk an entity's facet
// points with find_next_attribute_by_key from -1.
int set_facet_point_attribute(gco_data* slots, int id, const double* point, const double* extra);

// *count = the first value of the first key-50704 'i' row holding a value: 0;
// *count = 0 and -1 when there is none.
int get_num_alloc_attribute(gco_data* slots, int id, int32_t* count);

// Overwrites the first value of the first key-50704 'i' row holding a value,
// or adds "NUM_ALLOC": 0, or -1 when the row cannot be added.
int set_num_alloc_attribute(gco_data* slots, int id, int32_t count);

// The first five values of the key-80001 row of a solid (type 26, 27, 28, 30
// or 47): 0. -1 when the entity has no header or another type, has no such
// row, the row is not a 'd' row of 5 to 20 values, or values is null.
int get_solid_mass_properties(gco_data* slots, int id, double* values);

// 1 when the entity has a key-40005 row, else 0.
int has_original_leaf_attribute(gco_data* slots, int id);

// New copy of the first value of the first key-21001 text row, or null.
char* get_mpartname_attribute(gco_data* slots, int id);

// Looks at the first key-444445 'd' row of the list only: when it has exactly
// eight values they are copied into values and the result is 1; otherwise 0
// (also for a null or empty list or a null values).
int get_text_box_attribute(const gco_attribute_list* list, double* values);

// ---- Render materials ----

// Stores one render-material value; code is 1 to 15 or the key itself
// (99991001 to 99991015), anything else gives -1. For the colour codes (1 to 4,
// 10) the row holds the integer and the value truncated to an integer, for the
// others the integer as a double and the value. A shininess outside 0.0 to 1.0
// is logged ("Shininess value %g outside GCO range 0.0 - 1.0\n") and stored.
// 0 when the first row with the key was updated, 1 when a known row was added,
// -1 when the row cannot be added (logged "Failed to add attribute to GCO
// Entity\n"), when the existing row is a text row or has fewer than two values,
// or for a null slot array or negative id. An updated row takes the value type
// of the code, so that it reads back as written.
int set_material_attribute(gco_data* slots, int id, int32_t integer, double value, int code);

// Reads one render-material value (value 1 of the matching row as a double):
// rows of the key with type 'd' match any code, rows of type 'i' only the
// colour codes; the last matching row with two or more values wins. 0, or -1
// for a bad code, an entity without a list, or no matching row.
int get_attribute_value(gco_data* slots, int id, double* value, int code);

#endif
