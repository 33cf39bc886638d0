// Swept primitive bodies (see the header).
//
// Sections: the contour checks and the end-pole fix; the minimum body; the
// two contour methods (linear and rotational); the converter route; the two
// drivers.
//
// What a method leaves: every region must give its solid. A region whose
// face body, move or sweep fails fails the method, and the solids the
// method made for the regions before it are deleted, so that the next
// method (or the converter) starts from nothing and a prism is never written
// with a region missing.
#include "parasolid/ps_sweep_bodies.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_contour_bodies.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk_classic.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_builders.h"

namespace {

// Sweep angles above this are a full turn.
constexpr double kSweepFullTurn = 6.28318;

// CRSOFA's option and the state of a solid made.
constexpr int kSweepSolidFromFaces = 13301;
constexpr int kSweepSolidMade = 13401;

// CREROT's code for an angle too small to rotate by.
constexpr int kSweepNoRotation = 32;

double sweep_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The unit vector of v in unit; false when v is (nearly) zero or not finite.
bool sweep_unit(const double v[3], double unit[3]) {
    const double length = std::sqrt(sweep_dot(v, v));
    if (!(length > 0.0000001) || !std::isfinite(length)) return false;
    for (int i = 0; i < 3; ++i) unit[i] = v[i] / length;
    return true;
}

// The contour plane's unit normal; false when its directions are parallel.
bool sweep_plane_normal(const double frame[9], double normal[3]) {
    const double* a = frame + 3;
    const double* b = frame + 6;
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return sweep_unit(c, normal);
}

// The record of a primitive of the subtype in the slot, or null.
template <class Record>
Record* sweep_record(const gco_data& slot, int subtype) {
    if (slot_entity_type(&slot, 0) != GCO_PSOL) return nullptr;
    const auto* solid = static_cast<const psol*>(slot.entity);
    if (solid->subtype != subtype) return nullptr;
    return static_cast<Record*>(solid->prim.record);
}

// Deletes the bodies of a failed method and empties the list.
void drop_sweep_bodies(std::vector<int>* bodies) {
    for (int body : *bodies)
        if (body > 0) ps_delete_entity(body);
    bodies->clear();
}

// The kernel type of a body (ENBYTY); 0 when it cannot be read.
int swept_body_type(int body) {
    int type = 0, ifail = 0;
    ENBYTY(&body, &type, &ifail);
    return ifail == 0 ? type : 0;
}

// Every curve id of a contour in order (regions, loops, curves), with the
// structure checked: at least one region, each with loops, each with curves.
// false after the reason was logged.
bool gather_contour_ids(const cont_def* contour, std::vector<int32_t>* ids) {
    if (contour == nullptr || contour->nsols <= 0 || contour->sols == nullptr) {
        log_error("Error - sweep primitive has no contour regions\n");
        return false;
    }
    for (int32_t s = 0; s < contour->nsols; ++s) {
        const cont_sol* region = contour->sols[s];
        if (region == nullptr || region->ndoms <= 0 || region->doms == nullptr) {
            log_error("Error - contour region %d has no loops\n", s + 1);
            return false;
        }
        for (int32_t d = 0; d < region->ndoms; ++d) {
            const cont_dom* loop = region->doms[d];
            if (loop == nullptr || loop->curve_count <= 0 || loop->curves == nullptr) {
                log_error("Error - loop %d of contour region %d has no curves\n", d + 1, s + 1);
                return false;
            }
            ids->insert(ids->end(), loop->curves, loop->curves + loop->curve_count);
        }
    }
    return true;
}

// The geometry of each region: no curve degenerate, no loop crossing itself
// or another (closed: the loops are closed; an open vase profile is not).
bool check_contour_regions(const cont_def* contour, gco_block* block, bool rotational) {
    double normal[3];
    if (!sweep_plane_normal(contour->frame, normal)) {
        log_error("Error in evaluation of contour plane normal\n");
        return false;
    }
    const double shortest = 0.0001 / run_unit_scale();
    std::vector<double> samples;
    for (int32_t s = 0; s < contour->nsols; ++s) {
        const cont_sol* region = contour->sols[s];
        contour_kernel_curves sampled;
        for (int32_t d = 0; d < region->ndoms; ++d) {
            const cont_dom* loop = region->doms[d];
            for (int32_t k = 0; k < loop->curve_count; ++k) {
                const int32_t id = loop->curves[k];
                if (sample_contour_curve(block, id, &samples) != 0) {
                    log_error("Error in evaluation of vertex for curve id %d for contour face\n", id);
                    return false;
                }
                double length = 0.0;
                for (std::size_t i = 3; i + 2 < samples.size(); i += 3) {
                    const double dx = samples[i] - samples[i - 3], dy = samples[i + 1] - samples[i - 2],
                                 dz = samples[i + 2] - samples[i - 1];
                    length += std::sqrt(dx * dx + dy * dy + dz * dz);
                }
                if (!(length > shortest)) {
                    log_error("Error - contour curve id %d is degenerate\n", id);
                    return false;
                }
                sampled.add(0, 0, id, samples.data(), samples.size() / 3);
            }
            sampled.loop_sizes.push_back(loop->curve_count);
        }
        if (contour_loops_cross(sampled, normal, !rotational || region->flag != 0)) {
            log_error("Error - contour self intersects\n");
            return false;
        }
    }
    return true;
}

// The checks and the fix every sweep driver runs first. 0, or -1 after
// "Error in contour curves for primitive".
int prepare_sweep_contour(const cont_def* contour, gco_block* block, bool rotational) {
    std::vector<int32_t> ids;
    if (!gather_contour_ids(contour, &ids) ||
        fix_contour_end_poles(static_cast<int>(ids.size()), ids.data(), block) != 0 ||
        !check_contour_regions(contour, block, rotational)) {
        log_error("Error in contour curves for primitive\n");
        return -1;
    }
    return 0;
}

// Moves the second pole from the end pole a towards the third c when the
// first two lie closer than d in each coordinate. 0, or -1 when it cannot.
int fix_contour_end_pole(const double* a, double* b, const double* c, bool has_third, double d) {
    if (!(std::fabs(a[0] - b[0]) < d && std::fabs(a[1] - b[1]) < d && std::fabs(a[2] - b[2]) < d)) return 0;
    if (!has_third) return -1;
    const double L = std::sqrt((c[0] - a[0]) * (c[0] - a[0]) + (c[1] - a[1]) * (c[1] - a[1]) +
                               (c[2] - a[2]) * (c[2] - a[2]));
    if (!(L >= 10.0 * d)) return -1;
    const double t = L > 1000.0 * d ? 100.0 * d / L : 0.1;
    for (int i = 0; i < 3; ++i) b[i] = (1.0 - t) * a[i] + t * c[i];
    return 0;
}

}  // namespace

// ---- End poles and the minimum body ----------------------------------------------

int fix_contour_end_poles(int n, const int32_t* curve_ids, gco_block* block) {
    if (n < 0 || (n > 0 && curve_ids == nullptr)) return -1;
    const double d = 0.00001 / run_unit_scale();
    int result = 0;
    for (int k = 0; k < n; ++k) {
        const int32_t id = curve_ids[k];
        if (!is_contour_curve(block, id)) {
            log_error("Error - contour curve id %d is not a curve of the model\n", id);
            result = -1;
            continue;
        }
        if (slot_entity_type(block->gco_data, id) != GCO_PCURVE) continue;
        auto* pcurve = static_cast<gco_pcurve*>(block->gco_data[id].entity);
        const int count = pcurve->npoints;
        if (count < 2 || pcurve->points == nullptr) {
            log_error("Error - contour curve id %d has too few control points\n", id);
            result = -1;
            continue;
        }
        double* p = pcurve->points;
        const bool third = count >= 3;
        if (fix_contour_end_pole(p, p + 4, third ? p + 8 : nullptr, third, d) != 0) result = -1;
        double* last = p + 4 * (count - 1);
        if (fix_contour_end_pole(last, last - 4, third ? last - 8 : nullptr, third, d) != 0) result = -1;
    }
    return result;
}

int create_minimum_body(int* body, int* copy) {
    if (body) *body = 0;
    if (copy) *copy = 0;
    if (body == nullptr) return -1;
    const double origin[3] = {0.0, 0.0, 0.0};
    int point = 0;
    int& ifail = ps_ifail();
    ifail = 0;
    CRCAPO(origin, &point, &ifail);
    if (ifail == 0) {
        CRMINO(&point, body, &ifail);
        ps_delete_entity(point);  // the vertex keeps its own copy
    }
    if (ifail != 0) {
        log_error("Error %d in creation of minimum body\n", ifail);
        *body = 0;
        return -1;
    }
    if (copy) *copy = *body;
    return 0;
}

// ---- The contour methods -----------------------------------------------------------

int sweep_contours_linear(gco_data slot, gco_block* block, int method, std::vector<int>* bodies) {
    bodies->clear();
    const plswp* record = sweep_record<plswp>(slot, PSOL_LINEAR_SWEEP);
    if (record == nullptr || record->contour == nullptr || record->contour->sols == nullptr) return -1;
    const cont_def* contour = record->contour;
    double direction[3], normal[3];
    if (!sweep_unit(record->direction, direction)) {
        log_error("Error - linear sweep direction is zero\n");
        return -1;
    }
    if (!sweep_plane_normal(contour->frame, normal)) {
        log_error("Error in evaluation of contour plane normal\n");
        return -1;
    }
    // A sweep along the contour's own plane encloses nothing.
    if (std::fabs(sweep_dot(direction, normal)) < 0.000001) {
        log_error("Error - linear sweep direction lies in the contour plane\n");
        return -1;
    }
    const double scale = ps_kernel_scale();
    const double start = record->length1.value, end = record->length2.value;
    int status = 0;
    int& ifail = ps_ifail();
    for (int32_t s = 0; s < contour->nsols && status == 0; ++s) {
        const cont_sol* region = contour->sols[s];
        int face = 0;
        if (method == 1)
            status = contour_face_body_topology(region, block, contour->frame, &face);
        else
            status = contour_face_body_scribed(region, block, contour->frame, &face);
        if (status == 0 && face <= 0) status = -1;
        if (status != 0) break;

        // The face moved to the start distance along the direction.
        if (std::fabs(start) > 0.0001 / run_unit_scale()) {
            double along[3] = {direction[0], direction[1], direction[2]};
            double distance = start;
            if (distance < 0) {
                for (double& x : along) x = -x;
                distance = -distance;
            }
            distance /= scale;
            int transform = 0;
            ifail = 0;
            CRETRA(along, &distance, &transform, &ifail);
            if (ifail == 0) {
                APPTRA(&face, &transform, &ifail);
                ps_delete_entity(transform);
            }
            if (ifail != 0) {
                log_error("Error %d in moving contour face to the start of the sweep\n", ifail);
                status = ifail;
                ps_delete_entity(face);
                break;
            }
        }

        double vector[3];
        for (int i = 0; i < 3; ++i) vector[i] = (end - start) * direction[i] / scale;
        int lateral = 0;
        ifail = 0;
        SWEENT(&face, vector, &lateral, &ifail);
        const int swept = ifail;
        if (lateral > 0) ps_delete_entity(lateral);
        if (swept != 0) {
            log_error("Error %d in linear sweep of contour face\n", swept);
            status = swept;
            ps_delete_entity(face);
            break;
        }
        bodies->push_back(face);
    }
    if (status != 0) drop_sweep_bodies(bodies);
    return status;
}

int swing_contours(gco_data slot, gco_block* block, int method, std::vector<int>* bodies) {
    bodies->clear();
    const prswp* record = sweep_record<prswp>(slot, PSOL_ROTATIONAL_SWEEP);
    if (record == nullptr || record->contour == nullptr || record->contour->sols == nullptr) return -1;
    const cont_def* contour = record->contour;
    double axis[3];
    if (!sweep_unit(record->axis_dir, axis)) {
        log_error("Error - rotational sweep axis is zero\n");
        return -1;
    }
    double at[3];
    ps_kernel_lengths(record->axis_point, at);
    const double first = record->angle1.value;
    double angle = record->angle2.value - first;
    int status = 0;
    int& ifail = ps_ifail();
    for (int32_t s = 0; s < contour->nsols && status == 0; ++s) {
        const cont_sol* region = contour->sols[s];
        int face = 0;
        if (method == 1)
            status = vase_face_body_topology(region, record->axis_point, axis, block, contour->frame, &face);
        else
            status = vase_face_body_scribed(region, angle, record->axis_point, axis, block, contour->frame, &face);
        if (status == 0 && face <= 0) status = -1;
        if (status != 0) break;

        // The face turned to the start angle.
        if (std::fabs(first) > 0.00001) {
            int rotation = 0;
            ifail = 0;
            CREROT(at, axis, &first, &rotation, &ifail);
            if (ifail == 0) {
                APPTRA(&face, &rotation, &ifail);
                ps_delete_entity(rotation);
            } else if (ifail == kSweepNoRotation) {
                ifail = 0;
            }
            if (ifail != 0) {
                log_error("Error %d in turning contour face to the start of the sweep\n", ifail);
                status = ifail;
                ps_delete_entity(face);
                break;
            }
        }

        int lateral = 0;
        ifail = 0;
        SWIENT(&face, at, axis, &angle, &lateral, &ifail);
        const int swung = ifail;
        const int type = swung == 0 ? swept_body_type(face) : 0;
        if (method == 2 && swung == 0 && type == KI_body_sheet && region->flag == 0 && angle > kSweepFullTurn) {
            // The swung profile is a closed sheet: the solid it bounds.
            int made = 0, states = 0;
            ifail = 0;
            CRSOFA(&lateral, &kSweepSolidFromFaces, &made, &states, &ifail);
            const int sewn = ifail;
            ps_delete_entity(face);
            face = 0;
            if (sewn == 0) {
                int count = 0, state = 0, body = 0;
                const int one = 1;
                COLIST(&made, &count, &ifail);
                if (ifail == 0 && count == 1) {
                    GTTGLI(&made, &one, &one, &body, &ifail);
                    if (ifail == 0) GTINLI(&states, &one, &one, &state, &ifail);
                }
                if (ifail == 0 && count == 1 && state == kSweepSolidMade) {
                    face = body;
                } else {
                    // Every piece made goes: the region gets no body.
                    if (count > 0) {
                        std::vector<int> pieces(static_cast<std::size_t>(count), 0);
                        int fail = 0;
                        GTTGLI(&made, &one, &count, pieces.data(), &fail);
                        if (fail == 0)
                            for (int piece : pieces) ps_delete_entity(piece);
                    }
                }
                ps_delete_entity(made);
                ps_delete_entity(states);
            }
            if (face == 0) {
                log_error("Error %d in making the solid of the swung contour profile\n", sewn);
                status = -1;
            }
        }
        if (lateral > 0) ps_delete_entity(lateral);
        if (swung != 0) {
            log_error("Error %d in rotational sweep of contour face\n", swung);
            status = swung;
            ps_delete_entity(face);
            break;
        }
        if (status != 0) break;
        // A profile that was not closed gives a sheet, which bounds nothing.
        if (swept_body_type(face) != KI_body_solid) {
            log_error("Error - swung contour region %d is not a solid\n", s + 1);
            status = -1;
            ps_delete_entity(face);
            break;
        }
        bodies->push_back(face);
    }
    if (status != 0) drop_sweep_bodies(bodies);
    return status;
}

// ---- The converter route and the drivers -------------------------------------------

namespace {

using sweep_converter = int (*)(gco_data, gco_data*, gco_data**, int32_t*);

// The sweep through its B-rep converter: every B-rep solid of the block it
// makes through brep_to_ps_body, one body per region at most. 0 with the
// bodies appended when every solid gave its body; otherwise the failing
// status, the bodies made deleted.
int sweep_through_converter(gco_data slot, gco_block* block, sweep_converter convert, int32_t regions,
                            const char* route, std::vector<int>* bodies) {
    gco_data* converted = nullptr;
    int32_t count = 0;
    if (convert(slot, block->gco_data, &converted, &count) != 0 || converted == nullptr) return -1;
    gco_block temporary{converted, count, count, 0xFFFFFFFFu};
    std::vector<int> made;
    int status = -1;
    bool failed = false;
    for (int32_t id = 0; id < count; ++id) {
        if (slot_entity_type(converted, id) != GCO_BREP) continue;
        int body = 0;
        status = brep_to_ps_body(&temporary, id, &body);
        if (status != 0) {
            failed = true;
            continue;
        }
        if (body <= 0) continue;
        print_write_message("%s sweep solid construction successful\n", route);
        if (static_cast<int32_t>(made.size()) < regions) {
            made.push_back(body);
        } else {
            log_error("ERROR : Unexpected no of solids created\n");
            write_status = 1;
            ps_delete_entity(body);
        }
    }
    free_brep_entity_block(&converted, count);
    if (failed || made.empty()) {
        drop_sweep_bodies(&made);
        return status != 0 ? status : -1;
    }
    bodies->insert(bodies->end(), made.begin(), made.end());
    return 0;
}

// Both drivers: the contour checks, the two methods (when allowed), the
// converter.
int sweep_primitive_to_ps_bodies(gco_data slot, gco_block* block, const cont_def* contour, bool rotational,
                                 bool methods, std::vector<int>* bodies) {
    if (prepare_sweep_contour(contour, block, rotational) != 0) return -1;
    if (methods) {
        for (int method : {2, 1}) {
            std::vector<int> made;
            const int status = rotational ? swing_contours(slot, block, method, &made)
                                          : sweep_contours_linear(slot, block, method, &made);
            if (status != 0 || made.empty()) continue;
            print_write_message("Method %d used to create PS swept solid\n", method);
            int monikers = 0;
            for (int body : made) monikers = attach_body_monikers(body);
            bodies->insert(bodies->end(), made.begin(), made.end());
            return monikers;
        }
        log_error("Failure to create PS swept solid\n");
    }
    return sweep_through_converter(slot, block, rotational ? rotational_sweep_to_brep : linear_sweep_to_brep,
                                   contour->nsols, rotational ? "Rotational" : "Linear", bodies);
}

}  // namespace

int linear_sweep_to_ps_bodies(gco_data slot, gco_block* block, std::vector<int>* bodies) {
    const plswp* record = sweep_record<plswp>(slot, PSOL_LINEAR_SWEEP);
    if (record == nullptr || block == nullptr || bodies == nullptr) {
        log_error("Error - linear sweep primitive %d has no sweep record\n", slot.he_id);
        return -1;
    }
    return sweep_primitive_to_ps_bodies(slot, block, record->contour, false, record->mode == 1, bodies);
}

int rotational_sweep_to_ps_bodies(gco_data slot, gco_block* block, std::vector<int>* bodies) {
    const prswp* record = sweep_record<prswp>(slot, PSOL_ROTATIONAL_SWEEP);
    if (record == nullptr || block == nullptr || bodies == nullptr) {
        log_error("Error - rotational sweep primitive %d has no sweep record\n", slot.he_id);
        return -1;
    }
    return sweep_primitive_to_ps_bodies(slot, block, record->contour, true, true, bodies);
}
