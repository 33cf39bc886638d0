// View captures and the capture list (see pmi_views.h).
#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "jt/output_preparation.h"
#include "jt/pmi_associations.h"
#include "jt/pmi_views.h"
#include "jt/pmi_writers.h"

namespace {

constexpr int kNamedPointKey = 444445;
constexpr int kAssociatedPmiKey = 30301;
constexpr int kCameraTypeKey = 30305;
constexpr int kViewAngleKey = 30307;
constexpr int kViewKindKey = 30312;
constexpr double kDefaultViewAngle = 15.0;   // degrees
constexpr int kViewCalcForced = 2;

// Null for an id outside the slots as well as for a slot without a header, so ids read from
// attributes can be passed unchecked. he_id is not looked at here; callers that need it test it
// themselves.
const gco_data* live(const gco_data* slots, int32_t count, int id) {
    if (!slots || id < 0 || id >= count) return nullptr;
    return slots[id].header ? &slots[id] : nullptr;
}

void normalise(double v[3]) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated >= so that a NaN length is caught too. A vector too short to have a
    // direction becomes zero, not a unit vector.
    if (!(l >= 1e-5)) {
        v[0] = v[1] = v[2] = 0.0;
        return;
    }
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

void cross(const double a[3], const double b[3], double out[3]) {
    const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double length(const double a[3]) { return std::sqrt(dot(a, a)); }

}  // namespace

// ------------------------------------------------------------------ the capture list ---

CaptureList* capture_list = nullptr;

void clear_capture_list() {
    delete capture_list;
    capture_list = nullptr;
}

// Lookup for the setters: a bad index is logged and gives null. record() is the silent counterpart
// behind the getters.
ViewCapture* CaptureList::at(int index) {
    if (index < 0 || index >= getCount()) {
        log_error("Capture %d not found ...\n", index);
        return nullptr;
    }
    return &records_[static_cast<size_t>(index)];
}

const ViewCapture* CaptureList::record(int index) const {
    return index < 0 || index >= getCount() ? nullptr : &records_[static_cast<size_t>(index)];
}

int CaptureList::addCapture(const char* name) {
    ViewCapture c;
    c.name = name ? name : "";
    records_.push_back(std::move(c));
    return getCount() - 1;
}

int CaptureList::setViewGcoId(int index, int gco_id) {
    ViewCapture* c = at(index);
    if (!c) return -1;
    c->view_gco_id = gco_id;
    return 0;
}

int CaptureList::setModelViewId(int index, int id) {
    ViewCapture* c = at(index);
    if (!c) return -1;
    c->model_view_id = id;
    return 0;
}

int CaptureList::setPoint(int index, double (ViewCapture::*field)[3], double x, double y, double z) {
    ViewCapture* c = at(index);
    if (!c) return -1;
    double* p = c->*field;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    return 0;
}

int CaptureList::setEyeDirection(int index, double x, double y, double z, double angle) {
    ViewCapture* c = at(index);
    if (!c) return -1;
    const double v[4] = {x, y, z, angle};
    std::memcpy(c->eye_direction, v, sizeof v);
    return 0;
}

int CaptureList::setEyePosition(int index, double x, double y, double z) {
    return setPoint(index, &ViewCapture::eye_position, x, y, z);
}

int CaptureList::setTargetPoint(int index, double x, double y, double z) {
    return setPoint(index, &ViewCapture::target_point, x, y, z);
}

int CaptureList::setClipOrigin(int index, double x, double y, double z) {
    if (setPoint(index, &ViewCapture::clip_origin, x, y, z) != 0) return -1;
    // Setting the origin is what marks the capture as having a clip plane; setClipNormal leaves
    // the flag as it is. setPoint has already checked the index, so the record is reached
    // directly.
    records_[static_cast<size_t>(index)].has_clip_plane = 1;
    return 0;
}

int CaptureList::setClipNormal(int index, double x, double y, double z) {
    return setPoint(index, &ViewCapture::clip_normal, x, y, z);
}

const char* CaptureList::getName(int index) const {
    const ViewCapture* c = record(index);
    return c ? c->name.c_str() : nullptr;
}

int CaptureList::getViewGcoId(int index) const {
    const ViewCapture* c = record(index);
    if (!c) {
        log_error("Capture %d not found ...\n", index);
        return -1;
    }
    return c->view_gco_id;
}

int CaptureList::hasClipPlane(int index) const {
    const ViewCapture* c = record(index);
    return c ? c->has_clip_plane : 0;
}

const double* CaptureList::getEyeDirection(int index) const {
    const ViewCapture* c = record(index);
    return c ? c->eye_direction : nullptr;
}
const double* CaptureList::getEyePosition(int index) const {
    const ViewCapture* c = record(index);
    return c ? c->eye_position : nullptr;
}
const double* CaptureList::getTargetPoint(int index) const {
    const ViewCapture* c = record(index);
    return c ? c->target_point : nullptr;
}
const double* CaptureList::getClipOrigin(int index) const {
    const ViewCapture* c = record(index);
    return c ? c->clip_origin : nullptr;
}
const double* CaptureList::getClipNormal(int index) const {
    const ViewCapture* c = record(index);
    return c ? c->clip_normal : nullptr;
}

// -------------------------------------------------------------------- export state ---

int32_t view_scan_entity_count = -1;

void begin_pmi_view_export(gco_block* block) {
    view_scan_entity_count = block ? block->num_ents : -1;
    build_solid_split_table(block);
}

// ------------------------------------------------------------------------ captures ---

int snap_vector_to_axis(double v[3], double t) {
    // Expects a unit vector: two components must be smaller than t and the third within t of 1 in
    // size. With t 0.01, (0.003, -0.999, 0.002) becomes (0, -1, 0). If no axis fits, v is left as
    // it was and the result is 0.
    const double ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
    double s[3] = {0, 0, 0};
    auto sign = [](double x) { return x < 0 ? -1.0 : 1.0; };
    if (ax < t && ay < t && 1.0 - az < t)
        s[2] = sign(v[2]);
    else if (ax < t && 1.0 - ay < t && az < t)
        s[1] = sign(v[1]);
    else if (1.0 - ax < t && ay < t && az < t)
        s[0] = sign(v[0]);
    else
        return 0;
    log_debug("Vector %f %f %f ", v[0], v[1], v[2]);
    log_debug("snapped to %f %f %f \n", s[0], s[1], s[2]);
    std::memcpy(v, s, sizeof s);
    return 1;
}

int get_named_point_attribute(const gco_attribute_list* list, const char* name, double point[3]) {
    if (!list || !list->attributes || !name) return 0;
    int matches = 0;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.key != kNamedPointKey || a.value_type != 'd' || a.num_values != 3 || !a.values) continue;
        if (std::strcmp(a.name, name) != 0) continue;
        // There is no early exit: with several entries of the same name the last one is kept and
        // their number is returned. With none, point is not touched, so callers test the result
        // first.
        for (int k = 0; k < 3; ++k) point[k] = a.values[k].d;
        ++matches;
    }
    return matches;
}

std::vector<int> get_view_associated_pmi(const gco_data* slots, int32_t count, int gco_id) {
    std::vector<int> ids;
    const gco_data* view = live(slots, count, gco_id);
    if (!view || !view->attributes || !view->attributes->attributes) return ids;
    const gco_attribute_list* list = view->attributes;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.key != kAssociatedPmiKey || a.value_type != 'i' || a.num_values < 1 || !a.values) continue;
        const int id = a.values[0].i;
        const gco_data* slot = live(slots, count, id);
        // An entry that names no live slot, or one with a negative he_id, is left out and the scan
        // goes on. An id listed twice is returned twice.
        if (!slot || slot->he_id < 0) {
            log_debug("Associated PMI %d is invalid\n", id);
            continue;
        }
        ids.push_back(id);
    }
    return ids;
}

int get_pmi_box(const gco_data* slots, int32_t count, const std::vector<int>& ids, extents_box* box) {
    // Starts inside out, so that a first annotation can set both limits. If nothing is added, min
    // 100000 stays above max -100000, the test after the loop fails, and -1 is returned with box
    // untouched.
    extents_box b{{100000, 100000, 100000}, {-100000, -100000, -100000}};
    for (int id : ids) {
        const gco_data* slot = live(slots, count, id);
        if (!slot || slot->header->entity_type != GCO_DIMENSION2 || !slot->entity) continue;
        box_add_dimension2(static_cast<const dimension2*>(slot->entity), &b);
    }
    if (!(b.min[0] <= b.max[0])) return -1;
    if (box) *box = b;
    return 0;
}

namespace {

const char* first_text_of(const gco_attribute_list* list, int key) {
    if (!list || !list->attributes) return nullptr;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        // The first text entry with the key decides, even when it holds no value: the result is
        // then null and later entries are not tried.
        if (a.key == key && a.value_type == 't') return a.num_values >= 1 && a.values ? a.values[0].t : nullptr;
    }
    return nullptr;
}

}  // namespace

const char* get_view_kind(const gco_attribute_list* list) { return first_text_of(list, kViewKindKey); }

const char* get_view_camera_type(const gco_attribute_list* list) { return first_text_of(list, kCameraTypeKey); }

double get_view_angle(const gco_attribute_list* list) {
    if (!list || !list->attributes) return kDefaultViewAngle;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.key != kViewAngleKey) continue;
        // The first entry with the key decides whatever its type, so a malformed one gives the
        // default angle and later entries are not looked at.
        if (a.value_type != 'd' || a.num_values != 1 || !a.values) return kDefaultViewAngle;
        const double angle = a.values[0].d;
        // An angle at or past 0 or 180 degrees puts the eye at no finite
        // distance; such a view takes the default angle.
        if (!(angle > 0.0 && angle < 180.0)) {
            log_debug("View angle %g is not usable - %g degrees taken\n", angle, kDefaultViewAngle);
            return kDefaultViewAngle;
        }
        return angle;
    }
    return kDefaultViewAngle;
}

// Works in three stages: the camera frame from the view's axes, then eye and target either as
// stored or recomputed from an extents box, then the clip plane. Recomputed points overwrite the
// stored ones in the same record. A list marked done is thrown away first, and with it the
// pointers its getters gave out; the list exists after the call even when the view is rejected
// with -1.
int add_view_capture(JtkUnitHierarchy*, gco_block* block, int gco_id) {
    if (capture_list && capture_list->done) clear_capture_list();
    if (!capture_list) capture_list = new CaptureList();
    const gco_data* slot = block ? live(block->gco_data, block->num_ents, gco_id) : nullptr;
    // Tested before addCapture, so a rejected id leaves no half-filled record.
    if (!slot || slot->he_id < 0 || slot->header->entity_type != GCO_VIEW_3D || !slot->entity) return -1;
    const auto* view = static_cast<const gco_view_3d*>(slot->entity);
    CaptureList& list = *capture_list;
    const int index = list.addCapture(view->name);
    list.setViewGcoId(index, gco_id);
    list.setEyePosition(index, view->origin[0], view->origin[1], view->origin[2]);

    // Camera frame.
    double x[3] = {view->xvec[0], view->xvec[1], view->xvec[2]};
    double y[3] = {view->yvec[0], view->yvec[1], view->yvec[2]};
    normalise(x);
    normalise(y);
    // Snapping follows normalising because its test compares a component with 1.
    if (run_options.view_axis_tol > 0) {
        snap_vector_to_axis(x, run_options.view_axis_tol);
        snap_vector_to_axis(y, run_options.view_axis_tol);
    }
    double v[3];
    // The viewing direction, from the eye into the view: x (1,0,0) and y (0,1,0) give (0,0,-1).
    cross(y, x, v);
    double u[3] = {0, 1, 0};
    double vu[3];
    cross(v, u, vu);
    // A view along the Y axis cannot use Y as its up direction, so Z takes its place: v (0,1,0)
    // gives u (0,0,-1) and v (0,-1,0) gives u (0,0,1). The sign is worked out before u is
    // overwritten, as it depends on the old u.
    if (length(vu) < 1e-5) {
        const double up = dot(v, u) > 0 ? -1.0 : 1.0;
        u[0] = 0;
        u[1] = 0;
        u[2] = up;
    } else {
        log_info("View issues %d\n", gco_id);
    }
    // Takes out the part of u along v so that u lies in the view plane: v (0,0.6,0.8) and u
    // (0,1,0) give (0,0.64,-0.48), after normalising (0,0.8,-0.6).
    const double vdotu = dot(v, u);
    for (int k = 0; k < 3; ++k) u[k] -= vdotu * v[k];
    normalise(u);
    double yu[3];
    cross(y, u, yu);
    double s = length(yu);
    // Rounding can push s or c just past 1, where asin and acos give NaN.
    if (s > 1.0) s = 1.0;
    double c = dot(y, u);
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    const double pi = 4.0 * std::atan(1.0);
    // asin covers 0 to 90 degrees and acos takes over for a negative cosine: with s 0.866 and c
    // -0.5 the angle is 120, where asin alone would give 60.
    double angle = (c >= 0 ? std::asin(s) : std::acos(c)) * 180.0 / pi;
    normalise(yu);
    // s is a length and carries no sign, so the side is taken from yu: pointing against v makes
    // the angle negative. When y lies along u, yu is normalised to zero and the angle keeps its
    // sign.
    if (dot(v, yu) < 0) angle = -angle;
    list.setEyeDirection(index, v[0], v[1], v[2], angle);

    const char* name = list.getName(index);
    log_debug("VIEW : %s\n", name);
    log_debug("XVEC : %f %f %f\n", view->xvec[0], view->xvec[1], view->xvec[2]);
    log_debug("YVEC : %f %f %f\n", view->yvec[0], view->yvec[1], view->yvec[2]);
    log_debug("QUAT : %f %f %f %f\n", v[0], v[1], v[2], angle);

    const gco_attribute_list* attributes = slot->attributes;
    double point[3] = {0, 0, 0};
    if (get_named_point_attribute(attributes, "CAMERA_TARGET", point) > 0)
        list.setTargetPoint(index, point[0], point[1], point[2]);
    else
        log_warn("Warning! No Camera Target found for Model View %s\n", name);

    const char* kind = get_view_kind(attributes);
    const char* camera = get_view_camera_type(attributes);
    // The stored origin and target are kept just for a view whose kind is present and none of
    // these three, whose camera type is not the unknown one, and when view_calc does not force the
    // recomputation. A missing camera type does not by itself cause it.
    const bool recompute = !kind || std::strcmp(kind, "View") == 0 || std::strcmp(kind, "Capture Without Camera") == 0 ||
                           std::strcmp(kind, "Offset Section View") == 0 ||
                           (camera && std::strcmp(camera, "3DUnknownCamera") == 0) ||
                           run_options.view_calc == kViewCalcForced;
    if (recompute) {
        log_info("Recomputing eye_origin and camera target for Model View %s\n", name);
        const double view_angle = get_view_angle(attributes);
        const std::vector<int> shown = get_view_associated_pmi(block->gco_data, block->num_ents, gco_id);
        extents_box box;
        // The annotations shown in the view set the box when they have extents; otherwise the
        // global view box is used. Ids of other entity types add nothing in get_pmi_box, so a
        // non-empty list can still end in the fallback.
        if (!shown.empty() && get_pmi_box(block->gco_data, block->num_ents, shown, &box) == 0) {
            log_info("PMI x,y,z extents in absolute coords %f %f %f\n", box.max[0] - box.min[0],
                     box.max[1] - box.min[1], box.max[2] - box.min[2]);
        } else {
            box = view_extents_box;
            log_info("Model x,y,z extents in absolute coords %f %f %f\n",
                     model_extents_box.max[0] - model_extents_box.min[0],
                     model_extents_box.max[1] - model_extents_box.min[1],
                     model_extents_box.max[2] - model_extents_box.min[2]);
        }
        double lo[3], hi[3];
        const double* axes[3] = {view->xvec, view->yvec, v};
        for (int k = 0; k < 3; ++k) {
            // Just two corners are projected, so hi - lo is negative where an axis points
            // backwards: v (0,0,-1) and z from 0 to 10 give -10. The length taken for the diagonal
            // squares it, so the sign does not matter there.
            lo[k] = dot(box.min, axes[k]);
            hi[k] = dot(box.max, axes[k]);
        }
        log_info("x,y,z extents in view coords %f %f %f\n", hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
        log_info("View vector %f %f %f\n", v[0], v[1], v[2]);
        double t[3], diff[3];
        for (int k = 0; k < 3; ++k) {
            t[k] = (box.min[k] + box.max[k]) / 2.0;
            diff[k] = hi[k] - lo[k];
        }
        const double diagonal = length(diff);
        // atan(1) / 45 turns degrees into radians. The whole view angle is set against half the
        // diagonal: diagonal 100 and 15 degrees give 50 / 0.268, about 187.
        const double distance = (diagonal / 2.0) / std::tan(view_angle * std::atan(1.0) / 45.0);
        log_info("Model diagonal %f eye_distance %f\n", diagonal, distance);
        // Replaces the view origin stored at the start, as the next call replaces any
        // CAMERA_TARGET. The eye moves back from the box centre along v, so the eye direction set
        // earlier still fits the new pair of points.
        list.setEyePosition(index, t[0] - distance * v[0], t[1] - distance * v[1], t[2] - distance * v[2]);
        list.setTargetPoint(index, t[0], t[1], t[2]);
    }

    double origin[3], normal[3];
    // Both points are needed: with an origin but no normal, neither setter runs and has_clip_plane
    // keeps its value.
    if (get_named_point_attribute(attributes, "CLIP_PLANE_ORG", origin) > 0 &&
        get_named_point_attribute(attributes, "CLIP_PLANE_NORM", normal) > 0) {
        list.setClipOrigin(index, origin[0], origin[1], origin[2]);
        list.setClipNormal(index, normal[0], normal[1], normal[2]);
    }
    return index;
}
