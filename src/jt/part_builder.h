// Part builder: turns the GCO entities of one scope (the whole model, the
// entity list of a detail that also places other details, or the entity list
// of a leaf detail) into JT geometry.
//
// Each scope has one main JT part made by its driver, with an optional main
// JT B-rep. For every entity the builder decides, by its GCO type code, the
// collapse mode and the B-rep mode, whether its geometry goes into the main
// part or into a JT part of its own kind (a per-kind part named like
// BRACKET_SOL0[BOLT]), and which geometry writer makes it. Work for one entity
// is two steps that the drivers always call together: dispatchEntity calls
// the writer where the geometry goes into the main part and returns a result
// code; addKindPart acts on that code (makes a per-kind part, or notes that
// the main part now holds geometry).
//
// Collapse modes (run_options.collapse_hierarchy): the separate modes 0 and 4
// (a part per entity or per kind), the shared-region mode 3 (one JT region for
// the scope's solids and surfaces) and the merging modes (every other value,
// -1 included: everything into the main part). B-rep mode
// (run_options.jt_brep): 2 takes the Parasolid path, 0 and 1 the JT B-rep path.
//
// Toolkit objects are borrowed from the toolkit and never released here.
#ifndef KW_JT_PART_BUILDER_H
#define KW_JT_PART_BUILDER_H

#include <cstdint>
#include <string>

class JtkUnitHierarchy;
class JtkPart;
class JtkBrep;
class JtkRegion;
class JtkPointSet;
class JtkCylinderSet;
class JtkPartTable;
struct gco_block;
struct gco_data;
struct Generic_Char_List;

// Result codes of PartBuilder::dispatchEntity.
enum PartBuilderCode {
    PB_UNSUPPORTED = 0,     // no writer for the type
    PB_BREP_SOLID = 1,
    PB_CYLINDER_SET = 2,
    PB_PRIMITIVE = 3,
    PB_SURFACE = 4,
    PB_OPEN_SOLID = 5,
    PB_FSOL = 6,
    PB_FSOL2 = 7,
    PB_CURVES = 8,          // first curve of the scope
    PB_POINTS = 9,          // first point of the scope
    PB_DITTO = 10,
    PB_ALREADY_DONE = 11,   // curves or points already handled
    PB_HANDLED = 12         // handled, or nothing to do (deleted slot, null block)
};

// Scope kinds.
enum PartBuilderScope { PB_SCOPE_MODEL = 0, PB_SCOPE_ASSEMBLY = 1, PB_SCOPE_LEAF = 2 };

// Set whenever a per-kind part is attached or added to a part table; cleared
// by PartBuilder::resetState, so it describes the current scope only.
extern int32_t kind_parts_added;

// Collapse-mode groups of the run.
bool collapse_mode_is_separate();   // modes 0 and 4
bool collapse_mode_is_shared();     // mode 3
// B-rep mode 2: exact geometry as Parasolid bodies; else JT B-rep.
bool brep_mode_is_xt();

class PartBuilder {
public:
    // Stores the three, clears every other part, region, B-rep and shape
    // field and single_part, resets the state, makes the part names from the
    // main part's name and reads part_id from the main part.
    PartBuilder(JtkUnitHierarchy** parent_ref, JtkUnitHierarchy* main_part, JtkBrep* main_brep);
    ~PartBuilder() = default;
    PartBuilder(const PartBuilder&) = delete;
    PartBuilder& operator=(const PartBuilder&) = delete;

    // Clears the scope flags, counters, detail, part table, name list, block
    // and slots (and kind_parts_added); leaves single_part and scope_kind.
    void resetState();
    void setSinglePart() { single_part = 1; }
    void clearSinglePart() { single_part = 0; }

    // Step one for entity gco_id of the block: calls its geometry writer where
    // the geometry goes into the main part or a scope-wide set; the result code.
    int dispatchEntity(gco_block* block, int gco_id);
    // Step two: acts on the code (per-kind part, holds_geometry, unsupported
    // report). mtime is the scope's time value for new parts. Returns 0.
    int addKindPart(int code, gco_block* block, int gco_id, int mtime);
    // End of the scope: a pending shared region goes into the main B-rep (JT
    // B-rep modes) and the main part then holds geometry.
    void finishScope();
    // Node properties of the scope's detail on a per-kind part.
    void putNodeProperties(JtkUnitHierarchy* part);

    // Leaf scope driver: runs both steps over the detail's entity list and
    // adds the main part (and the per-kind parts) to the part table and name
    // list. 1, or 0 for a null block or a detail that is not one.
    int buildLeafPart(gco_block* block, int detail_id, int mtime, const char* node_name,
                      JtkPartTable* table, Generic_Char_List* names);

    // Per-kind part names (made at construction from the main part's name).
    void makePartNames();
    // Name of one per-kind part: the TAG alone with acis_input (allow_tag_alone
    // and a tag), "<kind>_geom" for a group part, else "<kind><n>[<tag>]" with
    // the kind's counter, which is then incremented.
    std::string makeKindPartName(const std::string& kind_name, int32_t* counter, int group,
                                 const char* tag, bool allow_tag_alone) const;

    // Part creators: name, part (mtime), units, B-rep as the kind needs,
    // node properties. Each stores the part and B-rep in its fields and
    // returns the part (null when none could be made).
    JtkPart* createEntityPart(int mtime, int group, const char* tag);
    JtkPart* createFacePart(int mtime, int group, const char* tag);
    JtkPart* createSkinPart(int mtime, int group, const char* tag);
    JtkPart* createSurfacePart(int mtime, int group, const char* tag);
    // createEntityPart named with the entity's TAG.
    JtkPart* createTaggedEntityPart(gco_block* block, int gco_id, int mtime);

    // Kind operations of the separate modes.
    void putSolidPart(gco_block* block, int gco_id, int mtime);
    int putPrimitivePart(gco_block* block, int gco_id, int mtime);
    void putCylinderSetPart(gco_block* block, int gco_id, int mtime);
    void putFacetPart(gco_block* block, int gco_id, int mtime);
    void putSurfacePart(gco_block* block, int gco_id, int mtime);
    void putSurfaceGroupPart(gco_block* block, int gco_id, int mtime);
    void putOpenSolidParts(gco_block* block, int gco_id, int mtime);
    void putFaceGroupPart(gco_block* block, int gco_id, int mtime);

    // Adds a per-kind part: to the leaf's part table and name list, or as a
    // child of the node held by parent_ref. what names the kind in the info
    // message for a name that is not UTF-8.
    void addPart(JtkPart* part, const char* what);

    // The main part as a part (null when the main node is not a part).
    JtkPart* mainPart() const;

    // ---- state (fields in the order the drivers know them) ----
    JtkUnitHierarchy** parent_ref;       // where the scope's parent node is held
    JtkPart* wire_part;                  // wireframe part of the scope (separate modes)
    JtkPart* point_part;                 // point part of the scope (separate modes)
    JtkUnitHierarchy* main_part;         // the scope's main part (or, with use_part, the root node)
    JtkPart* entity_part;                // last per-entity part
    JtkPart* face_part;                  // last face or skin part
    JtkPart* surface_part;               // last surface part
    JtkRegion* region;                   // shared region (mode 3) or last merging-mode region
    JtkRegion* solid_region;             // last region of a solid or primitive part
    JtkRegion* open_solid_region;        // last region of a face or skin part
    JtkRegion* surface_region;           // last region of a surface part
    JtkBrep* main_brep;                  // main part's B-rep; may be null
    JtkBrep* entity_brep;                // B-rep of entity_part
    JtkBrep* face_brep;                  // B-rep of face_part
    JtkBrep* surface_brep;               // B-rep of surface_part
    JtkPointSet* point_set;              // point set of the scope (merging and shared modes)
    JtkCylinderSet* cylinder_set;        // cylinder set of the primitive last dispatched
    int32_t part_id;                     // main part's id (0 when it has none)
    int32_t face_group_done;             // mode 4: open-solid group part made
    int32_t surface_group_done;          // mode 4: surface group part made
    int32_t curves_done;                 // the scope's curves were handled
    int32_t points_done;                 // the scope's points were handled
    int32_t holds_geometry;              // the main part must be attached
    int32_t drawing_saved;               // a drawing names an existing file
    int32_t region_pending;              // mode 3: the shared region holds geometry
    int32_t single_part;                 // model scope without top-level dittos
    int32_t scope_kind;                  // PartBuilderScope
    int32_t detail_id;                   // the scope's detail, -1 for the model
    int32_t detail_count;                // entities in the detail's list
    int32_t entity_part_count;           // "_SOL" numbering
    int32_t face_part_count;             // "_FAC" numbering
    int32_t surface_part_count;          // "_SUR" numbering
    int32_t skin_part_count;             // "_SKI" numbering
    JtkPartTable* part_table;            // leaf scope: the leaf's part table
    Generic_Char_List* part_names;       // leaf scope: names added to part_table
    gco_block* block;                    // the model
    gco_data* items;                     // the model's slots (leaf and assembly scopes)
    std::string main_name;               // main part's name
    std::string wire_name, point_name, solid_name, face_name, skin_name, surface_name;

private:
    JtkUnitHierarchy* pmiTarget() const;
    bool inScope(gco_block* block, int id) const;
};

// Mode 3: the shared region of the scope (every driver calls it after
// resetState; nothing in the other modes).
void create_shared_region(PartBuilder* builder);

// Text of the entity's first "TAG" attribute, its values joined, in one
// process-wide buffer of 256 bytes (longer texts are cut); null when the
// entity has no attribute list or no TAG. Every call overwrites the buffer.
const char* find_tag_text(gco_data* slots, int id);

// Regrouping of solids that the fix phase split into single-face solids:
// records {S, n, n new ids} in invalid_solid_face_groups, and the split
// solids that were detail members in invalid_solid_members.
extern int32_t* invalid_solid_face_groups;
extern int32_t invalid_solid_face_groups_count;   // integers in the array
extern int32_t* invalid_solid_members;
extern int32_t invalid_solid_members_count;
// 1 when the id is in invalid_solid_members.
int solid_is_detail_member(int solid_id);
// Puts the faces of each qualifying record back into one region added to
// main_brep; count is the model's entity count in the model scope (detail
// id -1), 0 in a detail scope. 1 when it regrouped something.
int regroup_invalid_solids(gco_block* block, int count, int detail_id, JtkBrep* main_brep, int part_id);
int regroup_invalid_solid(gco_block* block, int position, JtkBrep* main_brep, int part_id);

// Integer value of the entity's first attribute named "MTIME" (a decimal
// text or an integer); 0 when there is none or it is not a number.
int mtime_attribute_value(gco_block* block, int id);

// True when a live member of the detail is an fsol2 (such scopes get no
// B-rep, and curves become line strips for the rest of the run).
bool detail_holds_fsol2(gco_block* block, int detail_id);

// Continues the unsupported-entity report with the type word of the slot.
void print_gco_type_name(gco_data* slots, int id);

#endif
