/* Tokens and error codes of the solid-modelling kernel layer.
 *
 * One table of codes serves both interfaces: a classic call leaves the code
 * in its ifail cell, a PK call returns it. 0 is success. Codes below 9000
 * are the kernel's own numbers for the faults they name; codes from 9000 on
 * belong to this layer and name faults that have no kernel number of their
 * own (bad arguments, marks, memory).
 *
 * Plain C: included by pk.h and pk_classic.h. */
#ifndef KW_PLATFORM_PK_PK_TOKENS_H
#define KW_PLATFORM_PK_PK_TOKENS_H

/* Error codes. */
enum {
    KI_no_errors = 0,
    KI_bad_tag = 22,            /* the tag names no live entity: never made, deleted, or undone by a roll-back */
    KI_bad_position = 911,      /* a position outside the modelling space (+-500 m) or not a number */
    KI_invalid_geometry = 999,  /* the modeller refused the geometry (an Open CASCADE failure) */

    KI_null_argument = 9010,    /* a pointer the call needs is null */
    KI_bad_count = 9011,        /* a negative count */
    KI_out_of_range = 9012,     /* a list position or count outside the list, or a list grown past 2^31 - 1 values */
    KI_wrong_list_type = 9013,  /* the list holds another kind of value (reals read from a tag list) */
    KI_wrong_class = 9014,      /* the entity is of a class the call does not take (a point given as a list) */
    KI_bad_token = 9015,        /* an unknown list type or parameter token, or a value the parameter does not take */
    KI_no_mark = 9016,          /* a roll-back with no live mark */
    KI_expired_mark = 9017,     /* the mark expired, was dropped by a roll-back to an older mark, or was never made */
    KI_aborted = 9018,          /* KABORT stopped the modelling algorithm under way */
    KI_unknown_block = 9019,    /* PK_MEMORY_free of memory the layer did not hand out, or freed already */
    KI_tags_exhausted = 9020,   /* every tag (or mark number) up to 2^31 - 1 has been used */
    KI_bad_vector = 9021,       /* a direction or axis that is zero or not a number */
    KI_bad_value = 9022,        /* a real that is not a number or lies outside its range (a radius not above 0) */
    KI_out_of_memory = 9098,    /* memory ran out inside the call; nothing was changed */
    KI_internal_failure = 9099  /* an unexpected failure inside the call; nothing was changed */
};

/* --- Curves and transformations: codes ---------------------------------------
 * The kernel's own numbers where a caller names them, then this layer's. */
enum {
    KI_no_rotation = 32,         /* CREROT: the angle is below 1e-11 radians, so no rotation is needed; none is made */
    KI_wrong_order = 961,        /* OUCOCU, CRCUPC: the second point lies before the first on a curve that is not closed */
    KI_bad_knots = 978,          /* CRBSPC, CRBSPS, CRSPCU: a knot that is not a number, knots that decrease, or an
                                    empty parameter range */
    KI_wrong_count = 980,        /* CRBSPC, CRBSPS, CRSPCU: fewer points than the order, or a knot count other than
                                    points + order */
    KI_bad_multiplicity = 983,   /* CRBSPC, CRBSPS, CRSPCU: a knot value repeated more often than the order */
    KI_bad_order = 987,          /* CRBSPC, CRBSPS, CRSPCU: an order below 2 or above 26 */
    KI_too_many_points = 1064,   /* OUCOCU: the tolerances ask for more than 100,000 points */

    KI_not_on_curve = 9030,      /* a point that lies farther than 1e-8 m from the curve */
    KI_wrong_curve_type = 9031,  /* a curve of a type the call does not take (OUBSPC of a circle, a surface of
                                    revolution of an SP curve) */
    KI_curve_break = 9032,       /* CRBSPC, CRBSPS, CRSPCU: an inner knot of multiplicity order where the curve (or
                                    surface) is not continuous */
    KI_fix_failed = 9033         /* a fix could not keep the curve (or surface) within the tolerance it was given */
};

/* B-spline curve properties (OUBSPC, OUBSCU). */
enum {
    KI_property_periodic = 13701  /* the curve is periodic (never given by this layer: its curves come back clamped) */
};

/* Entity categories: the first code ENENTY gives. */
enum {
    KI_category_geometry = 2000,
    KI_category_topology = 5000,
    KI_category_list = 10000
};

/* Entity classes: ENENTY's second code and PK_ENTITY_ask_class's answer. */
enum {
    KI_class_point = 2001,
    KI_class_curve = 2002,
    KI_class_surface = 2003,        /* this layer's number */
    KI_class_transform = 2004,      /* this layer's number */
    KI_class_vertex = 5001,
    KI_class_edge = 5002,
    KI_class_loop = 5003,
    KI_class_face = 5004,
    KI_class_shell = 5005,
    KI_class_body = 5006,
    KI_class_assembly = 5008,
    KI_class_fin = 5010,
    KI_class_integer_list = 10001,  /* CRLIST list type: integers */
    KI_class_real_list = 10002,     /* made by the layer's own calls only, never by CRLIST */
    KI_class_tag_list = 10003       /* CRLIST list type: tags */
};

/* Curve types (OUTCUR). */
enum {
    KI_curve_line = 3001,
    KI_curve_circle = 3002,
    KI_curve_ellipse = 3003,
    KI_curve_intersection = 3004,  /* never made by this layer */
    KI_curve_bspline = 3005,
    KI_curve_sp = 3006,            /* a (u, v) B-spline curve on a surface */
    KI_curve_trimmed = 3009
};

/* --- Surfaces ------------------------------------------------------------
 * Surface types: this layer's numbers, one per kind of surface the
 * CR...SU and CR...PS calls make. */
enum {
    KI_surface_plane = 4001,       /* CRPLSU */
    KI_surface_cylinder = 4002,    /* CRCYSU */
    KI_surface_cone = 4003,        /* CRCOSU */
    KI_surface_sphere = 4004,      /* CRSPSU */
    KI_surface_torus = 4005,       /* CRTOSU */
    KI_surface_bspline = 4006,     /* CRBSPS */
    KI_surface_revolution = 4007,  /* CRSIPS */
    KI_surface_extrusion = 4008,   /* CRSEPS */
    KI_surface_ruled = 4009        /* CRLFPS */
};

/* The lofted-surface form CRLFPS takes: a ruled surface between two curves. */
enum { KI_loft_ruled = 13711 };

/* Codes of the surface and SP-curve calls (with those of the curves). */
enum {
    KI_projection_failed = 1063  /* CRSPTC: the curve does not lie on the surface within the tolerance */
};

/* Interface parameters (OUINTP, SEINTP): token, the values it takes, its
 * default. The second cell of each is kept as given (default 0.0). */
enum {
    KI_param_transmit_form = 6,   /* 1 text, 2 binary transmit files; default 1 */
    KI_param_transmit_check = 8,  /* 1 check the version of a transmit file, 0 do not; default 1 */
    KI_param_check_geometry = 10, /* 1 geometry attached to topology is checked, 0 not; default 1 */
    KI_param_relax_checks = 12    /* 1 the checks of attached geometry are relaxed, 0 not; default 0 */
};

/* Live roll-back marks kept at most; setting one more expires the oldest. */
enum { KI_max_live_marks = 64 };

/* Most codes ENENTY writes for one entity (today 2: category, class). */
enum { KI_max_entity_codes = 10 };

#endif
