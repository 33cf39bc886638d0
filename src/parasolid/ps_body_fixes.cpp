// Kernel geometry fixes and kernel repairs (see ps_body_fixes.h):
//
//   fix_kernel_surface, fix_kernel_curve   self-intersections and
//       degeneracies of geometry the kernel refused to attach, found and
//       fixed by the kernel; a fix that makes one new entity replaces the tag
//   repair_kernel_edges, _faces, _shells   the kernel's repairs of a body,
//       run whenever repairs are on (with the check, before it);
//       failures are logged (and recorded as issues with report_issues)
//       and the next entity is still repaired
//
// The other routines of ps_body_fixes.h live beside this file:
// ps_vertex_fixes.cpp, ps_vertex_tolerances.cpp, ps_short_edges.cpp,
// ps_tolerant_model.cpp and ps_check_faults.cpp.
#include "parasolid/ps_body_fixes.h"

#include "base/message_log.h"
#include "base/run_options.h"
#include "parasolid/ps_issues.h"
#include "platform/pk/pk.h"

namespace {

// Equal to 0.01 mm. Edge repair also takes it as its maximum tolerance, so changing it affects the
// edge repairs as well as the surface and curve fixes.
constexpr double kFixTolerance = 1e-5;   // metres: how far fixed geometry may move
// Shared by both self-intersection fixes: the surface options take it as token_a, the curve
// options as method.
constexpr int kFixMethod = 24020;        // self-intersection fix method token
constexpr int kSurfaceFixToken = 24050;
// A fixed surface replaces the caller's tag only when the fix reports exactly this status; with
// any other status the old tag stays.
constexpr int kSurfaceRepaired = 24030;  // fix status: the surface was repaired
constexpr int kCurveRepaired = 24040;    // fix status: the curve was repaired
constexpr int kCurveFixToken = 25711;

// Relies on the caller zeroing n_track_records before the kernel call, so a call that fails
// without writing records leaves nothing to free.
void free_tracking(PK_TOPOL_track_r_t* tracking) {
    if (tracking->n_track_records > 0) PK_TOPOL_track_r_f(tracking);
}

}  // namespace

// Works in two stages, self-intersections and then degeneracies, and only the second decides the
// result. The attach code tries the surface again only on 0, so a surface without degeneracies
// gets a second attempt whatever the first stage achieved.
int fix_kernel_surface(int* surface_tag) {
    if (surface_tag == nullptr) return -1;
    // The tag as passed in, kept for the first stage because *surface_tag may be overwritten
    // there.
    const int surface = *surface_tag;

    PK_SURF_find_self_int_o_t find_options{1};
    PK_SURF_self_ints_r_t self_ints{};
    self_ints.n_self_ints = 0;
    // A failed search does not end the routine: partial results are released and the degeneracy
    // stage still runs.
    if (PK_SURF_find_self_int(surface, &find_options, &self_ints) != 0) {
        if (self_ints.n_self_ints > 0) PK_SURF_self_ints_f(&self_ints);
    } else if (self_ints.n_self_ints >= 1) {
        log_info("INFO : Surface %d has %d self-intersections\n", surface, self_ints.n_self_ints);
        PK_SURF_fix_self_int_o_t options{};
        options.o_t_version = 1;
        options.token_a = kFixMethod;
        options.logical_a = 1;
        options.token_b = kSurfaceFixToken;
        options.tolerance = kFixTolerance;
        options.logical_b = 0;
        PK_SURF_fix_self_int_r_t fixed{};
        // One face takes one surface, so the result is accepted only when the fix yields a single
        // surface with the repaired status. If it returned two, for example, the tag would stay as
        // it was.
        if (PK_SURF_fix_self_int(surface, &self_ints, &options, &fixed) == 0 && fixed.n_surfs == 1 &&
            fixed.surfs != nullptr && fixed.status == kSurfaceRepaired) {
            *surface_tag = fixed.surfs[0];
            log_info("INFO : Self-intersections in surface %d repaired \n", *surface_tag);
        }
        // Released only here because the fix reads the found intersections as its input.
        PK_SURF_self_ints_f(&self_ints);
    } else {
        PK_SURF_self_ints_f(&self_ints);
    }

    PK_SURF_find_degens_o_t degen_options{1};
    PK_SURF_degens_r_t degens{};
    degens.n_degens = 0;
    // Searches *surface_tag rather than the local copy, so a surface replaced by the first stage
    // is the one examined.
    const PK_ERROR_code_t found = PK_SURF_find_degens(*surface_tag, &degen_options, &degens);
    if (found != 0) {
        if (degens.n_degens > 0) PK_SURF_degens_f(&degens);
        // The kernel's own error code goes back here instead of -1; the caller tests only for
        // non-zero.
        return found;
    }
    if (degens.n_degens == 0) return 0;
    log_info("INFO : Surface %d has %d degeneracies\n", *surface_tag, degens.n_degens);
    PK_SURF_fix_degens_o_t options{};
    options.o_t_version = 1;
    options.tolerance = kFixTolerance;
    PK_SURF_fix_degens_r_t fixed{};
    int result = 0;
    if (PK_SURF_fix_degens(*surface_tag, &degens, &options, &fixed) != 0) {
        result = -1;
    } else {
        *surface_tag = fixed.surface;
        log_info("INFO : Degeneracies in surface %d repaired \n", *surface_tag);
    }
    // Reached after both a refused and a successful fix, so the degeneracy list is released either
    // way.
    PK_SURF_degens_f(&degens);
    return result;
}

// Follows the same two stages as fix_kernel_surface, but a fix the kernel refuses is also recorded
// as an issue, and the degeneracy fix returns an array of curves instead of a single tag.
int fix_kernel_curve(int* curve_tag) {
    if (curve_tag == nullptr) return -1;
    const int curve = *curve_tag;

    PK_CURVE_find_self_int_o_t find_options{1};
    PK_CURVE_self_ints_r_t self_ints{};
    self_ints.n_self_ints = 0;
    if (PK_CURVE_find_self_int(curve, &find_options, &self_ints) != 0) {
        if (self_ints.n_self_ints > 0) PK_CURVE_self_ints_f(&self_ints);
    } else if (self_ints.n_self_ints >= 1) {
        log_info("INFO : Curve %d has %d self-intersections\n", curve, self_ints.n_self_ints);
        PK_CURVE_fix_self_int_o_t options{};
        options.o_t_version = 2;
        options.method = kFixMethod;
        options.flag_1 = 1;
        options.tolerance = kFixTolerance;
        options.flag_2 = 0;
        options.value = 0;
        options.token = kCurveFixToken;
        PK_CURVE_fix_self_int_r_t fixed{};
        const PK_ERROR_code_t code = PK_CURVE_fix_self_int(curve, &self_ints, &options, &fixed);
        if (code != 0) {
            // A refusal here does not stop the routine: the unchanged curve goes on to the
            // degeneracy search.
            record_ps_issue("Repair Curve Issue (self-intersect)", -1, -1, code);
        } else if (fixed.n_curves == 1 && fixed.curves != nullptr && fixed.status == kCurveRepaired) {
            *curve_tag = fixed.curves[0];
            log_info("INFO : Self-intersections in curve %d repaired \n", *curve_tag);
        }
        PK_CURVE_self_ints_f(&self_ints);
    } else {
        PK_CURVE_self_ints_f(&self_ints);
    }

    PK_CURVE_find_degens_o_t degen_options{1};
    PK_CURVE_degens_r_t degens{};
    degens.n_degens = 0;
    const PK_ERROR_code_t found = PK_CURVE_find_degens(*curve_tag, &degen_options, &degens);
    if (found != 0) {
        if (degens.n_degens > 0) PK_CURVE_degens_f(&degens);
        return found;
    }
    if (degens.n_degens == 0) return 0;
    log_info("INFO : Curve %d has %d degeneracies\n", *curve_tag, degens.n_degens);
    PK_CURVE_fix_degens_o_t options{};
    options.o_t_version = 1;
    options.tolerance = kFixTolerance;
    options.value = 0;
    PK_CURVE_fix_degens_r_t fixed{};
    // Becomes -1 only when the kernel refuses the fix. The tag is replaced only when exactly one
    // curve comes back; otherwise it stays and the result is still 0.
    int result = 0;
    const PK_ERROR_code_t code = PK_CURVE_fix_degens(*curve_tag, &degens, &options, &fixed);
    if (code != 0) {
        record_ps_issue("Repair Curve Issue (fix de-gen) ", -1, -1, code);
        result = -1;
    } else if (fixed.n_curves == 1 && fixed.curves != nullptr) {
        *curve_tag = fixed.curves[0];
        log_info("INFO : Degeneracies in curve %d repaired \n", *curve_tag);
    }
    PK_CURVE_degens_f(&degens);
    return result;
}

// Edges go to the kernel one at a time, so a refusal is logged against its own tag and the loop
// carries on with the next edge.
int repair_kernel_edges(int count, const int* edge_tags) {
    if (count <= 0 || edge_tags == nullptr) return -1;
    PK_EDGE_repair_o_t options{};
    options.o_t_version = 3;
    options.same_parameter = 1;
    options.max_tolerance = kFixTolerance;
    options.rebuild_pcurves = 0;
    options.fix_vertices = 1;
    PK_ERROR_code_t code = 0;
    for (int i = 0; i < count; ++i) {
        // A fresh record for each edge, since the previous one may have been freed at the end of
        // its pass.
        PK_TOPOL_track_r_t tracking{};
        tracking.n_track_records = 0;
        code = PK_EDGE_repair(1, &edge_tags[i], &options, &tracking);
        if (code != 0) {
            log_info("INFO : Edge %d tag %d Return code from edge repair = %d\n", i, edge_tags[i], code);
            record_ps_issue("Repair Edge Issue ", -1, edge_tags[i], code);
        }
        free_tracking(&tracking);
    }
    // Holds the code of the last edge only: codes 0, 5, 0 for three edges return 0, while 0, 0, 5
    // return 5. Earlier failures show only in the log and the recorded issues.
    return code;
}

// Same loop and same last-code result as repair_kernel_edges, but the kernel call takes a single
// face tag rather than a count and an array.
int repair_kernel_faces(int count, const int* face_tags) {
    if (count <= 0 || face_tags == nullptr) return -1;
    PK_FACE_repair_o_t options{};
    options.o_t_version = 1;
    options.fix_loops = 1;
    options.fix_self_intersection = 1;
    PK_ERROR_code_t code = 0;
    for (int i = 0; i < count; ++i) {
        PK_TOPOL_track_r_t tracking{};
        tracking.n_track_records = 0;
        code = PK_FACE_repair(face_tags[i], &options, &tracking);
        if (code != 0) {
            log_info("INFO : Face %d tag %d Return code from face repair = %d\n", i, face_tags[i], code);
            // Only adds an explanation to the log; the failure is recorded as an issue like any
            // other code.
            if (code == KI_face_self_intersects) log_info("INFO : Self-intersection in face\n");
            record_ps_issue("Repair Face Issue ", -1, face_tags[i], code);
        }
        free_tracking(&tracking);
    }
    return code;
}

// Repairs the whole body in one call, which reports in two ways: the error code, and a status that
// means something only when the code is 0.
int repair_kernel_shells(int body_tag) {
    PK_BODY_repair_shells_o_t options{};
    options.o_t_version = 1;
    options.body_kind = KI_repair_keep_type;
    options.repair = KI_repair_orient_shells;
    int status = 0;
    PK_TOPOL_track_r_t tracking{};
    tracking.n_track_records = 0;
    const PK_ERROR_code_t code = PK_BODY_repair_shells(body_tag, &options, &status, &tracking);
    if (code != 0) {
        log_info("INFO : Body tag %d Return code from face repair = %d\n", body_tag, code);
        record_ps_issue("Repair Shell Issue ", -1, -1, code);
    } else if (status == KI_repair_shells_failed) {
        // An unsuccessful or partial repair is logged but not recorded as an issue, and the
        // function still returns 0, so a caller cannot tell it from a full repair by the result.
        log_info("INFO : Body tag %d Shell repair unsuccessful\n", body_tag);
    } else if (status == KI_repair_shells_partial) {
        log_info("INFO : Body tag %d Shell repair partially successful\n", body_tag);
    }
    free_tracking(&tracking);
    return code;
}
