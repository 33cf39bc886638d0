// Primitive solids (psol, type 29), their feature information records, and
// CSG solids (csol, type 30).
//
// The CSG readers turn each primitive or feature of a CSG solid into one psol:
// a typed wrapper holding the primitive's parameter record
// (gco/objects/feature_primitives.h). Two subtypes hold the GCO id of another
// body instead (14 a B-rep solid, 15 an fsol), and the plane subtype (10) holds
// a plane object. The csol records how psols are combined: one row per Boolean
// operation with its two operands.
//
// psol subtypes and their records:
//    1 sphere prot          9 pyramid pprmd          17 slot pslot          25 chamfer pchmf
//    2 box ppipd           10 plane gco_plane        18 groove pgrve        26 shell pshll
//    3 cylinder prot       11 closed surface pclos   19 pocket ppock        27 guided sweep pswgd
//    4 cone prot           12 offset pofst           20 boss pboss          28 instance pinst
//    5 torus prot          13 projection pproj       21 pad ppad            29 transformation ptransf
//    6 rot. sweep prswp    14 B-rep solid (GCO id)   22 user feature puser  30 variable fillet pvfll
//    7 pipe ppipe          15 fsol (GCO id)          23 fillet pfill        31 thickness pthck
//    8 linear sweep plswp  16 hole phole             24 draft pdrft
//
// Creation codes (compared as 16-bit values):
//   create_psol          0, -1  subtype 0, no record.
//                        2600   (subtype); the caller stores the record (or the
//                               id) in prim at once.
//   create_feature_info  0, -1  empty record: counts 0, no lists, vectors 0.
//                        2600   every field from the arguments; a list is copied
//                               when its count is positive (a null source then:
//                               gco_error 7 and null); the three vectors are
//                               needed (null: gco_error 7 and null).
//   create_csol          0, -1  empty csol.
//                        2800   (nops, ops[nops][3], op_state[nops], nrefs,
//                               refs[nrefs]); a negative nops: gco_error 2 and
//                               null; a null array for a positive count:
//                               gco_error 7 and null.
//   other codes          gco_error 2 with the function's name; the empty object.
// No memory: gco_error 6 and null, with everything made so far released.
#ifndef KW_GCO_OBJECTS_PRIMITIVE_SOLIDS_H
#define KW_GCO_OBJECTS_PRIMITIVE_SOLIDS_H

#include <cstdint>

// psol subtypes.
constexpr int PSOL_SPHERE = 1;
constexpr int PSOL_BOX = 2;
constexpr int PSOL_CYLINDER = 3;
constexpr int PSOL_CONE = 4;
constexpr int PSOL_TORUS = 5;
constexpr int PSOL_ROTATIONAL_SWEEP = 6;
constexpr int PSOL_PIPE = 7;
constexpr int PSOL_LINEAR_SWEEP = 8;
constexpr int PSOL_PYRAMID = 9;
constexpr int PSOL_PLANE = 10;
constexpr int PSOL_CLOSED_SURFACE = 11;
constexpr int PSOL_OFFSET = 12;
constexpr int PSOL_PROJECTION = 13;
constexpr int PSOL_BREP = 14;
constexpr int PSOL_FSOL = 15;
constexpr int PSOL_HOLE = 16;
constexpr int PSOL_SLOT = 17;
constexpr int PSOL_GROOVE = 18;
constexpr int PSOL_POCKET = 19;
constexpr int PSOL_BOSS = 20;
constexpr int PSOL_PAD = 21;
constexpr int PSOL_USER_FEATURE = 22;
constexpr int PSOL_FILLET = 23;
constexpr int PSOL_DRAFT = 24;
constexpr int PSOL_CHAMFER = 25;
constexpr int PSOL_SHELL = 26;
constexpr int PSOL_GUIDED_SWEEP = 27;
constexpr int PSOL_INSTANCE = 28;
constexpr int PSOL_TRANSFORMATION = 29;
constexpr int PSOL_VARIABLE_FILLET = 30;
constexpr int PSOL_THICKNESS = 31;

struct feature_info {
    int32_t info_word;     // producer's integer; copied and written, not interpreted
    int32_t n_ids_a;       // length of ids_a; 0 or less: no list
    int32_t* ids_a;        // owned GCO ids of edges of the feature (entries of 0 or less name none); null when none
    int32_t n_ids_b;       // length of ids_b and values_b; also the length of a thickness record's lists
    int32_t* ids_b;        // owned GCO ids of faces of the feature; null when none
    int32_t* values_b;     // owned, one integer per face of ids_b (not an id, never renumbered); null when none
    double vector_a[3];    // origin of the feature's axis system; 0 when empty
    double vector_b[3];    // first direction of the feature's axis system
    double vector_c[3];    // second direction of the feature's axis system
    int32_t n_ids_c;       // length of ids_c; 0 or less: no list
    int32_t* ids_c;        // owned GCO ids of further edges (entries of 0 or less name none); null when none
    int32_t n_ids_d;       // length of ids_d; 0 or less: no list
    int32_t* ids_d;        // owned GCO ids of further faces; null when none
};

// The parameter record of a psol, or for subtypes 14 and 15 the GCO id of the
// body the psol stands for.
union psol_prim {
    void* record;   // owned record of the subtype (see above); null when none is stored
    int32_t id;     // subtypes 14 and 15: GCO id of the B-rep solid or fsol
};

struct psol {
    int32_t type;      // GCO type code, always 29
    int32_t subtype;   // primitive kind, 1 to 31 (see above); 0 when not set
    psol_prim prim;    // parameter record or body id, by subtype
};

struct csol {
    int32_t type;            // GCO type code, always 30
    int32_t nops;            // number of operation rows; 0 in an empty csol
    int32_t (*ops)[3];       // owned rows (operation code, first operand, second operand), room for nops + 1; null when empty
    int32_t* op_state;       // owned, state per row (0 read, -1 primitive unreadable, -2 form unsupported), room for nops + 1
    int32_t nrefs;           // length of refs (0 from the readers)
    int32_t* refs;           // owned GCO ids of further entities of the solid; null when nrefs is 0 or less
};
// An operand of 1 or more is the GCO id of a psol (or another solid) of the
// block; an operand below 1 names no entity (a dropped operand, or the result
// of an earlier row) and is never renumbered.

psol* create_psol(int code, int subtype = 0);

// Deep copy: the record copied with its subtype's copy function, a plane with
// copy_plane, the id of subtypes 14 and 15 unchanged. A psol without a record
// is copied without one; a subtype outside 1 to 31 writes "ERROR: Primitive not
// set\n" (screen_print) and is copied without its record. An empty holder, or a
// record whose copy fails: gco_error 1 ("copy_psol") and null.
psol* copy_psol(psol** holder);

// Frees the record by subtype (none for 14, 15 and unknown subtypes) and the
// psol, and sets the holder to null; an empty holder is left alone.
void free_psol(psol** holder);

feature_info* create_feature_info(int code, int info_word = 0, int n_ids_a = 0, const int32_t* ids_a = nullptr,
                                  int n_ids_b = 0, const int32_t* ids_b = nullptr,
                                  const int32_t* values_b = nullptr, const double* vector_a = nullptr,
                                  const double* vector_b = nullptr, const double* vector_c = nullptr,
                                  int n_ids_c = 0, const int32_t* ids_c = nullptr, int n_ids_d = 0,
                                  const int32_t* ids_d = nullptr);

// New record equal to source (create_feature_info code 2600 from its fields);
// null for a null source (gco_error 7 with function_name) or a failed copy.
feature_info* copy_feature_info_record(const feature_info* source, const char* function_name);

// Frees the five lists and the record and sets the holder to null; a null
// holder content is a no-op.
void free_feature_info(feature_info** holder);

csol* create_csol(int code, int nops = 0, const int32_t (*ops)[3] = nullptr, const int32_t* op_state = nullptr,
                  int nrefs = 0, const int32_t* refs = nullptr);

// Copy; a source with nops 0 (or less) gives an empty csol. An empty holder or
// a failed copy: gco_error 1 ("copy_csol") and null.
csol* copy_csol(csol** holder);

// Frees the three arrays and the csol and sets the holder to null; an empty
// holder is left alone.
void free_csol(csol** holder);

#endif
