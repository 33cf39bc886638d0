// The configuration option table (rows numbered in the comments).
#include "frontend/config/config_option_table.h"

const ConfigOptionRow config_option_table[KW_CONFIG_OPTION_ROW_COUNT] = {
    {"****", "JtOptions", "", "", ""},  // 0
    {"bool", "AddSemanticPMI", "", "extended_pmi_off", "true"},  // 1
    {"char", "AnnotationPlanesViewsetName", "annotation_planes_name", "", "\"AnnotationPlanes\""},  // 2
    {"bool", "AppendCADExtension", "cad_extension", "", "false"},  // 3
    {"list", "BrepType", "JT;XT;XTJT", "jt_brep;_;jt_xt_brep", "XT"},  // 4
    {"bool", "BrepWireframe", "", "no_brep_wire", "true"},  // 5
    {"char", "CadPropertyMappingFile", "cad_prop_map_file", "", "\"\""},  // 6
    // 7
    {"list", "CollapseHierarchy",
     "false;SOLtoDetail;toSets;toPart;SURandFACtoDetail;toPartOptimized;expandPart",
     "collapse_hierarchy_false;_;collapse_hierarchy_toSets;collapse_hierarchy_toPart;"
     "collapse_hierarchy_SURandFACtoDetail;collapse_hierarchy_toPartOptimized;"
     "collapse_hierarchy_expandPart",
     "SOLtoDetail"},
    {"char", "DefaultLayerFilter", "default_layer_filter", "", "\"\""},  // 8
    {"bool", "EnhanceColour", "", "enhance_colour_off", "true"},  // 9
    {"bool", "ExpandPart", "expand_part", "", "false"},  // 10
    {"bool", "ExplodeSolidsToFaces", "split_brep", "", "false"},  // 11
    {"char", "ExternalDetailNaming", "ext_detail_naming", "", "\"\""},  // 12
    {"double", "FaceEdgeTol", "face_edge_tol", "", "0.000006"},  // 13
    {"bool", "FixDegenerateEdges", "", "no_fix_degen", "true"},  // 14
    {"bool", "FixSmallFeaturesOpenSolids", "ps_fix_osol", "", "false"},  // 15
    {"bool", "FixSmallFeaturesSolids", "ps_fix_small", "", "false"},  // 16
    {"bool", "ForceBodyCreation", "", "check", "true"},  // 17
    {"bool", "IncrementalSewing", "", "no_sew_increm", "true"},  // 18
    {"int", "IncrementalSewingNoOfIterations", "sew_increm", "", "5"},  // 19
    {"bool", "JtBrepFixup", "fixup", "no_fixup", "false"},  // 20
    {"bool", "LayerFilter", "layer_filter", "", "false"},  // 21
    {"bool", "ModelViews", "", "modelviews_off", "true"},  // 22
    {"bool", "NameRootNode", "name_root_node", "", "false"},  // 23
    // 24
    {"list", "OutputUnits",
     "mm;cm;m;inches;feet;yards;inputUnits",
     "output_units mm;output_units cm;output_units m;output_units inches;output_units feet;"
     "output_units yards;_",
     "inputUnits"},
    {"bool", "ParasolidTolerantModelling", "", "nopstolmodel", "true"},  // 25
    {"int", "ParasolidTolerantModellingFactor", "pstolmodel", "", "3"},  // 26
    {"bool", "PlmxmlPart", "plmxml_part", "", "false"},  // 27
    // 28
    {"char", "PlmxmlPropertyMappingFile",
     "plmxml_prop_map_file",
     "",
     "\"%KW_INST%\\data\\jt\\plmxml_property_mapping.txt\""},
    {"char", "PlmxmlAuthor", "plmxml_author", "", "\"\""},  // 29
    {"bool", "PmiAttributeMap", "pmi_attr_map", "", "false"},  // 30
    {"char", "PmiAttributeMapFilename", "PMI_Attr_Map_Filename", "", "\"\""},  // 31
    {"bool", "PmiAttributeSplit", "pmi_attr_split", "", "false"},  // 32
    {"int", "PmiIfLevel", "pmi_if_level", "", ""},  // 33
    {"list", "PmiGlyphs", "2D;3D;off", "pmi_2D_glyphs;_;pmi_glyphs_off", "3D"},  // 34
    {"bool", "PmiPolygons", "pmi_polygons", "", "false"},  // 35
    {"bool", "PmiInstAssoc", "pmi_assoc_inst", "", "false"},  // 36
    {"list", "ViewCalcs", "AUTO;ON;OFF", "view_calc_auto;view_calc_on;view_calc_off", "AUTO"},  // 37
    {"bool", "ProduceTessellatedOutput", "tess_output", "", "false"},  // 38
    {"bool", "ReuseSolids", "reuse_solids", "", "false"},  // 39
    {"char", "SavedViewsViewsetName", "saved_views_name", "", "\"SavedViews\""},  // 40
    {"bool", "SewParasolidBodies", "", "nosew", "true"},  // 41
    {"double", "SewParasolidBodiesTol", "pssew", "", "0.01"},  // 42
    {"int", "ShineSetting", "shine_setting", "", "30"},  // 43
    {"bool", "SimplifyGeometry", "simplify_solids", "", "false"},  // 44
    {"bool", "SplitDiscontinuousSurfaces", "brep_prep", "", "false"},  // 45
    // 46
    {"list", "StructureOutputType",
     "JT;PLMXML;PLMXMLJT;STEPBOM;STEPBOM_E2",
     "_;plmxml_only;write_plmxml;write_stepbom;write_stepbom_ed2",
     "JT"},
    {"bool", "SubNode", "subnode", "", "false"},  // 47
    {"bool", "UseInstanceNames", "use_instance_names", "", "false"},  // 48
    {"bool", "FlushRootNodeColour", "flush_colours", "", "false"},  // 49
    {"bool", "ExplodeSolidIntoFaces", "explode_solid", "", "false"},  // 50
    {"bool", "AddSolidNodes", "solid_nodes", "", "false"},  // 51
    {"bool", "WriteSubAssyFiles", "wr_sub_assy", "", "false"},  // 52
    {"bool", "create_cadid", "create_cadid", "", "false"},  // 53
    {"char", "cadid_attr", "cadid_attr", "", "\"\""},  // 54
    {"char", "cadid_fname", "cadid_fname", "", "\"\""},  // 55
    {"****", "Catia5Options", "", "", ""},  // 56
    {"bool", "ApplyTrimmingLimits", "", "dont_limit_surfaces", "false"},  // 57
    {"char", "AssemblyReportFilename", "assy_report_file", "", "\"\""},  // 58
    // 59
    {"list", "ConvertSurfaceFaceLimits",
     "On;Off;Powerfill",
     "convert_surface_face_limits;convert_surface_face_limits_off;convert_surface_face_limits_powerfill",
     "On"},
    {"double", "ConvertGenericFilletSurfaceTol", "convert_generic_fillet_surface_tol", "", "0.0001"},  // 60
    {"bool", "ConvertCurvesToNurbs", "convert_curves", "", "false"},  // 61
    {"double", "ConvertCurvesToNurbsTol", "convert_curve_tol", "", "0.00001"},  // 62
    // 63
    {"list", "ConvertSurfacesToNurbs",
     "None;Fillets;Spheres;Fillets+Spheres;NonNurbsSurfaces;All",
     "_;convert_fillets;convert_spheres;convert_fillets convert_spheres;"
     "convert_non_nurbs_surface;convert_surfaces",
     "None"},
    {"double", "ConvertSurfacesToNurbsTol", "convert_surface_tol", "", "0.00001"},  // 64
    {"list", "DecimalSeparator", "dot;comma", "_;decimal_separator ,", "dot"},  // 65
    {"char", "ExcludeList", "exclude_list", "", "\"\""},  // 66
    {"char", "ExcludeDisplayNameList", "exclude_displayname_list", "", "\"\""},  // 67
    {"bool", "FaceOpacity", "face_opacity", "", "true"},  // 68
    {"bool", "FeatureName", "feature_name", "", "false"},  // 69
    {"bool", "GenerateEmptyPart", "-generate_empty_part", "", "false"},  // 70
    {"bool", "HybridJT", "hybrid_jt", "", "false"},  // 71
    {"char", "IncludeList", "include_list", "", "\"\""},  // 72
    {"char", "IncludeDisplayNameList", "include_displayname_list", "", "\"\""},  // 73
    {"char", "InstanceNaming", "instance_naming", "", "\"\""},  // 74
    {"int", "MaximumNurbsDegree", "convert_surface_deg", "", "5"},  // 75
    {"char", "MergeList", "merge_list", "", "\"\""},  // 76
    {"bool", "MergeCGRVertices", "merge_cgr_vertices", "dont_merge_cgr_vertices", "false"},  // 77
    {"bool", "NonManifold", "remove_adds", "", "false"},  // 78
    {"char", "NoShowList", "noshow_list", "", "\"\""},  // 79
    {"double", "OpacityZero", "opacity_zero", "", "0.1"},  // 80
    {"bool", "OutputMBD", "output_mbd", "", "false"},  // 81
    {"bool", "OutputMBDLeafNodes", "output_mbd_leaf_nodes", "", "false"},  // 82
    // 83
    {"list", "Parameters",
     "Off;On;Topnode;Topnode_path;Topnode_external;Topnode_external_path",
     "_;parameters;parameters_topnode;parameters_topnode_path;parameters_topnode_external;"
     "parameters_topnode_external_path",
     "Off"},
    {"bool", "PrintInfo", "", "dont_print_info", "true"},  // 84
    {"bool", "ProcessCaptures", "read_captures", "", "false"},  // 85
    {"bool", "ProcessEsplice", "read_esplice", "", "false"},  // 86
    {"bool", "ProcessElectrical", "read_electrical", "", "false"},  // 87
    {"bool", "ProcessHybridJT", "hybrid_jt", "", "false"},  // 88
    // 89
    {"list", "ProcessLargeFaces",
     "HideLargeFaces;DontAllowLargeFaces;AllowLargeFaces;DatumFaces;true;false",
     "hide_large_faces;dont_allow_large_faces;allow_large_faces;_;allow_large_faces;"
     "dont_allow_large_faces",
     "DatumFaces"},
    // 90
    {"kmask", "ProcessLayers",
     "ALL_LAYERS;"
     "A comma separated list of layer numbers(0 - 255), using hyphen '-' to separate number ranges.",
     "",
     "ALL_LAYERS"},
    {"bool", "ProcessMaterials", "read_material", "", "false"},  // 91
    {"bool", "ProcessMotion", "read_motion", "", "false"},  // 92
    {"mask", "ProcessOpenSolids", "true;false", "", "true"},  // 93
    // 94
    {"list", "ProcessPMI",
     "read_pmi;read_pmi_1;read_pmi_2;read_pmi_3;false",
     "read_pmi;read_pmi_1;read_pmi_2;read_pmi_3;_",
     "false"},
    {"mask", "ProcessPoints", "true;false", "", "true"},  // 95
    {"mask", "ProcessSolids", "true;false", "", "true"},  // 96
    {"bool", "ProcessWelds", "read_welds", "", "false"},  // 97
    {"mask", "ProcessWireFrame", "true;false", "", "true"},  // 98
    {"int", "ReadAllAssyPMI", "read_all_assy_pmi", "", ""},  // 99
    {"int", "ReadAssyPMI", "read_assy_pmi", "", ""},  // 100
    {"bool", "ReadCachedCGR", "read_cache_cgr", "", "false"},  // 101
    {"bool", "ReadCGREdges", "read_cgr_edges", "dont_read_cgr_edges", "true"},  // 102
    {"bool", "ReadFaceColours", "face_colour", "no_face_colour", "true"},  // 103
    {"bool", "ReadFTAReferenceGeometry", "read_geometry", "dont_read_geometry", "false"},  // 104
    // 105
    {"list", "ReadHiddenData",
     "None;Geometry;Structure;All",
     "_;noshow_geom;noshow_struct;noshow",
     "None"},
    {"bool", "ReadInfiniteAxis", "read_axis_line", "", "false"},  // 106
    {"bool", "ReadLeafNodeCGR", "", "dont_read_cgr", "true"},  // 107
    {"bool", "ReadMotion", "read_motion", "", "false"},  // 108
    {"bool", "ReadNOA", "", "dont_read_noa", "false"},  // 109
    {"bool", "ReadScanData", "", "no_scandata", "true"},  // 110
    {"bool", "ReadPMIAssocGeom", "", "dont_read_pmi_associated_geometry", "true"},  // 111
    {"bool", "ReadSpaceReservations", "reservations", "", "false"},  // 112
    {"bool", "ReduceNurbsSurfaceDegree", "reduce_nurbs", "", "false"},  // 113
    {"bool", "RetainAssemblyStructure", "", "offditto", "true"},  // 114
    {"bool", "RetainTrailingZeros", "trailing_zeros", "", "false"},  // 115
    {"bool", "SimplifyCurves", "simplify_curve", "", "false"},  // 116
    {"bool", "SimplifyProgressFile", "dont_print_info", "", "false"},  // 117
    {"bool", "SelectionSets", "selection_sets", "", "false"},  // 118
    {"bool", "SwitchedAnnotationSets", "", "dont_read_switched_pmi", "true"},  // 119
    {"bool", "SurfaceChecking", "surf_check", "", "false"},  // 120
    {"double", "SurfaceCheckingTol", "surf_check_tol", "", "0.001"},  // 121
    {"bool", "TextName", "text_name", "", "false"},  // 122
    {"bool", "TopGroupPerBody", "top_group_per_body", "", "false"},  // 123
    {"bool", "TrimFaceSurfaces", "", "dont_trim_surfaces", "true"},  // 124
    {"bool", "UDFAxisSystems", "udf_axis", "", "false"},  // 125
    {"list", "ViewContext", "Default3D;Unfolded", "_;view_context Unfolded", "Default3D"},  // 126
    {"****", "Catia4Options", "", "", ""},  // 127
    {"char", "CatiaAssemblyPartsPath", "search_path", "", "\"\""},  // 128
    // 129
    {"list", "ColourVisualizationMode",
     "ASIS;SET;LAYER;ENTITYTYPE;VIEW",
     "_;cvm set;cvm layer;cvm etype;cvm view",
     "ASIS"},
    {"bool", "FacetColour", "facet_colour", "", "false"},  // 130
    // 131
    {"list", "GroupPipes",
     "groupPipelines;groupPipes;ungroupPipelines",
     "_;group_pipes;ungroup_pipelines",
     "groupPipelines"},
    // 132
    {"tmask", "ProcessEntityNames",
     "ALL_ENTITIES;A comma separated list of ENTITY names",
     "",
     "ALL_ENTITIES"},
    {"mask", "ProcessFAC", "true;false", "", "true"},  // 133
    {"mask", "ProcessGPR", "true;false", "", "true"},  // 134
    // 135
    {"kmask", "ProcessLayers",
     "ALL_LAYERS;CURRENT_LAYER_FILTER;"
     "A comma separated list of layer numbers(0 - 255), using hyphen '-' to separate number ranges.",
     "",
     "ALL_LAYERS"},
    {"int", "ProcessModelNumber", "model", "", "1"},  // 136
    {"mask", "ProcessNOSHOW", "true;false", "", "false"},  // 137
    {"mask", "ProcessNRBS", "true;false", "", "true"},  // 138
    {"mask", "ProcessPIP", "true;false", "", "true"},  // 139
    {"mask", "ProcessPOI", "true;false", "", "true"},  // 140
    {"smask", "ProcessSetNames", "ALL_SETS;A comma separated lists of SET names", "", "ALL_SETS"},  // 141
    {"mask", "ProcessSKI", "true;false", "", "true"},  // 142
    {"mask", "ProcessSOL", "true;false", "", "true"},  // 143
    {"mask", "ProcessSTR", "true;false", "", "true"},  // 144
    {"mask", "ProcessSUR", "true;false", "", "true"},  // 145
    {"mask", "ProcessWireFrame", "true;false", "", "true"},  // 146
    // 147
    {"list", "UseColourMethod",
     "AS_FILED;SET;LAYER;ENTITY",
     "_;cvm set;cvm layer;cvm etype",
     "AS_FILED"},
    {"****", "InventorOptions", "", "", ""},  // 148
    {"bool", "IgnoreMigration", "ignore_migration", "", "true"},  // 149
    {"char", "ProjectFile", "project", "", ""},  // 150
    {"****", "Catia5iOptions", "", "", ""},  // 151
    {"bool", "CategorisePMI", "", "disable_categorise_pmi", "true"},  // 152
    {"bool", "ConvertCurvesToNurbs", "convert_curves", "", "false"},  // 153
    {"double", "ConvertCurvesToNurbsTol", "convert_curve_tol", "", "0.00001"},  // 154
    {"bool", "ConvertSurfacesToNurbs", "convert_surfaces", "", "false"},  // 155
    {"double", "ConvertSurfacesToNurbsTol", "convert_surface_tol", "", "0.00001"},  // 156
    {"bool", "OutputMBD", "output_mbd", "", "false"},  // 157
    {"bool", "ProcessAttributes", "", "attr_off", "true"},  // 158
    {"bool", "ProcessCaptures", "read_captures", "", "false"},  // 159
    {"bool", "ProcessHiddenGeom", "read_hidden_geometry", "", "false"},  // 160
    {"bool", "ProcessHiddenViews", "read_hidden_views", "", "false"},  // 161
    {"bool", "ProcessPMI", "read_pmi", "", "false"},  // 162
    {"bool", "ProcessPoints", "", "disable_points", "true"},  // 163
    {"bool", "ProcessSolids", "", "disable_solids", "true"},  // 164
    {"bool", "ProcessSurfaces", "", "disable_skins", "true"},  // 165
    {"bool", "ProcessWireFrame", "", "disable_wireframe", "true"},  // 166
    {"bool", "ReadFaceColours", "", "disable_face_colours", "true"},  // 167
    {"bool", "ReadPlanes", "read_planes", "", "false"},  // 168
    {"bool", "SelectionSets", "selection_sets", "", "false"},  // 169
    {"bool", "SimplifyCurves", "simplify_curve", "", "false"},  // 170
    {"bool", "TrimFaceSurfaces", "", "dont_trim_surfaces", "true"},  // 171
    {"bool", "UDFAxisSystems", "read_udf_axis", "", "false"},  // 172
    {"****", "SolidworksOptions", "", "", ""},  // 173
    {"mask", "ProcessFAC", "true;false", "", "true"},  // 174
    // 175
    {"kmask", "ProcessLayers",
     "ALL_LAYERS;"
     "A comma separated list of layer numbers(0 - 255), using hyphen '-' to separate number ranges.",
     "",
     "ALL_LAYERS"},
    {"mask", "ProcessNOSHOW", "true;false", "", "false"},  // 176
    {"mask", "ProcessPOI", "true;false", "", "true"},  // 177
    {"mask", "ProcessOpenSolids", "true;false", "", "true"},  // 178
    {"mask", "ProcessSOL", "true;false", "", "true"},  // 179
    {"mask", "ProcessSUR", "true;false", "", "true"},  // 180
    {"mask", "ProcessWireFrame", "true;false", "", "true"},  // 181
    {"bool", "ProcessPMI", "read_pmi", "", "false"},  // 182
    {"bool", "ProcessSketch", "", "off_sketch", "true"},  // 183
    {"char", "Configuration", "configuration", "", ""},  // 184
    {"bool", "ProcessAllconfiguration", "all_configurations", "", "false"},  // 185
    {"bool", "ProcessSpeedPaks", "speedpaks", "", "false"},  // 186
    {"bool", "ProcessMaterials", "", "materials_off", "true"},  // 187
    {"bool", "ProcessComments", "", "comments_off", "true"},  // 188
    {"bool", "DisplayStateColour", "", "off_read_colour", "true"},  // 189
    {"bool", "DisplayEnvelopes", "", "envelopes_off", "true"},  // 190
    {"****", "CaddsOptions", "", "", ""},  // 191
    {"char", "CaddsSearchPath", "search_path", "", "\"\""},  // 192
    // 193
    {"kmask", "ProcessLayers",
     "ALL_LAYERS;"
     "A comma separated list of layer numbers(0 - 255), using hyphen '-' to separate number ranges.",
     "",
     "ALL_LAYERS"},
    {"mask", "ProcessPoints", "true;false", "", "true"},  // 194
    {"bool", "ProcessReferenceAssemblies", "", "noref", "true"},  // 195
    {"mask", "ProcessSolids", "true;false", "", "true"},  // 196
    {"mask", "ProcessWireFrame", "true;false", "", "true"},  // 197
    {"list", "UseColourMethod", "LAYER;ENTITY", "_;ecol", "LAYER"},  // 198
    {"****", "GeneralOptions", "", "", ""},  // 199
    {"char", "MaskFilename", "mask", "", ""},  // 200
    {"bool", "MassProperties", "mprops", "", "false"},  // 201
    {"bool", "ProgressFileInformation", "", "noinfo", "true"},  // 202
    {"bool", "ProgressFileWarnings", "", "nowarnings", "true"},  // 203
    {"char", "ReportFilename", "progress_file", "", ""},  // 204
    {"aopt", "AdvancedOptions", "", "", "\"\""},  // 205
    {"end", "endflag", "", "", ""},  // 206
};
