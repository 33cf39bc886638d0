// Drafting-standard parameters of a V4 annotation, asked by eight-character
// blank-padded keys in the manner of the CATIA interface ("SMECHA  ").
//
// Value type codes: 4 32-bit integers, 8 doubles, 18 texts of 8 characters
// (above 10: a text of code - 10 characters). The value buffer of
// util_dim_yrepn holds 16 bytes per asked value: integers packed from the
// start (4 bytes each, native), doubles packed (8 bytes each, native), text
// value i in 16-byte slot i ended by a zero byte at character code - 10.
// Keys outside the table always fail with 1994 and the readers keep their
// own defaults.
#ifndef KW_CATIA4_ANNOTATIONS_DRAFTING_STANDARD_H
#define KW_CATIA4_ANNOTATIONS_DRAFTING_STANDARD_H

#include <cstdint>
#include <vector>

// The drafting standard that KW_CATIA4_DIM_STD puts in place of every
// annotation's (decimal; a word gives 0): true with *standard when the
// variable is set. The variable is read once per model (while the open
// model is unchanged, model_generation); reset_dim_standard_override()
// makes the next call read it again.
bool dim_standard_override(int32_t* standard);
void reset_dim_standard_override();

// The value buffer (empty on failure, with *success left and *status 1994).
std::vector<unsigned char> util_dim_yrepn(int model, int32_t entity, const char* key, int type_code, int count,
                                          const char* description, int32_t* success, int32_t* status);

// Value index of the count integers of parameter key (util_dim_yrepn): true
// with *value when it was read.
bool dim_std_int(int32_t model, int32_t annotation, const char* key, int count, int index, const char* description,
                 int32_t* value);

// The one double of parameter key: true with *value when it was read.
bool dim_std_double(int32_t model, int32_t annotation, const char* key, const char* description, double* value);
// Fills buffer (at least 16 * count bytes); status 0 or 1994.
void get_dim_std_param(int model, int32_t entity, const char* key, int type_code, int count, unsigned char* buffer,
                       int32_t* success, int32_t* status);
int chamfer_measure_type(int32_t d, int32_t* measure);
// Floats, 16-bit values and option bytes: bytes[0] justification, [1]
// directional reference, [2] orientation mode, [3] writing justification,
// [4] a fifth option byte. One process-wide entry keyed by d and type (and
// by the model's generation and the standard override) answers the
// repeated calls of one annotation, one per parameter key, at once.
int get_text_std_params(int32_t d, int type, double floats[3], int32_t shorts[3], int32_t bytes[5]);
struct ValueStdParams {
    int32_t codes[3] = {};     // first, second and third symbol codes
    int32_t classes[3] = {};   // their classes
    int32_t fourth = 0;        // the fourth 16-bit value (handed out twice)
    int32_t one = 0;           // the constant 1
    double scale = 0.0;        // symbol scale
    double length = 0.0;       // symbol length
    double after[2] = {};      // the two values after it
};
int get_value_std_params(int32_t d, ValueStdParams* out);

#endif
