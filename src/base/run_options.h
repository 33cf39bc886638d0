// Run options: the one process-wide record of settings that steer a run.
//
// Only the option parser writes it: at the start of every run it writes the
// default of every field (fields documented "kept" are not reset), then sets
// fields from the run's arguments and the configuration blocks. Every other
// stage only reads it, apart from the unit factor, which the CATIA reader takes
// from the model, and the data source name, which the per-run driver sets.
// Fields are named after the first lower-case keyword of their option.
//
// Switches are 0 off, 1 on unless noted. Text fields are heap strings owned by
// the record (null when unset). Fixed texts hold at most their size less one.
#ifndef KW_BASE_RUN_OPTIONS_H
#define KW_BASE_RUN_OPTIONS_H

#include <cstdint>

constexpr int KW_PATH_TEXT_SIZE = 32768;   // progress and environment file names
constexpr int KW_EQUIP_ID_SIZE = 256;
constexpr int KW_DATA_SOURCE_SIZE = 20;

struct RunOptions {
    // ---- Run control, files and units ----
    double units;                 // model unit in millimetres (1 mm, 25.4 inch, 1000 m); default 1.0
    double scale;                 // scale factor; default 1000.0
    int32_t max_nerr;             // maximum number of errors (listing only); default 50
    int32_t confirm;              // confirm file number, 0 for none; default 0
    char progress_file[KW_PATH_TEXT_SIZE];   // progress file path; named by init_program_code, not reset
    int32_t append_progress_file; // append to an existing progress file; default 0
    char env_file[KW_PATH_TEXT_SIZE];        // environment file (listing only); default empty
    char equip_id[KW_EQUIP_ID_SIZE];         // equipment identifier; default empty
    char* opts;                   // working copy of the configuration file in use
    char* opts_config;            // configuration file path reported as the translator's
    char* output_file;            // -o / -output_file; null when not given
    char data_source[KW_DATA_SOURCE_SIZE];   // data source name; "CATIA" set by the driver, not reset
    char* search_path;            // search path for referenced files; null when not given
    int32_t alt_messages_off;     // alternative message texts in use (1) or not (0); default 1
    char* alt_messages_dir;       // directory of the alternative message texts

    // ---- Messages and listing (message log level switches) ----
    int32_t header;               // header level; default 1
    int32_t footer;               // footer level; default 1
    int32_t listents;             // entity listing level; default 1
    int32_t errors;               // error level; default 1
    int32_t warnings;             // warning level; default 1
    int32_t info;                 // info level; default 0
    int32_t debug;                // debug level; default 0
    int32_t readents;             // read-entity level; default 0
    int32_t writeents;            // write-entity level; default 0
    int32_t options;              // options listing level; default 1
    int32_t classify;             // classify form of the message log; default 0
    int32_t screenprint;          // messages also on the console; default 1
    int32_t progress_xml;         // progress file in XML form; default 0
    int32_t ent_messages;         // entity conversion messages of the CATIA reader; default 1
    int32_t no_level0_msg;        // level-0 messages (stored 1 on, 0 off); default 1
    int32_t quiet;                // suppress selective console output; default 1
    int32_t verbose;              // verbose reporting; default 0
    int32_t debug_level;          // level of debugging messages; default 0
    int32_t dev_debug;            // print the current routine's name; default 0
    int32_t print_face;           // face information: -1 none, 0 every face, >1 one face; default -1
    int32_t progress_bar;         // progress-bar mode: 0 none, 1 both, 11 read, 21 write; default 0

    // ---- Selection and assemblies ----
    int32_t from;                 // GCO id to start output from, -1 none; default -1
    int32_t to;                   // GCO id to end output at, -1 none; default -1
    int32_t component;            // component selection: 0 none, 1 component, 2 components, 3 subassy, 4 entity_list; default 0
    char* component_name;         // component name or entity list file of the selection; null when none
    int32_t struct_read;          // read the structure only, no geometry; default 0, then the configuration's writewhichfiles
    int32_t viewer;               // processing for a viewer; default 0
    int32_t draft;                // drafts: -1 none chosen, 0 none, 1 one named draft (mask file), 2 all; default -1
    int32_t model;                // CATIA model number to process; default 1
    int32_t off_ditto;            // remove the assembly structure (off_ditto of the general group); default 0
    int32_t offditto;             // keep ditto and detail structure, 0 explodes it; default 1
    int32_t print_mask;           // print the selection masks: 0 no, 1 entity kinds, 2 also layers; default 0
    int32_t set_read;             // process CATIA sets; default 0
    int32_t noshow = 0;           // no-show switch of the reader; kept from the previous run, initially 0

    // ---- CATIA reader switches ----
    int32_t smart;                // smart solids: feature processing of CSG solids; default 0
    int32_t smart_sketch;         // use sketches for feature creation; default 0
    int32_t csg_brep;             // B-reps created as back-up for CSG solids; default 0
    int32_t face_feat_attr;       // add feature attributes to faces; default 0
    int32_t density;              // exchange the solid density; default 0
    int32_t diz;                  // B/S/H special processing; default 0
    int32_t map_fig;              // map sub-figures by the KW_PATTERN_MAP_FILE / KW_EXTREF_MAP_FILE file; default 0
    int32_t map_font;             // map curve fonts by the KW_FONT_MAP_FILE file; default 0
    char* map_font_stroked;       // stroked-font map file; null when none
    int32_t order_domain;         // order the face domains; default 0
    int32_t mvs;                  // model written on an MVS host (unit as IBM hexadecimal double); default 0
    int32_t cnode;                // marker: 51095 cnode, 61095 ppoint handling, 0 neither; default 0
    int32_t read_attr = 0;        // read user properties and attributes; kept from the previous run, initially 0
    char* read_attr_file;         // project attribute file given after read_attr; null when none (reset each run)
    int32_t prop;                 // prop number; default 36902
    int32_t cont;                 // continuity checks on; default 0
    double cont_tol;              // continuity check tolerance, -1 not given; default -1
    int32_t prim_surf;            // marker 230597: redefine primitive surfaces; default 0
    int32_t cvm;                  // colour visualisation: 0 none, 1 set, 2 layer, 3 element, 4 view; default 0
    int32_t dim_view_realm;       // marker 231097: dimensions in the view realm, 0 draw realm; default 0
    int32_t heal_degen_surf;      // heal degenerate surfaces; default 0
    double heal_degen_surf_value; // healing value for degenerate surfaces; default 0.1
    int32_t show_info;            // display the comment page of the model; default 1
    int32_t merge_edges;          // merge ill-defined edges in volumes; default 0
    char* catia_fonts;            // font file; null when none
    int32_t only_use_search_path; // use only the search path directories; default 0
    int32_t face_colours;         // use the solid face colours, 0 solid colours; default 1
    int32_t keep_cntr_form;       // keep contours in their original form; default 0
    int32_t csg_entity;           // number of the CSG entity to process, 0 all; default 0
    int32_t fea_analysis;         // read the FEA data of the model; default 0
    int32_t pdegen;               // fix partially degenerate surfaces; default 0
    double pdegen_tol;            // tolerance for pdegen, in (0, 1], -1 not given; default -1
    int32_t group_pipes;          // pipelines: 1 group segments in a detail, 0 ungroup, 2 keep pipe groups; default 1
    int32_t use_axs_txt_name;     // name axis systems from their text entity, 0 from the axis; default 1
    int32_t pipeline_layer;       // use the pipeline layer for pipe segments; default 0
    int32_t facet_colour;         // read the facet colour of facetted solids; default 0
    int32_t gvp;                  // gvp processing; default 0
    int32_t gvp_dont_subtract;    // gvp subtract (stored 1 on, 0 off); default 1
    int32_t gvp_absolute;         // gvp absolute; default 0
    int32_t gvp_noshow;           // gvp no-show; default 0
    char* gvp_outfile;            // gvp output model file; null when none
    char* gvp_repfile;            // gvp report file; null when none
    int32_t add_refassyname = 0;  // add the referenced assembly name; kept from the previous run, initially 0

    // ---- JT output: product structure and nodes ----
    int32_t jt_brep;              // exact bodies: 0 JT B-rep, 1 Parasolid from JT B-rep, 2 Parasolid direct; default 2
    double output_units;          // output unit in millimetres, -99 not set; default -99
    int32_t no_empty_parts = 1;   // write empty parts (stored 1 on, 0 off); kept, initially 1
    int32_t split_master_geom = -1;   // split the _geom node into several nodes; kept, initially -1
    int32_t solid_nodes;          // add a structure node for each solid; default 0
    int32_t expand_solid;         // explode solids: 1 into faces, >1 complex faces only; default 0
    int32_t expand_node_names = 0;    // prefix node names with file names; kept, initially 0
    char* fdn_name = nullptr;     // file-name text given after fdn for the node names; kept, initially null
    int32_t explodepart;          // explode parts; default 0
    int32_t hybrid_jt = 0;        // process assemblies with JT references; kept, initially 0
    int32_t use_instance_names;   // instance names used for the JT nodes; default 0
    int32_t expand_part;          // create an assembly from a part; default 0
    int32_t auto_expand_part;     // solid count that triggers expand part, 0 never; default 0
    int32_t reuse_solids;         // expand part: reuse the sub-parts; default 0
    int32_t is_sub_part;          // expand part: this run translates a sub-part; default 0
    int32_t create_cadid;         // create the CADID map; default 0
    char* cadid_attr;             // CADID attribute name; null when none
    char* cadid_fname;            // CADID map file name; null when none
    int32_t disable_scale_mirror; // do not duplicate mirrored data; default 0
    char* ext_detail_naming;      // file that sets the JT node names; null when none
    int32_t ext_detail_stop;      // stop request recorded when ext_detail_naming had no value; default 0
    int32_t collapse_hierarchy = -1;  // hierarchy collapse mode 0 to 6, -1 not set; kept, initially -1
    int32_t name_root_node;       // name the root node from the input, 0 from the output file; default 0
    int32_t design_name;          // name the root node from the design; default 0
    int32_t use_part;             // use the output part as the root; default 0
    int32_t use_parts;            // use the child parts as the leaves; default 0
    int32_t part_root;            // the JT root is a part node, not an assembly; default 0
    int32_t show_top_geom;        // the top _geom node in a visible layer; default 0
    int32_t occur_tree;           // process the data as an occurrence tree; default 0
    int32_t subnode;              // apply the SUBNODE attribute to nodes; default 0
    int32_t export_subnodes;      // export subnodes at creation time; default 0
    int32_t kw_rwc_5626_instance_output;  // duplicate instances to unique parts: 1 on, 666 unsupported form; default 0
    int32_t groups_on;            // create the group hierarchy; default 0
    int32_t remove_groups_with_axis_systems;  // remove the groups that hold axis systems; default 0

    // ---- JT output: geometry and shapes ----
    int32_t tess_output;          // tessellate B-rep data; default 0
    int32_t brep_wire;            // B-rep wireframe, 0 line-segment wireframe; default 1
    int32_t wireframe_off;        // do not process wireframe; default 0
    int32_t remove_fsol = 0;      // remove facetted solids; kept, initially 0
    int32_t min_memory_off = 1;   // minimum-memory processing (stored 1 on, 0 off); kept, initially 1
    int32_t reduce_face_knots = 1;    // reduce face knots; kept, initially 1
    int32_t fixup_face = 1;       // face fix-up phase on; kept, initially 1
    int32_t no_fixup;             // solid fix-up phase off when 1; default 1
    int32_t enable_standalone_psurf_omit;  // omission of standalone psurfaces: 2 enabled, 0 disabled; default 1
    int32_t create_point_sphere;  // create a sphere at every point; default 0
    int32_t create_point_as_ref_point;  // create a reference point for each point; default 0
    double point_sphere_radius;   // radius of the point spheres; default 1.0
    int32_t disable_part_mapping_table;  // disable the part mapping table; default 0
    int32_t libra;                // create Libra data; default 0
    int32_t acis_input;           // the input data comes from ACIS; default 0
    int32_t cad_extension = 0;    // CAD extension of output names; kept, initially 0
    int32_t primitives;           // create JT primitive cones and cylinders; default 0
    int32_t jtversion;            // JT file version times ten (60 to 990), 0 not set; default 0
    int32_t max_shape_size;       // maximum JT shape size in triangles, -1 no limit; default -1
    int32_t vertex_pool;          // store shape vertices in a pool; default 0
    int32_t vertex_flag;          // create shape primitives with the vertex flag; default 1
    int32_t fsol_faces;           // group facetted solid shape primitives as faces; default 1
    int32_t group_osolids;        // group single-face solids together; default 0
    int32_t create_quads;         // create quads; default 0
    int32_t n_threads;            // threads for triangles to quads; default 1
    double quads_feature_angle;   // quads feature angle in degrees, 0 to below 90; default 0
    int32_t beautiful_quads;      // beautify quads; default 1
    int32_t any_quads;            // any quads; default 0
    int32_t wod;                  // the wod switch; default 0
    int32_t direct_indexing;      // reuse vertices (stored 1), 0 direct indexing; default 1
    int32_t polys_to_tris_off;    // convert polygons to triangle strips (stored 1 on); default 1

    // ---- JT output: colours, materials, layers and attributes ----
    int32_t entity_colour[3];     // red, green, blue for all entities, each -1 when not set; default -1
    char* material_mapping_file;  // material name lookup file; null when none
    int32_t create_materials;     // create material entities; default 0
    char* gumid_xml_file;         // GUMID XML file; null when none
    char* cad_prop_map_file;      // CAD property mapping file; null when none
    int32_t shine_setting = 30;   // material shininess; kept, initially 30
    int32_t enhance_colour = 1;   // enhance colours; kept, initially 1
    int32_t body_colour;          // apply materials to faces; default 1
    int32_t flush_colours;        // flush the root colour into the geometry; default 0
    int32_t override_colour_off;  // create overriding colours (stored 1 on, 0 off); default 1
    int32_t inst_colour_off;      // write colours on instances (stored 1 on, 0 off); default 1
    int32_t pdn24_images;         // convert 8-bit images to 24-bit; default 0
    int32_t layer_filter;         // write layers and filters to JT; default 0
    int32_t layer_filter_hide_empty;  // override the visibility of empty nodes; default 0
    char* default_layer_filter;   // default layer filter; null when none
    int32_t cycle_layer;          // cycle out-of-range layers; default 0
    int32_t base_layer;           // base layer for out-of-range layers, -1 none; default -1
    int32_t wash_grp_vis;         // wash the parent's visibility state into its children; default 0
    int32_t keep_kw_attrs;        // remove the translator's own attributes (stored 1), 0 keeps them; default 1
    char* attributes_file;        // file listing the attributes; null when none
    char* attr_file_include;      // attribute include file; null when none
    int32_t disable_multi_line_attribs = 1;  // multi-line attributes (stored 1 on); kept, initially 1
    int32_t PARAMETER_TOPNODE_PATH;   // do not shorten PARAM attribute values; default 0
    int32_t inst_attrs = 0;       // leaf node instance attributes supported; kept, initially 0
    int32_t ref_set_hidden;       // create a reference set for hidden nodes; default 0
    char* ref_set_list;           // reference-set hide list file; null when none
    char* ref_set_name;           // reference-set hide node name; null when none
    int32_t ref_set_node_only;    // hide list acts on named nodes and children (1), 0 named node only; default 1
    int32_t resolve_ext_refs;     // expand externally referenced interchange files; default 0

    // ---- PMI and views ----
    int32_t assoc;                // marker: 0 associative dimensions, 25497 non-associative; default 25497
    int32_t pt_assoc;             // allow point-associative dimensions; default 0
    int32_t stroke_pmi;           // stroke PMI data; default 0
    int32_t stroke_all_pmi;       // stroke all PMI data; default 0
    int32_t pp_pmi;               // pre-process PMI data; default 0
    int32_t write_stroked_pmi;    // write stroked PMI; default 0
    int32_t pmi_attr;             // PMI polyline attribute processing; default 0
    int32_t stroke_debug;         // stroking debug output; default 0
    int32_t no_exploded_views;    // process exploded view data (stored 1), 0 none; default 1
    int32_t extended_pmi;         // JT semantic (extended) PMI output; default 1
    int32_t semantic_pmi;         // JT semantic PMI without stroke data; default 0
    int32_t modelviews;           // hidden geometry in model views; default 1
    int32_t disable_capture_zoom; // zoom factor not applied to captures; default 1
    int32_t fts_off;              // PMI text and non-text groups (stored 1), 0 disabled; default 1
    int32_t view_name_fix;        // no UTF-8 names in views; default 0
    char* saved_views_name;       // name of the saved views group; null when none
    char* annotation_planes_name; // name of the annotation planes group; null when none
    char* general_views_name;     // name of the general views group; null when none
    int32_t print_dim2;           // print the dimension2 data to the log; default 0
    double view_axis_tol;         // tolerance for views aligned to axis systems, -1 off; default -1
    int32_t view_calc;            // view data: 1 recalculate if needed, 2 always, 0 native; default 1
    int32_t pmi_if_level = 0;     // PMI fidelity level 1 or 2, 0 not set; kept, initially 0
    int32_t pmi_polygons;         // PMI polygons; default 0
    int32_t pmi_attr_split;       // split PMI attributes that are too wide, 0 wrap; default 0
    int32_t pmi_attr_width;       // PMI attribute width before a split, 1 to 1024; default 1024
    int32_t pmi_attr_blank;       // the split keeps blank lines; default 0
    int32_t pmi_attr_map;         // map PMI notes to user attributes; default 0
    char* pmi_attr_map_file;      // PMI attribute map file; null when none
    int32_t pmi_glyphs;           // PMI glyphs: 3 3D, 2 2D, 0 none; default 3
    int32_t pmi_assoc_inst;       // PMI to instance geometry association; default 0
    int32_t pmi_scale;            // semantic PMI scaled by the units; default 0
    int32_t pmi_semantic_attr_original;  // semantic PMI attribute values: 1 updated mapping, 0 original; default 1
    int32_t vyr;                  // PMI markup lets the codes 201 to 254 through as single bytes; default 0

    // ---- Assemblies, part files and PLM XML ----
    int32_t concat_assy;          // prefix the assembly top-level name; default 0
    int32_t delete_parts;         // delete existing assembly part files, 0 use them; default 0
    int32_t assy_script;          // produce the assembly script list and end; default 0
    char* as_command;             // assembly script: command; null when none
    char* as_out_dir;             // assembly script: output directory; null when none
    char* as_out_type;            // assembly script: output type; null when none
    char* as_leaf_node_args;      // assembly script: leaf node arguments; null when none
    char* as_top_level_args;      // assembly script: top-level arguments; null when none
    char* as_update_file;         // assembly script: update file; null when none
    char* as_top_level_name;      // assembly script: top-level name; null when none
    int32_t generate_bom_property; // add BOM property attributes; default 0
    char* assembly_info_file;     // assembly information file; null when none
    int32_t max_processes;        // maximum number of sub-processes; default 8
    int32_t wr_sub_assy;          // write sub-assembly files with assembly-only output; default 0
    char* export_part;            // part to export from the assembly; null when none
    int32_t export_parts;         // export all named parts of the assembly; default 0
    int32_t reuse_parts;          // use existing up-to-date parts; default 0
    char* reuse_date;             // parts created after this date are reused; null when none
    char* reuse_time;             // parts created after this time are reused; null when none
    char* library_parts;          // library parts file; null when none
    int32_t create_part_lib;      // add part and JT files to the library_parts file; default 0
    int32_t lib_instances;        // support instanced parts in the library file; default 0
    int32_t LA_unique_parts_off;  // check for unique parts (stored 1), 0 no check; default 1
    int32_t write_plmxml;         // also write a PLM XML assembly file; default 0
    int32_t plmxml_only;          // write only the PLM XML assembly file; default 0
    int32_t plmxml_part;          // PLM XML for single parts; default 0
    char* plmxml_prop_map_file;   // PLM XML property mapping file; null when none
    char* plmxml_author;          // PLM XML author string; null when none
    int32_t use_ref_jt;           // referenced JT file paths, 0 local relative files; default 0
    int32_t write_stepbom;        // STEP AP 242 BOM: 0 none, 1 edition 1, 2 edition 2; default 0

    // ---- Checks, simplification and tolerances ----
    int32_t analyse;              // quality checks on solids; default 0
    double analyse_tol;           // analyse tolerance (gap limit, magnitude limit), -1 none; default -1
    int32_t mprops;               // marker 11295: print mass properties; default 0
    double mprops_tol;            // mass properties tolerance, -1 not given; default -1
    int32_t validate;             // verify and validate the translation; default 0
    double check_tol;             // validation checking tolerance in (0, 10), -1 not given; default -1
    double line_tol;              // line checking tolerance in (0, 10), -1 not given; default -1
    int32_t surf_check;           // check points on the original surfaces against the new ones; default 0
    int32_t surf_check_diags;     // surface check report: 0 none, 1 summary, 2 or more full; default 0
    int32_t plot_surf_check_error_pts;  // plot the points outside the surface check tolerance; default 0
    double surf_check_tol;        // surface checking tolerance; default 0
    char* surf_check_file;        // surface check file; null when none
    int32_t merge_sewn_edges;     // merge sewn edges; default 1
    int32_t make_face_force;      // force the edge calculations to converge; default 0
    int32_t make_face_force_pass; // 1 while the edge (u,v) curve code makes a forced attempt, else 0; default 0
    int32_t mfclt_check;          // special check on faces; default 0
    int32_t simplify_faces;       // simplify faces: 0 no, 1 to analytic, 2 srev and tcyl, 3 srev; default 0
    double simplify_faces_tol;    // simplify faces tolerance in (0, 10), -1 not given; default -1
    int32_t simplify_edges;       // simplify pcurves to arcs and lines; default 0
    double simplify_edges_tol;    // simplify edges tolerance in (0, 10), -1 not given; default -1
    int32_t simplify_diags;       // output the simplify statistics; default 0
    double strip_val;             // solid stripping comparison value, -1 not given; default -1
    int32_t strip_voids;          // strip out the voids of solids; default 0
    char* cops_data;              // COPS data file; null when none
    int32_t remove_features;      // remove inner face domains: 1 original method, 2 current; default 0
    int32_t tag_holes;            // mark holes: 1 unique, 2 unique as XML, 3 all; default 0
    int32_t orient_open_solids;   // reorient open solids; default 0
    int32_t validate_sol;         // run the GCO validation checks to the log; default 0
    double validate_sol_tol;      // validation gap tolerance; default 0.001
    double validate_sol_ang;      // validation angle tolerance; default 2.0
    float set_face_closure_tol = 0.0f;  // omit faces beyond this closure tolerance; kept, initially 0
    int32_t split_face = 0;       // split faces for G1-continuous surfaces; kept, initially 0
    int32_t speed_ups = 0;        // speed-ups; kept, initially 0
    int32_t start_brep_range = -1;    // first B-rep solid to process, -1 all; kept, initially -1
    int32_t start_osolid_range = -1;  // first open solid to process, -1 all; kept, initially -1
    int32_t end_brep_range = -1;  // last B-rep solid to process, -1 all; kept, initially -1
    int32_t force;                // force (facetter); default 1
    double soltol;                // solid tolerance, -1 not given; default -1
    double edgetol;               // edge (facet) tolerance, -1 not given; default -1
    int32_t soldiags;             // solid diagnostics; default 0

    // ---- Parasolid ----
    int32_t nocheck;              // suppress the kernel checking; default 1
    int32_t kernel_check_tol;     // kernel tolerance check and adjust (check_tol of the kernel group); default 0
    double check_tol_val;         // value applied to the kernel tolerance checks; default 0.001
    int32_t validate_XT;          // run the kernel validation checks to the log; default 0
    int32_t no_match;             // omit matching edges and curves; default 0
    int32_t no_brep_prep;         // marker 1111: B-rep solids not prepared; default 0
    int32_t csgfix;               // marker 2496: fix CSG primitives; default 0
    int32_t csg_prep;             // CSG preparation; default 0
    double csg_prep_tol;          // CSG preparation tolerance, -1 none; default -1
    double csg_shift;             // CSG shift distance, -1 not given; default -1
    int32_t filefail;             // file the failed Booleans; default 0
    int32_t simplify;             // simplify; default 0
    double simplify_tol;          // simplify tolerance, -1 none; default -1
    int32_t heal;                 // healing; default 0
    double heal_tol;              // healing tolerance, -1 none; default -1
    int32_t pstolmodel;           // tolerant modelling: 0 off, 1 default factor, >1 that factor; default 3
    double pstolmin;              // tolerant modelling minimum value in metres; default 0.000005
    int32_t tolm_diags;           // print tolerant modelling diagnostics; default 0
    int32_t report_issues;        // report the issues of writing into the kernel; default 0
    int32_t split_brep;           // split B-reps into faces; default 0
    int32_t create_wire;          // marker 1505: create wire bodies; default 0
    int32_t ps_assy;              // marker 100397: create Parasolid assemblies; default 0
    int32_t psversion;            // Parasolid transmit version times ten (70 to 990), 0 not set; default 0
    int32_t pssew;                // marker 260198: sew failed B-reps, 0 no sewing at all; default 260198
    double pssew_tol;             // sewing tolerance, -1 none; default -1
    int32_t sew_increm;           // incremental sewing steps, 0 none, -1 not given; default -1
    int32_t pssimp;               // marker 140598: simplify B-rep solids; default 0
    int32_t pstrim;               // trim circles in the kernel; default 0
    int32_t mergen;               // run the kernel merge on created bodies; default 1
    int32_t vertex_check;         // additional vertex tolerance calculations; default 0
    int32_t ps_use2d;             // native 2D edge curves for the kernel; default 0
    int32_t fsol_fix;             // fix facetted solids; default 1
    int32_t create_osol_topol;    // create open-solid topology where possible; default 0
    int32_t ps_fix_small;         // fix small features in solids; default 0
    int32_t ps_fix_osol;          // fix open solids; default 0
    int32_t ps_fixup;             // fix the data for the kernel write; default 1
    int32_t fix_degen;            // fix degenerate faces and edges; default 1
    int32_t fix_pdegen;           // fix partially degenerate surfaces; default 0
    double face_edge_tol;         // face and edge creation tolerance in metres, -1 off; default 0.000006
    int32_t validate_solid;       // run the solid validation; default 0
    int32_t keep_bodies;          // keep all extra sewn bodies, 0 removes them; default 0
    int32_t repair_bodies;        // attempt a kernel repair on bodies; default 1
    int32_t surface_monikers;     // surface ids for face monikers; default 1
    char* timing_file;            // timing file; null when none
    int32_t isolate_face;         // single face to process (debugging), -1 or 0 all; default -1
    int32_t gco_tag_map;          // GCO_TAG_MAP lines added to the log; default 0
    int32_t group_and_sew;        // group single-face solids and sew them; default 0
    int32_t osol_2_brep;          // read open solids as B-rep (diagnostic); default 0
    // ---- CATIA model values (set by the model open) ----
    double catia_curve_tol;       // identical curve tolerance of the model (model units); default 0.1, replaced from the model
    double catia_point_tol;       // identical point tolerance of the model (model units); default 0.001, replaced from the model
    double catia_model_dimension; // model dimension of the model (model units); default 10000, replaced from the model
};

// The process's one record. Zero at program start apart from the "initially"
// values of kept fields.
extern RunOptions run_options;

// Heap copy of the "OutputDirectory" value of the last configuration that had
// a non-empty one; null when none has. Set by the configuration loader, read
// by the JT output. Kept after the configuration is gone, replaced by the next
// one that sets it.
extern char* config_output_directory;

// Writes the default of every run-control and message field (texts released).
// The progress file path and the data source name are left alone: the per-run
// driver sets them before the option parser resets the record.
void reset_run_control_options(RunOptions& options);

// The model unit in millimetres for lengths scaled by it: the units option,
// or 1 when it is not positive.
double run_unit_scale();

// Writes the default of every field of every group (texts released), the run
// control and message fields included. Fields documented "kept" keep their
// value; so do the progress file path and the data source name.
void reset_run_options(RunOptions& options);

#endif
