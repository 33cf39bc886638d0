// Body from open-solid topology (see the header).
//
// The open solid is copied into a working block of its own (the caller's
// block is not changed), healed and given its tolerance attributes there;
// its topology is made with its holes closed by extra faces, which are
// pierced again; then the faces, edges and vertices get their geometry as
// in the B-rep solid's build. When geometry cannot be attached or a check
// is not accepted, the body and every geometry made for it are deleted, so
// that the caller's face-by-face route starts from a clean session.
#include "parasolid/ps_osol_body.h"

#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "blockops/solid_blocks.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_body_geometry.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_osol_topology.h"
#include "parasolid/ps_signals.h"
#include "platform/pk/pk_classic.h"
#include "repair/brep_preparation.h"
#include "repair/solid_fix.h"

namespace {

// Tags listed per line in the clean-up's debug lists.
constexpr int kTagsPerLine = 10;

// Only settings from 1 to 99 switch tolerant modelling on. 0, negative values and 100 or more
// leave it off, and the same test guards the tolerance steps in prepare, kernel_work and
// check_body.
bool osol_tolerant_modelling() { return run_options.pstolmodel >= 1 && run_options.pstolmodel <= 99; }

// A line is closed after each tenth tag and after the last one, so 23 tags give lines of 10, 10
// and 3. An empty list prints nothing.
void log_tag_lines(const std::vector<int>& tags) {
    for (size_t i = 0; i < tags.size(); ++i) {
        const bool line_end = (i + 1) % kTagsPerLine == 0 || i + 1 == tags.size();
        log_continue("%d%c", tags[i], line_end ? '\n' : ' ');
    }
}

// Whether tag still names a kernel entity.
bool kernel_entity_alive(int tag) {
    int codes[KI_max_entity_codes] = {0};
    int n = 0, ifail = 0;
    ENENTY(&tag, codes, &n, &ifail);
    // All three conditions are needed: a failed query, an empty code list or a zero first code
    // each count as not alive, and clean_up then skips the tag.
    return ifail == 0 && n > 0 && codes[0] != 0;
}

// One open solid's build.
class OsolBuild {
public:
    OsolBuild(gco_block* caller, int32_t id, int* body) : caller_(caller), id_(id), body_out_(body) {}
    ~OsolBuild() {
        // run has several early returns, some before the copy exists. Freeing here covers them
        // all, and the null test skips a block that was never filled.
        if (work_.gco_data != nullptr) free_gco_block(&work_);
    }

    int run();

private:
    int prepare();
    int kernel_work();
    int check_body(int body);
    void clean_up();
    // The setup holds pointers to work_ and record_, so it must not outlive this object. Whatever
    // the attach calls note in record_ is what clean_up later undoes.
    PsGeometryAttach attach_setup() {
        PsGeometryAttach how;
        how.block = &work_;
        how.solid_label = id_;
        how.row = row_;
        how.vertex_topology = "opensolid";
        how.record = &record_;
        return how;
    }

    gco_block* caller_;
    int32_t id_;
    int* body_out_;
    gco_block work_{nullptr, 0, 0, 0};
    int row_ = -1;
    // This start value applies only when healing is off; prepare replaces it otherwise.
    double vertex_tolerance_ = 1e-8;
    ps_osol_topology topology_;
    PsNocheckParameters nocheck_;
    PsGeometryRecord record_;
    // A positive count means fault_lists_ holds lists from the last CHCKEN that still have to be
    // released. Any path that releases them, or whose check failed, must set the count back to 0,
    // or run would release them again.
    int faults_ = 0;
    int fault_lists_[3] = {0, 0, 0};
};

int OsolBuild::run() {
    if (ps_attribute_defs().colour == 0 || ps_attribute_defs().id == 0) define_ps_attributes();
    // A null block gives type 0 without being read, and live_type is asked before anything indexes
    // the block with id_.
    const int type = caller_ != nullptr ? live_type(caller_->gco_data, caller_->num_ents, id_) : 0;
    if (body_out_ == nullptr || (type != GCO_OPEN_SOLID && type != GCO_BREP)) {
        log_error("Error - entity %d is not an open solid\n", id_);
        return -1;
    }
    // The row is looked up through the caller's block because id_ is an index there. In the
    // working copy the solid is addressed as entity 0.
    if (ps_output_state().xt_output) row_ = find_he_id_table_row(caller_->gco_data[id_].he_id);
    if (copy_brep_block(caller_->gco_data, caller_->num_ents, id_, &work_) != 0) {
        log_info("Failed to copy brep to block\n");
        return -1;
    }
    prepare();
    if (osol_topology_with_extra_faces(&work_, 0, &topology_) != 0) return -1;
    const ps_osol_topology& t = topology_;
    const size_t entities = t.tags.size();
    // kernel_work indexes tags and the id lists without further checks, so their sizes are settled
    // here. With first_vertex() at 20 and 8 vertices, at least 28 tags are required, and each id
    // list must match its count exactly.
    if (entities < static_cast<size_t>(t.first_vertex() + t.vertices) || t.face_ids.size() != static_cast<size_t>(t.faces) ||
        t.edge_ids.size() != static_cast<size_t>(t.edges) || t.vertex_ids.size() != static_cast<size_t>(t.vertices)) {
        log_error("Error in topology of open solid %d: %zu tags\n", id_, entities);
        int body = t.body_tag();
        int ifail = 0;
        // No geometry has been made yet, so deleting the body is enough and clean_up is not
        // needed.
        if (body != 0) DELENT(&body, &ifail);
        return -1;
    }
    const int result = run_kernel_work(id_, [this] { return kernel_work(); });
    // kernel_work restores the parameters itself on its normal path, but its early returns during
    // attachment skip that. This second call covers them, so restore has to accept being called
    // twice, or without a preceding apply.
    nocheck_.restore();
    if (result != 0) clean_up();
    // The lists are kept until here because the fault analysis reads them. This also runs for a
    // body that was kept in spite of its faults.
    if (faults_ > 0 && release_body_check_lists(faults_, fault_lists_[0], fault_lists_[1], fault_lists_[2]) != 0)
        log_error("Error in clean up for opensolid topology\n");
    return result;
}

// Healing and the tolerance attributes, on the working copy; failures are
// only logged.
int OsolBuild::prepare() {
    if (run_options.heal) {
        // A positive heal_tol wins; otherwise the tolerance is 0.001 in scaled units, so a unit
        // scale of 0.001 gives 1.
        const double tolerance = run_options.heal_tol > 0 ? run_options.heal_tol : 0.001 / run_unit_scale();
        // A kernel scale of 1000 gives 2.5e-7. The value goes into the healing and then into the
        // tolerance step below.
        vertex_tolerance_ = 2.5e-10 * ps_kernel_scale();
        if (fix_solid(&work_, 0, tolerance, vertex_tolerance_) != 0)
            log_error("Unsuccessful result for healing process\n");
    }
    // This follows the healing so that the tolerances are worked out on the healed copy, not on
    // geometry that is about to change.
    if (osol_tolerant_modelling()) {
        if (set_edge_vertex_tolerances(&work_, 0, &vertex_tolerance_) != 0)
            log_error("Error in edge and vertex tolerance calcs for tolerant modelling\n");
        if (run_options.vertex_check && check_vertex_edge_curve_tolerances(&work_, 0) != 0)
            log_error("Error in checks for vertex edge curve tolerance\n");
    }
    return 0;
}

int OsolBuild::kernel_work() {
    if (run_options.nocheck) nocheck_.apply();
    const PsGeometryAttach how = attach_setup();
    std::vector<int>& tags = topology_.tags;
    const ps_osol_topology& t = topology_;
    // The k-th face id belongs to the k-th tag from first_face(), and edges and vertices are
    // paired likewise. The first failure returns at once, leaving run to undo what was attached so
    // far.
    for (int k = 0; k < t.faces; ++k) {
        const int face_tag = tags[static_cast<size_t>(t.first_face() + k)];
        int surface_tag = 0;
        if (attach_ps_face_geometry(how, t.face_ids[static_cast<size_t>(k)], face_tag, &surface_tag) != 0) return -1;
        log_debug("INFO : attaching face %d to surface %d\n", face_tag, surface_tag);
    }
    for (int k = 0; k < t.edges; ++k)
        if (attach_ps_edge_geometry(how, t.edge_ids[static_cast<size_t>(k)], tags[static_cast<size_t>(t.first_edge() + k)]) != 0)
            return -1;
    for (int k = 0; k < t.vertices; ++k)
        if (attach_ps_vertex_geometry(how, t.vertex_ids[static_cast<size_t>(k)],
                                      tags[static_cast<size_t>(t.first_vertex() + k)]) != 0)
            return -1;
    // The changed checking parameters cover only the attachment; tolerances, repairs and the body
    // check run with the restored ones.
    nocheck_.restore();

    if (osol_tolerant_modelling()) {
        for (int k = 0; k < t.edges; ++k)
            set_edge_kernel_tolerance(&work_, t.edge_ids[static_cast<size_t>(k)],
                                      &tags[static_cast<size_t>(t.first_edge() + k)], run_options.pstolmodel);
        for (int k = 0; k < t.vertices; ++k)
            set_vertex_kernel_tolerance(&work_, t.vertex_ids[static_cast<size_t>(k)],
                                        &tags[static_cast<size_t>(t.first_vertex() + k)]);
    }

    const int body = t.body_tag();
    attach_ps_attributes(work_.gco_data, 0, body, row_);
    // The repairs come before the check, so that it judges the repaired body.
    if (run_options.repair_bodies) {
        repair_kernel_edges(t.edges, &tags[static_cast<size_t>(t.first_edge())]);
        repair_kernel_faces(t.faces, &tags[static_cast<size_t>(t.first_face())]);
        repair_kernel_shells(body);
    }
    // With nocheck set, the check is skipped entirely, and with it mending and fault analysis.
    if (!run_options.nocheck && check_body(body) != 0) return -1;
    if (run_options.pssimp) simplify_ps_body(body);
    log_gco_tag_map(id_, caller_->gco_data[id_].he_id, body, ps_ifail(), "sheet body");
    if (run_options.mprops) report_ps_mass_properties(body);
    *body_out_ = body;
    // The tag is handed out only at this point, so every failure leaves the caller with the 0 set
    // by osol_topology_to_ps_body.
    return 0;
}

// Check mode: the body checked; faults are mended (with KW_PS_MEND) or
// analysed, which decides whether the body is kept. 0 to keep it, -1 not.
int OsolBuild::check_body(int body) {
    const int no_options = 0;
    int ifail = 0;
    CHCKEN(&body, &no_options, nullptr, &faults_, &fault_lists_[0], &fault_lists_[1], &fault_lists_[2], &ifail);
    if (ifail != 0) {
        // After a failed check the count and lists are not to be relied on; zero keeps run from
        // releasing them.
        faults_ = 0;
        log_error("Error %d in checking body tag %d of solid %d\n", ifail, body, id_);
        return -1;
    }
    if (faults_ == 0) return 0;
    if (osol_tolerant_modelling())
        log_info("INFO : CHCKEN returns error %d (%d faults) for sheet body tag %d\n", ifail, faults_, body);
    int mend_state = 0;
    bool mend_tried = false;
    if (std::getenv("KW_PS_MEND") != nullptr) {
        mend_tried = true;
        log_info("Solid mend attempt in progress\n");
        const int option = 1;
        int mend_ifail = 0;
        MENDEN(&body, &option, &mend_state, &mend_ifail);
        // A clean ifail is not enough: the state must also report the mend as done. Otherwise the
        // first check's lists stay valid and the analysis below decides.
        if (mend_ifail == 0 && mend_state == KI_mend_done) {
            // The second CHCKEN overwrites the three list tags, so the old lists must be released
            // first.
            if (release_body_check_lists(faults_, fault_lists_[0], fault_lists_[1], fault_lists_[2]) != 0)
                log_error("Error in clean up for opensolid topology\n");
            faults_ = 0;
            int check_ifail = 0;
            CHCKEN(&body, &no_options, nullptr, &faults_, &fault_lists_[0], &fault_lists_[1], &fault_lists_[2],
                   &check_ifail);
            if (check_ifail != 0) faults_ = 0;
            log_info("Solid mend successful ");
            // A mended body has to pass without faults. If some remain it is refused here without
            // analysis, and run releases the new lists.
            if (check_ifail == 0 && faults_ == 0) {
                log_continue(" - CHCKEN OK\n");
                return 0;
            }
            log_continue(" - but CHCKEN gives %d faults, ifail = %d\n", faults_, check_ifail);
            return -1;
        }
    }
    const ps_osol_topology& t = topology_;
    const int analysis = analyse_body_check_faults(body, fault_lists_[0], fault_lists_[1], fault_lists_[2], faults_,
                                                   &work_, 0, t.tags.data(), t.first_face(), t.faces, t.first_edge(),
                                                   t.edges, t.edge_ids.data());
    // Only the result 10 keeps the body; any other value refuses it. faults_ stays positive in
    // both cases.
    if (analysis == 10) return 0;
    log_error("CHCKEN gives %d errors - MENDEN returns %d, retcod = %d\n", faults_, analysis, mend_state);
    if (mend_tried) log_error("Solid mend unsuccessful\n");
    return -1;
}

// After a failure: the body deleted; when that fails, the geometry attached
// so far detached and the geometry made deleted, newest first. Geometry that
// outlives its body is deleted too, so that nothing made here is left.
void OsolBuild::clean_up() {
    int body = topology_.body_tag();
    int ifail = 0;
    if (body != 0) DELENT(&body, &ifail);
    // Detaching is needed only while the body still exists and holds its geometry. The deletion
    // loop further down runs either way.
    if (body != 0 && ifail != 0) {
        log_error("Error %d in deleting sheet body tag %d\n", ifail, body);
        if (kwl_debug()) {
            log_info("INFO : detatching geom tags :\n");
            log_tag_lines(record_.attached);
        }
        for (auto it = record_.attached.rbegin(); it != record_.attached.rend(); ++it) {
            int entity = *it;
            int detach_ifail = 0;
            DETGEO(&entity, &detach_ifail);
            if (detach_ifail != 0) log_error("Error %d in detatching geometry tag %d\n", detach_ifail, entity);
        }
        if (kwl_debug()) {
            log_info("INFO : deleting geom ents :\n");
            log_tag_lines(record_.geometry);
        }
    }
    for (auto it = record_.geometry.rbegin(); it != record_.geometry.rend(); ++it) {
        int geometry = *it;
        // Geometry may already have gone with the body, so each tag is tested before it is
        // deleted; a dead one is passed over without an error.
        if (!kernel_entity_alive(geometry)) continue;
        int delete_ifail = 0;
        DELENT(&geometry, &delete_ifail);
        if (delete_ifail != 0) log_error("Error %d in deleting geometry ent tag %d\n", delete_ifail, geometry);
    }
}

}  // namespace

int osol_topology_to_ps_body(gco_block* block, int32_t id, int* body) {
    // A null pointer is let through here and refused by run with -1.
    if (body != nullptr) *body = 0;
    OsolBuild build(block, id, body);
    return build.run();
}
