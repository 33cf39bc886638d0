// Well-known attributes: setters and getters of the rows with fixed keys.
//
// Rows are added through the typed adders of the attribute list, which make a
// one-row list and append it to the entity's list (or make it the list).
// Readers look at the slot's list directly, one row at a time, and check every
// row's value count before reading a value.
#include "gco/well_known_attributes.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "platform/os/file_owner.h"

namespace {

// The attribute list of entity id, or null.
gco_attribute_list* entity_list(gco_data* slots, int id) {
    // Only a negative id can be caught, because the length of the slot array is not known here;
    // the caller must keep the id within it. A non-null result has rows and a positive count, so
    // callers can walk it without further tests.
    if (!slots || id < 0) return nullptr;
    gco_attribute_list* list = slots[id].attributes;
    if (!list || !list->attributes || list->num_attributes <= 0) return nullptr;
    return list;
}

// Only the key is asked for, so a row of any value type counts. A setter that refuses duplicates
// through this test can therefore answer -2 while the matching getter, which also wants a certain
// type, finds nothing.
bool has_key(gco_data* slots, int id, int key) {
    int index = -1;
    return find_attribute_by_key(slots, id, key, &index) == 0;
}

// First row of the key with the type and at least min_values values, or null.
gco_attribute* first_row(gco_data* slots, int id, int key, char value_type, int min_values) {
    gco_attribute_list* list = entity_list(slots, id);
    if (!list) return nullptr;
    for (int r = 0; r < list->num_attributes; ++r) {
        gco_attribute& row = list->attributes[r];
        if (row.key != key || row.value_type != value_type) continue;
        // The first row with the right key and type decides: when it is too short the search ends
        // and later rows are not tried. With min_values 2, a one-value row followed by a two-value
        // row gives null. The null test on values lets callers read the first min_values cells
        // directly.
        if (row.num_values < min_values || (min_values > 0 && !row.values)) return nullptr;
        return &row;
    }
    return nullptr;
}

// The -1 for a null array, a negative id or a missing header matches none of the types the callers
// compare with, so their type test also covers these cases.
int entity_type_of(gco_data* slots, int id) {
    if (!slots || id < 0 || !slots[id].header) return -1;
    return slots[id].header->entity_type;
}

// Modification time as local time in the format of KW_TIME_DATE when that is
// set and the result fits in 39 characters; else the classic date text
// ("Wed Jun 30 21:49:08 1993") without its newline; else decimal seconds.
std::string format_save_time(time_t when, const char* format) {
    struct tm local;
    bool have_local = localtime_r(&when, &local) != nullptr;
    if (have_local && format) {
        char buffer[40];
        size_t length = std::strftime(buffer, sizeof buffer, format, &local);
        // strftime returns 0 when the text and its terminator do not fit in the 40 bytes, and the
        // buffer is then unspecified, so it must not be used. An empty result also gives 0 and
        // takes the fallback below.
        if (length > 0) return std::string(buffer, length);
    }
    if (have_local) {
        // asctime_r needs at least 26 bytes: 24 characters, the newline and the terminator.
        char buffer[64];
        if (asctime_r(&local, buffer)) {
            std::string text(buffer);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            return text;
        }
    }
    return std::to_string(static_cast<long long>(when));
}

struct material_entry {
    const char* name;   // attribute name of the render-material key
    bool colour;        // true: 'i' row of caller's integer and packed colour; false: 'd' row
};

// The index is the material code itself, so the order must follow the MATERIAL_ constants. Entry 0
// only fills the place below code 1: material_code returns 0 for a bad code, and both users leave
// before they index the table.
const material_entry material_table[16] = {
    {"", false},
    {"AMBIENT_COLOUR", true},
    {"DIFFUSE_COLOUR", true},
    {"SPECULAR_COLOUR", true},
    {"EMISSIVE_COLOUR", true},
    {"SHININESS", false},
    {"OPACITY", false},
    {"AMBIENT_COEFF", false},
    {"DIFFUSE_COEFF", false},
    {"SPECULAR_COEFF", false},
    {"TRANSPARENCY_COLOUR", true},
    {"BUMP_INTENSITY", false},
    {"BUMP_SOFTNESS", false},
    {"REFLECTION", false},
    {"REFRACTION_VALUE", false},
    {"EMISSIVE_COEFF", false},
};

// Code 1 to 15 from a code or a key; 0 for anything else.
int material_code(int code) {
    // The base key itself is excluded, as it would give code 0. So 99991005 and 5 both give 5,
    // while 99991000, 99991016 and 16 give 0.
    if (code > ATTR_KEY_MATERIAL_BASE && code <= ATTR_KEY_MATERIAL_BASE + 15) return code - ATTR_KEY_MATERIAL_BASE;
    if (code >= 1 && code <= 15) return code;
    return 0;
}

// Integer part of a double as a 32-bit integer, held to the integer range (a
// NaN gives 0) so the conversion is defined for every value.
int32_t truncate_to_int32(double value) {
    // A NaN is the one value that does not equal itself. The range tests must come before the
    // cast, which is undefined for a double outside the integer range: 3e9 gives 2147483647, and
    // -3.7 gives -3.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

// ================================================================ tag, colour

int set_tag_attribute(gco_data* slots, int id, const char* text) {
    if (!slots || id < 0) return -1;
    if (has_key(slots, id, ATTR_KEY_TAG)) return -2;
    return add_text_attribute_k_u(slots, id, ATTR_KEY_TAG, "TAG", text, ATTR_KNOWN);
}

int get_tag_attribute(gco_data* slots, int id, char* text, size_t buffer_size) {
    if (!text || buffer_size == 0) return -1;
    gco_attribute* row = first_row(slots, id, ATTR_KEY_TAG, 't', 1);
    // A text row can have its one value and still hold a null pointer, which strlen must not get.
    if (!row || !row->values[0].t) return -1;
    const char* tag = row->values[0].t;
    size_t length = std::strlen(tag);
    // One byte is kept for the terminator. With a buffer of 4 the tag "ABCDE" has its length cut
    // from 5 to 3 and comes out as "ABC".
    if (length >= buffer_size) length = buffer_size - 1;
    std::memcpy(text, tag, length);
    text[length] = '\0';
    return 0;
}

char* get_text_attribute(gco_data* slots, int id) {
    if (!slots || id < 0) return nullptr;
    return copy_text_attribute_by_key(slots, id, ATTR_KEY_TAG);
}

int set_colour_attribute(gco_data* slots, int id, int32_t value0, int32_t value1) {
    if (!slots || id < 0) return -1;
    if (has_key(slots, id, ATTR_KEY_COLOUR)) return -2;
    const int32_t values[2] = {value0, value1};
    return add_int_arr_attribute_k_u(slots, id, ATTR_KEY_COLOUR, "COLOUR", 2, values, ATTR_UNKNOWN);
}

int update_colour_attribute(gco_data* slots, int id, int32_t value0, int32_t value1) {
    gco_attribute_list* list = entity_list(slots, id);
    if (list) {
        for (int r = 0; r < list->num_attributes; ++r) {
            gco_attribute& row = list->attributes[r];
            // Unusable rows are skipped here and do not end the search, unlike in first_row. The
            // test for two values keeps the write to values[1] inside the row.
            if (row.key != ATTR_KEY_COLOUR || row.value_type != 'i' || row.num_values < 2 || !row.values) continue;
            row.values[0].i = value0;
            row.values[1].i = value1;
            return 0;
        }
    }
    // When the key exists only in rows that the loop skipped, such as a 'd' row,
    // set_colour_attribute refuses to add another and this function returns its -2.
    return set_colour_attribute(slots, id, value0, value1);
}

int get_colour_attribute(gco_data* slots, int id, int32_t* value0, int32_t* value1) {
    gco_attribute* row = first_row(slots, id, ATTR_KEY_COLOUR, 'i', 2);
    if (!row) return -1;
    // Either output may be null, so a caller can ask for just one of the two values.
    if (value0) *value0 = row->values[0].i;
    if (value1) *value1 = row->values[1].i;
    return 0;
}

// ============================================================ file attributes

int add_mtime_attribute(gco_data* slots, int id, const char* text) {
    if (!slots || id < 0) return -1;
    if (has_key(slots, id, ATTR_KEY_MTIME)) return -2;
    return add_text_attribute_k_u(slots, id, ATTR_KEY_MTIME, "MTIME", text, ATTR_UNKNOWN);
}

int add_file_attributes(const char* path, gco_data* slots, int id) {
    const char* time_format = std::getenv("KW_TIME_DATE");
    if (!path || !slots || id < 0) return -1;
    struct stat st;
    // The file status is read before any row is added, so a path that cannot be examined leaves
    // the entity unchanged.
    if (stat(path, &st) != 0) return -1;

    const std::string seconds = std::to_string(static_cast<long long>(st.st_mtime));
    // Either row is taken as the sign that the file attributes are already there, which keeps a
    // second call from appending duplicates. The -2 from add_mtime_attribute is ignored because a
    // row that already exists is just as good.
    if (has_key(slots, id, ATTR_KEY_FILEOWNER) || has_key(slots, id, ATTR_KEY_FILESAVETIME)) {
        add_mtime_attribute(slots, id, seconds.c_str());
        return 0;
    }

    char owner[FILE_OWNER_NAME_SIZE];
    if (get_file_owner(path, owner, sizeof owner) == 1)
        add_text_attribute_k_u(slots, id, ATTR_KEY_FILEOWNER, "FILEOWNER", owner, ATTR_UNKNOWN);

    const std::string save_time = format_save_time(st.st_mtime, time_format);
    add_text_attribute_k_u(slots, id, ATTR_KEY_FILESAVETIME, "FILESAVETIME", save_time.c_str(), ATTR_UNKNOWN);
    add_text_attribute_k_u(slots, id, ATTR_KEY_FILENAME, "FILENAME", path, ATTR_UNKNOWN);

    // The row holds 32 bits; sizes beyond that are held at the largest value.
    int64_t size = get_file_size(path);
    // The clamp comes before the cast: 3000000000 bytes are stored as 2147483647, and a negative
    // size is stored as 0.
    int32_t size32 = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size < 0 ? 0 : size);
    add_int_attribute_k_u(slots, id, ATTR_KEY_FILESIZE, "FILESIZE", size32, ATTR_UNKNOWN);

    add_mtime_attribute(slots, id, seconds.c_str());
    return 1;
}

// ================================================= solid, facet and detail rows

int set_sewing_tolerance_attribute(gco_data* slots, int id, double tolerance) {
    int type = entity_type_of(slots, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    int index = -1;
    // An existing row is overwritten in place, so repeated calls do not pile up rows with this
    // key. Any nonzero status from the write is turned into -1.
    if (find_attribute_by_key(slots, id, ATTR_KEY_SEWING_TOLERANCE, &index) == 0)
        return set_attribute_doubles(slots, id, index, 1, &tolerance) == 0 ? 0 : -1;
    return add_double_attribute_k_u(slots, id, ATTR_KEY_SEWING_TOLERANCE, "SEWING_TOLERANCE", tolerance,
                                    ATTR_KNOWN);
}

int mark_single_face_skin(gco_data* slots, int id) {
    if (entity_type_of(slots, id) != GCO_OPEN_SOLID) return -1;
    // The presence of the row is the mark and its value 0 carries nothing, so test for the key and
    // not for the value. Marking twice succeeds without a second row.
    if (has_key(slots, id, ATTR_KEY_SINGLE_FACE_SKIN)) return 0;
    return add_int_attribute_k_u(slots, id, ATTR_KEY_SINGLE_FACE_SKIN, "SINGLE_FACE_SKIN", 0, ATTR_KNOWN);
}

int set_facet_point_attribute(gco_data* slots, int id, const double* point, const double* extra) {
    if (!slots || id < 0 || !point || !extra) return -1;
    // There is no has_key test here because an entity may carry many facet points; each call
    // appends one more row. The cells hold x, y, z and then the two extra values.
    const double values[5] = {point[0], point[1], point[2], extra[0], extra[1]};
    return add_double_arr_attribute_k_u(slots, id, ATTR_KEY_FACET_POINT, "FACET_POINT", 5, values, ATTR_KNOWN);
}

int get_num_alloc_attribute(gco_data* slots, int id, int32_t* count) {
    gco_attribute* row = first_row(slots, id, ATTR_KEY_NUM_ALLOC, 'i', 1);
    // The output is written before the status is returned, so a caller that ignores the -1 still
    // reads 0 and not an old value.
    if (count) *count = row ? row->values[0].i : 0;
    return row ? 0 : -1;
}

int set_num_alloc_attribute(gco_data* slots, int id, int32_t count) {
    if (!slots || id < 0) return -1;
    // The search wants an 'i' row with a value, so a row with this key but another type is left
    // alone and a new row is added beside it.
    gco_attribute* row = first_row(slots, id, ATTR_KEY_NUM_ALLOC, 'i', 1);
    if (row) {
        row->values[0].i = count;
        return 0;
    }
    return add_int_attribute_k_u(slots, id, ATTR_KEY_NUM_ALLOC, "NUM_ALLOC", count, ATTR_KNOWN);
}

int get_solid_mass_properties(gco_data* slots, int id, double* values) {
    if (!values) return -1;
    int type = entity_type_of(slots, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID && type != GCO_FSOL && type != GCO_CSOL && type != GCO_FSOL2)
        return -1;
    int index = -1;
    if (find_attribute_by_key(slots, id, ATTR_KEY_MPROPS, &index) != 0) return -1;
    // The row may hold up to 20 values while the caller's array need only take five, so the read
    // goes into a local array first. count passes the capacity in and brings the number read back.
    // On failure the caller's array is untouched.
    double read[20];
    int count = 20;
    if (get_attribute_doubles(slots, id, index, &count, read) != 0 || count < 5) return -1;
    std::memcpy(values, read, 5 * sizeof(double));
    return 0;
}

int has_original_leaf_attribute(gco_data* slots, int id) {
    return has_key(slots, id, ATTR_KEY_ORIGINAL_LEAF) ? 1 : 0;
}

char* get_mpartname_attribute(gco_data* slots, int id) {
    if (!slots || id < 0) return nullptr;
    return copy_text_attribute_by_key(slots, id, ATTR_KEY_MPARTNAME);
}

int get_text_box_attribute(const gco_attribute_list* list, double* values) {
    if (!list || !list->attributes || !values) return 0;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (row.key != ATTR_KEY_TEXT_BOX || row.value_type != 'd') continue;
        // The first 'd' row with the key decides; a count other than eight ends the search and is
        // not skipped over. Rows of other types with the same key are passed by.
        if (row.num_values != 8 || !row.values) return 0;
        for (int v = 0; v < 8; ++v) values[v] = row.values[v].d;
        return 1;
    }
    return 0;
}

// ============================================================ render materials

int set_material_attribute(gco_data* slots, int id, int32_t integer, double value, int code) {
    const int m = material_code(code);
    if (m == 0) return -1;
    if (!slots || id < 0) return -1;
    const int key = ATTR_KEY_MATERIAL_BASE + m;
    const material_entry& entry = material_table[m];

    if (m == MATERIAL_SHININESS && (value < 0.0 || value > 1.0))
        log_error("Shininess value %g outside GCO range 0.0 - 1.0\n", value);

    int index = -1;
    if (find_attribute_by_key(slots, id, key, &index) == 0) {
        // The list can be reached without a null test because the lookup has just found a row in
        // it, and index is valid only as long as no row is added or removed.
        gco_attribute& row = slots[id].attributes->attributes[index];
        // A text row or a short row cannot take the two values without losing
        // its texts or writing past its cells.
        if (row.value_type == 't' || row.num_values < 2 || !row.values) return -1;
        // The value type is rewritten together with the cells, because readers choose between .i
        // and .d by it. Code 2 with integer 1 and value 255.0 gives an 'i' row (1, 255); code 5
        // with integer 1 and value 0.5 gives a 'd' row (1.0, 0.5).
        if (entry.colour) {
            row.value_type = 'i';
            row.values[0].i = integer;
            row.values[1].i = truncate_to_int32(value);
        } else {
            row.value_type = 'd';
            row.values[0].d = static_cast<double>(integer);
            row.values[1].d = value;
        }
        return 0;
    }

    int status;
    if (entry.colour) {
        // A colour arrives as a double like every other material value and is cut to 32 bits here,
        // just as in the update above, so added and updated rows read back alike.
        const int32_t values[2] = {integer, truncate_to_int32(value)};
        status = add_int_arr_attribute_k_u(slots, id, key, entry.name, 2, values, ATTR_KNOWN);
    } else {
        const double values[2] = {static_cast<double>(integer), value};
        status = add_double_arr_attribute_k_u(slots, id, key, entry.name, 2, values, ATTR_KNOWN);
    }
    if (status != 0) {
        log_error("Failed to add attribute to GCO Entity\n");
        return -1;
    }
    return 1;
}

int get_attribute_value(gco_data* slots, int id, double* value, int code) {
    const int m = material_code(code);
    if (m == 0) return -1;
    gco_attribute_list* list = entity_list(slots, id);
    if (!list) return -1;
    const int key = ATTR_KEY_MATERIAL_BASE + m;
    const bool colour = material_table[m].colour;
    bool found = false;
    double result = 0.0;
    // The loop does not stop at a match, so a later matching row replaces the result of an earlier
    // one. Rows with fewer than two values are skipped because the result is taken from cell 1.
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (row.key != key || row.num_values < 2 || !row.values) continue;
        // An 'i' row under a key that is not a colour matches neither branch and is ignored, while
        // a 'd' row is accepted even for a colour code. The integer in cell 0 is not returned.
        if (row.value_type == 'i' && colour) {
            result = static_cast<double>(row.values[1].i);
            found = true;
        } else if (row.value_type == 'd') {
            result = row.values[1].d;
            found = true;
        }
    }
    if (!found) return -1;
    // The output is written only on success, so a default set by the caller survives a -1. A null
    // value pointer turns the call into a test for a readable row.
    if (value) *value = result;
    return 0;
}
