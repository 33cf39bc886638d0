// Open solid to sheet bodies (see the header).
//
// Sections: small helpers; the working state of one call (OpenSolidRoute):
// set-up and separation, one pass over the separated open solids (per solid:
// preparation, the topology route, the face-by-face route), the restart with
// full preparation, sewing, the small-body filter and the attributes; the
// face creation fault report.
//
// The caller's block is only read: the work is done on the separated copy
// (and on the block prepare_brep makes of one separated solid). The tags
// made reach the caller only at the end, once each, every one naming a live
// kernel body or assembly.
#include "parasolid/ps_open_solid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "facet/degenerate_surfaces.h"
#include "blockops/solid_blocks.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_face_separation.h"
#include "parasolid/ps_face_sheet.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_osol_body.h"
#include "parasolid/ps_routes.h"
#include "parasolid/ps_sew_bodies.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"
#include "repair/brep_preparation.h"
#include "repair/face_edge_curve_rebuild.h"
#include "repair/face_separation.h"
#include "repair/face_separation_helpers.h"
#include "repair/knot_line_corners.h"

namespace {

// Face creation states of the per-face builder.
constexpr int kFaceStateValid = 16401;
constexpr int kFaceStateRedundant = 16402;
// The state word before a face is made: none of the builder's states, so
// that a face that fails before the kernel's face call is never judged by
// the state of the face before it.
constexpr int kFaceStateUnset = 0;

// IDCOEN code that lists the faces of a body.
constexpr int kListFaces = 5004;

// The words printed before an entity's he_id.
const char* osol_source_label() { return std::strlen(entity_id_label) >= 20 ? "" : entity_id_label; }

// The faces of the first shell of solid id of block; empty when it has none
// or its shell data cannot be read.
std::vector<int32_t> osol_first_shell_faces(const gco_block* block, int32_t id) {
    std::vector<int32_t> out;
    const int type = slot_entity_type(block->gco_data, id);
    if (id < 0 || id >= block->num_ents || (type != GCO_BREP && type != GCO_OPEN_SOLID)) return out;
    const auto* brep = static_cast<const gco_brep*>(block->gco_data[id].entity);
    if (brep->nshells <= 0 || brep->nfaces == nullptr || brep->faceid == nullptr) return out;
    const int32_t n = brep->nfaces[0];
    if (n <= 0 || brep_face_total(brep->nshells, brep->nfaces) < n) return out;
    out.assign(brep->faceid, brep->faceid + n);
    return out;
}

int32_t osol_he_id(const gco_block* block, int32_t id) {
    return id >= 0 && id < block->num_ents ? block->gco_data[id].he_id : -1;
}

// The separated array as a block of its filled slots, so that the stages
// that take a block (and may grow it) can work on it.
gco_block osol_wrap_slots(gco_data* slots, int32_t count) {
    gco_block b{};
    b.gco_data = slots;
    b.num_ents = slots ? count : 0;
    b.max_ents = b.num_ents;
    b.source_system = 0xFFFFFFFFu;
    return b;
}

// The faces of all shells of solid id (0 when its shell data is unreadable).
int64_t osol_solid_face_total(const gco_block* block, int32_t id) {
    const auto* solid = static_cast<const gco_brep*>(block->gco_data[id].entity);
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    return total > 0 && total <= INT32_MAX && solid->faceid != nullptr ? total : 0;
}

// The entries of the solid's face list that the separation should give one
// open solid each: all but those naming a face a stage has removed (its
// slot's he_id negative). An entry that names no face is bad input and
// counts: its face is missing from the output.
int64_t osol_live_face_count(const gco_block* block, int32_t id) {
    const auto* solid = static_cast<const gco_brep*>(block->gco_data[id].entity);
    const int64_t total = osol_solid_face_total(block, id);
    int64_t n = 0;
    for (int64_t k = 0; k < total; ++k) {
        const int32_t face = solid->faceid[k];
        const bool removed = face > 0 && face < block->num_ents &&
                             slot_entity_type(block->gco_data, face) == GCO_FACE && block->gco_data[face].he_id < 0;
        n += !removed;
    }
    return n;
}

// The open solids of a separated array (one per face separated).
int64_t osol_count_open_solids(const gco_block& separated) {
    int64_t n = 0;
    for (int32_t slot = 0; slot < separated.num_ents; ++slot)
        n += slot_entity_type(separated.gco_data, slot) == GCO_OPEN_SOLID;
    return n;
}

void osol_free_kernel_entity(int tag) {
    if (tag <= 0) return;
    int ifail = 0;
    DELENT(&tag, &ifail);
}

// The working state of one call.
class OpenSolidRoute {
public:
    OpenSolidRoute(gco_block* block, int32_t id) : block_(block), id_(id) {}
    int run(std::vector<int>* bodies, int* faces_made, int* faces_failed);

private:
    enum class PassEnd { done, restart };
    enum class FaceEnd { made, passed_over, abandon_solid, restart, failed };

    int separate(gco_block* into, bool reserve);
    PassEnd pass();
    PassEnd one_open_solid(int32_t slot);
    bool topology_route(gco_block* work, int32_t solid, const std::vector<int32_t>& faces);
    FaceEnd make_face(gco_block* work, const std::vector<int32_t>& faces, size_t position, bool badly_prepared,
                      int split_points);
    void fail_face(gco_block* work, int32_t face, int ifail, int state, bool badly_prepared);
    void keep_face_body(int body, int32_t he_id, size_t position, bool badly_prepared, int split_points);
    void sew();
    void filter();
    void keep_live_unique_tags();
    void drop_pass_results();

    gco_block* block_;
    int32_t id_;
    bool debug_ = false;
    bool restarted_ = false;
    bool use2d_at_start_ = false;
    bool brep_ = false;        // the solid is a B-rep solid (type 26)
    double sewing_tolerance_ = -1;
    gco_block separated_{};    // the separated open solids
    gco_block reserve_{};      // the second separation, for the restart (ps_use2d)
    std::vector<int> tags_;    // bodies and assemblies kept in this pass
    int made_ = 0;             // faces made in this pass
    int failed_ = 0;           // faces failed in this pass
    int handled_ = 0;          // open solids handled in this pass
};

int OpenSolidRoute::separate(gco_block* into, bool reserve) {
    gco_data* slots = nullptr;
    int32_t count = 0;
    const int status = separate_solid_faces(block_, id_, &slots, &count);
    if (count < 0) count = 0;
    if (status != 0 && count == 0) {
        gco_block empty = osol_wrap_slots(slots, 0);
        free_gco_block(&empty);   // frees the array, which holds no entity
        if (!reserve) log_error("Error in separation of brep solid faces for Parasolid\n");
        return -1;
    }
    if (status != 0 && !reserve) {
        log_error("Error detected in separation of brep solid faces\n");
        log_error("...continuing with successfully extracted faces\n");
    }
    *into = osol_wrap_slots(slots, count);
    return 0;
}

int OpenSolidRoute::run(std::vector<int>* bodies, int* faces_made, int* faces_failed) {
    debug_ = std::getenv("KWL_DEBUG") != nullptr;
    const int grouped = solid_has_grouped_faces(block_, id_);
    if (ps_attribute_defs().id == 0) define_ps_attributes();

    use2d_at_start_ = run_options.ps_use2d != 0;
    const int32_t saved_use2d = run_options.ps_use2d;
    double tolerance = 0;
    if (get_sewing_tolerance(block_->gco_data, id_, &tolerance) == 1) {
        sewing_tolerance_ = tolerance / 1000.0;
        log_debug("INFO : Opensolid %d has a sewing tolerance %f\n", id_, sewing_tolerance_);
    }
    const bool brep = slot_entity_type(block_->gco_data, id_) == GCO_BREP;
    if (debug_)
        log_info("INFO : Opensolid %d has %lld faces\n", id_, static_cast<long long>(osol_solid_face_total(block_, id_)));

    const int64_t solid_faces = osol_live_face_count(block_, id_);
    if (separate(&separated_, false) != 0) {
        // Nothing of the solid can be made: its faces count as failed, so
        // that the summary shows what the output lacks.
        error_counter = 1;
        if (faces_failed != nullptr) *faces_failed += static_cast<int>(solid_faces);
        return -1;
    }
    // Faces the separation left out (broken links, no loops) are not made
    // either: they count as failed too.
    const int64_t left_out = solid_faces - osol_count_open_solids(separated_);
    if (left_out > 0) {
        log_error("Error - %lld faces of solid %d could not be separated for Parasolid\n",
                  static_cast<long long>(left_out), id_);
        error_counter = 1;
    }
    if (run_options.ps_use2d && separate(&reserve_, true) != 0) reserve_ = gco_block{};

    while (pass() == PassEnd::restart) {
        log_info("INFO : face create failed using native 2D curves and no data preparation\n");
        log_info("INFO : re-trying with full data preparation and refitting 2D curves for this face\n");
        run_options.ps_use2d = 0;
        restarted_ = true;
        drop_pass_results();
        if (debug_) log_debug("DEBUG : freeing off sepgco_data2\n");
        free_gco_block(&separated_);
        separated_ = reserve_;
        reserve_ = gco_block{};
        // No reserve copy (its separation failed): the solid is separated again.
        if (separated_.gco_data == nullptr && separate(&separated_, false) != 0) separated_ = gco_block{};
    }

    run_options.ps_use2d = saved_use2d;
    if (reserve_.gco_data != nullptr) {
        if (debug_) log_debug("DEBUG : freeing off sepgco_data2 at end\n");
        free_gco_block(&reserve_);
    }
    if (debug_) log_debug("DEBUG : freeing off sepgco_data at end\n");
    free_gco_block(&separated_);

    if (grouped) {
        log_info("PS write - Auto Skipping Sew - grouped faces\n");
    } else {
        const size_t kept = tags_.size();
        brep_ = brep;
        sew();
        if (run_options.pssew != 0 && !run_options.split_brep && !run_options.keep_bodies && tags_.size() > 1 &&
            tags_.size() != kept)
            filter();
    }
    keep_live_unique_tags();
    // The solid's attributes go on its bodies; a wire assembly keeps what
    // its bodies were given when they were made.
    for (int tag : tags_) {
        PK_CLASS_t entity_class = 0;
        if (PK_ENTITY_ask_class(tag, &entity_class) == 0 && entity_class == KI_class_body)
            attach_ps_attributes(block_->gco_data, id_, tag, -1);
    }

    if (bodies != nullptr) bodies->insert(bodies->end(), tags_.begin(), tags_.end());
    if (faces_made != nullptr) *faces_made += made_;
    if (faces_failed != nullptr) *faces_failed += failed_ + static_cast<int>(left_out > 0 ? left_out : 0);
    return tags_.empty() ? -1 : 0;
}

// The bodies of a pass that was given up are no part of the result: they
// leave the kernel session too.
void OpenSolidRoute::drop_pass_results() {
    for (int tag : tags_) osol_free_kernel_entity(tag);
    tags_.clear();
    made_ = failed_ = handled_ = 0;
}

OpenSolidRoute::PassEnd OpenSolidRoute::pass() {
    tags_.clear();
    made_ = failed_ = handled_ = 0;
    for (int32_t slot = 0; slot < separated_.num_ents; ++slot) {
        if (slot_entity_type(separated_.gco_data, slot) != GCO_OPEN_SOLID) continue;
        if (one_open_solid(slot) == PassEnd::restart) return PassEnd::restart;
        ++handled_;
    }
    return PassEnd::done;
}

OpenSolidRoute::PassEnd OpenSolidRoute::one_open_solid(int32_t slot) {
    if (debug_)
        log_info("INFO : processing osol %d nct = %d (he_id = %d)\n", handled_, static_cast<int>(tags_.size()),
                 separated_.gco_data[slot].he_id);
    const double unit = run_unit_scale();
    bool topology_wanted = run_options.create_osol_topol != 0;
    // The open solid in a block of its own: the stages below size their
    // work by the block they are given, and on the whole separated array
    // (one group per face of the solid) each face would cost as much as
    // all of them. When the copy cannot be made, the separated array
    // itself is worked on.
    gco_block own{};
    gco_block* base = &separated_;
    int32_t base_solid = slot;
    if (copy_brep_block(separated_.gco_data, separated_.num_ents, slot, &own) == 0 && own.gco_data != nullptr) {
        base = &own;
        base_solid = 0;
    } else {
        free_gco_block(&own);
    }
    if (!run_options.ps_use2d) {
        int32_t count = base->num_ents;
        if (process_degenerate_surface(base->gco_data, base_solid, &count, 0.05 / unit) != 0)
            log_error("Error in processing of degenerate surface vertices\n");
    }

    gco_block* work = base;
    int32_t solid = base_solid;
    gco_block prepared{};
    bool badly_prepared = false;
    int32_t saved_nocheck = run_options.nocheck;
    if (!run_options.no_brep_prep) {
        const std::vector<int32_t> first = osol_first_shell_faces(base, base_solid);
        if (first.size() == 1 && !run_options.ps_use2d) {
            if (generate_face_topology(base->gco_data, first[0], 1e-4 / unit, 1) != 0 ||
                snap_face_corners_to_knot_lines(base, first[0], 0.0025 / unit) != 0)
                topology_wanted = false;
        }
        if (!run_options.ps_use2d) {
            int32_t split = 0;
            if (prepare_brep(base, base_solid, &split, &prepared) != 0) {
                log_error("Error in preparation of open solid for Parasolid\n");
                error_counter = 1;
                saved_nocheck = run_options.nocheck;
                run_options.nocheck = 1;
                badly_prepared = true;
                free_gco_block(&prepared);
            } else if (split == 1 && prepared.gco_data != nullptr && prepared.num_ents > 0) {
                log_debug("prepare_brep successful\n");
                work = &prepared;
                solid = 0;
            }
        }
    }
    if (fix_solid_vertices(work, solid) != 0) log_error("Error in vertex fixing \n");
    const std::vector<int32_t> faces = osol_first_shell_faces(work, solid);
    for (int32_t face : faces) prepare_closed_face_surface(work, face);

    PassEnd end = PassEnd::done;
    if (!(topology_wanted && topology_route(work, solid, faces))) {
        // More than one face after preparation: the closed faces of each
        // sheet are split at two points, as for a solid split into patches.
        const int split_points = faces.size() > 1 ? 2 : 1;
        for (size_t k = 0; k < faces.size(); ++k) {
            const FaceEnd face_end = make_face(work, faces, k, badly_prepared, split_points);
            if (face_end == FaceEnd::abandon_solid) break;
            if (face_end == FaceEnd::restart) {
                end = PassEnd::restart;
                break;
            }
        }
    }

    if (badly_prepared) run_options.nocheck = saved_nocheck;
    if (prepared.gco_data != nullptr) {
        if (debug_) log_debug("DEBUG : freeing off newgco_data\n");
        free_gco_block(&prepared);
    }
    if (own.gco_data != nullptr) free_gco_block(&own);
    return end;
}

// Every face tried as a sheet first (the trials deleted at once); then the
// whole open solid as one body. True when the body was kept.
bool OpenSolidRoute::topology_route(gco_block* work, int32_t solid, const std::vector<int32_t>& faces) {
    for (int32_t face : faces) {
        int trial = -1, ifail = 0, state = kFaceStateUnset;
        if (face_to_ps_sheet_body(work, face, &trial, &ifail, &state) != 0) {
            log_error("No osol topology attempt on face %d\n", osol_he_id(work, face));
            if (debug_ && slot_entity_type(work->gco_data, face) == GCO_FACE)
                print_face(static_cast<const gco_face*>(work->gco_data[face].entity));
            osol_free_kernel_entity(trial);
            return false;
        }
        osol_free_kernel_entity(trial);
    }
    int body = 0;
    if (osol_topology_to_ps_body(work, solid, &body) != 0 || body == 0) {
        log_error("INFO : Error creating (separated face) opensolid with topology - trying tol modeling\n");
        return false;
    }
    int list = 0, count = 0, ifail = 0;
    const int code = kListFaces;
    IDCOEN(&body, &code, &list, &count, &ifail);
    if (list > 0) osol_free_kernel_entity(list);
    if (ifail != 0) {
        osol_free_kernel_entity(body);   // made, but not countable: the faces go one by one
        return false;
    }
    if (debug_) log_info("INFO : Sheet body tag %d has %d faces\n", body, count);
    made_ += count;
    tags_.push_back(body);
    return true;
}

OpenSolidRoute::FaceEnd OpenSolidRoute::make_face(gco_block* work, const std::vector<int32_t>& faces,
                                                  size_t position, bool badly_prepared, int split_points) {
    const int32_t face = faces[position];
    int body = -1, ifail = 0, state = kFaceStateUnset;
    int status = face_to_ps_sheet_body(work, face, &body, &ifail, &state);
    bool retried = false;
    while (status != 0) {
        if (state == kFaceStateRedundant) return FaceEnd::abandon_solid;
        if (state == kFaceStateValid) return FaceEnd::passed_over;
        if (use2d_at_start_ && !restarted_) return FaceEnd::restart;
        if (retried) {
            log_info("INFO : Re-try of face gco id %d, he_id = %d failed\n", face, osol_he_id(work, face));
            break;
        }
        if (faces.size() != 1 || !run_options.fix_degen) break;
        retried = true;
        if (rebuild_face_edge_curves(work, face, 0.001 / run_unit_scale()) != 0) break;
        log_debug("INFO : Re-try of face id %d after face_edge fix\n", face);
        body = -1;
        ifail = 0;
        state = kFaceStateUnset;
        status = face_to_ps_sheet_body(work, face, &body, &ifail, &state);
        if (status == 0)
            log_info("INFO : Re-try of face gco id %d, he_id = %d successful\n", face, osol_he_id(work, face));
    }
    if (status != 0) {
        fail_face(work, face, ifail, state, badly_prepared);
        return FaceEnd::failed;
    }
    keep_face_body(body, osol_he_id(work, face), position, badly_prepared, split_points);
    return FaceEnd::made;
}

void OpenSolidRoute::fail_face(gco_block* work, int32_t face, int ifail, int state, bool badly_prepared) {
    report_face_creation_fault(ifail, state);
    if (badly_prepared) log_error("Error in preparation of open solid for Parasolid\n");
    const int32_t he_id = osol_he_id(work, face);
    log_info("INFO : Failure to create face for solid face %s %d\n", osol_source_label(), he_id);
    error_counter = 1;
    ++failed_;
    if (!run_options.create_wire) return;
    print_write_message("Attempting to transfer face geometry as surface and wire body\n");
    int assembly = -1;
    if (face_to_surface_and_wire_bodies(work, face, &assembly) != 0 || assembly <= 0) {
        log_error("Failure to create wire for face face %s %d\n", osol_source_label(), he_id);
        return;
    }
    print_write_message("gco %s %d PS id %d ent type wire body\n", osol_source_label(), he_id, assembly);
    tags_.push_back(assembly);
}

void OpenSolidRoute::keep_face_body(int body, int32_t he_id, size_t position, bool badly_prepared,
                                    int split_points) {
    if (badly_prepared) {
        int ifail = 0;
        SPLTEN(&body, &split_points, &ifail);
        if (ifail != 0) {
            log_error("Error in preparation of open solid for Parasolid\n");
            error_counter = 1;
            ++failed_;
            osol_free_kernel_entity(body);   // not kept: it leaves the session
            return;
        }
    }
    print_write_message("INFO : gco %d %s %d PS id %d ent type face body created OK\n", static_cast<int>(position),
                        osol_source_label(), he_id, body);
    if (run_options.pssimp) {
        const int option = KI_simplify_geometry;
        int count = 0, ifail = 0;
        SIMPEN(&body, &option, &count, &ifail);
        if (ifail != 0)
            log_error("Error %d trying to Simplify Body Tag %d\n", ifail, body);
        else if (count > 0)
            print_write_message("%d Geometry Items Simplified in Body tag %d\n", count, body);
    }
    tags_.push_back(body);
    ++made_;
}

// Mode 0 first; when it leaves nothing, the list made comes back and is sewn
// in chopped batches, whose results are sewn once more when more than one
// batch ran. A sewing never loses the bodies: when a call leaves the list
// empty, the list it was given comes back.
void OpenSolidRoute::sew() {
    if (tags_.empty()) return;
    const std::vector<int> kept = tags_;
    int mode = PS_SEW_ONE_BATCH;
    sew_ps_bodies(brep_ ? 1 : 0, failed_, &tags_, &mode, sewing_tolerance_);
    if (!tags_.empty()) return;
    tags_ = kept;
    mode = PS_SEW_CHOPPED;
    sew_ps_bodies(brep_ ? 1 : 0, failed_, &tags_, &mode, sewing_tolerance_);
    if (tags_.empty()) {
        tags_ = kept;
        return;
    }
    if (mode != PS_SEW_CHOPPED_RAN) return;
    const std::vector<int> batches = tags_;
    mode = PS_SEW_FINAL;
    sew_ps_bodies(brep_ ? 1 : 0, failed_, &tags_, &mode, sewing_tolerance_);
    if (tags_.empty()) tags_ = batches;
}

// The bodies the report does not keep leave the list (and the kernel
// session); the others keep their order. Only bodies are judged: a wire
// assembly (create_wire) has no body type or area of its own, and is the
// only trace of the face it stands for, so it always stays.
void OpenSolidRoute::filter() {
    std::vector<int> bodies, assemblies;
    for (int tag : tags_) {
        PK_CLASS_t entity_class = 0;
        if (PK_ENTITY_ask_class(tag, &entity_class) == 0 && entity_class == KI_class_assembly)
            assemblies.push_back(tag);
        else
            bodies.push_back(tag);
    }
    if (bodies.size() < 2) return;
    std::vector<ps_body_record> records;
    if (report_ps_bodies(static_cast<int>(bodies.size()), bodies.data(), &records) != 0) return;
    std::vector<int> kept;
    kept.reserve(tags_.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i >= records.size() || records[i].keep != 0) {
            kept.push_back(bodies[i]);
            continue;
        }
        if (records[i].type == KI_body_solid)
            log_info("INFO : Deleted (tiny + superfluous) solid body (tag %d)\n", bodies[i]);
        else
            log_info("INFO : Deleted (tiny + superfluous) sheet body (tag %d)\n", bodies[i]);
        osol_free_kernel_entity(bodies[i]);
    }
    kept.insert(kept.end(), assemblies.begin(), assemblies.end());
    tags_.swap(kept);
}

// Only live bodies and assemblies, each once, go to the caller: a tag that a
// roll-back undid or that a stage listed twice would put a dead or repeated
// body on the part.
void OpenSolidRoute::keep_live_unique_tags() {
    std::unordered_set<int> seen;
    std::vector<int> out;
    out.reserve(tags_.size());
    for (int tag : tags_) {
        PK_CLASS_t entity_class = 0;
        if (PK_ENTITY_ask_class(tag, &entity_class) != 0 ||
            (entity_class != KI_class_body && entity_class != KI_class_assembly)) {
            log_error("Error - kernel tag %d made for solid %d is no body; it is not written\n", tag, id_);
            continue;
        }
        if (!seen.insert(tag).second) {
            log_error("Error - kernel body %d made for solid %d is listed twice; it is written once\n", tag, id_);
            continue;
        }
        out.push_back(tag);
    }
    tags_.swap(out);
}

}  // namespace

int open_solid_to_ps_bodies(gco_block* block, int32_t id, std::vector<int>* bodies, int* faces_made,
                            int* faces_failed) {
    const int type = block != nullptr && block->gco_data != nullptr && id >= 0 && id < block->num_ents
                         ? slot_entity_type(block->gco_data, id)
                         : 0;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) {
        log_error("Error - entity %d is not a solid or open solid for Parasolid\n", id);
        return -1;
    }
    OpenSolidRoute route(block, id);
    return route.run(bodies, faces_made, faces_failed);
}

int report_face_creation_fault(int ifail, int state) {
    if (ifail != 0) {
        log_info("INFO : A problem (%d) has been encountered when creating a single face\n", ifail);
        return 0;
    }
    log_info("INFO : A fault (%d) has been encountered when creating a single face :-\n", state);
    switch (state) {
        case 16401:
            log_info("INFO : ... Indicates that either all selected checks passed, and any attempted corrections "
                     "were successful, or no checks were requested.\n");
            break;
        case 16402:
            log_info("INFO : ... Face is redundant with respect to the supplied tolerances. \n");
            log_info("INFO : ... This is because all the supplied curves were too short with respect to 'etol' "
                     "for the production of a valid face.\n");
            break;
        case 16403:
            log_info("INFO : ... Indicates that no sense could be made of the input loops of curves. \n");
            log_info("INFO : ... This means that they did not follow round in the loop direction as indicated "
                     "earlier, \n");
            log_info("INFO : ... and there may be vertex tolerances computed as a result which exceed 10 times "
                     "'etol'.\n");
            break;
        case 16404:
            log_info("INFO : ... Indicates that the resultant sheet is self-intersecting because edges meet at a "
                     "place other than a model vertex.\n");
            break;
        case 16405:
            log_info("INFO : ... Indicates that the loop structure of the resulting sheet is in some way invalid \n");
            log_info("INFO : ... (e.g. there is no peripheral loop on a planar surface), and attempts to correct "
                     "the problem failed.\n");
            break;
        case 16406:
            log_info("INFO : ... Indicates that the edges of the resulting sheet are incorrectly ordered at at "
                     "least one of its vertices.\n");
            break;
        default:
            log_info("INFO : ... unexpected state code\n");
            break;
    }
    return 0;
}
