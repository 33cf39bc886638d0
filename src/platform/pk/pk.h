/* The solid-modelling kernel layer: its PK interface, the meanings it fixes
 * for both interfaces, and its own session and test calls (lower case,
 * pk_layer_...). The classic six-letter calls are in pk_classic.h, tokens
 * and codes in pk_tokens.h. Backed by Open CASCADE, whose headers never
 * reach these three.
 *
 * Meanings this layer fixes:
 *   - Tags are int32 values from 1, handed out in order, never reused and
 *     never given back by a roll-back. A tag whose entity was deleted or
 *     undone by a roll-back (a stale tag) gives KI_bad_tag, never another
 *     entity. 0 and negative values are never tags. A tag's persistent
 *     identifier (OUIDEN) is the tag itself.
 *   - Lengths cross the interface in metres. Inside, the layer keeps them
 *     in millimetres (metres x 1000), so Open CASCADE's confusion distance
 *     of 1e-7 is 1e-10 m. A length read back equals the one given to within
 *     the rounding of the two conversions (1e-15 m inside the modelling
 *     space).
 *   - Every call answers with a code: a classic call in its ifail cell, a PK
 *     call as its result. No exception leaves the layer: an Open CASCADE
 *     failure (Standard_Failure) becomes the call's failure code, running
 *     out of memory KI_out_of_memory, anything else KI_internal_failure.
 *   - The layer installs no signal handler and enables no floating-point
 *     trap; the caller's handlers and floating-point modes stay as they are.
 *   - One thread: the layer is called from one thread at a time (KABORT
 *     aside, which a signal handler may call).
 *   - Roll-back keeps a journal: from a mark on, every creation, deletion,
 *     change of a list and change of an interface parameter is recorded and
 *     undone on roll-back; its cost follows the number of changes, not the
 *     size of the session. At most KI_max_live_marks marks are live; making
 *     one more expires the oldest, and a roll-back to an expired mark gives
 *     KI_expired_mark. Behaviour, error callbacks and memory handed out are
 *     not rolled back.
 *   - Memory a PK call hands out is one block per returned array, released
 *     with PK_MEMORY_free; pk_layer_live_blocks() counts the blocks not yet
 *     released.
 *
 * The session: one per process, started by the first call (or by
 * pk_layer_start, which the program calls where it initialises the JT
 * toolkit with the kernel option) and ended by pk_layer_stop. A call after
 * pk_layer_stop starts a new session, whose tags count from 1 again. */
#ifndef KW_PLATFORM_PK_PK_H
#define KW_PLATFORM_PK_PK_H

#include "platform/pk/pk_tokens.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int PK_ERROR_code_t;  /* 0 or a code of pk_tokens.h */
typedef int PK_ENTITY_t;      /* a tag */
typedef int PK_CLASS_t;       /* an entity class (KI_class_...) */
typedef int PK_MARK_t;        /* a roll-back mark: numbers from 1, never reused, shared with ROLSMK */

/* The entity's class: ENENTY's second code (5006 body, 5008 assembly, 2001
 * point, 10003 tag list, ...). */
PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* entity_class);

/* Sets a roll-back mark. */
PK_ERROR_code_t PK_MARK_create(PK_MARK_t* mark);

/* Rolls the session back to a live mark. The mark stays live; every mark
 * set after it is dropped (KI_expired_mark from then on). */
PK_ERROR_code_t PK_MARK_goto(PK_MARK_t mark);

/* Releases a block a PK call handed out. A null pointer is accepted and does
 * nothing; memory the layer did not hand out, or a block released already,
 * gives KI_unknown_block and is not touched. */
PK_ERROR_code_t PK_MEMORY_free(void* memory);

/* --- Error callbacks -------------------------------------------------------
 * A registered handler is called whenever a PK call fails, with the call's
 * name and its code, before the call returns that code; its own result is
 * not used. A null handler_fn registers none (the start value). */
typedef struct PK_ERROR_sf_s {
    const char* function;  /* the PK call that failed, e.g. "PK_MARK_goto" */
    PK_ERROR_code_t code;  /* the code the call returns */
} PK_ERROR_sf_t;
typedef PK_ERROR_code_t (*PK_ERROR_handler_t)(PK_ERROR_sf_t* error);
typedef struct PK_ERROR_frustrum_s {
    PK_ERROR_handler_t handler_fn;  /* null: no handler */
} PK_ERROR_frustrum_t;

/* The callbacks registered now. */
PK_ERROR_code_t PK_ERROR_ask_callbacks(PK_ERROR_frustrum_t* callbacks);
/* Registers callbacks in place of the current ones. */
PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks);

/* Sets the session's behaviour (a kernel version number such as 25841, or 0
 * for the current behaviour, the start value) and gives the one in force
 * before in *previous (which may be null). A negative behaviour gives
 * KI_bad_token. The behaviour is kept for the calls that depend on it. */
PK_ERROR_code_t PK_SESSION_set_behaviour(int behaviour, int* previous);

/* --- Curve repairs -----------------------------------------------------------
 * Finds and fixes of self-intersections and degeneracies of a curve. A find
 * fills a result structure whose array (one block, counted by
 * pk_layer_live_blocks) the matching _f call releases; _f sets the count to 0
 * and the array to null, and accepts a structure whose count is 0. A fix
 * makes new curves and leaves the old one as it was; its result's array of
 * new curve tags belongs to the layer and stays valid until the next fix
 * call of the same kind (the caller does not release it).
 * Option structures start with their version; the layer reads only the
 * fields said below and does not check the version. The structures' fields
 * lie at fixed byte offsets (given in the comments) on the 64-bit build.
 *
 * What this layer finds:
 *   - self-intersections: none (a find gives count 0; a fix of what a find
 *     gave makes nothing: count 0, status 0);
 *   - degeneracies: in a B-spline curve (type 3005), each control point that
 *     lies within 1e-8 m of the one before it (a point where the curve stops);
 *     other curves have none. The fix makes one new B-spline curve without
 *     the repeated points: each is removed with an inner knot near it, and
 *     the new curve must lie within the option's tolerance of the old one
 *     everywhere (both ways, sampled at 32 points a span): otherwise, or when
 *     the curve has no inner knot left to remove, KI_fix_failed and nothing
 *     is made. A curve that has none gives count 0 and makes nothing. */
typedef int PK_CURVE_t;  /* a curve's tag */

typedef struct PK_CURVE_find_self_int_o_s {
    int o_t_version;  /*  0: 1 */
} PK_CURVE_find_self_int_o_t;

typedef struct PK_CURVE_self_int_s {
    double parameters[2];  /* the two parameters that meet */
    double position[3];    /* where, in metres */
} PK_CURVE_self_int_t;

typedef struct PK_CURVE_self_ints_r_s {
    int n_self_ints;                  /*  0: how many */
    PK_CURVE_self_int_t* self_ints;   /*  8: one block; null when there are none */
} PK_CURVE_self_ints_r_t;

typedef struct PK_CURVE_fix_self_int_o_s {
    int o_t_version;   /*  0: 2 */
    int method;        /*  4: a token (the body builder passes 24020); not read */
    int flag_1;        /*  8: a logical; not read */
    int reserved_1;    /* 12 */
    double tolerance;  /* 16: metres; not read */
    int flag_2;        /* 24: a logical; not read */
    int reserved_2;    /* 28 */
    double value;      /* 32: not read */
    int token;         /* 40: a token (25711); not read */
    int reserved_3;    /* 44 */
} PK_CURVE_fix_self_int_o_t;

typedef struct PK_CURVE_fix_self_int_r_s {
    int n_curves;        /*  0: new curves made */
    PK_CURVE_t* curves;  /*  8: their tags (the layer's; see above) */
    int status;          /* 16: 0, nothing repaired (this layer repairs none) */
} PK_CURVE_fix_self_int_r_t;

typedef struct PK_CURVE_find_degens_o_s {
    int o_t_version;  /*  0: 1 */
} PK_CURVE_find_degens_o_t;

typedef struct PK_CURVE_degen_s {
    int point;            /* the repeated control point, counted from 1 */
    double position[3];   /* where it lies, metres */
} PK_CURVE_degen_t;

typedef struct PK_CURVE_degens_r_s {
    int n_degens;               /*  0: how many */
    PK_CURVE_degen_t* degens;   /*  8: one block; null when there are none */
} PK_CURVE_degens_r_t;

typedef struct PK_CURVE_fix_degens_o_s {
    int o_t_version;   /*  0: 1 */
    int reserved;      /*  4 */
    double tolerance;  /*  8: metres: how far the new curve may lie from the old one (above 0) */
    double value;      /* 16: not read */
} PK_CURVE_fix_degens_o_t;

typedef struct PK_CURVE_fix_degens_r_s {
    int n_curves;        /*  0: new curves made (0 or 1) */
    PK_CURVE_t* curves;  /*  8: their tags (the layer's; see above) */
} PK_CURVE_fix_degens_r_t;

/* Codes: KI_bad_tag, KI_wrong_class (not a curve), KI_null_argument. The
 * results are written only on success. */
PK_ERROR_code_t PK_CURVE_find_self_int(PK_CURVE_t curve, const PK_CURVE_find_self_int_o_t* options,
                                       PK_CURVE_self_ints_r_t* results);
PK_ERROR_code_t PK_CURVE_fix_self_int(PK_CURVE_t curve, const PK_CURVE_self_ints_r_t* found,
                                      const PK_CURVE_fix_self_int_o_t* options, PK_CURVE_fix_self_int_r_t* fixed);
PK_ERROR_code_t PK_CURVE_self_ints_f(PK_CURVE_self_ints_r_t* results);
PK_ERROR_code_t PK_CURVE_find_degens(PK_CURVE_t curve, const PK_CURVE_find_degens_o_t* options,
                                     PK_CURVE_degens_r_t* results);
/* Also KI_bad_value for a tolerance not above 0, KI_fix_failed (above). */
PK_ERROR_code_t PK_CURVE_fix_degens(PK_CURVE_t curve, const PK_CURVE_degens_r_t* found,
                                    const PK_CURVE_fix_degens_o_t* options, PK_CURVE_fix_degens_r_t* fixed);
PK_ERROR_code_t PK_CURVE_degens_f(PK_CURVE_degens_r_t* results);
/* --- Surface fixes ----------------------------------------------------------
 * Self-intersections and degeneracies of a surface, found and fixed. Option
 * structures start with their version; the layer reads only the fields
 * said below and does not check the version. Result structures the calls
 * fill give their count first; the arrays they hold are released by the
 * matching _f call, which sets the count to 0 and the array to null.
 *
 * What this layer does:
 *   - Self-intersections: PK_SURF_find_self_int tests a surface bounded in
 *     both parameters over its whole (u, v) range (the cell test of
 *     CHCKEN's 13805, pk_classic.h) and gives one self-intersection, at a
 *     point of a line where the surface cuts itself, or none; a surface
 *     unbounded in a parameter (a plane, an extrusion) gives none. The layer
 *     repairs none: PK_SURF_fix_self_int of results holding one fails with
 *     KI_fix_failed and makes nothing; of results holding none it makes
 *     nothing (count 0, status 0).
 *   - Degeneracies are repeated control lines of a B-spline surface
 *     (CRBSPS, CRLFPS): two neighbouring columns (or rows) of the control
 *     net whose points coincide, point by point, within 1e-8 m. The
 *     surface's derivative across such a pair vanishes all along a line of
 *     the surface, where its normal is undefined. Every other surface has
 *     none. The fix moves the lines of each run of coinciding ones apart:
 *     the lines after the first towards the next line of the net (at the
 *     net's end, the lines before the last towards the line before them),
 *     the farthest by a quarter of the option's tolerance (or half the way
 *     to that line, when it is nearer) and the others in equal steps; a
 *     control point of two runs, one each way, moves twice. No control
 *     point moves farther than half the tolerance, so no point of the
 *     surface does; knots and parameters stay. The result is a new surface;
 *     the old one is left as it was. */

typedef int PK_SURF_t;      /* a surface tag */
typedef int PK_LOGICAL_t;   /* 0 false, 1 true */

/* Options of PK_SURF_find_self_int and PK_SURF_find_degens: version 1. */
typedef struct PK_SURF_find_self_int_o_s {
    int o_t_version;  /* offset 0: 1 */
} PK_SURF_find_self_int_o_t;

typedef struct PK_SURF_find_degens_o_s {
    int o_t_version;  /* offset 0: 1 */
} PK_SURF_find_degens_o_t;

/* A self-intersection: where the surface cuts itself. */
typedef struct PK_SURF_self_int_s {
    double position[3];
} PK_SURF_self_int_t;

/* What PK_SURF_find_self_int found. */
typedef struct PK_SURF_self_ints_r_s {
    int n_self_ints;                 /* offset 0: 0 or 1 */
    PK_SURF_self_int_t* self_ints;   /* offset 8: one block (PK_SURF_self_ints_f); null when none */
} PK_SURF_self_ints_r_t;

/* Options of PK_SURF_fix_self_int (version 1), at the offsets the fields
 * lie at; none is read (the layer has nothing to fix). */
typedef struct PK_SURF_fix_self_int_o_s {
    int o_t_version;        /* offset 0: 1 */
    int token_a;            /* offset 4: a token (24020) */
    PK_LOGICAL_t logical_a; /* offset 8 */
    int token_b;            /* offset 12: a token (24050) */
    double tolerance;       /* offset 16: metres */
    PK_LOGICAL_t logical_b; /* offset 24 */
    double reserved[2];     /* offsets 32 to 47: zero */
} PK_SURF_fix_self_int_o_t;

/* What PK_SURF_fix_self_int made. */
typedef struct PK_SURF_fix_self_int_r_s {
    int n_surfs;                 /* offset 0: new surfaces (0: the layer repairs none) */
    PK_SURF_t* surfs;            /* offset 8: their tags (null) */
    int status;                  /* offset 16: 0, nothing repaired (this layer repairs none) */
} PK_SURF_fix_self_int_r_t;

/* A degeneracy: a pair of neighbouring control lines that coincide. */
typedef struct PK_SURF_degen_s {
    int direction;  /* 1: columns index and index + 1 (along u); 2: rows (along v) */
    int index;      /* the first line of the pair, from 1 */
} PK_SURF_degen_t;

/* What PK_SURF_find_degens found. */
typedef struct PK_SURF_degens_r_s {
    int n_degens;               /* offset 0 */
    PK_SURF_degen_t* degens;    /* offset 8: n_degens records, null when none */
} PK_SURF_degens_r_t;

/* Options of PK_SURF_fix_degens (version 1): the tolerance is read. */
typedef struct PK_SURF_fix_degens_o_s {
    int o_t_version;      /* offset 0: 1 */
    double tolerance;     /* offset 8: metres, above 0: how far the fixed surface may lie from the old one */
    double reserved[5];   /* offsets 16 to 55: zero */
} PK_SURF_fix_degens_o_t;

/* What PK_SURF_fix_degens gave. */
typedef struct PK_SURF_fix_degens_r_s {
    PK_SURF_t surface;  /* offset 0: the new surface; the surface itself when it had no degeneracy */
} PK_SURF_fix_degens_r_t;

/* Finds the surface's self-intersections (above). A tag
 * that is not a live surface gives KI_bad_tag or KI_wrong_class; the results
 * are written only on success. */
PK_ERROR_code_t PK_SURF_find_self_int(PK_SURF_t surf, const PK_SURF_find_self_int_o_t* options,
                                      PK_SURF_self_ints_r_t* results);

/* Fixes the self-intersections found: none can be (KI_fix_failed when found
 * holds any); with none, results->n_surfs is 0, surfs null and status 0.
 * Nothing is made. */
PK_ERROR_code_t PK_SURF_fix_self_int(PK_SURF_t surf, const PK_SURF_self_ints_r_t* found,
                                     const PK_SURF_fix_self_int_o_t* options, PK_SURF_fix_self_int_r_t* results);

/* Releases the arrays of find results and zeroes them. */
PK_ERROR_code_t PK_SURF_self_ints_f(PK_SURF_self_ints_r_t* results);

/* Finds the surface's degeneracies (above), in order: column pairs first,
 * then row pairs. */
PK_ERROR_code_t PK_SURF_find_degens(PK_SURF_t surf, const PK_SURF_find_degens_o_t* options,
                                    PK_SURF_degens_r_t* results);

/* Fixes the degeneracies of the surface (as the find gives them; found is
 * not read beyond being given) into a new surface in results->surface; a
 * surface without any gives itself and nothing is made. KI_bad_value for a
 * tolerance not above 0; KI_fix_failed, nothing made, when a run of lines
 * has no line to move towards (every line of the direction coincides) or
 * the tolerance is too small to move them apart. */
PK_ERROR_code_t PK_SURF_fix_degens(PK_SURF_t surf, const PK_SURF_degens_r_t* found,
                                   const PK_SURF_fix_degens_o_t* options, PK_SURF_fix_degens_r_t* results);

/* Releases the array of find results and zeroes them. */
PK_ERROR_code_t PK_SURF_degens_f(PK_SURF_degens_r_t* results);

/* --- The layer's own calls -------------------------------------------------- */

/* Starts the session when none runs (a no-op otherwise): 0, or
 * KI_out_of_memory. */
int pk_layer_start(void);
/* Ends the session: every entity, mark and parameter is gone. Blocks handed
 * out stay valid until PK_MEMORY_free. */
void pk_layer_stop(void);
/* Ends the session and starts a fresh one, as a new process would see it:
 * tags from 1, default parameters, no marks, no callbacks, behaviour 0. */
int pk_layer_reset(void);
/* 1 while a session runs, else 0. */
int pk_layer_is_running(void);
/* The time budget of a kernel call, seconds (300 after pk_layer_reset and
 * at process start; 0 or less: none). A call whose modelling algorithm runs
 * past it is stopped as KABORT stops one and ends with KI_over_time_budget,
 * changing nothing: an Open CASCADE algorithm that takes a progress
 * indicator is stopped at its next progress check, one that takes none
 * (the checker, mass properties, shape healing of a face) at the layer's
 * next step between such algorithms. The budget starts with the call's
 * first modelling algorithm. Not rolled back. */
void pk_layer_set_time_budget(double seconds);
double pk_layer_time_budget(void);
/* Sessions started in this process so far. */
unsigned long pk_layer_starts(void);

/* Blocks handed out by PK calls and not yet released (process-wide). */
long pk_layer_live_blocks(void);
/* Live entities of the session (every class, lists included). */
long pk_layer_live_entities(void);

/* Test hooks, for the callers' fallbacks. pk_layer_fail_call makes the call
 * of that name ("ROLSMK", "PK_MARK_goto", ...) fail with code, doing nothing
 * else, until it is called again with code 0 or pk_layer_reset; up to 32
 * calls at once. pk_layer_throw_in_call makes the named call throw inside
 * its guard (kind 1 an Open CASCADE Standard_Failure, 2 any other
 * exception, 0 stop), to show that the call still answers with a code; it
 * does not apply to KABORT, which never throws. */
void pk_layer_fail_call(const char* name, int code);
void pk_layer_throw_in_call(const char* name, int kind);
/* Test hook: the nth call of that name from now (1 the next) raises SIGINT
 * inside its guard, as a user's interrupt arriving during the call would
 * (0 disarms; pk_layer_reset disarms too). What the interrupt does is the
 * process's signal handler's: one that calls KABORT stops the call. */
void pk_layer_interrupt_in_call(const char* name, int nth);

/* Test evaluation of a surface: its point at the layer's (u, v) (as the
 * creating call describes them) in position[3], metres. 0, KI_bad_tag,
 * KI_wrong_class, KI_null_argument, or KI_bad_value for a parameter that is
 * not a number or lies outside the surface's range in a direction that has
 * ends (a B-spline surface's knot range, the angle of a surface of
 * revolution short of a full turn, a sphere's latitude, a generator's
 * range; within rounding of 1e-11 of the larger end's size, or of 1). */
int pk_layer_eval_surface(int surface, double u, double v, double position[3]);

/* --- Bodies ---------------------------------------------------------------- */

typedef int PK_BODY_t;       /* a body's tag */
typedef int PK_SHELL_t;      /* a shell's tag */
typedef int PK_FACE_t;       /* a face's tag */
typedef int PK_EDGE_t;       /* an edge's tag */
typedef int PK_BODY_type_t;  /* KI_body_solid 5601, _sheet 5602, _wire 5603, _acorn 5604 */

/* The body's type (as ENBYTY). */
PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_BODY_type_t* type);

/* The body's faces, edges or shells, each once in the order of its graph:
 * their number and one block of their tags (null when there are none),
 * released with PK_MEMORY_free. A null array pointer asks for the number
 * only. Open CASCADE's seams and degenerate edges are not among the edges. */
PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n_faces, PK_FACE_t** faces);
PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n_edges, PK_EDGE_t** edges);
PK_ERROR_code_t PK_BODY_ask_shells(PK_BODY_t body, int* n_shells, PK_SHELL_t** shells);

/* The shell's faces in order, and for each whether the shell lies on its
 * back: 1 when the face's normal points out of the solid's material (an
 * outer shell's face outward, a void's into the void), 0 for a face turned
 * the wrong way, found across the edges it shares with the shell's other
 * faces and by the sense of the volume the shell encloses; 1 for every face
 * of a sheet or of an open shell, and when the body's geometry is not all
 * given (orients is then not worked out): two blocks
 * (null when there are none; either array pointer may be null, not to be
 * given), each released with PK_MEMORY_free. */
PK_ERROR_code_t PK_SHELL_ask_oriented_faces(PK_SHELL_t shell, int* n_faces, PK_FACE_t** faces,
                                            PK_LOGICAL_t** orients);

/* --- Assemblies -------------------------------------------------------------- */

/* (assembly enquiries) */

typedef int PK_ASSEMBLY_t;  /* an assembly's tag (CREASS) */
typedef int PK_INSTANCE_t;  /* an instance's tag (CREINS) */

/* The instances of an assembly, in the order made: *n_instances and an array
 * of their tags (one block the caller releases with PK_MEMORY_free; null when
 * there are none). KI_bad_tag, KI_wrong_class for a tag that is not a live
 * assembly; the results are written only on success. */
PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances, PK_INSTANCE_t** instances);

/* What an instance places. */
typedef struct PK_INSTANCE_sf_s {
    PK_ASSEMBLY_t assembly;  /* the assembly it is in */
    PK_ENTITY_t part;        /* the body or assembly it places (its tag, even when deleted since) */
    PK_ENTITY_t transform;   /* its transformation's tag, 0 for none */
} PK_INSTANCE_sf_t;

/* The description of a live instance (KI_bad_tag, KI_wrong_class otherwise). */
PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* description);

/* Test hook: the next GETMOD that finds its file hands out part (a live body
 * or assembly of the session) with code 0, in place of
 * KI_transmit_unsupported; once, and only in this session. 0 forgets a part
 * set before. Codes: KI_bad_tag, KI_wrong_class (not a body or assembly). */
int pk_layer_set_transmit_part(int part);

/* Test hook: while on (non-zero), in this session, every GETMOD that finds
 * its file answers KI_transmit_version_failed while interface parameter
 * KI_param_transmit_check is 1 (a file of another version); with the check
 * off it goes on as usual. 0 switches it off; a new session forgets it. */
int pk_layer_set_transmit_version_failure(int on);

/* --- Attributes -------------------------------------------------------------- */

/* (attribute enquiries) */

typedef int PK_ATTDEF_t;  /* an attribute definition's tag (ENDFNM, CRATDF) */
typedef int PK_ATTRIB_t;  /* an attribute's tag (CREATT) */

/* The definition named name (a NUL-terminated string of 1 ..
 * KI_max_attdef_name characters; KI_bad_name otherwise) in *attdef, or 0
 * when there is none (the call succeeds). The standard definitions
 * (pk_classic.h, attributes) are always found. */
PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef);

/* A definition as CRATDF made it. */
typedef struct PK_ATTDEF_sf2_s {
    char name[KI_max_attdef_name + 1];        /* NUL-terminated */
    int attdef_class;                         /* KI_attribute_class_1 .. _7 */
    int n_owner_types;                        /* 1 .. 6 */
    PK_CLASS_t owner_types[6];                /* the first n_owner_types are used */
    int n_fields;                             /* 0 .. KI_max_attdef_fields */
    int field_types[KI_max_attdef_fields];    /* KI_attribute_field_...; the first n_fields are used */
} PK_ATTDEF_sf2_t;

/* The description of a live definition (KI_bad_tag, KI_wrong_class otherwise). */
PK_ERROR_code_t PK_ATTDEF_ask_2(PK_ATTDEF_t attdef, PK_ATTDEF_sf2_t* description);

/* The attributes of attdef on entity, in the order made: *n_attribs and an
 * array of their tags (one block the caller releases with PK_MEMORY_free;
 * null when there are none). entity: any live entity (one that cannot own
 * attributes has none); attdef: a live definition. KI_bad_tag,
 * KI_wrong_class; the results are written only on success. */
PK_ERROR_code_t PK_ENTITY_ask_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_attribs, PK_ATTRIB_t** attribs);

/* The definition of a live attribute. */
PK_ERROR_code_t PK_ATTRIB_ask_attdef(PK_ATTRIB_t attrib, PK_ATTDEF_t* attdef);

/* The integers of field `field` (counted from 0 among all the definition's
 * fields) of a live attribute: *n_ints (1: a field holds one value) and an
 * array of them (one block the caller releases with PK_MEMORY_free).
 * KI_out_of_range for a field the definition does not have, KI_bad_field for
 * a field that is not an integer field. */
PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field, int* n_ints, int** ints);

/* The reals of field `field` of a live attribute, as PK_ATTRIB_ask_ints
 * gives integers (KI_bad_field for a field that is not a real field): the
 * three fields of SDL/TYSA_COLOUR are red, green and blue, the one of
 * SDL/TYSA_TRANSLUCENCY the translucency (0 opaque, 1 clear). */
PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field, int* n_doubles, double** doubles);

/* --- Checks ------------------------------------------------------------------ */

/* (check enquiries) */

/* PK_BODY_check: the checks of CHCKEN (pk_classic.h) with the faults as
 * records. The options: version and a limit; the fourteen check settings
 * are not read (every check runs). */
typedef struct PK_BODY_check_o_s {
    int o_t_version;  /*  0: 5 */
    int max_faults;   /*  4: faults given at most, the first found; 0 all */
    int checks[14];   /*  8: check settings (tokens); not read */
} PK_BODY_check_o_t;

/* A fault: its state (a fault token, pk_tokens.h), the entities involved (0
 * for none) and a position near it. entity_1 is CHCKEN's entity (the first
 * face of a 13816 fault); entity_2 the vertex of a 13818 or 13822 fault,
 * the edge of a 13823 fault, when they are entities, the second face of a
 * 13816 fault, the first shell of a 13834 fault, else 0. */
typedef struct PK_check_fault_s {
    int state;               /*  0 */
    PK_ENTITY_t entity_1;    /*  4 */
    PK_ENTITY_t entity_2;    /*  8 */
    double point[3];         /* 16: metres */
} PK_check_fault_t;

/* *n_faults and the faults (one block the caller releases with
 * PK_MEMORY_free; null when there are none). Codes as CHCKEN's, and
 * KI_bad_count for a negative max_faults; the results are written only on
 * success. */
PK_ERROR_code_t PK_BODY_check(PK_BODY_t body, const PK_BODY_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults);

/* --- Mass properties and boxes --------------------------------------------- */

/* (property enquiries) */

/* Mass properties and boxes of bodies, exact (Open CASCADE's integration of
 * the faces; the box of the faces' geometry, not of sampled points), in
 * metres. */

typedef int PK_TOPOL_t;  /* a topological entity's tag */

/* Options of PK_TOPOL_eval_mass_props, at the byte offsets the body builder
 * fills. The layer reads mass and periphery (checked: KI_bad_token for
 * another value) and computes every result whatever they ask for; the other
 * fields are not read. A null options pointer asks for everything. */
typedef struct PK_TOPOL_eval_mass_props_o_s {
    int o_t_version;    /*  0: 5 */
    int mass;           /*  4: KI_mass_amount, _centre or _inertia (14001 .. 14003) */
    int periphery;      /*  8: KI_periphery_no or _yes (14005, 14006) */
    int bound;          /* 12: KI_bound_no (14007); not read */
    short reserved_1;   /* 16: 0 */
    double reserved_2;  /* 24: 0 */
    int token_1;        /* 32: a token (25083); not read */
    int token_2;        /* 36: a token (25083); not read */
    int reserved_3;     /* 40: 0 */
    void* reserved_4;   /* 48: null */
    int token_3;        /* 56: a token (26570); not read */
} PK_TOPOL_eval_mass_props_o_t;

/* Mass properties of n_topols bodies (topols[n_topols]; all solids or all
 * sheets; each once) at unit density: for solids, amount = mass = their
 * volume (m^3) and periphery their area (m^2); for sheets, amount = mass =
 * their area (m^2) and periphery the length of their boundary (m: edges of
 * one face, seams aside). c_of_g[3] is the centre (metres) and m_of_i[9] the
 * moments of inertia about it, row by row (xx, xy, xz, yx, ..., zz; kg m^2
 * at 1 kg/m^3 for solids, 1 kg/m^2 for sheets). accuracy: above 0 and at
 * most 1 (KI_bad_value otherwise; the results are exact whatever it is).
 * Codes: KI_bad_count (n_topols below 1), KI_null_argument (a null result
 * pointer or topols), KI_bad_tag, KI_wrong_class (not a body, or a wire or
 * acorn body), KI_duplicate_item (a body twice), KI_mixed_body_types,
 * KI_zero_amount (no volume or no area: no centre), KI_bad_token, the code
 * of a body's completion. Nothing is written on failure; nothing is
 * handed out. */
PK_ERROR_code_t PK_TOPOL_eval_mass_props(int n_topols, const PK_TOPOL_t* topols, double accuracy,
                                         const PK_TOPOL_eval_mass_props_o_t* options, double* amount, double* mass,
                                         double c_of_g[3], double m_of_i[9], double* periphery);

/* A box: the low corner (x, y, z), then the high corner, metres. */
typedef struct PK_BOX_s {
    double coord[6];
} PK_BOX_t;

/* The smallest box around a body, or around a face, edge or vertex of a
 * body, with the axes' directions; the tolerances of the entities are not
 * added. Codes: KI_null_argument, KI_bad_tag, KI_wrong_class (not a body,
 * face, edge or vertex, or a face, edge or vertex no longer of a body), the
 * code of the body's completion, KI_empty_box (nothing with geometry: a
 * body without faces, edges or vertices). */
PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box);

/* --- Sewing ------------------------------------------------------------------ */

/* (sewing operations) */

/* Options of PK_BODY_sew_bodies, at the byte offsets its callers fill (48
 * bytes on the 64-bit build). The layer reads only number_of_iterations; the
 * other fields keep the values the callers pass and have no meaning here
 * (layer-defined). A null options pointer sews in one iteration. */
typedef struct PK_BODY_sew_bodies_o_s {
    int o_t_version;            /* offset 0: 8 from the callers; not checked */
    unsigned char logical_a;    /* offset 4: not read */
    unsigned char logical_b;    /* offset 5: not read */
    unsigned char logical_c;    /* offset 6: not read */
    int token_a;                /* offset 8: not read */
    int token_b;                /* offset 12: not read */
    int number_of_iterations;   /* offset 16: k, 1 .. 100 (KI_bad_value otherwise) */
    void* reserved;             /* offset 24: not read */
    int tokens[4];              /* offsets 32, 36, 40, 44: not read */
} PK_BODY_sew_bodies_o_t;

/* A problem the sewing met: its kind (KI_sew_multiple_sheets,
 * KI_sew_unspecified) and the edges of it (tags of edges of the bodies the
 * call left). */
typedef struct PK_BODY_problem_group_s {
    int problem;       /* KI_sew_... */
    int n_edges;
    PK_EDGE_t* edges;  /* null when n_edges is 0; lies in the block of the groups */
} PK_BODY_problem_group_t;

/* Sews sheet (and solid) bodies along the edges they share. The k sewing
 * iterations of the options sew copies of the bodies' faces with Open
 * CASCADE's sewing at gap_width x i / k (metres; i = 1 .. k), each
 * iteration sewing what the one before left, and stop early once no free
 * edge is left. Each connected piece of the result is a body: a closed shell
 * becomes a solid of positive volume, an open one a sheet.
 *
 * A piece made of one body's faces alone, and of the same type, leaves that
 * body as it was: it is listed among the unsewn bodies. Every other piece is
 * a sewn body: it takes the tag of the first given body whose faces all lie
 * in it (a new tag when there is none), and every other body with faces in
 * it is consumed (deleted, its tag stale). Faces, edges and vertices keep their tags and attributes where the
 * piece has them (an edge sewn from two keeps the first one's); a face of a
 * body whose faces went to several pieces is new and takes the attributes of
 * the face it was.
 *
 * Results, each one block released with PK_MEMORY_free (null when the count
 * is 0): the sewn bodies, the unsewn bodies, and the problem groups, whose
 * edge arrays lie in the groups' block. Layer-defined problems: the edges
 * where more than two sheets meet (Open CASCADE's multiple edges, and the
 * free edges left lying on a sewn edge within the gap; the latter are looked
 * for only while free edges x sewn edges is at most 1e7) in one
 * KI_sew_multiple_sheets group; each piece that cannot be a body (a closed
 * shell that is not closed for Open CASCADE's shell check, faces not
 * oriented alike, no solid of positive volume; its bodies are then left as
 * they were and listed unsewn) one KI_sew_unspecified group without edges.
 * The faces themselves are not checked again. Overlapping and twisted sheets
 * are not detected.
 *
 * gap_width: above 0 and at most 1000 m (KI_bad_value). n_bodies 0 sews
 * nothing; below 0 KI_bad_count. Each body a live sheet or solid body
 * (KI_bad_tag; KI_wrong_class for another entity or a wire or acorn body),
 * each once (KI_body_repeated); KI_geometry_missing for a body that cannot be
 * completed. A failed call changes nothing; KABORT stops it with
 * KI_aborted. */
PK_ERROR_code_t PK_BODY_sew_bodies(int n_bodies, const PK_BODY_t* bodies, double gap_width,
                                   const PK_BODY_sew_bodies_o_t* options, int* n_sewn_bodies,
                                   PK_BODY_t** sewn_bodies, int* n_unsewn_bodies, PK_BODY_t** unsewn_bodies,
                                   int* n_problem_groups, PK_BODY_problem_group_t** problem_groups);

/* --- Repairs ----------------------------------------------------------------- */

/* (repair operations) */

/* Repairs run Open CASCADE's shape healing on a copy of the body's shape
 * and take the result as the body's new form. Entities the repair keeps or
 * changes keep their tags and attributes; a repair that makes no change
 * leaves the body as it was. A failing call changes nothing. The repairs
 * are approximate: they mend what the healing tools find (listed with each
 * call), not every fault a check may report.
 *
 * Tracking: what a repair did to the body's faces, edges and vertices, one
 * record per entity it deleted (original the old tag, product 0) and per
 * entity it made (original 0, product the new tag); entities kept or
 * changed in place are not listed. The records are one block, released
 * with PK_TOPOL_track_r_f. A repair that fails leaves the tracking empty
 * (count 0, array null). */
typedef struct PK_TOPOL_track_record_s {
    int track;     /* KI_track_delete or KI_track_create */
    int original;  /* the deleted entity's tag, 0 for a new one */
    int product;   /* the new entity's tag, 0 for a deleted one */
} PK_TOPOL_track_record_t;
typedef struct PK_TOPOL_track_r_s {
    int n_track_records;                     /* offset 0 */
    PK_TOPOL_track_record_t* track_records;  /* one block, null when the count is 0 */
} PK_TOPOL_track_r_t;

/* Releases a tracking's records and empties it (count 0, array null).
 * KI_null_argument for a null pointer; KI_unknown_block for records the
 * layer did not hand out (the tracking then stays as it was). */
PK_ERROR_code_t PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking);

/* Options of PK_EDGE_repair (byte offsets). Unknown versions are refused
 * (KI_bad_option). */
typedef struct PK_EDGE_repair_o_s {
    int o_t_version;                 /* 0: 3 */
    unsigned char same_parameter;    /* 4: 1 makes each edge's curve and its curves on the faces agree
                                        (ShapeFix_Edge::FixSameParameter) */
    double max_tolerance;            /* 8: metres; the largest tolerance the repair may give an edge or
                                        vertex; above it the call fails with KI_repair_failed; 0 for 1e-5 */
    unsigned char rebuild_pcurves;   /* 16: 1 removes each edge's curves on its faces and makes them anew
                                        by projection */
    unsigned char fix_vertices;      /* 17: 1 widens the tolerances of each edge's vertices to reach its
                                        curve (ShapeFix_Edge::FixVertexTolerance) */
} PK_EDGE_repair_o_t;

/* Repairs n_edges edges (n_edges >= 1; all of one solid or sheet body, each
 * once) as the options say: a vertex off its edge's curve within
 * max_tolerance gets a tolerance that reaches it; curves that disagree are
 * made to agree. Entity tags stay. Codes: KI_null_argument, KI_bad_value
 * (n_edges below 1, edges of two bodies, an edge twice, a max_tolerance not
 * in (0, 1] m), KI_bad_tag, KI_wrong_class (not an edge, or an edge of a
 * wire body), KI_bad_option, the body's completion code, KI_repair_failed
 * when the repair would raise an edge's or vertex's tolerance above both
 * max_tolerance and the tolerance it had, KI_aborted. Detected: vertices
 * off their edges' curves, curves on faces that stray from the edge's
 * curve (same parameter); not detected: an edge curve that crosses itself
 * or another edge. */
PK_ERROR_code_t PK_EDGE_repair(int n_edges, const PK_EDGE_t edges[], const PK_EDGE_repair_o_t* options,
                               PK_TOPOL_track_r_t* tracking);

/* Options of PK_FACE_repair (byte offsets). */
typedef struct PK_FACE_repair_o_s {
    int o_t_version;                       /* 0: 1 */
    unsigned char fix_loops;               /* 4: 1 orders the face's loops' edges, closes gaps up to
                                              1e-5 m (their vertices merged), adds missing seams and
                                              orients the loops (ShapeFix_Face) */
    unsigned char fix_self_intersection;   /* 5: 1 mends loops that cross themselves or each other
                                              (ShapeFix_Wire's self-intersection fixes) */
} PK_FACE_repair_o_t;

/* Repairs a face as the options say. KI_face_self_intersects (141) when a
 * loop of the face still crosses itself after the repair (ShapeAnalysis_Wire
 * finds it); the face is then left as it was. Detected: loops crossing
 * themselves at edges that meet away from their ends; not detected: a
 * single edge curve that crosses itself. Codes besides: KI_null_argument,
 * KI_bad_tag, KI_wrong_class, KI_bad_option, the body's completion code,
 * KI_repair_failed when Open CASCADE gives no valid face, KI_aborted. */
PK_ERROR_code_t PK_FACE_repair(PK_FACE_t face, const PK_FACE_repair_o_t* options, PK_TOPOL_track_r_t* tracking);

/* Options of PK_BODY_repair_shells (byte offsets). */
typedef struct PK_BODY_repair_shells_o_s {
    int o_t_version;  /* 0: 1 */
    int body_kind;    /* 4: KI_repair_keep_type (or 0): the body keeps its type */
    int repair;       /* 8: KI_repair_orient_shells (or 0): orient the faces of each shell alike, and a
                         solid's shells outward (a void's faces into the void) */
} PK_BODY_repair_shells_o_t;

/* Repairs the shells of a solid or sheet body (ShapeFix_Shell, then the
 * solid's orientation): faces reversed against their neighbours are turned,
 * and a void whose faces point out of it is turned to face into it (a body
 * with a face turned the wrong way, pk_topology.h's shell senses, is not
 * valid).
 * *status: KI_repair_shells_ok (24600) when the body checks valid afterwards
 * (or was valid already); KI_repair_shells_partial (24602) when the repair
 * changed the body but Open CASCADE's checker still finds a fault (the
 * change is kept); KI_repair_shells_failed (24601) when nothing could be
 * done and the body is not valid (nothing changed). Codes: KI_null_argument,
 * KI_bad_tag, KI_wrong_class (not a solid or sheet body), KI_bad_option,
 * KI_bad_token, the body's completion code, KI_aborted. */
PK_ERROR_code_t PK_BODY_repair_shells(PK_BODY_t body, const PK_BODY_repair_shells_o_t* options, int* status,
                                      PK_TOPOL_track_r_t* tracking);

#ifdef __cplusplus
}
#endif

#endif
