// GCO error report and structure checks.
//
// Every create, copy, modify and free function of the object library reports
// misuse and exhausted memory through gco_error, with its own name, on the
// console (standard error, not the progress file), so the report shows on the
// run's console.
// Copy and free functions guard their holders (the address of the pointer to an
// object) with check_gco_pointer, and decide between copying the contents and
// making an empty object with check_null_structure.
#ifndef KW_GCO_GCO_ERROR_H
#define KW_GCO_GCO_ERROR_H

// Error codes; gco_error prints the text of the code.
constexpr int GCO_ERR_NONE = 0;            // "NO ERROR FOUND" (never raised)
constexpr int GCO_ERR_BAD_OBJECT = 1;      // "BAD OBJECT TYPE": holder check failed, sub-object copy failed, unknown structure code
constexpr int GCO_ERR_BAD_CREATE = 2;      // "BAD ARGUMENT SENT TO CREATELIB": unknown creation code or count
constexpr int GCO_ERR_BAD_MODIFY = 3;      // "BAD ARGUMENT SENT TO MODIFYLIB": unknown modification code
constexpr int GCO_ERR_BAD_COPY = 4;        // "BAD ARGUMENT SENT TO COPYLIB": source of a sub-kind the copy does not handle
constexpr int GCO_ERR_BAD_POINTER = 5;     // "BAD GCO POINTER FOUND" (never raised)
constexpr int GCO_ERR_NO_MEMORY = 6;       // "MALLOC / REALLOC RETURNED A NULL POINTER"
constexpr int GCO_ERR_NULL_POINTER = 7;    // "NULL POINTER": null where data is needed

// Prints "\n%GCO_ERR% <code> in Function [<function_name>]\n [<text>]\n" to
// standard error, the console stream of errors. A code outside 0 to 7 prints
// an empty text; a null name an empty name. Changes no state.
void gco_error(int code, const char* function_name);

// 0 when structure_code is one of 1 to 10, 12 to 21, 46 or 48 and both the
// holder and the pointer it holds are set; -1 otherwise. Every other code
// (11, 22 to 45, 47) always answers -1: those kinds test their holders themselves.
// holder: address of a pointer to an object (for example entity_header**).
int check_gco_pointer(int structure_code, const void* holder);

// -1 when the object in the holder carries its defining data, 0 when it is an
// empty shell (or the holder is empty). Codes handled, with what makes the
// object empty:
//   1 point                never empty
//   2 conic                type character 0
//   3 string               no sections
//   4 text                 only a null holder or object
//   6 pcurve               no control points
//   7 psurface             no control-point rows
//   8 tcylinder            no directrix or no generator
//   9 srevolution          no generator curve or no axis
//   10 rsurface            either defining curve absent
//   13 design, 14 drawing, 15 view, 16 espace, 46 view_3d, 48 material: no name
//   17 header              entity_type 0
//   18 relations, 19 attribute list: count 0 or no row array
//   20 generator           curve kind 0 or no curve
// Any other code (among them 22 and the solids, primitives, details and
// annotations, which test their objects themselves) reports error 1 with
// "check_null_structure" and answers 0.
int check_null_structure(int structure_code, const void* holder);

#endif
