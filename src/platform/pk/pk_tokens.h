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
    KI_over_time_budget = 9023, /* the call ran past its time budget (pk_layer_set_time_budget) and was stopped */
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
    KI_category_attribute = 6000,   /* this layer's number: attribute definitions and attributes */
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
    KI_class_instance = 5009,       /* this layer's number */
    KI_class_fin = 5010,
    KI_class_attribute_definition = 6001,  /* this layer's number */
    KI_class_attribute = 6002,             /* this layer's number */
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

/* --- Bodies ----------------------------------------------------------------
 * Body types (ENBYTY, PK_BODY_ask_type): the kernel's numbers for solids
 * and sheets, this layer's for wire and acorn bodies. */
enum {
    KI_body_solid = 5601,
    KI_body_sheet = 5602,
    KI_body_wire = 5603,  /* this layer's number: edges only */
    KI_body_acorn = 5604  /* this layer's number: one vertex only */
};

/* CRTOBY: the kind of body the graph makes, and the states it gives. */
enum {
    KI_topology_solid = 15201,    /* a closed body: every edge in two loops of opposite senses */
    KI_topology_sheet = 15202,    /* a sheet: edges in one or two loops */
    KI_topology_general = 15203,  /* any body, a wire (a loop of one edge twice, +e and -e) among them */

    KI_topology_ok = 15101,
    KI_topology_bad_body = 15102,
    KI_topology_duplicate_id = 15103,
    KI_topology_undefined_child = 15104,
    KI_topology_duplicate_child = 15105,
    KI_topology_wrong_child_type = 15106,
    KI_topology_too_few_children = 15107,
    KI_topology_too_many_children = 15108,
    KI_topology_wrong_parent_type = 15109,
    KI_topology_too_few_parents = 15110,
    KI_topology_too_many_parents = 15111,
    KI_topology_disconnected_wire = 15112,
    KI_topology_invalid_loop = 15113,
    KI_topology_connected_shells = 15114,
    KI_topology_disjoint_shell = 15115,
    KI_topology_non_manifold_vertex = 15116
};

/* CRTSFA: its states (the face made, or why not as asked). */
enum {
    KI_face_ok = 16401,                /* the face is valid */
    KI_face_redundant = 16402,         /* every curve is shorter than etol: no face */
    KI_face_loops_open = 16403,        /* a loop does not close within etol */
    KI_face_self_intersecting = 16404, /* edges cross away from a vertex */
    KI_face_bad_loops = 16405,         /* no outer loop, or loops badly nested */
    KI_face_bad_vertex_order = 16406   /* edges wrongly ordered at a vertex */
};

/* CRSOFA: its option and the states of its results. */
enum {
    KI_solid_from_faces = 13301,  /* make solids from the faces */
    KI_solid_made = 13401,        /* a solid was made */
    KI_solid_open = 13402         /* this layer's number: the faces do not close a solid */
};

/* Assemblies and instances: the classes CREASS and CREINS take. */
enum {
    KI_assembly_collective = 5051,
    KI_instance_positioning = 5071
};

/* Attribute definitions: CRATDF's field types and list tokens. */
enum {
    KI_attribute_field_integer = 5901,
    KI_attribute_field_real = 5902,
    KI_attribute_field_string = 5903
};

/* CRATDF: what each of its lists holds (the token given with it), and the
 * attribute classes its class list takes (kept with the definition; this
 * layer gives them no behaviour of their own). */
enum {
    KI_attdef_owner_types = 14201,  /* the entity classes that may own the attribute */
    KI_attdef_field_types = 14202,  /* the types of its fields, in order */
    KI_attdef_class = 14203,        /* its class: one of the class tokens below */

    KI_attribute_class_1 = 5801,
    KI_attribute_class_7 = 5807     /* the last: 5801 .. 5807 are taken */
};

/* Names and fields of attribute definitions, and transmit file names. */
enum {
    KI_max_attdef_name = 256,   /* characters of a definition's name, at most */
    KI_max_attdef_fields = 32,  /* fields of a definition, at most */
    KI_max_file_name = 4096     /* characters of a name GETMOD takes, at most */
};

/* Codes of the attribute and assembly calls. */
enum {
    KI_duplicate_item = 1059,   /* CRATDF: a definition of that name exists already */
    KI_bad_field = 9050,        /* CREATT: values that do not fill the definition's fields, one value each by type;
                                   PK_ATTRIB_ask_ints: a field that is not an integer field */
    KI_bad_name = 9051,         /* a name that is empty, too long, or holds a NUL character */
    KI_assembly_cycle = 9052    /* CREINS: the part is the assembly itself or holds it through its instances */
};

/* Codes of the body calls. */
enum {
    KI_file_not_found = 58,            /* GETMOD: no file of that name */
    KI_owner_not_allowed = 357,        /* CREATT: the definition does not allow an owner of this class */
    KI_invalid_surface = 914,          /* CRTSFA: the surface cannot carry a face; OUBSED: an edge without a curve */
    KI_transmit_version_failed = 936,  /* GETMOD: the file's version does not pass the check (interface parameter 8) */
    KI_edge_crossing = 942,            /* SCRIBE: the curve crosses an edge of the body */
    KI_through_vertex = 943,           /* SCRIBE: the curve runs through a vertex of the body */
    KI_unbounded_surface = 1044,       /* this layer's number: CRBYGE of a surface with no bounds */
    KI_geometry_attached = 9040,       /* ATTGEO: the entity carries geometry already; DELENT: geometry attached to a body */
    KI_wrong_geometry_class = 9041,    /* ATTGEO: a curve given to a face, a surface to an edge, ... */
    KI_geometry_missing = 9042,        /* a body needs geometry a face, edge or vertex lacks */
    KI_not_a_body_entity = 9043,       /* DELENT of a face, edge, ... that belongs to a body: delete the body */
    KI_transmit_unsupported = 9001     /* GETMOD: the file exists but its transmit form is not read by this layer */
};

/* Checks and mending: fault tokens, states and codes. */
/* (check tokens) */
enum {
    /* Faults (the states CHCKEN and PK_BODY_check give). */
    KI_fault_inside_out = 13801,        /* a solid of negative volume (its faces' normals point into it); the body */
    KI_fault_no_geometry = 13803,       /* a face without a surface, an edge without a curve, a vertex without a point */
    KI_fault_face_self_int = 13804,     /* a loop that crosses itself, or loops of a face that cross; the face */
    KI_fault_geom_self_int = 13805,     /* a face whose surface cuts itself inside the face; the surface (its tag
                                           when it has one, else the face) */
    KI_fault_invalid_geometry = 13808,  /* bad geometry: a B-spline not G1 at an inner knot, a degenerate curve, a
                                           curve Open CASCADE finds invalid; the curve or surface (its tag when it
                                           has one, else its edge or face) */
    KI_fault_check_failed = 13812,      /* this layer's meaning: another fault Open CASCADE's checker found (a free
                                           or badly connected edge, a face twice in a shell, a bad tolerance, ...);
                                           the entity where it lies */
    KI_fault_face_face = 13816,         /* two faces that cross or touch away from the edges and vertices they
                                           share; the two faces */
    KI_fault_vertex_off_edge = 13818,   /* a vertex that does not lie on its edge's curve; the edge */
    KI_fault_vertices_touch = 13821,    /* an edge shorter than the tolerances of its vertices; the edge */
    KI_fault_vertex_off_face = 13822,   /* a vertex that does not lie on a face's surface; the face */
    KI_fault_edge_off_face = 13823,     /* an edge that does not lie on a face's surface, or whose (u, v) curve and
                                           curve disagree in parameter; the face */
    KI_fault_no_vertex_at_pole = 13825, /* a cone's apex or a sphere's pole inside a face with no vertex there; the
                                           face */
    KI_fault_bad_loops = 13826,         /* loops that are open, badly oriented or badly nested, or a face turned
                                           against the other faces of its shell; the face (the shell when Open
                                           CASCADE's checker finds its faces badly oriented) */
    KI_fault_bad_shells = 13828,        /* a shell of a solid turned the wrong way for its place while another is
                                           not (a void whose faces point out of it); the shell */
    KI_fault_face_check_failed = 13829, /* the check of faces against each other could not be made; the body */
    KI_fault_shells_cross = 13834       /* two shells of a body that cross; the shell met second (the first as
                                           PK_BODY_check's second entity) */
};

/* MENDEN: its states. */
enum {
    KI_mend_done = 15501,   /* the body was mended and is now valid */
    KI_mend_failed = 15502  /* this layer's number: no valid body could be made; the body is as it was */
};

/* Tolerances and mass properties: tokens and codes. */
/* (tolerance and property tokens) */
enum {
    KI_bad_tolerance = 1043,      /* SETLEN: a tolerance below 1e-8 m, or above a tenth of the length of the edge (for
                                     a vertex: of its shortest edge) */

    KI_mass_amount = 14001,       /* MASSPR, PK_TOPOL_eval_mass_props: the amount and mass are asked for */
    KI_mass_centre = 14002,       /* ... and the centre */
    KI_mass_inertia = 14003,      /* ... and the moments of inertia */
    KI_periphery_no = 14005,      /* PK_TOPOL_eval_mass_props: the periphery is not asked for */
    KI_periphery_yes = 14006,     /* PK_TOPOL_eval_mass_props: the periphery is asked for */
    KI_bound_no = 14007,          /* PK_TOPOL_eval_mass_props: no error bound is asked for */

    KI_mixed_body_types = 9070,   /* MASSPR, PK_TOPOL_eval_mass_props: solids and sheets together (their amounts are
                                     of different dimensions) */
    KI_zero_amount = 9071,        /* MASSPR, PK_TOPOL_eval_mass_props: the bodies have no volume (solids) or no area
                                     (sheets), so they have no centre */
    KI_empty_box = 9072           /* PK_TOPOL_find_box: the entity has no geometry to bound */
};

/* Sewing, subtraction and offsets: tokens and codes. */
/* (sewing tokens) */
enum {
    /* PK_BODY_sew_bodies: the kinds of problem group. */
    KI_sew_multiple_sheets = 18061,  /* more than two sheets meet along an edge: its edges are left unsewn */
    KI_sew_unspecified = 18063,      /* a piece the sewing made could not be a body: its sheets are left as
                                        they were (the group lists no edges) */

    /* Codes of the sewing, subtraction and offset calls. */
    KI_non_manifold = 547,           /* SUBBYS: the result would be non-manifold (an edge of more than two faces) */
    KI_offset_failed = 1072,         /* OFFABY: Open CASCADE could not offset the body, or gave no valid body; an offset too short for the body */
    KI_body_repeated = 9080,         /* a body given twice to one call */
    KI_tool_is_target = 9081,        /* SUBBYS: the body to subtract from is among the tools */
    KI_nothing_left = 9082           /* SUBBYS: the subtraction leaves no solid */
};

/* Repairs, merging, simplification and splitting: tokens and codes. */
/* (repair tokens) */
enum {
    KI_nothing_merged = 48,           /* this layer's meaning: MERGEN found nothing to merge */
    KI_face_self_intersects = 141,    /* PK_FACE_repair: a loop of the face still crosses itself */
    KI_simplify_geometry = 13681,     /* SIMPEN: put analytic surfaces for B-spline ones */
    KI_repair_keep_type = 5607,       /* PK_BODY_repair_shells: the body keeps its type */
    KI_repair_orient_shells = 24590,  /* PK_BODY_repair_shells: orient the shells */
    KI_repair_shells_ok = 24600,      /* PK_BODY_repair_shells: the body is valid */
    KI_repair_shells_failed = 24601,  /* PK_BODY_repair_shells: nothing repaired, the body is not valid */
    KI_repair_shells_partial = 24602, /* PK_BODY_repair_shells: changed, but still not valid */
    KI_track_delete = 9090,           /* a tracking record of a deleted entity */
    KI_track_create = 9091,           /* a tracking record of a new entity */
    KI_repair_failed = 9092,          /* a repair, split or simplification gave no valid body */
    KI_bad_option = 9093              /* an option structure of an unknown version or with unknown values */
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
