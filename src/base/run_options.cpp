#include "base/run_options.h"

#include "base/catia_reading_options.h"

#include <cstdlib>
#include <cstring>

RunOptions run_options{};
char* config_output_directory = nullptr;

static void release_text(char*& text) {
    std::free(text);
    text = nullptr;
}

double run_unit_scale() { return run_options.units > 0.0 ? run_options.units : 1.0; }

void reset_run_control_options(RunOptions& o) {
    o.units = 1.0;
    o.scale = 1000.0;
    o.max_nerr = 50;
    o.confirm = 0;
    o.append_progress_file = 0;
    o.env_file[0] = '\0';
    o.equip_id[0] = '\0';
    release_text(o.opts);
    release_text(o.opts_config);
    release_text(o.output_file);
    release_text(o.search_path);
    o.alt_messages_off = 1;
    release_text(o.alt_messages_dir);

    o.header = 1;
    o.footer = 1;
    o.listents = 1;
    o.errors = 1;
    o.warnings = 1;
    o.info = 0;
    o.debug = 0;
    o.readents = 0;
    o.writeents = 0;
    o.options = 1;
    o.classify = 0;
    o.screenprint = 1;
    o.progress_xml = 0;
    o.ent_messages = 1;
    o.no_level0_msg = 1;
    o.quiet = 1;
    o.verbose = 0;
    o.debug_level = 0;
    o.dev_debug = 0;
    o.print_face = -1;
    o.progress_bar = 0;
}

// Selection, assemblies and the CATIA reader switches. noshow, read_attr and
// add_refassyname are kept from the previous run.
static void reset_selection_reading_options(RunOptions& o) {
    o.from = -1;
    o.to = -1;
    o.component = 0;
    release_text(o.component_name);
    o.struct_read = 0;
    o.viewer = 0;
    o.draft = -1;
    o.model = 1;
    o.off_ditto = 0;
    o.offditto = 1;
    o.print_mask = 0;
    o.set_read = 0;

    o.smart = 0;
    o.smart_sketch = 0;
    o.csg_brep = 0;
    o.face_feat_attr = 0;
    o.density = 0;
    o.diz = 0;
    o.map_fig = 0;
    o.map_font = 0;
    release_text(o.map_font_stroked);
    o.order_domain = 0;
    o.mvs = 0;
    o.cnode = 0;
    release_text(o.read_attr_file);
    o.prop = 36902;
    o.cont = 0;
    o.cont_tol = -1.0;
    o.prim_surf = 0;
    o.cvm = 0;
    o.dim_view_realm = 0;
    o.heal_degen_surf = 0;
    o.heal_degen_surf_value = 0.1;
    o.show_info = 1;
    o.merge_edges = 0;
    release_text(o.catia_fonts);
    o.only_use_search_path = 0;
    o.face_colours = 1;
    o.keep_cntr_form = 0;
    o.csg_entity = 0;
    o.fea_analysis = 0;
    o.pdegen = 0;
    o.pdegen_tol = -1.0;
    o.group_pipes = 1;
    o.use_axs_txt_name = 1;
    o.pipeline_layer = 0;
    o.facet_colour = 0;
    o.gvp = 0;
    o.gvp_dont_subtract = 1;
    o.gvp_absolute = 0;
    o.gvp_noshow = 0;
    release_text(o.gvp_outfile);
    release_text(o.gvp_repfile);
}

// JT output. no_empty_parts, split_master_geom, expand_node_names, fdn_name,
// hybrid_jt, collapse_hierarchy, remove_fsol, min_memory_off,
// reduce_face_knots, fixup_face, cad_extension, shine_setting,
// enhance_colour, disable_multi_line_attribs and inst_attrs are kept.
static void reset_jt_output_options(RunOptions& o) {
    o.jt_brep = 2;
    o.output_units = -99.0;
    o.solid_nodes = 0;
    o.expand_solid = 0;
    o.explodepart = 0;
    o.use_instance_names = 0;
    o.expand_part = 0;
    o.auto_expand_part = 0;
    o.reuse_solids = 0;
    o.is_sub_part = 0;
    o.create_cadid = 0;
    release_text(o.cadid_attr);
    release_text(o.cadid_fname);
    o.disable_scale_mirror = 0;
    release_text(o.ext_detail_naming);
    o.ext_detail_stop = 0;
    o.name_root_node = 0;
    o.design_name = 0;
    o.use_part = 0;
    o.use_parts = 0;
    o.part_root = 0;
    o.show_top_geom = 0;
    o.occur_tree = 0;
    o.subnode = 0;
    o.export_subnodes = 0;
    o.kw_rwc_5626_instance_output = 0;
    o.groups_on = 0;
    o.remove_groups_with_axis_systems = 0;

    o.tess_output = 0;
    o.brep_wire = 1;
    o.wireframe_off = 0;
    o.no_fixup = 1;
    o.enable_standalone_psurf_omit = 1;
    o.create_point_sphere = 0;
    o.create_point_as_ref_point = 0;
    o.point_sphere_radius = 1.0;
    o.disable_part_mapping_table = 0;
    o.libra = 0;
    o.acis_input = 0;
    o.primitives = 0;
    o.jtversion = 0;
    o.max_shape_size = -1;
    o.vertex_pool = 0;
    o.vertex_flag = 1;
    o.fsol_faces = 1;
    o.group_osolids = 0;
    o.create_quads = 0;
    o.n_threads = 1;
    o.quads_feature_angle = 0.0;
    o.beautiful_quads = 1;
    o.any_quads = 0;
    o.wod = 0;
    o.direct_indexing = 1;
    o.polys_to_tris_off = 1;

    o.entity_colour[0] = -1;
    o.entity_colour[1] = -1;
    o.entity_colour[2] = -1;
    release_text(o.material_mapping_file);
    o.create_materials = 0;
    release_text(o.gumid_xml_file);
    release_text(o.cad_prop_map_file);
    o.body_colour = 1;
    o.flush_colours = 0;
    o.override_colour_off = 1;
    o.inst_colour_off = 1;
    o.pdn24_images = 0;
    o.layer_filter = 0;
    o.layer_filter_hide_empty = 0;
    release_text(o.default_layer_filter);
    o.cycle_layer = 0;
    o.base_layer = -1;
    o.wash_grp_vis = 0;
    o.keep_kw_attrs = 1;
    release_text(o.attributes_file);
    release_text(o.attr_file_include);
    o.PARAMETER_TOPNODE_PATH = 0;
    o.ref_set_hidden = 0;
    release_text(o.ref_set_list);
    release_text(o.ref_set_name);
    o.ref_set_node_only = 1;
    o.resolve_ext_refs = 0;
}

// PMI, views, assemblies and PLM XML. pmi_if_level is kept.
static void reset_pmi_assembly_options(RunOptions& o) {
    o.assoc = 25497;
    o.pt_assoc = 0;
    o.stroke_pmi = 0;
    o.stroke_all_pmi = 0;
    o.pp_pmi = 0;
    o.write_stroked_pmi = 0;
    o.pmi_attr = 0;
    o.stroke_debug = 0;
    o.no_exploded_views = 1;
    o.extended_pmi = 1;
    o.semantic_pmi = 0;
    o.modelviews = 1;
    o.disable_capture_zoom = 1;
    o.fts_off = 1;
    o.view_name_fix = 0;
    release_text(o.saved_views_name);
    release_text(o.annotation_planes_name);
    release_text(o.general_views_name);
    o.print_dim2 = 0;
    o.view_axis_tol = -1.0;
    o.view_calc = 1;
    o.pmi_polygons = 0;
    o.pmi_attr_split = 0;
    o.pmi_attr_width = 1024;
    o.pmi_attr_blank = 0;
    o.pmi_attr_map = 0;
    release_text(o.pmi_attr_map_file);
    o.pmi_glyphs = 3;
    o.pmi_assoc_inst = 0;
    o.pmi_scale = 0;
    o.pmi_semantic_attr_original = 1;
    o.vyr = 0;

    o.concat_assy = 0;
    o.delete_parts = 0;
    o.assy_script = 0;
    release_text(o.as_command);
    release_text(o.as_out_dir);
    release_text(o.as_out_type);
    release_text(o.as_leaf_node_args);
    release_text(o.as_top_level_args);
    release_text(o.as_update_file);
    release_text(o.as_top_level_name);
    o.generate_bom_property = 0;
    release_text(o.assembly_info_file);
    o.max_processes = 8;
    o.wr_sub_assy = 0;
    release_text(o.export_part);
    o.export_parts = 0;
    o.reuse_parts = 0;
    release_text(o.reuse_date);
    release_text(o.reuse_time);
    release_text(o.library_parts);
    o.create_part_lib = 0;
    o.lib_instances = 0;
    o.LA_unique_parts_off = 1;
    o.write_plmxml = 0;
    o.plmxml_only = 0;
    o.plmxml_part = 0;
    release_text(o.plmxml_prop_map_file);
    release_text(o.plmxml_author);
    o.use_ref_jt = 0;
    o.write_stepbom = 0;
}

// Checks, repair and Parasolid. set_face_closure_tol, split_face, speed_ups
// and the three solid ranges are kept.
static void reset_check_repair_options(RunOptions& o) {
    o.analyse = 0;
    o.analyse_tol = -1.0;
    o.mprops = 0;
    o.mprops_tol = -1.0;
    o.validate = 0;
    o.check_tol = -1.0;
    o.line_tol = -1.0;
    o.surf_check = 0;
    o.surf_check_diags = 0;
    o.plot_surf_check_error_pts = 0;
    o.surf_check_tol = 0.0;
    release_text(o.surf_check_file);
    o.merge_sewn_edges = 1;
    o.make_face_force = 0;
    o.make_face_force_pass = 0;
    o.mfclt_check = 0;
    o.simplify_faces = 0;
    o.simplify_faces_tol = -1.0;
    o.simplify_edges = 0;
    o.simplify_edges_tol = -1.0;
    o.simplify_diags = 0;
    o.strip_val = -1.0;
    o.strip_voids = 0;
    release_text(o.cops_data);
    o.remove_features = 0;
    o.tag_holes = 0;
    o.orient_open_solids = 0;
    o.validate_sol = 0;
    o.validate_sol_tol = 0.001;
    o.validate_sol_ang = 2.0;
    o.force = 1;
    o.soltol = -1.0;
    o.edgetol = -1.0;
    o.soldiags = 0;

    o.nocheck = 1;
    o.kernel_check_tol = 0;
    o.check_tol_val = 0.001;
    o.validate_XT = 0;
    o.no_match = 0;
    o.no_brep_prep = 0;
    o.csgfix = 0;
    o.csg_prep = 0;
    o.csg_prep_tol = -1.0;
    o.csg_shift = -1.0;
    o.filefail = 0;
    o.simplify = 0;
    o.simplify_tol = -1.0;
    o.heal = 0;
    o.heal_tol = -1.0;
    o.pstolmodel = 3;
    o.pstolmin = 0.000005;
    o.tolm_diags = 0;
    o.report_issues = 0;
    o.split_brep = 0;
    o.create_wire = 0;
    o.ps_assy = 0;
    o.psversion = 0;
    o.pssew = 260198;
    o.pssew_tol = -1.0;
    o.sew_increm = -1;
    o.pssimp = 0;
    o.pstrim = 0;
    o.mergen = 1;
    o.vertex_check = 0;
    o.ps_use2d = 0;
    o.fsol_fix = 1;
    o.create_osol_topol = 0;
    o.ps_fix_small = 0;
    o.ps_fix_osol = 0;
    o.ps_fixup = 1;
    o.fix_degen = 1;
    o.fix_pdegen = 0;
    o.face_edge_tol = 0.000006;
    o.validate_solid = 0;
    o.keep_bodies = 0;
    o.repair_bodies = 1;
    o.surface_monikers = 1;
    release_text(o.timing_file);
    o.isolate_face = -1;
    o.gco_tag_map = 0;
    o.group_and_sew = 0;
    o.osol_2_brep = 0;
}

void reset_run_options(RunOptions& o) {
    reset_run_control_options(o);
    reset_selection_reading_options(o);
    reset_jt_output_options(o);
    reset_pmi_assembly_options(o);
    reset_check_repair_options(o);
    reset_catia_reading_options(o);
}
