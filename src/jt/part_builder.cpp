// Part builder: dispatch of a scope's entities to their geometry writers and
// the per-kind JT parts of the separate collapse modes.
#include "jt/part_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/containers/char_list.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "jt/fsol2_shapes.h"
#include "jt/fsol_shapes.h"
#include "jt/geometry_writers.h"
#include "jt/node_layers.h"
#include "jt/node_properties.h"
#include "jt/node_writers.h"
#include "jt/output_naming.h"
#include "jt/pmi_writers.h"
#include "jt/primitive_output.h"
#include "jt/wireframe_parts.h"
#include "platform/jtk/jtk_entity_factory.h"

// Turns the entities of one scope (the model or one detail) into JT geometry in two steps.
// dispatchEntity looks at an entity's type and, outside the separate collapse modes, writes it at
// once; the code it returns goes to addKindPart, which hangs the result on the main part or, in
// the separate modes, builds a part per kind. Builder fields such as region, point_set, wire_part
// and cylinder_set carry results between the two steps, so addKindPart must run before the next
// entity is dispatched. In shared mode all regions end up in one, which finishScope adds to the
// main B-rep after the last entity. The regroup functions at the end work from global record lists
// and rebuild one region from the single-face solids that replaced a removed solid.
int32_t kind_parts_added = 0;

// Flat list of records laid end to end, each {solid id, n, n ids of single-face solids}; the count
// is in integers, not records. For example {40, 2, 51, 52, 60, 1, 53} holds two records and has a
// count of 7.
int32_t* invalid_solid_face_groups = nullptr;
int32_t invalid_solid_face_groups_count = 0;
// Ids of the solids that were detail members. They decide whether a record is regrouped in the
// model scope or in a detail scope.
int32_t* invalid_solid_members = nullptr;
int32_t invalid_solid_members_count = 0;

namespace {

constexpr int XT_UNIT_CODE = 5;            // unit code of the XT bodies on JT parts
constexpr size_t TAG_TEXT_SIZE = 256;      // the TAG text buffer
// One buffer for the whole process: each find_tag_text call that finds a TAG overwrites it, so
// callers copy the text into a std::string before going on.
char tag_text[TAG_TEXT_SIZE];

// The slot of a live entity with its header and object, or null.
gco_data* live_slot(gco_block* block, int id) {
    // The range check comes before the slot address is formed, so ids taken from member lists or
    // records can be passed in unchecked.
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    gco_data* slot = &block->gco_data[id];
    // A negative he_id marks a deleted entity. Its header may still be there, which removed_solid
    // relies on, so a header alone does not mean the entity is live.
    if (slot->he_id < 0 || !slot->header) return nullptr;
    return slot;
}

// Gives 0 for a deleted, headerless or out-of-range id, so callers can compare the result with a
// type without testing the slot first.
int slot_type(gco_block* block, int id) {
    gco_data* slot = live_slot(block, id);
    return slot ? slot->header->entity_type : 0;
}

// The detail object of a live detail, or null.
detail* detail_object(gco_block* block, int id) {
    gco_data* slot = live_slot(block, id);
    if (!slot || slot->header->entity_type != GCO_DETAIL || !slot->entity) return nullptr;
    return static_cast<detail*>(slot->entity);
}

// Lists the same eight types as the surface case of dispatchEntity. The two must stay in step: a
// type known only there would be dispatched as a surface but left out of the group part of
// putSurfaceGroupPart.
bool is_surface_type(int type) {
    switch (type) {
        case GCO_PSURFACE: case GCO_TCYLINDER: case GCO_SREVOLUTION: case GCO_RSURFACE:
        case GCO_CYLINDER: case GCO_CONE: case GCO_SPHERE: case GCO_TORUS:
            return true;
        default:
            return false;
    }
}

// The type id is tested before the downcast because a scope's node may be another kind of
// hierarchy node. mainPart() is therefore null for such a node, and its users must allow for that.
JtkPart* as_part(JtkUnitHierarchy* node) {
    return node && node->typeID() == JtkPART ? static_cast<JtkPart*>(node) : nullptr;
}

// Adds a region that a JT B-rep writer returned to a B-rep; a region that has
// no B-rep to go to is reported instead of vanishing.
void add_region(JtkBrep* brep, JtkRegion* region, int gco_id) {
    if (!region) return;
    if (brep)
        brep->addRegion(region);
    else
        log_debug("Region of GCO entity %d not written: the part has no B-rep\n", gco_id);
}

}  // namespace

// Modes 0 and 4 both give each kind its own parts. They differ for surfaces and open solids: mode
// 0 makes parts for each entity, mode 4 gathers the whole scope into one group part per kind.
bool collapse_mode_is_separate() {
    return run_options.collapse_hierarchy == 0 || run_options.collapse_hierarchy == 4;
}

// Mode 3: the writers fill one region for the whole scope instead of returning one region per
// entity.
bool collapse_mode_is_shared() { return run_options.collapse_hierarchy == 3; }

// In XT mode the writers put their bodies straight on the part, so the region and B-rep path is
// skipped for solids and surfaces.
bool brep_mode_is_xt() { return run_options.jt_brep == 2; }

// ------------------------------------------------------------- life cycle ---

PartBuilder::PartBuilder(JtkUnitHierarchy** parent_ref_in, JtkUnitHierarchy* main_part_in, JtkBrep* main_brep_in)
    : parent_ref(parent_ref_in), wire_part(nullptr), point_part(nullptr), main_part(main_part_in),
      entity_part(nullptr), face_part(nullptr), surface_part(nullptr), region(nullptr), solid_region(nullptr),
      open_solid_region(nullptr), surface_region(nullptr), main_brep(main_brep_in), entity_brep(nullptr),
      face_brep(nullptr), surface_brep(nullptr), point_set(nullptr), cylinder_set(nullptr), part_id(0),
      face_group_done(0), surface_group_done(0), curves_done(0), points_done(0), holds_geometry(0),
      drawing_saved(0), region_pending(0), single_part(0), scope_kind(PB_SCOPE_MODEL), detail_id(-1),
      detail_count(0), entity_part_count(0), face_part_count(0), surface_part_count(0), skin_part_count(0),
      part_table(nullptr), part_names(nullptr), block(nullptr), items(nullptr) {
    // The reset clears block, detail_id and the part table, so whoever sets up a detail or leaf
    // scope must fill these after construction. It leaves the names alone.
    resetState();
    makePartNames();
    // part_id stays 0 when there is no main part or it reports no id. The value is passed on to
    // the geometry writers and the face and edge mapping.
    int id = 0;
    if (main_part && main_part->getId(id)) part_id = id;
}

// A primitive as facets; one that gives none (a kind not converted yet, or a
// record its converter refuses) is named on the console rather than left out
// silently.
static void put_psol_facets_or_warn(gco_block* block, int id, JtkPart* part) {
    // The facet writer returns 0 on success; other values lead to the warnings below.
    if (put_psol_jt_facets(block, id, part) == 0) return;
    log_warn("Primitive solid GCO Id %d not written: it could not be made into facets\n", id);
    screen_warn("WARNING : Primitive solid GCO Id %d not written: it could not be made into facets\n", id);
}

void PartBuilder::resetState() {
    face_group_done = 0;
    surface_group_done = 0;
    curves_done = 0;
    points_done = 0;
    holds_geometry = 0;
    drawing_saved = 0;
    region_pending = 0;
    // This one is a global, so creating or resetting one builder also clears the flag left by an
    // earlier one. Read it before the next builder is made.
    kind_parts_added = 0;
    detail_id = -1;
    detail_count = 0;
    entity_part_count = 0;
    face_part_count = 0;
    surface_part_count = 0;
    skin_part_count = 0;
    part_table = nullptr;
    part_names = nullptr;
    block = nullptr;
    items = nullptr;
}

JtkPart* PartBuilder::mainPart() const { return as_part(main_part); }

// Must run before the first entity is dispatched in mode 3, since dispatchEntity hands
// builder->region to the writers without creating it. In the other modes the region stays null
// until a writer returns one.
void create_shared_region(PartBuilder* builder) {
    if (builder && collapse_mode_is_shared()) builder->region = JtkEntityFactory::createRegion(-1);
}

// ------------------------------------------------------------------ names ---

void PartBuilder::makePartNames() {
    main_name.clear();
    if (main_part) {
        JtkString name;
        main_part->getName(name);
        if (!name.isUTF8Encoded()) log_info("Name of Part is NOT UTF8 encoded \n");
        main_name = name.str();
    }
    // Everything from the first "_geom" on is cut before the suffixes are added, so main part
    // "Box_geom" gives "Box_SOL" and "Box_FAC" rather than "Box_geom_SOL". main_name itself keeps
    // the full text.
    std::string base = main_name;
    size_t cut = base.find("_geom");
    if (cut != std::string::npos) base.resize(cut);
    wire_name = base + "_wirefame";
    point_name = base + "_point";
    solid_name = base + "_SOL";
    face_name = base + "_FAC";
    skin_name = base + "_SKI";
    surface_name = base + "_SUR";
}

// Builds the name from kind, running number and tag: kind "Box_SOL", counter 2 and tag "A1" give
// "Box_SOL2[A1]", and without a tag "Box_SOL2[]". A group part is just "Box_FAC_geom" and leaves
// the counter untouched.
std::string PartBuilder::makeKindPartName(const std::string& kind_name, int32_t* counter, int group,
                                          const char* tag, bool allow_tag_alone) const {
    if (group) return kind_name + "_geom";
    // The counter moves on before the tag-only return, so a tagged ACIS part still uses up a
    // number and later parts keep their position in the count.
    int number = counter ? (*counter)++ : 0;
    if (allow_tag_alone && run_options.acis_input && tag && *tag) return tag;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    return kind_name + digits + "[" + (tag ? tag : "") + "]";
}

// Returns the first TAG row as text, with several values joined by blanks: integers 12 and 7 give
// "12 7". Null means there is no TAG row, while a row without values gives an empty string. The id
// is not checked against the slot count here, so callers must pass one within the array.
const char* find_tag_text(gco_data* slots, int id) {
    if (!slots || id < 0) return nullptr;
    gco_attribute_list* list = slots[id].attributes;
    if (!list || !list->attributes) return nullptr;
    for (int r = 0; r < list->num_attributes; r++) {
        const gco_attribute& row = list->attributes[r];
        if (std::strcmp(row.name, "TAG") != 0) continue;
        std::string text;
        for (int v = 0; row.values && v < row.num_values; v++) {
            if (v > 0) text += ' ';
            char number[64];
            const gco_attribute_value& value = row.values[v];
            switch (row.value_type) {
                case 't': text += value.t ? value.t : ""; break;
                case 'c': text += value.c; break;
                case 's': std::snprintf(number, sizeof number, "%d", value.s); text += number; break;
                case 'i': std::snprintf(number, sizeof number, "%d", value.i); text += number; break;
                // %g keeps six significant digits, so a value of 1234567 becomes "1.23457e+06" in
                // the name.
                case 'f': std::snprintf(number, sizeof number, "%g", value.f); text += number; break;
                case 'd': std::snprintf(number, sizeof number, "%g", value.d); text += number; break;
                default: break;
            }
        }
        // Longer text is cut to 255 characters plus the terminator.
        std::snprintf(tag_text, TAG_TEXT_SIZE, "%s", text.c_str());
        return tag_text;
    }
    return nullptr;
}

// ------------------------------------------------------------ part making ---

namespace {

// A new per-kind part: units, B-rep when asked, XT units.
JtkPart* new_kind_part(const std::string& name, int mtime, bool with_brep, JtkBrep** brep_out) {
    // The B-rep is made first and attached once the part exists. When the part cannot be made,
    // brep_out is set to null, so the caller's field does not keep the B-rep of an earlier part.
    JtkBrep* brep = with_brep ? JtkEntityFactory::createBrep(-1) : nullptr;
    JtkPart* part = JtkEntityFactory::createPart(JtkString(name), mtime);
    if (!part) {
        if (brep_out) *brep_out = nullptr;
        return nullptr;
    }
    part->setUnits(output_units_code);
    if (brep) part->addBrep(brep);
    if (brep_mode_is_xt()) JtkXTEntityFactory::setUnits(XT_UNIT_CODE);
    if (brep_out) *brep_out = brep;
    return part;
}

}  // namespace

// Replaces entity_part and entity_brep, so the geometry of one entity must be finished before the
// next call. In XT mode no B-rep is made and entity_brep becomes null, which is why the XT
// branches of the callers never use it.
JtkPart* PartBuilder::createEntityPart(int mtime, int group, const char* tag) {
    std::string name = makeKindPartName(solid_name, &entity_part_count, group, tag, true);
    entity_part = new_kind_part(name, mtime, !brep_mode_is_xt(), &entity_brep);
    if (entity_part) putNodeProperties(entity_part);
    return entity_part;
}

// Unlike createEntityPart this asks for a B-rep in every mode, XT included.
JtkPart* PartBuilder::createFacePart(int mtime, int group, const char* tag) {
    std::string name = makeKindPartName(face_name, &face_part_count, group, tag, true);
    face_part = new_kind_part(name, mtime, true, &face_brep);
    if (face_part) putNodeProperties(face_part);
    return face_part;
}

// Shares face_part and face_brep with createFacePart but counts on its own, so the first face and
// the first skin of a scope are both number 0 under different suffixes.
JtkPart* PartBuilder::createSkinPart(int mtime, int group, const char* tag) {
    std::string name = makeKindPartName(skin_name, &skin_part_count, group, tag, true);
    face_part = new_kind_part(name, mtime, true, &face_brep);
    if (face_part) putNodeProperties(face_part);
    return face_part;
}

// Passes false for the tag-only name, so a surface part keeps its kind name and number even for
// ACIS input.
JtkPart* PartBuilder::createSurfacePart(int mtime, int group, const char* tag) {
    std::string name = makeKindPartName(surface_name, &surface_part_count, group, tag, false);
    surface_part = new_kind_part(name, mtime, true, &surface_brep);
    if (surface_part) putNodeProperties(surface_part);
    return surface_part;
}

void PartBuilder::putNodeProperties(JtkUnitHierarchy* part) {
    if (!part) return;
    // Model parts are given no source entity. For a detail the properties come from the detail
    // itself, not from the solid or surface inside the part.
    if (scope_kind == PB_SCOPE_MODEL || detail_id < 0) {
        put_jt_node_properties(nullptr, -1, part);
        return;
    }
    // Uses the builder's own block field rather than the block passed to dispatchEntity. If that
    // field was not set for a detail scope, live_slot gives null and the part gets no properties.
    gco_data* slot = live_slot(block, detail_id);
    if (!slot || !slot->attributes) return;
    put_jt_node_properties(block, detail_id, part);
}

// Hands a finished part over. A leaf scope with a table files it by name and records the name in
// part_names when that list is set; other cases make it a child of the parent node. Without a
// parent it is not attached, yet kind_parts_added is still set.
void PartBuilder::addPart(JtkPart* part, const char* what) {
    if (!part) return;
    kind_parts_added = 1;
    if (scope_kind == PB_SCOPE_LEAF && part_table) {
        JtkString name;
        part->getName(name);
        part_table->addPart(name, part);
        if (!name.isUTF8Encoded()) log_info("Name of %s Part is NOT UTF8 encoded \n", what);
        if (part_names) part_names->addTo(name.c_str());
        return;
    }
    if (parent_ref && *parent_ref) (*parent_ref)->addChild(part);
}

// ------------------------------------------------------------ step one ---

JtkUnitHierarchy* PartBuilder::pmiTarget() const {
    // A leaf or single-part scope has its PMI and views on the main part itself; other scopes put
    // them on the parent node, which is read through the reference at the time of the call.
    if (scope_kind == PB_SCOPE_LEAF || single_part) return main_part;
    return parent_ref ? *parent_ref : nullptr;
}

// Step one: checks the slot, writes what can be written now and returns the code that addKindPart
// needs. PB_HANDLED means nothing is left to do, and PB_DITTO goes back to the caller, as
// addKindPart has no case for it. The writers find the builder's fields as the last entity left
// them, so calls must alternate with addKindPart.
int PartBuilder::dispatchEntity(gco_block* in_block, int gco_id) {
    if (!in_block) return PB_HANDLED;
    if (!in_block->gco_data || gco_id < 0 || gco_id >= in_block->num_ents) {
        log_warn("GCO Entity %d is not an entity of the model - not written\n", gco_id);
        return PB_HANDLED;
    }
    gco_data* slot = &in_block->gco_data[gco_id];
    // Deleted entities are passed over without a message; the solids dropped by
    // regroup_invalid_solid end here if they are dispatched later.
    if (slot->he_id < 0) return PB_HANDLED;
    if (!slot->header) {
        log_warn("GCO Entity %d has no header - not written\n", gco_id);
        return PB_HANDLED;
    }
    const int type = slot->header->entity_type;
    if (type < GCO_TYPE_MIN || type > GCO_FSOL2) return PB_UNSUPPORTED;

    const bool separate = collapse_mode_is_separate();
    const bool shared = collapse_mode_is_shared();
    const bool xt = brep_mode_is_xt();
    const int verbose = run_options.verbose;
    const bool model_scope = scope_kind == PB_SCOPE_MODEL;
    int status = 0;

    // Entities whose object is missing have nothing a writer could read.
    auto has_object = [&]() {
        if (slot->entity) return true;
        log_warn("GCO Entity %d has no object - not written\n", gco_id);
        return false;
    };

    switch (type) {
        case GCO_POINT: {
            // The first point writes all points of the scope in one set, so later points only
            // report that the work is done. Without the flag the whole set would be added again
            // for each point. Curves follow the same pattern with curves_done.
            if (points_done) return PB_ALREADY_DONE;
            points_done = 1;
            if (separate) {
                if (model_scope) {
                    point_set = create_point_set(in_block);
                    // point_part is assigned only when there is a set; addKindPart tests it before
                    // adding, so an empty result makes no part.
                    if (point_set) {
                        JtkPart* part = JtkEntityFactory::createPart(JtkString(point_name), 0);
                        if (part) {
                            part->setUnits(output_units_code);
                            if (run_options.create_point_as_ref_point)
                                put_ref_points_from_point_set(part, point_set, in_block);
                            else
                                part->addShape(point_set);
                            if (xt) JtkXTEntityFactory::setUnits(XT_UNIT_CODE);
                            putNodeProperties(part);
                        }
                        point_part = part;
                    }
                } else {
                    point_part = put_detail_point_part(in_block, detail_id, point_name.c_str());
                }
            } else if (model_scope) {
                // Here the set is only kept in point_set. addKindPart adds it to the main part, as
                // a shape or as reference points.
                point_set = create_point_set(in_block);
                if (run_options.create_point_sphere) create_point_spheres(in_block, in_block->num_ents, 0);
            } else {
                point_set = create_detail_point_set(in_block, detail_id);
            }
            return PB_POINTS;
        }
        case GCO_CONIC:
        case GCO_STRING:
        case GCO_PCURVE: {
            if (curves_done) return PB_ALREADY_DONE;
            curves_done = 1;
            // The curve writers take a scope id and a count: -1 with the number of block entities
            // for the model, or the detail id with detail_count. The caller must have set
            // detail_count for a detail scope.
            const int scope_id = model_scope ? -1 : detail_id;
            const int count = model_scope ? in_block->num_ents : detail_count;
            if (separate) {
                wire_part = model_scope ? put_wireframe_part(in_block, wire_name.c_str())
                                        : put_detail_wireframe_part(in_block, detail_id, wire_name.c_str());
            } else if (run_options.brep_wire) {
                add_wires_to_brep(in_block, scope_id, count, main_brep, main_part);
            } else {
                add_curve_shapes_to_part(in_block, scope_id, count, main_part);
            }
            return PB_CURVES;
        }
        case GCO_PSURFACE: case GCO_TCYLINDER: case GCO_SREVOLUTION: case GCO_RSURFACE:
        case GCO_CYLINDER: case GCO_CONE: case GCO_SPHERE: case GCO_TORUS:
            // In the separate modes nothing is written yet, because the part for this surface does
            // not exist until addKindPart creates it. The same test guards the solid, facet and
            // primitive cases below.
            if (!separate && has_object()) {
                // The three ways of writing repeat for each B-rep kind: XT puts a body on the main
                // part, shared mode fills the scope's region in place, and the rest store a fresh
                // region that addKindPart attaches and clears.
                if (xt)
                    put_surface_xt(in_block, gco_id, mainPart());
                else if (shared)
                    put_surface_jt_brep(in_block, gco_id, region, part_id, &status);
                else
                    region = put_surface_jt_brep(in_block, gco_id, nullptr, part_id, &status);
            }
            return PB_SURFACE;
        case GCO_BREP:
            if (!separate && has_object()) {
                if (xt)
                    put_brep_xt(in_block, gco_id, mainPart(), part_id);
                else if (shared)
                    put_brep_jt(in_block, gco_id, verbose, region, part_id, &status);
                else
                    region = put_brep_jt(in_block, gco_id, verbose, nullptr, part_id, &status);
            }
            return PB_BREP_SOLID;
        case GCO_OPEN_SOLID:
            if (!separate && has_object()) {
                if (xt) {
                    put_open_solid_xt(in_block, gco_id, mainPart());
                    // Open solids in XT mode need this second call to link their faces and edges
                    // to the part. The plain B-rep writer takes part_id as an argument, while
                    // put_open_solid_xt does not.
                    map_solid_faces_edges_to_part(in_block, gco_id, part_id);
                } else if (shared) {
                    put_brep_jt(in_block, gco_id, verbose, region, part_id, &status);
                } else {
                    region = put_brep_jt(in_block, gco_id, verbose, nullptr, part_id, &status);
                }
            }
            return PB_OPEN_SOLID;
        case GCO_FSOL:
            if (!separate && has_object()) put_fsol_jt(in_block, gco_id, mainPart());
            return PB_FSOL;
        case GCO_FSOL2:
            if (!separate && has_object()) put_fsol2_jt(in_block, gco_id, mainPart());
            return PB_FSOL2;
        case GCO_PSOL: {
            const psol* primitive = static_cast<const psol*>(slot->entity);
            // Tested before tess_output, so with the primitives option cylinders and cones become
            // cylinder sets even when facets are asked for. The set is made here in the separate
            // modes too, and putCylinderSetPart later only attaches it.
            if (run_options.primitives && primitive &&
                (primitive->subtype == PSOL_CYLINDER || primitive->subtype == PSOL_CONE)) {
                cylinder_set = put_psol_cylinder_set(in_block, gco_id);
                return PB_CYLINDER_SET;
            }
            // Under tess_output a primitive is written as the B-rep solids
            // are, as facets, in every B-rep mode.
            if (run_options.tess_output) {
                // Returns the facet code for a primitive, so addKindPart treats it as a facetted
                // solid. That is why putFacetPart has to look at the entity type again and handle
                // primitives itself.
                if (!separate && has_object()) put_psol_facets_or_warn(in_block, gco_id, mainPart());
                return PB_FSOL;
            }
            if (!separate && has_object()) {
                if (xt)
                    put_psol_xt(in_block, gco_id, mainPart());
                else if (shared)
                    put_psol_jt_brep(in_block, gco_id, verbose, region, part_id, &status);
                else
                    region = put_psol_jt_brep(in_block, gco_id, verbose, nullptr, part_id, &status);
            }
            return PB_PRIMITIVE;
        }
        case GCO_DRAWING: {
            const gco_drawing* drawing = static_cast<const gco_drawing*>(slot->entity);
            // drawing_saved is set only when the drawing's name is that of an existing file; a
            // missing object, an empty name or no such file leads to the warning.
            if (drawing && drawing->name && *drawing->name && file_exists(drawing->name)) {
                screen_print("  Drawing File saved: %s\n", drawing->name);
                drawing_saved = 1;
            } else {
                // The drawing's entities are written where their planes put
                // them; the sheet itself has no element in the JT file.
                log_warn("Drawing GCO Id %d not written: its entities are written in model space\n", gco_id);
                screen_warn("WARNING : Drawing GCO Id %d not written: its entities are written in model space\n",
                            gco_id);
            }
            return PB_HANDLED;
        }
        case GCO_ESPACE:
        case GCO_DIMENSION2:
            // PMI counts as geometry of the main part only when it was written (0) and the scope
            // is a single part, the case where pmiTarget() is that main part.
            if (put_pmi_entity(pmiTarget(), in_block, gco_id) == 0 && single_part) holds_geometry = 1;
            return PB_HANDLED;
        case GCO_VIEW_3D:
            add_view_capture(pmiTarget(), in_block, gco_id);
            return PB_HANDLED;
        case GCO_DITTO:
            return PB_DITTO;
        default:
            return PB_UNSUPPORTED;
    }
}

// ------------------------------------------------------------ step two ---

void print_gco_type_name(gco_data* slots, int id) {
    // Reads the header directly, without asking whether the entity is live, so deleted ones are
    // named as well. The upper bound of id is not tested; the caller must pass an id within the
    // array.
    int type = slots && id >= 0 && slots[id].header ? slots[id].header->entity_type : 0;
    const char* word = nullptr;
    switch (type) {
        case 1: word = " Point "; break;
        case 2: word = " Conic "; break;
        case 3: word = " String "; break;
        case 4: word = " Text "; break;
        case 6: word = " Pcurve "; break;
        case 7: word = " Psurface "; break;
        case 8: word = " Tcylinder "; break;
        case 9: word = " Srevolution "; break;
        case 10: word = " Rsurface "; break;
        case 11: word = " Dimension "; break;
        case 13: word = " Design "; break;
        case 14: word = " Drawing "; break;
        case 15: word = " View "; break;
        case 22: word = " Plane "; break;
        case 23: word = " Vertex "; break;
        case 24: word = " Edge "; break;
        case 25: word = " Face "; break;
        case 26: word = " Brepsol "; break;
        case 27: word = " Opensol "; break;
        case 28: word = " Fcetsol "; break;
        case 29: word = " Primsol "; break;
        case 30: word = " CSGsol "; break;
        case 31: word = " Cylinder "; break;
        case 32: word = " Cone "; break;
        case 33: word = " Sphere "; break;
        case 34: word = " Torus "; break;
        default: break;
    }
    if (word)
        log_continue("%s", word);
    else
        log_continue(" Unknown GCO Type %d ", type);
}

// Step two: takes the code from dispatchEntity for the same entity and places the result. In the
// separate modes this is where solids, surfaces and facets are written, each into a part made for
// it. Codes without a case, such as PB_ALREADY_DONE, do nothing, and the result is 0 in all cases.
int PartBuilder::addKindPart(int code, gco_block* in_block, int gco_id, int mtime) {
    const bool separate = collapse_mode_is_separate();
    const bool shared = collapse_mode_is_shared();
    const bool xt = brep_mode_is_xt();
    const int mode = run_options.collapse_hierarchy;

    // Solids, primitives, surfaces and open solids outside the separate
    // modes: in the shared region (added at the end of the scope), or in the
    // main part with the region the writer returned.
    auto into_region = [&]() {
        if (shared) {
            // Only noted here: adding the shared region for each entity would put the same region
            // into the B-rep many times.
            region_pending = 1;
            return;
        }
        // holds_geometry tells that the main part received something. In XT mode the writer has
        // already put the body there, so only the flag is left to set.
        holds_geometry = 1;
        if (!xt) {
            add_region(main_brep, region, gco_id);
            // Cleared so that an entity whose writer is skipped, for instance for a missing
            // object, does not add the previous entity's region a second time.
            region = nullptr;
        }
    };

    switch (code) {
        case PB_UNSUPPORTED: {
            gco_data* slots = in_block ? in_block->gco_data : nullptr;
            // A design record is passed over silently, since it is not geometry that could get
            // lost.
            if (slot_type(in_block, gco_id) == GCO_DESIGN) break;
            if (slot_type(in_block, gco_id) == GCO_CSOL) {
                // A CSG solid holds only its history over primitive solids that
                // are not written on their own: say so rather than lose it.
                log_warn("CSG solid GCO Id %d not written: CSG solids are not evaluated into solids\n", gco_id);
                screen_warn("WARNING : CSG solid GCO Id %d not written: CSG solids are not evaluated into solids\n",
                            gco_id);
                break;
            }
            if (slot_type(in_block, gco_id) == GCO_VIEW) {
                // A drawing view (its placement, clip box, layer mask and
                // per-view visibility) has no element in the JT file.
                log_warn("Drawing view GCO Id %d not written: drawing views have no JT element\n", gco_id);
                screen_warn("WARNING : Drawing view GCO Id %d not written: drawing views have no JT element\n",
                            gco_id);
                break;
            }
            log_debug("GCO Entity %d type ", gco_id);
            // Continues the log line begun just above; the debug line after it closes the
            // sentence, so the three calls belong together.
            print_gco_type_name(slots, gco_id);
            log_debug(" currently not supported\n");
            break;
        }
        case PB_BREP_SOLID:
            if (separate) putSolidPart(in_block, gco_id, mtime);
            else into_region();
            break;
        case PB_CYLINDER_SET:
            if (separate) {
                putCylinderSetPart(in_block, gco_id, mtime);
            } else {
                if (cylinder_set && mainPart()) mainPart()->addShape(cylinder_set);
                holds_geometry = 1;
            }
            break;
        case PB_PRIMITIVE:
            if (separate) putPrimitivePart(in_block, gco_id, mtime);
            else into_region();
            break;
        case PB_SURFACE:
            // Mode 0 makes a part for this surface alone. Mode 4 writes all surfaces of the scope
            // on the first call and does nothing on later ones.
            if (!separate) into_region();
            else if (mode == 0) putSurfacePart(in_block, gco_id, mtime);
            else putSurfaceGroupPart(in_block, gco_id, mtime);
            break;
        case PB_OPEN_SOLID:
            if (!separate) into_region();
            else if (mode == 0) putOpenSolidParts(in_block, gco_id, mtime);
            else putFaceGroupPart(in_block, gco_id, mtime);
            break;
        case PB_FSOL:
        case PB_FSOL2:
            if (separate) putFacetPart(in_block, gco_id, mtime);
            else holds_geometry = 1;
            break;
        case PB_CURVES:
            if (separate) {
                // The wireframe part was already built in step one; it is null when there was
                // nothing to put in it.
                if (wire_part) addPart(wire_part, "WF");
            } else {
                holds_geometry = 1;
            }
            break;
        case PB_POINTS:
            if (separate) {
                if (point_part) addPart(point_part, "Point");
            } else {
                holds_geometry = 1;
                // The point set goes on the main part only at this step, either as reference
                // points or as one shape.
                if (point_set) {
                    if (run_options.create_point_as_ref_point)
                        put_ref_points_from_point_set(main_part, point_set, in_block);
                    else if (mainPart())
                        mainPart()->addShape(point_set);
                }
            }
            break;
        default:
            break;
    }
    return 0;
}

// Call once after the last entity of the scope. In shared mode the filled region reaches the main
// B-rep only here, so without this call its solids and surfaces would be missing. XT bodies are
// already on the part, which leaves just holds_geometry to set.
void PartBuilder::finishScope() {
    if (!region_pending) return;
    if (!brep_mode_is_xt()) add_region(main_brep, region, detail_id);
    holds_geometry = 1;
}

// ------------------------------------------------------- per-kind parts ---

JtkPart* PartBuilder::createTaggedEntityPart(gco_block* in_block, int gco_id, int mtime) {
    // The TAG buffer is shared: the text is copied before anything else runs.
    const char* found = find_tag_text(in_block ? in_block->gco_data : nullptr, gco_id);
    const std::string tag = found ? found : "";
    return createEntityPart(mtime, 0, found ? tag.c_str() : nullptr);
}

// Creates the part first because the writers need a target: the XT body goes on the part, the JT
// region into the entity_brep that createEntityPart has just set. The part is handed over last,
// with its geometry inside.
void PartBuilder::putSolidPart(gco_block* in_block, int gco_id, int mtime) {
    JtkPart* part = createTaggedEntityPart(in_block, gco_id, mtime);
    if (!part) return;
    if (brep_mode_is_xt()) {
        put_brep_xt(in_block, gco_id, part, part_id);
    } else {
        int status = 0;
        solid_region = put_brep_jt(in_block, gco_id, run_options.verbose, nullptr, part_id, &status);
        add_region(entity_brep, solid_region, gco_id);
    }
    addPart(part, "Brep Solid");
}

// Returns -1 when no part could be made, otherwise the writer's status. The status does not decide
// whether the part is added.
int PartBuilder::putPrimitivePart(gco_block* in_block, int gco_id, int mtime) {
    JtkPart* part = createTaggedEntityPart(in_block, gco_id, mtime);
    if (!part) return -1;
    int status = 0;
    if (brep_mode_is_xt()) {
        status = put_psol_xt(in_block, gco_id, part);
    } else {
        solid_region = put_psol_jt_brep(in_block, gco_id, run_options.verbose, nullptr, part_id, &status);
        add_region(entity_brep, solid_region, gco_id);
    }
    addPart(part, "Brep Solid");
    return status;
}

void PartBuilder::putCylinderSetPart(gco_block* in_block, int gco_id, int mtime) {
    JtkPart* part = createTaggedEntityPart(in_block, gco_id, mtime);
    if (!part) return;
    // The set comes from dispatchEntity, so that call must have been for this same entity.
    if (cylinder_set) part->addShape(cylinder_set);
    addPart(part, "Primitive Solid");
}

void PartBuilder::putFacetPart(gco_block* in_block, int gco_id, int mtime) {
    JtkPart* part = createTaggedEntityPart(in_block, gco_id, mtime);
    if (!part) return;
    // The facet code covers three kinds of entity, so the writer is chosen by type: the second
    // facetted kind, primitives written as facets under tess_output, and plain facetted solids for
    // the rest.
    if (slot_type(in_block, gco_id) == GCO_FSOL2)
        put_fsol2_jt(in_block, gco_id, part);
    else if (slot_type(in_block, gco_id) == GCO_PSOL)
        put_psol_facets_or_warn(in_block, gco_id, part);
    else
        put_fsol_jt(in_block, gco_id, part);
    addPart(part, "Facetted Solid");
}

void PartBuilder::putSurfacePart(gco_block* in_block, int gco_id, int mtime) {
    const char* found = find_tag_text(in_block ? in_block->gco_data : nullptr, gco_id);
    std::string tag = found ? found : "";
    JtkPart* part = createSurfacePart(mtime, 0, found ? tag.c_str() : nullptr);
    if (!part) return;
    if (brep_mode_is_xt()) {
        // A surface that XT refuses (a status other than 0) leaves its part out of the tree,
        // though its number has been used.
        if (put_surface_xt(in_block, gco_id, part) == 0) addPart(part, "Face or Skin");
    } else {
        int status = 0;
        surface_region = put_surface_jt_brep(in_block, gco_id, nullptr, part_id, &status);
        add_region(surface_brep, surface_region, gco_id);
        addPart(part, "Face or Skin");
    }
    // The B-rep belongs to the part just finished; clearing the field keeps later code from adding
    // another region to it.
    surface_brep = nullptr;
}

// Tests only that the entity is live. Membership of the scope is settled by scope_entities, whose
// detail branch passes member ids on unfiltered, so this check is what drops deleted members.
bool PartBuilder::inScope(gco_block* in_block, int id) const {
    gco_data* slot = live_slot(in_block, id);
    return slot != nullptr;
}

namespace {

// The entities of the scope: the detail's members, or the model's standalone slots.
std::vector<int> scope_entities(gco_block* block, int scope_kind, int detail_id) {
    std::vector<int> ids;
    if (!block || !block->gco_data) return ids;
    // A detail's members are taken whatever their usage mark is, while in the model only live
    // slots with usage 'n' count. Subordinate entities are thus not written a second time as part
    // of the model.
    if (scope_kind != PB_SCOPE_MODEL && detail_id >= 0) {
        detail* d = detail_object(block, detail_id);
        if (d && d->members)
            for (int i = 0; i < d->num_ents; i++) ids.push_back(d->members[i]);
        return ids;
    }
    for (int id = 0; id < block->num_ents; id++) {
        gco_data* slot = live_slot(block, id);
        if (slot && slot->header->usage == 'n') ids.push_back(id);
    }
    return ids;
}

}  // namespace

// The entity that triggered the call is ignored: the first surface writes all surfaces of the
// scope into one part. The flag is set before the part is made, so a failed creation is not tried
// again in this scope.
void PartBuilder::putSurfaceGroupPart(gco_block* in_block, int, int mtime) {
    if (surface_group_done) return;
    surface_group_done = 1;
    JtkPart* part = createSurfacePart(mtime, 1, nullptr);
    if (!part) return;
    // Counts the surfaces really written, so a part in which each one failed is not added to the
    // tree as an empty node.
    int written = 0;
    for (int id : scope_entities(in_block, scope_kind, detail_id)) {
        if (!inScope(in_block, id) || !is_surface_type(slot_type(in_block, id))) continue;
        if (brep_mode_is_xt()) {
            if (put_surface_xt(in_block, id, part) == 0) written++;
        } else {
            int status = 0;
            surface_region = put_surface_jt_brep(in_block, id, nullptr, part_id, &status);
            if (surface_region) {
                add_region(surface_brep, surface_region, id);
                written++;
            }
        }
    }
    if (written) {
        kind_parts_added = 1;
        addPart(part, "Face or Skin");
    }
}

// Mode 0 output of an open solid. XT gives one part for the whole solid, while JT B-rep gives one
// part per shell. A single face makes a face part and any other count a skin part: shells of 1 and
// 4 faces become one skin in XT, but a face part and a skin part otherwise.
void PartBuilder::putOpenSolidParts(gco_block* in_block, int gco_id, int mtime) {
    gco_data* slot = live_slot(in_block, gco_id);
    if (!slot || !slot->entity) return;
    const gco_brep* solid = static_cast<const gco_brep*>(slot->entity);
    const char* found = find_tag_text(in_block->gco_data, gco_id);
    std::string tag = found ? found : "";
    const char* tag_arg = found ? tag.c_str() : nullptr;

    // Face counts that do not fit the face list are not read past its end.
    long long total = 0;
    // A solid with no shells passes even without a face count list, because the list is then never
    // read. The total is kept in 64 bits so that large counts cannot wrap.
    bool sound = solid->nshells >= 0 && (solid->nshells == 0 || solid->nfaces);
    for (int s = 0; sound && s < solid->nshells; s++) {
        if (solid->nfaces[s] < 0) sound = false;
        total += solid->nfaces[s];
    }
    if (!sound || (total > 0 && !solid->faceid)) {
        log_warn("Open solid %d has an invalid shell list - not written\n", gco_id);
        return;
    }

    if (brep_mode_is_xt()) {
        JtkPart* part = total == 1 ? createFacePart(mtime, 0, tag_arg) : createSkinPart(mtime, 0, tag_arg);
        if (!part) return;
        int status = put_open_solid_xt(in_block, gco_id, part);
        map_solid_faces_edges_to_part(in_block, gco_id, part_id);
        if (status == 0) addPart(part, "Face or Skin");
        return;
    }

    // These values stand for "no colour" and are restored if the lookup fails, since it may have
    // written to them. The pair is passed to each face writer.
    int32_t colour[2] = {-1, 0};
    if (get_colour_attribute(in_block->gco_data, gco_id, &colour[0], &colour[1]) != 0) {
        colour[0] = -1;
        colour[1] = 0;
    }
    // Start of the current shell in faceid, which lists the faces of all shells one after the
    // other. With face counts {1, 4}, the first shell reads index 0 and the second reads 1 to 4,
    // as next goes 0, 1, 5.
    long long next = 0;
    for (int s = 0; s < solid->nshells; s++) {
        open_solid_region = JtkEntityFactory::createRegion(-1);
        JtkShell* shell = JtkEntityFactory::createShell(-1);
        open_solid_region->addShell(shell);
        const int count = solid->nfaces[s];
        for (int f = 0; f < count; f++) {
            JtkFace* face = WR_Face_to_JT(in_block, solid->faceid[next + f], colour, part_id, 0);
            // A face that cannot be written is left out and the rest of the shell is kept. Whether
            // the part is a face or a skin still follows the stored count, not the number of faces
            // written.
            if (face) shell->addFace(face);
        }
        next += count;
        JtkPart* part = count == 1 ? createFacePart(mtime, 0, tag_arg) : createSkinPart(mtime, 0, tag_arg);
        if (!part) continue;
        add_region(face_brep, open_solid_region, gco_id);
        kind_parts_added = 1;
        addPart(part, "Face or Skin");
    }
}

// The open solid counterpart of putSurfaceGroupPart: the first call gathers all live open solids
// of the scope into one face part, and face_group_done turns later calls away.
void PartBuilder::putFaceGroupPart(gco_block* in_block, int, int mtime) {
    if (face_group_done) return;
    face_group_done = 1;
    JtkPart* part = createFacePart(mtime, 1, nullptr);
    if (!part) return;
    int written = 0;
    for (int id : scope_entities(in_block, scope_kind, detail_id)) {
        if (!inScope(in_block, id) || slot_type(in_block, id) != GCO_OPEN_SOLID) continue;
        if (brep_mode_is_xt()) {
            put_open_solid_xt(in_block, id, part);
            map_solid_faces_edges_to_part(in_block, id, part_id);
            // In XT mode each open solid counts as written whatever the writer returns; in JT mode
            // only one that gave a region does.
            written++;
        } else {
            int status = 0;
            open_solid_region = put_brep_jt(in_block, id, run_options.verbose, nullptr, part_id, &status);
            if (open_solid_region) {
                add_region(face_brep, open_solid_region, id);
                written++;
            }
        }
    }
    if (written) {
        kind_parts_added = 1;
        addPart(part, "Face or Skin");
    }
}

// --------------------------------------------------- regrouped solids ---

int solid_is_detail_member(int solid_id) {
    for (int i = 0; invalid_solid_members && i < invalid_solid_members_count; i++)
        if (invalid_solid_members[i] == solid_id) return 1;
    return 0;
}

namespace {

// Header of record at position: {S, n, n ids}; false when it does not fit.
bool read_record(int position, int* solid, int* count) {
    if (!invalid_solid_face_groups || position < 0 || position + 2 > invalid_solid_face_groups_count)
        return false;
    *solid = invalid_solid_face_groups[position];
    *count = invalid_solid_face_groups[position + 1];
    // The sum is done in 64 bits, so a huge count cannot wrap and pass as fitting. A false result
    // also ends the loop in regroup_invalid_solids, at the end of the list as well as at a broken
    // record.
    return *count >= 0 && static_cast<long long>(position) + 2 + *count <= invalid_solid_face_groups_count;
}

// True for a solid that was deleted but still has its header, which is what tells its type. It
// reads the slot directly because live_slot would refuse a deleted one.
bool removed_solid(gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return false;
    const gco_data& slot = block->gco_data[id];
    return slot.he_id == -1 && slot.header &&
           (slot.header->entity_type == GCO_BREP || slot.header->entity_type == GCO_OPEN_SOLID);
}

bool detail_holds_solid(gco_block* block, int detail_id, int id) {
    detail* d = detail_object(block, detail_id);
    if (!d || !d->members) return false;
    // slot_type gives 0 for a deleted entity, so a record whose first single-face solid has
    // already been regrouped no longer matches a detail and is not built twice.
    int type = slot_type(block, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return false;
    for (int i = 0; i < d->num_ents; i++)
        if (d->members[i] == id) return true;
    return false;
}

}  // namespace

// Rebuilds the solid of one record as one region from the faces of its single-face solids. Returns
// 1 when a region was made, and 0 for a bad record, no usable face or a failed region; in those
// cases no solid is dropped. The colour comes from the removed original, not from the pieces.
int regroup_invalid_solid(gco_block* block, int position, JtkBrep* main_brep, int part_id) {
    int solid = 0, count = 0;
    if (!block || !read_record(position, &solid, &count)) return 0;
    int32_t colour[2] = {0, 0};
    if (get_colour_attribute(block->gco_data, solid, &colour[0], &colour[1]) != 0) colour[0] = colour[1] = 0;
    std::vector<int32_t> faces, solids;
    for (int i = 0; i < count; i++) {
        int id = invalid_solid_face_groups[position + 2 + i];
        gco_data* slot = live_slot(block, id);
        if (!slot || !slot->entity) continue;
        int type = slot->header->entity_type;
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        const gco_brep* single = static_cast<const gco_brep*>(slot->entity);
        // Only a solid with exactly one shell of one face is taken. Anything larger would lose
        // faces, since just faceid[0] is copied, so it stays live and is written in the ordinary
        // way.
        if (single->nshells != 1 || !single->nfaces || single->nfaces[0] != 1 || !single->faceid) continue;
        solids.push_back(id);
        faces.push_back(single->faceid[0]);
    }
    if (faces.empty()) return 0;
    JtkRegion* region = create_region_from_faces(block, colour, faces.data(), static_cast<int>(faces.size()), part_id);
    if (!region) return 0;
    // The single-face solids are dropped only once their faces are in the region.
    for (int id : solids) block->gco_data[id].he_id = -1;
    log_info("Regrouped faces for original (invalid solid) %d (number of faces %d)\n", solid,
             static_cast<int>(faces.size()));
    add_region(main_brep, region, solid);
    return 1;
}

// Walks the records and rebuilds those belonging to the scope: detail_id below 0 means the model,
// otherwise that detail. It deletes the single-face solids it uses, so it has to run before they
// are dispatched or they would be written as well. The result is 1 when at least one record was
// rebuilt.
int regroup_invalid_solids(gco_block* block, int count, int detail_id, JtkBrep* main_brep, int part_id) {
    if (!block || !invalid_solid_face_groups || invalid_solid_face_groups_count <= 0) return 0;
    int result = 0;
    int solid = 0, n = 0;
    // Each step skips the two header integers and the n ids. In {40, 2, 51, 52, 60, 1, 53} the
    // position goes 0, 4, 7, and at 7 read_record finds no room and ends the walk.
    for (int position = 0; read_record(position, &solid, &n); position += n + 2) {
        bool qualifies;
        if (detail_id < 0) {
            // In the model scope the original must lie below the caller's count and must not be
            // listed as a detail member.
            qualifies = !solid_is_detail_member(solid) && solid < count && removed_solid(block, solid);
        } else {
            // A removed solid is no longer looked up in the detail's member list; the first
            // single-face solid that took its place shows which detail the record belongs to. This
            // needs n > 0, as otherwise the id read would be part of the next record.
            qualifies = solid_is_detail_member(solid) && removed_solid(block, solid) && n > 0 &&
                        detail_holds_solid(block, detail_id, invalid_solid_face_groups[position + 2]);
        }
        if (qualifies && regroup_invalid_solid(block, position, main_brep, part_id)) result = 1;
    }
    return result;
}

// ---------------------------------------------------------- scope helpers ---

int mtime_attribute_value(gco_block* block, int id) {
    // Returns the first MTIME attribute as an integer, or 0 when there is none or it cannot be
    // used. A stored 0 therefore looks the same as a missing time.
    gco_data* slot = live_slot(block, id);
    if (!slot || !slot->attributes || !slot->attributes->attributes) return 0;
    const gco_attribute_list* list = slot->attributes;
    for (int r = 0; r < list->num_attributes; r++) {
        const gco_attribute& row = list->attributes[r];
        if (std::strcmp(row.name, "MTIME") != 0) continue;
        if (row.num_values < 1 || !row.values) return 0;
        if (row.value_type == 'i') return row.values[0].i;
        if (row.value_type == 't' && row.values[0].t) {
            char* end = nullptr;
            long long value = std::strtoll(row.values[0].t, &end, 10);
            // No digits at all, or a number beyond 32 bits, gives 0 instead of a wrapped value:
            // "1700000000" is returned as it is, "3000000000" exceeds 2147483647 and becomes 0.
            // Text after the digits is ignored.
            if (end == row.values[0].t || value < INT32_MIN || value > INT32_MAX) return 0;
            return static_cast<int>(value);
        }
        return 0;
    }
    return 0;
}

// Looks at the direct members only and does not follow dittos into other details. Deleted members
// do not count, as slot_type gives 0 for them.
bool detail_holds_fsol2(gco_block* block, int detail_id) {
    detail* d = detail_object(block, detail_id);
    if (!d || !d->members) return false;
    for (int i = 0; i < d->num_ents; i++)
        if (slot_type(block, d->members[i]) == GCO_FSOL2) return true;
    return false;
}
