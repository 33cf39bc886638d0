/* The calls of the solid-modelling kernel layer that the program makes
 * through its kernel module (pk_kernel_module.h), but the three the loader
 * answers itself (pk_layer_start, pk_layer_stop, KABORT) and
 * pk_layer::pk_facet_body; one line each:
 *
 *   KW_PK_ENTRY(result type, name, (parameters), (arguments))
 *
 * The loader has a forwarder for each line, checked against the header's
 * declaration when it compiles; the module holds the layer's code for each
 * line and for nothing else, so that it needs no more of Open CASCADE than
 * the program does. A call of pk.h or pk_classic.h that the program starts
 * to make needs its line here: without it the program's link fails. No
 * include guard: each user defines KW_PK_ENTRY, includes the list and
 * undefines it. */

/* pk.h */
KW_PK_ENTRY(PK_ERROR_code_t, PK_ENTITY_ask_class, (PK_ENTITY_t entity, PK_CLASS_t* entity_class), (entity, entity_class))
KW_PK_ENTRY(PK_ERROR_code_t, PK_MEMORY_free, (void* memory), (memory))
KW_PK_ENTRY(PK_ERROR_code_t, PK_BODY_ask_type, (PK_BODY_t body, PK_BODY_type_t* type), (body, type))
KW_PK_ENTRY(PK_ERROR_code_t, PK_BODY_ask_faces, (PK_BODY_t body, int* n_faces, PK_FACE_t** faces), (body, n_faces, faces))
KW_PK_ENTRY(PK_ERROR_code_t, PK_BODY_ask_edges, (PK_BODY_t body, int* n_edges, PK_EDGE_t** edges), (body, n_edges, edges))
KW_PK_ENTRY(PK_ERROR_code_t, PK_BODY_ask_shells, (PK_BODY_t body, int* n_shells, PK_SHELL_t** shells), (body, n_shells, shells))
KW_PK_ENTRY(PK_ERROR_code_t, PK_SHELL_ask_oriented_faces, (PK_SHELL_t shell, int* n_faces, PK_FACE_t** faces, PK_LOGICAL_t** orients), (shell, n_faces, faces, orients))
KW_PK_ENTRY(PK_ERROR_code_t, PK_ASSEMBLY_ask_instances, (PK_ASSEMBLY_t assembly, int* n_instances, PK_INSTANCE_t** instances), (assembly, n_instances, instances))
KW_PK_ENTRY(PK_ERROR_code_t, PK_INSTANCE_ask, (PK_INSTANCE_t instance, PK_INSTANCE_sf_t* description), (instance, description))
KW_PK_ENTRY(PK_ERROR_code_t, PK_ATTDEF_find, (const char* name, PK_ATTDEF_t* attdef), (name, attdef))
KW_PK_ENTRY(PK_ERROR_code_t, PK_ENTITY_ask_attribs, (PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_attribs, PK_ATTRIB_t** attribs), (entity, attdef, n_attribs, attribs))
KW_PK_ENTRY(PK_ERROR_code_t, PK_ATTRIB_ask_ints, (PK_ATTRIB_t attrib, int field, int* n_ints, int** ints), (attrib, field, n_ints, ints))
KW_PK_ENTRY(PK_ERROR_code_t, PK_ATTRIB_ask_doubles, (PK_ATTRIB_t attrib, int field, int* n_doubles, double** doubles), (attrib, field, n_doubles, doubles))

/* pk_classic.h */
KW_PK_ENTRY(void, CRLIST, (const int* list_type, int* list, int* ifail), (list_type, list, ifail))
KW_PK_ENTRY(void, PTINLI, (const int* list, const int* start, const int* count, const int* values, int* ifail), (list, start, count, values, ifail))
KW_PK_ENTRY(void, PTTGLI, (const int* list, const int* start, const int* count, const int* tags, int* ifail), (list, start, count, tags, ifail))
KW_PK_ENTRY(void, GTRLLI, (const int* list, const int* start, const int* count, double* buffer, int* ifail), (list, start, count, buffer, ifail))
KW_PK_ENTRY(void, GTTGLI, (const int* list, const int* start, const int* count, int* buffer, int* ifail), (list, start, count, buffer, ifail))
KW_PK_ENTRY(void, DELENT, (const int* entity, int* ifail), (entity, ifail))
KW_PK_ENTRY(void, CRCAPO, (const double* position, int* point, int* ifail), (position, point, ifail))
KW_PK_ENTRY(void, OUTPOI, (const int* point, double* position, int* ifail), (point, position, ifail))
KW_PK_ENTRY(void, CRLICU, (const double* point, const double* direction, int* curve, int* ifail), (point, direction, curve, ifail))
KW_PK_ENTRY(void, CRCICU, (const double* centre, const double* normal, const double* radius, int* curve, int* ifail), (centre, normal, radius, curve, ifail))
KW_PK_ENTRY(void, CRELCU, (const double* centre, const double* normal, const double* major_radius, const double* major_axis, const double* minor_radius, int* curve, int* ifail), (centre, normal, major_radius, major_axis, minor_radius, curve, ifail))
KW_PK_ENTRY(void, CRBSPC, (const int* dimension, const int* order, const int* count, const double* points, const double* knots, const int* knot_count, int* state, int* curve, int* ifail), (dimension, order, count, points, knots, knot_count, state, curve, ifail))
KW_PK_ENTRY(void, CRTRCU, (const int* curve, const double* t1, const double* t2, int* trimmed, int* ifail), (curve, t1, t2, trimmed, ifail))
KW_PK_ENTRY(void, CRCUPC, (const int* curve, const double* start, const double* end, int* part, const int* option, int* ifail), (curve, start, end, part, option, ifail))
KW_PK_ENTRY(void, CREROT, (const double* point, const double* direction, const double* angle, int* transform, int* ifail), (point, direction, angle, transform, ifail))
KW_PK_ENTRY(void, CRETRA, (const double* direction, const double* distance, int* transform, int* ifail), (direction, distance, transform, ifail))
KW_PK_ENTRY(void, APPTRA, (const int* entity, const int* transform, int* ifail), (entity, transform, ifail))
KW_PK_ENTRY(void, ENPAPC, (const int* curve, const double* point, double* parameter, int* ifail), (curve, point, parameter, ifail))
KW_PK_ENTRY(void, CRBSPS, (const int* dimension, const int* order_u, const int* order_v, const int* ncols, const int* nrows, const double* points, const double* u_knots, const double* v_knots, const int* knot_count, int* state, int* surface, int* ifail), (dimension, order_u, order_v, ncols, nrows, points, u_knots, v_knots, knot_count, state, surface, ifail))
KW_PK_ENTRY(void, CRPLSU, (const double* origin, const double* normal, int* surface, int* ifail), (origin, normal, surface, ifail))
KW_PK_ENTRY(void, CRCYSU, (const double* point, const double* axis, const double* radius, int* surface, int* ifail), (point, axis, radius, surface, ifail))
KW_PK_ENTRY(void, CRCOSU, (const double* point, const double* axis, const double* radius, const double* angle, int* surface, int* ifail), (point, axis, radius, angle, surface, ifail))
KW_PK_ENTRY(void, CRSPSU, (const double* centre, const double* radius, int* surface, int* ifail), (centre, radius, surface, ifail))
KW_PK_ENTRY(void, CRTOSU, (const double* point, const double* axis, const double* major_radius, const double* minor_radius, int* surface, int* ifail), (point, axis, major_radius, minor_radius, surface, ifail))
KW_PK_ENTRY(void, CRSIPS, (const int* generator, const double* axis_point, const double* axis_direction, const double* angle, int* surface, int* ifail), (generator, axis_point, axis_direction, angle, surface, ifail))
KW_PK_ENTRY(void, CRSEPS, (const int* generator, const double* vector, int* surface, int* ifail), (generator, vector, surface, ifail))
KW_PK_ENTRY(void, CRLFPS, (const int* count, const int* curves, const int* degree, const int* form, const int* conditions, int* surface, int* ifail), (count, curves, degree, form, conditions, surface, ifail))
KW_PK_ENTRY(void, OUINTP, (const int* token, int* value, double* second, int* ifail), (token, value, second, ifail))
KW_PK_ENTRY(void, SEINTP, (const int* token, const int* value, const double* second, int* ifail), (token, value, second, ifail))
KW_PK_ENTRY(void, ROLSMK, (int* mark, int* ifail), (mark, ifail))
KW_PK_ENTRY(void, ROLBLM, (int* ifail), (ifail))
KW_PK_ENTRY(void, CRTOBY, (const int* body_class, const int* types, const int* ids, const int* children, int* tags, int* state, int* failing_id, int* ifail), (body_class, types, ids, children, tags, state, failing_id, ifail))
KW_PK_ENTRY(void, ATTGEO, (const int* entity, const int* geometry, const int* sense, int* ifail), (entity, geometry, sense, ifail))
KW_PK_ENTRY(void, CHCKEN, (const int* body, const int* n_options, const int* options, int* n_faults, int* faults, int* entities, int* positions, int* ifail), (body, n_options, options, n_faults, faults, entities, positions, ifail))
KW_PK_ENTRY(void, MASSPR, (const int* entities, const int* count, const int* token, const double* accuracy, int* area, int* volume, int* centre, int* mass, int* inertia, int* ifail), (entities, count, token, accuracy, area, volume, centre, mass, inertia, ifail))
KW_PK_ENTRY(void, MERGEN, (const int* body, int* ifail), (body, ifail))
KW_PK_ENTRY(void, SIMPEN, (const int* body, const int* option, int* count, int* ifail), (body, option, count, ifail))
