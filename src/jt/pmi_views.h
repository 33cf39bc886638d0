// View captures, model views, view sets, sections and model-view membership.
//
// A view_3d entity (a saved 3D view: name, origin, x and y axes, and
// attributes for the camera target, view angle, clip plane and the
// annotations it shows) becomes a capture record while the part builder
// walks a part's entities (add_view_capture, pmi_writers.h): the JT camera
// (eye position, target, eye direction with a roll angle in degrees) and the
// clip plane. After the part's entities put_model_views makes one JT model
// view per record on the part, with a unique name, a view set, the
// annotations it shows, a design group of the geometry visible in its mask
// and a section from its clip plane, then marks the list consumed; the next
// capture starts a new list.
//
// view_3d attributes read (key, value type):
//   444445 'd' x3  named points "CAMERA_TARGET", "CLIP_PLANE_ORG", "CLIP_PLANE_NORM"
//   30301  'i'     GCO id of an annotation shown in the view (first value of each row)
//   30305  't'     camera type ("3DUnknownCamera" forces recomputation, "3DConicCamera" no zoom)
//   30306  'd'     camera zoom (first value)
//   30307  'd' x1  view angle in degrees (15 when absent or unreadable)
//   30308  'i'     design group wanted (1 when absent)
//   30312  't'     view kind: "View", "Capture", "Capture Without Camera", "Offset Section View"
//   1              visibility mask: nbits in the first cell, the mask bytes in the second
//
// Divisions: the capture list; captures; model views; membership.
#ifndef KW_JT_PMI_VIEWS_H
#define KW_JT_PMI_VIEWS_H

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/model_extents.h"

class JtkPMIModelView;
class JtkUnitHierarchy;
struct gco_attribute_list;
struct gco_block;
struct gco_data;

// ---- The capture list ----

// One view_3d as the JT camera of a model view.
struct ViewCapture {
    std::string name;                  // view name
    int model_view_id = -1;            // id of the JT model view made from it, -1 until made
    int view_gco_id = -1;              // GCO id of the view_3d, -1 until set
    double eye_direction[4] = {0, 0, 0, 0};  // unit view direction and the roll angle in degrees
    double eye_position[3] = {0, 0, 0};      // eye position
    double target_point[3] = {0, 0, 0};      // camera target
    int has_clip_plane = 0;                  // 1 once the clip origin is stored
    double clip_origin[3] = {0, 0, 0};       // clip plane origin
    double clip_normal[3] = {0, 0, 0};       // clip plane normal
};

// The capture records of the part being written, in order of addition (a
// record's index is its position). For an index that names no record the
// setters and getViewGcoId say "Capture %d not found ...\n" (error) and give
// -1; the other getters give 0 or null.
class CaptureList {
public:
    int done = 0;   // 1 once put_model_views has consumed the list

    int addCapture(const char* name);   // index of the new record
    int getCount() const { return static_cast<int>(records_.size()); }
    int setViewGcoId(int index, int gco_id);
    int setModelViewId(int index, int id);
    int setEyeDirection(int index, double x, double y, double z, double angle);
    int setEyePosition(int index, double x, double y, double z);
    int setTargetPoint(int index, double x, double y, double z);
    int setClipOrigin(int index, double x, double y, double z);   // also sets has_clip_plane
    int setClipNormal(int index, double x, double y, double z);
    const char* getName(int index) const;
    int getViewGcoId(int index) const;
    int hasClipPlane(int index) const;
    const double* getEyeDirection(int index) const;
    const double* getEyePosition(int index) const;
    const double* getTargetPoint(int index) const;
    const double* getClipOrigin(int index) const;
    const double* getClipNormal(int index) const;
    const ViewCapture* record(int index) const;   // null outside the list

private:
    ViewCapture* at(int index);   // null (with the message) outside the list
    // Writes (x, y, z) into one point or direction of record index: 0, or -1.
    int setPoint(int index, double (ViewCapture::*field)[3], double x, double y, double z);
    std::vector<ViewCapture> records_;
};

// The process's list, null before the first capture.
extern CaptureList* capture_list;

// Drops the list (null again).
void clear_capture_list();

// ---- Export state ----

// Entity count of the block when the export driver began writing its parts:
// only GCO ids below it are scanned for membership. -1 before any export
// (the whole block then counts).
extern int32_t view_scan_entity_count;

// What the export driver records before any part is written: the starting
// entity count and the split table of the block (pmi_associations.h).
void begin_pmi_view_export(gco_block* block);

// ---- Captures ----

// Unit vector (x, y, z) snapped to a model axis when within tolerance
// (|x| < t, |y| < t and 1 - |z| < t gives (0, 0, +-1); then y, then x), the
// sign that of the dominant component; otherwise unchanged. 1 when snapped.
int snap_vector_to_axis(double v[3], double tolerance);

// Rows of list with key 444445, value type 'd', that name and exactly three
// values: their count; the last one's values in point. 0 for a null list.
int get_named_point_attribute(const gco_attribute_list* list, const char* name, double point[3]);

// GCO ids of the annotations shown in view gco_id (rows 30301 'i', first
// value, in row order); ids naming no live slot of slots (count of them) or
// a slot with a negative he_id are left out ("Associated PMI %d is invalid").
std::vector<int> get_view_associated_pmi(const gco_data* slots, int32_t count, int gco_id);

// Box of the dimension2 entities among ids: 0 and box, or -1 when none
// gives a box.
int get_pmi_box(const gco_data* slots, int32_t count, const std::vector<int>& ids, extents_box* box);

// First 't' row of key 30312 (view kind) or 30305 (camera type), or null.
const char* get_view_kind(const gco_attribute_list* list);
const char* get_view_camera_type(const gco_attribute_list* list);

// View angle in degrees: the one value of the 30307 'd' row, or 15 when
// absent, of another type or count, or not a usable angle (not between 0
// and 180 degrees exclusive).
double get_view_angle(const gco_attribute_list* list);

// ---- Model views ----

// Unique name of record index among the list's names (A, A, B, B, A become
// A, A_1, B, B_2, A_3), built once per put_model_views call.
const char* get_unique_view_name(int index);

// 1 when text is null or plain 7-bit text.
int is_ascii_text(const char* text);

// Camera zoom of a view (attribute 30306) applied to model view mv.
void apply_capture_zoom(JtkPMIModelView* mv, const gco_attribute_list* list);

// A design group (kind 151) named name ("NO_NAME" for null) on part with the
// next pmi_id_counter value: that id.
int create_design_group(JtkUnitHierarchy* part, const char* name);

// The annotations a view shows (rows 30301) as members of mv: 0, or -1 when
// the list is null or names none.
int add_associated_pmi_members(JtkUnitHierarchy* part, JtkPMIModelView* mv, gco_block* block,
                               const gco_attribute_list* list);

// A section "<capture name>-Section" with the next pmi_id_counter value as
// id, the clip plane, and membership (flag 10) of model view view_id. 0.
int put_view_section(JtkUnitHierarchy* part, int view_id, const char* name, const double* origin,
                     const double* normal);

// ---- Membership ----

// 1 when entity e's bit in the view's mask (attribute rows of key 1) is 0;
// 0 for a null list, one without a mask, or e beyond every mask.
int is_ent_erased_in_view(const gco_attribute_list* list, int e);

// Members visible in a view (GCO id, top-level ditto id, ditto path).
struct view_member {
    int gco_id;                         // the visible entity
    int ditto_id;                       // ditto through which a detail's view is seen, 0 at top level
    std::vector<const gco_data*> path;  // ditto slots from the starting ditto down
};

// Visible members of view view_gco_id into members; status 1 when nothing
// scanned is hidden (members then empty), 0 when something is.
void collect_visible_view_entities(gco_block* block, int view_gco_id, std::vector<view_member>* members,
                                   int* status);

// Distinct face numbers of the first 30304 't' row of entity gco_id.
std::vector<int> get_related_face_ids(const gco_data* slots, int32_t count, int gco_id);

// The visible geometry of view view_gco_id as the entities of design group
// group_id and instance relationships to model view view_id on part: status
// 1 when everything is visible (nothing done), 0 when an instance
// relationship was made, -1 when something is hidden and none was made.
class ModelViewAssoc {
public:
    explicit ModelViewAssoc(JtkUnitHierarchy* part) : part_(part) {}
    void addViewMembers(int view_id, int group_id, int view_gco_id, JtkPMIModelView* mv, gco_block* block,
                        int* status);

private:
    JtkUnitHierarchy* part_;   // the part the model views are made on
};

#endif
