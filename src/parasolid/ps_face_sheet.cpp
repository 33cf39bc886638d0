// One GCO face as one kernel sheet body, and the surface-and-wires fallback
// (see the header).
//
// Sections: process state (session kind, dump writer, the CRTSFA entry
// tests replace); the sp-curve helpers; the check fault report and the
// sp-curve dump; the per-face builder (set-up, curve pass, kernel stage,
// check stage, failure); the surface and wire bodies of one face.
#include "parasolid/ps_face_sheet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "conditioning/face_report.h"
#include "blockops/solid_blocks.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "transform/surface_transforms.h"
#include "geometry/curve_dispatch.h"
#include "geometry/string_eval.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_curves.h"
#include "parasolid/ps_edge_matching.h"
#include "parasolid/ps_face_sheet_calls.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_surfaces.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"

namespace {

// ---- Process state -------------------------------------------------------

ps_gco_dump_writer dump_writer = nullptr;
// Null means the real CRTSFA; set_ps_crtsfa_call puts another function here, and passing null to
// it brings the kernel routine back.
ps_crtsfa_call crtsfa_call = nullptr;

// Both CRTSFA calls in kernel_stage go through here, so a replacement sees the first try and the
// repeated ones alike, with the same arguments and the same output pointers.
void call_crtsfa(const int* surface, const int* option, const int* loops, const double* etol, const double* ftol,
                 const int* check, const int* mode, int* body, int* face, int* state, int* ifail) {
    if (crtsfa_call != nullptr) crtsfa_call(surface, option, loops, etol, ftol, check, mode, body, face, state, ifail);
    else CRTSFA(surface, option, loops, etol, ftol, check, mode, body, face, state, ifail);
}

// 1 for a "PS environment" session (classic roll-back marks), 2 for an
// "NX/JT environment" one (PK marks); probed once per process.
int session_kind() {
    // 0 means not probed yet. The answer is kept for the life of the process, so the mark calls
    // below run once.
    static int kind = 0;
    if (kind != 0) return kind;
    int mark = 0, ifail = 0;
    ROLSMK(&mark, &ifail);
    if (ifail == 0) {
        // The mark was set a moment ago, so rolling back to it undoes nothing; it just leaves the
        // session as it was before the probe.
        ROLBLM(&ifail);
        kind = 1;
        log_debug("INFO : Open solid face creation in PS environment (%d)\n", ifail);
    } else {
        kind = 2;
        log_debug("INFO : Open solid face creation in NX/JT environment (%d)\n", ifail);
    }
    return kind;
}


// Id 0 passes this test, as does any id below num_ents. Callers that treat 0 as "no edge" must
// test for that themselves, as the edge loops do with edge_id <= 0.
bool in_block(const gco_block* block, int32_t id) { return block && id >= 0 && id < block->num_ents; }

bool is_curve_type(int type) { return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE; }

// Interface parameters 12 and 10 set to 1 and 0 for the work and put back
// once by restore(); the messages are the caller's.
class InterfaceParameters {
public:
    // The two format strings are kept as pointers, so they must outlive the object; the callers
    // here pass literals. Each must take two integers, the ifails for parameters 12 and 10.
    InterfaceParameters(const char* apply_error, const char* reset_error)
        : apply_error_(apply_error), reset_error_(reset_error) {}
    // Restoring on destruction covers the early returns of the owner, so the session parameters
    // don't stay changed after a failed face.
    ~InterfaceParameters() { restore(); }
    void apply() {
        int i12 = 0, i10 = 0;
        double second = 0;
        OUINTP(&kRelax, &relax_, &second, &i12);
        OUINTP(&kCheck, &check_, &second, &i10);
        // The parameters are changed after both old values were read. If either read failed there
        // would be nothing reliable to put back, so nothing is set and switched_ stays false.
        if (i12 == 0 && i10 == 0) {
            const int one = 1, zero = 0;
            const double none = 0;
            SEINTP(&kRelax, &one, &none, &i12);
            SEINTP(&kCheck, &zero, &none, &i10);
            switched_ = true;
        }
        if (i12 + i10 != 0) log_error(apply_error_, i12, i10);
    }
    void restore() {
        if (!switched_) return;
        // Cleared before the calls, so an explicit restore() followed by the destructor sets the
        // parameters back once.
        switched_ = false;
        int i12 = 0, i10 = 0;
        const double none = 0;
        SEINTP(&kRelax, &relax_, &none, &i12);
        SEINTP(&kCheck, &check_, &none, &i10);
        if (i12 + i10 != 0) log_error(reset_error_, i12, i10);
    }

private:
    static constexpr int kRelax = 12;
    static constexpr int kCheck = 10;
    const char* apply_error_;
    const char* reset_error_;
    int relax_ = 0;
    int check_ = 1;
    bool switched_ = false;
};

// The tags of a tag list; 0 or the ifail.
int list_tags(int list, std::vector<int>* tags) {
    // The tag count comes from the list itself. An empty list gives an empty vector and 0 without
    // a read call, and a negative count is turned into KI_bad_count before it can be used as a
    // size.
    int n = 0, ifail = 0;
    COLIST(&list, &n, &ifail);
    tags->clear();
    if (ifail != 0) return ifail;
    if (n < 0) return KI_bad_count;
    tags->assign(static_cast<size_t>(n), 0);
    if (n > 0) {
        const int first = 1;
        GTTGLI(&list, &first, &n, tags->data(), &ifail);
    }
    return ifail;
}

}  // namespace

// With no writer set, fail_after_kernel logs that the face was not dumped and goes on.
void set_ps_gco_dump_writer(ps_gco_dump_writer writer) { dump_writer = writer; }

ps_gco_dump_writer ps_gco_dump_writer_in_use() { return dump_writer; }

void set_ps_crtsfa_call(ps_crtsfa_call call) { crtsfa_call = call; }

// Builds the dump name from the progress path by dropping its extension. "/tmp/a.b/run.log" with
// face 12 gives "/tmp/a.b/run_face12.qel". A null path gives "_face12.qel".
std::string ps_face_dump_name(const char* progress_path, int32_t face_id) {
    std::string path = progress_path != nullptr ? progress_path : "";
    const size_t slash = path.find_last_of("/\\");
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // The dot must lie after the first character of the file name. This keeps a dot in a
    // directory, as in "/tmp/a.b/run", and a leading dot, as in ".log", from being taken for the
    // start of an extension.
    if (dot != std::string::npos && dot > name_start) path.resize(dot);
    return path + "_face" + std::to_string(face_id) + ".qel";
}

// ---- Sp-curve helpers -----------------------------------------------------

int uv_curve_to_sp_curve(int surface, const gco_pcurve* uv, int* n, int* list) {
    *n = 0;
    *list = 0;
    // Outputs are already 0 here, so a refused curve leaves the caller with no list to free. With
    // ps_use2d set the failures stay silent, because entry_sp_curves then goes on to the 3D edge.
    if (uv == nullptr || uv->points == nullptr || uv->knots == nullptr || uv->degree < 1 || uv->npoints < 2) {
        if (!run_options.ps_use2d) log_error("Error %d in creation of spcurve\n", KI_bad_value);
        return -1;
    }
    const bool rational = uv->rational == 1;
    const int dim = rational ? 3 : 2;
    const int order = uv->degree + 1;
    const int count = uv->npoints;
    std::vector<double> points;
    points.reserve(static_cast<size_t>(count) * dim);
    for (int i = 0; i < count; ++i) {
        // Each stored point takes four doubles. The first two are u and v relative to the curve's
        // origin, the fourth is the weight, and the third is not used.
        const double* p = uv->points + 4 * static_cast<size_t>(i);
        points.push_back(p[0] + uv->origin[0]);
        points.push_back(p[1] + uv->origin[1]);
        if (rational) points.push_back(p[3]);
    }
    // The stored knot vector is two short of what the kernel call takes, count + degree + 1, so
    // the first and last knots are repeated once more. With 4 points of degree 3, the 6 stored
    // knots 0 0 0 1 1 1 become the 8 knots 0 0 0 0 1 1 1 1.
    const int stored = count + uv->degree - 1;
    std::vector<double> knots;
    knots.reserve(static_cast<size_t>(count + order));
    knots.push_back(uv->knots[0]);
    knots.insert(knots.end(), uv->knots, uv->knots + stored);
    knots.push_back(uv->knots[stored - 1]);
    const int knot_count = 0, split = 1;
    int ifail = 0;
    // One uv curve may come back as several sp-curves, so the result is a count and a list, not a
    // single tag.
    CRSPCU(&surface, &dim, &order, &count, points.data(), knots.data(), &knot_count, &split, n, list, &ifail);
    if (ifail != 0) {
        if (!run_options.ps_use2d) log_error("Error %d in creation of spcurve\n", ifail);
        return -1;
    }
    return 0;
}

// Wraps a curve in a trimmed curve over its own full parameter range; the shape doesn't change,
// just the kind of entity. The new curve is a separate tag that the caller must delete.
int trim_curve_to_bounds(int curve, int* trimmed) {
    double t0 = 0, t1 = 0;
    int ifail = 0;
    ENCUPA(&curve, &t0, &t1, &ifail);
    if (ifail != 0) {
        log_error("Error %d in retrieval of bounds to trim curve tag %d\n", ifail, curve);
        return -1;
    }
    CRTRCU(&curve, &t0, &t1, trimmed, &ifail);
    if (ifail != 0) {
        log_error("Error %d in trimming sp curve tag %d\n", ifail, curve);
        return -1;
    }
    return 0;
}

int trim_sp_curve_list(int count, int list, int* trimmed_list) {
    *trimmed_list = 0;
    // A count of 0 or less reads nothing and goes on to create_tag_list with no tags.
    std::vector<int> tags(static_cast<size_t>(count > 0 ? count : 0), 0);
    int ifail = 0;
    if (count > 0) {
        const int first = 1;
        GTTGLI(&list, &first, &count, tags.data(), &ifail);
    }
    if (ifail != 0) {
        log_error("Error %d in reading list of sp curve tags\n", ifail);
        return -1;
    }
    std::vector<int> trimmed;
    trimmed.reserve(tags.size());
    for (int tag : tags) {
        int t = 0;
        if (trim_curve_to_bounds(tag, &t) != 0) {
            // A failure part way through deletes the trimmed curves made so far, so the caller
            // gets either a complete list or nothing. The input list and its curves are left
            // alone; entry_sp_curves deletes those.
            for (int made : trimmed) ps_delete_entity(made);
            return -1;
        }
        trimmed.push_back(t);
    }
    if (create_tag_list(trimmed.data(), static_cast<int>(trimmed.size()), trimmed_list) != 0) {
        log_error("Error in creating list of trimmed curves\n");
        for (int made : trimmed) ps_delete_entity(made);
        return -1;
    }
    return 0;
}

// Prints faults and gives back 0 even when the fault lists can't be read, so the result says
// nothing about the body. The lists must still exist, which is why check_stage calls this before
// it releases them.
int report_chcken_faults(int tokens, int entities, int positions, int count) {
    std::vector<int> token, entity, position;
    if (read_body_check_faults(count, tokens, entities, positions, &token, &entity, &position) < 0) return 0;
    // Pads the positions with 0 up to count. The region lambda reads 0 as "no position", so a
    // fault without one prints no coordinates instead of indexing past the end.
    position.resize(static_cast<size_t>(count), 0);
    const int first = 1;
    const double scale = ps_kernel_scale();
    auto region = [&](int k) {
        double xyz[3] = {0, 0, 0};
        int fail = 0;
        const int three = 3;
        // A position is itself the tag of a list of three reals. The scale factor converts the
        // kernel's coordinates for the printed message.
        if (position[static_cast<size_t>(k)] > 0)
            GTRLLI(&position[static_cast<size_t>(k)], &first, &three, xyz, &fail);
        else
            fail = 1;
        if (fail == 0)
            log_error(" in region of X %.9f Y %.9f Z %.9f\n", xyz[0] * scale, xyz[1] * scale, xyz[2] * scale);
    };
    for (int k = 0; k < count; ++k) {
        const int t = token[static_cast<size_t>(k)];
        switch (t) {
            case 13801: log_error("Body is inside out - tag %d\n", entity[static_cast<size_t>(k)]); break;
            case 13804:
            case 13805:
                log_error("Error - geometry self intersects\n");
                region(k);
                break;
            case 13822: log_error("Vertex not on surface\n"); break;
            case 13823: log_error("Edge not on surface\n"); break;
            case 13825:
                log_error("Missing vertex at surface singularity\n");
                region(k);
                break;
            case 13826: log_error("Loops inconsistent\n"); break;
            default:
                // The line is left without a newline on purpose; log_continue below ends it, with
                // the tag when the fault names an entity.
                log_error("CHCKEN error %d", t);
                if (entity[static_cast<size_t>(k)] > 0) log_continue(" tag %d\n", entity[static_cast<size_t>(k)]);
                else log_continue(" \n");
        }
    }
    return 0;
}

// Walks the two-level structure that curve_pass builds: a list of loops, each a list of trimmed
// sp-curves. An unreadable list or entity type stops the dump with -1, while a curve that can't be
// taken apart is skipped.
int dump_sp_curve_lists(int loop_lists) {
    std::vector<int> loops;
    int n = 0, ifail = 0;
    COLIST(&loop_lists, &n, &ifail);
    if (ifail != 0) {
        log_error("Error in COLIST %d\n", ifail);
        return -1;
    }
    if (list_tags(loop_lists, &loops) != 0) {
        log_error("Error in lists GTTGLI %d\n", ifail);
        return -1;
    }
    print_write_message("%d domain lists\n", n);
    for (int loop : loops) {
        int m = 0;
        COLIST(&loop, &m, &ifail);
        if (ifail != 0) {
            log_error("Error in lists COLIST %d\n", ifail);
            return -1;
        }
        std::vector<int> curves;
        ifail = list_tags(loop, &curves);
        if (ifail != 0) {
            log_error("Error in edges GTTGLI %d\n", ifail);
            return -1;
        }
        for (int curve : curves) {
            int types[20] = {0}, ntypes = 0;
            ENENTY(&curve, types, &ntypes, &ifail);
            if (ifail != 0) {
                log_error("Error in edges ENENTY %d\n", ifail);
                return -1;
            }
            print_write_message("Curve types");
            bool trimmed = false;
            // At most ten types are printed and looked at, although the array has room for twenty.
            for (int k = 0; k < ntypes && k < 10; ++k) {
                log_continue("  %d", types[k]);
                if (types[k] == KI_curve_trimmed) trimmed = true;
            }
            log_continue(" \n");
            if (!trimmed) {
                log_info("TYCUTR not found\n");
                continue;
            }
            int basis = 0;
            double ends[6], params[2];
            // The curves in these lists are trimmed wrappers, so the control points and knots have
            // to be read from the basis curve underneath.
            OUTRCU(&curve, &basis, ends, params, &ifail);
            if (ifail != 0) {
                log_error("Error in read of trimmed curve data\n");
                continue;
            }
            int btypes[20] = {0}, nb = 0;
            ENENTY(&basis, btypes, &nb, &ifail);
            print_write_message("Basis curve types");
            for (int k = 0; k < nb && k < 10; ++k) log_continue("  %d", btypes[k]);
            log_continue(" \n");
            int surface = 0, dim = 0, order = 0, count = 0, periodic = 0, points = 0, knots = 0;
            OUSPCU(&basis, &surface, &dim, &order, &count, &periodic, &points, &knots, &ifail);
            // A basis that can't be read as an sp-curve is passed over without a message; its
            // types have been printed already.
            if (ifail != 0) continue;
            print_write_message("surface %d dim %d order %d nctrl %d per %d\n", surface, dim, order, count, periodic);
            std::vector<double> p(static_cast<size_t>(dim) * static_cast<size_t>(count > 0 ? count : 0));
            std::vector<double> k(static_cast<size_t>(order + count > 0 ? order + count : 0));
            const int first = 1;
            int np = static_cast<int>(p.size()), nk = static_cast<int>(k.size()), f = 0;
            // The one fail flag covers both reads: if the points fail, the knots are not read and
            // the curve is skipped after the two lists are deleted.
            if (np > 0) GTRLLI(&points, &first, &np, p.data(), &f);
            if (f == 0 && nk > 0) GTRLLI(&knots, &first, &nk, k.data(), &f);
            // The point and knot lists came out of OUSPCU as kernel lists of their own, so they
            // are deleted as soon as they are copied, before any test that might skip ahead.
            ps_delete_entity(points);
            ps_delete_entity(knots);
            if (f != 0) continue;
            for (int i = 0; i < count; ++i) {
                print_write_message("point %d", i);
                for (int c = 0; c < dim; ++c) log_continue(" %f", p[static_cast<size_t>(i * dim + c)]);
                log_continue("\n");
            }
            print_write_message("trim points  %.8f %.8f %.8f  %.8f %.8f %.8f\n", ends[0], ends[1], ends[2], ends[3],
                                ends[4], ends[5]);
            print_write_message("trim parameters %f %f\n", params[0], params[1]);
            for (int i = 0; i < nk; ++i) print_write_message("knot %d %f\n", i, k[static_cast<size_t>(i)]);
        }
    }
    return 0;
}

// ---- The per-face builder --------------------------------------------------

namespace {

// The states CRTSFA hands back, as this builder uses them: Valid ends the iteration, Short ends it
// as a failure, and Open and Nested choose the direction and size of the next tolerance step.
constexpr int kStateValid = 16401;
constexpr int kStateShort = 16402;
constexpr int kStateOpen = 16403;
constexpr int kStateNested = 16405;

// Why the 3D route of an entry failed.
enum class CurveFailure { none, edge_curve, trim, projection };

// Builds one face by repeated tries. run() calls set_up() once and then loops over surface,
// sp-curves, kernel and check stages; a stage that returns 1 sends it back to a new surface. The
// tolerances, attempt counts and 2D or 3D choice live in the fields, so a retry differs from the
// try before it. One object serves one face.
class FaceSheetBuilder {
public:
    // Reads block->gco_data at once, so the block must not be null. The three output pointers are
    // written without tests; face_to_ps_sheet_body makes sure of both.
    FaceSheetBuilder(gco_block* block, int32_t face_id, int* body, int* ifail, int* state)
        : block_(block), items_(block->gco_data), face_id_(face_id), body_(body), ifail_out_(ifail),
          state_out_(state),
          nocheck_("ERROR : in applying nocheck requirements for single face %d %d\n",
                   "ERROR : in resetting nocheck requirements for single face %d %d\n") {}

    int run();

private:
    bool set_up();
    int make_surface();
    int curve_pass();
    int entry_sp_curves(size_t i, int* list);
    int kernel_stage();
    int check_stage();
    void change_tolerances(int current, int previous);
    int delete_and_retry();
    void restore_direction();
    int fail_after_kernel();
    void free_lists();

    gco_block* block_;
    gco_data* items_;
    int32_t face_id_;
    int* body_;
    int* ifail_out_;
    int* state_out_;
    InterfaceParameters nocheck_;
    gco_face* face_ = nullptr;
    int32_t surface_id_ = -1;
    int surface_type_ = 0;
    int row_ = -1;
    // Set when set_up() turned the surface round in the caller's block, so that
    // restore_direction() knows there is something to undo.
    bool reversed_ = false;
    bool analytic_ = false;
    // A working copy of the ps_use2d option. A retry may clear it to force the 3D route while the
    // option itself stays as it was, which still governs the messages.
    bool use2d_ = false;
    // True once an entry of the present tries was built from its stored 2D curve, which means a
    // rebuild from the 3D edges is still open if the check finds faults.
    bool native2d_ = false;
    bool kwl_debug_ = false;
    double v_ = -1;   // the face_edge_tol value, -1 off
    double etol_ = 1e-7, ftol_ = 1e-7, etol_incr_ = 2.5e-5, ftol_incr_ = 1e-5;
    double etol_retry_ = 2.5e-5, ftol_retry_ = 1e-5;
    // Upper bound for attempt_. kernel_stage triples it each time its first call fails, so the
    // default allows 3 attempts, then 9 if a later pass fails as well.
    int limit_ = 1;
    // Projection tolerances for the first and second CRSPTC try on an edge. The first shrinks
    // after check faults; the second stays at 2e-8.
    double proj_tol1_ = 1e-5, proj_tol2_ = 2e-8;
    int chcken_retries_ = 0;
    int option_word_ = 1;
    int surface_tag_ = 0;
    // Mark set before the surface is made, so going back to it removes the surface, the curves and
    // the body of the pass together.
    int check_mark_ = 0;
    int loop_lists_ = 0;
    // The sp-curve lists made for single entries, kept so that free_lists() can delete them on any
    // way out of a pass.
    std::vector<int> made_lists_;
    int attempt_ = 0;
    int state_ = 0;
    int previous_state_ = 0;
    int last_ifail_ = 0;
    int face_tag_ = 0;
};

// Checks the face and derives the settings for the tries. The surface reversal comes last, so a
// false return leaves the block as it was.
bool FaceSheetBuilder::set_up() {
    if (!in_block(block_, face_id_) || slot_entity_type(items_, face_id_) != GCO_FACE) {
        log_error("Error in creation of sp curve tag list list for face %d\n", face_id_);
        return false;
    }
    face_ = static_cast<gco_face*>(items_[face_id_].entity);
    if (face_->ndom <= 0 || face_->nedges == nullptr || face_->edgeptr == nullptr || face_->direction == nullptr) {
        log_error("Error in creation of sp curve tag list list for face %d\n", face_id_);
        return false;
    }
    // Summed in 64 bits, so many large counts can't wrap before the range test. A face whose
    // domains hold no entries at all is refused.
    long long total = 0;
    for (int32_t d = 0; d < face_->ndom; ++d) {
        if (face_->nedges[d] < 0) {
            log_error("Error in creation of sp curve tag list list for face %d\n", face_id_);
            return false;
        }
        total += face_->nedges[d];
    }
    if (total <= 0 || total > INT32_MAX) {
        log_error("Error in creation of sp curve tag list list for face %d\n", face_id_);
        return false;
    }
    surface_id_ = face_->surfid;
    if (!in_block(block_, surface_id_)) {
        log_error("Error in creation of surface id %d for face %d\n", surface_id_, face_id_);
        return false;
    }
    surface_type_ = slot_entity_type(items_, surface_id_);
    kwl_debug_ = kwl_debug();
    use2d_ = run_options.ps_use2d != 0;
    // The result isn't needed here. The call makes the probe and its log line happen now, before
    // any geometry exists, and kernel_stage later reads the stored answer.
    session_kind();
    v_ = run_options.face_edge_tol;
    // A user tolerance replaces all the defaults. With 1e-3, both tolerances start at 1e-3, the
    // step is (1e-3 - 1e-4) / 10 = 9e-5, the retry value is 1e-4, and limit_ starts at 10.
    if (v_ > 0) {
        etol_ = ftol_ = v_;
        etol_incr_ = ftol_incr_ = (v_ - v_ / 10) / 10;
        etol_retry_ = ftol_retry_ = v_ / 10;
        limit_ = 10;
    }
    if (run_options.nocheck) nocheck_.apply();
    if (ps_output_state().xt_output && in_block(block_, face_->solid))
        row_ = find_he_id_table_row(items_[face_->solid].he_id);
    // A face running against its surface is handled by reversing the surface in the block itself.
    // If that fails, the build goes on with the surface as it stands and reversed_ stays false.
    if (face_->dirn < 0) {
        if (reverse_face_surface(items_, block_->num_ents, face_id_) == 0) reversed_ = true;
    } else {
        // Relies on the entity types from cylinder to torus being consecutive numbers. A reversed
        // face doesn't come here, so it keeps analytic_ false and option word 1.
        analytic_ = surface_type_ >= GCO_CYLINDER && surface_type_ <= GCO_TORUS;
    }
    return true;
}

int FaceSheetBuilder::make_surface() {
    int ifail = 0;
    // The mark has to come before the surface. check_stage goes back to it and run() then makes
    // everything again; a mark set later would leave an old surface behind on each retry.
    PK_MARK_create(&check_mark_);
    (void)ifail;
    const char* name = " ";
    surface_tag_ = 0;
    if (create_ps_surface(&items_[surface_id_], &name, &surface_tag_) != 0 || surface_tag_ == 0) {
        log_error("Error in creation of surface id %d for face %d\n", surface_id_, face_id_);
        return -1;
    }
    return 0;
}

// The sp-curves of entry i in a trimmed tag list. 0 or -1 (messages given).
int FaceSheetBuilder::entry_sp_curves(size_t i, int* list) {
    // The index i runs through all domains and picks the matching entry in edgeptr, curvelist and
    // direction. The routes are tried in order: the stored 2D curve if asked for, the 3D edge
    // curve projected on the surface, and last the 2D curve as a fallback.
    const int32_t edge_id = face_->edgeptr[i];
    gco_pcurve* uv = face_->curvelist != nullptr ? face_->curvelist[i] : nullptr;
    int n = 0, sp_list = 0;
    bool made = false;
    if (surface_type_ == GCO_PSURFACE && use2d_ && uv != nullptr) {
        if (uv_curve_to_sp_curve(surface_tag_, uv, &n, &sp_list) == 0) {
            if (kwl_debug_) log_debug("DEBUG : Using 2D edge curve data\n");
            native2d_ = true;
            made = true;
        } else {
            log_info("INFO : Attempt sp-curve create from 3D edge (he_id = %d)\n", items_[edge_id].he_id);
        }
    }
    CurveFailure failure = CurveFailure::none;
    int32_t curve_id = -1;
    if (!made) {
        const auto* edge = static_cast<const gco_edge*>(items_[edge_id].entity);
        curve_id = edge->curvid;
        int curve_tag = 0, trimmed = 0;
        if (!in_block(block_, curve_id) || !is_curve_type(slot_entity_type(items_, curve_id))) {
            failure = CurveFailure::edge_curve;
        } else {
            // A string curve is converted and replaced in the block for good, so a later pass or
            // another face on the same edge finds a GCO_PCURVE. If the conversion fails, the
            // string itself goes to create_ps_edge_curve.
            if (slot_entity_type(items_, curve_id) == GCO_STRING) {
                gco_pcurve* pcurve = nullptr;
                if (string_to_pcurve(static_cast<const gco_string*>(items_[curve_id].entity), &pcurve) == 0 &&
                    pcurve != nullptr)
                    replace_gco_entity(items_, curve_id, GCO_PCURVE, pcurve);
            }
            // pstrim is a global option, forced to 1 for the curve creation and put back below on
            // every branch, since nothing in between returns.
            const int32_t pstrim = run_options.pstrim;
            run_options.pstrim = 1;
            const char* name = nullptr;
            const int sense = face_->direction[i] < 0 ? -1 : 1;
            if (create_ps_edge_curve(&items_[curve_id], sense, &name, &curve_tag) != 0 || curve_tag == 0) {
                failure = CurveFailure::edge_curve;
            } else if (trim_curve_to_bounds(curve_tag, &trimmed) != 0) {
                failure = CurveFailure::trim;
            } else {
                int ifail = 0;
                // Two projections with different tolerances, 1e-5 and then 2e-8 at the start.
                // After check faults the first becomes 2e-9 or less, and the second try is then
                // the looser one. Success of either is enough.
                CRSPTC(&trimmed, &surface_tag_, &proj_tol1_, &option_word_, &n, &sp_list, &ifail);
                if (ifail != 0) {
                    ifail = 0;
                    CRSPTC(&trimmed, &surface_tag_, &proj_tol2_, &option_word_, &n, &sp_list, &ifail);
                }
                if (ifail != 0) failure = CurveFailure::projection;
                else made = true;
            }
            run_options.pstrim = pstrim;
            // The trimmed curve is built on curve_tag, so it is deleted first.
            if (trimmed != 0) ps_delete_entity(trimmed);
            if (curve_tag != 0) ps_delete_entity(curve_tag);
        }
        // Last resort for a face on a GCO_PSURFACE, used even when ps_use2d is off. native2d_ is
        // not set here: the 3D route has just failed for this edge, so it gives no reason to try
        // 3D again.
        if (!made && surface_type_ == GCO_PSURFACE && uv != nullptr &&
            uv_curve_to_sp_curve(surface_tag_, uv, &n, &sp_list) == 0) {
            if (failure == CurveFailure::edge_curve || failure == CurveFailure::trim)
                log_error("ERROR : Failure in standard curve creation - method 2 ok - continue\n");
            made = true;
        }
        if (!made) {
            if (run_options.ps_use2d) return -1;
            switch (failure) {
                case CurveFailure::edge_curve:
                    log_error("Error in creation of curve id %d for spface %d\n", curve_id, face_id_);
                    break;
                case CurveFailure::trim:
                    log_error("Error in creation of edge curve index %d for face %d\n", static_cast<int>(i), face_id_);
                    break;
                default:
                    log_error("Error in creation of sp curve index %d for face %d\n", static_cast<int>(i), face_id_);
            }
            return -1;
        }
    }
    const int status = trim_sp_curve_list(n, sp_list, list);
    // The untrimmed curves and their list are let go before status is tested, so they are removed
    // whether or not the trimming worked.
    std::vector<int> untrimmed;
    if (list_tags(sp_list, &untrimmed) == 0)
        for (int tag : untrimmed) ps_delete_entity(tag);
    ps_delete_entity(sp_list);
    if (status != 0) {
        log_error("Error in creation of trimmed sp curve index %d for face %d\n", static_cast<int>(i), face_id_);
        return -1;
    }
    return 0;
}

// Starts by freeing the lists of the previous try, since run() comes back here after each retry.
// The kernel lists it builds stay alive afterwards, because CRTSFA, its repeats and the dump all
// read loop_lists_.
int FaceSheetBuilder::curve_pass() {
    free_lists();
    log_gco_tag_map(surface_id_, items_[surface_id_].he_id, surface_tag_, 0, "surface");
    std::vector<int> loop_lists;
    // Counts entries across all domains and isn't reset for each one. It also moves on for skipped
    // entries, as otherwise later edges would be paired with the wrong direction and 2D curve.
    size_t i = 0;
    bool any = false;
    for (int32_t d = 0; d < face_->ndom; ++d) {
        if (kwl_debug_) log_debug("DEBUG : Domain %d, gco face id = %d, nedges = %d\n", d, face_id_, face_->nedges[d]);
        int loop = 0;
        for (int32_t j = 0; j < face_->nedges[d]; ++j, ++i) {
            const int32_t edge_id = face_->edgeptr[i];
            if (edge_id <= 0) continue;
            if (!in_block(block_, edge_id) || slot_entity_type(items_, edge_id) != GCO_EDGE) {
                log_error("Error in creation of curve id %d for spface %d\n", edge_id, face_id_);
                return -1;
            }
            if (kwl_debug_) {
                const auto* edge = static_cast<const gco_edge*>(items_[edge_id].entity);
                log_debug("DEBUG :     edge %d, gco id %d, curve gco id = %d\n", static_cast<int>(i), edge_id,
                          edge->curvid);
                log_debug("DEBUG :     vert1 = %d, vert2 = %d\n", edge->vertid[0], edge->vertid[1]);
                log_debug("DEBUG : processing edge %d\n", static_cast<int>(i));
            }
            int list = 0;
            if (entry_sp_curves(i, &list) != 0) return -1;
            made_lists_.push_back(list);
            any = true;
            // The first entry's list becomes the list of the domain and each later one is joined
            // onto it. With entries giving 1, 2 and 1 curves, loop ends up holding 4 in edge
            // order.
            if (loop == 0) {
                loop = list;
                continue;
            }
            int ifail = 0;
            CCLIST(&loop, &list, &ifail);
            if (ifail != 0) {
                log_error("Error in concatenation of sp curve for face %d\n", face_id_);
                return -1;
            }
        }
        // A domain whose entries were all skipped adds no loop. If that is true of the whole face,
        // any stays false and the pass fails below.
        if (loop != 0) loop_lists.push_back(loop);
    }
    if (!any || create_tag_list(loop_lists.data(), static_cast<int>(loop_lists.size()), &loop_lists_) != 0) {
        log_error("Error in creation of sp curve tag list list for face %d\n", face_id_);
        return -1;
    }
    return 0;
}

// Both members are emptied after the deletion, so a second call does nothing. That matters because
// the start of a pass and the exits of run() each call it.
void FaceSheetBuilder::free_lists() {
    for (int list : made_lists_) ps_delete_entity(list);
    made_lists_.clear();
    if (loop_lists_ != 0) ps_delete_entity(loop_lists_);
    loop_lists_ = 0;
}

// Picks a signed number of steps from the current and previous state; the first match wins, so
// Short is tested before any pair. Two Open states add a full step, a change between Open and
// Nested moves half a step back, and two Nested states take one off.
void FaceSheetBuilder::change_tolerances(int c, int p) {
    double steps = 0;
    if (c == kStateShort) steps = -5;
    else if (p == kStateOpen && c == kStateOpen) steps = 1;
    else if (p == kStateOpen && c == kStateNested) steps = -0.5;
    else if (p == kStateShort && c == kStateOpen) steps = -5;
    else if (p == kStateNested && c == kStateNested) steps = -1;
    else if (p == kStateNested && c == kStateOpen) steps = 0.5;
    else steps = v_ > 0 ? -1 : 1;
    // With the defaults, Open after Open takes etol from 1e-7 to 2.51e-5 and ftol from 1e-7 to
    // 1.01e-5. A negative step can go below zero; the caller's 1e-8 test catches that before the
    // next kernel call.
    etol_ += steps * etol_incr_;
    ftol_ += steps * ftol_incr_;
}

// The kernel stage: CRTSFA, then its tolerance iteration. 0 when the face is
// made, 1 when it is to be built again (retry), -1 when it failed.
int FaceSheetBuilder::kernel_stage() {
    const bool ps_env = session_kind() == 1;
    int mark = 0, mark_ifail = 0;
    // This mark is set after the surface and sp-curves, unlike check_mark_, so a roll-back in the
    // loop removes what a failed CRTSFA left but keeps its inputs.
    if (ps_env) ROLSMK(&mark, &mark_ifail);
    else mark_ifail = PK_MARK_create(&mark);
    // Takes effect after curve_pass, so the first projections of an analytic face use 1, while
    // CRTSFA and any later pass use 0.
    if (analytic_) option_word_ = 0;
    const int check = 1, mode = 16303;
    int body = 0, face = 0, ifail = 0;
    state_ = 0;
    call_crtsfa(&surface_tag_, &option_word_, &loop_lists_, &etol_, &ftol_, &check, &mode, &body, &face, &state_,
                &ifail);
    previous_state_ = state_;
    last_ifail_ = ifail;
    *state_out_ = state_;
    if (state_ != kStateValid)
        log_warn("WARN : State of face gco id %d, he_id = %d, (retcod=%d)\n", face_id_, items_[face_id_].he_id,
                 state_);
    if (ifail == 0 && state_ == kStateShort) return -1;
    // On this first call ifail decides, not the state: a body with state Open or Nested is
    // accepted after the warning above. Short is the exception and fails at once.
    if (ifail == 0) {
        *body_ = body;
        face_tag_ = face;
        return 0;
    }
    // From here on the first call has failed. limit_ and attempt_ are fields, so both carry over
    // when run() comes back for another pass.
    limit_ *= 3;
    bool rollback_available = true;
    while (attempt_ < limit_) {
        if (mark_ifail != 0) {
            log_debug("INFO : No Rollback mark set\n");
            rollback_available = false;
            break;
        }
        int rb = 0;
        // The session kind picks the matching roll-back call for the mark set above. The same mark
        // is used again on each turn of the loop.
        if (ps_env) ROLBLM(&rb);
        else rb = PK_MARK_goto(mark);
        if (rb != 0) {
            rollback_available = false;
            break;
        }
        // With a user tolerance, the step is reset to a tenth of the present value, so reductions
        // are proportional. From 1e-3, single steps down give 9e-4, then 8.1e-4.
        if (v_ > 0) {
            const double e = etol_ / 10, f = ftol_ / 10;
            log_debug("INFO : etolincr changed from %11.11f", etol_incr_);
            log_continue(" to %11.11f\n", e);
            log_debug("INFO : ftolincr changed from %11.11f", ftol_incr_);
            log_continue(" to %11.11f\n", f);
            etol_incr_ = e;
            ftol_incr_ = f;
        }
        const int p = attempt_ == 0 ? state_ : previous_state_;
        change_tolerances(state_, p);
        if (etol_ < 1e-8 || ftol_ < 1e-8) {
            log_debug("INFO : Tolerance is less than Parasolid Precision ===> iteration terminating\n");
            break;
        }
        // Must stand between change_tolerances and the call: the call overwrites state_, and the
        // next turn needs the state from before it.
        previous_state_ = state_;
        body = face = 0;
        ifail = 0;
        call_crtsfa(&surface_tag_, &option_word_, &loop_lists_, &etol_, &ftol_, &check, &mode, &body, &face, &state_,
                    &ifail);
        last_ifail_ = ifail;
        *state_out_ = state_;
        if (state_ == kStateValid) break;
        log_debug("INFO : (%d) retcod = %d, (etol=%11.11f, ftol=%11.11f)\n", attempt_, state_, etol_, ftol_);
        ++attempt_;
        // State 0 or Short ends the loop, as no further tolerance step is tried from them. The
        // count has already gone up, which the tests after the loop depend on.
        if (state_ == 0 || state_ == kStateShort) {
            log_debug("INFO : ===> iteration terminating\n");
            break;
        }
    }
    // Stricter than the first call: after an iteration both a zero ifail and the Valid state are
    // required.
    if (last_ifail_ == 0 && state_ == kStateValid) {
        *body_ = body;
        face_tag_ = face;
        return 0;
    }
    // Without roll-back, two exact counts still allow another full pass by returning 1. One is the
    // last attempt before the limit, for instance attempt_ 2 with limit_ 3; the other is the first
    // repeat while 2D curves are in use. Other cases fall through to failure.
    if (!rollback_available) {
        if (attempt_ == limit_ - 1) {
            log_info("INFO : Rollback not available - but retry with DELENT anyway\n");
            ++attempt_;
            // The next pass starts from the retry values, 2.5e-5 and 1e-5 by default or a tenth of
            // the user tolerance, instead of the ones that just failed.
            etol_ = etol_retry_;
            ftol_ = ftol_retry_;
            if (body != 0 && delete_and_retry() != 0) return -1;
            return 1;
        }
        if (attempt_ == 1 && use2d_) {
            log_info("INFO: 2nd attempt to create face with orig 2D curves failed\n");
            log_info("INFO:   - re-trying by re-creating 2D curves from 3D edges\n");
            etol_ = ftol_ = 1e-7;
            attempt_ = 0;
            // With use2d_ off, the next curve pass projects the 3D edges first. It isn't switched
            // on again, so this way back is taken at most once for a face.
            use2d_ = false;
            native2d_ = false;
            if (body != 0 && delete_and_retry() != 0) return -1;
            return 1;
        }
    }
    if (body != 0) ps_delete_entity(body);
    return -1;
}

// Works on the tag in *body_, where 0 or less means there is nothing to delete and counts as
// success.
int FaceSheetBuilder::delete_and_retry() {
    int ifail = 0;
    int body = *body_ > 0 ? *body_ : 0;
    if (body == 0) return 0;
    DELENT(&body, &ifail);
    // KI_bad_tag is accepted too: the body is already gone, which is what was wanted.
    if (ifail == 0 || ifail == KI_bad_tag) return 0;
    log_error("ERROR : %d deleting sheet body before re-try\n", ifail);
    return -1;
}

// The check stage: 0 accepted, 1 retry, -1 failed.
int FaceSheetBuilder::check_stage() {
    // With nocheck set, the sheet is accepted as CRTSFA made it.
    if (run_options.nocheck) return 0;
    int body = *body_;
    int n_faults = 0, tokens = 0, entities = 0, positions = 0, ifail = 0;
    const int none = 0;
    CHCKEN(&body, &none, nullptr, &n_faults, &tokens, &entities, &positions, &ifail);
    // Both must be 0: a CHCKEN call that itself fails is treated like a body with faults.
    if (ifail == 0 && n_faults == 0) return 0;
    auto release = [&]() { release_body_check_lists(n_faults, tokens, entities, positions); };
    // Faults on a face built from stored 2D curves lead to one rebuild from the 3D edges, with the
    // starting tolerances. It doesn't count against the five check retries, and it can't repeat
    // because use2d_ goes off with it.
    if (native2d_) {
        release();
        screen_print("INFO: retrying face create with 2D curve re-create from 3D edge\n");
        log_info("INFO: retrying face create with 2D curve re-create from 3D edge\n");
        etol_ = ftol_ = 1e-7;
        use2d_ = false;
        native2d_ = false;
        attempt_ = 0;
        ps_delete_entity(body);
        *body_ = -1;
        return 1;
    }
    // With ps_use2d set, there is no fault report and no tighter projection; the face fails here
    // and the caller gets the CHCKEN ifail.
    if (run_options.ps_use2d) {
        release();
        last_ifail_ = ifail;
        return -1;
    }
    report_chcken_faults(tokens, entities, positions, n_faults);
    release();
    // The kernel call itself had worked, so a face given up because of its faults returns -1 with
    // an ifail of 0.
    last_ifail_ = 0;
    log_error("ERROR : CHCKEN gives %d errors\n", n_faults);
    if (chcken_retries_ >= 5) return -1;
    ++chcken_retries_;
    // Each retry projects the edges more tightly: 2e-9 first, then 2e-10, down to 2e-13 on the
    // fifth.
    proj_tol1_ = chcken_retries_ == 1 ? proj_tol2_ / 10 : proj_tol1_ / 10;
    // Going back to the mark removes the body along with the surface and curves, so *body_ is just
    // reset and nothing is deleted by tag.
    PK_MARK_goto(check_mark_);
    *body_ = -1;
    log_info("INFO : Rolling back PS.  Attempt count =  %d  tol  = %11.11f\n", chcken_retries_, proj_tol1_);
    return 1;
}

// Reversing a second time undoes the first. The flag is cleared beforehand, so a further call
// leaves the surface alone.
void FaceSheetBuilder::restore_direction() {
    if (!reversed_) return;
    reversed_ = false;
    reverse_face_surface(items_, block_->num_ents, face_id_);
}

// Reports a failed face and gives back -1 for run() to return. It must run before free_lists(),
// because the dump reads the kernel lists through loop_lists_.
int FaceSheetBuilder::fail_after_kernel() {
    const bool dump = std::getenv("KWC_SPFACE_DUMP") != nullptr;
    if (dump && loop_lists_ != 0) dump_sp_curve_lists(loop_lists_);
    if (last_ifail_ == KI_invalid_surface && !run_options.ps_use2d) {
        log_error("ERROR : creating sheet body using CRTSFA - invalid surface\n");
        print_gco_data(&items_[surface_id_]);
    }
    log_debug("ERROR: failed face gco id %d, he_id = %d, (retcod=%d (%d), etol=%11.11f, ftol=%11.11f)\n", face_id_,
              items_[face_id_].he_id, state_, previous_state_, etol_, ftol_);
    if (v_ > 0)
        log_debug("ERROR:                                    (retcod=%d, etol=%11.11f, ftol=%11.11f)\n",
                  previous_state_, v_, v_);
    if (run_options.debug) {
        check_gco_face(block_, face_id_, face_, 2, 0.001);
        if (dump) {
            if (dump_writer == nullptr) {
                log_debug("face %d not dumped: no GCO file writer\n", face_id_);
            } else if (in_block(block_, face_->solid)) {
                // The solid is copied into a block owned here, so the writer gets just that solid
                // and not the whole model. The copy is freed below whenever it holds data, even if
                // copying reported an error.
                gco_block copy{nullptr, 0, 0, 0};
                if (copy_brep_block(items_, block_->num_ents, face_->solid, &copy) == 0) {
                    const std::string name = ps_face_dump_name(run_options.progress_file, face_id_);
                    dump_writer(name.c_str(), 2, copy.gco_data, copy.num_ents);
                }
                if (copy.gco_data != nullptr) free_gco_block(&copy);
            }
        }
    }
    *ifail_out_ = last_ifail_;
    return -1;
}

int FaceSheetBuilder::run() {
    *body_ = -1;
    // Nothing has been made in the kernel at this point, so there is nothing to free; the
    // destructor of nocheck_ deals with the interface parameters.
    if (!set_up()) return -1;
    for (;;) {
        if (make_surface() != 0) {
            restore_direction();
            return -1;
        }
        if (curve_pass() != 0) {
            free_lists();
            return -1;
        }
        const int made = kernel_stage();
        if (made < 0) {
            const int status = fail_after_kernel();
            free_lists();
            *body_ = -1;
            return status;
        }
        if (made > 0) {
            *body_ = -1;
            continue;
        }
        const int checked = check_stage();
        // A retry goes back to make_surface with the surface still reversed in the block. That is
        // why restore_direction() waits until the check has given its final answer.
        if (checked > 0) continue;
        restore_direction();
        if (checked < 0) {
            const int status = fail_after_kernel();
            free_lists();
            // After a failed check the sheet still exists under *body_, whereas a failed kernel
            // stage has not put a tag there. The deletion is therefore needed in this branch.
            if (*body_ > 0) ps_delete_entity(*body_);
            *body_ = -1;
            return status;
        }
        break;
    }
    free_lists();
    if (kwl_debug_) log_info("INFO : face (%d) has been created by CRTSFA\n", face_tag_);
    // The edges are matched once the face is final, since each retry makes new tags. row_ is -1
    // when there is no XT output or the solid's id is outside the block.
    match_ps_face_edges(face_tag_, block_, face_id_, row_);
    *ifail_out_ = 0;
    return 0;
}

}  // namespace

int face_to_ps_sheet_body(gco_block* block, int32_t face_id, int* body, int* ifail, int* state) {
    // Null outputs are pointed at local cells, so the builder can write through them without
    // testing. A caller that passes a null body can't get at the sheet afterwards.
    int body_cell = -1, ifail_cell = 0, state_cell = 0;
    if (body == nullptr) body = &body_cell;
    if (ifail == nullptr) ifail = &ifail_cell;
    if (state == nullptr) state = &state_cell;
    *body = -1;
    if (block == nullptr || block->gco_data == nullptr) return -1;
    // An id of 0 is taken as attributes not defined yet; they are defined before the builder makes
    // any geometry.
    if (ps_attribute_defs().id == 0) define_ps_attributes();
    FaceSheetBuilder builder(block, face_id, body, ifail, state);
    return builder.run();
}

// ---- Surface and wire bodies of one face ---------------------------------

int face_to_surface_and_wire_bodies(gco_block* block, int32_t face_id, int* assembly) {
    // Collects loose geometry in an assembly: one sheet from the surface unless it is a plane, and
    // one wire body per edge entry. It returns -1 for a null output, an id that is no face, or a
    // failed CREASS. Later failures set error_counter and still give 0 with what could be made, so
    // callers must look at both.
    if (assembly == nullptr) return -1;
    *assembly = -1;
    if (!in_block(block, face_id) || slot_entity_type(block->gco_data, face_id) != GCO_FACE) {
        log_error("  Error creating assembly when processing face %d as wire body\n", face_id);
        error_counter = 1;
        return -1;
    }
    gco_data* items = block->gco_data;
    auto* face = static_cast<gco_face*>(items[face_id].entity);
    InterfaceParameters parameters("Errors in applying nocheck requirements for ATTGEO %d %d\n",
                                   "Errors in resetting nocheck requirements for ATTGEO %d %d\n");
    // Applied whatever the nocheck option says, unlike in the face builder. The destructor puts
    // the parameters back if CREASS fails below.
    parameters.apply();
    int ifail = 0, assy = 0;
    const int assembly_class = KI_assembly_collective, instance_class = KI_instance_positioning, no_transform = 0;
    CREASS(&assembly_class, &assy, &ifail);
    if (ifail != 0) {
        screen_error("  Error creating assembly when processing face %d as wire body\n", face_id);
        log_error_progress_only("  Error creating assembly when processing face %d as wire body\n", face_id);
        error_counter = 1;
        return -1;
    }
    // Reports faults but doesn't reject the body, which is added to the assembly either way. The
    // message for one fault takes its token and the one for several takes their number, so the two
    // formats aren't interchangeable.
    auto check_body = [&](int body, const char* one, const char* many) {
        if (run_options.nocheck) return;
        int n = 0, tokens = 0, entities = 0, positions = 0, fail = 0;
        const int none = 0;
        CHCKEN(&body, &none, nullptr, &n, &tokens, &entities, &positions, &fail);
        if (n > 0) {
            int first_token = 0;
            const int first = 1, one_value = 1;
            GTINLI(&tokens, &first, &one_value, &first_token, &fail);
            if (n == 1) log_error(one, first_token);
            else log_error(many, n);
            error_counter = 1;
            release_body_check_lists(n, tokens, entities, positions);
        }
    };
    const int32_t surface_id = face->surfid;
    if (in_block(block, surface_id) && slot_entity_type(items, surface_id) != GCO_PLANE) {
        if (face->dirn < 0) reverse_surface(&items[surface_id]);
        const char* name = " ";
        int surface = 0;
        if (create_ps_surface(&items[surface_id], &name, &surface) != 0 || surface == 0) {
            log_error("Error in creation of surface id %d for face %d\n", surface_id, face_id);
            error_counter = 1;
        } else {
            log_gco_tag_map(surface_id, items[surface_id].he_id, surface, 0, name);
            int f = 0, shell = 0, body = 0;
            const int option = 0;
            ifail = 0;
            // The surface alone is passed, so this sheet isn't trimmed by the edges of the face;
            // those come as separate wire bodies below.
            CRBYGE(&surface, &option, &f, &shell, &body, &ifail);
            if (ifail != 0) {
                log_error("Error %d in creating body from surface\n", ifail);
                error_counter = 1;
            } else {
                check_body(body, "Sheet body face creation - CHCKEN error %d\n",
                           "Sheet body face creation - CHCKEN gives %d errors \n");
                int instance = 0;
                CREINS(&assy, &body, &instance_class, &no_transform, &instance, &ifail);
                if (ifail != 0) {
                    log_error("  Error adding Sheet Body instance\n");
                    error_counter = 1;
                }
            }
        }
    } else if (!in_block(block, surface_id)) {
        log_error("Error in creation of surface id %d for face %d\n", surface_id, face_id);
        error_counter = 1;
    }
    long long total = 0;
    // If an array is missing or a count is negative, the wire part is skipped as a whole and the
    // surface body stays in the assembly.
    bool sound = face->ndom > 0 && face->nedges != nullptr && face->edgeptr != nullptr && face->direction != nullptr;
    for (int32_t d = 0; sound && d < face->ndom; ++d) {
        if (face->nedges[d] < 0) sound = false;
        else total += face->nedges[d];
    }
    long long i = 0;
    for (int32_t d = 0; sound && d < face->ndom; ++d) {
        // The end of this domain's entries in the flat edge array. Errors below set i to it before
        // leaving, so the next domain starts in the right place: with counts 4 and 3, a failure at
        // entry 1 goes on at entry 4.
        const long long end = i + face->nedges[d];
        for (; i < end; ++i) {
            const int32_t edge_id = face->edgeptr[i];
            if (edge_id <= 0) continue;
            // Stays -1 if the entry isn't an edge, so the test below reports it together with a
            // curve that can't be made.
            int32_t curve_id = -1;
            if (in_block(block, edge_id) && slot_entity_type(items, edge_id) == GCO_EDGE)
                curve_id = static_cast<const gco_edge*>(items[edge_id].entity)->curvid;
            const int sense = face->direction[i] < 1 ? -1 : 1;
            int curve = 0;
            const char* name = nullptr;
            if (!in_block(block, curve_id) || create_ps_edge_curve(&items[curve_id], sense, &name, &curve) != 0 ||
                curve == 0) {
                log_error("Error in creation of curve id %d for face %d\n", curve_id, face_id);
                error_counter = 1;
                i = end;
                break;
            }
            double ends[6];
            // For a reversed sense the end of the curve is evaluated first, so ends[0..2], and
            // with it p0, is the start in the direction of the new edge.
            const double fractions[2] = {sense < 0 ? 1.0 : 0.0, sense < 0 ? 0.0 : 1.0};
            if (eval_gco_curve(items, curve_id, 2, fractions, 1, ends) != 0) {
                log_error("Error in evaluation of vertex for curve id %d for face %d\n", curve_id, face_id);
                error_counter = 1;
                i = end;
                break;
            }
            int p0 = 0, p1 = 0;
            if (create_ps_point(ends, &p0) != 0 || create_ps_point(ends + 3, &p1) != 0) {
                log_error("Error in creation of vertex for curve id %d for face %d\n", curve_id, face_id);
                error_counter = 1;
                i = end;
                break;
            }
            // The parts of a minimal wire body: a body, shell, face, loop and edge with two
            // vertices. types and ids are parallel arrays, so the edge is number 5 and the
            // vertices are 6 and 7.
            const int types[7] = {KI_class_body, KI_class_shell, KI_class_face, KI_class_loop,
                                  KI_class_edge, KI_class_vertex, KI_class_vertex};
            const int ids[7] = {1, 2, 3, 4, 5, 6, 7};
            // The children of parts 1 to 5 by number. The loop holds the edge twice, as 5 and -5,
            // so it runs along the edge and back; the edge lists its start vertex 6 before its end
            // vertex 7.
            const int c1[1] = {2}, c2[1] = {3}, c3[1] = {4}, c4[2] = {5, -5}, c5[2] = {6, 7};
            int child_lists[7] = {0, 0, 0, 0, 0, 0, 0};
            int type_list = 0, id_list = 0, children = 0;
            // The chain stops at the first list that can't be made, and the tags after it stay 0.
            // The entries for the two vertices are 0 in any case, as they have no children.
            bool lists = create_int_list(c1, 1, &child_lists[0]) == 0 && create_int_list(c2, 1, &child_lists[1]) == 0 &&
                         create_int_list(c3, 1, &child_lists[2]) == 0 && create_int_list(c4, 2, &child_lists[3]) == 0 &&
                         create_int_list(c5, 2, &child_lists[4]) == 0 && create_int_list(types, 7, &type_list) == 0 &&
                         create_int_list(ids, 7, &id_list) == 0 && create_tag_list(child_lists, 7, &children) == 0;
            int tags = 0, state = 0, failing = 0;
            ifail = 0;
            const int body_class = KI_topology_general;
            if (lists) CRTOBY(&body_class, &type_list, &id_list, &children, &tags, &state, &failing, &ifail);
            // The lists are just input to CRTOBY, so they are deleted before its result is looked
            // at, which covers both success and failure.
            for (int list : child_lists) ps_delete_entity(list);
            ps_delete_entity(type_list);
            ps_delete_entity(id_list);
            ps_delete_entity(children);
            if (!lists || ifail != 0 || state != KI_topology_ok) {
                log_error("CRTOBY error %d ret code %d\n", ifail, state);
                error_counter = 1;
                i = end;
                break;
            }
            // The tags are used in the order of ids, shifted by one: entity[0] is the body,
            // entity[4] the edge, entity[5] and entity[6] its start and end vertices.
            int entity[7] = {0};
            const int first = 1, seven = 7;
            GTTGLI(&tags, &first, &seven, entity, &ifail);
            ps_delete_entity(tags);
            if (ifail != 0) {
                log_error("Error %d in reading list of topology tags\n", ifail);
                error_counter = 1;
                i = end;
                break;
            }
            const int one = 1;
            // CRTOBY makes topology without geometry, so the curve and then the two points are
            // attached here, before the check looks at the body.
            ATTGEO(&entity[4], &curve, &one, &ifail);
            if (ifail != 0) {
                log_error("Error %d in attaching curve to edge\n", ifail);
                error_counter = 1;
                i = end;
                break;
            }
            ATTGEO(&entity[5], &p0, &one, &ifail);
            if (ifail == 0) ATTGEO(&entity[6], &p1, &one, &ifail);
            if (ifail != 0) {
                log_error("Error %d in attaching point to vertex\n", ifail);
                error_counter = 1;
                i = end;
                break;
            }
            check_body(entity[0], "Wire body face creation - CHCKEN error %d\n",
                       "Wire body face creation - CHCKEN gives %d errors \n");
            int instance = 0;
            CREINS(&assy, &entity[0], &instance_class, &no_transform, &instance, &ifail);
            if (ifail != 0) {
                log_error("  Error adding wire body instance\n");
                error_counter = 1;
            }
        }
        i = end;
    }
    (void)total;
    // Done explicitly so that the parameters are back before the assembly is handed over; the
    // destructor then finds nothing left to do.
    parameters.restore();
    *assembly = assy;
    return 0;
}
