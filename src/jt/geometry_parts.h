// Geometry outside leaf details: the root geometry part (the model's
// standalone model-space entities, under the run's root node) and the
// assembly geometry parts (the entities of a detail that also places other
// details, under that detail's JT assembly).
//
// Both make the main part (and, with layer filtering, a second part for the
// invisible entities), run one PartBuilder per part over the scope and attach
// the part when it holds geometry.
//
// Root part name: the root node's name when the model has no top-level
// ditto (the single-part case), else "<root>_geom"; with layer filtering the
// invisible part is "<root>_invis_geom". Its id is 99. Assembly geometry
// parts are "<assembly>_geom" (and "<assembly>_invis_geom") with the ditto's id.
#ifndef KW_JT_GEOMETRY_PARTS_H
#define KW_JT_GEOMETRY_PARTS_H

class JtkUnitHierarchy;
class JtkPart;
class PartBuilder;
struct gco_block;

constexpr int ROOT_GEOMETRY_PART_ID = 99;

// Visibility filters of the scope drivers.
enum GeometryVisibility { GEOM_ALL = 0, GEOM_VISIBLE = 1, GEOM_INVISIBLE = 2 };

// The visible assembly geometry part made by the last put_assembly_geometry_part
// call (also when it was not attached); cleared at the start of each call.
extern JtkPart* last_geometry_part;

// True when no live ditto is standalone (usage 'n'); true also without dittos.
bool has_no_top_level_ditto(gco_block* block);

// Writes the root geometry part under root. status (may be null) is set to 0.
// 1, or 0 when there is nothing to export (null block or root, or a drawing
// file was found).
int put_root_part(gco_block* block, JtkUnitHierarchy* root, int mtime, int* status);

// Model scope driver: 0 for a null block, 2 when a drawing file was found,
// else 1. forced attaches the part even without geometry.
int build_root_geometry(PartBuilder* builder, gco_block* block, int mtime, int forced, int filter);

// Writes the geometry part of detail_id placed by ditto_id under assembly.
// status (may be null) is set to 0; returns it.
int put_assembly_geometry_part(gco_block* block, int ditto_id, int detail_id, JtkUnitHierarchy* assembly,
                               int* status);

// Assembly scope driver: 1 when the main part was attached, else 0 (also for
// a null block or a detail id that is not one).
int build_assembly_geometry(PartBuilder* builder, gco_block* block, int detail_id, int mtime, int filter);

#endif
