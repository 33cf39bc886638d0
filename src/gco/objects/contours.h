// Contour records: the planar profile that a sweep primitive moves (the linear
// sweep, the rotational sweep and the sweep along a guide each own one).
//
// Three levels, each owning the one below:
//
//   cont_def   plane of the profile (frame) and nsols solutions
//     cont_sol   ndoms domains (loops) of one profile and a producer flag
//       cont_dom   curve_count curves of one loop, each with a value and its
//                  expression text
//
// The records are not entities and have no type code. The curve ids of a
// domain are GCO ids of the same block; the functions here copy them
// unchanged (the block operations rewrite them).
//
// Creation codes (compared as 16-bit values):
//   0, -1   the empty record: counts 0, no arrays, frame all 0.
//   2600    a deep copy of the arguments (see each function).
//   other   gco_error 2 with the function's name; the empty record.
// A count of 0 or less is stored as given and gives no arrays. No memory for a record, array or text: gco_error 6, null, and
// everything made so far released. A null source where data is needed:
// gco_error 7 and null.
#ifndef KW_GCO_OBJECTS_CONTOURS_H
#define KW_GCO_OBJECTS_CONTOURS_H

#include <cstdint>

struct cont_dom {
    int32_t curve_count;     // number of curves in the loop; 0 or less: no arrays
    int32_t* curves;         // owned, curve_count GCO ids of the loop's curves in order; null when none
    double* curve_values;    // owned, one value per curve (0 from the readers); null when none
    char** curve_exprs;      // owned, one owned expression text per curve ("0.0" from the readers); null when none
};

struct cont_sol {
    int32_t ndoms;       // number of domains (loops); 0 or less: no array
    cont_dom** doms;     // owned, ndoms owned domains; null when none
    int32_t flag;        // producer's integer (1 from the profile readers); the rotational sweep tests it for > 0
};

struct cont_def {
    int32_t nsols;       // number of contour solutions; 0 or less: no array
    cont_sol** sols;     // owned, nsols owned solutions; null when none
    double frame[9];     // plane of the profile: origin, first axis, second axis; all 0 when empty
};

// Code 2600: (curve_count, curves[curve_count], values[curve_count],
// exprs[curve_count]); each text is copied (a null text stays null). A positive
// count with any of the three arrays null: gco_error 7 and null.
cont_dom* create_cont_dom(int code, int curve_count = 0, const int32_t* curves = nullptr,
                          const double* values = nullptr, const char* const* exprs = nullptr);

// Code 2600: (ndoms, doms[ndoms], flag); each domain a deep copy of its
// template. A positive count with a null array or a null template: gco_error 7
// and null.
cont_sol* create_cont_sol(int code, int ndoms = 0, const cont_dom* const* doms = nullptr, int flag = 0);

// Code 2600: (nsols, sols[nsols], frame[9]); each solution a deep copy of its
// template, the frame copied. A null frame, or a positive count with a null
// array or template: gco_error 7 and null.
cont_def* create_cont_def(int code, int nsols = 0, const cont_sol* const* sols = nullptr,
                          const double* frame = nullptr);

// Free the record with everything it owns and set the holder to null; a null
// holder or holder content is a no-op.
void free_cont_dom(cont_dom** holder);
void free_cont_sol(cont_sol** holder);
void free_cont_def(cont_def** holder);

#endif
